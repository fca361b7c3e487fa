// Butterfly and Spread: studies over the chart's own series and its
// compare series, bars paired by position.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_btf.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_spd.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

using Closes = std::vector<double>;

// A chart view showing `own` in slot 0 and, when not empty, `leg1` and
// `leg2` as compare series 1 and 2.
struct CompareChart {
  // An empty leg leaves its slot unset instead of holding a series without bars. The two are
  // different situations, and the tests that need a series without bars set one themselves.
  CompareChart(const Closes& own, const Closes& leg1, const Closes& leg2) : chart(MakeCloseSeries(own)) {
    if (!leg1.empty()) chart.view.SetSeries(1, MakeCloseSeries(leg1));
    if (!leg2.empty()) chart.view.SetSeries(2, MakeCloseSeries(leg2));
  }
  StudyChart chart;
};

// Expected lines start at bar 0 and have no gaps, so the position in the list serves as the bar
// number.
std::vector<CStudyValue> Points(const Closes& values) {
  std::vector<CStudyValue> points;
  for (size_t k = 0; k < values.size(); ++k) points.push_back({static_cast<int32_t>(k), values[k]});
  return points;
}

// The mean of the n spreads ending at each position from n - 1 on, each
// window added up on its own.
std::vector<CStudyValue> WindowMeans(const Closes& spreads, size_t n) {
  // Adding each window afresh keeps this independent of the study's running sum. When n exceeds
  // the number of spreads the loop never starts and the result is empty, which is the expected
  // average line for a short series. The period n must be at least 1, since it is the divisor and
  // end - 1 is the bar number.
  std::vector<CStudyValue> points;
  for (size_t end = n; end <= spreads.size(); ++end) {
    double sum = 0.0;
    for (size_t i = end - n; i < end; ++i) sum += spreads[i];
    points.push_back({static_cast<int32_t>(end - 1), sum / static_cast<double>(n)});
  }
  return points;
}

// Only the length and the seed vary. The tests give the own series and its legs different seeds,
// so that the paired closes differ.
Closes Walk(int count, uint32_t seed) { return WalkCloses(count, {seed, 50.0, 9, 7, 11, 0.25, 1.25}); }

// ---- Butterfly ----

TEST(StudyBTF, ThreeLegsPairedByPositionUpToTheShortestSeries) {
  struct Case {
    const char* what;
    Closes own, leg1, leg2;
    Closes expected;
  };
  // Each point is own - 2 * leg1 + leg2: 10 - 2 * 5 + 1 = 1 for the first bar. The line is as long
  // as the shortest of the three series, whichever one that is, and values may go below zero.
  const Case cases[] = {
      {"equal lengths", {10, 11, 12}, {5, 5, 5}, {1, 2, 3}, {1, 3, 5}},
      {"series 2 shorter", {10, 11, 12, 13}, {5, 6, 7, 8}, {1, 2}, {1, 1}},
      {"own series shorter", {4}, {1, 9}, {2, 9}, {4}},
      {"series 1 shorter", {8, 8, 8}, {3.5}, {0, 0, 0}, {1}},
      {"negative values", {1, 1}, {2, 3}, {0.5, 0.25}, {-2.5, -4.75}},
  };
  for (const Case& c : cases) {
    CompareChart chart(c.own, c.leg1, c.leg2);
    CStudyBTF& btf = chart.chart.Attach(std::make_unique<CStudyBTF>(nullptr, nullptr, 0));
    btf.SetStudyData();
    ExpectLineNear(btf.GetValues(0), Points(c.expected), 1e-12, c.what);
  }
}

TEST(StudyBTF, OnSeriesOneTheValueIsSeriesTwoLessSeriesOne) {
  // The study's own series is now series 1, so the usual formula shrinks: 7 - 2 * 7 + 10 = 3,
  // which is 10 - 7. The chart's main series takes no part, as the three points show: it has only
  // two bars.
  const Closes own{100, 101}, leg1{7, 9, 4}, leg2{10, 10, 10};
  CompareChart chart(own, leg1, leg2);
  auto btf = std::make_unique<CStudyBTF>(chart.chart.chart, chart.chart.view.GetSeries(1), 1);
  btf->SetStudyData();
  ExpectLineNear(btf->GetValues(0), Points({10 - 7, 10 - 9, 10 - 4}), 1e-12, "inserted on series 1");
}

