// The parameter values an insert-study command shows before its study
// exists: which page serves each command, that the values read and write
// the default string of their own study, and that Apply writes into
// variables the values keep.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/param_std.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/study_param_catalog.h"

namespace CV_TEST_NS {

struct CatalogCase {
  int command;
  const char* page;  // null: the study has no parameter page
  const char* stem;  // "<stem> Parameters"; null for a page without one
};

// Every insert-study command, by the study its name id stands for.
constexpr CatalogCase kCases[] = {
    {10830, "CStdMAParaPage", "SMA"},  // Simple Moving Average
    {10831, "CStdMAParaPage", "WMA"},    {10832, "CStdMAParaPage", "EMA"},
    {10833, "CStdRSIParaPage", "RSI"},   {10834, "CStdSTOParaPage", "FSTO"},
    {10835, "CStdSTOParaPage", "STO"},   {10836, "CStdSTOParaPage", "2STO"},
    {10837, "CStdMACDParaPage", "MACD"}, {10838, "CStdParaPage", "MOM"},
    {10839, "CStdTRIXParaPage", "DMI"},  {10840, "CStdPARParaPage", "PAR"},
    {10841, "CStdBOLLParaPage", "BOLL"}, {10842, "CStdParaPage", "ARBR"},
    {10843, "CStdParaPage", "PSY"},      {10844, "CStdTRIXParaPage", "TRIX"},
    {10845, "CStdParaPage", "CCI"},      {10846, "CStdParaPage", "PCI"},
    {10847, "CStdParaPage", "HLC"},      {10848, nullptr, nullptr},  // On Balance Volume
    {10849, "CStdTRIXParaPage", "MOBV"}, {10850, "CStdPOSCParaPage", "POSC"},
    {10851, "CStdParaPage", "ATR"},      {10852, "CStdParaPage", "DPO"},
    {10853, "CStdParaPage", "MI"},       {10854, "CStdParaPage", "MFI"},
    {10855, "CStdPRICEParaPage", "NVI"}, {10856, "CStdPRICEParaPage", "PVI"},
    {10857, "CStdPRICEParaPage", "PVT"}, {10858, "CStdROCParaPage", "PROC"},
    {10859, "CStdSDParaPage", "SD"},     {10860, "CStdVHFParaPage", "VHF"},
    {10861, nullptr, nullptr},           {10862, nullptr, nullptr},
    {10863, nullptr, nullptr},           {10864, "CStdROCParaPage", "PCNT"},
    {10865, "CStdParaPage", "BIAS"},     {10866, nullptr, nullptr},  // the longer BIAS kinds have no page
    {10867, nullptr, nullptr},           {10868, "CStdParaPage", "EMV"},
    {10869, "CStdVOLParaPage", "VOL"},   {10870, "CStdROCParaPage", "VROC"},
    {10871, nullptr, nullptr},           {10872, "CStdParaPage", "OSC"},
    {10873, "CStdCDPParaPage", nullptr},  // Pivot Point System: no string
    {10874, nullptr, nullptr},           {10875, "CStdParaPage", "CR"},
    {10876, "CStdParaPage", "SI"},       {10877, "CStdMACDParaPage", "VMACD"},
    {10878, "CStdParaPage", "VR"},       {10879, nullptr, nullptr},  // the volume family
    {10880, nullptr, nullptr},           {10881, nullptr, nullptr},
    {10882, nullptr, nullptr},           {10883, nullptr, nullptr},
    {10884, nullptr, nullptr},           {10885, "CStdWSSParaPage", "WSS"},
    {10886, "CStdTRIXParaPage", "BWAO"}, {10887, "CStdTRIXParaPage", "BWAC"},
    {10888, nullptr, nullptr},           {10889, "CStdZzParaPage", "ZZ"},
    {10890, "CStdIKHParaPage", "IKH"},   {10891, "CStdKCParaPage", "KC"},
    {10892, nullptr, nullptr},           {10893, "CStdRSIParaPage", "Spread"},
    {10894, "CStdVDParaPage", "VD"},     {10895, "CStdGMMAParaPage", "GMMA"},
    {10896, "CStdHPIParaPage", "HPI"},   {10897, "CStdKCParaPage", "FI"},
    {10898, "CStdBOLBParaPage", "BOLB"}, {10899, "CStdWAPParaPage", "WAP"},
    {10900, "CStdVHFParaPage", "DON"},   {10901, "CStdTRIXParaPage", "MACDH"},
    {10902, "CStdMAParaPage", "VAMA"},   {10903, "CStdVHFParaPage", "IMI"},
    {10904, "CStdTRIXParaPage", "UOS"},  {10905, "CStdPivotalPointParaPage", "PP"},
    {10906, "CStdRSIParaPage", "RI"},    {10907, "CStdVHFParaPage", "TSI"},
    {10908, "CStdVHFParaPage", "VIDYA"}, {10909, "CStdTRIXParaPage", "DMA"},
    {10910, nullptr, nullptr},           {10911, "CStdTSI2ParaPage", "TSI2"},
    {10912, "CStdVHFParaPage", "CMO"},   {10913, "CStdBOLLParaPage", "ENV"},
    {10914, "CStdParaPage", "WMS"},  // V3GoI shares Williams's %R's string
    {10915, "CStdParaPage", "4ATR"},     {10916, nullptr, nullptr},
    {10917, "CStdMACDParaPage", "SMI"},  {10918, "CStdParaPage", "HMA"},
    {10919, "CStdBOLLParaPage", "BBW"},  {10920, "CStdMACDParaPage", "PPO"},
    {10921, "CStdParaPage", "ST"},       {10922, "CStdParaPage", "TEMA"},
    {10923, "CStdTRIXParaPage", "CPK"},  {10924, "CStdBOLBParaPage", "AO"},
    {10925, "CStdBOLBParaPage", "Jax"},  {10926, "CStdBOLBParaPage", "Adr"},
    {10927, "CStdParaPage", "WMS"},
};

// A default string per page whose values all differ from what the page
// holds when its string is empty, and lie inside the page's ranges.
const std::map<std::string, std::string>& SampleStrings() {
  static const std::map<std::string, std::string> samples = {
      {"CStdParaPage", "17,4,1,"},
      {"CStdBOLBParaPage", "17,2.50,"},
      {"CStdBOLLParaPage", "17,2.50,1,1,2,"},
      {"CStdPARParaPage", "17,0.30,0.03,"},
      {"CStdPRICEParaPage", "2,"},
      {"CStdSDParaPage", "17,2,2,"},
      {"CStdVHFParaPage", "17,2,4,"},
      {"CStdVOLParaPage", "17,12,"},
      {"CStdZzParaPage", "2,4.00000,1,"},
      {"CStdVDParaPage", "1,"},
      {"CStdHPIParaPage", "90,7,"},
      {"CStdWAPParaPage", "2,17,1,"},
      {"CStdKCParaPage", "17,1,2,1.500000,12,1,"},
      {"CStdMACDParaPage", "17,27,4,7,1,"},
      {"CStdPOSCParaPage", "8,25,1,1,"},
      {"CStdROCParaPage", "17,1,1,7,1,"},
      {"CStdSTOParaPage", "7,4,2,"},
      {"CStdTRIXParaPage", "17,12,8,"},
      {"CStdRSIParaPage", "17,7,1,"},
      {"CStdIKHParaPage", "8,20,40,20,20,"},
      {"CStdWSSParaPage", "12,7,4,6,4,2,3,"},
      {"CStdTSI2ParaPage", "4,6,20,0,2,1,"},
      {"CStdMAParaPage", "T,F,T,F,T,8,17,26,49,99,1.5,1,2,"},
      {"CStdGMMAParaPage", "4,6,9,11,13,16,31,36,41,46,51,61,1.5,1,2,"},
      {"CStdPivotalPointParaPage", "2,1,1,7,1,1,"},
  };
  return samples;
}

bool SameVars(const CNewStudyParamVars& a, const CNewStudyParamVars& b) {
  return a.u16 == b.u16 && a.i16 == b.i16 && a.i32 == b.i32 && a.f64 == b.f64;
}

struct Applied {
  std::string written;  // the stem's string after Apply
  CNewStudyParamVars vars;
};

// New-study values of `c.command` read `text` from their stem, which is
// then emptied so that what Apply writes shows.
Applied ReadAndApply(const CatalogCase& c, const std::string& text) {
  CAppSettings settings;
  std::string* slot = FindStudyParamString(settings, c.stem);
  EXPECT_NE(slot, nullptr) << c.stem;
  if (!slot) return {};
  *slot = text;
  std::unique_ptr<CStudyParamData> data = MakeNewStudyParamData(c.command);
  EXPECT_NE(data, nullptr) << c.command;
  if (!data) return {};
  data->LoadValues(settings);
  slot->clear();
  data->ApplyValues(settings);
  const CNewStudyParamVars* vars = GetNewStudyParamVars(*data);
  EXPECT_NE(vars, nullptr) << c.command;
  return {*slot, vars ? *vars : CNewStudyParamVars{}};
}

TEST(WireParamCatalog, EveryInsertCommandGetsThePageOfItsStudy) {
  int command = kFirstStudyCommand;
  for (const CatalogCase& c : kCases) {
    ASSERT_EQ(c.command, command++) << "the table covers every command once";
    std::unique_ptr<CStudyParamData> data = MakeNewStudyParamData(c.command);
    if (!c.page) {
      EXPECT_EQ(data, nullptr) << c.command;
      continue;
    }
    ASSERT_NE(data, nullptr) << c.command;
    EXPECT_STREQ(data->GetPageClassName(), c.page) << c.command;
    EXPECT_EQ(data->m_pStudy, nullptr) << c.command;
    if (c.stem) {
      EXPECT_EQ(data->m_useDefaults, 1) << c.command;
      EXPECT_EQ(data->m_nameId, c.command + 731) << c.command;
    }
  }
  EXPECT_EQ(command, kLastStudyCommand + 1);
  for (int outside : {0, kFirstStudyCommand - 1, kLastStudyCommand + 1, 11569})
    EXPECT_EQ(MakeNewStudyParamData(outside), nullptr) << outside;
}

// Values that read another study's string, or none, write back what an
// empty string gives; values whose targets are unbound leave the
// variables as they were.
TEST(WireParamCatalog, ValuesReadTheirOwnStringAndApplyIntoTheirVariables) {
  for (const CatalogCase& c : kCases) {
    if (!c.page || !c.stem) continue;
    const std::string& sample = SampleStrings().at(c.page);
    const Applied read = ReadAndApply(c, sample);
    const Applied empty = ReadAndApply(c, "");
    EXPECT_FALSE(read.written.empty()) << c.command << " " << c.stem;
    EXPECT_NE(read.written, empty.written) << c.command << " " << c.stem;
    EXPECT_FALSE(SameVars(read.vars, empty.vars)) << c.command << " " << c.stem;
  }
}

TEST(WireParamCatalog, MomentumAppliesItsThreeValues) {
  CAppSettings settings;
  *FindStudyParamString(settings, "MOM") = "21,5,1";
  std::unique_ptr<CStudyParamData> data = MakeNewStudyParamData(10838);
  ASSERT_NE(data, nullptr);
  data->LoadValues(settings);
  auto& std = dynamic_cast<CStdParaData&>(*data);
  EXPECT_EQ(std.m_period, 21);
  EXPECT_EQ(std.m_second, 5);
  EXPECT_EQ(std.m_use, 1);
  std.m_period = 30;
  data->ApplyValues(settings);
  const CNewStudyParamVars* vars = GetNewStudyParamVars(*data);
  ASSERT_NE(vars, nullptr);
  EXPECT_EQ(vars->u16[0], 30);
  EXPECT_EQ(vars->u16[1], 5);
  EXPECT_EQ(vars->i32[0], 1);
  EXPECT_EQ(*FindStudyParamString(settings, "MOM"), "30,5,1");
}

// The Pivot Point System keeps no default string: its shift reaches the
// variables and no study's string changes.
TEST(WireParamCatalog, PivotPointSystemAppliesItsShiftOnly) {
  CAppSettings settings;
  const CAppSettings before;
  std::unique_ptr<CStudyParamData> data = MakeNewStudyParamData(10873);
  ASSERT_NE(data, nullptr);
  EXPECT_FALSE(data->SavesChartSection());
  data->LoadValues(settings);
  auto& cdp = dynamic_cast<CStdCDPParaData&>(*data);
  EXPECT_EQ(cdp.m_shift, 0);
  cdp.m_shift = -12;
  data->ApplyValues(settings);
  EXPECT_EQ(GetNewStudyParamVars(*data)->i32[0], -12);
  for (const CatalogCase& c : kCases) {
    if (!c.stem) continue;
    EXPECT_EQ(*FindStudyParamString(settings, c.stem), *FindStudyParamString(before, c.stem)) << c.stem;
  }
}

}  // namespace CV_TEST_NS
