#include "chart/ui/chart_painter_dc.h"

#include <QtCore/QRect>
#include <QtGui/QFontMetrics>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include "platform/ui/ui_text.h"
#include "shell/ui/app.h"

QColor ToQColor(ChartColor color) { return QColor(ChartRed(color), ChartGreen(color), ChartBlue(color)); }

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

QRect ToQRect(const CChartRect& r) { return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height())); }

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
  if (m_lines.empty()) return;
  m_painter.drawLines(m_lines.data(), static_cast<int>(m_lines.size()));
  m_lines.clear();
  ++m_flushCount;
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
  m_qfont = QFont(QString::fromUtf8(m_state.font.face));
  m_qfont.setPixelSize(std::max(1, m_state.font.height));
  m_qfont.setWeight(m_state.font.weight >= 700 ? QFont::Bold : QFont::Normal);
  m_qfont.setItalic(m_state.font.italic);
  m_qfont.setStyleHint(QFont::SansSerif);
  m_painter.setFont(m_qfont);
  m_metrics.emplace(m_qfont, m_painter.device());
  m_fontApplied = true;
}

void CChartPainterDC::SetPen(ChartColor color, int32_t width, EChartPenStyle style) {
  if (color == m_state.pen && width == m_state.penWidth && style == m_state.penStyle) return;
  Flush();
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
  Flush();
  m_saved.push_back(m_state);
  m_painter.save();
}

void CChartPainterDC::Restore() {
  if (m_saved.empty()) return;  // an unpaired Restore leaves the state alone
  Flush();
  const bool fontChanged = !(m_saved.back().font == m_state.font);
  m_state = m_saved.back();
  m_saved.pop_back();
  m_painter.restore();
  if (fontChanged) m_fontApplied = false;
}

void CChartPainterDC::ClipRect(const CChartRect& rect) {
  Flush();
  m_painter.setClipRect(ToQRect(rect), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void CChartPainterDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (m_state.penStyle == EChartPenStyle::kNone) return;
  m_lines.emplace_back(x1, y1, x2, y2);
}

void CChartPainterDC::DrawSegments(const CChartPoint* points, size_t count) {
  if (!points || m_state.penStyle == EChartPenStyle::kNone) return;
  m_lines.reserve(m_lines.size() + count / 2);
  for (size_t i = 0; i + 1 < count; i += 2)
    m_lines.emplace_back(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y);
}

void CChartPainterDC::Polyline(const CChartPoint* points, size_t count) {
  if (!points || count < 2) return;
  Flush();
  m_points.resize(count);
  for (size_t i = 0; i < count; ++i) m_points[i] = QPoint(points[i].x, points[i].y);
  m_painter.drawPolyline(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Polygon(const CChartPoint* points, size_t count) {
  if (!points || count < 3) return;
  Flush();
  m_points.resize(count);
  for (size_t i = 0; i < count; ++i) m_points[i] = QPoint(points[i].x, points[i].y);
  m_painter.drawPolygon(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Rectangle(const CChartRect& rect) {
  if (rect.IsEmpty()) return;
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
  Flush();
  ApplyFont();
  const QString s = UiText(text);
  const QFontMetrics& fm = *m_metrics;
  const int width = fm.horizontalAdvance(s);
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
  m_painter.drawText(QPoint(left, baseline), s);
  ApplyPen();
}

CChartSize CChartPainterDC::GetTextExtent(std::string_view text) {
  ApplyFont();
  return {m_metrics->horizontalAdvance(UiText(text)), m_metrics->height()};
}

// ---- shapes and marks of the studies ----

void CChartPainterDC::Ellipse(const CChartRect& rect) {
  if (rect.right < rect.left || rect.bottom < rect.top) return;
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
