// The intraday page's download of five busy days: 200,000 transactions
// arriving a day at a time, newest day first, merged into the shown
// entries, the 15-minute buckets and the summary, then one sort by volume.
// The time column is the ms of one whole merge and sort; the goal is under
// 150 ms.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_store.h"

namespace {

constexpr int kDays = 5;
constexpr int kPerDay = 40000;

std::time_t DayStart(int day) {
  std::tm parts{};
  parts.tm_year = 2025 - 1900;
  parts.tm_mon = 2;
  parts.tm_mday = 10 + day;
  parts.tm_hour = 9;
  parts.tm_min = 30;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

// One day's trades, oldest first, spread over five and a half hours.
std::unique_ptr<CTickList> Day(int day) {
  auto list = std::make_unique<CTickList>("03988");
  const char sides[] = {'B', 'A', ' ', 'A', 'B'};
  const std::time_t start = DayStart(day);
  for (int i = 0; i < kPerDay; ++i) {
    const double volume = 1000.0 * (1 + (i * 7) % 23) * (i % 61 == 0 ? 50 : 1);
    list->AddTail(std::make_unique<CTickRecord>(3.80 + 0.01 * ((i * 13) % 21), volume, start + (i * 19800LL) / kPerDay,
                                                i % 211 == 0 ? 'D' : ' ', sides[i % 5]));
  }
  return list;
}

void BM_IntradayMerge(benchmark::State& state) {
  std::vector<std::unique_ptr<CTickList>> days;
  for (int d = kDays - 1; d >= 0; --d) days.push_back(Day(d));
  for (auto _ : state) {
    auto store = std::make_unique<CIntraTickStore>();
    for (const auto& day : days) store->MergeTicks(*day);
    CIntraTickStore::SetSortFlag(false);
    store->SortTicks(1);
    benchmark::DoNotOptimize(store->EntryCount());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kDays * kPerDay);
}
BENCHMARK(BM_IntradayMerge)->Unit(benchmark::kMillisecond);

}  // namespace
