// The data side of the base view: client ids, subscriptions, requests, the
// view watcher, connection states, and what closing a view leaves behind.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "history/managers_fixture.h"
#include "history/ticks/tick_list.h"
#include "history/ticks/tick_request_manager.h"
#include "settings/app_settings.h"
#include "shell/view/view_class_name.h"
#include "shell/view/view_client.h"
#include "store/options/field_subscription_table.h"

namespace CV_TEST_NS {

using mgrtest::K;

// Views hand the tables blank-padded codes, as the quick bar and pages do.
const std::string kHsbc = PadSymbolCode("HSBC");
const std::string kOption = PadSymbolCode("HSI5C");

struct Update {
  uint16_t tag1, tag2;
  std::string key;
  uint16_t field;
  std::string value;
};

class TestView : public CViewDataClient {
 public:
  explicit TestView(const char* className = "CCorvantiViewTest", int* destroyed = nullptr)
      : m_className(className), m_destroyed(destroyed) {}
  ~TestView() override {
    CloseData();
    if (m_destroyed) ++*m_destroyed;
  }
  const char* GetRunTimeClassName() const override { return m_className; }
  std::string GetSymbol() const override { return symbol; }

  void OnOnline() override { events.push_back("online"); }
  void OnOffline() override { events.push_back("offline"); }
  void OnAfterOnline() override {
    events.push_back("after");
    if (!subscribeOnAfter) return;
    idAtAfter = HasDataClientId() ? GetDataClientId() : -1;
    SubscribeItem(kHsbc, 133, 1, 0);
  }
  void OnConnectionNotice() override { events.push_back("notice"); }
  void OnServerTime() override { events.push_back("time"); }
  void OnItemUpdate(uint16_t t1, uint16_t t2, const std::string& key, uint16_t field, int,
                    const std::string& value) override {
    if (throwOnUpdate) throw std::runtime_error("faulty page");
    updates.push_back({t1, t2, key, field, value});
  }
  void OnHistoryData(uint16_t t1, uint16_t t2, CPriceSeries* series) override {
    events.push_back("history " + std::to_string(t1) + "/" + std::to_string(t2) + (series ? "" : " null"));
  }
  void OnHistoryBars(uint16_t, uint16_t, CPriceBar*, int32_t, int32_t) override { events.push_back("bars"); }
  void OnItemRecord(uint16_t, uint16_t, CSymbolRecord*) override { events.push_back("record"); }
  void OnSymbolNotice(CTickList* ticks) override { events.push_back(ticks ? "ticks" : "ticks null"); }
  void StartViewTimer(int id, int ms) override { timers[id] = ms; }
  void StopViewTimer(int id) override { timers.erase(id); }

  std::vector<std::string> events;
  std::vector<Update> updates;
  std::map<int, int> timers;
  std::string symbol;
  bool throwOnUpdate = false;
  bool subscribeOnAfter = false;
  int32_t idAtAfter = -1;

 private:
  const char* m_className;
  int* m_destroyed;
};

class ViewClientTest : public mgrtest::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    m_savedLanguage = AppSettings().m_nLanguage;
    AppSettings().m_nLanguage = 1;
    ticks = std::make_unique<CTickRequestManager>();
    SetTickRequestManager(ticks.get());
    MakeFieldTable();
    AddSymbol("HSBC", "36E");
    AddSymbol("HSI5C", "36EX", 2, 'O');
  }
  void TearDown() override {
    SetFieldSubscriptionTable(nullptr);
    fieldTable.reset();
    SetTickRequestManager(nullptr);
    ticks.reset();
    AppSettings().m_nLanguage = m_savedLanguage;
    ManagerFixture::TearDown();
  }

  void MakeFieldTable() {
    SetFieldSubscriptionTable(nullptr);
    fieldTable = std::make_unique<CFieldSubscriptionTable>(table.get(), directory.get());
    SetFieldSubscriptionTable(fieldTable.get());
  }

  std::unique_ptr<CTickRequestManager> ticks;
  std::unique_ptr<CFieldSubscriptionTable> fieldTable;
  int m_savedLanguage = 1;
};

