// The values of the moving-average, Guppy, pivotal point and user-formula
// parameter pages without their windows: what they read from the default
// strings and the caller's variables, and what Apply writes back.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "studies/framework/param_formula.h"
#include "studies/framework/param_ma.h"
#include "studies/framework/param_pivot.h"
#include "studies/framework/study.h"
#include "support/settings_home.h"

namespace CV_TEST_NS {

class ParamPagesTest : public ::testing::Test, public testsupport::SettingsHome {
 protected:
  std::string& Params(const char* stem) { return *FindStudyParamString(settings, stem); }
};

// ---------------------------------------------------------------- averages

TEST_F(ParamPagesTest, NewMovingAverageReadsItsDefaultString) {
  const struct {
    const char* text;
    std::array<int32_t, 5> enable;
    std::array<int32_t, 5> periods;
    double percent;
    int32_t shift, price;
  } cases[] = {
      // The first-start string.
      {"T,T,T,T,T,9,18,27,50,100,0,0,3,", {1, 1, 1, 1, 1}, {9, 18, 27, 50, 100}, 0.0, 0, 3},
      {"T,F,T,F,T,5,10,20,40,80,12.5,-4,1,", {1, 0, 1, 0, 1}, {5, 10, 20, 40, 80}, 12.5, -4, 1},
      // Only "T" enables; periods are held to 1-2000; a price outside the list is Close.
      {"t,T,x,,T,0,5000,-3,2000,1,0,0,9,", {0, 1, 0, 0, 1}, {1, 2000, 1, 2000, 1}, 0.0, 0, 3},
      // Missing periods show -1; missing later values keep the fields' values.
      {"T,T,T,T,T,9,18,", {1, 1, 1, 1, 1}, {9, 18, -1, -1, -1}, 0.0, 0, 3},
      {"T,T,", {1, 1, 0, 0, 0}, {-1, -1, -1, -1, -1}, 0.0, 0, 3},
      {"", {0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1}, 0.0, 0, 3},
      // A percentage that is no finite number is not taken.
      {"T,T,T,T,T,9,18,27,50,100,1e999,2,0,", {1, 1, 1, 1, 1}, {9, 18, 27, 50, 100}, 0.0, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Params("SMA") = c.text;
    CStdMAParaData page(nullptr, 10830, true);  // the insert command of the simple average
    EXPECT_EQ(page.m_nameId, 11561);
    page.LoadValues(settings);
    EXPECT_EQ(page.m_enable, c.enable);
    EXPECT_EQ(page.m_periods, c.periods);
    EXPECT_EQ(page.m_percent, c.percent);
    EXPECT_EQ(page.m_shift, c.shift);
    EXPECT_EQ(page.m_price, c.price);
  }
}

TEST_F(ParamPagesTest, EachAverageHasItsOwnStringAndAnUnlistedIdNone) {
  const struct {
    int nameId;
    const char* stem;
  } kinds[] = {{11561, "SMA"}, {11562, "WMA"}, {11563, "EMA"}, {11633, "VAMA"}};
  for (const auto& k : kinds) Params(k.stem) = "F,F,F,F,F,1,1,1,1,1,0.0,0,0,";
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.stem);
    CStdMAParaData page(nullptr, k.nameId, true);
    page.LoadValues(settings);
    page.m_periods = {k.nameId % 100, 2, 3, 4, 5};
    page.ApplyValues(settings);
    EXPECT_EQ(Params(k.stem), "F,F,F,F,F," + std::to_string(k.nameId % 100) + ",2,3,4,5,0.0,0,0,");
  }
  EXPECT_EQ(Params("SMA"), "F,F,F,F,F,61,2,3,4,5,0.0,0,0,");  // the others left it alone

