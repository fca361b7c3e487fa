// Quote updates of 200 symbols, each followed by live bars in three periods
// (5 minutes, 1 minute, daily): price and cumulative volume values go through
// the quote item table to the builders, which gather and publish them into
// their master series.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "history/managers/live_bars.h"
#include "history/managers/manager_common.h"
#include "history/series/price_series.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

constexpr int kSymbols = 200;
constexpr int kPrices = 16;  // distinct price texts per symbol

// The store and the managers are reached through process-wide registrations that point into this
// object, and the tick source captures its address. It must therefore stay where it was built, and
// only one may be alive at a time.
struct World {
  CRunTimeState runTime;
  CSymbolDirectory directory;
  std::unique_ptr<CQuoteItemTable> table;
  CWatcherList list;
  std::unique_ptr<CLiveBarManager> live;
  // Owns the series; the live bar manager and the watchers get bare pointers to them. As a member
  // it is destroyed after the destructor's body, so the series outlive the manager.
  std::vector<std::unique_ptr<CPriceSeries>> masters;
  std::vector<std::string> codes;
  std::vector<std::vector<std::string>> prices;
  std::vector<std::string> volumes;
  uint32_t tick = 1000;

  World() {
    SetSymbolDirectory(&directory);
    table = std::make_unique<CQuoteItemTable>(&directory);
    SetQuoteItemTable(table.get());
    SetWatcherList(&list);
    runTime.dataManagersReady = true;
    // Time stands still unless the benchmark moves tick on, so a run does not depend on the wall
    // clock.
    SetManagerTickSourceForTesting([this] { return tick; });
    runTime.serverClock.userTime = CTimeKey(2025, 1, 15, 10, 2, 0);
    runTime.serverClock.serverTime = CTimeKey(2025, 1, 15, 2, 2, 0);
    runTime.serverClock.receiptTick = tick;
    InstallRunTimeState(&runTime);
    live = std::make_unique<CLiveBarManager>(nullptr, table.get(), &list);
    SetLiveBarManager(live.get());
    const CBarPeriod periods[] = {CBarPeriod(kPeriod5Minutes), CBarPeriod(kPeriod1Minute), CBarPeriod(kPeriodDaily)};
    for (int s = 0; s < kSymbols; ++s) {
      char code[16];
      std::snprintf(code, sizeof code, "%05d", s + 1);
      directory.StoreRecord(
          std::make_unique<CSymbolRecord>(code, code, "", "Name", "", "36E", 1, "MKT", 'S', ' ', "", 0));
      // The padded form is the key for both the builders and the updates; codes and prices share
      // the symbol's index.
      codes.push_back(PadSymbolCode(code));
      std::vector<std::string> texts;
      for (int p = 0; p < kPrices; ++p) {
        // Texts are made ahead so the timed loop does no formatting. Symbol 0 gets 10.000 to
        // 10.150.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", 10.0 + s * 0.5 + p * 0.01);
        texts.push_back(buf);
      }
      prices.push_back(std::move(texts));
      for (const CBarPeriod& period : periods) {
        auto m = std::make_unique<CPriceSeries>(code, period, CTimeKey(), CTimeKey(), 1, nullptr);
        m->SetCode(code);
        // 10:05 ends the five-minute interval that holds the clock's 10:02; the daily key has no
        // time of day.
        const CTimeKey t =
            period.GetType() == kPeriodDaily ? CTimeKey(2025, 1, 15, 0, 0, 0) : CTimeKey(2025, 1, 15, 10, 5, 0);
        m->AddBar(std::make_unique<CPriceBar>(t, 10, 10, 11, 9, 1000, 10000, 0));
        live->AddSeries(m.get(), std::make_unique<CHistoricalWatcher>(table->NextClientId(), m.get()), codes.back());
        masters.push_back(std::move(m));
      }
    }
    for (int v = 0; v < 64; ++v) volumes.push_back(std::to_string(2000 + v * 100));
  }
  ~World() {
    // The manager goes first, while the table and the watcher list it was given still exist.
    live.reset();
    SetLiveBarManager(nullptr);
    table.reset();
    SetQuoteItemTable(nullptr);
    SetWatcherList(nullptr);
    SetSymbolDirectory(nullptr);
    SetManagerTickSourceForTesting({});
    InstallRunTimeState(nullptr);
  }
};

void BM_LiveBars(benchmark::State& state) {
  World w;
  // One builder per symbol and period, 600 in all; with fewer, the builder rate below would be
  // overstated.
  if (w.live->GetBuilderCount() != kSymbols * 3) {
    state.SkipWithError("builders missing");
    return;
  }
  int64_t updates = 0;
  size_t round = 0;
  for (auto _ : state) {
    for (int s = 0; s < kSymbols; ++s) {
      // Prices repeat after 16 rounds and volumes after 64, so round 17 sends symbol 0 the price
      // 10.010 with volume 3700.
      w.table->SetDerivedValue(w.codes[s], kFieldLast, w.prices[s][round % kPrices], 2);
      w.table->SetDerivedValue(w.codes[s], kFieldCumVolume, w.volumes[round % w.volumes.size()], 2);
    }
    updates += 2 * kSymbols;
    ++round;
    w.tick += 50;  // 50 ms between rounds: the builders' timers run out now and then
    w.live->OnTimer();
  }
  state.SetItemsProcessed(updates);
  // Each value counts once for each of the symbol's three periods: 400 values a round make 1,200
  // builder updates.
  state.counters["builder_updates_per_s"] =
      benchmark::Counter(static_cast<double>(updates * 3), benchmark::Counter::kIsRate);
  // The first master is symbol 0's five-minute series.
  state.counters["master_bars"] = static_cast<double>(w.masters.front()->GetBarCount());
}
BENCHMARK(BM_LiveBars)->Unit(benchmark::kMicrosecond);

}  // namespace
