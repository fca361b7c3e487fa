/*
 * Connects the proxy controls to a CProxySetting, which holds the page's copies of the values and
 * decides which controls are enabled. Values go from model to controls in ShowFields() and back in
 * TakeFields(), which runs on Apply(); the check boxes are also copied when clicked. Code that
 * changes the box values must call UpdateEnabled() afterwards, since the controls do not follow
 * the model by themselves.
 */
#include "link/ui/proxy_setting_page.h"

#include <QtGui/QValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <charconv>
#include <limits>

#include "platform/strings.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

// An unsigned 32-bit decimal number, or nothing (which counts as 0).
class CUnsignedValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // There is no Intermediate state, as each beginning of a valid number is itself valid.
  // 4294967295 passes, while 4294967296 overflows and its last keystroke is refused.
  State validate(QString& input, int&) const override {
    if (input.isEmpty()) return Acceptable;
    return Parse(input) ? Acceptable : Invalid;
  }
  // from_chars takes no sign or leading blank for an unsigned value, and the end check turns down
  // trailing characters: in "80a" it stops after the 0 and the result is false. Empty text fails
  // too, which is why validate() tests for it first. value is written only on success.
  static bool Parse(const QString& text, uint32_t* value = nullptr) {
    const std::string digits = text.toStdString();
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    if (value) *value = v;
    return true;
  }
};

}  // namespace

ProxySettingPage::ProxySettingPage(QWidget* parent) : ProxySettingPage(AppSettings(), parent) {}

ProxySettingPage::ProxySettingPage(CAppSettings& settings, QWidget* parent) : QWidget(parent), m_model(settings) {
  Build();
  // Dialog initialisation: the fields, the texts, the enabling.
  m_model.OnInitDialog();
  // Must follow OnInitDialog(), which loads the model that the controls are filled from.
  ShowFields();
  SetTexts();
  UpdateEnabled();
}

void ProxySettingPage::Build() {
  m_pGroup = new QGroupBox(this);
  m_pUseProxy = new QCheckBox(m_pGroup);
  m_pAddressLabel = new QLabel(m_pGroup);
  m_pAddress = new QLineEdit(m_pGroup);
  m_pPortLabel = new QLabel(m_pGroup);
  m_pPort = new QLineEdit(m_pGroup);
  m_pPort->setValidator(new CUnsignedValidator(m_pPort));
  m_pNeedAuth = new QCheckBox(m_pGroup);
  m_pUserNameLabel = new QLabel(m_pGroup);
  m_pUserName = new QLineEdit(m_pGroup);
  m_pPasswordLabel = new QLabel(m_pGroup);
  m_pPassword = new QLineEdit(m_pGroup);
  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pAddressLabel->setBuddy(m_pAddress);
  m_pPortLabel->setBuddy(m_pPort);
  m_pUserNameLabel->setBuddy(m_pUserName);
  m_pPasswordLabel->setBuddy(m_pPassword);

  // Two columns: address over user name on the left (69 units wide), port
  // over password on the right (60 units).
  const QSize left = DialogUnits(*this, 69, 12);
  const QSize right = DialogUnits(*this, 60, 12);
  m_pAddress->setMinimumWidth(left.width());
  m_pUserName->setMinimumWidth(left.width());
  m_pPort->setMinimumWidth(right.width());
  m_pPassword->setMinimumWidth(right.width());

  auto* grid = new QGridLayout(m_pGroup);
  grid->setHorizontalSpacing(DialogUnits(*this, 19, 0).width());
  grid->addWidget(m_pUseProxy, 0, 0, 1, 2);
  grid->addWidget(m_pAddressLabel, 1, 0);
  grid->addWidget(m_pPortLabel, 1, 1);
  grid->addWidget(m_pAddress, 2, 0);
  grid->addWidget(m_pPort, 2, 1);
  grid->setRowMinimumHeight(3, DialogUnits(*this, 0, 6).height());
  grid->addWidget(m_pNeedAuth, 4, 0, 1, 2);
  grid->addWidget(m_pUserNameLabel, 5, 0);
  grid->addWidget(m_pPasswordLabel, 5, 1);
  grid->addWidget(m_pUserName, 6, 0);
  grid->addWidget(m_pPassword, 6, 1);
  // Column 2 and row 7 are empty and take the spare space, so the controls stay together at the
  // top left when the page grows.
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(7, 1);

  auto* outer = new QVBoxLayout(this);
  outer->addWidget(m_pGroup);

  const QSize page = DialogUnits(*this, 212, 116);
  setMinimumSize(page);
  resize(page);

  // setChecked() does not emit clicked, so filling the boxes in ShowFields() does not run these
  // slots. That is why the constructor and Cancel() call UpdateEnabled() themselves.
  connect(m_pUseProxy, &QCheckBox::clicked, this, &ProxySettingPage::OnUseProxyClicked);
  connect(m_pNeedAuth, &QCheckBox::clicked, this, &ProxySettingPage::OnNeedAuthorizationClicked);
}

