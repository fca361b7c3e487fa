// Swing Index and Volume Ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_si.h"
#include "studies/indicators/study_vr.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that rise, fall and stay flat in turn, with gaps between them.
std::unique_ptr<CPriceSeries> VariedBars(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double open = 100.0 + (i * 37 % 11) - 5;
    const double close = open + (i * 13 % 7) - 3;
    const double high = std::max(open, close) + (i % 3);
    const double low = std::min(open, close) - (i % 2) * 2;
    rows.push_back({open, high, low, close, 1000.0 + (i * 53 % 17) * 100, 0});
  }
  return MakeSeries(rows);
}

std::unique_ptr<CStudySI> MakeSI(CPriceSeries& series, uint16_t n) {
  return std::make_unique<CStudySI>(nullptr, &series, 0, n);
}

std::unique_ptr<CStudyVR> MakeVR(CPriceSeries& series, uint16_t n) {
  return std::make_unique<CStudyVR>(nullptr, &series, 0, n);
}

// ---- Swing Index ----

TEST(StudySI, PointsFromBarNMeasuredAgainstTheCloseNBarsBack) {
  struct Case {
    const char* label;
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  // Values worked by hand: A = |H - Cr|, B = |L - Cr|, D = |H - L|,
  // E = |C - Cr|, K = max(A, B), value = K (Cr - C) 50 / n R.
  const Case cases[] = {
      {"exactly n bars", {{10, 10, 10, 10}, {10, 12, 9, 11}}, 2, {}},
      // Cr 10, H 12, L 9, C 11: A 2, B 1, D 3, E 1: R = D + E / 4 = 3.25.
      {"range is widest", {{10, 10, 10, 10}, {10, 10, 10, 10}, {10, 12, 9, 11}}, 2, {{2, 2 * -1 * 50 / 2.0 * 3.25}}},
      // Cr 10, H 20, L 15, C 16: A 10, B 5, D 5, E 6: R = 10 + 2.5 + 1.5.
      {"high is farthest", {{10, 10, 10, 10}, {1, 1, 1, 1}, {15, 20, 15, 16}}, 2, {{2, 10 * -6 * 50 / 2.0 * 14}}},
      // Cr 10, H 6, L 2, C 3: A 4, B 8, D 4, E 7: R = 8 + 2 + 1.75; a close
      // below the reference gives a positive value.
      {"low is farthest", {{10, 10, 10, 10}, {5, 5, 5, 5}, {5, 6, 2, 3}}, 2, {{2, 8 * 7 * 50 / 2.0 * 11.75}}},
      {"close equals the reference", {{9, 11, 8, 10}, {10, 14, 7, 10}}, 1, {{1, 0.0}}},
      // n = 1: each bar against the one before; bar 1 against 10, bar 2
      // against 11 (A 1, B 2, D 3, E 1: R = 3.25; K 2).
      {"period 1",
       {{10, 10, 10, 10}, {10, 12, 9, 11}, {11, 12, 9, 12}},
       1,
       {{1, 2 * -1 * 50 / 1.0 * 3.25}, {2, 2 * -1 * 50 / 1.0 * 3.25}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto si = MakeSI(*series, c.period);
    si->SetStudyData();
    ExpectLineDoubleEq(si->GetValues(0), c.expected, c.label);
  }
}

TEST(StudySI, LiveBarsUseTheSameReferenceAsTheFullComputation) {
  // A live bar is measured against the close n bars back, not the bar
  // just before: 4 closes then a bar at 12 / 8 / 11 against Cr = 10.
  auto series = MakeSeries({{10, 10, 10, 10}, {20, 20, 20, 20}, {30, 30, 30, 30}, {40, 40, 40, 40}});
  auto si = MakeSI(*series, 3);
  si->SetStudyData();
  ASSERT_EQ(si->GetValues(0).size(), 1u);
  const CPriceBar bar(CTimeKey(2024, 2, 1, 0, 0, 0), 11, 11, 12, 8, 500, 0, 0);
  si->AddBar(bar, 4);
  // Cr 20 (bar 1): A 8, B 12, D 4, E 9: R = 12 + 4 + 2.25; K 12.
  ASSERT_EQ(si->GetValues(0).size(), 2u);
  EXPECT_EQ(si->GetValues(0).back().bar, 4);
  EXPECT_DOUBLE_EQ(si->GetValues(0).back().value, 12 * 9 * 50 / 3.0 * 18.25);

  auto bars = VariedBars(60);
  for (int32_t first : {1, 3, 9, 20}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute([](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeSI(s, 8)); }, *bars,
                                          LiveFrom(first)))
        << "first bars " << first;
  }
}

TEST(StudySI, PeriodOutOfRangeFromAFileComputesNothing) {
  auto series = VariedBars(40);
  for (uint16_t period : {0, 30001, 65535}) {
    auto si = MakeSI(*series, 5);
    si->SetPeriod(1, period);
    ExpectStoredStudyComputesNothing(*si, *series, std::to_string(period));
  }
}

TEST(StudySI, TitleArchiveAndFactory) {
  auto series = VariedBars(30);
  auto made = MakeStudy(544, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  auto& si = static_cast<CStudySI&>(*made);
  EXPECT_EQ(si.GetTitle(), "SI(14)");
  EXPECT_EQ(si.GetNameId(), 11607);
  EXPECT_EQ(si.GetLineCount(), 1);
  EXPECT_EQ(si.GetMinderTypeIndex(), 45);
  si.SetPeriod(1, 21);
  auto copy = RoundTrip(si);
  EXPECT_EQ(copy->GetType(), 544);
  EXPECT_EQ(copy->GetPeriod(1), 21);
  EXPECT_EQ(copy->GetTitle(), "SI(21)");
  EXPECT_EQ(copy->GetDefaultPeriod(), 14);
}

// ---- Volume Ratio ----

TEST(StudyVR, RatioOfFallingToRisingVolumeWithHalfTheFlat) {
  struct Case {
    const char* label;
    std::vector<Row> rows;  // open, high, low, close, volume
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // Window of bars 2-3: flat 300, rising 400: (0 + 150) / (400 + 150).
      // Window of bars 3-4: rising 400, falling 500.
      {"mixed",
       {{10, 11, 10, 11, 100},
        {11, 11, 10, 10, 200},
        {10, 10, 10, 10, 300},
        {10, 12, 10, 12, 400},
        {12, 12, 11, 11, 500}},
       2,
       {{3, 150.0 / 550.0 * 100}, {4, 500.0 / 400.0 * 100}}},
      {"n + 1 bars give none", {{10, 11, 10, 11, 100}, {11, 11, 10, 10, 200}, {10, 10, 10, 10, 300}}, 2, {}},
      {"flat within the dead band",
       {{10, 10, 10, 10, 100}, {10, 10, 10, 10 + 5e-9, 300}, {10, 10, 10, 10 - 5e-9, 500}},
       1,
       {{2, 100.0}}},
      {"every bar rose", {{10, 11, 10, 11, 100}, {10, 11, 10, 11, 200}, {10, 11, 10, 11, 300}}, 1, {{2, 0.0}}},
      // A window that only fell repeats the point before, 0 at first.
      {"every bar fell",
       {{11, 11, 10, 10, 100},
        {11, 11, 10, 10, 100},
        {11, 11, 10, 10, 100},
        {10, 11, 10, 11, 50},
        {11, 11, 10, 10, 100}},
       1,
       {{2, 0.0}, {3, 0.0}, {4, 0.0}}},
      {"falling after a value",
       {{10, 11, 10, 11, 100},
        {10, 11, 10, 11, 100},
        {10, 11, 10, 11, 100},
        {11, 11, 10, 10, 100},
        {11, 11, 10, 10, 300}},
       2,
       {{3, 100.0}, {4, 100.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto vr = MakeVR(*series, c.period);
    vr->SetStudyData();
    ExpectLineDoubleEq(vr->GetValues(0), c.expected, c.label);
  }
}

TEST(StudyVR, LiveStepsEqualAFullRecomputeAlsoWhenOnlyFallingBarsAreHeld) {
  // A live bar that leaves only falling bars in the window repeats the
  // point before, as the full computation does (not half the flat volume).
  auto falling = MakeSeries({{10, 11, 10, 11, 100}, {10, 11, 10, 11, 100}, {10, 11, 10, 10, 100}});
  auto vr = MakeVR(*falling, 1);
  vr->SetStudyData();
  ASSERT_EQ(vr->GetValues(0).size(), 1u);
  EXPECT_EQ(vr->GetValues(0).front().value, 100.0);
  const CPriceBar down(CTimeKey(2024, 2, 1, 0, 0, 0), 12, 11, 12, 11, 300, 0, 0);
  vr->AddBar(down, 3);
  ASSERT_EQ(vr->GetValues(0).size(), 2u);
  EXPECT_EQ(vr->GetValues(0).back().value, vr->GetValues(0).front().value);

  std::vector<Row> rows;
  for (int i = 0; i < 50; ++i) {
    // Runs of falling bars long enough to fill the window.
    const double open = 100.0 + i % 5;
    const double close = (i / 6) % 2 == 0 ? open - 1 - i % 3 : open + (i % 4) - 1;
    rows.push_back({open, std::max(open, close) + 1, std::min(open, close) - 1, close, 100.0 + i * 10, 0});
  }
  auto bars = MakeSeries(rows);
  auto varied = VariedBars(60);
  for (const CPriceSeries* series : {bars.get(), varied.get()})
    for (int32_t first : {1, 4, 12}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute([](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeVR(s, 4)); },
                                            *series, LiveFrom(first)))
          << "first bars " << first;
    }
}

TEST(StudyVR, PeriodOutOfRangeFromAFileComputesNothing) {
  auto series = VariedBars(40);
  for (uint16_t period : {0, 30001}) {
    auto vr = MakeVR(*series, 5);
    vr->SetPeriod(1, period);
    ExpectStoredStudyComputesNothing(*vr, *series, std::to_string(period));
  }
}

TEST(StudyVR, TitleArchiveAndFactory) {
  auto series = VariedBars(30);
  auto made = MakeStudy(546, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  auto& vr = static_cast<CStudyVR&>(*made);
  EXPECT_EQ(vr.GetTitle(), "VR(14)");
  EXPECT_EQ(vr.GetNameId(), 11609);
  EXPECT_EQ(vr.GetMinderTypeIndex(), 47);
  made->SetStudyData();
  // 30 bars, points from bar 15.
  ASSERT_EQ(made->GetValues(0).size(), 15u);
  EXPECT_EQ(made->GetValues(0).front().bar, 15);
  vr.SetPeriod(1, 7);
  auto copy = RoundTrip(vr);
  EXPECT_EQ(copy->GetType(), 546);
  EXPECT_EQ(copy->GetPeriod(1), 7);
  EXPECT_EQ(copy->GetTitle(), "VR(7)");
}
}  // namespace CV_TEST_NS
