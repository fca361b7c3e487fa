// The fixed tables of the study types: short names, insert-study names,
// line names, line counts, default horizontal lines, the alert slots and
// the per-type default line styles kept in the settings object.
// Free of chart types so that the chart's study base can include it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CAppSettings;

// Style of one output line of a study.
struct CStudyLineStyle {
  int32_t color = 2;      // palette colour index 0-27
  int16_t width = 1;      // pen width in pixels
  int32_t lineType = 0;   // 0-4 pen styles, 5 hidden, 6 histogram, 7 dots, 8 bars
  int32_t color2 = 23;    // second colour, used by line type 8
  uint32_t barFlags = 0;  // used by line type 8
};

// One horizontal reference line of a study.
struct CHorizonLine {
  double value = 0.0;
  int32_t color = 23;
  int16_t width = 1;
  int32_t penStyle = 0;  // line type 0-5
};

inline constexpr int kStudyMaxLines = 12;
inline constexpr int kStudyPeriodCount = 5;
using StudyLineStyles = std::array<CStudyLineStyle, kStudyMaxLines>;
using StudyPeriods = std::array<uint16_t, kStudyPeriodCount>;

// Study type codes the tables single out.
inline constexpr int kStudyTypeFirst = 501;
inline constexpr int kStudyTypeLast = 596;
inline constexpr int kStudyTypeBIAS = 535;
inline constexpr int kStudyTypeGMMA = 565;
inline constexpr int kStudyTypeUserFormula = 601;

// Short name of a default-alert index: 0-79 and 85 have one, any other
// index gives "".
std::string GetStudyShortName(int index);

// Name of an insert-study command (10830-10927): 1 and the name, or 0 with
// `name` left as it was.
int GetInsertStudyName(std::string& name, int commandId);

// The line names of a study: `title` cut before its first "(" (unless that
// is its first character).
std::string StudyBaseName(const std::string& title);

// Rebuilds `names` for a study of `type` from its base name and periods.
// The user-formula study keeps its own names: false, `names` untouched.
bool BuildStudyLineNames(int type, const std::string& baseName, const StudyPeriods& periods,
                         std::vector<std::string>& names);

// Name of line `n`: the Guppy study names its short-term lines 0-5 with
// name 0 and its long-term lines 6-11 with name 1; "" past the end.
std::string GetLineName(int type, const std::vector<std::string>& names, int n);

// Style record a line draws with: Guppy lines share the two styles of their
// groups, every other line has its own.
int StudyStyleIndexOfLine(int type, int line);

// Number of output lines a new study of `type` has (1 for unlisted types).
int GetStudyLineCount(int type);

// The default horizontal line of a new study, when the type has one.
bool GetStudyDefaultHorizonLine(int type, double* value);

// Empties `lines` and puts one line at `value` (colour 23, width 1, solid).
void SetSingleHorizonLine(std::vector<CHorizonLine>& lines, double value);

// ---- alert slots ----
// Every study type (and each of the three BIAS kinds) has a slot of its own
// holding its default alert items, stored under "<short name> Minder".
// Slots 0-79 are those older settings files already hold; the rest follow.
inline constexpr int kStudyAlertSlotCount = 99;
inline constexpr int kStudyStoredAlertSlots = 80;

// Slot of a study type; `biasKind` (0-2) picks the BIAS variant. -1 for a
// type without a slot or a BIAS kind out of range.
int GetStudyAlertSlot(int type, int biasKind = 0);
// Short name of a slot ("" when out of range) and its settings key
// ("<short name> Minder", "" when out of range).
std::string GetStudyAlertShortName(int slot);
std::string GetStudyAlertKey(int slot);

// ---- per-type default line styles ----
// Copies colour, width and line type of the type's lines from the settings
// object into the first `styles` (second colour and bar flags untouched),
// sets `lineCount` and, for the types that have one, the default horizontal
// line. `variant` picks the BIAS entry (0 BIAS, 1 3-6BIAS, 2 6-12BIAS); any
// other variant leaves a BIAS study's styles as they are. A type without an
// entry only gets a line count of 1.
void GetStudyDefaultStyles(const CAppSettings& settings, int type, StudyLineStyles& styles,
                           std::vector<CHorizonLine>& horizonLines, int& lineCount, int variant = 0);

// The reverse: writes colour, width and line type of the type's lines into
// the settings object. The caller saves the "Study" section afterwards.
void StoreStudyDefaultStyles(CAppSettings& settings, int type, const StudyLineStyles& styles, int variant = 0);
