/*
 * Answers lookups about a study type from constant tables and copies default line styles between
 * the settings object and a study's style array. The numeric type code is the key throughout, so
 * names, line counts, horizontal lines, alert slots and styles of one type sit in separate tables
 * that have to agree on the order of its lines. Loading and storing styles both go through
 * StyleLinesOf, which turns a type into an ordered list of places, and EntrySet, which reaches the
 * record behind each place. Alert lookups run from type to slot, from slot to short name and from
 * there to the settings key. Apart from the TSI2 signal style, held in a static, nothing is
 * remembered between calls.
 */
#include "studies/framework/study_types.h"

#include <cstdio>
#include <iterator>

#include "settings/app_settings.h"
#include "settings/study_styles.h"

namespace {

// The short names of the stored alert slots are the settings' own; 80-84
// have none, 85 is the Coppock's.
static_assert(kStudyStoredAlertSlots == kStudyMinderCount);
constexpr int kCoppockShortIndex = 85;

struct CommandName {
  int command;
  const char* name;
};
// The command numbers have gaps: 10879-10884 and 10910 have no row, so a command inside the
// overall range can still go unanswered by GetInsertStudyName.
constexpr CommandName kInsertNames[] = {
    {10830, "SMA"},   {10831, "WMA"},       {10832, "EMA"},      {10833, "RSI"},  {10834, "FSTO"},
    {10835, "STO"},   {10836, "S2TO"},      {10837, "MACD"},     {10838, "MOM"},  {10839, "DMI"},
    {10840, "PAR"},   {10841, "BOLL"},      {10842, "ARBR"},     {10843, "PSY"},  {10844, "TRIX"},
    {10845, "CCI"},   {10846, "PCI"},       {10847, "HLC"},      {10848, "OBV"},  {10849, "MOBV"},
    {10850, "POSC"},  {10851, "ATR"},       {10852, "DPO"},      {10853, "MI"},   {10854, "MFI"},
    {10855, "NVI"},   {10856, "PVI"},       {10857, "PVT"},      {10858, "PROC"}, {10859, "SD"},
    {10860, "VHF"},   {10861, "TP"},        {10862, "WC"},       {10863, "CO"},   {10864, "PCNT"},
    {10865, "BIAS"},  {10866, "3-6BIAS"},   {10867, "6-12BIAS"}, {10868, "EMV"},  {10869, "Volatility"},
    {10870, "VRC"},   {10871, "WAD"},       {10872, "OSC"},      {10873, "CDP"},  {10874, "AD"},
    {10875, "CR"},    {10876, "SI"},        {10877, "VMACD"},    {10878, "VR"},   {10885, "BWAG"},
    {10886, "BWAO"},  {10887, "BWAC"},      {10888, "INV"},      {10889, "ZZ"},   {10890, "Ichimoku"},
    {10891, "KC"},    {10892, "Butterfly"}, {10893, "Spread"},   {10894, "VD"},   {10895, "GMMA"},
    {10896, "HPI"},   {10897, "FI"},        {10898, "%BB"},      {10899, "WAP"},  {10900, "DON"},
    {10901, "MACDH"}, {10902, "VAMA"},      {10903, "IMI"},      {10904, "UOS"},  {10905, "PP"},
    {10906, "RI"},    {10907, "TSI"},       {10908, "VIDYA"},    {10909, "DMA"},  {10911, "TSI2"},
    {10912, "CMO"},   {10913, "Envelops"},  {10914, "V3GoI"},    {10915, "ATR4"}, {10916, "OHLP"},
    {10917, "SMI"},   {10918, "HMA"},       {10919, "BBW"},      {10920, "PPO"},  {10921, "ST"},
    {10922, "TEMA"},  {10923, "CPK"},       {10924, "AO"},       {10925, "JAX"},  {10926, "ADR"},
    {10927, "WMS"},
};

// ---- alert slots ----
struct AlertSlot {
  int type;
  int biasKind;      // BIAS only
  const char* stem;  // null: the stored short name of the slot
};

// Marks the rows whose type has a single slot; it lies outside the BIAS kinds 0-2, so it can't be
// taken for one of them.
constexpr int kNoKind = -1;

// Slots 0-79 keep the types that have always written them; the volume,
// turnover and open-interest types, the Super Reversal Band, the envelopes
// and V3GoI used to share a key with another type and now have their own.
constexpr AlertSlot kAlertSlots[kStudyAlertSlotCount] = {
    // 0-33: types 501-534
    {501, kNoKind, nullptr},
    {502, kNoKind, nullptr},
    {503, kNoKind, nullptr},
    {504, kNoKind, nullptr},
    {505, kNoKind, nullptr},
    {506, kNoKind, nullptr},
    {507, kNoKind, nullptr},
    {508, kNoKind, nullptr},
    {509, kNoKind, nullptr},
    {510, kNoKind, nullptr},
    {511, kNoKind, nullptr},
    {512, kNoKind, nullptr},
    {513, kNoKind, nullptr},
    {514, kNoKind, nullptr},
    {515, kNoKind, nullptr},
    {516, kNoKind, nullptr},
    {517, kNoKind, nullptr},
    {518, kNoKind, nullptr},
    {519, kNoKind, nullptr},
    {520, kNoKind, nullptr},
    {521, kNoKind, nullptr},
    {522, kNoKind, nullptr},
    {523, kNoKind, nullptr},
    {524, kNoKind, nullptr},
    {525, kNoKind, nullptr},
    {526, kNoKind, nullptr},
    {527, kNoKind, nullptr},
    {528, kNoKind, nullptr},
    {529, kNoKind, nullptr},
    {530, kNoKind, nullptr},
    {531, kNoKind, nullptr},
    {532, kNoKind, nullptr},
    {533, kNoKind, nullptr},
    {534, kNoKind, nullptr},
    // 34-36: the three BIAS kinds
    {535, 0, nullptr},
    {535, 1, nullptr},
    {535, 2, nullptr},
    // 37-47: types 536-546
    {536, kNoKind, nullptr},
    {537, kNoKind, nullptr},
    {538, kNoKind, nullptr},
    {539, kNoKind, nullptr},
    {540, kNoKind, nullptr},
    {541, kNoKind, nullptr},
    {542, kNoKind, nullptr},
    {543, kNoKind, nullptr},
    {544, kNoKind, nullptr},
    {545, kNoKind, nullptr},
    {546, kNoKind, nullptr},
    // 48-74: types 553-579
    {553, kNoKind, nullptr},
    {554, kNoKind, nullptr},
    {555, kNoKind, nullptr},
    {556, kNoKind, nullptr},
    {557, kNoKind, nullptr},
    {558, kNoKind, nullptr},
    {559, kNoKind, nullptr},
    {560, kNoKind, nullptr},
    {561, kNoKind, nullptr},
    {562, kNoKind, nullptr},
    {563, kNoKind, nullptr},
    {564, kNoKind, nullptr},
    {565, kNoKind, nullptr},
    {566, kNoKind, nullptr},
    {567, kNoKind, nullptr},
    {568, kNoKind, nullptr},
    {569, kNoKind, nullptr},
    {570, kNoKind, nullptr},
    {571, kNoKind, nullptr},
    {572, kNoKind, nullptr},
    {573, kNoKind, nullptr},
    {574, kNoKind, nullptr},
    {575, kNoKind, nullptr},
    {576, kNoKind, nullptr},
    {577, kNoKind, nullptr},
    {578, kNoKind, nullptr},
    {579, kNoKind, nullptr},
    // 75-79: the types whose own sheets name these slots
    {581, kNoKind, nullptr},
    {582, kNoKind, nullptr},
    {585, kNoKind, nullptr},
    {586, kNoKind, nullptr},
    {587, kNoKind, nullptr},
    // 80 on: slots that older settings files do not hold
    {588, kNoKind, "HMA"},
    {589, kNoKind, "BBW"},
    {590, kNoKind, "PPO"},
    {591, kNoKind, "ST"},
    {594, kNoKind, "AO"},
    {593, kNoKind, nullptr},
    {592, kNoKind, "TEMA"},
    {595, kNoKind, "JAX"},
    {596, kNoKind, "ADR"},
    {547, kNoKind, "Volume"},
    {548, kNoKind, "Interval Volume"},
    {549, kNoKind, "Turnover"},
    {550, kNoKind, "Interval Turnover"},
    {551, kNoKind, "Open Interest"},
    {552, kNoKind, "Interval Open Interest"},
    {580, kNoKind, "SR"},
    {583, kNoKind, "ENV"},
    {584, kNoKind, "V3GoI"},
    {601, kNoKind, "Formula"},
};

// A slot number is just a row's position, so a row added or removed higher up would shift the
// Coppock's slot. Its null stem sends GetStudyAlertShortName to GetStudyShortName, which knows
// "CPK" for index 85 alone; a shifted row would come out with an empty name and no settings key.
constexpr bool AlertSlotsSound() {
  // Slot 85 is the Coppock's, under its stored short name.
  return kAlertSlots[kCoppockShortIndex].type == 593 && kAlertSlots[kCoppockShortIndex].stem == nullptr;
}
// Evaluated at compile time, so a table edit that moves type 593 stops the build rather than
// changing keys at run time.
static_assert(AlertSlotsSound());

// ---- line counts and horizontal lines ----
struct TypeCount {
  int type;
  int count;
};
// Just the types with more than one line need a row, since GetStudyLineCount answers 1 for the
// rest. The order of the rows carries no meaning.
constexpr TypeCount kLineCounts[] = {
    {541, 10}, {575, 7}, {501, 5}, {502, 5}, {503, 5}, {560, 5}, {572, 5}, {586, 4}, {595, 4}, {505, 3}, {506, 3},
    {507, 3},  {510, 3}, {512, 3}, {521, 3}, {545, 3}, {556, 3}, {558, 3}, {561, 3}, {570, 3}, {583, 3}, {590, 3},
    {504, 2},  {513, 2}, {514, 2}, {516, 2}, {517, 2}, {547, 2}, {549, 2}, {550, 2}, {551, 2}, {552, 2}, {563, 2},
    {565, 2},  {579, 2}, {580, 2}, {581, 2}, {584, 2}, {585, 2}, {594, 2}, {596, 2},
};
// Types that start with a reference line at 0; the single type that starts with one at 50 is kept
// apart below.
constexpr int kZeroLineTypes[] = {507, 522, 537, 545, 552, 557, 571, 590, 593};
constexpr int kFiftyLineType = 574;

// ---- default styles ----
// Where a study line's style lives: an entry of the settings object's
// "Study" section and its line there, or the TSI2 signal line's style,
// which has no key and lives as long as the program.
constexpr int kTsi2SignalEntry = kStudyStyleCount;
// One place a style is read from or written to. Its position in LineRefs is the study's line
// number, which may differ from the line inside the entry.
struct LineRef {
  // An index into m_studyStyles, or kTsi2SignalEntry, which EntrySet has to catch before indexing.
  int entry;
  int entryLine;
  // When set, width and line type are neither loaded nor stored for this line, just the colour.
  bool colorOnly;
};
// Holds as many places as StudyLineStyles holds styles, so a loop up to count can index both
// arrays with the same number.
struct LineRefs {
  std::array<LineRef, kStudyMaxLines> refs{};
  int count = 0;
  void Add(int entry, int entryLine, bool colorOnly = false) {
    // A place beyond the twelfth is dropped without notice, which keeps count within both arrays.
    if (count < kStudyMaxLines) refs[count++] = {entry, entryLine, colorOnly};
  }
  // Study line i takes line i of the entry, provided the list was empty before; the settings' own
  // line count decides how many are added.
  void AddWhole(StudyStyleId id) {
    for (int i = 0; i < StudyStyleLineCount(id); ++i) Add(id, i);
  }
};

struct TypeEntry {
  int type;
  StudyStyleId id;
};
// Types whose lines are the lines of one entry, in order.
constexpr TypeEntry kWholeEntries[] = {
    {501, kStyleSMA},  {502, kStyleWMA},  {503, kStyleEMA},   {504, kStyleRSI},
    {505, kStyleSTO},  {506, kStyleFSTO}, {507, kStyleMAC},   {508, kStyleMOM},
    {509, kStyleINV},  {510, kStyleDMI},  {511, kStylePAR},   {512, kStyleBOL},
    {513, kStyleWMS},  {514, kStyleARBR}, {515, kStylePSY},   {516, kStyleTRIX},
    {517, kStylePCI},  {518, kStyleHLC},  {519, kStyleCCI},   {520, kStyleOBV},
    {521, kStyleMOBV}, {522, kStylePOSC}, {523, kStyleATR},   {524, kStyleDPO},
    {525, kStyleMI},   {526, kStyleMFI},  {527, kStyleNVI},   {528, kStylePVI},
    {529, kStylePVT},  {530, kStylePROC}, {531, kStyleSD},    {532, kStyleVHF},
    {533, kStyleTP},   {534, kStyleWC},   {536, kStyleEMV},   {537, kStyleVOL},
    {538, kStyleVRC},  {539, kStyleWAD},  {540, kStyleOSC},   {541, kStyleCDP},
    {542, kStyleAD},   {543, kStyleCR},   {544, kStyleSI},    {545, kStyleVMACD},
    {546, kStyleVR},   {553, kStylePCNT}, {554, kStyleBWAO},  {555, kStyleBWAC},
    {556, kStyleSTO2}, {557, kStyleCO},   {558, kStyleWSS},   {559, kStyleZZ},
    {560, kStyleIKH},  {561, kStyleKC},   {562, kStyleBTF},   {563, kStyleSPD},
    {564, kStyleVD},   {565, kStyleGMMA}, {566, kStyleHPI},   {567, kStyleFI},
    {568, kStyleBOLB}, {569, kStyleWAP},  {570, kStyleDON},   {571, kStyleMACDHistogram},
    {572, kStyleVAMA}, {573, kStyleIMI},  {574, kStyleUOS},   {575, kStylePP},
    {576, kStyleRI},   {577, kStyleTSI},  {578, kStyleVIDYA}, {582, kStyleCMO},
    {583, kStyleENV},  {584, kStyleWMS},  // V3GoI keeps the Williams %R entry
    {585, kStyle4ATR}, {586, kStyleOHLP}, {587, kStyleSMI},   {588, kStyleHMA},
    {589, kStyleBBW},  {590, kStylePPO},  {591, kStyleST},    {592, kStyleTEMA},
    {593, kStyleCPK},
};

// Volume, turnover and open interest keep a colour for each of their two
// lines but one width and line type, except the interval volume.
constexpr TypeEntry kElementEntries[] = {
    {547, kStyleVolume},           {548, kStyleIntervalVolume}, {549, kStyleTurnover},
    {550, kStyleIntervalTurnover}, {551, kStyleOpenInterest},   {552, kStyleIntervalOpenInterest},
};

// Tries the tables from the most regular layout to the least: BIAS by variant, one entry for all
// lines, one entry with shared width, then several entries of one line each. The order in which
// places are added is the study's line order. An unknown type gives an empty list, and callers
// then touch no style.
LineRefs StyleLinesOf(int type, int variant) {
  LineRefs r;
  if (type == kStudyTypeBIAS) {
    constexpr StudyStyleId kBias[] = {kStyleBIAS, kStyleBIAS36, kStyleBIAS612};
    // BIAS has three entries under one type code, so it can't be found by type in the tables
    // below. A variant outside 0-2 returns an empty list instead of borrowing another kind's
    // style.
    if (variant >= 0 && variant < 3) r.AddWhole(kBias[variant]);
    return r;
  }
  for (const TypeEntry& e : kWholeEntries)
    if (e.type == type) {
      r.AddWhole(e.id);
      return r;
    }
  for (const TypeEntry& e : kElementEntries)
    if (e.type == type) {
      r.Add(e.id, 0);
      // Type 547 gets its second line with colour alone, while 548, the interval volume, also gets
      // the second line's own width and line type.
      r.Add(e.id, 1, e.id != kStyleIntervalVolume);
      return r;
    }
  auto singles = [&r](std::initializer_list<StudyStyleId> ids) {
    for (StudyStyleId id : ids) r.Add(id, 0);
  };
  switch (type) {
    case 579: singles({kStyleDMA, kStyleAMA}); break;
    case 580: singles({kStyleSRHigh, kStyleSRLow}); break;
    case 581:
      r.Add(kStyleTSI2, 0);
      // The second line comes from the static style, so the two lines of this study differ in
      // lifetime: the first lives in the settings object, the second in the process.
      r.Add(kTsi2SignalEntry, 0);
      break;
    case 594: singles({kStyleAroonUp, kStyleAroonDown}); break;
    case 595: singles({kStyleJax, kStyleJaxJ, kStyleJaxA, kStyleJaxX}); break;
    case 596: singles({kStyleAdrUpper, kStyleAdrLower}); break;
    default: break;
  }
  return r;
}

// BIAS answers true whatever the variant, because variant 0 is the only one the general test below
// would try. For other types the variant plays no part.
bool HasStyleEntry(int type) {
  if (type == kStudyTypeBIAS) return true;
  return StyleLinesOf(type, 0).count > 0;
}

// The TSI2 signal line's style: no settings key, kept while the program runs.
StudyStyleSet& Tsi2SignalStyle() {
  // Built on the first call and returned by reference, so a stored change is seen by each later
  // load, whichever settings object is passed. Members not set here keep the value they get from
  // the braces.
  static StudyStyleSet set = [] {
    StudyStyleSet s{};
    s.color[0] = 23;
    s.width[0] = 1;
    return s;
  }();
  return set;
}

// A count, not a last index: colours 0-27 pass and 28 does not, whereas the two limits below are
// themselves allowed values.
constexpr int32_t kPaletteColors = 28;
constexpr int32_t kMaxPenWidth = 100;
constexpr int32_t kLastLineType = 8;  // bars

// The sentinel equals kStudyStyleCount and stands for no element of m_studyStyles, so it has to be
// tested before the array is indexed. Both overloads must treat it alike, or a stored signal style
// would not be the one loaded back.
const StudyStyleSet& EntrySet(const CAppSettings& settings, int entry) {
  return entry == kTsi2SignalEntry ? Tsi2SignalStyle() : settings.m_studyStyles[entry];
}
StudyStyleSet& EntrySet(CAppSettings& settings, int entry) {
  return entry == kTsi2SignalEntry ? Tsi2SignalStyle() : settings.m_studyStyles[entry];
}

}  // namespace

