// Sections "Chart" (study parameters, alert items, ratios, comment, marks)
// and "Technical Line" (drawing tools).
#include <gtest/gtest.h>

#include <cstring>

#include "sections_fixture.h"
#include "settings/reg_settings.h"

namespace CV_TEST_NS {

using sections::Key;
using sections::KeyTable;
using sections::SectionsTest;

// First-start list shared by the SMA, WMA, EMA and VAMA rows below, and the value expected when a
// stored SMA list has the wrong type.
constexpr const char* kSma = "T,T,T,T,T,9,18,27,50,100,0,0,3,";

// The parameter keys with their first-start lists, in the rows of the key
// table (left pair, right pair).
const std::vector<std::pair<const char*, const char*>> kParams = {
    {"SMA Parameters", kSma},           {"MI Parameters", "14,"},
    {"WMA Parameters", kSma},           {"NVI Parameters", "3,"},
    {"EMA Parameters", kSma},           {"PVI Parameters", "3,"},
    {"RSI Parameters", "9,6,0,"},       {"PVT Parameters", "3,"},
    {"FSTO Parameters", "9,3,3,"},      {"PROC Parameters", "12,0,0,6,1,"},
    {"STO Parameters", "9,3,3,"},       {"PCNT Parameters", "12,0,0,6,1,"},
    {"2STO Parameters", "9,3,3,"},      {"SD Parameters", "5,3,1,"},
    {"MACD Parameters", "12,26,12,"},   {"SI Parameters", "14,"},
    {"MOM Parameters", "9,6,1,"},       {"VHF Parameters", "28,3,"},
    {"DMI Parameters", "14,14,"},       {"VMACD Parameters", "12,26,12,"},
    {"PAR Parameters", "14,0.2,0.02,"}, {"VOL Parameters", "10,10,"},
    {"BOLL Parameters", "21,2,0,0,3,"}, {"VROC Parameters", "12,0,0,6,1,"},
    {"BOLB Parameters", "21,2,"},       {"VR Parameters", "14,"},
    {"WAP Parameters", "3,"},           {"ZZ Parameters", "3,5,0,"},
    {"VOLA Parameters", "10,"},         {"IKH Parameters", "9,26,52,26,26,"},
    {"PP Parameters", "4,0,0,3,"},      {"KC Parameters", "10,2,5,1,10,0,"},
    {"ARBR Parameters", "26,"},         {"FI Parameters", "13,2,"},
    {"PSY Parameters", "12,"},          {"VD Parameters", "1,"},
    {"TRIX Parameters", "12,9,"},       {"GMMA Parameters", "3,5,8,10,12,15,30,35,40,45,50,60,0,0,3,"},
    {"CCI Parameters", "14,"},          {"HPI Parameters", "100,10,"},
    {"PCI Parameters", "10,"},          {"DON Parameters", "10,1,"},
    {"HLC Parameters", "12,"},          {"MACDH Parameters", "12,26,9,"},
    {"MOBV Parameters", "10,14,"},      {"Spread Parameters", "12,"},
    {"POSC Parameters", "10,30,0,"},    {"VAMA Parameters", kSma},
    {"OSC Parameters", "10,"},          {"IMI Parameters", "7,"},
    {"WMS Parameters", "12,"},          {"UOS Parameters", "7,14,28,"},
    {"BIAS Parameters", "10,"},         {"RI Parameters", "5,3,"},
    {"ATR Parameters", "14,"},          {"TSI Parameters", "10,3,5,"},
    {"BWAC Parameters", "5,34,"},       {"VIDYA Parameters", "9,3,5,"},
    {"BWAO Parameters", "5,34,"},       {"DMA Parameters", "10,60,10,"},
    {"CR Parameters", "14,"},           {"TSI2 Parameters", "3,5,21,1,3,1,"},
    {"DPO Parameters", "20,"},          {"WSS Parameters", "13,8,5,8,5,3,4,"},
    {"EMV Parameters", "14,"},          {"ENV Parameters", "25,3.0,0,0,3,"},
    {"MFI Parameters", "14,"},          {"4ATR Parameters", "14,"},
    {"SMI Parameters", "9,3,3,6,0,"},   {"HMA Parameters", "16,"},
    {"BBW Parameters", "21,2,0,0,3,"},  {"PPO Parameters", "12,26,9,"},
    {"ST Parameters", "10,3,"},         {"TEMA Parameters", "14,"},
    {"CPK Parameters", "14,11,10,"},    {"AO Parameters", "25,"},
    {"Jax Parameters", "30,"},          {"Adr Parameters", "5,"},
};

// The position of a name is the index of its text in m_strStudyMinders: MFI is 25 and SMI, the
// last one here, is 79. The later names go on from 80, so CPK, sixth there, is 85 and Formula is
// 98. Some names differ from those of the parameter keys, as MAC does from MACD, so one cannot be
// built from the other.
const char* const kMinderNames[80] = {
    "SMA", "WMA",  "EMA", "RSI",   "STO",  "FSTO", "MAC",  "MOM",    "INV",     "DMI",  "PAR",   "BOL",  "WMS", "ARBR",
    "PSY", "TRIX", "PCI", "HLC",   "CCI",  "OBC",  "MOBV", "POSC",   "ATR",     "DPO",  "MI",    "MFI",  "NVI", "PVI",
    "PVT", "PRC",  "SD",  "VHF",   "TP",   "WC",   "BIAS", "BIAS36", "BIAS612", "EMV",  "VOL",   "VRC",  "WAD", "OSC",
    "CDP", "AD",   "CR",  "SI",    "VMAC", "VR",   "PCNT", "BWAO",   "BWAC",    "STO2", "CO",    "WSS",  "ZZ",  "IKH",
    "KC",  "BTF",  "SPD", "VD",    "GMMA", "HPI",  "FI",   "BOLB",   "WAP",     "DON",  "MACDH", "VAMA", "IMI", "UOS",
    "PP",  "RI",   "TSI", "VIDYA", "DMA",  "TSI2", "CMO",  "ATR4",   "OHLP",    "SMI",
};
// The slots older files do not hold.
const char* const kLaterMinderNames[19] = {
    "HMA",
    "BBW",
    "PPO",
    "ST",
    "AO",
    "CPK",
    "TEMA",
    "JAX",
    "ADR",
    "Volume",
    "Interval Volume",
    "Turnover",
    "Interval Turnover",
    "Open Interest",
    "Interval Open Interest",
    "SR",
    "ENV",
    "V3GoI",
    "Formula",
};

// Every key SaveChart writes, with its first-start value.
KeyTable ChartTable() {
  // Each row is a key, a kind and the first-start value as text. 'D' is a number and 'S' a text;
  // 'F' is a ratio that the file also keeps as a text, with six decimals.
  KeyTable t;
  for (auto& [k, d] : kParams) t.push_back({k, 'S', d});
  for (const char* m : kMinderNames) t.push_back({std::string(m) + " Minder", 'S', ""});
  for (const char* m : kLaterMinderNames) t.push_back({std::string(m) + " Minder", 'S', ""});
  t.push_back({"F-1 Parameters", 'S', "2,2,2,23,0,0,0"});
  t.push_back({"Swing Trade Parameters", 'S', ""});
  const char* retracement[] = {"0.000000", "0.236000", "0.382000", "0.500000", "0.618000",
                               "1.000000", "1.618000", "2.618000", "4.236000"};
  for (int i = 0; i < 9; ++i) t.push_back({"RetracementPara" + std::to_string(i), 'F', retracement[i]});
  const char* ratios[] = {"0.382000", "0.500000", "0.618000"};
  // Arcs and fans start with the same three ratios but have their own keys, so one can be changed
  // without the other.
  for (int i = 0; i < 3; ++i) {
    t.push_back({"ArcsPara" + std::to_string(i), 'F', ratios[i]});
    t.push_back({"FanPara" + std::to_string(i), 'F', ratios[i]});
  }
  t.push_back({"Point", 'D', "3"});
  t.push_back({"PointValue", 'F', "1.000000"});
  return t;
}

// 'B' marks the font fields that are one byte wide, though the file holds them as 32-bit numbers.
// A negative height is stored modulo 2^32: 4294967296 - 16 is 4294967280. These keys share the
// section "Chart" with the study parameters but are written by SaveCommentShape.
const KeyTable kCommentTable = {
    {"AnchorToData", 'D', "1"},
    {"LOGFONT.lfHeight", 'D', "4294967280"},  // -16
    {"LOGFONT.lfWidth", 'D', "0"},
    {"LOGFONT.lfEscapement", 'D', "0"},
    {"LOGFONT.lfOrientation", 'D', "0"},
    {"LOGFONT.lfWeight", 'D', "400"},
    {"LOGFONT.lfItalic", 'B', "0"},
    {"LOGFONT.lfUnderline", 'B', "0"},
    {"LOGFONT.lfStrikeOut", 'B', "0"},
    {"LOGFONT.lfCharSet", 'B', "1"},
    {"LOGFONT.lfOutPrecision", 'B', "1"},
    {"LOGFONT.lfClipPrecision", 'B', "2"},
    {"LOGFONT.lfQuality", 'B', "1"},
    {"LOGFONT.lfPitchAndFamily", 'B', "49"},
    {"LOGFONT.lfFaceName", 'S', "Fixedsys"},
    {"CommentColor", 'D', "16711680"},  // 0x00FF0000
    {"FrameColorIndex", 'D', "23"},
    {"FrameStyle", 'D', "0"},
    {"FrameLineWidth", 'D', "1"},
    {"FillColorIndex", 'D', "27"},
    {"Comment Shape", 'D', "0"},
};

// "MarkUpDownArrowWidth" breaks the pattern of the other names, but it is the key under which
// m_nMarkUpArrowWidth is stored. Renaming it would lose the width in existing files.
const KeyTable kMarkTable = {
    {"MarkAnchorFlag", 'D', "1"},
    {"MarkDownArrowLong", 'D', "12"},
    {"MarkDownArrowHeight", 'D', "7"},
    {"MarkDownArrowWidth", 'D', "4"},
    {"MarkUpArrowLong", 'D', "12"},
    {"MarkUpArrowHeight", 'D', "7"},
    {"MarkUpDownArrowWidth", 'D', "4"},
    {"MarkDownArrowBorderColorIndex", 'D', "23"},
    {"MarkDownArrowFillColorIndex", 'D', "23"},
    {"MarkUpArrowBorderColorIndex", 'D', "3"},
    {"MarkUpArrowFillColorIndex", 'D', "3"},
};

// Builds 60 rows: 4 general keys, colour, style and width for 17 tools less the one width that
// Projections does not have, and 6 fill keys.
KeyTable DrawingToolTable() {
  KeyTable t = {
      {"Extension", 'D', "0"},
      {"Extension Simple", 'D', "0"},
      {"Horizontal Draw Value", 'D', "0"},
      {"Extend Trend", 'D', "0"},
  };
  const char* tools[] = {"Trend",
                         "Vertical",
                         "Horizontal",
                         "Ellipse",
                         "Rectangle",
                         "Triangle",
                         "Andrew's Pitchfork",
                         "Simple Retracement",
                         "Retracement",
                         "Projections",
                         "Fan",
                         "Arc",
                         "Time Zone",
                         "Raff Reg",
                         "Gann Line",
                         "Gann Fan",
                         "Gann Grid"};
  for (const char* tool : tools) {
    const std::string s = tool;
    t.push_back({s + " Color", 'D', "23"});
    t.push_back({s + " Style", 'D', "0"});
    // Projections has no width key, and Simple Retracement starts at 0 where the other tools start
    // at 1. Dropping either exception would make the table disagree with what is saved.
    if (s != "Projections") t.push_back({s + " Width", 'D', s == "Simple Retracement" ? "0" : "1"});
  }
  // Only these three tools have an inside to fill, so only they get a flag and a colour for it.
  for (const char* shape : {"Ellipse", "Rectangle", "Triangle"}) {
    t.push_back({std::string(shape) + " Fill", 'D', "0"});
    t.push_back({std::string(shape) + " Fill Color", 'D', "23"});
  }
  return t;
}

// ---------------------------------------------------------------- key tables

TEST_F(SectionsTest, ChartSectionsStoreEveryKeyWithItsDefault) {
  // Each row pairs a save method with the section it writes and the keys expected there. Three
  // rows share the section "Chart", so the section name alone does not tell which keys belong to a
  // row.
  struct Case {
    const char* what;
    const char* section;
    KeyTable table;
    bool (CAppSettings::*save)();
  } cases[] = {
      {"parameters", "Chart", ChartTable(), &CAppSettings::SaveChart},
      {"comment", "Chart", kCommentTable, &CAppSettings::SaveCommentShape},
      {"marks", "Chart", kMarkTable, &CAppSettings::SaveMarks},
      {"drawing tools", "Technical Line", DrawingToolTable(), &CAppSettings::SaveDrawingToolStyles},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row has a file of its own; in a shared one, keys written by an earlier row could not be
    // told from those of the save being tested.
    CRegistryStore fresh(home.Path() / (std::string(c.what) + ".reg"));
    CAppSettings s;
    s.SetRegistryStore(&fresh);
    EXPECT_TRUE((s.*c.save)()) << s.m_strSaveStatus;
    ExpectSectionHoldsDefaults(fresh, c.section, c.table);
    EXPECT_EQ(fresh.GetSectionNames().size(), 1u);  // nothing outside the section

    // A new run reads the same file back into every member.
    CRegistryStore again(fresh.GetPath());
    // A first save from an untouched object must give a file that reads without complaint.
    ASSERT_EQ(again.Load(), CRegistryStore::LoadResult::kOk);
    CAppSettings t;
    t.SetRegistryStore(&again);
    t.LoadChart();
    t.LoadCommentShape();
    t.LoadMarks();
    // The loaded object is moved to an empty store and saved there. Each default found in that
    // file has therefore passed through a member, so a key that is written but misread on loading
    // shows up here.
    CRegistryStore out(home.Path() / (std::string(c.what) + "-out.reg"));
    t.SetRegistryStore(&out);
    EXPECT_TRUE((t.*c.save)());
    ExpectSectionHoldsDefaults(out, c.section, c.table);
  }
}

// Defaults cannot reveal two keys that are swapped: NVI, PVI, PVT and WAP, for example, all start
// with "3,". Distinct values show whether each key leads to its own member.
TEST_F(SectionsTest, ChartSectionsKeepEveryValueUnderItsOwnKey) {
  // The three loads together cover all four tables, because LoadChart also reads the drawing tools
  // from "Technical Line".
  auto loadAll = [](CAppSettings& s) {
    s.LoadChart();
    s.LoadCommentShape();
    s.LoadMarks();
  };
  ExpectDistinctValuesRoundTrip("Chart", ChartTable(), loadAll, [](CAppSettings& s) { return s.SaveChart(); });
  ExpectDistinctValuesRoundTrip("Chart", kCommentTable, loadAll, [](CAppSettings& s) { return s.SaveCommentShape(); });
  ExpectDistinctValuesRoundTrip("Chart", kMarkTable, loadAll, [](CAppSettings& s) { return s.SaveMarks(); });
  ExpectDistinctValuesRoundTrip("Technical Line", DrawingToolTable(), loadAll,
                                [](CAppSettings& s) { return s.SaveDrawingToolStyles(); });
}

// Sets members by index or constant and checks the key each one lands under. The round trips above
// would not notice a member tied to the wrong key if load and save agreed on the mistake.
TEST_F(SectionsTest, MembersNameTheirKeys) {
  // Members and keys agree where the readers look them up.
  settings.m_strStudyParams[kParamPAR] = "20,0.1,0.01,";
  settings.m_strStudyParams[kParamAdr] = "7,";
  // 79 is the last of the first 80 names, 85 is 80 + 5 and 98 is 80 + 18, so both ends and a
  // middle slot of the later names are covered.
  settings.m_strStudyMinders[79] = "smi-alert";
  settings.m_strStudyMinders[85] = "cpk-alert";
  settings.m_strStudyMinders[98] = "formula-alert";
  settings.m_strTradeSignalParams[1] = "swing";
  settings.m_dRetracementRatios[4] = 0.75;
  settings.m_dArcRatios[2] = 0.7;
  settings.m_dFanRatios[0] = 0.3;
  settings.m_nPoint = 2;
  settings.m_dPointValue = 0.5;
  settings.m_drawingTools[kToolGannGrid].dwColor = 5;
  settings.m_drawingTools[kToolPitchfork].nWidth = 3;
  settings.m_shapeFills[kShapeTriangle].bFill = 1;
  settings.m_lfComment.lfWeight = 700;
  ASSERT_TRUE(settings.m_lfComment.SetFaceName("DejaVu Sans"));
  // Saved under the irregular key "MarkUpDownArrowWidth", which is checked below.
  settings.m_nMarkUpArrowWidth = 9;
  ASSERT_TRUE(settings.SaveChart());
  ASSERT_TRUE(settings.SaveDrawingToolStyles());
  ASSERT_TRUE(settings.SaveCommentShape());
  ASSERT_TRUE(settings.SaveMarks());
  // Stored gives the type letter, a blank and the value, so these checks also catch a number saved
  // as a text or the reverse.
  EXPECT_EQ(Stored(*store, "Chart", "PAR Parameters"), "S 20,0.1,0.01,");
  EXPECT_EQ(Stored(*store, "Chart", "Adr Parameters"), "S 7,");
  EXPECT_EQ(Stored(*store, "Chart", "SMI Minder"), "S smi-alert");
  EXPECT_EQ(Stored(*store, "Chart", "CPK Minder"), "S cpk-alert");
  EXPECT_EQ(Stored(*store, "Chart", "Formula Minder"), "S formula-alert");
  EXPECT_EQ(Stored(*store, "Chart", "Swing Trade Parameters"), "S swing");
  EXPECT_EQ(Stored(*store, "Chart", "RetracementPara4"), "S 0.750000");
  EXPECT_EQ(Stored(*store, "Chart", "ArcsPara2"), "S 0.700000");
  EXPECT_EQ(Stored(*store, "Chart", "FanPara0"), "S 0.300000");
  EXPECT_EQ(Stored(*store, "Chart", "Point"), "D 2");
  EXPECT_EQ(Stored(*store, "Chart", "PointValue"), "S 0.500000");
  EXPECT_EQ(Stored(*store, "Technical Line", "Gann Grid Color"), "D 5");
  EXPECT_EQ(Stored(*store, "Technical Line", "Andrew's Pitchfork Width"), "D 3");
  EXPECT_EQ(Stored(*store, "Technical Line", "Triangle Fill"), "D 1");
  EXPECT_EQ(Stored(*store, "Chart", "LOGFONT.lfWeight"), "D 700");
  EXPECT_EQ(Stored(*store, "Chart", "LOGFONT.lfFaceName"), "S DejaVu Sans");
  EXPECT_EQ(Stored(*store, "Chart", "MarkUpDownArrowWidth"), "D 9");

  // The values are now read by another settings object, which cannot simply show what was assigned
  // above.
  Run run = NewRun();
  run.settings->LoadChart();  // with the drawing tools
  run.settings->LoadCommentShape();
  run.settings->LoadMarks();
  const CAppSettings& r = *run.settings;
  EXPECT_EQ(r.m_strStudyParams[kParamPAR], "20,0.1,0.01,");
  // 0.75 here and 0.5 below are exact both in binary and in six decimals, so they can be compared
  // for equality after the trip through text.
  EXPECT_EQ(r.m_dRetracementRatios[4], 0.75);
  EXPECT_EQ(r.m_dPointValue, 0.5);
  EXPECT_EQ(r.m_drawingTools[kToolGannGrid].dwColor, 5u);
  EXPECT_EQ(r.m_shapeFills[kShapeTriangle].bFill, 1u);
  EXPECT_EQ(r.m_lfComment.FaceName(), "DejaVu Sans");
  EXPECT_EQ(r.m_nMarkUpArrowWidth, 9);
  EXPECT_EQ(StudyParamKey(kParamVOLA), std::string("VOLA Parameters"));
}

// ---------------------------------------------------------------- two names

TEST_F(SectionsTest, VolaParametersAreRestoredFromEitherName) {
  // Saved lists come back after a restart.
  settings.m_strStudyParams[kParamVOLA] = "14,";
  ASSERT_TRUE(settings.SaveChart());
  EXPECT_EQ(Stored(*store, "Chart", "VOLA Parameters"), "S 14,");
  // Stored gives an empty text for a missing key. Only the VOLA name is written; the VALA name is
  // understood on loading but must not come back into files.
  EXPECT_EQ(Stored(*store, "Chart", "VALA Parameters"), "");
  {
    Run run = NewRun();
    run.settings->LoadChart();
    EXPECT_EQ(run.settings->m_strStudyParams[kParamVOLA], "14,");
  }
  // Only the misspelt name (a file from an older version): it is taken.
  WriteFile("[Chart]\nS VALA Parameters=12,\n");
  // Set to something other than the 12 in the file, so that the result can only come from the VALA
  // line.
  settings.m_strStudyParams[kParamVOLA] = "10,";
  settings.LoadChart();
  EXPECT_EQ(settings.m_strStudyParams[kParamVOLA], "12,");
  // Both: the name written wins.
  WriteFile("[Chart]\nS VALA Parameters=12,\nS VOLA Parameters=30,\n");
  // VALA comes first in the file and still loses, so the choice depends on the name and not on the
  // order of the lines.
  settings.LoadChart();
  EXPECT_EQ(settings.m_strStudyParams[kParamVOLA], "30,");
  // Neither: the member keeps its value.
  WriteFile("[Chart]\n");
  // The 30 left by the step before remains, because chart keys that are missing do not reset their
  // member.
  settings.LoadChart();
  EXPECT_EQ(settings.m_strStudyParams[kParamVOLA], "30,");
}

TEST_F(SectionsTest, MarkAnchorFlagIsRestoredFromEitherName) {
  // The default is 1, so a lost or misnamed key would show after the restart as 1 instead of 0.
  settings.m_bMarkAnchor = 0;
  ASSERT_TRUE(settings.SaveMarks());
  EXPECT_EQ(Stored(*store, "Chart", "MarkAnchorFlag"), "D 0");
  {
    Run run = NewRun();
    run.settings->LoadMarks();
    EXPECT_EQ(run.settings->m_bMarkAnchor, 0);  // the saved choice holds after a restart
  }
  // The full name wins over the one without its last letter in both directions, so the result is
  // neither the larger value nor simply the first line. With neither name present the answer is 1.
  struct Case {
    const char* body;
    int32_t want;
  } cases[] = {
      {"[Chart]\nD MarkAnchorFla=0\n", 0},
      {"[Chart]\nD MarkAnchorFla=0\nD MarkAnchorFlag=1\n", 1},
      {"[Chart]\nD MarkAnchorFla=1\nD MarkAnchorFlag=0\n", 0},
      {"[Chart]\n", 1},  // fixed default, whatever the member held
  };
  for (const Case& c : cases) {
    WriteFile(c.body);
    // No row expects 7, so a load that left the member alone would fail in each of them.
    settings.m_bMarkAnchor = 7;
    settings.LoadMarks();
    EXPECT_EQ(settings.m_bMarkAnchor, c.want) << c.body;
  }
}

// ---------------------------------------------------------------- defaults and bad values

TEST_F(SectionsTest, CommentAndMarkKeysTakeTheirFixedDefaults) {
  // A missing key gives the fixed default, not what the member held.
  settings.m_lfComment.lfHeight = 30;
  settings.m_lfComment.lfPitchAndFamily = 2;
  settings.m_lfComment.SetFaceName("Other");
  settings.m_clrComment = 5;
  settings.m_nCommentShape = 3;
  settings.m_nMarkDownArrowLong = 99;
  settings.m_nMarkUpFillColor = 99;
  // Nothing has been written for these sections, so all the keys are missing. The values set above
  // differ from the defaults, which makes a member that was merely kept stand out.
  settings.LoadCommentShape();
  settings.LoadMarks();
  EXPECT_EQ(settings.m_lfComment.lfHeight, -16);
  EXPECT_EQ(settings.m_lfComment.lfPitchAndFamily, 49);
  EXPECT_EQ(settings.m_lfComment.FaceName(), "Fixedsys");
  EXPECT_EQ(settings.m_clrComment, 0x00FF0000u);
  EXPECT_EQ(settings.m_nCommentShape, 0);
  EXPECT_EQ(settings.m_nMarkDownArrowLong, 12);
  EXPECT_EQ(settings.m_nMarkUpFillColor, 3u);

  // The chart keys keep the member's value instead.
  settings.m_nPoint = 5;
  settings.m_strStudyParams[kParamRSI] = "14,";
  settings.m_drawingTools[kToolTrend].nStyle = 2;
  // Loading chart keys into an object in use leaves old values where keys are missing. First-start
  // values therefore come from a new object, not from loading again; the comment and mark loads
  // above do reset their members.
  settings.LoadChart();
  EXPECT_EQ(settings.m_nPoint, 5);
  EXPECT_EQ(settings.m_strStudyParams[kParamRSI], "14,");
  EXPECT_EQ(settings.m_drawingTools[kToolTrend].nStyle, 2);
}

// Checks how wide stored numbers are narrowed to the font's byte fields, and the longest face name
// that fits.
TEST_F(SectionsTest, CommentFontBytesAndFaceName) {
  const std::string face31(31, 'F');
  WriteFile(
      "[Chart]\n"
      "D LOGFONT.lfItalic=257\n"         // a byte kept in 16 bits: the low byte
      "D LOGFONT.lfCharSet=65672\n"      // 0x10088: 16 bits 0x0088, byte 0x88
      "D LOGFONT.lfHeight=4294967284\n"  // -12
      "S LOGFONT.lfFaceName=" +
      face31 + "\n");
  // 257 is 0x101, whose low byte is 1; 65672 is 65536 + 136, whose low byte is 136, or 0x88. The
  // height keeps all 32 bits, so 4294967296 - 12 reads as -12.
  settings.LoadCommentShape();
  EXPECT_EQ(settings.m_lfComment.lfItalic, 1);
  EXPECT_EQ(settings.m_lfComment.lfCharSet, 0x88);
  EXPECT_EQ(settings.m_lfComment.lfHeight, -12);
  EXPECT_EQ(settings.m_lfComment.FaceName(), face31);
  // The field has 32 characters, so a name of 31 leaves exactly the last one for the terminating
  // zero.
  EXPECT_EQ(settings.m_lfComment.lfFaceName[31], '\0');

  // One character more does not fit the face-name field: the default face.
  WriteFile("[Chart]\nS LOGFONT.lfFaceName=" + std::string(32, 'F') + "\n");
  settings.LoadCommentShape();
  EXPECT_EQ(settings.m_lfComment.FaceName(), "Fixedsys");
  // A name that is too long is refused as a whole and the present one stays; it is not cut to 31
  // characters.
  EXPECT_FALSE(settings.m_lfComment.SetFaceName(std::string(32, 'x')));
  EXPECT_EQ(settings.m_lfComment.FaceName(), "Fixedsys");
}

TEST_F(SectionsTest, HandEditedChartValues) {
  // Values of the wrong type, texts that are no number, a line that cannot
  // be read at all and a cut last line: each takes its default, and the
  // rest of the file still loads.
  const auto result = WriteFile(
      "[Chart]\n"
      "S Point=7\n"                   // a text where a number is kept
      "S PointValue=abc\n"            // no number
      "S FanPara0=\n"                 // empty
      "S FanPara1=  0.45\n"           // leading blanks are fine
      "S ArcsPara0=inf\n"             // not a finite number
      "S ArcsPara1=1e999\n"           // out of range
      "S RetracementPara4=0.75abc\n"  // a number followed by letters
      "D RetracementPara5=2\n"        // a number where a text is kept
      "S RSI Parameters=14,7,0,\n"
      "D SMA Parameters=5\n"        // a number where a text is kept
      "D LOGFONT.lfWeight=heavy\n"  // not readable: the line is dropped
      "S MFI Minder=alert-items\n"
      "[Technical Line]\n"
      "D Trend Color=7\n"
      "D Trend Wid");  // cut short
  // kCorrupt says that something could not be read, not that nothing was loaded: the lines that
  // made sense are in the store and are used below.
  EXPECT_EQ(result, CRegistryStore::LoadResult::kCorrupt);
  // The object is still untouched, so a member kept because its key is unusable shows its
  // first-start value.
  settings.LoadChart();
  settings.LoadCommentShape();
  EXPECT_EQ(settings.m_nPoint, 3);
  // "abc" gives the default 1.0 here, although CRegSettings::ReadDouble reads such a text as 0 and
  // reports it as found. The empty text, "inf" and "1e999" below are turned down in the same way.
  EXPECT_EQ(settings.m_dPointValue, 1.0);
  EXPECT_EQ(settings.m_dFanRatios[0], 0.382);
  EXPECT_EQ(settings.m_dFanRatios[1], 0.45);
  EXPECT_EQ(settings.m_dArcRatios[0], 0.382);
  EXPECT_EQ(settings.m_dArcRatios[1], 0.5);
  // Only the start of the text has to be a number: "0.75abc" is taken as 0.75.
  EXPECT_EQ(settings.m_dRetracementRatios[4], 0.75);
  // The 2 in the file is ignored, because a ratio is kept as a text and a number value under its
  // key counts as missing.
  EXPECT_EQ(settings.m_dRetracementRatios[5], 1.0);
  EXPECT_EQ(settings.m_strStudyParams[kParamRSI], "14,7,0,");
  EXPECT_EQ(settings.m_strStudyParams[kParamSMA], kSma);
  // The line with "heavy" was dropped when the store was read, so the load sees no weight at all
  // and takes its fixed default.
  EXPECT_EQ(settings.m_lfComment.lfWeight, 400);
  EXPECT_EQ(settings.m_strStudyMinders[25], "alert-items");  // MFI is study 25
  EXPECT_EQ(settings.m_drawingTools[kToolTrend].dwColor, 7u);
  // The cut line "D Trend Wid" never becomes a key, so the width stays at 1, while the colour on
  // the line before it is taken.
  EXPECT_EQ(settings.m_drawingTools[kToolTrend].nWidth, 1);
}

TEST_F(SectionsTest, RatiosAreStoredAsPlainDecimalTexts) {
  // "%f" texts, whatever the process locale says about decimal points.
  settings.m_dRetracementRatios[4] = 0.75;
  // Large enough to show that no exponent is used, and .125 is exact in binary, so the value can
  // be compared for equality after reading it back.
  settings.m_dPointValue = 1234567.125;
  settings.m_dFanRatios[2] = -0.5;
  ASSERT_TRUE(settings.SaveChart());
  EXPECT_EQ(Stored(*store, "Chart", "RetracementPara4"), "S 0.750000");
  EXPECT_EQ(Stored(*store, "Chart", "PointValue"), "S 1234567.125000");
  EXPECT_EQ(Stored(*store, "Chart", "FanPara2"), "S -0.500000");
  Run run = NewRun();
  run.settings->LoadChart();
  EXPECT_EQ(run.settings->m_dRetracementRatios[4], 0.75);
  EXPECT_EQ(run.settings->m_dPointValue, 1234567.125);
  EXPECT_EQ(run.settings->m_dFanRatios[2], -0.5);

  // A deleted "Point" gives 3 again at the next start.
  store->DeleteValue("Chart", "Point");
  // Changed in the old object only, so the 8 must not turn up in the new one.
  settings.m_nPoint = 8;
  // A new object is needed here: loading into settings would leave its 8 in place, since a missing
  // chart key keeps what the member holds.
  CAppSettings fresh;
  fresh.SetRegistryStore(store.get());
  fresh.LoadChart();
  EXPECT_EQ(fresh.m_nPoint, 3);
}
}  // namespace CV_TEST_NS
