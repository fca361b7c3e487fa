/*
 * Gives the drawing surface its default ellipse, text measuring in a given font and list playing,
 * and implements the surface that paints nothing but takes calls down as ops to be played on a
 * real one later. An op holds its numbers itself and its points or text as a range in arrays the
 * whole list shares. While calls come in, one stack of pen and font levels and one of clips follow
 * Save and Restore, so that the reach of the drawing can be worked out. The ops from an outermost
 * Save to its Restore form an item with its own box, which can be played or compared by itself.
 * Texts are measured on the surface passed to the constructor, so that surface must still exist
 * whenever a text is measured.
 */
#include "chart/chart_dc.h"

#include "chart/chart_draw_list.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <iterator>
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
    // Rounds to the nearest pixel, so small dots fill their box: for (9, 9, 11, 11) the centre is
    // 10 and the radius 1, step 0 gives (11, 10) and step 2 gives (11, 11) from 10.707.
    points[i] = {static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                 static_cast<int32_t>(std::lround(cy + ry * std::sin(a)))};
  }
  Polygon(points.data(), points.size());
}

CChartSize CChartDC::GetTextExtentIn(const CChartFont& font, std::string_view text, bool utf8) {
  // The Save and Restore around SetFont are what leaves the caller's font in force after
  // measuring.
  Save();
  SetFont(font);
  const CChartSize size = utf8 ? GetUtf8TextExtent(text) : GetTextExtent(text);
  Restore();
  return size;
}

void CChartDC::PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept) {
  // This default keeps no pixels, so whatever an earlier surface left in `kept` is dropped and the
  // list is played in full.
  kept.reset();
  list.PlayOn(*this);
}

// ---- drawing taken down as a list ----

namespace {

CChartRect Meet(const CChartRect& a, const CChartRect& b) {
  CChartRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
  // Rectangles that do not touch would come out turned: 0..10 and 20..30 give left 20 and right
  // 10. Raising right to 20 makes the result plainly empty.
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  return r;
}

// An empty rectangle still stretches the result to its corner, which is why Drawn tests for
// emptiness before joining an item's box.
CChartRect Join(const CChartRect& a, const CChartRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The box round the points, right and bottom outside.
CChartRect PointsBox(const CChartPoint* points, size_t count) {
  // Reads the first point unasked, so count must be at least 1; AddPoints handles zero itself.
  // Right and bottom become the largest coordinates, and PenReach adds the margin beyond them.
  CChartRect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (size_t i = 1; i < count; ++i) {
    box.left = std::min(box.left, points[i].x);
    box.top = std::min(box.top, points[i].y);
    box.right = std::max(box.right, points[i].x);
    box.bottom = std::max(box.bottom, points[i].y);
  }
  return box;
}

bool UsesPoints(CChartDrawList::EOp op) {
  using EOp = CChartDrawList::EOp;
  return op == EOp::kSegments || op == EOp::kPolyline || op == EOp::kPolygon;
}

bool UsesText(CChartDrawList::EOp op) {
  using EOp = CChartDrawList::EOp;
  // A font op counts as text because its face name lies in the text array.
  return op == EOp::kFont || op == EOp::kText || op == EOp::kUtf8Text;
}

}  // namespace

// CChartFont carries a bare pointer, so the name behind it must outlast the caller's string and
// the list. Nothing is ever erased from the set, and the same name gives the same pointer again.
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
// One set of arrays only: a second list made while the first is alive gets the empty ones the
// first swapped in, and the list destroyed last decides what is kept.
CChartDrawList::Calls g_spareCalls;

}  // namespace

CChartDrawList::CChartDrawList(CChartDC& measure) : m_measure(measure) {
  {
    const std::lock_guard<std::mutex> guard(g_spareLock);
    std::swap(m_calls, g_spareCalls);
  }
  // The swapped-in arrays still hold the previous list's calls; clearing drops these but keeps the
  // capacity.
  m_calls.ops.clear();
  m_calls.points.clear();
  m_calls.text.clear();
  m_calls.items.clear();
  // The bottom level of each stack stands for the state the surface already has. Restore never
  // pops it, so back() is valid at any depth.
  m_levels.emplace_back();
  m_clips.emplace_back();
  m_calls.start = measure.GetCurrentPosition();
  // Starts the current point where the surface has it, so a LineTo without a MoveTo before it
  // begins at the right place.
  MoveTo(m_calls.start.x, m_calls.start.y);
}

CChartDrawList::~CChartDrawList() {
  const std::lock_guard<std::mutex> guard(g_spareLock);
  // The arrays swapped out of the spare go with this object, after the lock has been released.
  std::swap(m_calls, g_spareCalls);
}

