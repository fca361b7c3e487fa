// %BB, the close between the Bollinger bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_bolb.h"
#include "studies/indicators/study_factory.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Closes with flat stretches long enough to empty a window's spread.
std::vector<double> VariedCloses(int count) { return WalkCloses(count, {1234567u, 20.0, 31, 24, 21, 0.25, 2.5}); }

// %B from its definition: the mean and the population deviation of the n
// closes ending at each bar.
std::vector<CStudyValue> ReferenceBolb(const std::vector<double>& c, int n, double factor) {
  std::vector<CStudyValue> out;
  // The first full window ends at bar n - 1, so a series shorter than n gives no points. Each
  // window is summed afresh, so no rounding is carried from one bar to the next.
  for (int last = n - 1; last < static_cast<int>(c.size()); ++last) {
    double mean = 0;
    for (int j = last - n + 1; j <= last; ++j) mean += c[j];
    mean /= n;
    double squares = 0;
    for (int j = last - n + 1; j <= last; ++j) squares += (c[j] - mean) * (c[j] - mean);
    // A flat window has no band to place the close in. The bar is left out and the line has a gap
    // there, where dividing would give 0 / 0.
    if (squares <= 0) continue;
    const double d = std::sqrt(squares / n) * factor;
    // This also catches a factor of 0 or below, where d is not positive.
    if (2 * d <= 1e-8) continue;
    // The lower band is mean - d and the width is 2d, so 0 means on the lower band and 1 on the
    // upper. The value is not clamped: a close outside the bands falls below 0 or above 1.
    out.push_back({last, (c[last] - (mean - d)) / (2 * d)});
  }
  return out;
}

TEST(StudyBOLB, WorkedCasesAndEdgeCases) {
  // n = 3 over 1, 2, 3, 2: window (1, 2, 3) has mean 2 and deviation
  // sqrt(2/3); window (2, 3, 2) mean 7/3 and deviation sqrt(2/9).
  const double d1 = 2 * std::sqrt(2.0 / 3);
  // Both d1 and d2 already contain the factor 2, so each is half the width between the bands.
  const double d2 = 2 * std::sqrt(2.0 / 9);
  struct Case {
    const char* name;
    std::vector<double> closes;
    uint16_t n;
    double factor;
    std::vector<CStudyValue> expected;
  };
  // For 1 and 3 the mean is 2 and the deviation 1. Factor 2 puts the bands at 0 and 4, so the
  // close 3 gives 3 / 4; factor 0.5 puts them at 1.5 and 2.5, giving 1.5. In 2, 2, 5 the first
  // window has no spread and no point; the second has mean 3.5 and deviation 1.5, which puts 5 on
  // the upper band.
  const Case cases[] = {
      {"on the upper band", {1, 3}, 2, 1.0, {{1, 1.0}}},
      {"on the lower band", {3, 1}, 2, 1.0, {{1, 0.0}}},
      {"inside wider bands", {1, 3}, 2, 2.0, {{1, 0.75}}},
      {"beyond narrower bands", {1, 3}, 2, 0.5, {{1, 1.5}}},
      {"no spread, then a move", {2, 2, 5}, 2, 1.0, {{2, 1.0}}},
      {"three closes", {1, 2, 3, 2}, 3, 2.0, {{2, (1 + d1) / (2 * d1)}, {3, (d2 - 1.0 / 3) / (2 * d2)}}},
      {"constant closes", {4, 4, 4, 4}, 2, 2.0, {}},
      {"factor 0", {1, 3, 2}, 2, 0.0, {}},
      {"negative factor", {1, 3, 2}, 2, -1.0, {}},
      {"period 0", {1, 3, 2}, 0, 2.0, {}},
      {"period beyond the series", {1, 3, 2}, 4, 2.0, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyBOLB study(nullptr, series.get(), 0, c.n, c.factor);
    study.SetStudyData();
    ExpectLineNear(study.GetValues(0), c.expected, 1e-12, c.name);
  }
}

TEST(StudyBOLB, FollowsItsDefinitionOverAVariedSeries) {
  const std::vector<double> closes = VariedCloses(200);
  auto series = MakeCloseSeries(closes);
  // With n = 2 and factor 1 the bands are the two closes themselves, so apart from rounding a
  // point is 0 or 1, or missing when they are equal.
  for (auto [n, factor] : {std::pair{21, 2.0}, std::pair{7, 2.1}, std::pair{2, 1.0}}) {
    CStudyBOLB study(nullptr, series.get(), 0, static_cast<uint16_t>(n), factor);
    study.SetStudyData();
    // The carried sum rounds a little differently from a fresh one.
    ExpectLineNear(study.GetValues(0), ReferenceBolb(closes, n, factor), 1e-9, "n " + std::to_string(n));
  }
}

TEST(StudyBOLB, LiveStepsEqualAFullRecompute) {
  // The flat stretches make the newest bar's point come and go as the bar
  // changes in place.
  std::vector<Row> rows;
  for (double c : VariedCloses(120)) rows.push_back({c, c + 0.5, c - 0.5, c, 100, 0});
  // Each open becomes the close of the bar before; bar 0 has none and keeps its own close.
  for (size_t i = 1; i < rows.size(); ++i) rows[i].open = rows[i - 1].close;
  auto bars = MakeSeries(rows);
  for (uint16_t n : {2, 5, 21}) {
    // One bar is short of every n, 5 bars just fill the window of 5, and 30 are past all three.
    for (int32_t first : {1, 5, 30}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [n](CPriceSeries& s) {
            return std::unique_ptr<CStudy>(std::make_unique<CStudyBOLB>(nullptr, &s, 0, n, 2.0));
          },
          *bars, LiveFrom(first)))
          << "n " << n << " from " << first;
    }
  }
}

