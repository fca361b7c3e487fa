#include "chart/ui/chart_painter_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QtCore/QRect>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtGui/QRegion>

#include "chart/chart_draw_list.h"
#include "platform/strings.h"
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

// What widths and laid-out texts kept from paint to paint depend on: the
// font, the device's resolution and the interface language that turns the
// bytes into characters.
struct CKeptFontKey {
  CChartFont font;
  std::string face;  // the key's own copy of its face name
  int dpiX = 0;
  int dpiY = 0;
  int language = 0;
};

namespace {

// The entry of `kept` for the font, made on first use; none once `kept`
// holds `most`.
template <class Entry>
Entry* KeptEntryFor(std::vector<std::unique_ptr<Entry>>& kept, size_t most, const CChartFont& want, int dpiX,
                    int dpiY) {
  const int language = GetUiLanguage();
  for (const std::unique_ptr<Entry>& entry : kept) {
    const CKeptFontKey& key = entry->key;
    if (key.font == want && key.dpiX == dpiX && key.dpiY == dpiY && key.language == language) return entry.get();
  }
  if (kept.size() >= most) return nullptr;
  auto entry = std::make_unique<Entry>();
  CKeptFontKey& key = entry->key;
  key.font = want;
  key.face = want.face ? want.face : "";
  key.font.face = want.face ? key.face.c_str() : nullptr;
  key.dpiX = dpiX;
  key.dpiY = dpiY;
  key.language = language;
  kept.push_back(std::move(entry));
  return kept.back().get();
}

}  // namespace

struct CChartKeptTexts::Font {
  CKeptFontKey key;
  std::unordered_map<std::string, QStaticText> texts;
};

CChartKeptTexts::CChartKeptTexts() = default;
CChartKeptTexts::~CChartKeptTexts() = default;

CChartPainterDC::CChartPainterDC(QPainter& painter, bool printing, CChartKeptTexts* kept)
    : m_painter(painter), m_printing(printing), m_keptTexts(printing ? nullptr : kept) {
  // Font names the chart asks for go to installed families.
  InstallFontSubstitutions();
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  ApplyPen();
  ApplyBrush();
  const QPaintDevice* device = m_painter.device();
  if (!m_printing && device && m_painter.worldTransform().type() == QTransform::TxNone &&
      m_painter.combinedTransform().type() == QTransform::TxNone) {
    QRect clip(0, 0, device->width(), device->height());
    bool plain = true;
    if (m_painter.hasClipping()) {
      const QRegion region = m_painter.clipRegion();
      plain = region.rectCount() <= 1;
      clip &= region.boundingRect();
    }
    if (plain) {
      m_clipKnown = true;
      m_deviceWidth = device->width();
      m_deviceHeight = device->height();
      m_state.clip = {clip.left(), clip.top(), clip.left() + clip.width(), clip.top() + clip.height()};
      m_startClipped = m_painter.hasClipping();
      m_startClip = m_state.clip;
    }
  }
}

CChartPainterDC::~CChartPainterDC() {
  Flush();
  EnsurePen();
  // The painter goes back to the caller clipped as the surface is, which
  // is as it came when nothing was clipped outside a Save.
  if (!m_painterClipSet) return;
  if (m_state.clip == m_startClip && !m_startClipped)
    m_painter.setClipping(false);
  else if (!(m_painterClip == m_state.clip))
    m_painter.setClipRect(ToQRect(m_state.clip), Qt::ReplaceClip);
}

void CChartPainterDC::SyncClip(bool always) {
  if (!m_clipInState && !(always && m_painterClipSet)) return;
  if (m_painterClipSet && m_painterClip == m_state.clip) return;
  m_painter.setClipRect(ToQRect(m_state.clip), Qt::ReplaceClip);
  m_painterClip = m_state.clip;
  m_painterClipSet = true;
}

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
  SyncClip();
  EnsurePen();
  m_painter.drawLines(m_qlines.data(), static_cast<int>(m_qlines.size()));
}

QImage* CChartPainterDC::PlainPicture() const {
  QPaintDevice* device = m_painter.device();
  QPaintEngine* engine = m_painter.paintEngine();
  if (m_printing || !device || !engine || engine->type() != QPaintEngine::Raster ||
      device->devType() != QInternal::Image)
    return nullptr;
  auto* image = static_cast<QImage*>(device);
  if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0 || image->isNull())
    return nullptr;
  if (m_painter.combinedTransform().type() != QTransform::TxNone || m_painter.testRenderHint(QPainter::Antialiasing) ||
      m_painter.compositionMode() != QPainter::CompositionMode_SourceOver || m_painter.opacity() != 1.0)
    return nullptr;
  return image;
}