TEST(StudyBTF, AComputationThatCannotRunLeavesNoStaleLine) {
  CompareChart chart({10, 11}, {5, 5}, {1, 2});
  CStudyBTF& btf = chart.chart.Attach(std::make_unique<CStudyBTF>(nullptr, nullptr, 0));
  btf.SetStudyData();
  // The line must exist first; otherwise the emptiness checked below would not prove that the old
  // points were removed.
  ASSERT_EQ(btf.GetValues(0).size(), 2u);

  chart.chart.view.SetSeries(2, MakeCloseSeries({}));
  btf.SetStudyData();
  EXPECT_TRUE(btf.GetValues(0).empty()) << "series 2 without bars";

  // The line is rebuilt so that the next case, a missing series rather than one without bars, also
  // starts from old points that have to go.
  chart.chart.view.SetSeries(2, MakeCloseSeries({1, 2}));
  btf.SetStudyData();
  ASSERT_EQ(btf.GetValues(0).size(), 2u);
  chart.chart.view.SetSeries(1, nullptr);
  btf.SetStudyData();
  EXPECT_TRUE(btf.GetValues(0).empty()) << "series 1 missing";

  // A default-constructed study has neither chart nor series, and computing it must simply leave
  // the line empty.
  CStudyBTF unbound;
  unbound.SetStudyData();
  EXPECT_TRUE(unbound.GetValues(0).empty());
}

TEST(StudyBTF, LiveBarsEqualAFullComputation) {
  const auto bars = MakeCloseSeries(Walk(40, 7));
  struct Case {
    const char* what;
    int legBars;
    int32_t firstBars;
  };
  // Legs longer than the own series give every bar a point; shorter legs
  // end the line, and new bars past them get none.
  const Case cases[] = {{"long legs", 60, 5}, {"long legs, from no bar", 60, 0}, {"short legs", 25, 3}};
  // The own walk has 40 bars. Legs of 25 bars end the line at bar 24, so bars 25 to 39 arrive live
  // without adding a point.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The single close only fills slot 0. The study under test is built on the series handed to
    // the lambda and takes just its legs from this chart, which must therefore outlive the
    // comparison.
    CompareChart chart({1.0}, Walk(c.legBars, 11), Walk(c.legBars, 13));
    CChart* element = chart.chart.chart;
    ExpectLiveBothWays(
        [element](CPriceSeries& s) -> std::unique_ptr<CStudy> { return std::make_unique<CStudyBTF>(element, &s, 0); },
        *bars, c.firstBars);
  }
}

TEST(StudyBTF, ArchiveHoldsTheStudyBlockAlone) {
  CompareChart chart({1, 2}, {1, 2}, {1, 2});
  CStudyBTF& btf = chart.chart.Attach(std::make_unique<CStudyBTF>(nullptr, nullptr, 0));
  btf.SetLineColorIndex(0, 9);
  auto copy = RoundTrip(btf);
  EXPECT_EQ(copy->GetType(), 562);
  EXPECT_EQ(copy->GetLineColorIndex(0), 9);
  EXPECT_EQ(copy->GetLineCount(), 1);
}

// ---- Spread ----

