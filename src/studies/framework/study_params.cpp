/*
 * Reads, checks and writes the values behind the study parameter pages. A default string is found
 * by its stem, split at the commas and converted field by field; on Apply the Append functions
 * build a new string that replaces the old one. Text typed into a page takes another path, through
 * CheckParamText, which refuses bad input with a message, whereas the default-string readers turn
 * it into a usable number. Numbers are written the same way in every locale, so saved strings stay
 * readable.
 */
#include "studies/framework/study_params.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "platform/format.h"
#include "settings/app_settings.h"
#include "settings/chart_settings.h"
#include "studies/framework/study.h"

namespace {

constexpr int kFirstNameId = 11561;
constexpr int kLastNameId = 11658;
// Maps the commands 10830 to 10927 onto the name ids 11561 to 11658. The two ranges do not
// overlap, so NormaliseNameId can tell them apart by value alone.
constexpr int kNameIdFromCommand = 731;

// The Chande Momentum Oscillator's string has no key in the settings: it
// lasts for the run only.
std::string& RunOnlyCmoParams() {
  // One string for the whole process, shared by every settings object and empty until something is
  // stored.
  static std::string params;
  return params;
}

}  // namespace

CStudyParamData::CStudyParamData(CStudy* study, int nameId, bool useDefaults)
    : m_nameId(NormaliseNameId(nameId)), m_useDefaults(useDefaults ? 1 : 0), m_pStudy(study) {}

void CStudyParamData::FillFromStudy() {
  if (m_pStudy) m_pStudy->FillDefaultParams(*this);
}

int CStudyParamData::NormaliseNameId(int id) {
  return id >= kFirstNameId && id <= kLastNameId ? id : id + kNameIdFromCommand;
}

// Empty pieces are kept so that later values hold their index: "5,,2," gives "5", "" and "2". For
// "14,3,1" the result is "14" and "3", and "1" is added only with keepUnterminated.
std::vector<std::string> SplitParamValues(std::string_view text, bool keepUnterminated) {
  std::vector<std::string> values;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      if (keepUnterminated && start < text.size()) values.emplace_back(text.substr(start));
      break;
    }
    values.emplace_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return values;
}

int ParamToInt(std::string_view value) { return AtoiC(value); }

double ParamToDouble(std::string_view value) {
  double result = 0.0;
  size_t used = 0;
  // Only a number that was recognised but did not fit goes on from here. Some text was used, so a
  // non-blank character exists and the index below is valid; "-1e999" gives minus infinity.
  if (ParseDouble(value, result, &used) || used == 0) return result;
  // Out of the double's range: an infinity of the number's sign, as strtod
  // gives (too small a value already reads as zero).
  const size_t first = value.find_first_not_of(" \t\n\v\f\r");
  return value[first] == '-' ? -HUGE_VAL : HUGE_VAL;
}

std::string* FindStudyParamString(CAppSettings& settings, std::string_view stem) {
  if (stem == "CMO") return &RunOnlyCmoParams();
  for (int id = 0; id < kStudyParamCount; ++id) {
    const std::string_view key = StudyParamKey(static_cast<StudyParamId>(id));
    // Comparing the length first makes the match exact: "MOM" needs a key of 3 + 11 characters, so
    // a longer key that merely starts with the stem is passed over.
    if (key.size() == stem.size() + std::strlen(" Parameters") && key.substr(0, stem.size()) == stem &&
        key.substr(stem.size()) == " Parameters")
      return &settings.m_strStudyParams[static_cast<size_t>(id)];
  }
  return nullptr;
}

const std::string* FindStudyParamString(const CAppSettings& settings, std::string_view stem) {
  // The cast only lets both overloads share one search, which changes nothing in the settings; the
  // result is const again.
  return FindStudyParamString(const_cast<CAppSettings&>(settings), stem);
}

void ReadParamDouble(const std::vector<std::string>& values, size_t index, double& field) {
  if (index >= values.size()) return;
  const double value = ParamToDouble(values[index]);
  // Infinity and NaN become 0, so an oversized number in a string does not reach a study's
  // calculation.
  field = std::isfinite(value) ? value : 0.0;
}

void AppendParamInt(std::string& text, long long value) {
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  text.append(buffer, ec == std::errc() ? end : buffer);
  text += ',';
}

