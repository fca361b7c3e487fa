// The Commodity Channel Index, the Price Channel and High Low Close.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_cci.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Feeds small price series to the three studies and compares the lines they compute with values
// worked out by hand or by plain loops over the same rows. A study is bound to a series,
// SetStudyData fills its lines, and only then are they read through GetValues; AddBar is the live
// path, which has to agree with a full computation. The later tests check the legend text, live
// steps against recomputes, and the factory's defaults with an archive round trip. VariedRows
// depends on its count alone, so a reference loop can work from the very rows the study saw.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 40.0 + 5.0 * std::sin(i * 0.37) + (i * 29 % 11) * 0.3;
    // The order is open, high, low, close. The open stays within 0.6 of the close, while the high
    // is at least 1.0 above it and the low at least 1.2 below, so no bar contradicts itself.
    rows.push_back(
        {close - 0.6 + (i % 4) * 0.4, close + 1.0 + (i % 5) * 0.3, close - 1.2 - (i % 3) * 0.2, close, 800.0 + i, 0});
  }
  return rows;
}

// A bar whose typical price is `tp` (low, high and close all equal it).
Row Flat(double tp) { return {tp, tp, tp, tp}; }

// ---- CCI ----

TEST(StudyCCI, IndexOfTheNewestTypicalPriceAgainstItsWindow) {
  struct Case {
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  // The first two cases differ only in bars 0 and 1 (50 against 1) and expect the same 100, so a
  // price leaking in from before the window would show.
  const Case cases[] = {
      // Typical prices 3, 6, 9 at bars 2-4: mean 6, mean deviation 2,
      // (9 - 6) / (2 x 0.015) = 100.
      {{Flat(50), Flat(50), Flat(3), Flat(6), Flat(9)}, 3, {{4, 100.0}}},
      // Bars 0-1 do not enter: the first index is at bar 2n - 2.
      {{Flat(1), Flat(1), Flat(3), Flat(6), Flat(9)}, 3, {{4, 100.0}}},
      // The newest equal to the mean: 0.
      {{Flat(0), Flat(0), Flat(3), Flat(9), Flat(6)}, 3, {{4, 0.0}}},
      // n equal typical prices: no deviation, index 0.
      {{Flat(7), Flat(7), Flat(7), Flat(7)}, 2, {{2, 0.0}, {3, 0.0}}},
      // (high 12 + low 8 + close 13) / 3 = 11 after 10: mean 10.5,
      // deviation 0.5, 0.5 / 0.0075.
      {{Flat(1), Flat(10), {0, 12, 8, 13}}, 2, {{2, 0.5 / 0.0075}}},
      {{Flat(1), Flat(2), Flat(3), Flat(4)}, 3, {}},  // fewer than 2n - 1 bars
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyCCI cci(nullptr, series.get(), 0, c.period);
    cci.SetStudyData();
    // The label carries only the period, so the four cases of period 3 report under the same name;
    // the bars and values tell them apart.
    ExpectLineNear(cci.GetValues(0), c.expected, 1e-9, "CCI(" + std::to_string(c.period) + ")");
  }

  // Against the written-out definition over a varied series.
  const std::vector<Row> rows = VariedRows(60);
  auto series = MakeSeries(rows);
  const int n = 14;
  CStudyCCI cci(nullptr, series.get(), 0, n);
  cci.SetStudyData();
  std::vector<CStudyValue> expected;
  // With n = 14 and 60 bars the points run from bar 26 to bar 59. The first window is bars 13 to
  // 26, so bars 0 to 12 enter none.
  for (int i = 2 * n - 2; i < static_cast<int>(rows.size()); ++i) {
    double mean = 0;
    for (int j = i - n + 1; j <= i; ++j) {
      const Row& r = rows[static_cast<size_t>(j)];
      mean += (r.low + r.high + r.close) / 3;
    }
    mean /= n;
    // The deviation needs a second pass because it is measured from the finished mean, which
    // shifts with each window.
    double md = 0;
    for (int j = i - n + 1; j <= i; ++j) {
      const Row& r = rows[static_cast<size_t>(j)];
      md += std::fabs((r.low + r.high + r.close) / 3 - mean);
    }
    md /= n;
    const Row& r = rows[static_cast<size_t>(i)];
    // There is no guard for a zero deviation here: these closes never stay level over 14 bars. The
    // level case is among the hand-made ones above.
    expected.push_back({i, ((r.low + r.high + r.close) / 3 - mean) / (0.015 * md)});
  }
  ExpectLineNear(cci.GetValues(0), expected, 1e-7, "CCI(14)");
  EXPECT_EQ(cci.GetValues(0).front().bar, 26);
}

TEST(StudyCCI, TickSeriesAndPeriodZeroComputeNothing) {
  auto ticks = MakeSeries(VariedRows(40), kPeriodPerChange);
  CStudyCCI onTicks(nullptr, ticks.get(), 0, 5);
  onTicks.Values(0).push_back({1, 1.0});  // a previous symbol's point
  // Computing nothing must still clear the line; returning before the clearing would leave the old
  // point at bar 1 on show.
  onTicks.SetStudyData();
  EXPECT_TRUE(onTicks.GetValues(0).empty());
  // The last bar is offered again as the next one, at index 40, because the live path needs its
  // own refusal of this kind of series.
  onTicks.AddBar(*ticks->PeekBar(39), 40);
  EXPECT_TRUE(onTicks.GetValues(0).empty());

  auto bars = MakeSeries(VariedRows(40));
  // Period 0 would mean a mean over no bars, a division by 0 and a first index at bar 2 x 0 - 2 =
  // -2.
  CStudyCCI zero(nullptr, bars.get(), 0, 0);
  zero.SetStudyData();
  zero.AddBar(*bars->PeekBar(39), 40);
  EXPECT_TRUE(zero.GetValues(0).empty());
}

// ---- Price Channel ----

TEST(StudyPCI, ChannelOfTheBarsBeforeEachBar) {
  // Highs and lows of five bars: the channel at bar i spans bars i-n to i-1.
  const std::vector<Row> rows = {
      {5, 6, 4, 5}, {5, 7, 3, 6}, {5, 9, 5, 8}, {5, 20, 1, 10}, {5, 8, 6, 7},
  };
  struct Case {
    size_t bars;
    uint16_t period;
    std::vector<CStudyValue> lower, upper;  // by hand
  };
  // For 5 bars and period 3, bar 3 sees lows 4, 3, 5 and highs 6, 7, 9, giving 3 and 9; bar 4 sees
  // lows 3, 5, 1 and highs 7, 9, 20, giving 1 and 20.
  const Case cases[] = {
      {3, 3, {}, {}},                               // n bars: no point
      {4, 3, {{3, 3}}, {{3, 9}}},                   // bar 3's own 20 and 1 stay out
      {5, 3, {{3, 3}, {4, 1}}, {{3, 9}, {4, 20}}},  // and show at the next bar
      {5, 1, {{1, 4}, {2, 3}, {3, 5}, {4, 1}}, {{1, 6}, {2, 7}, {3, 9}, {4, 20}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(c.bars)));
    CStudyPCI pci(nullptr, series.get(), 0, c.period);
    pci.SetStudyData();
    const std::string what = "PCI(" + std::to_string(c.period) + ") on " + std::to_string(c.bars) + " bars";
    ExpectLineNear(pci.GetValues(0), c.lower, 0, what + " lower");
    ExpectLineNear(pci.GetValues(1), c.upper, 0, what + " upper");
  }

  // On ticks the closes serve as both.
  auto ticks = MakeSeries(rows, kPeriodPerTick);
  CStudyPCI onTicks(nullptr, ticks.get(), 0, 3);
  onTicks.SetStudyData();
  // The closes are 5, 6, 8, 10, 7: bar 3 spans 5, 6, 8 and bar 4 spans 6, 8, 10. The rows' own
  // lows would have given 3 and 1.
  ExpectLineNear(onTicks.GetValues(0), {{3, 5}, {4, 6}}, 0, "ticks lower");
  ExpectLineNear(onTicks.GetValues(1), {{3, 8}, {4, 10}}, 0, "ticks upper");

  // Against the plain least and greatest over a longer series.
  const std::vector<Row> varied = VariedRows(70);
  auto series = MakeSeries(varied);
  CStudyPCI pci(nullptr, series.get(), 0, 10);
  pci.SetStudyData();
  std::vector<CStudyValue> lower, upper;
  for (int i = 10; i < 70; ++i) {
    double lo = 1e300, hi = -1e300;
    // j stops before i, which keeps the bar's own prices out; at i = 10 the window is bars 0 to 9.
    for (int j = i - 10; j < i; ++j) {
      lo = std::min(lo, varied[static_cast<size_t>(j)].low);
      hi = std::max(hi, varied[static_cast<size_t>(j)].high);
    }
    lower.push_back({i, lo});
    upper.push_back({i, hi});
  }
  ExpectLineNear(pci.GetValues(0), lower, 0, "lower");
  ExpectLineNear(pci.GetValues(1), upper, 0, "upper");
  // The windows keep n + 1 = 11 entries, one more than the channel spans.
  EXPECT_EQ(pci.GetWindow().size(), 11u);
  EXPECT_EQ(pci.GetLowsWindow().size(), 11u);

  // Period 0 (a damaged file) has no channel.
  CStudyPCI zero(nullptr, series.get(), 0, 0);
  zero.SetStudyData();
  zero.AddBar(*series->PeekBar(69), 70);
  EXPECT_TRUE(zero.GetValues(0).empty());
}

TEST(StudyPCI, LegendShowsBothLinesAfterTheTitle) {
  // Three bars and period 2 leave a single point, at bar 2, so the legend has just one value a
  // line to show.
  StudyChart chart(MakeSeries({{5, 12.5, 2.25, 5}, {5, 12.5, 2.25, 5}, {5, 12.5, 2.25, 5}}));
  auto& pci = chart.Attach(std::make_unique<CStudyPCI>(nullptr, nullptr, 0, 2));
  pci.SetStudyData();
  int32_t x = 0;
  pci.DrawLegend(chart.dc, 0, false, x, 0);
  ASSERT_GE(chart.dc.Texts().size(), 3u);
  // Both prices are written with six significant digits: 2.25 gets five decimals, 12.5 gets four.
  EXPECT_EQ(chart.dc.Texts()[0], "PCI(2)  2.25000  ");
  EXPECT_EQ(chart.dc.Texts()[1], "  12.5000  ");
  // A hidden lower line leaves the title to the upper one.
  pci.Style(0).lineType = 5;
  // A fresh recording is needed, or Texts()[0] would still be the first legend's text.
  chart.dc = charttest::RecordingDC();
  x = 0;
  pci.DrawLegend(chart.dc, 0, false, x, 0);
  ASSERT_GE(chart.dc.Texts().size(), 1u);
  EXPECT_EQ(chart.dc.Texts()[0], "PCI(2)  12.5000  ");
}

// ---- High Low Close ----

TEST(StudyHLC, AverageOfTheWeightedClose) {
  struct Case {
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  // The weighted close is (2 x close + high + low) / 4, and the first mean falls on bar n - 1: (10
  // + 6) / 2 = 8 at bar 1, then (6 + 14) / 2 = 10 at bar 2.
  const Case cases[] = {
      {{{0, 12, 8, 10}}, 1, {{0, 10.0}}},
      // W = 10, then (2 x 6 + 9 + 3) / 4 = 6, then (2 x 14 + 16 + 12) / 4 = 14.
      {{{0, 12, 8, 10}, {0, 9, 3, 6}, {0, 16, 12, 14}}, 2, {{1, 8.0}, {2, 10.0}}},
      {{{0, 12, 8, 10}, {0, 9, 3, 6}}, 3, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyHLC hlc(nullptr, series.get(), 0, c.period);
    hlc.SetStudyData();
    ExpectLineNear(hlc.GetValues(0), c.expected, 1e-12, "HLC(" + std::to_string(c.period) + ")");
  }
  auto ticks = MakeSeries({{0, 12, 8, 10}, {0, 12, 8, 10}}, kPeriodPerChange);
  // Period 1 would have a point at both bars, so the empty line comes from the series type and not
  // from a lack of bars.
  CStudyHLC onTicks(nullptr, ticks.get(), 0, 1);
  onTicks.SetStudyData();
  EXPECT_TRUE(onTicks.GetValues(0).empty());
}

// ---- live steps, archive, factory ----

TEST(StudyChannels, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(70));
  using Maker = std::unique_ptr<CStudy> (*)(CPriceSeries&, uint16_t);
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and take the series and the
    // period as arguments.
    Maker make;
    uint16_t period;
    int32_t firstBars;
  };
  // Each study starts once with points already there and once before its first. CCI(5) needs 9
  // bars and starts with 12; CCI(14) needs 27 and starts with 3, so its first point has to appear
  // live.
  const Case cases[] = {
      {"CCI",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyCCI>(nullptr, &s, 0, n);
       },
       5, 12},
      {"CCI",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyCCI>(nullptr, &s, 0, n);
       },
       14, 3},
      {"PCI",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyPCI>(nullptr, &s, 0, n);
       },
       10, 14},
      {"PCI",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyPCI>(nullptr, &s, 0, n);
       },
       4, 0},
      {"HLC",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyHLC>(nullptr, &s, 0, n);
       },
       12, 15},
      {"HLC",
       [](CPriceSeries& s, uint16_t n) -> std::unique_ptr<CStudy> {
         return std::make_unique<CStudyHLC>(nullptr, &s, 0, n);
       },
       6, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(
        ExpectLiveEqualsRecompute([&c](CPriceSeries& s) { return c.make(s, c.period); }, *bars, LiveFrom(c.firstBars)))
        << c.name << "(" << c.period << ") from " << c.firstBars << " bars";
  }
}

