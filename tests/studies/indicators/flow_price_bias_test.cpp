// Typical Price, Weighted Close and the three BIAS kinds.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_bias.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_tp.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The index alone decides the values. As 23 modulo 11 is 1, the close climbs by 0.5 a bar and
// falls back every 11 bars, with 1.75 taken off at multiples of 4. It stays between 18.25 and 25,
// so no mean of these closes is 0 and the percentage in ReferenceBIAS has a usable divisor.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 20.0 + (i * 23 % 11) * 0.5 - (i % 4 == 0 ? 1.75 : 0.0);
    rows.push_back({close + 0.25, close + 1.5 + (i % 2), close - 1 - (i % 3) * 0.5, close, 10.0 + i, 0});
  }
  return rows;
}

// The window is the n closes ending at bar last, inclusive. The caller must keep last at n - 1 or
// above, as a negative j would become a huge index in the cast.
double Mean(const std::vector<double>& c, int last, int n) {
  double sum = 0;
  for (int j = last - n + 1; j <= last; ++j) sum += c[static_cast<size_t>(j)];
  return sum / n;
}

// BIAS by its definition: second period 0 the percent deviation from the
// n-bar mean, else the difference of the two means times 100.
std::vector<CStudyValue> ReferenceBIAS(const std::vector<double>& c, int n, int m) {
  std::vector<CStudyValue> out;
  // The longer window decides the first bar, so neither mean reaches back before bar 0; a second
  // period of 0 leaves n - 1.
  for (int i = std::max(n, m) - 1; i < static_cast<int>(c.size()); ++i) {
    const double a1 = Mean(c, i, n);
    // The 0 is a switch, not a window length: Mean over no closes would be 0 / 0, so it is not
    // called for m here.
    if (m == 0)
      out.push_back({i, (c[static_cast<size_t>(i)] - a1) / a1 * 100});
    else
      out.push_back({i, (a1 - Mean(c, i, m)) * 100});
  }
  return out;
}

// The periods are captured by value because the maker is called after this function has returned.
StudyMaker BiasMaker(uint16_t n, uint16_t m) {
  return
      [n, m](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyBIAS>(nullptr, &s, 0, n, m)); };
}

// The expected values are (high + low + close) / 3 and (high + low + 2 * close) / 4; the open
// takes no part. For 12, 8, 11 that is 31 / 3 and 42 / 4 = 10.5.
TEST(StudyBarPrice, TypicalPriceAndWeightedCloseOfEachBar) {
  const struct {
    Row bar;
    double tp, wc;
  } cases[] = {
      {{9, 12, 8, 10}, 10.0, 10.0},
      {{9, 12, 8, 11}, 31.0 / 3, 10.5},
      {{0, 0, 0, 0}, 0.0, 0.0},
      {{5, 7.5, 2.25, 3}, 12.75 / 3, 15.75 / 4},
  };
  std::vector<Row> rows;
  for (const auto& c : cases) rows.push_back(c.bar);
  auto series = MakeSeries(rows);
  CStudyTP tp(nullptr, series.get(), 0);
  CStudyWC wc(nullptr, series.get(), 0);
  tp.SetStudyData();
  wc.SetStudyData();
  // The sizes are asserted first because the loop below indexes both lines by bar.
  ASSERT_EQ(tp.GetValues(0).size(), rows.size());
  ASSERT_EQ(wc.GetValues(0).size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(tp.GetValues(0)[i].bar, static_cast<int32_t>(i));
    EXPECT_NEAR(tp.GetValues(0)[i].value, cases[i].tp, 1e-12) << i;
    EXPECT_NEAR(wc.GetValues(0)[i].value, cases[i].wc, 1e-12) << i;
  }

  auto empty = MakeSeries({});
  CStudyTP none(nullptr, empty.get(), 0);
  none.SetStudyData();
  EXPECT_TRUE(none.GetValues(0).empty());

  auto bars = MakeSeries(VariedRows(30));
  // A start of 0 makes the live steps build the line from an empty series. A value depends on its
  // own bar alone, so there is no window length to cover.
  for (int32_t first : {0, 1, 4}) {
    LiveCheckOptions options;
    options.firstBars = first;
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyTP>(nullptr, &s, 0)); }, *bars,
        options));
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyWC>(nullptr, &s, 0)); }, *bars,
        options));
  }

  EXPECT_EQ(tp.GetType(), 533);
  EXPECT_EQ(wc.GetType(), 534);
  EXPECT_EQ(tp.GetTitle(), "TP");
  EXPECT_EQ(wc.GetTitle(), "WC");
  // The formula has nothing to set, so there is no parameter page and callers must expect null.
  EXPECT_EQ(tp.CreateParamData(), nullptr);
  EXPECT_EQ(RoundTrip(tp)->GetType(), 533);
  for (int type : {533, 534}) {
    auto made = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), type);
  }
}

