// A chart view with its spread formula: the hooks the formula fills, the
// build that timer 911 starts on the view's worker and timer 963 takes,
// a build over too few bars that waits for more, and a formula that does
// not parse, reported once on the view's own thread.
#include "charttools/spread_chart.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "chart/chart_draw_host.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "charttools/spread_formula.h"
#include "charttools/spread_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using spreadtest::LegBar;
using spreadtest::LegSeries;

class SpreadChart : public ::testing::Test {
 protected:
  void SetUp() override {
    source = AttachSpreadFormula(view, formula, [this](const std::string& text) { errors.push_back(text); });
    hosts.Attach(view);
    hosts.startTimer = [this](int id, int ms) { timers[id] = ms; };
    hosts.stopTimer = [this](int id) { timers.erase(id); };
  }
  void SetLegs(int bars0, int bars1, int bars2) {
    view.SetSeries(0, LegSeries(0, bars0));
    view.SetSeries(1, LegSeries(1, bars1));
    view.SetSeries(2, LegSeries(2, bars2));
  }
  // Runs timer 963 until the worker's result was taken.
  bool PollBuilt() {
    for (int i = 0; i < 2000; ++i) {
      if (!view.Live().spreadWorker.IsRunning() && !timers.count(CCorvantiViewChart::kTimerSpreadDone)) return false;
      view.OnTimer(CCorvantiViewChart::kTimerSpreadDone);
      if (formula.IsBuilt() && !timers.count(CCorvantiViewChart::kTimerSpreadDone)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  CCorvantiViewChart view;
  CSpreadFormula formula;
  std::unique_ptr<IChartSpreadSource> source;
  testsupport::ChartHostFake hosts;
  std::vector<std::string> errors;
  std::map<int, int> timers;
};

TEST_F(SpreadChart, TheFormulaAnswersTheViewsHooks) {
  EXPECT_EQ(GetSpreadFormula(view), &formula);
  EXPECT_FALSE(view.HasSpreadFormula());
  formula.SetName("Pair");
  formula.SetFormula("(A-B)*2+'C'");
  formula.SetDecimals(3);
  formula.Check(formula.GetFormula());
  EXPECT_TRUE(view.HasSpreadFormula());
  IChartSpreadView& draw = view.SpreadView();
  EXPECT_EQ(draw.SpreadName(), "Pair");
  EXPECT_EQ(draw.SpreadText(), "(A-B)*2+'C'");
  EXPECT_EQ(draw.SpreadDecimals(), 3);
  EXPECT_EQ(draw.SpreadLegSymbol(2), "c");
  formula.SetResultReady(true);
  EXPECT_TRUE(draw.SpreadResultReady());
  draw.ResetSpreadResult();
  EXPECT_FALSE(draw.SpreadResultReady());
  draw.StartSpreadTimer(CCorvantiViewChart::kTimerSpreadStart, 500);
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerSpreadStart], 500);
}

TEST_F(SpreadChart, TimersBuildTheHistoryOnTheWorkerAndTheSpreadReplacesSeriesZero) {
  formula.SetFormula("(A-B)*2+'C'");
  SetLegs(300, 299, 300);
  timers[CCorvantiViewChart::kTimerSpreadStart] = 500;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadStart), 0u);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 1u);
  ASSERT_TRUE(PollBuilt());
  EXPECT_TRUE(errors.empty());
  // The history legs hold each leg's newest bar from before the build.
  EXPECT_DOUBLE_EQ(formula.GetLegBar(0)->GetClose(), LegBar(0, 100000).GetClose());
  EXPECT_DOUBLE_EQ(formula.GetLegBar(1)->GetClose(), LegBar(1, 100000).GetClose());
  const CPriceSeries& s0 = *view.GetSeries(0);
  EXPECT_DOUBLE_EQ(s0.PeekBar(299)->GetClose(), 101.0 + 100000);
  EXPECT_DOUBLE_EQ(s0.PeekBar(1)->GetOpen(), 100.0 + 100000 - 298);
  // The oldest bar has no partner in the shorter leg.
  EXPECT_DOUBLE_EQ(s0.PeekBar(0)->GetOpen(), LegBar(0, 100000 - 299).GetOpen());
  // A live leg update now gives the spread of the newest bars.
  const CPriceBar* live = formula.Evaluate();
  ASSERT_NE(live, nullptr);
  EXPECT_DOUBLE_EQ(live->GetClose(), 101.0 + 100000);
}

TEST_F(SpreadChart, LegsShortOfTheRequestWaitAndTooFewBarsBuildAgainLater) {
  formula.SetFormula("A*2");
  SetLegs(200, 0, 0);
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_FALSE(view.Live().spreadWorker.IsRunning()) << "leg A lacks 100 bars of the 300 asked for";

  view.Settings().itemCount = 49;
  SetLegs(49, 0, 0);
  timers[CCorvantiViewChart::kTimerSpreadStart] = 500;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  ASSERT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 1u);
  EXPECT_FALSE(PollBuilt());
  EXPECT_FALSE(formula.IsBuilt());
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerSpreadStart], 500) << "timer 911 tries again";
  // The chart keeps leg A's prices while the spread is not built.
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(48)->GetClose(), LegBar(0, 100000).GetClose());
}

TEST_F(SpreadChart, AFormulaThatDoesNotParseIsReportedOnceAndStopsTheTimer) {
  formula.SetFormula("(A-B");
  SetLegs(300, 300, 300);
  timers[CCorvantiViewChart::kTimerSpreadStart] = 500;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Missing right parenthesis.");
  EXPECT_TRUE(timers.empty());
  EXPECT_FALSE(view.Live().spreadWorker.IsRunning());
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(299)->GetClose(), LegBar(0, 100000).GetClose());
}

}  // namespace CV_TEST_NS