void AppendParamDouble(std::string& text, double value, int decimals) {
  // Keeps "inf" and "nan" out of the saved strings.
  if (!std::isfinite(value)) value = 0.0;
  text += FormatFixedC(value, decimals < 0 ? 6 : decimals);
  text += ',';
}

// The 16-bit and 32-bit signed checks differ only in the type limits, which apply even when
// `ranged` is false.
CParamCheck SignedCheck16(bool ranged, int low, int high) {
  return {EParamField::kSigned, ranged, double(low), double(high), -32768.0, 32767.0};
}
CParamCheck SignedCheck(bool ranged, int low, int high) {
  return {EParamField::kSigned, ranged, double(low), double(high), -2147483648.0, 2147483647.0};
}
CParamCheck UnsignedCheck(bool ranged, int low, int high) {
  return {EParamField::kUnsigned, ranged, double(low), double(high), 0.0, 4294967295.0};
}
// The limits are the largest finite doubles, so infinity is refused, and NaN fails both
// comparisons.
CParamCheck DoubleCheck(bool ranged, double low, double high) {
  return {EParamField::kDouble, ranged, low, high, -1.7976931348623157e308, 1.7976931348623157e308};
}

namespace {

std::string RangeNumber(double value, bool integer) {
  // The largest double has 309 digits in fixed notation, hence the generous buffer.
  char buffer[400];
  const auto [end, ec] = integer ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
                                 : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, ec == std::errc() ? end : buffer);
}

// The whole text (blanks around it allowed) as a number; false when it
// holds anything else.
bool ParseWhole(std::string_view text, bool integer, double* value) {
  size_t from = 0;
  size_t to = text.size();
  while (from < to && IsCSpace(text[from])) ++from;
  while (to > from && IsCSpace(text[to - 1])) --to;
  text = text.substr(from, to - from);
  // Blank text is refused here, and the length limit keeps the integer sum below far from the
  // double's range.
  if (text.empty() || text.size() > 64) return false;
  if (integer) {
    size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t j = i; j < text.size(); ++j)
      if (text[j] < '0' || text[j] > '9') return false;
    // The sum is kept in a double so that a long digit run grows past the type limits, where the
    // caller refuses it, instead of wrapping. Values within 32 bits are exact.
    double result = 0;
    for (size_t j = i; j < text.size(); ++j) result = result * 10 + (text[j] - '0');
    *value = text[0] == '-' ? -result : result;
    return true;
  }
  size_t used = 0;
  // The whole text must be used: "3.5x" stops after three of four characters and is refused.
  return ParseDouble(text, *value, &used) && used == text.size();
}

}  // namespace

std::string CheckParamText(std::string_view text, const CParamCheck& check, double* value) {
  const bool integer = check.kind != EParamField::kDouble;
  double parsed = 0;
  // The field's width is tested before the page's range, and this decides the message. With
  // SignedCheck16(true, 1, 30000), "40000" exceeds 32767 and is answered with "Please enter an
  // integer.", while "31000" gets the message that names the range.
  const bool ok = ParseWhole(text, integer, &parsed) && parsed >= check.typeLow && parsed <= check.typeHigh;
  if (!ok) {
    if (check.kind == EParamField::kDouble) return "Please enter a number.";
    return check.kind == EParamField::kUnsigned ? "Please enter a positive integer." : "Please enter an integer.";
  }
  if (check.ranged && (parsed < check.low || parsed > check.high)) {
    return std::string(integer ? "Please enter an integer between " : "Please enter a number between ") +
           RangeNumber(check.low, integer) + " and " + RangeNumber(check.high, integer) + ".";
  }
  // Written only on acceptance, so refused text leaves the caller's number alone; a null `value`
  // just checks.
  if (value) *value = parsed;
  return {};
}

std::vector<std::string> ReadDefaultParams(const CAppSettings& settings, std::string_view stem, bool keepUnterminated) {
  if (stem.empty()) return {};
  const std::string* text = FindStudyParamString(settings, stem);
  return text ? SplitParamValues(*text, keepUnterminated) : std::vector<std::string>{};
}

// The whole string is replaced, so `text` must hold all the page's values, each with its comma; by
// default a last value without one is lost on the next read.
void StoreDefaultParams(CAppSettings& settings, std::string_view stem, std::string text) {
  if (stem.empty()) return;
  if (std::string* slot = FindStudyParamString(settings, stem)) *slot = std::move(text);
}
