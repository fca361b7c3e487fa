#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_element.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"
#include "chart_test_util.h"
#include "elem_fixture.h"
#include "panes_test_util.h"
#include "platform/format.h"
#include "recording_dc.h"
#include "settings/app_settings.h"
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"

namespace CV_TEST_NS {

using charttest::RecordedCall;
using charttest::RecordingDC;
using elemtest::RangeChart;

// Restores the chart switches a test changes in the shared settings.
struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

// A view of 600 x 400 measured through the recording surface (6 pixels a
// character, text 15 high), with a daily series in slot 0.
struct DrawFixture : ::testing::Test {
  panestest::RecordingSource source;  // outlives the view, which calls it as it goes
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  RecordingDC dc;
  SettingsGuard guard;
  int redraws = 0;
  const CChartRect client{0, 0, 600, 400};

  void SetUp() override {
    hosts.Attach(view);
    hosts.redraw = [this](int) { ++redraws; };
    view.SetDataSource(&source);
    view.UpdateChartFont(dc);
  }

  void AddSeries(int bars, double base = 100) {
    view.SetSeries(0, charttest::RisingDailySeries(bars, base));
    view.AddSeriesToTimeAxis(0);
  }

  // An element for the pane whose data span lo..hi on both sides.
  RangeChart& MakeChart(int pane, char kind, double lo = 90, double hi = 140) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<RangeChart>(&view, series, &view.GetPaneStudies(pane));
    element->SetPaneIndex(pane);
    for (int s = 0; s < 2; ++s) {
      element->hasRange[s] = true;
      element->lo[s] = lo;
      element->hi[s] = hi;
    }
    RangeChart& raw = *element;
    view.SetPaneChart(pane, std::move(element));
    view.AddPaneSeries(pane, 0);
    return raw;
  }

  const RecordedCall* TextStartingWith(const RecordingDC& d, const std::string& prefix) const {
    for (const RecordedCall& c : d.calls)
      if (c.kind == charttest::ERecordedKind::kText && c.text.rfind(prefix, 0) == 0) return &c;
    return nullptr;
  }
};

TEST_F(DrawFixture, FontMeasureSetsTextHeightAndAxisWidths) {
  // "0000000" is 7 x 6 pixels wide in the recorder, 15 high.
  EXPECT_EQ(view.GetTextHeight(), 15);
  EXPECT_EQ(view.GetAxisWidth(0), 47);
  EXPECT_EQ(view.GetAxisWidth(1), 47);
}

TEST_F(DrawFixture, SinglePaneTakesAllHeightAndLeavesFiveMorePixelsForTheTimeStrip) {
  AddSeries(30);
  MakeChart(0, ',');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  // Title strip 15, time strip 15 and 5 more for a lone pane.
  EXPECT_EQ(view.GetChartArea(), (CChartRect{0, 15, 600, 400}));
  EXPECT_EQ(view.GetPaneRect(0), (CChartRect{0, 15, 600, 380}));
  EXPECT_EQ(view.GetTimeAxisRect().top, 380);
  EXPECT_EQ(view.GetTimeAxisRect().bottom, 398);
  EXPECT_FLOAT_EQ(view.GetPaneHeightRatio(0), 365.0F / 385.0F);

  // The same view with three panes: the strip starts 5 pixels lower.
  MakeChart(1, '3');
  MakeChart(2, '(');
  view.RequestRelayout();
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(view.GetTimeAxisRect().top, 385);
}

