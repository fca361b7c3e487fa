// The base view widget: made by class name from the registry, its timers
// for the item recorders, closing, and live updates from the loopback quote
// server through its watcher.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QPainter>

#include "app/ui/install/install_steps.h"
#include "history/managers/item_recorder.h"
#include "link/client/data_managers.h"
#include "link/client/run_time.h"
#include "link/connect/connection_controller.h"
#include "link/e2e_fixture.h"
#include "settings/app_settings.h"
#include "shell/ui/loopback_fixture.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Drives a small test view, first alone with a registry and a plain watcher list, then in a main
// frame connected to a loopback quote server. A watcher list has to be in place before a view is
// constructed, because a view joins it then and leaves it on close. When the connection comes up,
// OnOnline asks for the symbol's record, the complete record starts the subscription, and the
// updates fill the counters the test waits for. RunUntil runs events until its condition holds or
// the limit passes, so its result has to be checked.
template <class Done>
bool RunUntil(Done done, int limitMs = 20000) {
  return testsupport::RunEventsUntil(done, limitMs);
}

// A small page: asks for its symbol's record when the connection comes up,
// then watches the symbol's last price and shows the values it received.
class QuoteTestView : public CCorvantiView {
 public:
  using CCorvantiView::CCorvantiView;
  // The name differs from the C++ class name, which lets a test that registers this view as
  // "CCorvantiView" tell it from the built-in one.
  const char* GetRunTimeClassName() const override { return "CCorvantiViewQuoteTest"; }
  std::string GetSymbol() const override { return symbol; }

  // Tag 1 comes back in OnItemRecord. A view without a symbol only counts the call, so the tests
  // without a server send no request.
  void OnOnline() override {
    ++onlineCount;
    if (!symbol.empty()) RequestSymbol(symbol, 1, 0);
  }
  void OnOffline() override { ++offlineCount; }
  // Acts only on the answer to the request tagged 1, and only if the record is there and complete.
  // A negative result from SubscribeItem leaves subscribed false; tags 5 and 6 come back in
  // OnItemUpdate.
  void OnItemRecord(uint16_t tag1, uint16_t, CSymbolRecord* record) override {
    if (tag1 == 1 && record && record->IsComplete()) subscribed = SubscribeItem(symbol, '3', 5, 6) >= 0;
  }
  // tagsSeen speaks for the latest update only. Each update is kept in values, but live counts
  // just those of kind 2, so live can be smaller than values.size().
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string&, uint16_t, int kind,
                    const std::string& value) override {
    tagsSeen = tag1 == 5 && tag2 == 6;
    values.push_back(value);
    live += kind == 2;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), GetBackColor());
    p.drawText(10, 20, QString::fromStdString(symbol + " updates: " + std::to_string(values.size())));
    if (!values.empty()) p.drawText(10, 40, QString::fromStdString("last: " + values.back()));
  }

 public:
  std::string symbol;
  std::vector<std::string> values;
  int live = 0;
  int onlineCount = 0;
  int offlineCount = 0;
  bool subscribed = false;
  bool tagsSeen = false;
};

class ViewBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWatcherList(&watchers); }
  // The views are locals of the test bodies, so they are gone before the global pointer is cleared
  // and before the list itself is destroyed.
  void TearDown() override { SetWatcherList(nullptr); }
  CWatcherList watchers;
};

TEST_F(ViewBaseTest, ScopedRegistrationReplacesAClassAndPutsTheOldOneBack) {
  CViewClassRegistry registry;
  QWidget parent;
  {
    CScopedViewClass scoped("CCorvantiViewQuoteTest", CScopedViewClass::Make<QuoteTestView>(), registry);
    // The unique_ptr owns the view although it has a parent: a deleted QWidget takes itself off
    // its parent's child list, so it is not deleted twice.
    std::unique_ptr<CCorvantiView> made(registry.Create("CCorvantiViewQuoteTest", &parent));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetRunTimeClassName(), "CCorvantiViewQuoteTest");
  }
  // Gone with its scope: the next test finds the class unregistered again.
  EXPECT_FALSE(registry.IsRegistered("CCorvantiViewQuoteTest"));
  {
    // A scope over a built-in class replaces it for the scope only.
    CScopedViewClass scoped("CCorvantiView", CScopedViewClass::Make<QuoteTestView>(), registry);
    std::unique_ptr<CCorvantiView> made(registry.Create("CCorvantiView", &parent));
    EXPECT_STREQ(made->GetRunTimeClassName(), "CCorvantiViewQuoteTest");
  }
  std::unique_ptr<CCorvantiView> base(registry.Create("CCorvantiView", &parent));
  ASSERT_NE(base, nullptr);
  // The name check is not enough here: the cast proves that the factory put back makes the
  // built-in class and not the replacement.
  EXPECT_EQ(dynamic_cast<QuoteTestView*>(base.get()), nullptr);
}

