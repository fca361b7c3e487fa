// The study type tables: short names, insert names, line names and counts,
// default horizontal lines, alert slots and the per-type default styles.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "settings/app_settings.h"
#include "studies/framework/study_types.h"
#include "support/settings_home.h"

namespace CV_TEST_NS {

// Pins the lookup tables that turn a study type, command or slot number into names, line counts,
// horizontal lines, alert keys and default styles. The tables depend on each other: a type and its
// BIAS kind give an alert slot, the slot gives a settings key, and that key must be the one the
// settings object writes. Default styles go both ways, from a settings entry into a study's lines
// and back, with stored values checked when they are read. Tests of copying start from marker
// values, so an untouched field can be told from a copied one.
TEST(StudyShortName, NamedIndexesAndGaps) {
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {0, "SMA"},  {19, "OBC"}, {34, "BIAS"}, {36, "BIAS612"}, {48, "PCNT"}, {75, "TSI2"}, {79, "SMI"},
      {85, "CPK"}, {80, ""},    {84, ""},     {86, ""},        {-1, ""},     {1000, ""},
  };
  // Gaps inside the table, such as 80 and 84, give the same empty name as indexes beyond its ends.
  for (const auto& c : cases) EXPECT_EQ(GetStudyShortName(c.index), c.name) << c.index;
}

TEST(InsertStudyName, ListedCommandsAndUnlisted) {
  const struct {
    int command;
    const char* name;
  } named[] = {{10830, "SMA"}, {10836, "S2TO"}, {10866, "3-6BIAS"}, {10898, "%BB"}, {10911, "TSI2"}, {10927, "WMS"}};
  for (const auto& c : named) {
    // Starts with other text so that the name must replace it and not be added to it.
    std::string s = "old";
    EXPECT_EQ(GetInsertStudyName(s, c.command), 1) << c.command;
    EXPECT_EQ(s, c.name);
  }
  // The first three numbers lie among the listed commands but have no insert name; the last two
  // lie just outside them. In each case the caller's text must survive.
  for (int command : {10910, 10879, 10884, 10829, 10928}) {
    std::string s = "kept";
    EXPECT_EQ(GetInsertStudyName(s, command), 0) << command;
    EXPECT_EQ(s, "kept") << command;
  }
}

TEST(StudyLineNames, BaseNameCutsAtFirstParenthesis) {
  EXPECT_EQ(StudyBaseName("SMA(5,10)"), "SMA");
  // A parenthesis in first place is not a cut, since that would leave an empty name.
  EXPECT_EQ(StudyBaseName("(odd)name"), "(odd)name");
  EXPECT_EQ(StudyBaseName("CCI"), "CCI");
}

TEST(StudyLineNames, ByType) {
  const struct {
    int type;
    std::vector<std::string> names;
  } cases[] = {
      {501, {"X(5)", "X(10)", "X(20)", "X(0)", "X(0)"}},
      {572, {"X(5)", "X(10)", "X(20)", "X(0)", "X(0)"}},
      {504, {"X", "MA"}},
      {505, {"SStK", "SStD", "SStJ"}},
      {506, {"FStK", "FStD", "FStJ"}},
      {556, {"S2StK", "S2StD", "S2StJ"}},
      {507, {"DIF", "DEA", "X"}},
      {512, {"X(Middle)", "X(Upper)", "X(Lower)"}},
      {516, {"X(5)", "X(10)"}},
      {521, {"X(1)", "X(5)", "X(10)"}},
      {558, {"X--1", "X--2", "X--3"}},
      {568, {"X(%BB)"}},
      {575, {"R2", "R1", "PP", "S1", "S2", "R3", "S3"}},
      {586, {"Open", "High", "Low", "P.Close"}},
      {590, {"X", "SIG", "DIF"}},
      {523, {"X"}},
  };
  // Types that print periods take them by position, unused ones included, so the last two moving
  // averages read X(0). Type 521 puts a fixed 1 in front and uses the first two.
  const StudyPeriods periods{5, 10, 20, 0, 0};
  for (const auto& c : cases) {
    // An old name is left in the list to show that the builder clears it first.
    std::vector<std::string> names{"stale"};
    EXPECT_TRUE(BuildStudyLineNames(c.type, "X", periods, names));
    EXPECT_EQ(names, c.names) << c.type;
  }
}

