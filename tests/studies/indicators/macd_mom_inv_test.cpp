// Momentum and Inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_inv.h"
#include "studies/indicators/study_mom.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The study is handed the address of the series, so the caller keeps the series alive for as long
// as the study is used.
std::unique_ptr<CStudyMOM> MakeMom(CPriceSeries& series, uint16_t n, uint16_t m, int32_t average) {
  return std::make_unique<CStudyMOM>(nullptr, &series, 0, n, m, average);
}

std::vector<double> Closes(int count) {
  std::vector<double> closes;
  // The remainder runs from 0 to 22, so no close falls below 89 (bar 0). A zero close therefore
  // occurs only where a test puts one in.
  for (int i = 0; i < count; ++i) closes.push_back(100.0 + (i * 37 % 23) - 11 + i * 0.25);
  return closes;
}

// ---- Momentum ----

TEST(StudyMOM, PercentChangeOverNMinusOneBarsAndItsAverage) {
  struct Case {
    const char* label;
    std::vector<double> closes;
    uint16_t n, m;
    int32_t average;
    std::vector<CStudyValue> momentum;
    std::vector<CStudyValue> mean;
  };
  // Written in the order close / reference * 100 - 100, so that the rounding matches the study's.
  // With n = 2 the reference is the bar before: about 10, 10 and -25.62 percent.
  const double m1 = 110.0 / 100 * 100 - 100;
  const double m2 = 121.0 / 110 * 100 - 100;
  const double m3 = 90.0 / 121 * 100 - 100;
  // The second mean is spelled as a running sum, old value out and new value in: (m1 + m2 - m1 +
  // m3) / 2, about -7.81. With n = 1 each close is its own reference and the change is 0, even at
  // the zero close. In the last case bar 1 has no point, so a point's place in the line does not
  // give its bar; the mean at bar 3 takes the two points there are, (100 - 100) / 2 = 0.
  const Case cases[] = {
      {"first point at n - 1",
       {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110},
       10,
       6,
       0,
       {{9, 109.0 / 100 * 100 - 100}, {10, 110.0 / 101 * 100 - 100}},
       {}},
      {"n = 1 is all 0", {5, 7, 0, 3}, 1, 2, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {{1, 0}, {2, 0}, {3, 0}}},
      {"average of the last m values",
       {100, 110, 121, 90},
       2,
       2,
       1,
       {{1, m1}, {2, m2}, {3, m3}},
       {{2, (m1 + m2) / 2}, {3, (m1 + m2 - m1 + m3) / 2}}},
      {"fewer than n bars", {100, 110}, 3, 2, 1, {}, {}},
      {"fewer than m momentum points", {100, 110, 121}, 2, 3, 1, {{1, m1}, {2, m2}}, {}},
      // A zero reference close has no change to show: no point there.
      {"zero reference close", {0, 5, 10, 0}, 2, 2, 1, {{2, 100}, {3, -100}}, {{3, 0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto mom = MakeMom(*series, c.n, c.m, c.average);
    mom->SetStudyData();
    ExpectLineDoubleEq(mom->GetValues(0), c.momentum, std::string(c.label) + " momentum");
    ExpectLineDoubleEq(mom->GetValues(1), c.mean, std::string(c.label) + " average");
    // Dividing by a zero close would give an infinity or a NaN, which must never reach the line.
    for (const CStudyValue& p : mom->GetValues(0)) EXPECT_TRUE(std::isfinite(p.value)) << c.label;
  }
}

TEST(StudyMOM, LiveStepsEqualAFullRecompute) {
  std::vector<double> closes = Closes(60);
  // With n = 9 this close is the reference of bar 28, with n = 12 of bar 31. Every start below
  // comes earlier, so it is a live step that has to leave the point out.
  closes[20] = 0.0;  // a reference close of 0 on the way
  auto bars = MakeCloseSeries(closes);
  struct Case {
    uint16_t n, m;
    int32_t average;
    int32_t first;
  };
  // Small starts go through the recompute of an empty line, and one
  // start leaves the average line short of m points.
  const Case cases[] = {{9, 6, 1, 1}, {9, 6, 1, 12}, {9, 6, 1, 16}, {9, 6, 0, 12}, {1, 3, 1, 2}, {12, 20, 1, 14}};
  // Sixteen bars with 9/6 leave eight momentum points and three averages to continue from.
  // Fourteen bars with 12/20 leave three momentum points, and the first average appears only at
  // bar 30, during the live steps.
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [c](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeMom(s, c.n, c.m, c.average)); }, *bars,
        LiveFrom(c.first)))
        << c.n << "/" << c.m << " average " << c.average << " from " << c.first;
  }
}