bool CChartPainterDC::CanDrawDirect() {
  if (!m_directLines || m_state.penStyle != EChartPenStyle::kSolid || m_state.penWidth > 1) return false;
  if (m_directChecked) return m_directOk;
  m_directChecked = true;
  m_directOk = false;
  QImage* image = PlainPicture();
  if (!image) return false;
  QRect clip = image->rect();
  if (m_clipKnown) {
    const CChartRect& known = m_state.clip;
    clip &= QRect(known.left, known.top, std::max(0, known.Width()), std::max(0, known.Height()));
    if (clip.isEmpty()) return false;
  } else if (m_painter.hasClipping()) {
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
  m_penStale = false;
}

void CChartPainterDC::ApplyBrush() {
  m_painter.setBrush(m_state.nullBrush ? QBrush(Qt::NoBrush) : QBrush(ToQColor(m_state.brush)));
}

namespace {

// The widths of texts measured on screen pictures, kept from one paint to
// the next: a redraw measures the same labels as the one before. How a
// font measures bytes depends on the device's resolution and on the
// interface language that turns the bytes into characters. Per thread, so
// no surface waits for another; plain numbers, so nothing of the window
// system outlives it.
struct CKeptWidths {
  CKeptFontKey key;
  std::unordered_map<std::string, int> widths;
};

std::unordered_map<std::string, int>* KeptWidthsFor(const CChartFont& want, int dpiX, int dpiY) {
  thread_local std::vector<std::unique_ptr<CKeptWidths>> kept;
  CKeptWidths* entry = KeptEntryFor(kept, 64, want, dpiX, dpiY);
  return entry ? &entry->widths : nullptr;
}

}  // namespace

std::unordered_map<std::string, QStaticText>* CChartPainterDC::KeptTextsFor(CChartKeptTexts& kept,
                                                                            const CChartFont& want, int dpiX,
                                                                            int dpiY) {
  CChartKeptTexts::Font* entry = KeptEntryFor(kept.m_fonts, 16, want, dpiX, dpiY);
  return entry ? &entry->texts : nullptr;
}

CChartPainterDC::FontEntry& CChartPainterDC::FontFor(const CChartFont& want) {
  for (const std::unique_ptr<FontEntry>& entry : m_fonts)
    if (entry->font == want) return *entry;
  QFont qfont(QString::fromUtf8(want.face));
  qfont.setPixelSize(std::max(1, want.height));
  qfont.setWeight(want.weight >= 700 ? QFont::Bold : QFont::Normal);
  qfont.setItalic(want.italic);
  qfont.setStyleHint(QFont::SansSerif);
  auto entry = std::unique_ptr<FontEntry>(new FontEntry{
      want, want.face ? want.face : "", qfont, QFontMetrics(qfont, m_painter.device()), 0, 0, 0, {}, {}, {}, {}});
  // The key must not point at the caller's string.
  entry->font.face = entry->face.c_str();
  entry->ascent = entry->metrics.ascent();
  entry->descent = entry->metrics.descent();
  entry->height = entry->metrics.height();
  const QPaintDevice* device = m_painter.device();
  entry->widths = nullptr;
  entry->texts = &entry->ownTexts;
  if (!m_printing && device && device->devType() == QInternal::Image) {
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    entry->widths = KeptWidthsFor(want, dpiX, dpiY);
    if (m_keptTexts) entry->texts = KeptTextsFor(*m_keptTexts, want, dpiX, dpiY);
  }
  if (!entry->texts) entry->texts = &entry->ownTexts;
  if (!entry->widths) entry->widths = &entry->ownWidths;
  m_fonts.push_back(std::move(entry));
  return *m_fonts.back();
}

void CChartPainterDC::ApplyFont() {
  if (m_fontApplied) return;
  m_font = &FontFor(m_state.font);
  m_painter.setFont(m_font->qfont);
  m_fontApplied = true;
}

int CChartPainterDC::TextWidth(std::string_view text, const QString& converted) {
  return TextWidthIn(*m_font, text, converted);
}

int CChartPainterDC::TextWidthIn(FontEntry& font, std::string_view text, const QString& converted) {
  std::unordered_map<std::string, int>& widths = *font.widths;
  // A bound on what is kept: labels repeat, free texts need not.
  constexpr size_t kMaxWidths = 4096;
  if (auto it = widths.find(std::string(text)); it != widths.end()) return it->second;
  const int width = font.metrics.horizontalAdvance(converted.isNull() ? UiText(text) : converted);
  if (widths.size() >= kMaxWidths) widths.clear();
  widths.emplace(std::string(text), width);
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
  if (m_saved.empty()) {
    m_clipInState = m_clipKnown && m_directLines;
    // The painter's own saves and clips start from the surface's clip.
    if (!m_clipInState) SyncClip(true);
  }
  m_saved.push_back(m_state);
  if (!m_clipInState) m_painter.save();
}

void CChartPainterDC::Restore() {
  if (m_saved.empty()) return;  // an unpaired Restore leaves the state alone
  CloseRun();
  const State was = m_state;
  m_state = m_saved.back();
  m_saved.pop_back();
  m_directChecked = false;  // the clip may be another now
  if (m_clipInState) {
    // The painter kept its state: the pen and brush go back here, the
    // clip before the next thing the painter draws.
    if (was.pen != m_state.pen || was.penWidth != m_state.penWidth || was.penStyle != m_state.penStyle) ApplyPen();
    if (was.nullBrush != m_state.nullBrush || was.brush != m_state.brush) ApplyBrush();
    m_fontApplied = m_fontApplied && m_font && m_font->font == m_state.font;
    return;
  }
  m_painter.restore();
  m_painterClipSet = false;
  m_penStale = true;  // the pen it held at Save, perhaps a text's
  // The painter's font is now the one it had at Save, which need not be the
  // state's (fonts are applied at the first text): apply it again.
  m_fontApplied = false;
}

void CChartPainterDC::ClipRect(const CChartRect& rect) {
  CloseRun();
  const QRect r = ToQRect(rect);
  if (!m_clipInState) {
    m_painter.setClipRect(r, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    m_painterClipSet = false;
  }
  m_directChecked = false;
  CChartRect& clip = m_state.clip;
  clip = {std::max(clip.left, r.left()), std::max(clip.top, r.top()), std::min(clip.right, r.left() + r.width()),
          std::min(clip.bottom, r.top() + r.height())};
}

bool CChartPainterDC::MissesClip(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
  if (!m_directLines || !m_clipKnown) return false;
  const CChartRect& clip = m_state.clip;
  return clip.IsEmpty() || right <= clip.left || left >= clip.right || bottom <= clip.top || top >= clip.bottom;
}

bool CChartPainterDC::ClipInsideRing(const CChartRect& rect) const {
  if (!m_directLines || !m_clipKnown || m_state.clip.IsEmpty()) return false;
  // The outline keeps within a pixel of the true ellipse, wide pens half
  // their width more, and a curve made of pieces within a thousandth of
  // the radius; the hole inside all that is an ellipse again, and it holds
  // the clip when it holds the clip's four corners.
  const double cx = (static_cast<double>(rect.left) + rect.right + 1) / 2;
  const double cy = (static_cast<double>(rect.top) + rect.bottom + 1) / 2;
  const double rx = (static_cast<double>(rect.right) - rect.left + 1) / 2;
  const double ry = (static_cast<double>(rect.bottom) - rect.top + 1) / 2;
  const double margin = std::max(1, m_state.penWidth) + 3 + 0.001 * std::max(rx, ry);
  const double a = rx - margin;
  const double b = ry - margin;
  if (a <= 0 || b <= 0) return false;
  const CChartRect& clip = m_state.clip;
  for (const int32_t x : {clip.left, clip.right})
    for (const int32_t y : {clip.top, clip.bottom}) {
      const double u = (x - cx) / a;
      const double v = (y - cy) / b;
      if (u * u + v * v >= 1) return false;
    }
  return true;
}

bool CChartPainterDC::PenMissesClip(const CChartPoint* points, size_t count) const {
  if (!m_directLines || !m_clipKnown || count == 0) return false;
  int32_t left = points[0].x;
  int32_t right = points[0].x;
  int32_t top = points[0].y;
  int32_t bottom = points[0].y;
  for (size_t i = 1; i < count; ++i) {
    left = std::min(left, points[i].x);
    right = std::max(right, points[i].x);
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  // A wide pen reaches half its width beyond the outline; a pixel more on
  // every side for the rounding.
  const int32_t reach = std::max(1, m_state.penWidth) + 2;
  return MissesClip(left - reach, top - reach, right + reach, bottom + reach);
}

bool CChartPainterDC::CutToPicture(CChartPoint& a, CChartPoint& b) const {
  if (!m_clipKnown || m_state.penStyle != EChartPenStyle::kSolid) return true;
  const CChartPoint ends[2] = {a, b};
  if (CChartLineRaster::Fits(ends, 2, m_deviceWidth, m_deviceHeight)) return true;
  // The picture's own box rather than the clip: a list played again under
  // a smaller clip cuts its lines just as it did the first time.
  const int32_t reach = 1 + std::max(1, m_state.penWidth) / 2;
  const CChartRect box{-reach, -reach, m_deviceWidth + reach, m_deviceHeight + reach};
  // The stretch of a + t (b - a), t from 0 to 1, inside the box.
  const double x0 = a.x;
  const double y0 = a.y;
  const double dx = static_cast<double>(b.x) - x0;
  const double dy = static_cast<double>(b.y) - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
  double t0 = 0;
  double t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const auto at = [&](double t) {
    return CChartPoint{static_cast<int32_t>(std::lround(x0 + t * dx)), static_cast<int32_t>(std::lround(y0 + t * dy))};
  };
  if (t1 < 1) b = at(t1);
  if (t0 > 0) a = at(t0);
  return true;
}

void CChartPainterDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (m_state.penStyle == EChartPenStyle::kNone) return;
  CChartPoint a{x1, y1};
  CChartPoint b{x2, y2};
  if (!CutToPicture(a, b)) return;
  m_lines.push_back(a);
  m_lines.push_back(b);
}

void CChartPainterDC::DrawSegments(const CChartPoint* points, size_t count) {
  if (!points || m_state.penStyle == EChartPenStyle::kNone) return;
  count &= ~size_t{1};
  if (!m_clipKnown || CChartLineRaster::Fits(points, count, m_deviceWidth, m_deviceHeight)) {
    m_lines.insert(m_lines.end(), points, points + count);
    return;
  }
  for (size_t i = 0; i < count; i += 2) {
    CChartPoint a = points[i];
    CChartPoint b = points[i + 1];
    if (!CutToPicture(a, b)) continue;
    m_lines.push_back(a);
    m_lines.push_back(b);
  }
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
  SyncClip();
  EnsurePen();
  m_painter.drawPolyline(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Polygon(const CChartPoint* points, size_t count) {
  if (!points || count < 3 || PenMissesClip(points, count)) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  m_points.resize(count);
  for (size_t i = 0; i < count; ++i) m_points[i] = QPoint(points[i].x, points[i].y);
  SyncClip();
  EnsurePen();
  m_painter.drawPolygon(m_points.data(), static_cast<int>(count));
}

void CChartPainterDC::Rectangle(const CChartRect& rect) {
  if (rect.IsEmpty()) return;
  const CChartPoint corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  if (PenMissesClip(corners, 2)) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  // The frame lies inside the rectangle, right and bottom excluded.
  SyncClip();
  EnsurePen();
  m_painter.drawRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1));
}

void CChartPainterDC::FillRect(const CChartRect& rect, ChartColor color) {
  if (rect.IsEmpty() || MissesClip(rect.left, rect.top, rect.right, rect.bottom)) return;
  Flush();
  SyncClip();
  m_painter.fillRect(ToQRect(rect), ToQColor(color));
}

void CChartPainterDC::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  ApplyFont();
  const FontEntry& fm = *m_font;
  if (m_directLines && m_clipKnown) {
    // Glyphs may overhang their advance and the ascent: a font height of
    // room on every side covers any of them.
    const int width = TextWidth(text, QString());
    const QPoint origin = TextOrigin(x, y, width);
    const int32_t room = fm.height;
    if (MissesClip(origin.x() - room, origin.y() - fm.ascent - room, origin.x() + width + room,
                   origin.y() + fm.descent + room))
      return;
  }
  if (m_state.opaqueText)
    Flush();
  else
    BeforeDrawIn(m_state.text);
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
  std::unordered_map<std::string, QStaticText>& texts = *m_font->texts;
  auto laid = texts.find(std::string(text));
  if (laid == texts.end()) {
    QStaticText fresh(UiText(text));
    fresh.setTextFormat(Qt::PlainText);
    fresh.setPerformanceHint(QStaticText::AggressiveCaching);
    fresh.prepare(QTransform(), m_font->qfont);
    ++m_laidOutCount;
    if (texts.size() >= kMaxTexts) texts.clear();
    laid = texts.emplace(std::string(text), std::move(fresh)).first;
  }
  const QStaticText& laidOut = laid->second;
  DrawTextAt(x, y, TextWidth(text, laidOut.text()), [&](QPoint baseline) {
    m_painter.drawStaticText(QPoint(baseline.x(), baseline.y() - fm.ascent), laidOut);
  });
}

QPoint CChartPainterDC::TextOrigin(int32_t x, int32_t y, int width) const {
  const FontEntry& fm = *m_font;
  const int align = m_state.align;
  int left = x;
  if ((align & kTextCenter) == kTextCenter)
    left = x - width / 2;
  else if (align & kTextRight)
    left = x - width;
  int baseline = y + fm.ascent;
  if ((align & kTextBaseline) == kTextBaseline)
    baseline = y;
  else if (align & kTextBottom)
    baseline = y - fm.descent;
  return {left, baseline};
}

template <class Draw>
void CChartPainterDC::DrawTextAt(int32_t x, int32_t y, int width, Draw&& draw) {
  const FontEntry& fm = *m_font;
  const QPoint origin = TextOrigin(x, y, width);
  const int left = origin.x();
  const int baseline = origin.y();
  SyncClip();
  if (m_state.opaqueText)
    m_painter.fillRect(QRect(left, baseline - fm.ascent, width, fm.height), ToQColor(m_state.textBack));
  m_painter.setPen(ToQColor(m_state.text));
  draw(QPoint(left, baseline));
  m_penStale = true;
}

CChartSize CChartPainterDC::GetTextExtent(std::string_view text) {
  ApplyFont();
  return {TextWidth(text, QString()), m_font->height};
}

void CChartPainterDC::DrawUtf8Text(const CChartRect& box, std::string_view text) {
  if (text.empty()) return;
  Flush();
  ApplyFont();
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QRect r(box.left + 2, box.top + 1, std::max(1, box.Width() - 2), std::max(1, box.Height() - 1));
  m_painter.setPen(ToQColor(m_state.text));
  SyncClip();
  m_painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
  m_penStale = true;
}

namespace {

CChartSize Utf8Extent(const QFontMetrics& metrics, std::string_view text) {
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  const QRect r = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, s);
  return {r.width() + 4, r.height() + 2};
}

}  // namespace

