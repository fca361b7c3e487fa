// The Relative Strength Index and its signal line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_rsi.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CStudyRSI> MakeRsi(CPriceSeries& series, uint16_t n, uint16_t s = 0, int32_t method = 0) {
  return std::make_unique<CStudyRSI>(nullptr, &series, 0, n, s, method);
}

// Closes that rise, fall and rest, with flat stretches.
std::vector<double> VariedCloses(int count) { return WalkCloses(count, {2463534242u, 50.0, 19, 15, 41, 0.125, 2.5}); }

std::vector<Row> RowsOf(const std::vector<double>& closes) {
  std::vector<Row> rows;
  for (size_t i = 0; i < closes.size(); ++i) {
    const double c = closes[i];
    const double o = i == 0 ? c : closes[i - 1];
    rows.push_back({o, std::fmax(o, c) + 0.5, std::fmin(o, c) - 0.25, c, 100.0 + static_cast<double>(i), 0});
  }
  return rows;
}

// The index written out from its definition: Wilder's averages seeded with
// the changes of bars 1 to n-1 over n, the first value at bar n.
std::vector<CStudyValue> ReferenceRsi(const std::vector<double>& c, int n) {
  std::vector<CStudyValue> out;
  if (static_cast<int>(c.size()) <= n) return out;
  double up = 0, down = 0;
  for (int i = 1; i < n; ++i) {
    up += c[i] > c[i - 1] ? c[i] - c[i - 1] : 0.0;
    down += c[i] < c[i - 1] ? c[i - 1] - c[i] : 0.0;
  }
  up /= n;
  down /= n;
  auto value = [&] { return down >= 0.00001 ? 100.0 - 100.0 / (up / down + 1.0) : up > 0 ? 100.0 : 0.0; };
  out.push_back({n, value()});
  for (int i = n + 1; i < static_cast<int>(c.size()); ++i) {
    const double gain = c[i] > c[i - 1] ? c[i] - c[i - 1] : 0.0;
    const double loss = c[i] < c[i - 1] ? c[i - 1] - c[i] : 0.0;
    up = ((n - 1) * up + gain) / n;
    down = ((n - 1) * down + loss) / n;
    out.push_back({i, value()});
  }
  return out;
}

// The three signals from their definitions, each point at the bar of its
// index point.
std::vector<CStudyValue> ReferenceSignal(const std::vector<CStudyValue>& r, size_t s, int method) {
  std::vector<CStudyValue> out;
  if (r.size() < s) return out;
  double e = r[0].value;
  for (size_t j = 0; j < r.size(); ++j) {
    if (method == 1) {
      if (j > 0) e = e + (r[j].value - e) * 2 / (s + 1.0);
      if (j >= std::max<size_t>(1, s - 1)) out.push_back({r[j].bar, e});
      continue;
    }
    if (j + 1 < s) continue;
    double sum = 0, weights = 0;
    for (size_t w = 1; w <= s; ++w) {
      const double weight = method == 2 ? static_cast<double>(w) : 1.0;
      sum += weight * r[j + w - s].value;
      weights += weight;
    }
    out.push_back({r[j].bar, sum / weights});
  }
  return out;
}

