// Fuzz target: the history cache file. The input is a cache file image:
//  - read by the file reader alone: a file it reads as sound or truncated
//    is written again from what was read and must read back the same;
//  - then placed in a cache folder as a daily file of one code and served to
//    a chart through the cache engine, which writes its files again on the
//    way out: what it writes must read back as sound.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "history/cache/cache_file.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_request_sender.h"
#include "platform/files.h"
#include "store/watchers/watcher.h"

namespace {

class NullSender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t, const std::string&) override { return 1; }
};

std::vector<const CCacheBlock*> NonEmpty(const std::vector<CCacheBlock>& blocks) {
  std::vector<const CCacheBlock*> out;
  for (const CCacheBlock& b : blocks)
    if (!b.bars.empty()) out.push_back(&b);
  return out;
}

bool SameBars(const CCacheBlock& a, const CCacheBlock& b) {
  if (a.first != b.first || a.last != b.last || a.bars.size() != b.bars.size()) return false;
  for (size_t i = 0; i < a.bars.size(); ++i) {
    const CCacheBarRecord &x = a.bars[i], &y = b.bars[i];
    if (x.time != y.time || x.open != y.open || x.close != y.close || x.high != y.high || x.low != y.low ||
        x.volume != y.volume || x.turnover != y.turnover || x.interest != y.interest)
      return false;
  }
  return true;
}

void CheckReader(std::string_view bytes) {
  const CCacheFileContents c = ParseCacheFile(bytes);
  if (c.status != ECacheFileStatus::kOk && c.status != ECacheFileStatus::kTruncated) return;
  int64_t bars = 0;
  for (const CCacheBlock& b : c.blocks) {
    FUZZ_CHECK(b.bars.size() <= bytes.size() / kCacheBarSize);
    bars += static_cast<int64_t>(b.bars.size());
  }
  FUZZ_CHECK(bars * static_cast<int64_t>(kCacheBarSize) <= static_cast<int64_t>(bytes.size()));
  if (c.letter < -128 || c.letter > 127 || bars == 0) return;
  std::string image;
  if (!BuildCacheFile(static_cast<char>(c.letter), c.decimals, c.blocks, image)) return;
  const CCacheFileContents again = ParseCacheFile(image);
  FUZZ_CHECK(again.status == ECacheFileStatus::kOk);
  FUZZ_CHECK(again.letter == c.letter && again.decimals == c.decimals);
  const auto a = NonEmpty(c.blocks), b = NonEmpty(again.blocks);
  FUZZ_CHECK(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) FUZZ_CHECK(SameBars(*a[i], *b[i]));
}

void CheckEngine(std::string_view bytes) {
  const std::filesystem::path folder = fuzz::Home() / "data";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::create_directories(folder);
  fuzz::WriteFile(folder / "H00005.D_", bytes);
  {
    CHistoryCacheEngine engine(folder);
    CHistoryCacheQuery q;
    q.symbol = "00005";
    q.code = "00005";
    q.period = CBarPeriod(kPeriodDaily);
    q.start = CTimeKey(2024, 1, 1, 0, 0, 0);
    q.end = CTimeKey(2025, 3, 14, 16, 0, 0);
    q.wantedEnd = CTimeKey(2025, 3, 14);
    q.count = 50;
    q.owner = std::make_unique<CNullWatcher>(1);
    engine.Request(std::move(q));
    engine.CancelClient(1);
    engine.Shutdown();  // writes the file again
  }
  const std::optional<std::string> written = ReadFileBounded(folder / "H00005.D_", 64u << 20);
  if (!written) return;  // moved aside as corrupt, or never written
  const CCacheFileContents c = ParseCacheFile(*written);
  FUZZ_CHECK(c.status == ECacheFileStatus::kOk || c.status == ECacheFileStatus::kUnusable || *written == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullSender sender;
  static const bool ready = [] {
    fuzz::QuietHome();
    SetHistoryRequestSender(&sender);
    fuzz::RunTime().serverClock.userTime = CTimeKey(2025, 3, 14, 16, 30, 0);
    return true;
  }();
  (void)ready;
  const std::string_view bytes = fuzz::AsText(data, size);
  CheckReader(bytes);
  CheckEngine(bytes);
  return 0;
}
