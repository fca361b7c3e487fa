// Item updates delivered to 40 open views: each view watches the last price
// of 50 symbols (every symbol is watched by 4 views), and each update of a
// symbol's trade item reaches its views through their CCorvantiViewWatcher.
// Items processed are view notifications.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "shell/view/view_client.h"
#include "store/common/request_sender.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// The world is built before timing starts: views subscribe first, then a fixed list of updates is
// prepared. The timed loop replays that list through the item table, starting again at its end,
// while the views only count what arrives. The difference between the counts before and after the
// loop is what the replay delivered.
constexpr int kViews = 40;
constexpr int kSymbolsPerView = 50;
constexpr int kViewsPerSymbol = 4;
// 40 x 50 / 4 = 500; the division must stay exact, or symbols get unequal numbers of watchers.
constexpr int kSymbols = kViews * kSymbolsPerView / kViewsPerSymbol;

class CountingView : public CViewDataClient {
 public:
  // Closes here because an update arriving in the base destructor could no longer reach this
  // class's override.
  ~CountingView() override { CloseData(); }
  void OnItemUpdate(uint16_t, uint16_t tag2, const std::string&, uint16_t, int, const std::string& value) override {
    ++updates;
    lastTag = tag2;
    lastSize = value.size();
  }
  int64_t updates = 0;
  uint16_t lastTag = 0;
  size_t lastSize = 0;
};

struct Update {
  int index;
  std::string value;
};

struct World {
  cv_bench::CQuoteWorld quotes{kSymbols};
  CQuoteItemTable* table = quotes.table.get();
  // Declared after the quotes, so the views are destroyed first, while the table still exists.
  std::vector<std::unique_ptr<CountingView>> views;
  std::vector<Update> updates;

  World() {
    const std::vector<std::string>& codes = quotes.codes;
    for (int v = 0; v < kViews; ++v) {
      views.push_back(std::make_unique<CountingView>());
      for (int s = 0; s < kSymbolsPerView; ++s) {
        // View 10 starts at 500 % 500 = 0, so views 0, 10, 20 and 30 share symbols 0 to 49.
        const std::string& code = codes[(v * kSymbolsPerView + s) % kSymbols];
        if (views.back()->SubscribeItem(code, '3', 0, static_cast<uint16_t>(s)) < 0)
          std::fprintf(stderr, "subscribe failed: %s\n", code.c_str());
      }
    }
    for (int round = 0; round < 8; ++round)
      for (int s = 0; s < kSymbols; ++s) {
        char last[16];
        // Symbol 0 climbs from 10.00 to 10.35 over the eight rounds and drops to 10.00 on replay,
        // so its value differs at every update.
        std::snprintf(last, sizeof last, "%.2f", 10 + (s % 300) * 0.25 + round * 0.05);
        updates.push_back({table->FindField(codes[s], '3'), last});
      }
  }
};

void BM_ViewUpdates(benchmark::State& state) {
  World w;
  const size_t n = w.updates.size();
  size_t i = 0;
  // Keeps notifications made during subscription out of the result.
  int64_t before = 0;
  for (const auto& v : w.views) before += v->updates;
  for (auto _ : state) {
    const Update& u = w.updates[i];
    benchmark::DoNotOptimize(w.table->SetItemValue(u.index, u.value, 2));
    if (++i == n) i = 0;
  }
  int64_t delivered = 0;
  for (const auto& v : w.views) delivered += v->updates;
  delivered -= before;
  state.SetItemsProcessed(delivered);
  state.counters["views"] = kViews;
  state.counters["updates_per_s"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ViewUpdates);

}  // namespace
