#include "chart/chart_dc.h"

#include "chart/chart_draw_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>

void CChartDC::Ellipse(const CChartRect& rect) {
  const double cx = (rect.left + rect.right) / 2.0;
  const double cy = (rect.top + rect.bottom) / 2.0;
  const double rx = (rect.right - rect.left) / 2.0;
  const double ry = (rect.bottom - rect.top) / 2.0;
  // Sixteen points are round enough for the dots and marks drawn this way.
  constexpr size_t kSteps = 16;
  std::array<CChartPoint, kSteps> points;
  for (size_t i = 0; i < kSteps; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / kSteps;
    points[i] = {static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                 static_cast<int32_t>(std::lround(cy + ry * std::sin(a)))};
  }
  Polygon(points.data(), points.size());
}

CChartSize CChartDC::GetTextExtentIn(const CChartFont& font, std::string_view text, bool utf8) {
  Save();
  SetFont(font);
  const CChartSize size = utf8 ? GetUtf8TextExtent(text) : GetTextExtent(text);
  Restore();
  return size;
}

void CChartDC::PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept) {
  kept.reset();
  list.PlayOn(*this);
}

// ---- drawing taken down as a list ----

const char* KeptFaceName(std::string_view face) {
  // A handful of faces at most; the set's nodes never move.
  static std::mutex lock;
  static std::unordered_set<std::string> faces;
  const std::lock_guard<std::mutex> guard(lock);
  return faces.emplace(face).first->c_str();
}

namespace {

// The arrays of the last list, for the next: a redraw takes down about as
// many calls again, and fresh arrays that large cost their pages anew.
std::mutex g_spareLock;
CChartDrawList::Calls g_spareCalls;

}  // namespace

CChartDrawList::CChartDrawList(CChartDC& measure) : m_measure(measure) {
  {
    const std::lock_guard<std::mutex> guard(g_spareLock);
    std::swap(m_calls, g_spareCalls);
  }
  m_calls.ops.clear();
  m_calls.points.clear();
  m_calls.text.clear();
  m_fonts.emplace_back();
  m_clips.emplace_back();
  m_calls.start = measure.GetCurrentPosition();
  MoveTo(m_calls.start.x, m_calls.start.y);
}

CChartDrawList::~CChartDrawList() {
  const std::lock_guard<std::mutex> guard(g_spareLock);
  std::swap(m_calls, g_spareCalls);
}

const CChartDrawList::Calls& CChartDrawList::GetCalls() const {
  m_calls.end = GetCurrentPosition();
  return m_calls;
}

void CChartDrawList::Add(EOp op, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t c0, uint32_t c1, uint32_t c2) {
  m_calls.ops.push_back({op, {a, b, c, d}, {c0, c1, c2}, 0, 0});
}

void CChartDrawList::AddPoints(EOp op, const CChartPoint* points, size_t count) {
  Drawn();
  m_calls.ops.push_back({op, {}, {}, m_calls.points.size(), count});
  if (count > 0) m_calls.points.insert(m_calls.points.end(), points, points + count);
}

void CChartDrawList::AddText(EOp op, int32_t a, int32_t b, int32_t c, int32_t d, std::string_view text) {
  m_calls.ops.push_back({op, {a, b, c, d}, {}, m_calls.text.size(), text.size()});
  m_calls.text.append(text);
}

void CChartDrawList::Drawn() {
  const ClipLevel& clip = m_clips.back();
  if (!clip.set) {
    m_unbounded = true;
    return;
  }
  if (!m_anyDrawn) {
    m_bounds = clip.rect;
  } else {
    m_bounds = {std::min(m_bounds.left, clip.rect.left), std::min(m_bounds.top, clip.rect.top),
                std::max(m_bounds.right, clip.rect.right), std::max(m_bounds.bottom, clip.rect.bottom)};
  }
  m_anyDrawn = true;
}

void CChartDrawList::AddState(EOp op, int32_t a, int32_t b, ChartColor colour) {
  StateCall();
  Add(op, a, b, 0, 0, colour);
}

