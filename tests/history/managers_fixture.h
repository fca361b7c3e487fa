// Scaffolding of the manager tests: a symbol directory, a quote item table
// and a watcher list wired into the globals; a recording history sender; a
// view-like watcher that logs every history callback; a controllable clock
// and a trading calendar whose answers a test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/managers/history_manager.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/item_recorder.h"
#include "history/managers/live_bars.h"
#include "history/managers/manager_common.h"
#include "history/series/price_series.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/run_time_state.h"

namespace mgrtest {

struct SentRequest {
  uint16_t id;
  std::string text;
};

class RecordingHistorySender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t id, const std::string& text) override {
    sent.push_back({id, text});
    return result;
  }
  std::vector<SentRequest> sent;
  int result = 1;
};

// What a view watcher was told.
struct ViewLog {
  struct Data {
    bool null = true;
    CPriceSeries* series = nullptr;  // compare only: it may be gone after the call
    std::string symbol;
    std::vector<CPriceBar> bars;  // copies, taken during the call
  };
  std::vector<Data> historyData;
  std::vector<Data> cacheData;
  std::vector<CPriceBar> historyBars;
  std::vector<CPriceBar> cacheDone;
  int destroyed = 0;
};

inline ViewLog::Data Snapshot(CPriceSeries* series) {
  ViewLog::Data d;
  d.null = series == nullptr;
  d.series = series;
  if (series) {
    d.symbol = series->GetSymbol();
    for (int32_t i = 0; i < series->GetBarCount(); ++i) d.bars.push_back(*series->PeekBar(i));
  }
  return d;
}

class ViewWatcher : public CNullWatcher {
 public:
  ViewWatcher(int32_t clientId, std::shared_ptr<ViewLog> log, int tag = 0)
      : CNullWatcher(clientId), m_log(std::move(log)), m_tag(tag) {}
  ~ViewWatcher() override { ++m_log->destroyed; }

  int OnHistoryData(CPriceSeries* series) override {
    m_log->historyData.push_back(Snapshot(series));
    if (onHistoryData) onHistoryData(series);
    return 0;
  }
  int OnCacheData(CPriceSeries* series) override {
    m_log->cacheData.push_back(Snapshot(series));
    return 0;
  }
  int OnHistoryBars(CPriceBar* bar, int32_t, int32_t) override {
    if (bar) m_log->historyBars.push_back(*bar);
    if (onBars) onBars();
    return 0;
  }
  int OnCacheDone(CPriceBar* bar) override {
    if (bar) m_log->cacheDone.push_back(*bar);
    if (onCacheDone) onCacheDone();
    return 0;
  }
  // A view's watcher compares its client id and its tag.
  bool IsEqual(const CWatcher& other) const override {
    const auto* v = dynamic_cast<const ViewWatcher*>(&other);
    return v && v->GetClientId() == GetClientId() && v->m_tag == m_tag;
  }

  std::function<void(CPriceSeries*)> onHistoryData;
  std::function<void()> onBars;
  std::function<void()> onCacheDone;

 private:
  std::shared_ptr<ViewLog> m_log;
  int m_tag;
};

// A probe for detach calls: equal to the view watcher of that id and tag,
// with a log of its own.
inline ViewWatcher Probe(int32_t id, int tag = 0) { return ViewWatcher(id, std::make_shared<ViewLog>(), tag); }

inline std::unique_ptr<ViewWatcher> View(int32_t id, const std::shared_ptr<ViewLog>& log, int tag = 0) {
  return std::make_unique<ViewWatcher>(id, log, tag);
}

// Answers set by the test; every call is counted.
class FakeCalendar : public CLiveBarCalendar {
 public:
  int IsSameTradingDay(const CTimeKey&, const CTimeKey&, const std::string&) override {
    ++calls;
    return sameDay;
  }
  int GetNextSessionStart(const CTimeKey&, int32_t, const std::string&, CTimeKey& out, int) override {
    ++calls;
    if (!hasNextSession) return 0;
    out = nextSession;
    return 1;
  }
  int CheckDayBar(const CTimeKey& end, int32_t, const std::string&) override {
    ++calls;
    lastDayBarEnd = end;
    return dayBar;
  }
  bool CheckIndexDay(const CTimeKey&, int32_t, const std::string&) override {
    ++calls;
    return indexDay;
  }
  int CheckIntradayBar(const CTimeKey&, const CTimeKey&, int32_t, const std::string&, bool) override {
    ++calls;
    return intraday;
  }
  int CheckHourBar(const CTimeKey&, int32_t, const std::string&, bool) override {
    ++calls;
    return hour;
  }