TEST(StudySPD, SpreadAndItsAverageOverPairedBars) {
  struct Case {
    const char* what;
    Closes own, leg1;
    uint16_t period;
    Closes spreads;
  };
  // The average starts at bar n - 1 of the paired part. In the first case the spreads 1, 3, 1, 5,
  // 3 with period 3 give 5/3, 3 and 3 at bars 2 to 4; in the second only two pairs exist, so the
  // average is the single point 7 at bar 1.
  const Case cases[] = {
      {"equal lengths", {10, 12, 11, 15, 14}, {9, 9, 10, 10, 11}, 3, {1, 3, 1, 5, 3}},
      {"series 1 shorter: no point past its end", {10, 12, 11, 15}, {4, 4}, 2, {6, 8}},
      {"fewer points than n: spread only", {5, 6, 7}, {1, 1, 1}, 12, {4, 5, 6}},
      {"period equal to the points", {3, 4}, {1, 1}, 2, {2, 3}},
      {"negative spreads", {1, 2, 3, 4}, {2.5, 2.5, 2.5, 2.5}, 2, {-1.5, -0.5, 0.5, 1.5}},
  };
  for (const Case& c : cases) {
    CompareChart chart(c.own, c.leg1, {});
    CStudySPD& spd = chart.chart.Attach(std::make_unique<CStudySPD>(nullptr, nullptr, 0, c.period));
    spd.SetStudyData();
    ExpectLineNear(spd.GetValues(0), Points(c.spreads), 1e-12, std::string(c.what) + ", spread");
    ExpectLineNear(spd.GetValues(1), WindowMeans(c.spreads, c.period), 1e-12, std::string(c.what) + ", average");
  }
}

TEST(StudySPD, WithoutSeriesOneThereIsNoSpreadAndStaleLinesGo) {
  CompareChart chart({10, 11, 12}, {1, 1, 1}, {});
  CStudySPD& spd = chart.chart.Attach(std::make_unique<CStudySPD>(nullptr, nullptr, 0, 2));
  spd.SetStudyData();
  ASSERT_EQ(spd.GetValues(0).size(), 3u);
  ASSERT_EQ(spd.GetValues(1).size(), 2u);

  chart.chart.view.SetSeries(1, nullptr);
  spd.SetStudyData();
  EXPECT_TRUE(spd.GetValues(0).empty());
  EXPECT_TRUE(spd.GetValues(1).empty());
  // The running sum has to go together with the lines, since it belongs to spreads that no longer
  // exist.
  EXPECT_EQ(spd.GetRunningSum(), 0.0);

  // A live bar with no partner changes nothing.
  const CPriceBar bar = *chart.chart.Series()->PeekBar(0);
  // Position 3 follows the three bars of the own series. With series 1 removed there is nothing to
  // subtract, so no spread point may appear.
  spd.AddBar(bar, 3);
  EXPECT_TRUE(spd.GetValues(0).empty());
}

