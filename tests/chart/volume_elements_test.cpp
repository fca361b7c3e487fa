// The volume family: histogram bars and their colours, which series a pane
// draws, value ranges, selection handles, the live bar and the chart-type
// commands that put the elements into the volume pane.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

#include "chart/chart_drawing.h"
#include "chart/chart_volume.h"
#include "history/series/price_bar.h"
#include "panes_test_util.h"
#include "price_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using namespace pricetest;

constexpr ChartColor kHistUp = ChartRgb(10, 20, 30);
constexpr ChartColor kHistDown = ChartRgb(200, 10, 10);
constexpr ChartColor kHistUpDark = ChartRgb(1, 2, 3);

// Four daily bars: bar 1 and 3 close below their open. Cumulative volume
// 100, 300, 600, 1000 and bar volume 100, 200, 300, 400; turnover ten times
// that.
std::vector<BarSpec> VolumeBars() {
  std::vector<BarSpec> bars = Bars({{10, 11, 12, 9}, {12, 11, 13, 10}, {11, 12, 13, 10}, {13, 12, 14, 11}});
  double cum = 0;
  for (size_t i = 0; i < bars.size(); ++i) {
    const double v = 100.0 * static_cast<double>(i + 1);
    cum += v;
    bars[i].volume = v;
    bars[i].cumVolume = cum;
    bars[i].turnover = 10 * v;
    bars[i].cumTurnover = 10 * cum;
  }
  return bars;
}

class VolumeTest : public PriceTest {
 protected:
  std::array<ChartHistogramStyle, kChartSchemeCount> savedHistogram{};

  void SetUp() override {
    PriceTest::SetUp();
    savedHistogram = AppSettings().m_chartHistogram;
    AppSettings().m_chartHistogram[kSchemeWhite] = {kHistUp, kHistDown, 0, 1};
    AppSettings().m_chartHistogram[kSchemeBlack] = {kHistUpDark, kHistDown, 1, 1};
  }
  void TearDown() override {
    AppSettings().m_chartHistogram = savedHistogram;
    PriceTest::TearDown();
  }

  // Slot n with the volume bars and the given symbol flags.
  void LoadFlagged(int n, bool volume, bool turnover, bool interest, int32_t period = kPeriodDaily) {
    Load(n, VolumeBars(), period);
    view.GetSeries(n)->SetSymbolFlags(volume, turnover, interest);
    for (int32_t i = 0; i < 4; ++i) view.GetSeries(n)->PeekBar(i)->SetCumInterest(50.0 * (i + 1));
  }

  // A view of its own, drawn through its own scale and label pass: daily
  // bars from 2 January 2024 as candles in pane 0, with a volume field (and
  // a turnover one when asked).
  static void LoadWholeView(CCorvantiViewChart& chart, panestest::RecordingSource& source, RecordingDC& dc,
                            std::vector<BarSpec> specs, bool turnover) {
    chart.SetDataSource(&source);
    chart.UpdateChartFont(dc);
    CTimeKey day(2024, 1, 2);
    for (BarSpec& b : specs) {
      b.time = day;
      day.AddDay();
    }
    chart.SetSeries(0, charttest::MakeSeries(kPeriodDaily, specs));
    chart.GetSeries(0)->SetSymbolFlags(1, turnover, 0);
    chart.AddSeriesToTimeAxis(0);
    chart.CreatePaneChart(0, kPaneCandle);
    chart.AddPaneSeries(0, 0);
  }

  // The histogram bars drawn: each is a fill followed by its outline.
  struct CBar {
    CChartRect fill;
    ChartColor fillColour;
    ChartColor outline;
    std::vector<CChartPoint> points;
  };
  static std::vector<CBar> HistogramBars(const RecordingDC& dc) {
    std::vector<CBar> out;
    const RecordedCall* fill = nullptr;
    for (const RecordedCall& c : dc.calls) {
      if (c.kind == ERecordedKind::kFillRect) fill = &c;
      if (c.kind == ERecordedKind::kPolyline && fill && c.points.size() == 5) {
        out.push_back({fill->rect, fill->fill, c.state.pen.color, c.points});
        fill = nullptr;
      }
    }
    return out;
  }
};

