/*
 * Paints the pictures of toolbar and menu commands in code. GlyphOf turns a command number into a
 * drawing closure, and Render runs that closure once for each icon size. The small drawing pieces
 * share one painter: each sets the pen and brush it needs and leaves them set, so the order of
 * calls decides both what covers what and which colours the next shape gets. CommandIcon asks the
 * desktop's icon theme first and falls back on these drawings, while CommandGlyph draws in every
 * case. Pixmaps need a running QGuiApplication, so no icon can be made before it exists.
 */
#include "shell/ui/bars/bar_glyphs.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmap>
#include <array>
#include <functional>

namespace {

// Glyphs are drawn on a 16 x 16 grid and rendered at 16 and 32 pixels, so
// they stay sharp on screens that scale.
constexpr int kGrid = 16;

// The palette of the glyphs.
const QColor kInk(50, 60, 75);
// Opaque white, not transparent: the hub of a gear and the rim of a badge stay white on a dark
// toolbar too.
const QColor kPaper(255, 255, 255);
const QColor kBlue(40, 100, 190);
const QColor kGreen(30, 140, 60);
const QColor kRed(200, 40, 40);
const QColor kAmber(220, 160, 30);
const QColor kPurple(120, 60, 170);
const QColor kTeal(0, 125, 130);
const QColor kGrey(130, 135, 145);

using Draw = std::function<void(QPainter&)>;

// Runs `draw` once per size, so a closure must give the same picture each time and keep no state
// between runs. It must not be empty either, as calling an empty std::function throws;
// CommandGlyph checks for that first.
QIcon Render(const Draw& draw) {
  QIcon icon;
  for (int size : {kGrid, 2 * kGrid}) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined contents; without this fill, stray pixels would show around the
    // glyph.
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    // Lets every drawing use grid coordinates: the factor is 1 for 16 pixels and 2 for 32, so x =
    // 8 lands on pixel 16 of the larger one. The division is done in double so that an added size
    // such as 24 would give 1.5 and not 1.
    g.scale(size / double(kGrid), size / double(kGrid));
    draw(g);
    // The painter has to let go of the pixmap before the icon takes its copy.
    g.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

// Widths are in grid units, so a pen of 1 is two pixels wide in the 32-pixel picture. Round caps
// lengthen a line by half its width at both ends and make drawPoint leave a round dot, which the
// printer's lamp and the calendar's days rely on.
QPen Pen(const QColor& c, double width = 1.0) { return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// ---- pieces ----

// A sheet of paper with a folded corner, inside (x, y, w, h).
void Sheet(QPainter& g, QRectF r, bool lines = true) {
  // The cut corner takes 3 units from the top and the right edge, so `r` has to be clearly larger
  // than that in both directions.
  QPainterPath p;
  p.moveTo(r.left(), r.top());
  p.lineTo(r.right() - 3, r.top());
  p.lineTo(r.right(), r.top() + 3);
  p.lineTo(r.right(), r.bottom());
  p.lineTo(r.left(), r.bottom());
  p.closeSubpath();
  g.setPen(Pen(kInk));
  g.setBrush(kPaper);
  g.drawPath(p);
  g.drawLine(QPointF(r.right() - 3, r.top()), QPointF(r.right() - 3, r.top() + 3));
  g.drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.right(), r.top() + 3));
  if (!lines) return;
  g.setPen(Pen(kGrey));
  // The text lines start below the fold and stop more than one unit above the lower edge. A sheet
  // from 0.5 to 13.5 gets three, at 5.5, 8 and 10.5; the next, at 13, is past the limit of 12.5.
  for (double y = r.top() + 5; y < r.bottom() - 1; y += 2.5)
    g.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
}

void Folder(QPainter& g, bool open) {
  g.setPen(Pen(QColor(150, 100, 10)));
  g.setBrush(QColor(240, 200, 90));
  g.drawPolygon(QPolygonF({{1.5, 3.5}, {6, 3.5}, {7.5, 5}, {13.5, 5}, {13.5, 13.5}, {1.5, 13.5}}));
  // The front flap is painted over the closed folder and shares its lower edge, so the body has to
  // come first.
  if (open) {
    g.setBrush(QColor(250, 220, 120));
    g.drawPolygon(QPolygonF({{3.5, 7.5}, {15, 7.5}, {13.5, 13.5}, {1.5, 13.5}}));
  }
}

// The outline and the frames of both inner panels take a darker shade of `body`, so passing
// another colour recolours the whole disk consistently.
void Disk(QPainter& g, const QColor& body = kBlue) {
  g.setPen(Pen(body.darker(140)));
  g.setBrush(body);
  g.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
  g.setBrush(kPaper);
  g.drawRect(QRectF(4, 1.5, 7, 5));
  g.setBrush(QColor(220, 225, 235));
  g.drawRect(QRectF(3.5, 9, 9, 5.5));
}

// A small round badge in the lower right corner: a plus, a minus or a cross.
enum class Badge { kPlus, kMinus, kCross };
// Call it after the rest of the picture: the filled disc covers what lies between 8.5 and 15.5 in
// both directions, and its white rim sets it off from the drawing below. The signs are drawn
// around (12, 12), the middle of that disc.
void CornerBadge(QPainter& g, Badge badge, const QColor& c) {
  g.setPen(Pen(kPaper, 1));
  g.setBrush(c);
  g.drawEllipse(QRectF(8.5, 8.5, 7, 7));
  g.setPen(Pen(kPaper, 1.5));
  const QPointF m(12, 12);
  if (badge == Badge::kCross) {
    g.drawLine(m + QPointF(-1.8, -1.8), m + QPointF(1.8, 1.8));
    g.drawLine(m + QPointF(-1.8, 1.8), m + QPointF(1.8, -1.8));
    return;
  }
  // Plus and minus share the level bar; only the plus gets the upright one. The cross has already
  // returned.
  g.drawLine(m + QPointF(-2.2, 0), m + QPointF(2.2, 0));
  if (badge == Badge::kPlus) g.drawLine(m + QPointF(0, -2.2), m + QPointF(0, 2.2));
}

void Magnifier(QPainter& g, QPointF centre, double radius, const QColor& rim = kInk) {
  g.setPen(Pen(rim, 1.6));
  g.setBrush(QColor(220, 235, 250));
  g.drawEllipse(centre, radius, radius);
  g.setPen(Pen(rim, 2.4));
  // The handle leaves at 45 degrees. The rim lies at about 0.707 of the radius along each axis
  // there, so 0.72 starts the handle just on it. With centre 6.5 and radius 5, d is 3.6 and the
  // handle runs from 10.1 to 14.1.
  const double d = radius * 0.72;
  g.drawLine(centre + QPointF(d, d), centre + QPointF(d + 4, d + 4));
}

void Label(QPainter& g, QRectF r, const QString& text, const QColor& c, double pixelSize, bool bold = true) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // The size is in grid units and grows with the painter's scale like everything else. Qt takes
  // whole pixel sizes only, so a fraction is rounded first: 6.5 becomes 7.
  font.setPixelSize(qRound(pixelSize));
  font.setBold(bold);
  g.setFont(font);
  g.setPen(c);
  g.drawText(r, Qt::AlignCenter, text);
}

