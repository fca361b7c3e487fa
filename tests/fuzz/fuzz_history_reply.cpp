// Fuzz target: history reply texts (message class 109). The first byte picks
// the period of one outstanding chart request (id 100, "!%" on the wire) and
// whether it goes straight to the history manager or through the history
// data cache; the rest, cut at line ends, are reply texts routed the way the
// link routes them. Every series handed to the chart is read whole; the
// request is cancelled at the end, so each input starts afresh.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_reply.h"
#include "history/managers/history_request_sender.h"
#include "history/series/price_series.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

class NullSender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t, const std::string&) override { return 1; }
};

// A chart: reads every bar it is given.
class ChartWatcher : public CNullWatcher {
 public:
  using CNullWatcher::CNullWatcher;
  int OnHistoryData(CPriceSeries* series) override {
    if (!series) return 0;
    double sum = 0;
    for (int32_t i = 0; i < series->GetBarCount(); ++i) {
      const CPriceBar* bar = series->PeekBar(i);
      FUZZ_CHECK(bar != nullptr);
      sum += bar->GetClose() + bar->GetVolume();
    }
    total += sum;
    return 0;
  }
  int OnHistoryBars(CPriceBar* bar, int32_t, int32_t) override {
    if (bar) total += bar->GetClose();
    return 0;
  }
  double total = 0;
};

struct World {
  NullSender sender;
  std::unique_ptr<CSymbolDirectory> directory = std::make_unique<CSymbolDirectory>();
  std::unique_ptr<CQuoteItemTable> table;
  std::unique_ptr<CWatcherList> list = std::make_unique<CWatcherList>();
  std::unique_ptr<CHistoryManager> history;

  World() {
    fuzz::QuietHome();
    SetSymbolDirectory(directory.get());
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    SetWatcherList(list.get());
    fuzz::RunTime().dataManagersReady = true;
    SetHistoryRequestSender(&sender);
    history = std::make_unique<CHistoryManager>();
    SetHistoryManager(history.get());
    fuzz::RunTime().serverClock.userTime = CTimeKey(2025, 3, 14, 16, 30, 0);
    fuzz::RunTime().serverClock.serverTime = CTimeKey(2025, 3, 15, 0, 30, 0);
    directory->StoreRecord(std::make_unique<CSymbolRecord>("00005", "00005", "0.05", "Name", "", "0123456EO9", 1,
                                                           "HKSE", 'S', ' ', "", 1001));
  }
};

const int kPeriods[] = {kPeriodDaily,    kPeriodWeekly, kPeriodMonthly, kPeriod1Minute,
                        kPeriod5Minutes, kPeriodHourly, kPeriodPerTick, kPeriodYearly};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static World world;
  const uint8_t mode = data[0];
  const CBarPeriod period(kPeriods[mode % 8]);
  const bool throughCache = (mode & 8) != 0;
  const std::string_view replies = fuzz::AsText(data + 1, size - 1);

  SetHistoryRequestIdCounterForTesting(0);
  if (!throughCache) {
    CHistoryQuery q;
    q.symbol = "00005";
    q.period = period;
    q.end = CTimeKey(2025, 3, 14, 16, 0, -1);
    q.count = (mode & 16) ? -12 : 300;
    if (q.count < 0) q.start = CTimeKey(2025, 1, 2, 9, 30, -1);
    q.owner = std::make_unique<ChartWatcher>(7);
    world.history->Request(std::move(q));
    for (std::string_view text : fuzz::Split(replies, '\n')) RouteHistoryReply(*world.history, text);
    world.history->CancelRequests(CNullWatcher(7));
    return 0;
  }

  const std::filesystem::path folder = fuzz::Home() / "data";
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  CHistoryDataCache cache(folder);
  CHistoryCacheQuery q;
  q.symbol = "00005";
  q.code = "00005";
  q.period = period;
  q.start = CTimeKey(2024, 1, 1, 0, 0, 0);
  q.end = CTimeKey(2025, 3, 14, 16, 0, 0);
  q.wantedEnd = CTimeKey(2025, 3, 14);
  q.count = (mode & 16) ? -12 : 120;
  q.owner = std::make_unique<ChartWatcher>(7);
  cache.Request(std::move(q));
  for (std::string_view text : fuzz::Split(replies, '\n')) RouteHistoryReplyToCache(cache, text);
  cache.CancelClient(7);
  return 0;
}
