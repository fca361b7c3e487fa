// The Detrended Price Oscillator, the Mass Index and the Money Flow Index.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_dpo.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_mfi.h"
#include "studies/indicators/study_mi.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that rise, fall and stand still, with changing ranges and volumes.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 50.0 + (i * 37 % 23) - (i % 4 == 0 ? 6 : 0) + (i % 9 == 0 ? 0.25 : 0.0);
    const double high = close + 1.0 + (i * 13 % 5);
    const double low = close - 0.5 - (i * 7 % 3);
    rows.push_back({close - 0.5, high, low, close, 100.0 + (i * 53 % 17) * 40, 0});
  }
  return rows;
}

template <class T>
StudyMaker OnePeriodMaker(uint16_t period) {
  return [period](CPriceSeries& s) { return std::unique_ptr<CStudy>(std::make_unique<T>(nullptr, &s, 0, period)); };
}

// The oscillator by its definition: close of bar e less the plain mean of
// the n closes ending h + 1 bars after it.
std::vector<CStudyValue> ReferenceDPO(const std::vector<double>& c, int n) {
  std::vector<CStudyValue> out;
  for (int i = n; i < static_cast<int>(c.size()); ++i) {
    double mean = 0;
    for (int j = i - n + 1; j <= i; ++j) mean += c[static_cast<size_t>(j)];
    mean /= n;
    const int e = i - n / 2 - 1;
    out.push_back({e, c[static_cast<size_t>(e)] - mean});
  }
  return out;
}

// The mass index by its definition, each sum taken afresh.
std::vector<CStudyValue> ReferenceMI(const std::vector<Row>& rows, int n) {
  const size_t count = rows.size();
  std::vector<double> e1(count), e2(count), ratio(count);
  std::vector<CStudyValue> out;
  for (size_t i = 0; i < count; ++i) {
    const double r = rows[i].high - rows[i].low;
    e1[i] = i == 0 ? r : 0.8 * e1[i - 1] + 0.2 * r;
    if (i == 8) e2[i] = e1[i];
    if (i > 8) e2[i] = 0.8 * e2[i - 1] + 0.2 * e1[i];
    if (i >= 16) ratio[i] = e1[i] / e2[i];
    if (static_cast<int>(i) >= n + 15) {
      double sum = 0;
      for (size_t j = i + 1 - static_cast<size_t>(n); j <= i; ++j) sum += ratio[j];
      out.push_back({static_cast<int32_t>(i), sum});
    }
  }
  return out;
}

// The money flow index by its definition.
std::vector<CStudyValue> ReferenceMFI(const std::vector<Row>& rows, int n) {
  std::vector<double> tp, mf;
  for (const Row& r : rows) {
    tp.push_back((r.high + r.low + r.close) / 3);
    mf.push_back(std::max(1.0, tp.back() * r.volume));
  }
  std::vector<CStudyValue> out;
  for (int i = n; i < static_cast<int>(rows.size()); ++i) {
    double positive = 0, negative = 0;
    for (int j = i - n + 1; j <= i; ++j) {
      const size_t at = static_cast<size_t>(j);
      if (tp[at] > tp[at - 1]) positive += mf[at];
      if (tp[at] < tp[at - 1]) negative += mf[at];
    }
    const double total = positive + negative;
    out.push_back({i, total > 0.0001 ? 100 * positive / total : 0.0});
  }
  return out;
}

TEST(StudyDPO, ValuesStartHalfAPeriodBackAndTheNewestBarsCarryNone) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // n = 1: each value is the close less the next bar's close.
      {{10, 12, 11, 15}, 1, {{0, -2}, {1, 1}, {2, -4}}},
      // n = 4, h = 2: at bar 4 the point sits at bar 1: 12 - (12+14+16+18)/4.
      {{10, 12, 14, 16, 18, 20}, 4, {{1, -3}, {2, -3}}},
      // Exactly n bars: the window is full but the first point needs n + 1.
      {{10, 12, 14, 16}, 4, {}},
      {{10, 12}, 5, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyDPO dpo(nullptr, series.get(), 0, c.period);
    dpo.SetStudyData();
    ExpectLineNear(dpo.GetValues(0), c.expected, 1e-12, "period " + std::to_string(c.period));
  }

  // n = 20 over 100 bars: points at bars 9 to 88, as the definition gives.
  const std::vector<Row> rows = VariedRows(100);
  auto series = MakeSeries(rows);
  CStudyDPO dpo(nullptr, series.get(), 0, 20);
  dpo.SetStudyData();
  ASSERT_FALSE(dpo.GetValues(0).empty());
  EXPECT_EQ(dpo.GetValues(0).front().bar, 9);
  EXPECT_EQ(dpo.GetValues(0).back().bar, 88);
  ExpectLineNear(dpo.GetValues(0), ReferenceDPO(ClosesOf(rows), 20), 1e-9, "n = 20");
}

