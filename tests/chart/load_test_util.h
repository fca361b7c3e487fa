// The chart model behind a data side of its own, as the chart window would
// hold it: the page view's notifications go to the model's loading side and
// the view timers it asks for are recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/manager_common.h"
#include "settings/app_settings.h"
#include "shell/view/view_client.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/chart_load_host_fake.h"
#include "support/run_time_state.h"

namespace loadtest {

class ChartClient : public CViewDataClient {
 public:
  explicit ChartClient(CCorvantiViewChart* model) : chart(model) {}
  void OnItemRecord(uint16_t a, uint16_t b, CSymbolRecord* r) override {
    if (chart) chart->OnItemRecord(a, b, r);
  }
  void OnHistoryData(uint16_t a, uint16_t b, CPriceSeries* s) override {
    ++historyCalls;
    if (onHistory) onHistory(s);
    if (chart) chart->OnHistoryData(a, b, s);
  }
  void OnCacheData(uint16_t a, uint16_t b, CPriceSeries* s) override {
    if (chart) chart->OnCacheData(a, b, s);
  }
  void OnOnline() override {
    if (chart) chart->OnOnline();
  }
  void OnOffline() override {
    if (chart) chart->OnOffline();
  }
  void OnAfterOnline() override {
    if (chart) chart->OnAfterOnline();
  }
  void StartViewTimer(int id, int ms) override { timers[id] = ms; }
  void StopViewTimer(int id) override { timers.erase(id); }
  // The window's close: the model's loading side first, then the data side;
  // the model, which may outlive this client, no longer reaches it.
  void Close() {
    if (chart) {
      chart->CloseLoading();
      chart->SetDataClient(nullptr);
    }
    CloseData();
    chart = nullptr;
  }

  CCorvantiViewChart* chart;
  std::map<int, int> timers;
  int historyCalls = 0;
  std::function<void(CPriceSeries*)> onHistory;
};

// What the model told the main frame and the user.
struct LoadMessages {
  std::vector<std::string> status;
  std::vector<std::string> marquee;
  std::vector<std::string> notices;
  int removedFromLoading = 0;

  testsupport::ChartLoadHostFake host;

  void Attach(CCorvantiViewChart& chart) {
    auto& h = host;
    host.Attach(chart);
    h.setStatusText = [this](const std::string& t) { status.push_back(t); };
    h.addMarqueeNews = [this](const std::string& t, int kind, int flag) {
      marquee.push_back(t + "|" + std::to_string(kind) + "|" + std::to_string(flag));
    };
    h.showNotice = [this](const std::string& t) { notices.push_back(t); };
    h.removeLoadingChart = [this] { ++removedFromLoading; };
  }
};

struct SentRequest {
  uint16_t id;
  std::string text;
};

class RecordingHistorySender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t id, const std::string& text) override {
    sent.push_back({id, text});
    return 1;
  }
  std::vector<SentRequest> sent;
};

inline CTimeKey K(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

// The data managers of a connection, wired into the globals, with a sender
// that records the history requests instead of writing them to a link.
class ManagersFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedUseCache = AppSettings().m_bUseCache;
    AppSettings().m_bUseCache = 0;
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
    SetHistoryRequestIdCounterForTesting(0);
  }
  void TearDown() override {
    SetHistoryManager(nullptr);
    history.reset();
    SetHistoryNetManager(nullptr);
    net.reset();
    SetHistoryRequestSender(nullptr);
    runTime.dataManagersReady = false;
    SetQuoteItemTable(nullptr);
    table.reset();
    SetWatcherList(nullptr);
    list.reset();
    SetSymbolDirectory(nullptr);
    directory.reset();
    AppSettings().m_bUseCache = savedUseCache;
  }

  CSymbolRecord* AddSymbol(const std::string& code, uint16_t market = 1) {
    return directory->StoreRecord(std::make_unique<CSymbolRecord>(code, code, "", "Name " + code, "", "0123456EO9",
                                                                  market, "MKT", 'S', ' ', "", 0));
  }

  RecordingHistorySender sender;
  testsupport::ScopedRunTimeState runTime;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
  std::unique_ptr<CWatcherList> list;
  std::unique_ptr<CHistoryManager> history;
  std::unique_ptr<CHistoryNetManager> net;
  int32_t savedUseCache = 1;
};

}  // namespace loadtest
