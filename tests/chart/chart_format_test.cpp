/*
 * Pins the number, time and caption texts of a chart and the sizes of its boxes and bricks,
 * including what bad input gives. The first tests call free functions with literal cases. The
 * later ones put a series on a chart view and read a default or stored size back, often changing
 * the same view step by step, so the order of statements within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "chart/chart_format.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::MakeSeries;

TEST(ChartFormat, SignificantDigits) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {0.8, 5, "0.80"},
      {123.456, 5, "123.46"},
      {1234567.0, 5, "1234567"},
      {0.012345678, 3, "0.0123"},
      {-12.6, 2, "-13"},
      {0, 5, "0.00"},
      {2.6, 1, "3"},
      {0.000123456, 2, "0.00012"},
      {99.9, 10, "99.90"},
      {1.0, 3, "1.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSignificant(c.value, c.digits), c.text) << c.value;
  EXPECT_EQ(FormatSignificant(std::numeric_limits<double>::infinity(), 5), "0.00");
  EXPECT_EQ(FormatSignificant(std::nan(""), 5), "0.00");
  EXPECT_DOUBLE_EQ(RoundSignificant(123.456, 4), 123.5);
  EXPECT_DOUBLE_EQ(RoundSignificant(0.00123456, 2), 0.0012);
  EXPECT_DOUBLE_EQ(RoundSignificant(std::numeric_limits<double>::infinity(), 4), 0);
  // Zeros are only removed, never added; digit counts outside 1-10 round nothing.
  EXPECT_EQ(FormatSignificant(0.5, 1), "0.5");
  EXPECT_EQ(FormatSignificant(1234.5678, 6), "1234.57");
  EXPECT_EQ(FormatSignificant(5.0, 6), "5.00");
  // For a digit count it can't use, the text is empty but the number comes back untouched, hence
  // the exact comparison.
  for (int digits : {0, 11, -3}) {
    EXPECT_EQ(FormatSignificant(1.25, digits), "") << digits;
    EXPECT_EQ(RoundSignificant(1.23456, digits), 1.23456) << digits;
  }
}

// The flag adds the year to hourly times only; five-minute bars leave it out even when it is set.
TEST(ChartFormat, BarTimeByPeriod) {
  const CTimeKey t(2023, 3, 14, 9, 5, 7);
  EXPECT_EQ(FormatBarTime(t, kPeriodPerTick, false), "09:05:07 03/14");
  EXPECT_EQ(FormatBarTime(t, kPeriodHourly, true), "09:05 2023/03/14");
  EXPECT_EQ(FormatBarTime(t, kPeriodHourly, false), "09:05 03/14");
  EXPECT_EQ(FormatBarTime(t, kPeriod5Minutes, true), "09:05 03/14");
  EXPECT_EQ(FormatBarTime(t, kPeriodDaily, true), "2023/03/14");
  EXPECT_EQ(FormatBarTime(t, kPeriodMonthly, true), "2023/03");
  EXPECT_EQ(FormatBarTime(t, kPeriodYearly, true), "2023");
  // A second of 60 is held at 59 instead of rolling over to 09:06.
  EXPECT_EQ(FormatBarTime(CTimeKey(2023, 3, 14, 9, 5, 60), kPeriodTickPeriod, false), "09:05:59 03/14");
}

// Fractions are cut, not rounded, so 0.7 gives 0. Groups after the first keep their zeros, as in
// 1,000,005, and a negative number gets no separators.
TEST(ChartFormat, Thousands) {
  EXPECT_EQ(FormatThousands(1234567.89), "1,234,567");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(1000005), "1,000,005");
  EXPECT_EQ(FormatThousands(-1234), "-1234");
  EXPECT_EQ(FormatThousands(0.7), "0");
  // Out of the 64-bit range: held at its end, not undefined.
  EXPECT_EQ(FormatThousands(1e30), "9,223,372,036,854,775,807");
  EXPECT_EQ(FormatThousands(std::nan("")), "0");
}

// The padding fills the name up to 15 characters but doesn't cut it: the 17 of "Fully 120 Minutes"
// stay whole. An unknown period gives blanks only.
TEST(ChartFormat, PeriodCaptionIsPaddedToFifteen) {
  EXPECT_EQ(FormatPeriodCaption(kPeriodDaily, 0, 1), "   - Daily          ");
  EXPECT_EQ(FormatPeriodCaption(kPeriodXMinutes, 20, 1), "   - 20 Minutes     ");
  EXPECT_EQ(FormatPeriodCaption(kPeriodTickPeriod, 7, 1), "   - 7 Tick Period  ");
  EXPECT_EQ(FormatPeriodCaption(kPeriodFully120Minutes, 0, 1), "   - Fully 120 Minutes");
  EXPECT_EQ(FormatPeriodCaption(99, 0, 1), "   - " + std::string(15, ' '));
}

TEST(ChartFormat, BoxSizesArePositiveFiniteAndCapped) {
  EXPECT_DOUBLE_EQ(SafeBoxSize(0.5, 120, 100, 0.1), 0.5);
  // Zero is no usable size, so the range of 20 is split into the largest allowed number of boxes.
  // Where high equals low there is nothing to split and the last argument, 0.1, is used.
  EXPECT_DOUBLE_EQ(SafeBoxSize(0, 120, 100, 0.1), 20.0 / kMaxChartBoxes);
  EXPECT_DOUBLE_EQ(SafeBoxSize(-1, 100, 100, 0.1), 0.1);
  EXPECT_DOUBLE_EQ(SafeBoxSize(std::nan(""), 100, 100, 0.1), 0.1);
  EXPECT_DOUBLE_EQ(SafeBoxSize(1e-9, 1e6, 0, 0.1), 1e6 / kMaxChartBoxes);
  EXPECT_LE(1e6 / SafeBoxSize(1e-12, 1e6, 0, 0.1), kMaxChartBoxes);
}

TEST(ChartHelpers, DefaultBoxSizeFromThePriceRange) {
  CCorvantiViewChart view;
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.1);  // no series
  view.SetSeries(0, MakeSeries(kPeriodDaily, {}));
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.1);
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2023, 3, 13), 105, 110, 120, 104},
                                              {CTimeKey(2023, 3, 14), 103, 101, 108, 100}}));
  // The highest high 120 less the lowest low 100 is 20, and the default box is a twenty-fifth of
  // that.
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.8);
  // Per tick charts measure closes only.
  view.SetBarPeriod(CBarPeriod(kPeriodPerTick));
  // The closes are 110 and 101, so 9 / 25 = 0.36. The series is unchanged; only the period makes
  // the difference.
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.36);
  // A flat series does not give a box of 0 but its smallest price step:
  // the tick size, else a unit of the last decimal.
  view.SetSeries(0, MakeSeries(kPeriodDaily, {{CTimeKey(2023, 3, 13), 5, 5, 5, 5}}));
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 1);
  view.GetSeries(0)->SetDecimals(3);
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.001);
  view.GetSeries(0)->SetTickSize("1/32");
  // A tick size wins over the three decimals still set: 1/32 is 0.03125.
  EXPECT_DOUBLE_EQ(view.CalcDefaultBoxSize(0), 0.03125);
}

// The bar fields run open, close, high, low, so each bar opens on its low and closes on its high.
// Bar i is dated 1 + i January, which means a count above 31 would run past the month.
std::vector<BarSpec> AtrBars(int count) {
  std::vector<BarSpec> bars;
  for (int i = 0; i < count; ++i) {
    // Ranges of 2 with closes on the high: a gap makes bar 14's true range 6.
    const double base = i == 14 ? 14.0 : static_cast<double>(i);
    bars.push_back({CTimeKey(2023, 1, 1 + i), base, base + 2, base + 2, base});
  }
  return bars;
}

// Thirteen bars are too few and give 0. With fourteen the first bar has no close before it and
// counts its own range of 2.
TEST(ChartHelpers, DefaultBrickSizeIsTheFourteenBarAverageTrueRange) {
  CCorvantiViewChart view;
  view.SetSeries(0, MakeSeries(kPeriodDaily, AtrBars(13)));
  EXPECT_DOUBLE_EQ(view.CalcDefaultBrickSize(0), 0);
  view.SetSeries(0, MakeSeries(kPeriodDaily, AtrBars(14)));
  // Each later bar: max(2, |prev close - high| = 1, |prev close - low| = 1) = 2.
  EXPECT_DOUBLE_EQ(view.CalcDefaultBrickSize(0), 2);
  view.SetSeries(0, MakeSeries(kPeriodDaily, AtrBars(20)));
  // Bar 14: high 16, low 14, previous close 15: true range 2; make a gap instead.
  view.GetSeries(0)->PeekBar(14)->SetHigh(21);
  // Of 20 bars the last fourteen, 6 to 19, are averaged, so bar 14 is among them. Its close stays
  // 16, which leaves the true range of bar 15 at 2.
  view.GetSeries(0)->PeekBar(14)->SetLow(20);
  // true range = max(1, |15 - 21| = 6, |15 - 20| = 5) = 6 -> (6 + 13 * 2) / 14
  EXPECT_DOUBLE_EQ(view.CalcDefaultBrickSize(0), RoundSignificant(32.0 / 14, 5));
  EXPECT_DOUBLE_EQ(view.CalcDefaultBrickSize(3), 0);
}

// A refused size returns false and leaves the stored one, so each getter must still show the
// earlier value.
TEST(ChartHelpers, SizeSettersRefuseUnusableValues) {
  CCorvantiViewChart view;
  EXPECT_TRUE(view.SetBrickSize(0.25));
  EXPECT_FALSE(view.SetBrickSize(0));
  EXPECT_FALSE(view.SetBrickSize(std::numeric_limits<double>::infinity()));
  EXPECT_DOUBLE_EQ(view.GetBrickSize(), 0.25);
  EXPECT_FALSE(view.SetPaneBoxSize(0, -2));
  EXPECT_FALSE(view.SetPaneBoxSize(6, 1));
  EXPECT_DOUBLE_EQ(view.GetPaneBoxSize(0), 1.0);  // the refused sizes left the default
  EXPECT_EQ(view.GetPaneReversal(2), 3);
  EXPECT_FALSE(view.SetPaneReversal(2, 0));
  // The price field is not refused like the sizes: 7 reads back as 3, while 1 is kept as given.
  view.SetPointFigurePriceField(7);
  EXPECT_EQ(view.GetPointFigurePriceField(), 3);
  view.SetPointFigurePriceField(1);
  EXPECT_EQ(view.GetPointFigurePriceField(), 1);
}

}  // namespace CV_TEST_NS
