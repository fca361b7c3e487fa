// Timetable queries as the live-bar builder and the charts run them: one
// same-trading-day and one session check per tick, and the time axis of a
// chart extrapolated 5,000 bars beyond its data.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "history/series/bar_extrapolation.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "store/common/run_state.h"
#include "store/reference/timetable.h"
#include "store/symbols/symbol_record.h"

namespace {

// Times timetable lookups against one small, fixed timetable. The first benchmark to run builds
// the static World, which writes the timetable to a scratch folder, loads it and installs the
// clock state and symbol directory as globals; the later ones reuse it. The tick benchmarks walk
// the same list of times, made outside the timed loop, and add up the answers so that the calls
// are not optimized away. BM_ExtrapolateBars asks for one far index instead.
constexpr int kTicks = 50000;
constexpr int kExtraBars = 5000;

// The keys are market numbers, which have to match the symbol records and benchmark arguments
// below: 0005 is in market 3 and HSIF5 in market 6. The 1715-0300 sessions end on the clock before
// they start, so they run over midnight.
const char kTimetable[] =
    "[Sessions]\r\n"
    "3=0930-1200,1300-1600\r\n"
    "1=0915-1200,1300-1630,1715-0300\r\n"
    "6=0915-1200,1300-1630HSI,1715-0300HSI,0900-1600MCH\r\n"
    "\r\n"
    "[Holidays]\r\n"
    "3=0101,0128,0129,0130,0131,0404,0418,0421,0501,0505,0531,0701,1001,1007,1029,1225,1226\r\n"
    "1=0101,0129,0130,0131,0404,0418,0421,0501,0505,0531,0701,1001,1007,1029,1225,1226\r\n"
    "6=0101,0129,0130,0131,0404,0418,0421,0501,0505,0531,0701,1001,1007,1029,1225,1226\r\n"
    "\r\n"
    "[DayStart]\r\n"
    "6=-480HSI\r\n"
    "\r\n"
    "[Weekend]\r\n"
    "Sat=\r\n"
    "\r\n"
    "[ExtraDays]\r\n"
    "3=0105\r\n";

// A timetable loaded from a scratch program folder, and a directory that
// knows the benchmark's symbols.
struct World {
  // The order matters: the folder, the variable, the file and the clock state are in place before
  // Load runs.
  World() {
    // The process id keeps two runs at the same time out of each other's folder.
    home = std::filesystem::temp_directory_path() / ("cv_bench_timetable_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("CORVANTI_HOME", home.c_str(), 1);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load.
    std::ofstream(home / "timetable.conf", std::ios::binary) << kTimetable;
    runTime.serverClock.serverTime = CTimeKey(2025, 1, 15, 2, 0, 0);
    runTime.serverClock.userTime = CTimeKey(2025, 1, 15, 10, 0, 0);
    InstallRunTimeState(&runTime);
    timetable.Load();
    directory.StoreRecord(
        std::make_unique<CSymbolRecord>("0005", "0005", "", "HSBC", "", "", 3, "HK", 'S', ' ', "", 1));
    directory.StoreRecord(
        std::make_unique<CSymbolRecord>("HSIF5", "HSIF5", "", "HSI Fut", "", "", 6, "HK", 'F', ' ', "", 2));
    SetSymbolDirectory(&directory);
  }
  ~World() {
    // The globals point at members of this object, so they are cleared before those members are
    // destroyed.
    SetSymbolDirectory(nullptr);
    InstallRunTimeState(nullptr);
    // With an error code a failed removal is ignored; the other overload could throw out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
  }

  std::filesystem::path home;
  CRunTimeState runTime;
  CTimetable timetable;
  CSymbolDirectory directory;
};

World& TheWorld() {
  // Built on the first call, so a run that filters these benchmarks out writes no scratch folder.
  static World world;
  return world;
}

// Ticks every 13 seconds from Monday 09:00, across days and sessions.
std::vector<CTimeKey> MakeTicks() {
  std::vector<CTimeKey> ticks;
  ticks.reserve(kTicks);
  CTimeKey t(2025, 1, 13, 9, 0, 0);
  // 50,000 steps of 13 seconds cover about seven and a half days: the last tick is Monday 20
  // January at 21:33:07, with a weekend in between.
  for (int i = 0; i < kTicks; ++i) {
    ticks.push_back(t);
    t.AddSeconds(13);
  }
  return ticks;
}

void BM_SameTradingDay(benchmark::State& state, const char* code) {
  World& w = TheWorld();
  const std::vector<CTimeKey> ticks = MakeTicks();
  for (auto _ : state) {
    int same = 0;
    // Each tick is compared with the one before it, so the loop starts at 1 and makes 49,999
    // checks, the number reported as items.
    for (size_t i = 1; i < ticks.size(); ++i) same += w.timetable.IsSameTradingDay(&ticks[i - 1], &ticks[i], code);
    benchmark::DoNotOptimize(same);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ticks.size() - 1));
}

void BM_InSession(benchmark::State& state, uint32_t market, const char* code) {
  World& w = TheWorld();
  const std::vector<CTimeKey> ticks = MakeTicks();
  for (auto _ : state) {
    int in = 0;
    for (const CTimeKey& t : ticks) in += w.timetable.IsInSession(&t, market, code);
    benchmark::DoNotOptimize(in);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ticks.size()));
}

void BM_CheckBarInSession(benchmark::State& state) {
  World& w = TheWorld();
  const std::vector<CTimeKey> ticks = MakeTicks();
  for (auto _ : state) {
    int in = 0;
    for (size_t i = 1; i < ticks.size(); ++i) in += w.timetable.CheckBarInSession(ticks[i - 1], ticks[i], 1, "0005");
    benchmark::DoNotOptimize(in);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ticks.size() - 1));
}

void BM_ExtrapolateBars(benchmark::State& state, int32_t periodType) {
  World& w = TheWorld();
  CPriceSeries series;
  series.SetPeriod(CBarPeriod(periodType));
  series.SetMarketId(3);
  series.SetCodeText("0005");
  // The last key is the end of market 3's 1300-1600 session, so the extrapolation starts from a
  // close. The series itself gets no bars; the times come from these keys.
  const std::vector<CTimeKey> keys = {CTimeKey(2025, 1, 15, 15, 55, 0), CTimeKey(2025, 1, 15, 16, 0, 0)};
  // 2 + 5,000 - 1 = 5,001, which is 5,000 places past the last key at index 1.
  const int index = static_cast<int>(keys.size()) + kExtraBars - 1;
  for (auto _ : state) benchmark::DoNotOptimize(ExtrapolateBarTime(w.timetable, index, series, keys));
  // An iteration is one call but counts as 5,000 items, so the rate reads as bars per second.
  state.SetItemsProcessed(state.iterations() * kExtraBars);
}

BENCHMARK_CAPTURE(BM_SameTradingDay, day_market, "0005");
BENCHMARK_CAPTURE(BM_SameTradingDay, night_group, "HSIF5");
BENCHMARK_CAPTURE(BM_InSession, day_market, 3u, "0005");
BENCHMARK_CAPTURE(BM_InSession, night_group, 6u, "HSIF5");
BENCHMARK(BM_CheckBarInSession);
BENCHMARK_CAPTURE(BM_ExtrapolateBars, five_minutes, kPeriod5Minutes);
BENCHMARK_CAPTURE(BM_ExtrapolateBars, one_minute, kPeriod1Minute);

}  // namespace