CChartSize CChartPainterDC::GetUtf8TextExtent(std::string_view text) {
  ApplyFont();
  return Utf8Extent(m_font->metrics, text);
}

CChartSize CChartPainterDC::GetTextExtentIn(const CChartFont& font, std::string_view text, bool utf8) {
  FontEntry& entry = FontFor(font);
  if (utf8) return Utf8Extent(entry.metrics, text);
  return {TextWidthIn(entry, text, QString()), entry.height};
}

// ---- shapes and marks of the studies ----

void CChartPainterDC::Ellipse(const CChartRect& rect) {
  if (rect.right < rect.left || rect.bottom < rect.top) return;
  const CChartPoint corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  if (PenMissesClip(corners, 2) || (m_state.nullBrush && ClipInsideRing(rect))) return;
  if (DrawsInPenColour())
    BeforeDrawIn(m_state.pen);
  else
    Flush();
  // The rectangle's right and bottom are on the outline.
  const int32_t width = rect.Width() + 1;
  const int32_t height = rect.Height() + 1;
  if (m_state.nullBrush && CanDrawDirect() && width <= CChartLineRaster::kMaxEllipseSide &&
      height <= CChartLineRaster::kMaxEllipseSide) {
    // The painter walks the whole outline through its clipping, pixel by
    // pixel: an arc far larger than the plot costs it most of a redraw.
    CChartLineRaster::EllipseOutline(m_directPixels, m_directStride, m_directClip, ToQColor(m_state.pen).rgb(),
                                     rect.left, rect.top, width, height);
    ++m_directCount;
    return;
  }
  SyncClip();
  EnsurePen();
  m_painter.drawEllipse(QRect(rect.left, rect.top, width, height));
}