TEST(StudyMI, SumsTheRatiosOfTheTwoSmoothingsOfTheRange) {
  // Constant range: every ratio is 1 and the index equals n.
  std::vector<Row> flat;
  for (int i = 0; i < 40; ++i) flat.push_back({10, 12.5, 10, 11, 100, 0});
  auto flatSeries = MakeSeries(flat);
  CStudyMI constant(nullptr, flatSeries.get(), 0, 5);
  constant.SetStudyData();
  ASSERT_EQ(constant.GetValues(0).size(), 40u - 20u);
  for (const CStudyValue& p : constant.GetValues(0)) EXPECT_NEAR(p.value, 5.0, 1e-12);

  const std::vector<Row> rows = VariedRows(90);
  for (uint16_t n : {1, 9, 25}) {
    // n + 16 bars give exactly one point, at bar n + 15.
    auto shortest = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + n + 16));
    CStudyMI one(nullptr, shortest.get(), 0, n);
    one.SetStudyData();
    ASSERT_EQ(one.GetValues(0).size(), 1u) << n;
    EXPECT_EQ(one.GetValues(0)[0].bar, n + 15);
    auto tooShort = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + n + 15));
    CStudyMI none(nullptr, tooShort.get(), 0, n);
    none.SetStudyData();
    EXPECT_TRUE(none.GetValues(0).empty()) << n;

    auto series = MakeSeries(rows);
    CStudyMI mi(nullptr, series.get(), 0, n);
    mi.SetStudyData();
    ExpectLineNear(mi.GetValues(0), ReferenceMI(rows, n), 1e-9, "n = " + std::to_string(n));
  }
}

TEST(StudyMI, BarsWithoutRangeGiveNoRatioAndNoPoint) {
  // High equal to low on every bar leaves both smoothings at 0: 0 / 0.
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) rows.push_back({10, 10, 10, 10, 100, 0});
  // Then ranges appear: the double smoothing is no longer 0 and the window
  // fills with ratios again.
  for (int i = 0; i < 20; ++i) rows.push_back({10, 11, 10, 10.5, 100, 0});
  auto series = MakeSeries(rows);
  CStudyMI mi(nullptr, series.get(), 0, 3);
  mi.SetStudyData();
  const CStudyValueArray& line = mi.GetValues(0);
  ASSERT_FALSE(line.empty());
  // Ratios exist from bar 30 on; three of them first fill the window at 32.
  EXPECT_EQ(line.front().bar, 32);
  for (const CStudyValue& p : line) EXPECT_TRUE(std::isfinite(p.value)) << p.bar;
  EXPECT_TRUE(ExpectLiveEqualsRecompute(OnePeriodMaker<CStudyMI>(3), *series, LiveFrom(10)));
}

