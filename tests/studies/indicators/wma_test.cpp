// The linearly weighted moving average.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_wma.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CStudyWMA> MakeWma(CPriceSeries& series, std::array<uint16_t, 5> p, uint16_t mask) {
  return std::make_unique<CStudyWMA>(nullptr, &series, 0, p[0], p[1], p[2], p[3], p[4], mask);
}

// Written out: weights 1 (oldest) to n (newest) over the weight total.
double Weighted(const std::vector<double>& prices, size_t end, int n) {
  double top = 0.0;
  for (int j = 0; j < n; ++j) top += (j + 1) * prices[end + 1 - static_cast<size_t>(n) + static_cast<size_t>(j)];
  return top / (n * (n + 1) / 2.0);
}

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 20.0 + 5.0 * std::cos(i * 0.45) + (i * 7 % 5) * 0.25;
    rows.push_back({close + 0.5 - i % 2, close + 1.0 + i % 3, close - 1.0 - i % 4 * 0.5, close, 500.0 + i, 0});
  }
  return rows;
}

// The running weighted sums a stretch at a time, one stretch after another,
// as every weighted mean was taken before the stretches ran side by side.
std::vector<double> OneStretchAtATime(const std::vector<double>& prices, int32_t n) {
  const int32_t count = static_cast<int32_t>(prices.size());
  std::vector<double> out(prices.size(), -1.0);
  const double inverse = 1.0 / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
  const int32_t stretch = n > 128 ? n : 128;
  for (int32_t from = n - 1; from < count; from += stretch) {
    const int32_t to = std::min(count, from + stretch);
    double weighted = 0.0, sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double p = prices[static_cast<size_t>(from - n + 1 + j)];
      weighted += static_cast<double>(j + 1) * p;
      sum += p;
    }
    out[static_cast<size_t>(from)] = weighted * inverse;
    for (int32_t i = from + 1; i < to; ++i) {
      const double p = prices[static_cast<size_t>(i)];
      weighted += static_cast<double>(n) * p - sum;
      sum += p - prices[static_cast<size_t>(i - n)];
      out[static_cast<size_t>(i)] = weighted * inverse;
    }
  }
  return out;
}

// Whatever the number of whole stretches (none, fewer than four, a multiple
// of four or not) and whatever is left after them, the stretches run side by
// side give every mean of one stretch after another, to the bit, each bar
// put once.
TEST(StudyWMA, StretchesSideBySideGiveTheMeansOfOneAtATime) {
  uint64_t state = 0x2545F4914F6CDD1Dull;
  std::vector<double> prices;
  for (int i = 0; i < 5000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    prices.push_back(50.0 + static_cast<double>(state >> 11) / 9007199254740992.0 * 10.0);
  }
  for (const int32_t n : {2, 3, 8, 20, 128, 129, 300})
    for (const size_t count :
         {size_t{1}, size_t{130}, size_t{600}, size_t{1100}, size_t{4 * 128 + 19}, size_t{2999}, size_t{5000}}) {
      SCOPED_TRACE("n " + std::to_string(n) + ", " + std::to_string(count) + " prices");
      const std::vector<double> some(prices.begin(), prices.begin() + static_cast<std::ptrdiff_t>(count));
      const std::vector<double> want = OneStretchAtATime(some, n);
      std::vector<double> got(count, -1.0);
      std::vector<int> puts(count, 0);
      RunningWeightedMeans(some.data(), static_cast<int32_t>(count), n, [&](int32_t i, double mean) {
        got[static_cast<size_t>(i)] = mean;
        ++puts[static_cast<size_t>(i)];
      });
      for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(puts[i], static_cast<int32_t>(i) >= n - 1 ? 1 : 0) << "bar " << i;
        ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i]))
            << "bar " << i << ": " << got[i] << " against " << want[i];
      }
    }
}

