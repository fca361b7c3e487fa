#include "shell/ui/grid/grid_text.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGlyphRun>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Digits and their signs and separators (a slash joins the two numbers of
// a two-part cell): letters and blanks may be kerned or trimmed by the text
// engine.
constexpr char16_t kNumberChars[] = u"0123456789.,+-%/";

// The glyphs of the number characters in one font at one resolution.
struct CNumberGlyphTable {
  QFont font;  // as the cell asked for it
  int dpiX = 0;
  int dpiY = 0;
  QRawFont raw;
  std::array<quint32, 128> glyph{};
  std::array<qreal, 128> advance{};
  std::array<bool, 128> known{};
  // Pairs the font kerns (Arial's widths kern "11", say): a text with one
  // is the engine's, which kerns it.
  std::array<std::bitset<128>, 128> kerned{};
  qreal ascent = 0;
  qreal descent = 0;
  qreal leading = 0;
  // The mark of an elided text: the font's ellipsis, else three full stops
  // (as the engine chooses); 0 marks when the font has neither.
  quint32 ellipsisGlyph = 0;
  qreal ellipsisAdvance = 0;
  int ellipsisMarks = 0;

  // `resolved`: the font as the painter resolves it for the device.
  void Build(const QFont& resolved) {
    raw = QRawFont::fromFont(resolved);
    if (!raw.isValid()) return;
    ascent = raw.ascent();
    descent = raw.descent();
    leading = QFontMetricsF(resolved).leading();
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
    for (const char16_t a : kNumberChars) {
      if (a == 0 || !known[a]) continue;
      for (const char16_t b : kNumberChars) {
        if (b == 0 || !known[b]) continue;
        const QList<QPointF> pair = raw.advancesForGlyphIndexes({glyph[a], glyph[b]}, QRawFont::KernedAdvances);
        kerned[a][b] = pair.size() == 2 && std::abs(pair[0].x() - advance[a]) > 1e-6;
      }
    }
    const QList<quint32> ellipsis = raw.glyphIndexesForString(QString(QChar(0x2026)));
    if (ellipsis.size() == 1 && ellipsis[0] != 0) {
      const QList<QPointF> advances = raw.advancesForGlyphIndexes(ellipsis, QRawFont::SeparateAdvances);
      if (advances.size() == 1) {
        ellipsisGlyph = ellipsis[0];
        ellipsisAdvance = advances[0].x();
        ellipsisMarks = 1;
      }
    } else if (known[u'.']) {
      ellipsisGlyph = glyph[u'.'];
      ellipsisAdvance = advance[u'.'];
      ellipsisMarks = 3;
    }
  }
};

// The tables of the fonts in use; grids use a handful, so a short list
// searched from the front is enough. It is emptied when it grows past the
// limit (zooming steps through sizes), and with the application: the raw
// fonts hold font engines, let go while the font system is still there.
std::vector<std::unique_ptr<CNumberGlyphTable>> g_tables;
bool g_tablesRoutine = false;

void ForgetTables() {
  g_tables.clear();
  g_tablesRoutine = false;
}

const CNumberGlyphTable& TableFor(const QFont& font, const QPaintDevice& device) {
  const int dpiX = device.logicalDpiX();
  const int dpiY = device.logicalDpiY();
  for (const auto& t : g_tables)
    if (t->dpiX == dpiX && t->dpiY == dpiY && t->font == font) return *t;
  constexpr size_t kLimit = 32;
  if (g_tables.size() >= kLimit) g_tables.clear();
  if (!g_tablesRoutine) {
    qAddPostRoutine(ForgetTables);
    g_tablesRoutine = true;
  }
  auto table = std::make_unique<CNumberGlyphTable>();
  table->font = font;
  table->dpiX = dpiX;
  table->dpiY = dpiY;
  table->Build(QFont(font, &device));
  return *g_tables.emplace_back(std::move(table));
}

// A line of the text: where it starts in the glyph list, how many glyphs
// it has and its advance.
struct CNumberLine {
  qsizetype first = 0;
  qsizetype count = 0;
  qreal width = 0;
};

constexpr qsizetype kMaxLines = 8;

}  // namespace

