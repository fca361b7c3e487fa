/*
 * Shows the modem texts in edit fields and moves them between the controls and the page's public
 * strings. ShowFields copies strings to controls and TakeFields copies them back, so the strings
 * change on Apply and not while the user types. Cancel uses the same path to show the strings
 * again.
 */
#include "settings/ui/network_modem_page.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"

CNetworkModemPage::CNetworkModemPage(QWidget* parent) : CSettingsPage(parent) {
  m_pGroup = new QGroupBox(this);
  m_pInitLabel = new QLabel(m_pGroup);
  m_pInit = new QLineEdit(m_pGroup);
  m_pInitLabel->setBuddy(m_pInit);
  m_pPhoneLabel = new QLabel(m_pGroup);
  auto* grid = new QGridLayout(m_pGroup);
  grid->addWidget(m_pInitLabel, 0, 0, 1, 2);
  grid->addWidget(m_pInit, 1, 0, 1, 2);
  grid->addWidget(m_pPhoneLabel, 2, 0, 1, 2);
  // The labels as the dialog has them.
  static const char* const kNumbers[kPhones] = {"1", "2.", "3", "4", "5"};
  for (int i = 0; i < kPhones; ++i) {
    auto* number = new QLabel(QString::fromLatin1(kNumbers[i]), m_pGroup);
    auto* phone = new QLineEdit(m_pGroup);
    number->setBuddy(phone);
    m_pNumbers[static_cast<size_t>(i)] = number;
    m_pPhones[static_cast<size_t>(i)] = phone;
    // Rows 0 to 2 hold the headings and the initialisation field, so phone 0 sits in row 3 and
    // phone 4 in row 7.
    grid->addWidget(number, 3 + i, 0);
    grid->addWidget(phone, 3 + i, 1);
    // textEdited reports the user's typing but not setText, so ShowFields can fill the controls
    // without marking the page modified.
    connect(phone, &QLineEdit::textEdited, this, [this] { SetModified(); });
  }
  connect(m_pInit, &QLineEdit::textEdited, this, [this] { SetModified(); });
  grid->setColumnStretch(1, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pGroup);
  layout->addStretch(1);
  RetranslateUi();
  // The strings are still empty here; an owner that fills them later must call ShowFields again.
  ShowFields();
}

QString CNetworkModemPage::Caption() const { return PageText("Modem", "數據機", "调制解调器"); }

void CNetworkModemPage::RetranslateUi() {
  setWindowTitle(Caption());
  m_pGroup->setTitle(Caption());
  m_pInitLabel->setText(PageText("Initialise", "初始化", "初始化"));
  m_pPhoneLabel->setText(PageText("Phone", "電話", "电话"));
}

void CNetworkModemPage::ShowFields() {
  m_pInit->setText(UiText(m_strInit));
  for (int i = 0; i < kPhones; ++i)
    m_pPhones[static_cast<size_t>(i)]->setText(UiText(m_strPhone[static_cast<size_t>(i)]));
}

void CNetworkModemPage::TakeFields() {
  m_strInit = UiBytes(m_pInit->text());
  for (int i = 0; i < kPhones; ++i)
    m_strPhone[static_cast<size_t>(i)] = UiBytes(m_pPhones[static_cast<size_t>(i)]->text());
}

bool CNetworkModemPage::Apply() {
  TakeFields();
  SetModified(false);
  return true;
}

// Goes back to the strings as the owner or the last TakeFields left them, so texts already applied
// stay.
void CNetworkModemPage::Cancel() {
  ShowFields();
  SetModified(false);
}