TEST(StudyWMA, NewestPriceWeighsMost) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, 3, {{2, 14.0 / 6.0}, {3, 20.0 / 6.0}}},
      {{6, 3}, 2, {{1, 4.0}}},
      {{7.5}, 1, {{0, 7.5}}},
      {{5, 5, 5, 5}, 4, {{3, 5.0}}},
      {{1, 2}, 3, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto wma = MakeWma(*series, {c.period, 0, 0, 0, 0}, 0x0007);
    wma->SetStudyData();
    const CStudyValueArray& line = wma->GetValues(0);
    ASSERT_EQ(line.size(), c.expected.size()) << "period " << c.period;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, c.expected[i].bar);
      EXPECT_DOUBLE_EQ(line[i].value, c.expected[i].value);
    }
  }

  // Five lines of the high over a varied series against the written-out
  // weights; the window keeps the newest prices of the longest line.
  auto series = MakeSeries(VariedRows(80));
  std::vector<double> highs;
  for (int32_t i = 0; i < series->GetBarCount(); ++i) highs.push_back(series->PeekBar(i)->GetHigh());
  const std::array<uint16_t, 5> periods = {1, 4, 9, 30, 17};
  auto wma = MakeWma(*series, periods, kLineMaskAll);
  wma->SetPriceField(1);
  wma->SetStudyData();
  for (int k = 0; k < 5; ++k) {
    const int n = periods[static_cast<size_t>(k)];
    const CStudyValueArray& line = wma->GetValues(k);
    ASSERT_EQ(line.size(), highs.size() - static_cast<size_t>(n) + 1) << k;
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_EQ(line[i].bar, static_cast<int32_t>(i) + n - 1);
      EXPECT_NEAR(line[i].value, Weighted(highs, i + static_cast<size_t>(n) - 1, n), 1e-12) << k;
    }
  }
  ASSERT_EQ(wma->GetWindow().size(), 30u);
  EXPECT_EQ(wma->GetWindow().back(), highs.back());
}

TEST(StudyWMA, PendingLinesAndTheWindowOfAStoppedComputation) {
  auto series = MakeCloseSeries(std::vector<double>(30, 2.0));
  // Periods 10 and 50: line 0 computed, line 1 pending.
  auto a = MakeWma(*series, {10, 50, 0, 0, 0}, 0x003F);
  a->SetStudyData();
  EXPECT_EQ(a->GetValues(0).size(), 21u);
  EXPECT_TRUE(a->GetValues(1).empty());
  EXPECT_EQ(a->GetWmaPendingPeriod(), 50);
  EXPECT_EQ(a->GetPendingPeriod(), 0);  // the moving average's own stays unused
  // Periods 50 and 10: nothing computed, the window is empty, and a live
  // bar waits for the next full computation.
  auto b = MakeWma(*series, {50, 10, 0, 0, 0}, 0x003F);
  b->SetStudyData();
  EXPECT_TRUE(b->GetWindow().empty());
  b->AddBar(*series->PeekBar(0), 30);
  EXPECT_TRUE(b->GetValues(0).empty());
  EXPECT_TRUE(b->GetValues(1).empty());
}

TEST(StudyWMA, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(75));
  struct Case {
    std::array<uint16_t, 5> periods;
    int32_t price;
    int32_t firstBars;
  };
  const Case cases[] = {
      {{2, 5, 11, 20, 40}, 3, 42},
      {{2, 5, 11, 50, 60}, 4, 14},  // lines 3 and 4 pending until bar 49
      {{1, 3, 0, 0, 0}, 5, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) {
          auto study = MakeWma(s, c.periods, kLineMaskAll);
          study->SetPriceField(c.price);
          return std::unique_ptr<CStudy>(std::move(study));
        },
        *bars, LiveFrom(c.firstBars)))
        << "first bars " << c.firstBars;
  }
}

TEST(StudyWMA, ArchiveTitleAndFactory) {
  auto series = MakeCloseSeries(std::vector<double>(100, 4.0));
  auto wma = MakeWma(*series, {9, 18, 27, 50, 100}, 0x01FF);
  auto copy = RoundTrip(*wma);
  EXPECT_EQ(copy->GetType(), 502);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(copy->GetPeriod(i), wma->GetPeriod(i));
  EXPECT_EQ(copy->GetLineMask(), 0x01FF);
  EXPECT_EQ(wma->GetTitle(), "WMA");
  EXPECT_EQ(wma->GetMinderTypeIndex(), 1);

  auto made = MakeStudy(502, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  made->SetStudyData();
  ASSERT_EQ(made->GetValues(4).size(), 1u);
  EXPECT_EQ(made->GetValues(4)[0].bar, 99);
  EXPECT_DOUBLE_EQ(made->GetValues(4)[0].value, 4.0);
  ASSERT_NE(MakeEmptyStudy(502), nullptr);
}
}  // namespace CV_TEST_NS