TEST_F(VolumeTest, VolumeBarsAreHollowWithUpFillOffAndFilledWithItOn) {
  LoadFlagged(0, true, false, false);
  auto* chart = Make<CChartVolume>('2', 10, 0, 1000);
  RecordingDC dc;
  chart->Draw(dc);
  std::vector<CBar> bars = HistogramBars(dc);
  ASSERT_EQ(bars.size(), 4U);
  const double cum[4] = {100, 300, 600, 1000};
  const int32_t tw = chart->GetTickWidth();
  for (int j = 0; j < 4; ++j) {
    const int32_t x = chart->BarToX(j);
    const int32_t y0 = chart->ValueToY(0.0, 0);
    const int32_t yv = chart->ValueToY(cum[j], 0);
    // Hollow: the background inside, the up colour round it from the base
    // corner, whatever direction the bar took.
    EXPECT_EQ(bars[j].fillColour, view.GetBackColor()) << j;
    EXPECT_EQ(bars[j].outline, kHistUp) << j;
    EXPECT_EQ(bars[j].fill, (CChartRect{x - tw, yv, x + tw, y0})) << j;
    EXPECT_EQ(bars[j].points.front(), (CChartPoint{x - tw, y0})) << j;
    EXPECT_EQ(bars[j].points[1], (CChartPoint{x - tw, yv})) << j;
    EXPECT_EQ(bars[j].points[2], (CChartPoint{x + tw, yv})) << j;
  }

  // The other background mode has its own colour and fill switch.
  view.SetBackgroundMode(0);
  RecordingDC dark;
  chart->Draw(dark);
  bars = HistogramBars(dark);
  ASSERT_EQ(bars.size(), 4U);
  EXPECT_EQ(bars[0].fillColour, kHistUpDark);
  EXPECT_EQ(bars[0].outline, kHistUpDark);

  // The outline takes the series' line width.
  view.SetBackgroundMode(1);
  view.SetSeriesLineWidth(0, 3);
  RecordingDC wide;
  chart->Draw(wide);
  bars = HistogramBars(wide);
  ASSERT_FALSE(bars.empty());
  EXPECT_EQ(wide.Calls(ERecordedKind::kPolyline).back()->state.pen.width, 3);
}

TEST_F(VolumeTest, TrendBarsTakeTheDownColourWhenTheBarClosedBelowItsOpen) {
  LoadFlagged(0, true, true, false);
  const struct {
    bool turnover;
    double scale;
  } cases[] = {{false, 1}, {true, 10}};
  for (const auto& k : cases) {
    CChartHistogram* chart = k.turnover ? static_cast<CChartHistogram*>(Make<CChartTurnoverTrend>('1', 10, 0, 5000))
                                        : Make<CChartVolumeTrend>('0', 10, 0, 5000);
    RecordingDC dc;
    chart->Draw(dc);
    const std::vector<CBar> bars = HistogramBars(dc);
    ASSERT_EQ(bars.size(), 4U) << k.turnover;
    for (int j = 0; j < 4; ++j) {
      const bool down = j == 1 || j == 3;
      EXPECT_EQ(bars[j].outline, down ? kHistDown : kHistUp) << k.turnover << j;
      // Down bars are filled (down fill on), up bars hollow.
      EXPECT_EQ(bars[j].fillColour, down ? kHistDown : view.GetBackColor()) << k.turnover << j;
      // The amount of the bar itself, not the running total.
      EXPECT_EQ(bars[j].fill.top, chart->ValueToY(k.scale * 100 * (j + 1), 0)) << k.turnover << j;
    }
  }
}

TEST_F(VolumeTest, BarsSharingAPixelColumnAreDrawnOncePerDirection) {
  // 400 bars, four to a pixel, alternately up and down, volume = index.
  std::vector<BarSpec> specs;
  for (int i = 0; i < 400; ++i) {
    const bool up = i % 2 == 0;
    specs.push_back({CTimeKey(), up ? 10.0 : 11.0, up ? 11.0 : 10.0, 12, 9, 0, static_cast<double>(i), 0, 0});
  }
  Load(0, specs);
  view.GetSeries(0)->SetSymbolFlags(1, 0, 0);
  auto* chart = Make<CChartVolumeTrend>('0', 0.25, 0, 400);
  RecordingDC dc;
  chart->Draw(dc);
  const std::vector<CBar> bars = HistogramBars(dc);
  ASSERT_GE(bars.size(), 150U);
  EXPECT_LE(bars.size(), 2U * 101U);
  // Each column shows its tallest up and down bars: the newest column's
  // bars 398 (up) and 399 (down), the taller drawn first.
  ASSERT_GE(bars.size(), 2U);
  const CBar& upBar = bars[bars.size() - 1];
  const CBar& downBar = bars[bars.size() - 2];
  EXPECT_EQ(downBar.outline, kHistDown);
  EXPECT_EQ(downBar.fill.top, chart->ValueToY(399, 0));
  EXPECT_EQ(upBar.outline, kHistUp);
  EXPECT_EQ(upBar.fill.top, chart->ValueToY(398, 0));
  EXPECT_EQ(upBar.points[0].x, downBar.points[0].x);
}

