/*
 * Builds a small modeless dialog with a wrapped, selectable text above a centred OK button;
 * SetText refits the window to its text, and each show event centres it over the parent's window.
 */
#include "shell/ui/bars/message_dlg.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"

CMessageDlg::CMessageDlg(QWidget* parent) : QDialog(parent) {
  setModal(false);
  setWindowTitle(QString::fromUtf8("溫馨的提示"));
  m_pText = new QLabel(this);
  m_pText->setObjectName(QStringLiteral("text%1").arg(kTextId));
  // Server texts are shown as they are, never as markup.
  m_pText->setTextFormat(Qt::PlainText);
  m_pText->setWordWrap(true);
  m_pText->setMinimumWidth(280);
  m_pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_pOk = new QPushButton(QStringLiteral("OK"), this);
  m_pOk->setDefault(true);
  connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pOk);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pText);
  layout->addLayout(buttons);
}

void CMessageDlg::SetText(const std::string& text) {
  m_pText->setText(UiLines(text));
  // The wrapped label's height depends on its text, so the size is worked out again after each
  // change.
  adjustSize();
}

QString CMessageDlg::GetText() const { return m_pText->text(); }

void CMessageDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (QWidget* p = parentWidget()) {
    const QRect frame = p->window()->geometry();
    // Both centres are subtracted to get the top left corner: a frame centre of (499, 399) and a
    // 300 by 100 dialog, centre (149, 49), give (350, 350).
    move(frame.center() - rect().center());
  }
}
