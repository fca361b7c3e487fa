// Section "Study": the default line styles of the studies and of the
// volume, turnover and open-interest chart elements.
#include "settings/study_styles.h"

#include <optional>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "settings/app_settings.h"
#include "settings/reg_settings.h"
#include "settings/section_io.h"

namespace {

constexpr const char* kStudy = "Study";

// How an entry's value names are made.
enum class Form {
  kNumbered,  // "<stem> Color%d", " Style%d", " Width%d" with the line number 1..N
  kSingle,    // "<stem> Color", " Style", " Width"
  kNamed,     // "<stem> Color <line name>" and so on
  kElement,   // chart elements: two numbered colours, one style and width
};

// One row gives an entry's name stem and the pattern its values are named by. A new study needs an
// id in StudyStyleId and a row here at the same position.
struct Entry {
  StudyStyleId id;
  const char* stem;
  Form form;
  // Loop bound for the numbered and named forms and for the default widths. The single and element
  // forms have their keys written out in VisitStudyStyles, so a larger count there adds no keys.
  int lines;
};

// In StudyStyleId order.
constexpr Entry kEntries[] = {
    {kStyleSMA, "SMA", Form::kNumbered, 5},
    {kStyleEMA, "EMA", Form::kNumbered, 5},
    {kStyleWMA, "WMA", Form::kNumbered, 5},
    {kStyleIKH, "IKH", Form::kNumbered, 5},
    {kStyleVAMA, "VAMA", Form::kNumbered, 5},
    {kStyleCDP, "CDP", Form::kNumbered, 10},
    {kStyle4ATR, "4ATR", Form::kNumbered, 2},
    {kStyleARBR, "ARBR", Form::kNumbered, 3},
    {kStyleBOL, "BOL", Form::kNumbered, 3},
    {kStyleCCI, "CCI", Form::kNumbered, 3},
    {kStyleDMI, "DMI", Form::kNumbered, 3},
    {kStyleFSTO, "FSTO", Form::kNumbered, 3},
    {kStyleHLC, "HLC", Form::kNumbered, 3},
    {kStyleINV, "INV", Form::kNumbered, 3},
    {kStyleMAC, "MAC", Form::kNumbered, 3},
    {kStylePPO, "PPO", Form::kNumbered, 3},
    {kStyleST, "ST", Form::kNumbered, 3},
    {kStyleTEMA, "TEMA", Form::kNumbered, 3},
    {kStyleMOM, "MOM", Form::kNumbered, 3},
    {kStylePAR, "PAR", Form::kNumbered, 3},
    {kStylePCI, "PCI", Form::kNumbered, 3},
    {kStylePSY, "PSY", Form::kNumbered, 3},
    {kStyleRSI, "RSI", Form::kNumbered, 3},
    {kStyleSTO, "STO", Form::kNumbered, 3},
    {kStyleSTO2, "STO2", Form::kNumbered, 3},
    {kStyleTRIX, "TRIX", Form::kNumbered, 3},
    {kStyleWMS, "WMS", Form::kNumbered, 3},
    {kStyleOBV, "OBV", Form::kNumbered, 3},
    {kStyleMOBV, "MOBV", Form::kNumbered, 3},
    {kStylePOSC, "POSC", Form::kNumbered, 3},
    {kStyleATR, "ATR", Form::kNumbered, 3},
    {kStyleDPO, "DPO", Form::kNumbered, 3},
    {kStyleMI, "MI", Form::kNumbered, 3},
    {kStyleMFI, "MFI", Form::kNumbered, 3},
    {kStyleNVI, "NVI", Form::kNumbered, 3},
    {kStylePVI, "PVI", Form::kNumbered, 3},
    {kStylePVT, "PVT", Form::kNumbered, 3},
    {kStylePROC, "PROC", Form::kNumbered, 3},
    {kStyleSD, "SD", Form::kNumbered, 3},
    {kStyleVHF, "VHF", Form::kNumbered, 3},
    {kStyleTP, "TP", Form::kNumbered, 3},
    {kStyleWC, "WC", Form::kNumbered, 3},
    {kStyleBIAS, "BIAS", Form::kNumbered, 3},
    {kStyleBIAS36, "BIAS36", Form::kNumbered, 3},
    {kStyleBIAS612, "BIAS612", Form::kNumbered, 3},
    {kStyleEMV, "EMV", Form::kNumbered, 3},
    {kStyleVOL, "VOL", Form::kNumbered, 3},
    {kStyleVRC, "VRC", Form::kNumbered, 3},
    {kStyleWAD, "WAD", Form::kNumbered, 3},
    {kStyleOSC, "OSC", Form::kNumbered, 3},
    {kStyleAD, "AD", Form::kNumbered, 3},
    {kStyleCO, "CO", Form::kNumbered, 3},
    {kStyleWSS, "WSS", Form::kNumbered, 3},
    {kStyleCR, "CR", Form::kNumbered, 3},
    {kStyleSI, "SI", Form::kNumbered, 3},
    {kStyleVMACD, "VMACD", Form::kNumbered, 3},
    {kStyleVR, "VR", Form::kNumbered, 3},
    {kStylePCNT, "PCNT", Form::kNumbered, 3},
    {kStyleBWAO, "BWAO", Form::kNumbered, 3},
    {kStyleBWAC, "BWAC", Form::kNumbered, 3},
    {kStyleZZ, "ZZ", Form::kNumbered, 3},
    {kStyleKC, "KC", Form::kNumbered, 3},
    {kStyleBTF, "BTF", Form::kNumbered, 3},
    {kStyleSPD, "SPD", Form::kNumbered, 3},
    {kStyleVD, "VD", Form::kNumbered, 3},
    {kStyleGMMA, "GMMA", Form::kNumbered, 3},
    {kStyleDON, "DON", Form::kNumbered, 3},
    {kStyleENV, "ENV", Form::kNumbered, 3},
    {kStyleIMI, "IMI", Form::kSingle, 1},
    {kStyleUOS, "UOS", Form::kSingle, 1},
    {kStyleRI, "RI", Form::kSingle, 1},
    {kStyleTSI, "TSI", Form::kSingle, 1},
    {kStyleTSI2, "TSI2", Form::kSingle, 1},
    {kStyleCMO, "CMO", Form::kSingle, 1},
    {kStyleVIDYA, "VIDYA", Form::kSingle, 1},
    {kStyleDMA, "DMA", Form::kSingle, 1},
    {kStyleAMA, "AMA", Form::kSingle, 1},
    {kStyleSRHigh, "SR High", Form::kSingle, 1},
    {kStyleSRLow, "SR Low", Form::kSingle, 1},
    {kStyleSMI, "SMI", Form::kSingle, 1},
    {kStyleHMA, "HMA", Form::kSingle, 1},
    {kStyleBBW, "BBW", Form::kSingle, 1},
    {kStyleHPI, "HPI", Form::kSingle, 1},
    {kStyleFI, "FI", Form::kSingle, 1},
    {kStyleBOLB, "BOLB", Form::kSingle, 1},
    {kStyleWAP, "WAP", Form::kSingle, 1},
    {kStyleMACDHistogram, "MACD Histogram", Form::kSingle, 1},
    {kStyleCPK, "CPK", Form::kSingle, 1},
    {kStyleAroonUp, "Aroon Up", Form::kSingle, 1},
    {kStyleAroonDown, "Aroon Down", Form::kSingle, 1},
    {kStyleJax, "Jax", Form::kSingle, 1},
    {kStyleJaxJ, "Jax J", Form::kSingle, 1},
    {kStyleJaxA, "Jax A", Form::kSingle, 1},
    {kStyleJaxX, "Jax X", Form::kSingle, 1},
    {kStyleAdrUpper, "Adr Upper", Form::kSingle, 1},
    {kStyleAdrLower, "Adr Lower", Form::kSingle, 1},
    {kStylePP, "PP", Form::kNamed, 7},
    {kStyleOHLP, "OHLP", Form::kNamed, 4},
    {kStyleVolume, "Volume", Form::kElement, 2},
    {kStyleIntervalVolume, "Interval Volume", Form::kElement, 2},
    {kStyleTurnover, "Turnover", Form::kElement, 2},
    {kStyleIntervalTurnover, "Interval Turnover", Form::kElement, 2},
    {kStyleOpenInterest, "Open Interest", Form::kElement, 2},
    {kStyleIntervalOpenInterest, "Interval Open Interest", Form::kElement, 2},
};
static_assert(std::size(kEntries) == kStudyStyleCount);

// Evaluated at compile time. Row i must hold id i because StudyStyleLineCount and StudyStyleStem
// index the table by id with no search; a swapped pair would hand out the other study's name. The
// line limit keeps the loops over e.lines inside the ten-element arrays of StudyStyleSet.
constexpr bool EntriesInOrder() {
  for (size_t i = 0; i < std::size(kEntries); ++i)
    if (kEntries[i].id != static_cast<StudyStyleId>(i) || kEntries[i].lines > StudyStyleSet::kMaxLines) return false;
  return true;
}
static_assert(EntriesInOrder());

// A name's position is the line's array index: "S1" is index 3, so "PP Color S1" is kept in
// color[3]. Reordering the names would load saved values into other lines, and their number must
// match the entry's line count.
constexpr const char* kPPLines[] = {"R2", "R1", "PP", "S1", "S2", "R3", "S3"};
constexpr const char* kOHLPLines[] = {"Open", "High", "Low", "Previous Close"};

// CDP's lines 6 to 10 are hidden unless the user shows them.
constexpr int kCDPShownLines = 5;
constexpr int32_t kHiddenLine = 5;
constexpr int32_t kHistogram = 6;

// The value that tells a sound section from a damaged one: a first SMA
// colour below this is a palette index as the program writes it.
constexpr uint32_t kSentinelLimit = 50;

enum class Kind { kDWord, kLong };

// One pass over every value of the section, for the load and the save
// alike. `io.Value(name, field, kind, fixed default or none)`.
template <class Io>
void VisitStudyStyles(CAppSettings& s, Io& io) {
  // The Reader and the Writer take this same walk, so a value is loaded under the name and kind it
  // was saved with. After a renaming here, values saved under the old name are no longer found.
  for (const Entry& e : kEntries) {
    StudyStyleSet& set = s.m_studyStyles[e.id];
    const std::string stem = e.stem;
    switch (e.form) {
      case Form::kNumbered:
        for (int i = 0; i < e.lines; ++i) {
          const std::string n = std::to_string(i + 1);
          io.Value(stem + " Color" + n, set.color[i], Kind::kDWord, std::nullopt);
          // TEMA's line types are fixed by the study; only colours and widths are kept.
          if (e.id != kStyleTEMA) {
            std::optional<int32_t> fixed;
            // A CDP style missing from the section takes this fixed value, not the one in memory:
            // "CDP Style5" (i = 4) gives 0 and "CDP Style6" (i = 5) gives kHiddenLine. The other
            // studies pass no fixed value and keep what the field holds.
            if (e.id == kStyleCDP) fixed = i < kCDPShownLines ? 0 : kHiddenLine;
            io.Value(stem + " Style" + n, set.style[i], Kind::kLong, fixed);
          }
          io.Value(stem + " Width" + n, set.width[i], Kind::kLong, std::nullopt);
        }
        break;
      case Form::kSingle:
        io.Value(stem + " Color", set.color[0], Kind::kDWord, std::nullopt);
        io.Value(stem + " Style", set.style[0], Kind::kLong, std::nullopt);
        io.Value(stem + " Width", set.width[0], Kind::kLong, std::nullopt);
        break;
      case Form::kNamed: {
        const char* const* names = e.id == kStylePP ? kPPLines : kOHLPLines;
        // All colours come first, then widths, then styles. The strings carry the spaces around
        // the word, so stem, kind and line name join to "PP Color R2", and kind[1] is the letter
        // after the leading space that picks the array.
        for (const char* kind : {" Color ", " Width ", " Style "}) {
          for (int i = 0; i < e.lines; ++i) {
            const std::string key = stem + kind + names[i];
            if (kind[1] == 'C')
              io.Value(key, set.color[i], Kind::kDWord, std::nullopt);
            else if (kind[1] == 'W')
              io.Value(key, set.width[i], Kind::kLong, std::nullopt);
            else
              io.Value(key, set.style[i], Kind::kLong, std::nullopt);
          }
        }
        break;
      }
      case Form::kElement:
        io.Value(stem + " Color1", set.color[0], Kind::kDWord, std::nullopt);
        io.Value(stem + " Color2", set.color[1], Kind::kDWord, std::nullopt);
        if (e.id == kStyleIntervalVolume) {
          io.Value("Interval Volume Down Color", set.color[kIntervalVolumeDownColor], Kind::kDWord, std::nullopt);
          for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i + 1);
            // The elements' styles go through the DWord calls, while the other forms use the Long
            // calls for theirs.
            io.Value(stem + " Style" + n, set.style[i], Kind::kDWord, std::nullopt);
            io.Value(stem + " Width" + n, set.width[i], Kind::kLong, std::nullopt);
          }
        } else {
          io.Value(stem + " Style", set.style[0], Kind::kDWord, std::nullopt);
          io.Value(stem + " Width", set.width[0], Kind::kLong, std::nullopt);
        }
        break;
    }
  }
  // These flags live outside m_studyStyles, in their own array, but share the section. The names
  // run from "MAC Flags1" to "MAC Flags3"; 1u makes the argument unsigned, as %u expects.
  for (int i = 0; i < kMACBarFlagLines; ++i) io.Flags(FormatC("MAC Flags%u", i + 1u), s.m_dwMACBarFlags[i]);
}

