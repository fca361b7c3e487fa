/*
 * Base for floating windows that stay in the application's table from Register until they close or
 * are destroyed, and are deleted through the event loop after closing.
 */
#include "shell/ui/float_wnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "shell/ui/app.h"
#include "shell/ui/window_place.h"

CFloatWnd::CFloatWnd(QWidget* parent) : QWidget(parent, Qt::Window) {}

// Covers a window deleted without having been closed.
CFloatWnd::~CFloatWnd() { Unregister(); }

QString CFloatWnd::GetTitle() const { return {}; }

uint16_t CFloatWnd::Register() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  m_nId = app ? app->AddFloatWnd(this) : 0;
  return m_nId;
}

void CFloatWnd::Unregister() {
  if (CCorvantiApp* app = CCorvantiApp::Instance()) app->RemoveFloatWnd(this);
  m_nId = 0;
}

void CFloatWnd::closeEvent(QCloseEvent* event) {
  // An ignored event keeps the window open and registered. The flag stops a second close event
  // from repeating the teardown before the deferred deletion runs.
  if (!event->isAccepted() || m_bClosing) return;
  m_bClosing = true;
  Unregister();
  QWidget::closeEvent(event);
  deleteLater();
}

void CFloatWnd::CenterOnScreen(const QWidget* over) {
  const QScreen* screen = over != nullptr ? over->screen() : nullptr;
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  QRect outer(QPoint(0, 0), frameGeometry().size().expandedTo(size()));
  outer.moveCenter(screen->availableGeometry().center());
  MoveOnScreen(*this, outer.topLeft());
}