// ---- client ids and the global watcher list ----

TEST_F(ViewClientTest, ViewIsListedForItsLifeAndTakesOneDataIdPerLogin) {
  const int before = list->GetCount();
  {
    TestView online;
    EXPECT_EQ(list->GetCount(), before + 1);
    ASSERT_TRUE(online.HasDataClientId());
    const int32_t id = online.GetDataClientId();
    // Already holding an id for this login: the online broadcast keeps it.
    list->Broadcast(kStateOnline);
    EXPECT_EQ(online.GetDataClientId(), id);
    EXPECT_EQ(online.events, (std::vector<std::string>{"online"}));
  }
  EXPECT_EQ(list->GetCount(), before);

  // Created while offline: no id until the first online broadcast.
  runTime.dataManagersReady = false;
  TestView offline;
  EXPECT_FALSE(offline.HasDataClientId());
  EXPECT_EQ(offline.SubscribeItem(kHsbc, 133, 1, 0), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  runTime.dataManagersReady = true;
  list->Broadcast(kStateOnline);
  EXPECT_TRUE(offline.HasDataClientId());
}

// A data client id is good for one login only: the next login's item table
// counts from 0 again. A view that kept its old id would share it with a
// view made after the reconnect, and closing one would cancel the other's
// subscriptions.
TEST_F(ViewClientTest, OfflineDropsTheDataIdSoIdsOfTheNextLoginNeverCollide) {
  TestView early;
  ASSERT_TRUE(early.HasDataClientId());
  const int32_t oldId = early.GetDataClientId();
  early.SubscribeItem(kHsbc, 133, 1, 0);
  list->Broadcast(kStateOffline);
  EXPECT_FALSE(early.HasDataClientId());
  // What the view held of the old login is gone with it.
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);

  // The reconnect: new managers, a view made before the broadcast.
  SetFieldSubscriptionTable(nullptr);
  fieldTable.reset();
  table.reset();
  table = std::make_unique<CQuoteItemTable>(directory.get());
  SetQuoteItemTable(table.get());
  MakeFieldTable();
  TestView late;
  // The new table hands out the id the early view held before.
  ASSERT_EQ(late.GetDataClientId(), oldId);
  list->Broadcast(kStateOnline);
  EXPECT_NE(early.GetDataClientId(), late.GetDataClientId());
  late.SubscribeItem(kHsbc, 133, 1, 0);
  early.UnsubscribeAll();
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
}

// ---- subscriptions ----

TEST_F(ViewClientTest, SubscriptionsAreTaggedAndRemovedByTheirOwnTags) {
  TestView view;
  view.SubscribeItem(kHsbc, 133, 1, 7);
  view.SubscribeItem(kHsbc, 133, 2, 7);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 2);
  view.updates.clear();  // the current (empty) values at subscription
  Quote("HSBC", 133, "60.1");
  ASSERT_EQ(view.updates.size(), 2u);
  EXPECT_EQ(view.updates[0].tag1, 1);
  EXPECT_EQ(view.updates[1].tag1, 2);
  EXPECT_EQ(view.updates[0].tag2, 7);
  EXPECT_EQ(view.updates[0].value, "60.1");
  EXPECT_EQ(view.updates[0].field, 133);

  EXPECT_EQ(view.UnsubscribeItem(kHsbc, 133, 1, 7), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  view.updates.clear();
  Quote("HSBC", 133, "60.2");
  ASSERT_EQ(view.updates.size(), 1u);
  EXPECT_EQ(view.updates[0].tag1, 2);

  EXPECT_TRUE(view.UnsubscribeAll());
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
}

TEST_F(ViewClientTest, EnglishNameFieldBecomesTheChineseOneUnderAChineseInterface) {
  AppSettings().m_nLanguage = 2;
  TestView view;
  view.SubscribeItem(kHsbc, 210, 0, 0);
  EXPECT_EQ(ItemWatchers("HSBC", 211), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 210), 0);
  EXPECT_EQ(view.UnsubscribeItem(kHsbc, 210, 0, 0), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 211), 0);
}

