// Ease of Movement, Volatility and Volume ROC.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_emv.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_volatility.h"
#include "studies/indicators/study_vroc.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Bars that wander up and down, with some bars of no range and some of no
// volume among them.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double mid = 100.0 + 8.0 * std::sin(i * 0.41) + (i % 7) * 0.75;
    const double half = i % 9 == 4 ? 0.0 : 0.5 + (i * 13 % 7) * 0.35;
    const double close = mid + half * (((i * 31) % 11) - 5) / 5.0;
    const double open = mid - half * (((i * 17) % 5) - 2) / 2.0;
    const double volume = i % 11 == 3 ? 0.0 : 1000.0 + (i * 97 % 500);
    rows.push_back({open, mid + half, mid - half, close, volume, volume * mid});
  }
  return rows;
}

// Drops the last `tail` bytes of a stored block: the rest is the study
// block every study writes first.
std::string BaseBlock(CStudy& study, size_t tail) {
  std::string block = StoreBlock(study);
  return block.substr(0, block.size() - tail);
}

// Live bars fed whole, and fed as a tick that then changes to the whole
// bar; both must leave the lines a full computation gives.

// ---- Ease of Movement ----

TEST(StudyEMV, WorkedExamples) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  // Midpoints 9, 11, 10; box ratios 2000e-4/2 = 0.1 and 4000e-4/2 = 0.2:
  // values 20 and -5.
  const std::vector<Row> three = {{9, 10, 8, 9, 1000}, {11, 12, 10, 11, 2000}, {10, 11, 9, 10, 4000}};
  const Case cases[] = {
      {"period 1", three, 1, {{1, 20.0}, {2, -5.0}}},
      {"period 2, the mean of bars 1 and 2", three, 2, {{2, 7.5}}},
      {"a series of exactly n bars", three, 3, {}},
      {"no volume and no range add 0",
       {{9, 10, 8, 9, 1000}, {11, 12, 10, 11, 0}, {10, 10, 10, 10, 5000}, {12, 13, 11, 12, 2000}},
       3,
       // Bar 3: midpoint 12 against 10, ratio 2000e-4/2 = 0.1.
       {{3, (0.0 + 0.0 + 20.0) / 3}}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    CStudyEMV emv(nullptr, series.get(), 0, c.period);
    emv.SetStudyData();
    ExpectLineRelative(emv.GetValues(0), c.expected, 1e-9, c.what);
  }
}

TEST(StudyEMV, EachPointIsTheMeanOfTheLastNValues) {
  auto series = MakeSeries(VariedRows(90));
  auto value = [&](int i) {
    const CPriceBar& b = *series->PeekBar(i);
    const CPriceBar& p = *series->PeekBar(i - 1);
    const double range = b.GetHigh() - b.GetLow();
    if (range <= 1e-10 || b.GetVolume() * 0.0001 / range <= 1e-10) return 0.0;
    return ((b.GetHigh() + b.GetLow()) / 2 - (p.GetHigh() + p.GetLow()) / 2) / (b.GetVolume() * 0.0001 / range);
  };
  for (uint16_t n : {1, 2, 5, 14}) {
    std::vector<CStudyValue> expected;
    for (int i = n; i < series->GetBarCount(); ++i) {
      double sum = 0.0;
      for (int j = i - n + 1; j <= i; ++j) sum += value(j);
      expected.push_back({i, sum / n});
    }
    CStudyEMV emv(nullptr, series.get(), 0, n);
    emv.SetStudyData();
    ExpectLineRelative(emv.GetValues(0), expected, 1e-9, "varied series");
  }
}

TEST(StudyEMV, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(80));
  for (uint16_t n : {1, 3, 14}) {
    for (int32_t first : {0, 1, static_cast<int32_t>(n), n + 1, n + 4}) {
      EXPECT_TRUE(ExpectLiveBothWays([n](CPriceSeries& s) { return std::make_unique<CStudyEMV>(nullptr, &s, 0, n); },
                                     *bars, first))
          << "period " << n << ", first bars " << first;
    }
  }
}