TEST_F(ViewBaseTest, RegistryMakesViewsByClassNameAndReportsUnknownOnes) {
  CViewClassRegistry registry;
  EXPECT_TRUE(registry.IsRegistered("CCorvantiView"));
  EXPECT_TRUE(registry.Register<QuoteTestView>("CCorvantiViewQuoteTest"));
  // The first registration stays; bad names are refused.
  EXPECT_FALSE(registry.Register<CCorvantiView>("CCorvantiViewQuoteTest"));
  // A name with a blank is refused, and so is a null factory below, even though neither name is
  // taken.
  EXPECT_FALSE(registry.Register<CCorvantiView>("Bad Name"));
  EXPECT_FALSE(registry.Register("CCorvantiViewNull", nullptr));

  QWidget parent;
  std::unique_ptr<CCorvantiView> made(registry.Create("CCorvantiViewQuoteTest", &parent));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetRunTimeClassName(), "CCorvantiViewQuoteTest");
  EXPECT_EQ(made->parentWidget(), &parent);

  // An unregistered name, one in the wrong case, one shaped like a path and one of 5000
  // characters. With the last one, the limit of 200 shows that the error text does not repeat the
  // whole name.
  for (const std::string& name :
       std::vector<std::string>{"CCorvantiViewMinder", "ccorvantiview", "../../etc", std::string(5000, 'C')}) {
    std::string error;
    EXPECT_EQ(registry.Create(name, &parent, &error), nullptr) << name.substr(0, 40);
    EXPECT_FALSE(error.empty());
    EXPECT_LT(error.size(), 200u);
  }
  std::string error;
  // Nothing is made for an unknown name, so the dropped result leaks nothing.
  registry.Create("CCorvantiViewMinder", nullptr, &error);
  EXPECT_NE(error.find("CCorvantiViewMinder"), std::string::npos);
  EXPECT_TRUE(CViewClassRegistry::Instance().IsRegistered("CCorvantiView"));
}

TEST_F(ViewBaseTest, ClosingTheWidgetLeavesTheWatcherListAndStopsItsTimers) {
  const int before = watchers.GetCount();
  auto view = std::make_unique<QuoteTestView>();
  EXPECT_EQ(watchers.GetCount(), before + 1);
  view->StartViewTimer(CViewDataClient::kRecorderTimer, 600000);
  EXPECT_TRUE(view->IsViewTimerActive(CViewDataClient::kRecorderTimer));
  // Closing does not delete the object, which the unique_ptr still owns, so its state can be read
  // afterwards.
  view->close();
  EXPECT_TRUE(view->IsClosed());
  EXPECT_EQ(watchers.GetCount(), before);
  EXPECT_FALSE(view->IsViewTimerActive(CViewDataClient::kRecorderTimer));
  // The broadcast no longer reaches it.
  watchers.Broadcast(kStateOnline);
  EXPECT_EQ(view->onlineCount, 0);
  // Destroying a closed view must not take a second entry off the list, so the count stays the
  // same.
  view.reset();
  EXPECT_EQ(watchers.GetCount(), before);
}