TEST(StudyLineNames, SimpleMovingAverageFromItsTitle) {
  std::vector<std::string> names;
  // The numbers in the title are dropped with the parenthesis; those in the new names come from
  // the period array.
  ASSERT_TRUE(BuildStudyLineNames(501, StudyBaseName("SMA(5,10,20)"), {5, 10, 20, 0, 0}, names));
  EXPECT_EQ(names, (std::vector<std::string>{"SMA(5)", "SMA(10)", "SMA(20)", "SMA(0)", "SMA(0)"}));
}

TEST(StudyLineNames, UserFormulaKeepsItsOwnNames) {
  std::vector<std::string> names{"A", "B"};
  // False means the type has no names in the table, and the list passed in is left alone.
  EXPECT_FALSE(BuildStudyLineNames(kStudyTypeUserFormula, "F", {}, names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
}

TEST(StudyLineNames, GuppyGroupsShareTwoNames) {
  std::vector<std::string> names;
  BuildStudyLineNames(kStudyTypeGMMA, "GMMA", {}, names);
  for (int n = 0; n < 6; ++n) EXPECT_EQ(GetLineName(kStudyTypeGMMA, names, n), "Short-Term") << n;
  for (int n = 6; n < 12; ++n) EXPECT_EQ(GetLineName(kStudyTypeGMMA, names, n), "Long-Term") << n;
  EXPECT_EQ(GetLineName(kStudyTypeGMMA, names, 9), "Long-Term");
  EXPECT_EQ(GetLineName(kStudyTypeGMMA, names, 12), "");
  EXPECT_EQ(GetLineName(kStudyTypeGMMA, names, -1), "");
}

TEST(StudyLineNames, OtherTypesNameEachLineAndNothingPastTheEnd) {
  const std::vector<std::string> names{"AR", "BR"};
  EXPECT_EQ(GetLineName(514, names, 0), "AR");
  EXPECT_EQ(GetLineName(514, names, 1), "BR");
  // Unlike the grouped type, a line past the end has no name to share and gets an empty one.
  EXPECT_EQ(GetLineName(514, names, 2), "");
  EXPECT_EQ(GetLineName(514, names, 7), "");
}

TEST(StudyLineCount, ByType) {
  // The last two keys, 601 and 0, show that a type without a count of its own has one line.
  const std::map<int, int> counts = {
      {541, 10}, {575, 7}, {501, 5}, {560, 5}, {586, 4}, {595, 4}, {507, 3}, {583, 3}, {590, 3}, {504, 2},
      {547, 2},  {565, 2}, {596, 2}, {548, 1}, {564, 1}, {523, 1}, {535, 1}, {601, 1}, {0, 1},
  };
  for (const auto& [type, count] : counts) EXPECT_EQ(GetStudyLineCount(type), count) << type;
}

TEST(StudyHorizonLine, DefaultLinesByType) {
  for (int type : {507, 522, 537, 545, 552, 557, 571, 590, 593}) {
    // Starts at -1 because the expected value is 0.0, which an untouched zero would also match.
    double v = -1;
    ASSERT_TRUE(GetStudyDefaultHorizonLine(type, &v)) << type;
    EXPECT_EQ(v, 0.0) << type;
  }
  double v = -1;
  ASSERT_TRUE(GetStudyDefaultHorizonLine(574, &v));
  EXPECT_EQ(v, 50.0);
  for (int type : {501, 504, 535, 575, 601}) EXPECT_FALSE(GetStudyDefaultHorizonLine(type, &v)) << type;
}

TEST(StudyHorizonLine, SetSingleReplacesTheArray) {
  std::vector<CHorizonLine> lines(3);
  // The old first line gets colour 5 so that the check for 23 below proves the style was reset and
  // not carried over.
  lines[0].color = 5;
  SetSingleHorizonLine(lines, 70.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, 70.0);
  EXPECT_EQ(lines[0].color, 23);
  EXPECT_EQ(lines[0].width, 1);
  EXPECT_EQ(lines[0].penStyle, 0);
}

// ---- alert slots ----

std::vector<std::pair<int, int>> EveryStudy() {
  std::vector<std::pair<int, int>> all;  // type, BIAS kind
  // The user formula type lies outside this range and is added after the loop. BIAS appears three
  // times because each kind has its own alert slot.
  for (int t = kStudyTypeFirst; t <= kStudyTypeLast; ++t) {
    if (t == kStudyTypeBIAS)
      for (int k = 0; k < 3; ++k) all.emplace_back(t, k);
    else
      all.emplace_back(t, 0);
  }
  all.emplace_back(kStudyTypeUserFormula, 0);
  return all;
}

TEST(StudyAlertSlot, EveryTypeHasItsOwnSlotAndKey) {
  // Keeps the owner of each slot, so a clash can name the type that had it first.
  std::map<int, std::pair<int, int>> bySlot;
  std::set<std::string> keys;
  for (const auto& [type, kind] : EveryStudy()) {
    const int slot = GetStudyAlertSlot(type, kind);
    ASSERT_GE(slot, 0) << type << "/" << kind;
    ASSERT_LT(slot, kStudyAlertSlotCount) << type << "/" << kind;
    // Emplace does not overwrite: on a repeat, fresh is false and the iterator points to the
    // earlier owner.
    const auto [it, fresh] = bySlot.emplace(slot, std::make_pair(type, kind));
    EXPECT_TRUE(fresh) << type << "/" << kind << " shares slot " << slot << " with " << it->second.first;
    const std::string key = GetStudyAlertKey(slot);
    // A key that is no longer than the ending would mean the slot has no short name.
    EXPECT_GT(key.size(), std::string(" Minder").size()) << type;
    EXPECT_EQ(key.substr(key.size() - 7), " Minder") << key;
    EXPECT_TRUE(keys.insert(key).second) << "key " << key << " used twice";
  }
  // The slots are distinct and in range, so an equal count means that no slot is left without a
  // type.
  EXPECT_EQ(bySlot.size(), static_cast<size_t>(kStudyAlertSlotCount));
}

TEST(StudyAlertSlot, StoredSlotsKeepTheirKeys) {
  // Every slot an older settings file holds keeps its stored short name.
  for (int slot = 0; slot < kStudyStoredAlertSlots; ++slot)
    EXPECT_EQ(GetStudyAlertKey(slot), GetStudyShortName(slot) + " Minder") << slot;
  // The distance between type and slot changes along the table. Up to 535 the slot is the type
  // minus 501. BIAS takes 34 to 36, so 536 lands on 37, which is the type minus 499. Types 547 to
  // 552 have no stored slot, so 553 follows 546 directly, at 48.
  const struct {
    int type, kind, slot;
    const char* key;
  } cases[] = {
      {501, 0, 0, "SMA Minder"},     {534, 0, 33, "WC Minder"},      {535, 0, 34, "BIAS Minder"},
      {535, 1, 35, "BIAS36 Minder"}, {535, 2, 36, "BIAS612 Minder"}, {536, 0, 37, "EMV Minder"},
      {546, 0, 47, "VR Minder"},     {553, 0, 48, "PCNT Minder"},    {558, 0, 53, "WSS Minder"},
      {579, 0, 74, "DMA Minder"},    {581, 0, 75, "TSI2 Minder"},    {582, 0, 76, "CMO Minder"},
      {585, 0, 77, "ATR4 Minder"},   {586, 0, 78, "OHLP Minder"},    {587, 0, 79, "SMI Minder"},
      {593, 0, 85, "CPK Minder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetStudyAlertSlot(c.type, c.kind), c.slot) << c.type;
    EXPECT_EQ(GetStudyAlertKey(c.slot), c.key) << c.type;
  }
}

TEST(StudyAlertSlot, StoredSlotsAreTheKeysTheSettingsObjectWrites) {
  // Each slot's text contains its own number, so two entries written under each other's keys would
  // be caught.
  testsupport::SettingsHome home;
  for (int slot = 0; slot < kStudyStoredAlertSlots; ++slot)
    home.settings.m_strStudyMinders[slot] = "0," + std::to_string(slot) + ",1,2,0.000000,0.000000,#";
  ASSERT_TRUE(home.settings.SaveChart());
  for (int slot = 0; slot < kStudyStoredAlertSlots; ++slot) {
    // The key comes from the type table while the entry was written by the settings object, so the
    // two lists of names must agree or stored alerts would not be found again.
    const auto text = home.store->GetString("Chart", GetStudyAlertKey(slot));
    // Must stop the test here, because the next check reads through the optional.
    ASSERT_TRUE(text.has_value()) << GetStudyAlertKey(slot);
    EXPECT_EQ(*text, home.settings.m_strStudyMinders[slot]) << slot;
  }
}

TEST(StudyAlertSlot, SharedKeysStayWithTheTypeWhoseSheetNamesThem) {
  // Envelopes/OHLP, V3GoI/SMI, Super Reversal Band/TSI2: the second of each
  // pair keeps the stored key; the first moves to a slot of its own.
  const struct {
    int moved, keeper;
    const char* kept;
  } pairs[] = {{583, 586, "OHLP Minder"}, {584, 587, "SMI Minder"}, {580, 581, "TSI2 Minder"}};
  for (const auto& p : pairs) {
    EXPECT_EQ(GetStudyAlertKey(GetStudyAlertSlot(p.keeper)), p.kept);
    const int moved = GetStudyAlertSlot(p.moved);
    // Slots from this number on have no entry in older files, so a moved type cannot take over a
    // stored one.
    EXPECT_GE(moved, kStudyStoredAlertSlots) << p.moved;
    EXPECT_NE(GetStudyAlertKey(moved), p.kept);
  }
  // V3GoI's sheet used the Williams %R slot too; it no longer does.
  EXPECT_NE(GetStudyAlertSlot(584), GetStudyAlertSlot(513));
  // The volume types used to land on PCNT..WSS.
  for (int t = 547; t <= 552; ++t) EXPECT_NE(GetStudyAlertSlot(t), GetStudyAlertSlot(t + 6)) << t;
}

TEST(StudyAlertSlot, OutOfRange) {
  // BIAS has kinds 0 to 2; a kind on either side gives no slot rather than the nearest one.
  EXPECT_EQ(GetStudyAlertSlot(535, 3), -1);
  EXPECT_EQ(GetStudyAlertSlot(535, -1), -1);
  EXPECT_EQ(GetStudyAlertSlot(500), -1);
  EXPECT_EQ(GetStudyAlertSlot(597), -1);
  EXPECT_EQ(GetStudyAlertKey(-1), "");
  // The count itself is one past the last slot.
  EXPECT_EQ(GetStudyAlertKey(kStudyAlertSlotCount), "");
}

// ---- default styles ----

// Styles no settings entry holds, so a copied value stands out from the
// study's own.
StudyLineStyles Marked() {
  StudyLineStyles s;
  for (int i = 0; i < kStudyMaxLines; ++i) s[i] = {100 + i, static_cast<int16_t>(50 + i), 40 + i, 300 + i, 0xF0u + i};
  return s;
}

TEST(StudyDefaultStyles, CopiesTheEntryAndLeavesSecondColourAndFlags) {
  CAppSettings settings;
  StudyLineStyles styles = Marked();
  std::vector<CHorizonLine> lines;
  int count = 0;
  GetStudyDefaultStyles(settings, 507, styles, lines, count);  // MACD
  EXPECT_EQ(count, 3);
  // The expected values are read from the settings object, so the test does not depend on what the
  // built-in defaults are.
  const StudyStyleSet& mac = settings.m_studyStyles[kStyleMAC];
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(styles[i].color, mac.color[i]) << i;
    EXPECT_EQ(styles[i].width, mac.width[i]) << i;
    EXPECT_EQ(styles[i].lineType, mac.style[i]) << i;
    EXPECT_EQ(styles[i].color2, 300 + i);
    EXPECT_EQ(styles[i].barFlags, 0xF0u + i);
  }
  EXPECT_EQ(styles[3].color, 103);  // past the entry's lines
  // The list was empty; the single line at zero is the type's default horizontal line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value, 0.0);
}

TEST(StudyDefaultStyles, OutOfRangeSettingsLeaveTheStudysOwnValues) {
  CAppSettings settings;
  StudyStyleSet& rsi = settings.m_studyStyles[kStyleRSI];
  // Stored colour, width, line type; then what the study ends with (its
  // own values are 100, 50 and 40 before).
  const struct {
    int32_t color, width, style;
    int32_t wantColor, wantWidth, wantStyle;
  } cases[] = {
      {0, 0, 0, 0, 0, 0},      {27, 100, 8, 27, 100, 8}, {28, 1, 0, 100, 1, 0},
      {-1, 1, 0, 100, 1, 0},   {2, 101, 0, 2, 50, 0},    {2, -1, 0, 2, 50, 0},
      {2, 70000, 0, 2, 50, 0}, {2, 1, 9, 2, 1, 40},      {2, 1, -1, 2, 1, 40},
  };
  // Each field is judged alone. Colours 0 to 27, widths 0 to 100 and line types 0 to 8 are taken.
  // Stored as 2, 101, 0, the study ends with colour 2 and type 0 but keeps its own width of 50.
  for (const auto& c : cases) {
    rsi.color[0] = c.color;
    rsi.width[0] = c.width;
    rsi.style[0] = c.style;
    StudyLineStyles styles = Marked();
    std::vector<CHorizonLine> lines;
    int count = 0;
    GetStudyDefaultStyles(settings, 504, styles, lines, count);
    EXPECT_EQ(styles[0].color, c.wantColor) << c.color;
    EXPECT_EQ(styles[0].width, c.wantWidth) << c.width;
    EXPECT_EQ(styles[0].lineType, c.wantStyle) << c.style;
  }
}

TEST(StudyDefaultStyles, UnknownTypeOnlyGetsOneLine) {
  CAppSettings settings;
  StudyLineStyles styles = Marked();
  std::vector<CHorizonLine> lines(2);
  // Starts at 9 to show that the count is written even when no style entry exists. The two
  // horizontal lines must stay, as there is no default to replace them.
  int count = 9;
  GetStudyDefaultStyles(settings, kStudyTypeUserFormula, styles, lines, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(styles[0].color, 100);
  EXPECT_EQ(lines.size(), 2u);
}

TEST(StudyDefaultStyles, BiasVariantsPickTheirEntries) {
  CAppSettings settings;
  const struct {
    int variant;
    StudyStyleId id;
  } cases[] = {{0, kStyleBIAS}, {1, kStyleBIAS36}, {2, kStyleBIAS612}};
  // The entries get colours 10, 11 and 12 before any is read, so a wrong pick shows up as a wrong
  // number.
  for (const auto& c : cases) settings.m_studyStyles[c.id].color[0] = 10 + c.variant;
  for (const auto& c : cases) {
    StudyLineStyles styles = Marked();
    std::vector<CHorizonLine> lines;
    int count = 0;
    GetStudyDefaultStyles(settings, kStudyTypeBIAS, styles, lines, count, c.variant);
    EXPECT_EQ(styles[0].color, 10 + c.variant);
    EXPECT_EQ(count, 1);
  }
  StudyLineStyles styles = Marked();
  std::vector<CHorizonLine> lines;
  int count = 0;
  // There is no fourth variant, so nothing is copied and the markers stay.
  GetStudyDefaultStyles(settings, kStudyTypeBIAS, styles, lines, count, 3);
  EXPECT_EQ(styles[0].color, 100);
  EXPECT_EQ(styles[0].width, 50);

  // Storing one variant leaves the other two alone.
  styles = Marked();
  StoreStudyDefaultStyles(settings, kStudyTypeBIAS, styles, 1);
  // Storing takes colour 100 as it is; the range is applied only when the entry is read.
  EXPECT_EQ(settings.m_studyStyles[kStyleBIAS36].color[0], 100);
  EXPECT_EQ(settings.m_studyStyles[kStyleBIAS].color[0], 10);
  EXPECT_EQ(settings.m_studyStyles[kStyleBIAS612].color[0], 12);
}

TEST(StudyDefaultStyles, VolumeKeepsOneWidthAndTypeIntervalVolumeTwo) {
  CAppSettings settings;
  StudyLineStyles styles = Marked();
  StoreStudyDefaultStyles(settings, 547, styles);
  const StudyStyleSet& vol = settings.m_studyStyles[kStyleVolume];
  EXPECT_EQ(vol.color[1], 101);
  EXPECT_EQ(vol.width[0], 50);
  EXPECT_EQ(vol.width[1], 0);  // line 1 has a colour only
  EXPECT_EQ(vol.style[1], 0);

  StoreStudyDefaultStyles(settings, 548, styles);
  const StudyStyleSet& iv = settings.m_studyStyles[kStyleIntervalVolume];
  // This type keeps a full style for both lines, so the second has width 50 plus 1 and line type
  // 40 plus 1.
  EXPECT_EQ(iv.width[1], 51);
  EXPECT_EQ(iv.style[1], 41);
}

TEST(StudyDefaultStyles, StoreThenGetRoundTripsThroughTheSettingsFile) {
  testsupport::SettingsHome home;
  // Types with their own shapes: numbered, single entries per line, named
  // lines, a shared entry and the element form.
  const int types[] = {501, 541, 579, 586, 595, 584, 551, 581};
  for (int type : types) {
    // The values stay inside the ranges accepted on reading, or they would be dropped and the
    // comparison would fail. For type 501 the colours run 25, 26, 27, 0, 1.
    StudyLineStyles styles;
    for (int i = 0; i < kStudyMaxLines; ++i)
      styles[i] = {(type + i) % 28, static_cast<int16_t>(1 + i % 4), i % 6, 0, 0};
    StoreStudyDefaultStyles(home.settings, type, styles);
  }
  ASSERT_TRUE(home.settings.SaveStudyStyles());

  // A new store and a new settings object make sure that the values come from the file and not
  // from memory.
  CRegistryStore fresh(home.home.Path() / "settings.reg");
  fresh.Load();
  CAppSettings reloaded;
  reloaded.SetRegistryStore(&fresh);
  reloaded.LoadStudyStyles();
  reloaded.SetRegistryStore(nullptr);

  for (int type : types) {
    // Starting from markers makes an entry that was not loaded show up as 100 and above instead of
    // a plausible style.
    StudyLineStyles got = Marked();
    std::vector<CHorizonLine> lines;
    int count = 0;
    GetStudyDefaultStyles(reloaded, type, got, lines, count);
    const int checked = type == 584 ? 1 : GetStudyLineCount(type);  // V3GoI shares the WMS entry stored last
    for (int i = 0; i < checked; ++i) {
      EXPECT_EQ(got[i].color, (type + i) % 28) << type << " line " << i;
      // Placed after the colour check, so the colour of this line is still compared and only width
      // and type are skipped.
      if (type == 551 && i == 1) continue;  // element line 1 keeps a colour only
      EXPECT_EQ(got[i].width, 1 + i % 4) << type << " line " << i;
      EXPECT_EQ(got[i].lineType, i % 6) << type << " line " << i;
    }
  }
}

TEST(StudyDefaultStyles, WilliamsAndV3GoIShareOneEntry) {
  CAppSettings settings;
  StudyLineStyles styles;
  styles[0] = {7, 2, 1, 23, 0};
  styles[1] = {9, 3, 4, 23, 0};
  // Stored under one type and read below under the other. Nothing is saved to a file, so the
  // values can only meet in the shared entry in memory.
  StoreStudyDefaultStyles(settings, 584, styles);
  // Cleared first, so the numbers found below must come from the entry.
  StudyLineStyles got{};
  std::vector<CHorizonLine> lines;
  int count = 0;
  GetStudyDefaultStyles(settings, 513, got, lines, count);
  EXPECT_EQ(got[0].color, 7);
  EXPECT_EQ(got[0].width, 2);
  EXPECT_EQ(got[1].color, 9);
  EXPECT_EQ(got[1].lineType, 4);
}

}  // namespace CV_TEST_NS
