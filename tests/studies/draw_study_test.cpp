// A study in a pane element of a chart view: its lines in each line type,
// horizontal lines, selection marks and legend, the live erase and redraw
// of the newest pieces, the value range it widens and the mouse hits on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/elem_fixture.h"
#include "chart/recording_dc.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordedCall;
using charttest::RecordingDC;

// A study whose lines and styles the test sets directly.
class DrawStudy : public CStudy {
 public:
  // The recalculation flag starts cleared because the tests put the values in through SetLine
  // instead of having them calculated.
  DrawStudy(CChart* chart, CPriceSeries* series, int lines, int type = 520) : CStudy(chart, series, 0) {
    m_type = static_cast<uint16_t>(type);
    m_lineCount = static_cast<uint16_t>(lines);
    m_needRecalc = 0;
    // Every possible line gets the same starting style, not just the first `lines` of them, so a
    // test needs to set only the fields it checks.
    for (int n = 0; n < kStudyMaxLines; ++n) m_lineStyles[static_cast<size_t>(n)] = CStudyLineStyle{2, 1, 0, 23, 0};
  }
  std::string title = "RSI";
  std::string GetTitle() const override { return title; }

  // Replaces the whole line. Point i lands on bar firstBar + i, so the bars run without gaps:
  // three values from bar 10 sit on bars 10, 11 and 12.
  void SetLine(int line, const std::vector<double>& values, int32_t firstBar = 0) {
    CStudyValueArray& out = Values(line);
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) out.push_back({firstBar + static_cast<int32_t>(i), values[i]});
  }
  // The flags are overwritten along with the type, so a call without them resets the line's flags
  // to 0.
  void SetType(int line, int type, uint32_t flags = 0) {
    Style(line).lineType = type;
    Style(line).barFlags = flags;
  }
  void SetDisplacementBars(int32_t bars) { m_displacement = bars; }
  void SetMultiplierForTest(double m) { m_multiplier = m; }
};

// Pane 0 of the element fixture as a study pane on the right scale, the
// right side 0..100 over the 400 rows 12..412 (a unit is four pixels),
// the left side -50..50, and bars 0..19 in view.
struct StudyDraw : elemtest::ElementFixture {
  // The series has to exist before Add runs, because each study is built on series 0. Its 20 bars
  // match the visible range 0..19.
  void SetUp() override {
    ElementFixture::SetUp();
    AddSeries(0, 20);
    view.SetVisibleRange(0, 19);
  }

  // Must run before Add and At, which both use the fixture's chart. The layout and tick width are
  // worked out first, then both scales get fixed ranges, so the expected positions do not depend
  // on any study's values.
  elemtest::RangeChart& Pane(char kind = kPaneKindStudies) {
    elemtest::RangeChart& c = MakeChart(kind);
    c.CalcLayout();
    c.CalcTickWidth();
    c.SetScale(1, 0, 100, 12, 0);
    c.SetScale(0, -50, 50, 12, 0);
    return c;
  }

  // Sides are given as 10 for left, 11 for right and 12 for both. The pane's list takes ownership,
  // so the returned reference stays good while more studies are added but ends when that list is
  // cleared.
  DrawStudy& Add(int lines, int16_t side = 11, int type = 520) {
    auto study = std::make_unique<DrawStudy>(chart, view.GetSeries(0), lines, type);
    study->SetScaleSide(side);
    DrawStudy* raw = study.get();
    view.GetPaneStudies(0).push_back(std::move(study));
    return *raw;
  }

  // Expected points go through the chart's own conversions, so the tests state a bar and a value
  // and leave the pixel arithmetic to the chart.
  CChartPoint At(int32_t bar, double value, int side = 1) const {
    return {chart->BarToX(bar), chart->ValueToY(value, side)};
  }
};

// Value i is from + step * i, so with the defaults bar 4 holds 18 and bar 11 holds 32.
std::vector<double> Ramp(int n, double from = 10, double step = 2) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + step * i);
  return v;
}

// Styles hold palette indexes while the recording surface holds colours, so expected colours are
// converted here before they are compared.
ChartColor Palette(int index) { return static_cast<ChartColor>(ColorFromIndex(index)); }

// ---- lines ----

TEST_F(StudyDraw, LineTypesDrawOnePolylineOfTheVisiblePointsWithTheirPen) {
  // Types 3 and 4 share the dash-dot pen. Type 5, the hidden line, still issues its polyline, but
  // with a pen that draws nothing.
  const struct {
    int type;
    EChartPenStyle pen;
  } cases[] = {
      {0, EChartPenStyle::kSolid},   {1, EChartPenStyle::kDash},    {2, EChartPenStyle::kDot},
      {3, EChartPenStyle::kDashDot}, {4, EChartPenStyle::kDashDot}, {5, EChartPenStyle::kNone},
  };
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, Ramp(20));
  s.Style(0).color = 5;
  s.Style(0).width = 3;
  // Bars 4 to 11 leave 8 of the 20 points, so the polyline must be cut to the view at both ends.
  view.SetVisibleRange(4, 11);
  for (const auto& c : cases) {
    s.SetType(0, c.type);
    RecordingDC dc;
    s.Draw(dc);
    const auto polylines = dc.Calls(ERecordedKind::kPolyline);
    ASSERT_EQ(polylines.size(), 1u) << c.type;
    const RecordedCall& call = *polylines[0];
    ASSERT_EQ(call.points.size(), 8u) << c.type;
    EXPECT_EQ(call.points.front(), At(4, 18)) << c.type;
    EXPECT_EQ(call.points.back(), At(11, 32)) << c.type;
    EXPECT_EQ(call.state.pen.style, c.pen) << c.type;
    EXPECT_EQ(call.state.pen.color, Palette(5)) << c.type;
    EXPECT_EQ(call.state.pen.width, 3) << c.type;
    // Every saved surface state must have been restored, or the study's pen would leak into
    // whatever is drawn next.
    EXPECT_EQ(dc.saveDepth, 0) << c.type;
  }
}