  const auto before = settings.m_strStudyParams;
  CStdMAParaData unlisted(nullptr, 11564, true);
  unlisted.LoadValues(settings);
  EXPECT_EQ(unlisted.m_periods[0], -1);
  uint16_t period = 7;
  unlisted.SetPeriods(&period, nullptr, nullptr, nullptr, nullptr, nullptr);
  unlisted.m_periods[0] = 40;
  unlisted.ApplyValues(settings);
  EXPECT_EQ(period, 40);  // the caller still gets the value
  EXPECT_EQ(settings.m_strStudyParams, before);
}

struct MaStudyVars {
  std::array<uint16_t, 5> periods{9, 18, 27, 50, 100};
  uint16_t mask = 0x7FFF;
  int32_t shift = 0;
  double percent = 0.0;
  int32_t price = 3;

  void Bind(CStdMAParaData& page) {
    page.SetPeriods(&periods[0], &periods[1], &periods[2], &periods[3], &periods[4], &mask);
    page.SetParameters(&shift, &percent, &price);
  }
};

TEST_F(ParamPagesTest, ClearedLinesLeaveTheirBitsOutOfTheMask) {
  CStudy study;
  MaStudyVars vars;
  CStdMAParaData page(&study, 11561, false);
  vars.Bind(page);
  page.LoadValues(settings);
  EXPECT_EQ(page.m_enable, (std::array<int32_t, 5>{1, 1, 1, 1, 1}));
  page.m_enable[1] = 0;
  page.m_enable[3] = 0;
  page.m_percent = 12.34;
  page.m_shift = -3;
  page.m_price = -1;
  page.ApplyValues(settings);
  EXPECT_EQ(vars.mask, 0x0007 | 0x01C0 | 0x7000);
  EXPECT_EQ(vars.percent, 12.34);  // the study gets the full value...
  EXPECT_EQ(vars.shift, -3);
  EXPECT_EQ(vars.price, 3);  // a price below 0 is Close
  // ...the default string one decimal.
  EXPECT_EQ(Params("SMA"), "T,F,T,F,T,9,18,27,50,100,12.3,-3,3,");

  // The next new average starts from what was applied.
  CStdMAParaData next(nullptr, 11561, true);
  next.LoadValues(settings);
  EXPECT_EQ(next.m_enable, (std::array<int32_t, 5>{1, 0, 1, 0, 1}));
  EXPECT_EQ(next.m_percent, 12.3);
  EXPECT_EQ(next.m_shift, -3);
}

TEST_F(ParamPagesTest, AverageEditingStartsFromTheStudy) {
  MaStudyVars vars;
  vars.periods = {0, 1, 2000, 2001, 65535};
  vars.mask = 0x0007 | 0x0018 | 0x0E00;  // line 0, two bits of line 1, line 3
  vars.shift = 5;
  vars.percent = -2.5;
  vars.price = 17;
  CStdMAParaData page(nullptr, 11562, false);
  vars.Bind(page);
  // Setting the page up clamps the study's own periods at once.
  EXPECT_EQ(vars.periods, (std::array<uint16_t, 5>{1, 1, 2000, 2000, 2000}));
  page.LoadValues(settings);
  EXPECT_EQ(page.m_periods, (std::array<int32_t, 5>{1, 1, 2000, 2000, 2000}));
  EXPECT_EQ(page.m_enable, (std::array<int32_t, 5>{1, 0, 0, 1, 0}));
  EXPECT_EQ(page.m_shift, 5);
  EXPECT_EQ(page.m_percent, -2.5);
  EXPECT_EQ(page.m_price, 3);

  // Out-of-range values applied without the page's checks stay in 1-2000
  // in the study's 16-bit periods.
  page.m_periods = {-1, 0, 70000, 65537, 12};
  page.ApplyValues(settings);
  EXPECT_EQ(vars.periods, (std::array<uint16_t, 5>{1, 1, 2000, 2000, 12}));
}

// ---------------------------------------------------------------- Guppy

