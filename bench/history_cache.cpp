// Loading a cached series: one history cache file of 1,000,000 one-minute
// bars read, checked and turned into a price series, as the first chart
// request of a symbol and period does after a restart.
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

// A temporary data folder holding "HSI.M_" with kBars bars, one minute apart,
// ending on 2021-12-31.
class CacheFolder {
 public:
  CacheFolder() {
    char tmpl[] = "/tmp/cv-bench-cache-XXXXXX";
    if (::mkdtemp(tmpl)) m_folder = tmpl;
    CCacheBlock block;
    block.bars.reserve(kBars);
    const int64_t newest = 1640908800;  // 2021-12-31 00:00 UTC
    for (int32_t i = 0; i < kBars; ++i) {
      CCacheBarRecord r;
      r.time = newest - 60LL * i;
      const int32_t price = 175000000 + (i % 977) * 100 - (i % 131) * 50;  // 17500.0000 +- a few points
      r.open = price;
      r.close = price + 500;
      r.high = price + 900;
      r.low = price - 400;
      r.volume = 1000.0 * (i % 50 + 1);
      r.turnover = r.volume * 17500.0;
      block.bars.push_back(r);
    }
    block.count = kBars;
    block.first = FormatCacheTimeKey(CTimeKey::FromTime(static_cast<std::time_t>(block.bars.back().time)));
    block.last = FormatCacheTimeKey(CTimeKey::FromTime(static_cast<std::time_t>(block.bars.front().time)));
    std::vector<CCacheBlock> blocks;
    blocks.push_back(std::move(block));
    std::string bytes;
    BuildCacheFile('M', 4, blocks, bytes);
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

void BM_LoadMillionMinuteBars(benchmark::State& state) {
  CacheFolder folder;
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
    if (!set || set->empty() || set->front()->series->GetBarCount() != kBars) {
      state.SkipWithError("the cache file did not load whole");
      break;
    }
    bars += set->front()->series->GetBarCount();
    state.PauseTiming();
    engine.reset();  // freeing a million bars is not part of loading
    state.ResumeTiming();
  }
  state.SetItemsProcessed(bars);
  state.SetBytesProcessed(static_cast<int64_t>(folder.Size()) * state.iterations());
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(folder.Size()) * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
  state.counters["bars/s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadMillionMinuteBars)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
