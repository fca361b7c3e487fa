// The Negative and Positive Volume Index and the Price And Volume Trend.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_nvi.h"
#include "studies/indicators/study_pvt.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Closes and volumes; open, high and low stand apart from the close so the
// price field shows.
std::unique_ptr<CPriceSeries> PriceVolumeSeries(const std::vector<std::pair<double, double>>& bars) {
  std::vector<Row> rows;
  for (auto [close, volume] : bars) rows.push_back({close - 1, close + 2, close - 3, close, volume, 0});
  return MakeSeries(rows);
}

std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 40.0 + (i * 29 % 13) - (i % 5 == 0 ? 3.5 : 0.0);
    // Some volumes repeat, so both "unchanged" paths are taken.
    const double volume = 500.0 + (i * 7 % 4) * 100 + (i % 6 == 0 ? 0 : i % 3);
    rows.push_back({close + 0.5, close + 2, close - 1.5, close, volume, 0});
  }
  return rows;
}

void ExpectValues(const CStudy& study, const std::vector<CStudyValue>& expected, const std::string& what) {
  const CStudyValueArray& line = study.GetValues(0);
  ASSERT_EQ(line.size(), expected.size()) << what;
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].bar, expected[i].bar) << what << " point " << i;
    EXPECT_NEAR(line[i].value, expected[i].value, 1e-9 * std::max(1.0, std::fabs(expected[i].value)))
        << what << " point " << i;
  }
}

// The indexes by their definition over the closes.
std::vector<CStudyValue> ReferenceIndex(const std::vector<Row>& rows, bool positive) {
  std::vector<CStudyValue> out;
  double index = 1000;
  if (rows.size() < 2) return out;
  out.push_back({0, index});
  for (size_t i = 1; i < rows.size(); ++i) {
    const bool moves = positive ? rows[i].volume > rows[i - 1].volume : rows[i].volume < rows[i - 1].volume;
    if (moves) index += index * (rows[i].close - rows[i - 1].close) / rows[i - 1].close;
    out.push_back({static_cast<int32_t>(i), index});
  }
  return out;
}

std::vector<CStudyValue> ReferenceTrend(const std::vector<Row>& rows) {
  std::vector<CStudyValue> out;
  double trend = 0;
  if (rows.size() < 2) return out;
  out.push_back({0, trend});
  for (size_t i = 1; i < rows.size(); ++i) {
    trend += (rows[i].close - rows[i - 1].close) / rows[i - 1].close * rows[i].volume;
    out.push_back({static_cast<int32_t>(i), trend});
  }
  return out;
}

TEST(StudyVolumeIndex, WorkedExamples) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> bars;
    std::vector<CStudyValue> negative, positive, trend;
  };
  const Case cases[] = {
      {"falling volume, close 10 to 11",
       {{10, 900}, {11, 500}},
       {{0, 1000}, {1, 1100}},
       {{0, 1000}, {1, 1000}},
       {{0, 0}, {1, 50}}},
      {"rising volume, close 10 to 11",
       {{10, 500}, {11, 900}},
       {{0, 1000}, {1, 1000}},
       {{0, 1000}, {1, 1100}},
       {{0, 0}, {1, 90}}},
      {"equal volumes",
       {{10, 500}, {12, 500}, {9, 500}},
       {{0, 1000}, {1, 1000}, {2, 1000}},
       {{0, 1000}, {1, 1000}, {2, 1000}},
       {{0, 0}, {1, 100}, {2, 100 - 125}}},
      {"constant price",
       {{10, 100}, {10, 900}, {10, 50}},
       {{0, 1000}, {1, 1000}, {2, 1000}},
       {{0, 1000}, {1, 1000}, {2, 1000}},
       {{0, 0}, {1, 0}, {2, 0}}},
      {"one bar", {{10, 100}}, {}, {}, {}},
      {"no bar", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    auto series = PriceVolumeSeries(c.bars);
    CStudyNVI negative(nullptr, series.get(), 0, CStudyNVI::kNegative);
    CStudyNVI positive(nullptr, series.get(), 0, CStudyNVI::kPositive);
    CStudyPVT trend(nullptr, series.get(), 0);
    for (CStudy* s : {static_cast<CStudy*>(&negative), static_cast<CStudy*>(&positive), static_cast<CStudy*>(&trend)})
      s->SetStudyData();
    ExpectValues(negative, c.negative, std::string(c.name) + ", NVI");
    ExpectValues(positive, c.positive, std::string(c.name) + ", PVI");
    ExpectValues(trend, c.trend, std::string(c.name) + ", PVT");
  }

  const std::vector<Row> rows = VariedRows(60);
  auto series = MakeSeries(rows);
  CStudyNVI negative(nullptr, series.get(), 0, CStudyNVI::kNegative);
  CStudyNVI positive(nullptr, series.get(), 0, CStudyNVI::kPositive);
  CStudyPVT trend(nullptr, series.get(), 0);
  negative.SetStudyData();
  positive.SetStudyData();
  trend.SetStudyData();
  ExpectValues(negative, ReferenceIndex(rows, false), "varied NVI");
  ExpectValues(positive, ReferenceIndex(rows, true), "varied PVI");
  ExpectValues(trend, ReferenceTrend(rows), "varied PVT");
}