TEST(StudyRSI, WorkedExampleAndEdgeCases) {
  // 10, 11, 10, 12, 11 with n = 3: U = L = 1/3 from bars 1 and 2, so 50 at
  // bar 3 (its own change unused); bar 4: U = 2/9, L = 5/9.
  const double bar4 = 100.0 - 100.0 / ((2.0 / 9) / (5.0 / 9) + 1.0);
  struct Case {
    const char* name;
    std::vector<double> closes;
    uint16_t n;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {"worked example", {10, 11, 10, 12, 11}, 3, {{3, 50.0}, {4, bar4}}},
      // Gains and no losses is the top of the scale.
      {"steady rise", {1, 2, 3, 4, 5, 6}, 3, {{3, 100.0}, {4, 100.0}, {5, 100.0}}},
      {"steady fall", {6, 5, 4, 3, 2}, 2, {{2, 0.0}, {3, 0.0}, {4, 0.0}}},
      // Neither gains nor losses stays 0.
      {"flat", {7, 7, 7, 7, 7}, 3, {{3, 0.0}, {4, 0.0}}},
      {"rise after a flat seed", {7, 7, 7, 8}, 3, {{3, 0.0}}},
      {"exactly n bars", {1, 2, 3}, 3, {}},
      {"fewer than n bars", {1, 2}, 3, {}},
      {"period 0", {1, 2, 3, 4}, 0, {}},
      // n = 1: no seed changes, every later bar takes its change whole.
      {"period 1", {5, 6, 4}, 1, {{1, 0.0}, {2, 0.0}}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto rsi = MakeRsi(*series, c.n);
    rsi->SetStudyData();
    ExpectLineNear(rsi->GetValues(0), c.expected, 1e-12, c.name);
  }
}

TEST(StudyRSI, FollowsItsDefinitionOverAVariedSeries) {
  const std::vector<double> closes = VariedCloses(200);
  auto series = MakeCloseSeries(closes);
  for (uint16_t n : {2, 5, 14}) {
    auto rsi = MakeRsi(*series, n, 0, 7);
    rsi->SetStudyData();
    const std::vector<CStudyValue> expected = ReferenceRsi(closes, n);
    // The smoothing multiplies by (n-1)/n and 1/n: the last bits may differ.
    ExpectLineRelative(rsi->GetValues(0), expected, 1e-12, "n " + std::to_string(n));
    EXPECT_TRUE(rsi->GetValues(1).empty()) << "method 7 has no signal";
    EXPECT_EQ(rsi->GetWindow().size(), n - 1u) << "the newest n - 1 changes";
  }
}

TEST(StudyRSI, SignalLinesOfTheThreeMethods) {
  const std::vector<double> closes = VariedCloses(120);
  auto series = MakeCloseSeries(closes);
  const std::vector<CStudyValue> rsi = ReferenceRsi(closes, 9);
  for (int method : {0, 1, 2}) {
    for (uint16_t s : {1, 3, 6}) {
      auto study = MakeRsi(*series, 9, s, method);
      study->SetStudyData();
      const std::string what = "method " + std::to_string(method) + " s " + std::to_string(s);
      ExpectLineNear(study->GetValues(1), ReferenceSignal(rsi, s, method), 1e-9, what);
    }
  }
  // The weighted signal of s = 3 begins at the third index point.
  auto weighted = MakeRsi(*series, 9, 3, 2);
  weighted->SetStudyData();
  ASSERT_FALSE(weighted->GetValues(1).empty());
  EXPECT_EQ(weighted->GetValues(1).front().bar, weighted->GetValues(0)[2].bar);
  // Fewer index points than s: no signal.
  auto shortSeries = MakeCloseSeries({1, 2, 1, 2, 3});
  auto none = MakeRsi(*shortSeries, 2, 4, 0);
  none->SetStudyData();
  EXPECT_EQ(none->GetValues(0).size(), 3u);
  EXPECT_TRUE(none->GetValues(1).empty());
  // A signal period of 0 has no average to take.
  auto zero = MakeRsi(*series, 9, 0, 0);
  zero->SetStudyData();
  EXPECT_FALSE(zero->GetValues(0).empty());
  EXPECT_TRUE(zero->GetValues(1).empty());
}

TEST(StudyRSI, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(RowsOf(VariedCloses(90)));
  for (int method : {0, 1, 2, 3}) {
    for (int32_t first : {1, 4, 12, 20}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [method](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeRsi(s, 9, 4, method)); }, *bars,
          LiveFrom(first)))
          << "method " << method << " from " << first << " bars";
    }
  }
  // Signal period 1 and index period 1.
  EXPECT_TRUE(ExpectLiveEqualsRecompute([](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeRsi(s, 1, 1, 1)); },
                                        *bars, LiveFrom(2)));
}