// Loads one value per call into the field it is given. A missing value leaves the field as it was
// unless the visitor gives a fixed default.
struct Reader {
  CRegSettings& reg;
  void Value(const std::string& name, int32_t& field, Kind kind, std::optional<int32_t> fixed) {
    const int32_t def = fixed.value_or(field);
    if (kind == Kind::kDWord) {
      uint32_t v = 0;
      reg.ReadDWord(name, &v, static_cast<uint32_t>(def));
      field = static_cast<int32_t>(v);
    } else {
      reg.ReadLong(name, &field, def);
    }
  }
  void Flags(const std::string& name, uint32_t& field) { reg.ReadDWord(name, &field, field); }
};

struct Writer {
  CRegSettings& reg;
  // The fixed default is left unnamed because it matters only when a value is missing; a save
  // writes whatever the field holds.
  void Value(const std::string& name, int32_t& field, Kind kind, std::optional<int32_t>) {
    if (kind == Kind::kDWord)
      reg.WriteDWord(name, static_cast<uint32_t>(field));
    else
      reg.WriteLong(name, field);
  }
  void Flags(const std::string& name, uint32_t& field) { reg.WriteDWord(name, field); }
};

// Fills color[] from index 0 and leaves the entries after the list untouched. It does not check
// the length, so a list may hold at most kMaxLines colours; CDP's uses all ten.
void SetColors(StudyStyleSet& set, std::initializer_list<int32_t> colors) {
  int i = 0;
  for (int32_t c : colors) set.color[i++] = c;
}

}  // namespace