TEST(StudyMOM, TitleDefaultsAndPeriodsOutOfRange) {
  auto series = MakeCloseSeries(Closes(30));
  auto made = MakeStudy(508, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  auto& mom = static_cast<CStudyMOM&>(*made);
  EXPECT_EQ(mom.GetTitle(), "MOM(9, MA(6))");
  EXPECT_EQ(mom.GetMinderTypeIndex(), 7);
  // Parameter word 1 is the average's switch; at 0 both the title part and the second line go.
  mom.SetParamWord(1, 0);
  EXPECT_EQ(mom.GetTitle(), "MOM(9)");
  mom.SetStudyData();
  EXPECT_TRUE(mom.GetValues(1).empty());
  // The switch shows the average in the title when not 0, computes it
  // only when 1.
  mom.SetParamWord(1, 2);
  EXPECT_EQ(mom.GetTitle(), "MOM(9, MA(6))");
  mom.SetStudyData();
  EXPECT_TRUE(mom.GetValues(1).empty());

  CStdParaData page(&mom, mom.GetNameId());
  // Values other than the defaults, so that each field is seen to be overwritten.
  page.m_period = 3;
  page.m_second = 4;
  page.m_use = 0;
  mom.FillDefaultParams(page);
  EXPECT_EQ(page.m_period, 9);
  EXPECT_EQ(page.m_second, 6);
  EXPECT_EQ(page.m_use, 1);
  CStdMACDParaData other;  // not the generic page: the study takes the defaults itself
  mom.SetPeriod(1, 2);
  mom.SetPeriod(2, 2);
  mom.FillDefaultParams(other);
  EXPECT_EQ(mom.GetPeriod(1), 9);
  EXPECT_EQ(mom.GetPeriod(2), 6);
  // The word was 2 before this call, so the defaults restore the switch as well as the two
  // periods.
  EXPECT_EQ(mom.GetParamWord(1), 1);

  // Periods a chart file may hold: none computes anything it cannot.
  struct Bad {
    uint16_t n, m;
    size_t momentum, average;
  };
  // A bad n leaves both lines empty. A bad m costs only the average: with n = 5 the 30 bars still
  // give 30 - 4 = 26 momentum points.
  const Bad bad[] = {{0, 6, 0, 0}, {40000, 6, 0, 0}, {5, 0, 26, 0}, {5, 40000, 26, 0}};
  for (const Bad& b : bad) {
    mom.SetPeriod(1, b.n);
    mom.SetPeriod(2, b.m);
    mom.SetParamWord(1, 1);
    // The round trip returns the bad periods unchanged, so loading does not correct them and the
    // computation itself has to refuse them.
    auto loaded = RoundTrip(mom);
    EXPECT_EQ(loaded->GetPeriod(1), b.n);
    EXPECT_EQ(loaded->GetPeriod(2), b.m);
    // The loaded copy needs its series before it can compute.
    loaded->SetSeries(series.get());
    loaded->SetStudyData();
    EXPECT_EQ(loaded->GetValues(0).size(), b.momentum) << b.n << "/" << b.m;
    EXPECT_EQ(loaded->GetValues(1).size(), b.average) << b.n << "/" << b.m;
    // Nothing is checked after these two calls; they only have to return with such periods in
    // place.
    loaded->AddBar(*series->PeekBar(29), 30);
    loaded->UpdateLastBar();
  }
}

TEST(StudyMOM, LegendShowsTheTitleThenEachLineWithSixPlaces) {
  // Six places up to 1, then one fewer for each power of ten passed, down to 0. A power of ten
  // itself still belongs to the lower step (10 has five places, 10.5 four), and the sign does not
  // count.
  EXPECT_EQ(OscillatorLegendDecimals(0.5), 6);
  EXPECT_EQ(OscillatorLegendDecimals(1.0), 6);
  EXPECT_EQ(OscillatorLegendDecimals(-1.5), 5);
  EXPECT_EQ(OscillatorLegendDecimals(10.0), 5);
  EXPECT_EQ(OscillatorLegendDecimals(10.5), 4);
  EXPECT_EQ(OscillatorLegendDecimals(99.5), 4);
  EXPECT_EQ(OscillatorLegendDecimals(100000.0), 1);
  EXPECT_EQ(OscillatorLegendDecimals(100000.5), 0);
  EXPECT_EQ(OscillatorLegendDecimals(1000000.5), 0);
  EXPECT_EQ(OscillatorLegendDecimals(123456789.5), 0);

  StudyChart chart(MakeCloseSeries({100, 100, 150, 300}));
  auto& mom = chart.Attach(std::make_unique<CStudyMOM>(nullptr, nullptr, 0, 2, 2, 1));
  mom.SetStudyData();
  int32_t x = 0;
  // Bar 0 has no momentum point, but with the flag false the bar asked for is not used.
  mom.DrawLegend(chart.dc, 0, false, x, 0);
  // Newest momentum 100 (300 / 150), newest average (50 + 100) / 2.
  EXPECT_NE(AllTexts(chart.dc).find("MOM(2, MA(2))  100.0000  |  75.0000  |     |"), std::string::npos)
      << AllTexts(chart.dc);
  EXPECT_GT(x, 0);

  // At bar 1 the average has no point: 0 shown for it.
  StudyChart other(MakeCloseSeries({100, 100, 110, 121}));
  auto& atBar = other.Attach(std::make_unique<CStudyMOM>(nullptr, nullptr, 0, 2, 2, 1));
  atBar.SetStudyData();
  x = 0;
  atBar.DrawLegend(other.dc, 1, true, x, 0);
  // The first zero is a real momentum, 100 / 100 * 100 - 100; only the second stands for a missing
  // point.
  EXPECT_NE(AllTexts(other.dc).find("MOM(2, MA(2))  0.000000  |  0.000000  |"), std::string::npos)
      << AllTexts(other.dc);
}

// ---- Inverse ----

TEST(StudyINV, ReciprocalOfTheCloseAndAThousandNearZero) {
  // The limit is 0.00001 in size: at the limit the close is still inverted, giving 100000 or
  // -100000, and below it the result is 1000. That 1000 is positive for a negative close too.
  const std::pair<double, double> cases[] = {
      {4, 0.25},        {-0.5, -2},       {0, 1000}, {0.00001, 1 / 0.00001}, {-0.00001, 1 / -0.00001},
      {0.000009, 1000}, {-0.000009, 1000}};
  std::vector<double> closes;
  for (auto [close, inverse] : cases) closes.push_back(close);
  auto series = MakeCloseSeries(closes);
  CStudyINV inv(nullptr, series.get(), 0);
  inv.SetStudyData();
  // Every close gets a point, near zero or not, so place and bar agree in the loop below.
  ASSERT_EQ(inv.GetValues(0).size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(inv.GetValues(0)[i].bar, static_cast<int32_t>(i));
    EXPECT_DOUBLE_EQ(inv.GetValues(0)[i].value, cases[i].second) << "close " << cases[i].first;
  }
}

TEST(StudyINV, LiveStepsEqualAFullRecomputeFromAnEmptySeries) {
  // Computed over no bars, the first live bar still gets its point.
  std::vector<double> closes = Closes(30);
  // Starts 0 and 1 meet the zero close as a live bar, start 10 has it among the bars computed at
  // first.
  closes[7] = 0.0;
  auto bars = MakeCloseSeries(closes);
  for (int32_t first : {0, 1, 10}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<CStudyINV>(nullptr, &s, 0)); }, *bars,
        LiveFrom(first)))
        << "first bars " << first;
  }
}

TEST(StudyINV, TitleArchiveAndFactory) {
  auto series = MakeCloseSeries({2, 4});
  auto made = MakeStudy(509, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "INV");
  EXPECT_EQ(made->GetNameId(), 11619);
  EXPECT_EQ(made->GetLineCount(), 1);
  // The study has no parameters to edit, so callers must expect a null pointer here.
  EXPECT_EQ(made->CreateParamData(), nullptr);
  auto& inv = static_cast<CStudyINV&>(*made);
  auto copy = RoundTrip(inv);
  EXPECT_EQ(copy->GetType(), 509);
  EXPECT_EQ(copy->GetLineCount(), 1);
}
}  // namespace CV_TEST_NS
