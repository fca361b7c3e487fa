/*
 * Asks a Yes/No question in a small modal window and turns the answer into kIdOk or kIdCancel.
 * When the program runs unattended, Ask leaves the answer to the prompt service; otherwise it
 * builds the dialog, sets its text and gets the result from the installed runner or, without one,
 * from DoModal. One runner serves all the dialogs of the process.
 */
#include "settings/ui/connect_prompt_dialog.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"

namespace {

// A static inside the function is built on first use, so SetRunner and Ask may be called in any
// order.
CConnectPromptDialog::Runner& RunnerSlot() {
  static CConnectPromptDialog::Runner runner;
  return runner;
}

}  // namespace

CConnectPromptDialog::CConnectPromptDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Connection"));
  m_pIcon = new QLabel(this);
  // The application's icon, or the desktop's question mark without one.
  QIcon icon = QApplication::windowIcon();
  if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_MessageBoxQuestion);
  m_pIcon->setPixmap(icon.pixmap(32, 32));
  m_pText = new QLabel(this);
  m_pText->setWordWrap(true);
  m_pText->setMinimumWidth(260);
  m_pYes = new QPushButton(QStringLiteral("&Yes"), this);
  m_pNo = new QPushButton(QStringLiteral("&No"), this);
  m_pYes->setDefault(true);
  // The code given to done() is what exec() returns in DoModal.
  connect(m_pYes, &QPushButton::clicked, this, [this] { done(kIdOk); });
  connect(m_pNo, &QPushButton::clicked, this, [this] { done(kIdCancel); });

  auto* top = new QHBoxLayout;
  top->addWidget(m_pIcon, 0, Qt::AlignTop);
  top->addWidget(m_pText, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_pYes);
  buttons->addWidget(m_pNo);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

void CConnectPromptDialog::SetMessage(int id) { m_pText->setText(ResText(id)); }

QString CConnectPromptDialog::Message() const { return m_pText->text(); }

int CConnectPromptDialog::DoModal() {
  const int result = exec();
  // Escape and the window's close button reject with 0: both are a No.
  return result == kIdOk ? kIdOk : kIdCancel;
}

bool CConnectPromptDialog::Ask(QWidget* parent, int id) {
  // The terminal is ending with nobody to answer: it does not connect.
  if (GetPromptService().IsUnattended()) return GetPromptService().AskYesNo(parent, QString(), ResText(id));
  CConnectPromptDialog dialog(parent);
  dialog.SetMessage(id);
  const Runner& runner = RunnerSlot();
  // An empty std::function tests false, so SetRunner(nullptr) brings the real window back. Only
  // kIdOk counts as Yes, whatever else a runner returns.
  const int result = runner ? runner(dialog) : dialog.DoModal();
  return result == kIdOk;
}

void CConnectPromptDialog::SetRunner(Runner runner) { RunnerSlot() = std::move(runner); }
