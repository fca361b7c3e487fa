#include "chart/ui/chart_painter_dc.h"

#include <algorithm>

#include <QtCore/QRect>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"

QColor ToQColor(ChartColor color) { return QColor(ChartRed(color), ChartGreen(color), ChartBlue(color)); }

QRect ToQRect(const CChartRect& r) { return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())); }

namespace {

Qt::PenStyle ToQtStyle(EChartPenStyle style) {
  switch (style) {
    case EChartPenStyle::kDot: return Qt::DotLine;
    case EChartPenStyle::kDash: return Qt::DashLine;
    case EChartPenStyle::kDashDot: return Qt::DashDotLine;
    case EChartPenStyle::kNone: return Qt::NoPen;
    case EChartPenStyle::kSolid: break;
  }
  return Qt::SolidLine;
}

}  // namespace

CChartPainterDC::CChartPainterDC(QPainter& painter, bool printing) : m_painter(painter), m_printing(printing) {
  // Font names the chart asks for go to installed families.
  InstallFontSubstitutions();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  ApplyPen();
  ApplyBrush();
}

CChartPainterDC::~CChartPainterDC() { Flush(); }

void CChartPainterDC::Flush() {
  if (!m_lines.empty()) {
    ++m_flushCount;
    const bool direct =
        CanDrawDirect() && CChartLineRaster::Fits(m_lines.data(), m_lines.size(), m_directWidth, m_directHeight);
    if (m_batch && (!direct || m_batchPen != m_state.pen)) m_batch.reset();
    if (direct)
      BatchRaster().Lines(m_lines.data(), m_lines.size());
    else
      DrawLinesByPainter(m_lines.data(), m_lines.size());
    m_lines.clear();
  }
  m_batch.reset();
}

void CChartPainterDC::BeforeDrawIn(ChartColor colour) {
  CloseRun();
  if (!m_batch || m_batchPen != colour) Flush();
}

void CChartPainterDC::CloseRun() {
  if (m_lines.empty()) return;
  if (!CanDrawDirect() || (m_batch && m_batchPen != m_state.pen)) {
    Flush();
    return;
  }
  if (CChartLineRaster::Fits(m_lines.data(), m_lines.size(), m_directWidth, m_directHeight)) {
    BatchRaster().Lines(m_lines.data(), m_lines.size());
  } else {
    // Lines running far off the picture are the painter's. They are of the
    // batch's colour, written opaque, so they may go before its held lines.
    DrawLinesByPainter(m_lines.data(), m_lines.size());
  }
  m_lines.clear();
}

CChartLineRaster& CChartPainterDC::BatchRaster() {
  if (!m_batch) {
    m_batch = std::make_unique<CChartLineRaster>(m_directPixels, m_directStride, m_directWidth, m_directHeight,
                                                 m_directClip, ToQColor(m_state.pen).rgb(), &m_mask);
    m_batchPen = m_state.pen;
    ++m_directCount;
  }
  m_batch->SetClip(m_directClip);
  return *m_batch;
}

void CChartPainterDC::DrawLinesByPainter(const CChartPoint* points, size_t count) {
  m_qlines.clear();
  m_qlines.reserve(count / 2);
  for (size_t i = 0; i + 1 < count; i += 2)
    m_qlines.emplace_back(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
  m_painter.drawLines(m_qlines.data(), static_cast<int>(m_qlines.size()));
}

bool CChartPainterDC::CanDrawDirect() {
  if (!m_directLines || m_state.penStyle != EChartPenStyle::kSolid || m_state.penWidth > 1) return false;
  if (m_directChecked) return m_directOk;
  m_directChecked = true;
  m_directOk = false;
  QPaintDevice* device = m_painter.device();
  QPaintEngine* engine = m_painter.paintEngine();
  if (m_printing || !device || !engine || engine->type() != QPaintEngine::Raster ||
      device->devType() != QInternal::Image)
    return false;
  auto* image = static_cast<QImage*>(device);
  if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0 || image->isNull())
    return false;
  if (m_painter.combinedTransform().type() != QTransform::TxNone || m_painter.testRenderHint(QPainter::Antialiasing) ||
      m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0)
    return false;
  QRect clip = image->rect();
  if (m_painter.hasClipping()) {
    // Only a plain rectangle clips pixel by pixel alone.
    const QRegion region = m_painter.clipRegion();
    if (region.rectCount() != 1) return false;
    clip &= region.boundingRect();
    if (clip.isEmpty()) return false;
  }
  // The painter holds the picture unshared while it paints on it.
  m_directPixels = reinterpret_cast<uint32_t*>(const_cast<uchar*>(image->constBits()));
  m_directStride = static_cast<int32_t>(image->bytesPerLine() / 4);
  m_directWidth = image->width();
  m_directHeight = image->height();
  m_directClip = {clip.left(), clip.top(), clip.right() + 1, clip.bottom() + 1};
  m_directOk = true;
  return true;
}

