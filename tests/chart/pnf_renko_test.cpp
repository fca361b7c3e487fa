#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_format.h"
#include "chart/chart_pnf.h"
#include "chart/chart_region.h"
#include "price_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordingDC;
using pricetest::Bars;
using pricetest::Closes;
using pricetest::kDown0;
using pricetest::kUp0;
using pricetest::Palette;
using pricetest::PriceTest;
using pricetest::Probe;

using Figure = Probe<CChartPointFigure>;
using Renko = Probe<CChartRenco>;

// "X3 O3": the type and box count of every column.
std::string Summary(const CChartPointFigure& figure) {
  std::string out;
  for (int32_t i = 0; i < figure.GetColumnCount(); ++i) {
    const CPointFigureColumn c = *figure.GetColumn(i);
    if (!out.empty()) out += ' ';
    out += (c.type == CPointFigureColumn::kRising ? 'X' : 'O') + std::to_string(c.count);
  }
  return out;
}

class PnfTest : public PriceTest {
 protected:
  std::vector<std::pair<int, std::string>> messages;

  void SetUp() override {
    PriceTest::SetUp();
    hosts.showMessage = [this](int id, const std::string& text) { messages.emplace_back(id, text); };
  }

  Figure* MakeFigure(double box, int32_t reversal, double min = 0, double max = 100, double spacing = 30) {
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<Figure>(&view, series, &view.GetPaneStudies(0), box, reversal);
    Figure* raw = element.get();
    view.SetPaneKind(0, kPanePointFigure);
    view.SetBarSpacing(spacing);
    view.SetPaneChart(0, std::move(element));
    raw->Layout(plot, spacing, min, max);
    raw->BuildColumns(box, reversal, 3);
    return raw;
  }
  Renko* MakeRenko(double min = 0, double max = 100, double spacing = 20) {
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<Renko>(&view, series, &view.GetPaneStudies(0));
    Renko* raw = element.get();
    view.SetPaneKind(0, kPaneRenko);
    view.SetBarSpacing(spacing);
    view.SetPaneChart(0, std::move(element));
    raw->Layout(plot, spacing, min, max);
    raw->BuildBricks();
    return raw;
  }
  // A newer bar at the end of series 0.
  void AppendClose(double close) {
    CPriceSeries* series = view.GetSeries(0);
    CTimeKey day = series->PeekBar(series->GetBarCount() - 1)->GetTime();
    day.AddDay();
    series->AddBar(std::make_unique<CPriceBar>(day, close, close, close, close, 0.0, 0.0, 0.0, 0.0, 0.0));
  }
};

// ---- columns ----

TEST_F(PnfTest, ColumnsRiseAddBoxesAndReverseOnExactLevels) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  Figure* f = MakeFigure(1.0, 3);
  ASSERT_EQ(f->GetColumnCount(), 2);
  const CPointFigureColumn up = *f->GetColumn(0);
  EXPECT_EQ(up.type, CPointFigureColumn::kRising);
  EXPECT_EQ(up.count, 3);
  EXPECT_DOUBLE_EQ(up.bottom, 10);  // the first level is the truncated first close
  EXPECT_DOUBLE_EQ(up.top, 12);
  EXPECT_EQ(up.bar, 2);
  EXPECT_EQ(up.key, view.GetSeries(0)->PeekBar(2)->GetTime());
  // 9.0 lies exactly three boxes below 12: a falling column; 8.9 adds nothing.
  const CPointFigureColumn down = *f->GetColumn(1);
  EXPECT_EQ(down.type, CPointFigureColumn::kFalling);
  EXPECT_EQ(down.count, 3);
  EXPECT_DOUBLE_EQ(down.top, 12);
  EXPECT_DOUBLE_EQ(down.bottom, 9);
  EXPECT_EQ(down.bar, 3);
  EXPECT_EQ(f->GetDirection(), CPointFigureColumn::kFalling);
  EXPECT_DOUBLE_EQ(f->GetLevel(), 9);
  // The boxes a column covers: a rising one from its low to top + box, a
  // falling one from its bottom to bottom + count boxes.
  EXPECT_DOUBLE_EQ(f->GetColumnHigh(up), 13);
  EXPECT_DOUBLE_EQ(f->GetColumnLow(up), 10);
  EXPECT_DOUBLE_EQ(f->GetColumnHigh(down), 12);
  EXPECT_DOUBLE_EQ(f->GetColumnLow(down), 9);
  EXPECT_FALSE(f->GetColumn(-1));
  EXPECT_FALSE(f->GetColumn(2));
  // Each position names the bar that completed its column.
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(f->GetColumnBar(1), 3);
  EXPECT_EQ(f->GetColumnBar(2), -1);
  EXPECT_FALSE(f->IsBoxLimitReached());
}

