// The chart view object: construction defaults, pane elements and their
// studies, pane series, period changes, scale sides and the right margin,
// the caption, typed symbols, staged settings, waiting texts and scrolling.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "chart_test_util.h"
#include "panes_test_util.h"
#include "settings/app_settings.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::MakeSeries;
using panestest::CountedSignal;
using panestest::RecordingSource;
using panestest::TestStudy;
using panestest::TextRecorder;

// Drives a chart view directly and checks its state through its getters, with no window behind it.
// What the view asks of its surroundings goes to a host fake, whose callbacks the tests replace
// with lambdas that log or count; this fixed time is the clock the fixture gives it. Tests with a
// table of cases mostly build a new view for each case, so that nothing carries over, while others
// run their cases in order on one view on purpose. The staged settings tests add a recording data
// source and start from pending settings equal to the current ones. The application settings are
// shared by the whole process, so the test that changes them puts them back.
const CTimeKey kServerNow(2026, 12, 17, 4, 13, 24);

struct PanesTest : ::testing::Test {
  PanesTest() {
    hosts.Attach(view);
    hosts.serverTime = [] { return kServerNow; };
    hosts.showMessage = [this](int id, const std::string& text) {
      messages.push_back(id);
      messageTexts.push_back(text);
    };
  }
  // A price pane with series 0, as a new chart has it.
  void PricePane(int16_t kind) {
    // The kind goes first because it decides how many series the pane accepts, and the series go
    // in before the element is made for them.
    view.SetPaneKind(0, kind);
    view.AddPaneSeries(0, 0);
    view.CreatePaneChart(0, kind);
  }
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  std::vector<int> messages;
  std::vector<std::string> messageTexts;
};

TEST(PanesDefaults, NewViewStartsAsACandleChartOfMonthlyBars) {
  const CTimeKey now(2026, 12, 17, 4, 13, 24);
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts(view);
  hosts.serverTime = [&] { return now; };
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);
  for (int p = 1; p < kChartPanes; ++p) EXPECT_EQ(view.GetPaneKind(p), kPaneEmpty) << p;
  for (int p = 0; p < kChartPanes; ++p) {
    EXPECT_EQ(view.GetPaneChart(p), nullptr) << p;
    EXPECT_TRUE(view.GetPaneStudies(p).empty()) << p;
    EXPECT_DOUBLE_EQ(view.GetPaneBoxSize(p), 1.0);
    EXPECT_EQ(view.GetPaneReversal(p), 3);
  }
  EXPECT_EQ(view.Settings().itemCount, 300);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodMonthly);
  // The side codes used throughout are 10 for the left axis, 11 for the right and 12 for both.
  EXPECT_EQ(view.GetScaleSide(), 11);
  EXPECT_FALSE(view.IsAutoUpdate());
  // The settings' defaults: symbols 0 and 2 on the right, symbol 1 on the left.
  EXPECT_EQ(view.GetSeriesScaleSide(0), 11);
  EXPECT_EQ(view.GetSeriesScaleSide(1), 10);
  EXPECT_EQ(view.GetSeriesScaleSide(2), 11);
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    EXPECT_EQ(view.GetSeries(n), nullptr);
    EXPECT_EQ(view.GetSeriesLineWidth(n), 1);
  }
  // White background (mode 1) and black (mode 0) colour sets.
  EXPECT_EQ(view.GetSeriesColor(0), 0xff0000u);
  EXPECT_EQ(view.GetSeriesColor(1), 0xc800c8u);
  EXPECT_EQ(view.GetSeriesColor(2), 0x3ca0u);
  view.SetBackgroundMode(0);
  // Slot 0 has a colour of its own in each set; slot 2 has the same one in both, so it must come
  // through the switch unchanged.
  EXPECT_EQ(view.GetSeriesColor(0), 0xff00u);
  EXPECT_EQ(view.GetSeriesColor(2), 0x3ca0u);
  EXPECT_EQ(view.GetHorzGridStyle(), 1);
  EXPECT_EQ(view.GetVertGridStyle(), 2);
  const CChartLogFont& font = view.GetChartFont();
  EXPECT_EQ(font.height, 15);
  EXPECT_EQ(font.weight, 0);
  EXPECT_EQ(font.pitchAndFamily, 0x22);
  EXPECT_EQ(font.face, "Arial");
  EXPECT_EQ(view.GetChartFontObject().height, 15);
  EXPECT_STREQ(view.GetChartFontObject().face, "Arial");
  EXPECT_EQ(view.GetBarsOnScreen(), kChartAllBars);
  // Compared with the setting rather than a number, because the margin starts from whatever the
  // settings hold.
  EXPECT_EQ(view.GetRightMargin(), AppSettings().m_nXMargin);
  EXPECT_EQ(view.GetMaxRightMargin(), AppSettings().m_nXMargin);
  EXPECT_EQ(view.GetAxisWidth(0), 0);
  EXPECT_EQ(view.GetAxisWidth(1), 70);
}