TEST_F(DrawFixture, ThreePanesShareThreeOneOneWithAGapAfterPaneZero) {
  AddSeries(30);
  MakeChart(0, ',');
  MakeChart(2, '3');  // pane 1 stays without element
  MakeChart(4, '(');
  const CChartRect kept{1, 2, 3, 4};
  view.SetPaneRect(1, kept);
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  // The strip ends at 400 - 15 = 385: shares of 385 x 3/5, 4/5, 5/5.
  EXPECT_EQ(view.GetPaneRect(0), (CChartRect{0, 15, 600, 231}));
  EXPECT_EQ(view.GetPaneRect(2), (CChartRect{0, 236, 600, 308}));
  EXPECT_EQ(view.GetPaneRect(4), (CChartRect{0, 308, 600, 385}));
  EXPECT_EQ(view.GetPaneRect(1), kept);  // a pane without element keeps its rectangle
  EXPECT_EQ(view.GetTimeAxisRect().top, 385);

  // Borders for the mouse: plot right and lower border, pane 0 five lower.
  const int32_t plotRight = view.GetPaneChart(0)->GetPlotRect().right;
  EXPECT_EQ(plotRight, 600 - 47);
  EXPECT_EQ(view.GetPaneBorder(0), (std::pair<int32_t, int32_t>{plotRight, 236}));
  EXPECT_EQ(view.GetPaneBorder(2), (std::pair<int32_t, int32_t>{plotRight, 308}));
  EXPECT_EQ(view.GetPaneBorder(1), (std::pair<int32_t, int32_t>{0, 0}));

  // A held layout (after a border drag) is kept until a relayout is asked.
  view.SetPaneRect(0, {0, 15, 600, 100});
  view.SetLayoutHeld(true);
  view.Drawing().DrawChart(dc, client, 1);
  EXPECT_EQ(view.GetPaneRect(0).bottom, 100);
  view.RequestRelayout();
  view.Drawing().DrawChart(dc, client, 1);
  EXPECT_EQ(view.GetPaneRect(0).bottom, 231);
}

TEST_F(DrawFixture, DoubleSpacingEndsThePanesTwoTextHeightsAboveTheBottom) {
  AppSettings().m_bChartDoubleSpacing = 1;
  AddSeries(30);
  MakeChart(0, ',');
  MakeChart(1, '3');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(view.GetPaneRect(1).bottom, 400 - 2 * 15);
  EXPECT_EQ(view.GetTimeAxisRect().top, 370);
}

TEST_F(DrawFixture, TheFirstPictureAndAResizedOneWriteTheTimeLabelsInTheirOwnStrip) {
  view.SetBarPeriod(CBarPeriod(kPeriodDaily));
  AddSeries(90);
  MakeChart(0, ',');
  MakeChart(1, '3');
  view.SetVisibleRange(0, 89);
  view.Scroller().SetBarsOnScreen(kChartAllBars);
  // A fresh view, then two other sizes: each picture's labels sit on the
  // text line of that picture's strip.
  for (const CChartRect& size : {client, CChartRect{0, 0, 500, 300}, CChartRect{0, 0, 800, 520}}) {
    dc.calls.clear();
    ASSERT_TRUE(view.Drawing().DrawChart(dc, size, 1));
    const CChartRect strip = view.GetTimeAxisRect();
    EXPECT_EQ(strip.bottom, size.bottom - 2);
    const int32_t line = strip.bottom - view.GetTextHeight();
    ASSERT_GE(view.GetAxisEntryCount(), 3);
    for (int i = 0; i < view.GetAxisEntryCount(); ++i) {
      std::string month, year;
      view.GetAxisLabelText(i, month, year);
      ASSERT_FALSE(month.empty());
      const RecordedCall* label = nullptr;
      for (const RecordedCall& c : dc.calls)
        if (c.kind == charttest::ERecordedKind::kText && c.text.rfind(month, 0) == 0 && c.textPoint.y == line)
          label = &c;
      ASSERT_NE(label, nullptr) << "entry " << i << " (" << month << ") at " << size.right << "x" << size.bottom;
      EXPECT_GE(label->textPoint.x, strip.left);
      EXPECT_LT(label->textPoint.x, strip.right);
    }
  }
}

