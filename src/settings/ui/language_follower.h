// Makes the interface language of the settings object reach the whole
// program at once: when a load or save of "General" brings a new
// "Language", the string table switches and every open window is told
// (QEvent::LanguageChange, which each window passes to its children), so
// the pages and frames set their texts again. A save that leaves the
// language as it was tells nobody. Qt's own texts (the standard buttons and
// dialogs) follow through Qt's translations of the language, loaded at the
// start and at each change.
#pragma once

#include <memory>

class CAppSettings;
class QTranslator;

class CLanguageFollower {
 public:
  explicit CLanguageFollower(CAppSettings& settings);
  ~CLanguageFollower();
  CLanguageFollower(const CLanguageFollower&) = delete;
  CLanguageFollower& operator=(const CLanguageFollower&) = delete;

  // How many times the windows were told, for the tests.
  int Broadcasts() const { return m_nBroadcasts; }
  // Whether Qt's translations of the language are installed (none for
  // English, nor where the desktop lacks them).
  bool HasQtTranslations() const { return m_pQtTranslator != nullptr; }

 private:
  void OnGeneral(const CAppSettings& settings);
  // Qt's translations of `language` in place of the ones installed.
  void LoadQtTranslations(int language);

  CAppSettings& m_settings;
  int m_nSubscription = 0;
  int m_nLanguage = 0;
  int m_nBroadcasts = 0;
  std::unique_ptr<QTranslator> m_pQtTranslator;
};
