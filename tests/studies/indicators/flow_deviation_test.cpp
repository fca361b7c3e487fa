// The Standard Deviation and the Vertical Horizontal Filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_sd.h"
#include "studies/indicators/study_vhf.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The bars follow from the index alone, so a failing run can be repeated exactly. Multiplying by
// 41 and reducing modulo 19 makes the close jump about instead of climbing, and the drop of 2.5 at
// multiples of 7 breaks up that cycle: bar 0 closes at 997.5, bar 1 at 1001.11. High and low keep
// a varying distance from the close, so a study that read the close in their place would give a
// different line.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 1000.0 + (i * 41 % 19) * 0.37 - (i % 7 == 0 ? 2.5 : 0.0);
    rows.push_back({close - 0.25, close + 1 + (i % 3), close - 1 - (i % 2), close, 100.0 + i, 0});
  }
  return rows;
}

// The numbers are those passed to SetPriceField, so the reference and the study work on the same
// price. Anything outside 0 to 2 reads the close, which the tests pass as 3.
double Field(const Row& r, int32_t field) {
  switch (field) {
    case 0: return r.open;
    case 1: return r.high;
    case 2: return r.low;
    default: return r.close;
  }
}

// Both by their definitions, each window taken afresh.
std::vector<CStudyValue> ReferenceSD(const std::vector<double>& p, int n, int k) {
  std::vector<CStudyValue> out;
  // The first full window ends at bar n - 1; with fewer than n prices the loop does not run and
  // the line stays empty.
  for (int i = n - 1; i < static_cast<int>(p.size()); ++i) {
    double mean = 0;
    for (int j = i - n + 1; j <= i; ++j) mean += p[static_cast<size_t>(j)];
    mean /= n;
    double squares = 0;
    for (int j = i - n + 1; j <= i; ++j)
      squares += (p[static_cast<size_t>(j)] - mean) * (p[static_cast<size_t>(j)] - mean);
    // The squares are divided by n, not n - 1, and the multiplier scales the finished root: closes
    // 1, 2, 3 with k = 2 give 2 * sqrt(2 / 3), about 1.633.
    out.push_back({i, std::sqrt(squares / n) * k});
  }
  return out;
}

std::vector<CStudyValue> ReferenceVHF(const std::vector<double>& p, int n) {
  std::vector<CStudyValue> out;
  // The start is n, one bar later than for the deviation: the oldest change in the window at bar i
  // reads price i - n, which must not fall below index 0.
  for (int i = n; i < static_cast<int>(p.size()); ++i) {
    const auto first = p.begin() + (i - n + 1);
    // The range covers the n prices from i - n + 1 to i. The end iterator is one past bar i
    // because minmax_element leaves its end out.
    const auto [low, high] = std::minmax_element(first, p.begin() + i + 1);
    double changes = 0;
    for (int j = i - n + 1; j <= i; ++j)
      changes += std::fabs(p[static_cast<size_t>(j)] - p[static_cast<size_t>(j - 1)]);
    // Prices that do not move would give 0 / 0, so a zero sum of changes yields 0 instead.
    out.push_back({i, changes == 0 ? 0.0 : std::fabs(*high - *low) / changes});
  }
  return out;
}