void CChartPainterDC::InvertRect(const CChartRect& rect, ChartColor color) {
  if (rect.IsEmpty() || m_printing || MissesClip(rect.left, rect.top, rect.right, rect.bottom)) return;
  Flush();
  // Only raster pictures combine by exclusive or; other devices keep
  // their picture.
  const QPaintEngine* engine = m_painter.paintEngine();
  if (!engine || !engine->hasFeature(QPaintEngine::RasterOpModes)) return;
  const QPainter::CompositionMode mode = m_painter.compositionMode();
  m_painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  SyncClip();
  m_painter.fillRect(ToQRect(rect), ToQColor(color));
  m_painter.setCompositionMode(mode);
}

// ---- lists played again over the same picture ----

// What a played list left: the list, the surface's state it was played
// in, and the pixels within its reach before and after, row after row,
// with the runs of each row where the two differ.
class CPainterKeptPixels : public CChartKeptPixels {
 public:
  CChartDrawList::Calls calls;
  CChartPainterDC::State state;
  QImage::Format format = QImage::Format_Invalid;
  QSize size;
  CChartRect reach;
  std::vector<uint32_t> before;
  std::vector<uint32_t> after;
  // Row y of the reach (from its top) has the runs rowRuns[y] up to
  // rowRuns[y + 1], each [first, end) from the reach's left.
  std::vector<uint32_t> rowRuns;
  std::vector<std::pair<int32_t, int32_t>> runs;
  // The pixels were kept (else only the calls, to tell the next redraw
  // whether keeping them pays again).
  bool held = true;
  // Redraws in turn whose list drew otherwise all over (the scale moved).
  int changedAllOver = 0;
};