TEST_F(VolumeTest, TheFirstListedSeriesWithTheFieldIsDrawnAndNoOther) {
  // Compare series 1 is listed first but has no volume; series 0 has.
  LoadFlagged(1, false, true, false);
  LoadFlagged(0, true, false, false);
  view.ClearPaneSeries(0);
  view.AddPaneSeries(0, 1);
  view.AddPaneSeries(0, 0);
  auto* volume = Make<CChartVolume>('2', 10, 0, 1000);
  EXPECT_EQ(volume->GetDrawnSeries(), 0);
  RecordingDC dc;
  volume->Draw(dc);
  ASSERT_EQ(HistogramBars(dc).size(), 4U);
  EXPECT_EQ(HistogramBars(dc)[3].fill.top, volume->ValueToY(1000, 0));

  // The turnover element draws series 1 only.
  view.GetSeries(1)->PeekBar(3)->SetCumTurnover(700);
  auto* turnover = Make<CChartTurnover>('4', 10, 0, 10000);
  EXPECT_EQ(turnover->GetDrawnSeries(), 1);
  RecordingDC dt;
  turnover->Draw(dt);
  ASSERT_EQ(HistogramBars(dt).size(), 4U);
  EXPECT_EQ(HistogramBars(dt)[3].fill.top, turnover->ValueToY(700, 0));

  // Without any flagged series only the frame is drawn.
  view.GetSeries(0)->SetSymbolFlags(0, 0, 0);
  view.GetSeries(1)->SetSymbolFlags(0, 0, 0);
  auto* none = Make<CChartVolume>('2', 10, 0, 1000);
  EXPECT_EQ(none->GetDrawnSeries(), -1);
  RecordingDC empty;
  none->Draw(empty);
  EXPECT_TRUE(HistogramBars(empty).empty());
}

TEST_F(VolumeTest, OpenInterestIsDrawnForDailyAndLongerPeriodsOnly) {
  const struct {
    int32_t period;
    bool drawn;
  } cases[] = {{kPeriodYearly, true}, {kPeriodDaily, true}, {kPeriod8Hours, false}, {kPeriod1Minute, false}};
  for (const auto& k : cases) {
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    LoadFlagged(0, true, true, true, k.period);
    auto* chart = Make<CChartInterest>('6', 10, 0, 400);
    RecordingDC dc;
    chart->Draw(dc);
    const std::vector<CBar> bars = HistogramBars(dc);
    ASSERT_EQ(bars.size(), k.drawn ? 4U : 0U) << k.period;
    if (k.drawn) {
      EXPECT_EQ(bars[3].fill.top, chart->ValueToY(200, 0)) << k.period;
    }
    // Live updates follow the same rule.
    RecordingDC live;
    chart->DrawHighlight(live, false, 0, 0);
    EXPECT_EQ(HistogramBars(live).size(), k.drawn ? 1U : 0U) << k.period;
  }
  // Without the open-interest flag nothing either.
  view.SetSeries(0, nullptr);
  view.ClearPaneSeries(0);
  LoadFlagged(0, true, true, false);
  auto* chart = Make<CChartInterest>('6', 10, 0, 400);
  RecordingDC dc;
  chart->Draw(dc);
  EXPECT_TRUE(HistogramBars(dc).empty());
}

