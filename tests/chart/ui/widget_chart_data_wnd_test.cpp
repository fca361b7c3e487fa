// The chart data windows, headless: the data table and list commands of a
// chart page fill and show the main frame's windows (grabbed to PNG), the
// close box hides them through the chart, and a closing chart page lets
// them go.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <cstdio>
#include <memory>
#include <string>

#include <QtWidgets/QLineEdit>
#include "chart/chart_data_wnd.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "shell/grid/grid_core.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Builds `count` daily bars from 2 January 2024, each opening at the previous close. The tests'
// expected texts follow from the index: bar i falls i days after 2 January and has volume 10000 +
// 100 * i, so bar 39 is 2024/02/10 and bar 0 has volume 10000.
std::unique_ptr<CPriceSeries> DailyBars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol("0005");
  series->SetSymbolFlags(1, 1, 0);
  series->SetDecimals(2);
  CTimeKey day(2024, 1, 2, 0, 0, 0);
  double close = 60;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    // 7919 leaves 2 when divided by 13, so the step is ((2 * i) % 13 - 6) * 0.05, between -0.3 and
    // +0.3. The first close is 59.7, and every 13 bars the steps sum to zero, which keeps prices
    // near 60 however many bars are asked for.
    close = open + ((i * 7919) % 13 - 6) * 0.05;
    series->AddBar(std::make_unique<CPriceBar>(day, open, close, std::max(open, close) + 0.2,
                                               std::min(open, close) - 0.15, 10000.0 + i * 100,
                                               (10000.0 + i * 100) * close, 0.0));
    day.AddDay();
  }
  return series;
}

// Gives the pane its series but no chart. A test that needs pane geometry has to create the pane
// chart itself.
void Load(CCorvantiViewChart& chart, int count) { chartwnd::ShowDailySeries(chart, DailyBars(count)); }

// Counts the pixels that differ clearly from white: text was drawn.
int InkPixels(const QImage& image) {
  // Only pixels darker than mid grey count, so a white background and pale lines add nothing to
  // the total.
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128;
  return ink;
}

class ChartDataWindows : public ::testing::Test {
 protected:
  // The data windows are reached through global getters and outlive the chart page that filled
  // them, so they are destroyed here to give the next test fresh ones. The page is a local of the
  // test body and is already gone by now.
  void TearDown() override { DestroyChartDataWindows(); }
};

TEST_F(ChartDataWindows, DataTableCommandFillsAndShowsTheWindow) {
  CChartViewWnd wnd;
  Load(wnd.GetChart(), 40);
  ASSERT_TRUE(wnd.OnViewCommand(CChartViewWnd::kCmdDataTable));
  CChartDataWindow* window = GetChartDataWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetChartDataWnd(), &window->Logic());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Chart Data(0005:40)"));
  const CGridCore& grid = window->GridWidget().Core();
  // Row 0 holds the captions and the bars run newest first from row 1, so row r shows bar 40 - r:
  // row 1 is bar 39 and row 40 is bar 0.
  ASSERT_EQ(grid.RowCount(), 40);
  EXPECT_EQ(grid.Value(0, 5), "Volume");
  EXPECT_EQ(grid.Value(1, 0), "2024/02/10");
  EXPECT_EQ(grid.Value(40, 0), "2024/01/02");
  EXPECT_EQ(grid.Value(40, 5), "10000");
  // The window is as wide as its columns and the scroll bar.
  EXPECT_GE(window->width(), 85 + 4 * 65 + 2 * 85);
  // The columns add up to 85 + 260 + 170 = 515 pixels, which leaves less than 60 for the scroll
  // bar and the frame.
  EXPECT_LT(window->width(), 85 + 4 * 65 + 2 * 85 + 60);
  const std::string png = testsupport::GrabToPng(*window, "chart_data_table");
  EXPECT_FALSE(png.empty());
  const QImage table = window->grab().toImage();
  EXPECT_GT(InkPixels(table), 500);
  // The time column's caption shows in the top-left corner.
  EXPECT_GT(InkPixels(table.copy(QRect(2, 2, 60, 14))), 15);

  // A live new bar lands on top.
  CPriceBar next(CTimeKey(2024, 2, 11, 0, 0, 0), 61, 61.5, 61.8, 60.9, 5000, 300000, 0);
  // The bar is handed over directly and is not added to the series, so the 41st row comes from
  // this call alone. Its date is the day after bar 39.
  wnd.GetChart().UpdateDataTableLastRow(0, next, 1);
  EXPECT_EQ(grid.RowCount(), 41);
  EXPECT_EQ(grid.Value(1, 4), "61.50");

  // The close box hides it through the chart, which switches its table off.
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(wnd.GetChart().Settings().dataTableShown, 0);
  EXPECT_EQ(window->Logic().GetChart(), nullptr);
}