bool DrawNumberText(QPainter& painter, const QFont& font, const QRect& rect, Qt::Alignment align, const QString& text,
                    bool elide) {
  if (text.isEmpty() || painter.device() == nullptr || painter.paintEngine() == nullptr) return false;
  // The tables serve the user-interface thread (images drawn elsewhere use the engine).
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread()) return false;
  // Other devices (printers, PDF) and scaled painters lay text out their own way.
  if (painter.paintEngine()->type() != QPaintEngine::Raster || painter.transform().type() > QTransform::TxTranslate)
    return false;
  const CNumberGlyphTable& table = TableFor(font, *painter.device());
  if (!table.raw.isValid()) return false;
  QList<quint32> glyphs;
  QList<QPointF> positions;
  glyphs.reserve(text.size());
  positions.reserve(text.size());
  std::array<CNumberLine, kMaxLines> lines;
  qsizetype lineCount = 1;
  char16_t previous = 0;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    CNumberLine& line = lines[static_cast<size_t>(lineCount - 1)];
    if (u == u'\n') {
      // An empty line, or more lines than a cell shows, is the engine's work.
      if (line.count == 0 || lineCount == kMaxLines) return false;
      lines[static_cast<size_t>(lineCount)].first = glyphs.size();
      ++lineCount;
      continue;
    }
    if (u >= table.known.size() || !table.known[u]) return false;
    if (line.count > 0 && table.kerned[previous][u]) return false;
    previous = u;
    glyphs.push_back(table.glyph[u]);
    positions.push_back(QPointF(line.width, 0));
    line.width += table.advance[u];
    ++line.count;
  }
  if (lines[static_cast<size_t>(lineCount - 1)].count == 0) return false;
  if (elide && lineCount == 1 && lines[0].width > rect.width()) {
    // Cut at the right as the engine cuts: characters are taken while more
    // follow and those taken stay below the width less the mark's; the one
    // taken last is left out and the mark follows. No room for the mark
    // leaves nothing.
    if (table.ellipsisMarks == 0 || glyphs.size() < 2) return false;
    const qreal marks = table.ellipsisAdvance * table.ellipsisMarks;
    const qreal available = rect.width() - marks;
    if (available < 0) return true;
    const qsizetype count = glyphs.size();
    auto advanceOf = [&](qsizetype g) {
      return (g + 1 < count ? positions[g + 1].x() : lines[0].width) - positions[g].x();
    };
    qsizetype last = 0;
    qreal taken = advanceOf(0);
    while (last + 1 < count && taken < available) taken += advanceOf(++last);
    const qreal kept = positions[last].x();
    glyphs.resize(last);
    positions.resize(last);
    for (int m = 0; m < table.ellipsisMarks; ++m) {
      glyphs.push_back(table.ellipsisGlyph);
      positions.push_back(QPointF(kept + m * table.ellipsisAdvance, 0));
    }
    lines[0].count = glyphs.size();
    lines[0].width = kept + marks;
  }
  // Lines are placed on whole pixels, one leading apart; the engine lays
  // out no line after the one that reaches the bottom of the rectangle.
  const qreal lineHeight = table.ascent + table.descent;
  std::array<qreal, kMaxLines> tops{};
  qreal height = -table.leading;
  qreal width = 0;
  qsizetype shown = 0;
  while (shown < lineCount) {
    const CNumberLine& line = lines[static_cast<size_t>(shown)];
    // A line too wide is wrapped or elided: the text engine's work.
    if (line.width > rect.width()) return false;
    height = std::ceil(height + table.leading);
    tops[static_cast<size_t>(shown)] = height;
    height += lineHeight;
    width = std::max(width, line.width);
    ++shown;
    if (height >= rect.height()) break;
  }
  qreal dy = 0;
  if (align & Qt::AlignBottom)
    dy = rect.height() - height;
  else if (align & Qt::AlignVCenter)
    dy = (rect.height() - height) / 2;
  for (qsizetype i = 0; i < shown; ++i) {
    const CNumberLine& line = lines[static_cast<size_t>(i)];
    qreal dx = 0;
    if (align & Qt::AlignRight)
      dx = rect.width() - line.width;
    else if (align & Qt::AlignHCenter)
      dx = (rect.width() - line.width) / 2;
    const QPointF origin(rect.x() + dx, rect.y() + dy + tops[static_cast<size_t>(i)] + table.ascent);
    for (qsizetype g = line.first; g < line.first + line.count; ++g) positions[g] += origin;
  }
  const qsizetype drawn = lines[static_cast<size_t>(shown - 1)].first + lines[static_cast<size_t>(shown - 1)].count;
  glyphs.resize(drawn);
  positions.resize(drawn);
  QGlyphRun run;
  run.setRawFont(table.raw);
  run.setGlyphIndexes(glyphs);
  run.setPositions(positions);
  // The engine clips to the rectangle only a text that does not fit it.
  qreal boxX = 0;
  if (align & Qt::AlignRight)
    boxX = rect.width() - width;
  else if (align & Qt::AlignHCenter)
    boxX = (rect.width() - width) / 2;
  const QRectF box(rect.x() + boxX, rect.y() + dy, width, height);
  if (QRectF(rect).contains(box)) {
    painter.drawGlyphRun(QPointF(0, 0), run);
    return true;
  }
  painter.save();
  painter.setClipRect(rect, Qt::IntersectClip);
  painter.drawGlyphRun(QPointF(0, 0), run);
  painter.restore();
  return true;
}
