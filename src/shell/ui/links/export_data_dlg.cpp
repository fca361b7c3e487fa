/*
 * Builds the export settings dialog on a working copy of the stored settings. The constructor
 * loads the copy and fills the controls from it. After that the method and format combos write
 * each change into the copy at once, while the text fields are read only when Ok is pressed. Ok
 * checks the whole copy before anything reaches the settings, so Cancel needs no undo. The chosen
 * method decides which of the port and socket fields can be edited.
 */
#include "shell/ui/links/export_data_dlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

// Adding the content to the box's layout makes the box its parent, whatever parent it was created
// with, so it is shown and destroyed with the box.
QGroupBox* Group(const char* title, QWidget* content, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromLatin1(title), parent);
  auto* layout = new QVBoxLayout(box);
  layout->addWidget(content);
  return box;
}

}  // namespace

CExportDataDlg::CExportDataDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CExportDataDlg"));
  setWindowTitle(QStringLiteral("Data Export"));
  m_data = CExportData::FromSettings(AppSettings());

  m_pMethod = new QComboBox(this);
  for (const std::string& item : CExportData::ListItems(CExportData::kMethodItems)) m_pMethod->addItem(UiText(item));
  m_pCom = new QComboBox(this);
  for (const char* item : {"1", "2", "3", "4"}) m_pCom->addItem(QString::fromLatin1(item));
  m_pSpeed = new QComboBox(this);
  // A speed outside the list can be typed in, and the last item lets the field be left blank.
  m_pSpeed->setEditable(true);
  for (const char* item : {"9600", "14400", "19200", "38400", "57600", ""})
    m_pSpeed->addItem(QString::fromLatin1(item));
  m_pFormat = new QComboBox(this);
  for (const std::string& item : CExportData::ListItems(CExportData::kFormatItems)) m_pFormat->addItem(UiText(item));
  m_pHost = new QLineEdit(this);
  m_pHost->setMaxLength(255);
  m_pPort = new QLineEdit(this);
  m_pPort->setMaxLength(5);
  m_pNote = new QLabel(QStringLiteral("Spreadsheet links are not available on this system."), this);

  // The controls are filled before any change signal is connected, so loading the stored values
  // runs no handler.
  m_pMethod->setCurrentIndex(m_data.method);
  // A stored port other than 1 to 4 is not found; the index is then -1 and the combo shows no
  // selection.
  m_pCom->setCurrentIndex(m_pCom->findText(UiText(m_data.com)));
  m_pFormat->setCurrentIndex(m_data.format);
  m_pSpeed->setEditText(UiText(m_data.speed));
  m_pHost->setText(UiText(m_data.host));
  m_pPort->setText(UiText(m_data.port));

  auto* socket = new QWidget(this);
  auto* socketLayout = new QGridLayout(socket);
  socketLayout->setContentsMargins(0, 0, 0, 0);
  socketLayout->addWidget(new QLabel(QStringLiteral("Host : "), socket), 0, 0);
  socketLayout->addWidget(m_pHost, 0, 1);
  socketLayout->addWidget(new QLabel(QStringLiteral("Port :"), socket), 1, 0);
  socketLayout->addWidget(m_pPort, 1, 1);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CExportDataDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CExportDataDlg::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Group("Export Methods", m_pMethod, this), 0, 0, 1, 2);
  grid->addWidget(m_pNote, 1, 0, 1, 2);
  grid->addWidget(Group("Comport Number", m_pCom, this), 2, 0);
  grid->addWidget(Group("Comport Speed", m_pSpeed, this), 2, 1);
  grid->addWidget(Group("WinSock Setting", socket, this), 3, 0, 1, 2);
  grid->addWidget(Group("Data Format", m_pFormat, this), 4, 0, 1, 2);
  grid->addWidget(buttons, 5, 0, 1, 2);

  connect(m_pMethod, qOverload<int>(&QComboBox::currentIndexChanged), this, &CExportDataDlg::OnMethodChanged);
  connect(m_pFormat, qOverload<int>(&QComboBox::currentIndexChanged), this,
          [this](int index) { m_data.format = static_cast<uint16_t>(index < 0 ? 0 : index); });
  // No signal announced the initial selection, so the handler is run once by hand to set the
  // enabled fields and the note.
  OnMethodChanged(m_pMethod->currentIndex());
}

// A combo without a selection reports -1, which is taken as method 0, since the field is unsigned.
// For example -1 would otherwise become 65535.
void CExportDataDlg::OnMethodChanged(int index) {
  const auto method = static_cast<uint16_t>(index < 0 ? 0 : index);
  m_data.method = method;
  m_pCom->setEnabled(CExportData::UsesSerial(method));
  m_pSpeed->setEnabled(CExportData::UsesSerial(method));
  m_pHost->setEnabled(CExportData::UsesSocket(method));
  m_pPort->setEnabled(CExportData::UsesSocket(method));
  m_pNote->setVisible(CExportData::IsSpreadsheet(method));
}

void CExportDataDlg::accept() {
  // Method and format are already in the copy through their signals; just these four are gathered
  // here. Spaces around the host are dropped.
  m_data.host = UiBytes(m_pHost->text().trimmed());
  m_data.port = UiBytes(m_pPort->text());
  m_data.com = UiBytes(m_pCom->currentText());
  m_data.speed = UiBytes(m_pSpeed->currentText());
  // A problem text keeps the dialog open for correction. The copy then holds the rejected entries,
  // but the settings are still untouched.
  const std::string problem = m_data.Check();
  if (!problem.empty()) {
    GetPromptService().ShowMessage(this, UiText(problem), EPromptIcon::kWarning);
    return;
  }
  m_data.Store(AppSettings());
  AppSettings().SaveGeneral();
  QDialog::accept();
}