TEST_F(ViewClientTest, WithoutManagersRequestsReturnZeroAndChangeNothing) {
  TestView view;
  SetQuoteItemTable(nullptr);
  SetSymbolDirectory(nullptr);
  SetHistoryManager(nullptr);
  SetTickRequestManager(nullptr);
  SetFieldSubscriptionTable(nullptr);
  EXPECT_EQ(view.SubscribeItem(kHsbc, 133, 0, 0), 0);
  EXPECT_EQ(view.SubscribeItemId(5, 0, 0), 0);
  EXPECT_EQ(view.UnsubscribeItem(kHsbc, 133, 0, 0), 0);
  EXPECT_FALSE(view.UnsubscribeAll());
  EXPECT_EQ(view.RequestSymbol("HSBC", 0, 0), 0);
  EXPECT_EQ(view.RequestHistory({}), 0);
  EXPECT_FALSE(view.StartLiveBars(nullptr, 0, 0, "HSBC"));
  EXPECT_EQ(view.RequestNewsRecords("page", 0, 0, 0), 0);
  SetQuoteItemTable(table.get());
  SetSymbolDirectory(directory.get());
  SetHistoryManager(history.get());
  SetTickRequestManager(ticks.get());
  SetFieldSubscriptionTable(fieldTable.get());
}

// ---- the watcher ----

TEST_F(ViewClientTest, WatchersCompareClientIdAndBothTagsButNotTheView) {
  TestView a, b;
  const CCorvantiViewWatcher w(5, &a, 1, 2);
  EXPECT_TRUE(w.IsEqual(CCorvantiViewWatcher(5, &b, 1, 2)));
  EXPECT_FALSE(w.IsEqual(CCorvantiViewWatcher(6, &a, 1, 2)));
  EXPECT_FALSE(w.IsEqual(CCorvantiViewWatcher(5, &a, 3, 2)));
  EXPECT_FALSE(w.IsEqual(CCorvantiViewWatcher(5, &a, 1, 3)));
  EXPECT_FALSE(w.IsEqual(CNullWatcher(5)));
}

TEST_F(ViewClientTest, AThrowingHandlerDoesNotStopTheDeliveryToOtherViews) {
  TestView faulty, good;
  faulty.throwOnUpdate = true;
  faulty.SubscribeItem(kHsbc, 133, 0, 0);
  good.SubscribeItem(kHsbc, 133, 0, 0);
  good.updates.clear();
  Quote("HSBC", 133, "61.0");
  ASSERT_EQ(good.updates.size(), 1u);
  EXPECT_EQ(good.updates[0].value, "61.0");
}

// ---- requests ----

