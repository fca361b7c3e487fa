// The port family: an object that owns a receive ring and a send ring and
// moves bytes between them and one transport device. Upper layers only touch
// the rings and call the pump operations; ports never raise errors (a failed
// device call clears the connected flag and may leave a status text).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/ports/ring_buffer.h"

// What a port shows its traffic to. The line monitor window implements it.
class CPortMonitor {
 public:
  virtual ~CPortMonitor() = default;
  // incoming: 1 bytes received, 0 bytes sent.
  virtual void ShowBytes(const uint8_t* data, int32_t length, int incoming) = 0;
};

inline constexpr int kPortStatusTextSize = 256;

class CCommPort {
 public:
  // Both rings get the same capacity. The option word is kept for callers
  // that pass it; nothing reads it.
  CCommPort(int32_t ringSize, int32_t option);
  CCommPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  // Concrete ports close their device in their own destructor.
  virtual ~CCommPort();
  CCommPort(const CCommPort&) = delete;
  CCommPort& operator=(const CCommPort&) = delete;

  // Called on the main frame's timer: pushes the send ring to the device.
  virtual void Transmit() { Send(); }
  virtual std::string GetVersion() const = 0;
  virtual std::string GetClassName() const = 0;
  virtual int Open(const std::string& parameters) = 0;
  virtual int Close() = 0;
  // Copies up to `length` bytes of the receive ring into `buffer`, pumping
  // the device first when the ring holds fewer than asked. remove == 0
  // leaves the bytes in the ring.
  virtual int32_t Read(void* buffer, int32_t length, int remove);
  // Queues min(length, free space) bytes in the send ring; no device output.
  virtual int32_t Write(const void* data, int32_t length);
  virtual void Flush() { Send(); }
  virtual void Poll() { Receive(); }
  // The descriptor that turns readable when the device has input, or -1:
  // a port without one is read on the timer only.
  virtual int GetInputHandle() const { return -1; }
  virtual int IsConnected() const = 0;
  virtual int32_t Control(int32_t code) = 0;
  // Starts a connection. A port whose connect takes time (the socket port)
  // returns at once and finishes it in PollConnect.
  virtual void Connect(const std::string& address) = 0;
  // Advances a connect under way without waiting; 1 while it is still under
  // way, 0 once it has settled (IsConnected then tells how). Ports whose
  // connect finishes inside Connect always answer 0.
  virtual int PollConnect() { return 0; }
  virtual int PrepareListen(int32_t a, int32_t b, int32_t c) = 0;
  // Returns a connected port that the caller owns, or null.
  virtual std::unique_ptr<CCommPort> Accept(const std::string& address, int32_t timeoutMs) = 0;
  // Device to receive ring.
  virtual void Receive() = 0;
  // Send ring to device.
  virtual void Send() = 0;

  // Borrowed; never deleted by the port. Returns 1.
  int SetMonitor(CPortMonitor* monitor);
  CPortMonitor* GetMonitor() const { return m_pMonitor; }
  // Shows bytes to the monitor, when one is attached; returns `length`.
  // Concrete ports call it for every chunk received (incoming 1) and for
  // every chunk the device took (incoming 0), in stream order.
  int32_t Trace(const void* data, int32_t length, int incoming);
  // The next `length` bytes queued by Write carry a secret (the login
  // record): the monitor is shown '*' in their place.
  void MaskNextOutput(int32_t length);

  int32_t GetWriteSpace() const { return m_sendRing.GetFree(); }
  int32_t GetPendingInput() const { return m_receiveRing.GetCount(); }
  int32_t GetPendingOutput() const { return m_sendRing.GetCount(); }
  const char* GetStatusText() const { return m_szStatus; }
  int32_t GetPortNumber() const { return m_nPortNumber; }
  const CRingBuffer& GetReceiveRing() const { return m_receiveRing; }
  const CRingBuffer& GetSendRing() const { return m_sendRing; }

 protected:
  CRingBuffer& ReceiveRing() { return m_receiveRing; }
  CRingBuffer& SendRing() { return m_sendRing; }
  // The copy step of Read, without pumping.
  int32_t ReadFromRing(void* buffer, int32_t length, int remove);
  void ClearStatusText() { m_szStatus[0] = '\0'; }
  void SetStatusText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Copies raw bytes (stops at a NUL), always terminated.
  void SetStatusBytes(const void* data, int32_t length);

  int32_t m_nPortNumber = -1;

 private:
  CRingBuffer m_receiveRing;
  CRingBuffer m_sendRing;
  CPortMonitor* m_pMonitor = nullptr;
  char m_szStatus[kPortStatusTextSize] = {};
  // Byte positions in the outgoing stream, for masking secrets in traces.
  uint64_t m_nQueuedTotal = 0;
  uint64_t m_nTracedOut = 0;
  uint64_t m_nSecretFrom = 0;
  uint64_t m_nSecretTo = 0;
};