TEST(PanesDefaults, SettingsSidesOutsideTheCodesArePutRight) {
  struct Case {
    std::array<int32_t, 3> stored;
    std::array<int16_t, 3> expected;
  };
  // Codes 10 to 12 are kept, and anything else falls back to the default of its slot, which is 11,
  // 10, 11. In the first row 3 becomes 11 and 99 becomes 10, while 12 stays.
  const Case cases[] = {
      {{3, 99, 12}, {11, 10, 12}},
      {{10, 12, -1}, {10, 12, 11}},
      {{0, 0, 0}, {11, 10, 11}},
  };
  auto& symbols = AppSettings().m_chartSymbols;
  const auto saved = symbols;
  for (const Case& c : cases) {
    for (int n = 0; n < 3; ++n) symbols[static_cast<size_t>(n)].nYScaleStyle = c.stored[static_cast<size_t>(n)];
    // The view is made after the settings are written, since it takes its sides from them when it
    // is constructed.
    CCorvantiViewChart view;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(view.GetSeriesScaleSide(n), c.expected[static_cast<size_t>(n)]) << n;
  }
  // The loop uses only non-fatal checks, so this line is reached even when a case fails. An early
  // return would leave the changed sides to the tests that follow.
  symbols = saved;
}

TEST_F(PanesTest, RangeGoesBackFromTheServerTimeInWireForm) {
  view.SetRangeBack(1, 2, 3);
  EXPECT_EQ(view.GetEndTime(), kServerNow);
  // 2026-12-16 02:10:24, then minute + 6 and hour + 2.
  EXPECT_EQ(view.GetStartTime(), CTimeKey(2026, 12, 16, 4, 16, 24));
  // With no time to go back, 23:58 gives hour 25 and minute 64. Each field is held at its own
  // limit, 23 and 59, and nothing is carried into the next day.
  hosts.serverTime = [] { return CTimeKey(2026, 12, 17, 23, 58, 0); };
  view.SetRangeBack(0);
  EXPECT_EQ(view.GetStartTime(), CTimeKey(2026, 12, 17, 23, 59, 0));  // both held at their top

  struct Case {
    int32_t type;
    int32_t intraday;
    int32_t days;
  };
  // The default range is 5600 days, or 3000 for hourly bars. The intraday flag cuts hourly bars to
  // one day but leaves daily bars at 5600.
  const Case cases[] = {{kPeriodMonthly, 0, 5600},
                        {kPeriodDaily, 0, 5600},
                        {kPeriodHourly, 0, 3000},
                        {kPeriodHourly, 1, 1},
                        {kPeriodDaily, 1, 5600}};
  for (const Case& c : cases) {
    CCorvantiViewChart v;
    testsupport::ChartHostFake vHosts(v);
    vHosts.serverTime = [] { return kServerNow; };
    v.SetBarPeriod(CBarPeriod(c.type));
    v.Settings().intraday = c.intraday;
    v.ResetRange();
    // Going back whole days keeps the time of day, so 04:13:24 becomes 06:19:24 after the two
    // additions and neither field reaches its limit.
    CTimeKey expected = kServerNow;
    expected.AddSeconds(-int64_t{c.days} * 86400);
    expected.minute += 6;
    expected.hour += 2;
    EXPECT_EQ(v.GetStartTime(), expected) << c.type << " " << c.intraday;
  }
}

// ---- pane elements ----

TEST_F(PanesTest, IntervalPanesAreStoredAsStudyPanesWithTheirStudy) {
  struct Case {
    int16_t code;
    int type;
  };
  for (const Case c :
       {Case{kPaneVolumeInterval, kStudyTypeVolumeInterval}, Case{kPaneTurnoverInterval, kStudyTypeTurnoverInterval}}) {
    CCorvantiViewChart v;
    v.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
    // Set before the pane is made, and to 12 instead of the default 11, so that the check below
    // shows the study took its side from the series.
    v.SetSeriesScaleSide(0, 12);
    v.SetPaneKind(1, c.code);
    v.CreatePaneChart(1, c.code);
    // The interval code is only a request: the pane stores the plain study kind, and the interval
    // survives as the type of the study.
    EXPECT_EQ(v.GetPaneKind(1), kPanePlain);
    ASSERT_NE(v.GetPaneChart(1), nullptr);
    EXPECT_EQ(v.GetPaneChart(1)->GetPaneIndex(), 1);
    ASSERT_EQ(v.GetPaneStudies(1).size(), 1u);
    const CChartStudy& study = *v.GetPaneStudies(1).front();
    EXPECT_EQ(study.GetType(), c.type);
    EXPECT_EQ(study.GetSeriesIndex(), 0);
    EXPECT_EQ(study.GetSeries(), v.GetSeries(0));
    EXPECT_EQ(study.GetChart(), v.GetPaneChart(1));
    EXPECT_EQ(study.GetScaleSide(), 12);
    // Rebuilding keeps the one study: the stored code is a plain study pane.
    v.RebuildPanes();
    EXPECT_EQ(v.GetPaneStudies(1).size(), 1u);
    EXPECT_EQ(v.GetPaneStudies(1).front()->GetChart(), v.GetPaneChart(1));
  }
}

