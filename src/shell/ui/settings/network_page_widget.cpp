/*
 * Shows the network settings and carries values between the controls and the page model, which
 * holds the rules. ShowFields copies model to controls and TakeFields copies back; Apply takes the
 * fields before the model applies them, while the constructor and Cancel load the model and then
 * show it. A raised m_bShowing tells the handlers that code, not the user, is changing the
 * controls. User edits end in MarkModified, which flags the model and emits modified.
 */
#include "shell/ui/settings/network_page_widget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/dialog_units.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/settings/network_strings.h"
#include "shell/ui/settings/server_latency_widget.h"

NetworkPage::NetworkPage(CAppSettings& settings, CNetworkDeployment deployment, QWidget* parent)
    : QWidget(parent), m_model(settings, std::move(deployment)) {
  RegisterNetworkStrings();
  // OnSpeedTest calls through this member; by default it blocks in exec() until the dialog closes.
  runLatencyDialog = [](ServerLatencyDialog& dialog) { return dialog.exec(); };
  // The controls must exist and the model must be loaded before ShowFields copies one into the
  // other.
  Build();
  m_model.OnInitDialog();
  ShowFields();
}

QString NetworkPage::Caption() const {
  return LanguageText("Network Setting", "\xba\xf4\xb5\xb8\xb3\x5d\xa9\x77", "\xcd\xf8\xc2\xe7\xc9\xe8\xb6\xa8");
}

void NetworkPage::Build() {
  setWindowTitle(Caption());
  m_pGroup = new QGroupBox(QStringLiteral("Connection"), this);
  // The loop variable refers to the array's own pointer, so each new field is stored in
  // m_pServers.
  for (auto*& edit : m_pServers) {
    edit = new QLineEdit(m_pGroup);
    edit->setMinimumWidth(DialogUnits(*this, 120, 0).width());
    // textEdited comes only from the user's typing, not from setText, so filling the fields does
    // not mark the page.
    connect(edit, &QLineEdit::textEdited, this, &NetworkPage::MarkModified);
  }
  m_pDefault = new QPushButton(QStringLiteral("&Default"), m_pGroup);
  m_pSpeedTest = new QPushButton(QStringLiteral("Speed &Test"), m_pGroup);
  m_pPortLabel = new QLabel(QStringLiteral("Port:"), m_pGroup);
  m_pPort = new QComboBox(m_pGroup);
  m_pPortLabel->setBuddy(m_pPort);
  m_pPasswordLabel = new QLabel(QStringLiteral("Password"), m_pGroup);
  m_pPassword = new QLineEdit(m_pGroup);
  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pPasswordLabel->setBuddy(m_pPassword);
  m_pUseCache = new QCheckBox(QStringLiteral("Use Cache"), m_pGroup);

  auto* grid = new QGridLayout(m_pGroup);
  for (int i = 0; i < CNetworkPage::kServerSlots; ++i) grid->addWidget(m_pServers[i], i, 0, 1, 2);
  grid->addWidget(m_pDefault, 0, 2);
  grid->addWidget(m_pSpeedTest, 1, 2);
  grid->addWidget(m_pPortLabel, 3, 0);
  grid->addWidget(m_pPort, 3, 1);
  grid->addWidget(m_pPasswordLabel, 4, 0);
  grid->addWidget(m_pPassword, 4, 1);
  grid->addWidget(m_pUseCache, 5, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(6, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(m_pGroup);

  connect(m_pDefault, &QPushButton::clicked, this, [this] {
    // ShowFields rewrites every field from the model, so typed text that OnDefault leaves alone
    // would be lost if it were not taken first.
    TakeFields();
    m_model.OnDefault();
    ShowFields();
    MarkModified();
  });
  connect(m_pSpeedTest, &QPushButton::clicked, this, &NetworkPage::OnSpeedTest);
  connect(m_pPort, &QComboBox::currentIndexChanged, this, [this](int index) {
    // This signal also fires for changes made by code. Refilling a filled box for choice 2 sends
    // -1 on clear() and 0 on the first addItem; unguarded, both would reach the model before
    // ShowFields reads its port choice.
    if (m_bShowing) return;
    m_model.OnPortChange(index);
    MarkModified();
  });
  connect(m_pUseCache, &QCheckBox::clicked, this, [this](bool checked) {
    m_model.OnUseCache(checked);
    MarkModified();
  });
  connect(m_pPassword, &QLineEdit::textEdited, this, &NetworkPage::MarkModified);
}

void NetworkPage::ShowFields() {
  m_bShowing = true;
  ShowServers();
  m_pPort->clear();
  for (int32_t port : m_model.PortList()) m_pPort->addItem(QString::number(port));
  m_pPort->setCurrentIndex(m_model.m_nPortChoice);
  m_pPassword->setText(UiText(m_model.m_strPassword));
  m_pUseCache->setChecked(m_model.m_bUseCache);
  m_pSpeedTest->setVisible(m_model.ShowsSpeedTest());
  m_bShowing = false;
}

void NetworkPage::TakeFields() {
  for (int i = 0; i < CNetworkPage::kServerSlots; ++i) m_model.m_strServers[i] = UiBytes(m_pServers[i]->text());
  m_model.m_strPassword = UiBytes(m_pPassword->text());
  m_model.m_bUseCache = m_pUseCache->isChecked();
  // A box without a current entry reports -1, which must not replace the model's choice.
  if (m_pPort->currentIndex() >= 0) m_model.m_nPortChoice = m_pPort->currentIndex();
}

void NetworkPage::MarkModified() {
  if (m_bShowing) return;
  m_model.SetModified();
  emit modified();
}

bool NetworkPage::Apply() {
  // Typing in the server and password fields only marks the page; their text reaches the model
  // here.
  TakeFields();
  // The values are in effect whether or not they could be written; a
  // failed save is told in the status bar.
  m_model.OnApply();
  return true;
}

void NetworkPage::Cancel() {
  m_model.OnInitDialog();
  ShowFields();
}

void NetworkPage::OnSpeedTest() {
  ServerLatencyDialog dialog(m_model.Settings(), m_model.Deployment(), this);
  // Any other result leaves the typed servers as they are.
  if (runLatencyDialog(dialog) != QDialog::Accepted) return;
  // The stored list in its new order replaces what was typed.
  m_model.ReloadServers();
  m_bShowing = true;
  // Only the servers are shown again: a full ShowFields would overwrite a typed password that the
  // model has not taken yet.
  ShowServers();
  m_bShowing = false;
}

void NetworkPage::ShowServers() {
  for (int i = 0; i < CNetworkPage::kServerSlots; ++i) m_pServers[i]->setText(UiText(m_model.m_strServers[i]));
}
