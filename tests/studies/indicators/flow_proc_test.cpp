// Price rate of change and PCNT.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_proc.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

struct Params {
  uint16_t period = 12;
  int32_t method = CStudyPROC::kPercent;
  int16_t smoothing = CStudyPROC::kNoSmoothing;
  uint16_t averagePeriod = 6;
  int32_t averageOn = 0;
  int16_t kind = CStudyPROC::kPriceROC;
};

std::unique_ptr<CStudyPROC> MakeProc(CPriceSeries* series, const Params& p) {
  return std::make_unique<CStudyPROC>(nullptr, series, 0, p.period, p.method, p.kind, p.smoothing, p.averagePeriod,
                                      p.averageOn);
}

std::string Describe(const Params& p) {
  return "n " + std::to_string(p.period) + " method " + std::to_string(p.method) + " smoothing " +
         std::to_string(p.smoothing) + " m " + std::to_string(p.averagePeriod) + " average " +
         std::to_string(p.averageOn);
}

// Both lines by their definition, each average summed afresh.
std::pair<std::vector<CStudyValue>, std::vector<CStudyValue>> Reference(const std::vector<double>& c, const Params& p) {
  std::vector<CStudyValue> change, average;
  const double alpha = 2.0 / (p.period + 1);
  double smoothed = 0;
  for (size_t i = p.period; i < c.size(); ++i) {
    const double old = c[i - p.period];
    const bool percent = p.method == 0;
    if (percent && std::fabs(old) <= 0.000001 && p.smoothing == 1) continue;
    double raw = percent ? (std::fabs(old) > 0.000001 ? (c[i] - old) / old * 100 : 0.0) : c[i] - old;
    double value = p.smoothing == 0 ? raw : p.smoothing == 1 ? alpha * raw + (1 - alpha) * smoothed : 0.0;
    smoothed = value;
    change.push_back({static_cast<int32_t>(i), value});
    if (p.averageOn && change.size() >= p.averagePeriod) {
      double sum = 0;
      for (size_t j = change.size() - p.averagePeriod; j < change.size(); ++j) sum += change[j].value;
      average.push_back({static_cast<int32_t>(i), sum / p.averagePeriod});
    }
  }
  return {change, average};
}

std::vector<double> VariedCloses(int count) {
  std::vector<double> c;
  for (int i = 0; i < count; ++i) c.push_back(30.0 + (i * 31 % 17) - (i % 6 == 0 ? 4.25 : 0.0));
  return c;
}

TEST(StudyPROC, WorkedExamples) {
  struct Case {
    std::vector<double> closes;
    Params params;
    std::vector<CStudyValue> change;
    std::vector<CStudyValue> average;
  };
  const Case cases[] = {
      // Closes 10 and 11, n = 1: 10 % or 1 point.
      {{10, 11}, {1, 0, 0, 6, 0}, {{1, 10.0}}, {}},
      {{10, 11}, {1, 1, 0, 6, 0}, {{1, 1.0}}, {}},
      // Smoothing from 0 with alpha = 1 (n = 1) equals the raw change.
      {{10, 11, 13}, {1, 1, 1, 6, 0}, {{1, 1.0}, {2, 2.0}}, {}},
      // n = 3, alpha = 0.5: the first is half the raw change (4 points).
      {{10, 11, 12, 14, 13}, {3, 1, 1, 6, 0}, {{3, 2.0}, {4, 0.5 * 2 + 0.5 * 2.0}}, {}},
      // Smoothing codes other than 0 and 1 give 0.
      {{10, 11, 13}, {1, 0, 2, 6, 0}, {{1, 0.0}, {2, 0.0}}, {}},
      // The average of m = 3 starts at the third point of the change.
      {{1, 2, 4, 7, 11, 16}, {1, 1, 0, 3, 1}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{3, 2}, {4, 3}, {5, 4}}},
      // Exactly n bars: no point.
      {{10, 11, 12}, {3, 0, 0, 6, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto proc = MakeProc(series.get(), c.params);
    proc->SetStudyData();
    ExpectLineRelative(proc->GetValues(0), c.change, 1e-9, Describe(c.params) + " change");
    ExpectLineRelative(proc->GetValues(1), c.average, 1e-9, Describe(c.params) + " average");
  }

  // Every method, smoothing and average against the definition.
  const std::vector<double> closes = VariedCloses(70);
  auto series = MakeCloseSeries(closes);
  for (int32_t method : {0, 1})
    for (int16_t smoothing : {0, 1, 2})
      for (uint16_t n : {1, 5, 12}) {
        const Params p{n, method, smoothing, 4, 1};
        auto proc = MakeProc(series.get(), p);
        proc->SetStudyData();
        auto [change, average] = Reference(closes, p);
        ExpectLineRelative(proc->GetValues(0), change, 1e-9, Describe(p) + " change");
        ExpectLineRelative(proc->GetValues(1), average, 1e-9, Describe(p) + " average");
      }
}

TEST(StudyPROC, ZeroEarlierClose) {
  // Closes 0 then 5 with n = 1: the percent change without smoothing is 0;
  // with smoothing there is no point and the smoothing goes on from the
  // last value (alpha 1 here, so the next value is the raw change).
  auto series = MakeCloseSeries({4, 0, 5, 6});
  auto plain = MakeProc(series.get(), {1, 0, 0, 6, 0});
  plain->SetStudyData();
  ExpectLineRelative(plain->GetValues(0), {{1, -100.0}, {2, 0.0}, {3, 20.0}}, 1e-9, "unsmoothed");
  auto smooth = MakeProc(series.get(), {1, 0, 1, 2, 1});
  smooth->SetStudyData();
  ExpectLineRelative(smooth->GetValues(0), {{1, -100.0}, {3, 20.0}}, 1e-9, "smoothed");
  ExpectLineRelative(smooth->GetValues(1), {{3, -40.0}}, 1e-9, "average of the smoothed points");
  for (const CStudyValue& p : smooth->GetValues(0)) EXPECT_TRUE(std::isfinite(p.value));
}

TEST(StudyPROC, LiveStepsEqualAFullRecompute) {
  std::vector<double> closes = VariedCloses(60);
  closes[25] = 0.0;  // a zero earlier close for the smoothed percent method
  auto bars = MakeCloseSeries(closes);
  for (int32_t method : {0, 1})
    for (int16_t smoothing : {0, 1, 2})
      for (const auto& [n, m, on] : {std::tuple<uint16_t, uint16_t, int32_t>{1, 1, 1}, {3, 4, 1}, {12, 6, 0}}) {
        const Params p{n, method, smoothing, m, on};
        for (int32_t first : {0, 2, n + 3}) {
          EXPECT_TRUE(ExpectLiveEqualsRecompute(
              [p](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeProc(&s, p)); }, *bars, LiveFrom(first)))
              << Describe(p) << " from " << first << " bars";
        }
      }
}