// A grid of rows x columns panes filling the glyph.
void Panes(QPainter& g, int rows, int columns) {
  const QRectF r(1.5, 2.5, 13, 11);
  g.setPen(Pen(kInk));
  g.setBrush(kPaper);
  g.drawRect(r);
  g.setPen(Pen(kBlue));
  for (int i = 1; i < rows; ++i) {
    // n rows need n - 1 dividers, hence the loop from 1; a single row gets none. The height is a
    // double, so the division keeps its fraction: two rows put the line at 2.5 + 11 / 2 = 8.
    const double y = r.top() + r.height() * i / rows;
    g.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  for (int i = 1; i < columns; ++i) {
    const double x = r.left() + r.width() * i / columns;
    g.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
  }
}

// A table of a monitor page: a header row and three columns.
void Table(QPainter& g) {
  // The header ends at 4.5, the row lines lie at 7.5 and 10, and the column lines at 4.5 and 8.5.
  // The cases 11055, 11062, 11056 and 11057 in GlyphOf tint a column or a row by these same
  // numbers, so moving a line here means moving their rectangles too.
  const QRectF r(0.5, 1.5, 12, 11);
  g.setPen(Pen(kInk));
  g.setBrush(kPaper);
  g.drawRect(r);
  g.setBrush(QColor(200, 215, 235));
  g.drawRect(QRectF(r.left(), r.top(), r.width(), 3));
  g.setPen(Pen(kGrey));
  for (double y : {7.5, 10.0}) g.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  for (double x : {4.5, 8.5}) g.drawLine(QPointF(x, r.top() + 3), QPointF(x, r.bottom()));
}

void Candles(QPainter& g, const QColor& up = kGreen, const QColor& down = kRed) {
  // y grows downwards, so `top` is the smaller number of a body: the middle candle has its wick
  // from 3 to 12 and its body from 5 to 10.
  const struct {
    double x, wickTop, top, bottom, wickBottom;
    bool rising;
  } candles[] = {{3, 6, 8, 12, 14, false}, {7.5, 3, 5, 10, 12, true}, {12, 1.5, 3, 7, 9, true}};
  for (const auto& c : candles) {
    const QColor colour = c.rising ? up : down;
    g.setPen(Pen(colour.darker(130)));
    g.drawLine(QPointF(c.x, c.wickTop), QPointF(c.x, c.wickBottom));
    // Rising bodies are hollow and falling ones filled, so the two kinds still differ when a
    // caller passes the same grey for both. The body is painted after the wick and hides the part
    // behind it.
    g.setBrush(c.rising ? kPaper : colour);
    g.drawRect(QRectF(c.x - 1.5, c.top, 3, c.bottom - c.top));
  }
}

// A line chart rising from the lower left.
void PriceLine(QPainter& g, const QColor& c = kBlue) {
  g.setPen(Pen(c, 1.5));
  g.setBrush(Qt::NoBrush);
  g.drawPolyline(QPolygonF({{1.5, 12}, {5, 8}, {8, 10}, {11, 5}, {14.5, 3}}));
}

// Leaves the grey pen in place and does not touch the brush; callers choose their own pen before
// drawing on.
void Axes(QPainter& g) {
  g.setPen(Pen(kGrey));
  g.drawLine(QPointF(1.5, 1.5), QPointF(1.5, 14.5));
  g.drawLine(QPointF(1.5, 14.5), QPointF(14.5, 14.5));
}

// A white square centred on `at`. Draw it after the line it belongs to, so that it covers the
// line's end.
void Handle(QPainter& g, QPointF at) {
  g.setPen(Pen(kInk, 0.8));
  g.setBrush(kPaper);
  g.drawRect(QRectF(at.x() - 1.5, at.y() - 1.5, 3, 3));
}

void Arrow(QPainter& g, QPointF from, QPointF to, const QColor& c, double width = 2) {
  g.setPen(Pen(c, width));
  g.drawLine(from, to);
  // The line runs from the tip back to the tail, because setLength and setAngle keep the first
  // point fixed: both barbs then start at the tip, 4 units long and 35 degrees to either side of
  // the shaft. For an arrow from (8, 15) up to (8, 1.5) they end near (10.3, 4.8) and (5.7, 4.8).
  // The two points must differ, as a line of no length has no direction.
  QLineF line(to, from);
  QLineF left = line;
  left.setLength(4);
  left.setAngle(line.angle() + 35);
  QLineF right = line;
  right.setLength(4);
  right.setAngle(line.angle() - 35);
  g.setBrush(c);
  g.drawPolygon(QPolygonF({to, left.p2(), right.p2()}));
}

void Tab(QPainter& g, const QColor& fill) {
  g.setPen(Pen(kInk));
  g.setBrush(fill);
  g.drawPolygon(QPolygonF({{1.5, 14.5}, {1.5, 5.5}, {3, 3.5}, {8, 3.5}, {9.5, 5.5}, {14.5, 5.5}, {14.5, 14.5}}));
  g.setPen(Pen(kGrey));
  g.drawLine(QPointF(1.5, 7), QPointF(14.5, 7));
}

void Gear(QPainter& g, QPointF centre, double radius, const QColor& c) {
  QPainterPath teeth;
  for (int i = 0; i < 8; ++i) {
    // Each tooth is a wedge from the centre, 24 degrees wide and 1.8 units longer than the radius.
    // Eight of them, 45 degrees apart, do not overlap.
    QLineF spoke(centre, centre + QPointF(radius, 0));
    spoke.setAngle(i * 45.0);
    QLineF a = spoke, b = spoke;
    a.setAngle(spoke.angle() - 12);
    b.setAngle(spoke.angle() + 12);
    a.setLength(radius + 1.8);
    b.setLength(radius + 1.8);
    teeth.addPolygon(QPolygonF({centre, a.p2(), b.p2()}));
  }
  g.setPen(Qt::NoPen);
  g.setBrush(c);
  g.drawPath(teeth);
  // The disc covers the inner part of the wedges, so only their outer ends stand out as teeth.
  g.drawEllipse(centre, radius, radius);
  g.setBrush(kPaper);
  g.drawEllipse(centre, radius * 0.4, radius * 0.4);
}

void Refresh(QPainter& g, const QColor& c) {
  g.setPen(Pen(c, 1.8));
  g.setBrush(Qt::NoBrush);
  const QRectF r(2.5, 2.5, 11, 11);
  // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arcs
  // run from 100 to 250 and from 280 to 430 (that is, 70) degrees, which leaves two opposite gaps
  // of 30 degrees for the arrow heads.
  g.drawArc(r, 100 * 16, 150 * 16);
  g.drawArc(r, 280 * 16, 150 * 16);
  g.setBrush(c);
  g.setPen(Pen(c, 1));
  g.drawPolygon(QPolygonF({{13.8, 3.2}, {14.2, 7.6}, {10.2, 6.4}}));
  // This head is the first one turned by half a circle about (8, 8): each coordinate is 16 minus
  // its partner, so (13.8, 3.2) becomes (2.2, 12.8). Change both together to keep the picture
  // symmetric.
  g.drawPolygon(QPolygonF({{2.2, 12.8}, {1.8, 8.4}, {5.8, 9.6}}));
}

void Printer(QPainter& g) {
  g.setPen(Pen(kInk));
  g.setBrush(kPaper);
  g.drawRect(QRectF(4.5, 1.5, 7, 5));
  g.setBrush(QColor(190, 195, 205));
  // The body goes over the lower edge of the blank sheet, and the printed sheet below goes over
  // the body, so the paper seems to pass through.
  g.drawRoundedRect(QRectF(1.5, 6, 13, 6), 1, 1);
  g.setBrush(kPaper);
  g.drawRect(QRectF(4.5, 10, 7, 4.5));
  g.setPen(Pen(kGreen, 1.2));
  g.drawPoint(QPointF(12.5, 8));
}

void Screen(QPainter& g) {
  g.setPen(Pen(kInk));
  g.setBrush(QColor(200, 225, 250));
  g.drawRect(QRectF(1.5, 1.5, 13, 9));
  g.setBrush(kGrey);
  g.drawRect(QRectF(6, 10.5, 4, 2));
  g.drawRect(QRectF(4, 12.5, 8, 1.5));
}

// Shows the state by shape as well as by colour: offline the plug is pulled back and a stroke
// crosses the picture. The commands 10800 and 10801 and ConnectGlyph share it, so they look alike.
void DrawConnectPlug(QPainter& g, bool online) {
  const QColor c = online ? QColor(0, 140, 40) : QColor(190, 30, 30);
  g.setPen(Pen(c, 1));
  g.setBrush(c);
  // The plug (left) and the socket (right); apart when offline.
  const double gap = online ? 0 : 3;
  // The plug's left edge stays at 1 and its right edge moves. Online the body ends at 6 and the
  // prongs at 8.5, where their round caps touch the socket at 9; offline these become 3 and 5.5,
  // which leaves an open space.
  g.drawRect(QRectF(1, 5, 5 - gap, 6));
  g.drawLine(QPointF(6 - gap, 6.5), QPointF(8.5 - gap, 6.5));
  g.drawLine(QPointF(6 - gap, 9.5), QPointF(8.5 - gap, 9.5));
  g.setBrush(kPaper);
  g.drawRect(QRectF(9, 4, 5.5, 8));
  g.setPen(Pen(c, 2));
  g.drawLine(QPointF(0, 8), QPointF(1, 8));
  g.drawLine(QPointF(14.5, 8), QPointF(16, 8));
  if (!online) {
    // Back to the thin pen, as the cable ends were drawn with a width of 2.
    g.setPen(Pen(c, 1));
    g.drawLine(QPointF(5, 1), QPointF(9, 15));
  }
}

// ---- the glyphs, one per command ----

// Split layouts: rows and columns of the command.
bool SplitLayout(int command, int& rows, int& columns) {
  static constexpr std::array<std::array<int, 2>, 9> kLayouts = {
      {{2, 1}, {3, 1}, {4, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {3, 3}, {4, 4}}};
  // Keeps the index below within the nine entries; a smaller command would wrap to a huge size_t.
  // On false, `rows` and `columns` keep their values. A further layout needs both a table entry
  // and a higher upper limit here.
  if (command < 33190 || command > 33198) return false;
  // Rows come first in each pair: 33194 has index 4, which is {1, 3}, one row of three columns.
  rows = kLayouts[static_cast<size_t>(command - 33190)][0];
  columns = kLayouts[static_cast<size_t>(command - 33190)][1];
  return true;
}

// The code and the colour are captured by value, because the closure runs later, when the caller's
// arguments are gone. A code of three letters, such as LME, gets the smaller type to fit the same
// badge.
Draw MarketBadge(const QString& code, const QColor& c) {
  return [code, c](QPainter& g) {
    g.setPen(Pen(c.darker(130)));
    g.setBrush(c);
    g.drawRoundedRect(QRectF(0.5, 3, 15, 10), 2, 2);
    Label(g, QRectF(0, 3, 16, 10), code, kPaper, code.size() > 2 ? 6.5 : 8);
  };
}

Draw Horseshoe(const QColor& c) {
  return [c](QPainter& g) {
    g.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
    g.setBrush(Qt::NoBrush);
    // Starts at 200 degrees and goes clockwise for 220, over the top to 340, so the shoe is open
    // at the bottom. The two legs below carry on from the ends of the arc, and the flat caps cut
    // them off square.
    g.drawArc(QRectF(3, 2, 10, 10), 200 * 16, -220 * 16);
    g.drawLine(QPointF(3.6, 9.5), QPointF(4.5, 14));
    g.drawLine(QPointF(12.4, 9.5), QPointF(11.5, 14));
    g.setPen(Pen(kPaper, 1));
    for (QPointF p : {QPointF(4.2, 6), QPointF(8, 3.3), QPointF(11.8, 6)}) g.drawPoint(p);
  };
}

Draw FibonacciLevels() {
  return [](QPainter& g) {
    Axes(g);
    g.setPen(Pen(kAmber, 1));
    // The sloping line climbs from 13 to 3, so these levels stand at 100, 70, 50, 30 and 0 percent
    // of its height, from top to bottom.
    for (double y : {3.0, 6.0, 8.0, 10.0, 13.0}) g.drawLine(QPointF(3, y), QPointF(14.5, y));
    g.setPen(Pen(kBlue, 1.5));
    g.drawLine(QPointF(3, 13), QPointF(14, 3));
  };
}

// Returns an empty Draw for a command without a picture; HasCommandGlyph and CommandGlyph both
// depend on that. Nothing is painted here, only a closure is chosen. Commands that share a picture
// capture `command` by value and pick their variant when the closure runs. A new command needs a
// case of its own, as a repeated label does not compile.
Draw GlyphOf(int command) {
  int rows = 0, columns = 0;
  // The split layouts are a range of numbers and are settled before the switch.
  if (SplitLayout(command, rows, columns)) return [rows, columns](QPainter& g) { Panes(g, rows, columns); };
  switch (command) {
    // connection, workspace and files
    case 10640:
    case 10800: return [](QPainter& g) { DrawConnectPlug(g, false); };
    case 10801: return [](QPainter& g) { DrawConnectPlug(g, true); };
    case 10641:
      return [](QPainter& g) {
        Sheet(g, QRectF(1.5, 0.5, 10, 13));
        CornerBadge(g, Badge::kPlus, kGreen);
      };
    case 10642:
    case 57601: return [](QPainter& g) { Folder(g, true); };
    case 10643:
    case 10807: return [](QPainter& g) { Disk(g); };
    case 10630:
      return [](QPainter& g) {
        Disk(g);
        g.setPen(Pen(kAmber, 2));
        g.drawLine(QPointF(9, 14), QPointF(15, 8));
      };
    case 10644: return [](QPainter& g) { Gear(g, QPointF(8, 8), 4.5, kGrey.darker(120)); };
    case 10646:
    case 57664:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue.darker(130)));
        g.setBrush(kBlue);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        Label(g, QRectF(1.5, 1.5, 13, 13), QStringLiteral("i"), kPaper, 11);
      };
    case 10806:
      return [](QPainter& g) {
        Folder(g, false);
        Sheet(g, QRectF(6.5, 6.5, 8, 9), false);
      };
    case 33150:
      return [](QPainter& g) {
        Sheet(g, QRectF(1.5, 0.5, 10, 13));
        CornerBadge(g, Badge::kCross, kRed);
      };
    case 57607: return [](QPainter& g) { Printer(g); };
    case 57609:
      return [](QPainter& g) {
        Sheet(g, QRectF(1.5, 0.5, 10, 13));
        Magnifier(g, QPointF(9, 9), 3.5);
      };
    case 10805:
      return [](QPainter& g) {
        Screen(g);
        g.setPen(Pen(kInk, 0.8));
        g.setBrush(kPaper);
        g.drawRect(QRectF(9.5, 7.5, 6, 4));
      };
    case 11101:
      return [](QPainter& g) {
        Sheet(g, QRectF(0.5, 0.5, 11, 14), false);
        g.setPen(Pen(kGreen, 1.4));
        for (double y : {4.5, 8.5}) {
          g.drawPolyline(QPolygonF({{2.5, y}, {3.5, y + 1}, {5, y - 1}}));
          g.setPen(Pen(kGrey));
          g.drawLine(QPointF(6.5, y), QPointF(10, y));
          // Back to green for the tick of the second row, which would otherwise be drawn in grey.
          g.setPen(Pen(kGreen, 1.4));
        }
        Gear(g, QPointF(12, 12), 2.3, kInk);
      };
    // page views
    case 10654:
      return [](QPainter& g) {
        Tab(g, QColor(220, 235, 250));
        Arrow(g, QPointF(8, 11), QPointF(4, 9), kBlue, 1.2);
        Arrow(g, QPointF(8, 11), QPointF(12.5, 13), kBlue, 1.2);
      };
    case 10656:
    case 10655:
      return [command](QPainter& g) {
        Magnifier(g, QPointF(6.5, 6.5), 5);
        g.setPen(Pen(kInk, 1.5));
        g.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
        // Both zoom commands show the level bar; 10656 adds the upright one and so turns the minus
        // into a plus.
        if (command == 10656) g.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
      };
    case 10657:
      return [](QPainter& g) {
        Panes(g, 2, 2);
        g.setPen(Pen(kBlue));
        g.setBrush(QColor(150, 190, 240));
        // Exactly the upper left pane of the 2 x 2 grid: half of its 13 x 11 area, from its corner
        // at (1.5, 2.5).
        g.drawRect(QRectF(1.5, 2.5, 6.5, 5.5));
        Arrow(g, QPointF(6, 6), QPointF(13, 12), kBlue, 1.4);
      };
    case 10658:
    case 10659:
      return [command](QPainter& g) {
        Label(g, QRectF(0, 2, 11, 13), QStringLiteral("A"), kInk, command == 10658 ? 13 : 9);
        const bool up = command == 10658;
        // Label left its text colour as the pen; without this the triangle would get an outline.
        g.setPen(Qt::NoPen);
        g.setBrush(up ? kGreen : kRed);
        if (up)
          g.drawPolygon(QPolygonF({{12.5, 3}, {15.5, 7}, {9.5, 7}}));
        else
          g.drawPolygon(QPolygonF({{12.5, 13}, {15.5, 9}, {9.5, 9}}));
      };
    case 10660: return [](QPainter& g) { Refresh(g, kGreen); };
    // drawing tools
    case 10978:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(QColor(255, 250, 200));
        QPainterPath p;
        p.addRoundedRect(QRectF(1, 1.5, 14, 9.5), 2, 2);
        p.moveTo(4, 11);
        p.lineTo(3.5, 14.5);
        p.lineTo(7.5, 11);
        // simplified() merges the bubble and its tail into one outline. Without it the bubble's
        // lower edge would be drawn across the root of the tail.
        g.drawPath(p.simplified());
        g.setPen(Pen(kGrey));
        g.drawLine(QPointF(3.5, 4.5), QPointF(12.5, 4.5));
        g.drawLine(QPointF(3.5, 7.5), QPointF(10, 7.5));
      };
    case 10979:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
        Handle(g, QPointF(2.5, 13.5));
        Handle(g, QPointF(13.5, 2.5));
      };
    case 10980:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(1.5, 10.5), QPointF(10.5, 1.5));
        g.drawLine(QPointF(5.5, 14.5), QPointF(14.5, 5.5));
      };
    case 10981:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(8.5, 1), QPointF(8.5, 13));
      };
    case 10982:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(3, 7.5), QPointF(15, 7.5));
      };
    case 10983:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRectF(1.5, 3.5, 13, 9));
      };
    case 10984:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(2, 3.5, 12, 9));
      };
    case 10985:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.setBrush(Qt::NoBrush);
        g.drawPolygon(QPolygonF({{8, 2}, {14.5, 13.5}, {1.5, 13.5}}));
      };
    case 10986:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.2));
        g.drawLine(QPointF(1.5, 14), QPointF(8, 8));
        for (double end : {1.5, 5.5, 9.5}) g.drawLine(QPointF(8, 8), QPointF(15, end));
        g.setPen(Pen(kGrey, 1));
        g.drawLine(QPointF(10, 4.4), QPointF(10, 10));
      };
    case 10992:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(3, 13), QPointF(8, 4));
        g.setPen(QPen(kAmber, 1, Qt::DashLine));
        for (double y : {4.0, 7.0, 10.0}) g.drawLine(QPointF(8, y), QPointF(15, y));
      };
    case 10987: return FibonacciLevels();
    case 10988:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kAmber, 1));
        for (double y : {2.5, 5.0, 7.5}) g.drawLine(QPointF(9, y), QPointF(15, y));
        g.setPen(Pen(kBlue, 1.4));
        g.drawPolyline(QPolygonF({{3, 12.5}, {6, 6}, {8.5, 10}}));
        Handle(g, QPointF(3, 12.5));
        Handle(g, QPointF(6, 6));
        Handle(g, QPointF(8.5, 10));
      };
    case 10989:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kAmber, 1));
        // The gaps widen to the right: 1, 1, 2, 3 and 4 units.
        for (double x : {3.5, 4.5, 5.5, 7.5, 10.5, 14.5}) g.drawLine(QPointF(x, 2), QPointF(x, 13.5));
      };
    case 10990:
      return [](QPainter& g) {
        Axes(g);
        g.setBrush(Qt::NoBrush);
        g.setPen(Pen(kAmber, 1));
        // Quarter circles around (14, 14), from twelve to nine o'clock. Radius 4 gives the square
        // (10, 10, 8, 8) and an arc from (14, 10) to (10, 14).
        for (double r : {4.0, 7.0, 10.0}) g.drawArc(QRectF(14 - r, 14 - r, 2 * r, 2 * r), 90 * 16, 90 * 16);
        g.setPen(Pen(kBlue, 1.4));
        g.drawLine(QPointF(3, 3), QPointF(14, 14));
      };
    case 10991:
    case 10994:
      return [command](QPainter& g) {
        Axes(g);
        g.setPen(Pen(command == 10991 ? kAmber : kPurple, 1));
        const double ends[] = {2.0, 5.5, 9.0, 12.0};
        for (double y : ends) g.drawLine(QPointF(2, 14), QPointF(15, y));
        // Both commands fan out from the corner at (2, 14); besides its purple colour, 10994 has
        // this steeper fifth ray.
        if (command == 10994) g.drawLine(QPointF(2, 14), QPointF(9, 1.5));
      };
    case 10993:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(QPen(kGrey, 0.6, Qt::DotLine));
        for (double v : {5.5, 9.5}) {
          g.drawLine(QPointF(v, 2), QPointF(v, 14));
          g.drawLine(QPointF(2, v), QPointF(14, v));
        }
        g.setPen(Pen(kPurple, 1.6));
        g.drawLine(QPointF(2, 14), QPointF(14, 2));
      };
    case 10995:
      return [](QPainter& g) {
        g.setPen(Pen(kPurple, 1));
        // `s` shifts one rising and one falling diagonal per pass, 5 units from the last pair.
        // Parts outside the grid are cut off by the pixmap: for -8 the rising line starts at y =
        // 23 and enters the picture only at x = 8.
        for (double s : {-8.0, -3.0, 2.0, 7.0}) {
          g.drawLine(QPointF(1, 15 - s), QPointF(15, 1 - s));
          g.drawLine(QPointF(1, 1 + s), QPointF(15, 15 + s));
        }
      };
    case 10996:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(1.5, 11), QPointF(14.5, 5));
        g.setPen(QPen(kTeal, 1, Qt::DashLine));
        // The dashed lines are the middle line moved 4 units up and 4 down, so all three stay
        // parallel.
        g.drawLine(QPointF(1.5, 7), QPointF(14.5, 1));
        g.drawLine(QPointF(1.5, 15), QPointF(14.5, 9));
      };
    // The tip stops 1.5 units short of the edge because the pen of width 3 adds as much around it;
    // nearer to the edge the point would be cut off.
    case 33879: return [](QPainter& g) { Arrow(g, QPointF(8, 15), QPointF(8, 1.5), kGreen, 3); };
    case 33880: return [](QPainter& g) { Arrow(g, QPointF(8, 1), QPointF(8, 14.5), kRed, 3); };
    case 33881:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        Label(g, QRectF(1.5, 1.5, 13, 13), QStringLiteral("1"), kInk, 10);
      };
    case 11000:
    case 11001:
      return [command](QPainter& g) {
        g.setPen(Pen(kBlue, 1.5));
        g.drawLine(QPointF(1.5, 12), QPointF(10, 3.5));
        // 11000 strikes out a single line and 11001 three, with the same red cross on both.
        if (command == 11001) {
          g.drawLine(QPointF(1.5, 7), QPointF(7, 1.5));
          g.drawLine(QPointF(5, 14.5), QPointF(13, 6.5));
        }
        CornerBadge(g, Badge::kCross, kRed);
      };
    // pages of the Functions bar
    case 10529:
      return [](QPainter& g) {
        g.setPen(Pen(kBlue.darker(120)));
        g.setBrush(QColor(200, 225, 250));
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRectF(5, 1.5, 6, 13));
        g.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        g.drawLine(QPointF(2.5, 4.5), QPointF(13.5, 4.5));
        g.drawLine(QPointF(2.5, 11.5), QPointF(13.5, 11.5));
      };
    case 10530:
      return [](QPainter& g) {
        g.setPen(Pen(QColor(160, 110, 0)));
        g.setBrush(kAmber);
        g.drawEllipse(QRectF(0.5, 0.5, 10, 10));
        g.setBrush(QColor(190, 200, 210));
        g.drawEllipse(QRectF(5.5, 5.5, 10, 10));
        // The letters follow after both coins, as the second coin would cover part of the first
        // one's sign.
        Label(g, QRectF(0.5, 0.5, 10, 10), QStringLiteral("$"), kInk, 8);
        // U+00A5 is the yen sign; giving it by number makes it independent of the encoding of the
        // source.
        Label(g, QRectF(5.5, 5.5, 10, 10), QString(QChar(0x00a5)), kInk, 8);
      };
    case 10531: return [](QPainter& g) { Table(g); };
    case 10532: return [](QPainter& g) { Candles(g); };
    case 10533:
      return [](QPainter& g) {
        Sheet(g, QRectF(1.5, 0.5, 12, 15), false);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(150, 190, 240));
        g.drawRect(QRectF(3, 4, 4, 4));
        g.setBrush(QColor(250, 200, 120));
        g.drawRect(QRectF(8, 4, 4, 4));
        g.setBrush(QColor(170, 220, 170));
        g.drawRect(QRectF(3, 9.5, 9, 4));
      };
    case 10534:
      return [](QPainter& g) {
        Axes(g);
        g.setPen(Pen(kPurple, 1.8));
        g.drawPolyline(QPolygonF({{2, 11.5}, {8, 11.5}, {14.5, 3}}));
      };
    case 10543:
      return [](QPainter& g) {
        g.setPen(Pen(kTeal.darker(120)));
        g.setBrush(QColor(210, 240, 240));
        g.drawRect(QRectF(0.5, 2.5, 15, 11));
        Label(g, QRectF(0.5, 2.5, 15, 11), QStringLiteral("W"), kTeal.darker(130), 9);
      };
    case 10535:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        g.setPen(Pen(kInk, 1.4));
        g.drawLine(QPointF(8, 8), QPointF(8, 4));
        g.drawLine(QPointF(8, 8), QPointF(11, 9.5));
      };
    case 10536:
      return [](QPainter& g) {
        g.setPen(Pen(QColor(150, 100, 0)));
        g.setBrush(kAmber);
        QPainterPath bell;
        bell.moveTo(2, 12);
        bell.cubicTo(4, 10, 3, 2, 8, 2);
        // Mirrors the first curve about x = 8: its control points (13, 2) and (12, 10) answer (3,
        // 2) and (4, 10).
        bell.cubicTo(13, 2, 12, 10, 14, 12);
        bell.closeSubpath();
        g.drawPath(bell);
        g.drawEllipse(QPointF(8, 13.5), 1.5, 1.5);
      };
    case 10539:
      return [](QPainter& g) {
        g.setPen(Pen(QColor(90, 50, 20)));
        g.setBrush(QColor(160, 100, 50));
        g.drawRoundedRect(QRectF(1, 5, 14, 9), 1.5, 1.5);
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRectF(5.5, 2.5, 5, 2.5));
        g.drawLine(QPointF(1, 9), QPointF(15, 9));
      };
    case 10541:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawRect(QRectF(0.5, 2.5, 15, 11));
        g.setPen(Pen(kInk, 1.6));
        g.drawLine(QPointF(2.5, 5), QPointF(13.5, 5));
        g.setPen(Pen(kGrey));
        for (double y : {8.0, 10.0, 12.0}) g.drawLine(QPointF(2.5, y), QPointF(7, y));
        g.setBrush(QColor(200, 215, 235));
        g.drawRect(QRectF(8.5, 7.5, 5, 4.5));
      };
    case 10537:
      return [](QPainter& g) {
        g.setPen(Pen(kRed.darker(120)));
        g.setBrush(kRed);
        g.drawPolygon(QPolygonF({{2, 6}, {6, 6}, {13, 2}, {13, 13}, {6, 9.5}, {2, 9.5}}));
        g.setBrush(kGrey);
        g.drawRect(QRectF(4, 9.5, 2.5, 4.5));
      };
    case 10544: return [](QPainter& g) { Magnifier(g, QPointF(6.5, 6.5), 5); };
    case 10545:
      return [](QPainter& g) {
        Sheet(g, QRectF(1.5, 0.5, 12, 15), false);
        Label(g, QRectF(1.5, 2, 12, 13), QStringLiteral("T"), kInk, 11);
      };
    // monitor page
    case 11055:
    case 11062:
      return [command](QPainter& g) {
        Table(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(command == 11055 ? kGreen : kRed).lighter(160));
        // The last column of Table below its header, x from 8.5 to 12.5 and y from 4.5 to 12.5;
        // the fill also hides the row lines there.
        g.drawRect(QRectF(8.5, 4.5, 4, 8));
        CornerBadge(g, command == 11055 ? Badge::kPlus : Badge::kMinus, command == 11055 ? kGreen : kRed);
      };
    case 11056:
    case 11057:
      return [command](QPainter& g) {
        Table(g);
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(command == 11056 ? kGreen : kRed).lighter(160));
        // The middle row of Table, between its lines at 7.5 and 10.
        g.drawRect(QRectF(0.5, 7.5, 12, 2.5));
        CornerBadge(g, command == 11056 ? Badge::kPlus : Badge::kMinus, command == 11056 ? kGreen : kRed);
      };
    case 11066:
    case 11067:
      return [command](QPainter& g) {
        const bool ascending = command == 11066;
        g.setPen(Qt::NoPen);
        g.setBrush(kBlue);
        for (int i = 0; i < 4; ++i) {
          // Over the four passes the bars measure 2.5, 5, 7.5 and 10 when ascending, and the
          // reverse when descending. The longest ends at x = 11, which leaves room for the arrow
          // at 13.
          const double length = ascending ? 2.5 + 2.5 * i : 10 - 2.5 * i;
          g.drawRect(QRectF(1, 1.5 + 3.5 * i, length, 2));
        }
        Arrow(g, ascending ? QPointF(13, 2) : QPointF(13, 14), ascending ? QPointF(13, 14.5) : QPointF(13, 1.5),
              ascending ? kGreen : kRed, 1.5);
      };
    // full pages of the markets
    case 33470: return MarketBadge(QStringLiteral("HK"), kRed);
    case 33471: return MarketBadge(QStringLiteral("CN"), QColor(200, 60, 30));
    case 33472: return MarketBadge(QStringLiteral("SG"), QColor(190, 30, 60));
    case 33473: return MarketBadge(QStringLiteral("MY"), QColor(20, 60, 150));
    case 33474: return MarketBadge(QStringLiteral("FU"), kPurple);
    case 33475: return MarketBadge(QStringLiteral("LME"), QColor(90, 100, 110));
    case 33476: return Horseshoe(kGreen.darker(110));
    case 33477: return Horseshoe(kRed);
    // chart
    case 10962:
      return [](QPainter& g) {
        Candles(g, kGrey, kGrey);
        PriceLine(g);
      };
    case 10963:
      return [](QPainter& g) {
        Candles(g);
        g.setPen(Pen(kAmber, 1.4));
        g.setBrush(Qt::NoBrush);
        QPainterPath curve;
        curve.moveTo(1, 13);
        curve.cubicTo(6, 12, 9, 6, 15, 4);
        g.drawPath(curve);
      };
    case 10964:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawRect(QRectF(1.5, 2.5, 13, 12));
        g.setBrush(kRed);
        g.drawRect(QRectF(1.5, 2.5, 13, 3));
        g.setPen(Pen(kGrey));
        for (double x : {5.0, 8.0, 11.0})
          for (double y : {8.0, 11.5}) g.drawPoint(QPointF(x, y));
        g.setPen(Pen(kInk, 1.2));
        g.drawLine(QPointF(4.5, 1), QPointF(4.5, 4));
        g.drawLine(QPointF(11.5, 1), QPointF(11.5, 4));
      };
    case 10966:
      return [](QPainter& g) {
        PriceLine(g, kGrey);
        g.setPen(Qt::NoPen);
        g.setBrush(kGreen);
        g.drawEllipse(QRectF(7.5, 7.5, 8, 8));
        g.setBrush(kPaper);
        g.drawPolygon(QPolygonF({{10.5, 9.5}, {13.5, 11.5}, {10.5, 13.5}}));
      };
    case 10967: return [](QPainter& g) { Arrow(g, QPointF(14.5, 8), QPointF(1.5, 8), kBlue, 2.5); };
    case 10968: return [](QPainter& g) { Arrow(g, QPointF(1.5, 8), QPointF(14.5, 8), kBlue, 2.5); };
    case 10969:
      return [](QPainter& g) {
        Candles(g, kGrey, kGrey);
        g.setPen(QPen(kBlue, 1.2, Qt::DashLine));
        // The same blue as kBlue at about a fifth of full opacity (50 of 255), so the candles stay
        // visible inside the selected area.
        g.setBrush(QColor(40, 100, 190, 50));
        g.drawRect(QRectF(5, 1.5, 9.5, 13));
      };
    case 10970:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawRect(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(kBlue);
        g.drawRect(QRectF(1.5, 1.5, 13, 2.5));
        g.setPen(Pen(kGrey));
        for (double y : {6.5, 9.0, 11.5}) {
          g.drawLine(QPointF(3, y), QPointF(7, y));
          g.drawLine(QPointF(9, y), QPointF(13, y));
        }
      };
    case 10971:
      return [](QPainter& g) {
        PriceLine(g, kGrey);
        g.setPen(Pen(kRed, 1));
        g.drawLine(QPointF(8, 0.5), QPointF(8, 15.5));
        g.drawLine(QPointF(0.5, 9), QPointF(15.5, 9));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QPointF(8, 9), 2, 2);
      };
    // tabs
    case 10650:
      return [](QPainter& g) {
        Tab(g, kPaper);
        CornerBadge(g, Badge::kPlus, kGreen);
      };
    case 10651:
      return [](QPainter& g) {
        Folder(g, true);
        g.setPen(Pen(kBlue, 1.2));
        g.setBrush(QColor(220, 235, 250));
        g.drawPolygon(QPolygonF({{7, 5}, {7.5, 3.5}, {10, 3.5}, {10.5, 5}}));
      };
    case 10652:
      return [](QPainter& g) {
        // The teal body and the white stroke set this disk apart from the blue one of 10643 and
        // 10807.
        Disk(g, kTeal);
        g.setPen(Pen(kPaper, 1));
        g.drawLine(QPointF(5, 12), QPointF(11, 12));
      };
    case 10653:
      return [](QPainter& g) {
        Tab(g, kPaper);
        CornerBadge(g, Badge::kCross, kRed);
      };
    // the frame's bars and windows
    case 33126:
      return [](QPainter& g) {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
          // Ten rays 36 degrees apart, 7 and 3 units long in turn, give the five points and five
          // notches. The first goes straight up to (7.5, 1), and the angles may pass 360 without
          // harm.
          QLineF ray(QPointF(7.5, 8), QPointF(7.5, 8) + QPointF(i % 2 ? 3 : 7, 0));
          ray.setAngle(90 + i * 36);
          star << ray.p2();
        }
        g.setPen(Pen(QColor(170, 120, 0)));
        g.setBrush(kAmber);
        g.drawPolygon(star);
        g.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::FlatCap));
        g.drawLine(QPointF(9.5, 14.5), QPointF(15, 9));
      };
    case 16900:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(kPaper);
        g.drawRect(QRectF(0.5, 3.5, 15, 10));
        g.drawPolyline(QPolygonF({{0.5, 3.5}, {8, 9}, {15.5, 3.5}}));
      };
    case 57665:
      return [](QPainter& g) {
        g.setPen(Pen(kInk));
        g.setBrush(QColor(170, 120, 70));
        g.drawRect(QRectF(2.5, 1.5, 8, 13));
        Arrow(g, QPointF(8, 8), QPointF(15, 8), kRed, 1.6);
      };
    // The empty Draw that marks a command as having no picture of its own.
    default: return {};
  }
}

}  // namespace

