/*
 * Lets the user edit a name and pick a colour, both kept in public fields. The first showEvent
 * copies the fields into the widgets through OnInitDialog, and OK copies the edit back through
 * DoDataExchange(true). The colour takes another way: OnBackColor writes m_crBack as soon as one
 * is chosen, so Cancel does not undo it.
 */
#include "shell/ui/tabs/rename_page_dlg.h"

#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/controls/ui/qt_color.h"

namespace {

std::optional<COLORREF> AskColor(QWidget* parent, COLORREF initial) {
  // The automatic colour is a marker, not a colour to start from, so the dialog opens on white for
  // it.
  const QColor start = initial == kAutomaticColor ? QColor(Qt::white) : QColorFromRef(initial);
  const QColor chosen = QColorDialog::getColor(start, parent);
  // QColorDialog gives an invalid colour when the user cancels; nullopt makes OnBackColor keep the
  // old one.
  if (!chosen.isValid()) return std::nullopt;
  return ColorRefFromQColor(chosen);
}

}  // namespace

CRenamePageDlg::CRenamePageDlg(QWidget* parent) : QDialog(parent), m_chooser(AskColor) {
  setWindowTitle(
      LanguageText("Renaming Tab :", "\xAD\xAB\xB7\x73\xA9\x52\xA6\x57\xB9\x77\xB3\x5D\xAD\xB6\x3A", nullptr));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("edit%1").arg(IDC_NAME));
  m_colorSwatch = new CColorStatic(this);
  m_colorSwatch->setObjectName(QStringLiteral("swatch%1").arg(IDC_SWATCH));
  m_colorSwatch->setFrameShape(QFrame::Box);
  m_colorSwatch->setMinimumSize(48, 22);
  m_backColor = new QPushButton(LanguageText("Back Color", "\xAD\x49\xB4\xBA\xA6\xE2", nullptr), this);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_ok->setDefault(true);

  auto* colorRow = new QHBoxLayout;
  colorRow->addWidget(m_colorSwatch, 1);
  colorRow->addWidget(m_backColor);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Enter new name :"), this));
  layout->addWidget(m_edit);
  layout->addLayout(colorRow);
  layout->addLayout(buttons);

  connect(m_backColor, &QPushButton::clicked, this, &CRenamePageDlg::OnBackColor);
  connect(m_ok, &QPushButton::clicked, this, [this] {
    // The text has to be in m_strName before accept() ends the dialog, because the caller reads it
    // from there.
    DoDataExchange(true);
    accept();
  });
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CRenamePageDlg::DoDataExchange(bool saving) {
  if (saving) {
    m_strName = m_edit->text();
  } else {
    m_edit->setText(m_strName);
    m_colorSwatch->SetBkColor(m_crBack);
  }
}

void CRenamePageDlg::OnInitDialog() {
  DoDataExchange(false);
  m_edit->selectAll();
  m_edit->setFocus();
}

void CRenamePageDlg::OnBackColor() {
  // Calling an empty std::function would throw, so without a chooser the button does nothing.
  if (!m_chooser) return;
  if (const std::optional<COLORREF> chosen = m_chooser(this, m_crBack)) {
    m_crBack = *chosen;
    m_colorSwatch->SetBkColor(m_crBack);
  }
}

void CRenamePageDlg::showEvent(QShowEvent* event) {
  // The caller fills the fields between construction and showing.
  if (!m_initialised) {
    m_initialised = true;
    OnInitDialog();
  }
  QDialog::showEvent(event);
}
