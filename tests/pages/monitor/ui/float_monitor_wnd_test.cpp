// The floating monitor window offline: the copy of a page, the limit of five
// windows, and the hidden helper view's start and stop. The live road is
// the user-road suite's.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <vector>

#include "pages/monitor/ui/float_monitor_wnd.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/frame/page_captions.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class FloatMonitorWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<testsupport::TempHome>("cvfloatmon");
    RegisterPageStrings();
    prompts().messages.clear();
    page = std::make_unique<CCorvantiViewMonitor>();
    page->resize(900, 300);
    page->show();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return page->Page().IsGridReady(); }, 2000));
    // Offline: the rows take their symbols without asking the server.
    const char* symbols[] = {"00005", "00011", "02388"};
    for (int row = 1; row <= 3; ++row) {
      page->Page().SetRowSymbol(row, symbols[row - 1]);
      page->Grid().SetValue(row, 0, symbols[row - 1]);
    }
  }
  void TearDown() override {
    for (QPointer<CFloatMonitorWnd>& w : windows) delete w.data();
    page.reset();
    home.reset();
  }
  static testsupport::RecordingPrompts& prompts() { return testsupport::RecordingPrompts::Current(); }
  // The grid column of a field; 0 when the page has none.
  static int ColumnOf(CMonitorPage& p, uint16_t fieldId) {
    for (int col = 1; col <= p.GetColumnCount(); ++col)
      if (p.GetColumnField(col) == fieldId) return col;
    return 0;
  }
  CFloatMonitorWnd* Copy() {
    CFloatMonitorWnd* window = CFloatMonitorWnd::CopyFromPageCommand(*page);
    if (window) windows.emplace_back(window);
    return window;
  }

  std::unique_ptr<testsupport::TempHome> home;
  std::unique_ptr<CCorvantiViewMonitor> page;
  std::vector<QPointer<CFloatMonitorWnd>> windows;
};

TEST_F(FloatMonitorWndTest, ACopyIsATopLevelWindowWithThePagesRowsAndColumnsButNoValues) {
  // A value the page shows is not copied: cells fill from subscriptions.
  page->Grid().SetValue(1, 1, "62.50");
  CFloatMonitorWnd* window = Copy();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CFloatMonitorWnd::GetLiveCount(), 1);
  EXPECT_TRUE(window->isWindow());
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_EQ(window->objectName(), QStringLiteral("cvFloatMonitorWindow"));
  // A page outside a tab has an empty tab title (the road suite sees a
  // tab's title in the window menu's entry).
  EXPECT_EQ(window->windowTitle(), QString());
  EXPECT_EQ(window->GetTitle(), QStringLiteral("Monitor:"));
  EXPECT_STREQ(window->HelperView().GetRunTimeClassName(), "CDummyHelperView");
  EXPECT_FALSE(window->HelperView().isVisible());

  CMonitorPage& copy = window->Page();
  EXPECT_FALSE(copy.IsWarrantPage());
  EXPECT_EQ(copy.GetColumnFields(), page->Page().GetColumnFields());
  EXPECT_EQ(window->Grid().GetColCount(), page->Grid().GetColCount());
  EXPECT_EQ(window->Grid().GetRowCount(), page->Grid().GetRowCount());
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(copy.GetRowSymbol(row), page->Page().GetRowSymbol(row)) << row;
    EXPECT_EQ(window->Grid().GetValue(row, 0), page->Page().GetRowSymbol(row)) << row;
  }
  for (int col = 1; col <= window->Grid().GetColCount(); ++col) {
    EXPECT_EQ(window->Grid().GetValue(0, col), page->Grid().GetValue(0, col)) << col;
    EXPECT_TRUE(window->Grid().GetValue(1, col).empty()) << col;
  }
  testsupport::GrabToPng(*window, "float_monitor_copy");

  // The window lives on after its page closed.
  page.reset();
  EXPECT_EQ(window->Page().GetRowSymbol(2), "00011");
  window->Grid().SetValue(2, 1, "12.00");
  EXPECT_EQ(window->Grid().GetValue(2, 1), "12.00");
}

