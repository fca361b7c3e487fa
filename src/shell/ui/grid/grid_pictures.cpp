/*
 * Renders a set of small stylised flags and paints them into grid cells above a band of text. A
 * fixed table gives one design per picture id, a shape and its colours; the first request draws
 * the whole table into images that stay until the program ends and are handed out by reference.
 * The cell painter stretches an image to the cell's size and keeps the stretched copies in a
 * static cache. An id is a position in the table, so the table's order must not change.
 */
#include "shell/ui/grid/grid_pictures.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

enum class EFlag { Plain, Horizontal, Vertical, Disc, Cross, Canton, Star };

struct CFlagDesign {
  EFlag kind;
  // A shape that asks for more colours than the list holds gets the last one, so lists may be
  // short, but each needs at least one colour.
  std::vector<QRgb> colors;  // stripes, or field then mark
};

constexpr QRgb kRed = 0xC8102E, kWhite = 0xFFFFFF, kBlue = 0x012169, kBlack = 0x000000, kGold = 0xFFCE00,
               kGreen = 0x009A44, kSky = 0x75AADB, kOrange = 0xFF8200, kYellow = 0xFCD116, kNavy = 0x003399;

// One design per currency-table entry, in table order.
const std::array<CFlagDesign, kGridPictureCount>& Designs() {
  static const std::array<CFlagDesign, kGridPictureCount> designs = {{
      {EFlag::Canton, {kRed, kWhite, kBlue}},                    // USD
      {EFlag::Horizontal, {kBlack, kRed, kGold}},                // DEM
      {EFlag::Disc, {kWhite, kRed}},                             // JPY
      {EFlag::Cross, {kBlue, kWhite, kRed}},                     // GBP
      {EFlag::Cross, {kRed, kWhite, kWhite}},                    // CHF
      {EFlag::Canton, {kBlue, kBlue, kRed}},                     // AUD
      {EFlag::Canton, {kBlue, kBlue, kWhite}},                   // NZD
      {EFlag::Vertical, {kRed, kWhite, kRed}},                   // CAD
      {EFlag::Vertical, {kBlue, kWhite, kRed}},                  // FRF
      {EFlag::Star, {kRed, kWhite}},                             // HKD
      {EFlag::Vertical, {kGreen, kWhite, kOrange}},              // IRE
      {EFlag::Disc, {kGreen, kYellow}},                          // BRA
      {EFlag::Horizontal, {kOrange, kWhite, kGreen}},            // IND
      {EFlag::Horizontal, {kRed, kWhite, kRed}},                 // AUT
      {EFlag::Horizontal, {kSky, kWhite, kSky}},                 // ARG
      {EFlag::Vertical, {kGreen, kWhite, kRed}},                 // LIR
      {EFlag::Disc, {kWhite, kBlue}},                            // KOR
      {EFlag::Vertical, {kGreen, kRed, kRed}},                   // POR
      {EFlag::Horizontal, {kGreen, kWhite, kRed}},               // KUW
      {EFlag::Vertical, {kGreen, kWhite, kRed}},                 // MEX
      {EFlag::Vertical, {kWhite, kRed, kRed}},                   // BAH
      {EFlag::Horizontal, {kBlack, kRed, kGreen}},               // KEN
      {EFlag::Horizontal, {kRed, kWhite}},                       // SIN
      {EFlag::Cross, {kRed, kWhite, kWhite}},                    // DKR
      {EFlag::Horizontal, {kRed, kWhite, kBlue}},                // HFL
      {EFlag::Horizontal, {kYellow, kBlue, kRed}},               // VEN
      {EFlag::Horizontal, {kRed, kWhite, kRed, kWhite}},         // RTG
      {EFlag::Cross, {kBlue, kWhite, kWhite}},                   // GRE
      {EFlag::Horizontal, {kRed, kYellow, kRed}},                // PTA
      {EFlag::Canton, {kRed, kBlue, kWhite}},                    // TWD
      {EFlag::Vertical, {kRed, kWhite, kGreen}},                 // OMN
      {EFlag::Horizontal, {kGreen, kWhite, kBlack}},             // UAE
      {EFlag::Horizontal, {kRed, kWhite}},                       // RP
      {EFlag::Horizontal, {kGreen, kWhite, kGreen}},             // RAD
      {EFlag::Horizontal, {kBlue, kRed}},                        // PHI
      {EFlag::Plain, {kGreen}},                                  // SAD
      {EFlag::Cross, {kWhite, kBlue, kBlue}},                    // FIM
      {EFlag::Star, {kRed, kYellow}},                            // RMB
      {EFlag::Cross, {kRed, kWhite, kBlue}},                     // NKR
      {EFlag::Cross, {kBlue, kYellow, kYellow}},                 // SKR
      {EFlag::Horizontal, {kRed, kWhite, kBlue, kWhite, kRed}},  // THB
      {EFlag::Star, {kNavy, kYellow}},                           // EUR
      {EFlag::Star, {kRed, kYellow}},                            // VND
      {EFlag::Plain, {0xC0C0C0}},                                // NONE
  }};
  return designs;
}

