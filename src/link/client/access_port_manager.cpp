/*
 * Keeps the local clients of the access ports in fixed slots and the ports in a table searched by
 * name. Data and close requests find their client through the same slot rule; the port table and
 * the slots never refer to each other.
 */
#include "link/client/access_port_manager.h"

CAccessPortManager::~CAccessPortManager() {
  for (auto& client : m_clients) {
    if (client) client->Close();
  }
}

int CAccessPortManager::SlotOf(uint16_t connectionId) {
  // Ids 300 to 314 give slots 0 to 14; 299 or 315 gives -1.
  const int slot = static_cast<int>(connectionId) - kFirstClientId;
  return slot >= 0 && slot < kClientSlots ? slot : -1;
}

void CAccessPortManager::WriteToClient(uint16_t connectionId, const uint8_t* data, uint16_t length) {
  const int slot = SlotOf(connectionId);
  if (slot < 0 || !m_clients[slot] || (data == nullptr && length > 0)) return;
  m_clients[slot]->Write(data, length);
}

void CAccessPortManager::CloseClient(uint16_t connectionId) {
  const int slot = SlotOf(connectionId);
  if (slot < 0 || !m_clients[slot]) return;
  // The slot is emptied before Close runs, so a lookup made from inside it finds no client; the
  // object is deleted on return.
  std::unique_ptr<CAccessPortClient> client = std::move(m_clients[slot]);
  client->Close();
}

void CAccessPortManager::DefinePort(uint16_t portId, const std::string& name, uint16_t tcpPort) {
  for (CAccessPortEntry& e : m_ports) {
    if (e.name != name) continue;
    if (e.id != portId) {
      e.id = portId;
      if (!e.running) e.tcpPort = tcpPort;
      e.running = StartPort(e);
    }
    return;
  }
  if (m_ports.size() >= kMaxPorts) return;
  CAccessPortEntry e;
  e.id = portId;
  e.name = name;
  const uint16_t saved = SavedTcpPort(name);
  e.tcpPort = saved >= 1 ? saved : tcpPort;
  e.running = StartPort(e);
  m_ports.push_back(std::move(e));
}

bool CAccessPortManager::SetClient(int slot, std::unique_ptr<CAccessPortClient> client) {
  if (slot < 0 || slot >= kClientSlots) return false;
  if (m_clients[slot]) m_clients[slot]->Close();
  m_clients[slot] = std::move(client);
  return true;
}

CAccessPortClient* CAccessPortManager::GetClient(int slot) const {
  return slot >= 0 && slot < kClientSlots ? m_clients[slot].get() : nullptr;
}