TEST_F(StudyDraw, DisplacementAndMultiplierPlaceThePoints) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, Ramp(10));
  // The ten points move to bars 3 to 12, all within the view, so point 0 is still the first one of
  // the polyline.
  s.SetDisplacementBars(3);
  s.SetMultiplierForTest(1.5);
  RecordingDC dc;
  s.Draw(dc);
  const auto polylines = dc.Calls(ERecordedKind::kPolyline);
  ASSERT_EQ(polylines.size(), 1u);
  // Point 0 (bar 0, value 10) sits at bar 3 and value 15.
  EXPECT_EQ(polylines[0]->points.front(), At(3, 15));
}

TEST_F(StudyDraw, OneVisiblePointDrawsNothingNotEvenSelectionMarks) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, Ramp(20));
  // The study is selected up front, so an empty call list also proves that the selection marks
  // were skipped.
  view.SetSelectedObject(static_cast<CChartStudy*>(&s));
  view.SetVisibleRange(0, 0);
  // These are the plain line, histogram sticks, dots and bars. Each needs at least two visible
  // points before anything is drawn, even the kinds whose pieces stand on a single bar.
  for (int type : {0, 6, 7, 8}) {
    s.SetType(0, type);
    RecordingDC dc;
    s.Draw(dc);
    EXPECT_TRUE(dc.calls.empty()) << type;
  }
  // A line of a single point is the same.
  view.SetVisibleRange(0, 19);
  s.SetLine(0, {42});
  RecordingDC dc;
  s.Draw(dc);
  EXPECT_TRUE(dc.calls.empty());
}

TEST_F(StudyDraw, HistogramSticksStandOnZeroAndDotsAreThreePixelsWide) {
  Pane();
  DrawStudy& s = Add(2);
  s.SetLine(0, {10, -20, 30});
  s.SetType(0, 6);
  s.SetLine(1, {40, 50});
  s.SetType(1, 7);
  RecordingDC dc;
  // Set before drawing so that the checks on the dots can tell an untouched brush from one the
  // study chose itself.
  dc.SetBrush(ChartRgb(1, 2, 3));
  s.Draw(dc);
  const auto sticks = dc.Calls(ERecordedKind::kSegments);
  ASSERT_EQ(sticks.size(), 1u);
  const int32_t yb = chart->ValueToY(0, 1);
  // The points come in pairs, the value's end first and the zero row second. The stick for -20
  // runs downwards and is not cut off, although the right scale ends at 0.
  const std::vector<CChartPoint> expected = {At(0, 10),        {At(0, 10).x, yb}, At(1, -20),
                                             {At(1, 0).x, yb}, At(2, 30),         {At(2, 0).x, yb}};
  EXPECT_EQ(sticks[0]->points, expected);
  const auto dots = dc.Calls(ERecordedKind::kEllipse);
  ASSERT_EQ(dots.size(), 2u);
  const CChartPoint c = At(1, 50);
  // One pixel to each side of the centre makes the three pixel columns and rows of a dot.
  EXPECT_EQ(dots[1]->rect, (CChartRect{c.x - 1, c.y - 1, c.x + 1, c.y + 1}));
  // Dots keep the brush the surface had.
  EXPECT_FALSE(dots[1]->state.nullBrush);
  EXPECT_EQ(dots[1]->state.brush, ChartRgb(1, 2, 3));
}

// ---- bars ----

struct DrawnBar {
  CChartRect rect;
  ChartColor pen;
  // True when a fill was recorded between the previous bar's outline and this one's.
  bool filled;
  // Holds 0 when the bar is not filled, so check `filled` before using it.
  ChartColor fill;
};

