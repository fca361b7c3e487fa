// Williams's Accumulation/Distribution, the Oscillator and
// Accumulation/Distribution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_ad.h"
#include "studies/indicators/study_osc.h"
#include "studies/indicators/study_wad.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that wander up and down, with repeated closes, bars of no range and
// bars of no volume among them.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double mid = 50.0 + 6.0 * std::sin(i * 0.53) + (i % 4) * 0.5;
    const double half = i % 8 == 5 ? 0.0 : 0.4 + (i * 7 % 5) * 0.3;
    const double close = i % 6 == 2 && !rows.empty() ? rows.back().close : mid + half * (((i * 29) % 9) - 4) / 4.0;
    const double high = std::max(mid + half, close);
    const double low = std::min(mid - half, close);
    const double volume = i % 10 == 7 ? 0.0 : 500.0 + (i * 61 % 400);
    rows.push_back({mid, high, low, close, volume, volume * mid});
  }
  return rows;
}

// Live bars fed whole, and fed as a tick that then changes to the whole
// bar; both must leave the lines a full computation gives.

// ---- Williams's Accumulation/Distribution ----

TEST(StudyWAD, WorkedExamples) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {"one bar", {{10, 10, 10, 10}}, {}},
      // Rising above a previous close under the low: the previous close is
      // the base (12 - 10).
      {"two bars", {{10, 10, 10, 10}, {12, 13, 11, 12}}, {{1, 2.0}}},
      {"rising, falling, unchanged",
       {{10, 10, 10, 10}, {12, 13, 11, 12}, {12, 12.5, 11.5, 12}, {12, 12.5, 10.5, 11}, {12, 13.5, 12, 13}},
       // +2 (over min(10, 11)); 0; 11 - max(12, 12.5) = -1.5; 13 - min(11, 12) = +2.
       {{1, 2.0}, {2, 2.0}, {3, 0.5}, {4, 2.5}}},
      // The low is the base when the previous close lies above it; the high
      // when a falling close's previous one lies below it.
      {"low and high as the base", {{10, 10, 10, 10}, {11, 12, 9, 11}, {9, 12, 8, 9}}, {{1, 2.0}, {2, -1.0}}},
      {"changes within 1e-10 are none",
       {{10, 10, 10, 10}, {10, 11, 9, 10 + 5e-11}, {10, 11, 9, 10 - 5e-11}},
       {{1, 0.0}, {2, 0.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyWAD wad(nullptr, series.get(), 0);
    wad.SetStudyData();
    ExpectLineRelative(wad.GetValues(0), c.expected, 1e-9, c.what);
  }
}

TEST(StudyWAD, TickOnTheNewestBarOfTwo) {
  auto series = MakeSeries({{10, 10, 10, 10}, {10, 10, 10, 10}});
  CStudyWAD wad(nullptr, series.get(), 0);
  wad.SetStudyData();
  ASSERT_EQ(wad.GetValues(0).size(), 1u);
  EXPECT_EQ(wad.GetValues(0)[0].value, 0.0);
  CPriceBar& last = *series->GetLastBar();
  last.SetHigh(14);
  last.SetLow(9);
  last.SetClose(13);
  wad.UpdateLastBar();
  ASSERT_EQ(wad.GetValues(0).size(), 1u);
  // Rising from 10 to 13 over a low of 9: the low is the base, 0 + 4.
  EXPECT_EQ(wad.GetValues(0)[0].value, 4.0);
}

TEST(StudyWAD, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  for (int32_t first : {0, 1, 2, 5}) {
    EXPECT_TRUE(
        ExpectLiveBothWays([](CPriceSeries& s) { return std::make_unique<CStudyWAD>(nullptr, &s, 0); }, *bars, first))
        << "first bars " << first;
  }
}

// ---- Accumulation/Distribution ----

TEST(StudyAD, WorkedExamples) {
  // Closes at the high, the low, the middle; no range; a quarter up.
  auto series = MakeSeries(
      {{10, 12, 8, 12, 100}, {10, 12, 8, 8, 300}, {10, 12, 8, 10, 50}, {9, 9, 9, 9, 70}, {10, 12, 8, 11, 40}});
  CStudyAD ad(nullptr, series.get(), 0);
  ad.SetStudyData();
  ExpectLineRelative(ad.GetValues(0), {{0, 100.0}, {1, -200.0}, {2, -200.0}, {3, -200.0}, {4, -180.0}}, 1e-9,
                     "five bars");
  auto none = MakeSeries({});
  CStudyAD empty(nullptr, none.get(), 0);
  empty.SetStudyData();
  EXPECT_TRUE(empty.GetValues(0).empty());
}

TEST(StudyAD, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  for (int32_t first : {0, 1, 5}) {
    EXPECT_TRUE(
        ExpectLiveBothWays([](CPriceSeries& s) { return std::make_unique<CStudyAD>(nullptr, &s, 0); }, *bars, first))
        << "first bars " << first;
  }
}

TEST(StudyAccumulation, TitlesStylesAndTheBaseBlock) {
  CStudyWAD wad;
  CStudyAD ad;
  EXPECT_EQ(wad.GetTitle(), "WAD");
  EXPECT_EQ(ad.GetTitle(), "AD");
  EXPECT_EQ(wad.GetType(), 539);
  EXPECT_EQ(ad.GetType(), 542);
  EXPECT_EQ(wad.GetLineCount(), 1);
  EXPECT_TRUE(wad.GetHorizonLines().empty());
  EXPECT_EQ(wad.CreateParamData(), nullptr);
  // Both write the study block alone.
  CStudy plain;
  EXPECT_EQ(StoreBlock(wad).size(), StoreBlock(plain).size());
  auto copy = RoundTrip(ad);
  EXPECT_EQ(copy->GetType(), 542);
}

// ---- Oscillator ----

TEST(StudyOSC, WorkedExamples) {
  struct Case {
    const char* what;
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {"constant closes", {7, 7, 7, 7, 7}, 3, {{3, 100.0}, {4, 100.0}}},
      {"a ramp", {1, 2, 3, 4}, 2, {{2, 3.0 / 5 * 200}, {3, 4.0 / 7 * 200}}},
      {"a series of exactly n bars", {1, 2, 3}, 3, {}},
      // Closes that add up to 0 give no point instead of a division by 0.
      {"window sums of 0", {1, -1, 1, -1, 3}, 2, {{4, 3.0 / 2 * 200}}},
      {"a window sum of 0 after a point", {2, 2, -4, 4, 1}, 2, {{2, -4.0 / -2 * 200}, {4, 1.0 / 5 * 200}}},
      {"period 1", {2, 4, 5}, 1, {{1, 100.0}, {2, 100.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyOSC osc(nullptr, series.get(), 0, c.period);
    osc.SetStudyData();
    ExpectLineRelative(osc.GetValues(0), c.expected, 1e-9, c.what);
  }
}

TEST(StudyOSC, ExactlyNBarsGetTheirFirstPointFromTheNextLiveBar) {
  auto all = MakeCloseSeries({4, 6, 8, 10});
  auto series = CopyFirstBars(*all, 3);
  CStudyOSC osc(nullptr, series.get(), 0, 3);
  osc.SetStudyData();
  EXPECT_TRUE(osc.GetValues(0).empty());
  osc.AddBar(*all->PeekBar(3), 3);
  ExpectLineRelative(osc.GetValues(0), {{3, 10.0 / 24 * 300}}, 1e-9, "live bar");
}

TEST(StudyOSC, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  std::vector<Row> signs;
  for (int i = 0; i < 40; ++i) {
    const double c = i % 4 < 2 ? 1.0 : -1.0;
    signs.push_back({c, std::max(c, 0.0), std::min(c, 0.0), c, 10});
  }
  auto zeroSums = MakeSeries(signs);
  for (uint16_t n : {1, 4, 12})
    for (int32_t first : {0, 1, static_cast<int32_t>(n), n + 1, n + 3}) {
      auto make = [n](CPriceSeries& s) { return std::make_unique<CStudyOSC>(nullptr, &s, 0, n); };
      EXPECT_TRUE(ExpectLiveBothWays(make, *bars, first)) << "period " << n << ", first bars " << first;
      EXPECT_TRUE(ExpectLiveBothWays(make, *zeroSums, first)) << "sums of 0, period " << n << ", first bars " << first;
    }
}

TEST(StudyOSC, PageDefaultsAndBlock) {
  CStudyOSC osc(nullptr, nullptr, 0, 10);
  EXPECT_EQ(osc.GetTitle(), "OSC(10)");
  EXPECT_EQ(osc.GetPeriod(1), 10);
  EXPECT_EQ(osc.GetPeriod(4), 10);
  auto page = osc.CreateParamData();
  auto* generic = dynamic_cast<CStdParaData*>(page.get());
  ASSERT_NE(generic, nullptr);
  ASSERT_NE(generic->m_pPeriod, nullptr);
  CStdParaData defaults;
  osc.FillDefaultParams(defaults);
  EXPECT_EQ(defaults.m_period, 12);

  auto copy = RoundTrip(osc);
  EXPECT_EQ(copy->GetPeriod(1), 10);
  // The block is the study block and the period (u16).
  CStudyOSC blank;
  std::string base = StoreBlock(blank);
  base.resize(base.size() - 2);
  struct Case {
    unsigned char lo, hi;
    uint16_t want;
  };
  for (const Case& c : {Case{0x0E, 0x00, 14}, Case{0x00, 0x00, 1}, Case{0x40, 0x9C, 30000}}) {
    std::string bytes = base;
    bytes.push_back(static_cast<char>(c.lo));
    bytes.push_back(static_cast<char>(c.hi));
    CStudyOSC read;
    EXPECT_EQ(LoadBlock(read, bytes), 0u);
    EXPECT_EQ(read.GetPeriod(1), c.want);
  }
  CStudyOSC cut(nullptr, nullptr, 0, 9);
  EXPECT_THROW(LoadBlock(cut, base + "\x05"), CArchiveException);
  EXPECT_EQ(cut.GetPeriod(1), 9);
}
}  // namespace CV_TEST_NS