TEST_F(DrawFixture, NothingToDrawWithoutDataOrRoom) {
  MakeChart(0, ',');
  // No time axis yet: no panes; a load running shows that it waits, a
  // page gadget that it has nothing.
  EXPECT_FALSE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(dc.FindText("No Data"), nullptr);
  EXPECT_EQ(dc.FindText("Waiting for Data..."), nullptr);
  view.Loading().receivingDisplay = 1;
  EXPECT_FALSE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_NE(dc.FindText("Waiting for Data..."), nullptr);
  dc.Clear();
  view.Loading().receivingDisplay = 0;
  view.m_hostedInGadget = 1;
  EXPECT_FALSE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_NE(dc.FindText("No Data"), nullptr);
  view.m_hostedInGadget = 0;
  dc.Clear();
  AddSeries(5);
  EXPECT_FALSE(view.Drawing().DrawChart(dc, {0, 0, 0, 0}, 1));
  EXPECT_TRUE(dc.calls.empty());
}

TEST(DrawTexts, ChangeAndPercentTexts) {
  CPriceBar before(CTimeKey(2023, 3, 1, 0, 0, 0), 10, 10, 10, 10, 0, 0, 0, 0, 0);
  CPriceBar zero(CTimeKey(2023, 3, 1, 0, 0, 0), 0, 0, 0, 0, 0, 0, 0, 0, 0);
  struct Case {
    double change;
    const char* text;
  };
  const Case cases[] = {
      {0.5, "  +0.5"}, {0, "  0"}, {-0.25, "  -0.25"}, {3, "  +3"}, {0.0000001, "  0"}, {-1234.5678, "  -1234.5678"},
  };
  for (const Case& c : cases) EXPECT_EQ(CChartDrawing::FormatChangeText(c.change, 0, nullptr), c.text) << c.change;
  EXPECT_EQ(CChartDrawing::FormatChangePercent(0.5, &before), "  +5.00%");
  EXPECT_EQ(CChartDrawing::FormatChangePercent(-1, &before), "  -10.00%");
  EXPECT_EQ(CChartDrawing::FormatChangePercent(0.5, nullptr), "  0");
  // A previous close of 0 has no ratio (no "inf" in the legend).
  EXPECT_EQ(CChartDrawing::FormatChangePercent(0.5, &zero), "  0");
}

TEST_F(DrawFixture, LegendOfASeriesWithOneBarShowsTheCloseAsTheChange) {
  AddSeries(1, 12.5);
  MakeChart(0, ',');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  const RecordedCall* ohlc = TextStartingWith(dc, "O ");
  ASSERT_NE(ohlc, nullptr);
  EXPECT_EQ(ohlc->text, "O 12.0000 H 13.5000 L 11.5000 C 12.5000");
  // Volume and turnover of the lone series, the close as change, no ratio.
  const RecordedCall* rest = TextStartingWith(dc, " V ");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->text, " V 1,000 T 0  +12.5  0" + std::string(15, ' '));
  // Drawn opaque and clipped to the series' slot.
  ASSERT_TRUE(rest->state.clip.has_value());
  EXPECT_FALSE(rest->state.transparentText);
  EXPECT_EQ(rest->state.clip->right, 600 - 47);
}

TEST_F(DrawFixture, LegendChangeAgainstThePreviousBarAndTheArrow) {
  AddSeries(3, 10);  // closes 10, 11, 12
  MakeChart(0, ',');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  const RecordedCall* rest = TextStartingWith(dc, " V ");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(rest->text, " V 3,000 T 0  +1  +9.09%" + std::string(15, ' '));
  // The first legend close is above the "none" value: the arrow points up.
  EXPECT_EQ(view.GetLegendDirection(), 1);
  EXPECT_EQ(dc.Count(charttest::ERecordedKind::kPolygon), 1U);
}

