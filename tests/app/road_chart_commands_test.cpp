// The chart's commands and mouse on a loopback chart: a period from the
// chart menu with its count dialog, the chart tool bar's zoom selection
// and value cursor, and marks placed, dragged and deleted.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolBar>
#include <algorithm>
#include <climits>

#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/ui/chart_period_dlg.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"

namespace CV_TEST_NS {

class ChartCommandsRoadTest : public roadtest::ProgramTest {
 protected:
  // A chart of 00005 from File > New Chart holding more than `bars` bars.
  CChartViewWnd* OpenLoadedChart(int bars = 20) {
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), bars);
    if (!wnd) return nullptr;
    wnd->EnsurePicture();
    return wnd;
  }

  bool Loaded(CCorvantiViewChart& chart) {
    return Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20; }, 20000);
  }
};

TEST_F(ChartCommandsRoadTest, XMinutesFromTheChartMenuAnswered15GivesThe15MinutesChart) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  // The count dialog gets 15 typed and OK.
  int dialogs = 0;
  QTimer typer;
  QObject::connect(&typer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CChartPeriodDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++dialogs;
    dialog->CountEdit()->setText(QStringLiteral("15"));
    dialog->accept();
  });
  typer.start(20);
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(PeriodChartName(kPeriodXMinutes, 1))));
  typer.stop();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(chart.GetBarPeriod().GetType(), kPeriod15Minutes);
  ASSERT_TRUE(Loaded(chart)) << "the 15 minutes bars arrive";
  EXPECT_EQ(chart.GetSeries(0)->GetPeriod().GetType(), kPeriod15Minutes);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_15_minutes");
}

// A new period or a retransmission while the first load still runs drops
// that load and loads again: the chart must not keep the few bars it had.
TEST_F(ChartCommandsRoadTest, WeeklyOrRetransmitDuringALoadLoadsAgain) {
  // Its first block is in; the rest of the daily load is still to come.
  CChartViewWnd* wnd = OpenLoadedChart(0);
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QString::fromStdString(PeriodChartName(kPeriodWeekly, 1))));
  EXPECT_EQ(chart.GetBarPeriod().GetType(), kPeriodWeekly);
  ASSERT_TRUE(Loaded(chart)) << "the weekly bars arrive";
  EXPECT_EQ(chart.GetSeries(0)->GetPeriod().GetType(), kPeriodWeekly);

  QAction* retransmit = ToolBarButton(10660);
  ASSERT_NE(retransmit, nullptr);
  retransmit->trigger();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) != nullptr; }, 20000));
  retransmit->trigger();
  ASSERT_TRUE(Loaded(chart)) << "the second retransmission loads the whole series";
}

TEST_F(ChartCommandsRoadTest, TheChartBarZoomsIntoADraggedRangeAndShowsTheValueCursor) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  QAction* select = ToolBarButton(10969);
  ASSERT_NE(select, nullptr);
  select->trigger();
  ASSERT_TRUE(chart.IsChartCommandChecked(10969));
  ASSERT_TRUE(Until([&] {
    wnd->EnsurePicture();
    return chart.GetLastVisibleBar() >= 20;
  }));
  const int32_t last = chart.GetLastVisibleBar();
  const int32_t y = chart.GetPaneRect(0).top + 30;
  chartwnd::MouseDrag(*wnd, chartwnd::BarPoint(chart, last - 5, y), chartwnd::BarPoint(chart, last - 15, y + 60));
  // The bars shown are the dragged ones (live bars may give the empty
  // margin back a few slots).
  EXPECT_GE(chart.GetFirstVisibleBar(), last - 15);
  EXPECT_LE(chart.GetFirstVisibleBar(), last - 12);
  EXPECT_EQ(chart.GetLastVisibleBar(), last - 5);
  select->trigger();

  QAction* cursor = ToolBarButton(10971);
  ASSERT_NE(cursor, nullptr);
  cursor->trigger();
  ASSERT_TRUE(chart.Interaction().valueCursor.on);
  chartwnd::MouseMove(*wnd, chartwnd::BarPoint(chart, last - 10, y + 20));
  EXPECT_EQ(chart.Interaction().valueCursor.position, last - 10);
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_value_cursor");
}

TEST_F(ChartCommandsRoadTest, MarksArePlacedFromTheChartMenuDraggedToAnotherBarAndDeleted) {
  CChartViewWnd* wnd = OpenLoadedChart();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t bar = chart.GetLastVisibleBar() - 8;
  const int32_t y = chart.GetPaneRect(0).top + 40;
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Up Mark")));
  chartwnd::MouseClick(*wnd, chartwnd::BarPoint(chart, bar, y));
  ASSERT_EQ(chart.GetMarks().size(), 1u);
  EXPECT_EQ(chart.GetMarks()[0].time, chart.GetBarTime(bar));
  // Dragged by its tail three bars on: it takes that bar and its time.
  chartwnd::MouseDrag(*wnd, chartwnd::BarPoint(chart, bar, y + 8), chartwnd::BarPoint(chart, bar + 3, y + 8));
  EXPECT_EQ(chart.GetMarks()[0].bar, bar + 3);
  EXPECT_EQ(chart.GetMarks()[0].time, chart.GetBarTime(bar + 3));
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_chart_marks");
  ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Delete All")));
  EXPECT_TRUE(chart.GetMarks().empty());
}

}  // namespace CV_TEST_NS
