/*
 * Checks which views CQuickSender reaches with a symbol, through which operation and in what
 * order. Fake views write each call as a line into one log owned by the fixture, and fake
 * splitters arrange them into panes, nested where needed. SendSymbolToView gets the tab, the
 * active view and a single-pane flag, then the symbol and the view it came from, which must not
 * receive it again. The fixture's host supplies login state, market and known record, and adds
 * full page requests to the same log, so calls on views and on the frame can be compared in one
 * sequence.
 */
#include "shell/quick/quick_send.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace CV_TEST_NS {

// A view that records every operation the sender calls on it.
class FakeView : public CQuickNode {
 public:
  // The log is borrowed, not owned, and has to outlive the view. Sharing one log between views is
  // what makes the order across them visible.
  FakeView(std::string cls, bool locked, std::vector<std::string>* log, std::string name)
      : m_class(std::move(cls)), m_locked(locked), m_log(log), m_name(std::move(name)) {}
  std::string ClassName() const override { return m_class; }
  bool IsSymbolLocked() const override { return m_locked; }
  CQuickNode* HostPage() const override { return host; }
  int MonitorRowCount() const override { return rows; }
  void SetSymbolText(const std::string& s) override { Log("text", s); }
  void SetRelatedSymbol(bool, const std::string& s) override { Log("news", s); }
  void EnterSymbol(const std::string& s) override { Log("enter", s); }
  void EnterSymbolAtCurrentRow(const std::string& s) override { Log("row", s); }
  // The series number becomes part of the operation name, so linking to series 0 is logged as
  // "link0".
  void LinkSymbol(int series, const std::string& s, int) override { Log("link" + std::to_string(series), s); }
  void SetLinkedSymbol(const std::string& s) override { Log("intraday", s); }
  void SetUnderlying(const std::string& s) override { Log("underlying", s); }
  void RequestSymbol(const std::string& s) override { Log("request", s); }

  // Null means that the view stands in the pane by itself. When set, it is the full page that
  // contains this view as a gadget.
  CQuickNode* host = nullptr;
  // A monitor with 0 rows has no row to take a symbol, so tests set this to 0 to have the sender
  // pass it over.
  int rows = 1;

 private:
  void Log(const std::string& op, const std::string& s) { m_log->push_back(m_name + ":" + op + ":" + s); }
  std::string m_class;
  bool m_locked;
  std::vector<std::string>* m_log;
  std::string m_name;
};

// A grid of panes stored row by row: in a 2 x 2 grid, pane (1, 0) is element 2. Panes start as
// null and aren't owned, and a pane may hold another splitter. Row and column must be within the
// grid, since they aren't checked here.
class FakeSplitter : public CQuickNode {
 public:
  FakeSplitter(int rows, int columns) : m_rows(rows), m_columns(columns), m_panes(rows * columns) {}
  std::string ClassName() const override { return "CSplitExWnd"; }
  int RowCount() const override { return m_rows; }
  int ColumnCount() const override { return m_columns; }
  CQuickNode* Pane(int r, int c) const override { return m_panes[r * m_columns + c]; }
  void Set(int r, int c, CQuickNode* node) { m_panes[r * m_columns + c] = node; }

 private:
  int m_rows, m_columns;
  std::vector<CQuickNode*> m_panes;
};

class QuickSendTest : public ::testing::Test {
 protected:
  // The program as the sender asks it: logged in or not, the test's market
  // and known record, and the frame's full page requests logged.
  struct Host : IQuickSendHost {
    // Keeps a reference to the fixture, so a market or known record set in the middle of a test
    // counts from the next call on.
    Host(QuickSendTest& test, bool online) : t(test), loggedIn(online) {}
    bool LoggedIn() override { return loggedIn; }
    int MarketType() override { return t.market; }
    bool HasCompleteRecord(const std::string& s) override { return s == t.known; }
    void RequestFullPageOpen(const std::string& s) override { t.log.push_back("frame:fullpage:" + s); }
    QuickSendTest& t;
    bool loggedIn;
  };
  // Both hosts are members of the fixture, so a sender can keep the returned reference for the
  // length of the test.
  IQuickSendHost& Hooks(bool loggedIn = true) { return loggedIn ? m_online : m_offline; }
  FakeView* View(const std::string& cls, bool locked, const std::string& name) {
    // The views are held by pointer, so those handed out earlier stay valid when the vector grows.
    views.push_back(std::make_unique<FakeView>(cls, locked, &log, name));
    return views.back().get();
  }