TEST_F(ViewClientTest, HistoryRequestHandsOverPendingRecordAndStartsARecorder) {
  MakeRecorders();
  TestView view;
  int record = 0;
  struct Case {
    uint16_t tag2;
    int32_t recordFlag;
    bool recorder;        // an item recorder and timer 760 start
    bool pendingCleared;  // the pending slot is emptied
  };
  const Case cases[] = {{0, 1, true, true}, {0, 0, false, true}, {1, 1, false, true}, {2, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag2 * 10 + c.recordFlag);
    view.timers.clear();
    recorders->CancelClient(view.GetDataClientId());
    view.SetPendingRecord(1, &record);
    CViewHistoryRequest r;
    r.symbol = "HSBC";
    r.periodType = 6;
    r.extraText = "OHLCVTI";
    r.recordFlag = c.recordFlag;
    r.tag1 = 1;
    r.tag2 = c.tag2;
    const size_t sent = sender.sent.size();
    EXPECT_EQ(view.RequestHistory(r), 1);
    ASSERT_EQ(sender.sent.size(), sent + 1);
    // Intraday and finer periods never ask for the 'I' column.
    const std::string& text = sender.sent.back().text;
    EXPECT_EQ(text.substr(text.size() - 7), " OHLCVT") << text;
    EXPECT_EQ(view.timers.count(CViewDataClient::kRecorderTimer) != 0, c.recorder);
    CItemRecorder probe(view.GetDataClientId(), 1, 0, "HSBC      ", 6);
    EXPECT_EQ(recorders->FindSamples(probe) != nullptr, c.recorder);
    EXPECT_EQ(view.GetPendingRecord(1) == nullptr, c.pendingCleared);
  }
  // A record asked for by its own code, its alternate code being another.
  directory->StoreRecord(
      std::make_unique<CSymbolRecord>("00005", "0005.HK", "", "Name", "", "36E", 1, "MKT", 'S', ' ', "", 0));
  for (const char* symbol : {"00005", "0005.HK"}) {
    SCOPED_TRACE(symbol);
    recorders->CancelClient(view.GetDataClientId());
    view.SetPendingRecord(1, &record);
    CViewHistoryRequest byCode;
    byCode.symbol = symbol;
    byCode.periodType = 6;
    byCode.recordFlag = 1;
    byCode.tag1 = 1;
    view.RequestHistory(byCode);
    EXPECT_NE(recorders->FindSamples(CItemRecorder(view.GetDataClientId(), 1, 0, "00005     ", 6)), nullptr);
  }
  // The timer's expiry stops the recorder again.
  view.SetPendingRecord(1, &record);
  CViewHistoryRequest r;
  r.symbol = "HSBC";
  r.periodType = 6;
  r.recordFlag = 1;
  r.tag1 = 0;
  view.SetPendingRecord(0, &record);
  view.symbol = "hsbc";
  view.RequestHistory(r);
  CItemRecorder probe(view.GetDataClientId(), 0, 0, "HSBC      ", 6);
  ASSERT_NE(recorders->FindSamples(probe), nullptr);
  view.OnViewTimer(CViewDataClient::kRecorderTimer);
  EXPECT_EQ(recorders->FindSamples(probe), nullptr);
  EXPECT_EQ(view.timers.count(CViewDataClient::kRecorderTimer), 0u);
}

TEST_F(ViewClientTest, RepliesComeBackThroughTheWatcherWithTheRequestTags) {
  TestView view;
  CViewHistoryRequest r;
  r.symbol = "HSBC";
  r.periodType = 2;
  r.count = 10;
  r.tag1 = 2;
  r.tag2 = 1;
  ASSERT_EQ(view.RequestHistory(r), 1);
  ASSERT_FALSE(sender.sent.empty());
  history->FailRequest(sender.sent.back().id, 2);
  EXPECT_EQ(view.events, (std::vector<std::string>{"history 2/1 null"}));
}

