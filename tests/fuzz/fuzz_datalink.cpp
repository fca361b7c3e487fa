// Fuzz target: arbitrary bytes from the peer into a data link and its line
// monitor. The first byte chooses the side (bit 0: server), sequenced mode
// (bit 1), whether the scheme objects exist (bit 2) and the size of the
// pieces the port hands over (the rest). A server link starts up with the
// management channel open, so channel frames and management messages are
// reached behind a valid connection.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/datalink/data_link.h"
#include "link/datalink/line_monitor.h"
#include "memory_port.h"

namespace {

std::string Frame(uint16_t word, uint8_t sub, const std::string& payload) {
  std::string f = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8), static_cast<char>(sub)};
  f += payload;
  unsigned sum = 0;
  for (unsigned char c : f) sum += c;
  f.push_back(static_cast<char>(-static_cast<int>(sum)));
  return StuffDataLinkFrame(reinterpret_cast<const uint8_t*>(("\x02" + f + "\x03").data()), f.size() + 2);
}

class Service : public CManageService {
 public:
  int Query(const uint8_t* key, int keyWords, std::vector<uint8_t>& answer) override {
    answer.assign(key, key + keyWords * 2);
    return keyWords % 2 ? 0x8B : 0x82;
  }
  void Set(const uint8_t*, int, const CManageItem&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  CMemoryPort port(1 << 15);
  CLineMonitor monitor;
  port.SetMonitor(&monitor);
  CDataLinkSettings settings;
  settings.role = (mode & 1) ? CDataLinkSettings::kServer : CDataLinkSettings::kClient;
  settings.errorCorrection = (mode & 2) != 0;
  settings.windowSize = 4;
  settings.frameSize = 256;
  CDataLink link(&port, settings);
  link.SetFrameMonitor(&monitor);
  int64_t now = 0;
  link.SetClock([&now] { return now; });
  Service service;
  link.GetDispatcher().RegisterService(0x0201, &service);
  if (mode & 4) link.MakeFacilities(1, 1);
  link.Connect();
  if (settings.role == CDataLinkSettings::kServer) {
    std::string conn = std::string("000") + std::string(96, 'a');
    conn += std::string{static_cast<char>(0), static_cast<char>(1), 4} + std::string(32, 'd');
    if (mode & 2) conn += std::string{7, 3, 1};
    port.inbox = Frame(0xC000, 0, conn);
    std::string call = "0" + std::string(3, '\0') + std::string("me") + std::string(14, '\0');
    call += std::string("kvrmanage") + std::string(7, '\0') + std::string(6, '\0');
    if (mode & 4)
      for (char& c : call) c = static_cast<char>(~c);
    port.inbox += Frame(0x9000, 1, call);
  } else {
    std::string reply = {'0', '0', '0', 0, 1, 4};
    if (mode & 2) reply += std::string{7, 3, 1};
    port.inbox = Frame(0xD000, 0, reply);
  }
  link.OnTimer();
  port.inbox.append(reinterpret_cast<const char*>(data + 1), size - 1);
  port.chunk = 1 + (mode >> 3) * 16;
  for (int tick = 0; tick < 400 && !port.inbox.empty(); ++tick) {
    now += 100;
    link.OnTimer();
    // A reader that drains the channels now and then, so waiting frames move.
    if (tick % 3 == 0)
      for (int n = 0; n < kDlChannelCount; ++n) {
        CLinkChannel* c = link.GetChannel(n);
        if (c->GetReceiveCount() > 0) c->SkipReceived(c->GetReceiveCount());
      }
  }
  for (int i = 0; i < 5; ++i) {
    now += 11000;
    link.OnTimer();
  }
  if (monitor.GetLayer1Lines().size() > CLineMonitor::kMaxLines ||
      monitor.GetLayer2Lines().size() > CLineMonitor::kMaxLines)
    __builtin_trap();
  if (link.GetWindowSize() < 1 || link.GetWindowSize() > kDlMaxWindow || link.GetFrameSize() < kDlMinFrameSize ||
      link.GetFrameSize() > kDlMaxFrameSize || link.GetLastSent() > link.GetWindowSize() ||
      link.GetLastInOrder() > link.GetWindowSize())
    __builtin_trap();
  return 0;
}