TEST_F(VolumeTest, TotalValueRangesRunFromZeroToTheLargestVisibleAmount) {
  LoadFlagged(0, true, true, true);
  view.SetSeriesScaleSide(0, 11);
  const struct {
    char kind;
    double high;
  } cases[] = {{'2', 1000}, {'4', 10000}, {'6', 200}};
  for (const auto& k : cases) {
    CChart* chart = k.kind == '2'   ? static_cast<CChart*>(Make<CChartVolume>(k.kind))
                    : k.kind == '4' ? static_cast<CChart*>(Make<CChartTurnover>(k.kind))
                                    : Make<CChartInterest>(k.kind);
    chart->SetMaxValue(1, kChartMaxReset);
    chart->SetMinValue(1, kChartMinReset);
    chart->CalcValueRange();
    EXPECT_EQ(chart->GetMaxValue(1), k.high) << k.kind;
    EXPECT_EQ(chart->GetScaleMax(1), k.high) << k.kind;
    EXPECT_EQ(chart->GetMinValue(1), 0.0) << k.kind;
    // A negative minimum (a study below zero) stays.
    chart->SetMinValue(1, -5);
    chart->CalcValueRange();
    EXPECT_EQ(chart->GetMinValue(1), -5) << k.kind;
  }

  // Only the visible bars count.
  view.SetVisibleRange(0, 1);
  auto* chart = Make<CChartVolume>('2');
  chart->CalcValueRange();
  EXPECT_EQ(chart->GetMaxValue(1), 300);
}

TEST_F(VolumeTest, AMaximumVolumeOfZeroGivesTheFlatRangeFromZeroToDblMin) {
  Load(0, Closes({10, 11, 12}));
  view.GetSeries(0)->SetSymbolFlags(1, 1, 0);
  view.SetSeriesScaleSide(0, 10);
  for (char kind : {'2', '4'}) {
    CChart* chart = kind == '2' ? static_cast<CChart*>(Make<CChartVolume>(kind)) : Make<CChartTurnover>(kind);
    chart->SetManualScale(false);
    chart->CalcScale();
    EXPECT_EQ(chart->GetMaxValue(0), DBL_MIN) << kind;
    EXPECT_EQ(chart->GetMinValue(0), 0.0) << kind;
  }

  // Through the view's own scale and label pass: drawn without a fault, the
  // bars of no height at the base.
  panestest::RecordingSource source;
  CCorvantiViewChart full;
  RecordingDC dc;
  LoadWholeView(full, source, dc, Closes({10, 11, 12}), false);
  ASSERT_TRUE(RunVolumeChartTypeCommand(full, 10818));
  ASSERT_TRUE(full.Drawing().DrawChart(dc, {0, 0, 600, 400}, 1));
  const CChart* volume = full.GetPaneChart(1);
  ASSERT_NE(volume, nullptr);
  const int side = full.GetSeriesScaleSide(0) == 11 ? 1 : 0;
  EXPECT_EQ(volume->GetMaxValue(side), DBL_MIN);
  const std::vector<CBar> bars = HistogramBars(dc);
  ASSERT_EQ(bars.size(), 3U);
  for (const CBar& bar : bars) {
    EXPECT_EQ(bar.fill.top, bar.fill.bottom);
    EXPECT_GT(bar.fill.top, volume->GetPlotRect().top);
    EXPECT_LE(bar.fill.top, volume->GetPlotRect().bottom);
  }
}

TEST_F(VolumeTest, TrendRangesCarryOneRunningMaximumAcrossTheSeries) {
  LoadFlagged(1, true, true, false);
  LoadFlagged(0, true, true, false);
  for (int32_t i = 0; i < 4; ++i) {
    view.GetSeries(1)->PeekBar(i)->SetVolume(50);
    view.GetSeries(1)->PeekBar(i)->SetTurnover(-30);
  }
  view.SetSeriesScaleSide(0, 12);
  view.SetSeriesScaleSide(1, 10);

  // A range pass from the reset maximum, a stray minimum on both sides.
  const auto calcFromReset = [](auto* chart) {
    for (int side = 0; side < 2; ++side) {
      chart->SetMaxValue(side, kChartMaxReset);
      chart->SetMinValue(side, -7);
    }
    chart->CalcValueRange();
  };

  // Series 1 on side 0 comes after series 0 set both sides to 400: its
  // smaller volumes do not lower the maximum.
  auto* volume = Make<CChartVolumeTrend>('0');
  calcFromReset(volume);
  EXPECT_EQ(volume->GetMaxValue(0), 400);
  EXPECT_EQ(volume->GetMaxValue(1), 400);
  EXPECT_EQ(volume->GetMinValue(0), 0.0);

  // The turnover trend keeps a negative minimum.
  auto* turnover = Make<CChartTurnoverTrend>('1');
  calcFromReset(turnover);
  EXPECT_EQ(turnover->GetMaxValue(0), 4000);
  EXPECT_EQ(turnover->GetMinValue(0), -7);

  // A series without the flag leaves its side's running values at DBL_MIN
  // and 0; the scale keeps what it had.
  view.GetSeries(1)->SetSymbolFlags(0, 1, 0);
  auto* flagless = Make<CChartVolumeTrend>('0', 10, 0, 100);
  flagless->CalcValueRange();
  EXPECT_EQ(flagless->GetMaxValue(0), DBL_MIN);
  EXPECT_EQ(flagless->GetMinValue(0), 0.0);
  EXPECT_EQ(flagless->GetMaxValue(1), 400);
}