  std::vector<std::string> log;
  std::vector<std::unique_ptr<FakeView>> views;
  int market = 0;
  std::string known;
  Host m_online{*this, true};
  Host m_offline{*this, false};
};

// The chart is locked and active, so it would be served if the login and the tab were both in
// place. Each half of the test takes away one of them.
TEST_F(QuickSendTest, NothingIsSentWhenLoggedOutOrWithoutATabWindow) {
  FakeSplitter tab(1, 1);
  FakeView* chart = View("CCorvantiViewChart", true, "chart");
  tab.Set(0, 0, chart);
  CQuickSender offline(Hooks(false));
  EXPECT_FALSE(offline.SendSymbolToView({&tab, chart, true}, "5", nullptr));
  CQuickSender online(Hooks());
  EXPECT_FALSE(online.SendSymbolToView({nullptr, chart, true}, "5", nullptr));
  EXPECT_TRUE(log.empty());
}

// With a single pane, the view's own operation comes first and the symbol text is set after it,
// hence two log lines for each kind. The views are unlocked, which shows that the active one needs
// no lock to be served.
TEST_F(QuickSendTest, EachViewKindTakesTheSymbolThroughItsOwnOperation) {
  CQuickSender sender(Hooks());
  const std::pair<const char*, const char*> cases[] = {
      {"CCorvantiViewHeadLine", "v:news:5"},     {"CCorvantiViewFullpage", "v:enter:5"},
      {"CCorvantiViewMonitor", "v:row:5"},       {"CCorvantiViewChart", "v:link0:5"},
      {"CCorvantiViewIntraDay", "v:intraday:5"}, {"CCorvantiViewOption", "v:underlying:5"},
  };
  for (const auto& [cls, expected] : cases) {
    log.clear();
    FakeView* v = View(cls, false, "v");
    FakeSplitter tab(1, 1);
    tab.Set(0, 0, v);
    EXPECT_TRUE(sender.SendSymbolToView({&tab, v, true}, "5", nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{expected, "v:text:5"})) << cls;
  }
  log.clear();
  FakeView* other = View("CCorvantiViewSomethingElse", false, "v");
  // A class the sender doesn't know gets no call at all, not even the symbol text.
  sender.SendSymbolToViewOfClass(other, other->ClassName(), "5", nullptr);
  EXPECT_TRUE(log.empty());
}

// The symbol is trimmed, given the market's prefix and padded to ten characters before use, so "
// 600000 " in market 3 becomes "SZ600000  ". The record is requested through the view first, and
// then the frame is asked for the full page.
TEST_F(QuickSendTest, EmptyPageAsksForTheRecordAndTheFullPage) {
  CQuickSender sender(Hooks());
  FakeView* empty = View("CCorvantiView", false, "empty");
  market = 3;
  sender.SendSymbolToViewOfClass(empty, "CCorvantiView", " 600000 ", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"empty:request:SZ600000  ", "frame:fullpage:SZ600000  "}));
  log.clear();
  // The record is compared in its padded form. As it is already complete, the request to the view
  // is left out and only the full page is opened.
  known = "H5        ";
  market = 0;
  sender.SendSymbolToViewOfClass(empty, "CCorvantiView", "5", nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"frame:fullpage:H5        "}));
  log.clear();
  // A text of blanks is empty after trimming, so neither request is made.
  sender.SendSymbolToViewOfClass(empty, "CCorvantiView", "  ", nullptr);
  EXPECT_TRUE(log.empty());
}

