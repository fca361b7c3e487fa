// The monitor page's window offline: the grid set up at the view's size,
// the arrow cells, the font steps, the view modes, Property, and the
// server-data edit's refusals. The live road is the user-road suite's.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "pages/monitor/ui/common_input_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "settings/ui/mon_page.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class MonitorViewTest : public ::testing::Test {
 protected:
  // The home is made before the view and removed after it. The grid is not ready when show
  // returns, so the event loop runs until it is, for at most two seconds. The prompts are cleared
  // because the recorder is reached through a static call and may still hold another test's
  // messages.
  void SetUp() override {
    home = std::make_unique<testsupport::TempHome>("cvmonitorui");
    prompts().messages.clear();
    view = std::make_unique<CCorvantiViewMonitor>();
    view->resize(1000, 400);
    view->show();
    ASSERT_TRUE(testsupport::RunEventsUntil([&] { return view->Page().IsGridReady(); }, 2000));
  }
  // The runner is static and may hold a lambda that refers to a finished test's locals, so it is
  // taken away here.
  void TearDown() override {
    CCommonInputDlg::SetRunner(nullptr);
    view.reset();
    home.reset();
  }
  static testsupport::RecordingPrompts& prompts() { return testsupport::RecordingPrompts::Current(); }
  // Columns count from 1, so 0 can stand for a field the page lacks. Tests assert a result above 0
  // before using it, as column 0 holds the symbols.
  int ColumnOf(uint16_t field) const {
    for (int col = 1; col <= view->Page().GetColumnCount(); ++col)
      if (view->Page().GetColumnField(col) == field) return col;
    return 0;
  }
  // Sends only the press, straight to the viewport, at the centre of the cell. No release follows,
  // so what the tests see must happen on the press.
  void CtrlAltClick(int row, int col) {
    CMonitorGrid& grid = view->Grid();
    const QPoint at = grid.CellRect(row, col).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(grid.viewport(), &press);
  }

  std::unique_ptr<testsupport::TempHome> home;
  std::unique_ptr<CCorvantiViewMonitor> view;
};

TEST_F(MonitorViewTest, ANewPageFillsItsPaneWithTwelveTitledColumns) {
  CMonitorGrid& grid = view->Grid();
  EXPECT_STREQ(view->GetRunTimeClassName(), "CCorvantiViewMonitor");
  EXPECT_EQ(view->GetPageKind(), CCorvantiViewMonitor::kPageKind);
  EXPECT_EQ(grid.GetColCount(), 12);
  EXPECT_GT(grid.GetRowCount(), 0);
  // Row 0 holds the column titles.
  for (int col = 1; col <= grid.GetColCount(); ++col) EXPECT_FALSE(grid.GetValue(0, col).empty()) << col;
  EXPECT_GT(ColumnOf(133), 0);
  grid.SetValue(1, 0, "00005");
  grid.SetValue(2, 0, "00700");
  testsupport::GrabToPng(*view, "monitor_view_new_page");
}

TEST_F(MonitorViewTest, ArrowCellsShowTheDirectionOfTheirLastChange) {
  CMonitorGrid& grid = view->Grid();
  const int lastTrade = ColumnOf(133);
  ASSERT_GT(lastTrade, 0);
  // The control is set before any value goes in, because a cell compares values for an arrow only
  // when it has this control.
  CGridStyle arrowCell;
  arrowCell.control = EGridControl::ArrowEdit;
  grid.SetCellStyle(1, lastTrade, arrowCell);
  grid.SetCellStyle(2, lastTrade, arrowCell);
  grid.SetValue(1, lastTrade, "62.50");
  // A first value has nothing to be compared with, so it shows no arrow. The second, 62.55 after
  // 62.50, is a rise.
  EXPECT_EQ(grid.Core().Look(1, lastTrade).arrow, EGridArrow::None);
  grid.SetValue(1, lastTrade, "62.55");
  EXPECT_EQ(grid.Core().Look(1, lastTrade).arrow, EGridArrow::Rise);
  grid.SetValue(2, lastTrade, "380.0");
  grid.SetValue(2, lastTrade, "379.8");
  EXPECT_EQ(grid.Core().Look(2, lastTrade).arrow, EGridArrow::Fall);
  grid.SetValue(1, 0, "00005");
  grid.SetValue(2, 0, "00700");
  testsupport::GrabToPng(*view, "monitor_view_arrows");
  // A row whose cells were cleared starts again: its next value is a first one.
  grid.ResetRowArrows(1);
  EXPECT_EQ(grid.Core().Look(1, lastTrade).arrow, EGridArrow::None);
  // Were 62.55 still remembered, 61.00 would show a fall.
  grid.SetValue(1, lastTrade, "61.00");
  EXPECT_EQ(grid.Core().Look(1, lastTrade).arrow, EGridArrow::None);
  // A cell without the arrow control shows none, whatever its values.
  const int high = ColumnOf(144);
  ASSERT_GT(high, 0);
  grid.SetValue(1, high, "1");
  grid.SetValue(1, high, "2");
  EXPECT_EQ(grid.Core().Look(1, high).arrow, EGridArrow::None);
}