TEST_F(VolumeTest, SelectionHandlesSitOnTheBarValues) {
  // Eleven bars: handles at bars 2, 4, 6, 8, 10.
  std::vector<BarSpec> specs = Closes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  for (size_t i = 0; i < specs.size(); ++i) {
    specs[i].cumVolume = 10.0 * static_cast<double>(i);
    specs[i].cumTurnover = (i == 6 || i == 8) ? 0 : 100.0 * static_cast<double>(i);
  }
  Load(0, specs);
  view.GetSeries(0)->SetSymbolFlags(1, 1, 0);

  auto handleYs = [](const RecordingDC& dc) {
    std::vector<int32_t> ys;
    for (const RecordedCall* c : dc.Calls(ERecordedKind::kInvertRect)) ys.push_back(c->rect.top + 3);
    return ys;
  };
  auto* volume = Make<CChartVolume>('2', 10, 0, 100);
  RecordingDC dv;
  volume->DrawSelection(dv, 1);
  std::vector<int32_t> expected;
  for (int bar : {2, 4, 6, 8, 10}) expected.push_back(volume->ValueToY(10.0 * bar, 0));
  EXPECT_EQ(handleYs(dv), expected);
  // Not limited to the plot: bar 10's value lies at the top edge, and a
  // smaller scale puts later handles above it.
  volume->SetScale(0, 50);
  RecordingDC high;
  volume->DrawSelection(high, 1);
  EXPECT_EQ(handleYs(high).size(), 5U);
  EXPECT_LT(handleYs(high).back(), plot.top);

  // The turnover element keeps the previous handle's height over bars
  // without turnover (bars 6 and 8).
  auto* turnover = Make<CChartTurnover>('4', 10, 0, 1000);
  RecordingDC dt;
  turnover->DrawSelection(dt, 1);
  const int32_t y4 = turnover->ValueToY(400, 0);
  EXPECT_EQ(handleYs(dt), (std::vector<int32_t>{turnover->ValueToY(200, 0), y4, y4, y4, turnover->ValueToY(1000, 0)}));

  // Before the first positive one that height is 0.
  for (int bar : {2, 4}) view.GetSeries(0)->PeekBar(bar)->SetCumTurnover(0);
  RecordingDC first;
  turnover->DrawSelection(first, 1);
  EXPECT_EQ(handleYs(first)[0], 0);
  EXPECT_EQ(handleYs(first)[1], 0);
}