TEST(StudyMFI, FlowsOfRisingAndFallingBars) {
  // Constant typical price: 0 everywhere; rising typical prices: 100.
  auto flat = MakeCloseSeries(std::vector<double>(12, 7.0));
  CStudyMFI constant(nullptr, flat.get(), 0, 4);
  constant.SetStudyData();
  ASSERT_EQ(constant.GetValues(0).size(), 8u);
  for (const CStudyValue& p : constant.GetValues(0)) EXPECT_EQ(p.value, 0.0);

  std::vector<double> up;
  for (int i = 0; i < 12; ++i) up.push_back(5.0 + i * 0.5);
  auto rising = MakeCloseSeries(up);
  CStudyMFI all(nullptr, rising.get(), 0, 4);
  all.SetStudyData();
  ASSERT_EQ(all.GetValues(0).size(), 8u);
  EXPECT_EQ(all.GetValues(0).front().bar, 4);
  for (const CStudyValue& p : all.GetValues(0)) EXPECT_EQ(p.value, 100.0);

  // Zero volume still counts each flow as 1: up 1, down 1, up 1 over n = 3.
  auto zero = MakeSeries({{5, 5, 5, 5, 0}, {6, 6, 6, 6, 0}, {4, 4, 4, 4, 0}, {7, 7, 7, 7, 0}});
  CStudyMFI noVolume(nullptr, zero.get(), 0, 3);
  noVolume.SetStudyData();
  ASSERT_EQ(noVolume.GetValues(0).size(), 1u);
  EXPECT_NEAR(noVolume.GetValues(0)[0].value, 100.0 * 2 / 3, 1e-12);

  const std::vector<Row> rows = VariedRows(80);
  auto series = MakeSeries(rows);
  for (uint16_t n : {1, 5, 14}) {
    CStudyMFI mfi(nullptr, series.get(), 0, n);
    mfi.SetStudyData();
    ExpectLineNear(mfi.GetValues(0), ReferenceMFI(rows, n), 1e-9, "n = " + std::to_string(n));
  }
  // The full computation takes its bars a stretch at a time: a first point
  // well inside a later stretch, and the last stretch a short one.
  const std::vector<Row> many = VariedRows(1300);
  auto longer = MakeSeries(many);
  CStudyMFI wide(nullptr, longer.get(), 0, 600);
  wide.SetStudyData();
  ExpectLineNear(wide.GetValues(0), ReferenceMFI(many, 600), 1e-9, "n = 600");
}

TEST(StudyMFI, AWindowWhoseRisingFlowsHaveLeftReadsExactlyZero) {
  // Large rising flows, then only falling bars: once the rising flows have
  // left the window, the positive sum is exactly 0 and so is the index.
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) {
    const double c = 1000.0 + i * 13.37;
    rows.push_back({c, c, c, c, 987654.0 + i, 0});
  }
  for (int i = 0; i < 10; ++i) {
    const double c = 900.0 - i * 3.1;
    rows.push_back({c, c, c, c, 12345.0, 0});
  }
  auto series = MakeSeries(rows);
  CStudyMFI mfi(nullptr, series.get(), 0, 4);
  mfi.SetStudyData();
  const CStudyValueArray& line = mfi.GetValues(0);
  ASSERT_EQ(line.back().bar, 39);
  for (size_t i = line.size() - 6; i < line.size(); ++i) EXPECT_EQ(line[i].value, 0.0) << line[i].bar;
}

TEST(StudyOscillators, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(70));
  struct Case {
    const char* name;
    StudyMaker make;
    int32_t longFirst;
  };
  const Case cases[] = {
      {"DPO 1", OnePeriodMaker<CStudyDPO>(1), 4},    {"DPO 7", OnePeriodMaker<CStudyDPO>(7), 10},
      {"DPO 20", OnePeriodMaker<CStudyDPO>(20), 23}, {"MI 5", OnePeriodMaker<CStudyMI>(5), 24},
      {"MI 14", OnePeriodMaker<CStudyMI>(14), 33},   {"MFI 1", OnePeriodMaker<CStudyMFI>(1), 3},
      {"MFI 14", OnePeriodMaker<CStudyMFI>(14), 17},
  };
  for (const Case& c : cases) {
    for (int32_t first : {1, c.longFirst}) {
      LiveCheckOptions options;
      options.firstBars = first;
      EXPECT_TRUE(ExpectLiveEqualsRecompute(c.make, *bars, options)) << c.name << " from " << first << " bars";
      options.ticks = false;
      EXPECT_TRUE(ExpectLiveEqualsRecompute(c.make, *bars, options)) << c.name << " whole bars from " << first;
    }
  }
}