TEST_F(DrawFixture, FontStepsStopAt23And5) {
  view.Drawing().SetFontSize(21);
  view.IncreaseFont();
  EXPECT_EQ(view.GetFontSize(), 23);
  EXPECT_EQ(view.GetDrawFont().height, 23);
  const int before = redraws;
  view.IncreaseFont();
  EXPECT_EQ(view.GetFontSize(), 23);
  EXPECT_EQ(redraws, before);  // nothing changed, nothing repainted

  view.Drawing().SetFontSize(7);
  view.DecreaseFont();
  EXPECT_EQ(view.GetFontSize(), 5);
  view.DecreaseFont();
  EXPECT_EQ(view.GetFontSize(), 5);
  // Odd sizes never step past the limits either.
  view.Drawing().SetFontSize(22);
  view.IncreaseFont();
  EXPECT_EQ(view.GetFontSize(), 23);
  view.Drawing().SetFontSize(6);
  view.DecreaseFont();
  EXPECT_EQ(view.GetFontSize(), 5);
  // The next measure follows the new size.
  view.UpdateChartFont(dc);
  EXPECT_EQ(view.GetTextHeight(), 5);
}

TEST_F(DrawFixture, NewestPriceLineStaysInsideTheScaleAndReplacesTheOldOne) {
  AppSettings().m_bDrawNewPriceLine = 1;
  AppSettings().m_bDrawNewPriceLabel = 1;
  AddSeries(30);  // newest close 129
  RangeChart& chart = MakeChart(0, ',', 90, 140);
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  const CChartRect plot = chart.GetPlotRect();
  int32_t y = 0;
  ASSERT_TRUE(view.ValueToY(0, 129, y));
  ASSERT_GT(y, plot.top);
  ASSERT_LT(y, plot.bottom);

  RecordingDC overlay;
  view.Drawing().DrawOverlay(overlay);
  auto dotted = [](const RecordingDC& d) {
    std::vector<charttest::RecordedSegment> out;
    for (const auto& s : d.HorizontalSegments())
      if (s.pen.style == EChartPenStyle::kDot) out.push_back(s);
    return out;
  };
  ASSERT_EQ(dotted(overlay).size(), 1U);
  EXPECT_EQ(dotted(overlay)[0].a.y, y);
  EXPECT_EQ(dotted(overlay)[0].pen.color, ChartRgb(255, 0, 0));
  ASSERT_NE(overlay.FindText("129.0000"), nullptr);
  EXPECT_EQ(overlay.FindText("129.0000")->textPoint.y, y - 8);
  EXPECT_DOUBLE_EQ(view.GetLastPriceDrawn(), 129);
  // Nothing of it went into the static picture: it is the same with the
  // switches off.
  AppSettings().m_bDrawNewPriceLine = 0;
  AppSettings().m_bDrawNewPriceLabel = 0;
  RecordingDC plain;
  view.Drawing().DrawChart(plain, client, 1);
  EXPECT_EQ(dc.calls.size(), plain.calls.size());
  EXPECT_EQ(dotted(dc).size(), dotted(plain).size());
  AppSettings().m_bDrawNewPriceLine = 1;
  AppSettings().m_bDrawNewPriceLabel = 1;

  // A new close inside the scale: one line, at the new place only.
  CPriceBar* last = view.GetSeries(0)->PeekBar(29);
  last->SetClose(100);
  overlay.Clear();
  view.DrawLastPriceLine(overlay, 1);
  int32_t y2 = 0;
  ASSERT_TRUE(view.ValueToY(0, 100, y2));
  ASSERT_EQ(dotted(overlay).size(), 1U);
  EXPECT_EQ(dotted(overlay)[0].a.y, y2);

  // Outside the scale: no line and no label, and the old one is gone.
  last->SetClose(1000);
  overlay.Clear();
  view.DrawLastPriceLine(overlay, 1);
  EXPECT_TRUE(dotted(overlay).empty());
  EXPECT_FALSE(view.GetPriceLineOverlay().line);
  EXPECT_FALSE(view.GetPriceLineOverlay().label);

  // Logged out: nothing either.
  last->SetClose(100);
  source.loggedIn = false;
  view.DrawLastPriceLine(overlay, 1);
  EXPECT_FALSE(view.GetPriceLineOverlay().line);
}

