// TRIX: the rate of change of a triple exponential average, and its signal.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_trix.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

struct Expected {
  std::vector<CStudyValue> trix, signal;
};

// Written out bar by bar: E1 from bar n-1 (seeded at bar 0), E2 and E3
// seeded there with E1; the rate from the next bar; the first 3n - 2 E1
// points dropped; the signal the plain mean of the last m rates.
Expected Reference(const std::vector<double>& c, int n, int m) {
  Expected out;
  if (static_cast<int>(c.size()) <= 3 * n - 2) return out;
  const double a = 2.0 / (n + 1);
  double e1 = c[0], e2 = 0, e3 = 0, e3Before = 0;
  std::vector<CStudyValue> rates;
  for (int i = 1; i < static_cast<int>(c.size()); ++i) {
    e1 += (c[static_cast<size_t>(i)] - e1) * a;
    if (i < n - 1) continue;
    if (i == n - 1) {
      e2 = e3 = e1;
      continue;
    }
    e2 = (1 - a) * e2 + a * e1;
    e3Before = e3;
    e3 = (1 - a) * e3 + a * e2;
    if (i - (n - 1) >= 3 * n - 2) rates.push_back({i, (e3 - e3Before) / e3 * 100});
  }
  out.trix = rates;
  for (size_t j = static_cast<size_t>(m) - 1; j < rates.size(); ++j) {
    double sum = 0;
    for (size_t k = j + 1 - static_cast<size_t>(m); k <= j; ++k) sum += rates[k].value;
    out.signal.push_back({rates[j].bar, sum / m});
  }
  return out;
}

std::vector<double> Closes(int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(60.0 + 6.0 * std::sin(i * 0.21) + (i * 17 % 9) * 0.4);
  return v;
}

TEST(StudyTRIX, LinesBeginWhereTheAveragesAllowAndFollowTheFormula) {
  struct Case {
    int bars;
    uint16_t n, m;
    int32_t firstTrix;    // -1: no point
    int32_t firstSignal;  // -1: no point
  };
  const Case cases[] = {
      {34, 12, 9, -1, -1},  // at most 3n - 2 bars: nothing
      {45, 12, 9, -1, -1},  // computed, but every point dropped
      {46, 12, 9, 45, -1},  // the first rate at bar 4n - 3
      {60, 12, 9, 45, 53},  // the signal at the ninth rate
      {30, 2, 2, 5, 6},    {30, 3, 5, 9, 13},
  };
  for (const Case& c : cases) {
    const std::vector<double> closes = Closes(c.bars);
    auto series = MakeCloseSeries(closes);
    CStudyTRIX trix(nullptr, series.get(), 0, c.n, c.m);
    trix.SetStudyData();
    const std::string what =
        std::to_string(c.bars) + " bars, TRIX(" + std::to_string(c.n) + "," + std::to_string(c.m) + ")";
    EXPECT_EQ(trix.GetValues(0).empty() ? -1 : trix.GetValues(0).front().bar, c.firstTrix) << what;
    EXPECT_EQ(trix.GetValues(1).empty() ? -1 : trix.GetValues(1).front().bar, c.firstSignal) << what;
    const Expected expected = Reference(closes, c.n, c.m);
    ExpectLineNear(trix.GetValues(0), expected.trix, 1e-9, what + " rate");
    ExpectLineNear(trix.GetValues(1), expected.signal, 1e-9, what + " signal");
  }

  // Constant closes: every rate and the signal are 0.
  auto flat = MakeCloseSeries(std::vector<double>(70, 25.0));
  CStudyTRIX trix(nullptr, flat.get(), 0, 12, 9);
  trix.SetStudyData();
  ASSERT_FALSE(trix.GetValues(1).empty());
  for (int k = 0; k < 2; ++k)
    for (const CStudyValue& v : trix.GetValues(k)) EXPECT_EQ(v.value, 0.0);

  // Closes of 0 make E3 0: the rate there is 0, not a division by 0.
  auto zero = MakeCloseSeries(std::vector<double>(20, 0.0));
  CStudyTRIX atZero(nullptr, zero.get(), 0, 2, 2);
  atZero.SetStudyData();
  ASSERT_FALSE(atZero.GetValues(0).empty());
  for (int k = 0; k < 2; ++k)
    for (const CStudyValue& v : atZero.GetValues(k)) EXPECT_EQ(v.value, 0.0);
}

TEST(StudyTRIX, ALongSignalLineWrittenPastTheCachesIsTheMeanOfItsRates) {
  // Long enough for the signal line to be written past the caches.
  const std::vector<double> closes = Closes(300003);
  auto series = MakeCloseSeries(closes);
  CStudyTRIX trix(nullptr, series.get(), 0, 12, 9);
  trix.SetStudyData();
  const CStudyValueArray& rates = trix.GetValues(0);
  const CStudyValueArray& signal = trix.GetValues(1);
  ASSERT_EQ(rates.size(), closes.size() - 45);
  ASSERT_EQ(signal.size(), rates.size() - 8);
  long double sum = 0;
  for (size_t k = 0; k < 8; ++k) sum += rates.ValueAt(k);
  for (size_t j = 0; j < signal.size(); ++j) {
    sum += rates.ValueAt(j + 8);
    const long double want = sum / 9;
    ASSERT_EQ(signal.BarAt(j), rates.BarAt(j + 8)) << "point " << j;
    ASSERT_LE(std::fabs(signal.ValueAt(j) - want), 1e-12L * std::fmax(1.0L, std::fabs(want))) << "point " << j;
    sum -= rates.ValueAt(j);
  }
}