TEST_F(PanesTest, TheStudyFactoryMakesTheIntervalStudy) {
  std::vector<std::pair<int, bool>> asked;
  hosts.makeStudy = [&](int type, int kind, CChart* chart, CPriceSeries* series, bool quiet) {
    EXPECT_EQ(kind, 0);
    asked.emplace_back(type, quiet);
    // A new TestStudy has neither chart nor series, so the factory has to bind both before handing
    // it over.
    auto study = std::make_unique<TestStudy>(type, 11);
    study->SetChart(chart);
    study->SetSeries(series);
    return study;
  };
  // The last argument makes the view quiet, which is the flag the factory is then expected to see
  // for the volume study.
  ASSERT_TRUE(view.SetSeriesSymbol(0, "0005", true));
  view.CreatePaneChart(2, kPaneVolumeInterval);
  view.CreatePaneChart(3, kPaneTurnoverInterval);
  // Only the volume study is made without alerts for a quiet view.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(kStudyTypeVolumeInterval, true));
  EXPECT_EQ(asked[1], std::make_pair(kStudyTypeTurnoverInterval, false));
  ASSERT_EQ(view.GetPaneStudies(2).size(), 1u);
  // The cast succeeds only for the factory's own class, which proves that the pane holds that
  // study and not one made elsewhere.
  EXPECT_NE(dynamic_cast<TestStudy*>(view.GetPaneStudies(2).front().get()), nullptr);
}

TEST_F(PanesTest, CodesWithoutAnElement) {
  PricePane(kPaneCandle);
  CChart* before = view.GetPaneChart(0);
  ASSERT_NE(before, nullptr);
  view.CreatePaneChart(0, kPaneEmpty);  // changes nothing
  EXPECT_EQ(view.GetPaneChart(0), before);
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);

  view.CreatePaneChart(3, 99);  // kept as given, no element
  EXPECT_EQ(view.GetPaneKind(3), 99);
  EXPECT_EQ(view.GetPaneChart(3), nullptr);

  // The selection points at the element about to be deleted. Deleting the pane chart must clear
  // it, or the view would keep a pointer to a destroyed object.
  view.SetSelectedObject(before);
  view.DeletePaneChart(0);
  EXPECT_EQ(view.GetPaneChart(0), nullptr);
  EXPECT_EQ(view.GetPaneKind(0), kPaneEmpty);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
}

TEST_F(PanesTest, PointFigureAndRenkoShowEveryBar) {
  for (int16_t code : {kPanePointFigure, kPaneRenko}) {
    CCorvantiViewChart v;
    v.Scroller().SetBarsOnScreen(80);
    v.SetRightMargin(12);
    v.CreatePaneChart(0, code);
    EXPECT_EQ(v.GetBarsOnScreen(), kChartAllBars);
    // Limited to 80 again, so that the second check cannot pass on the value the first step left
    // behind.
    v.Scroller().SetBarsOnScreen(80);
    v.SetPaneKind(0, kPaneLine);  // leaving it lifts the limit as well
    EXPECT_EQ(v.GetBarsOnScreen(), kChartAllBars);
  }
}

TEST_F(PanesTest, SignalsMoveWithThePricePane) {
  int deleted = 0;
  PricePane(kPaneCandle);
  // The raw pointer is kept just for looking at the signal. Ownership goes to the list and from
  // there to the pane's element, so the pointer is good only while the deletion count is 0.
  auto* signal = new CountedSignal(&deleted);
  CChartSignalList handed;
  handed.emplace_back(signal);
  view.GetPaneChart(0)->TakeSignals(handed);
  ASSERT_EQ(view.GetPaneChart(0)->GetSignalCount(), 1);

  // Making another element replaces the old one, which is destroyed. The signals have to be moved
  // across first, or the count of deletions would rise here.
  view.CreatePaneChart(0, kPaneLine);
  ASSERT_NE(view.GetPaneChart(0), nullptr);
  EXPECT_EQ(view.GetPaneChart(0)->GetSignalCount(), 1);
  EXPECT_EQ(signal->GetView(), &view);
  EXPECT_EQ(deleted, 0);

  CPriceSeries* const none[3] = {nullptr, nullptr, nullptr};
  // Handing over a ready-made element has to carry the signals too, even when it was built without
  // any series.
  view.SetPaneChart(0, MakePaneElement(&view, kPaneCandle, none, &view.GetPaneStudies(0)));
  EXPECT_EQ(view.GetPaneChart(0)->GetSignalCount(), 1);
  EXPECT_EQ(deleted, 0);

  // No element to carry them: the pane goes empty and the signals with it.
  view.SetPaneChart(0, nullptr);
  EXPECT_EQ(view.GetPaneKind(0), kPaneEmpty);
  EXPECT_EQ(deleted, 1);
}