QString ProxySettingPage::Caption() const { return ResText(IDS_PROXY_SETTING); }

void ProxySettingPage::SetTexts() {
  setWindowTitle(Caption());
  m_pGroup->setTitle(ResText(IDS_PROXY_SETTING));
  m_pUseProxy->setText(ResText(IDS_USE_PROXY));
  m_pAddressLabel->setText(ResText(IDS_PROXY_ADDRESS));
  m_pPortLabel->setText(ResText(IDS_PROXY_PORT));
  m_pNeedAuth->setText(ResText(IDS_PROXY_NEED_AUTHORIZATION));
  m_pUserNameLabel->setText(ResText(IDS_PROXY_USER_NAME));
  m_pPasswordLabel->setText(ResText(IDS_PROXY_PASSWORD));
}

void ProxySettingPage::ShowFields() {
  m_pAddress->setText(UiText(m_model.m_strProxyAddress));
  m_pPort->setText(QString::number(m_model.m_nProxyPort));
  m_pUseProxy->setChecked(m_model.m_bUseProxy);
  m_pNeedAuth->setChecked(m_model.m_bNeedAuthorization);
  m_pUserName->setText(UiText(m_model.m_strUserName));
  m_pPassword->setText(UiText(m_model.m_strPassword));
}

// Copies the fields whether they are enabled or not, so text typed before a box was switched off
// still reaches the model.
void ProxySettingPage::TakeFields() {
  m_model.m_strProxyAddress = UiBytes(m_pAddress->text());
  uint32_t port = 0;
  // The validator lets through only an unsigned number or nothing.
  if (!CUnsignedValidator::Parse(m_pPort->text(), &port)) port = 0;
  m_model.m_nProxyPort = port;
  m_model.m_bUseProxy = m_pUseProxy->isChecked();
  m_model.m_bNeedAuthorization = m_pNeedAuth->isChecked();
  m_model.m_strUserName = UiBytes(m_pUserName->text());
  m_model.m_strPassword = UiBytes(m_pPassword->text());
}

void ProxySettingPage::UpdateEnabled() {
  const CProxySetting::CEnabled e = m_model.GetEnabled();
  m_pAddress->setEnabled(e.address);
  m_pPort->setEnabled(e.port);
  m_pNeedAuth->setEnabled(e.needAuthorization);
  m_pUserName->setEnabled(e.userName);
  m_pPassword->setEnabled(e.password);
}

// GetEnabled() works from the model, so the boxes must be copied before the controls are updated.
// The text fields stay out of the model until Apply().
void ProxySettingPage::OnUseProxyClicked() {
  m_model.m_bUseProxy = m_pUseProxy->isChecked();
  m_model.m_bNeedAuthorization = m_pNeedAuth->isChecked();
  UpdateEnabled();
}

void ProxySettingPage::OnNeedAuthorizationClicked() {
  m_model.m_bNeedAuthorization = m_pNeedAuth->isChecked();
  UpdateEnabled();
}

// The model gets the values first and then judges them in OnApply(). After a refusal the typed
// text stays in the controls, so the user can correct it and apply again.
bool ProxySettingPage::Apply() {
  TakeFields();
  if (m_model.OnApply() == CProxySetting::EApply::kRefused) {
    GetPromptService().ShowMessage(this, QString::fromLatin1(CProxySetting::kEmptyAddressMessage),
                                   EPromptIcon::kWarning);
    return false;
  }
  // The values are in effect; a failed save is told in the status bar.
  if (!m_model.GetSaveNotice().empty())
    GetPromptService().ShowMessage(this, QString::fromStdString(m_model.GetSaveNotice()), EPromptIcon::kWarning);
  return true;
}

void ProxySettingPage::Cancel() {
  // Reloading the model overwrites the box values copied at each click; without it ShowFields()
  // would bring the clicked state back.
  m_model.OnInitDialog();
  ShowFields();
  UpdateEnabled();
}