namespace {

// Copies the rectangle of the picture into or out of a store of the
// reach's pixels.
void CopyRect(QImage& image, const CChartRect& reach, const CChartRect& r, std::vector<uint32_t>& store, bool out) {
  const int32_t width = reach.Width();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y)) + r.left;
    uint32_t* kept = store.data() + static_cast<size_t>(y - reach.top) * static_cast<size_t>(width) +
                     static_cast<size_t>(r.left - reach.left);
    if (out)
      std::copy(row, row + r.Width(), kept);
    else
      std::copy(kept, kept + r.Width(), row);
  }
}

// Finds again the runs of rows top..bottom (from the reach's top, bottom
// outside) in columns first..end (from its left, end outside) where the
// list changed the pixels under it; the runs of other columns stay. Runs
// not found yet are found everywhere.
void FindRuns(CPainterKeptPixels& kept, int32_t top, int32_t bottom, int32_t first, int32_t end) {
  const int32_t width = kept.reach.Width();
  const int32_t height = kept.reach.Height();
  if (kept.rowRuns.size() != static_cast<size_t>(height) + 1) {
    kept.rowRuns.assign(static_cast<size_t>(height) + 1, 0);
    kept.runs.clear();
    top = 0;
    bottom = height;
    first = 0;
    end = width;
  }
  std::vector<std::pair<int32_t, int32_t>> band;
  std::vector<uint32_t> counts;
  constexpr int32_t kBlock = 16;
  for (int32_t y = top; y < bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width);
    const uint32_t* was = kept.before.data() + at;
    const uint32_t* now = kept.after.data() + at;
    const size_t start = band.size();
    const uint32_t oldFirst = kept.rowRuns[static_cast<size_t>(y)];
    const uint32_t oldEnd = kept.rowRuns[static_cast<size_t>(y) + 1];
    for (uint32_t i = oldFirst; i < oldEnd; ++i)
      if (kept.runs[i].first < first) band.emplace_back(kept.runs[i].first, std::min(kept.runs[i].second, first));
    int32_t x = first;
    while (x < end) {
      if (x + kBlock <= end && std::memcmp(was + x, now + x, kBlock * 4) == 0) {
        x += kBlock;
        continue;
      }
      if (was[x] == now[x]) {
        ++x;
        continue;
      }
      const int32_t from = x;
      while (x < end && was[x] != now[x]) ++x;
      band.emplace_back(from, x);
    }
    for (uint32_t i = oldFirst; i < oldEnd; ++i)
      if (kept.runs[i].second > end) band.emplace_back(std::max(kept.runs[i].first, end), kept.runs[i].second);
    counts.push_back(static_cast<uint32_t>(band.size() - start));
  }
  // The band's runs take the place of its old ones.
  const uint32_t oldFirst = kept.rowRuns[static_cast<size_t>(top)];
  const uint32_t oldEnd = kept.rowRuns[static_cast<size_t>(bottom)];
  if (band.size() == oldEnd - oldFirst) {
    // As many as before (a live bar changes a column or two): in place,
    // without moving the runs of the rows below.
    std::copy(band.begin(), band.end(), kept.runs.begin() + oldFirst);
  } else {
    const auto at = kept.runs.erase(kept.runs.begin() + oldFirst, kept.runs.begin() + oldEnd);
    kept.runs.insert(at, band.begin(), band.end());
  }
  for (int32_t y = top; y < bottom; ++y)
    kept.rowRuns[static_cast<size_t>(y) + 1] =
        kept.rowRuns[static_cast<size_t>(y)] + counts[static_cast<size_t>(y - top)];
  const uint32_t newEnd = kept.rowRuns[static_cast<size_t>(bottom)];
  for (int32_t y = bottom + 1; y <= height; ++y) kept.rowRuns[static_cast<size_t>(y)] += newEnd - oldEnd;
}

