// The spread road: a chart of 00005 from the pane's context menu takes the
// spread formula ('00005'-'00700')*2+'00001' (as its general page hands it
// over), loads its three legs from the loopback server, builds the spread
// over the history on its worker and follows live updates.
#include <gtest/gtest.h>

#include <map>

#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/spread_chart.h"
#include "charttools/spread_formula.h"
#include "history/series/price_series.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

const CPriceBar* NewestOf(const CPriceSeries* s, int back = 0) {
  return s ? s->PeekBar(s->GetBarCount() - 1 - back) : nullptr;
}

TEST_F(ProgramTest, ASpreadOfThreeSymbolsLoadsBuildsAndFollowsLiveUpdates) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  {
    AnswerChartSheets sheet(QStringLiteral("00005"));
    ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Chart")));
  }
  ASSERT_TRUE(Until([&] { return qobject_cast<CChartViewWnd*>(ActiveView()) != nullptr; }));
  auto* wnd = qobject_cast<CChartViewWnd*>(ActiveView());
  CCorvantiViewChart& chart = wnd->GetChart();
  ASSERT_TRUE(Until([&] { return chart.GetSeries(0) && chart.GetSeries(0)->GetBarCount() > 60; }, 20000));

  // Leg A's own closes by time, to check the spread against.
  std::map<CTimeKey, double> closesA;
  const CPriceSeries& plain = *chart.GetSeries(0);
  for (int32_t i = 0; i < plain.GetBarCount(); ++i) closesA[plain.PeekBar(i)->GetTime()] = plain.PeekBar(i)->GetClose();

  CSpreadFormula* spread = GetSpreadFormula(chart);
  ASSERT_NE(spread, nullptr) << "every chart window has a spread formula";
  EXPECT_FALSE(chart.HasSpreadFormula());
  spread->SetName("Pair");
  spread->SetFormula("('00005'-'00700')*2+'00001'");
  ASSERT_EQ(spread->Check(spread->GetFormula()), "Formula OK.");
  // The server holds fewer bars of this period than a chart asks for by
  // default; the legs are asked for 80 bars, as "Request Items" on the
  // general page sets, so they come whole.
  chart.m_itemCount = 80;
  chart.ReloadAll();
  EXPECT_TRUE(chart.HasSpreadFormula());
  EXPECT_EQ(chart.GetSeriesSymbol(1), "00700");
  EXPECT_EQ(chart.GetSeriesSymbol(2), "00001");

  // Built, and taken into series 0 on the chart's thread.
  ASSERT_TRUE(Until([&] { return chart.GetDrawHooks().spreadResultReady(); }, 30000))
      << "the spread was not built; bars " << (chart.GetSeries(0) ? chart.GetSeries(0)->GetBarCount() : -1) << " of "
      << chart.m_itemCount << ", prompts " << Prompts().messages.size();
  ASSERT_TRUE(Until([&] { return wnd->GetPictureRenderCount() > 0; }));
  const CPriceSeries* s0 = chart.GetSeries(0);
  const CPriceSeries* s1 = chart.GetSeries(1);
  const CPriceSeries* s2 = chart.GetSeries(2);
  ASSERT_TRUE(s0 && s1 && s2);
  // Older bars (live updates leave them alone) pair by position from the
  // newest.
  int checked = 0;
  for (int back = 3; back < 50; ++back) {
    const CPriceBar* b0 = NewestOf(s0, back);
    const CPriceBar* b1 = NewestOf(s1, back);
    const CPriceBar* b2 = NewestOf(s2, back);
    ASSERT_TRUE(b0 && b1 && b2) << back;
    const auto a = closesA.find(b0->GetTime());
    if (a == closesA.end()) continue;
    EXPECT_NEAR(b0->GetClose(), (a->second - b1->GetClose()) * 2 + b2->GetClose(), 1e-9) << back;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  testsupport::GrabToPng(Frame(), "road_spread_chart");

  // The newest spread bar follows the legs' live prices.
  const CPriceBar before = *NewestOf(s0);
  EXPECT_LT(before.GetClose(), 0) << "a spread of these legs lies far below zero";
  EXPECT_TRUE(Until(
      [&] {
        const CPriceBar* now = NewestOf(chart.GetSeries(0));
        return now && (now->GetClose() != before.GetClose() || now->GetTime() != before.GetTime());
      },
      20000))
      << "no live update moved the spread";
  const CPriceBar* now = NewestOf(chart.GetSeries(0));
  ASSERT_NE(now, nullptr);
  EXPECT_LT(now->GetClose(), 0);
  testsupport::GrabToPng(Frame(), "road_spread_chart_live");
}

}  // namespace CV_TEST_NS