// Each bar is an optional fill followed by a five-point outline.
std::vector<DrawnBar> Bars(const RecordingDC& dc) {
  std::vector<DrawnBar> out;
  // Points into dc.calls, which does not change while the bars are being collected.
  const RecordedCall* pendingFill = nullptr;
  for (const RecordedCall& c : dc.calls) {
    if (c.kind == ERecordedKind::kFillRect) pendingFill = &c;
    // Only a five-point polyline counts as a bar outline. Other calls are passed over and leave a
    // waiting fill in place.
    if (c.kind != ERecordedKind::kPolyline || c.points.size() != 5) continue;
    // The outline starts at the bottom left, goes up and then right: point 0 gives left and
    // bottom, point 1 the top and point 2 the right edge.
    const CChartRect r{c.points[0].x, c.points[1].y, c.points[2].x, c.points[0].y};
    out.push_back({r, c.state.pen.color, pendingFill != nullptr, pendingFill ? pendingFill->fill : 0});
    // Checked here so that every test using this helper also verifies that fill and outline cover
    // the same rectangle.
    if (pendingFill) {
      EXPECT_EQ(pendingFill->rect, r);
    }
    // Without this reset, an unfilled bar after a filled one would be credited with the earlier
    // fill.
    pendingFill = nullptr;
  }
  return out;
}

TEST_F(StudyDraw, BarsTakeUpAndDownColoursByTheirFlags) {
  Pane();
  DrawStudy& s = Add(1);
  s.Style(0).color = 3;   // down
  s.Style(0).color2 = 7;  // up
  const ChartColor down = Palette(3);
  const ChartColor up = Palette(7);
  // Flag 8 colours by change, 2 fills the down bars and 4 fills the up bars. With flag 8 and
  // values 5, 5, 7, -1: 5 is above the starting 0 and so up, the second 5 is unchanged and so
  // down, 7 is up and -1 is down. With 8 | 2, -3 is down and filled, while 4 is up and hollow.
  const struct {
    uint32_t flags;
    std::vector<double> values;
    std::vector<bool> ups;
    bool fillDown, fillUp;
  } cases[] = {
      // By sign: a bar of 0 is a down bar.
      {0, {5, 0, -5, 8}, {true, false, false, true}, false, false},
      // By change: an equal value is a down bar; the first compares with 0.
      {8, {5, 5, 7, -1}, {true, false, true, false}, false, false},
      {8 | 2, {-3, 4}, {false, true}, true, false},
      {4, {-3, 4}, {false, true}, false, true},
  };
  const int32_t w = chart->GetTickWidth();
  // With a tick width of 0 the bars would have no breadth, and the rectangle checks below would
  // show little.
  ASSERT_GT(w, 0);
  for (const auto& c : cases) {
    s.SetLine(0, c.values);
    s.SetType(0, 8, c.flags);
    RecordingDC dc;
    s.Draw(dc);
    const std::vector<DrawnBar> bars = Bars(dc);
    ASSERT_EQ(bars.size(), c.values.size()) << c.flags;
    for (size_t i = 0; i < bars.size(); ++i) {
      const CChartPoint p = At(static_cast<int32_t>(i), c.values[i]);
      const int32_t yb = chart->ValueToY(0, 1);
      // A bar reaches one tick width to each side and stands between its value and the zero row.
      // min and max are needed because a negative value lies below that row: 5 spans rows 392 to
      // 412, -5 spans 412 to 432.
      EXPECT_EQ(bars[i].rect, (CChartRect{p.x - w, std::min(p.y, yb), p.x + w, std::max(p.y, yb)}))
          << c.flags << " bar " << i;
      EXPECT_EQ(bars[i].pen, c.ups[i] ? up : down) << c.flags << " bar " << i;
      EXPECT_EQ(bars[i].filled, c.ups[i] ? c.fillUp : c.fillDown) << c.flags << " bar " << i;
      if (bars[i].filled) {
        EXPECT_EQ(bars[i].fill, bars[i].pen);
      }
    }
    EXPECT_EQ(dc.saveDepth, 0);
  }
}

TEST_F(StudyDraw, BarsWithFlagOneTakeTheChartsColoursForPaneZeroAndTheBackground) {
  CAppSettings& settings = AppSettings();
  const auto savedStyles = settings.m_chartSymbols;
  const int32_t savedUp = settings.m_bUpFilled;
  const int32_t savedDown = settings.m_bDownFilled;
  // Candles (type 3) of series 0: up 9 / down 12 on white, up 14 / down 1 on black.
  ChartTypeStyle& candle = settings.m_chartSymbols[0].types[3];
  // Each pair holds the colour for background mode 1 first and the one for mode 0 second.
  candle.dwUpColor = {9, 14};
  candle.dwDownColor = {12, 1};
  // Up bars filled and down bars hollow differ from each other, so the fill checks show that the
  // two settings are not mixed up.
  settings.m_bUpFilled = 1;
  settings.m_bDownFilled = 0;

  Pane(',');
  DrawStudy& s = Add(1);
  s.SetLine(0, {4, -4});
  // Flag 1 alone carries neither fill flag 2 nor 4, so the filled up bar can only come from the
  // settings.
  s.SetType(0, 8, 1);
  for (int mode : {1, 0}) {
    view.SetBackgroundMode(mode);
    RecordingDC dc;
    s.Draw(dc);
    const std::vector<DrawnBar> bars = Bars(dc);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].pen, Palette(mode == 1 ? 9 : 14)) << mode;
    EXPECT_TRUE(bars[0].filled);
    EXPECT_EQ(bars[1].pen, Palette(mode == 1 ? 12 : 1)) << mode;
    EXPECT_FALSE(bars[1].filled);
  }
  settings.m_chartSymbols = savedStyles;
  settings.m_bUpFilled = savedUp;
  settings.m_bDownFilled = savedDown;
}