TEST(StudyEMV, TitleArchiveAndPeriodLimits) {
  auto series = MakeSeries(VariedRows(5));
  CStudyEMV emv(nullptr, series.get(), 0, 14);
  EXPECT_EQ(emv.GetTitle(), "EMV(14)");
  EXPECT_EQ(emv.GetType(), 536);
  EXPECT_EQ(emv.GetLineCount(), 1);
  EXPECT_EQ(emv.GetDefaultPeriod(), 10);
  EXPECT_EQ(emv.GetMinderTypeIndex(), 37);
  auto copy = RoundTrip(emv);
  EXPECT_EQ(copy->GetPeriod(1), 14);
  EXPECT_EQ(copy->GetType(), 536);

  // A period of 0 or beyond the page's range in a file is brought within it.
  for (auto [stored, loaded] : {std::pair<uint16_t, uint16_t>{0, 1}, {40000, 30000}, {25, 25}}) {
    emv.SetPeriod(1, stored);
    auto read = RoundTrip(emv);
    EXPECT_EQ(read->GetPeriod(1), loaded) << stored;
  }
  // A period that reaches no study limit computes nothing and does not fail.
  CStudyEMV none(nullptr, series.get(), 0, 0);
  none.SetStudyData();
  none.AddBar(*series->PeekBar(4), 5);
  EXPECT_TRUE(none.GetValues(0).empty());
}

// ---- Volatility ----

TEST(StudyVolatility, WorkedExamples) {
  auto ranges = [](std::vector<double> r) {
    std::vector<Row> rows;
    for (double x : r) rows.push_back({100, 100 + x, 100, 100, 1000});
    return MakeSeries(rows);
  };
  struct Case {
    const char* what;
    std::vector<double> ranges;
    uint16_t m;
    int32_t d;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // m = 1 smooths nothing (alpha 1): plain rates of change of the range.
      {"m 1, d 1", {2, 4, 3}, 1, 1, {{1, 100.0}, {2, -25.0}}},
      // alpha 0.5: E = 2, 3, 3.5, 3.75; the first point at bar m + d - 1.
      {"m 3, d 1", {2, 4, 4, 4}, 3, 1, {{3, (3.75 - 3.5) / 3.5 * 100}}},
      {"constant ranges", {5, 5, 5, 5, 5}, 2, 2, {{3, 0.0}, {4, 0.0}}},
      {"a zero window value gives 0", {0, 0, 5, 5}, 1, 1, {{1, 0.0}, {2, 0.0}, {3, 0.0}}},
      {"fewer than m + d bars", {1, 2, 3}, 2, 2, {}},
  };
  for (const Case& c : cases) {
    auto series = ranges(c.ranges);
    CStudyVolatility vol(nullptr, series.get(), 0, c.m, c.d);
    vol.SetStudyData();
    ExpectLineRelative(vol.GetValues(0), c.expected, 1e-9, c.what);
  }
  // A range that doubles smoothly gives a positive percentage.
  std::vector<double> growing;
  for (int i = 0; i < 30; ++i) growing.push_back(std::pow(2.0, i / 10.0));
  auto series = ranges(growing);
  CStudyVolatility vol(nullptr, series.get(), 0, 10, 10);
  vol.SetStudyData();
  ASSERT_EQ(vol.GetValues(0).size(), 11u);
  for (const CStudyValue& p : vol.GetValues(0)) EXPECT_GT(p.value, 0.0);
}

TEST(StudyVolatility, MatchesTheRecursionOnAVariedSeries) {
  auto series = MakeSeries(VariedRows(70));
  for (auto [m, d] : {std::pair<uint16_t, int32_t>{10, 10}, {3, 7}, {1, 1}}) {
    const double alpha = 2.0 / (m + 1);
    std::vector<double> e;
    for (int i = 0; i < series->GetBarCount(); ++i) {
      const double r = series->PeekBar(i)->GetHigh() - series->PeekBar(i)->GetLow();
      e.push_back(i == 0 ? r : alpha * r + (1 - alpha) * e.back());
    }
    std::vector<CStudyValue> expected;
    for (int i = m + d - 1; i < series->GetBarCount(); ++i) {
      const double b = e[static_cast<size_t>(i - d)];
      expected.push_back({i, b > 1e-10 ? (e[static_cast<size_t>(i)] - b) / b * 100 : 0.0});
    }
    CStudyVolatility vol(nullptr, series.get(), 0, m, d);
    vol.SetStudyData();
    ExpectLineRelative(vol.GetValues(0), expected, 1e-9, "varied series");
  }
}