// Indexes below kStudyStoredAlertSlots take their name from the settings' table, so those alert
// slots must stay in that table's order. The empty result for 80-84 and from 86 on is covered for
// alert slots by the stem in kAlertSlots.
std::string GetStudyShortName(int index) {
  if (index >= 0 && index < kStudyStoredAlertSlots) return StudyMinderStem(index);
  if (index == kCoppockShortIndex) return "CPK";
  return {};
}

// The return value is the only sign of a miss, since a name left over from an earlier call stays
// in place.
int GetInsertStudyName(std::string& name, int commandId) {
  for (const CommandName& c : kInsertNames)
    if (c.command == commandId) {
      name = c.name;
      return 1;
    }
  return 0;
}

// "SMA(5,10)" gives "SMA", while "(5)" and a title without a bracket come back whole. Nothing is
// trimmed, so "SMA (5)" keeps its trailing space.
std::string StudyBaseName(const std::string& title) {
  const size_t open = title.find('(');
  if (open == std::string::npos || open == 0) return title;
  return title.substr(0, open);
}

// Fills names by line number, so their order has to match the order in which the study puts out
// its lines. The list may be longer than the line count: type 508 gets two names here but one line
// from GetStudyLineCount. Since b is a reference, baseName must not be an element of names, which
// is cleared or replaced while b is still needed.
bool BuildStudyLineNames(int type, const std::string& baseName, const StudyPeriods& periods,
                         std::vector<std::string>& names) {
  if (type == kStudyTypeUserFormula) return false;
  const std::string& b = baseName;
  auto withPeriod = [&b](int period) {
    // Periods are 16-bit, so the longest text is "(65535)", 7 characters and the terminator.
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%d)", period);
    return b + buf;
  };
  switch (type) {
    case 501:
    case 502:
    case 503:
    case 560:
    case 572:
      names.clear();
      // Unused periods get a name too, so that a name's index stays equal to its period slot. With
      // base "SMA" and periods 5, 10, 0, 0, 0 the names are "SMA(5)", "SMA(10)" and three times
      // "SMA(0)"; the data list skips the zero slots itself.
      for (uint16_t p : periods) names.push_back(withPeriod(p));
      return true;
    case 504:
    case 508:
    case 530:
    case 553:
    case 587:
    case 563: names = {b, "MA"}; return true;
    case 505:
    case 506:
    case 556: {
      // The three stochastic types share their suffixes and differ by prefix: "SStK" for 505,
      // "FStK" for 506 and "S2StK" for 556.
      const std::string prefix = type == 505 ? "S" : type == 506 ? "F" : "S2";
      names = {prefix + "StK", prefix + "StD", prefix + "StJ"};
      return true;
    }
    // Here the base name belongs to the third line, while types 545 and 590 have it on the first.
    case 507: names = {"DIF", "DEA", b}; return true;
    case 510: names = {"ADX", "+DI", "-DI"}; return true;
    case 512: names = {b + "(Middle)", b + "(Upper)", b + "(Lower)"}; return true;
    case 513: names = {"WMS", "MA"}; return true;
    case 514: names = {"AR", "BR"}; return true;
    case 516: names = {withPeriod(periods[0]), withPeriod(periods[1])}; return true;
    case 517: names = {b + "(Lower)", b + "(Upper)"}; return true;
    // The first average has a fixed 1 in its name and the periods start at the second line:
    // periods 5 and 10 give (1), (5) and (10) after the base name.
    case 521: names = {b + "(1)", withPeriod(periods[0]), withPeriod(periods[1])}; return true;
    case 541: names = {"AH", "NH", "CDP", "NL", "AL", "AH AVG", "NH AVG", "CDP AVG", "NL AVG", "AL AVG"}; return true;
    case 545: names = {b, "DAV", "DIF"}; return true;
    case 558: names = {b + "--1", b + "--2", b + "--3"}; return true;
    case 561: names = {b + "(Upper)", b + "(Middle)", b + "(Lower)"}; return true;
    case 565: names = {"Short-Term", "Long-Term"}; return true;
    case 568: names = {b + "(%BB)"}; return true;
    case 570: names = {"DON(Upper)", "DON(Middle)", "DON(Lower)"}; return true;
    case 575: names = {"R2", "R1", "PP", "S1", "S2", "R3", "S3"}; return true;
    case 579: names = {b, "AMA"}; return true;
    case 580: names = {"SR High", "SR Low"}; return true;
    case 581: names = {b, "avg"}; return true;
    case 583: names = {"Upper Band", "Lower Band"}; return true;
    case 584: names = {"V3GoI", "MA"}; return true;
    case 585: names = {"ATR4T", "ATR4B"}; return true;
    case 586: names = {"Open", "High", "Low", "P.Close"}; return true;
    case 590: names = {b, "SIG", "DIF"}; return true;
    case 594: names = {"Aroon Up", "Aroon Down"}; return true;
    case 595: names = {"JAX", "JAX J", "JAX A", "JAX X"}; return true;
    case 596: names = {"ADR Upper", "ADR Lower"}; return true;
    // Types without a case name just their first line; GetLineName returns "" for a further one,
    // and the data list then shows the study's title instead.
    default: names = {b}; return true;
  }
}

