// TCP port over a non-blocking POSIX socket: the quote link's usual port,
// the export feed's TCP client and the listener behind the access ports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/ports/comm_port.h"

class CKVRSockPort : public CCommPort {
 public:
  CKVRSockPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  CKVRSockPort(int32_t ringSize, int32_t option);
  ~CKVRSockPort() override;

  std::string GetVersion() const override { return "KVR Sock v2.01"; }
  std::string GetClassName() const override { return "CKVRSockPort"; }
  // Nothing to open: the text is ignored.
  int Open(const std::string& parameters) override;
  int Close() override;
  // Also pumps while the receive ring has more than 8192 bytes free, so the
  // kernel buffer is drained even when the reader asks for little.
  int32_t Read(void* buffer, int32_t length, int remove) override;
  int IsConnected() const override { return m_bConnected; }
  int32_t Control(int32_t) override { return 0; }
  // "host[:port]"; without a port the server port setting is used. Waits at
  // most the connect wait (3 seconds unless set) for the connection.
  void Connect(const std::string& address) override;
  void SetConnectWait(int32_t milliseconds) { m_connectWaitMs = milliseconds; }
  int PrepareListen(int32_t, int32_t, int32_t) override { return 1; }
  // First call: starts listening (returns null; GetPortNumber() > 0 tells
  // that it worked). Later calls: a connected port, or null after the
  // time-out (0 = a single non-blocking attempt).
  std::unique_ptr<CCommPort> Accept(const std::string& address, int32_t timeoutMs) override;
  void Receive() override;
  void Send() override;

  // Sets the kernel's send and receive buffer sizes when they differ.
  void SetBufferSizes(int32_t sendSize, int32_t receiveSize);

  int GetSocket() const { return m_hSocket; }

  // The TCP port used when an address carries none: the server port
  // setting (its low 16 bits).
  static int32_t GetDefaultServerPort();

  // Texts of the string table this port reports with (English fallback).
  static constexpr int kIdsCannotCreateSocket = 33724;
  static constexpr int kIdsCannotParseAddress = 33726;
  static constexpr int kIdsConnectTimeout = 11218;

 private:
  void CloseSocket();
  // Whether the kernel already has `size` (it reports twice what was set).
  static bool BufferSizeMatches(int current, int32_t size);

  int m_hSocket = -1;
  int m_bConnected = 0;
  int32_t m_connectWaitMs = 3000;
  std::unique_ptr<CKVRSockPort> m_pPendingAccept;
};
