// The Zig Zag: turning points confirmed by the reversal amount, the
// provisional tail, the start price of "High&Low", live steps and the block.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_zz.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

std::unique_ptr<CStudyZZ> MakeZz(CPriceSeries& series, double amount, int32_t mode, int32_t field) {
  auto study = std::make_unique<CStudyZZ>(nullptr, &series, 0, amount, mode);
  study->SetPriceField(field);
  return study;
}

std::vector<double> LineValues(const CStudy& study) {
  std::vector<double> out;
  const CStudyValueArray& line = study.GetValues(0);
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].bar, static_cast<int32_t>(i)) << "one point per bar, in order";
    out.push_back(line[i].value);
  }
  return out;
}

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const std::string& name) {
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << name << " bar " << i;
}

// A random walk with highs and lows around it.
std::unique_ptr<CPriceSeries> Walk(int count, double step, uint32_t seed) {
  std::vector<Row> rows;
  double close = 100.0;
  UnitLcg random(seed);
  auto next = [&random] { return random.Next(); };
  for (int i = 0; i < count; ++i) {
    const double open = close;
    close = std::fmax(5.0, open + (next() - 0.5) * step);
    rows.push_back({open, std::fmax(open, close) + next() * step * 0.3, std::fmin(open, close) - next() * step * 0.3,
                    close, 1000.0, 0});
  }
  return MakeSeries(rows);
}

TEST(StudyZZ, LinesThroughConfirmedPivotsAndTheProvisionalTail) {
  struct Case {
    const char* name;
    std::vector<double> closes;
    double amount;
    int32_t mode;
    std::vector<double> line;
    int32_t pivotBar;  // the stored pivot state after the computation
  };
  const Case cases[] = {
      // 104.4 is 5.09% below 110: the top is confirmed; 104.6 (4.9%) is not.
      {"percent confirms", {100, 110, 104.4, 108}, 5, 0, {100, 110, 104.4, 108}, 1},
      {"percent short of it", {100, 110, 104.6, 108}, 5, 0, {100, 110, 109, 108}, 0},
      // Points: 14 confirmed by 9, 9 confirmed by 13; legs by repeated steps.
      {"points", {10, 14, 12, 9, 13}, 3, 1, {10, 14, 11.5, 9, 13}, 3},
      // The later of two equal highs is the pivot.
      {"equal highs", {10, 14, 14, 9}, 3, 1, {10, 12, 14, 9}, 2},
      {"constant", {7, 7, 7, 7}, 1, 1, {7, 7, 7, 7}, 0},
      {"one bar", {42}, 5, 0, {42}, 0},
      // A candidate on the last bar ends the line there.
      {"candidate last", {10, 11, 20}, 3, 1, {10, 15, 20}, 0},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto zz = MakeZz(*series, c.amount, c.mode, 3);
    zz->SetStudyData();
    ExpectValues(LineValues(*zz), c.line, c.name);
    EXPECT_EQ(zz->GetPivotState().bar, c.pivotBar) << c.name;
  }
}

TEST(StudyZZ, HighLowFieldAndFieldsOutsideTheList) {
  // One bar: the low (the two distances are equal).
  auto one = MakeSeries({{10, 12, 8, 11}});
  auto zz = MakeZz(*one, 5, 0, 4);
  zz->SetStudyData();
  ExpectValues(LineValues(*zz), {8}, "one bar high&low");

  // Both searches from bar 0 confirm the top at bar 1; it lies farther from
  // the low than from the high, so the line starts at the low.
  auto rise = MakeSeries({{10, 11, 9, 10}, {12, 20, 12, 19}, {15, 16, 13, 14}});
  auto hl = MakeZz(*rise, 3, 1, 4);
  hl->SetStudyData();
  ExpectValues(LineValues(*hl), {9, 20, 13}, "high&low");

  // Field 5 finds no pivot: the straight leg from the first bar's price to
  // the last bar's, each (high + low + close) / 3.
  auto flat = MakeSeries({{10, 12, 6, 9}, {50, 60, 40, 50}, {20, 24, 18, 21}});
  auto straight = MakeZz(*flat, 1, 1, 5);
  straight->SetStudyData();
  const double first = (12 + 6 + 9) * 0.3333333333333333;
  const double last = (24 + 18 + 21) * 0.3333333333333333;
  ExpectValues(LineValues(*straight), {first, first + (last - first) / 2, last}, "field 5");
}

TEST(StudyZZ, PercentOnABaseAtOrBelowZeroPassesNoMove) {
  auto series = MakeCloseSeries({0, 5, -3, 8});
  auto zz = MakeZz(*series, 5, 0, 3);
  zz->SetStudyData();
  const std::vector<double> line = LineValues(*zz);
  for (double v : line) EXPECT_TRUE(std::isfinite(v));
  ExpectValues(line, {0, 8.0 / 3, 16.0 / 3, 8}, "base 0");
}

