// Loading a cached series, as the first chart request of a symbol and
// period does after a restart: one history cache file of 1,000,000
// one-minute bars in one stretch, and one of 16,000 one-bar stretches (a
// chart paged through many short gaps), each read, checked and turned into
// price series.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "history/cache/cache_file.h"
#include "history/cache/history_cache.h"

namespace {

constexpr int32_t kBars = 1000000;
constexpr int32_t kStretches = 16000;

CCacheBarRecord Bar(int64_t time, int32_t i) {
  CCacheBarRecord r;
  r.time = time;
  const int32_t price = 175000000 + (i % 977) * 100 - (i % 131) * 50;  // 17500.0000 +- a few points
  r.open = price;
  r.close = price + 500;
  r.high = price + 900;
  r.low = price - 400;
  r.volume = 1000.0 * (i % 50 + 1);
  r.turnover = r.volume * 17500.0;
  return r;
}

std::string TimeText(int64_t t) { return FormatCacheTimeKey(CTimeKey::FromTime(static_cast<std::time_t>(t))); }

// kBars bars one minute apart in one stretch, newest first.
std::vector<CCacheBlock> OneLongStretch(int64_t newest) {
  CCacheBlock block;
  block.bars.reserve(kBars);
  for (int32_t i = 0; i < kBars; ++i) block.bars.push_back(Bar(newest - 60LL * i, i));
  block.count = kBars;
  block.first = TimeText(block.bars.back().time);
  block.last = TimeText(block.bars.front().time);
  std::vector<CCacheBlock> blocks;
  blocks.push_back(std::move(block));
  return blocks;
}

// kStretches stretches of one bar each, two minutes apart (a gap between
// every two), newest stretch first as the cache writes them.
std::vector<CCacheBlock> ManyOneBarStretches(int64_t newest) {
  std::vector<CCacheBlock> blocks;
  blocks.reserve(kStretches);
  for (int32_t i = 0; i < kStretches; ++i) {
    CCacheBlock block;
    block.bars.push_back(Bar(newest - 120LL * i, i));
    block.count = 1;
    block.first = block.last = TimeText(block.bars.front().time);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// A temporary data folder holding "HSI.M_" with the given stretches, the
// newest bar on 2021-12-31.
class CacheFolder {
 public:
  explicit CacheFolder(std::vector<CCacheBlock> (*make)(int64_t)) {
    char tmpl[] = "/tmp/cv-bench-cache-XXXXXX";
    if (::mkdtemp(tmpl)) m_folder = tmpl;
    const int64_t newest = 1640908800;  // 2021-12-31 00:00 UTC
    std::string bytes;
    BuildCacheFile('M', 4, make(newest), bytes);
    m_size = bytes.size();
    std::ofstream out(m_folder / "HSI.M_", std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~CacheFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
  }
  const std::filesystem::path& Path() const { return m_folder; }
  size_t Size() const { return m_size; }

 private:
  std::filesystem::path m_folder;
  size_t m_size = 0;
};

// Loads the folder's file again and again; a whole load gives `stretches`
// stretches holding `barsPerLoad` bars.
void LoadRepeatedly(benchmark::State& state, const CacheFolder& folder, size_t stretches, int64_t barsPerLoad) {
  CHistoryCacheQuery q;
  q.symbol = "HSI";
  q.code = "HSI";
  q.period = CBarPeriod(kPeriod1Minute);
  int64_t bars = 0;
  {
    // One load first, untimed: the first million allocations of a process
    // pay for growing the heap, which later loads do not.
    CHistoryCacheEngine warm(folder.Path());
    warm.LoadFile(q);
  }
  for (auto _ : state) {
    auto engine = std::make_unique<CHistoryCacheEngine>(folder.Path());
    const auto* set = engine->LoadFile(q);
    int64_t loaded = 0;
    if (set)
      for (const auto& e : *set) loaded += e->series->GetBarCount();
    if (!set || set->size() != stretches || loaded != barsPerLoad) {
      state.SkipWithError("the cache file did not load whole");
      break;
    }
    bars += loaded;
    state.PauseTiming();
    engine.reset();  // freeing the bars is not part of loading
    state.ResumeTiming();
  }
  state.SetItemsProcessed(bars);
  state.SetBytesProcessed(static_cast<int64_t>(folder.Size()) * state.iterations());
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(folder.Size()) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
  state.counters["bars/s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}

void BM_LoadMillionMinuteBars(benchmark::State& state) {
  CacheFolder folder(OneLongStretch);
  LoadRepeatedly(state, folder, 1, kBars);
}
BENCHMARK(BM_LoadMillionMinuteBars)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadSixteenThousandStretches(benchmark::State& state) {
  CacheFolder folder(ManyOneBarStretches);
  LoadRepeatedly(state, folder, kStretches, kStretches);
}
BENCHMARK(BM_LoadSixteenThousandStretches)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
