// The chart's context menus on loopback charts: a right click on the empty
// chart, a study legend, the value scale and a Gann tool opens the
// menu of what lies there; a Gann tool copied in one chart is pasted into
// another at the right-click point; Export Data and the floating copy
// follow the login's access flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "chart/chart_study.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "charttools/cv_line.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "studies/framework/study_commands.h"

namespace CV_TEST_NS {

class ChartMenusRoadTest : public roadtest::ProgramTest {
 protected:
  CChartViewWnd* OpenChart(const QString& code) { return NewSettledChartFromFileMenu(code); }
  // A point of pane 0 over bar `bar`, `part` of the pane's height down.
  static QPoint PanePoint(const CCorvantiViewChart& chart, int32_t bar, double part) {
    const CChartRect pane = chart.GetPaneRect(0);
    return chartwnd::BarPoint(chart, bar, pane.top + static_cast<int32_t>(pane.Height() * part));
  }
  static bool Has(const std::vector<QString>& items, const QString& text) {
    return std::find(items.begin(), items.end(), text) != items.end();
  }
  static CChartToolList& CVLines(CCorvantiViewChart& chart) { return chart.GetDrawingTools().cvLines[0]; }
};

TEST_F(ChartMenusRoadTest, EachPlaceOfTheChartOpensItsMenuAndAGannToolIsCopiedIntoAnotherChart) {
  StartServerWithAccess("00010001");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = OpenChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  const int32_t last = chart.GetLastVisibleBar();

  // A Gann line from the drawing bar.
  QAction* gann = ToolBarButton(10993);
  ASSERT_NE(gann, nullptr);
  gann->trigger();
  ASSERT_EQ(chart.GetDrawingTools().armedFamily, kToolFamilyCVLines) << "armed from the drawing bar";
  const int32_t span = last - chart.GetFirstVisibleBar();
  chartwnd::MouseClick(*wnd, PanePoint(chart, last - 28 * span / 30, 0.8));
  ASSERT_EQ(CVLines(chart).size(), 1u);
  auto& line = dynamic_cast<CGannLine&>(*CVLines(chart)[0]);

  // The empty chart: the chart menu, with the rights of this login.
  const QPoint empty = PanePoint(chart, last - 2, 0.9);
  const std::vector<QString> chartItems = ContextMenuItems(wnd, empty);
  ASSERT_FALSE(chartItems.empty());
  EXPECT_TRUE(Has(chartItems, QStringLiteral("Export Data")));
  EXPECT_TRUE(Has(chartItems, QStringLiteral("Copy To New Float Window")));
  EXPECT_TRUE(Has(chartItems, QStringLiteral("Add Right")));
  EXPECT_FALSE(Has(chartItems, QStringLiteral("Paste")));

  // The value scale: one item, which rescales the pane.
  const CChartRect pane0 = chart.GetPaneRect(0);
  const QPoint scale(pane0.right - 3, (pane0.top + pane0.bottom) / 2);
  EXPECT_EQ(ContextMenuItems(wnd, scale), std::vector<QString>{QStringLiteral("Rescale Y-Axis")});
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, scale, QStringLiteral("Rescale Y-Axis")));
  EXPECT_EQ(chart.Interaction().lastHitPane, 0);

  // Its menu: Copy.
  wnd->EnsurePicture();
  ASSERT_TRUE(line.Place());
  const QPoint onLine(line.P(0).x, line.P(0).y);
  const std::vector<QString> toolItems = ContextMenuItems(wnd, onLine);
  EXPECT_EQ(toolItems, (std::vector<QString>{QStringLiteral("Gann Line Property..."), QStringLiteral("Copy"),
                                             QStringLiteral("Delete")}));
  ASSERT_TRUE(ChooseFromContextMenuAt(wnd, onLine, QStringLiteral("Copy")));

  // Another chart: Paste at the right-click point.
  CChartViewWnd* second = OpenChart(QStringLiteral("00001"));
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, wnd);
  CCorvantiViewChart& other = second->GetChart();
  const int32_t target = other.GetLastVisibleBar() - 10;
  const QPoint at = PanePoint(other, target, 0.4);
  ASSERT_TRUE(ChooseFromContextMenuAt(second, at, QStringLiteral("Paste")));
  ASSERT_EQ(CVLines(other).size(), 1u);
  auto& pasted = dynamic_cast<CGannLine&>(*CVLines(other)[0]);
  EXPECT_EQ(pasted.GetKind(), 1);
  EXPECT_EQ(pasted.Bar(0), target);
  EXPECT_EQ(pasted.GetBox(), line.GetBox());
  second->EnsurePicture();
  ASSERT_TRUE(pasted.Place());
  EXPECT_NEAR(pasted.P(0).y, at.y(), 1);
  testsupport::GrabToPng(Frame(), "road_chart_menus_paste");

  // A study's legend: its menu names it; Delete removes it.
  {
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromContextMenuAt(second, PanePoint(other, target, 0.9), QStringLiteral("Interval")));
  }
  ASSERT_EQ(other.GetPaneStudies(0).size(), 1u);
  second->EnsurePicture();
  const CChartRect legend = other.GetPaneStudies(0).front()->GetRect();
  ASSERT_GT(legend.right, legend.left);
  const QPoint onLegend((legend.left + legend.right) / 2, (legend.top + legend.bottom) / 2);
  const std::vector<QString> studyItems = ContextMenuItems(second, onLegend);
  ASSERT_EQ(studyItems.size(), 3u);
  EXPECT_TRUE(studyItems[0].endsWith(QStringLiteral(" Property..."))) << studyItems[0].toStdString();
  EXPECT_EQ(studyItems[1], QStringLiteral("Placement"));
  ASSERT_TRUE(ChooseFromContextMenuAt(second, onLegend, QStringLiteral("Delete")));
  EXPECT_TRUE(other.GetPaneStudies(0).empty());
}