TEST(StudyTRIX, PeriodsOutsideThePageRangeComputeNothing) {
  auto series = MakeCloseSeries(Closes(80));
  for (auto [n, m] : {std::pair<uint16_t, uint16_t>{0, 9}, {1, 9}, {12, 0}, {12, 1}, {10001, 9}}) {
    CStudyTRIX trix(nullptr, series.get(), 0, n, m);
    trix.Values(1).push_back({3, 1.0});  // a previous computation's point
    trix.SetStudyData();
    EXPECT_TRUE(trix.GetValues(0).empty()) << n << "," << m;
    EXPECT_TRUE(trix.GetValues(1).empty()) << n << "," << m;
    trix.AddBar(*series->PeekBar(79), 80);
    EXPECT_TRUE(trix.GetValues(0).empty()) << n << "," << m;
  }
}

TEST(StudyTRIX, LiveStepsEqualAFullRecompute) {
  std::vector<Row> rows;
  const std::vector<double> closes = Closes(80);
  for (size_t i = 0; i < closes.size(); ++i)
    rows.push_back(
        {closes[i] - 0.8 + static_cast<double>(i % 3) * 0.6, closes[i] + 1, closes[i] - 1, closes[i], 10, 0});
  auto bars = MakeSeries(rows);
  struct Case {
    uint16_t n, m;
    int32_t firstBars;
  };
  const Case cases[] = {
      {3, 4, 20},  // both lines under way
      {3, 4, 2},   // nothing yet: recomputes until the rates start
      {2, 9, 8},   // rates but a signal window still filling
      {5, 3, 40},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyTRIX(nullptr, &s, 0, c.n, c.m)); }, *bars,
        LiveFrom(c.firstBars)))
        << "TRIX(" << c.n << "," << c.m << ") from " << c.firstBars << " bars";
  }
}

TEST(StudyTRIX, ArchiveKeepsTheDefaultSignalAfterTheMovingAverageBlock) {
  auto series = MakeCloseSeries(Closes(10));
  CStudyTRIX trix(nullptr, series.get(), 0, 15, 5);
  auto copy = RoundTrip(trix);
  EXPECT_EQ(copy->GetPeriod(1), 15);
  EXPECT_EQ(copy->GetPeriod(2), 5);
  EXPECT_EQ(copy->GetDefaultSignal(), 9);

  // Written by hand: periods 20, 7, 20, words 0, mask 7, periods 4-5 0,
  // default signal 6.
  const std::string block = StoreBlock(trix);
  ASSERT_GE(block.size(), 22u);
  std::string bytes = block.substr(0, block.size() - 22);
  const unsigned char tail[] = {20, 0, 7, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 6, 0};
  bytes.append(reinterpret_cast<const char*>(tail), sizeof tail);
  CStudyTRIX loaded;
  EXPECT_EQ(LoadBlock(loaded, bytes), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 20);
  EXPECT_EQ(loaded.GetPeriod(2), 7);
  EXPECT_EQ(loaded.GetDefaultSignal(), 6);
  EXPECT_EQ(loaded.GetTitle(), "TRIX(20,7)");
  // A block cut short is refused by the archive, not read past its end.
  CStudyTRIX truncated;
  EXPECT_THROW(LoadBlock(truncated, bytes.substr(0, bytes.size() - 1)), CArchiveException);
}

TEST(StudyTRIX, DefaultsPageLegendAndFactory) {
  CStudyTRIX trix;
  EXPECT_EQ(trix.GetTitle(), "TRIX(12,9)");
  EXPECT_EQ(trix.GetType(), 516);
  EXPECT_EQ(trix.GetMinderTypeIndex(), 15);
  trix.SetPeriod(1, 30);
  trix.SetPeriod(2, 3);
  CStdTRIXParaData page;
  trix.FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 12u);
  EXPECT_EQ(page.m_period2, 9u);
  auto data = trix.CreateParamData();
  ASSERT_NE(dynamic_cast<CStdTRIXParaData*>(data.get()), nullptr);

  StudyChart chart(MakeCloseSeries(std::vector<double>(20, 5.0)));
  auto& shown = chart.Attach(std::make_unique<CStudyTRIX>(nullptr, nullptr, 0, 2, 2));
  shown.SetStudyData();
  int32_t x = 0;
  shown.DrawLegend(chart.dc, 0, false, x, 0);
  ASSERT_GE(chart.dc.Texts().size(), 3u);
  EXPECT_EQ(chart.dc.Texts()[0], "TRIX(2,2)  0.000000  ");
  EXPECT_EQ(chart.dc.Texts()[1], "  0.000000  ");
  EXPECT_GT(x, 0);

  auto series = MakeCloseSeries(Closes(60));
  auto made = MakeStudy(516, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 12);
  EXPECT_EQ(made->GetPeriod(2), 9);
  made->SetStudyData();
  EXPECT_EQ(made->GetValues(1).front().bar, 53);
  ASSERT_NE(MakeEmptyStudy(516), nullptr);
}
}  // namespace CV_TEST_NS