TEST(StudyVolumeIndex, APreviousPriceOfZeroInsideALongRunStepsAsALiveBarWould) {
  // The full computation takes the growths of many bars at once; a bar
  // after a zero price must still leave no point where the index would move
  // (the volume fell for NVI at 91, rose for PVI at 134) and go on as live
  // bars, stepped one at a time, do. On both routes.
  std::vector<std::pair<double, double>> bars;
  for (int i = 0; i < 200; ++i) bars.push_back({10.0 + (i * 37 % 11) * 0.25, 500.0 + (i * 53 % 17) * 10});
  bars[90].first = 0.0;
  bars[91].second = bars[90].second - 50;
  bars[133].first = 0.0;
  bars[134].second = bars[133].second + 50;
  const auto series = PriceVolumeSeries(bars);
  for (const bool wide : {true, false}) {
    AllowWideRoute(wide);
    for (const int16_t kind : {int16_t{CStudyNVI::kNegative}, int16_t{CStudyNVI::kPositive}}) {
      SCOPED_TRACE(std::string(wide ? "wide" : "narrow") + (kind == CStudyNVI::kPositive ? " PVI" : " NVI"));
      const StudyMaker make = [kind](CPriceSeries& s) { return std::make_unique<CStudyNVI>(nullptr, &s, 0, kind); };
      EXPECT_TRUE(ExpectLiveBothWays(make, *series, 40));
      CStudyNVI full(nullptr, series.get(), 0, kind);
      full.SetStudyData();
      for (size_t i = 0; i < full.GetValues(0).size(); ++i) EXPECT_TRUE(std::isfinite(full.GetValues(0)[i].value));
    }
  }
  AllowWideRoute(true);
}

TEST(StudyVolumeIndex, PriceFieldPicksOpenHighLowOrClose) {
  // Close 10 -> 11, open 9 -> 10, high 12 -> 13, low 7 -> 8; volume rises.
  auto series = PriceVolumeSeries({{10, 100}, {11, 200}});
  const struct {
    int32_t field;
    double change;  // relative change of the price read
  } cases[] = {{0, 1.0 / 9}, {1, 1.0 / 12}, {2, 1.0 / 7}, {3, 0.1}, {-1, 0.1}, {5, 0.1}};
  for (const auto& c : cases) {
    CStudyNVI positive(nullptr, series.get(), 0, CStudyNVI::kPositive);
    CStudyPVT trend(nullptr, series.get(), 0);
    positive.SetPriceField(c.field);
    trend.SetPriceField(c.field);
    positive.SetStudyData();
    trend.SetStudyData();
    ASSERT_EQ(positive.GetValues(0).size(), 2u);
    EXPECT_NEAR(positive.GetValues(0)[1].value, 1000 * (1 + c.change), 1e-9) << c.field;
    EXPECT_NEAR(trend.GetValues(0)[1].value, 200 * c.change, 1e-9) << c.field;
  }
}