TEST_F(PnfTest, ColumnCases) {
  struct Case {
    std::vector<double> closes;
    double box;
    int32_t reversal;
    const char* columns;
  };
  const Case cases[] = {
      {{}, 1, 3, ""},                        // no bars, no columns
      {{10, 10.99}, 1, 3, "X1"},             // short of a box
      {{10, 11}, 1, 3, "X2"},                // exactly one box
      {{10, 13, 11}, 1, 3, "X4"},            // two boxes back: no reversal
      {{10, 13, 10}, 1, 3, "X4 O3"},         // exactly three boxes back
      {{10, 13, 6.5}, 1, 3, "X4 O6"},        // the reversal goes on box by box
      {{10, 13, 10, 13}, 1, 3, "X4 O3 X3"},  // and back up
      {{10, 7, 9}, 1, 1, "X1 O3 X2"},        // the first column may be a single box
      {{100, 100, 100}, 0.5, 3, "X1"},       // flat
      {{-5.5, -4.5, -8.5}, 1, 3, "X1 O3"},   // negative prices truncate toward zero
      {{10, std::nan(""), 13}, 1, 3, "X4"},  // a price that is not a number is passed over
  };
  for (const Case& c : cases) {
    std::vector<charttest::BarSpec> bars;
    for (double v : c.closes) bars.push_back({CTimeKey(), v, v, v, v});
    Load(0, bars);
    Figure* f = MakeFigure(c.box, c.reversal);
    EXPECT_EQ(Summary(*f), c.columns) << c.columns;
  }
}

TEST_F(PnfTest, ThePriceKindChoosesThePrice) {
  // open, close, high, low
  Load(0, Bars({{10, 10, 10, 10}, {10, 10, 14, 10}, {10, 10, 10, 6}}));
  Figure* f = MakeFigure(1, 3);
  EXPECT_EQ(Summary(*f), "X1");  // the closes never move
  f->BuildColumns(1, 3, 1);
  EXPECT_EQ(Summary(*f), "X5 O4");  // the highs
  EXPECT_EQ(f->GetPriceKind(), 1);
  f->BuildColumns(1, 3, 2);
  EXPECT_EQ(Summary(*f), "X1 O4");  // the lows
}

TEST_F(PnfTest, UnusableSizesBecomeTheSmallestPriceStep) {
  Load(0, Closes({5, 5, 5}));
  Figure* f = MakeFigure(0, 0);
  EXPECT_DOUBLE_EQ(f->GetBoxSize(), 1.0);  // no tick size and no decimals
  EXPECT_EQ(f->GetReversal(), 1);
  view.GetSeries(0)->SetDecimals(2);
  f->BuildColumns(std::numeric_limits<double>::quiet_NaN(), 3, 3);
  EXPECT_DOUBLE_EQ(f->GetBoxSize(), 0.01);
  view.GetSeries(0)->SetTickSize("1/4");
  f->BuildColumns(-1, 3, 3);
  EXPECT_DOUBLE_EQ(f->GetBoxSize(), 0.25);
  EXPECT_EQ(Summary(*f), "X1");
}

TEST_F(PnfTest, TinyBoxesStopAtTheLimitAndSaySo) {
  Load(0, Closes({10, 20, 5}));
  const auto start = std::chrono::steady_clock::now();
  Figure* f = MakeFigure(1e-9, 3);
  EXPECT_TRUE(f->IsBoxLimitReached());
  int64_t boxes = 0;
  for (int32_t i = 0; i < f->GetColumnCount(); ++i) boxes += f->GetColumn(i)->count;
  EXPECT_EQ(boxes, kMaxChartMoveBoxes);
  // A box below the prices' resolution never moves the level: the limit
  // still ends the walk.
  Load(0, Closes({1e6, 1e6 + 1}));
  f = MakeFigure(1e-12, 3);
  EXPECT_TRUE(f->IsBoxLimitReached());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  // A usable box builds in full again.
  f->BuildColumns(0.5, 3, 3);
  EXPECT_FALSE(f->IsBoxLimitReached());
  EXPECT_EQ(Summary(*f), "X3");
}