TEST_F(DrawFixture, MarksAreDrawnAtTheirBarAndSkippedWithoutOne) {
  AddSeries(30);
  MakeChart(0, ',');
  CCorvantiViewChart::CChartMark up;
  up.kind = 1;
  up.bar = 4;
  up.value = 110;
  up.fill = ChartRgb(0, 128, 0);
  up.border = ChartRgb(0, 0, 0);
  CCorvantiViewChart::CChartMark lost = up;
  lost.bar = -1;
  view.GetMarks() = {lost, up};
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));

  std::vector<const RecordedCall*> marks;
  for (const RecordedCall* c : dc.Calls(charttest::ERecordedKind::kPolygon))
    if (c->points.size() == 7) marks.push_back(c);
  ASSERT_EQ(marks.size(), 1U);  // the mark at bar -1 is not drawn
  int32_t x = 0;
  int32_t y = 0;
  view.BarToX(0, 4, x);
  ASSERT_TRUE(view.ValueToY(0, 110, y));
  const std::vector<CChartPoint> expected = {{x, y},          {x - 6, y + 6}, {x - 2, y + 6}, {x - 2, y + 13},
                                             {x + 2, y + 13}, {x + 2, y + 6}, {x + 6, y + 6}};
  EXPECT_EQ(marks[0]->points, expected);
  EXPECT_EQ(marks[0]->state.brush, ChartRgb(0, 128, 0));
  EXPECT_EQ(marks[0]->state.pen.color, ChartRgb(0, 0, 0));
  // Kept off the axes.
  ASSERT_TRUE(marks[0]->state.clip.has_value());
  EXPECT_EQ(marks[0]->state.clip->right, 600 - 48);
  EXPECT_EQ(view.GetMarks()[1].point, (CChartPoint{x, y}));

  // A down mark is the mirror image.
  CCorvantiViewChart::CChartMark down = up;
  down.kind = 2;
  down.point = {100, 100};
  const auto poly = CChartDrawing::MarkPolygon(down);
  EXPECT_EQ(poly[3], (CChartPoint{98, 87}));
}

TEST_F(DrawFixture, TitleStripNeedsASeries) {
  EXPECT_FALSE(view.DrawTitleStrip(dc));
  EXPECT_TRUE(dc.calls.empty());

  view.SetSeriesSymbol(0, "hsi ");
  view.SetSeriesName(0, 1, "Index");
  view.SetBidAskText("101", "102");
  AddSeries(3);
  MakeChart(0, ',');
  view.Drawing().DrawChart(dc, client, 1);
  const RecordedCall* title = TextStartingWith(dc, "Index(HSI)");
  ASSERT_NE(title, nullptr);
  // Right-hand scale: the title starts at the left edge.
  EXPECT_EQ(title->textPoint, (CChartPoint{1, 1}));
  EXPECT_NE(dc.FindText(" B:101"), nullptr);
  EXPECT_NE(dc.FindText(" A:102"), nullptr);
  // The same text as the title others ask for.
  EXPECT_EQ(title->text, view.GetTitleText());
  EXPECT_EQ(view.GetNameAndSymbol(), "Index(HSI)");
  EXPECT_EQ(view.GetTitleText(), "Index(HSI)" + view.GetDateAndPeriodText());
}