TEST(StudyVolumeIndex, APreviousPriceOfZeroGivesNoPointAndTheLineGoesOn) {
  // Bar 2 follows a close of 0: no relative change and no point; bar 3
  // goes on from the value before it. Every volume falls.
  auto series = PriceVolumeSeries({{10, 900}, {0, 800}, {5, 700}, {6, 600}});
  CStudyNVI negative(nullptr, series.get(), 0, CStudyNVI::kNegative);
  negative.SetStudyData();
  // Bar 1: 10 -> 0 is -100 %: 0. Bar 2 divides by 0: no point. Bar 3:
  // 0 * anything stays 0.
  ExpectValues(negative, {{0, 1000}, {1, 0}, {3, 0}}, "NVI through a zero close");
  CStudyPVT trend(nullptr, series.get(), 0);
  trend.SetStudyData();
  ExpectValues(trend, {{0, 0}, {1, -800}, {3, -800 + 0.2 * 600}}, "PVT through a zero close");
  // A volume that does not fall leaves the negative index alone without
  // dividing: a point even after a zero close.
  auto flat = PriceVolumeSeries({{10, 500}, {0, 500}, {4, 500}});
  CStudyNVI unchanged(nullptr, flat.get(), 0, CStudyNVI::kNegative);
  unchanged.SetStudyData();
  ExpectValues(unchanged, {{0, 1000}, {1, 1000}, {2, 1000}}, "NVI without a move");
}

TEST(StudyVolumeIndex, LiveStepsEqualAFullRecompute) {
  std::vector<Row> rows = VariedRows(50);
  // A zero close inside, so a live step meets the missing point too.
  rows[20].close = 0;
  rows[20].open = 0;
  auto bars = MakeSeries(rows);
  const std::pair<const char*, StudyMaker> makers[] = {
      {"NVI", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyNVI(nullptr, &s, 0, 0)); }},
      {"PVI", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyNVI(nullptr, &s, 0, 1)); }},
      {"PVT", [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyPVT(nullptr, &s, 0)); }},
      {"PVT on opens",
       [](CPriceSeries& s) {
         auto study = std::make_unique<CStudyPVT>(nullptr, &s, 0);
         study->SetPriceField(0);
         return std::unique_ptr<CStudy>(std::move(study));
       }},
  };
  for (const auto& [name, make] : makers) {
    // From no bar and one bar: the first live bars start the line.
    for (int32_t first : {0, 1, 5}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(make, *bars, LiveFrom(first))) << name << " from " << first << " bars";
    }
  }
}

TEST(StudyVolumeIndex, KindsNamesPagesAndArchive) {
  CStudyNVI negative(CStudyNVI::kNegative);
  CStudyNVI positive(CStudyNVI::kPositive);
  CStudyPVT trend;
  EXPECT_EQ(negative.GetType(), 527);
  EXPECT_EQ(positive.GetType(), 528);
  EXPECT_EQ(trend.GetType(), 529);
  EXPECT_EQ(negative.GetNameId(), 11586);
  EXPECT_EQ(positive.GetNameId(), 11587);
  EXPECT_EQ(trend.GetNameId(), 11588);
  EXPECT_EQ(negative.GetTitle(), "NVI");
  EXPECT_EQ(positive.GetTitle(), "PVI");
  EXPECT_EQ(trend.GetTitle(), "PVT");

  // The positive kind's page writes its price into "PVI Parameters".
  positive.SetPriceField(2);
  auto page = positive.CreateParamData();
  ASSERT_NE(page, nullptr);
  auto* price = dynamic_cast<CStdPRICEParaData*>(page.get());
  ASSERT_NE(price, nullptr);
  EXPECT_EQ(price->m_nameId, 11587);
  EXPECT_STREQ(price->DefaultStem(), "PVI");
  // Defaults puts back the close.
  positive.FillDefaultParams(*price);
  EXPECT_EQ(price->m_price, 3);

  // The price field travels in the base block; the kind in the type code.
  trend.SetPriceField(1);
  EXPECT_EQ(RoundTrip(trend)->GetPriceField(), 1);
  auto loaded = MakeEmptyStudy(528);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(LoadBlock(*loaded, StoreBlock(positive)), 0u);
  EXPECT_EQ(loaded->GetNameId(), 11587);
  EXPECT_EQ(loaded->GetPriceField(), 2);

  // The new-study page's price goes into the study; none chosen keeps it.
  auto series = MakeCloseSeries({1, 2});
  for (int type : {527, 528, 529}) {
    auto study = MakeStudy(type, 0, nullptr, series.get());
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->GetType(), type);
    CNewStudyParamVars vars;
    vars.i32[0] = 0;
    FindStudyType(type)->apply(*study, vars);
    EXPECT_EQ(study->GetPriceField(), 0);
    vars.i32[0] = -1;
    FindStudyType(type)->apply(*study, vars);
    EXPECT_EQ(study->GetPriceField(), 0);
  }
}
}  // namespace CV_TEST_NS