// The hand-worked cases fix the expected values without ReferenceSD, which then checks longer
// windows and other price fields.
TEST(StudySD, WorkedExamplesAndTheDefinition) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    int32_t multiplier;
    std::vector<CStudyValue> expected;
  };
  // For closes 1, 2, 3 the mean is 2 and the squares sum to 1 + 0 + 1 = 2, hence sqrt(2 / 3). A
  // window of one close has no spread and gives 0 at both bars; two closes with a period of 3 give
  // no point at all.
  const Case cases[] = {
      {{1, 2, 3}, 3, 1, {{2, std::sqrt(2.0 / 3)}}},
      {{1, 2, 3}, 3, 2, {{2, 2 * std::sqrt(2.0 / 3)}}},
      {{5, 5, 5, 5}, 2, 3, {{1, 0}, {2, 0}, {3, 0}}},
      {{4, 8}, 1, 1, {{0, 0}, {1, 0}}},
      {{4, 8}, 3, 1, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudySD sd(nullptr, series.get(), 0, c.period, c.multiplier);
    sd.SetStudyData();
    ExpectLineNear(sd.GetValues(0), c.expected, 1e-12, "n " + std::to_string(c.period));
  }

  const std::vector<Row> rows = VariedRows(400);
  auto series = MakeSeries(rows);
  for (int32_t field : {3, 1, 2})
    for (uint16_t n : {2, 7, 20}) {
      std::vector<double> prices;
      for (const Row& r : rows) prices.push_back(Field(r, field));
      CStudySD sd(nullptr, series.get(), 0, n, 2);
      // The field has to be chosen before SetStudyData fills the line that is compared below.
      sd.SetPriceField(field);
      sd.SetStudyData();
      // The tolerance is wider than in the hand-worked cases because sums of prices near 1000 lose
      // more digits to rounding.
      ExpectLineNear(sd.GetValues(0), ReferenceSD(prices, n, 2), 1e-9,
                     "field " + std::to_string(field) + " n " + std::to_string(n));
    }
}

// The flat windows are compared with 0 exactly, since a tolerance would hide the small residue
// this test looks for.
TEST(StudySD, AFlatWindowAfterAMovingStretchIsExactlyZero) {
  // Closes with many significant bits, so a running sum of squares would
  // leave a residue.
  std::vector<double> closes;
  uint32_t x = 1;
  for (int i = 0; i < 300; ++i) {
    // The unsigned product wraps modulo 2^32. As 2^31 divides that, the remainder is unaffected
    // and the sequence is fixed by the starting value 1.
    x = (x * 1103515245u + 12345u) % 2147483648u;
    // The remainder runs from 0 to 99999, so the closes lie between 12345.678 and 12348.678.
    closes.push_back(12345.678 + (x % 100000) / 33333.0);
  }
  // Twelve equal closes with a period of 9 make 12 - 9 + 1 = 4 flat windows.
  for (int i = 0; i < 12; ++i) closes.push_back(12346.5);
  auto series = MakeCloseSeries(closes);
  CStudySD sd(nullptr, series.get(), 0, 9, 1);
  sd.SetStudyData();
  const CStudyValueArray& line = sd.GetValues(0);
  // The last four windows hold nine equal closes.
  for (size_t i = line.size() - 4; i < line.size(); ++i) EXPECT_EQ(line[i].value, 0.0) << line[i].bar;
  // The line starts at bar 8 and has 304 points, so this is index 291, bar 299: the last window
  // wholly inside the moving stretch. It rules out a study that returns 0 everywhere.
  EXPECT_GT(line[line.size() - 13].value, 0.0);
}