TEST(StudyOscillators, ArchiveKeepsThePeriodAndALoadedPeriodIsKeptInRange) {
  auto series = MakeCloseSeries({1, 2, 3});
  CStudyDPO dpo(nullptr, series.get(), 0, 17);
  EXPECT_EQ(RoundTrip(dpo)->GetPeriod(1), 17);
  CStudyMI mi(nullptr, series.get(), 0, 23);
  EXPECT_EQ(RoundTrip(mi)->GetPeriod(1), 23);
  CStudyMFI mfi(nullptr, series.get(), 0, 31);
  auto mfiCopy = RoundTrip(mfi);
  EXPECT_EQ(mfiCopy->GetPeriod(1), 31);
  EXPECT_EQ(mfiCopy->GetType(), 526);

  // The moving-average block written by hand after the base block, with a
  // period 1 of 0: loaded as 1, and the study computes without trouble.
  const std::string block = StoreBlock(dpo);
  std::string damaged = block.substr(0, block.size() - 20);
  const unsigned char words[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0};
  damaged.append(reinterpret_cast<const char*>(words), sizeof words);
  for (auto make : {+[]() -> std::unique_ptr<CStudy> { return std::make_unique<CStudyDPO>(); },
                    +[]() -> std::unique_ptr<CStudy> { return std::make_unique<CStudyMI>(); },
                    +[]() -> std::unique_ptr<CStudy> { return std::make_unique<CStudyMFI>(); }}) {
    std::unique_ptr<CStudy> loaded = make();
    EXPECT_EQ(LoadBlock(*loaded, damaged), 0u);
    EXPECT_EQ(loaded->GetPeriod(1), 1) << loaded->GetType();
    loaded->SetSeries(series.get());
    loaded->SetStudyData();
  }
  // A truncated block is refused by the archive, never read past its end.
  CStudyDPO truncated;
  EXPECT_THROW(LoadBlock(truncated, block.substr(0, block.size() - 7)), CArchiveException);
}

TEST(StudyOscillators, FactoryMakesThemWithTheirBuiltInPeriodsAndKeepsPagePeriodsInRange) {
  auto series = MakeCloseSeries({1, 2, 3});
  const struct {
    int type;
    uint16_t period;
    const char* title;
  } cases[] = {{524, 20, "DPO(20)"}, {525, 14, "MI(14)"}, {526, 14, "MFI(14)"}};
  for (const auto& c : cases) {
    auto study = MakeStudy(c.type, 0, nullptr, series.get());
    ASSERT_NE(study, nullptr) << c.type;
    EXPECT_EQ(study->GetType(), c.type);
    EXPECT_EQ(study->GetLineCount(), 1);
    EXPECT_EQ(study->GetPeriod(1), c.period);
    EXPECT_EQ(study->GetTitle(), c.title);
    CNewStudyParamVars vars;
    vars.u16[0] = 0;
    FindStudyType(c.type)->apply(*study, vars);
    EXPECT_EQ(study->GetPeriod(1), 1) << c.type;
    vars.u16[0] = 40000;
    FindStudyType(c.type)->apply(*study, vars);
    EXPECT_EQ(study->GetPeriod(1), 30000) << c.type;
    ASSERT_NE(MakeEmptyStudy(c.type), nullptr);
    EXPECT_EQ(MakeEmptyStudy(c.type)->GetType(), c.type);
  }
}

TEST(StudyMI, LegendShowsTheTitleAndTheNewestSum) {
  std::vector<Row> flat;
  for (int i = 0; i < 30; ++i) flat.push_back({10, 12, 10, 11, 100, 0});
  StudyChart chart(MakeSeries(flat));
  auto& mi = chart.Attach(std::make_unique<CStudyMI>(nullptr, nullptr, 0, 4));
  mi.SetStudyData();
  int32_t x = 0;
  mi.DrawLegend(chart.dc, 0, false, x, 0);
  const std::vector<std::string> texts = chart.dc.Texts();
  ASSERT_EQ(texts.size(), 2u);
  // The sum of four ratios of 1: one integer digit, five decimals.
  EXPECT_EQ(texts[0], "MI(4)  4.00000  ");
  EXPECT_EQ(texts[1], "     ");
  EXPECT_GT(x, 0);
  // A hidden line shows only the blanks.
  mi.Style(0).lineType = 5;
  chart.dc.Clear();
  mi.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts(), std::vector<std::string>{"     "});
}
}  // namespace CV_TEST_NS