// Builds the closure but paints nothing, so it costs far less than asking for the icon. False
// means that CommandGlyph would give the plain sheet.
bool HasCommandGlyph(int command) { return static_cast<bool>(GlyphOf(command)); }

// Gives a usable icon for any number. Nothing is cached: each call paints both sizes again, so
// keep the result where it is needed often.
QIcon CommandGlyph(int command) {
  const Draw draw = GlyphOf(command);
  if (draw) return Render(draw);
  // A command without a picture of its own still gets a button: a page.
  return Render([](QPainter& g) { Sheet(g, QRectF(2.5, 0.5, 11, 15)); });
}

QIcon ConnectGlyph(bool online) {
  return Render([online](QPainter& g) { DrawConnectPlug(g, online); });
}

// Pictures for the kinds of favourites, borrowed from the commands that stand for the same pages.
// Any other value, a negative one included, gives the plain sheet.
QIcon FavouriteGlyph(int image) {
  switch (image) {
    case 0: return CommandGlyph(10530);  // forex page
    case 1: return CommandGlyph(10531);  // monitor page
    case 2: return CommandGlyph(10532);  // chart page
    case 3: return CommandGlyph(10533);  // full page
    case 4: return CommandGlyph(10650);  // tab file
    default: return Render([](QPainter& g) { Sheet(g, QRectF(2.5, 0.5, 11, 15)); });
  }
}