TEST_F(PnfTest, NothingIsBuiltWithoutTheSeriesOrWhileSuppressed) {
  Load(0, Closes({10, 12, 8}));
  Figure* f = MakeFigure(1, 3);
  ASSERT_EQ(Summary(*f), "X3 O4");
  f->SetBuildSuppressed(true);
  f->BuildColumns(2, 3, 3);
  EXPECT_EQ(Summary(*f), "X3 O4");
  EXPECT_DOUBLE_EQ(f->GetBoxSize(), 2);  // the sizes are kept all the same
  f->SetBuildSuppressed(false);
  view.ClearPaneSeries(0);
  f->BuildColumns(1, 3, 3);
  EXPECT_EQ(Summary(*f), "X3 O4");
}

TEST_F(PnfTest, TheValueRangeCoversTheVisibleColumns) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9, 15}));
  Figure* f = MakeFigure(1, 3);
  ASSERT_EQ(Summary(*f), "X3 O3 X6");
  view.SetVisibleRange(0, 1);
  f->CalcScale();
  EXPECT_DOUBLE_EQ(f->GetMaxValue(1), 13);
  EXPECT_DOUBLE_EQ(f->GetMinValue(1), 9);
  double highTop = 0, lowBottom = 0, highest = 0, lowest = 0;
  int32_t highIndex = -1, lowIndex = -1;
  ASSERT_TRUE(f->GetVisibleExtremes(highTop, lowBottom, highIndex, lowIndex, highest, lowest));
  EXPECT_EQ(highIndex, 0);
  EXPECT_DOUBLE_EQ(highTop, 12);
  EXPECT_EQ(lowIndex, 1);
  EXPECT_DOUBLE_EQ(lowBottom, 9);
  view.SetVisibleRange(1, 10);  // past the last column
  f->CalcScale();
  EXPECT_DOUBLE_EQ(f->GetMaxValue(1), 16);
  EXPECT_DOUBLE_EQ(f->GetMinValue(1), 9);
  view.SetVisibleRange(5, 10);
  EXPECT_FALSE(f->GetVisibleExtremes(highTop, lowBottom, highIndex, lowIndex, highest, lowest));
}

// ---- drawing ----

TEST_F(PnfTest, XsAndOsFillTheirBoxesInsideThePlot) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  // 400 pixels for 0..20: 20 pixels a box.
  Figure* f = MakeFigure(1, 3, 0, 20);
  RecordingDC dc;
  f->Draw(dc);
  EXPECT_TRUE(messages.empty());
  std::vector<charttest::RecordedSegment> xs = dc.SegmentsWithColor(Palette(kUp0));
  ASSERT_EQ(xs.size(), 6u);  // three Xs, two diagonals each
  const int32_t x0 = f->BarToX(0);
  // The first X fills the box above the top level (12 .. 13), the others go down.
  for (int k = 0; k < 3; ++k) {
    const int32_t yTop = f->ValueToY(13.0 - k, 1);
    const int32_t yBottom = f->ValueToY(12.0 - k, 1);
    const auto& d = xs[static_cast<size_t>(2 * k)];
    EXPECT_EQ(std::min(d.a.y, d.b.y), yTop) << k;
    EXPECT_EQ(std::max(d.a.y, d.b.y), yBottom) << k;
    EXPECT_EQ(std::min(d.a.x, d.b.x), x0 - 10);  // half width: a third of the spacing
  }
  const auto rings = dc.Calls(ERecordedKind::kEllipse);
  ASSERT_EQ(rings.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const CChartRect& r = rings[static_cast<size_t>(k)]->rect;
    EXPECT_EQ(rings[static_cast<size_t>(k)]->state.pen.color, Palette(kDown0));
    EXPECT_TRUE(rings[static_cast<size_t>(k)]->state.nullBrush);
    EXPECT_EQ(r.bottom, f->ValueToY(9.0 + k, 1)) << k;
    EXPECT_EQ(r.top, f->ValueToY(10.0 + k, 1)) << k;
  }
  for (const auto* c : rings) {
    EXPECT_GE(c->rect.top, plot.top);
    EXPECT_LE(c->rect.bottom, plot.bottom);
  }
  // The marks are what a click hits.
  CChartHit hit;
  EXPECT_EQ(f->HitTest({x0, (f->ValueToY(13, 1) + f->ValueToY(12, 1)) / 2}, 0, hit), kHitElement);
  EXPECT_EQ(f->HitTest({f->BarToX(1), f->ValueToY(9.5, 1)}, 1, hit), kHitElement);
  EXPECT_EQ(f->HitTest({x0, f->ValueToY(5, 1)}, 0, hit), kHitNothing);
}

