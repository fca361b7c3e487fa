// Loading "headline.ar" as the first headline page request of a day does: a
// Chinese page of 2,000,000 records (about as many as the file's size bound
// admits), stored oldest first or newest first, three records to a second,
// read and put in time order.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench_support.h"
#include "history/news/news_cache.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kRecords = 2000000;
constexpr int32_t kNewest = 1678850000;  // 2023-03-15 11:13 in Hong Kong
constexpr int32_t kOldest = kNewest - static_cast<int32_t>((kRecords - 1) / 3);

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) {
  out.push_back(static_cast<char>(text.size()));  // short texts only
  out += text;
}

// The file's layout: the day, then "C000" present with its records and
// "E000" absent. Each record: language, flag, group, time, source text,
// headline, has-story flag, related codes.
std::string HeadlineFile(bool newestFirst) {
  std::string out;
  PutU32(out, 2023);
  PutU32(out, 3);
  PutU32(out, 15);
  PutText(out, "C000");
  PutU32(out, 1);
  PutU32(out, kRecords);
  for (uint32_t i = 0; i < kRecords; ++i) {
    const uint32_t k = newestFirst ? i : kRecords - 1 - i;
    out += "C ";
    out.push_back(1);
    out.push_back(0);
    PutU32(out, static_cast<uint32_t>(kNewest - static_cast<int32_t>(k / 3)));
    PutText(out, "");
    PutText(out, std::string(1, static_cast<char>('a' + i % 26)));
    PutU32(out, 0);
    PutText(out, "");
  }
  PutText(out, "E000");
  PutU32(out, 0);
  return out;
}

void BM_LoadHeadlineFile(benchmark::State& state) {
  const bool newestFirst = state.range(0) != 0;
  const std::filesystem::path path = *ProgramFile("headline.ar");
  const std::string bytes = HeadlineFile(newestFirst);
  if (bytes.size() > CHistNewsCache::kMaxFileBytes) {
    state.SkipWithError("the file is larger than the cache reads");
    return;
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto today = [] { return CTimeKey(2023, 3, 15); };
  {
    // One load first, untimed: the first two million allocations of a
    // process pay for growing the heap, which later loads do not.
    CHistNewsCache warm;
    warm.SetDayClockForTesting(today);
    warm.LoadHeadlineFile();
  }
  int64_t records = 0;
  for (auto _ : state) {
    auto cache = std::make_unique<CHistNewsCache>();
    cache->SetDayClockForTesting(today);
    const bool loaded = cache->LoadHeadlineFile();
    const CNewsList* page = cache->GetPage("C000");
    if (!loaded || !page || page->GetCount() != static_cast<int32_t>(kRecords) || page->GetAt(0)->m_nTime != kOldest) {
      state.SkipWithError("the headline file did not load whole and in order");
      break;
    }
    records += page->GetCount();
    state.PauseTiming();
    cache.reset();  // freeing the records is not part of loading
    state.ResumeTiming();
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  state.SetItemsProcessed(records);
  state.SetBytesProcessed(static_cast<int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_LoadHeadlineFile)->ArgName("newest_first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
