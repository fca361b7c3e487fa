// Section "Study": default line styles of the studies and chart elements,
// and the start-up check that discards a damaged section.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/log.h"
#include "sections_fixture.h"

namespace CV_TEST_NS {

using sections::Key;
using sections::KeyTable;
using sections::SectionsTest;

// Splits at whitespace. An empty text gives an empty vector, which StudyTable takes as "use the
// common default for every line".
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Numbered entries: stem, colours of lines 1..N, line types ("" all 0),
// widths ("" all 1).
struct Numbered {
  const char* stem;
  // The number of words here sets how many lines the entry has, and so how many numbered keys
  // StudyTable makes for it.
  const char* colors;
  // Either "", "-" or one word per colour: StudyTable indexes the words by line without checking
  // the count.
  const char* styles;
  // Also "" or one word per colour.
  const char* widths;
};

// The stems are literal key names, so a stem renamed in the settings code makes the section check
// fail. Such a rename would orphan the values in existing files.
const Numbered kNumbered[] = {
    {"SMA", "0 24 5 2 26", "", ""},  {"EMA", "0 24 5 2 26", "", ""},
    {"WMA", "0 24 5 2 26", "", ""},  {"VAMA", "0 24 5 2 26", "", ""},
    {"IKH", "24 23 15 4 5", "", ""}, {"CDP", "23 20 5 24 13 26 2 16 17 18", "0 0 0 0 0 5 5 5 5 5", ""},
    {"4ATR", "23 23", "", ""},       {"ARBR", "1 20 0", "", ""},
    {"BOL", "16 16 16", "", ""},     {"CCI", "23 0 0", "", ""},
    {"DMI", "14 12 7", "", ""},      {"FSTO", "23 2 18", "", ""},
    {"HLC", "18 0 0", "", ""},       {"INV", "10 0 0", "", ""},
    {"MAC", "26 9 13", "0 0 6", ""}, {"PPO", "26 9 13", "0 0 6", ""},
    {"ST", "23 5 0", "", ""},        {"TEMA", "2 0 0", "-", "0 0 0"},  // "-": no line type keys
    {"MOM", "16 0 0", "", ""},       {"PAR", "21 0 0", "7 0 0", ""},
    {"PCI", "10 14 0", "", ""},      {"PSY", "13 0 0", "", ""},
    {"RSI", "6 22 0", "", ""},       {"STO", "23 2 18", "", ""},
    {"STO2", "23 2 18", "", ""},     {"TRIX", "2 16 0", "", ""},
    {"WMS", "23 2 0", "0 5 0", ""},  {"OBV", "10 0 0", "", ""},
    {"MOBV", "20 10 16", "", ""},    {"POSC", "21 0 0", "", ""},
    {"ATR", "23 0 0", "", ""},       {"DPO", "6 0 0", "", ""},
    {"MI", "12 0 0", "", ""},        {"MFI", "13 0 0", "", ""},
    {"NVI", "0 0 0", "", ""},        {"PVI", "23 0 0", "", ""},
    {"PVT", "2 0 0", "", ""},        {"PROC", "16 0 0", "", ""},
    {"SD", "9 0 0", "", ""},         {"VHF", "21 0 0", "", ""},
    {"TP", "24 0 0", "", ""},        {"WC", "3 0 0", "", ""},
    {"BIAS", "3 0 0", "", ""},       {"BIAS36", "15 0 0", "", ""},
    {"BIAS612", "1 0 0", "", ""},    {"EMV", "18 0 0", "", ""},
    {"VOL", "11 0 0", "", ""},       {"VRC", "7 0 0", "", ""},
    {"WAD", "23 0 0", "", ""},       {"OSC", "13 0 0", "", ""},
    {"AD", "14 0 0", "", ""},        {"CO", "2 0 0", "", ""},
    {"WSS", "2 23 5", "", ""},       {"CR", "24 0 0", "", ""},
    {"SI", "9 0 0", "", ""},         {"VMACD", "26 5 13", "0 0 6", ""},
    {"VR", "18 0 0", "", ""},        {"PCNT", "16 0 0", "", ""},
    {"BWAO", "7 0 0", "6 0 0", ""},  {"BWAC", "6 0 0", "6 0 0", ""},
    {"ZZ", "23 0 0", "", ""},        {"KC", "9 24 5", "", ""},
    {"BTF", "24 0 0", "", ""},       {"SPD", "26 2 0", "", ""},
    {"VD", "16 0 0", "", ""},        {"GMMA", "2 23 0", "", ""},
    {"DON", "15 1 3", "", ""},       {"ENV", "23 2 0", "", ""},
};

// Single-line entries: stem, colour, line type, width.
struct Single {
  const char* stem;
  // Stored under unnumbered keys, such as "IMI Color", "IMI Style" and "IMI Width".
  int color, style, width;
};

const Single kSingle[] = {
    {"IMI", 0, 0, 0},
    {"UOS", 2, 0, 1},
    {"RI", 2, 0, 1},
    {"TSI", 23, 0, 1},
    {"TSI2", 2, 0, 1},
    {"CMO", 2, 0, 1},
    {"VIDYA", 23, 0, 1},
    {"DMA", 23, 0, 1},
    {"AMA", 2, 0, 1},
    {"SR High", 2, 0, 1},
    {"SR Low", 2, 0, 1},
    {"SMI", 5, 0, 1},
    {"HMA", 2, 0, 0},
    {"BBW", 12, 0, 0},
    {"HPI", 2, 0, 1},
    {"FI", 2, 0, 1},
    {"BOLB", 16, 0, 1},
    {"WAP", 3, 0, 1},
    {"MACD Histogram", 3, 6, 1},
    {"CPK", 2, 0, 1},
    {"Aroon Up", 2, 0, 1},
    {"Aroon Down", 23, 0, 1},
    {"Jax", 24, 0, 3},
    {"Jax J", 4, 0, 3},
    {"Jax A", 17, 0, 2},
    {"Jax X", 5, 0, 2},
    {"Adr Upper", 23, 0, 1},
    {"Adr Lower", 2, 0, 1},
};

// Every value of the section with its first-start value.
KeyTable StudyTable() {
  KeyTable t;
  // Each value of this section is a DWORD. The cast gives the unsigned decimal that Stored()
  // prints, so a -1 would be listed as 4294967295.
  auto add = [&](const std::string& name, long v) {
    t.push_back({name, 'D', std::to_string(static_cast<uint32_t>(v))});
  };
  for (const Numbered& e : kNumbered) {
    const auto colors = Words(e.colors);
    const auto styles = Words(e.styles);
    const auto widths = Words(e.widths);
    // Array indexes start at 0 and key numbers at 1. For CDP, i = 5 gives "CDP Color6" = 26, "CDP
    // Style6" = 5 and, as its widths are empty, "CDP Width6" = 1.
    for (size_t i = 0; i < colors.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      add(std::string(e.stem) + " Color" + n, std::stol(colors[i]));
      // For TEMA this leaves out Style1 to Style3, while its colours and its widths of 0 are still
      // listed. "-" must not reach std::stol, which throws on it.
      if (std::string(e.styles) != "-")
        add(std::string(e.stem) + " Style" + n, styles.empty() ? 0 : std::stol(styles[i]));
      add(std::string(e.stem) + " Width" + n, widths.empty() ? 1 : std::stol(widths[i]));
    }
  }
  for (const Single& e : kSingle) {
    add(std::string(e.stem) + " Color", e.color);
    add(std::string(e.stem) + " Style", e.style);
    add(std::string(e.stem) + " Width", e.width);
  }
  // The three arrays run in parallel, in the order of the member's lines: index 6 is S3, which
  // StudyMembersNameTheirEntries reads as width[6]. Here the line name ends the key, as in "PP
  // Width S3", where other studies have a number.
  const char* pp[] = {"R2", "R1", "PP", "S1", "S2", "R3", "S3"};
  const int ppColors[] = {23, 23, 5, 2, 2, 23, 2};
  const int ppWidths[] = {2, 1, 1, 1, 2, 3, 3};
  for (int i = 0; i < 7; ++i) {
    add(std::string("PP Color ") + pp[i], ppColors[i]);
    add(std::string("PP Width ") + pp[i], ppWidths[i]);
    add(std::string("PP Style ") + pp[i], 0);
  }
  // Same scheme as PP: index 3 of the member is "Previous Close".
  const char* ohlp[] = {"Open", "High", "Low", "Previous Close"};
  const int ohlpColors[] = {0, 23, 5, 2};
  for (int i = 0; i < 4; ++i) {
    add(std::string("OHLP Color ") + ohlp[i], ohlpColors[i]);
    add(std::string("OHLP Width ") + ohlp[i], 1);
    add(std::string("OHLP Style ") + ohlp[i], 0);
  }
  // The bar flags live in m_dwMACBarFlags, outside the style array, but are stored in the same
  // section.
  add("MAC Flags1", 0);
  add("MAC Flags2", 0);
  add("MAC Flags3", 8);
  // These have two numbered colours but a single line type and width, whose keys carry no number.
  for (const char* el : {"Volume", "Turnover", "Interval Turnover", "Open Interest", "Interval Open Interest"}) {
    add(std::string(el) + " Color1", 23);
    add(std::string(el) + " Color2", 2);
    add(std::string(el) + " Style", 6);
    add(std::string(el) + " Width", 1);
  }
  // Differs from the group above: line type and width are numbered as well, and a third colour has
  // a key of its own, "Interval Volume Down Color".
  add("Interval Volume Color1", 23);
  add("Interval Volume Color2", 5);
  add("Interval Volume Down Color", 2);
  add("Interval Volume Style1", 6);
  add("Interval Volume Style2", 0);
  add("Interval Volume Width1", 1);
  add("Interval Volume Width2", 1);
  return t;
}

// Loads a file's study styles as a start does.
void Start(CAppSettings& s) {
  // The check has to come before the load. In the other order the members would already hold the
  // damaged section's values when it is discarded. A store must be attached beforehand.
  s.CleanStudyKey();
  s.LoadStudyStyles();
}

TEST_F(SectionsTest, StudySectionStoresEveryValueWithItsDefault) {
  const KeyTable table = StudyTable();
  // Saves the constructor's values, so a changed default shows up here as a mismatch with
  // StudyTable().
  EXPECT_TRUE(settings.SaveStudyStyles()) << settings.m_strSaveStatus;
  ExpectSectionHoldsDefaults(*store, "Study", table);

  // A new start keeps the saved section (its first SMA colour is 0) and
  // reads every value back.
  Run run = NewRun();
  Start(*run.settings);
  // Shows that CleanStudyKey left the section in place, which the comparison below could not tell:
  // a discarded section would give the same defaults.
  EXPECT_TRUE(run.store->HasValue("Study", "SMA Color1"));
  // An empty target store makes the check cover what the save writes, not what the file already
  // held.
  CRegistryStore out(home.Path() / "out.reg");
  run.settings->SetRegistryStore(&out);
  EXPECT_TRUE(run.settings->SaveStudyStyles());
  ExpectSectionHoldsDefaults(out, "Study", table);

  // Distinct values come back under their own names. The first SMA colour
  // stays a palette index so the start-up check keeps the section.
  ExpectDistinctValuesRoundTrip(
      "Study", table, [](CAppSettings& s) { s.LoadStudyStyles(); },
      [](CAppSettings& s) { return s.SaveStudyStyles(); });
}

TEST_F(SectionsTest, StudyMembersNameTheirEntries) {
  // Nothing has been loaded yet, so these are the constructor's defaults. The checks tie enum
  // names and array indexes to table rows: color[4] of SMA is "SMA Color5", and style[6] of CDP is
  // "CDP Style7".
  const CAppSettings& d = settings;
  EXPECT_EQ(d.m_studyStyles[kStyleSMA].color[4], 26);
  EXPECT_EQ(d.m_studyStyles[kStyleCDP].style[6], 5);
  EXPECT_EQ(d.m_studyStyles[kStylePP].width[6], 3);    // S3
  EXPECT_EQ(d.m_studyStyles[kStyleOHLP].color[3], 2);  // Previous Close
  // The down colour sits in the same color array as the numbered ones, at an index with its own
  // name.
  EXPECT_EQ(d.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor], 2);
  EXPECT_EQ(d.m_studyStyles[kStyleJaxA].width[0], 2);
  EXPECT_EQ(d.m_dwMACBarFlags[2], 8u);
  EXPECT_EQ(StudyStyleLineCount(kStyleCDP), 10);
  EXPECT_EQ(StudyStyleLineCount(kStylePP), 7);
  EXPECT_EQ(StudyStyleLineCount(kStyleMACDHistogram), 1);
  EXPECT_EQ(std::string(StudyStyleStem(kStyleSRHigh)), "SR High");
  EXPECT_EQ(std::string(StudyStyleStem(kStyleIntervalOpenInterest)), "Interval Open Interest");