TEST_F(PnfTest, MarksOutsideThePlotAreLeftOut) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  // The scale shows 0..11.5 only: the Xs of 11 .. 13 and 12 .. 13 lie above.
  Figure* f = MakeFigure(1, 3, 0, 11.5);
  RecordingDC dc;
  f->Draw(dc);
  EXPECT_EQ(dc.SegmentsWithColor(Palette(kUp0)).size(), 2u);
  for (const auto& s : dc.Segments()) {
    if (s.pen.color != Palette(kUp0)) continue;
    EXPECT_GE(std::min(s.a.y, s.b.y), plot.top);
  }
  EXPECT_EQ(dc.Count(ERecordedKind::kEllipse), 2u);
}

TEST_F(PnfTest, BoxesTooLargeAreReportedOnceAndNothingMoreIsDrawnOrBuilt) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  // One box of 1 over a scale of 1.5 is taller than half the plot.
  Figure* f = MakeFigure(1, 3, 9, 10.5);
  RecordingDC dc;
  f->Draw(dc);
  EXPECT_TRUE(f->CannotDisplay());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, kMsgBoxesTooLarge);
  EXPECT_EQ(messages[0].second, kBoxesTooLargeText);
  EXPECT_EQ(dc.Count(ERecordedKind::kEllipse), 0u);
  EXPECT_TRUE(dc.SegmentsWithColor(Palette(kUp0)).empty());
  f->SetScale(0, 100);  // even a scale that would fit
  f->Draw(dc);
  f->BuildColumns(0.5, 3, 3);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(Summary(*f), "X3 O3");
  EXPECT_EQ(dc.Count(ERecordedKind::kEllipse), 0u);
  // Too wide boxes count as well: a fresh element starts clear.
  Figure* wide = MakeFigure(1, 3, 0, 20, 3000);
  wide->Draw(dc);
  EXPECT_TRUE(wide->CannotDisplay());
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(PnfTest, LiveBarsRedrawOnlyWhenABoxOrReversalComes) {
  Load(0, Closes({10, 11, 12}));
  Figure* f = MakeFigure(1, 3);
  ASSERT_EQ(Summary(*f), "X3");
  view.SetVisibleRange(0, 0);
  redraws = 0;
  RecordingDC dc;
  // A newer bar within the box or short of a reversal: nothing.
  for (double close : {12.9, 9.5}) {
    AppendClose(close);
    f->DrawHighlight(dc, true, close, 0);
    EXPECT_EQ(redraws, 0) << close;
  }
  EXPECT_TRUE(dc.calls.empty());
  // A fall of three boxes from 12 reverses.
  AppendClose(9);
  f->DrawHighlight(dc, true, 9, 0);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(lastRedraw, 1);
  EXPECT_EQ(view.GetLastVisibleBar(), 1);
  EXPECT_EQ(Summary(*f), "X3 O3");  // built again before the picture is
  // The newest bar made the last box: any move of a box counts, either way.
  f->SetManualScale(true);
  view.GetSeries(0)->PeekBar(view.GetSeries(0)->GetBarCount() - 1)->SetClose(10);
  f->DrawHighlight(dc, true, 10, 0);
  EXPECT_EQ(redraws, 2);
  EXPECT_EQ(Summary(*f), "X3");
  EXPECT_TRUE(f->IsManualScale());
  // A falling column that turns up on a newer bar lets the scale go.
  view.GetSeries(0)->PeekBar(view.GetSeries(0)->GetBarCount() - 1)->SetClose(9);
  f->BuildColumns(1, 3, 3);
  AppendClose(12.5);
  f->DrawHighlight(dc, true, 12.5, 0);
  EXPECT_EQ(redraws, 3);
  EXPECT_FALSE(f->IsManualScale());
}