TEST(StudyPROC, KindsTitlesAndGetters) {
  auto series = MakeCloseSeries({1, 2});
  auto roc = MakeProc(series.get(), {12, 1, 1, 6, 1, CStudyPROC::kPriceROC});
  auto pcnt = MakeProc(series.get(), {9, 0, 0, 5, 0, CStudyPROC::kPCNT});
  EXPECT_EQ(roc->GetType(), 530);
  EXPECT_EQ(roc->GetLineCount(), 2);
  EXPECT_EQ(roc->GetNameId(), 11589);
  EXPECT_EQ(roc->GetTitle(), "PROC(12, MA(6))");
  EXPECT_EQ(pcnt->GetType(), 553);
  EXPECT_EQ(pcnt->GetLineCount(), 1);
  EXPECT_EQ(pcnt->GetNameId(), 11595);
  EXPECT_EQ(pcnt->GetTitle(), "PCNT(9)");
  const int expectedPeriods[] = {0, 12, 1, 6, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(roc->GetPeriod(i), expectedPeriods[i]) << i;
  EXPECT_EQ(roc->GetPeriod2(1), 1);
  EXPECT_EQ(roc->GetPeriod2(2), 1);
  EXPECT_EQ(pcnt->GetPeriod2(0), 0);

  // The page edits all five values; Defaults puts back 12, percent, no
  // smoothing, 6, average off.
  auto page = roc->CreateParamData();
  auto* rocPage = dynamic_cast<CStdROCParaData*>(page.get());
  ASSERT_NE(rocPage, nullptr);
  EXPECT_EQ(rocPage->m_nameId, 11589);
  roc->FillDefaultParams(*rocPage);
  EXPECT_EQ(rocPage->m_period, 12u);
  EXPECT_EQ(rocPage->m_method, 0);
  EXPECT_EQ(rocPage->m_maMethod, 0);
  EXPECT_EQ(rocPage->m_maPeriod, 6u);
  EXPECT_EQ(rocPage->m_use, 0);

  // The factory's kinds and the new-study page's values, kept in range.
  for (int type : {530, 553}) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->GetType(), type);
    EXPECT_EQ(study->GetPeriod(1), 12);
    EXPECT_EQ(study->GetPeriod(3), 6);
    EXPECT_EQ(study->GetPeriod2(2), 1);
    CNewStudyParamVars vars;
    vars.u16 = {0, 1, 20000};
    vars.i32 = {1, 0};
    FindStudyType(type)->apply(*study, vars);
    EXPECT_EQ(study->GetPeriod(1), 1);
    EXPECT_EQ(study->GetPeriod(2), 1);
    EXPECT_EQ(study->GetPeriod(3), 10000);
    EXPECT_EQ(study->GetPeriod2(1), 1);
    EXPECT_EQ(study->GetPeriod2(2), 0);
    EXPECT_EQ(MakeEmptyStudy(type)->GetType(), type);
  }
}

