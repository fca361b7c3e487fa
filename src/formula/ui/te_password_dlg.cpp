/*
 * Asks for a password and reports whether the right one was typed. The OK button and the Enter key
 * both end in OnOK, and only a match there reaches QDialog::accept, so the Accepted result that
 * Ask turns into true stands for a match. Cancel ends the prompt through reject.
 */
#include "formula/ui/te_password_dlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "formula/ui/formula_box.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

CTEPasswordDlg::CTEPasswordDlg(std::string expected, QWidget* parent)
    : QDialog(parent), m_expected(std::move(expected)) {
  setObjectName(QStringLiteral("CTEPasswordDlg"));
  // The same caption in every language.
  setWindowTitle(QStringLiteral("Study Password"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(TwinText("Please input the password:", "請輸入密碼:"), this));
  m_edit = new QLineEdit(this);
  m_edit->setObjectName(QStringLiteral("password"));
  m_edit->setEchoMode(QLineEdit::Password);
  layout->addWidget(m_edit);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(TwinText("OK", "確定"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(TwinText("Cancel", "取消"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &CTEPasswordDlg::OnOK);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void CTEPasswordDlg::OnOK() {
  // The typed text is turned into code-page bytes first, the form of the expected password; case
  // counts.
  if (UiBytes(m_edit->text()) != m_expected) {
    GetPromptService().ShowMessage(this, TwinText("Incorrect Password !", "密碼錯誤!"), EPromptIcon::kWarning);
    return;
  }
  // The base class is named because accept() here calls OnOK, and a plain call would recurse
  // without end.
  QDialog::accept();
}

bool CTEPasswordDlg::Ask(const std::string& expected, QWidget* parent) {
  CTEPasswordDlg dlg(expected, parent);
  return dlg.exec() == QDialog::Accepted;
}
