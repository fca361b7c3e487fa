// A drawing surface for tests: records every drawing call with the state
// (pen, brush, text colour/alignment, font, clip) in force when it was made,
// and measures text with a fixed-width font so layouts are predictable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_dc.h"

namespace charttest {

// The defaulted equality compares all three fields, so a test can match a whole pen in one
// expectation. Two pens that differ only in width are unequal.
struct RecordedPen {
  ChartColor color = 0;
  int32_t width = 1;
  EChartPenStyle style = EChartPenStyle::kSolid;
  bool operator==(const RecordedPen&) const = default;
};

// The state a drawing call was made under.
struct RecordedState {
  RecordedPen pen;
  // While this is true, `brush` keeps the last colour set (or 0), so check this flag before
  // reading the colour.
  bool nullBrush = true;
  ChartColor brush = 0;
  ChartColor textColor = 0;
  // Works like `nullBrush`: `textBackground` means something only while this is false.
  bool transparentText = true;
  ChartColor textBackground = 0;
  int textAlign = kTextLeft | kTextTop;
  CChartFont font;
  // Empty until the first ClipRect. After that it holds the intersection of the rectangles given,
  // not just the latest one.
  std::optional<CChartRect> clip;
};

enum class ERecordedKind { kLine, kSegments, kPolyline, kPolygon, kRectangle, kFillRect, kText, kEllipse, kInvertRect };

// One struct serves every kind, and fields that a kind does not use keep their defaults. Check
// `kind` first, because a zero rectangle or empty text may only mean that the field does not
// apply.
struct RecordedCall {
  ERecordedKind kind = ERecordedKind::kLine;
  RecordedState state;
  // kLine: two points; kSegments: pairs; kPolyline/kPolygon: the vertices.
  std::vector<CChartPoint> points;
  CChartRect rect;        // kRectangle, kFillRect
  ChartColor fill = 0;    // kFillRect
  std::string text;       // kText
  CChartPoint textPoint;  // kText
};

struct RecordedSegment {
  CChartPoint a, b;
  RecordedPen pen;
};

// Setters change only `m_state`. Each drawing method appends a call through Add, which copies that
// state, so changing the pen later does not alter what was already recorded.
class RecordingDC : public CChartDC {
 public:
  // Text measure: `charWidth` pixels a byte, the font's height tall.
  int32_t charWidth = 6;
  bool printing = false;

  // Kept in drawing order. Calls and FindText return pointers into this vector, so further drawing
  // or Clear can leave them dangling.
  std::vector<RecordedCall> calls;
  // Moves in step with the size of `m_stack`. Balanced code leaves it at its starting value with
  // `unbalancedRestores` unchanged.
  int saveDepth = 0;
  int maxSaveDepth = 0;
  int unbalancedRestores = 0;

  bool IsPrinting() const override { return printing; }

  void SetPen(ChartColor color, int32_t width, EChartPenStyle style) override { m_state.pen = {color, width, style}; }
  void SetBrush(ChartColor color) override {
    m_state.nullBrush = false;
    m_state.brush = color;
  }
  void SetNullBrush() override { m_state.nullBrush = true; }
  void SetTextColor(ChartColor color) override { m_state.textColor = color; }
  void SetTextBackground(ChartColor color) override {
    m_state.transparentText = false;
    m_state.textBackground = color;
  }
  void SetTransparentText() override { m_state.transparentText = true; }
  void SetTextAlign(int align) override { m_state.textAlign = align; }
  void SetFont(const CChartFont& font) override { m_state.font = font; }
  void Save() override {
    m_stack.push_back(m_state);
    ++saveDepth;
    if (saveDepth > maxSaveDepth) maxSaveDepth = saveDepth;
  }
  // A Restore without a matching Save is counted and leaves the state as it was, so a test can
  // assert on the mistake instead of crashing on an empty stack.
  void Restore() override {
    if (m_stack.empty()) {
      ++unbalancedRestores;
      return;
    }
    m_state = m_stack.back();
    m_stack.pop_back();
    --saveDepth;
  }
  // Clips only shrink; a wider one comes back only through Restore. A clip spanning x 0 to 100,
  // narrowed by one spanning 20 to 200, becomes 20 to 100. Disjoint rectangles are not normalised:
  // 0 to 10 with 20 to 30 gives left 20 and right 10.
  void ClipRect(const CChartRect& rect) override {
    if (m_state.clip) {
      CChartRect c = *m_state.clip;
      c.left = std::max(c.left, rect.left);
      c.top = std::max(c.top, rect.top);
      c.right = std::min(c.right, rect.right);
      c.bottom = std::min(c.bottom, rect.bottom);
      m_state.clip = c;
    } else {
      m_state.clip = rect;
    }
  }

  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override {
    RecordedCall& c = Add(ERecordedKind::kLine);
    c.points = {{x1, y1}, {x2, y2}};
  }
  void DrawSegments(const CChartPoint* points, size_t count) override {
    RecordedCall& c = Add(ERecordedKind::kSegments);
    // The points are copied, so the caller may reuse its buffer once the call returns.
    c.points.assign(points, points + count);
  }
  void Polyline(const CChartPoint* points, size_t count) override {
    RecordedCall& c = Add(ERecordedKind::kPolyline);
    c.points.assign(points, points + count);
  }
  void Polygon(const CChartPoint* points, size_t count) override {
    RecordedCall& c = Add(ERecordedKind::kPolygon);
    c.points.assign(points, points + count);
  }
  void Rectangle(const CChartRect& rect) override { Add(ERecordedKind::kRectangle).rect = rect; }
  void FillRect(const CChartRect& rect, ChartColor color) override {
    RecordedCall& c = Add(ERecordedKind::kFillRect);
    c.rect = rect;
    c.fill = color;
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    RecordedCall& c = Add(ERecordedKind::kText);
    c.text = std::string(text);
    c.textPoint = {x, y};
  }
  CChartSize GetTextExtent(std::string_view text) override {
    // Width counts bytes, not characters: at the default 6, "12.50" measures 30, and a two-byte
    // UTF-8 character measures 12. Height follows the current font, so SetFont and Restore both
    // affect it. Measuring records no call.
    return {static_cast<int32_t>(text.size()) * charWidth, m_state.font.height};
  }

