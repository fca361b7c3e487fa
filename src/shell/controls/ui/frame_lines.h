// The one-pixel lines of a 3-D frame, shared by the drawn buttons.
#pragma once

#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QPainter>

// `topLeft` on the top and left edges, `bottomRight` on the bottom and right
// edges, all inside `rect`.
inline void Draw3dRect(QPainter& painter, const QRect& rect, const QColor& topLeft, const QColor& bottomRight) {
  const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  painter.setPen(topLeft);
  painter.drawLine(l, t, r - 1, t);
  painter.drawLine(l, t, l, b - 1);
  painter.setPen(bottomRight);
  painter.drawLine(l, b, r, b);
  painter.drawLine(r, t, r, b);
}