TEST_F(ChartDataWindows, DataListCommandListsTheChartAndClosingItSwitchesItOff) {
  // Declared outside the block so that the window can still be examined after the chart page has
  // been destroyed.
  CChartDataListWindow* window = nullptr;
  {
    CChartViewWnd wnd;
    Load(wnd.GetChart(), 20);
    ASSERT_TRUE(wnd.OnViewCommand(CChartViewWnd::kCmdDataList));
    window = GetChartDataListWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Chart Data List"));
    const CGridCore& grid = window->GridWidget().Core();
    EXPECT_EQ(grid.Value(0, 0), "Item");
    EXPECT_EQ(grid.Value(0, 1), "Value");
    EXPECT_EQ(grid.Value(3, 0), "Open");
    // Index 19 is the last of the 20 bars, dated 19 days after 2 January. The text is shown as
    // given in row 2, while row 1 takes the bar's date.
    wnd.GetChart().UpdateDataListValues(19, "60.1234");
    EXPECT_EQ(grid.Value(2, 1), "60.1234");
    EXPECT_EQ(grid.Value(1, 1), "2024/01/21");
    testsupport::GrabToPng(*window, "chart_data_list");
    const QImage list = window->grab().toImage();
    EXPECT_GT(InkPixels(list), 300);
    EXPECT_GT(InkPixels(list.copy(QRect(2, 2, 60, 14))), 15);  // "Item"

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(wnd.GetChart().m_dataListShown, 0);
    // On again, then the page closes with the list bound.
    ASSERT_TRUE(wnd.OnViewCommand(CChartViewWnd::kCmdDataList));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Logic().GetChart(), &wnd.GetChart());
  }
  // The page's destruction unbinds and hides the list but leaves the window itself alive until
  // TearDown.
  EXPECT_EQ(window->Logic().GetChart(), nullptr);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(ChartDataWindows, TheListFollowsTheMouseOverThePricePane) {
  CChartViewWnd wnd;
  CCorvantiViewChart& chart = wnd.GetChart();
  Load(chart, 60);
  chart.CreatePaneChart(0, kPaneLineBar);
  chart.SetVisibleRange(0, 59);
  wnd.resize(700, 400);
  wnd.show();
  QCoreApplication::processEvents();
  // The page is sized, shown and drawn before the pane rectangle is read, because the cursor
  // position below is computed from that layout.
  wnd.EnsurePicture();
  ASSERT_TRUE(wnd.OnViewCommand(CChartViewWnd::kCmdDataList));
  const CGridCore& grid = GetChartDataListWindow()->GridWidget().Core();
  const CChartRect pane = chart.GetPaneRect(0);
  const QPoint at((pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), wnd.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(&wnd, &move);
  int32_t position = -1;
  // The expected bar and value come from the chart's own mapping at the cursor, so the test
  // depends on no fixed pixel-to-bar layout.
  ASSERT_TRUE(chart.XToBar(at.x(), position));
  const CPriceBar* bar = chart.GetSeries(0)->PeekBar(position);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(grid.Value(1, 1), chart.FormatTimeKey(bar->GetTime(), kPeriodDaily, false));
  double value = 0;
  ASSERT_TRUE(chart.YToValue(at.y(), 0, value));
  char expected[32];
  std::snprintf(expected, sizeof expected, "%.4f", value);
  EXPECT_EQ(grid.Value(2, 1), expected);
  EXPECT_FALSE(grid.Value(6, 1).empty());  // the close of that bar

  // Outside every pane there is no value at the cursor.
  QMouseEvent off(QEvent::MouseMove, QPointF(at.x(), 399), wnd.mapToGlobal(QPointF(at.x(), 399)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&wnd, &off);
  EXPECT_EQ(grid.Value(2, 1), "");
}

TEST_F(ChartDataWindows, ATickTableBeyondSixteenBitRowsScrollsToItsOldestTick) {
  // More than 65535 rows: a row number cut to 16 bits would turn 70000 into 4464, whose tick has
  // volume 65536 instead of the expected 0.
  constexpr int kTicks = 70000;
  CChartViewWnd wnd;
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodPerTick));
  series->SetSymbolFlags(1, 0, 0);
  const CTimeKey time(2024, 3, 4, 10, 0, 0);
  // All ticks share one time and price, so the volume, equal to the index, is what tells the rows
  // apart.
  for (int i = 0; i < kTicks; ++i) series->AddBar(std::make_unique<CPriceBar>(time, 50.0, 50.0, 50.0, 50.0, i, 0, 0));
  wnd.GetChart().SetBarPeriod(CBarPeriod(kPeriodPerTick));
  wnd.GetChart().SetSeries(0, std::move(series));
  wnd.GetChart().SetSeriesSymbol(0, "0700");
  ASSERT_TRUE(wnd.OnViewCommand(CChartViewWnd::kCmdDataTable));
  CGridWidget& grid = GetChartDataWindow()->GridWidget();
  ASSERT_EQ(grid.model()->rowCount(), kTicks);
  const QModelIndex oldest = grid.IndexOf(kTicks, 2);
  EXPECT_EQ(oldest.data().toString(), QStringLiteral("0"));
  EXPECT_EQ(grid.IndexOf(1, 2).data().toString(), QStringLiteral("69999"));
  grid.scrollTo(oldest);
  QCoreApplication::processEvents();
  // rowAt counts from 0 and gives -1 where there is no row, so this passes only if one of the last
  // two rows, 69998 or 69999, is at the bottom of the view.
  EXPECT_GE(grid.rowAt(grid.viewport()->height() - 2), kTicks - 2);
}

