// VIDYA and the Chande Momentum Oscillator.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_cmo.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_vidya.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Closes that wander with flat stretches longer than the windows used;
// highs, lows and opens around them.
std::unique_ptr<CPriceSeries> Wander(int count, double level = 40.0) {
  const std::vector<double> closes = WalkCloses(count, {3u, level, 30, 18, 9, 0.5, 2.0, 1.0});
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double c = closes[static_cast<size_t>(i)];
    rows.push_back({c - 0.25 * (i % 3), c + 0.5 + (i % 4) * 0.1, c - 0.4 - (i % 5) * 0.1, c, 100.0 + i, 0});
  }
  return MakeSeries(rows);
}

double Field(const CPriceBar& b, int field) {
  return field == 0 ? b.GetOpen() : field == 1 ? b.GetHigh() : field == 2 ? b.GetLow() : b.GetClose();
}

std::vector<double> Prices(const CPriceSeries& s, int field) {
  std::vector<double> p;
  for (int i = 0; i < s.GetBarCount(); ++i) p.push_back(Field(*s.PeekBar(i), field));
  return p;
}

// Up and down movement of the n moves ending at bar t, summed directly.
void Moves(const std::vector<double>& p, int t, int n, double& up, double& down) {
  up = down = 0.0;
  for (int j = t - n + 1; j <= t; ++j) {
    const double m = p[static_cast<size_t>(j)] - p[static_cast<size_t>(j - 1)];
    (m >= 0 ? up : down) += std::fabs(m);
  }
}

std::vector<CStudyValue> ReferenceVIDYA(const std::vector<double>& p, int n, int m) {
  std::vector<CStudyValue> out;
  const double a = 2.0 / (m + 1);
  for (int t = n; t < static_cast<int>(p.size()); ++t) {
    const double price = p[static_cast<size_t>(t)];
    if (t == n) {
      out.push_back({t, price});
      continue;
    }
    double up = 0.0;
    double down = 0.0;
    Moves(p, t, n, up, down);
    const double k = up + down > 0.0001 ? a * std::fabs(up - down) / (up + down) : 0.0;
    out.push_back({t, k * price + (1 - k) * out.back().value});
  }
  return out;
}

std::vector<CStudyValue> ReferenceCMO(const std::vector<double>& p, int n) {
  std::vector<CStudyValue> out;
  for (int t = n; t < static_cast<int>(p.size()); ++t) {
    double up = 0.0;
    double down = 0.0;
    Moves(p, t, n, up, down);
    out.push_back({t, up + down != 0.0 ? (up - down) / (up + down) * 100 : 0.0});
  }
  return out;
}

std::unique_ptr<CStudyVIDYA> MakeVidya(CPriceSeries& s, uint16_t n, uint16_t m, int field = 3) {
  auto study = Bound<CStudyVIDYA>(s, n, m);
  study->SetPriceField(field);
  return study;
}

std::unique_ptr<CStudyCMO> MakeCmo(CPriceSeries& s, uint16_t n, int field = 3) {
  auto study = Bound<CStudyCMO>(s, n);
  study->SetPriceField(field);
  return study;
}

// ---- VIDYA ----