TEST_F(VolumeTest, LiveBarRepaintsInPlaceInsideTheScaleAndRedrawsAboveIt) {
  LoadFlagged(0, true, true, false);
  auto* volume = Make<CChartVolume>('2', 10, 0, 2000);
  volume->SetManualScale(true);
  CPriceBar& newest = *view.GetSeries(0)->PeekBar(3);

  // Inside: one bar at the last mapped position from 0 to the newest value.
  newest.SetCumVolume(1500);
  RecordingDC inside;
  volume->DrawHighlight(inside, true, 0, 0);
  std::vector<CBar> bars = HistogramBars(inside);
  ASSERT_EQ(bars.size(), 1U);
  const int32_t x = volume->BarToX(view.GetLastMappedBar());
  EXPECT_EQ(bars[0].points[0].x, x - volume->GetTickWidth());
  EXPECT_EQ(bars[0].fill.top, volume->ValueToY(1500, 0));
  EXPECT_EQ(redraws, 0);

  // Above: the whole view is redrawn with new scales, the manual scale kept.
  newest.SetCumVolume(2500);
  RecordingDC above;
  volume->DrawHighlight(above, true, 0, 0);
  EXPECT_TRUE(HistogramBars(above).empty());
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(lastRedraw, 1);
  EXPECT_TRUE(volume->IsManualScale());
  // Without the scale check it is drawn in place.
  RecordingDC unchecked;
  volume->DrawHighlight(unchecked, false, 0, 0);
  EXPECT_EQ(HistogramBars(unchecked).size(), 1U);

  // A compare series' tick does not paint over the pane's series.
  LoadFlagged(1, true, true, false);
  RecordingDC other;
  volume->DrawHighlight(other, true, 0, 1);
  EXPECT_TRUE(other.calls.empty());

  // Trend: coloured by the newest bar's direction, nothing for no volume.
  auto* trend = Make<CChartVolumeTrend>('0', 10, 0, 2000);
  newest.SetVolume(0);
  RecordingDC empty;
  trend->DrawHighlight(empty, true, 0, 0);
  EXPECT_TRUE(empty.calls.empty());
  newest.SetVolume(600);
  newest.SetOpen(20);
  newest.SetClose(19);
  RecordingDC down;
  trend->DrawHighlight(down, true, 0, 0);
  ASSERT_EQ(HistogramBars(down).size(), 1U);
  EXPECT_EQ(HistogramBars(down)[0].outline, kHistDown);

  // A series without the flag: nothing at all.
  view.GetSeries(0)->SetSymbolFlags(0, 1, 0);
  RecordingDC flagless;
  trend->DrawHighlight(flagless, true, 0, 0);
  EXPECT_TRUE(flagless.calls.empty());
  EXPECT_EQ(redraws, 1);
}

TEST_F(VolumeTest, HitTestFollowsTheClosesOnThePaneScale) {
  LoadFlagged(0, true, false, false);
  auto* chart = Make<CChartVolume>('2', 10, 0, 20);
  CChartHit hit;
  // Closes 11, 11, 12, 12: the segment from bar 1 to bar 2 rises one unit.
  const int32_t x1 = chart->BarToX(1);
  const int32_t x2 = chart->BarToX(2);
  const int32_t ymid = (chart->ValueToY(11, 1) + chart->ValueToY(12, 1)) / 2;
  EXPECT_EQ(chart->HitTest({(x1 + x2) / 2, ymid}, 1, hit), kHitElement);
  // Over a histogram bar but away from the closes: nothing.
  EXPECT_EQ(chart->HitTest({x1, chart->ValueToY(3, 1)}, 1, hit), kHitNothing);
}

TEST_F(VolumeTest, ChartTypeCommandsPutTheFamilyIntoTheVolumePane) {
  EXPECT_EQ(VolumeKindOfCommand(10817), 0);
  EXPECT_EQ(VolumeKindOfCommand(10823), 0);
  const struct {
    int command;
    int kind;
    bool (*is)(CChart*);
  } cases[] = {
      {10818, 50, [](CChart* c) { return dynamic_cast<CChartVolume*>(c) && !dynamic_cast<CChartInterest*>(c); }},
      {10819, 48,
       [](CChart* c) { return dynamic_cast<CChartVolumeTrend*>(c) && !dynamic_cast<CChartTurnoverTrend*>(c); }},
      {10820, 52, [](CChart* c) { return dynamic_cast<CChartTurnover*>(c) != nullptr; }},
      {10821, 49, [](CChart* c) { return dynamic_cast<CChartTurnoverTrend*>(c) != nullptr; }},
      {10822, 54, [](CChart* c) { return dynamic_cast<CChartInterest*>(c) != nullptr; }},
  };
  CCorvantiViewChart fresh;
  int freshRedraws = 0;
  testsupport::ChartHostFake freshHosts(fresh);
  freshHosts.redraw = [&](int rescale) { freshRedraws += rescale; };
  fresh.SetPaneKind(1, kPanePlain);  // a study pane stays as it is
  for (const auto& k : cases) {
    ASSERT_TRUE(RunVolumeChartTypeCommand(fresh, k.command)) << k.command;
    EXPECT_EQ(VolumeKindOfCommand(k.command), k.kind);
    // The first empty lower pane, then the same pane again and again.
    EXPECT_EQ(fresh.GetPaneKind(2), k.kind) << k.command;
    ASSERT_NE(fresh.GetPaneChart(2), nullptr);
    EXPECT_TRUE(k.is(fresh.GetPaneChart(2))) << k.command;
    EXPECT_TRUE(fresh.GetPaneChart(2)->IsVolumeChart()) << k.command;
    EXPECT_FALSE(fresh.GetPaneChart(2)->IsPriceChart()) << k.command;
    EXPECT_TRUE(fresh.PaneHasSeries(2, 0));
    EXPECT_EQ(fresh.GetPaneKind(3), kPaneEmpty);
    EXPECT_EQ(fresh.GetPaneKind(0), kPaneCandle);
  }
  EXPECT_EQ(freshRedraws, 5);

  // An interval-volume pane is not the pane: it holds a study.
  CCorvantiViewChart full;
  for (int pane = 1; pane < kChartPanes; ++pane) full.SetPaneKind(pane, kPanePlain);
  EXPECT_EQ(FindVolumeFamilyPane(full), -1);
  EXPECT_FALSE(RunVolumeChartTypeCommand(full, 10818));
  EXPECT_FALSE(RunVolumeChartTypeCommand(full, 10817));
  full.SetPaneKind(4, kPaneInterest);
  EXPECT_EQ(FindVolumeFamilyPane(full), 4);
}

