/*
 * Puts the notice's message and tick box on screen in a dialog built on first use. The setters
 * pass the new value to the base class and then call Refresh, which copies the stored state into
 * the widgets. State set before the window exists therefore appears once Create runs. The dialog
 * owns its widgets, and this object owns the dialog.
 */
#include "studies/framework/ui/minder_notice_wnd.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

constexpr int kIdsOk = 130;
constexpr int kIdsShowOnNext = 34460;

QString TextOr(int id, const char* english) {
  const QString text = ResText(id);
  return text.isEmpty() ? QString::fromLatin1(english) : text;
}

}  // namespace

// The dialog has no parent to delete it. The QPointer reads null if it is already gone, and
// deleting null does nothing.
CMinderNoticeWnd::~CMinderNoticeWnd() { delete m_pWnd.data(); }

void CMinderNoticeWnd::Create() {
  if (m_pWnd) return;
  auto* wnd = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  wnd->setObjectName(QStringLiteral("MinderNotice"));
  wnd->setWindowTitle(QStringLiteral("Minder"));
  wnd->setModal(false);
  m_pMessage = new QLabel(wnd);
  m_pMessage->setObjectName(QStringLiteral("static1580"));
  m_pMessage->setAlignment(Qt::AlignCenter);
  m_pMessage->setWordWrap(true);
  m_pMessage->setMinimumSize(270, 70);
  m_pShowOnNext = new QCheckBox(wnd);
  m_pShowOnNext->setObjectName(QStringLiteral("check1581"));
  m_pOk = new QPushButton(wnd);
  m_pOk->setDefault(true);
  // The English interface shows the button's text in capitals.
  const QString ok = TextOr(kIdsOk, "Ok");
  m_pOk->setText(AppSettings().m_nLanguage == 1 ? ok.toUpper() : ok);
  m_pShowOnNext->setText(TextOr(kIdsShowOnNext, "Show on next"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_pShowOnNext);
  buttons->addStretch(1);
  buttons->addWidget(m_pOk);
  auto* layout = new QVBoxLayout(wnd);
  layout->addWidget(m_pMessage, 1);
  layout->addLayout(buttons);

  // OK only hides it: the window waits for the next notice.
  QObject::connect(m_pOk, &QPushButton::clicked, wnd, &QWidget::hide);
  // Only the user's clicks count: a notice ticking the box itself is no choice.
  QObject::connect(m_pShowOnNext, &QCheckBox::clicked, wnd, [this](bool on) { UserSetShowOnNext(on); });
  // Must be set before Refresh, which returns at once without a window.
  m_pWnd = wnd;
  Refresh();
  // The text has to be in place before sizing, and the size settled before the frame is centred.
  wnd->adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = wnd->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    wnd->move(frame.topLeft());
  }
  m_created = true;
}

bool CMinderNoticeWnd::IsVisible() const { return m_pWnd && m_pWnd->isVisible(); }

void CMinderNoticeWnd::Show() {
  if (!m_pWnd) Create();
  m_pWnd->show();
  m_pWnd->raise();
  m_visible = true;
}

void CMinderNoticeWnd::SetShowOnNext(bool on) {
  CMinderNoticeDlg::SetShowOnNext(on);
  Refresh();
}

void CMinderNoticeWnd::SetMessage(const std::string& text) {
  CMinderNoticeDlg::SetMessage(text);
  Refresh();
}

void CMinderNoticeWnd::Refresh() {
  if (!m_pWnd) return;
  m_pMessage->setText(UiText(m_message));
  // setChecked emits toggled but not clicked, so the handler connected in Create does not run.
  m_pShowOnNext->setChecked(m_showOnNext);
}