int StudyStyleIndexOfLine(int type, int line) {
  if (type == kStudyTypeGMMA) return line < 6 ? 0 : 1;
  return line;
}

std::string GetLineName(int type, const std::vector<std::string>& names, int n) {
  if (n < 0 || n >= kStudyMaxLines) return {};
  const int i = StudyStyleIndexOfLine(type, n);
  return i < static_cast<int>(names.size()) ? names[i] : std::string();
}

int GetStudyLineCount(int type) {
  for (const TypeCount& t : kLineCounts)
    if (t.type == type) return t.count;
  return 1;
}

// Writes through value only when it returns true, so the caller's number survives a miss.
bool GetStudyDefaultHorizonLine(int type, double* value) {
  for (int t : kZeroLineTypes)
    if (t == type) {
      *value = 0.0;
      return true;
    }
  if (type == kFiftyLineType) {
    *value = 50.0;
    return true;
  }
  return false;
}

void SetSingleHorizonLine(std::vector<CHorizonLine>& lines, double value) {
  lines.clear();
  CHorizonLine line;
  line.value = value;
  lines.push_back(line);
}

int GetStudyAlertSlot(int type, int biasKind) {
  // A search by type would stop at the first BIAS row for each kind. The slot is computed instead:
  // kind 2 gives 34 + 2 = 36, which holds only while the three BIAS rows stay together at 34 in
  // kind order.
  if (type == kStudyTypeBIAS) return biasKind >= 0 && biasKind < 3 ? 34 + biasKind : -1;
  for (int i = 0; i < kStudyAlertSlotCount; ++i)
    if (kAlertSlots[i].type == type) return i;
  return -1;
}