// Writes the list's pixels into the picture wherever it changed those
// under it, outside `skip`: everywhere else the picture holds them already,
// as it holds what lay under the list.
void PutBackRuns(QImage& image, const CPainterKeptPixels& kept, const CChartRect& skip) {
  const CChartRect& reach = kept.reach;
  const int32_t width = reach.Width();
  const int32_t skipFirst = skip.left - reach.left;
  const int32_t skipEnd = skip.right - reach.left;
  for (int32_t y = reach.top; y < reach.bottom; ++y) {
    const size_t row = static_cast<size_t>(y - reach.top);
    const uint32_t firstRun = kept.rowRuns[row];
    const uint32_t endRun = kept.rowRuns[row + 1];
    if (firstRun == endRun) continue;
    auto* pixels = reinterpret_cast<uint32_t*>(image.scanLine(y)) + reach.left;
    const uint32_t* from = kept.after.data() + row * static_cast<size_t>(width);
    const bool skipped = !skip.IsEmpty() && y >= skip.top && y < skip.bottom;
    const auto put = [&](int32_t a, int32_t b) {
      if (a < b) std::copy(from + a, from + b, pixels + a);
    };
    for (uint32_t i = firstRun; i < endRun; ++i) {
      const auto [a, b] = kept.runs[i];
      if (!skipped) {
        put(a, b);
      } else {
        put(a, std::min(b, skipFirst));
        put(std::max(a, skipEnd), b);
      }
    }
  }
}

