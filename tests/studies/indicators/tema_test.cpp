// The triple exponential moving average.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_tema.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The three averages written out bar by bar: each one seeded at the bar its
// input starts, all taken at the same bar.
std::vector<CStudyValue> Reference(const std::vector<double>& c, int n) {
  const double a = 2.0 / (n + 1);
  const int start = std::max(n - 1, 1);
  std::vector<CStudyValue> out;
  double e1 = 0, e2 = 0, e3 = 0;
  for (int i = 0; i < static_cast<int>(c.size()); ++i) {
    e1 = i == 0 ? c[0] : a * c[static_cast<size_t>(i)] + (1 - a) * e1;
    if (i == start) e2 = e1;
    if (i > start) e2 = a * e1 + (1 - a) * e2;
    if (i == 2 * start) e3 = e2;
    if (i > 2 * start) e3 = a * e2 + (1 - a) * e3;
    if (i >= 3 * start) out.push_back({i, 3 * e1 - 3 * e2 + e3});
  }
  return out;
}

std::vector<double> Closes(int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(30.0 + 4.0 * std::sin(i * 0.3) + (i * 11 % 6) * 0.5);
  return v;
}

TEST(StudyTEMA, ThreeAveragesTakenAtTheSameBar) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  const Case cases[] = {
      // Period 2 (alpha 2/3): E1 = 1, 5/3, 23/9, 95/27; E2 seeded at bar 1
      // with 5/3, then 61/27; E3 seeded at bar 2 with 61/27. Bar 3:
      // E2 = 61/81 + 190/81 = 251/81, E3 = 502/243 + 61/81 = 685/243.
      {{1, 2, 3, 4}, 2, {{3, 3 * 95.0 / 27 - 3 * 251.0 / 81 + 685.0 / 243}}},
      {{1, 2, 3}, 2, {}},
      // Period 1 follows the close, from bar 3 on.
      {{5, 8, 6, 9, 4}, 1, {{3, 9.0}, {4, 4.0}}},
      {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 3, {{6, 7.0}, {7, 7.0}, {8, 7.0}, {9, 7.0}}},
      {{}, 3, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyTEMA tema(nullptr, series.get(), 0, c.period);
    tema.SetStudyData();
    const CStudyValueArray& line = tema.GetValues(0);
    ASSERT_EQ(line.size(), c.expected.size()) << "period " << c.period << ", " << c.closes.size() << " bars";
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, c.expected[i].bar);
      EXPECT_DOUBLE_EQ(line[i].value, c.expected[i].value);
    }
  }

  // Against the written-out averages over a longer series; the price field
  // is ignored (the close is read).
  const std::vector<double> closes = Closes(90);
  std::vector<Row> rows;
  for (double c : closes) rows.push_back({c - 1, c + 2, c - 3, c, 100, 0});
  auto series = MakeSeries(rows);
  for (uint16_t period : {1, 2, 5, 14}) {
    CStudyTEMA tema(nullptr, series.get(), 0, period);
    tema.SetPriceField(1);
    tema.SetStudyData();
    const std::vector<CStudyValue> expected = Reference(closes, period);
    const CStudyValueArray& line = tema.GetValues(0);
    ASSERT_EQ(line.size(), expected.size()) << period;
    EXPECT_EQ(line.front().bar, 3 * std::max(period - 1, 1));
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, expected[i].bar);
      EXPECT_NEAR(line[i].value, expected[i].value, 1e-9) << period << " point " << i;
    }
  }
}

TEST(StudyTEMA, ComputeEMAPass) {
  std::vector<double> out;
  CStudyTEMA::ComputeEMA({2, 4, 6, 8}, out, 3);  // alpha 0.5: 3, 4.5, 6.25
  EXPECT_EQ(out, (std::vector<double>{4.5, 6.25}));
  CStudyTEMA::ComputeEMA({2, 4, 6}, out, 1);
  EXPECT_EQ(out, (std::vector<double>{4, 6}));
  CStudyTEMA::ComputeEMA({2, 4}, out, 3);
  EXPECT_TRUE(out.empty());
  CStudyTEMA::ComputeEMA({2, 4}, out, 0);
  EXPECT_TRUE(out.empty());
}

TEST(StudyTEMA, LiveStepsEqualAFullRecompute) {
  const std::vector<double> closes = Closes(70);
  std::vector<Row> rows;
  for (size_t i = 0; i < closes.size(); ++i)
    rows.push_back({closes[i] + 0.7 - static_cast<double>(i % 3), closes[i] + 2, closes[i] - 2, closes[i], 100, 0});
  auto bars = MakeSeries(rows);
  struct Case {
    uint16_t period;
    int32_t firstBars;
  };
  // Started with points, and started short of the 3n - 2 bars it needs.
  const Case cases[] = {{5, 20}, {5, 2}, {1, 0}, {14, 45}, {2, 3}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyTEMA(nullptr, &s, 0, c.period)); }, *bars,
        LiveFrom(c.firstBars)))
        << "period " << c.period << ", first bars " << c.firstBars;
  }
}

TEST(StudyTEMA, TitleFollowsThePeriodAndTheArchiveKeepsIt) {
  auto series = MakeCloseSeries(Closes(60));
  CStudyTEMA tema(nullptr, series.get(), 0, 14);
  EXPECT_EQ(tema.GetTitle(), "TEMA(14)");
  EXPECT_EQ(tema.GetLineCount(), 1);
  EXPECT_EQ(tema.GetDefaultPeriod(), 14);
  EXPECT_EQ(tema.GetMinderTypeIndex(), -1);
  tema.SetStudyData();
  EXPECT_EQ(tema.GetValues(0).front().bar, 39);
  // A new period changes the title and the line together.
  tema.SetPeriod(1, 10);
  tema.SetStudyData();
  EXPECT_EQ(tema.GetTitle(), "TEMA(10)");
  EXPECT_EQ(tema.GetValues(0).front().bar, 27);

  // The Defaults button puts the built-in 14 into the generic page.
  CStdParaData page;
  tema.FillDefaultParams(page);
  EXPECT_EQ(page.m_period, 14);

  auto copy = RoundTrip(tema);
  EXPECT_EQ(copy->GetType(), 592);
  EXPECT_EQ(copy->GetPeriod(1), 10);
  EXPECT_EQ(copy->GetTitle(), "TEMA(10)");

  auto made = MakeStudy(592, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 14);
  ASSERT_NE(MakeEmptyStudy(592), nullptr);
}
}  // namespace CV_TEST_NS