TEST_F(QuickSendTest, SinglePaneGoesToTheHostingFullPageAndNeverBackToTheSource) {
  CQuickSender sender(Hooks());
  FakeView* page = View("CCorvantiViewFullpage", false, "page");
  FakeView* gadget = View("CCorvantiViewChart", false, "gadget");
  // The gadget is the active view, but the page around it takes the symbol, by the page's own
  // operation.
  gadget->host = page;
  FakeSplitter tab(1, 1);
  tab.Set(0, 0, gadget);
  EXPECT_TRUE(sender.SendSymbolToView({&tab, gadget, true}, "5", nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"page:enter:5", "page:text:5"}));
  log.clear();
  // The hosting page is now the source, so nothing is sent to it. The result is still true, and
  // the gadget isn't tried in its place.
  EXPECT_TRUE(sender.SendSymbolToView({&tab, gadget, true}, "5", page));
  EXPECT_TRUE(log.empty());
}

// A 2 x 2 tab with a nested 2-row splitter in pane (1, 1).
TEST_F(QuickSendTest, SplitTabServesActiveViewOnceAndLockedViewsInWalkOrder) {
  CQuickSender sender(Hooks());
  FakeView* active = View("CCorvantiViewChart", true, "active");
  FakeView* unlocked = View("CCorvantiViewIntraDay", false, "unlocked");
  FakeView* empty = View("CCorvantiView", true, "empty");
  FakeView* nestedChart = View("CCorvantiViewChart", true, "nested");
  FakeView* nestedNews = View("CCorvantiViewHeadLine", true, "news");
  FakeSplitter nested(2, 1);
  nested.Set(0, 0, nestedNews);
  nested.Set(1, 0, nestedChart);
  FakeSplitter tab(2, 2);
  tab.Set(0, 0, active);
  tab.Set(0, 1, unlocked);
  tab.Set(1, 0, empty);
  tab.Set(1, 1, &nested);

  EXPECT_TRUE(sender.SendSymbolToView({&tab, active, false}, "5", nullptr));
  // The active chart is locked as well but is served only once, ahead of the walk. The walk then
  // skips the unlocked view and the empty page and goes through the nested splitter from its first
  // row. No symbol text is set in a split tab.
  EXPECT_EQ(log, (std::vector<std::string>{"active:link0:5", "news:news:5", "nested:link0:5"}));

  // A page sending its own symbol never gets it back.
  log.clear();
  // The nested chart is both active view and source, so it is skipped. The other chart is now
  // reached by the walk because it is locked.
  EXPECT_TRUE(sender.SendSymbolToView({&tab, nestedChart, false}, "7", nestedChart));
  EXPECT_EQ(log, (std::vector<std::string>{"active:link0:7", "news:news:7"}));

  // Only a chart reached counts as served.
  log.clear();
  FakeSplitter newsOnly(1, 1);
  newsOnly.Set(0, 0, nestedNews);
  // The active view gets the symbol although it isn't in a pane of this tab. Neither it nor the
  // news view is a chart, so the result is false even though both were served.
  EXPECT_FALSE(sender.SendSymbolToView({&newsOnly, unlocked, false}, "9", nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"unlocked:intraday:9", "news:news:9"}));
}

TEST_F(QuickSendTest, OneSendFillsAtMostOneMonitorAndNoneFromAMonitorSource) {
  CQuickSender sender(Hooks());
  FakeView* first = View("CCorvantiViewMonitor", true, "first");
  FakeView* second = View("CCorvantiViewMonitor", true, "second");
  FakeView* bare = View("CCorvantiViewMonitor", true, "bare");
  bare->rows = 0;
  FakeView* active = View("CCorvantiViewIntraDay", false, "active");
  FakeSplitter tab(2, 2);
  tab.Set(0, 0, active);
  // The bare monitor comes first in the walk, but without rows it doesn't use up the one monitor
  // allowed. The symbol goes to the monitor in pane (1, 0), and the one in pane (1, 1) gets
  // nothing.
  tab.Set(0, 1, bare);
  tab.Set(1, 0, second);
  tab.Set(1, 1, first);
  EXPECT_FALSE(sender.SendSymbolToView({&tab, active, false}, "5", nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"active:intraday:5", "second:row:5"}));
  EXPECT_TRUE(sender.MonitorServed());

  log.clear();
  // The source is itself a monitor, so no other monitor is filled, and the intraday view is
  // neither active nor locked this time.
  EXPECT_FALSE(sender.SendSymbolToView({&tab, second, false}, "6", second));
  EXPECT_TRUE(log.empty());
}
}  // namespace CV_TEST_NS