void CChartDrawList::SetPen(ChartColor color, int32_t width, EChartPenStyle style) {
  AddState(EOp::kPen, width, static_cast<int32_t>(style), color);
}
void CChartDrawList::SetBrush(ChartColor color) { AddState(EOp::kBrush, 0, 0, color); }
void CChartDrawList::SetNullBrush() { AddState(EOp::kNullBrush); }
void CChartDrawList::SetTextColor(ChartColor color) { AddState(EOp::kTextColor, 0, 0, color); }
void CChartDrawList::SetTextBackground(ChartColor color) { AddState(EOp::kTextBackground, 0, 0, color); }
void CChartDrawList::SetTransparentText() { AddState(EOp::kTransparentText); }
void CChartDrawList::SetTextAlign(int align) { AddState(EOp::kTextAlign, align); }

void CChartDrawList::SetFont(const CChartFont& font) {
  StateCall();
  const std::string_view face = font.face ? font.face : "";
  AddText(EOp::kFont, font.height, font.weight, font.italic ? 1 : 0, font.face ? 1 : 0, face);
  FontLevel& level = m_fonts.back();
  level.set = true;
  level.font = font;
  level.font.face = font.face ? KeptFaceName(face) : nullptr;
}

void CChartDrawList::Save() {
  ++m_depth;
  m_fonts.push_back(m_fonts.back());
  m_clips.push_back(m_clips.back());
  Add(EOp::kSave);
}

void CChartDrawList::Restore() {
  if (m_depth == 0) m_leavesState = true;  // pops a Save of the caller's
  m_depth = std::max(0, m_depth - 1);
  if (m_fonts.size() > 1) m_fonts.pop_back();
  if (m_clips.size() > 1) {
    m_clips.pop_back();
  } else {
    m_clips.back().set = false;  // the caller's clip, whatever it is
    m_unbounded = true;
  }
  Add(EOp::kRestore);
}

void CChartDrawList::ClipRect(const CChartRect& r) {
  StateCall();
  Add(EOp::kClip, r.left, r.top, r.right, r.bottom);
  // An empty or turned rectangle clips everything away.
  const CChartRect cut{r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)};
  ClipLevel& clip = m_clips.back();
  if (!clip.set) {
    clip = {true, cut};
  } else {
    clip.rect = {std::max(clip.rect.left, cut.left), std::max(clip.rect.top, cut.top),
                 std::min(clip.rect.right, cut.right), std::min(clip.rect.bottom, cut.bottom)};
    clip.rect.right = std::max(clip.rect.left, clip.rect.right);
    clip.rect.bottom = std::max(clip.rect.top, clip.rect.bottom);
  }
}

void CChartDrawList::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  AddShape(EOp::kLine, {x1, y1, x2, y2});
}
void CChartDrawList::DrawSegments(const CChartPoint* points, size_t count) {
  if (points) AddPoints(EOp::kSegments, points, count);
}
void CChartDrawList::Polyline(const CChartPoint* points, size_t count) {
  if (points) AddPoints(EOp::kPolyline, points, count);
}
void CChartDrawList::Polygon(const CChartPoint* points, size_t count) {
  if (points) AddPoints(EOp::kPolygon, points, count);
}
void CChartDrawList::AddShape(EOp op, const CChartRect& r, ChartColor colour) {
  Drawn();
  Add(op, r.left, r.top, r.right, r.bottom, colour);
}

void CChartDrawList::Rectangle(const CChartRect& r) { AddShape(EOp::kRectangle, r); }
void CChartDrawList::FillRect(const CChartRect& r, ChartColor color) { AddShape(EOp::kFillRect, r, color); }
void CChartDrawList::TextOut(int32_t x, int32_t y, std::string_view text) {
  Drawn();
  AddText(EOp::kText, x, y, 0, 0, text);
}
void CChartDrawList::Ellipse(const CChartRect& r) { AddShape(EOp::kEllipse, r); }
void CChartDrawList::InvertRect(const CChartRect& r, ChartColor color) { AddShape(EOp::kInvert, r, color); }
void CChartDrawList::DrawUtf8Text(const CChartRect& r, std::string_view text) {
  Drawn();
  AddText(EOp::kUtf8Text, r.left, r.top, r.right, r.bottom, text);
}