  // Written from the members, read back into the same members.
  settings.m_studyStyles[kStyleBIAS].color[0] = 4;
  settings.m_studyStyles[kStyleBIAS36].color[0] = 5;
  settings.m_studyStyles[kStyleBIAS612].color[0] = 6;
  // Index 1 is stored under "BIAS612 Style2", as checked below.
  settings.m_studyStyles[kStyleBIAS612].style[1] = 2;
  settings.m_studyStyles[kStylePP].width[6] = 4;
  settings.m_studyStyles[kStyleIntervalOpenInterest].width[0] = 3;
  settings.m_dwMACBarFlags = {1, 2, 4};
  ASSERT_TRUE(settings.SaveStudyStyles());
  // Checks the stored names directly. Reading back alone would also succeed if the save and the
  // load shared the same wrong name.
  EXPECT_EQ(Stored(*store, "Study", "PP Width S3"), "D 4");
  EXPECT_EQ(Stored(*store, "Study", "Interval Open Interest Width"), "D 3");
  EXPECT_EQ(Stored(*store, "Study", "BIAS612 Style2"), "D 2");
  Run run = NewRun();
  // The section survives the start-up check because the save wrote SMA Color1 with its default of
  // 0.
  Start(*run.settings);
  const CAppSettings& r = *run.settings;
  EXPECT_EQ(r.m_studyStyles[kStyleBIAS].color[0], 4);
  EXPECT_EQ(r.m_studyStyles[kStyleBIAS36].color[0], 5);
  EXPECT_EQ(r.m_studyStyles[kStyleBIAS612].color[0], 6);
  EXPECT_EQ(r.m_studyStyles[kStyleBIAS612].style[1], 2);
  EXPECT_EQ(r.m_studyStyles[kStylePP].width[6], 4);
  EXPECT_EQ(r.m_studyStyles[kStyleIntervalOpenInterest].width[0], 3);
  EXPECT_EQ(r.m_dwMACBarFlags, (std::array<uint32_t, 3>{1, 2, 4}));
}

