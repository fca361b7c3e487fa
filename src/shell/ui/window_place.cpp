#include "shell/ui/window_place.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QWidget>
#include <algorithm>

namespace {

// "CVPLACE1 x y width height maximised": text, so it reads the same on
// every machine.
constexpr char kTag[] = "CVPLACE1";
constexpr int kMinSide = 50;

}  // namespace

QRect KeptInside(QRect rect, const QRect& area) {
  if (area.isEmpty()) return rect;
  rect.setWidth(std::min(rect.width(), area.width()));
  rect.setHeight(std::min(rect.height(), area.height()));
  rect.moveLeft(std::clamp(rect.left(), area.left(), area.right() - rect.width() + 1));
  rect.moveTop(std::clamp(rect.top(), area.top(), area.bottom() - rect.height() + 1));
  return rect;
}

QRect FreeScreenArea(const QPoint& point, const QWidget& window) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = window.screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

bool CloseOnEscape(QWidget& window, QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape) return false;
  event->accept();
  window.close();
  return true;
}

void MoveOnScreen(QWidget& window, const QPoint& at) {
  // Before its first showing a window may not know its frame yet.
  const QSize outer = window.frameGeometry().size().expandedTo(window.size());
  window.move(KeptInside(QRect(at, outer), FreeScreenArea(at, window)).topLeft());
}

QByteArray SaveWindowPlace(const QWidget& window) {
  const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  return QByteArray(kTag) + ' ' + QByteArray::number(normal.x()) + ' ' + QByteArray::number(normal.y()) + ' ' +
         QByteArray::number(normal.width()) + ' ' + QByteArray::number(normal.height()) + ' ' +
         QByteArray::number(window.isMaximized() ? 1 : 0);
}

bool RestoreWindowPlace(QWidget& window, const QByteArray& place) {
  const QList<QByteArray> parts = place.trimmed().split(' ');
  if (parts.size() != 6 || parts[0] != kTag) return false;
  int values[5] = {};
  for (int i = 0; i < 5; ++i) {
    bool ok = false;
    values[i] = parts[i + 1].toInt(&ok);
    if (!ok) return false;
  }
  QRect rect(values[0], values[1], values[2], values[3]);
  if (rect.width() < kMinSide || rect.height() < kMinSide || (values[4] != 0 && values[4] != 1)) return false;
  // The screen it was on, or the window's own when that one is gone.
  rect = KeptInside(rect, FreeScreenArea(rect.center(), window));
  window.setWindowState(window.windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
  window.setGeometry(rect);
  if (values[4] == 1) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  return true;
}