  int sameDay = -1;
  bool hasNextSession = false;
  CTimeKey nextSession;
  int dayBar = 1;
  CTimeKey lastDayBarEnd;
  bool indexDay = false;
  int intraday = 1;
  int hour = 1;
  int calls = 0;
};

inline CTimeKey K(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

class ManagerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    directory = std::make_unique<CSymbolDirectory>();
    SetSymbolDirectory(directory.get());
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    list = std::make_unique<CWatcherList>();
    SetWatcherList(list.get());
    runTime.dataManagersReady = true;
    SetHistoryRequestSender(&sender);
    history = std::make_unique<CHistoryManager>();
    SetHistoryManager(history.get());
    net = std::make_unique<CHistoryNetManager>();
    SetHistoryNetManager(net.get());
    tick = 100000;
    SetManagerTickSourceForTesting([this] { return tick; });
    SetUserNow(K(2025, 1, 15, 10, 0, 0));
    SetHistoryRequestIdCounterForTesting(0);
  }

  void TearDown() override {
    recorders.reset();
    SetItemRecorderList(nullptr);
    history.reset();
    SetHistoryManager(nullptr);
    live.reset();
    SetLiveBarManager(nullptr);
    net.reset();
    SetHistoryNetManager(nullptr);
    SetHistoryRequestSender(nullptr);
    runTime.dataManagersReady = false;
    table.reset();
    SetQuoteItemTable(nullptr);
    list.reset();
    SetWatcherList(nullptr);
    directory.reset();
    SetSymbolDirectory(nullptr);
    SetManagerTickSourceForTesting({});
  }

  // The server clock as a server time message at `user` (user's clock)
  // would leave it, received now.
  void SetUserNow(const CTimeKey& user) {
    CTimeKey server = user;
    server.AddSeconds(60 * static_cast<int64_t>(-480));
    runTime.serverClock.serverTime = server;
    runTime.serverClock.userTime = user;
    runTime.serverClock.serverSecond = user.second < 0 ? 0 : user.second;
    runTime.serverClock.receiptTick = tick;
  }

  CSymbolRecord* AddSymbol(const std::string& code, const std::string& feedChars, uint16_t market = 1, char type = 'S',
                           const std::string& tickText = "") {
    return directory->StoreRecord(
        std::make_unique<CSymbolRecord>(code, code, tickText, "Name", "", feedChars, market, "MKT", type, ' ', "", 0));
  }

  // A series of the symbol with bars (time, close; open/high/low around it;
  // cumulative volume and turnover as given).
  std::unique_ptr<CPriceSeries> MakeSeries(const std::string& symbol, const CBarPeriod& period,
                                           const std::vector<std::pair<CTimeKey, double>>& bars, double cumVolume = 0,
                                           double cumTurnover = 0) {
    auto s = std::make_unique<CPriceSeries>(symbol, period, CTimeKey(), CTimeKey(), 0, nullptr);
    s->SetCode(symbol);
    for (const auto& [time, close] : bars) {
      s->AddBar(std::make_unique<CPriceBar>(time, close, close, close + 1, close - 1, cumVolume, cumTurnover, 0));
    }
    return s;
  }

  FakeCalendar* MakeLive() {
    live = std::make_unique<CLiveBarManager>(history.get(), table.get(), list.get());
    SetLiveBarManager(live.get());
    auto cal = std::make_unique<FakeCalendar>();
    FakeCalendar* raw = cal.get();
    live->SetCalendar(std::move(cal));
    return raw;
  }

  void MakeRecorders() {
    recorders = std::make_unique<CItemRecorderList>(list.get());
    SetItemRecorderList(recorders.get());
  }

  // A quote value of the symbol's field, as the feed would set it.
  void Quote(const std::string& code, int field, const std::string& value, int kind = 2) {
    table->SetDerivedValue(PadSymbolCode(code), field, value, kind);
  }

  // Watchers attached to the symbol's field item (0 when there is no item).
  int ItemWatchers(const std::string& code, int field) {
    const int idx = table->FindField(PadSymbolCode(code), field);
    if (idx < 0) return 0;
    CQuoteItem* item = table->GetItem(CQuoteItemTable::ArrayOfField(field), idx);
    return item ? item->GetWatcherCount() : 0;
  }

  RecordingHistorySender sender;
  // The server clock, market delay and ready flag the managers read.
  testsupport::ScopedRunTimeState runTime;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
  std::unique_ptr<CWatcherList> list;
  std::unique_ptr<CHistoryManager> history;
  std::unique_ptr<CHistoryNetManager> net;
  std::unique_ptr<CLiveBarManager> live;
  std::unique_ptr<CItemRecorderList> recorders;
  uint32_t tick = 0;
};

}  // namespace mgrtest