TEST_F(PanesTest, PaneStudiesFollowTheirElementAndSeries) {
  view.SetSeries(1, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  // The study is in the list before the element exists and names slot 1. Making the element is
  // what binds it to the chart and to that slot's series.
  view.GetPaneStudies(2).push_back(std::make_unique<TestStudy>(600, 11, 9, 1));
  view.CreatePaneChart(2, kPanePlain);
  const CChartStudy& study = *view.GetPaneStudies(2).front();
  EXPECT_EQ(study.GetChart(), view.GetPaneChart(2));
  EXPECT_EQ(study.GetSeries(), view.GetSeries(1));
  EXPECT_EQ(view.GetPaneStudyScaleSide(2), 11);
  // The values of a study pane go by its first study's side.
  int16_t side = -1;
  // The result is an axis index and not a side code: 11 gives 1 for the right axis, and 10 gives 0
  // for the left.
  ASSERT_TRUE(view.GetPaneScaleSide(2, side));
  EXPECT_EQ(side, 1);
  // Put in front of the study with side 11, so the answer changes only if the first study decides.
  view.GetPaneStudies(2).insert(view.GetPaneStudies(2).begin(), std::make_unique<TestStudy>(600, 10));
  ASSERT_TRUE(view.GetPaneScaleSide(2, side));
  EXPECT_EQ(side, 0);
}

TEST_F(PanesTest, OnlyLineAndRelativePanesHoldSeveralSeries) {
  struct Case {
    int16_t kind;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {kPaneCandle, {0}}, {kPaneLineBar, {0}}, {kPaneVolumeBars, {0}}, {kPaneLine, {0, 1}}, {kPaneRelative, {0, 1}},
  };
  for (const Case& c : cases) {
    CCorvantiViewChart v;
    v.SetPaneKind(1, c.kind);
    v.AddPaneSeries(1, 0);
    v.AddPaneSeries(1, 1);
    // A repeated series is ignored, so a line pane ends with 0 and 1. A pane for one series keeps
    // the first it was given and refuses the later ones.
    v.AddPaneSeries(1, 1);
    EXPECT_EQ(v.GetPaneSeries(1), c.expected) << c.kind;
    EXPECT_EQ(v.PaneHasSeries(1, 1), c.expected.size() == 2) << c.kind;
    v.ClearPaneSeries(1);
    EXPECT_TRUE(v.GetPaneSeries(1).empty());
  }
}

TEST_F(PanesTest, ChangingThePeriodRecomputesEveryStudy) {
  auto study = std::make_unique<TestStudy>(600, 11);
  TestStudy* raw = study.get();
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  view.GetPaneStudies(1).push_back(std::move(study));
  view.CreatePaneChart(1, kPanePlain);
  // The count is read after the setup, because making the pane may already have computed the
  // study; only the difference matters.
  const int before = raw->computed;
  view.SetBarPeriod(CBarPeriod(kPeriodWeekly));
  EXPECT_EQ(raw->computed, before + 1);
  view.SetBarPeriod(CBarPeriod(kPeriodWeekly));  // the same period does nothing
  EXPECT_EQ(raw->computed, before + 1);
}

TEST_F(PanesTest, ANewStudyPaneAloneRecomputesNothing) {
  auto study = std::make_unique<TestStudy>(600, 11);
  TestStudy* raw = study.get();
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  view.GetPaneStudies(0).push_back(std::move(study));
  view.CreatePaneChart(0, kPaneCandle);
  struct Case {
    int pane;
    int16_t kind;
    int recomputed;
  };
  // The rows run in order on one view. Making pane 1 a plain study pane recomputes nothing, while
  // the other three changes recompute the study in pane 0 once each, even the last, which sets an
  // already empty pane to empty.
  const Case cases[] = {{1, kPanePlain, 0}, {0, kPanePlain, 1}, {1, kPaneVolumeBars, 1}, {2, kPaneEmpty, 1}};
  for (const Case& c : cases) {
    const int before = raw->computed;
    view.SetPaneKind(c.pane, c.kind);
    EXPECT_EQ(raw->computed - before, c.recomputed) << c.pane << " " << c.kind;
  }
}

TEST_F(PanesTest, RebuildingPanesRemakesElementsAndRefreshesTheRest) {
  int deleted = 0;
  std::vector<std::string> calls;
  hosts.rebuildPositions = [&] { calls.push_back("positions"); };
  hosts.remakeFonts = [&] { calls.push_back("fonts"); };
  hosts.redraw = [&](int rescale) { calls.push_back("redraw " + std::to_string(rescale)); };
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  PricePane(kPaneCandle);
  auto* signal = new CountedSignal(&deleted);
  CChartSignalList handed;
  handed.emplace_back(signal);
  view.GetPaneChart(0)->TakeSignals(handed);
  // Only the kinds of panes 1 and 2 are set, with no call to make their elements; the rebuild has
  // to supply them.
  view.SetPaneKind(1, kPaneVolumeInterval);
  view.SetPaneKind(2, kPaneVolumeBars);
  // The setup may have called the host as well, so the log is emptied to leave just the calls of
  // the rebuild.
  calls.clear();

  view.RebuildPanes();
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);
  EXPECT_EQ(view.GetPaneKind(1), kPanePlain);
  for (int p = 0; p < 3; ++p) EXPECT_NE(view.GetPaneChart(p), nullptr) << p;
  for (int p = 3; p < kChartPanes; ++p) EXPECT_EQ(view.GetPaneChart(p), nullptr) << p;
  EXPECT_EQ(view.GetPaneChart(0)->GetSignalCount(), 1);
  // One computation since the signal was made: the rebuild moves it to the new element and
  // computes it once there.
  EXPECT_EQ(signal->computed, 1);
  EXPECT_EQ(deleted, 0);
  // The order is part of the check: positions, then fonts, then a single redraw with rescaling,
  // which comes last so that it can use both.
  EXPECT_EQ(calls, (std::vector<std::string>{"positions", "fonts", "redraw 1"}));

  view.DeleteAllPaneCharts();
  for (int p = 0; p < kChartPanes; ++p) {
    EXPECT_EQ(view.GetPaneChart(p), nullptr);
    EXPECT_EQ(view.GetPaneKind(p), kPaneEmpty);
  }
  EXPECT_EQ(deleted, 1);
}

