#include "shell/ui/bars/bar_glyphs.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 15;

QPixmap Blank() {
  QPixmap p(kWidth, kHeight);
  p.fill(Qt::transparent);
  return p;
}

// One colour per group of commands, so a bar reads as one family.
QColor GroupColour(int command) {
  if (command >= 10641 && command <= 10646) return QColor(30, 90, 170);   // workspace
  if (command >= 10650 && command <= 10660) return QColor(0, 120, 120);   // tabs and views
  if (command >= 10962 && command <= 10971) return QColor(170, 60, 20);   // chart
  if (command >= 10978 && command <= 11001) return QColor(110, 50, 150);  // plot tools
  if (command >= 11055 && command <= 11067) return QColor(20, 120, 40);   // monitor
  if (command >= 33470 && command <= 33477) return QColor(150, 110, 0);   // full page
  if (command >= 33190 && command <= 33198) return QColor(90, 90, 90);    // split layouts
  return QColor(40, 70, 120);
}

void DrawShape(QPainter& g, int shape, const QColor& c) {
  const QColor light = c.lighter(170);
  g.setPen(QPen(c, 1));
  switch (shape) {
    case 0:  // a page
      g.setBrush(Qt::white);
      g.drawRect(3, 1, 9, 12);
      g.drawLine(5, 4, 10, 4);
      g.drawLine(5, 7, 10, 7);
      g.drawLine(5, 10, 9, 10);
      break;
    case 1:  // a folder
      g.setBrush(light);
      g.drawRect(1, 4, 13, 9);
      g.drawRect(1, 2, 5, 2);
      break;
    case 2:  // bars
      g.setBrush(c);
      g.drawRect(2, 8, 2, 5);
      g.drawRect(6, 4, 2, 9);
      g.drawRect(10, 6, 2, 7);
      break;
    case 3: {  // a line chart
      g.setPen(QPen(c, 2));
      const QPoint pts[] = {{1, 12}, {5, 7}, {8, 9}, {14, 2}};
      g.drawPolyline(pts, 4);
      break;
    }
    case 4:  // candles
      g.drawLine(4, 1, 4, 13);
      g.drawLine(11, 2, 11, 12);
      g.setBrush(Qt::white);
      g.drawRect(2, 4, 4, 6);
      g.setBrush(c);
      g.drawRect(9, 5, 4, 5);
      break;
    case 5:  // a grid
      g.setBrush(Qt::white);
      g.drawRect(1, 1, 13, 12);
      g.drawLine(1, 5, 14, 5);
      g.drawLine(1, 9, 14, 9);
      g.drawLine(6, 1, 6, 13);
      break;
    case 6:  // an arrow right
      g.setBrush(c);
      g.drawPolygon(QPolygon({{2, 5}, {8, 5}, {8, 2}, {14, 7}, {8, 12}, {8, 9}, {2, 9}}));
      break;
    case 7:  // an arrow left
      g.setBrush(c);
      g.drawPolygon(QPolygon({{13, 5}, {7, 5}, {7, 2}, {1, 7}, {7, 12}, {7, 9}, {13, 9}}));
      break;
    case 8:  // a diagonal line with handles
      g.setPen(QPen(c, 2));
      g.drawLine(2, 12, 13, 2);
      g.setBrush(light);
      g.setPen(QPen(c, 1));
      g.drawRect(1, 11, 3, 3);
      g.drawRect(11, 1, 3, 3);
      break;
    case 9:  // a circle
      g.setBrush(light);
      g.drawEllipse(2, 1, 11, 11);
      break;
    case 10:  // a plus
      g.setPen(QPen(c, 3));
      g.drawLine(7, 2, 7, 12);
      g.drawLine(2, 7, 12, 7);
      break;
    default:  // panes side by side
      g.setBrush(Qt::white);
      g.drawRect(1, 2, 6, 10);
      g.setBrush(light);
      g.drawRect(8, 2, 6, 10);
      break;
  }
}

}  // namespace

QIcon CommandGlyph(int command) {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing, false);
  DrawShape(g, command % 12, GroupColour(command));
  g.end();
  return QIcon(p);
}

QIcon ConnectGlyph(bool online) {
  QPixmap p = Blank();
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing, true);
  const QColor c = online ? QColor(0, 140, 40) : QColor(190, 30, 30);
  g.setPen(QPen(c, 1));
  g.setBrush(c);
  // The plug (left) and the socket (right); apart when offline.
  const int gap = online ? 0 : 3;
  g.drawRect(1, 5, 5 - gap, 5);
  g.drawLine(6 - gap, 6, 8 - gap, 6);
  g.drawLine(6 - gap, 9, 8 - gap, 9);
  g.setBrush(Qt::white);
  g.drawRect(9, 4, 5, 7);
  g.setPen(QPen(c, 2));
  g.drawLine(0, 7, 1, 7);
  g.drawLine(14, 7, 15, 7);
  if (!online) {
    g.setPen(QPen(c, 1));
    g.drawLine(5, 1, 9, 13);
  }
  g.end();
  return QIcon(p);
}