TEST(StudyBOLB, UnpricedSeriesGetNothing) {
  // 30 closes are plenty for n = 5, so the empty line comes from the kind of series and not from
  // its length. Computing, live steps and drawing are each tried, and DrawLastPoints has to return
  // true even with nothing drawn.
  StudyChart chart(MakeCloseSeries(VariedCloses(30), kPeriodPerChange));
  auto& study = chart.Attach(std::make_unique<CStudyBOLB>(nullptr, nullptr, 0, 5, 2.0));
  study.SetStudyData();
  study.AddBar(*chart.Series()->PeekBar(2), chart.Series()->GetBarCount());
  study.UpdateLastBar();
  study.Draw(chart.dc);
  EXPECT_TRUE(study.DrawLastPoints(chart.dc));
  study.DrawLastSegments(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
  EXPECT_TRUE(study.GetValues(0).empty());
}

TEST(StudyBOLB, ArchiveDefaultsTitleAndFactory) {
  auto series = MakeCloseSeries(VariedCloses(30));
  CStudyBOLB study(nullptr, series.get(), 0, 21, 2.0);
  EXPECT_EQ(study.GetTitle(), "BOLB(21 , 2.0)");
  EXPECT_EQ(study.GetPeriod(1), 21);
  EXPECT_EQ(study.GetDoubleParam(1), 2.0);
  // The study block, then n and the factor, no tag.
  const std::string block = StoreBlock(study);
  const std::string tail = Bytes({21, 0, 0, 0, 0, 0, 0, 0, 0, 0x40});
  // The tail is 2 bytes of period and 8 of factor. Cutting it off leaves a head to which the
  // hand-written tails below are joined. The size is checked first because the subtraction is
  // unsigned.
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  const std::string head = block.substr(0, block.size() - tail.size());
  CStudyBOLB read;
  // The defaults depend on where they come from: 7 and 2.1 from the plain constructor, 21 and 2.0
  // from the factory, 20 and 2.0 on the parameter page.
  EXPECT_EQ(read.GetPeriod(1), 7);
  EXPECT_EQ(read.GetFactor(), 2.1);
  // n 10, factor 2.5.
  EXPECT_EQ(LoadBlock(read, head + Bytes({10, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40})), 0u);
  EXPECT_EQ(read.GetPeriod(1), 10);
  EXPECT_EQ(read.GetFactor(), 2.5);
  EXPECT_EQ(read.GetTitle(), "BOLB(10 , 2.5)");
  // Periods outside 1-1000 are brought inside.
  for (auto [low, high, period] : {std::tuple{0, 0, 1}, std::tuple{0x88, 0x13, 1000}, std::tuple{0xE8, 0x03, 1000}}) {
    // The low byte comes first: 0x88, 0x13 is 0x1388 = 5000 and comes down to 1000, while 0xE8,
    // 0x03 is 1000 itself and stays.
    CStudyBOLB odd;
    EXPECT_EQ(LoadBlock(odd, head + Bytes({low, high, 0, 0, 0, 0, 0, 0, 0, 0x40})), 0u);
    EXPECT_EQ(odd.GetPeriod(1), period);
  }
  // A factor that is not a number falls back to the built-in one.
  CStudyBOLB damaged;
  EXPECT_EQ(LoadBlock(damaged, head + Bytes({10, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F})), 0u);
  // The result is 2.0 and not the 2.1 that the constructor set, so a bad factor is replaced and
  // not just skipped.
  EXPECT_EQ(damaged.GetFactor(), 2.0);
  auto copy = RoundTrip(study);
  EXPECT_EQ(copy->GetPeriod(1), 21);
  EXPECT_EQ(copy->GetFactor(), 2.0);

  CStdBOLBParaData page(&study, 11629, false);
  study.FillDefaultParams(page);
  EXPECT_EQ(page.m_period, 20u);
  EXPECT_EQ(page.m_factor, 2.0);

  auto made = MakeStudy(568, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "BOLB(21 , 2.0)");
  CNewStudyParamVars vars;
  vars.u16[0] = 12;
  vars.f64[0] = 1.5;
  // The catalog entry takes the period from u16[0] and the factor from f64[0]. Its pointer is used
  // directly, so type 568 must have an entry.
  FindStudyType(568)->apply(*made, vars);
  EXPECT_EQ(made->GetTitle(), "BOLB(12 , 1.5)");
}
}  // namespace CV_TEST_NS
