// The windowless side of the study parameter pages: the values a page
// shows, where Apply writes them, and the per-type default parameter
// strings of the settings object ("<name> Parameters", section "Chart").
// Each page widget (ui/) owns one of these and is made by its class name.
#pragma once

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
