/*
 * Wraps one edit box in a fixed-size dialog and reduces its outcome to kIdOk or kIdCancel. The
 * constructor turns byte strings into display text and OnOk turns the edited text back into bytes.
 * DoModal hands control to the runner shared by all instances, or to Qt's modal loop when none is
 * set.
 */
#include "pages/monitor/ui/common_input_dlg.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "platform/ui/dialog_units.h"
#include "platform/ui/ui_text.h"

namespace {

CCommonInputDlg::Runner& InputDlgRunner() {
  static CCommonInputDlg::Runner runner;
  return runner;
}

}  // namespace

CCommonInputDlg::CCommonInputDlg(const std::string& title, const std::string& label, const std::string& value,
                                 QWidget* parent)
    : QDialog(parent), m_value(value) {
  setWindowTitle(QStringLiteral("Dialog"));
  m_pOk = new QPushButton(QStringLiteral("OK"), this);
  m_pOk->setDefault(true);
  m_pTitle = new QLabel(UiText(title), this);
  m_pLabel = new QLabel(UiText(label), this);
  m_pEdit = new QLineEdit(UiText(value), this);
  // Fixed places as the dialog's layout gives them; longer texts are clipped.
  PlaceInDialogUnits(*this, *m_pTitle, 7, 13, 85, 8);
  PlaceInDialogUnits(*this, *m_pLabel, 7, 31, 39, 8);
  PlaceInDialogUnits(*this, *m_pEdit, 49, 29, 37, 12);
  PlaceInDialogUnits(*this, *m_pOk, 42, 52, 19, 14);
  setFixedSize(DialogUnits(*this, 100, 74));
  connect(m_pOk, &QPushButton::clicked, this, &CCommonInputDlg::OnOk);
  m_pEdit->setFocus();
}

void CCommonInputDlg::OnOk() {
  // Stored before done() ends the loop; after a cancel m_value still holds the initial value.
  m_value = UiBytes(m_pEdit->text());
  done(kIdOk);
}

int CCommonInputDlg::DoModal() {
  const Runner& runner = InputDlgRunner();
  const int result = runner ? runner(*this) : exec();
  // Esc makes exec() return 0, which becomes kIdCancel, as does any runner result other than 1.
  return result == kIdOk ? kIdOk : kIdCancel;
}

void CCommonInputDlg::SetRunner(Runner runner) { InputDlgRunner() = std::move(runner); }
