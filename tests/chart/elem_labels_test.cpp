/*
 * Checks the value labels and the time axis by drawing pane 0's element into a recording device
 * context and reading back the text, lines and rectangles it received. A test sets a data range on
 * the element, has the scale computed, draws, and compares the recorded calls with the step,
 * format, multiplier and label positions the element reports. The time axis tests first give the
 * view its bars, visible range and axis entries, then work out from those entries which labels
 * should appear and where. Recorded calls pile up until cleared, so a test that draws again clears
 * the recorder first and then collects its labels anew.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "elem_fixture.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordedCall;
using elemtest::ElementFixture;
using elemtest::RangeChart;

// Strips trailing spaces only, so padding after a label does not matter while a leading space
// would still fail the comparison.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The integer count ignores the sign and is 0 below one. The fraction count is the place of the
// first non-zero decimal, so 0.05 gives 2, and it stays 0 once there is an integer part, as for
// 9.99. A value as small as 1e-9 counts as zero in both.
TEST(AxisLabelDigits, IntegerAndLeadingFractionDigits) {
  struct Case {
    double x;
    int integer, fraction;
  } cases[] = {
      {0, 0, 0}, {1e-9, 0, 0}, {0.5, 0, 1}, {0.1, 0, 1},  {0.05, 0, 2},     {0.001, 0, 3},  {0.00001, 0, 5},
      {1, 1, 0}, {9.99, 1, 0}, {10, 2, 0},  {-250, 3, 0}, {12345678, 8, 0}, {-0.004, 0, 3},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(IntegerDigitCount(k.x), k.integer) << k.x;
    EXPECT_EQ(LeadingFractionDigits(k.x), k.fraction) << k.x;
  }
}

// The right scale of pane 0 over a range, labelled by a full frame pass.
struct LabelFixture : ElementFixture {
  // The range has to be set before CalcScale, because the element hands over lo and hi in
  // CalcValueRange. A series already in slot 0 is kept, so a test can prepare its tick size or
  // bars first. Each call installs a new element in pane 0, so use the latest reference.
  RangeChart& Label(char kind, double lo, double hi, int32_t paneHeight = 412) {
    if (!view.GetSeries(0)) AddSeries(0);
    view.SetPaneRect(0, {0, 0, 600, paneHeight});
    RangeChart& c = MakeChart(kind);
    c.hasRange[1] = true;
    c.lo[1] = lo;
    c.hi[1] = hi;
    c.CalcScale();
    dc.Clear();
    c.Draw(dc);
    return c;
  }
  // The value labels written right of the plot, bottom to top.
  std::vector<const RecordedCall*> RightLabels(const RangeChart& c) const {
    // The test on y keeps out texts below the plot, such as the tick size caption and the time
    // axis labels. The pointers refer to calls held by dc, so use them before it is cleared.
    std::vector<const RecordedCall*> out;
    for (const RecordedCall* t : dc.Calls(ERecordedKind::kText))
      if (t->textPoint.x > c.GetPlotRect().right && t->textPoint.y < c.GetPlotRect().bottom) out.push_back(t);
    return out;
  }
};

// The multiplier brings small or large steps into a range the format can show, and the caption
// gives its inverse. With 0.001 and "x1000", 10,100,000 prints as 10100; with 1000 and "x0.001",
// 0.0000015 prints as 0.0015. In the low panes the plot is 100 pixels high, less a margin of 6 at
// each end, so a range of 14 over 88 pixels puts steps of 2.5 about 15 pixels apart.
TEST_F(LabelFixture, StepFormatAndMultiplier) {
  struct Case {
    const char* what;
    char kind;
    double lo, hi;
    int32_t paneHeight;
    double step;
    const char* format;
    double multiplier;
    const char* caption;  // the lowest label, when a multiplier is shown
  } cases[] = {
      {"plain hundreds", ')', 0, 100, 412, 10, "%.0f", 1, nullptr},
      {"millions get a multiplier", '(', 10000000, 12345678, 412, 100000, "%.0f", 0.001, "x1000"},
      {"steps below 0.0001", '(', 0.000001, 0.000005, 412, 5e-7, "%.4f", 1000, "x0.001"},
      {"studies step below 0.0001", '(', 0, 0.0003, 412, 5e-5, "%.4f", 10, "x0.1"},
      {"prices never step below 0.0001", ')', 0, 0.0003, 412, 0.0001, "%.4f", 1, nullptr},
      {"a low pane: the fine search finds 2.5", ')', 0, 14, 112, 2.5, "%.1f", 1, nullptr},
      {"a low pane: the fine search finds 8", ')', 0, 40, 112, 8, "%.0f", 1, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RangeChart& c = Label(k.kind, k.lo, k.hi, k.paneHeight);
    // The tolerance scales with the expected step, since the cases run from 5e-7 to 100000 and one
    // absolute tolerance could not suit both.
    EXPECT_NEAR(c.GetLabelStep(1), k.step, k.step * 1e-9);
    EXPECT_EQ(c.GetLabelFormat(1), k.format);
    EXPECT_NEAR(c.GetMultiplier(), k.multiplier, k.multiplier * 1e-9);
    EXPECT_EQ(c.GetLabelsDirty(), 0);
    const auto labels = RightLabels(c);
    ASSERT_GE(labels.size(), 3u);
    if (k.caption) {
      EXPECT_EQ(labels[0]->text, k.caption);
      // Framed.
      EXPECT_EQ(dc.Count(ERecordedKind::kRectangle), 1u);
    } else {
      EXPECT_EQ(dc.Count(ERecordedKind::kRectangle), 0u);
    }
    // Every other label prints its value times the multiplier in the format;
    // the grid takes every label's y, also of a top one too high to write.
    const std::vector<int32_t>& ys = c.GetLabelYList();
    ASSERT_GE(ys.size(), labels.size());
    ASSERT_LE(ys.size(), labels.size() + 1);
    // The caption takes the place of the lowest label, so index 0 is skipped when there is one.
    // The index still counts steps up from the minimum.
    for (size_t i = k.caption ? 1 : 0; i < labels.size(); ++i) {
      const double value = c.GetMinValue(1) + static_cast<double>(i) * c.GetLabelStep(1);
      char expected[64];
      std::snprintf(expected, sizeof expected, k.format, value * c.GetMultiplier());
      EXPECT_EQ(Trim(labels[i]->text), expected) << i;
      EXPECT_EQ(ys[i], c.ValueToY(value, 1));
      EXPECT_EQ(labels[i]->textPoint.y, ys[i] - 8);  // two thirds of the text height above the tick
    }
  }
}

TEST_F(LabelFixture, ScaleEndsSnapToStepsAndCoverTheData) {
  RangeChart& c = Label(')', 101.3, 187.9);
  const double step = c.GetLabelStep(1);
  // A zero step would make the remainders below NaN, so stop here.
  ASSERT_GT(step, 0);
  // Both ends on whole steps, the data inside the labelled range.
  EXPECT_NEAR(std::remainder(c.GetMinValue(1), step), 0, 1e-9);
  // std::remainder measures the distance to the nearest multiple, so an end that rounding left
  // just under a whole step still gives about 0, where fmod would give almost a full step.
  EXPECT_NEAR(std::remainder(c.GetMaxValue(1), step), 0, 1e-9);
  EXPECT_LE(c.GetMinValue(1), 101.3);
  EXPECT_GE(c.GetMaxValue(1), 187.9);
  EXPECT_NEAR(c.GetMaxValue(1), c.GetMinValue(1) + c.GetLabelCount() * step, 1e-9);
  // The data fill the plot less a sixteenth above and below.
  const CChartRect plot = c.GetPlotRect();
  // With the plot 400 high the margin is 25, which leaves 350 pixels for the data: 101.3 falls 25
  // pixels above the plot bottom and 187.9 about 25 below its top. The upper end is allowed one
  // pixel of rounding.
  const int32_t margin = (plot.bottom - plot.top) / 16;
  EXPECT_EQ(c.GetBottomMargin(), margin);
  EXPECT_EQ(c.ValueToY(101.3, 1), plot.bottom - margin);
  EXPECT_NEAR(c.ValueToY(187.9, 1), plot.top + margin, 1);
  EXPECT_EQ(c.GetPixelsPerStep(1), static_cast<int>(step / c.GetValuePerPixel(1)));
  // The labels stay inside the plot.
  for (int32_t y : c.GetLabelYList()) {
    EXPECT_GT(y, plot.top);
    EXPECT_LE(y, plot.bottom);
  }
}

TEST_F(LabelFixture, APricePaneWithStudiesKeepsRoomForTheLegends) {
  AddSeries(0);
  RangeChart& top = MakeChart(kPaneKindStudies, 0);
  (void)top;
  RangeChart& c = MakeChart(')', 1);
  view.SetPaneRect(1, {0, 412, 600, 612});
  view.AddPaneSeries(1, 0);
  // The element was given a pointer to this pane's study list when it was made, so a study added
  // now is seen by CalcScale. The null log makes the study record nothing.
  view.GetPaneStudies(1).push_back(std::make_unique<elemtest::RecordingStudy>(&c, nullptr, 520, nullptr, "s"));
  c.hasRange[1] = true;
  c.lo[1] = 50;
  c.hi[1] = 90;
  c.CalcScale();
  c.Draw(dc);
  // Three text lines from the pane's own top, not from the view's.
  const int32_t t = 412 + 3 * 12;
  // The top is 412 + 36 = 448, so the margin is 164 / 16 = 10 after truncation. The value 50 then
  // sits at y 602 and 90 within a pixel of 458.
  const int32_t margin = (612 - t) / 16;
  EXPECT_EQ(c.GetBottomMargin(), margin);
  EXPECT_EQ(c.ValueToY(50, 1), 612 - margin);
  EXPECT_NEAR(c.ValueToY(90, 1), t + margin, 1);
}

TEST_F(LabelFixture, LargeValuesPrintInMillions) {
  RangeChart& c = Label('(', 1000000, 1000100);
  EXPECT_DOUBLE_EQ(c.GetMultiplier(), 1);
  const auto labels = RightLabels(c);
  ASSERT_FALSE(labels.empty());
  // The whole range is only 100 wide, which one decimal of a million cannot show: 1,000,100 also
  // prints as 1.0M. With a multiplier of 1 there is no caption among the labels to skip.
  for (const RecordedCall* t : labels) EXPECT_EQ(Trim(t->text), "1.0M");
}

TEST_F(LabelFixture, RelativeLabelsEndInPercent) {
  RangeChart& c = Label('*', -12, 35);
  const auto labels = RightLabels(c);
  ASSERT_GE(labels.size(), 3u);
  for (const RecordedCall* t : labels) {
    ASSERT_FALSE(t->text.empty());
    EXPECT_EQ(t->text.back(), '%') << t->text;
    // Relative labels carry no padding, so the percent sign is the last character without
    // trimming.
    EXPECT_EQ(t->text.find(' '), std::string::npos) << t->text;
  }
}

TEST_F(LabelFixture, LabelGeometryOnEachSideAndWhenPrinting) {
  view.SetSeriesScaleSide(0, 12);
  AddSeries(0);
  RangeChart& c = MakeChart(')');
  c.hasRange[0] = c.hasRange[1] = true;
  c.hi[0] = c.hi[1] = 100;
  c.CalcScale();
  c.Draw(dc);
  const CChartRect plot = c.GetPlotRect();
  std::vector<const RecordedCall*> left, right;
  for (const RecordedCall* t : dc.Calls(ERecordedKind::kText))
    if (t->textPoint.y < plot.bottom) (t->textPoint.x < plot.left ? left : right).push_back(t);
  ASSERT_FALSE(left.empty());
  ASSERT_FALSE(right.empty());
  for (const RecordedCall* t : left) {
    // With axes 50 and 70 wide in a 600-pixel pane, the plot runs from x 50 to 530. Left labels
    // are anchored at 45 and right ones at 598, two pixels inside the pane edge.
    EXPECT_EQ(t->textPoint.x, plot.left - 5);
    EXPECT_EQ(t->state.textAlign, kTextRight | kTextTop);
  }
  for (const RecordedCall* t : right) EXPECT_EQ(t->textPoint.x, plot.right + 70 - 2);
  // Ticks: 5 pixels out on the left, 8 on the right, in one batch a side.
  const auto ticks = dc.HorizontalSegments();
  bool leftTick = false, rightTick = false;
  for (const auto& s : ticks) {
    if (s.a.x == plot.left && s.b.x == plot.left - 5) leftTick = true;
    if (s.a.x == plot.right && s.b.x == plot.right + 8) rightTick = true;
  }
  EXPECT_TRUE(leftTick);
  EXPECT_TRUE(rightTick);
  // Drawing puts the alignment back, so the right-aligned labels do not affect text written later.
  EXPECT_EQ(dc.State().textAlign, kTextLeft | kTextTop);

  // A printout keeps the screen's step, writes left-aligned, and leaves the
  // labels to be recomputed for the screen.
  const double step = c.GetLabelStep(1);
  // The pane shrinks before the printout so that a recomputed step would differ. Only then does an
  // unchanged step show that printing reused the one from the screen.
  view.SetPaneRect(0, {0, 0, 600, 112});
  dc.printing = true;
  dc.Clear();
  c.Draw(dc);
  EXPECT_DOUBLE_EQ(c.GetLabelStep(1), step);
  EXPECT_EQ(c.GetLabelsDirty(), 1);
  bool leftAligned = false;
  for (const RecordedCall* t : dc.Calls(ERecordedKind::kText)) {
    // Printed labels start 5 pixels right of the plot on the right side and at x 0 on the left.
    // The earlier plot rectangle still serves, since only the pane's height changed.
    if (t->textPoint.x == plot.right + 5 || t->textPoint.x == 0) {
      leftAligned = true;
      EXPECT_EQ(t->state.textAlign, kTextLeft | kTextTop);
    }
  }
  EXPECT_TRUE(leftAligned);
  dc.printing = false;
  dc.Clear();
  // No CalcScale comes in between: this draw has to notice the dirty flag left by the printout and
  // choose a new step for the lower pane itself.
  c.Draw(dc);
  EXPECT_NE(c.GetLabelStep(1), step);  // 100 pixels take fewer labels
  EXPECT_EQ(c.GetLabelsDirty(), 0);
}

TEST_F(LabelFixture, ASideWithoutSeriesOrScaleHasNoLabels) {
  // Three series, all on the right: no labels on the left.
  AddSeries(0);
  AddSeries(1, 30, 100);
  AddSeries(2, 30, 100);
  for (int n = 0; n < 3; ++n) view.SetSeriesScaleSide(n, 11);
  view.SetViewScaleSide(12);
  RangeChart& c = Label(')', 0, 100);
  // The left side gets a valid range and dirty labels, so the empty result cannot be put down to a
  // flat scale or to labels that were already up to date.
  c.SetMaxValue(0, 100);
  c.SetMinValue(0, 0);
  c.SetLabelsDirty(1);
  dc.Clear();
  c.DrawPriceLabels(dc, 0);
  EXPECT_TRUE(dc.Texts().empty());
  // A flat side keeps its previous step and draws nothing new.
  RangeChart& flat = Label('(', 50, 50);
  EXPECT_TRUE(RightLabels(flat).empty());
}

// For 1/32 the labels fall on even ticks. For 1/3 the group equals the unit, and as the ticks stay
// below the unit, only whole prices such as 111.0 can pass.
struct FractionCase {
  const char* tick;
  int unit;   // ticks in a whole
  int group;  // labels fall on multiples of it
};

TEST_F(LabelFixture, FractionalTickSizesLabelInWholesAndTicks) {
  for (const FractionCase& k : {FractionCase{"1/32", 32, 2}, FractionCase{"1/3", 3, 3}}) {
    SCOPED_TRACE(k.tick);
    // Emptying the slot and filling it again gives each case a new series without the previous
    // tick size. The new tick size must be set before Label, which computes the scale.
    view.SetSeries(0, nullptr);
    AddSeries(0);
    view.GetSeries(0)->SetTickSize(k.tick);
    RangeChart& c = Label(')', 110, 112);
    // The tick size is shown under the chart.
    const RecordedCall* caption = dc.FindText(std::string("(") + k.tick + ")");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->textPoint, (CChartPoint{598, 438}));
    EXPECT_EQ(caption->state.textAlign, kTextRight | kTextBottom);

    const auto labels = RightLabels(c);
    ASSERT_GE(labels.size(), 3u);
    std::vector<int> positions;  // in ticks
    for (const RecordedCall* t : labels) {
      int whole = 0, ticks = 0;
      // The part after the point is a count of ticks, not a decimal fraction, so it is read as a
      // second integer: 110.16 in 32nds is 110 and 16, position 110 * 32 + 16 = 3536, price 110.5.
      ASSERT_EQ(std::sscanf(t->text.c_str(), "%d.%d", &whole, &ticks), 2) << t->text;
      EXPECT_LT(ticks, k.unit) << t->text;
      EXPECT_EQ(ticks % k.group, 0) << t->text;
      positions.push_back(whole * k.unit + ticks);
      // Each label sits at its price: whole plus ticks of the tick size.
      const double price = whole + static_cast<double>(ticks) / k.unit;
      EXPECT_EQ(t->textPoint.y, c.ValueToY(price, 1) - 8) << t->text;
    }
    const int stride = positions[1] - positions[0];
    EXPECT_GT(stride, 0);
    // The stride must divide a whole or be a multiple of it, so the labels hit the same ticks in
    // every whole: 8 of 32 passes, 12 would not.
    EXPECT_EQ(k.unit % stride == 0 || stride % k.unit == 0, true) << stride;
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_EQ(positions[i] - positions[i - 1], stride);
    EXPECT_GE(c.GetLabelYList().size(), labels.size());
  }
  // 110.5 in 32nds is written 110.16.
  view.SetSeries(0, nullptr);
  AddSeries(0);
  view.GetSeries(0)->SetTickSize("1/32");
  RangeChart& c = Label(')', 110, 112);
  const RecordedCall* half = nullptr;
  // The list is a temporary, but the match found in it outlives the loop because the recorder
  // holds the call itself.
  for (const RecordedCall* t : RightLabels(c))
    if (Trim(t->text) == "110.16") half = t;
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->textPoint.y, c.ValueToY(110.5, 1) - 8);
}

// ---- time axis ----

struct TimeAxisFixture : LabelFixture {
  RangeChart* c = nullptr;
  // The entries are built from the bar period, series, visible range and spacing, so all of these
  // are set first, and Label draws last. The 400 daily bars start in March 2023 and run past the
  // end of that year.
  void Build(double spacing) {
    AddSeries(0, 400);
    view.SetBarPeriod(CBarPeriod(kPeriodDaily));
    view.AddSeriesToTimeAxis(0);
    view.SetVisibleRange(0, 399);
    view.SetBarSpacing(spacing);
    view.BuildAxisEntries();
    c = &Label(')', 100, 400);
  }
  struct Entry {
    int32_t x;
    std::string text1, text2;
  };
  std::vector<Entry> Entries() {
    std::vector<Entry> out;
    for (int i = 0; i < view.GetAxisEntryCount(); ++i) {
      Entry e;
      view.GetAxisLabelText(i, e.text1, e.text2);
      // The first entry sits on the first bar and has no stored offset, so entry i reads offset i
      // - 1. Offsets count bars and the product is cut to whole pixels: 31 bars at a spacing of
      // 0.4 give 12.
      e.x = i == 0 ? c->GetFirstBarX()
                   : c->GetFirstBarX() + static_cast<int32_t>(view.GetAxisEntryOffset(i - 1) * view.GetBarSpacing());
      out.push_back(e);
    }
    return out;
  }
  std::vector<const RecordedCall*> AxisTexts() const {
    std::vector<const RecordedCall*> out;
    // The bracket test drops the tick size caption, which is also written in the time axis area.
    for (const RecordedCall* t : dc.Calls(ERecordedKind::kText))
      if (t->textPoint.y >= 412 && t->text.find('(') == std::string::npos) out.push_back(t);
    return out;
  }
};

TEST_F(TimeAxisFixture, OverlappingLabelsAreSkipped) {
  Build(0.4);
  const auto entries = Entries();
  ASSERT_GE(entries.size(), 4u);
  const auto texts = AxisTexts();
  ASSERT_FALSE(texts.empty());
  ASSERT_LT(texts.size(), entries.size());  // crowded: some were left out
  // Walk the entries: each is drawn exactly when it starts at or after the
  // end of the last drawn label.
  size_t drawn = 0;
  // The lowest possible end lets the first entry always fit.
  int64_t end = INT64_MIN;
  for (const auto& e : entries) {
    const bool fits = e.x >= end;
    if (fits) {
      ASSERT_LT(drawn, texts.size());
      EXPECT_EQ(texts[drawn]->textPoint, (CChartPoint{e.x, 440 - 12}));
      // Only the start is compared, because a date part may follow the first text. The full
      // recorded length then decides where the next label may begin.
      EXPECT_EQ(texts[drawn]->text.rfind(e.text1, 0), 0u) << texts[drawn]->text;
      end = e.x + static_cast<int64_t>(texts[drawn]->text.size()) * dc.charWidth;
      ++drawn;
    }
  }
  EXPECT_EQ(drawn, texts.size());
}

TEST_F(TimeAxisFixture, TheYearIsAddedWhereItChanges) {
  Build(3.0);
  const auto entries = Entries();
  const auto texts = AxisTexts();
  ASSERT_EQ(texts.size(), entries.size());  // room for all
  ASSERT_FALSE(entries[0].text2.empty());
  EXPECT_EQ(texts[0]->text, entries[0].text1 + "/" + entries[0].text2);
  bool sawYearChange = false;
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].text2.empty()) {
      EXPECT_EQ(texts[i]->text, entries[i].text1);
    } else {
      sawYearChange = true;
      EXPECT_EQ(texts[i]->text, entries[i].text1 + "/" + entries[i].text2);
    }
  }
  EXPECT_TRUE(sawYearChange);
  // Ticks at the label positions, in one batch.
  for (const auto& e : entries) {
    bool tick = false;
    // A tick may have been drawn in either direction, so the lower of its two ends is the one that
    // must stay above the text row.
    for (const auto& s : dc.VerticalSegments())
      if (s.a.x == e.x && s.b.x == e.x && std::max(s.a.y, s.b.y) <= 440 - 12) tick = true;
    EXPECT_TRUE(tick) << e.x;
  }

  // Two lines: the date parts go on the second line, not appended.
  view.m_twoLineTimeAxis = 1;
  // The pointers collected in texts must not be read after this, but the entries are copies and
  // remain usable for the second layout.
  dc.Clear();
  c->Draw(dc);
  const auto two = AxisTexts();
  ASSERT_FALSE(two.empty());
  EXPECT_EQ(two[0]->text, entries[0].text1);
  EXPECT_EQ(two[0]->textPoint.y, 440 - 24);
  ASSERT_GE(two.size(), 2u);
  EXPECT_EQ(two[1]->text, entries[0].text2);
  EXPECT_EQ(two[1]->textPoint.y, 440 - 12);
}

TEST_F(TimeAxisFixture, IntradayLabelsAddTheMonthWhereItChanges) {
  std::vector<charttest::BarSpec> bars;
  CTimeKey day(2023, 3, 1, 0, 0, 0);
  for (int d = 0; d < 45; ++d) {
    // Three bars a day for 45 days from 1 March carry the axis into April, so a month change
    // occurs after the first label.
    for (int h : {9, 13, 16}) bars.push_back({CTimeKey(day.year, day.month, day.day, h, 0, 0), 10, 10, 11, 9});
    day.AddDay();
  }
  view.SetSeries(0, charttest::MakeSeries(kPeriod8Hours, bars));
  view.AddPaneSeries(0, 0);
  view.SetBarPeriod(CBarPeriod(kPeriod8Hours));
  view.AddSeriesToTimeAxis(0);
  view.SetVisibleRange(0, static_cast<int32_t>(bars.size()) - 1);
  view.SetBarSpacing(4.0);
  view.BuildAxisEntries();
  c = &Label(')', 5, 15);
  const auto entries = Entries();
  const auto texts = AxisTexts();
  ASSERT_EQ(texts.size(), entries.size());
  bool sawApril = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string& month = entries[i].text2;
    if (month.empty()) {
      EXPECT_EQ(texts[i]->text, entries[i].text1);
    } else {
      // "4/2023" gives the month 4.
      const std::string m = month.substr(0, month.find('/'));
      sawApril = sawApril || m == "4";
      // Intraday labels append the month alone and drop the year, whereas daily labels append the
      // whole second text.
      EXPECT_EQ(texts[i]->text, entries[i].text1 + "/" + m);
    }
  }
  EXPECT_TRUE(sawApril);
}

TEST_F(TimeAxisFixture, OnlyTheTopPaneWritesTheTimeAxis) {
  Build(3.0);
  RangeChart& lower = MakeChart('(', 1);
  view.SetPaneRect(1, {0, 412, 600, 512});
  view.GetPaneStudies(1).push_back(std::make_unique<elemtest::RecordingStudy>(&lower, nullptr, 520, nullptr, "s"));
  // Discards the axis texts the top pane wrote during Build, so whatever is found next comes from
  // the lower pane.
  dc.Clear();
  lower.Draw(dc);
  // The lower pane's rectangle overlaps the time axis area, so its own texts may lie there. Only
  // the exact row of the axis labels, y 428, is ruled out.
  for (const RecordedCall* t : dc.Calls(ERecordedKind::kText)) EXPECT_NE(t->textPoint.y, 440 - 12) << t->text;
}

}  // namespace CV_TEST_NS