// Returns the icon theme's name for a command, or null when it has none and only the drawing
// applies. The result points to a string literal, so it stays valid and must not be freed.
// Commands may share a name, as 10642 and 57601 do. 57666 has a name here but no case in GlyphOf,
// so a theme without that icon leaves it with the plain sheet.
const char* CommandThemeIcon(int command) {
  static const struct {
    int command;
    const char* name;
  } kNames[] = {
      {10641, "document-new"},
      {10642, "folder-open"},
      {57601, "folder-open"},
      {10643, "document-save"},
      {10807, "document-save"},
      {10630, "document-save-as"},
      {10644, "preferences-system"},
      {10646, "help-about"},
      {57664, "help-about"},
      {10806, "document-open"},
      {57607, "document-print"},
      {57609, "document-print-preview"},
      {11101, "document-properties"},
      {10654, "zoom-fit-best"},
      {10656, "zoom-in"},
      {10655, "zoom-out"},
      {10658, "format-font-size-more"},
      {10659, "format-font-size-less"},
      {10660, "view-refresh"},
      {11000, "edit-delete"},
      {11001, "edit-clear"},
      {10529, "internet-web-browser"},
      {10544, "edit-find"},
      {11066, "view-sort-ascending"},
      {11067, "view-sort-descending"},
      {10967, "go-previous"},
      {10968, "go-next"},
      {10650, "tab-new"},
      {16900, "mail-send"},
      {57665, "application-exit"},
      {57666, "help-contents"},
  };
  for (const auto& entry : kNames)
    if (entry.command == command) return entry.name;
  return nullptr;
}

// The theme's icon wins when the current theme has the name, and the drawing is the fallback. That
// drawing is painted before fromTheme is called, so its cost arises even when the theme supplies
// the icon. The null check matters, because a command without a theme name must not reach
// fromTheme.
QIcon CommandIcon(int command) {
  const char* name = CommandThemeIcon(command);
  return name ? QIcon::fromTheme(QLatin1String(name), CommandGlyph(command)) : CommandGlyph(command);
}