void CChartPainterDC::ApplyPen() {
  QPen pen(ToQColor(m_state.pen));
  pen.setWidth(std::max(1, m_state.penWidth));
  pen.setStyle(ToQtStyle(m_state.penStyle));
  pen.setCapStyle(Qt::FlatCap);
  m_painter.setPen(pen);
}

void CChartPainterDC::ApplyBrush() {
  m_painter.setBrush(m_state.nullBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_state.brush)));
}

void CChartPainterDC::ApplyFont() {
  if (m_fontApplied) return;
  const CChartFont& want = m_state.font;
  m_font = nullptr;
  for (const std::unique_ptr<FontEntry>& entry : m_fonts)
    if (entry->font == want) m_font = entry.get();
  if (!m_font) {
    QFont qfont(QString::fromUtf8(want.face));
    qfont.setPixelSize(std::max(1, want.height));
    qfont.setWeight(want.weight >= 700 ? QFont::Bold : QFont::Normal);
    qfont.setItalic(want.italic);
    qfont.setStyleHint(QFont::SansSerif);
    auto entry = std::unique_ptr<FontEntry>(
        new FontEntry{want, want.face ? want.face : "", qfont, QFontMetrics(qfont, m_painter.device()), {}, {}});
    // The key must not point at the caller's string.
    entry->font.face = entry->face.c_str();
    m_font = entry.get();
    m_fonts.push_back(std::move(entry));
  }
  m_painter.setFont(m_font->qfont);
  m_fontApplied = true;
}

int CChartPainterDC::TextWidth(std::string_view text, const QString& converted) {
  std::unordered_map<std::string, int>& widths = m_font->widths;
  // A bound on what is kept: labels repeat, free texts need not.
  constexpr size_t kMaxWidths = 4096;
  if (auto it = widths.find(std::string(text)); it != widths.end()) return it->second;
  const int width = m_font->metrics.horizontalAdvance(converted.isNull() ? UiText(text) : converted);
  if (widths.size() < kMaxWidths) widths.emplace(std::string(text), width);
  return width;
}

void CChartPainterDC::SetPen(ChartColor color, int32_t width, EChartPenStyle style) {
  if (color == m_state.pen && width == m_state.penWidth && style == m_state.penStyle) return;
  CloseRun();
  m_state.pen = color;
  m_state.penWidth = width;
  m_state.penStyle = style;
  ApplyPen();
}

void CChartPainterDC::SetBrush(ChartColor color) {
  m_state.nullBrush = false;
  m_state.brush = color;
  ApplyBrush();
}

void CChartPainterDC::SetNullBrush() {
  m_state.nullBrush = true;
  ApplyBrush();
}

void CChartPainterDC::SetTextColor(ChartColor color) { m_state.text = color; }
void CChartPainterDC::SetTextBackground(ChartColor color) {
  m_state.opaqueText = true;
  m_state.textBack = color;
}
void CChartPainterDC::SetTransparentText() { m_state.opaqueText = false; }
void CChartPainterDC::SetTextAlign(int align) { m_state.align = align; }

void CChartPainterDC::SetFont(const CChartFont& font) {
  if (m_fontApplied && font == m_state.font) return;
  m_state.font = font;
  m_fontApplied = false;
}

void CChartPainterDC::Save() {
  CloseRun();
  m_saved.push_back(m_state);
  m_painter.save();
}

void CChartPainterDC::Restore() {
  if (m_saved.empty()) return;  // an unpaired Restore leaves the state alone
  CloseRun();
  m_state = m_saved.back();
  m_saved.pop_back();
  m_painter.restore();
  m_directChecked = false;  // the clip may be another now
  // The painter's font is now the one it had at Save, which need not be the
  // state's (fonts are applied at the first text): apply it again.
  m_fontApplied = false;
}

void CChartPainterDC::ClipRect(const CChartRect& rect) {
  CloseRun();
  m_painter.setClipRect(ToQRect(rect), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  m_directChecked = false;
}

void CChartPainterDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (m_state.penStyle == EChartPenStyle::kNone) return;
  m_lines.push_back({x1, y1});
  m_lines.push_back({x2, y2});
}

void CChartPainterDC::DrawSegments(const CChartPoint* points, size_t count) {
  if (!points || m_state.penStyle == EChartPenStyle::kNone) return;
  m_lines.insert(m_lines.end(), points, points + (count & ~size_t{1}));
}