TEST(StudyZZ, TickSeriesAndEmptySeriesLeaveTheLineEmpty) {
  auto ticks = MakeCloseSeries({1, 2, 3}, CBarPeriod::TypeOfKind(17));
  auto zz = MakeZz(*ticks, 1, 1, 3);
  zz->SetStudyData();
  EXPECT_TRUE(zz->GetValues(0).empty());
  zz->AddBar(*ticks->PeekBar(2), 3);
  EXPECT_TRUE(zz->GetValues(0).empty());
  auto empty = MakeCloseSeries({});
  auto none = MakeZz(*empty, 1, 1, 3);
  none->SetStudyData();
  EXPECT_TRUE(none->GetValues(0).empty());
}

TEST(StudyZZ, LiveStepsEqualAFullRecompute) {
  for (int32_t field : {0, 1, 2, 3, 4, 5}) {
    for (int32_t mode : {0, 1}) {
      const double amount = mode == 0 ? 3.0 : 2.5;
      for (int32_t firstBars : {1, 2, 30}) {
        auto bars = Walk(160, 4.0, static_cast<uint32_t>(field * 7 + mode + firstBars));
        EXPECT_TRUE(ExpectLiveEqualsRecompute(
            [=](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeZz(s, amount, mode, field)); }, *bars,
            LiveFrom(firstBars)))
            << "field " << field << " mode " << mode << " first " << firstBars;
      }
    }
  }
}

TEST(StudyZZ, ANewExtremeTakesTheCandidateOnTheNewBarsIndex) {
  auto series = MakeCloseSeries({10, 14, 9});
  auto zz = MakeZz(*series, 3, 1, 3);
  zz->SetStudyData();
  auto next = MakeCloseSeries({3});
  zz->AddBar(*next->PeekBar(0), 3);
  ExpectValues(LineValues(*zz), {10, 14, 8.5, 3}, "new low on the new bar");
}

TEST(StudyZZ, ArchiveBlockWithTheTagAndTheOlderWholeNumberForm) {
  auto series = MakeCloseSeries({1, 2});
  auto zz = MakeZz(*series, 2.75, 1, 3);
  const std::string block = StoreBlock(*zz);
  const unsigned char tail[] = {1,    0,    0,    0,    0xB8, 0x22, 0x11, 0x40, 0x60, 0x06,
                                0xD5, 0x5D, 0x6F, 0x43, 0xA9, 0x30, 0x61, 0xCC, 0x8B, 0xBD,
                                0xB6, 0x84, 0,    0,    0,    0,    0,    0,    0x06, 0x40};
  ASSERT_GE(block.size(), sizeof tail);
  EXPECT_EQ(block.substr(block.size() - sizeof tail), std::string(reinterpret_cast<const char*>(tail), sizeof tail));
  auto copy = RoundTrip(*zz);
  EXPECT_EQ(copy->GetMode(), 1);
  EXPECT_DOUBLE_EQ(copy->GetAmount(), 2.75);
  EXPECT_EQ(copy->GetType(), 559);

  // The older form: the amount as the word, no tag.
  std::string older = block.substr(0, block.size() - sizeof tail);
  const unsigned char words[] = {0, 0, 0, 0, 7, 0};
  older.append(reinterpret_cast<const char*>(words), sizeof words);
  CStudyZZ loaded;
  EXPECT_EQ(LoadBlock(loaded, older), 0u);
  EXPECT_EQ(loaded.GetMode(), 0);
  EXPECT_DOUBLE_EQ(loaded.GetAmount(), 7.0);

  // A shared chart file with an amount of 0 cannot stall the search.
  std::string zero = block.substr(0, block.size() - sizeof tail);
  zero.append(reinterpret_cast<const char*>(words), 4);
  zero.append("\0\0", 2);
  CStudyZZ clamped;
  EXPECT_EQ(LoadBlock(clamped, zero), 0u);
  EXPECT_DOUBLE_EQ(clamped.GetAmount(), CStudyZZ::kMinAmount);
}

TEST(StudyZZ, DefaultsParametersAndTheFactory) {
  auto series = MakeCloseSeries({1, 2, 3});
  auto made = MakeStudy(559, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  auto& zz = static_cast<CStudyZZ&>(*made);
  EXPECT_EQ(zz.GetPriceField(), 3);
  EXPECT_DOUBLE_EQ(zz.GetDoubleParam(1), 5.0);
  EXPECT_EQ(zz.GetPeriod2(2), 0);
  EXPECT_EQ(zz.GetTitle(), "ZZ");
  EXPECT_EQ(zz.GetLineCount(), 1);

  CStdZzParaData page(&zz);
  page.m_reversalAmount = 9;
  page.m_method = 1;
  page.m_price = 2;
  zz.FillDefaultParams(page);
  EXPECT_DOUBLE_EQ(page.m_reversalAmount, 5.0);
  EXPECT_EQ(page.m_method, 0);
  EXPECT_EQ(page.m_price, 2);

  zz.SetAmount(0);
  EXPECT_DOUBLE_EQ(zz.GetAmount(), CStudyZZ::kMinAmount);
  zz.SetAmount(std::nan(""));
  EXPECT_DOUBLE_EQ(zz.GetAmount(), 5.0);
  zz.SetMode(1);
  zz.SetPriceField(1);
  zz.FillDefaults();
  EXPECT_EQ(zz.GetMode(), 0);
  EXPECT_EQ(zz.GetPriceField(), 3);
}
}  // namespace CV_TEST_NS