TEST(StudyVolatility, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(70));
  for (int32_t first : {0, 1, 19, 20, 24}) {
    EXPECT_TRUE(ExpectLiveBothWays(
        [](CPriceSeries& s) { return std::make_unique<CStudyVolatility>(nullptr, &s, 0, 10, 10); }, *bars, first))
        << "first bars " << first;
  }
}

TEST(StudyVolatility, ChangedPeriodsTakeEffectAndTheBlockKeepsThem) {
  auto series = MakeSeries(VariedRows(40));
  CStudyVolatility vol(nullptr, series.get(), 0, 10, 10);
  EXPECT_EQ(vol.GetTitle(), "Volatility(10)");
  ASSERT_EQ(vol.GetHorizonLines().size(), 1u);
  EXPECT_EQ(vol.GetHorizonLines()[0].value, 0.0);
  // What the page writes: only the periods; the computation derives the
  // constant and the length from them.
  auto page = vol.CreateParamData();
  auto* vp = dynamic_cast<CStdVOLParaData*>(page.get());
  ASSERT_NE(vp, nullptr);
  ASSERT_NE(vp->m_pPeriod, nullptr);
  *vp->m_pPeriod = 4;
  *vp->m_pRate = 6;
  vol.SetStudyData();
  EXPECT_EQ(vol.GetWindowLength(), 10);
  EXPECT_DOUBLE_EQ(vol.GetAlpha(), 0.4);
  EXPECT_EQ(vol.GetValues(0).front().bar, 9);
  EXPECT_EQ(vol.GetPeriod(1), 4);
  EXPECT_EQ(vol.GetPeriod(3), 4);
  EXPECT_EQ(vol.GetPeriod2(1), 6);

  auto copy = RoundTrip(vol);
  EXPECT_EQ(copy->GetSmoothing(), 4);
  EXPECT_EQ(copy->GetDistance(), 6);
  EXPECT_DOUBLE_EQ(copy->GetAlpha(), 0.4);

  // Defaults: into the page, or into the study without one.
  CStdVOLParaData defaults;
  vol.FillDefaultParams(defaults);
  EXPECT_EQ(defaults.m_period, 10u);
  EXPECT_EQ(defaults.m_rate, 10u);
  CStdParaData other;
  vol.FillDefaultParams(other);
  EXPECT_EQ(vol.GetSmoothing(), 10);
  EXPECT_EQ(vol.GetDistance(), 10);
}

TEST(StudyVolatility, HandWrittenBlock) {
  CStudyVolatility blank;
  // d (i32), m (u16), alpha (double), N (i32) follow the study block.
  const std::string base = BaseBlock(blank, 4 + 2 + 8 + 4);
  struct Case {
    int32_t d;
    uint16_t m;
    double alpha;
    int32_t length;
    uint16_t wantM;
    int32_t wantD;
  };
  const Case cases[] = {
      {6, 4, 0.4, 10, 4, 6},
      // Stored constant and length that disagree with the periods are
      // derived again; periods outside 1-10000 are brought within.
      {3, 5, 123.0, -7, 5, 3},
      {0, 0, 0.0, 0, 1, 1},
      {50000, 60000, 0.0, 0, 10000, 10000},
  };
  for (const Case& c : cases) {
    std::string bytes = base;
    AppendRaw(bytes, c.d);
    AppendRaw(bytes, c.m);
    AppendRaw(bytes, c.alpha);
    AppendRaw(bytes, c.length);
    CStudyVolatility vol;
    EXPECT_EQ(LoadBlock(vol, bytes), 0u);
    EXPECT_EQ(vol.GetSmoothing(), c.wantM);
    EXPECT_EQ(vol.GetDistance(), c.wantD);
    EXPECT_EQ(vol.GetWindowLength(), c.wantM + c.wantD);
    EXPECT_DOUBLE_EQ(vol.GetAlpha(), 2.0 / (c.wantM + 1));
  }
  // A block cut inside the parameters fails and leaves the periods.
  std::string cut = base;
  AppendRaw(cut, int32_t{6});
  CStudyVolatility vol(nullptr, nullptr, 0, 7, 8);
  EXPECT_THROW(LoadBlock(vol, cut), CArchiveException);
  EXPECT_EQ(vol.GetSmoothing(), 7);
  EXPECT_EQ(vol.GetDistance(), 8);
}

// ---- Volume ROC ----