// ---- horizontal lines and selection marks ----

TEST_F(StudyDraw, HorizontalLinesGoAcrossThePlotAtTheirValueWithoutTheMultiplier) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, Ramp(5));
  // If the multiplier were applied to the horizontal lines, the one at 70 would land at 140,
  // outside the scale.
  s.SetMultiplierForTest(2.0);
  // The fields checked below are the value, the palette index, the pen width and the pen style,
  // where 1 is dashed and 2 dotted, as for the line types.
  s.HorizonLines() = {CHorizonLine{70, 4, 2, 1}, CHorizonLine{30, 6, 1, 2}};
  RecordingDC dc;
  s.Draw(dc);
  const auto lines = dc.Calls(ERecordedKind::kLine);
  ASSERT_EQ(lines.size(), 2u);
  // The lines span the whole plot, although the study itself has points on bars 0 to 4 only.
  const CChartRect plot = chart->GetPlotRect();
  EXPECT_EQ(lines[0]->points, (std::vector<CChartPoint>{{plot.left, At(0, 70).y}, {plot.right, At(0, 70).y}}));
  EXPECT_EQ(lines[0]->state.pen, (charttest::RecordedPen{Palette(4), 2, EChartPenStyle::kDash}));
  EXPECT_EQ(lines[1]->points[0].y, At(0, 30).y);
  EXPECT_EQ(lines[1]->state.pen.style, EChartPenStyle::kDot);
  // The horizontal lines come before the line itself.
  EXPECT_EQ(dc.calls.back().kind, ERecordedKind::kPolyline);
}

TEST_F(StudyDraw, SelectedStudyMarksFivePointsBetweenItsEnds) {
  Pane();
  DrawStudy& s = Add(1);
  // The values run from 10 to 67, so every point is inside the plot and no mark is lost to
  // clipping.
  s.SetLine(0, Ramp(20, 10, 3));
  RecordingDC unselected;
  s.Draw(unselected);
  EXPECT_EQ(unselected.Count(ERecordedKind::kInvertRect), 0u);

  view.SetSelectedObject(static_cast<CChartStudy*>(&s));
  RecordingDC dc;
  s.Draw(dc);
  const auto marks = dc.Calls(ERecordedKind::kInvertRect);
  // Visible 0..19: from 1 in steps of (19 - 1) / 5 = 3.
  const int32_t expected[] = {4, 7, 10, 13, 16};
  ASSERT_EQ(marks.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    const CChartPoint p = At(expected[k], 10 + 3.0 * expected[k]);
    // A mark reaches three pixels to each side of its point, and the white fill is what the
    // inverting call is given.
    EXPECT_EQ(marks[k]->rect, (CChartRect{p.x - 3, p.y - 3, p.x + 3, p.y + 3})) << k;
    EXPECT_EQ(marks[k]->fill, ChartRgb(255, 255, 255));
  }

  // Points above the plot get no mark.
  s.SetLine(0, {10, 10, 10, 10, 500, 10, 10, 10, 10, 10, 10, 10});
  // The next step after 9 would be bar 11, the last visible one. Marks stop short of it, just as
  // bar 19 was left out above, hence four marks and not five.
  RecordingDC clipped;
  s.Draw(clipped);
  // Visible 0..11: from 1 in steps of 2, so 3, 5, 7, 9; 500 is at 4, never marked.
  EXPECT_EQ(clipped.Count(ERecordedKind::kInvertRect), 4u);
  // Moving 500 to bar 5 puts it on one of the marked bars 3, 5, 7 and 9, so one mark drops out and
  // three remain.
  s.SetLine(0, {10, 10, 10, 10, 10, 500, 10, 10, 10, 10, 10, 10});
  RecordingDC skipped;
  s.Draw(skipped);
  EXPECT_EQ(skipped.Count(ERecordedKind::kInvertRect), 3u);
}

TEST_F(StudyDraw, MovingAveragesMarkTheirFirstLineWithPoints) {
  Pane();
  DrawStudy& s = Add(5, 11, 502);
  s.SetLine(2, Ramp(20));
  view.SetSelectedObject(static_cast<CChartStudy*>(&s));
  RecordingDC dc;
  s.Draw(dc);
  const auto marks = dc.Calls(ERecordedKind::kInvertRect);
  ASSERT_EQ(marks.size(), 5u);
  // The marks are centred on their points, so adding 3 to the left and top edges gives back bar 4
  // and its value 18.
  EXPECT_EQ(marks[0]->rect.left + 3, At(4, 0).x);
  EXPECT_EQ(marks[0]->rect.top + 3, At(4, 18).y);

  // Any other type marks line 0 only.
  DrawStudy& other = Add(5, 11, 520);
  other.SetLine(2, Ramp(20));
  view.SetSelectedObject(static_cast<CChartStudy*>(&other));
  RecordingDC none;
  other.DrawSelectionHandles(none, 1);
  EXPECT_EQ(none.Count(ERecordedKind::kInvertRect), 0u);
}

// ---- legend ----