TEST_F(DrawFixture, ValueCursorIsOverlayDataKeptLeftOfTheScale) {
  AddSeries(30);
  MakeChart(0, ',');
  view.GetValueCursor().on = true;
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  int32_t x = 590;  // over the right scale
  int32_t y = 100;
  ASSERT_TRUE(view.DrawValueCursor(x, y, 0, dc));
  EXPECT_LT(x, 600 - 47);
  const auto& overlay = view.GetCursorOverlay();
  EXPECT_TRUE(overlay.visible);
  EXPECT_EQ(overlay.x, x);
  double value = 0;
  ASSERT_TRUE(view.YToValue(100, 0, value));
  EXPECT_EQ(overlay.valueText.substr(0, overlay.valueText.find(' ')), FormatC("%.4f", value));
  // Outside the drawing rectangle nothing is shown.
  int32_t ox = 700;
  int32_t oy = 10;
  EXPECT_FALSE(view.DrawValueCursor(ox, oy, 0, dc));

  // The window's overlay: a cross-hair across the rectangle and the read-out.
  RecordingDC paint;
  view.Drawing().DrawOverlay(paint);
  bool horizontal = false;
  bool vertical = false;
  for (const auto& s : paint.Segments()) {
    horizontal |= s.a.y == y && s.b.y == y && s.a.x == 0 && s.b.x == 600;
    vertical |= s.a.x == x && s.b.x == x && s.a.y == 0 && s.b.y == 400;
  }
  EXPECT_TRUE(horizontal);
  EXPECT_TRUE(vertical);
  EXPECT_NE(TextStartingWith(paint, "O "), nullptr);
}

TEST_F(DrawFixture, LiveBarRepaintsOnlyTheNewestBarAndTheLegend) {
  AddSeries(30);
  RangeChart& chart = MakeChart(0, ',');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  dc.Clear();
  std::vector<CChartRect> regions;
  ASSERT_TRUE(view.PaintLiveBar(dc, 29, 0, CCorvantiViewChart::kLiveHigh, false, regions));
  ASSERT_EQ(regions.size(), 2U);
  // The legend line and the strip from the bar before the newest.
  EXPECT_EQ(regions[0], (CChartRect{0, 15, 600, 15 + 1 + 15}));
  int32_t x28 = 0;
  view.BarToX(0, 28, x28);
  EXPECT_EQ(regions[1].left, x28);
  EXPECT_GT(regions[1].left, chart.GetPlotRect().left + 100);
  // High changed: red; open unchanged: the legend colour; close always red.
  const RecordedCall* high = TextStartingWith(dc, " H ");
  const RecordedCall* open = TextStartingWith(dc, "O ");
  const RecordedCall* close = TextStartingWith(dc, " C ");
  ASSERT_TRUE(high && open && close);
  EXPECT_EQ(high->state.textColor, ChartRgb(255, 0, 0));
  EXPECT_EQ(close->state.textColor, ChartRgb(255, 0, 0));
  EXPECT_EQ(open->state.textColor, view.GetLegendColor(0));

  // A new bar needs the full repaint.
  const int before = redraws;
  EXPECT_FALSE(view.PaintLiveBar(dc, 29, 0, 0, true, regions));
  EXPECT_TRUE(regions.empty());
  EXPECT_EQ(redraws, before + 1);
}

TEST_F(DrawFixture, UpdatingStoppedIsWrittenRightAlignedInPaneZero) {
  AddSeries(30);
  MakeChart(0, ',');
  view.Settings().autoUpdate = 0;
  view.Drawing().DrawChart(dc, client, 1);
  const RecordedCall* text = dc.FindText("Updating Stopped");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->textPoint, (CChartPoint{600 - 47 - 16 * 6, 15 + 15}));
}