const CChartDrawList::Calls& CChartDrawList::GetCalls() const {
  // MoveTo leaves no op behind, so the end point is read afresh each time the calls are asked for.
  m_calls.end = GetCurrentPosition();
  return m_calls;
}

void CChartDrawList::Add(EOp op, int32_t a, int32_t b, int32_t c, int32_t d, uint32_t c0, uint32_t c1, uint32_t c2) {
  m_calls.ops.push_back({op, {a, b, c, d}, {c0, c1, c2}, 0, 0});
}

void CChartDrawList::AddPoints(EOp op, const CChartPoint* points, size_t count) {
  CChartRect reach;
  if (count == 0) {
    // The empty reach adds nothing to the item's box, yet the call still counts against the clip
    // like other drawing.
    Drawn(&reach);  // sets no pixel
  } else {
    const CChartRect box = PointsBox(points, count);
    Drawn(PenReach(box.left, box.top, box.right, box.bottom, reach) ? &reach : nullptr);
  }
  // The op must go in before the points, since its start is the array's size at this moment: with
  // 12 points stored, 4 more get the range from 12, count 4. AddText relies on the same order.
  m_calls.ops.push_back({op, {}, {}, m_calls.points.size(), count});
  if (count > 0) m_calls.points.insert(m_calls.points.end(), points, points + count);
}

void CChartDrawList::AddText(EOp op, int32_t a, int32_t b, int32_t c, int32_t d, std::string_view text) {
  m_calls.ops.push_back({op, {a, b, c, d}, {}, m_calls.text.size(), text.size()});
  m_calls.text.append(text);
}

bool CChartDrawList::PenReach(int32_t left, int32_t top, int32_t right, int32_t bottom, CChartRect& reach) const {
  const int32_t width = m_levels.back().penWidth;
  // A negative width means the pen is not known; callers then pass no reach to Drawn, which takes
  // the whole clip instead.
  if (width < 0) return false;
  // A wide pen reaches half its width beyond the outline; a pixel more on
  // every side for the rounding.
  const int64_t r = std::max(1, width) + 2;
  const auto clamp = [](int64_t v) {
    // Half the int32_t range on either side keeps Width() and Height() from overflowing: the
    // widest box spans 1073741823 + 1073741824, exactly INT32_MAX.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
  };
  // With a pen of width 1, r is 3, so an outline from x 10 to 20 reaches from 7 up to, but not
  // including, 24.
  reach = {clamp(left - r), clamp(top - r), clamp(int64_t{right} + r + 1), clamp(int64_t{bottom} + r + 1)};
  return true;
}

// Books one drawing call in the boxes of the open item and of the list; a null reach means it may
// touch anything inside the clip. Must run while the clip and pen of that call are still the top
// levels.
void CChartDrawList::Drawn(const CChartRect* reach) {
  const ClipLevel& clip = m_clips.back();
  // Without a clip of the list's own no limit is claimed, even when the reach is known, and the
  // open item will be played whatever area is asked for.
  if (!clip.set) {
    m_unbounded = true;
    m_item.bounded = false;
    return;
  }
  if (m_depth > 0) {
    const CChartRect r = reach ? Meet(clip.rect, *reach) : clip.rect;
    // A call that falls wholly outside the clip does not mark the item as drawn, so PlayItemsOn
    // can skip an item made of such calls.
    if (!r.IsEmpty()) {
      m_item.bounds = m_item.drawn ? Join(m_item.bounds, r) : r;
      m_item.drawn = true;
    }
  }
  if (!m_anyDrawn) {
    // The list's box grows by whole clips, not by reaches, so it is coarser than the items' boxes.
    // The first call sets it, as joining would pull in the value it had before.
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
  // Kept per level because PenReach needs the width in force, and a Restore has to bring the
  // earlier one back.
  m_levels.back().penWidth = width;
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
  // The fourth number tells a null face from an empty name; both store no text.
  AddText(EOp::kFont, font.height, font.weight, font.italic ? 1 : 0, font.face ? 1 : 0, face);
  StateLevel& level = m_levels.back();
  level.set = true;
  level.font = font;
  level.font.face = font.face ? KeptFaceName(face) : nullptr;
}

void CChartDrawList::Save() {
  // Taken before the kSave op is added, so the item begins with its own Save. Nested Saves leave
  // the open item alone.
  if (m_depth == 0) m_item = {m_calls.ops.size(), 0, {}, false, true};
  ++m_depth;
  m_levels.push_back(m_levels.back());
  m_clips.push_back(m_clips.back());
  Add(EOp::kSave);
}

void CChartDrawList::Restore() {
  if (m_depth == 0) m_leavesState = true;  // pops a Save of the caller's
  // Has to be read before the depth is lowered: only the Restore that brings it from 1 to 0 ends
  // an item.
  const bool closesItem = m_depth == 1;
  m_depth = std::max(0, m_depth - 1);
  if (m_levels.size() > 1) m_levels.pop_back();
  if (m_clips.size() > 1) {
    m_clips.pop_back();
  } else {
    m_clips.back().set = false;  // the caller's clip, whatever it is
    m_unbounded = true;
  }
  Add(EOp::kRestore);
  if (closesItem) {
    // Set after kRestore is added, so it lies one past it: a Save at op 5 with its Restore at op 9
    // gives the item ops 5 to 10, the end excluded.
    m_item.endOp = m_calls.ops.size();
    m_calls.items.push_back(m_item);
  }
}

void CChartDrawList::ClipRect(const CChartRect& r) {
  StateCall();
  Add(EOp::kClip, r.left, r.top, r.right, r.bottom);
  // An empty or turned rectangle clips everything away.
  const CChartRect cut{r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)};
  ClipLevel& clip = m_clips.back();
  if (!clip.set) {
    // The first clip of a level chain is taken as it is; later ones can only narrow it, until
    // Restore brings the wider one back.
    clip = {true, cut};
  } else {
    clip.rect = {std::max(clip.rect.left, cut.left), std::max(clip.rect.top, cut.top),
                 std::min(clip.rect.right, cut.right), std::min(clip.rect.bottom, cut.bottom)};
    clip.rect.right = std::max(clip.rect.left, clip.rect.right);
    clip.rect.bottom = std::max(clip.rect.top, clip.rect.bottom);
  }
}