TEST(StudyVIDYA, WorkedExamples) {
  struct Case {
    std::vector<double> closes;
    uint16_t n, m;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // Every move up, a = 1/3: K = 1/3, seeded with the price at bar n.
      {{10, 11, 12, 13, 14}, 2, 5, {{2, 12.0}, {3, 37.0 / 3}, {4, 116.0 / 9}}},
      // Flat prices: K = 0, the average carries on at the seed (never 0).
      {{5, 5, 5, 5, 5, 5}, 3, 5, {{3, 5.0}, {4, 5.0}, {5, 5.0}}},
      // One down move against one up move of the same size: K = 0.
      {{10, 12, 10, 12}, 2, 1, {{2, 10.0}, {3, 10.0}}},
      // n + 1 bars give one point; n bars none.
      {{3, 4, 6}, 2, 9, {{2, 6.0}}},
      {{3, 4}, 2, 9, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto vidya = MakeVidya(*series, c.n, c.m);
    vidya->SetStudyData();
    ExpectLineNear(vidya->GetValues(0), c.expected, 1e-12, "VIDYA(" + std::to_string(c.n) + ")");
  }
}

TEST(StudyVIDYA, ValuesFollowTheDefinitionForEachPrice) {
  auto series = Wander(300);
  for (int field : {0, 1, 2, 3, 4}) {
    for (uint16_t n : {1, 2, 9, 40}) {
      auto vidya = MakeVidya(*series, n, 5, field);
      vidya->SetStudyData();
      // Field 4 reads the close, like every field but open, high and low.
      const std::vector<double> p = Prices(*series, field == 4 ? 3 : field);
      ExpectLineRelative(vidya->GetValues(0), ReferenceVIDYA(p, n, 5), 1e-9,
                         "field " + std::to_string(field) + " n " + std::to_string(n));
    }
  }
}

TEST(StudyVIDYA, BadPeriodsComputeNothingAndClearStaleLines) {
  auto series = Wander(40);
  auto vidya = MakeVidya(*series, 9, 5);
  vidya->SetStudyData();
  ASSERT_FALSE(vidya->GetValues(0).empty());
  for (auto [n, m] : {std::pair<uint16_t, uint16_t>{0, 5}, {9, 0}, {10001, 5}, {9, 60000}}) {
    vidya->SetPeriods(n, m);
    vidya->SetStudyData();
    EXPECT_TRUE(vidya->GetValues(0).empty()) << n << "," << m;
    vidya->AddBar(*series->PeekBar(39), 40);
    vidya->UpdateLastBar();
    EXPECT_TRUE(vidya->GetValues(0).empty()) << n << "," << m;
  }
  // A series shorter than n + 1: nothing, also through a chart file.
  auto tiny = Wander(9);
  auto stored = MakeVidya(*tiny, 0, 5);
  ExpectStoredStudyComputesNothing(*stored, *tiny, "momentum period 0");
}

TEST(StudyVIDYA, LiveStepsEqualAFullRecompute) {
  auto bars = Wander(120);
  for (auto [n, firstBars] : {std::pair<uint16_t, int32_t>{9, 14}, {9, 1}, {9, 10}, {1, 1}, {30, 35}}) {
    EXPECT_TRUE(ExpectLiveBothWays([n = n](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeVidya(s, n, 5, 2)); },
                                   *bars, firstBars))
        << "VIDYA(" << n << ") from " << firstBars;
  }
}

TEST(StudyVIDYA, ArchiveAndFactory) {
  auto series = Wander(20);
  auto vidya = MakeVidya(*series, 14, 7, 1);
  auto copy = RoundTrip(*vidya);
  EXPECT_EQ(copy->GetPeriod(1), 14);
  EXPECT_EQ(copy->GetPeriod(2), 7);
  EXPECT_EQ(copy->GetPeriod(3), 9);
  EXPECT_EQ(copy->GetPriceField(), 1);

  // The study block, then n and m as 16-bit words.
  CStudyVIDYA blank;
  std::string block = StoreBlock(blank);
  block.resize(block.size() - 4);
  AppendBytes(block, {0x15, 0x00, 0x03, 0x00});
  CStudyVIDYA loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 21);
  EXPECT_EQ(loaded.GetPeriod(2), 3);

  auto made = MakeStudy(578, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "VIDYA");
  EXPECT_EQ(made->GetPeriod(1), 9);
  EXPECT_EQ(made->GetPeriod(2), 5);
  EXPECT_EQ(made->GetPriceField(), 3);
}

// ---- CMO ----

