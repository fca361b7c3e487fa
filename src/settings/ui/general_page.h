// The general settings page: interface language, the market's time-zone
// offset, the alert sound, the market and workspace saving. The market is
// in effect as soon as it is chosen; everything else on Apply, which saves
// the "General" section and makes a new language reach the whole program.
#pragma once

#include "settings/general_page_data.h"
#include "settings/ui/settings_sheet.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class CGeneralPage : public CSettingsPage {
  Q_OBJECT

 public:
  // A page on the program's settings object unless another is given; it
  // asks `host` (null: the null host), which outlives it, about the rest of
  // the program.
  explicit CGeneralPage(QWidget* parent = nullptr);
  explicit CGeneralPage(CAppSettings& settings, QWidget* parent = nullptr, IGeneralPageHost* host = nullptr);

  QString Caption() const override;
  bool Apply() override;
  void Cancel() override;

  CGeneralPageData& Data() { return m_data; }
  const CGeneralPageData::ApplyResult& LastApply() const { return m_lastApply; }

  // The pictures of the language list: each language's own name.
  static QPixmap LanguageImage(int index);

  // The controls, for the tests.
  QComboBox* LanguageCombo() const { return m_pLanguage; }
  QComboBox* MarketCombo() const { return m_pMarket; }
  QLineEdit* OffsetEdit() const { return m_pOffset; }
  QLabel* HoursLabel() const { return m_pHours; }
  QCheckBox* UpdateAlarmBox() const { return m_pAlarm; }
  QCheckBox* MinderAlarmBox() const { return m_pMinder; }
  QLineEdit* FrequencyEdit() const { return m_pFrequency; }
  QLineEdit* IntervalEdit() const { return m_pInterval; }
  QCheckBox* DontSaveBox() const { return m_pDontSave; }
  QGroupBox* LanguageGroup() const { return m_pLanguageGroup; }

 protected:
  void RetranslateUi() override;

 private:
  void Build();
  void FillMarkets();
  void ShowFields();
  void TakeFields();

  CGeneralPageData m_data;
  CGeneralPageData::ApplyResult m_lastApply;
  QGroupBox* m_pLanguageGroup = nullptr;
  QComboBox* m_pLanguage = nullptr;
  QGroupBox* m_pTimeZoneGroup = nullptr;
  QLabel* m_pGmtLabel = nullptr;
  QLineEdit* m_pOffset = nullptr;
  QLabel* m_pHours = nullptr;
  QGroupBox* m_pAlarmGroup = nullptr;
  QCheckBox* m_pAlarm = nullptr;
  QCheckBox* m_pMinder = nullptr;
  QLabel* m_pFrequencyLabel = nullptr;
  QLineEdit* m_pFrequency = nullptr;
  QLabel* m_pIntervalLabel = nullptr;
  QLineEdit* m_pInterval = nullptr;
  QGroupBox* m_pMarketGroup = nullptr;
  QComboBox* m_pMarket = nullptr;
  QCheckBox* m_pDontSave = nullptr;
};