TEST_F(VolumeTest, PaintLiveBarUpdatesAVolumePaneInPlace) {
  panestest::RecordingSource source;
  CCorvantiViewChart live;
  int liveRedraws = 0;
  testsupport::ChartHostFake liveHosts(live);
  liveHosts.redraw = [&](int) { ++liveRedraws; };
  RecordingDC dc;
  LoadWholeView(live, source, dc, VolumeBars(), true);
  ASSERT_TRUE(RunVolumeChartTypeCommand(live, 10818));
  ASSERT_TRUE(live.Drawing().DrawChart(dc, {0, 0, 600, 400}, 1));
  ASSERT_EQ(HistogramBars(dc).size(), 4U);
  CChart* volume = live.GetPaneChart(1);
  ASSERT_NE(volume, nullptr);

  // Series 0 is scaled on the right.
  ASSERT_EQ(live.GetSeriesScaleSide(0), 11);
  const int side = 1;

  // A tick inside the scale: one histogram bar, no full redraw.
  CPriceBar& newest = *live.GetSeries(0)->PeekBar(3);
  newest.SetCumVolume(1001);
  ASSERT_LT(1001, volume->GetMaxValue(side));
  dc.Clear();
  std::vector<CChartRect> regions;
  liveRedraws = 0;
  ASSERT_TRUE(live.PaintLiveBar(dc, 3, 0, CCorvantiViewChart::kLiveVolume, false, regions));
  const std::vector<CBar> bars = HistogramBars(dc);
  ASSERT_EQ(bars.size(), 1U);
  EXPECT_EQ(bars[0].fill.top, volume->ValueToY(1001, side));
  EXPECT_LT(bars[0].fill.top, bars[0].fill.bottom);
  EXPECT_EQ(liveRedraws, 0);

  // Far above it: the view redraws.
  newest.SetCumVolume(volume->GetMaxValue(side) * 10);
  dc.Clear();
  live.PaintLiveBar(dc, 3, 0, CCorvantiViewChart::kLiveVolume, false, regions);
  EXPECT_TRUE(HistogramBars(dc).empty());
  EXPECT_GE(liveRedraws, 1);
}

TEST(VolumeFactory, PaneKindsMakeTheirElements) {
  CCorvantiViewChart view;
  CPriceSeries* series[3] = {nullptr, nullptr, nullptr};
  const struct {
    int kind;
    bool (*is)(CChart*);
  } cases[] = {
      {48, [](CChart* c) { return dynamic_cast<CChartVolumeTrend*>(c) && !dynamic_cast<CChartTurnoverTrend*>(c); }},
      {49, [](CChart* c) { return dynamic_cast<CChartTurnoverTrend*>(c) != nullptr; }},
      {50, [](CChart* c) { return dynamic_cast<CChartVolume*>(c) && !dynamic_cast<CChartInterest*>(c); }},
      {52, [](CChart* c) { return dynamic_cast<CChartTurnover*>(c) != nullptr; }},
      {54, [](CChart* c) { return dynamic_cast<CChartInterest*>(c) != nullptr; }},
      {51, [](CChart* c) { return c == nullptr; }},
      {53, [](CChart* c) { return c == nullptr; }},
  };
  for (const auto& k : cases) {
    std::unique_ptr<CChart> made = MakePaneElement(&view, k.kind, series, &view.GetPaneStudies(1));
    EXPECT_TRUE(k.is(made.get())) << k.kind;
  }
}

}  // namespace CV_TEST_NS