TEST_F(ChartDataWindows, ASeriesGoingClosesBothWindows) {
  CChartViewWnd wnd;
  Load(wnd.GetChart(), 10);
  wnd.OnViewCommand(CChartViewWnd::kCmdDataTable);
  wnd.OnViewCommand(CChartViewWnd::kCmdDataList);
  ASSERT_TRUE(GetChartDataWindow()->isVisible());
  ASSERT_TRUE(GetChartDataListWindow()->isVisible());
  // Both windows show series 0, so releasing it must hide them even though the chart page stays
  // open. They are hidden, not destroyed, as the getters are used again below.
  wnd.GetChart().ReleaseSeries(0);
  EXPECT_FALSE(GetChartDataWindow()->isVisible());
  EXPECT_FALSE(GetChartDataListWindow()->isVisible());
}

// Three series rows with an editable formula column.
void SpreadRows(CGridCore& core) {
  core.SetRowCount(3);
  core.SetColCount(2);
  CGridStyle edit;
  edit.control = EGridControl::Edit;
  edit.readOnly = false;
  core.SetColumnStyle(1, edit);
  for (int row = 1; row <= 3; ++row) core.SetValue(row, 1, "S" + std::to_string(row - 1));
}

// Sends only the release, without a press, to the viewport, which is where a scroll area receives
// its mouse events. The grid must already be laid out for the cell's rectangle to be valid.
void ReleaseOver(CChartSpreadGrid& grid, int row, int col) {
  const QPoint at = grid.CellRect(row, col).center();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), grid.viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid.viewport(), &release);
}

TEST(ChartSpreadGrid, AClickStoresTheOpenEditorAndSelectsTheRow) {
  QWidget page;
  auto* grid = new CChartSpreadGrid(&page);
  grid->resize(300, 150);
  SpreadRows(grid->Core());
  int selected = 0;
  grid->selectRow = [&](int row) { selected = row; };
  page.show();
  QCoreApplication::processEvents();

  grid->setCurrentIndex(grid->IndexOf(1, 1));
  grid->edit(grid->IndexOf(1, 1));
  // Item views make their cell editors children of the viewport, so the open editor is looked up
  // there.
  auto* editor = grid->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // This changes the editor's text only; the cell keeps "S0" until the release over another row
  // stores it.
  editor->setText("0005+0011");
  ReleaseOver(*grid, 3, 2);
  EXPECT_EQ(grid->Core().Value(1, 1), "0005+0011");
  EXPECT_EQ(selected, 3);
  ReleaseOver(*grid, 2, 1);
  EXPECT_EQ(selected, 2);
  // With no editor open, a click on an editable cell selects its row and leaves its text alone.
  EXPECT_EQ(grid->Core().Value(2, 1), "S1");
}

TEST(ChartSpreadGrid, WithoutAParentOrPageTheClickOnlyEnds) {
  CChartSpreadGrid alone;
  SpreadRows(alone.Core());
  int selected = 0;
  alone.selectRow = [&](int row) { selected = row; };
  // The callback is set, yet without a parent it is not called; the click still reports itself
  // handled.
  EXPECT_TRUE(alone.OnLButtonClickedRowCol(2, 1));
  EXPECT_EQ(selected, 0);
  // On a window that is no spread page nothing is selected either.
  QWidget other;
  auto* grid = new CChartSpreadGrid(&other);
  SpreadRows(grid->Core());
  // No selectRow is set on this grid, so the click must also get by without a callback.
  EXPECT_TRUE(grid->OnLButtonClickedRowCol(2, 1));
}

}  // namespace CV_TEST_NS