// An id outside the enum's range, kStudyStyleCount included, gives 0, so a loop over the lines
// does nothing. Interval Volume gives 2 although it keeps three colours.
int StudyStyleLineCount(StudyStyleId id) { return id >= 0 && id < kStudyStyleCount ? kEntries[id].lines : 0; }

const char* StudyStyleStem(StudyStyleId id) { return id >= 0 && id < kStudyStyleCount ? kEntries[id].stem : ""; }

// Built in layers: all zero, then width 1 for each line in use, then the colours, styles and
// widths that differ. The order matters, as the later assignments overwrite what the first loop
// set.
std::array<StudyStyleSet, kStudyStyleCount> DefaultStudyStyles() {
  std::array<StudyStyleSet, kStudyStyleCount> s{};
  // Every line of every entry: solid, one pixel, unless set below.
  for (const Entry& e : kEntries)
    for (int i = 0; i < e.lines; ++i) s[e.id].width[i] = 1;

  for (StudyStyleId id : {kStyleSMA, kStyleEMA, kStyleWMA, kStyleVAMA}) SetColors(s[id], {0, 24, 5, 2, 26});
  SetColors(s[kStyleIKH], {24, 23, 15, 4, 5});
  SetColors(s[kStyleCDP], {23, 20, 5, 24, 13, 26, 2, 16, 17, 18});
  for (int i = kCDPShownLines; i < 10; ++i) s[kStyleCDP].style[i] = kHiddenLine;
  SetColors(s[kStyle4ATR], {23, 23});

  const struct {
    StudyStyleId id;
    int32_t c1, c2, c3;
  } three[] = {
      {kStyleARBR, 1, 20, 0},   {kStyleBOL, 16, 16, 16},  {kStyleCCI, 23, 0, 0},  {kStyleDMI, 14, 12, 7},
      {kStyleFSTO, 23, 2, 18},  {kStyleHLC, 18, 0, 0},    {kStyleINV, 10, 0, 0},  {kStyleMAC, 26, 9, 13},
      {kStylePPO, 26, 9, 13},   {kStyleST, 23, 5, 0},     {kStyleTEMA, 2, 0, 0},  {kStyleMOM, 16, 0, 0},
      {kStylePAR, 21, 0, 0},    {kStylePCI, 10, 14, 0},   {kStylePSY, 13, 0, 0},  {kStyleRSI, 6, 22, 0},
      {kStyleSTO, 23, 2, 18},   {kStyleSTO2, 23, 2, 18},  {kStyleTRIX, 2, 16, 0}, {kStyleWMS, 23, 2, 0},
      {kStyleOBV, 10, 0, 0},    {kStyleMOBV, 20, 10, 16}, {kStylePOSC, 21, 0, 0}, {kStyleATR, 23, 0, 0},
      {kStyleDPO, 6, 0, 0},     {kStyleMI, 12, 0, 0},     {kStyleMFI, 13, 0, 0},  {kStyleNVI, 0, 0, 0},
      {kStylePVI, 23, 0, 0},    {kStylePVT, 2, 0, 0},     {kStylePROC, 16, 0, 0}, {kStyleSD, 9, 0, 0},
      {kStyleVHF, 21, 0, 0},    {kStyleTP, 24, 0, 0},     {kStyleWC, 3, 0, 0},    {kStyleBIAS, 3, 0, 0},
      {kStyleBIAS36, 15, 0, 0}, {kStyleBIAS612, 1, 0, 0}, {kStyleEMV, 18, 0, 0},  {kStyleVOL, 11, 0, 0},
      {kStyleVRC, 7, 0, 0},     {kStyleWAD, 23, 0, 0},    {kStyleOSC, 13, 0, 0},  {kStyleAD, 14, 0, 0},
      {kStyleCO, 2, 0, 0},      {kStyleWSS, 2, 23, 5},    {kStyleCR, 24, 0, 0},   {kStyleSI, 9, 0, 0},
      {kStyleVMACD, 26, 5, 13}, {kStyleVR, 18, 0, 0},     {kStylePCNT, 16, 0, 0}, {kStyleBWAO, 7, 0, 0},
      {kStyleBWAC, 6, 0, 0},    {kStyleZZ, 23, 0, 0},     {kStyleKC, 9, 24, 5},   {kStyleBTF, 24, 0, 0},
      {kStyleSPD, 26, 2, 0},    {kStyleVD, 16, 0, 0},     {kStyleGMMA, 2, 23, 0}, {kStyleDON, 15, 1, 3},
      {kStyleENV, 23, 2, 0},
  };
  for (const auto& t : three) SetColors(s[t.id], {t.c1, t.c2, t.c3});
  for (StudyStyleId id : {kStyleMAC, kStylePPO, kStyleVMACD}) s[id].style[2] = kHistogram;
  s[kStylePAR].style[0] = 7;  // dots
  s[kStyleWMS].style[1] = kHiddenLine;
  s[kStyleBWAO].style[0] = kHistogram;
  s[kStyleBWAC].style[0] = kHistogram;
  // Takes back the width of 1 from the first loop: TEMA's three widths become 0. Its styles stay
  // at 0 and are not kept in the section.
  s[kStyleTEMA].width = {};

  const struct {
    StudyStyleId id;
    int32_t color, width;
  } single[] = {
      {kStyleIMI, 0, 0},
      {kStyleUOS, 2, 1},
      {kStyleRI, 2, 1},
      {kStyleTSI, 23, 1},
      {kStyleTSI2, 2, 1},
      {kStyleCMO, 2, 1},
      {kStyleVIDYA, 23, 1},
      {kStyleDMA, 23, 1},
      {kStyleAMA, 2, 1},
      {kStyleSRHigh, 2, 1},
      {kStyleSRLow, 2, 1},
      {kStyleSMI, 5, 1},
      {kStyleHMA, 2, 0},
      {kStyleBBW, 12, 0},
      {kStyleHPI, 2, 1},
      {kStyleFI, 2, 1},
      {kStyleBOLB, 16, 1},
      {kStyleWAP, 3, 1},
      {kStyleMACDHistogram, 3, 1},
      {kStyleCPK, 2, 1},
      {kStyleAroonUp, 2, 1},
      {kStyleAroonDown, 23, 1},
      {kStyleJax, 24, 3},
      {kStyleJaxJ, 4, 3},
      {kStyleJaxA, 17, 2},
      {kStyleJaxX, 5, 2},
      {kStyleAdrUpper, 23, 1},
      {kStyleAdrLower, 2, 1},
  };
  for (const auto& t : single) {
    s[t.id].color[0] = t.color;
    s[t.id].width[0] = t.width;
  }
  s[kStyleMACDHistogram].style[0] = kHistogram;

  // In the order of kPPLines: R2, R1, PP, S1, S2, R3, S3. R2 thus gets colour 23 and width 2, and
  // S3 colour 2 and width 3.
  SetColors(s[kStylePP], {23, 23, 5, 2, 2, 23, 2});
  s[kStylePP].width = {2, 1, 1, 1, 2, 3, 3};
  SetColors(s[kStyleOHLP], {0, 23, 5, 2});

  for (StudyStyleId id :
       {kStyleVolume, kStyleTurnover, kStyleIntervalTurnover, kStyleOpenInterest, kStyleIntervalOpenInterest}) {
    SetColors(s[id], {23, 2});
    s[id].style[0] = kHistogram;
    // Assigning the whole array sets index 0 to 1 and the rest to 0, so the second width given by
    // the first loop goes away; these elements keep one style and one width for both colours.
    s[id].width = {1};
  }
  StudyStyleSet& iv = s[kStyleIntervalVolume];
  SetColors(iv, {23, 5, 2});  // up, second line, falling bars
  iv.style[0] = kHistogram;
  iv.style[1] = 0;
  iv.width = {1, 1};
  return s;
}

