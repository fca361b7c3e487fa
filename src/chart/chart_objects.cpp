// The chart's comments and marks: their texts and shapes, hit tests,
// deleting, and moving them back to their bars after the bars were loaded
// again.
#include <algorithm>

#include "chart/chart_tool_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"
#include "shell/controls/color_palette.h"

namespace {

// Whether the point lies in the ellipse inside the rectangle.
bool EllipseContains(const CChartRect& r, CChartPoint p) {
  if (r.IsEmpty()) return false;
  const double a = r.Width() / 2.0;
  const double b = r.Height() / 2.0;
  const double dx = (p.x - (r.left + a)) / a;
  const double dy = (p.y - (r.top + b)) / b;
  return dx * dx + dy * dy <= 1.0;
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that
// cannot start one.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool ValidSequence(const std::string& s, size_t i, size_t length) {
  if (i + length > s.size()) return false;
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  for (size_t k = 1; k < length; ++k)
    if ((b(k) & 0xC0) != 0x80) return false;
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  if (length == 3 && b(0) == 0xE0 && b(1) < 0xA0) return false;
  if (length == 3 && b(0) == 0xED && b(1) >= 0xA0) return false;
  if (length == 4 && b(0) == 0xF0 && b(1) < 0x90) return false;
  if (length == 4 && b(0) == 0xF4 && b(1) >= 0x90) return false;
  return true;
}

}  // namespace

void CChartMark::ApplyColorIndexes() {
  int index = borderIndex;
  border = ColorFromIndex(index);
  index = fillIndex;
  fill = ColorFromIndex(index);
}

CChartRect CChartComment::ShapeRect() const {
  CChartRect r = rect;
  switch (GetShape()) {
    case kCommentRound: {
      const int32_t side = std::max(r.Width(), r.Height());
      const int32_t cx = r.left + r.Width() / 2;
      const int32_t cy = r.top + r.Height() / 2;
      return {cx - side / 2, cy - side / 2, cx - side / 2 + side, cy - side / 2 + side};
    }
    case kCommentEllipse: r.Inflate(r.Width() / 8, r.Height() / 5); return r;
    default: return r;
  }
}

bool CChartComment::Contains(CChartPoint point) const {
  if (GetShape() == kCommentRectangle) return rect.Contains(point);
  return EllipseContains(ShapeRect(), point);
}

std::string CleanCommentText(const std::string& text) {
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(std::min(text.size(), kChartCommentMaxUnits * 3));
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length = SequenceLength(static_cast<unsigned char>(text[i]));
    const bool valid = length != 0 && ValidSequence(text, i, length);
    // A character outside the basic plane takes two UTF-16 units.
    const size_t need = valid && length == 4 ? 2 : 1;
    if (units + need > kChartCommentMaxUnits) break;
    units += need;
    if (valid) {
      out.append(text, i, length);
    } else {
      out += kReplacement;
      length = 1;
    }
    i += length;
  }
  return out;
}

// ---- hit tests ----

int CChartViewTools::HitTestMark(CChartPoint point) const {
  int found = -1;
  for (size_t i = 0; i < marks.size(); ++i) {
    const CChartMark& mark = marks[i];
    if (mark.kind != 1 && mark.kind != 2) continue;
    const std::array<CChartPoint, 7> poly = m_site.MarkPolygon(mark);
    // Alternate (even-odd) filling: inside when a ray to the right crosses
    // the outline an odd number of times.
    bool inside = false;
    for (size_t a = 0, b = poly.size() - 1; a < poly.size(); b = a++) {
      const CChartPoint& p = poly[a];
      const CChartPoint& q = poly[b];
      if ((p.y > point.y) == (q.y > point.y)) continue;
      const double x = p.x + static_cast<double>(point.y - p.y) * (q.x - p.x) / static_cast<double>(q.y - p.y);
      if (point.x < x) inside = !inside;
    }
    // A later mark lies over an earlier one.
    if (inside) found = static_cast<int>(i);
  }
  return found;
}

int CChartViewTools::HitTestComment(CChartPoint point) const {
  for (size_t i = 0; i < comments.size(); ++i)
    if (comments[i].Contains(point)) return static_cast<int>(i);
  return -1;
}

// ---- deleting ----

void CChartViewTools::DeleteSelectedMark() {
  const int i = selectedMark;
  if (i < 0 || i >= static_cast<int>(marks.size())) return;
  marks.erase(marks.begin() + i);
  if (marks.empty()) marks.shrink_to_fit();
  selectedMark = -1;
  m_input.markUnderClick = -1;
  m_site.Redraw(0);
}

void CChartViewTools::DeleteAllMarks() {
  marks.clear();
  marks.shrink_to_fit();
  selectedMark = -1;
  m_input.markUnderClick = -1;
  m_site.Redraw(0);
}

void CChartViewTools::DeleteSelectedComment() {
  const int i = selectedComment;
  if (i < 0 || i >= static_cast<int>(comments.size())) return;
  comments.erase(comments.begin() + i);
  if (comments.empty()) comments.shrink_to_fit();
  selectedComment = -1;
  selectionRect = {};
  m_site.Redraw(0);
}

void CChartViewTools::DeleteAllComments() {
  comments.clear();
  comments.shrink_to_fit();
  selectedComment = -1;
  selectionRect = {};
  nextNumber = 1;
  m_site.Redraw(1);
}

// ---- after a reload ----

void CChartViewTools::ReanchorObjects() {
  // An object whose position still shows its own bar stays, even when
  // another bar has the same time.
  auto reanchor = [this](int32_t& bar, const CTimeKey& time) {
    if (m_view.GetBarTime(bar) == time) return;
    bar = m_view.FindBar(0, time);
  };
  for (CChartComment& comment : comments) reanchor(comment.bar, comment.time);
  for (CChartMark& mark : marks) reanchor(mark.bar, mark.time);
  Reanchor();
  m_site.Redraw(0);
}
