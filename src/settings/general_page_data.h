// The data side of the general settings page: the page's copies of the
// "General" values it edits, the time-zone offset as the user types it, and
// what Apply and Cancel do to the settings object. The page widget only
// shows these fields and forwards its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CAppSettings;

// The offset of a "GMT" value (minutes, sign inverted) in hours as the page
// shows it: a sign, at least two digits, one decimal only when the hours
// are not whole ("+08" for -480, "-5.5" for 330).
std::string FormatGmtOffset(int32_t gmt);
// Hours from the offset text: the number at the start of the text (blanks,
// a sign, digits, a decimal point); a text without one, or a value that is
// not finite, gives 0.
float ParseOffsetHours(std::string_view text);
// "GMT" of an offset in hours: hours times -60, truncated toward zero.
int32_t GmtFromHours(float hours);
// A whole number typed into an edit (blanks and a sign allowed); no number
// gives 0, and a number beyond 32 bits is held at the nearest end: AtoiC.
int32_t ParseEditNumber(std::string_view text);
// The entries of a comma-terminated list ("a,b,c,"): the text after the
// last comma is not an entry.
std::vector<std::string> SplitCommaList(std::string_view text);

// What the page asks of the program beyond the settings object when the
// language changes.
class IGeneralPageHost {
 public:
  virtual ~IGeneralPageHost() = default;
  // The interface language of the program's texts (1-3) and the main
  // frame's menus and bars.
  virtual void ApplyLanguage(int language) = 0;
  // True while logged in with the news cache and its watch manager alive.
  virtual bool IsNewsReady() = 0;
  // Drops the news list (its headlines are in the old language).
  virtual void DropNewsList() = 0;
  // Every view of the active workspace that is not hosted in a full page
  // takes the new language.
  virtual void ApplyLanguageToViews() = 0;
};

// A page on its own: the string table follows the language, and there is
// no news list and no view to tell.
class CNullGeneralPageHost : public IGeneralPageHost {
 public:
  void ApplyLanguage(int language) override;
  bool IsNewsReady() override { return false; }
  void DropNewsList() override {}
  void ApplyLanguageToViews() override {}
};

IGeneralPageHost& NullGeneralPageHost();

class CGeneralPageData {
 public:
  // `host` (null: the null host) outlives the page.
  explicit CGeneralPageData(CAppSettings& settings, IGeneralPageHost* host = nullptr);

  // Copies the settings into the page fields; remembers the market.
  void OnInitDialog();
  // A language item (0-2) chosen in the combo box; a negative one is ignored.
  void SelectLanguage(int index);
  // A market item chosen: it is in effect at once (Cancel takes it back).
  void SelectMarket(int index);

  struct ApplyResult {
    bool languageChanged = false;
    bool offsetChanged = false;
    bool saved = true;  // false: the section could not be written (see the settings' save status)
  };
  // Writes the fields back, saves the section and tells the rest of the
  // program about a new language.
  ApplyResult OnApply();
  // Only the market was changed before Apply: it goes back.
  void OnCancel();

  CAppSettings& Settings() { return m_settings; }

  // Page fields.
  int m_nLanguageIndex = 0;  // 0 English, 1 Traditional, 2 Simplified Chinese
  std::string m_strOffset;   // the offset edit, at most kOffsetChars characters
  int32_t m_bAlarm = 0;      // "Update Alarm"
  int32_t m_bMinder = 0;     // "Minder Alarm"
  int32_t m_nFrequency = 0;  // beep frequency, cut to 16 bits on Apply
  int32_t m_nInterval = 0;   // beep duration, cut to 16 bits on Apply
  int32_t m_bDontSave = 0;   // "Don't Save WorkSpace": the inverse of "Save Workspace"
  uint32_t m_dwMarketAtOpen = 0;

  static constexpr int kOffsetChars = 5;
  static constexpr int kLanguages = 3;

 private:
  CAppSettings& m_settings;
  IGeneralPageHost& m_host;
};