TEST(StudyChannels, DefaultsTitlesArchiveAndFactory) {
  struct Case {
    int type;
    uint16_t period;
    const char* title;
    int lines;
    int minder;
  };
  const Case cases[] = {
      {519, 14, "CCI(14)", 1, 18},
      {517, 10, "PCI(10)", 2, 16},
      {518, 12, "HLC(12)", 1, 17},
  };
  auto series = MakeSeries(VariedRows(40));
  for (const Case& c : cases) {
    auto empty = MakeEmptyStudy(c.type);
    ASSERT_NE(empty, nullptr) << c.type;
    // The cast is unchecked: a type added to the table must derive from CStudySMA.
    auto& sma = static_cast<CStudySMA&>(*empty);
    EXPECT_EQ(sma.GetPeriod(1), c.period) << c.type;
    EXPECT_EQ(sma.GetDefaultPeriod(), c.period) << c.type;
    EXPECT_EQ(sma.GetTitle(), c.title);
    EXPECT_EQ(sma.GetLineCount(), c.lines) << c.type;
    EXPECT_EQ(sma.GetMinderTypeIndex(), c.minder) << c.type;
    CStdParaData page;
    sma.FillDefaultParams(page);
    EXPECT_EQ(page.m_period, static_cast<int16_t>(c.period)) << c.type;

    auto made = MakeStudy(c.type, 0, nullptr, series.get(), true);
    ASSERT_NE(made, nullptr) << c.type;
    auto& bound = static_cast<CStudySMA&>(*made);
    EXPECT_EQ(bound.GetPeriod(3), c.period) << c.type;
    EXPECT_EQ(bound.GetLineMask(), 7) << c.type;
    // 7 is none of the three defaults, so a period lost in the archive shows up as 14, 10 or 12.
    bound.SetPeriod(1, 7);
    CArchive out;
    bound.Serialize(out);
    CArchive in(out.TakeBuffer());
    // The load goes into the study made empty above, which still holds its default period.
    sma.Serialize(in);
    // Loading must use up exactly the bytes that saving wrote; a leftover would shift whatever is
    // read next from the same archive.
    EXPECT_EQ(in.GetRemaining(), 0u) << c.type;
    EXPECT_EQ(sma.GetPeriod(1), 7) << c.type;
  }
}
}  // namespace CV_TEST_NS