TEST(StudyBIAS, WorkedExamplesOfTheThreeKinds) {
  struct Case {
    std::vector<double> closes;
    uint16_t n, m;
    std::vector<CStudyValue> expected;
  };
  // Nine bars with periods 3 and 6 leave points at bars 5 to 8, and equal closes make both means
  // 8.
  std::vector<double> flat(9, 8.0);
  // In the first case the mean is 11 and the last close lies 2 above it, about 18.18 percent. In
  // the last one the closes 7 to 12 average 9.5 and 1 to 12 average 6.5, so the point is 300.
  const Case cases[] = {
      {{10, 10, 13}, 3, 0, {{2, (13.0 - 11) / 11 * 100}}},
      {{10, 10}, 3, 0, {}},
      // 3-6BIAS over constant closes: 0 from bar 5 on.
      {flat, 3, 6, {{5, 0}, {6, 0}, {7, 0}, {8, 0}}},
      // 6-12BIAS: no point with 11 bars, one at bar 11 with 12.
      {std::vector<double>(11, 3.0), 6, 12, {}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6, 12, {{11, (9.5 - 6.5) * 100}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyBIAS bias(nullptr, series.get(), 0, c.n, c.m);
    bias.SetStudyData();
    ExpectLineRelative(bias.GetValues(0), c.expected, 1e-9, std::to_string(c.n) + "-" + std::to_string(c.m));
  }

  const std::vector<Row> rows = VariedRows(90);
  std::vector<double> closes = ClosesOf(rows);
  auto series = MakeSeries(rows);
  // The constructed kinds, BIAS over several periods, and a second period
  // from a file that is shorter than the first.
  const std::pair<uint16_t, uint16_t> kinds[] = {{3, 6}, {6, 12}, {1, 0}, {10, 0}, {25, 0}, {9, 4}};
  // The pair 9 and 4 starts at bar 8, since the first window is the longer one there. Period 1
  // alone compares a close with itself and gives 0 throughout.
  for (auto [n, m] : kinds) {
    CStudyBIAS bias(nullptr, series.get(), 0, n, m);
    bias.SetStudyData();
    ExpectLineRelative(bias.GetValues(0), ReferenceBIAS(closes, n, m), 1e-9,
                       std::to_string(n) + "-" + std::to_string(m));
  }
}

TEST(StudyBIAS, AnAverageOfZeroGivesNoPoint) {
  // The closes 3 and -3 add up to exactly 0, so bar 4 has a zero mean although its closes are not
  // 0. Such a mean cannot be a divisor: bars 1, 2 and 4 are left out, the line has gaps, and a
  // point's index does not tell its bar.
  auto series = MakeCloseSeries({0, 0, 0, 3, -3, 0, 6});
  CStudyBIAS bias(nullptr, series.get(), 0, 2, 0);
  bias.SetStudyData();
  // Means of two: 0, 0, 1.5, 0, -1.5, 3 at bars 1-6.
  ExpectLineRelative(bias.GetValues(0),
                     {{3, (3 - 1.5) / 1.5 * 100}, {5, (0 + 1.5) / -1.5 * 100}, {6, (6 - 3.0) / 3 * 100}}, 1e-9,
                     "zero means");
  // A division by a zero mean would show up here as an infinity or NaN.
  for (const CStudyValue& p : bias.GetValues(0)) EXPECT_TRUE(std::isfinite(p.value));
}

TEST(StudyBIAS, LiveStepsEqualAFullRecompute) {
  std::vector<Row> rows = VariedRows(60);
  auto bars = MakeSeries(rows);
  const std::pair<uint16_t, uint16_t> kinds[] = {{10, 0}, {3, 6}, {6, 12}, {1, 0}};
  // One bar is too few for a first point, except with period 1. The second start is three bars
  // above the longer period, 13, 9, 15 and 4 bars, so the line already holds points.
  for (auto [n, m] : kinds)
    for (int32_t first : {1, std::max(n, m) + 3}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(BiasMaker(n, m), *bars, LiveFrom(first)))
          << n << "-" << m << " from " << first;
    }
}

TEST(StudyBIAS, KindsNamesPagesArchiveAndFactory) {
  auto series = MakeCloseSeries({1, 2});
  const struct {
    int kind;
    uint16_t n, m;
    int nameId;
    const char* title;
    int minder;
    bool page;
  } kinds[] = {{0, 10, 0, 11596, "BIAS(10)", 34, true},
               {1, 3, 6, 11597, "3-6BIAS", 35, false},
               {2, 6, 12, 11598, "6-12BIAS", 36, false}};
  for (const auto& k : kinds) {
    auto made = MakeStudy(535, k.kind, nullptr, series.get());
    ASSERT_NE(made, nullptr);
    auto& bias = static_cast<CStudyBIAS&>(*made);
    EXPECT_EQ(bias.GetType(), 535);
    EXPECT_EQ(bias.GetPeriod(1), k.n);
    EXPECT_EQ(bias.GetPeriod(2), k.m);
    EXPECT_EQ(bias.GetNameId(), k.nameId);
    EXPECT_EQ(bias.GetTitle(), k.title);
    EXPECT_EQ(bias.GetMinderTypeIndex(), k.minder);
    // Only the kind with an adjustable period offers a page; the pairs 3-6 and 6-12 are fixed.
    EXPECT_EQ(bias.CreateParamData() != nullptr, k.page) << k.title;
    auto copy = RoundTrip(bias);
    EXPECT_EQ(copy->GetPeriod(1), k.n);
    EXPECT_EQ(copy->GetPeriod(2), k.m);
    EXPECT_EQ(copy->GetTitle(), k.title);
    // The page's period reaches BIAS only, kept in range.
    CNewStudyParamVars vars;
    vars.u16[0] = 0;
    FindStudyType(535)->apply(bias, vars);
    // The 0 becomes 1 for the single-period kind, while the two pairs ignore the page value and
    // keep 3 and 6.
    EXPECT_EQ(bias.GetPeriod(1), k.m == 0 ? 1 : k.n);
  }
  // The constructor takes two periods and no kind, so name and title follow from the pair. 5 and 7
  // match none of the three kinds: the name id falls back to that of BIAS and the title is empty.
  CStudyBIAS other(nullptr, series.get(), 0, 5, 7);
  EXPECT_EQ(other.GetNameId(), 11596);
  EXPECT_EQ(other.GetTitle(), "");

  // Defaults on BIAS's generic page: the period 10.
  CStudyBIAS bias(nullptr, series.get(), 0, 25, 0);
  // The study's own period is 25, so the 10 checked below cannot have been copied from it.
  auto page = bias.CreateParamData();
  auto* generic = dynamic_cast<CStdParaData*>(page.get());
  // A page of another type gives null here and ends the test before it is dereferenced.
  ASSERT_NE(generic, nullptr);
  bias.FillDefaultParams(*generic);
  EXPECT_EQ(generic->m_period, 10);
}
}  // namespace CV_TEST_NS