void CChartDrawList::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  CChartRect reach;
  // Sorts the ends, as PenReach expects left before right and top before bottom. LineTo also
  // arrives here, with both ends spelled out, so playing a line does not depend on the current
  // point.
  const bool known = PenReach(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), reach);
  Drawn(known ? &reach : nullptr);
  Add(EOp::kLine, x1, y1, x2, y2);
}
void CChartDrawList::DrawSegments(const CChartPoint* points, size_t count) {
  // A null pointer leaves no op at all, while a valid one with count 0 is still taken down.
  if (points) AddPoints(EOp::kSegments, points, count);
}
void CChartDrawList::Polyline(const CChartPoint* points, size_t count) {
  if (points) AddPoints(EOp::kPolyline, points, count);
}
void CChartDrawList::Polygon(const CChartPoint* points, size_t count) {
  if (points) AddPoints(EOp::kPolygon, points, count);
}
void CChartDrawList::AddShape(EOp op, const CChartRect& r, ChartColor colour, bool framed) {
  CChartRect reach{r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom)};
  // An unframed shape keeps the plain rectangle as its reach. For a framed one PenReach widens it,
  // or the whole clip counts when the pen is unknown.
  Drawn(!framed || PenReach(r.left, r.top, r.right, r.bottom, reach) ? &reach : nullptr);
  Add(op, r.left, r.top, r.right, r.bottom, colour);
}

void CChartDrawList::Rectangle(const CChartRect& r) { AddShape(EOp::kRectangle, r, 0, true); }
void CChartDrawList::FillRect(const CChartRect& r, ChartColor color) { AddShape(EOp::kFillRect, r, color, false); }
void CChartDrawList::TextOut(int32_t x, int32_t y, std::string_view text) {
  const StateLevel& level = m_levels.back();
  if (level.set) {
    // Whatever the alignment and the glyphs: no glyph is two font heights
    // wide or lies three heights off its point.
    const int64_t h = std::max(1, std::abs(level.font.height));
    // Counts bytes, so a two-byte character is merely overestimated. Four bytes at height 15 give
    // (4 + 1) * 2 * 15 = 150 to either side, and 45 above and below.
    const int64_t w = (static_cast<int64_t>(text.size()) + 1) * 2 * h;
    const auto clamp = [](int64_t v) {
      return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2));
    };
    const CChartRect reach{clamp(x - w), clamp(y - 3 * h), clamp(x + w), clamp(y + 3 * h)};
    Drawn(&reach);
  } else {
    Drawn();
  }
  AddText(EOp::kText, x, y, 0, 0, text);
}
void CChartDrawList::Ellipse(const CChartRect& r) { AddShape(EOp::kEllipse, r, 0, true); }
void CChartDrawList::InvertRect(const CChartRect& r, ChartColor color) { AddShape(EOp::kInvert, r, color, false); }
void CChartDrawList::DrawUtf8Text(const CChartRect& r, std::string_view text) {
  // Takes the whole clip, since the text is not assumed to end at its box.
  Drawn();
  AddText(EOp::kUtf8Text, r.left, r.top, r.right, r.bottom, text);
}

