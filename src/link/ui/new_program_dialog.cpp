/*
 * Puts up the offer of a new program and passes the user's choice on as one call of m_answer. Both
 * buttons, and reject() through its override, lead to Finish(), which sends the answer and then
 * closes. The dialog deletes itself on closing, so it must be created with new.
 */
#include "link/ui/new_program_dialog.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "link/client/file_updates.h"
#include "link/client/quote_client.h"
#include "platform/ui/ui_text.h"

CNewProgramDialog::CNewProgramDialog(const std::string& localName, uint32_t size, QWidget* parent)
    : QDialog(parent), m_strLocalName(localName) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setWindowTitle(UiText(localName));
  const QString prompt = UiText(fileupdates::NewProgramPromptText(size));

  auto* layout = new QVBoxLayout(this);
  m_pText = new QLabel(prompt, this);
  m_pText->setObjectName(QString::number(kTextId));
  m_pText->setTextFormat(Qt::PlainText);
  m_pText->setWordWrap(true);
  layout->addWidget(m_pText);

  m_pEdit = new QPlainTextEdit(this);
  m_pEdit->setObjectName(QString::number(kEditId));
  m_pEdit->setReadOnly(true);
  m_pEdit->setPlainText(UiText(localName) + QStringLiteral("\n") + QString::number(size) + QStringLiteral(" bytes\n") +
                        prompt.trimmed());
  m_pEdit->setFixedHeight(m_pEdit->fontMetrics().lineSpacing() * 4 + 12);
  layout->addWidget(m_pEdit);

  auto* buttons = new QDialogButtonBox(this);
  m_pOk = buttons->addButton(QDialogButtonBox::Ok);
  m_pCancel = buttons->addButton(QDialogButtonBox::Cancel);
  m_pOk->setDefault(true);
  layout->addWidget(buttons);
  connect(m_pOk, &QPushButton::clicked, this, &CNewProgramDialog::OnOK);
  connect(m_pCancel, &QPushButton::clicked, this, &CNewProgramDialog::OnCancel);

  // The session is looked up when the answer is given, not now; if there is none by then, the
  // answer is dropped.
  m_answer = [](const std::string& name, bool accept) {
    if (CQuoteClient* client = GetQuoteClient()) client->AnswerNewProgram(name, accept);
  };
  resize(sizeHint().expandedTo(QSize(560, 0)));
  show();
}

void CNewProgramDialog::OnOK() { Finish(true); }
void CNewProgramDialog::OnCancel() { Finish(false); }

// The base class's accept() and reject() are called by qualified name: this class's reject() goes
// to OnCancel() and back here, so a plain call would recurse without end.
void CNewProgramDialog::Finish(bool accept) {
  // One answer per prompt, whatever closes it.
  if (!m_bAnswered) {
    // Set before the call, so an answer handler that closes the dialog cannot cause a second
    // answer.
    m_bAnswered = true;
    if (m_answer) m_answer(m_strLocalName, accept);
  }
  // The base class hides the prompt and, as it deletes on close, deletes it.
  if (accept)
    QDialog::accept();
  else
    QDialog::reject();
}
