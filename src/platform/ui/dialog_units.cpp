/*
 * Converts dialog-unit coordinates into pixels from the metrics of a widget's font, so that a
 * layout grows with the font.
 */
#include "platform/ui/dialog_units.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QWidget>
#include <cmath>

QSize DialogUnits(const QWidget& widget, int x, int y) {
  const QFontMetricsF metrics(widget.font());
  // The average width of the 52 Latin letters, as the dialog base unit is
  // measured.
  const double average =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
  // With an average letter width of 7 pixels, x = 10 gives 17.5, which lround takes away from zero
  // to 18.
  return QSize(static_cast<int>(std::lround(x * average / 4.0)),
               static_cast<int>(std::lround(y * metrics.height() / 8.0)));
}

void PlaceInDialogUnits(QWidget& dialog, QWidget& child, int x, int y, int w, int h) {
  const QSize at = DialogUnits(dialog, x, y);
  const QSize size = DialogUnits(dialog, w, h);
  child.setGeometry(at.width(), at.height(), size.width(), size.height());
}