TEST(StudyVRC, WorkedExamples) {
  auto volumes = [](std::vector<double> v) {
    std::vector<Row> rows;
    for (double x : v) rows.push_back({10, 11, 9, 10, x});
    return MakeSeries(rows);
  };
  const double a2 = 2.0 / 3;  // smoothing constant of period 2
  struct Case {
    const char* what;
    std::vector<double> volumes;
    uint16_t period;
    int32_t mode;
    uint16_t method;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      {"percent", {100, 200, 0, 50}, 1, 0, 0, {{1, 100.0}, {2, -100.0}, {3, 0.0}}},
      {"percent, period 2", {100, 0, 150, 60}, 2, 0, 0, {{2, 50.0}, {3, 0.0}}},
      // The zero older volume gives a rate of 0, so the smoothed value
      // decays by 1 - alpha.
      {"percent, smoothed", {100, 0, 150, 60}, 2, 0, 1, {{2, a2 * 50}, {3, (1 - a2) * a2 * 50}}},
      {"point", {100, 0, 150, 60}, 2, 1, 0, {{2, 50.0}, {3, 60.0}}},
      {"point, equal volumes", {70, 70, 70}, 1, 1, 0, {{1, 0.0}, {2, 0.0}}},
      {"an unknown method gives 0", {100, 0, 150, 60}, 2, 1, 7, {{2, 0.0}, {3, 0.0}}},
      {"a series of exactly n bars", {100, 200}, 2, 0, 0, {}},
  };
  for (const Case& c : cases) {
    auto series = volumes(c.volumes);
    CStudyVRC vrc(nullptr, series.get(), 0, c.period, c.mode, c.method);
    vrc.SetStudyData();
    ExpectLineRelative(vrc.GetValues(0), c.expected, 1e-9, c.what);
  }
  // A constant rate, smoothed, rises from 0 towards it: volumes 10 apart,
  // points 3 bars apart (rate 30), alpha 0.5, so 30 (1 - 0.5^k).
  std::vector<double> linear;
  for (int i = 0; i < 60; ++i) linear.push_back(100 + 10.0 * i);
  auto series = volumes(linear);
  CStudyVRC slow(nullptr, series.get(), 0, 3, 1, 1);
  slow.SetStudyData();
  const CStudyValueArray& s = slow.GetValues(0);
  ASSERT_EQ(s.size(), 57u);
  for (size_t k = 0; k < s.size(); ++k) EXPECT_NEAR(s[k].value, 30.0 * (1 - std::pow(0.5, k + 1.0)), 1e-9);
  EXPECT_NEAR(s.back().value, 30.0, 1e-9);
}

TEST(StudyVRC, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  for (int32_t mode : {0, 1})
    for (uint16_t method : {0, 1})
      for (int32_t first : {0, 1, 12, 13, 16}) {
        EXPECT_TRUE(ExpectLiveBothWays(
            [mode, method](CPriceSeries& s) { return std::make_unique<CStudyVRC>(nullptr, &s, 0, 12, mode, method); },
            *bars, first))
            << "mode " << mode << ", method " << method << ", first bars " << first;
      }
}

TEST(StudyVRC, GettersPageAndDefaults) {
  CStudyVRC vrc(nullptr, nullptr, 0, 20, 1, 1);
  EXPECT_EQ(vrc.GetTitle(), "VRC(20)");
  EXPECT_EQ(vrc.GetPeriod(1), 20);
  EXPECT_EQ(vrc.GetPeriod(2), 1);
  EXPECT_EQ(vrc.GetPeriod(3), 0);
  EXPECT_EQ(vrc.GetPeriod2(1), 1);
  EXPECT_EQ(vrc.GetPeriod2(5), 1);
  auto page = vrc.CreateParamData();
  auto* roc = dynamic_cast<CStdROCParaData*>(page.get());
  ASSERT_NE(roc, nullptr);
  EXPECT_EQ(roc->m_pMaPeriod, nullptr);
  ASSERT_NE(roc->m_pMaMethod, nullptr);
  CStdROCParaData defaults;
  vrc.FillDefaultParams(defaults);
  EXPECT_EQ(defaults.m_period, 12u);
  EXPECT_EQ(defaults.m_method, 0);
  EXPECT_EQ(defaults.m_maMethod, 0);
  CStdParaData other;
  vrc.FillDefaultParams(other);
  EXPECT_EQ(vrc.GetPeriod(1), 12);
  EXPECT_EQ(vrc.GetMode(), 0);
  EXPECT_EQ(vrc.GetMethod(), 0);
}