TEST_F(StudyDraw, LegendWritesTheValueWithSixPlacesAndFiveBlanksAfter) {
  Pane();
  // The places are significant digits, not decimals: 0.5 gets six after the point, while 1234567.8
  // has none left and rounds to 1234568. A positive value has a blank where the minus sign would
  // stand. With 2 bars of displacement the newest index 3 becomes 1, which is 22. A displacement
  // of 5 over two points has nothing that far back and shows the newest value instead.
  const struct {
    std::vector<double> values;
    int32_t displacement;
    double multiplier;
    const char* text;
  } cases[] = {
      {{1, 12.3456789}, 0, 1.0, "RSI   12.3457  "},
      {{-1234.5}, 0, 1.0, "RSI  -1234.50  "},
      {{0.5}, 0, 1.0, "RSI   0.500000  "},
      {{1234567.8}, 0, 1.0, "RSI   1234568  "},
      {{}, 0, 1.0, "RSI   0.000000  "},
      // A displaced line shows the value `displacement` points back.
      {{11, 22, 33, 44}, 2, 1.0, "RSI   22.0000  "},
      {{11, 22}, 5, 1.0, "RSI   22.0000  "},
      {{10}, 0, 1.5, "RSI   15.0000  "},
  };
  DrawStudy& s = Add(1);
  s.Style(0).color = 6;
  for (const auto& c : cases) {
    s.SetLine(0, c.values);
    s.SetDisplacementBars(c.displacement);
    s.SetMultiplierForTest(c.multiplier);
    RecordingDC dc;
    // DrawLegend takes x as the starting column and moves it on, so several legends can be written
    // in a row.
    int32_t x = 100;
    s.DrawLegend(dc, 0, false, x, 20);
    const auto texts = dc.Calls(ERecordedKind::kText);
    ASSERT_EQ(texts.size(), 2u) << c.text;
    EXPECT_EQ(texts[0]->text, c.text);
    EXPECT_EQ(texts[0]->textPoint, (CChartPoint{100, 20}));
    EXPECT_EQ(texts[0]->state.textColor, Palette(6));
    const int32_t width = static_cast<int32_t>(std::string(c.text).size()) * dc.charWidth;
    // x advances by the value's text only. The five blanks are written from the new x but not
    // counted, so the next text starts on top of them.
    EXPECT_EQ(x, 100 + width) << c.text;
    EXPECT_EQ(texts[1]->text, "     ");
    EXPECT_EQ(texts[1]->textPoint, (CChartPoint{100 + width, 20}));
  }
}

TEST_F(StudyDraw, LegendOfABarTakesThatBarsValueAndVolumeDistributionWritesNone) {
  Pane();
  DrawStudy& s = Add(1);
  // The three values sit on bars 10, 11 and 12, so bar 11 must give 2.5. Taking 11 as an index
  // into the points would find nothing.
  s.SetLine(0, {1.25, 2.5, 3.75}, 10);
  RecordingDC dc;
  int32_t x = 0;
  s.DrawLegend(dc, 11, true, x, 0);
  EXPECT_NE(dc.FindText("RSI   2.50000  "), nullptr);
  RecordingDC missing;
  x = 0;
  // A bar without a point is written as zero and not left out.
  s.DrawLegend(missing, 99, true, x, 0);
  EXPECT_NE(missing.FindText("RSI   0.000000  "), nullptr);

  DrawStudy& vd = Add(1, 11, kStudyTypeVolumeDistribute);
  vd.SetLine(0, {5});
  RecordingDC none;
  x = 7;
  vd.DrawLegend(none, 0, false, x, 0);
  // Neither a value nor the trailing blanks may be written, and x must stay put so that no gap
  // opens in the legend row.
  EXPECT_TRUE(none.calls.empty());
  EXPECT_EQ(x, 7);
}

// ---- live redraws ----