TEST_F(ViewBaseTest, ViewModeAndLinkedViews) {
  // The string keeps the order of the hooks: mode 0 adds "F" and mode 1 adds "D", hence "FD".
  struct ModeView : CCorvantiView {
    void SetViewModeDefault() override { calls += "D"; }
    void SetViewModeFull() override { calls += "F"; }
    std::string calls;
  } view;
  EXPECT_EQ(view.GetViewMode(), 1);
  view.SetViewMode(0);
  view.SetViewMode(1);
  EXPECT_EQ(view.calls, "FD");
  EXPECT_FALSE(view.IsLinked());
  CCorvantiView chart;
  const CLinkedViews* linked = view.SetLinkedViews({nullptr, nullptr, &chart});
  EXPECT_TRUE(view.IsLinked());
  EXPECT_EQ(linked->chart, &chart);
  // Starting from 0 shows that the call itself writes -1.0, the value of a ratio not set.
  double w = 0, h = 0;
  view.GetSizeRatios(w, h);
  EXPECT_EQ(w, -1.0);
  EXPECT_EQ(h, -1.0);
  EXPECT_EQ(view.GetFontSize(), 15);
}

class ViewEndToEndTest : public shelltest::LoopbackTest {
 protected:
  ViewEndToEndTest() : LoopbackTest("cvview-e2e") {}
  // Hides the base function, so the qualified call is needed to reach it. With a tick of 40 ms,
  // RunUntil's 20000 ms leave room for about 500 ticks.
  unsigned StartServer() { return LoopbackTest::StartServer("2025-03-14T15:00:05", {"--tick-ms", "40"}); }
};

TEST_F(ViewEndToEndTest, ViewReceivesLiveUpdatesThroughItsWatcherAndCloseDetachesIt) {
  const unsigned port = StartServer();
  ASSERT_GT(port, 0u);
  AppSettings().m_strConnList[0] = "127.0.0.1:" + std::to_string(port);

  auto frame = std::make_unique<CMainFrame>();
  InstallFrameParts(*frame);
  // Made while offline: the view takes its data client id when the
  // connection comes up, then subscribes from its OnOnline.
  auto view = std::make_unique<QuoteTestView>();
  // Has to be set before the connection comes up, since OnOnline reads it then and requests
  // nothing for an empty symbol.
  view->symbol = "00005";
  auto second = std::make_unique<QuoteTestView>();
  second->symbol = "00700";
  view->resize(260, 60);
  EXPECT_FALSE(view->HasDataClientId());

  frame->Connect();
  ASSERT_TRUE(RunUntil([&] { return frame->Logic().IsOnline(); }));
  EXPECT_EQ(view->onlineCount, 1);
  EXPECT_TRUE(view->HasDataClientId());
  EXPECT_NE(view->GetDataClientId(), second->GetDataClientId());
  // Two live updates in each view mean that record, subscription and delivery all worked for both
  // symbols, which the watcher counts below depend on.
  ASSERT_TRUE(RunUntil([&] { return view->live >= 2 && second->live >= 2; }));
  EXPECT_TRUE(view->subscribed);
  EXPECT_TRUE(view->tagsSeen);
  GrabToPng(*view, "view_base_live_updates");

  // The first view closes while its subscription is live; the other keeps
  // receiving and the closed one hears nothing more.
  const auto watchers = [](const char* symbol) {
    CQuoteItemTable* table = GetQuoteItemTable();
    // A symbol not in the table gives a negative index and counts as 0 watchers, the same as an
    // item nobody watches.
    const int index = table->FindField(symbol, '3');
    CQuoteItem* item = index >= 0 ? table->GetItem(CQuoteItemTable::ArrayOfField('3'), index) : nullptr;
    return item ? item->GetWatcherCount() : 0;
  };
  ASSERT_EQ(watchers("00005"), 1);
  const size_t seen = view->values.size();
  // No events run between the close and the count below, so the subscription has to be dropped
  // during these two calls and not later.
  view->close();
  view.reset();
  EXPECT_EQ(watchers("00005"), 0);
  EXPECT_EQ(watchers("00700"), 1);
  // Counted from here, so that updates received earlier do not satisfy the wait: from 3, for
  // example, it needs 5.
  const int before = second->live;
  ASSERT_TRUE(RunUntil([&] { return second->live >= before + 2; }));
  EXPECT_GT(seen, 0u);

  frame->Disconnect();
  // Checked without running events: OnOffline has to be called before Disconnect returns.
  EXPECT_EQ(second->offlineCount, 1);
  EXPECT_FALSE(second->HasDataClientId());
  second.reset();
  frame->close();
  frame.reset();
}

}  // namespace CV_TEST_NS
