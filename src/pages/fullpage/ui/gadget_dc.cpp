/*
 * Draws shapes, text and bitmaps for the page through a QPainter, turning the page's colours, font
 * records and encoded text into Qt's. SetPen and SetFont hold state for later calls: the pen
 * serves the polyline and the frame, the font serves measuring and drawing text. Text goes through
 * Entry, which decodes it, and Advance, which measures it, both backed by a cache that may outlast
 * this object.
 */
#include "pages/fullpage/ui/gadget_dc.h"

#include <QFontMetrics>
#include <QPolygon>
#include <algorithm>
#include <cstdlib>

#include "platform/textconv.h"
#include "shell/controls/ui/bitmap_draw.h"

// m_cache is bound to this object's own cache, so nothing made here is kept for another paint.
// m_ownCache and m_font must stay declared before m_cache and m_metrics, which are built from
// them.
CQtGadgetDC::CQtGadgetDC(QPainter& painter, int language, bool printing)
    : m_painter(painter),
      m_language(language),
      m_printing(printing),
      m_font(painter.font()),
      m_cache(m_ownCache),
      m_metrics(m_font) {}

CQtGadgetDC::CQtGadgetDC(QPainter& painter, int language, CGadgetTextCache& cache)
    : m_painter(painter),
      m_language(language),
      m_printing(false),
      m_font(painter.font()),
      m_cache(cache),
      m_metrics(m_font) {
  // The kept texts are already decoded, so a change of language empties the cache; otherwise bytes
  // once read as Big5 would be shown unchanged when they are now GB. A fresh cache holds -1 and
  // takes the first language given.
  if (m_cache.language != language) {
    m_cache.Clear();
    m_cache.language = language;
  }
}

namespace {

// The fields ToQFont reads.
bool SameQtFont(const LogFont& a, const LogFont& b) {
  // A field that ToQFont starts to read must be compared here too, or two records that differ in
  // it would share one font.
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.FaceName() == b.FaceName();
}

// The painter's pen and brush, put back when the drawing is done: the
// shapes change only those, and a whole save of the painter's state costs
// more than the shape (the page paints hundreds).
class CPenAndBrush {
 public:
  // The clip and the font are not put back here; a drawing that changes those needs save and
  // restore, as in DrawText.
  explicit CPenAndBrush(QPainter& painter) : m_painter(painter), m_pen(painter.pen()), m_brush(painter.brush()) {}
  ~CPenAndBrush() {
    m_painter.setPen(m_pen);
    m_painter.setBrush(m_brush);
  }
  CPenAndBrush(const CPenAndBrush&) = delete;
  CPenAndBrush& operator=(const CPenAndBrush&) = delete;

 private:
  QPainter& m_painter;
  QPen m_pen;
  QBrush m_brush;
};

// Enough for the fonts and texts of a page; past them the cache starts
// afresh.
constexpr size_t kMadeFonts = 64;
constexpr size_t kKeptTexts = 8192;

}  // namespace