TEST_F(StudyDraw, LastSegmentsAreErasedInTheBackgroundColour) {
  Pane();
  DrawStudy& s = Add(5);
  // All five lines get the same values, so their newest pieces differ only by type: solid line,
  // histogram, dots, bars and hidden.
  for (int n = 0; n < 5; ++n) s.SetLine(n, {20, 30, 40});
  s.SetType(1, 6);
  s.SetType(2, 7);
  s.SetType(3, 8);
  s.SetType(4, 5);
  s.Style(0).width = 2;
  const ChartColor back = view.GetBackColor();
  RecordingDC dc;
  s.DrawLastSegments(dc);
  const int32_t yb = chart->ValueToY(0, 1);
  const CChartPoint p = At(2, 40);
  const auto lines = dc.Calls(ERecordedKind::kLine);
  // One line call is the solid line's last segment and the other is the histogram's newest stick.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->points, (std::vector<CChartPoint>{At(1, 30), p}));
  EXPECT_EQ(lines[0]->state.pen, (charttest::RecordedPen{back, 2, EChartPenStyle::kSolid}));
  EXPECT_EQ(lines[1]->points, (std::vector<CChartPoint>{p, {p.x, yb}}));
  const auto dots = dc.Calls(ERecordedKind::kEllipse);
  ASSERT_EQ(dots.size(), 1u);
  EXPECT_EQ(dots[0]->state.pen.color, back);
  const auto fills = dc.Calls(ERecordedKind::kFillRect);
  ASSERT_EQ(fills.size(), 1u);
  const int32_t w = chart->GetTickWidth();
  // The erased area goes one row above the bar's top and one column past its right edge, as the
  // outline is drawn on those edges.
  EXPECT_EQ(fills[0]->rect, (CChartRect{p.x - w, p.y - 1, p.x + w + 1, yb}));
  EXPECT_EQ(fills[0]->fill, back);
  // The hidden line drew nothing, so nothing of it is painted over.
  EXPECT_EQ(dc.calls.size(), 4u);
  EXPECT_EQ(dc.saveDepth, 0);

  // A bar below zero is erased from the base row down, one row further.
  s.SetLine(3, {20, -40});
  // The line now has two points, so the newest bar is bar 1 and no longer bar 2.
  RecordingDC below;
  s.DrawLastSegment(below, 3);
  const CChartPoint q = At(1, -40, 1);
  ASSERT_EQ(below.Count(ERecordedKind::kFillRect), 1u);
  EXPECT_EQ(below.Calls(ERecordedKind::kFillRect)[0]->rect, (CChartRect{q.x - w, yb, q.x + w + 1, q.y + 1}));
  // A line of one point has no segment to erase.
  s.SetLine(0, {20});
  RecordingDC single;
  s.DrawLastSegment(single, 0);
  EXPECT_TRUE(single.calls.empty());
}

// Live updates change the newest value when they arrive, ahead of the live
// paint: the paint erases the segment the picture shows, and draws the one
// the line holds now.
TEST_F(StudyDraw, TheLivePaintErasesTheNewestSegmentThePictureShows) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, {20, 30, 40});
  const ChartColor back = view.GetBackColor();
  // Returns the two ends of the erased segment, after checking that it was painted in the
  // background colour.
  const auto erased = [&] {
    RecordingDC dc;
    s.DrawLastSegment(dc, 0);
    const auto lines = dc.Calls(ERecordedKind::kLine);
    EXPECT_EQ(lines.size(), 1u);
    // ASSERT_EQ cannot be used in a lambda that returns a value. A wrong count therefore gives an
    // empty list, which keeps lines[0] from being read and fails the caller's comparison too.
    if (lines.size() != 1) return std::vector<CChartPoint>{};
    EXPECT_EQ(lines[0]->state.pen.color, back);
    return lines[0]->points;
  };
  // Two updates before one paint: the first one's keep holds. The second
  // revises the bar before as well, as some studies do.
  s.KeepShownNewest();
  // The first keep holds 30 and 40. If the second one replaced it, 50 would be erased, which was
  // never painted, and the segment to 40 would stay on the picture.
  s.Values(0).back().value = 50;
  s.KeepShownNewest();
  s.Values(0).back().value = 35;
  s.Values(0)[1].value = 33;
  // The keep covers both ends of the segment: the older end is erased at 30, although the line now
  // holds 33 there.
  EXPECT_EQ(erased(), (std::vector<CChartPoint>{At(1, 30), At(2, 40)}));
  RecordingDC drawn;
  // Drawing ignores the keep and uses the line's present values.
  ASSERT_TRUE(s.DrawLastPoint(drawn, 0));
  ASSERT_EQ(drawn.Count(ERecordedKind::kLine), 1u);
  EXPECT_EQ(drawn.Calls(ERecordedKind::kLine)[0]->points, (std::vector<CChartPoint>{At(1, 33), At(2, 35)}));
  // Once painted, the picture shows the line as it stands.
  s.ForgetShownNewest();
  // With the keep dropped, erasing falls back to the line's own two newest points.
  EXPECT_EQ(erased(), (std::vector<CChartPoint>{At(1, 33), At(2, 35)}));
  // A point that came after the keep (a new bar) was never shown: the kept
  // one belongs to another bar and is not used.
  s.KeepShownNewest();
  // The kept newest point is on bar 2 while the line now ends on bar 3, so the erased segment
  // comes from the line itself.
  s.SetLine(0, {20, 30, 35, 45});
  EXPECT_EQ(erased(), (std::vector<CChartPoint>{At(2, 35), At(3, 45)}));
}

TEST_F(StudyDraw, LastPointsStopAtTheFirstLineThatLeavesThePlot) {
  Pane();
  DrawStudy& s = Add(3);
  s.SetLine(0, {20, 30});
  s.SetLine(1, {20, 130});  // above the plot's top
  s.SetLine(2, {20, 40});
  RecordingDC dc;
  EXPECT_FALSE(s.DrawLastPoints(dc));
  const auto lines = dc.Calls(ERecordedKind::kLine);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->points, (std::vector<CChartPoint>{At(0, 20), At(1, 30)}));

  s.SetLine(1, {20, 50});
  RecordingDC all;
  EXPECT_TRUE(s.DrawLastPoints(all));
  EXPECT_EQ(all.Count(ERecordedKind::kLine), 3u);
}