TEST_F(MonitorViewTest, FontStepsStopAtTheirLimits) {
  const int start = view->GetFontSize();
  view->IncreaseFont();
  EXPECT_EQ(view->GetFontSize(), start + 1);
  // The step must reach the grid's cells as well as the view's own number. The last check does the
  // same for a title cell in row 0.
  EXPECT_EQ(view->Grid().Core().Look(1, 1).font.pointSize, start + 1);
  // Thirty steps are meant to run past the limit, so the size must stop there and not wrap or grow
  // on.
  for (int i = 0; i < 30; ++i) view->IncreaseFont();
  EXPECT_EQ(view->GetFontSize(), CCorvantiViewMonitor::kMaxFontSize);
  for (int i = 0; i < 30; ++i) view->DecreaseFont();
  EXPECT_EQ(view->GetFontSize(), CCorvantiViewMonitor::kMinFontSize);
  EXPECT_EQ(view->Grid().Core().Look(0, 1).font.pointSize, CCorvantiViewMonitor::kMinFontSize);
}

TEST_F(MonitorViewTest, FitToWindowAndBackRestoresTheSizes) {
  CMonitorGrid& grid = view->Grid();
  std::vector<int> widths, heights;
  // Both loops start at 0 to take in the header column and the header row. The sizes are read
  // before the resize, since mode 1 must bring back these and not sizes scaled to the new window.
  for (int col = 0; col <= grid.GetColCount(); ++col) widths.push_back(grid.GetColWidth(col));
  for (int row = 0; row <= grid.GetRowCount(); ++row) heights.push_back(grid.GetRowHeight(row));
  view->resize(1400, 700);
  view->SetViewMode(0);
  int sum = 0;
  for (int col = 0; col <= grid.GetColCount(); ++col) sum += grid.GetColWidth(col);
  // Whole-pixel widths can't always add up to the exact width. One pixel is allowed for each
  // column and one for the header, so 12 columns may miss by 13.
  EXPECT_NEAR(sum, 1400, grid.GetColCount() + 1) << "the columns fill the width";
  view->SetViewMode(1);
  for (int col = 0; col <= grid.GetColCount(); ++col) EXPECT_EQ(grid.GetColWidth(col), widths[col]) << col;
  for (int row = 0; row <= grid.GetRowCount(); ++row) EXPECT_EQ(grid.GetRowHeight(row), heights[row]) << row;
}

TEST_F(MonitorViewTest, PropertyRunsTheColourSheetOnThePagesColours) {
  bool sawSheet = false;
  // The command blocks in the sheet's modal loop, so the timer is queued first and fires inside
  // that loop.
  QTimer::singleShot(0, [&] {
    auto* sheet = qobject_cast<CMonitorPropertySheet*>(QApplication::activeModalWidget());
    sawSheet = sheet != nullptr && sheet->ColorPage() != nullptr;
    // Any modal dialog is rejected, even an unexpected one. Otherwise a wrong dialog would leave
    // the test waiting instead of failing.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  EXPECT_TRUE(view->OnCommand(CCorvantiViewMonitor::kCmdProperty));
  EXPECT_TRUE(sawSheet);
}

TEST_F(MonitorViewTest, ServerEditAsksOnlyForFieldsAndKeysTheServerTakes) {
  CMonitorGrid& grid = view->Grid();
  const int bid = ColumnOf(129), name = ColumnOf(142);
  ASSERT_GT(bid, 0);
  ASSERT_GT(name, 0);
  int asked = 0;
  std::string initial;
  // The runner takes the place of the dialog's modal loop. It counts the question, keeps the text
  // the box opened with and cancels, so the test never waits for a user.
  CCommonInputDlg::SetRunner([&](CCommonInputDlg& dialog) {
    ++asked;
    initial = dialog.ValueEdit()->text().toStdString();
    dialog.reject();
    return dialog.result();
  });
  // The row needs a symbol first, because an empty row asks nothing, as the last click shows.
  grid.SetValue(1, 0, "00005");
  grid.SetValue(1, bid, "62.45");
  CtrlAltClick(1, name);
  EXPECT_EQ(asked, 0) << "the name is no server field";
  CtrlAltClick(1, bid);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(initial, "62.45");
  // A symbol wider than the record's key is refused before anything is asked.
  grid.SetValue(2, 0, "HSI.17600.L5");
  CtrlAltClick(2, bid);
  EXPECT_EQ(asked, 1);
  // The messages were cleared in SetUp, so a total of one also shows that the click on the name
  // column was turned down without a message.
  ASSERT_EQ(prompts().messages.size(), 1u);
  // An empty row asks nothing.
  CtrlAltClick(3, bid);
  EXPECT_EQ(asked, 1);
}

}  // namespace CV_TEST_NS
