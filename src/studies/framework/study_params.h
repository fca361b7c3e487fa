// The windowless side of the study parameter pages: the values a page
// shows, where Apply writes them, and the per-type default parameter
// strings of the settings object ("<name> Parameters", section "Chart").
// Each page widget (ui/) owns one of these and is made by its class name.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class CAppSettings;
class CStudy;

class CStudyParamData {
 public:
  // `nameId` is the study's name string id (11561-11658); an insert-study
  // command id (10830-10927) is accepted and turned into it.
  CStudyParamData(CStudy* study, int nameId, bool useDefaults);
  virtual ~CStudyParamData() = default;
  CStudyParamData(const CStudyParamData&) = delete;
  CStudyParamData& operator=(const CStudyParamData&) = delete;

  // Class name of the page widget that shows these values.
  virtual const char* GetPageClassName() const = 0;
  // Fills the value fields: from the default string in new-study mode,
  // else from the caller's variables.
  virtual void LoadValues(const CAppSettings& settings) = 0;
  // Writes the values to the caller's variables and the default string
  // into the settings object (the caller saves the "Chart" section).
  virtual void ApplyValues(CAppSettings& settings) = 0;
  // Defaults button: the study writes its built-in values into the fields.
  void FillFromStudy();
  // Apply saves the settings' "Chart" section after ApplyValues; a page
  // that keeps no default string says no.
  virtual bool SavesChartSection() const { return true; }

  // A value outside 11561-11658 is an insert-study command id: +731.
  static int NormaliseNameId(int id);

  int m_nameId = 0;
  int m_useDefaults = 0;
  CStudy* m_pStudy = nullptr;  // null in new-study mode; not owned
};

// The values of a default parameter string: the text before each comma, in
// order; a trailing piece without a comma is left out unless
// `keepUnterminated`.
std::vector<std::string> SplitParamValues(std::string_view text, bool keepUnterminated = false);
// atoi/atof as the default strings are read: leading blanks, a sign and
// digits; anything else reads as 0. Locale-independent.
int ParamToInt(std::string_view value);
double ParamToDouble(std::string_view value);

// The default string stored under "<stem> Parameters" ("MOM"), null for a
// stem the settings do not keep. "CMO" is kept for the run only.
std::string* FindStudyParamString(CAppSettings& settings, std::string_view stem);
const std::string* FindStudyParamString(const CAppSettings& settings, std::string_view stem);

// ---- Shared by the page values classes ----

// A study's name string id and the stem of its default string.
struct StemOfName {
  int nameId;
  const char* stem;
};
// The stem of `nameId` in `table`; "" when the table has none.
template <size_t N>
const char* StemOf(const StemOfName (&table)[N], int nameId) {
  for (const StemOfName& entry : table)
    if (entry.nameId == nameId) return entry.stem;
  return "";
}

// The values of the default string "<stem> Parameters" (SplitParamValues);
// none for an empty stem or one the settings do not keep.
std::vector<std::string> ReadDefaultParams(const CAppSettings& settings, std::string_view stem,
                                           bool keepUnterminated = false);
// Replaces the default string; an empty or unknown stem stores nothing.
void StoreDefaultParams(CAppSettings& settings, std::string_view stem, std::string text);

// A value read from a default string (or a file) into a field of type T,
// kept inside [low, high] and the type's own range, so a damaged string can
// never wrap a width or give a study a period the page would refuse. An
// index past the string's values leaves the field as it was.
template <class T>
void ReadParamInt(const std::vector<std::string>& values, size_t index, T& field,
                  long long low = std::numeric_limits<T>::min(), long long high = std::numeric_limits<T>::max()) {
  if (index >= values.size()) return;
  low = std::max<long long>(low, std::numeric_limits<T>::min());
  high = std::min<long long>(high, std::numeric_limits<T>::max());
  field = static_cast<T>(std::clamp<long long>(ParamToInt(values[index]), low, high));
}
void ReadParamDouble(const std::vector<std::string>& values, size_t index, double& field);

// A field written to a caller's variable of another width: clamped into
// the variable's range instead of wrapping. A null target is skipped.
template <class T, class V>
void StoreParam(T* target, V value) {
  if (!target) return;
  if constexpr (std::is_floating_point_v<T>) {
    *target = static_cast<T>(value);
  } else {
    const long long v = static_cast<long long>(value);
    *target = static_cast<T>(std::clamp<long long>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }
}
// The same from a caller's variable into a field.
template <class T, class V>
void LoadParam(const V* source, T& field) {
  if (source) StoreParam(&field, *source);
}

// Default strings are written whatever the locale: "%d," and "%.Nf,"
// (`decimals` < 0: six, as "%f").
void AppendParamInt(std::string& text, long long value);
void AppendParamDouble(std::string& text, double value, int decimals);

// How a page's edit is read and checked when the page is left or applied.
enum class EParamField { kSigned, kUnsigned, kDouble };
struct CParamCheck {
  EParamField kind = EParamField::kSigned;
  bool ranged = false;
  double low = 0;
  double high = 0;
  // The width of the field: text outside it is refused as not a number.
  double typeLow = -2147483648.0;
  double typeHigh = 2147483647.0;
};
CParamCheck SignedCheck16(bool ranged = false, int low = 0, int high = 0);
CParamCheck SignedCheck(bool ranged = false, int low = 0, int high = 0);
CParamCheck UnsignedCheck(bool ranged = false, int low = 0, int high = 0);
CParamCheck DoubleCheck(bool ranged = false, double low = 0, double high = 0);
// The message that refuses `text`, or "" when it is accepted (its value
// then in `value`): "Please enter an integer between 1 and 30000.",
// "Please enter a positive integer." and the like.
std::string CheckParamText(std::string_view text, const CParamCheck& check, double* value);
