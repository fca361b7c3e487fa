// The factory rows of Bollinger Bands, Williams %R, V3GoI, AR/BR,
// Psychology and the price oscillator: built-in parameters, the new-study
// page's values, and construction that leaves the settings alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_arbr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_posc.h"
#include "studies/indicators/study_psy.h"
#include "studies/indicators/study_wms.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

constexpr int kTypes[] = {512, 513, 514, 515, 522, 584};

// A repeatable series: a sine that swings about every 23 bars plus a five-bar sawtooth. Bar 0
// closes at 70 with high 71.2 and low 68.9; high and low keep that 2.3 gap on every bar, so a
// study dividing by the bar range never meets zero.
std::unique_ptr<CPriceSeries> Walk(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double c = 70.0 + 4.0 * std::sin(i * 0.27) + (i % 5) * 0.3;
    rows.push_back({c - 0.4, c + 1.2, c - 1.1, c, 100, 0});
  }
  return MakeSeries(rows);
}

// Compares colour, style and width only; a difference in any other setting would go unnoticed.
bool SameStyles(const StudyStyleSet& a, const StudyStyleSet& b) {
  return a.color == b.color && a.style == b.style && a.width == b.width;
}

TEST(BollFactory, EachTypeIsMadeWithItsBuiltInParametersAndComputes) {
  auto series = Walk(60);
  for (int type : kTypes) {
    std::unique_ptr<CStudy> study = MakeStudy(type, 0, nullptr, series.get(), true);
    ASSERT_NE(study, nullptr) << type;
    EXPECT_EQ(study->GetType(), type);
    study->SetStudyData();
    // The longest period asserted below is 30, so 60 bars leave room for points.
    EXPECT_FALSE(study->GetValues(0).empty()) << type;
    std::unique_ptr<CStudy> empty = MakeEmptyStudy(type);
    ASSERT_NE(empty, nullptr) << type;
    EXPECT_EQ(empty->GetType(), type);
  }
  auto boll = MakeStudy(512, 0, nullptr, series.get());
  EXPECT_EQ(boll->GetTitle(), "BOL(SIMPLE, 21, 2.0)");
  // The cast is unchecked and relies on type 512 being a CStudyBOLL. Price 3 is the close.
  EXPECT_EQ(static_cast<CStudyBOLL&>(*boll).GetBandPriceField(1), 3);
  EXPECT_EQ(boll->GetDisplacement(), 0);
  EXPECT_EQ(MakeStudy(513, 0, nullptr, series.get())->GetTitle(), "WMS(12,MA(6))");
  EXPECT_EQ(MakeStudy(514, 0, nullptr, series.get())->GetPeriod(1), 26);
  EXPECT_EQ(MakeStudy(515, 0, nullptr, series.get())->GetTitle(), "PSY(12)");
  EXPECT_EQ(MakeStudy(522, 0, nullptr, series.get())->GetTitle(), "POSC(10, 30)");
  EXPECT_EQ(MakeStudy(584, 0, nullptr, series.get())->GetPeriod(2), 6);
}

TEST(BollFactory, TheNewStudyPageValuesReachTheStudy) {
  auto series = Walk(10);
  const CStudyTypeInfo* info = nullptr;

  // Each value differs from the built-in one (21, 2.0, shift 0, simple, close), so a slot that
  // apply skipped would show up below.
  CNewStudyParamVars boll;
  boll.u16[0] = 30;
  boll.f64[0] = 1.5;
  boll.i16[0] = 4;
  boll.i16[1] = CStudyBOLL::kExponential;
  boll.i32[0] = 5;
  auto bands = MakeStudy(512, 0, nullptr, series.get());
  ASSERT_NE(info = FindStudyType(512), nullptr);
  info->apply(*bands, boll);
  auto& b = static_cast<CStudyBOLL&>(*bands);
  // The page holds one period, factor and shift, and apply copies them into all three sets,
  // whereas the property sheet leaves the period and factor of set 1 alone.
  for (int set = 1; set <= 3; ++set) {
    EXPECT_EQ(b.GetPeriod(set), 30) << set;
    EXPECT_EQ(b.GetFactor(set), 1.5) << set;
    EXPECT_EQ(b.GetShift(set), 4) << set;
  }
  EXPECT_EQ(b.GetMethod(), CStudyBOLL::kExponential);
  EXPECT_EQ(b.GetBandPriceField(1), 5);
  EXPECT_EQ(b.GetDisplacement(), 4);
  EXPECT_EQ(b.GetTitle(), "BOL(EXPONENTIAL, 30, 1.5)");

  // The two periods differ so that swapped slots would fail; the single-period types further down
  // take the first slot, 9.
  CNewStudyParamVars two;
  two.u16[0] = 9;
  two.u16[1] = 4;
  for (int type : {513, 584}) {
    auto wms = MakeStudy(type, 0, nullptr, series.get());
    FindStudyType(type)->apply(*wms, two);
    EXPECT_EQ(wms->GetPeriod(1), 9) << type;
    EXPECT_EQ(wms->GetPeriod(2), 4) << type;
  }
  for (int type : {514, 515}) {
    auto one = MakeStudy(type, 0, nullptr, series.get());
    FindStudyType(type)->apply(*one, two);
    EXPECT_EQ(one->GetPeriod(1), 9) << type;
  }

  CNewStudyParamVars posc;
  posc.u16[0] = 4;
  posc.u16[1] = 9;
  posc.i32[0] = 1;
  posc.u16[2] = 1;
  auto oscillator = MakeStudy(522, 0, nullptr, series.get());
  FindStudyType(522)->apply(*oscillator, posc);
  auto& o = static_cast<CStudyPOSC&>(*oscillator);
  EXPECT_EQ(o.GetShortPeriod(), 4);
  EXPECT_EQ(o.GetLongPeriod(), 9);
  EXPECT_EQ(o.GetDisplayMode(), 1);
  EXPECT_EQ(o.GetAverageMethod(), 1);
}

// The studies are discarded at once, so their destructors have also run before the styles are
// compared.
TEST(BollFactory, MakingAStudyLeavesTheSettingsStylesAlone) {
  // A constructor that saved its styles while setting them up would write
  // another type's styles into the entry it is about to load.
  const auto before = AppSettings().m_studyStyles;
  auto series = Walk(5);
  for (int type : kTypes) {
    MakeStudy(type, 0, nullptr, series.get());
    MakeEmptyStudy(type);
  }
  // A reference to the live settings, while the earlier one is a copy; with two references the
  // comparison could never fail.
  const auto& after = AppSettings().m_studyStyles;
  // Goes through the whole table, so a write into the entry of a type not made here is caught too.
  for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(SameStyles(before[i], after[i])) << "entry " << i;
}
}  // namespace CV_TEST_NS