TEST_F(PanesTest, TickPeriodsTurnBarPanesIntoLinesWithOneMessage) {
  for (int32_t type : {kPeriodPerTick, kPeriodPerChange}) {
    CCorvantiViewChart v;
    std::vector<int> shown;
    testsupport::ChartHostFake vHosts(v);
    vHosts.showMessage = [&](int id, const std::string&) { shown.push_back(id); };
    const int16_t kinds[kChartPanes] = {kPaneCandle,  kPanePointFigure, kPaneRenko,
                                        kPaneLineBar, kPaneVolumeBars,  kPaneHeikinAshi};
    for (int p = 0; p < kChartPanes; ++p) v.CreatePaneChart(p, kinds[p]);
    v.SetBarPeriod(CBarPeriod(type));
    const int16_t expected[kChartPanes] = {kPaneLine, kPaneLine,       kPaneLine,
                                           kPaneLine, kPaneVolumeBars, kPaneHeikinAshi};
    for (int p = 0; p < kChartPanes; ++p) {
      EXPECT_EQ(v.GetPaneKind(p), expected[p]) << type << " pane " << p;
      EXPECT_NE(v.GetPaneChart(p), nullptr);
    }
    // Two panes, point and figure and Renko, lose their kind here, yet the message is shown once
    // for the whole change. Volume bars and Heikin-Ashi keep their kinds.
    EXPECT_EQ(shown, std::vector<int>{kMsgPointFigurePeriod}) << type;
  }
}

TEST_F(PanesTest, CandlesAloneTurnIntoLinesWithoutAMessage) {
  PricePane(kPaneCandle);
  view.CreatePaneChart(1, kPaneLineBar);
  view.SetBarPeriod(CBarPeriod(kPeriodPerTick));
  EXPECT_EQ(view.GetPaneKind(0), kPaneLine);
  EXPECT_EQ(view.GetPaneKind(1), kPaneLine);
  // Candles and line bars change silently; the message belongs to the point and figure and Renko
  // panes.
  EXPECT_TRUE(messages.empty());
}

// ---- scale sides and the right margin ----

TEST_F(PanesTest, ACompareSlotWithoutSymbolKeepsTheViewSide) {
  view.SetPaneKind(0, kPaneLine);
  view.AddPaneSeries(0, 0);
  view.AddPaneSeries(0, 1);
  view.SetSeriesScaleSide(0, 11);
  view.SetSeriesScaleSide(1, 10);
  ASSERT_TRUE(view.SetSeriesSymbol(0, "0005"));
  // Slot 1 is in the pane with side 10, but without a symbol it does not count, so the view stays
  // at 11. Once it has one, 10 and 11 together make 12.
  view.UpdateScaleSide(0, 0);
  EXPECT_EQ(view.GetScaleSide(), 11);

  ASSERT_TRUE(view.SetSeriesSymbol(1, "0011"));
  view.UpdateScaleSide(0, 0);
  EXPECT_EQ(view.GetScaleSide(), 12);
}

TEST_F(PanesTest, StudySidesJoinTheSeriesSides) {
  PricePane(kPaneCandle);
  view.GetPaneStudies(2).push_back(std::make_unique<TestStudy>(600, 11));
  view.CreatePaneChart(2, kPanePlain);
  EXPECT_EQ(view.GetScaleSide(), 11);
  EXPECT_FALSE(view.HasBothScaleStudy(2));
  view.GetPaneStudies(2).push_back(std::make_unique<TestStudy>(600, 12));
  view.UpdateScaleSide(0, 0);
  EXPECT_EQ(view.GetScaleSide(), 12);
  EXPECT_TRUE(view.HasBothScaleStudy(2));

  // Nothing in any pane: no side at all.
  CCorvantiViewChart empty;
  // A new view starts at 11, and its pane 0 is a candle pane, but no series has been added to it.
  // The update therefore finds nothing to take a side from and sets 0.
  empty.UpdateScaleSide(0, 0);
  EXPECT_EQ(empty.GetScaleSide(), 0);
}

TEST_F(PanesTest, IchimokuWidensTheRightMarginToItsLead) {
  view.SetRightMargin(10);
  EXPECT_EQ(view.GetRightMargin(), 10);
  view.GetPaneStudies(0).push_back(std::make_unique<TestStudy>(kStudyTypeIchimoku, 11, 26));
  // The margin of 10 and the lead of 26 make 36. The requested shrink of 4 is dropped, and the
  // current margin follows the maximum.
  view.UpdateScaleSide(1, 4);  // the study cancels the shrink
  EXPECT_EQ(view.GetMaxRightMargin(), 36);
  EXPECT_EQ(view.GetRightMargin(), 36);
  // A second update must not add the lead again, or the margin would grow with each one.
  view.UpdateScaleSide(0, 0);  // already wide enough
  EXPECT_EQ(view.GetMaxRightMargin(), 36);
}

TEST_F(PanesTest, WideningWithoutIchimokuShrinksTheMargin) {
  struct Case {
    int32_t max, current, shrink, expectedMax, expectedCurrent;
  };
  // The shrink is taken off the maximum and the result held at 5 or more: 10 - 3 gives 7, 10 - 8
  // gives 2 and is raised to 5, and 3 is raised to 5 with no shrink at all.
  const Case cases[] = {
      {10, 10, 3, 7, 7},  // the current margin follows the maximum
      {10, 10, 8, 5, 5},  // never below 5
      {3, 3, 0, 5, 5},
  };
  for (const Case& c : cases) {
    CCorvantiViewChart v;
    v.SetRightMargin(c.max);
    ASSERT_EQ(v.GetRightMargin(), c.current);
    v.UpdateScaleSide(1, c.shrink);
    EXPECT_EQ(v.GetMaxRightMargin(), c.expectedMax);
    EXPECT_EQ(v.GetRightMargin(), c.expectedCurrent);
  }
}