TEST(StudyRSI, TitlesAndLegend) {
  auto series = MakeCloseSeries({10, 11, 10, 12, 11});
  const std::pair<int32_t, std::string> titles[] = {
      {0, "RSI(3,SMA(2))"}, {1, "RSI(3,EMA(2))"}, {2, "RSI(3,WMA(2))"}, {3, "RSI("}};
  for (const auto& [method, title] : titles) EXPECT_EQ(MakeRsi(*series, 3, 2, method)->GetTitle(), title);

  StudyChart chart(MakeCloseSeries({10, 11, 10, 12, 11}));
  auto& rsi = chart.Attach(MakeRsi(*chart.Series(), 3, 2, 0));
  rsi.SetStudyData();
  // Newest values: RSI 28.571..., signal (50 + 28.571...) / 2; two integer
  // digits leave four decimals.
  int32_t x = 0;
  rsi.DrawLegend(chart.dc, 0, false, x, 0);
  std::vector<std::string> texts = chart.dc.Texts();
  const std::vector<std::string> expected = {"RSI(3,SMA(2))  28.5714  ", "  39.2857  ", "     "};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(x, static_cast<int32_t>((expected[0].size() + expected[1].size()) * 6));
  // At bar 3 the signal has no point: it shows 0.
  chart.dc.calls.clear();
  x = 0;
  rsi.DrawLegend(chart.dc, 3, true, x, 0);
  texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "RSI(3,SMA(2))  50.0000  ");
  EXPECT_EQ(texts[1], "  0.000000  ");
}

TEST(StudyRSI, ValueTextDecimals) {
  const std::pair<double, std::string> cases[] = {
      {0.5, "  0.500000"},   {1.0, "  1.000000"},   {1.5, "  1.50000"},       {10.0, "  10.00000"},
      {-28.5, "  -28.5000"}, {100.0, "  100.0000"}, {1234567.0, "  1234567"}, {0.0, "  0.000000"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(OscValueText(value), text) << value;
}

TEST(StudyRSI, ArchiveParametersAndFactory) {
  auto series = MakeCloseSeries(VariedCloses(40));
  auto rsi = MakeRsi(*series, 11, 5, 2);
  auto copy = RoundTrip(*rsi);
  EXPECT_EQ(copy->GetType(), 504);
  EXPECT_EQ(copy->GetPeriod(1), 11);
  EXPECT_EQ(copy->GetPeriod(2), 5);
  EXPECT_EQ(copy->GetSignalMethod(), 2);
  copy->SetSeries(series.get());
  copy->SetStudyData();
  rsi->SetStudyData();
  EXPECT_EQ(copy->GetValues(1).size(), rsi->GetValues(1).size());

  // Periods the page would refuse are brought inside 2-10000 on loading.
  auto odd = MakeRsi(*series, 0, 60000, 0);
  auto clamped = RoundTrip(*odd);
  EXPECT_EQ(clamped->GetPeriod(1), 2);
  EXPECT_EQ(clamped->GetPeriod(2), 10000);

  // The Defaults button: 9, 6 and the simple average.
  CStdRSIParaData page(rsi.get(), 11564, false);
  rsi->FillDefaultParams(page);
  EXPECT_EQ(page.m_period, 9u);
  EXPECT_EQ(page.m_maPeriod, 6u);
  EXPECT_EQ(page.m_maMethod, 0);

  // Built with the default text's values; the new-study page's values go in.
  auto made = MakeStudy(504, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetTitle(), "RSI(9,SMA(6))");
  CNewStudyParamVars vars;
  vars.u16[0] = 7;
  vars.u16[1] = 3;
  vars.i32[0] = 1;
  FindStudyType(504)->apply(*made, vars);
  EXPECT_EQ(made->GetTitle(), "RSI(7,EMA(3))");
  ASSERT_NE(MakeEmptyStudy(504), nullptr);
  EXPECT_EQ(MakeEmptyStudy(504)->GetLineCount(), 2);
}
}  // namespace CV_TEST_NS