// Red is in the low byte, then green, then blue; the top byte is dropped. 0x336699 gives red 0x99,
// green 0x66 and blue 0x33.
QColor CQtGadgetDC::ToQColor(GadgetColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

QFont CQtGadgetDC::ToQFont(const LogFont& font) {
  QFont out(QString::fromLatin1(font.FaceName().data(), static_cast<qsizetype>(font.FaceName().size())));
  // The sign of the height is dropped, so -16 and 16 both give 16 pixels; 0 becomes 1, as Qt takes
  // no pixel size below that.
  const int height = std::abs(font.lfHeight);
  out.setPixelSize(std::max(height, 1));
  out.setWeight(static_cast<QFont::Weight>(std::clamp(font.lfWeight == 0 ? 400 : font.lfWeight, 1, 1000)));
  out.setItalic(font.lfItalic != 0);
  out.setUnderline(font.lfUnderline != 0);
  out.setStrikeOut(font.lfStrikeOut != 0);
  if (font.lfWidth > 0 && height > 0) {
    // A narrower or wider character than the face's own: stretch it.
    const QFontMetrics metrics(out);
    // Measured before a stretch is set, and at least 1 so that the division cannot be by zero. A
    // natural width of 8 and an lfWidth of 6 give 600 / 8 = 75 percent.
    const int natural = std::max(metrics.averageCharWidth(), 1);
    out.setStretch(std::clamp(font.lfWidth * 100 / natural, 1, 4000));
  }
  return out;
}

// The reference stays good until the texts are cleared, which a later Entry or SetFont call may
// do, so use it before making either. For the same reason a full map is emptied before the new
// entry goes in.
CGadgetTextCache::Text& CQtGadgetDC::Entry(std::string_view text) {
  auto& texts = m_cache.texts;
  if (auto found = texts.find(std::pair<int, std::string_view>(m_fontIndex, text)); found != texts.end())
    return found->second;
  if (texts.size() >= kKeptTexts) texts.clear();
  const std::string utf8 = m_language == 3 ? ToUtf8FromGB(text) : ToUtf8FromBig5(text);
  CGadgetTextCache::Text& made = texts[std::make_pair(m_fontIndex, std::string(text))];
  made.shown = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return made;
}

void CQtGadgetDC::FillRect(const CGadgetRect& r, GadgetColor color) {
  const CGadgetRect n = r.Normalized();
  m_painter.fillRect(QRect(n.left, n.top, n.Width(), n.Height()), ToQColor(color));
}

// Only remembered here. A width below 1 means no outline in DrawPolyline and DrawFrame;
// DrawStyledLine and DrawBox take pens of their own.
void CQtGadgetDC::SetPen(int width, GadgetColor color) {
  m_penWidth = width;
  m_penColor = color;
}

void CQtGadgetDC::DrawPolyline(const CGadgetPoint* points, size_t count) {
  if (m_penWidth < 1 || count == 0) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  const CPenAndBrush kept(m_painter);
  m_painter.setPen(QPen(ToQColor(m_penColor), m_penWidth));
  m_painter.drawPolyline(polygon);
}

void CQtGadgetDC::FillPolygon(const CGadgetPoint* points, size_t count, GadgetColor color) {
  if (count == 0) return;
  QPolygon polygon;
  polygon.reserve(static_cast<qsizetype>(count));
  for (size_t i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  const CPenAndBrush kept(m_painter);
  m_painter.setPen(Qt::NoPen);
  m_painter.setBrush(ToQColor(color));
  m_painter.drawPolygon(polygon);
}

void CQtGadgetDC::DrawFrame(const CGadgetRect& r, GadgetColor fill) {
  const CGadgetRect n = r.Normalized();
  m_painter.fillRect(QRect(n.left, n.top, n.Width(), n.Height()), ToQColor(fill));
  if (m_penWidth < 1 || n.Width() < 1 || n.Height() < 1) return;
  const CPenAndBrush kept(m_painter);
  m_painter.setPen(QPen(ToQColor(m_penColor), m_penWidth));
  m_painter.setBrush(Qt::NoBrush);
  // Qt's one-pixel outline reaches one pixel past the width given: edges 10 and 20 make a width of
  // 10, and 9 is passed so that the outline covers pixels 10 to 19.
  m_painter.drawRect(QRect(n.left, n.top, n.Width() - 1, n.Height() - 1));
}

void CQtGadgetDC::SetFont(const LogFont& font) {
  auto& fonts = m_cache.fonts;
  if (m_fontIndex >= 0 && SameQtFont(fonts[static_cast<size_t>(m_fontIndex)].record, font)) return;
  int index = -1;
  for (size_t i = 0; i < fonts.size() && index < 0; ++i)
    if (SameQtFont(fonts[i].record, font)) index = static_cast<int>(i);
  if (index < 0) {
    // The texts' keys hold font indexes, so the texts must go with the fonts; otherwise widths
    // measured in the old font 0 would be taken for the new one.
    if (fonts.size() == kMadeFonts) m_cache.Clear();
    QFont made = ToQFont(font);
    fonts.push_back({font, made, QFontMetrics(made)});
    index = static_cast<int>(fonts.size() - 1);
  }
  m_fontIndex = index;
  m_font = fonts[static_cast<size_t>(index)].font;
  m_metrics = fonts[static_cast<size_t>(index)].metrics;
  m_painter.setFont(m_font);
}

int CQtGadgetDC::Advance(CGadgetTextCache::Text& entry) {
  // The painter's own font may differ from one painter to the next: its
  // widths are not kept.
  if (m_fontIndex < 0) return m_metrics.horizontalAdvance(entry.shown);
  // Right only while the font the entry was looked up in is still set, since the width comes from
  // m_metrics.
  if (entry.width < 0) entry.width = m_metrics.horizontalAdvance(entry.shown);
  return entry.width;
}

CGadgetSize CQtGadgetDC::MeasureText(std::string_view text) { return {Advance(Entry(text)), m_metrics.height()}; }

void CQtGadgetDC::DrawText(int32_t x, int32_t y, std::string_view text, Align align, GadgetColor color,
                           const CGadgetRect& clip, bool opaque, GadgetColor background) {
  if (text.empty()) return;
  CGadgetTextCache::Text& entry = Entry(text);
  const QString& shown = entry.shown;
  const QFontMetrics& metrics = m_metrics;
  const int width = Advance(entry);
  // A text 31 wide at x = 100 starts at 85 when centred and at 69 when right-aligned.
  if (align == Align::kCentre) x -= width / 2;
  if (align == Align::kRight) x -= width;
  const CGadgetRect c = clip.Normalized();
  m_painter.save();
  m_painter.setClipRect(QRect(c.left, c.top, c.Width(), c.Height()));
  if (opaque) m_painter.fillRect(QRect(c.left, c.top, c.Width(), c.Height()), ToQColor(background));
  m_painter.setFont(m_font);
  m_painter.setPen(ToQColor(color));
  // y is the top of the text but Qt draws from the baseline, so the ascent is added.
  m_painter.drawText(QPoint(x, y + metrics.ascent()), shown);
  m_painter.restore();
}

void CQtGadgetDC::DrawStyledLine(CGadgetPoint from, CGadgetPoint to, int penStyle, int width, GadgetColor color) {
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                             Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen};
  // A style outside 0 to 5 is drawn solid; 5 draws nothing.
  const Qt::PenStyle style = penStyle >= 0 && penStyle <= 5 ? kStyles[penStyle] : Qt::SolidLine;
  if (style == Qt::NoPen || width < 1) return;
  const CPenAndBrush kept(m_painter);
  QPen pen(ToQColor(color), width);
  pen.setStyle(style);
  m_painter.setPen(pen);
  m_painter.drawLine(from.x, from.y, to.x, to.y);
}

// A hatch outside 0 to 5, such as -1, gives a solid fill. The corner is a diameter: 10 gives radii
// of 5.
void CQtGadgetDC::DrawBox(const CGadgetRect& rect, GadgetColor pen, GadgetColor fill, int hatch, int corner) {
  const CGadgetRect n = rect.Normalized();
  if (n.Width() < 1 || n.Height() < 1) return;
  static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  const CPenAndBrush kept(m_painter);
  m_painter.setPen(QPen(ToQColor(pen), 1));
  m_painter.setBrush(hatch >= 0 && hatch <= 5 ? QBrush(ToQColor(fill), kHatches[hatch]) : QBrush(ToQColor(fill)));
  const QRect r(n.left, n.top, n.Width() - 1, n.Height() - 1);
  if (corner > 0)
    m_painter.drawRoundedRect(r, corner / 2.0, corner / 2.0);
  else
    m_painter.drawRect(r);
}

void CQtGadgetDC::DrawPackedBitmap(const CGadgetRect& dest, const std::vector<uint8_t>& packed,
                                   const CGadgetRect& source) {
  const CGadgetRect d = dest.Normalized();
  if (d.IsEmpty() || source.IsEmpty()) return;
  ::DrawPackedBitmap(m_painter, QRect(d.left, d.top, d.Width(), d.Height()), packed,
                     QRect(source.left, source.top, source.Width(), source.Height()));
}
