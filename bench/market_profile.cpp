// The market profile of the intraday page: a download of 32 trading days of
// 20,000 transactions each added and grouped into rows, and one live trade
// added to the filled profile.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "history/ticks/tick_list.h"
#include "pages/intraday/market_profile.h"

namespace {

constexpr int kDays = 32;
constexpr int kTicksPerDay = 20000;

std::time_t DayOpen(int day) {
  std::tm tm{};
  tm.tm_year = 2025 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 2 + day;
  tm.tm_hour = 9;
  tm.tm_min = 30;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A busy stock wandering between 20.00 and 24.00 in steps of 0.05, one trade
// a second or so through six hours.
std::unique_ptr<CTickList> Download() {
  auto list = std::make_unique<CTickList>("00700");
  unsigned seed = 12345;
  int level = 40;
  for (int d = 0; d < kDays; ++d) {
    const std::time_t open = DayOpen(d);
    for (int i = 0; i < kTicksPerDay; ++i) {
      seed = seed * 1103515245u + 12345u;
      level += static_cast<int>((seed >> 16) % 3) - 1;
      level = level < 0 ? 0 : level > 80 ? 80 : level;
      const double volume = 100.0 * (1 + (seed >> 20) % 50);
      list->AddTail(std::make_unique<CTickRecord>(20.0 + 0.05 * level, volume, open + i * 21600 / kTicksPerDay, ' ',
                                                  (seed & 1) ? 'B' : 'A'));
    }
  }
  return list;
}

void BM_AddTicks32Days(benchmark::State& state) {
  const std::unique_ptr<CTickList> ticks = Download();
  for (auto _ : state) {
    CMarketProfile profile(nullptr);
    profile.SetMetrics({72, 18, 20, 96});
    profile.Init("00700", kDays, 0, 0);
    profile.AddTicks(ticks.get(), 0);  // ends in Regroup
    benchmark::DoNotOptimize(profile.Rows().data());
  }
  state.SetItemsProcessed(state.iterations() * kDays * kTicksPerDay);
}
BENCHMARK(BM_AddTicks32Days)->Unit(benchmark::kMillisecond);

void BM_AddLiveTick(benchmark::State& state) {
  const std::unique_ptr<CTickList> ticks = Download();
  CMarketProfile profile(nullptr);
  profile.SetMetrics({72, 18, 20, 96});
  profile.Init("00700", kDays, 0, 0);
  profile.AddTicks(ticks.get(), 0);
  const std::time_t last = DayOpen(kDays - 1) + 21600;
  int i = 0;
  for (auto _ : state) {
    // Within the rows: the day's cells are merged in place.
    profile.AddLiveTick(21.0 + 0.05 * (i % 20), 300, last + i, "15:30:00");
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddLiveTick)->Unit(benchmark::kMicrosecond);

}  // namespace