// The real price elements: a candle pane over a line pane, 20,000 bars in
// 600 pixels.
TEST_F(DrawFixture, RealElementsPaintEveryPaneInBatchesAndScaleToTheirData) {
  AddSeries(20000, 100);
  CPriceSeries* series[3] = {view.GetSeries(0), nullptr, nullptr};
  const int kinds[2] = {44, 41};
  for (int pane = 0; pane < 2; ++pane) {
    view.SetPaneKind(pane, static_cast<char>(kinds[pane]));
    view.AddPaneSeries(pane, 0);
    auto element = MakePaneElement(&view, kinds[pane], series, &view.GetPaneStudies(pane));
    ASSERT_NE(element, nullptr);
    element->SetPaneIndex(pane);
    view.SetPaneChart(pane, std::move(element));
  }
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  // Each pane scaled to the visible data: lows of the first bar to highs of
  // the newest.
  for (int pane = 0; pane < 2; ++pane) {
    CChart* chart = view.GetPaneChart(pane);
    const int side = 1;  // series 0 sits on the right
    EXPECT_LE(chart->GetMinValue(side), 99.0) << pane;
    EXPECT_GE(chart->GetMaxValue(side), 100.0 + 19999) << pane;
    int32_t y = 0;
    ASSERT_TRUE(view.ValueToY(pane, 100.0 + 10000, y)) << pane;
    EXPECT_GT(y, view.GetPaneRect(pane).top) << pane;
    EXPECT_LT(y, view.GetPaneRect(pane).bottom) << pane;
  }
  // A redraw costs in proportion to the width: far fewer drawing calls
  // than bars.
  size_t drawing = 0;
  for (const RecordedCall& c : dc.calls)
    if (c.kind != charttest::ERecordedKind::kText) ++drawing;
  EXPECT_LT(drawing, 2000U);
  // Both legends written, the candle pane's under the title strip.
  size_t legends = 0;
  for (const RecordedCall& c : dc.calls)
    if (c.kind == charttest::ERecordedKind::kText && c.text.rfind("O ", 0) == 0) ++legends;
  EXPECT_EQ(legends, 2U);
}

TEST_F(DrawFixture, HighLowLabelsSitAboveTheHighAndBelowTheLow) {
  AppSettings().m_bDrawMaxMinPriceLabel = 1;
  AddSeries(30);  // highs 101..130, lows 99..128
  // A second bar with the same high as the newest: the earlier one wins.
  view.GetSeries(0)->PeekBar(20)->SetHigh(130);
  RangeChart& chart = MakeChart(0, ',', 90, 140);
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  const RecordedCall* high = dc.FindText("130.0000");
  const RecordedCall* low = dc.FindText("99.0000");
  ASSERT_TRUE(high && low);
  const int32_t highY = chart.ValueToY(130, 1);
  EXPECT_EQ(high->textPoint, (CChartPoint{chart.BarToX(20) - 8 * 6 / 2, highY - 1 - 15}));
  // Centring the low's text would start left of 0: it starts at the bar.
  ASSERT_LT(chart.BarToX(0) - 7 * 6 / 2, 0);
  EXPECT_EQ(low->textPoint, (CChartPoint{chart.BarToX(0), chart.ValueToY(99, 1)}));
  EXPECT_EQ(high->state.textColor, ChartRgb(255, 0, 0));

  // Not for a pane without a price kind.
  view.SetPaneKind(0, kPaneKindStudies);
  RecordingDC other;
  view.Drawing().DrawChart(other, client, 1);
  EXPECT_EQ(other.FindText("130.0000"), nullptr);
}

TEST_F(DrawFixture, RestartLoadingDropsTheLiveBarAndRequestsEverySymbolAgain) {
  AddSeries(10);
  view.Settings().autoUpdate = 1;  // the live bar is fetched anew only with updating on
  view.GetSeries(0)->PeekBar(9)->SetLiveState(1);
  view.SetSeriesSymbol(0, "HSI");
  view.SetSeriesSymbol(2, "HHI");  // no series yet
  source.log.clear();
  view.RestartLoading();
  EXPECT_EQ(source.log,
            (std::vector<std::string>{"live 0 HSI", "recorder 0/0", "recorder 0/1", "recorder 2/0", "recorder 2/1"}));
  // Without a window nothing drains the load queue: both slots wait in it.
  EXPECT_EQ(view.GetLoadQueue(), (std::vector<uint16_t>{0, 2}));
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 9);
  EXPECT_EQ(view.GetTimeAxis().size(), 9U);
  EXPECT_EQ(view.GetPositionMap().size(), 9U);

  // With the cache on everything is cleared and asked for again.
  view.RemoveQueuedSeries(0);
  view.RemoveQueuedSeries(2);
  source.log.clear();
  source.cacheEnabled = true;
  view.RestartLoading();
  EXPECT_TRUE(view.GetTimeAxis().empty());
  EXPECT_EQ(view.GetSeries(0), nullptr);
  EXPECT_EQ(std::count(source.log.begin(), source.log.end(), "remove"), 1);
  EXPECT_EQ(view.GetLoadQueue(), (std::vector<uint16_t>{0, 2}));
}