TEST_F(ParamPagesTest, GuppyReadsBackWhatItWrote) {
  CStdGMMAParaData first(nullptr, 10895, true);
  first.LoadValues(settings);
  EXPECT_EQ(first.m_shortPeriods, (std::array<uint32_t, 6>{3, 5, 8, 10, 12, 15}));
  EXPECT_EQ(first.m_longPeriods, (std::array<uint32_t, 6>{30, 35, 40, 45, 50, 60}));
  EXPECT_EQ(first.m_price, 3);

  std::array<uint16_t, 6> shortPeriods{}, longPeriods{};
  int32_t shift = 0, price = 0;
  double percent = 0.0;
  first.SetPeriods(shortPeriods.data(), longPeriods.data());
  first.SetParameters(&shift, &percent, &price);
  first.m_shortPeriods = {2, 4, 6, 8, 10, 0};
  first.m_longPeriods = {20, 25, 30, 35, 40, 5000};
  first.m_percent = 7.25;
  first.m_shift = 2;
  first.m_price = 4;
  first.ApplyValues(settings);
  EXPECT_EQ(Params("GMMA"), "2,4,6,8,10,0,20,25,30,35,40,5000,7.2,2,4,");
  // The study's periods take 1-2000 only.
  EXPECT_EQ(shortPeriods, (std::array<uint16_t, 6>{2, 4, 6, 8, 10, 1}));
  EXPECT_EQ(longPeriods, (std::array<uint16_t, 6>{20, 25, 30, 35, 40, 2000}));
  EXPECT_EQ(percent, 7.25);
  EXPECT_EQ(price, 4);

  CStdGMMAParaData again(nullptr, 11626, true);
  again.LoadValues(settings);
  EXPECT_EQ(again.m_price, 4);
  EXPECT_EQ(again.m_shift, 2);
  EXPECT_EQ(again.m_percent, 7.2);
  EXPECT_EQ(again.m_longPeriods[5], 5000u);

  // Editing a study: everything from its variables; a missing price is Close.
  price = -1;
  CStdGMMAParaData edit(nullptr, 11626, false);
  edit.SetPeriods(shortPeriods.data(), longPeriods.data());
  edit.SetParameters(&shift, &percent, &price);
  edit.LoadValues(settings);
  EXPECT_EQ(edit.m_shortPeriods[5], 1u);
  EXPECT_EQ(edit.m_longPeriods[5], 2000u);
  EXPECT_EQ(edit.m_price, 3);
}

// ---------------------------------------------------------------- pivotal point

TEST_F(ParamPagesTest, PivotalDefaultStringsReadAsAChain) {
  const struct {
    const char* text;
    int32_t interval, notRescaled, limit, count, r3s3, label;
  } cases[] = {
      {"4,0,0,3,", 4, 0, 0, 3, 0, 0},  // the first-start string
      {"2,1,1,10,", 2, 1, 1, 10, 0, 0},
      {"4,,1,7,", 4, 0, 0, 3, 0, 0},  // the empty value ends the chain
      {"0,5,-2,40,1,1,", 0, 1, 1, 40, 1, 1},
      {"1,0,1,70000,", 1, 0, 1, 5, 0, 0},
      {"3,0,1,0,1,", 3, 0, 1, 5, 1, 0},
      {"", 4, 0, 0, 3, 0, 0},
      {",1,1,", 4, 0, 0, 3, 0, 0},
      {"2", 4, 0, 0, 3, 0, 0},
      {"9,1,", 4, 1, 0, 3, 0, 0},  // an interval the list lacks is Daily
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Params("PP") = c.text;
    CStdPivotalPointParaData page(nullptr, 10905, true);
    page.LoadValues(settings);
    EXPECT_EQ(page.m_interval, c.interval);
    EXPECT_EQ(page.m_notRescaled, c.notRescaled);
    EXPECT_EQ(page.m_limit, c.limit);
    EXPECT_EQ(page.m_limitCount, c.count);
    EXPECT_EQ(page.m_showR3S3, c.r3s3);
    EXPECT_EQ(page.m_showLabel, c.label);
  }
}

