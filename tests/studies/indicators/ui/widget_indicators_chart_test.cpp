// Studies inserted through the chart's insert-study command into a chart
// window: made by the study factory, computed and painted in their panes
// (grabbed to PNG).
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <memory>
#include <string>

#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "shell/ui/view/view_registry.h"
#include "studies/framework/study_commands.h"
#include "studies/indicators/study_factory.h"
#include "support/study_host_fakes.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// `count` daily bars wandering around 100 with swings, with volumes.
std::unique_ptr<CPriceSeries> Bars(int count) {
  auto series =
      chartwnd::WanderingBars(count, chartwnd::VaryingVolume, [](int i) { return (i / 40) % 2 ? 0.5 : -0.45; });
  series->SetSymbolFlags(1, 1, 0);
  return series;
}

int CommandOfType(int type) {
  for (int c = kFirstStudyCommand; c <= kLastStudyCommand; ++c)
    if (GetStudyType(c) == type) return c;
  return 0;
}

int CountColour(const QImage& image, const CChartRect& area, ChartColor colour) {
  const QRgb want = ToQColor(colour).rgb() & 0xFFFFFF;
  int n = 0;
  const QRect r = QRect(area.left, area.top, area.Width(), area.Height()).intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == want;
  return n;
}

// Every view made here builds its studies through the factory; the sheet
// is answered with the pane each study goes to.
struct IndicatorsChartTest : ::testing::Test {
  IndicatorsChartTest() {
    InstallStudyFactory();
    commands.runSheet = [this](IChartStudyTarget&, CStudyInsertInputs& inputs) {
      inputs.pane = targetPane;
      return true;
    };
  }
  CStudy* Insert(CCorvantiViewChart& chart, int type, int pane) {
    targetPane = pane;
    return RunStudyCommand(commands, chart.StudyTarget(), CommandOfType(type));
  }
  testsupport::StudyCommandHostFake commands;
  int targetPane = 0;
};

TEST_F(IndicatorsChartTest, InsertedStudiesAreMadeComputedAndPaintedInTheirPanes) {
  auto wnd = chartwnd::MakeChartWindow();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  chart.SetStudyMaker(&IndicatorStudyMaker());
  chartwnd::ShowDailySeries(chart, Bars(300));
  chart.CreatePaneChart(0, kPaneLineBar);
  chart.SetVisibleRange(0, 299);
  chart.SetRightMargin(5);
  chart.Scroller().SetBarsOnScreen(150);
  chart.Settings().horzGrid = 0;

  CStudy* sma = Insert(chart, 501, 0);
  CStudy* boll = Insert(chart, 512, 0);
  CStudy* macd = Insert(chart, 507, 1);
  CStudy* rsi = Insert(chart, 504, 2);
  ASSERT_NE(sma, nullptr);
  ASSERT_NE(boll, nullptr);
  ASSERT_NE(macd, nullptr);
  ASSERT_NE(rsi, nullptr);
  EXPECT_EQ(macd->GetType(), 507);
  EXPECT_EQ(chart.GetPaneStudies(1).size(), 1u);

  wnd->resize(1000, 720);
  EXPECT_FALSE(testsupport::GrabToPng(*wnd, "indicators_chart").empty());
  const QImage& picture = wnd->GetPicture();
  ASSERT_FALSE(picture.isNull());

  // Computed when first drawn, over the whole series.
  for (CStudy* study : {sma, boll, macd, rsi}) {
    EXPECT_FALSE(study->GetValues(0).empty()) << study->GetTitle();
    EXPECT_EQ(study->GetValues(0).back().bar, 299) << study->GetTitle();
  }
  // Each study's first line shows in its own pane's plot.
  const struct {
    CStudy* study;
    int pane;
  } shown[] = {{sma, 0}, {macd, 1}, {rsi, 2}};
  for (const auto& s : shown) {
    CChartRect area = chart.GetPaneRect(s.pane);
    area.right -= chart.GetAxisWidth(1);
    area.top += 18;  // below the legend
    const ChartColor colour = s.study->GetLineColor(0);
    EXPECT_GT(CountColour(picture, area, colour), 100) << s.study->GetTitle() << " in pane " << s.pane;
  }
}

}  // namespace CV_TEST_NS