TEST(StudySPD, LiveBarsEqualAFullComputation) {
  const auto bars = MakeCloseSeries(Walk(50, 21));
  struct Case {
    const char* what;
    int legBars;
    uint16_t period;
    int32_t firstBars;
  };
  // The starting lengths place the first average differently. With period 12, 15 bars already hold
  // four averages, while from 3 bars the first one arrives live at bar 11. The leg of 30 bars ends
  // the lines at bar 29 although the own series goes on to bar 49.
  const Case cases[] = {
      {"past the period", 70, 12, 15}, {"before the first average", 70, 12, 3},
      {"from no bar", 70, 5, 0},       {"series 1 ends inside the walk", 30, 4, 6},
      {"period 2", 70, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CompareChart chart({1.0}, Walk(c.legBars, 33), {});
    CChart* element = chart.chart.chart;
    const uint16_t period = c.period;
    ExpectLiveBothWays(
        [element, period](CPriceSeries& s) -> std::unique_ptr<CStudy> {
          return std::make_unique<CStudySPD>(element, &s, 0, period);
        },
        *bars, c.firstBars);
  }
}

TEST(StudySPD, LegendShowsSpreadAndAverageWithZeroForAnEmptyLine) {
  struct Case {
    Closes own;
    uint16_t period;
    const char* expected;
  };
  // Values are shown with six significant digits, not counting a leading zero. In the second case
  // the spreads are -8, -7 and 991, so the average is (-7 + 991) / 2 = 492. The last case has just
  // one average point and still shows it as 0.125; only a line without points is shown as zero.
  const Case cases[] = {
      {{11.5}, 12, "Spread  1.50000  |MA(12)  0.000000  |     |"},
      {{2, 3, 1001}, 2, "Spread  991.000  |MA(2)  492.000  |     |"},
      {{10, 10.25}, 2, "Spread  0.250000  |MA(2)  0.125000  |     |"},
  };
  for (const Case& c : cases) {
    // The parentheses matter: they make a list of own.size() closes of 10, whereas braces would
    // make a list of two numbers.
    CompareChart chart(c.own, Closes(c.own.size(), 10.0), {});
    CStudySPD& spd = chart.chart.Attach(std::make_unique<CStudySPD>(nullptr, nullptr, 0, c.period));
    spd.SetStudyData();
    int32_t x = 0;
    spd.DrawLegend(chart.chart.dc, 0, false, x, 0);
    EXPECT_EQ(AllTexts(chart.chart.dc), c.expected);
  }
}

TEST(StudySPD, ArchiveCarriesThePeriodBehindItsTag) {
  // Period 30 differs from the default of 12, so a copy that failed to read the period would be
  // noticed.
  CStudySPD source(nullptr, nullptr, 0, 30);
  EXPECT_EQ(RoundTrip(source)->GetMAPeriod(), 30);

  // The stored block ends with the tag and the period, little-endian.
  const std::string block = StoreBlock(source);
  const std::string tail =
      Bytes({0x4F, 0xA4, 0xC6, 0xB2, 0xBB, 0xCD, 0x50, 0x49, 0xA8, 0x3E, 0xE2, 0xEC, 0xBA, 0xE6, 0x99, 0x74, 30, 0});
  // The size check guards the subtraction below, which would wrap round to a huge offset if the
  // block were shorter than the tail.
  ASSERT_GT(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  const std::string head = block.substr(0, block.size() - tail.size());

  struct Case {
    const char* what;
    std::string period;  // bytes after the tag
    uint16_t expected;
  };
  // The period is read low byte first, so 0x10, 0x27 is 0x2710 = 10000, the upper limit itself.
  // Loading holds the value within 2 to 10000: 0 and 1 become 2, and 65535 becomes 10000.
  const Case cases[] = {
      {"a period", Bytes({0x10, 0x27}), 10000},
      {"0 held at the low end", Bytes({0, 0}), 2},
      {"1 held at the low end", Bytes({1, 0}), 2},
      {"beyond the page held at the high end", Bytes({0xFF, 0xFF}), 10000},
  };
  for (const Case& c : cases) {
    CStudySPD loaded;
    // The first 16 bytes of the tail are the tag, followed here by the period of the case. A
    // result of 0 means that both were consumed.
    EXPECT_EQ(LoadBlock(loaded, head + tail.substr(0, 16) + c.period), 0u) << c.what;
    EXPECT_EQ(loaded.GetMAPeriod(), c.expected) << c.what;
  }

  // An older block without the tag: the bytes stay for what follows and
  // the period stays the constructor's.
  CStudySPD older;
  // Seventeen bytes are enough to be read as a 16-byte tag and then found not to match. All 17
  // must still be reported as unread, or the next item in the archive would start at the wrong
  // place.
  const std::string next = Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  EXPECT_EQ(LoadBlock(older, head + next), next.size());
  EXPECT_EQ(older.GetMAPeriod(), 12);
}

TEST(StudySPD, FactoryAndDefaultsUseTwelve) {
  auto made = MakeStudy(563, 0, nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  // The cast is valid because type 563 makes a CStudySPD; the null check before it has to stop the
  // test first.
  EXPECT_EQ(static_cast<CStudySPD&>(*made).GetMAPeriod(), 12);
  EXPECT_EQ(made->GetTitle(), "Spread");
  EXPECT_EQ(made->GetLineCount(), 2);

  // A period of 40, unlike the default, makes it visible which of the two objects
  // FillDefaultParams writes to.
  CStudySPD spd(nullptr, nullptr, 0, 40);
  CStdRSIParaData page(&spd, 11624);
  spd.FillDefaultParams(page);
  EXPECT_EQ(page.m_maPeriod, 12u);
  EXPECT_EQ(spd.GetMAPeriod(), 40) << "the page takes the default, the study keeps its period";

  auto btf = MakeStudy(562, 0, nullptr, nullptr);
  ASSERT_NE(btf, nullptr);
  EXPECT_EQ(btf->GetTitle(), "Butterfly");
  EXPECT_EQ(btf->GetNameId(), 11623);
}
}  // namespace CV_TEST_NS