CChartSize CChartDrawList::GetTextExtent(std::string_view text) {
  const FontLevel& level = m_fonts.back();
  return level.set ? m_measure.GetTextExtentIn(level.font, text, false) : m_measure.GetTextExtent(text);
}

CChartSize CChartDrawList::GetUtf8TextExtent(std::string_view text) {
  const FontLevel& level = m_fonts.back();
  return level.set ? m_measure.GetTextExtentIn(level.font, text, true) : m_measure.GetUtf8TextExtent(text);
}

void CChartDrawList::SetMapping(CChartSize window, CChartSize viewport) {
  StateCall();
  m_unbounded = true;  // the clips are in other units from here on
  Add(EOp::kMapping, window.cx, window.cy, viewport.cx, viewport.cy);
}
void CChartDrawList::ResetMapping() {
  StateCall();
  Add(EOp::kResetMapping);
}
void CChartDrawList::ClipDeviceRect(const CChartRect& r) {
  StateCall();
  m_unbounded = true;
  Add(EOp::kClipDevice, r.left, r.top, r.right, r.bottom);
}

void CChartDrawList::PlayOn(CChartDC& dc) const {
  for (const Op& op : m_calls.ops) {
    const int32_t* v = op.v;
    const CChartRect rect{v[0], v[1], v[2], v[3]};
    const CChartPoint* points = m_calls.points.data() + op.from;
    switch (op.op) {
      case EOp::kPen: dc.SetPen(op.c[0], v[0], static_cast<EChartPenStyle>(v[1])); break;
      case EOp::kBrush: dc.SetBrush(op.c[0]); break;
      case EOp::kNullBrush: dc.SetNullBrush(); break;
      case EOp::kTextColor: dc.SetTextColor(op.c[0]); break;
      case EOp::kTextBackground: dc.SetTextBackground(op.c[0]); break;
      case EOp::kTransparentText: dc.SetTransparentText(); break;
      case EOp::kTextAlign: dc.SetTextAlign(v[0]); break;
      case EOp::kFont: {
        CChartFont font;
        font.height = v[0];
        font.weight = v[1];
        font.italic = v[2] != 0;
        font.face = v[3] ? KeptFaceName(TextOf(op)) : nullptr;
        dc.SetFont(font);
        break;
      }
      case EOp::kSave: dc.Save(); break;
      case EOp::kRestore: dc.Restore(); break;
      case EOp::kClip: dc.ClipRect(rect); break;
      case EOp::kLine: dc.DrawLine(v[0], v[1], v[2], v[3]); break;
      case EOp::kSegments: dc.DrawSegments(points, op.count); break;
      case EOp::kPolyline: dc.Polyline(points, op.count); break;
      case EOp::kPolygon: dc.Polygon(points, op.count); break;
      case EOp::kRectangle: dc.Rectangle(rect); break;
      case EOp::kFillRect: dc.FillRect(rect, op.c[0]); break;
      case EOp::kText: dc.TextOut(v[0], v[1], TextOf(op)); break;
      case EOp::kEllipse: dc.Ellipse(rect); break;
      case EOp::kInvert: dc.InvertRect(rect, op.c[0]); break;
      case EOp::kUtf8Text: dc.DrawUtf8Text(rect, TextOf(op)); break;
      case EOp::kMapping: dc.SetMapping({v[0], v[1]}, {v[2], v[3]}); break;
      case EOp::kResetMapping: dc.ResetMapping(); break;
      case EOp::kClipDevice: dc.ClipDeviceRect(rect); break;
    }
  }
  const CChartPoint end = GetCurrentPosition();
  if (!(end == m_calls.start)) dc.MoveTo(end.x, end.y);
}