TEST_F(PnfTest, SelectionHandlesSitAtColumnMiddles) {
  Load(0, Closes({10, 14, 10, 14, 10, 14, 10}));
  Figure* f = MakeFigure(1, 3, 0, 20);
  ASSERT_EQ(f->GetColumnCount(), 6);
  view.SetSelectedObject(static_cast<CChart*>(f));
  RecordingDC dc;
  f->Draw(dc);
  const auto handles = dc.Calls(ERecordedKind::kInvertRect);
  ASSERT_EQ(handles.size(), 5u);
  const CPointFigureColumn c = *f->GetColumn(1);
  EXPECT_EQ(handles[0]->rect.left + 3, f->BarToX(1));
  EXPECT_EQ(handles[0]->rect.top + 3, f->ValueToY((c.top + c.bottom) / 2, 1));
}

TEST_F(PnfTest, HighLowLabelsSitAtTheVisibleColumnsExtremes) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9, 15}));
  Figure* f = MakeFigure(1, 3, 0, 20);
  view.SetVisibleRange(0, 1);
  RecordingDC dc;
  view.DrawHighLowLabels(dc);
  const std::vector<std::string> texts = dc.Texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(std::stod(texts[0]), 13);  // the rising column's top box
  EXPECT_EQ(std::stod(texts[1]), 9);   // the falling column's lowest box
  const auto* high = dc.FindText(texts[0]);
  const auto* low = dc.FindText(texts[1]);
  EXPECT_EQ(high->textPoint.x, f->BarToX(0));  // centring would start left of the picture
  EXPECT_EQ(high->textPoint.y, f->ValueToY(13, 1) - 1 - high->state.font.height);
  const int32_t width = static_cast<int32_t>(texts[1].size()) * dc.charWidth;
  EXPECT_EQ(low->textPoint.x, f->BarToX(1) - width / 2);
  EXPECT_EQ(low->textPoint.y, f->ValueToY(9, 1));
  // Nothing visible, no labels.
  view.SetVisibleRange(5, 9);
  dc.Clear();
  view.DrawHighLowLabels(dc);
  EXPECT_TRUE(dc.Texts().empty());
}

// ---- bricks ----

TEST_F(PnfTest, BricksNeedMoreThanOneBrickOfMove) {
  Load(0, Closes({10, 11, 11.5, 8.5}));
  view.SetBrickSize(1.0);
  Renko* r = MakeRenko();
  ASSERT_EQ(r->GetBrickCount(), 2);
  const CRenkoBrick* up = r->GetBrick(0);
  EXPECT_EQ(up->bar, 2);
  EXPECT_EQ(up->type, 1);
  EXPECT_DOUBLE_EQ(up->low, 10);
  EXPECT_DOUBLE_EQ(up->high, 11);
  const CRenkoBrick* down = r->GetBrick(1);
  EXPECT_EQ(down->bar, 3);
  EXPECT_EQ(down->type, 0);
  EXPECT_DOUBLE_EQ(down->high, 10);
  EXPECT_DOUBLE_EQ(down->low, 9);
  EXPECT_EQ(r->GetBrick(2), nullptr);
  EXPECT_EQ(r->GetBrick(-1), nullptr);
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(r->GetBrickBar(1), 3);
  // A read-out at a position names the brick under it.
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 0), 11.5);
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 1), 8.5);
}

TEST_F(PnfTest, BricksOfEverySeriesFollowOneAnother) {
  Load(0, Closes({10, 13}));
  Load(1, Closes({50, 47.5}));
  view.SetBrickSize(1.0);
  Renko* r = MakeRenko();
  ASSERT_EQ(r->GetBrickCount(), 4);
  EXPECT_EQ(r->GetBrick(1)->type, 1);
  EXPECT_DOUBLE_EQ(r->GetBrick(1)->high, 12);  // 13 - 12 is not more than a brick
  EXPECT_EQ(r->GetBrick(2)->type, 0);
  EXPECT_DOUBLE_EQ(r->GetBrick(3)->low, 48);
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{1, 1, 1, 1}));
}