CChartSize CChartDrawList::GetTextExtent(std::string_view text) {
  const StateLevel& level = m_levels.back();
  // The list's font has not reached the real surface yet, so it is handed over for measuring.
  // Before any SetFont, the surface's own current font is the one the text will meet.
  return level.set ? m_measure.GetTextExtentIn(level.font, text, false) : m_measure.GetTextExtent(text);
}

CChartSize CChartDrawList::GetUtf8TextExtent(std::string_view text) {
  const StateLevel& level = m_levels.back();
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
  // Device units cannot be cut with the clips kept here, so the clip level stays as it was and the
  // list gives up its overall bound.
  m_unbounded = true;
  Add(EOp::kClipDevice, r.left, r.top, r.right, r.bottom);
}

void CChartDrawList::PlayOp(CChartDC& dc, const Op& op) const {
  const int32_t* v = op.v;
  // The four numbers mean what the call that stored them put there: a rectangle's sides here, but
  // width and style for kPen and two sizes for kMapping. Adding or reordering arguments means
  // changing both places.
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
      // Goes through KeptFaceName because the surface may hold on to the pointer longer than this
      // list's text lives.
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

void CChartDrawList::PlayOn(CChartDC& dc) const {
  for (const Op& op : m_calls.ops) PlayOp(dc, op);
  const CChartPoint end = GetCurrentPosition();
  // The ops never move the surface's current point, so it is set once at the end to where direct
  // drawing would have left it.
  if (!(end == m_calls.start)) dc.MoveTo(end.x, end.y);
}

void CChartDrawList::PlayItemOn(CChartDC& dc, const Calls::Item& item) const {
  // An item opens with Save and closes with the matching Restore, so it hands the surface back in
  // the state it found.
  for (size_t i = item.firstOp; i < item.endOp && i < m_calls.ops.size(); ++i) PlayOp(dc, m_calls.ops[i]);
}

void CChartDrawList::PlayItemsOn(CChartDC& dc, const CChartRect& within) const {
  // Ops outside items are not played here, so the picture is complete only when AllInItems holds.
  // Items keep their order and are played whole; cutting them to `within` is left to the caller's
  // clip.
  for (const Calls::Item& item : m_calls.items)
    if (!item.bounded || (item.drawn && !Meet(item.bounds, within).IsEmpty())) PlayItemOn(dc, item);
  const CChartPoint end = GetCurrentPosition();
  if (!(end == m_calls.start)) dc.MoveTo(end.x, end.y);
}

bool CChartDrawList::Calls::SameItem(const Item& a, const Calls& other, const Item& b) const {
  // The lengths must agree first, because the loop below indexes both lists by the length of `a`.
  if (a.endOp - a.firstOp != b.endOp - b.firstOp || !(a.bounds == b.bounds) || a.drawn != b.drawn ||
      a.bounded != b.bounded)
    return false;
  for (size_t i = 0; i < a.endOp - a.firstOp; ++i) {
    const Op& x = ops[a.firstOp + i];
    const Op& y = other.ops[b.firstOp + i];
    if (x.op != y.op || x.count != y.count || !std::equal(std::begin(x.v), std::end(x.v), std::begin(y.v)) ||
        !std::equal(std::begin(x.c), std::end(x.c), std::begin(y.c)))
      return false;
    // Compares the points themselves, not where they start: an unchanged item may begin at 12 in
    // one list and at 40 in the other. The counts were found equal above, so the second range is
    // long enough.
    if (UsesPoints(x.op) && !std::equal(points.begin() + static_cast<ptrdiff_t>(x.from),
                                        points.begin() + static_cast<ptrdiff_t>(x.from + x.count),
                                        other.points.begin() + static_cast<ptrdiff_t>(y.from)))
      return false;
    if (UsesText(x.op) &&
        std::string_view(text).substr(x.from, x.count) != std::string_view(other.text).substr(y.from, y.count))
      return false;
  }
  return true;
}

bool CChartDrawList::Calls::AllInItems() const {
  size_t next = 0;
  for (const Item& item : items) {
    // Items must follow each other without a gap: 0 to 5 and 5 to 9 cover nine ops, but a SetPen
    // between them makes the second start at 6 and the answer false.
    if (item.firstOp != next) return false;
    next = item.endOp;
  }
  // Catches ops after the last item, including those of a Save not yet restored; an empty list
  // passes.
  return next == ops.size();
}