void CChartPainterDC::Polyline(const CChartPoint* points, size_t count) {
  if (!points || count < 2) return;
  // In the batch's colour it joins the batch, or goes before the batch's
  // held lines through the painter when it runs far off the picture.
  BeforeDrawIn(m_state.pen);
  const bool direct = CanDrawDirect() && CChartLineRaster::Fits(points, count, m_directWidth, m_directHeight);
  if (m_batch && direct) {
    BatchRaster().Polyline(points, count);
    return;
  }
  if (direct) {
    CChartLineRaster(m_directPixels, m_directStride, m_directWidth, m_directHeight, m_directClip,
                     ToQColor(m_state.pen).rgb())
        .Polyline(points, count);
    ++m_directCount;
    return;
  }
  m_points.resize(count);
  for (size_t i = 0; i < count; ++i) m_points[i] = QPoint(points[i].x, points[i].y);
  m_painter.drawPolyline(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Polygon(const CChartPoint* points, size_t count) {
  if (!points || count < 3) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  m_points.resize(count);
  for (size_t i = 0; i < count; ++i) m_points[i] = QPoint(points[i].x, points[i].y);
  m_painter.drawPolygon(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Rectangle(const CChartRect& rect) {
  if (rect.IsEmpty()) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  // The frame lies inside the rectangle, right and bottom excluded.
  m_painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void CChartPainterDC::FillRect(const CChartRect& rect, ChartColor color) {
  if (rect.IsEmpty()) return;
  Flush();
  m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void CChartPainterDC::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  if (m_state.opaqueText)
    Flush();
  else
    BeforeDrawIn(m_state.text);
  ApplyFont();
  const QFontMetrics& fm = m_font->metrics;
  // A text with control characters (a line break) is drawn as it stands:
  // a laid-out text would break it. Without the quick ways every text is
  // laid out afresh, the picture the laid-out texts must match.
  if (!m_directLines ||
      std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    const QString s = UiText(text);
    DrawTextAt(x, y, TextWidth(text, s), [&](QPoint baseline) { m_painter.drawText(baseline, s); });
    return;
  }
  // A bound on what is kept: labels repeat, free texts need not.
  constexpr size_t kMaxTexts = 4096;
  auto laid = m_font->texts.find(std::string(text));
  if (laid == m_font->texts.end()) {
    QStaticText fresh(UiText(text));
    fresh.setTextFormat(Qt::PlainText);
    fresh.setPerformanceHint(QStaticText::AggressiveCaching);
    fresh.prepare(QTransform(), m_font->qfont);
    if (m_font->texts.size() >= kMaxTexts) m_font->texts.clear();
    laid = m_font->texts.emplace(std::string(text), std::move(fresh)).first;
  }
  const QStaticText& laidOut = laid->second;
  DrawTextAt(x, y, TextWidth(text, laidOut.text()), [&](QPoint baseline) {
    m_painter.drawStaticText(QPoint(baseline.x(), baseline.y() - fm.ascent()), laidOut);
  });
}

template <class Draw>
void CChartPainterDC::DrawTextAt(int32_t x, int32_t y, int width, Draw&& draw) {
  const QFontMetrics& fm = m_font->metrics;
  const int align = m_state.align;
  int left = x;
  if ((align & kTextCenter) == kTextCenter)
    left = x - width / 2;
  else if (align & kTextRight)
    left = x - width;
  int baseline = y + fm.ascent();
  if ((align & kTextBaseline) == kTextBaseline)
    baseline = y;
  else if (align & kTextBottom)
    baseline = y - fm.descent();
  if (m_state.opaqueText)
    m_painter.fillRect(QRect(left, baseline - fm.ascent(), width, fm.height()), ToQColor(m_state.textBack));
  m_painter.setPen(ToQColor(m_state.text));
  draw(QPoint(left, baseline));
  ApplyPen();
}

CChartSize CChartPainterDC::GetTextExtent(std::string_view text) {
  ApplyFont();
  return {TextWidth(text, QString()), m_font->metrics.height()};
}

void CChartPainterDC::DrawUtf8Text(const CChartRect& box, std::string_view text) {
  if (text.empty()) return;
  Flush();
  ApplyFont();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QRect r(box.left + 2, box.top + 1, std::max(1, box.Width() - 2), std::max(1, box.Height() - 1));
  m_painter.setPen(ToQColor(m_state.text));
  m_painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
  ApplyPen();
}

CChartSize CChartPainterDC::GetUtf8TextExtent(std::string_view text) {
  ApplyFont();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QRect r = m_font->metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, s);
  return {r.width() + 4, r.height() + 2};
}

// ---- shapes and marks of the studies ----

void CChartPainterDC::Ellipse(const CChartRect& rect) {
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  // The rectangle's right and bottom are on the outline.
  m_painter.drawEllipse(QRect(rect.left, rect.top, rect.Width() + 1, rect.Height() + 1));
}

void CChartPainterDC::InvertRect(const CChartRect& rect, ChartColor color) {
  if (rect.IsEmpty() || m_printing) return;
  Flush();
  // Only raster pictures combine by exclusive or; other devices keep
  // their picture.
  const QPaintEngine* engine = m_painter.paintEngine();
  if (!engine || !engine->hasFeature(QPaintEngine::RasterOpModes)) return;
  const QPainter::CompositionMode mode = m_painter.compositionMode();
  m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  m_painter.fillRect(ToQRect(rect), ToQColor(color));
  m_painter.setCompositionMode(mode);
}