TEST_F(PnfTest, BrickSizesComeFromTheUserTheAverageRangeOrThePriceStep) {
  std::vector<charttest::BarSpec> bars;
  for (int i = 0; i < 20; ++i) bars.push_back({CTimeKey(), 10.0 + i, 10.0 + i, 11.0 + i, 9.0 + i});
  Load(0, bars);
  Renko* r = MakeRenko();
  EXPECT_DOUBLE_EQ(r->GetBuiltBrickSize(), view.CalcDefaultBrickSize(0));
  view.SetBrickSize(4);
  r->BuildBricks();
  EXPECT_DOUBLE_EQ(r->GetBuiltBrickSize(), 4);
}

TEST_F(PnfTest, FlatSeriesGetTheSmallestStepAsBrick) {
  Load(0, Closes({5, 5, 5, 5.25, 5.5}));
  view.GetSeries(0)->SetTickSize("1/8");
  Renko* r = MakeRenko();  // the view has no brick size and too few bars
  EXPECT_DOUBLE_EQ(r->GetBuiltBrickSize(), 0.125);
  EXPECT_EQ(r->GetBrickCount(), 3);  // 5.25 makes 5 .. 5.125; 5.5 two more
}

TEST_F(PnfTest, TinyBricksStopAtTheLimit) {
  Load(0, Closes({10, 20}));
  view.SetBrickSize(1e-9);
  Renko* r = MakeRenko();
  EXPECT_TRUE(r->IsBrickLimitReached());
  EXPECT_EQ(r->GetBrickCount(), kMaxChartMoveBoxes);
  EXPECT_EQ(view.GetPositionCount(), kMaxChartMoveBoxes);
  view.SetBrickSize(1);
  r->BuildBricks();
  EXPECT_FALSE(r->IsBrickLimitReached());
  EXPECT_EQ(r->GetBrickCount(), 9);
}

TEST_F(PnfTest, NoBricksLeaveThePositionMapAlone) {
  Load(0, Closes({10, 10.5, 10.2}));
  view.SetBrickSize(1);
  Renko* r = MakeRenko();
  EXPECT_EQ(r->GetBrickCount(), 0);
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{0, 1, 2}));
  RecordingDC dc;
  r->CalcScale();
  r->Draw(dc);
  EXPECT_TRUE(pricetest::RectsWithColor(dc, Palette(kUp0)).empty());
}

TEST_F(PnfTest, UpBricksAreOutlinedAndDownBricksFilled) {
  Load(0, Closes({10, 11.5, 8.5}));
  view.SetBrickSize(1);
  Renko* r = MakeRenko(0, 20, 20);
  redraws = 0;
  view.SetVisibleRange(0, 5);
  r->CalcScale();
  EXPECT_DOUBLE_EQ(r->GetMaxValue(1), 11);
  EXPECT_DOUBLE_EQ(r->GetMinValue(1), 9);
  r->Layout(plot, 20, 0, 20);
  RecordingDC dc;
  r->Draw(dc);
  const auto outlined = pricetest::RectsWithColor(dc, Palette(kUp0));
  ASSERT_EQ(outlined.size(), 1u);
  EXPECT_EQ(outlined[0]->state.pen.width, 1);
  EXPECT_FALSE(outlined[0]->state.nullBrush);
  EXPECT_EQ(outlined[0]->state.brush, view.GetBackColor());
  // Brick width is the spacing, moved left by half of it less one pixel.
  const int32_t x0 = r->BarToX(0) - 9;
  EXPECT_EQ(outlined[0]->rect, (CChartRect{x0, r->ValueToY(11, 1), x0 + 20, r->ValueToY(10, 1)}));
  int filled = 0;
  for (const auto* c : dc.Calls(ERecordedKind::kFillRect)) {
    if (c->fill != Palette(kDown0)) continue;
    ++filled;
    const int32_t x1 = r->BarToX(1) - 9;
    EXPECT_EQ(c->rect, (CChartRect{x1, r->ValueToY(10, 1), x1 + 20, r->ValueToY(9, 1)}));
  }
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(r->GetUpColour(), Palette(kUp0));
  CChartHit hit;
  EXPECT_EQ(r->HitTest({r->BarToX(1), r->ValueToY(9.5, 1)}, 1, hit), kHitElement);
  EXPECT_EQ(r->HitTest({r->BarToX(1), r->ValueToY(15, 1)}, 1, hit), kHitNothing);
  // Live updates leave the bricks and the picture alone.
  AppendClose(30);
  RecordingDC live;
  r->DrawHighlight(live, true, 30, 0);
  EXPECT_TRUE(live.calls.empty());
  EXPECT_EQ(r->GetBrickCount(), 2);
  EXPECT_EQ(redraws, 0);
}