TEST(StudyVRC, ArchiveWithAndWithoutTheMethodSection) {
  CStudyVRC vrc(nullptr, nullptr, 0, 20, 1, 1);
  auto copy = RoundTrip(vrc);
  EXPECT_EQ(copy->GetPeriod(1), 20);
  EXPECT_EQ(copy->GetMode(), 1);
  EXPECT_EQ(copy->GetMethod(), 1);

  CStudyVRC blank;
  // mode (i32), period (u16), the 16-byte tag, method (u16).
  const std::string base = BaseBlock(blank, 4 + 2 + 16 + 2);
  std::string tagged = base;
  AppendBytes(tagged, {0x01, 0, 0, 0, 0x0C, 0});
  AppendBytes(tagged, {0x52, 0x26, 0x4A, 0x8B, 0xCB, 0xFA, 0xD9, 0x48, 0x8B, 0x64, 0x57, 0x4C, 0xA8, 0xF9, 0x6B, 0x41});
  AppendBytes(tagged, {0x01, 0});
  CStudyVRC a;
  EXPECT_EQ(LoadBlock(a, tagged), 0u);
  EXPECT_EQ(a.GetMode(), 1);
  EXPECT_EQ(a.GetPeriod(1), 12);
  EXPECT_EQ(a.GetMethod(), 1);
  EXPECT_EQ(StoreBlock(a), tagged);

  // An older file ends after the period: method 0, nothing consumed past.
  std::string older = base;
  AppendBytes(older, {0, 0, 0, 0, 0x30, 0x75});
  CStudyVRC b;
  EXPECT_EQ(LoadBlock(b, older), 0u);
  EXPECT_EQ(b.GetMethod(), 0);
  // A period beyond the page's 10000 (here 30000) is brought within it.
  EXPECT_EQ(b.GetPeriod(1), 10000);
  // Other bytes where the tag would be are left for whoever reads next.
  std::string followed = older;
  AppendBytes(followed, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
  CStudyVRC c;
  EXPECT_EQ(LoadBlock(c, followed), 18u);
  EXPECT_EQ(c.GetMethod(), 0);
}

// ---- the factory rows ----

TEST(StudyFactoryEvol, BuiltInParametersAndThePageValues) {
  auto series = MakeSeries(VariedRows(40));
  struct Case {
    int type;
    uint16_t period1;
  };
  for (const Case& c : {Case{536, 14}, Case{537, 10}, Case{538, 12}, Case{540, 10}, Case{543, 14}}) {
    auto study = MakeStudy(c.type, 0, nullptr, series.get(), true);
    ASSERT_NE(study, nullptr) << c.type;
    EXPECT_EQ(study->GetType(), c.type);
    EXPECT_EQ(study->GetPeriod(1), c.period1) << c.type;
    auto empty = MakeEmptyStudy(c.type);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetType(), c.type);
  }
  for (int type : {539, 541, 542}) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_NE(study, nullptr) << type;
    EXPECT_EQ(study->GetType(), type);
  }

  // The page's variables, out-of-range ones brought within the page's range.
  auto apply = [&](int type, const CNewStudyParamVars& vars) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    FindStudyType(type)->apply(*study, vars);
    return study;
  };
  CNewStudyParamVars v;
  v.u16[0] = 0;
  v.u16[1] = 1;
  v.i32[0] = 20000;
  auto vol = apply(537, v);
  EXPECT_EQ(vol->GetPeriod(1), 1);
  EXPECT_EQ(vol->GetPeriod2(1), 10000);
  auto vrc = apply(538, v);
  EXPECT_EQ(vrc->GetPeriod(1), 1);
  EXPECT_EQ(vrc->GetPeriod(2), 1);
  EXPECT_EQ(vrc->GetPeriod2(1), 20000 & 0xFFFF);
  auto cdp = apply(541, v);
  EXPECT_EQ(cdp->GetDisplacement(), 10000);
  v.u16[0] = 40000;
  for (int type : {536, 540, 543}) EXPECT_EQ(apply(type, v)->GetPeriod(1), 30000) << type;
  v.u16[0] = 7;
  for (int type : {536, 540, 543}) EXPECT_EQ(apply(type, v)->GetPeriod(1), 7) << type;
}
}  // namespace CV_TEST_NS