TEST_F(FloatMonitorWndTest, TheFloatingGridsArrowCellsTakeTypingUntilTheNextValue) {
  CFloatMonitorWnd* window = Copy();
  ASSERT_NE(window, nullptr);
  CMonitorPage& copy = window->Page();
  CMonitorGrid2& grid = window->Grid();
  const int last = ColumnOf(copy, 133);
  ASSERT_GT(last, 0);
  EXPECT_FALSE(grid.PriceControl().IsEditReadOnly());
  // Values through the page's own painting: the second shows the rise.
  copy.PaintCell(1, last - 1, "00005", 133, CMonitorPage::kRefresh, "62.50");
  copy.PaintCell(1, last - 1, "00005", 133, CMonitorPage::kRefresh, "63.00");
  ASSERT_EQ(grid.Core().Look(1, last).control, EGridControl::ArrowEdit);
  EXPECT_EQ(grid.Core().Look(1, last).arrow, EGridArrow::Rise);
  EXPECT_TRUE(grid.Model().flags(grid.IndexOf(1, last)) & Qt::ItemIsEditable);

  // The page's grid shows the same cell read-only.
  const int pageLast = ColumnOf(page->Page(), 133);
  ASSERT_GT(pageLast, 0);
  page->Page().PaintCell(1, pageLast - 1, "00005", 133, CMonitorPage::kRefresh, "62.50");
  ASSERT_EQ(page->Grid().Core().Look(1, pageLast).control, EGridControl::ArrowEdit);
  EXPECT_FALSE(page->Grid().Model().flags(page->Grid().IndexOf(1, pageLast)) & Qt::ItemIsEditable);

  // A user types into the floating cell: only its text changes.
  window->activateWindow();
  grid.setFocus();
  grid.SetCurrentCell(1, last);
  grid.edit(grid.IndexOf(1, last));
  auto* editor = grid.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("70.00"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(editor, &enter);
  // The editor hands its text over on the next turn of the event loop.
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return grid.GetValue(1, last) != "63.00"; }, 2000));
  EXPECT_EQ(grid.GetValue(1, last), "70.00");
  EXPECT_EQ(grid.Core().Look(1, last).arrow, EGridArrow::Rise);
  EXPECT_DOUBLE_EQ(grid.PriceControl().PreviousValue(1), 63.0);
  EXPECT_EQ(copy.GetRowSymbol(1), "00005");
  testsupport::GrabToPng(*window, "float_monitor_typed_price");

  // The next value replaces the typed text and is compared with the last
  // value, not with what was typed.
  copy.PaintCell(1, last - 1, "00005", 133, CMonitorPage::kRefresh, "62.80");
  EXPECT_EQ(grid.GetValue(1, last), "62.80");
  EXPECT_EQ(grid.Core().Look(1, last).arrow, EGridArrow::Fall);
}

TEST_F(FloatMonitorWndTest, TheSixthWindowIsRefusedUntilOneOfTheFiveIsClosed) {
  for (int i = 0; i < 5; ++i) ASSERT_NE(Copy(), nullptr) << i;
  EXPECT_TRUE(prompts().messages.empty());
  EXPECT_EQ(Copy(), nullptr);
  ASSERT_EQ(prompts().messages.size(), 1u);
  EXPECT_EQ(prompts().messages[0].text, QStringLiteral("Float windows reach the maximum limit of 5"));
  // The refused object is gone with its place in the count.
  EXPECT_EQ(CFloatMonitorWnd::GetLiveCount(), 5);

  // Closing one deletes it once the close has returned; then a new one opens.
  QPointer<CFloatMonitorWnd> first = windows.front();
  first->close();
  EXPECT_TRUE(first->isHidden());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(CFloatMonitorWnd::GetLiveCount(), 4);
  EXPECT_NE(Copy(), nullptr);
  EXPECT_EQ(prompts().messages.size(), 1u);
}

TEST_F(FloatMonitorWndTest, TheHelperViewStartsItsWindowOnceAndStopsItOffline) {
  CFloatMonitorWnd* window = Copy();
  ASSERT_NE(window, nullptr);
  CDummyHelperView& helper = window->HelperView();
  EXPECT_FALSE(window->Page().IsOnlineStarted());
  // A login calls both; the start runs once and the data timer runs.
  helper.OnOnline();
  EXPECT_TRUE(window->Page().IsOnlineStarted());
  EXPECT_TRUE(window->DataTimer().isActive());
  helper.OnAfterOnline();
  EXPECT_TRUE(helper.IsOnlineFlag());
  EXPECT_EQ(window->Page().GetRowHighLimit(1), CMonitorPage::kNoHighLimit);

  helper.OnOffline();
  EXPECT_FALSE(window->Page().IsOnlineStarted());
  EXPECT_FALSE(window->DataTimer().isActive());
  EXPECT_FALSE(helper.IsOnlineFlag());
  // The next login starts it again through the after-online call alone.
  helper.OnAfterOnline();
  EXPECT_TRUE(window->Page().IsOnlineStarted());

  // Without an owner the forwards reach nobody.
  CDummyHelperView orphan;
  orphan.OnOnline();
  orphan.OnItemUpdate(1, 0, "00005", 133, 2, "62.50");
  orphan.OnItemRecord(1, 0, nullptr);
  orphan.OnOffline();
  EXPECT_EQ(orphan.GetOwner(), nullptr);
}

}  // namespace CV_TEST_NS