TEST(StudyVHF, WorkedExamplesAndTheDefinition) {
  struct Case {
    std::vector<double> closes;
    uint16_t period;
    std::vector<CStudyValue> expected;
  };
  const Case cases[] = {
      // A steady rise: the range of the n prices is n - 1 steps, the n
      // changes n steps.
      {{1, 2, 3, 4, 5, 6}, 3, {{3, 2.0 / 3}, {4, 2.0 / 3}, {5, 2.0 / 3}}},
      // Constant prices: the changes sum to 0, which gives 0.
      {{4, 4, 4, 4}, 2, {{2, 0}, {3, 0}}},
      // n = 2: the window prices 3, 1 (range 2), changes |3-2| + |1-3| = 3.
      {{2, 3, 1}, 2, {{2, 2.0 / 3}}},
      // n bars only: the first point needs n + 1.
      {{1, 2, 3}, 3, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyVHF vhf(nullptr, series.get(), 0, c.period);
    vhf.SetStudyData();
    ExpectLineNear(vhf.GetValues(0), c.expected, 1e-12, "n " + std::to_string(c.period));
  }

  const std::vector<Row> rows = VariedRows(300);
  auto series = MakeSeries(rows);
  // The periods run from 2, the smallest the study keeps when a block is loaded, to 28, its
  // built-in one.
  for (int32_t field : {3, 0, 1})
    for (uint16_t n : {2, 5, 28}) {
      std::vector<double> prices;
      for (const Row& r : rows) prices.push_back(Field(r, field));
      CStudyVHF vhf(nullptr, series.get(), 0, n);
      vhf.SetPriceField(field);
      vhf.SetStudyData();
      ExpectLineNear(vhf.GetValues(0), ReferenceVHF(prices, n), 1e-9,
                     "field " + std::to_string(field) + " n " + std::to_string(n));
    }

  // Movement, then n + 1 equal prices: the changes' sum is exactly 0 again.
  std::vector<double> settle;
  for (int i = 0; i < 200; ++i) settle.push_back(77.7 + (i * 13 % 11) * 0.1);
  // With n = 4 the four changes span five closes, so the last point needs bars 201 to 205 to be
  // equal; six flat closes cover them.
  for (int i = 0; i < 6; ++i) settle.push_back(80.0);
  auto settled = MakeCloseSeries(settle);
  CStudyVHF still(nullptr, settled.get(), 0, 4);
  still.SetStudyData();
  EXPECT_EQ(still.GetValues(0).back().value, 0.0);
}

TEST(StudyDeviation, TickSeriesReadTheClose) {
  // On a real-time series the high is not read: the close is.
  auto ticks = MakeSeries({{1, 9, 0, 2}, {1, 9, 0, 4}, {1, 9, 0, 6}}, CBarPeriod::TypeOfKind(18));
  // The price field is chosen before the study meets the series.
  CStudySD sd(nullptr, nullptr, 0, 3, 1);
  sd.SetPriceField(1);
  sd.SetSeries(ticks.get());
  sd.SetStudyData();
  EXPECT_EQ(sd.GetPriceField(), 3);
  ASSERT_EQ(sd.GetValues(0).size(), 1u);
  // Closes 2, 4, 6 have the mean 4 and squares 4 + 0 + 4 = 8. The three highs are 9 and would give
  // 0 instead.
  EXPECT_NEAR(sd.GetValues(0)[0].value, std::sqrt(8.0 / 3), 1e-12);
  CStudyVHF vhf(nullptr, nullptr, 0, 2);
  vhf.SetPriceField(1);
  vhf.SetSeries(ticks.get());
  vhf.SetStudyData();
  EXPECT_EQ(vhf.GetPriceField(), 3);
  ASSERT_EQ(vhf.GetValues(0).size(), 1u);
  // At bar 2 the window prices 4 and 6 span 2, while the changes from 2 to 4 and from 4 to 6 sum
  // to 4.
  EXPECT_NEAR(vhf.GetValues(0)[0].value, 2.0 / 4, 1e-12);
}

TEST(StudyDeviation, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(80));
  struct Case {
    const char* name;
    StudyMaker make;
    int32_t longFirst;
  };
  // The maker captures n and field by value, since it is called after this lambda has returned.
  // Setting the field inside it gives the studies it builds the same price.
  auto sd = [](uint16_t n, int32_t field) {
    return StudyMaker([n, field](CPriceSeries& s) {
      auto study = std::make_unique<CStudySD>(nullptr, &s, 0, n, 2);
      study->SetPriceField(field);
      return std::unique_ptr<CStudy>(std::move(study));
    });
  };
  auto vhf = [](uint16_t n, int32_t field) {
    return StudyMaker([n, field](CPriceSeries& s) {
      auto study = std::make_unique<CStudyVHF>(nullptr, &s, 0, n);
      study->SetPriceField(field);
      return std::unique_ptr<CStudy>(std::move(study));
    });
  };
  const Case cases[] = {
      {"SD 1", sd(1, 3), 3},   {"SD 3 high", sd(3, 1), 5},  {"SD 9", sd(9, 3), 12},
      {"VHF 2", vhf(2, 3), 4}, {"VHF 5 low", vhf(5, 2), 8}, {"VHF 28", vhf(28, 3), 31},
  };
  // A start from one bar takes the live steps through the moment the window first fills, except
  // for SD 1, which one bar already fills. longFirst lies two or three bars beyond the period, so
  // the line holds points before the first step.
  for (const Case& c : cases)
    for (int32_t first : {1, c.longFirst}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(c.make, *bars, LiveFrom(first))) << c.name << " from " << first << " bars";
    }
}