TEST_F(StudyDraw, LastPointByLineType) {
  Pane();
  DrawStudy& s = Add(1);
  // `inPlace` is the expected result of DrawLastPoint, false when the newest piece leaves the
  // plot. A line is tested at both ends, so -5 at the older end is enough. Dots are tested at the
  // newest point, and bars are not tested at all.
  const struct {
    int type;
    std::vector<double> values;
    bool inPlace;
    ERecordedKind drawn;
  } cases[] = {
      {0, {20, 30}, true, ERecordedKind::kLine},
      {0, {-5, 30}, false, ERecordedKind::kLine},  // the older end below the plot
      {6, {20, 30}, true, ERecordedKind::kLine},
      {6, {20, 130}, false, ERecordedKind::kLine},
      {7, {20, 30}, true, ERecordedKind::kEllipse},
      {7, {20, -1}, false, ERecordedKind::kEllipse},
      {8, {20, 130}, true, ERecordedKind::kPolyline},  // bars are always drawn
      {0, {30}, true, ERecordedKind::kLine},           // one point: nothing to draw
  };
  for (const auto& c : cases) {
    s.SetLine(0, c.values);
    s.SetType(0, c.type);
    RecordingDC dc;
    EXPECT_EQ(s.DrawLastPoint(dc, 0), c.inPlace) << c.type;
    // A line of one point counts as in place yet draws nothing, so the result alone does not tell
    // whether something was drawn.
    const size_t expected = c.inPlace && c.values.size() > 1 ? 1u : 0u;
    EXPECT_EQ(dc.Count(c.drawn), expected) << c.type << " " << c.values.back();
  }
}

// ---- value range ----

TEST_F(StudyDraw, HistogramAndBarsKeepZeroInTheRangeAndHiddenLinesDoNotCount) {
  Pane();
  DrawStudy& s = Add(2);
  const struct {
    int type0, type1;
    double max, min;
  } cases[] = {
      {0, 0, 80, 20},  // plain lines: their own span
      {6, 0, 80, 0},   // a histogram of positive values reaches down to 0
      {8, 0, 80, 0},   // so do bars
      {5, 0, 80, 60},  // a hidden line adds nothing
      {0, 5, 40, 20},  //
      {5, 6, 80, 0},   // the histogram after a hidden line
  };
  for (const auto& c : cases) {
    s.SetLine(0, {20, 30, 40});
    s.SetLine(1, {60, 70, 80});
    s.SetType(0, c.type0);
    s.SetType(1, c.type1);
    // CalcMinMax only widens what is there. Without the reset, the 0 from the histogram row would
    // still be the minimum when the hidden-line row expects 60.
    for (int side = 0; side < 2; ++side) {
      chart->SetMaxValue(side, kChartMaxReset);
      chart->SetMinValue(side, kChartMinReset);
    }
    s.CalcMinMax();
    EXPECT_DOUBLE_EQ(chart->GetMaxValue(1), c.max) << c.type0 << "/" << c.type1;
    EXPECT_DOUBLE_EQ(chart->GetMinValue(1), c.min) << c.type0 << "/" << c.type1;
  }
}

TEST_F(StudyDraw, RangeTakesVisiblePointsTheMultiplierAndHorizontalLines) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, {1000, 20, 30, 40, -1000});
  // Leaves out the outer points 1000 and -1000, which would otherwise set both limits.
  view.SetVisibleRange(1, 3);
  s.SetMultiplierForTest(2.0);
  s.HorizonLines() = {CHorizonLine{90, 4, 1, 0}, CHorizonLine{5, 4, 1, 0}};
  for (int side = 0; side < 2; ++side) {
    chart->SetMaxValue(side, kChartMaxReset);
    chart->SetMinValue(side, kChartMinReset);
  }
  s.CalcMinMax();
  // The visible points times 2 span 40 to 80, and the horizontal lines widen that to 5 and 90. Had
  // they been multiplied too, the limits would be 10 and 180.
  EXPECT_DOUBLE_EQ(chart->GetMaxValue(1), 90);
  EXPECT_DOUBLE_EQ(chart->GetMinValue(1), 5);

  // Without a series nothing is taken.
  s.SetSeries(nullptr);
  chart->SetMaxValue(1, 1);
  chart->SetMinValue(1, 0);
  s.CalcMinMax();
  EXPECT_DOUBLE_EQ(chart->GetMaxValue(1), 1);
  EXPECT_DOUBLE_EQ(chart->GetMinValue(1), 0);
}

