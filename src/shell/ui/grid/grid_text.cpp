#include "shell/ui/grid/grid_text.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QGlyphRun>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <array>
#include <memory>
#include <vector>

namespace {

constexpr char16_t kNumberChars[] = u"0123456789.,+-%";

bool IsNumberChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u'+' || c == u'-' || c == u'%';
}

// The glyphs of the number characters in one font at one resolution.
struct CNumberGlyphTable {
  QFont font;  // as the cell asked for it
  int dpiX = 0;
  int dpiY = 0;
  QRawFont raw;
  std::array<quint32, 128> glyph{};
  std::array<qreal, 128> advance{};
  std::array<bool, 128> known{};
  qreal ascent = 0;
  qreal descent = 0;

  // `resolved`: the font as the painter resolves it for the device.
  void Build(const QFont& resolved) {
    raw = QRawFont::fromFont(resolved);
    if (!raw.isValid()) return;
    ascent = raw.ascent();
    descent = raw.descent();
    for (const char16_t c : kNumberChars) {
      if (c == 0) continue;
      const QList<quint32> glyphs = raw.glyphIndexesForString(QString(QChar(c)));
      if (glyphs.size() != 1 || glyphs[0] == 0) continue;
      const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::SeparateAdvances);
      if (advances.size() != 1) continue;
      glyph[c] = glyphs[0];
      advance[c] = advances[0].x();
      known[c] = true;
    }
  }
};

// The tables of the fonts in use; grids use a handful, so a short list
// searched from the front is enough. It is emptied when it grows past the
// limit (zooming steps through sizes).
const CNumberGlyphTable& TableFor(const QFont& font, const QPaintDevice& device) {
  static thread_local std::vector<std::unique_ptr<CNumberGlyphTable>> tables;
  const int dpiX = device.logicalDpiX();
  const int dpiY = device.logicalDpiY();
  for (const auto& t : tables)
    if (t->dpiX == dpiX && t->dpiY == dpiY && t->font == font) return *t;
  constexpr size_t kLimit = 32;
  if (tables.size() >= kLimit) tables.clear();
  auto table = std::make_unique<CNumberGlyphTable>();
  table->font = font;
  table->dpiX = dpiX;
  table->dpiY = dpiY;
  table->Build(QFont(font, &device));
  return *tables.emplace_back(std::move(table));
}

}  // namespace

bool IsNumberText(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (!IsNumberChar(c.unicode())) return false;
  return true;
}

bool DrawNumberText(QPainter& painter, const QFont& font, const QRect& rect, Qt::Alignment align, const QString& text) {
  if (!IsNumberText(text) || painter.device() == nullptr || painter.paintEngine() == nullptr) return false;
  // Other devices (printers, PDF) and scaled painters lay text out their own way.
  if (painter.paintEngine()->type() != QPaintEngine::Raster || painter.transform().type() > QTransform::TxTranslate)
    return false;
  const CNumberGlyphTable& table = TableFor(font, *painter.device());
  if (!table.raw.isValid()) return false;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(text.size());
  positions.reserve(text.size());
  qreal x = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (!table.known[u]) return false;
    glyphs.push_back(table.glyph[u]);
    positions.push_back(QPointF(x, 0));
    x += table.advance[u];
  }
  const qreal width = x;
  const qreal height = table.ascent + table.descent;
  // A text that does not fit is elided or clipped: the text engine's work.
  if (width > rect.width() || height > rect.height()) return false;
  qreal dx = 0;
  qreal dy = 0;
  if (align & Qt::AlignRight)
    dx = rect.width() - width;
  else if (align & Qt::AlignHCenter)
    dx = (rect.width() - width) / 2;
  if (align & Qt::AlignBottom)
    dy = rect.height() - height;
  else if (align & Qt::AlignVCenter)
    dy = (rect.height() - height) / 2;
  const QPointF origin(rect.x() + dx, rect.y() + dy + table.ascent);
  for (QPointF& p : positions) p += origin;
  QGlyphRun run;
  run.setRawFont(table.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // Glyphs may reach past their advances; the text engine clips them to the rectangle.
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.restore();
  return true;
}