// ---- the view's side ----

TEST_F(PnfTest, ThePaneBuilderAndTheViewLayOutThePositions) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  view.SetPaneBoxSize(0, 1);
  view.SetPaneReversal(0, 3);
  view.SetPointFigurePriceField(3);
  view.CreatePaneChart(0, kPanePointFigure);
  auto* f = dynamic_cast<CChartPointFigure*>(view.GetPaneChart(0));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Summary(*f), "X3 O3");
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{2, 3}));
  // The read-out at a position names its column's bar.
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 0), 12.3);
  EXPECT_DOUBLE_EQ(view.GetBarValue(0, kChartFieldClose, 1), 9.0);
  // A new box size reaches the columns through the view's rebuild.
  view.SetPaneBoxSize(0, 0.5);
  view.Ops().RebuildPositions();
  EXPECT_DOUBLE_EQ(f->GetBoxSize(), 0.5);
  EXPECT_EQ(Summary(*f), "X5 O6");

  view.SetBrickSize(1);
  view.CreatePaneChart(0, kPaneRenko);
  auto* r = dynamic_cast<CChartRenco*>(view.GetPaneChart(0));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->GetBrickCount(), 4);  // two up from 10.2, two down from 11.2
  AppendClose(20);
  view.RebuildTimeAxis();
  EXPECT_EQ(r->GetBrickCount(), 4 + 9);
  EXPECT_EQ(view.GetPositionCount(), 13);
  // Bricks outnumber the bars: positions past the bar count are still read.
  int32_t position = -1;
  view.SetVisibleRange(0, 12);
  const int32_t x = view.GetFirstBarX() + static_cast<int32_t>(view.GetBarSpacing() * 10);
  EXPECT_TRUE(view.XToBar(x, position));
  EXPECT_EQ(position, 10);
}

// The whole picture: the view lays out and scales the pane, and a repaint
// after new bars builds again first.
TEST_F(PnfTest, TheFullPictureBuildsAgainAfterNewBarsAndKeepsMarksInThePlot) {
  Load(0, Closes({10.2, 11.0, 12.3, 9.0, 8.9}));
  view.AddSeriesToTimeAxis(0);
  RecordingDC dc;
  view.UpdateChartFont(dc);
  view.SetPaneBoxSize(0, 1);
  view.CreatePaneChart(0, kPanePointFigure);
  auto* f = dynamic_cast<CChartPointFigure*>(view.GetPaneChart(0));
  ASSERT_NE(f, nullptr);
  const CChartRect client{0, 0, 600, 400};
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(Summary(*f), "X3 O3");
  EXPECT_EQ(dc.Count(ERecordedKind::kEllipse), 3u);
  AppendClose(13);
  view.AddSeriesToTimeAxis(0);  // the new bar's time, and a position per bar
  view.ResetVisibleLimit();     // every column on screen
  dc.Clear();
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(Summary(*f), "X3 O3 X4");
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{2, 3, 5}));
  const CChartRect plot = f->GetPlotRect();
  const auto crosses = dc.SegmentsWithColor(Palette(kUp0));
  EXPECT_EQ(crosses.size(), 2u * 7);
  for (const auto& s : crosses) {
    EXPECT_GE(std::min(s.a.x, s.b.x), plot.left - 5);
    EXPECT_LE(std::max(s.a.x, s.b.x), plot.right);
    EXPECT_GE(std::min(s.a.y, s.b.y), plot.top);
    EXPECT_LE(std::max(s.a.y, s.b.y), plot.bottom);
  }
  EXPECT_TRUE(messages.empty());

  // A renko pane puts its positions back whatever reset them.
  view.SetBrickSize(0.5);
  view.CreatePaneChart(0, kPaneRenko);
  auto* r = dynamic_cast<CChartRenco*>(view.GetPaneChart(0));
  ASSERT_NE(r, nullptr);
  ASSERT_GT(r->GetBrickCount(), 6);  // more bricks than bars
  view.ResetPositionMap(view.GetTimeAxis());
  ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1));
  EXPECT_EQ(view.GetPositionCount(), r->GetBrickCount());
  EXPECT_EQ(view.GetPositionMap().back(), 5);
}

}  // namespace CV_TEST_NS