TEST_F(PanesTest, PlotRectLeavesRoomForTheAxesOfTheViewSide) {
  view.SetPaneRect(0, {0, 0, 500, 300});
  view.SetAxisWidth(0, 60);
  view.SetBarSpacing(9.0);
  struct Case {
    int16_t side;
    CChartRect expected;
  };
  // On the left the plot starts at 56, four less than the axis width of 60. On the right it ends
  // at 500 - 70 = 430, from the default width of axis 1. Side 12 takes both off.
  const Case cases[] = {{10, {56, 0, 500, 300}}, {11, {0, 0, 430, 300}}, {12, {56, 0, 430, 300}}};
  for (const Case& c : cases) {
    view.SetViewScaleSide(c.side);
    EXPECT_EQ(view.GetPanePlotRect(0), c.expected) << c.side;
  }
}

// ---- caption and typed symbols ----

TEST_F(PanesTest, CaptionJoinsTheSymbolsAndThePeriod) {
  std::string title;
  hosts.activeWorkspacePath = [](std::string& path) {
    path = "/ws/desk.wsp";
    return true;
  };
  hosts.setDocumentTitle = [&](const std::string& t) { title = t; };
  // Asking for the caption also sets the document title, so the getter has a side effect. Without
  // symbols the caption is empty, but the title still gets a plain "Chart".
  EXPECT_EQ(view.GetCaption(), "");
  EXPECT_EQ(title, "/ws/desk.wsp\\Chart");

  ASSERT_TRUE(view.SetSeriesSymbol(0, "a"));
  // Slot 1 stays empty and must leave no gap in the caption; the symbols are trimmed and put in
  // upper case.
  ASSERT_TRUE(view.SetSeriesSymbol(2, " c "));
  view.SetBarPeriod(CBarPeriod(kPeriodDaily));
  EXPECT_EQ(view.GetCaption(), "A, C: Daily Chart");
  EXPECT_EQ(title, "/ws/desk.wsp\\A, C: Daily Chart");
  view.m_titleText = "Desk";
  // Called just for the title it sets. The view's own title text goes in front, with the caption
  // in brackets.
  view.GetCaption();
  EXPECT_EQ(title, "/ws/desk.wsp\\Desk(A, C: Daily Chart)");

  // A spread with a name and formula replaces the list of symbols in the caption.
  view.Settings().spreadName = "Spread";
  view.Settings().spreadFormula = "A-C";
  view.SetBarPeriod(CBarPeriod(kPeriodPerTick));
  EXPECT_EQ(view.GetCaption(), "Spread: [A-C] : Per Tick Chart");
}

TEST(PanesCaption, EveryPeriodHasItsName) {
  EXPECT_EQ(PeriodChartName(kPeriodYearly, 1), "Yearly Chart");
  EXPECT_EQ(PeriodChartName(kPeriodXMinutes, 1), "X Minute Chart");
  EXPECT_EQ(PeriodChartName(kPeriodTickPeriod, 1), "Tick Period Chart");
  // Period types without a name, including negative ones, give an empty string.
  EXPECT_EQ(PeriodChartName(23, 1), "");
  EXPECT_EQ(PeriodChartName(-1, 1), "");
}

TEST_F(PanesTest, TypedSymbolsAreCheckedBeforeTheyAreKept) {
  int toolsDeleted = 0;
  hosts.deleteAllTools = [&] { ++toolsDeleted; };
  struct Case {
    std::string typed;
    bool accepted;
    std::string kept;
  };
  // The rows run in order on one view, so a refused entry must leave the symbol of the last
  // accepted row. Blanks are trimmed at the ends but refused inside, as are control characters and
  // bytes above ASCII. The limit is 20 characters, and an empty entry is accepted and clears the
  // slot.
  const Case cases[] = {
      {" 0005 ", true, "0005"},
      {"\t.dji\n", true, ".DJI"},
      {"00 05", false, ".DJI"},
      {std::string("00\x01", 3), false, ".DJI"},
      {"0005\x7f", false, ".DJI"},
      {"ABCDEFGHIJKLMNOPQRSTU", false, ".DJI"},  // 21 characters
      {"ABCDEFGHIJKLMNOPQRST", true, "ABCDEFGHIJKLMNOPQRST"},
      {"\xa4\xa4", false, "ABCDEFGHIJKLMNOPQRST"},
      {"", true, ""},
  };
  int accepted = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(view.SetSeriesSymbol(0, c.typed), c.accepted) << c.typed;
    EXPECT_EQ(view.GetSeriesSymbol(0), c.kept) << c.typed;
    accepted += c.accepted ? 1 : 0;
  }
  // A refused symbol leaves the chart's tools alone.
  EXPECT_EQ(toolsDeleted, accepted);
}