TEST_F(DrawFixture, RemovingASeriesStudiesEmptiesAStudyPane) {
  AddSeries(10);
  view.SetPaneKind(1, kPaneKindStudies);
  view.GetPaneStudies(1).push_back(std::make_unique<CChartStudy>(nullptr, view.GetSeries(0), 0));
  view.GetPaneStudies(0).push_back(std::make_unique<CChartStudy>(nullptr, view.GetSeries(0), 1));
  view.SetSelectedObject(view.GetPaneStudies(1)[0].get());
  view.RemoveSeriesStudies(0);
  EXPECT_TRUE(view.GetPaneStudies(1).empty());
  EXPECT_EQ(view.GetPaneKind(1), kPaneKindEmpty);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  EXPECT_EQ(view.GetPaneStudies(0).size(), 1U);  // a study of series 1 stays
}

TEST_F(DrawFixture, SpreadWaitingPictureWhileTheFormulaRuns) {
  AddSeries(12);
  hosts.hasSpreadFormula = [] { return true; };
  bool ready = false;
  int status = 0;
  testsupport::ChartSpreadViewFake spreadView(view);
  testsupport::ChartDrawHostFake drawHost(view);
  spreadView.spreadResultReady = [&] { return ready; };
  drawHost.setStatusTextById = [&](int id) { status = id; };
  MakeChart(0, ',');
  EXPECT_FALSE(view.Drawing().DrawChart(dc, client, 1));
  const RecordedCall* count = dc.FindText("FS-> data0 count = 12");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->textPoint, (CChartPoint{10, 10}));
  const RecordedCall* waiting = dc.FindText("Waiting for Data...");
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->textPoint, (CChartPoint{300, 133}));
  EXPECT_EQ(waiting->state.font.height, 50);
  EXPECT_EQ(status, 10309);
  // Ready: the chart.
  ready = true;
  dc.Clear();
  EXPECT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(dc.FindText("Waiting for Data..."), nullptr);
}

TEST_F(DrawFixture, ScrollBarShowsOnlyWhenPartOfTheBarsIsVisible) {
  AddSeries(100);
  MakeChart(0, ',');
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_FALSE(view.GetScrollState().visible);  // every bar on screen

  // Twenty bars from position 50, with two empty slots on the right.
  view.SetRightMargin(2);
  view.Scroller().SetBarsOnScreen(22);
  view.SetVisibleRange(50, 69);
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(view.GetFirstVisibleBar(), 50);
  EXPECT_EQ(view.GetLastVisibleBar(), 69);
  EXPECT_TRUE(view.GetScrollState().visible);
  EXPECT_EQ(view.GetScrollState().max, 100 + 2 - 22 - 1);
  EXPECT_EQ(view.GetScrollState().pos, 50);

  // The no-scroll flag and the frame's switch hide it; a view mode clears
  // the flag and sets the bars on screen.
  view.Interaction().noScroll = 1;
  view.Drawing().DrawChart(dc, client, 1);
  EXPECT_FALSE(view.GetScrollState().visible);
  view.SetViewModeDefault(40);
  EXPECT_FALSE(view.Interaction().noScroll != 0);
  EXPECT_EQ(view.GetBarsOnScreen(), 40);
  view.SetViewModeFull();
  EXPECT_EQ(view.GetBarsOnScreen(), kChartAllBars);
  testsupport::ChartDrawHostFake hooks(view);
  hooks.hideScrollBars = [] { return true; };
  view.Scroller().SetBarsOnScreen(22);
  view.SetVisibleRange(50, 69);
  view.Drawing().DrawChart(dc, client, 1);
  EXPECT_FALSE(view.GetScrollState().visible);
}

}  // namespace CV_TEST_NS
