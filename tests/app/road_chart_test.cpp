// The chart road: connect, a chart pane from a pane's context menu, a code
// typed into the symbol box, its bars arriving and a live update moving the
// newest bar.
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "history/series/price_series.h"
#include "road_fixture.h"

namespace {

using roadtest::ProgramTest;

TEST_F(ProgramTest, ConnectsWhenTheStartQuestionIsAnsweredYes) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_FALSE(Prompts().questions.empty()) << "the start asks before it connects";
  ASSERT_TRUE(WaitOnline()) << "not online";
  EXPECT_EQ(Frame().QuickBarImage(), 19);
}

TEST_F(ProgramTest, AChartPaneFromTheContextMenuTakesATypedCodeAndFollowsLiveUpdates) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiView* pane = ActiveView();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(ChooseFromContextMenu(pane, QStringLiteral("New Chart")));
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
  CCorvantiViewChart& chart = wnd->GetChart();

  TypeIntoSymbolBox(QStringLiteral("00005"));
  ASSERT_TRUE(Until([&] { return chart.GetSymbol() == "00005"; })) << chart.GetSymbol();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 20; }, 20000));
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  testsupport::GrabToPng(Frame(), "road_chart_loaded");

  const CPriceSeries& series = *chart.GetSeries(0);
  const int32_t bars = series.GetBarCount();
  const double close = series.PeekBar(bars - 1)->GetClose();
  const double volume = series.PeekBar(bars - 1)->GetVolume();
  EXPECT_TRUE(Until(
      [&] {
        const CPriceSeries* s = chart.GetSeries(0);
        const CPriceBar* last = s ? s->PeekBar(s->GetBarCount() - 1) : nullptr;
        return last && (last->GetClose() != close || last->GetVolume() != volume || s->GetBarCount() != bars);
      },
      20000))
      << "no live update reached the newest bar";
}

}  // namespace