// Decides by a single value, "SMA Color1", whether the whole section can be loaded. It changes the
// store and not m_studyStyles, so it has to run before LoadStudyStyles to have an effect on that
// load.
void CAppSettings::CleanStudyKey() {
  uint32_t first = 0;
  {
    CRegSettings reg(Store());
    reg.Open(kStudy);
    // The default equals the limit, so a missing value fails the test below just as a bad one
    // does. An SMA colour of 0 to 49 passes.
    reg.ReadDWord("SMA Color1", &first, kSentinelLimit);
  }
  if (first < kSentinelLimit) return;
  // Missing or not a palette index: the section was not written by us as it
  // stands (or is damaged). Drop it whole so no half-valid styles load.
  CRegistryStore& store = Store();
  // Asked before the delete, as afterwards the section is empty in either case. A section with no
  // values, as on a first run, causes neither a log line nor a save.
  const bool hadValues = !store.GetValueNames(kStudy).empty();
  store.DeleteSection(kStudy);
  if (hadValues) {
    WriteLog("Study line styles in the settings were not valid; their defaults are used.");
    store.Save();
  }
}

// Values missing from the section fall back on the fields, so m_studyStyles should hold the
// defaults before the call.
void CAppSettings::LoadStudyStyles() {
  CRegSettings reg(Store());
  reg.Open(kStudy);
  Reader io{reg};
  VisitStudyStyles(*this, io);
}

// Writes every value the visitor names, changed or not, and then has FinishSave put them on disk.
// If that fails, the reason is in m_strSaveStatus, and the result reaches the caller through Told.
bool CAppSettings::SaveStudyStyles() {
  CRegSettings reg(Store());
  reg.Open(kStudy);
  Writer io{reg};
  VisitStudyStyles(*this, io);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}
