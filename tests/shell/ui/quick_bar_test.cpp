#include "shell/ui/quick/quick_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls_events.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class RecordingView : public CQuickNode {
 public:
  std::string ClassName() const override { return "CCorvantiViewChart"; }
  void LinkSymbol(int, const std::string& s, int) override { linked.push_back(s); }
  std::vector<std::string> linked;
};

class QuickBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bar = std::make_unique<CCVToolBar>(122, QStringLiteral("Quick"));
    combo = new QComboBox(bar.get());
    combo->setEditable(true);
    combo->setFixedWidth(75);
    bar->addWidget(combo);
    tab.Set(&view);
    quick = new CQuickBar(bar.get(), combo, std::make_unique<Host>(*this));
  }

  void Type(const QString& text) {
    combo->setEditText(text);
    controls_test::Key(combo->lineEdit(), Qt::Key_Return);
  }

  struct OnePane : CQuickNode {
    std::string ClassName() const override { return "CSplitExWnd"; }
    int RowCount() const override { return 1; }
    int ColumnCount() const override { return 1; }
    CQuickNode* Pane(int, int) const override { return pane; }
    void Set(CQuickNode* p) { pane = p; }
    CQuickNode* pane = nullptr;
  };

  // The frame as the bar asks it: the test's login, its one-pane tab, and
  // the arrow keys recorded.
  struct Host : CNullQuickBarHost {
    explicit Host(QuickBarTest& test) : t(test) {}
    bool LoggedIn() override { return t.loggedIn; }
    CQuickActiveTab ActiveTab() override { return CQuickActiveTab{&t.tab, &t.view, true}; }
    void ForwardArrowKey(int key) override { t.arrows.push_back(key); }
    QuickBarTest& t;
  };

  std::unique_ptr<CCVToolBar> bar;
  QComboBox* combo = nullptr;
  CQuickBar* quick = nullptr;
  RecordingView view;
  OnePane tab;
  bool loggedIn = true;
  std::vector<int> arrows;
};

TEST_F(QuickBarTest, EnterSendsTheNormalisedSymbolAndKeepsOneHistoryEntryEach) {
  Type(QStringLiteral("   "));
  EXPECT_TRUE(view.linked.empty());
  EXPECT_TRUE(quick->History().Entries().empty());

  Type(QStringLiteral(" 5 "));
  Type(QStringLiteral("hsi"));
  Type(QStringLiteral("5"));
  EXPECT_EQ(view.linked, (std::vector<std::string>{"5", "HSI", "5"}));
  EXPECT_EQ(quick->History().Entries(), (std::vector<std::string>{"5", "HSI"}));
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->itemText(0), QStringLiteral("5"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("5"));
  EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("5"));
  bar->resize(160, 30);
  testsupport::GrabToPng(*bar, "quick_bar");

  // Leaving the box with an older entry's text typed in sends nothing.
  combo->setEditText(QStringLiteral("HSI"));
  QFocusEvent leave(QEvent::FocusOut, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(combo->lineEdit(), &leave);
  EXPECT_EQ(view.linked.size(), 3u);
}

TEST_F(QuickBarTest, RacingCodesBuildLayoutsInsteadOfGoingToTheActiveView) {
  // The layouts themselves are the main frame's test; without a child frame
  // a racing code only goes into the history.
  Type(QStringLiteral(" r3w "));
  Type(QStringLiteral("MR2Q5"));
  Type(QStringLiteral("R7Q1"));  // races of quinella codes stop at 6
  EXPECT_EQ(view.linked, (std::vector<std::string>{"R7Q1"}));
  EXPECT_EQ(quick->History().Entries()[1], "MR2Q5");

  loggedIn = false;
  Type(QStringLiteral("R4W"));
  Type(QStringLiteral("700"));
  EXPECT_EQ(view.linked.size(), 1u);
  EXPECT_EQ(quick->History().Entries().front(), "700");
}

TEST_F(QuickBarTest, ChosenHistoryEntryIsSentWithoutMovingIt) {
  Type(QStringLiteral("5"));
  Type(QStringLiteral("R1W"));
  view.linked.clear();
  emit combo->activated(1);  // "5", the older entry
  emit combo->activated(0);  // "R1W" is sent as a symbol, not built
  EXPECT_EQ(view.linked, (std::vector<std::string>{"5", "R1W"}));
  EXPECT_EQ(quick->History().Entries(), (std::vector<std::string>{"R1W", "5"}));
}

TEST_F(QuickBarTest, ArrowKeysGoToTheActiveChartAndLeaveTheCaret) {
  combo->setEditText(QStringLiteral("700"));
  combo->lineEdit()->setCursorPosition(1);
  controls_test::Key(combo->lineEdit(), Qt::Key_Left);
  controls_test::Key(combo->lineEdit(), Qt::Key_Down);
  EXPECT_EQ(arrows, (std::vector<int>{Qt::Key_Left, Qt::Key_Down}));
  EXPECT_EQ(combo->lineEdit()->cursorPosition(), 1);
}

TEST_F(QuickBarTest, TypingOnTheBarGoesIntoTheComboBox) {
  combo->setEditText(QString());
  controls_test::Key(bar.get(), Qt::Key_A, QStringLiteral("a"));
  EXPECT_EQ(combo->currentText(), QStringLiteral("a"));
}

TEST_F(QuickBarTest, AKeyTheBoxIgnoresComesBackToTheBarOnceAndStops) {
  // Ctrl+1 is no edit key: the line edit and the box pass it up to the
  // bar, which handed it to the box without end until the stack ran out.
  combo->setEditText(QStringLiteral("70"));
  QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
  QCoreApplication::sendEvent(bar.get(), &press);
  EXPECT_EQ(combo->currentText(), QStringLiteral("70"));
}
}  // namespace CV_TEST_NS