// Where the two lists draw otherwise: round the items between those they
// share at the start and at the end, before and now. False when that
// cannot be told (an item without bounds).
bool ChangedItems(const CChartDrawList::Calls& was, const CChartDrawList::Calls& now, CChartRect& changed) {
  using Calls = CChartDrawList::Calls;
  if (!was.AllInItems() || !now.AllInItems()) return false;
  const size_t n = std::min(was.items.size(), now.items.size());
  size_t head = 0;
  while (head < n && was.SameItem(was.items[head], now, now.items[head])) ++head;
  size_t tail = 0;
  while (tail < n - head &&
         was.SameItem(was.items[was.items.size() - 1 - tail], now, now.items[now.items.size() - 1 - tail]))
    ++tail;
  changed = {};
  bool any = false;
  for (const Calls* calls : {&was, &now}) {
    for (size_t i = head; i + tail < calls->items.size(); ++i) {
      const Calls::Item& item = calls->items[i];
      if (!item.bounded) return false;
      if (!item.drawn) continue;
      changed =
          any ? CChartRect{std::min(changed.left, item.bounds.left), std::min(changed.top, item.bounds.top),
                           std::max(changed.right, item.bounds.right), std::max(changed.bottom, item.bounds.bottom)}
              : item.bounds;
      any = true;
    }
  }
  return true;
}

}  // namespace