TEST_F(SectionsTest, StudySectionWithABadFirstColourIsDiscardedAlone) {
  // SMA Color1 decides for the whole section: 0 and 49 keep it, while 50, 4294967295, a missing
  // value, a text or an unreadable line discard it.
  struct Case {
    const char* sentinel;  // the "SMA Color1" line, or none
    bool kept;
  } cases[] = {
      {"D SMA Color1=49\n", true},
      {"D SMA Color1=0\n", true},
      {"D SMA Color1=50\n", false},
      {"D SMA Color1=4294967295\n", false},  // -1
      {"", false},                           // missing
      {"S SMA Color1=3\n", false},           // a text: not a colour
      {"D SMA Color1=three\n", false},       // unreadable line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentinel);
    // The values after the sentinel differ from their defaults (RSI Color2 is 7 instead of 22, CDP
    // Style7 is 0 instead of 5), so the members reveal whether the section was kept. The other
    // sections are there to show that they survive.
    WriteFile(std::string("[General]\nD Port=3\n[Study]\n") + c.sentinel +
              "D RSI Color2=7\n"
              "D CDP Style7=0\n"
              "[Study\\Extra]\nD X=1\n"
              "[Custom Chart]\nD X Margin=9\n"
              "[Chart]\nS RSI Parameters=14,\n");
    std::vector<std::string> log;
    // The hook holds a reference to `log`, which lives for one pass of the loop, so it has to be
    // removed before the pass ends.
    SetLogHook([&](const std::string& line) { log.push_back(line); });
    CAppSettings s;
    s.SetRegistryStore(store.get());
    Start(s);
    s.LoadCustomChart();
    s.LoadChart();
    s.LoadGeneral();
    SetLogHook({});
    EXPECT_EQ(s.m_studyStyles[kStyleRSI].color[1], c.kept ? 7 : 22);
    EXPECT_EQ(s.m_studyStyles[kStyleCDP].style[6], c.kept ? 0 : 5);
    EXPECT_EQ(store->HasValue("Study", "RSI Color2"), c.kept);
    // A discard takes the nested section along with "Study" itself.
    EXPECT_EQ(store->HasSection("Study\\Extra"), c.kept);
    // Nothing else goes with it.
    EXPECT_EQ(s.m_nXMargin, 9);
    EXPECT_EQ(s.m_strStudyParams[kParamRSI], "14,");
    EXPECT_EQ(s.m_nPort, 3);
    // The discard is kept on disk (the other sections with it).
    CRegistryStore onDisk(file);
    onDisk.Load();
    EXPECT_EQ(onDisk.HasValue("Study", "RSI Color2"), c.kept);
    EXPECT_EQ(onDisk.GetDword("Custom Chart", "X Margin"), 9u);
    EXPECT_EQ(onDisk.GetString("Chart", "RSI Parameters"), "14,");
    EXPECT_EQ(onDisk.GetDword("General", "Port"), 3u);
    bool logged = false;
    // Looks for part of the message, so the rest of its wording may change. A kept section must
    // not log it.
    for (const std::string& l : log) logged |= l.find("Study line styles") != std::string::npos;
    EXPECT_EQ(logged, !c.kept);
  }
}