TEST(StudyDeviation, ArchivePagesAndFactory) {
  auto series = MakeCloseSeries({1, 2, 3});
  // The multiplier lives in parameter word 1 of the block, so a chart
  // file keeps it.
  CStudySD sd(nullptr, series.get(), 0, 8, 3);
  auto sdCopy = RoundTrip(sd);
  EXPECT_EQ(sdCopy->GetPeriod(1), 8);
  EXPECT_EQ(sdCopy->GetDeviation(), 3);
  EXPECT_EQ(sdCopy->GetPeriod2(1), 3);
  EXPECT_EQ(sdCopy->GetPeriod2(2), 3);

  // A hand-written block with period 0 and no multiplier loads as period 1
  // and multiplier 1, and computes.
  const std::string block = StoreBlock(sd);
  // The last 20 bytes give way to 20 hand-written ones; the part before them stays as the study
  // stored it.
  std::string zero = block.substr(0, block.size() - 20);
  const unsigned char words[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0};
  // The length is passed explicitly because the bytes contain zeros, which would end a C string.
  zero.append(reinterpret_cast<const char*>(words), sizeof words);
  CStudySD loaded;
  EXPECT_EQ(LoadBlock(loaded, zero), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 1);
  EXPECT_EQ(loaded.GetDeviation(), 1);
  loaded.SetSeries(series.get());
  loaded.SetStudyData();
  EXPECT_EQ(loaded.GetValues(0).size(), 3u);
  CStudyVHF vhfZero;
  EXPECT_EQ(LoadBlock(vhfZero, zero), 0u);
  // VHF raises the same 0 to 2, not 1: a single price has a range of 0, so a period of 1 would
  // read 0 at every bar.
  EXPECT_EQ(vhfZero.GetPeriod(1), 2);

  CStudyVHF vhf(nullptr, series.get(), 0, 14);
  EXPECT_EQ(RoundTrip(vhf)->GetPeriod(1), 14);
  EXPECT_EQ(vhf.GetTitle(), "VHF(14)");
  // The title carries the period only; the multiplier 3 does not show in it.
  EXPECT_EQ(sd.GetTitle(), "SD(8)");

  // Defaults: SD period 5, multiplier 1, close; VHF only the close.
  auto sdPage = sd.CreateParamData();
  auto* sdValues = dynamic_cast<CStdSDParaData*>(sdPage.get());
  // The pointer cast gives null for another page type, and the assertion then ends the test before
  // the page is read.
  ASSERT_NE(sdValues, nullptr);
  sd.FillDefaultParams(*sdValues);
  EXPECT_EQ(sdValues->m_period, 5u);
  EXPECT_EQ(sdValues->m_deviation, 1);
  EXPECT_EQ(sdValues->m_price, 3);
  auto vhfPage = vhf.CreateParamData();
  auto* vhfValues = dynamic_cast<CStdVHFParaData*>(vhfPage.get());
  ASSERT_NE(vhfValues, nullptr);
  // 99 is a marker that must survive FillDefaultParams, showing that the period is left alone.
  vhfValues->m_period = 99;
  vhf.FillDefaultParams(*vhfValues);
  EXPECT_EQ(vhfValues->m_period, 99u);
  EXPECT_EQ(vhfValues->m_price, 3);

  // The built-in parameter texts: SD "5,3,1,", VHF "28,3,".
  auto made = MakeStudy(531, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 5);
  // The text lists period, multiplier and price in that order. A study made this way starts with
  // multiplier 3 on the high, unlike the page defaults of 1 and the close.
  EXPECT_EQ(made->GetPeriod2(1), 3);
  EXPECT_EQ(made->GetPriceField(), 1);
  CNewStudyParamVars vars;
  vars.u16[0] = 0;
  // SD takes the multiplier from the first value and the price from the second, here the open.
  vars.i32 = {2, 0};
  FindStudyType(531)->apply(*made, vars);
  EXPECT_EQ(made->GetPeriod(1), 1);
  EXPECT_EQ(made->GetPeriod2(1), 2);
  EXPECT_EQ(made->GetPriceField(), 0);
  auto madeVhf = MakeStudy(532, 0, nullptr, series.get());
  ASSERT_NE(madeVhf, nullptr);
  EXPECT_EQ(madeVhf->GetPeriod(1), 28);
  EXPECT_EQ(madeVhf->GetPriceField(), 3);
  vars.u16[0] = 1;
  // The same pair is read differently by VHF: the price comes from the first value, so 2 selects
  // the low.
  vars.i32 = {2, 0};
  FindStudyType(532)->apply(*madeVhf, vars);
  EXPECT_EQ(madeVhf->GetPeriod(1), 2);
  EXPECT_EQ(madeVhf->GetPriceField(), 2);
}

