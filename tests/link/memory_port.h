// A port whose device is two byte queues: what the peer sends (`inbox`) and
// what the device has taken (`outbox`). Used by the link tests, the
// benchmarks and the fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "link/ports/comm_port.h"

class CMemoryPort : public CCommPort {
 public:
  explicit CMemoryPort(int32_t ringSize = 65536) : CCommPort(ringSize, 0) {}

  std::string GetVersion() const override { return "Memory Port"; }
  std::string GetClassName() const override { return "CMemoryPort"; }
  int Open(const std::string&) override { return 1; }
  int Close() override {
    connected = 0;
    return 1;
  }
  int IsConnected() const override { return connected; }
  int32_t Control(int32_t) override { return 0; }
  void Connect(const std::string&) override { connected = 1; }
  int PrepareListen(int32_t, int32_t, int32_t) override { return 0; }
  std::unique_ptr<CCommPort> Accept(const std::string&, int32_t) override { return nullptr; }

  void Receive() override {
    ++receiveCalls;
    if (inbox.empty()) return;
    // At most `chunk` bytes per pump, so tests can feed a frame in pieces.
    const auto n = std::min<size_t>(inbox.size(), static_cast<size_t>(chunk));
    const int32_t stored = ReceiveRing().Write(inbox.data(), static_cast<int32_t>(n));
    Trace(inbox.data(), stored, 1);
    inbox.erase(0, static_cast<size_t>(stored));
  }
  void Send() override {
    ++sendCalls;
    if (!deviceTakes) return;
    char buf[4096];
    for (;;) {
      const int32_t n = SendRing().Peek(buf, sizeof buf);
      if (n <= 0) return;
      SendRing().Skip(n);
      outbox.append(buf, static_cast<size_t>(n));
      Trace(buf, n, 0);
    }
  }

  std::string inbox;
  std::string outbox;
  int32_t chunk = 1 << 30;
  bool deviceTakes = true;
  int connected = 1;
  int receiveCalls = 0;
  int sendCalls = 0;
};
