// Local access ports: named TCP listeners on this computer through which
// other programs reach the quote server; the server addresses their clients
// by connection id. The quote client passes the server's access-port
// messages here.
//
// Minimal for now: the slot rule, the port table and the three operations
// the quote client calls. The export work supplies the listeners (StartPort)
// and the clients, and the TCP ports saved per name (SavedTcpPort).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One local client of an access port.
class CAccessPortClient {
 public:
  virtual ~CAccessPortClient() = default;
  virtual void Write(const uint8_t* data, int length) = 0;
  // Called before the client is deleted.
  virtual void Close() {}
};

struct CAccessPortEntry {
  uint16_t id = 0;
  std::string name;
  uint16_t tcpPort = 0;
  bool running = false;
};

class CAccessPortManager {
 public:
  static constexpr uint16_t kFirstClientId = 300;
  static constexpr int kClientSlots = 15;
  static constexpr size_t kMaxPorts = 15;

  CAccessPortManager() = default;
  virtual ~CAccessPortManager();
  CAccessPortManager(const CAccessPortManager&) = delete;
  CAccessPortManager& operator=(const CAccessPortManager&) = delete;

  // Connection id - 300 selects one of the 15 client slots; an id outside
  // them or an empty slot drops the data.
  virtual void WriteToClient(uint16_t connectionId, const uint8_t* data, uint16_t length);
  // Same slot rule; the client is closed and deleted, its slot emptied.
  virtual void CloseClient(uint16_t connectionId);
  // Finds the port by name: an existing one with another id takes the new id
  // (and the TCP port unless it is running) and restarts; a new one is made
  // (a TCP port saved for the name, when at least 1, replaces the given one)
  // and started. At most kMaxPorts ports; further names are ignored.
  virtual void DefinePort(uint16_t portId, const std::string& name, uint16_t tcpPort);

  // A client accepted on slot 0 .. 14 (the previous one is closed). False
  // for a slot outside them.
  bool SetClient(int slot, std::unique_ptr<CAccessPortClient> client);
  CAccessPortClient* GetClient(int slot) const;
  const std::vector<CAccessPortEntry>& GetPorts() const { return m_ports; }

 protected:
  // Starts (or restarts) the listener of the entry; true when it runs.
  virtual bool StartPort(CAccessPortEntry& entry) {
    (void)entry;
    return false;
  }
  virtual uint16_t SavedTcpPort(const std::string& name) const {
    (void)name;
    return 0;
  }

 private:
  static int SlotOf(uint16_t connectionId);

  std::array<std::unique_ptr<CAccessPortClient>, kClientSlots> m_clients;
  std::vector<CAccessPortEntry> m_ports;
};

// The manager of the current connection, or null (the quote client then
// drops access-port messages). Owned by the connection's data services.
CAccessPortManager* GetAccessPortManager();