// A property sheet that types into the parameter page and presses OK.
class TypingWindows : public CStudyWindows {
 public:
  // Must be set before Properties runs the sheet, because calling an empty std::function throws.
  std::function<void(CStudyParamData&)> type;
  bool RunStudySheet(CStudy&, CStudyParamData* params) override {
    if (!params) return false;
    type(*params);
    // The typing comes first, so that ApplyValues works on the changed page.
    params->ApplyValues(AppSettings());
    return true;
  }
  std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() override { return std::make_unique<CMinderNoticeDlg>(); }
  void PlayMinderSound() override {}
};

TEST(StudyDeviation, ThePropertySheetKeepsPeriodsInRangeAndSetsThePrice) {
  auto series = MakeCloseSeries({3, 5, 9});
  TypingWindows windows;
  // The installed windows object is shared state that outlasts this test, so the earlier pointer
  // is kept to be put back at the end.
  CStudyWindows* before = GetStudyWindows();
  SetStudyWindows(&windows);
  // The deviation page checks no range: a period of 0 becomes 1.
  CStudySD sd(nullptr, series.get(), 0, 5, 1);
  windows.type = [](CStudyParamData& page) {
    // A cast to a reference throws for a page of another type, so the values cannot land in the
    // wrong one.
    auto& values = dynamic_cast<CStdSDParaData&>(page);
    values.m_period = 0;
    values.m_deviation = 4;
    values.m_price = 2;
  };
  EXPECT_TRUE(sd.Properties());
  EXPECT_EQ(sd.GetPeriod(1), 1);
  EXPECT_EQ(sd.GetDeviation(), 4);
  EXPECT_EQ(sd.GetPriceField(), 2);
  sd.SetStudyData();
  EXPECT_EQ(sd.GetValues(0).size(), 3u);

  CStudyVHF vhf(nullptr, series.get(), 0, 5);
  // The sheet stays installed; only its callback is exchanged for one that expects the VHF page.
  windows.type = [](CStudyParamData& page) {
    auto& values = dynamic_cast<CStdVHFParaData&>(page);
    values.m_period = 12;
    values.m_price = 0;
  };
  EXPECT_TRUE(vhf.Properties());
  EXPECT_EQ(vhf.GetPeriod(1), 12);
  EXPECT_EQ(vhf.GetPriceField(), 0);
  // The local object is about to go out of scope, and the shared pointer would dangle if it still
  // pointed there.
  SetStudyWindows(before);
}
}  // namespace CV_TEST_NS