TEST_F(PanesTest, ANewSymbolRecomputesTheStudiesOfItsSeries) {
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  view.SetSeries(1, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
  view.GetPaneStudies(1).push_back(std::make_unique<TestStudy>(600, 11, 9, 0));
  view.GetPaneStudies(1).push_back(std::make_unique<TestStudy>(600, 11, 9, 1));
  view.CreatePaneChart(1, kPanePlain);
  // Brings both studies up to date first, so a flag seen afterwards can only come from the new
  // symbol.
  for (auto& s : view.GetPaneStudies(1)) s->EnsureStudyData();
  ASSERT_TRUE(view.SetSeriesSymbol(1, "0011"));
  EXPECT_FALSE(view.GetPaneStudies(1)[0]->NeedsRecalc());
  EXPECT_TRUE(view.GetPaneStudies(1)[1]->NeedsRecalc());
}

TEST_F(PanesTest, TabTitleFallsBackToTheFirstSymbol) {
  std::vector<std::string> titles;
  hosts.setTabTitle = [&](const std::string& t) { titles.push_back(t); };
  // No slot has a symbol yet, so the host is not called and the list of titles stays without an
  // entry for this line. The next empty title finds slot 0 empty and uses slot 1.
  view.SetTabTitle("");  // nothing to show: the tab keeps its name
  ASSERT_TRUE(view.SetSeriesSymbol(1, "0011"));
  view.SetTabTitle("");
  view.SetTabTitle("Mine");
  EXPECT_EQ(titles, (std::vector<std::string>{"0011", "Mine"}));
}

// ---- staged settings ----

struct StagedTest : PanesTest {
  StagedTest() {
    view.SetDataSource(&source);
    hosts.addLoadingChart = [this] { events.push_back("load"); };
    hosts.resetDisplay = [this] { events.push_back("reset"); };
    hosts.autoUpdateSwitch = [this](bool on) { events.push_back(on ? "auto on" : "auto off"); };
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
    // constructor.
    EXPECT_TRUE(view.SetSeriesSymbol(0, "0005"));
    view.SetSeries(0, MakeSeries(kPeriodMonthly, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}}));
    view.AddPaneSeries(0, 0);
    view.CreatePaneChart(0, kPaneCandle);
    view.RebuildTimeAxis();
    // The pending settings start as a copy of the current ones, so applying them changes nothing
    // until a test alters a field. A field left out here could count as a change in every test.
    CChartPendingSettings& s = view.PendingSettings();
    s.symbol = "0005";
    s.paneKind = kPaneCandle;
    s.barCount = view.Settings().itemCount;
    s.period = view.GetBarPeriod();
    s.intraday = view.Settings().intraday;
    s.enteredEnd = view.Settings().enteredEnd;
    s.fullyBySession = view.Settings().fullyBySession;
    s.autoUpdate = view.Settings().autoUpdate;
  }
  // The source belongs to this class and is destroyed before the base's view, which calls its
  // source while closing. Detaching it here keeps the view from reaching a destroyed object.
  ~StagedTest() override { view.SetDataSource(nullptr); }
  RecordingSource source;
  std::vector<std::string> events;
};

TEST_F(StagedTest, ANewPeriodReleasesTheSeriesAndReloads) {
  view.PendingSettings().period = CBarPeriod(kPeriodDaily);
  view.PendingSettings().seriesCount = 2;
  // A line pane can hold the two series asked for; a candle pane would keep just the first.
  view.PendingSettings().paneKind = kPaneLine;
  view.ApplyPendingSettings();
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodDaily);
  EXPECT_EQ(view.GetPaneKind(0), kPaneLine);
  EXPECT_EQ(view.GetPaneSeries(0), (std::vector<int>{0, 1}));
  EXPECT_EQ(view.GetSeries(0), nullptr);
  EXPECT_TRUE(view.GetTimeAxis().empty());
  // The period, the series count and the pane kind all changed, yet one load is started for them
  // together.
  EXPECT_EQ(events, std::vector<std::string>{"load"});
  // Applied once.
  events.clear();
  view.ApplyPendingSettings();
  EXPECT_TRUE(events.empty());
}

TEST_F(StagedTest, ARefusedSymbolIsNotApplied) {
  view.PendingSettings().symbol = "00 05";
  // The refused symbol triggers no reload, so the loaded bars stay along with the old symbol.
  view.ApplyPendingSettings();
  EXPECT_EQ(view.GetSeriesSymbol(0), "0005");
  EXPECT_NE(view.GetSeries(0), nullptr);
  EXPECT_TRUE(events.empty());
}

TEST_F(StagedTest, TheSessionFlagMakesAFullReset) {
  view.PendingSettings().fullyBySession = view.Settings().fullyBySession ? 0 : 1;
  view.PendingSettings().barCount = 600;
  view.ApplyPendingSettings();
  EXPECT_EQ(view.Settings().itemCount, 600);
  // The changed bar count is taken over in the same step, but the reset stands alone, with no
  // separate load next to it.
  EXPECT_EQ(events, std::vector<std::string>{"reset"});
}

TEST_F(StagedTest, AutoUpdateAloneSwitchesLiveBars) {
  view.PendingSettings().autoUpdate = 1;
  view.ApplyPendingSettings();
  EXPECT_TRUE(view.IsAutoUpdate());
  // Switching on moves the end of the range to the last second of the server's minute, from
  // 04:13:24 to 04:13:59.
  EXPECT_EQ(view.GetEndTime(), CTimeKey(2026, 12, 17, 4, 13, 59));
  EXPECT_EQ(events, std::vector<std::string>{"auto on"});
  EXPECT_NE(view.GetSeries(0), nullptr);
}

// ---- layout operations ----