std::string GetStudyAlertShortName(int slot) {
  if (slot < 0 || slot >= kStudyAlertSlotCount) return {};
  // A stem in the table wins over the stored names: slot 80 gives "HMA" directly, slot 85 has none
  // and gets "CPK" from GetStudyShortName.
  return kAlertSlots[slot].stem ? std::string(kAlertSlots[slot].stem) : GetStudyShortName(slot);
}

std::string GetStudyAlertKey(int slot) {
  const std::string name = GetStudyAlertShortName(slot);
  // An empty name must not become the bare key " Minder", which different nameless slots would
  // share. Slot 85 gives "CPK Minder".
  return name.empty() ? std::string() : name + " Minder";
}

// Works on top of what the caller passes in: a value that is rejected or not held by the entry
// leaves the matching field of styles alone, so styles should be filled with usable defaults
// first. The horizontal lines are replaced only when the type has a default one.
void GetStudyDefaultStyles(const CAppSettings& settings, int type, StudyLineStyles& styles,
                           std::vector<CHorizonLine>& horizonLines, int& lineCount, int variant) {
  // Set before the early return, so lineCount is valid for a type without an entry as well.
  lineCount = 1;
  if (!HasStyleEntry(type)) return;
  lineCount = GetStudyLineCount(type);
  const LineRefs refs = StyleLinesOf(type, variant);
  for (int i = 0; i < refs.count; ++i) {
    const LineRef& ref = refs.refs[i];
    const StudyStyleSet& set = EntrySet(settings, ref.entry);
    // The settings file is edited by hand at times: a value out of range
    // leaves the study's own one.
    const int32_t color = set.color[ref.entryLine];
    if (color >= 0 && color < kPaletteColors) styles[i].color = color;
    if (ref.colorOnly) continue;
    const int32_t width = set.width[ref.entryLine];
    // The test bounds the width to 0-100 before the cast, so narrowing to 16 bits can't change it.
    if (width >= 0 && width <= kMaxPenWidth) styles[i].width = static_cast<int16_t>(width);
    const int32_t lineType = set.style[ref.entryLine];
    if (lineType >= 0 && lineType <= kLastLineType) styles[i].lineType = lineType;
  }
  double value = 0.0;
  if (GetStudyDefaultHorizonLine(type, &value)) SetSingleHorizonLine(horizonLines, value);
}

// Walks the same list of places as the load, so each value returns to where it was read. Nothing
// is checked for range here: a width of 200 is stored as it is and then ignored by the next load.
// The second colour and bar flags have no place in the entry and are not written.
void StoreStudyDefaultStyles(CAppSettings& settings, int type, const StudyLineStyles& styles, int variant) {
  const LineRefs refs = StyleLinesOf(type, variant);
  for (int i = 0; i < refs.count; ++i) {
    const LineRef& ref = refs.refs[i];
    StudyStyleSet& set = EntrySet(settings, ref.entry);
    set.color[ref.entryLine] = styles[i].color;
    // Leaves the entry's width and line type for this line as they were, matching the load, which
    // never hands them to the study.
    if (ref.colorOnly) continue;
    set.width[ref.entryLine] = styles[i].width;
    set.style[ref.entryLine] = styles[i].lineType;
  }
}
