/*
 * Checks the price elements of the chart (line, bars, candles, Heikin Ashi, relative lines) and
 * the histogram bar on hand-made series whose results can be worked out on paper. A test loads
 * series into the fixture's view, makes an element with a given bar spacing and scale, draws it
 * into a recording device context and searches the recorded calls for pens, rectangles and points.
 * Expected pixels come from the element's own BarToX and ValueToY, so the tests pin which bar and
 * value is drawn, not the mapping to pixels. View settings last from case to case, so a table test
 * sets those it varies on each pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "chart/chart_element.h"
#include "chart/chart_pnf.h"
#include "chart/chart_price.h"
#include "chart/chart_region.h"
#include "chart/chart_signal.h"
#include "chart/chart_volume.h"
#include "price_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using namespace pricetest;

// ---- tick widths ----

TEST_F(PriceTest, TickWidthsOfBarsAndOfTheOtherElements) {
  Load(0, Closes({10, 11, 12}));
  struct Case {
    double spacing;
    uint16_t bars;   // the bar element's own rule
    uint16_t other;  // every other element
  };
  // The common widths fit a third of the spacing, rounded, with a floor of 1: 5 / 3 gives 2, 4 / 3
  // gives 1, 0.01 gives 1. Only the spacing of 4 tells the two rules apart, 2 for bars against 1
  // for candles, so that row must stay.
  const Case cases[] = {{5, 2, 2}, {6, 2, 2}, {12, 4, 4}, {4, 2, 1}, {1, 1, 1}, {0.01, 1, 1}, {30, 10, 10}};
  for (const Case& c : cases) {
    Probe<CChartLineBar>* bars = Make<CChartLineBar>('+', c.spacing);
    EXPECT_EQ(bars->GetTickWidth(), c.bars) << "spacing " << c.spacing;
    Probe<CChartCandle>* candle = Make<CChartCandle>(',', c.spacing);
    EXPECT_EQ(candle->GetTickWidth(), c.other) << "spacing " << c.spacing;
  }
}

// ---- the factory ----

TEST_F(PriceTest, FactoryMakesTheElementOfEachKind) {
  Load(0, Closes({10, 11}));
  CPriceSeries* series[3] = {view.GetSeries(0), nullptr, nullptr};
  struct Case {
    int code;
    const std::type_info* type;
  };
  // The codes are the ASCII values of the characters the other tests pass to Make: 41 is ')', 42
  // '*', 43 '+', 44 ',' and 47 '/'. Code 40 must give the plain base class.
  const Case cases[] = {{41, &typeid(CChartLine)},        {42, &typeid(CChartRelative)},   {43, &typeid(CChartLineBar)},
                        {44, &typeid(CChartCandle)},      {47, &typeid(CChartHeikinAshi)}, {40, &typeid(CChart)},
                        {45, &typeid(CChartPointFigure)}, {46, &typeid(CChartRenco)},      {50, &typeid(CChartVolume)}};
  for (const Case& c : cases) {
    std::unique_ptr<CChart> element = MakePaneElement(&view, c.code, series, &view.GetPaneStudies(0));
    ASSERT_TRUE(element) << c.code;
    // Applied to a reference of a polymorphic class, typeid gives the dynamic type. The match is
    // exact, so a derived element returned in place of its base would fail, which a dynamic_cast
    // would let through.
    const CChart& ref = *element;
    EXPECT_EQ(typeid(ref), *c.type) << c.code;
  }
  // A code without a pane element yields a null pointer, so a caller has to test the result before
  // using it.
  EXPECT_EQ(MakePaneElement(&view, 56, series, &view.GetPaneStudies(0)), nullptr);
  EXPECT_EQ(MakePaneElement(&view, 55, series, &view.GetPaneStudies(0)), nullptr);
}

// ---- line ----

TEST_F(PriceTest, LineBeginsAtTheOpenOfBarZeroInIntradayMode) {
  // Opens at 5, closes from 10 up: the open lies below every close.
  Load(0, Bars({{5, 10, 11, 4}, {10, 12, 13, 9}, {12, 11, 12, 10}}), kPeriod5Minutes);
  struct Case {
    int32_t intraday;
    int32_t first;
    double firstValue;
  };
  // Only the first row starts at an open: intraday mode with bar 0 visible gives 5. With the mode
  // off the line starts at bar 0's close, 10, and with bar 1 as the first visible bar it starts at
  // that bar's close, 12, even in intraday mode.
  const Case cases[] = {{1, 0, 5}, {0, 0, 10}, {1, 1, 12}};
  for (const Case& c : cases) {
    view.Settings().intraday = c.intraday;
    view.SetVisibleRange(c.first, 2);
    Probe<CChartLine>* line = Make<CChartLine>(')');
    // Start from the reset values, so that the range found comes from the visible bars alone and
    // not from an earlier scale.
    line->SetScale(kChartMinReset, kChartMaxReset);
    line->CalcValueRange();
    // The flat widening does not apply: the range spans several values.
    const double lowest = c.intraday && c.first == 0 ? 5 : (c.first == 0 ? 10 : 11);
    EXPECT_DOUBLE_EQ(line->GetMinValue(1), lowest) << c.intraday << " " << c.first;
    EXPECT_DOUBLE_EQ(line->GetMaxValue(1), 12);
    line->SetScale(0, 20);
    RecordingDC dc;
    line->Draw(dc);
    const auto polylines = dc.Calls(ERecordedKind::kPolyline);
    ASSERT_EQ(polylines.size(), 1u);
    const std::vector<CChartPoint>& pts = polylines[0]->points;
    // The open takes the place of bar 0's close at the same x and adds no point: bars 0 to 2 give
    // 3 points in either mode, bars 1 to 2 give 2.
    ASSERT_EQ(pts.size(), static_cast<size_t>(3 - c.first));
    EXPECT_EQ(pts.front().y, line->ValueToY(c.firstValue, 1));
    EXPECT_EQ(pts.front().x, line->BarToX(c.first));
    EXPECT_EQ(pts.back().y, line->ValueToY(11, 1));
    EXPECT_EQ(polylines[0]->state.pen.color, Palette(kUp0));
  }
}

// A single visible bar gives a single point, which makes no line, so neither a polyline nor a
// loose segment in the line's pen may appear.
TEST_F(PriceTest, LineNeedsTwoVisibleBars) {
  Load(0, Closes({10, 11, 12}));
  view.SetVisibleRange(2, 2);
  Probe<CChartLine>* line = Make<CChartLine>(')');
  RecordingDC dc;
  line->Draw(dc);
  EXPECT_EQ(dc.Count(ERecordedKind::kPolyline), 0u);
  EXPECT_TRUE(dc.SegmentsWithColor(Palette(kUp0)).empty());
}

TEST_F(PriceTest, LineOfLongSeriesGoesOutInPiecesWhileThePolylineSwitchIsOff) {
  std::vector<BarSpec> bars;
  for (int i = 0; i < 20000; ++i) {
    const double c = 50 + 20 * std::sin(i * 0.01);
    bars.push_back({CTimeKey(), c, c, c, c});
  }
  // The plot is wider than the 20000 bars at one pixel each, so every bar has its own column and
  // no points are merged. That is why the full count of 20000 can be expected below.
  plot = {0, 20, 25000, 420};
  view.SetPaneRect(0, {0, 0, 25100, 420});
  Load(0, bars, kPeriodPerTick);
  Probe<CChartLine>* line = Make<CChartLine>(')', 1.0);
  view.SetAutoUpdate(false, false);

  RecordingDC on;
  line->Draw(on);
  ASSERT_EQ(on.Count(ERecordedKind::kPolyline), 1u);
  const std::vector<CChartPoint> all = on.Calls(ERecordedKind::kPolyline)[0]->points;
  EXPECT_EQ(all.size(), 20000u);

  SetChartPolylineSwitch(false);
  RecordingDC off;
  line->Draw(off);
  // The switch is global. It goes back on before the first assertion on the pieces, since a
  // failing ASSERT leaves the test at once and would otherwise keep it off for later tests.
  SetChartPolylineSwitch(true);
  const auto pieces = off.Calls(ERecordedKind::kPolyline);
  ASSERT_EQ(pieces.size(), 2u);
  std::vector<CChartPoint> joined;
  for (const RecordedCall* piece : pieces) {
    EXPECT_LE(piece->points.size(), kChartPolylinePiece);
    EXPECT_EQ(piece->state.pen.color, Palette(kUp0));
    // Each piece starts where the one before ended.
    if (!joined.empty()) {
      // The shared point is what keeps the line unbroken between pieces. It is skipped when
      // joining, so the joined list can equal the single polyline point for point.
      EXPECT_EQ(piece->points.front(), joined.back());
      joined.insert(joined.end(), piece->points.begin() + 1, piece->points.end());
    } else {
      joined = piece->points;
    }
  }
  EXPECT_EQ(joined, all);
}

// ---- candles ----

TEST_F(PriceTest, CandleWithOpenEqualToCloseDrawsAHorizontalBody) {
  // Bar 1 opens and closes at 11 with a high of 14 and a low of 8. Bar 0 has a real body and shows
  // that rectangles are still drawn for ordinary candles.
  Load(0, Bars({{10, 12, 13, 9}, {11, 11, 14, 8}}));
  Probe<CChartCandle>* candle = Make<CChartCandle>(',', 12, 0, 20);
  RecordingDC dc;
  candle->Draw(dc);
  const int32_t x = candle->BarToX(1);
  const int32_t y = candle->ValueToY(11.0, 1);
  const int32_t tw = candle->GetTickWidth();
  ASSERT_EQ(tw, 4);
  bool body = false;
  // The direction of the stroke is left open, hence min and max. With a tick width of 4 the body
  // runs from x - 4 to x + 5.
  for (const auto& s : dc.HorizontalSegments())
    if (s.a.y == y && std::min(s.a.x, s.b.x) == x - tw && std::max(s.a.x, s.b.x) == x + tw + 1) body = true;
  EXPECT_TRUE(body);
  // No rectangle for it; the other candle has one.
  size_t rects = 0;
  for (const RecordedCall* r : PriceRects(dc)) {
    if (r->rect.left <= x && r->rect.right > x) ++rects;
  }
  EXPECT_EQ(rects, 0u);
  // Both wicks meet the line.
  bool upper = false;
  bool lower = false;
  for (const auto& s : dc.VerticalSegments()) {
    if (s.a.x != x) continue;
    // Pixel y grows downwards, so the smaller y is the higher price: the upper wick runs from 14
    // down to the body at 11, the lower one from 11 down to 8.
    upper |= std::min(s.a.y, s.b.y) == candle->ValueToY(14.0, 1) && std::max(s.a.y, s.b.y) == y;
    lower |= std::min(s.a.y, s.b.y) == y && std::max(s.a.y, s.b.y) == candle->ValueToY(8.0, 1);
  }
  EXPECT_TRUE(upper);
  EXPECT_TRUE(lower);
}

TEST_F(PriceTest, CandleChangeTypes) {
  struct Case {
    double open, close, prev;
    int type;
  };
  // Type 0 is a plain move that ends beyond the previous close. Falling candles that close above
  // it are 1 and level with it 3; rising ones that close below it are 2 and level 4. Open equal to
  // close gives 5, or 6 when below the previous close. A difference of 0.000001 still counts as
  // level: a close of 9.999999 against 10 is type 3, not 0.
  const Case cases[] = {
      {12, 11, 10, 1}, {12, 9, 10, 0},         {12, 10, 10, 3}, {12, 9.999999, 10, 3}, {10, 11, 12, 2}, {10, 13, 12, 0},
      {10, 12, 12, 4}, {10, 12.000001, 12, 4}, {11, 11, 11, 5}, {11, 11, 10, 5},       {11, 11, 12, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CandleChangeType(c.open, c.close, c.prev), c.type) << c.open << " " << c.close << " " << c.prev;
}

TEST_F(PriceTest, FourStyleColoursAndFills) {
  AppSettings().m_bUpFilled = 1;
  AppSettings().m_bDownFilled = 0;
  struct Case {
    double open, close;  // the second candle; the first closes at 10
    int32_t fourStyle;
    int32_t render;
    int colour;
    bool filled;
  };
  const int32_t co = CCorvantiViewChart::kRenderClosingOpening;
  const int32_t cc = CCorvantiViewChart::kRenderClosingClosing;
  // The four-colour style changes the colour only; the fill stays with the candle's own direction.
  // So 12 to 11 after a close of 10 turns from down to up colour but stays hollow, because down
  // candles are set unfilled. In the closing-to-closing mode the fill follows the colour instead,
  // and the same candle is filled.
  const Case cases[] = {
      // Falling but above the previous close (type 1): up colour, "Down Filled".
      {12, 11, 0, co, kDown0, false},
      {12, 11, 1, co, kUp0, false},
      // Rising but below the previous close (type 2): down colour, "Up Filled".
      {8, 9, 0, co, kUp0, true},
      {8, 9, 1, co, kDown0, true},
      // A plain rise and fall keep their direction.
      {10.5, 12, 1, co, kUp0, true},
      {9.5, 8, 1, co, kDown0, false},
      // Colour by the previous close: 11 >= 10 is up.
      {12, 11, 0, cc, kUp0, true},
  };
  for (const Case& c : cases) {
    view.Settings().fourStyle = c.fourStyle;
    view.Settings().renderMode = c.render;
    // Each case loads its own two bars, so the previous series and its entry in the pane are
    // removed first.
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    Load(0,
         Bars({{10, 10, 10.5, 9.5}, {c.open, c.close, std::max(c.open, c.close) + 1, std::min(c.open, c.close) - 1}}));
    Probe<CChartCandle>* candle = Make<CChartCandle>(',', 12, 0, 20);
    RecordingDC dc;
    candle->Draw(dc);
    const int32_t x = candle->BarToX(1);
    const RecordedCall* body = nullptr;
    for (const RecordedCall* r : PriceRects(dc))
      if (r->rect.left <= x && r->rect.right > x) body = r;
    ASSERT_NE(body, nullptr) << c.open << " " << c.close;
    EXPECT_EQ(body->state.pen.color, Palette(c.colour)) << c.open << " " << c.close << " four " << c.fourStyle;
    // A null brush is how a hollow body shows in the recording. The brush colour is compared only
    // for filled bodies, as it has no effect on the others.
    EXPECT_EQ(!body->state.nullBrush, c.filled) << c.open << " " << c.close << " four " << c.fourStyle;
    if (c.filled) {
      EXPECT_EQ(body->state.brush, Palette(c.colour));
    }
    EXPECT_EQ(body->rect.top, candle->ValueToY(std::max(c.open, c.close), 1));
    EXPECT_EQ(body->rect.bottom, candle->ValueToY(std::min(c.open, c.close), 1));
  }
}

TEST_F(PriceTest, HeikinAshiOnOneVisibleBarAndItsChain) {
  Load(0, Bars({{20, 30, 31, 19}, {10, 14, 18, 8}, {14, 12, 16, 10}}));
  // Bar 0 lies outside the visible range and must not seed the chain. Its Heikin Ashi open and
  // close are both 25, so bar 1 would open at 25 instead of 12 if the chain began there.
  view.SetVisibleRange(1, 1);
  Probe<CChartHeikinAshi>* ha = Make<CChartHeikinAshi>('/', 12, 0, 40);
  RecordingDC one;
  ha->Draw(one);
  const auto rects = PriceRects(one);
  ASSERT_EQ(rects.size(), 1u);
  const double haOpen = (10 + 14) / 2.0;            // 12
  const double haClose = (10 + 18 + 8 + 14) / 4.0;  // 12.5
  EXPECT_EQ(rects[0]->rect.bottom, ha->ValueToY(haOpen, 1));
  EXPECT_EQ(rects[0]->rect.top, ha->ValueToY(haClose, 1));
  // Close above open with no previous candle: up.
  EXPECT_EQ(rects[0]->state.pen.color, Palette(kUp0));

  view.SetVisibleRange(1, 2);
  RecordingDC two;
  ha->Draw(two);
  // From the second visible candle on, the open is the midpoint of the previous Heikin Ashi open
  // and close, not of the real ones: (12 + 12.5) / 2 = 12.25, while the real bar 1 would give 12.
  const double nextOpen = (haOpen + haClose) / 2;      // 12.25
  const double nextClose = (14 + 16 + 10 + 12) / 4.0;  // 13
  bool found = false;
  for (const RecordedCall* r : PriceRects(two)) {
    if (r->rect.left <= ha->BarToX(2) && r->rect.right > ha->BarToX(2)) {
      found = true;
      EXPECT_EQ(r->rect.bottom, ha->ValueToY(nextOpen, 1));
      EXPECT_EQ(r->rect.top, ha->ValueToY(nextClose, 1));
    }
  }
  EXPECT_TRUE(found);
}

// ---- bars ----

TEST_F(PriceTest, BarPensByRenderMode) {
  // Closes 10, 12, 11, 11 (open = close, unchanged), 13 (open = close, rose), 12.5 (open = close, fell).
  const auto specs = Bars(
      {{11, 10, 12, 9}, {13, 12, 14, 11}, {10, 11, 12, 9}, {11, 11, 12, 10}, {13, 13, 14, 12}, {12.5, 12.5, 14, 12}});
  struct Case {
    int32_t render;
    std::vector<int> colours;
  };
  // When open equals close, the first mode falls back on the previous close, and an unchanged
  // close counts as up: bar 3 stays at 11 and is up, bar 5 drops from 13 to 12.5 and is down. In
  // the second mode bar 0 has no previous close and is up, although it falls from 11 to 10.
  const Case cases[] = {
      {CCorvantiViewChart::kRenderClosingOpening, {kDown0, kDown0, kUp0, kUp0, kUp0, kDown0}},
      {CCorvantiViewChart::kRenderClosingClosing, {kUp0, kUp0, kDown0, kUp0, kUp0, kDown0}},
  };
  Load(0, specs);
  for (const Case& c : cases) {
    view.Settings().renderMode = c.render;
    Probe<CChartLineBar>* bars = Make<CChartLineBar>('+', 12, 0, 20);
    RecordingDC dc;
    bars->Draw(dc);
    // One batch per pen.
    EXPECT_LE(dc.LineCallsWithColor(Palette(kUp0)), 1u);
    EXPECT_LE(dc.LineCallsWithColor(Palette(kDown0)), 1u);
    for (int32_t b = 0; b < 6; ++b) {
      const int32_t x = bars->BarToX(b);
      // -1 means that no vertical stroke was found at the bar's x, -2 that one was found in
      // another pen. Neither is a valid expectation, so both fail with a telling value.
      int colour = -1;
      for (const auto& s : dc.VerticalSegments()) {
        if (s.a.x == x) colour = s.pen.color == Palette(kUp0) ? kUp0 : (s.pen.color == Palette(kDown0) ? kDown0 : -2);
      }
      EXPECT_EQ(colour, c.colours[static_cast<size_t>(b)]) << "render " << c.render << " bar " << b;
    }
  }
}

TEST_F(PriceTest, BarTicksSitAtOpenAndClose) {
  Load(0, Bars({{11, 13, 14, 10}}));
  Probe<CChartLineBar>* bars = Make<CChartLineBar>('+', 12, 0, 20);
  RecordingDC dc;
  bars->Draw(dc);
  const int32_t x = bars->BarToX(0);
  const int32_t tw = bars->GetTickWidth();
  std::vector<std::pair<CChartPoint, CChartPoint>> pieces;
  for (const auto& s : dc.SegmentsWithColor(Palette(kUp0))) pieces.push_back({s.a, s.b});
  // High-low stroke, open tick to the left, close tick to the right. The order of the pieces is
  // free, but the end points of each must come in this direction, since the pairs are compared as
  // they stand.
  const std::pair<CChartPoint, CChartPoint> expected[] = {
      {{x, bars->ValueToY(14.0, 1)}, {x, bars->ValueToY(10.0, 1)}},
      {{x - tw, bars->ValueToY(11.0, 1)}, {x, bars->ValueToY(11.0, 1)}},
      {{x, bars->ValueToY(13.0, 1)}, {x + tw, bars->ValueToY(13.0, 1)}},
  };
  ASSERT_EQ(pieces.size(), 3u);
  for (const auto& e : expected) EXPECT_NE(std::find(pieces.begin(), pieces.end(), e), pieces.end());
}

// ---- relative ----

TEST_F(PriceTest, RelativeLinesStartAtZeroPercentAtTheFirstVisibleBar) {
  Load(0, Closes({5, 8, 10, 12, 9}));
  Load(1, Closes({100, 90, 50, 55, 45}));
  view.SetSeriesScaleSide(0, 11);
  view.SetSeriesScaleSide(1, 11);
  // The base moves with the view: with bar 2 as the first visible bar the closes 10 and 50 are the
  // zero points, not the 5 and 100 of bar 0.
  view.SetVisibleRange(2, 4);
  Probe<CChartRelative>* rel = Make<CChartRelative>('*');
  rel->SetScale(kChartMinReset, kChartMaxReset);
  rel->CalcValueRange();
  EXPECT_DOUBLE_EQ(rel->GetBaseClose(0), 10);
  EXPECT_DOUBLE_EQ(rel->GetBaseClose(1), 50);
  // An index without a base answers this marker value, on both sides of the valid range.
  EXPECT_DOUBLE_EQ(rel->GetBaseClose(3), -999999.0);
  EXPECT_DOUBLE_EQ(rel->GetBaseClose(-1), -999999.0);
  // Series 0 spans -10..20 %, series 1 -10..10 %: one side code, merged.
  EXPECT_DOUBLE_EQ(rel->GetMaxValue(1), 20);
  EXPECT_DOUBLE_EQ(rel->GetMinValue(1), -10);
  // Both codes agree: the relative merge sets the other side too.
  EXPECT_DOUBLE_EQ(rel->GetMaxValue(0), 10);
  // This side holds the compare series alone: 50, 55, 45 against a base of 50 is 0, 10, -10 %.
  // Series 0, which reaches 20 %, is not merged into it.
  EXPECT_DOUBLE_EQ(rel->GetMinValue(0), -10);

  rel->SetScale(-50, 50);
  RecordingDC dc;
  rel->Draw(dc);
  const auto polylines = dc.Calls(ERecordedKind::kPolyline);
  ASSERT_EQ(polylines.size(), 2u);
  for (const RecordedCall* p : polylines) {
    EXPECT_EQ(p->points.front().x, rel->BarToX(2));
    EXPECT_EQ(p->points.front().y, rel->ValueToY(0.0, 1));
  }
  EXPECT_EQ(polylines[0]->points.back().y, rel->ValueToY(-10.0, 1));
  EXPECT_EQ(polylines[1]->points.back().y, rel->ValueToY(-10.0, 1));
  // Both lines end at -10 %, so only the middle point tells them apart: 55 against 50 is 10 %,
  // while 12 against 10 would be 20 %.
  EXPECT_EQ(polylines[1]->points[1].y, rel->ValueToY(10.0, 1));
}

TEST_F(PriceTest, RelativeStopsAtAZeroBase) {
  // Series 0 has a base of 0 and series 1 a usable base of 100. The work stops at the first series
  // without a base, so series 1 is neither drawn nor taken into the range.
  Load(0, Closes({0, 8, 10}));
  Load(1, Closes({100, 90, 50}));
  Probe<CChartRelative>* rel = Make<CChartRelative>('*');
  rel->SetScale(kChartMinReset, kChartMaxReset);
  rel->CalcValueRange();
  EXPECT_EQ(rel->GetMaxValue(1), kChartMaxReset);
  EXPECT_EQ(rel->GetMinValue(1), kChartMinReset);
  // Nothing of a series without a base is drawn (no division by zero).
  rel->SetScale(-50, 50);
  RecordingDC dc;
  rel->Draw(dc);
  EXPECT_EQ(dc.Count(ERecordedKind::kPolyline), 0u);
}

// ---- value ranges ----

TEST_F(PriceTest, ValueRangeMergeRules) {
  // Series 0 spans 10..20, series 1 30..40, series 2 50..60 (highs and lows;
  // closes likewise).
  const auto s0 = Bars({{12, 10, 20, 10}, {15, 20, 20, 10}});
  // In all three series the lowest and highest close equal the lowest low and highest high. That
  // lets one table serve both the line, which looks at closes, and the bars and candles, which
  // look at highs and lows.
  const auto s1 = Bars({{32, 30, 40, 30}, {35, 40, 40, 30}});
  const auto s2 = Bars({{52, 50, 60, 50}, {55, 60, 60, 50}});
  struct Case {
    char kind;
    int16_t codes[3];
    double max0, min0, max1, min1;  // kChartMaxReset / kChartMinReset when untouched
  };
  const double R = kChartMaxReset;
  const double r = kChartMinReset;
  // Code 11 puts a series on side 1, code 10 on side 0 and code 12 on both. For {12, 11, 10} side
  // 0 merges series 0 and 2 into 10..60, and side 1 merges series 0 and 1 into 10..40.
  const Case cases[] = {
      // Same side: one merged range.
      {'+', {11, 11, 11}, R, r, 60, 10},
      {')', {11, 11, 11}, R, r, 60, 10},
      // Compare series on the other side: each side keeps only its own.
      {'+', {11, 10, 11}, 40, 30, 60, 10},
      {')', {11, 10, 11}, 40, 30, 60, 10},
      // Two compare series on the side series 0 does not use share it.
      {',', {11, 10, 10}, 60, 30, 20, 10},
      {')', {11, 10, 10}, 60, 30, 20, 10},
      // Both sides.
      {'+', {12, 11, 10}, 60, 10, 40, 10},
      {')', {12, 12, 12}, 60, 10, 60, 10},
      // The relative line: a matching code sets both sides (percentages: 0..100 %
      // for series 0, 0..33.3 % for 1, 0..20 % for 2).
      {'*', {11, 11, 11}, 100.0 / 3, 0, 100, 0},
  };
  Load(0, s0);
  Load(1, s1);
  Load(2, s2);
  for (const Case& c : cases) {
    for (int n = 0; n < 3; ++n) view.SetSeriesScaleSide(n, c.codes[n]);
    CChart* element = nullptr;
    switch (c.kind) {
      case '+': element = Make<CChartLineBar>(c.kind); break;
      case ',': element = Make<CChartCandle>(c.kind); break;
      case '*': element = Make<CChartRelative>(c.kind); break;
      default: element = Make<CChartLine>(c.kind); break;
    }
    // Both sides go back to the reset values first, because a side that no series uses is expected
    // to still hold them afterwards.
    for (int side = 0; side < 2; ++side) {
      element->SetMaxValue(side, kChartMaxReset);
      element->SetMinValue(side, kChartMinReset);
    }
    element->CalcValueRange();
    const std::string what = std::string(1, c.kind) + " " + std::to_string(c.codes[0]) + std::to_string(c.codes[1]) +
                             std::to_string(c.codes[2]);
    EXPECT_NEAR(element->GetMaxValue(0), c.max0, 1e-9) << what;
    EXPECT_NEAR(element->GetMinValue(0), c.min0, 1e-9) << what;
    EXPECT_NEAR(element->GetMaxValue(1), c.max1, 1e-9) << what;
    EXPECT_NEAR(element->GetMinValue(1), c.min1, 1e-9) << what;
    EXPECT_EQ(element->GetScaleMax(1), element->GetMaxValue(1)) << what;
  }
}

TEST_F(PriceTest, FlatRangesAreWidenedAroundTheirValue) {
  struct Case {
    double value;
    double max, min;
  };
  // A flat range grows by half the size of its value each way: 10 becomes 5..15. The size is taken
  // without sign, or -10 would end with its maximum below its minimum. At or very near zero the
  // half would vanish, so the range grows by 1 instead.
  const Case cases[] = {{10, 15, 5}, {-10, -5, -15}, {0, 1, -1}, {0.0000001, 1.0000001, -0.9999999}};
  for (const Case& c : cases) {
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    Load(0, Closes({c.value, c.value, c.value}));
    for (char kind : {')', '+', ',', '/'}) {
      CChart* element = nullptr;
      switch (kind) {
        case '+': element = Make<CChartLineBar>(kind); break;
        case ',': element = Make<CChartCandle>(kind); break;
        case '/': element = Make<CChartHeikinAshi>(kind); break;
        default: element = Make<CChartLine>(kind); break;
      }
      element->SetMaxValue(1, kChartMaxReset);
      element->SetMinValue(1, kChartMinReset);
      element->CalcValueRange();
      EXPECT_NEAR(element->GetMaxValue(1), c.max, 1e-12) << c.value << " " << kind;
      EXPECT_NEAR(element->GetMinValue(1), c.min, 1e-12) << c.value << " " << kind;
      EXPECT_GT(element->GetMaxValue(1), element->GetMinValue(1));
    }
  }
}

TEST_F(PriceTest, SpreadBarsStayInsideTheirRange) {
  // A synthetic bar whose close lies below its low and open above its high.
  Load(0, Bars({{25, 5, 20, 10}, {12, 14, 15, 11}}));
  hosts.hasSpreadFormula = [] { return true; };
  Probe<CChartCandle>* candle = Make<CChartCandle>(',');
  candle->SetScale(kChartMinReset, kChartMaxReset);
  candle->CalcValueRange();
  // With a spread formula open and close count as well, so the range is 5..25. Without one only
  // high and low do, which gives 10..20 for the same bars.
  EXPECT_DOUBLE_EQ(candle->GetMaxValue(1), 25);
  EXPECT_DOUBLE_EQ(candle->GetMinValue(1), 5);
  hosts.hasSpreadFormula = nullptr;
  // Reset again, so that the second result cannot keep anything of the wider 5..25 range.
  candle->SetScale(kChartMinReset, kChartMaxReset);
  candle->CalcValueRange();
  EXPECT_DOUBLE_EQ(candle->GetMaxValue(1), 20);
  EXPECT_DOUBLE_EQ(candle->GetMinValue(1), 10);
}

// ---- selection and hit tests ----

TEST_F(PriceTest, SelectionHandlesAtFiveEvenSteps) {
  std::vector<BarSpec> bars;
  for (int i = 0; i <= 10; ++i) bars.push_back({CTimeKey(), 10.0 + i, 12.0 + i, 13.0 + i, 9.0 + i});
  Load(0, bars);
  struct Case {
    char kind;
    double offset;  // the handle's value: close (offset 0) or mid-point of open and close
  };
  // Line and bars carry their handles on the close, candles and Heikin Ashi on the midpoint of the
  // real open and close, one below it here. At bar 2 the midpoint is 13, whereas the Heikin Ashi
  // candle itself runs from 11.5 to 13.
  for (const Case& c : {Case{')', 0}, Case{'+', 0}, Case{',', -1}, Case{'/', -1}}) {
    CChart* element = nullptr;
    switch (c.kind) {
      case '+': element = Make<CChartLineBar>(c.kind, 10, 0, 40); break;
      case ',': element = Make<CChartCandle>(c.kind, 10, 0, 40); break;
      case '/': element = Make<CChartHeikinAshi>(c.kind, 10, 0, 40); break;
      default: element = Make<CChartLine>(c.kind, 10, 0, 40); break;
    }
    RecordingDC dc;
    element->DrawSelection(dc, 1);
    const auto handles = dc.Calls(ERecordedKind::kInvertRect);
    ASSERT_EQ(handles.size(), 5u) << c.kind;
    for (int k = 1; k <= 5; ++k) {
      // Eleven bars, 0 to 10, split into five steps put the handles at bars 2, 4, 6, 8 and 10:
      // none on the first bar, one on the last.
      const int32_t bar = 2 * k;
      const CChartRect& r = handles[static_cast<size_t>(k - 1)]->rect;
      EXPECT_EQ((r.left + r.right) / 2, element->BarToX(bar)) << c.kind;
      EXPECT_EQ((r.top + r.bottom) / 2, element->ValueToY(12.0 + bar + c.offset, 1)) << c.kind;
      EXPECT_EQ(r.Width(), 6);
      EXPECT_EQ(r.Height(), 6);
    }
  }
}

TEST_F(PriceTest, HitTestsFindTheData) {
  Load(0, Bars({{10, 12, 14, 9}, {12, 16, 17, 11}, {16, 14, 18, 13}}));
  CChartHit hit;
  {
    Probe<CChartLine>* line = Make<CChartLine>(')', 20, 0, 40);
    const int32_t x0 = line->BarToX(0);
    const int32_t x1 = line->BarToX(1);
    const int32_t y0 = line->ValueToY(12.0, 1);
    const int32_t y1 = line->ValueToY(16.0, 1);
    // Halfway between two bars there is no data point, so a hit here proves that the test for bar
    // 1 covers the line segment leading to it from bar 0.
    const CChartPoint mid{(x0 + x1) / 2, (y0 + y1) / 2};
    EXPECT_EQ(line->HitTest(mid, 1, hit), kHitElement);
    EXPECT_EQ(line->HitTest({mid.x, mid.y - 40}, 1, hit), kHitNothing);
  }
  {
    Probe<CChartLineBar>* bars = Make<CChartLineBar>('+', 20, 0, 40);
    const int32_t x = bars->BarToX(2);
    // Bar 2 spans 13 to 18 and closes at 14. Two pixels beside the stroke still hit, and so does
    // the close tick near its outer end. Five pixels off at 15 is too far from the stroke and not
    // level with the tick.
    EXPECT_EQ(bars->HitTest({x + 2, bars->ValueToY(15.0, 1)}, 2, hit), kHitElement);
    EXPECT_EQ(bars->HitTest({x + bars->GetTickWidth() - 1, bars->ValueToY(14.0, 1)}, 2, hit), kHitElement);
    EXPECT_EQ(bars->HitTest({x + 5, bars->ValueToY(15.0, 1)}, 2, hit), kHitNothing);
  }
  {
    Probe<CChartCandle>* candle = Make<CChartCandle>(',', 20, 0, 40);
    const int32_t x = candle->BarToX(1);
    const int32_t tw = candle->GetTickWidth();
    // The body spans 12 to 16, so this point is below it and one pixel past its half width, yet
    // still above the low of 11. A hit is not limited to the painted body.
    EXPECT_EQ(candle->HitTest({x + tw + 1, candle->ValueToY(11.5, 1)}, 1, hit), kHitElement);
    EXPECT_EQ(candle->HitTest({x, candle->ValueToY(25.0, 1)}, 1, hit), kHitNothing);
  }
  // Without series 0 nothing is hit.
  view.SetSeries(0, nullptr);
  Probe<CChartLine>* empty = Make<CChartLine>(')', 20, 0, 40);
  EXPECT_EQ(empty->HitTest({empty->BarToX(1), empty->ValueToY(16.0, 1)}, 1, hit), kHitNothing);
}

// A signal that turns the series to its colour from bar `from` on.
class TurningSignal : public CTradeSignal {
 public:
  // An arrow system that colours the bars ("Change the chart colors").
  TurningSignal(int32_t from, int state, ChartColor colour) : m_from(from), m_state(state), m_colour(colour) {
    m_colorBars = 1;
  }
  // Draws nothing itself. State and colour are in-out arguments: for bars before m_from they are
  // left as the caller passed them, which keeps the element's own colour.
  void Draw(CChartDC&, int32_t bar, int32_t, int32_t, int32_t, double, int& state, ChartColor& colour) override {
    if (bar >= m_from) {
      state = m_state;
      colour = m_colour;
    }
  }

 private:
  int32_t m_from;
  int m_state;
  ChartColor m_colour;
};

// Must differ from the up and down palette colours, or the tests could not tell a coloured bar
// from a plain one.
constexpr ChartColor kSignalColour = ChartRgb(1, 2, 3);

TEST_F(PriceTest, TradeSignalsColourTheLineInRuns) {
  Load(0, Closes({10, 11, 12, 13, 14}));
  Probe<CChartLine>* line = Make<CChartLine>(')', 12, 0, 20);
  line->AttachSignal(std::make_unique<TurningSignal>(2, 1, kSignalColour));
  RecordingDC dc;
  line->Draw(dc);
  const auto polylines = dc.Calls(ERecordedKind::kPolyline);
  ASSERT_EQ(polylines.size(), 2u);
  EXPECT_EQ(polylines[0]->state.pen.color, Palette(kUp0));
  EXPECT_EQ(polylines[1]->state.pen.color, kSignalColour);
  // The runs join: the signal's run starts where the plain one ended.
  EXPECT_EQ(polylines[0]->points.back(), polylines[1]->points.front());
  // Five bars plus the one point held by both runs. The test leaves open at which bar the runs
  // meet.
  EXPECT_EQ(polylines[0]->points.size() + polylines[1]->points.size(), 6u);
  EXPECT_EQ(polylines[1]->points.back(), (CChartPoint{line->BarToX(4), line->ValueToY(14.0, 1)}));
}

TEST_F(PriceTest, TradeSignalsColourBarsAndCandlesFromTheirBarOn) {
  // Closes rise every bar: all up without a signal.
  Load(0, Bars({{9, 10, 11, 8}, {10, 11, 12, 9}, {11, 12, 13, 10}, {12, 13, 14, 11}}));
  for (char kind : {'+', ','}) {
    CChart* element = kind == '+' ? static_cast<CChart*>(Make<CChartLineBar>(kind, 12, 0, 20))
                                  : static_cast<CChart*>(Make<CChartCandle>(kind, 12, 0, 20));
    element->AttachSignal(std::make_unique<TurningSignal>(2, 2, kSignalColour));
    RecordingDC dc;
    element->Draw(dc);
    for (int32_t b = 0; b < 4; ++b) {
      const int32_t x = element->BarToX(b);
      // Zero is itself a possible colour value, so a separate flag records whether a stroke was
      // found at all.
      ChartColor colour = 0;
      bool found = false;
      for (const auto& s : dc.VerticalSegments())
        if (s.a.x == x && (s.pen.color == Palette(kUp0) || s.pen.color == kSignalColour)) {
          colour = s.pen.color;
          found = true;
        }
      ASSERT_TRUE(found) << kind << " bar " << b;
      EXPECT_EQ(colour, b >= 2 ? kSignalColour : Palette(kUp0)) << kind << " bar " << b;
    }
  }
}

TEST_F(PriceTest, AManualScaleClipsThePriceDrawingToThePlotOnly) {
  // Bar 1 reaches 31 on a scale that ends at 20, so part of its stroke falls outside the plot and
  // the clip matters.
  Load(0, Bars({{9, 10, 11, 8}, {10, 30, 31, 9}}));
  Probe<CChartLineBar>* bars = Make<CChartLineBar>('+', 12, 0, 20);
  bars->SetManualScale(true);
  RecordingDC dc;
  bars->Draw(dc);
  std::vector<const RecordedCall*> segments;
  for (const RecordedCall* c : dc.Calls(ERecordedKind::kSegments))
    if (c->state.pen.color == Palette(kUp0) || c->state.pen.color == Palette(kDown0)) segments.push_back(c);
  ASSERT_FALSE(segments.empty());
  for (const RecordedCall* c : segments) {
    ASSERT_TRUE(c->state.clip.has_value());
    EXPECT_EQ(*c->state.clip, bars->GetPlotRect());
  }
  // The clip ends with the element: the next pane draws unclipped.
  EXPECT_FALSE(dc.State().clip.has_value());
  // Each saved device context state has to be restored exactly once, otherwise the clip would leak
  // into whatever is drawn next.
  EXPECT_EQ(dc.saveDepth, 0);
  EXPECT_EQ(dc.unbalancedRestores, 0);
}

TEST_F(PriceTest, HistogramBarsFromTheBaseValue) {
  Load(0, Closes({10, 11, 12}));
  Probe<CChartLine>* line = Make<CChartLine>(')', 12, 0, 20);
  const auto savedHistogram = AppSettings().m_chartHistogram;
  // Up bars are set filled and down bars hollow, so the two cases below cover both kinds. The
  // saved settings are written back at the end.
  AppSettings().m_chartHistogram[kSchemeWhite] = {Palette(kUp0), Palette(kDown0), 1, 0};
  struct Case {
    bool down;
    int colour;
    bool filled;
  };
  for (const Case& c : {Case{false, kUp0, true}, Case{true, kDown0, false}}) {
    RecordingDC dc;
    CChartRegion region;
    line->DrawHistogramBar(dc, 1, 0.0, 8.0, 0, c.down, &region);
    const int32_t x = line->BarToX(1);
    const int32_t tw = line->GetTickWidth();
    const int32_t yBase = line->ValueToY(0.0, 1);
    const int32_t yValue = line->ValueToY(8.0, 1);
    const auto fills = dc.Calls(ERecordedKind::kFillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->rect, (CChartRect{x - tw, yValue, x + tw, yBase}));
    // A hollow bar is still filled, but with the background colour, so whatever lies behind it
    // does not show through.
    EXPECT_EQ(fills[0]->fill, c.filled ? Palette(c.colour) : view.GetBackColor());
    const auto outline = dc.Calls(ERecordedKind::kPolyline);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0]->state.pen.color, Palette(c.colour));
    EXPECT_EQ(outline[0]->points.front(), (CChartPoint{x - tw, yBase}));
    // The outline closes on its starting corner at the base line, so all four edges are drawn.
    EXPECT_EQ(outline[0]->points.back(), outline[0]->points.front());
    EXPECT_TRUE(region.Contains({x, (yBase + yValue) / 2}));
    EXPECT_FALSE(region.Contains({x + tw + 2, (yBase + yValue) / 2}));
  }
  // A bar left of the pane draws nothing.
  line->firstX = -100;
  RecordingDC none;
  // The region is optional: a null pointer is accepted here for a bar that is skipped.
  line->DrawHistogramBar(none, 0, 0.0, 8.0, 0, false, nullptr);
  EXPECT_TRUE(none.calls.empty());
  AppSettings().m_chartHistogram = savedHistogram;
}

}  // namespace CV_TEST_NS