// The central lifetime rule: a view that closes with requests in flight
// leaves nothing in any manager, so replies that arrive afterwards find
// nobody instead of a freed view (the sanitizer build catches the latter).
TEST_F(ViewClientTest, ClosingAViewCancelsEverythingInFlightAndLateRepliesFindNobody) {
  MakeLive();
  MakeRecorders();
  int destroyed = 0;
  auto view = std::make_unique<TestView>("CCorvantiViewTest", &destroyed);
  TestView other;  // stays open and must keep what it asked for
  const int32_t id = view->GetDataClientId();
  const int listed = list->GetCount();

  view->SubscribeItem(kHsbc, 133, 1, 0);
  EXPECT_EQ(view->SubscribeItem(kOption, 133, 1, 0), 1);
  ASSERT_EQ(fieldTable->GetWatcherCount(kOption, 133), 1u);
  other.SubscribeItem(kHsbc, 133, 1, 0);
  view->RequestSymbol("NEWSYM", 0, 0);
  ASSERT_EQ(directory->GetPendingCount(), 1);
  CViewHistoryRequest r;
  r.symbol = "HSBC";
  r.periodType = 2;
  r.count = 10;
  ASSERT_EQ(view->RequestHistory(r), 1);
  const uint16_t historyId = sender.sent.back().id;
  ASSERT_TRUE(history->IsPending(historyId));
  ASSERT_EQ(view->RequestTicks(directory->Find("HSBC"), 0), 1);
  ASSERT_EQ(ticks->GetRequestCount() + ticks->GetWaitingCount(), 1);
  auto series = MakeSeries("HSBC", CBarPeriod(2), {{K(2025, 1, 14), 60.0}});
  ASSERT_TRUE(view->StartLiveBars(series.get(), 3, 0, "hsbc"));
  ASSERT_EQ(live->GetBuilderCount(), 1);
  recorders->AddRecorder(std::make_unique<CItemRecorder>(id, 1, 0, "HSBC      ", 21), "HSBC      ");

  int closedSeen = 0;
  const CViewDataClient* closing = view.get();
  const int observer = AddViewClosedObserver([&](CViewDataClient& v) { closedSeen += &v == closing; });
  view.reset();
  RemoveViewClosedObserver(observer);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(closedSeen, 1);
  EXPECT_EQ(list->GetCount(), listed - 1);

  // Nothing of the closed view's client id is left anywhere.
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(fieldTable->GetWatcherCount(kOption, 133), 0u);
  EXPECT_EQ(directory->GetPendingCount(), 0);
  EXPECT_FALSE(history->IsPending(historyId));
  EXPECT_EQ(ticks->GetRequestCount() + ticks->GetWaitingCount(), 0);
  EXPECT_EQ(live->GetBuilderCount(), 0);
  EXPECT_EQ(recorders->CancelClient(id), 0);

  // The replies arrive late: only the open view hears anything.
  other.updates.clear();
  Quote("HSBC", 133, "62.0");
  history->AddReplyLine(historyId, "RnAMAA C123");
  history->CompleteRequest(historyId);
  ticks->EndReply(80);
  ticks->CancelRequest(80, 2);
  directory->OnSymbolError(0, "NEWSYM", 1);
  list->Broadcast(kStateOnline);
  ASSERT_EQ(other.updates.size(), 1u);
  EXPECT_EQ(other.updates[0].value, "62.0");
}

