// The intraday page's history download of a symbol the tick service does
// not serve: 20 pages of 100 tick bars, newest page first, each turned into
// transactions, chained to the page before at its seam and merged into the
// tick source and the shown entries. The time column is the ms of one whole
// download; the goal is under 20 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_history.h"
#include "pages/intraday/intraday_store.h"

namespace {

constexpr int kPages = 20;
constexpr int kBarsPerPage = 100;

// The bars of page p (0 the newest), oldest first, keys in the shifted form
// of tick bars: one bar every 7 seconds of one day from 09:30.
std::unique_ptr<CPriceSeries> Page(int p) {
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol("00700");
  s->SetPeriod(CBarPeriod(kTickBarPeriodType, kTickBarPeriodKind));
  const int first = (kPages - 1 - p) * kBarsPerPage;
  for (int i = 0; i < kBarsPerPage; ++i) {
    const int n = first + i;
    const int seconds = 9 * 3600 + 30 * 60 + n * 7;
    const CTimeKey key(2025, 3, 13, seconds / 3600, seconds / 60 % 60, seconds % 60);
    const double close = 380.0 + 0.2 * ((n * 13) % 21);
    auto bar = std::make_unique<CPriceBar>(ToWireKey(key), close, close, close, close, 1000.0 + 100.0 * n, 0.0, 0.0);
    bar->SetFlag(n % 3 == 0 ? 'B' : 'A');
    s->AddBar(std::move(bar));
  }
  return s;
}

void BM_IntradayHistory(benchmark::State& state) {
  CIntraHistoryContext context;
  context.pageSymbol = "00700     ";
  context.recordCode = "00700";
  context.symbolKnown = true;
  context.startKey = CTimeKey(2025, 3, 13, 0, 0, 0);
  context.byDays = true;
  context.sameTradingDay = [](const CTimeKey& a, const CTimeKey& b) { return a.day == b.day; };
  for (auto _ : state) {
    state.PauseTiming();
    // Replies arrive as fresh series: making them is the server's part.
    std::vector<std::unique_ptr<CPriceSeries>> pages;
    for (int p = 0; p < kPages; ++p) pages.push_back(Page(p));
    auto store = std::make_unique<CIntraTickStore>();
    CTickList source;
    CIntraHistoryLoader loader;
    state.ResumeTiming();
    loader.Begin();
    for (auto& page : pages) {
      CIntraHistoryLoader::CPage got = loader.LoadPage(*page, context, source);
      store->MergeHistoryTicks(*got.ticks);
    }
    CTickRecord oldest;
    if (loader.TakeStoredBar(oldest)) {
      store->AddTickEntry(oldest, 0);
      source.AddCopy(&oldest, 0);
    }
    benchmark::DoNotOptimize(store->EntryCount());
    state.PauseTiming();
    store.reset();
    pages.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPages * kBarsPerPage);
}
BENCHMARK(BM_IntradayHistory)->Unit(benchmark::kMillisecond);

}  // namespace