TEST(StudyPROC, ArchiveBlockWithItsTaggedValues) {
  auto series = MakeCloseSeries({1, 2});
  auto roc = MakeProc(series.get(), {5, 1, 1, 4, 1});
  // Method, period, then each tag (the GUID's fields little-endian, the
  // last eight bytes as they stand) before its value.
  const std::string tagged =
      Bytes({1, 0, 0, 0, 5, 0}) +
      Bytes({0x5D, 0x51, 0x99, 0x89, 0x6C, 0x05, 0x4A, 0x4A, 0xAC, 0x01, 0x57, 0xE6, 0xAE, 0x4B, 0xEE, 0x3A}) +
      Bytes({1, 0}) +
      Bytes({0x79, 0xAC, 0xAB, 0xF3, 0xAE, 0x56, 0xF2, 0x42, 0xB0, 0x40, 0x28, 0xDE, 0xB5, 0xCF, 0xD1, 0xD1}) +
      Bytes({1, 0, 0, 0}) +
      Bytes({0x06, 0x3A, 0x4E, 0xAE, 0x09, 0xD1, 0x1A, 0x4D, 0xBE, 0x08, 0xA7, 0x25, 0xCB, 0x7A, 0xFC, 0x09}) +
      Bytes({4, 0});
  const std::string block = StoreBlock(*roc);
  ASSERT_GT(block.size(), tagged.size());
  EXPECT_EQ(block.substr(block.size() - tagged.size()), tagged);
  const std::string base = block.substr(0, block.size() - tagged.size());

  CStudyPROC loaded;
  EXPECT_EQ(LoadBlock(loaded, base + tagged), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 5);
  EXPECT_EQ(loaded.GetMethod(), 1);
  EXPECT_EQ(loaded.GetSmoothing(), 1);
  EXPECT_EQ(loaded.GetAverageOn(), 1);
  EXPECT_EQ(loaded.GetPeriod(3), 4);

  // An older block ends after the period: the tagged values keep the
  // constructor's (no smoothing, average off, average period 6).
  CStudyPROC older;
  EXPECT_EQ(LoadBlock(older, base + Bytes({0, 0, 0, 0, 9, 0})), 0u);
  EXPECT_EQ(older.GetPeriod(1), 9);
  EXPECT_EQ(older.GetSmoothing(), 0);
  EXPECT_EQ(older.GetAverageOn(), 0);
  EXPECT_EQ(older.GetPeriod(3), 6);

  // A period of 0 and an average period of 0 are kept in range.
  CStudyPROC zero;
  std::string zeros = base + tagged;
  zeros[base.size() + 4] = 0;
  zeros[zeros.size() - 2] = 0;
  EXPECT_EQ(LoadBlock(zero, zeros), 0u);
  EXPECT_EQ(zero.GetPeriod(1), 1);
  EXPECT_EQ(zero.GetPeriod(3), 1);

  EXPECT_EQ(RoundTrip(*roc)->GetTitle(), roc->GetTitle());
  // The kind comes from the type code stored ahead of the block.
  CStudyPROC pcnt(CStudyPROC::kPCNT);
  auto loadedPcnt = MakeEmptyStudy(553);
  ASSERT_NE(loadedPcnt, nullptr);
  EXPECT_EQ(LoadBlock(*loadedPcnt, StoreBlock(pcnt)), 0u);
  EXPECT_EQ(loadedPcnt->GetType(), 553);
  EXPECT_EQ(loadedPcnt->GetLineCount(), 1);
}

TEST(StudyPROC, LegendShowsEachLineWithTheTitleFirst) {
  StudyChart chart(MakeCloseSeries({10, 11, 13}));
  auto& roc = chart.Attach(std::make_unique<CStudyPROC>(nullptr, nullptr, 0, 1, 1, CStudyPROC::kPriceROC, 0, 2, 1));
  roc.SetStudyData();
  int32_t x = 0;
  roc.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts(), (std::vector<std::string>{"PROC(1, MA(2))  2.00000  ", "  1.50000  ", "     "}));
  // With the bar flag: the values at bar 1 (the average has none there).
  chart.dc.Clear();
  roc.DrawLegend(chart.dc, 1, true, x, 0);
  EXPECT_EQ(chart.dc.Texts(), (std::vector<std::string>{"PROC(1, MA(2))  1.000000  ", "  0.000000  ", "     "}));
  // A hidden first line: the title goes with the next line drawn.
  roc.Style(0).lineType = 5;
  chart.dc.Clear();
  roc.DrawLegend(chart.dc, 0, false, x, 0);
  EXPECT_EQ(chart.dc.Texts(), (std::vector<std::string>{"PROC(1, MA(2))  1.50000  ", "     "}));
}
}  // namespace CV_TEST_NS