// Even a manager the view cannot reach (one added later that misses the
// cancel) only ever finds an empty watcher after the view closed.
TEST_F(ViewClientTest, AWatcherLeftBehindAfterCloseDeliversToNobody) {
  auto view = std::make_unique<TestView>();
  auto stray = std::make_unique<CCorvantiViewWatcher>(view->GetDataClientId(), view.get(), 0, 0);
  EXPECT_EQ(stray->GetView(), view.get());
  view->CloseData();
  EXPECT_EQ(stray->GetView(), nullptr);
  view.reset();
  EXPECT_EQ(stray->OnItemValue("HSBC", 133, 2, "1"), 0);
  EXPECT_EQ(stray->OnConnectState(kStateOnline), 0);
  // And a closed view makes no new requests.
  TestView closed;
  closed.CloseData();
  EXPECT_EQ(closed.SubscribeItem(kHsbc, 133, 0, 0), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
}

// ---- connection states ----

class FakeTree : public CViewPaneTree {
 public:
  struct Pane {
    std::string name;
    CViewDataClient* view = nullptr;
    const CViewPaneTree* tree = nullptr;
  };
  std::vector<Pane> panes;
  int GetPaneCount() const override { return static_cast<int>(panes.size()); }
  std::string GetPaneClassName(int i) const override { return panes[i].name; }
  const CViewPaneTree* GetPaneTree(int i) const override { return panes[i].tree; }
  CViewDataClient* GetPaneView(int i) const override { return panes[i].view; }
};

class FakeFrame : public CViewFrameLink {
 public:
  bool IsActiveView(const CViewDataClient& v) const override { return &v == active; }
  const CViewPaneTree* GetActiveTabTree() const override { return tree; }
  const CViewDataClient* active = nullptr;
  const CViewPaneTree* tree = nullptr;
};

TEST_F(ViewClientTest, OnlineReachesEveryViewButAfterOnlineOnlyTheActiveTabAndSpecialViews) {
  // The nested view is listed first, so it hears "online" before the walk.
  TestView nested("CCorvantiViewMonitor"), active("CCorvantiViewChart"), base("CCorvantiView");
  TestView hidden("CCorvantiViewChart"), minder("ccorvantiviewminder"), helper("CDummyHelperView"),
      floating("CCorvantiViewChart");
  FakeTree inner;
  inner.panes = {{"CCorvantiViewMonitor", &nested, nullptr}, {"CCorvantiView", &base, nullptr}};
  FakeTree outer;
  outer.panes = {{"CCorvantiViewChart", &active, nullptr}, {"CSplitExWnd", nullptr, &inner}};
  FakeFrame frame;
  frame.active = &active;
  frame.tree = &outer;
  for (TestView* v : {&active, &nested, &base, &hidden, &minder, &helper, &floating}) v->SetFrameLink(&frame);
  floating.SetInFloatWnd(true);

  list->Broadcast(kStateOnline);
  const std::vector<std::string> onlineOnly{"online"};
  // The active view walks its tab: it and the nested monitor hear it once
  // each (the monitor from the walk); the base class never does.
  EXPECT_EQ(active.events, (std::vector<std::string>{"online", "after"}));
  EXPECT_EQ(nested.events, (std::vector<std::string>{"online", "after"}));
  EXPECT_EQ(base.events, onlineOnly);
  EXPECT_EQ(hidden.events, onlineOnly);
  EXPECT_EQ(minder.events, (std::vector<std::string>{"online", "after"}));
  EXPECT_EQ(helper.events, (std::vector<std::string>{"online", "after"}));
  EXPECT_EQ(floating.events, (std::vector<std::string>{"online", "after"}));

  hidden.events.clear();
  for (int state : {int{kStateNotice}, int{kStateServerTime}, 9, int{kStateOffline}}) list->Broadcast(state);
  EXPECT_EQ(hidden.events, (std::vector<std::string>{"notice", "time", "offline"}));
}

// Views brought back with a workspace are made before the login, without
// ids. The active view's walk reaches the other views of its tab before
// their own online notice: what they ask for there carries an id of this
// login, each its own, which their own notice then keeps.
TEST_F(ViewClientTest, ViewsTheWalkReachesBeforeTheirOwnOnlineNoticeAskWithIdsOfTheirOwn) {
  runTime.dataManagersReady = false;
  TestView active("CCorvantiViewChart"), second("CCorvantiViewChart"), third("CCorvantiViewMonitor");
  runTime.dataManagersReady = true;
  FakeTree tab;
  tab.panes = {{"CCorvantiViewChart", &active, nullptr},
               {"CCorvantiViewChart", &second, nullptr},
               {"CCorvantiViewMonitor", &third, nullptr}};
  FakeFrame frame;
  frame.active = &active;
  frame.tree = &tab;
  for (TestView* v : {&active, &second, &third}) {
    ASSERT_FALSE(v->HasDataClientId());
    v->SetFrameLink(&frame);
    v->subscribeOnAfter = true;
  }
  list->Broadcast(kStateOnline);
  std::set<int32_t> ids;
  for (TestView* v : {&active, &second, &third}) {
    EXPECT_GE(v->idAtAfter, 0) << v->GetRunTimeClassName();
    EXPECT_EQ(v->GetDataClientId(), v->idAtAfter) << v->GetRunTimeClassName();
    ids.insert(v->idAtAfter);
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 3);
  // Each view's subscription is its own: closing one leaves the others.
  second.CloseData();
  EXPECT_EQ(ItemWatchers("HSBC", 133), 2);
}

TEST_F(ViewClientTest, ASplitterTreeThatNestsItselfIsWalkedToALimit) {
  TestView active("CCorvantiViewChart");
  FakeTree loop;
  loop.panes = {{"CSplitExWnd", nullptr, &loop}, {"CCorvantiViewChart", &active, nullptr}};
  FakeFrame frame;
  frame.active = &active;
  frame.tree = &loop;
  active.SetFrameLink(&frame);
  list->Broadcast(kStateOnline);
  EXPECT_GT(active.events.size(), 2u);
  EXPECT_LE(active.events.size(), 40u);
}

// ---- texts and keys ----

TEST(ViewTexts, PadSymbol) {
  struct Case {
    const char* in;
    bool padEmpty;
    const char* out;
  };
  const Case cases[] = {
      {"5", false, "5         "},
      {"0005  ", false, "0005      "},
      {"ABCDEFGHIJ", false, "ABCDEFGHIJ"},
      {"ABCDEFGHIJK", false, "ABCDEFGHIJK         "},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", false, "ABCDEFGHIJKLMNOPQRST"},
      {"", false, ""},
      {"   ", true, "          "},
      {" 5", false, " 5        "},
  };
  for (const Case& c : cases) EXPECT_EQ(CViewDataClient::PadSymbol(c.in, c.padEmpty), c.out) << c.in;

  std::string s = "  hsbc \t";
  CViewDataClient::NormalizeSymbol(s);
  EXPECT_EQ(s, "HSBC      ");
  // A Big5 character whose second byte is a lower-case letter keeps it.
  std::string big5 =
      " a\xA4"
      "a ";
  CViewDataClient::TrimUpperString(big5);
  EXPECT_EQ(big5,
            "A\xA4"
            "a");
}

TEST_F(ViewClientTest, CompareTimeKeys) {
  TestView view;
  view.SetTimeKey(K(2025, 1, 15));
  const CTimeKey noHour(2025, 1, 15);
  const CTimeKey zero(0, 0, 0, 0, 0, 0);
  struct Case {
    CTimeKey a, b;
    bool useViewDate;
    bool expected;
  };
  const Case cases[] = {
      {K(2025, 1, 15, 10, 0, 0), K(2025, 1, 15, 9, 0, 0), false, true},   // same day, later
      {K(2025, 1, 15, 9, 0, 0), K(2025, 1, 15, 9, 0, 0), false, true},    // same time
      {K(2025, 1, 15, 8, 0, 0), K(2025, 1, 15, 9, 0, 0), false, false},   // same day, earlier
      {noHour, K(2025, 1, 15, 9, 0, 0), false, true},                     // same day, no hour
      {noHour, K(2025, 1, 16, 9, 0, 0), false, false},                    // other day, no hour
      {K(2025, 1, 16, 1, 0, 0), K(2025, 1, 15, 9, 0, 0), false, true},    // next day
      {K(2025, 1, 14, 23, 0, 0), K(2025, 1, 15, 9, 0, 0), false, false},  // day before
      {zero, K(2025, 1, 15, 9, 0, 0), true, false},                       // view date, time 0 earlier
      {CTimeKey(), K(2025, 1, 15, 9, 0, 0), true, true},                  // view date, no hour
      {CTimeKey(), K(2025, 1, 16, 9, 0, 0), true, false},                 // other day than the view's
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(view.CompareTimeKeys(&cases[i].a, &cases[i].b, cases[i].useViewDate), cases[i].expected) << i;
}

TEST(ViewClassNames, OnlyIdentifiersOfBoundedLengthAreLookedUp) {
  EXPECT_TRUE(IsValidViewClassName("CCorvantiViewChart"));
  EXPECT_TRUE(IsValidViewClassName(std::string(kMaxViewClassName, 'C')));
  for (const std::string& bad : {std::string(), std::string("1View"), std::string("C View"), std::string("../CView"),
                                 std::string(kMaxViewClassName + 1, 'C'), std::string("CView\0x", 7)})
    EXPECT_FALSE(IsValidViewClassName(bad)) << bad;
  EXPECT_NE(MissingViewClassMessage("CCorvantiViewFx").find("CCorvantiViewFx"), std::string::npos);
  EXPECT_EQ(MissingViewClassMessage("bad name").find("bad name"), std::string::npos);
}

}  // namespace CV_TEST_NS