TEST(StudyCMO, WorkedExamples) {
  struct Case {
    std::vector<double> closes;
    uint16_t n;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 2}, 2, {{2, 100.0}, {3, 0.0}}},
      {{1, 2, 3, 2}, 3, {{3, 100.0 / 3}}},
      // A zero move is an up move of 0; a window of zero moves gives 0.
      {{5, 5, 3, 3, 3, 3}, 2, {{2, -100.0}, {3, -100.0}, {4, 0.0}, {5, 0.0}}},
      // n bars give no point, n + 1 bars one.
      {{1, 2, 3, 4, 5}, 5, {}},
      {{1, 2, 3, 4, 5, 4}, 5, {{5, 60.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto cmo = MakeCmo(*series, c.n);
    cmo->SetStudyData();
    ExpectLineNear(cmo->GetValues(0), c.expected, 1e-12, "CMO(" + std::to_string(c.n) + ")");
  }
}

TEST(StudyCMO, LongSeriesMatchesTheDefinitionAndFlatWindowsGiveExactlyZero) {
  // Steps of 0.13 on a large level do not add up exactly in binary.
  auto series = MakeCloseSeries(WalkCloses(5000, {3u, 100000.0, 30, 18, 9, 0.13, 0.52, 1.0}));
  for (uint16_t n : {2, 7, 14}) {
    auto cmo = MakeCmo(*series, n);
    cmo->SetStudyData();
    const std::vector<double> p = Prices(*series, 3);
    const std::vector<CStudyValue> want = ReferenceCMO(p, n);
    ExpectLineNear(cmo->GetValues(0), want, 1e-6, "CMO(" + std::to_string(n) + ")");
    // Running sums must not leave a residue in a window without moves.
    for (size_t i = 0; i < want.size(); ++i)
      if (want[i].value == 0.0) {
        ASSERT_EQ(cmo->GetValues(0)[i].value, 0.0) << "bar " << want[i].bar;
      }
  }
}

TEST(StudyCMO, BadPeriodsComputeNothing) {
  auto series = Wander(30);
  for (uint16_t n : {0, 1, 10001}) {
    auto cmo = MakeCmo(*series, n);
    cmo->SetStudyData();
    EXPECT_TRUE(cmo->GetValues(0).empty()) << n;
    cmo->AddBar(*series->PeekBar(29), 30);
    cmo->UpdateLastBar();
    EXPECT_TRUE(cmo->GetValues(0).empty()) << n;
  }
}

// A bar that changes before the window is full must be read as it ends up:
// the newest price is replaced even while the line has no point.
TEST(StudyCMO, LiveStepsEqualAFullRecomputeFromAShortSeries) {
  auto bars = Wander(90);
  for (auto [n, firstBars] : {std::pair<uint16_t, int32_t>{14, 20}, {14, 1}, {14, 0}, {2, 2}, {40, 45}}) {
    for (int field : {3, 0}) {
      EXPECT_TRUE(ExpectLiveBothWays(
          [n = n, field](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeCmo(s, n, field)); }, *bars, firstBars))
          << "CMO(" << n << ") from " << firstBars << " field " << field;
    }
  }
}

// A full computation runs the stretches between the windows summed afresh
// side by side; each bar must still be stepped as the live steps step it,
// one after another: the same points to the bit, whatever the number of
// whole stretches (none, fewer than four, several fours and some over).
TEST(StudyCMO, FullComputationStepsEveryBarAsTheLiveStepsDo) {
  auto bars = Wander(260);
  for (uint16_t n : {2, 3, 7, 20, 60}) {
    LiveCheckOptions exact = LiveFrom(1, false);
    exact.tolerance = 0.0;
    EXPECT_TRUE(ExpectLiveEqualsRecompute([n](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeCmo(s, n)); },
                                          *bars, exact))
        << "CMO(" << n << ")";
  }
}

TEST(StudyCMO, ReferenceLinesArchiveAndFactory) {
  CStudyCMO blank;
  ASSERT_EQ(blank.GetHorizonLines().size(), 3u);
  EXPECT_EQ(blank.GetHorizonLines()[0].value, 50.0);
  EXPECT_EQ(blank.GetHorizonLines()[1].value, 0.0);
  EXPECT_EQ(blank.GetHorizonLines()[2].value, -50.0);
  EXPECT_EQ(blank.GetHorizonLines()[2].color, 23);
  EXPECT_EQ(blank.GetPeriod(1), 5);

  auto series = Wander(20);
  auto cmo = MakeCmo(*series, 14, 2);
  auto copy = RoundTrip(*cmo);
  EXPECT_EQ(copy->GetTitle(), "CMO(14)");
  EXPECT_EQ(copy->GetPriceField(), 2);

  // The study block (which carries the price field), then n as a word.
  std::string block = StoreBlock(blank);
  block.resize(block.size() - 2);
  AppendBytes(block, {0x0E, 0x00});
  CStudyCMO loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 14);

  auto made = MakeStudy(582, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "CMO(20)");
}
}  // namespace CV_TEST_NS
