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
  // Also while its connect is under way: the server's first bytes end it.
  int GetInputHandle() const override { return m_bConnected || m_nPhase == kPhaseConnecting ? m_hSocket : -1; }
  int32_t Control(int32_t) override { return 0; }
  // "host[:port]"; without a port the default server port is used. Never
  // waits: a host name is looked up on a worker thread and the connection
  // is completed by PollConnect (also called by every pump), at most
  // kConnectWaitMs after it was started; failures leave a status text.
  void Connect(const std::string& address) override;
  int PollConnect() override;
  bool IsConnecting() const { return m_nPhase != kPhaseIdle; }
  // The bound of the TCP handshake (kConnectWaitMs unless set).
  void SetConnectWait(int32_t milliseconds) { m_nConnectWaitMs = milliseconds; }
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

  // The TCP port used when an address carries none (its low 16 bits). The
  // port's creator hands in the server port setting; a port never reads the
  // settings itself.
  static constexpr int32_t kDefaultServerPort = 4200;
  void SetDefaultServerPort(int32_t port) { m_nDefaultServerPort = port; }
  int32_t GetDefaultServerPort() const { return m_nDefaultServerPort & 0xFFFF; }

  // Texts of the string table this port reports with (English fallback).
  static constexpr int kIdsCannotCreateSocket = 33724;
  static constexpr int kIdsCannotParseAddress = 33726;
  static constexpr int kIdsConnectTimeout = 11218;

  // Bounds of a connect: the TCP handshake, and the name look-up before it.
  static constexpr int kConnectWaitMs = 3000;
  static constexpr int kResolveWaitMs = 10000;

 private:
  struct ResolveSlot;
  enum Phase { kPhaseIdle, kPhaseResolving, kPhaseConnecting };

  void CloseSocket();
  void FailConnect(const std::string& text);
  // Starts the TCP connect to the resolved address.
  void StartConnect(uint32_t addressNetOrder);
  // Whether the kernel already has `size` (it reports twice what was set).
  static bool BufferSizeMatches(int current, int32_t size);

  int m_hSocket = -1;
  int m_bConnected = 0;
  int32_t m_nDefaultServerPort = kDefaultServerPort;
  int32_t m_nConnectWaitMs = kConnectWaitMs;
  std::unique_ptr<CKVRSockPort> m_pPendingAccept;

  // The connect under way.
  Phase m_nPhase = kPhaseIdle;
  int64_t m_nDeadline = 0;  // steady-clock ms
  long m_nConnectPort = 0;
  // Shared with the look-up worker: the worker only ever writes its answer
  // here, so a port closed or deleted meanwhile is never touched by it.
  std::shared_ptr<ResolveSlot> m_pResolve;
};
