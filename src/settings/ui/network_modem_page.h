// The modem page: an initialisation string and five telephone numbers.
// The owner fills the six texts, makes the page show them (ShowFields) and
// takes them back after the user's edits (TakeFields); the page itself
// writes nothing.
#pragma once

#include <array>
#include <string>

#include "settings/ui/settings_sheet.h"

class QGroupBox;
class QLabel;
class QLineEdit;

class CNetworkModemPage : public CSettingsPage {
  Q_OBJECT

 public:
  static constexpr int kPhones = 5;

  explicit CNetworkModemPage(QWidget* parent = nullptr);

  QString Caption() const override;
  // The page has no Apply of its own: it takes the typed texts into its
  // fields and the owner stores them.
  bool Apply() override;
  void Cancel() override;

  // Fields to controls, and back.
  void ShowFields();
  void TakeFields();

  std::string m_strInit;                        // "Initialise"
  std::array<std::string, kPhones> m_strPhone;  // "Phone" 1-5

  QLineEdit* InitEdit() const { return m_pInit; }
  QLineEdit* PhoneEdit(int index) const { return m_pPhones[static_cast<size_t>(index)]; }

 protected:
  void RetranslateUi() override;

 private:
  QGroupBox* m_pGroup = nullptr;
  QLabel* m_pInitLabel = nullptr;
  QLineEdit* m_pInit = nullptr;
  QLabel* m_pPhoneLabel = nullptr;
  std::array<QLabel*, kPhones> m_pNumbers{};
  std::array<QLineEdit*, kPhones> m_pPhones{};
};