  // kEllipse: the bounding rectangle; kInvertRect: the rectangle and the
  // colour combined into it (in `fill`).
  void Ellipse(const CChartRect& rect) override { Add(ERecordedKind::kEllipse).rect = rect; }
  void InvertRect(const CChartRect& rect, ChartColor color) override {
    RecordedCall& c = Add(ERecordedKind::kInvertRect);
    c.rect = rect;
    c.fill = color;
  }

  const RecordedState& State() const { return m_state; }
  // Drops only the recorded calls. The current state, the save stack and the depth counters carry
  // on, so drawing after Clear still uses the earlier pen and clip.
  void Clear() { calls.clear(); }

  // ---- queries ----
  std::vector<const RecordedCall*> Calls(ERecordedKind kind) const {
    std::vector<const RecordedCall*> out;
    for (const RecordedCall& c : calls)
      if (c.kind == kind) out.push_back(&c);
    return out;
  }
  size_t Count(ERecordedKind kind) const { return Calls(kind).size(); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const RecordedCall& c : calls)
      if (c.kind == ERecordedKind::kText) out.push_back(c.text);
    return out;
  }
  // Matches the whole string, not a part of it, and returns the earliest such call, or null if
  // there is none.
  const RecordedCall* FindText(std::string_view text) const {
    for (const RecordedCall& c : calls)
      if (c.kind == ERecordedKind::kText && c.text == text) return &c;
    return nullptr;
  }

  // Every straight piece drawn: lines, segment pairs and polyline edges.
  std::vector<RecordedSegment> Segments() const {
    std::vector<RecordedSegment> out;
    for (const RecordedCall& c : calls) {
      switch (c.kind) {
        // DrawLine stores exactly two points, so both indexes exist.
        case ERecordedKind::kLine: out.push_back({c.points[0], c.points[1], c.state.pen}); break;
        case ERecordedKind::kSegments:
          // Steps by two, pairing points 0-1, 2-3 and so on; an odd last point is ignored. Writing
          // the test as `i + 1 < size` also copes with an empty list, where an unsigned `size - 1`
          // would wrap around.
          for (size_t i = 0; i + 1 < c.points.size(); i += 2)
            out.push_back({c.points[i], c.points[i + 1], c.state.pen});
          break;
        case ERecordedKind::kPolyline:
          // Steps by one because neighbouring edges share a vertex: four points give three edges,
          // and a single point gives none.
          for (size_t i = 0; i + 1 < c.points.size(); ++i) out.push_back({c.points[i], c.points[i + 1], c.state.pen});
          break;
        // Polygons, rectangles and ellipses are not split into edges, so a frame drawn with
        // Rectangle does not show up in the segment queries.
        default: break;
      }
    }
    return out;
  }
  std::vector<RecordedSegment> SegmentsWithColor(ChartColor color) const {
    std::vector<RecordedSegment> out;
    for (const RecordedSegment& s : Segments())
      if (s.pen.color == color) out.push_back(s);
    return out;
  }
  // Horizontal / vertical pieces (a == b in y / x).
  std::vector<RecordedSegment> HorizontalSegments() const {
    std::vector<RecordedSegment> out;
    // Requiring different x values leaves out zero-length pieces, which would otherwise count as
    // both horizontal and vertical.
    for (const RecordedSegment& s : Segments())
      if (s.a.y == s.b.y && s.a.x != s.b.x) out.push_back(s);
    return out;
  }
  std::vector<RecordedSegment> VerticalSegments() const {
    std::vector<RecordedSegment> out;
    for (const RecordedSegment& s : Segments())
      if (s.a.x == s.b.x && s.a.y != s.b.y) out.push_back(s);
    return out;
  }
  // Calls that drew lines (DrawLine, DrawSegments, Polyline) with a pen of
  // this colour: how many batches one pen took.
  size_t LineCallsWithColor(ChartColor color) const {
    // Counts calls, not pieces: one DrawSegments with ten pairs adds 1 here but ten entries to
    // SegmentsWithColor.
    size_t n = 0;
    for (const RecordedCall& c : calls)
      if ((c.kind == ERecordedKind::kLine || c.kind == ERecordedKind::kSegments ||
           c.kind == ERecordedKind::kPolyline) &&
          c.state.pen.color == color)
        ++n;
    return n;
  }

 private:
  // The returned reference points into `calls` and may be invalidated by the next push, so callers
  // fill in their fields at once and do not keep it.
  RecordedCall& Add(ERecordedKind kind) {
    calls.push_back({});
    RecordedCall& c = calls.back();
    c.kind = kind;
    c.state = m_state;
    return c;
  }

  RecordedState m_state;
  // Holds whole states, clip included, which is how Restore undoes a narrowed clip.
  std::vector<RecordedState> m_stack;
};

}  // namespace charttest
