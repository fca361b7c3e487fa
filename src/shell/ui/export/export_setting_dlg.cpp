/*
 * Lets the user edit the export settings in a copy and writes them back only on OK. The
 * constructor loads the copy and fills the widgets from it, and UpdateEnabled greys out what the
 * chosen method does not use. On OK, accept takes the widgets' values into the copy, checks it,
 * and then stores and saves it; Cancel leaves the settings as they were.
 */
#include "shell/ui/export/export_setting_dlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

// Each speed must fit 16 bits, so 57600 fits but 115200 would not.
constexpr uint16_t kSpeeds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600};

}  // namespace

CExportSettingDlg::CExportSettingDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CExportSettingDlg"));
  setWindowTitle(QStringLiteral("Export Data Setting"));
  m_data = CExportSettingData::FromSettings(AppSettings());

  m_pMethod = new QComboBox(this);
  m_pMethod->addItem(QStringLiteral("COM port"), 0);
  m_pMethod->addItem(QStringLiteral("TCP/IP"), 1);
  m_pMethod->addItem(QStringLiteral("File (cvexport.dat)"), 2);
  // The spreadsheet links keep the method number they were stored with.
  m_pMethod->addItem(QStringLiteral("Spreadsheet link (not available)"), m_data.method >= 3 ? m_data.method : 3u);
  // For methods 0 to 2 the number is also the row; all higher ones share the fourth row. A stored
  // 5 selects row 3, whose item data is 5, so OK stores 5 again.
  m_pMethod->setCurrentIndex(m_data.method >= 3 ? 3 : static_cast<int>(m_data.method));

  m_pFormat = new QComboBox(this);
  m_pFormat->addItem(QStringLiteral("Text line"), 0);
  m_pFormat->addItem(QStringLiteral("Binary frame"), 1);
  // A stored format other than 1 shows as the text line, and OK then stores 0 for it.
  m_pFormat->setCurrentIndex(m_data.format == 1 ? 1 : 0);

  m_pCom = new QLineEdit(UiText(m_data.com), this);
  m_pCom->setMaxLength(3);
  m_pSpeed = new QComboBox(this);
  for (uint16_t speed : kSpeeds) m_pSpeed->addItem(QString::number(speed), speed);
  const int speed = m_pSpeed->findData(m_data.speed);
  // A stored speed missing from the list, such as 14400, gives -1 from findData and falls back to
  // 38400.
  m_pSpeed->setCurrentIndex(speed >= 0 ? speed : m_pSpeed->findData(38400));
  m_pHost = new QLineEdit(UiText(m_data.host), this);
  m_pHost->setMaxLength(255);
  m_pPort = new QLineEdit(UiText(m_data.port), this);
  // Five characters hold the highest TCP port, 65535; this limits the length, not the value.
  m_pPort->setMaxLength(5);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Export to"), m_pMethod);
  form->addRow(QStringLiteral("Form"), m_pFormat);
  form->addRow(QStringLiteral("COM port"), m_pCom);
  form->addRow(QStringLiteral("Speed"), m_pSpeed);
  form->addRow(QStringLiteral("Host"), m_pHost);
  form->addRow(QStringLiteral("TCP port"), m_pPort);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CExportSettingDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CExportSettingDlg::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  // Connected only once all the widgets exist, because UpdateEnabled uses them without a null
  // check. The direct call below then sets the state for the stored method.
  connect(m_pMethod, qOverload<int>(&QComboBox::currentIndexChanged), this, &CExportSettingDlg::UpdateEnabled);
  UpdateEnabled();
}

void CExportSettingDlg::UpdateEnabled() {
  const uint32_t method = m_pMethod->currentData().toUInt();
  m_pCom->setEnabled(method == 0);
  m_pSpeed->setEnabled(method == 0);
  m_pHost->setEnabled(method == 1);
  m_pPort->setEnabled(method == 1);
  m_pFormat->setEnabled(method < 3);
}

// Disabled fields are taken too, so a host typed under TCP/IP is kept when the user switches to
// the file.
void CExportSettingDlg::TakeFields() {
  m_data.method = m_pMethod->currentData().toUInt();
  m_data.format = static_cast<int16_t>(m_pFormat->currentData().toInt());
  m_data.com = UiBytes(m_pCom->text().trimmed());
  m_data.speed = static_cast<uint16_t>(m_pSpeed->currentData().toUInt());
  m_data.host = UiBytes(m_pHost->text().trimmed());
  m_data.port = UiBytes(m_pPort->text().trimmed());
}

void CExportSettingDlg::accept() {
  TakeFields();
  // An empty text means the fields are good. After a problem the copy keeps the new values, but
  // the settings are not touched.
  const std::string problem = m_data.Check();
  if (!problem.empty()) {
    GetPromptService().ShowMessage(this, UiText(problem), EPromptIcon::kWarning);
    return;
  }
  m_data.Store(AppSettings());
  // Must follow Store, so that the save includes the new values.
  AppSettings().SaveGeneral();
  QDialog::accept();
}