TEST_F(ParamPagesTest, PivotalEditingAndApply) {
  uint16_t interval = 2, notRescaled = 7, limit = 0, count = 0, r3s3 = 1, label = 0;
  CStdPivotalPointParaData page(nullptr, 11636, false);
  page.SetParameters(&interval, &notRescaled, &limit, &count, &r3s3, &label);
  page.LoadValues(settings);
  EXPECT_EQ(page.m_interval, 2);
  EXPECT_EQ(page.m_notRescaled, 1);
  EXPECT_EQ(page.m_limitCount, 5);  // a count of 0 shows 5
  EXPECT_EQ(page.m_showR3S3, 1);

  page.m_limit = 1;
  page.m_limitCount = 70000;
  page.m_showLabel = 1;
  page.ApplyValues(settings);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(limit, 1);
  EXPECT_EQ(label, 1);
  EXPECT_EQ(Params("PP"), "2,1,1,5,1,1,");

  page.m_limitCount = 65535;  // the largest count a 16-bit variable keeps
  page.ApplyValues(settings);
  EXPECT_EQ(count, 65535);

  // Without variables: Daily, no flags, count 5; only the string is kept.
  CStdPivotalPointParaData bare(nullptr, 11636, false);
  bare.LoadValues(settings);
  EXPECT_EQ(bare.m_interval, 4);
  EXPECT_EQ(bare.m_limitCount, 5);
  bare.ApplyValues(settings);
  EXPECT_EQ(Params("PP"), "4,0,0,5,0,0,");
}

// ---------------------------------------------------------------- user formula

class FakeTechnique : public CFormulaTechnique {
 public:
  struct In {
    std::string name;
    double def;
  };
  explicit FakeTechnique(std::vector<In> inputs) : m_inputs(std::move(inputs)) {}
  std::string GetName() const override { return "My Cross"; }
  int GetInputCount() const override { return static_cast<int>(m_inputs.size()); }
  std::string GetInputName(int k) const override { return m_inputs[static_cast<size_t>(k)].name; }
  double GetInputDefault(int k) const override { return m_inputs[static_cast<size_t>(k)].def; }

 private:
  std::vector<In> m_inputs;
};

TEST(FormulaParams, InputsShowStoredTextsOrDefaultsAtFullPrecision) {
  FakeTechnique technique({{"N", 14.0}, {"K", 2.75}, {"", 0.1}, {"Big", 1e20}, {"Neg", -0.5}, {"Z", -0.0}});
  const CFormulaInputMap study = {{"N", "3.5"}, {"Gone", "1"}};
  CStdCustomParaData page;
  page.SetFormula(&technique, &study);
  const std::vector<CStdCustomParaData::Input> inputs = page.GetInputs();
  ASSERT_EQ(inputs.size(), 6u);
  const char* names[] = {"N", "K", "", "Big", "Neg", "Z"};
  const char* texts[] = {"3.5", "2.75", "0.1", "1e+20", "-0.5", "0"};
  for (size_t k = 0; k < inputs.size(); ++k) {
    EXPECT_EQ(inputs[k].name, names[k]) << k;
    EXPECT_EQ(inputs[k].text, texts[k]) << k;
  }
  // Texts are kept as typed; the study's own map is only changed by the
  // caller copying the page's map back after OK.
  page.SetInputText("N", "abc");
  page.SetInputText("K", "2.75");
  EXPECT_EQ(page.m_inputValues.at("N"), "abc");
  EXPECT_EQ(page.m_inputValues.at("Gone"), "1");
  EXPECT_EQ(study.at("N"), "3.5");
  EXPECT_EQ(page.GetInputs()[0].text, "abc");
}

TEST(FormulaParams, NoTechniqueOrNoInputsGiveAnEmptyPage) {
  CStdCustomParaData none;
  EXPECT_TRUE(none.GetInputs().empty());
  FakeTechnique empty({});
  CStdCustomParaData page;
  page.SetFormula(&empty, nullptr);
  EXPECT_TRUE(page.GetInputs().empty());
  EXPECT_TRUE(page.m_inputValues.empty());
  EXPECT_STREQ(page.GetPageClassName(), "CStdCustomParaPage");
}

}  // namespace CV_TEST_NS