// Ten corners, one every 36 degrees, alternate between the outer radius and 0.4 of it. Painter
// coordinates grow downwards, so the first angle of -90 degrees puts a tip straight up: with an
// outer radius of 16, corner 0 lies 16 above the centre and corner 1 lies 6.4 away at -54 degrees.
QPolygonF StarAt(QPointF centre, double outer) {
  QPolygonF star;
  for (int i = 0; i < 10; ++i) {
    const double r = i % 2 ? outer * 0.4 : outer;
    const double a = -M_PI / 2 + i * M_PI / 5;
    star << QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
  }
  return star;
}

QImage Draw(const CFlagDesign& d) {
  // A new QImage holds undefined pixels, so each kind covers the whole image with its field or
  // stripes before any mark is drawn.
  QImage image(kGridPictureWidth, kGridPictureHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const int w = kGridPictureWidth, h = kGridPictureHeight;
  const auto c = [&](size_t i) { return QColor(d.colors[std::min(i, d.colors.size() - 1)]); };
  const int n = static_cast<int>(d.colors.size());
  switch (d.kind) {
    case EFlag::Plain: p.fillRect(image.rect(), c(0)); break;
    case EFlag::Horizontal:
      // Each edge is computed from the stripe number, not by adding up a rounded height, so
      // stripes meet without gaps and the last one ends at the image's edge: 64 rows in three
      // stripes give the edges 0, 21, 42 and 64.
      for (int i = 0; i < n; ++i) p.fillRect(0, i * h / n, w, (i + 1) * h / n - i * h / n, c(static_cast<size_t>(i)));
      break;
    case EFlag::Vertical:
      for (int i = 0; i < n; ++i) p.fillRect(i * w / n, 0, (i + 1) * w / n - i * w / n, h, c(static_cast<size_t>(i)));
      break;
    case EFlag::Disc:
      p.fillRect(image.rect(), c(0));
      p.setBrush(c(1));
      p.drawEllipse(QPointF(w / 2.0, h / 2.0), h * 0.3, h * 0.3);
      break;
    case EFlag::Cross:
      p.fillRect(image.rect(), c(0));
      // Both wide arms come before the narrow ones; otherwise the second wide arm would cut
      // through the first narrow one. The upright starts at 128 * 3 / 10 = 38 and its narrow arm 4
      // pixels further in, at 42.
      p.fillRect(w * 3 / 10, 0, 16, h, c(1));
      p.fillRect(0, h / 2 - 8, w, 16, c(1));
      p.fillRect(w * 3 / 10 + 4, 0, 8, h, c(2));
      p.fillRect(0, h / 2 - 4, w, 8, c(2));
      break;
    case EFlag::Canton:
      // 64 / 7 is 9, and the extra row hides the rounding: a stripe overlaps the one below, which
      // is drawn over it, and the last runs from 54 to exactly 64.
      for (int i = 0; i < 7; ++i) p.fillRect(0, i * h / 7, w, h / 7 + 1, i % 2 ? c(1) : c(0));
      p.fillRect(0, 0, w / 2, h / 2, c(2) == c(0) ? QColor(kBlue) : c(d.colors.size() > 2 ? 1 : 2));
      p.setBrush(c(2));
      p.drawPolygon(StarAt(QPointF(w / 4.0, h / 4.0), 9));
      break;
    case EFlag::Star:
      p.fillRect(image.rect(), c(0));
      p.setBrush(c(1));
      p.drawPolygon(StarAt(QPointF(w / 4.0, h / 2.5), 16));
      break;
  }
  p.setPen(QColor(96, 96, 96));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
  return image;
}

}  // namespace

const QImage& GridPicture(int id) {
  static const std::vector<QImage> pictures = [] {
    std::vector<QImage> made;
    for (const CFlagDesign& d : Designs()) made.push_back(Draw(d));
    return made;
  }();
  if (id < 0 || id >= kGridPictureCount) id = kGridPictureCount - 1;
  return pictures[static_cast<size_t>(id)];
}

void PaintPictureCell(QPainter& painter, const QRect& rect, int id, const QString& label, const QFont& font) {
  // A cell 50 high gets a band of 20 and a picture of 30; one 20 high gets the least band of 15
  // and a picture of 5. At 15 or less no room is left for the picture and the band takes the whole
  // height.
  const int band = std::max(2 * rect.height() / 5, 15);
  const int pictureHeight = std::max(0, rect.height() - band);
  painter.save();
  if (rect.width() > 0 && pictureHeight > 0) {
    // Scaled once per size: a live grid repaints its header flags often.
    static std::map<std::tuple<int, int, int>, QImage> scaled;
    // Cleared before the lookup, so no iterator is held across it. New cell sizes, as from
    // resizing or zooming, add entries, and the limit keeps the map from growing without end.
    if (scaled.size() > 512) scaled.clear();
    const auto key = std::make_tuple(id, rect.width(), pictureHeight);
    auto it = scaled.find(key);
    if (it == scaled.end())
      it = scaled
               .emplace(key, GridPicture(id).scaled(rect.width(), pictureHeight, Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation))
               .first;
    painter.drawImage(rect.topLeft(), it->second);
  }
  const QRect bandRect(rect.left(), rect.top() + pictureHeight, rect.width(), rect.height() - pictureHeight);
  painter.fillRect(bandRect, Qt::white);
  painter.setPen(Qt::black);
  painter.setFont(font);
  painter.drawText(bandRect, Qt::AlignHCenter | Qt::AlignVCenter, label);
  painter.restore();
}