TEST_F(PanesTest, TheFirstLoadedSeriesGivesTheTimeAxis) {
  view.SetSeries(1, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 5), 1, 1, 1, 1}, {CTimeKey(2026, 1, 6), 1, 1, 1, 1}}));
  // Slot 0 is empty, so slot 1 is the first loaded. The bar of 7 January in slot 2 must not be
  // merged into the axis.
  view.SetSeries(2, MakeSeries(kPeriodDaily, {{CTimeKey(2026, 1, 7), 1, 1, 1, 1}}));
  int redraws = 0;
  // Adds up the rescale flags, so 1 means one redraw with rescaling; a redraw without it would not
  // show.
  hosts.redraw = [&](int rescale) { redraws += rescale; };
  view.RebuildTimeAxis();
  EXPECT_EQ(view.GetTimeAxis(), (std::vector<CTimeKey>{CTimeKey(2026, 1, 5), CTimeKey(2026, 1, 6)}));
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(redraws, 1);
  CTimeKey last;
  ASSERT_TRUE(view.GetLastAxisTime(last));
  EXPECT_EQ(last, CTimeKey(2026, 1, 6));
  CCorvantiViewChart empty;
  EXPECT_FALSE(empty.GetLastAxisTime(last));
}

TEST_F(PanesTest, ScrollBarCodes) {
  // Positions without a time axis: the codes give their bars, nothing moves.
  std::vector<CTimeKey> axis(300);
  view.ResetPositionMap(axis);
  view.SetVisibleRange(100, 199);
  struct Case {
    int code;
    int32_t position;
    int32_t bars;
  };
  // Bars 100 to 199 are visible. Codes 4 and 5 use the position and answer its distance from the
  // first visible bar: 130 - 100 = 30 and 40 - 100 = -60. The other codes ignore the position and
  // step by a fixed 25, 35 or 5 bars, and code 8 gives 0.
  const Case cases[] = {{0, 0, -25},  {1, 0, 25}, {2, 0, -35}, {3, 0, 35}, {4, 130, 30},
                        {5, 40, -60}, {6, 0, -5}, {7, 0, 5},   {8, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(view.Scroller().OnHScroll(c.code, c.position), c.bars) << c.code;
  EXPECT_EQ(view.GetFirstVisibleBar(), 100);

  // With the bars of a series the view scrolls itself: 25 bars to the
  // older ones, then to the thumb at 40.
  std::vector<charttest::BarSpec> bars;
  CTimeKey day(2024, 1, 2);
  for (int i = 0; i < 300; ++i, day.AddDay()) bars.push_back({day, 1, 1, 1, 1});
  view.SetSeries(0, MakeSeries(kPeriodDaily, bars));
  view.RebuildTimeAxis();
  view.SetRightMargin(0);
  view.Scroller().SetBarsOnScreen(100);
  // Set again after the axis was rebuilt, so that the scrolling starts from bar 100 as before.
  view.SetVisibleRange(100, 199);
  EXPECT_EQ(view.Scroller().OnHScroll(0, 0), -25);
  EXPECT_EQ(view.GetFirstVisibleBar(), 75);
  // The view now starts at bar 75, so going to 40 is 35 bars back, not the 60 of the table above.
  EXPECT_EQ(view.Scroller().OnHScroll(5, 40), -35);
  EXPECT_EQ(view.GetFirstVisibleBar(), 40);
}

TEST_F(PanesTest, WaitingTextsDependOnTheLoadAndTheLink) {
  RecordingSource source;
  view.SetDataSource(&source);
  std::vector<int> status;
  hosts.setStatusText = [&](int id, const std::string&) { status.push_back(id); };
  const CChartRect client{0, 0, 600, 300};
  TextRecorder dc;

  view.DrawWaitingText(dc, client);  // no load running
  EXPECT_TRUE(dc.texts.empty());

  // Marks a load as running, which is what the waiting text depends on; the call before it drew
  // nothing.
  view.Loading().receivingDisplay = 1;
  view.DrawWaitingText(dc, client);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "Waiting for Data...");
  // The text is placed at half of the client width of 600.
  EXPECT_EQ(dc.texts[0].x, 300);
  EXPECT_EQ(dc.texts[0].y, 100);
  EXPECT_EQ(dc.texts[0].height, 50);
  EXPECT_EQ(dc.texts[0].colour, view.GetTextColor());
  EXPECT_EQ(status, std::vector<int>{kMsgWaitingForData});

  dc.texts.clear();
  source.loggedIn = false;
  view.DrawWaitingText(dc, client);  // offline: nothing to wait for
  view.DrawNoIntradayText(dc, client);
  EXPECT_TRUE(dc.texts.empty());

  source.loggedIn = true;
  // With the load still marked as running and the link up again, a stale series in slot 0 is
  // enough to hold the text back.
  view.Loading().SetSeriesStale(0, true);
  view.DrawWaitingText(dc, client);
  EXPECT_TRUE(dc.texts.empty());

  view.Loading().receivingDisplay = 0;
  // Without a load an ordinary view draws nothing, as the first call showed; one hosted in a
  // gadget says "No Data", in grey instead of the view's text colour.
  view.m_hostedInGadget = 1;
  view.DrawWaitingText(dc, client);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "No Data");
  EXPECT_EQ(dc.texts[0].y, 140);
  EXPECT_EQ(dc.texts[0].colour, ChartRgb(0xC0, 0xC0, 0xC0));

  dc.texts.clear();
  view.DrawNoIntradayText(dc, client);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "No intraday data, wait for market opening.");
  EXPECT_EQ(status.back(), kMsgNoIntradayData);
  // The source is local to this test while the view belongs to the fixture and is destroyed later,
  // so it has to be detached before the source goes.
  view.SetDataSource(nullptr);
}

}  // namespace CV_TEST_NS
