/*
 * Lays out two lists of the numbers 1 to 5 and turns the chosen texts into numbers when OK is
 * pressed. The constructor builds the widgets, connects the buttons and calls OnInitDialog itself,
 * so the lists stand on their first entry before the caller runs the dialog. Cancel goes straight
 * to reject() and leaves m_nRows and m_nColumns as they were.
 */
#include "shell/ui/tabs/custom_tab_dlg.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"

namespace {

// `id` only goes into the object name, by which the list can be found: 1326 gives "combo1326".
QComboBox* MakeChoice(QWidget* parent, int id) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QStringLiteral("combo%1").arg(id));
  // The entries are text, so the sort below compares characters: an added "10" would stand between
  // "1" and "2".
  for (int n = 1; n <= 5; ++n) combo->addItem(QString::number(n));
  // Sorted like the list it stands for, should more sizes be added.
  combo->model()->sort(0);
  return combo;
}

}  // namespace

CCustomTabDlg::CCustomTabDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(LanguageText("Custom Tab", "\xA6\xDB\xA9\x77\xB9\x77\xB3\x5D\xAD\xB6",
                              "\xD7\xD4\xB6\xA8\xD4\xA4\xC9\xE8\xD2\xB3"));
  m_comboRows = MakeChoice(this, IDC_ROWS);
  m_comboColumns = MakeChoice(this, IDC_COLUMNS);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_ok->setDefault(true);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Rows"), this), 0, 0);
  grid->addWidget(m_comboRows, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Columns"), this), 1, 0);
  grid->addWidget(m_comboColumns, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);

  connect(m_ok, &QPushButton::clicked, this, &CCustomTabDlg::OnOK);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  OnInitDialog();
}

void CCustomTabDlg::OnInitDialog() {
  m_comboRows->setCurrentIndex(0);
  m_comboColumns->setCurrentIndex(0);
}

void CCustomTabDlg::OnOK() {
  // A text that is not a number gives 0, which the caller refuses.
  m_nColumns = m_comboColumns->currentText().toInt();
  m_nRows = m_comboRows->currentText().toInt();
  accept();
}