TEST_F(StudyDraw, StudyScaleSidesJoinOrKeepTheElementsScales) {
  const struct {
    const char* name;
    char kind;
    std::vector<int16_t> others;  // sides of the pane's other studies
    int16_t side;
    int16_t seriesSide;
    // When true, both scales end up with one common range. When false, only the study's own side
    // is widened.
    bool joined;
  } cases[] = {
      {"right study among left ones widens only the right", kPaneKindStudies, {10}, 11, 11, false},
      {"sole right study joins", kPaneKindStudies, {}, 11, 11, true},
      {"a both-sides study in the pane joins", kPaneKindStudies, {12}, 11, 11, true},
      {"price pane, same side as series and studies", ')', {}, 11, 11, true},
      {"price pane, series on the other side", ')', {}, 11, 10, false},
      {"price pane, series on both sides", ')', {10}, 11, 12, true},
  };
  for (const auto& c : cases) {
    // Studies left from the previous case would count as neighbours and could change whether the
    // scales join.
    view.GetPaneStudies(0).clear();
    view.SetSeriesScaleSide(0, c.seriesSide);
    Pane(c.kind);
    // These studies get no values, so only their presence and side can affect the outcome.
    for (int16_t other : c.others) Add(1, other);
    DrawStudy& s = Add(1, c.side);
    s.SetLine(0, {200, 300});
    chart->SetMaxValue(0, 50);
    chart->SetMinValue(0, -50);
    chart->SetMaxValue(1, 100);
    chart->SetMinValue(1, 0);
    s.CalcMinMax();
    // The left scale starts at -50..50, the right at 0..100, and the study adds 200..300. Joined,
    // both sides become -50..300. Otherwise the right becomes 0..300 and the left keeps its range.
    if (c.joined) {
      for (int side = 0; side < 2; ++side) {
        EXPECT_DOUBLE_EQ(chart->GetMaxValue(side), 300) << c.name;
        EXPECT_DOUBLE_EQ(chart->GetMinValue(side), -50) << c.name;
      }
    } else {
      EXPECT_DOUBLE_EQ(chart->GetMaxValue(1), 300) << c.name;
      EXPECT_DOUBLE_EQ(chart->GetMinValue(1), 0) << c.name;
      EXPECT_DOUBLE_EQ(chart->GetMaxValue(0), 50) << c.name;
      EXPECT_DOUBLE_EQ(chart->GetMinValue(0), -50) << c.name;
    }
  }
}

// ---- hit tests ----

TEST_F(StudyDraw, DotsHitWithinTwoPixels) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, {20, 30, 40});
  s.SetType(0, 7);
  const CChartPoint c = At(1, 30);
  // The reach is not a square: {2, 1} misses, although neither offset is over two pixels.
  const struct {
    int dx, dy;
    bool hit;
  } cases[] = {{0, 0, true}, {2, 0, true}, {0, -2, true}, {1, 1, true}, {3, 0, false}, {0, 3, false}, {2, 1, false}};
  for (const auto& k : cases) {
    CStudy* out = nullptr;
    EXPECT_EQ(s.HitTest({c.x + k.dx, c.y + k.dy}, 1, out), k.hit ? 15 : 0) << k.dx << "," << k.dy;
    // The study is handed out on a hit only; after a miss the caller's pointer is still null.
    EXPECT_EQ(out, k.hit ? &s : nullptr);
  }
  // The neighbouring dots count too.
  CStudy* out = nullptr;
  // The point is on the dot of bar 2 while the bar passed in is still 1, so the test has to look
  // beyond the given bar.
  const CChartPoint n = At(2, 40);
  EXPECT_EQ(s.HitTest(n, 1, out), 15);
}

TEST_F(StudyDraw, LinesHistogramsAndBarsAreHitOnWhatTheyDraw) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, {20, 40, 60, 80});
  const CChartPoint a = At(1, 40);
  const CChartPoint b = At(2, 60);
  // Halfway between the points of bars 1 and 2, which is on the drawn segment at value 50.
  const CChartPoint mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  // `mid` is tried with bar 1 and with bar 2, so the segments on both sides of the given bar must
  // be tested. A bar's right edge still counts as a hit; one pixel further, or one row above its
  // top, does not.
  const struct {
    int type;
    CChartPoint point;
    int32_t bar;
    bool hit;
  } cases[] = {
      {0, mid, 1, true},
      {0, {mid.x, mid.y - 20}, 1, false},
      {5, mid, 2, true},  // a hidden line can still be picked
      {6, {a.x, (a.y + chart->ValueToY(0, 1)) / 2}, 1, true},
      {6, {a.x + 1, a.y - 10}, 1, false},  // above the stick's top
      {8, {a.x + chart->GetTickWidth(), a.y + 5}, 1, true},
      {8, {a.x + chart->GetTickWidth() + 1, a.y + 5}, 1, false},
      {8, {a.x, a.y - 1}, 1, false},
      {0, mid, 7, false},  // no point at that bar
  };
  for (const auto& c : cases) {
    s.SetType(0, c.type);
    CStudy* out = nullptr;
    EXPECT_EQ(s.HitTest(c.point, c.bar, out), c.hit ? 15 : 0) << c.type << " @" << c.point.x << "," << c.point.y;
    // The two-argument form is called through the base class and must agree with the form that
    // reports the study.
    EXPECT_EQ(static_cast<CChartStudy&>(s).HitTest(c.point, c.bar), c.hit);
  }
}

TEST_F(StudyDraw, LineOfOneVisiblePointIsNotHit) {
  Pane();
  DrawStudy& s = Add(1);
  s.SetLine(0, {20, 40, 60, 80});
  view.SetVisibleRange(2, 2);
  CStudy* out = nullptr;
  // The mouse is exactly on the point, but a single visible point draws nothing, so there is
  // nothing to pick.
  EXPECT_EQ(s.HitTest(At(2, 60), 2, out), 0);
  EXPECT_EQ(out, nullptr);
}

}  // namespace CV_TEST_NS
