#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "chart/chart_price.h"
#include "history/series/price_bar.h"
#include "price_test_util.h"

namespace CV_TEST_NS {

using namespace pricetest;

// Five bars, closes 10..14, highs one above, lows one below.
std::vector<BarSpec> FiveBars() {
  return Bars({{9, 10, 11, 9}, {10, 11, 12, 10}, {11, 12, 13, 11}, {12, 13, 14, 12}, {13, 14, 15, 13}});
}

class PriceLiveTest : public PriceTest {
 public:
  CChart* Make(char kind) {
    switch (kind) {
      case ')': return PriceTest::Make<CChartLine>(kind, 12, 0, 20);
      case '*': return PriceTest::Make<CChartRelative>(kind, 12, -50, 50);
      case '+': return PriceTest::Make<CChartLineBar>(kind, 12, 0, 20);
      case ',': return PriceTest::Make<CChartCandle>(kind, 12, 0, 20);
      default: return PriceTest::Make<CChartHeikinAshi>(kind, 12, 0, 20);
    }
  }
  CPriceBar& Newest() { return *view.GetSeries(0)->PeekBar(4); }
};

TEST_F(PriceLiveTest, AnUpdateOutsideAManualScaleReleasesIt) {
  for (char kind : {')', '*', '+', ',', '/'}) {
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    Load(0, FiveBars());
    CChart* element = Make(kind);
    element->CalcValueRange();  // the relative line learns its closes here
    // The user dragged the scale to 0..20 (percent: -50..50).
    for (int side = 0; side < 2; ++side) {
      element->SetMaxValue(side, kind == '*' ? 50 : 20);
      element->SetMinValue(side, kind == '*' ? -50 : 0);
    }
    element->SetManualScale(true);
    redraws = 0;

    // Inside the scale: drawn in place, the manual scale stays.
    Newest().SetClose(13.5);
    RecordingDC inside;
    element->DrawHighlight(inside, true, 14, 0);
    EXPECT_TRUE(element->IsManualScale()) << kind;
    EXPECT_EQ(redraws, 0) << kind;
    EXPECT_FALSE(inside.calls.empty()) << kind;

    // Beyond it: released, rescaled by a full redraw, nothing drawn here.
    Newest().SetClose(30);
    Newest().SetHigh(30);
    RecordingDC outside;
    element->DrawHighlight(outside, true, 13.5, 0);
    EXPECT_FALSE(element->IsManualScale()) << kind;
    EXPECT_EQ(redraws, 1) << kind;
    EXPECT_EQ(lastRedraw, 1) << kind;
    // At most the old live segment is wiped; no new bar is painted.
    for (const RecordedCall& c : outside.calls) {
      const bool wipe = c.kind == ERecordedKind::kFillRect || c.state.pen.color == view.GetBackColor();
      EXPECT_TRUE(wipe) << kind;
    }
  }
}

TEST_F(PriceLiveTest, ALiveUpdatePaintsOnlyTheNewestBar) {
  for (char kind : {'+', ',', '/'}) {
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    Load(0, FiveBars());
    CChart* element = Make(kind);
    Newest().SetClose(14.5);
    RecordingDC dc;
    element->DrawHighlight(dc, true, 14, 0);
    ASSERT_FALSE(dc.calls.empty()) << kind;
    const int32_t x = element->BarToX(4);
    const int32_t tw = element->GetTickWidth();
    const int32_t w = 1;
    // The old bar's area is cleared first, in the background colour.
    EXPECT_EQ(dc.calls.front().kind, ERecordedKind::kFillRect) << kind;
    EXPECT_EQ(dc.calls.front().fill, view.GetBackColor()) << kind;
    for (const RecordedCall& c : dc.calls) {
      std::vector<CChartPoint> pts = c.points;
      if (c.kind == ERecordedKind::kFillRect || c.kind == ERecordedKind::kRectangle)
        pts = {{c.rect.left, c.rect.top}, {c.rect.right, c.rect.bottom}};
      for (const CChartPoint& p : pts) {
        EXPECT_GE(p.x, x - tw - w) << kind;
        EXPECT_LE(p.x, x + tw + 1 + w) << kind;
      }
    }
  }
}

TEST_F(PriceLiveTest, AJustOpenedBarClearsOnlyAroundItsFirstPrice) {
  for (char kind : {'+', ','}) {
    view.SetSeries(0, nullptr);
    view.ClearPaneSeries(0);
    Load(0, FiveBars());
    CChart* element = Make(kind);
    Newest().SetLiveState(-1);
    RecordingDC dc;
    element->DrawHighlight(dc, true, 14, 0);
    EXPECT_EQ(Newest().GetLiveState(), 0) << kind;
    const auto fills = dc.Calls(ERecordedKind::kFillRect);
    ASSERT_EQ(fills.size(), 1u) << kind;
    const int32_t y = element->ValueToY(14.0, 1);
    const int32_t w = kind == ',' ? 1 : 0;
    EXPECT_EQ(fills[0]->rect.top, y - 1 - w) << kind;
    EXPECT_EQ(fills[0]->rect.bottom, y + 2 + w) << kind;
  }
}

TEST_F(PriceLiveTest, TheLineMovesItsLiveSegment) {
  Load(0, FiveBars());
  CChart* element = Make(')');
  auto* line = static_cast<CChartLine*>(element);
  const ChartColor back = view.GetBackColor();
  const CChartPoint a{line->BarToX(3), line->ValueToY(13.0, 1)};

  RecordingDC first;
  line->DrawHighlight(first, true, 14, 0);
  ASSERT_EQ(first.Count(ERecordedKind::kLine), 1u);
  const RecordedCall& drawn = *first.Calls(ERecordedKind::kLine)[0];
  EXPECT_EQ(drawn.points[0], a);
  EXPECT_EQ(drawn.points[1], (CChartPoint{line->BarToX(4), line->ValueToY(14.0, 1)}));
  // Auto update off in a line pane: the series' up colour.
  EXPECT_EQ(drawn.state.pen.color, Palette(kUp0));

  // The next update erases it in the background colour, then draws anew, in
  // red while auto update is on.
  view.SetAutoUpdate(true, false);
  Newest().SetClose(15);
  RecordingDC second;
  line->DrawHighlight(second, true, 14, 0);
  const auto lines = second.Calls(ERecordedKind::kLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->state.pen.color, back);
  EXPECT_EQ(lines[0]->points, drawn.points);
  EXPECT_EQ(lines[1]->state.pen.color, ChartRgb(255, 0, 0));
  EXPECT_EQ(lines[1]->points[1], (CChartPoint{line->BarToX(4), line->ValueToY(15.0, 1)}));
}

TEST_F(PriceLiveTest, AFullRedrawDoesNotEraseTheLastPicturesLiveSegment) {
  Load(0, FiveBars());
  auto* line = PriceTest::Make<CChartLine>(')', 12, 0, 20);
  RecordingDC before;
  line->Draw(before);
  const CChartRect live = line->GetLiveSegment();
  EXPECT_NE(live.left, live.right);
  // Rescaled: the old segment's pixels now lie across the new picture.
  line->SetScale(5, 25);
  RecordingDC after;
  line->Draw(after);
  for (const RecordedCall* c : after.Calls(ERecordedKind::kLine))
    EXPECT_NE(c->state.pen.color, view.GetBackColor()) << c->points[0].x << "," << c->points[0].y;
  // The new picture ends with the new live segment.
  const CChartRect now = line->GetLiveSegment();
  EXPECT_EQ(now.bottom, line->ValueToY(14.0, 1));
  EXPECT_NE(now.bottom, live.bottom);
}

TEST_F(PriceLiveTest, TheRelativeLiveSegmentEndsAtTheNewestPercentage) {
  Load(0, FiveBars());
  auto* rel = PriceTest::Make<CChartRelative>('*', 12, -50, 50);
  rel->CalcValueRange();
  rel->SetScale(-50, 50);
  Newest().SetClose(13);
  RecordingDC dc;
  rel->DrawHighlight(dc, true, 14, 0);
  const auto lines = dc.Calls(ERecordedKind::kLine);
  ASSERT_EQ(lines.size(), 2u);
  const int32_t x = rel->BarToX(4);
  // The old segment (to the percentage of the given value) is erased first.
  EXPECT_EQ(lines[0]->state.pen.color, view.GetBackColor());
  EXPECT_EQ(lines[0]->points[1], (CChartPoint{x, rel->ValueToY(40.0, 1)}));
  EXPECT_EQ(lines[1]->points[0].x, x - 12);
  EXPECT_EQ(lines[1]->points[1], (CChartPoint{x, rel->ValueToY(30.0, 1)}));
}

}  // namespace CV_TEST_NS