void CChartPainterDC::PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept) {
  QImage* image = m_directLines && m_clipKnown && !list.LeavesStateChanged() && list.Weight() >= kKeptListWeight
                      ? PlainPicture()
                      : nullptr;
  CChartRect reach = m_state.clip;
  CChartRect bounds;
  if (list.GetBounds(bounds))
    reach = {std::max(reach.left, bounds.left), std::max(reach.top, bounds.top), std::min(reach.right, bounds.right),
             std::min(reach.bottom, bounds.bottom)};
  if (image)
    reach = {std::max(reach.left, 0), std::max(reach.top, 0), std::min(reach.right, image->width()),
             std::min(reach.bottom, image->height())};
  if (!image || reach.IsEmpty() ||
      static_cast<size_t>(reach.Width()) * static_cast<size_t>(reach.Height()) > kKeptPixelsLimit) {
    kept.reset();
    list.PlayOn(*this);
    return;
  }
  // The picture holds everything drawn before the list.
  Flush();
  // The state's font face must outlive the caller's string.
  State state = m_state;
  state.font.face = state.font.face ? KeptFaceName(state.font.face) : nullptr;
  auto* old = dynamic_cast<CPainterKeptPixels*>(kept.get());
  const CChartDrawList::Calls& calls = list.GetCalls();
  const size_t pixels = static_cast<size_t>(reach.Width()) * static_cast<size_t>(reach.Height());
  // Where the list draws otherwise than the one kept: a tool selected,
  // moved, added or taken away changes the pixels round it alone.
  CChartRect changed{reach.right, reach.bottom, reach.left, reach.top};
  bool sameCalls = false;
  bool known = false;
  const bool comparable =
      old && old->format == image->format() && old->size == image->size() && old->reach == reach && old->state == state;
  if (comparable) {
    sameCalls = old->calls == calls;
    CChartRect items;
    known = sameCalls || ChangedItems(old->calls, calls, items);
    const CChartRect within{std::max(items.left, reach.left), std::max(items.top, reach.top),
                            std::min(items.right, reach.right), std::min(items.bottom, reach.bottom)};
    if (known && !sameCalls && !within.IsEmpty()) {
      changed = within;
      // Round most of the reach it is no quicker than drawing afresh.
      if (static_cast<size_t>(within.Width()) * static_cast<size_t>(within.Height()) > pixels / 2) known = false;
    }
  }
  if (!known || !old->held) {
    // While the tools move all over at every redraw (each new high of a
    // live bar moves the scale, a drag scrolls), the pixels kept serve no
    // later redraw: after two such redraws in turn only the calls are
    // kept, until a redraw draws them as before or changes them in places.
    const int allOver = comparable && !known ? std::min(old->changedAllOver + 1, 2) : 0;
    if (allOver >= 2) {
      old->calls = calls;
      old->held = false;
      old->changedAllOver = allOver;
      list.PlayOn(*this);
      return;
    }
    // The old store is reused: a redraw after a scroll keeps the sizes.
    std::unique_ptr<CChartKeptPixels> store =
        old ? std::move(kept) : std::unique_ptr<CChartKeptPixels>(new CPainterKeptPixels);
    auto* fresh = static_cast<CPainterKeptPixels*>(store.get());
    fresh->calls = calls;
    fresh->state = state;
    fresh->format = image->format();
    fresh->size = image->size();
    fresh->reach = reach;
    fresh->before.resize(pixels);
    fresh->after.resize(pixels);
    fresh->rowRuns.clear();
    fresh->held = true;
    fresh->changedAllOver = allOver;
    ++m_keptCount;
    CopyRect(*image, reach, reach, fresh->before, true);
    list.PlayOn(*this);
    Flush();
    CopyRect(*image, reach, reach, fresh->after, true);
    // The runs wait for the first redraw that puts the pixels back: while
    // the scale moves at every redraw none does.
    kept = std::move(store);
    return;
  }
  // Where the picture under the list changed since.
  const int32_t width = reach.Width();
  for (int32_t y = reach.top; y < reach.bottom; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(image->constScanLine(y)) + reach.left;
    const uint32_t* was = old->before.data() + static_cast<size_t>(y - reach.top) * static_cast<size_t>(width);
    if (std::memcmp(row, was, static_cast<size_t>(width) * 4) == 0) continue;
    // Block by block from each end, then pixel by pixel in the block.
    constexpr int32_t kBlock = 64;
    int32_t first = 0;
    while (first + kBlock <= width && std::memcmp(row + first, was + first, kBlock * 4) == 0) first += kBlock;
    while (row[first] == was[first]) ++first;
    int32_t last = width - 1;
    while (last - kBlock >= first && std::memcmp(row + last - kBlock + 1, was + last - kBlock + 1, kBlock * 4) == 0)
      last -= kBlock;
    while (row[last] == was[last]) --last;
    changed = {std::min(changed.left, reach.left + first), std::min(changed.top, y),
               std::max(changed.right, reach.left + last + 1), std::max(changed.bottom, y + 1)};
  }
  // Everywhere else the list draws what it drew: its pixels go back.
  ++m_putBackCount;
  if (old->rowRuns.size() != static_cast<size_t>(reach.Height()) + 1) FindRuns(*old, 0, 0, 0, 0);
  PutBackRuns(*image, *old, changed);
  if (!changed.IsEmpty()) {
    CopyRect(*image, reach, changed, old->before, true);
    ++m_redrawnRoundChanges;
    // The tools that reach the changes once more, kept inside them: a
    // pixel there comes out as it would from the whole list.
    Save();
    ClipRect(changed);
    list.PlayItemsOn(*this, changed);
    Restore();
    Flush();
    CopyRect(*image, reach, changed, old->after, true);
    FindRuns(*old, changed.top - reach.top, changed.bottom - reach.top, changed.left - reach.left,
             changed.right - reach.left);
  }
  if (!sameCalls) old->calls = calls;
  const CChartPoint end = calls.end;
  if (!(end == calls.start)) MoveTo(end.x, end.y);
}
