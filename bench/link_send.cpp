// Batching and framing of item requests: the work of one timer tick that
// asks for 10,000 items, from formatting the records to compressed frames in
// the port's send ring (the device takes them at once).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "link/session/quote_session.h"
#include "memory_port.h"

namespace {

constexpr int kRequests = 10000;

// A port whose device swallows everything: only the link's own work counts.
class SinkPort : public CMemoryPort {
 public:
  SinkPort() : CMemoryPort(1 << 20) {}
  void Send() override {
    char buf[16384];
    while (SendRing().Read(buf, sizeof buf) > 0) {
    }
  }
};

// Item-id runs as the quote item table sends them: first slot, first key,
// run count.
void BM_BatchItemIdRequests(benchmark::State& state) {
  SinkPort port;
  CZipLinkFramer framer(&port);
  CQuoteSession session(&framer);
  std::vector<std::string> keys;
  for (int i = 0; i < kRequests; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "#%09d", 100000 + i * 7);
    keys.emplace_back(key);
  }
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) session.SendRARi(0, i, keys[static_cast<size_t>(i)], " 000001");
    session.Flush();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
  state.counters["frames/tick"] = benchmark::Counter(static_cast<double>(framer.GetCounters().framesSent) /
                                                     static_cast<double>(state.iterations()));
  state.counters["wire_bytes/tick"] = benchmark::Counter(static_cast<double>(framer.GetCounters().wireBytesSent) /
                                                         static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BatchItemIdRequests)->Unit(benchmark::kMillisecond);

// Feed fields of symbols, as field subscriptions send them.
void BM_BatchSymbolFieldRequests(benchmark::State& state) {
  SinkPort port;
  CZipLinkFramer framer(&port);
  CQuoteSession session(&framer);
  std::vector<std::string> symbols;
  for (int i = 0; i < kRequests; ++i) symbols.push_back(std::to_string(i + 1));
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) session.SendRARx(0, i, symbols[static_cast<size_t>(i)], "!\"#$%&'()*+,-./0");
    session.Flush();
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}
BENCHMARK(BM_BatchSymbolFieldRequests)->Unit(benchmark::kMillisecond);

}  // namespace