TEST_F(ChartMenusRoadTest, ExportDataAndTheFloatingCopyNeedTheirRights) {
  // The server's own flags grant neither.
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = OpenChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  const QPoint empty = PanePoint(wnd->GetChart(), wnd->GetChart().GetLastVisibleBar() - 2, 0.9);
  const std::vector<QString> items = ContextMenuItems(wnd, empty);
  ASSERT_FALSE(items.empty());
  EXPECT_FALSE(Has(items, QStringLiteral("Export Data")));
  EXPECT_FALSE(Has(items, QStringLiteral("Copy To New Float Window")));
  EXPECT_FALSE(Has(items, QStringLiteral("Copy To New Float Window (off)")));
  EXPECT_TRUE(Has(items, QStringLiteral("Copy To New Tab")));
}

// The Study pop-up holds the averages under "Moving Average" and the rarer
// studies under "Other"; a study chosen from "Other" lands on the chart.
TEST_F(ChartMenusRoadTest, TheOtherStudiesHaveTheirPopUpAndOneOfThemIsPlaced) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CChartViewWnd* wnd = OpenChart(QStringLiteral("00005"));
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  std::map<int, QString> names;
  for (const auto& [command, name] : GetStudyMenuCommands()) names[command] = QString::fromStdString(name);
  ASSERT_FALSE(names[10901].isEmpty());
  ASSERT_FALSE(names[10830].isEmpty());

  // Each pop-up's own items, by its title.
  std::map<QString, std::vector<QString>> popups;
  std::function<void(QMenu*)> collect = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (!a->menu()) continue;
      std::vector<QString>& items = popups[a->text().remove(QLatin1Char('&'))];
      for (QAction* item : a->menu()->actions())
        if (!item->isSeparator() && !item->menu()) items.push_back(item->text());
      collect(a->menu());
    }
  };
  const QPoint empty = PanePoint(chart, chart.GetLastVisibleBar() - 2, 0.9);
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    collect(menu);
    menu->close();
  });
  testsupport::SendClick(wnd, empty, Qt::RightButton);
  EXPECT_TRUE(Has(popups[QStringLiteral("Other")], names[10901]));
  EXPECT_FALSE(Has(popups[QStringLiteral("Other")], names[10830]));
  EXPECT_TRUE(Has(popups[QStringLiteral("Moving Average")], names[10830]));

  const auto studies = [&chart] {
    size_t count = 0;
    for (int pane = 0; pane < 6; ++pane) count += chart.GetPaneStudies(pane).size();
    return count;
  };
  const size_t before = studies();
  {
    AcceptDialogs sheet;
    ASSERT_TRUE(ChooseFromContextMenuAt(wnd, empty, names[10901]));
    EXPECT_GE(sheet.accepted, 1);
  }
  EXPECT_EQ(studies(), before + 1);
}

}  // namespace CV_TEST_NS