TEST_F(SectionsTest, FirstStartWritesNothingForTheStudySection) {
  // No file was written or loaded, so the store is empty. A missing SMA Color1 leads to no write
  // here, unlike the case above where the section exists without it.
  Start(settings);
  EXPECT_FALSE(std::filesystem::exists(file));
  // With nothing to read, the load leaves the defaults standing, including CDP's tenth line type
  // of 5.
  EXPECT_EQ(settings.m_studyStyles[kStyleSMA].color[1], 24);
  EXPECT_EQ(settings.m_studyStyles[kStyleCDP].style[9], 5);
}

TEST_F(SectionsTest, PartialStudySection) {
  // Values present load; missing ones keep their defaults, except CDP's
  // line types, which fall back to their fixed defaults.
  WriteFile(
      "[Study]\n"
      "D SMA Color1=3\n"
      "D DMI Width2=4\n"
      "D CDP Style1=2\n"
      "D TEMA Style1=3\n"  // not kept for TEMA: ignored
      "D Jax J Color=9\n"
      "D OHLP Style Low=2\n"
      "D Interval Volume Down Color=12\n"
      "D MAC Flags2=1\n");
  CAppSettings s;
  s.SetRegistryStore(store.get());
  // Seeds members with values that are neither in the file nor the default. After the load they
  // show which rule applied: CDP goes from 4 to 0 and from 1 to 5, while WMS keeps its 3 although
  // its default is 5.
  s.m_studyStyles[kStyleCDP].style[2] = 4;
  s.m_studyStyles[kStyleCDP].style[6] = 1;
  s.m_studyStyles[kStyleWMS].style[1] = 3;
  Start(s);
  // This valid first colour is also what lets the section pass the start-up check.
  EXPECT_EQ(s.m_studyStyles[kStyleSMA].color[0], 3);
  EXPECT_EQ(s.m_studyStyles[kStyleSMA].color[1], 24);
  EXPECT_EQ(s.m_studyStyles[kStyleDMI].width[1], 4);
  EXPECT_EQ(s.m_studyStyles[kStyleCDP].style[0], 2);
  EXPECT_EQ(s.m_studyStyles[kStyleCDP].style[2], 0);  // missing third: 0
  EXPECT_EQ(s.m_studyStyles[kStyleCDP].style[6], 5);  // missing seventh: hidden
  EXPECT_EQ(s.m_studyStyles[kStyleWMS].style[1], 3);  // others keep the member's value
  // The file's "TEMA Style1" of 3 is not read, so the member stays at 0.
  EXPECT_EQ(s.m_studyStyles[kStyleTEMA].style[0], 0);
  EXPECT_EQ(s.m_studyStyles[kStyleJaxJ].color[0], 9);
  EXPECT_EQ(s.m_studyStyles[kStyleOHLP].style[2], 2);
  EXPECT_EQ(s.m_studyStyles[kStyleIntervalVolume].color[kIntervalVolumeDownColor], 12);
  // The middle flag comes from the file; the outer two, 0 and 8, are defaults.
  EXPECT_EQ(s.m_dwMACBarFlags, (std::array<uint32_t, 3>{0, 1, 8}));

  // TEMA's line types are neither written nor restored.
  s.m_studyStyles[kStyleTEMA].style = {3, 3, 3};
  ASSERT_TRUE(s.SaveStudyStyles());
  Run run = NewRun();
  Start(*run.settings);
  EXPECT_EQ(run.settings->m_studyStyles[kStyleTEMA].style[0], 0);
}

TEST_F(SectionsTest, StudyValuesAreTakenAsRead) {
  // Out-of-palette colours and unknown line types are the painters' to map;
  // a value of the wrong type keeps the default.
  WriteFile(
      "[Study]\n"
      "D SMA Color1=1\n"
      "D RSI Color1=40\n"
      "D RSI Style1=12\n"
      "D RSI Width1=4294967295\n"
      "S MOM Color1=16\n");
  // SMA Color1 is 1 in the file so that the section is kept. The range check covers that one value
  // and does not look at the RSI entries.
  Start(settings);
  EXPECT_EQ(settings.m_studyStyles[kStyleRSI].color[0], 40);
  EXPECT_EQ(settings.m_studyStyles[kStyleRSI].style[0], 12);
  // The stored DWORD is unsigned, but the member is signed, so 4294967295 reads as -1 and is not
  // corrected.
  EXPECT_EQ(settings.m_studyStyles[kStyleRSI].width[0], -1);
  EXPECT_EQ(settings.m_studyStyles[kStyleMOM].color[0], 16);
}
}  // namespace CV_TEST_NS
