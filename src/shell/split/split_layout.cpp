/*
 * Computes a grid of panes separated by draggable bars, and zooms one pane through nested grids.
 * Rows and columns work alike: SetInfo stores the wanted size (ideal), LayoutLine turns it into
 * the shown size (current) and decides on the bars, and rectangles, hit tests and drags read the
 * result. A changed ideal therefore shows only after the next Layout. CSplitZoomStack saves the
 * sizes of a chain of layouts, gives the zoomed pane the room and puts the sizes back later.
 * CSplitterBarTrack keeps the limits and position of a bar being dragged and uses no layout.
 */
#include "shell/split/split_layout.h"

#include <algorithm>

bool IsValidSplitShape(int rows, int columns, int depth) {
  return rows >= 1 && rows <= kMaxSplitRows && columns >= 1 && columns <= kMaxSplitColumns && depth >= 1 &&
         depth <= kMaxSplitDepth;
}

// The saved sizes have room for the largest shape from the start, so an index valid for a row or
// column is valid there too; -1 means nothing saved.
CSplitLayout::CSplitLayout()
    : m_rows(1), m_columns(1), m_savedRows(kMaxSplitRows, -1), m_savedColumns(kMaxSplitColumns, -1) {}

// A refused shape leaves the layout untouched. An accepted one drops all former sizes and is laid
// out in the last known width and height.
bool CSplitLayout::CreateStatic(int rows, int columns) {
  if (!IsValidSplitShape(rows, columns)) return false;
  m_rows.assign(static_cast<size_t>(rows), SplitRowColInfo{});
  m_columns.assign(static_cast<size_t>(columns), SplitRowColInfo{});
  std::fill(m_savedRows.begin(), m_savedRows.end(), -1);
  std::fill(m_savedColumns.begin(), m_savedColumns.end(), -1);
  Layout(m_width, m_height);
  return true;
}

// An index out of range is ignored, which RestoreSizes relies on when it holds more sizes than
// there are lines now. Negative sizes become 0, and current is left for Layout to set.
void CSplitLayout::SetInfo(std::vector<SplitRowColInfo>& line, std::vector<int32_t>& saved, bool zoomed, int index,
                           int size, int minimum) {
  if (index < 0 || index >= static_cast<int>(line.size())) return;
  SplitRowColInfo& info = line[static_cast<size_t>(index)];
  // Keep the size from before the zoom only once: a later change while
  // zoomed would otherwise save the zoomed size over it.
  if (zoomed && saved[static_cast<size_t>(index)] < 0) saved[static_cast<size_t>(index)] = info.current;
  info.ideal = std::max(0, size);
  info.minimum = std::max(0, minimum);
}

void CSplitLayout::SetRowInfo(int row, int height, int minimum) {
  SetInfo(m_rows, m_savedRows, m_zoomed, row, height, minimum);
}

void CSplitLayout::SetColumnInfo(int column, int width, int minimum) {
  SetInfo(m_columns, m_savedColumns, m_zoomed, column, width, minimum);
}

bool CSplitLayout::GetRowInfo(int row, int& current, int& minimum) const {
  if (row < 0 || row >= RowCount()) return false;
  current = m_rows[static_cast<size_t>(row)].current;
  minimum = m_rows[static_cast<size_t>(row)].minimum;
  return true;
}

bool CSplitLayout::GetColumnInfo(int column, int& current, int& minimum) const {
  if (column < 0 || column >= ColumnCount()) return false;
  current = m_columns[static_cast<size_t>(column)].current;
  minimum = m_columns[static_cast<size_t>(column)].minimum;
  return true;
}

// While zoomed, gives the size from before the zoom. Its minimum is reported as 0, since only the
// size is kept in m_savedRows.
bool CSplitLayout::GetSavedRowInfo(int row, int& current, int& minimum) const {
  if (!GetRowInfo(row, current, minimum)) return false;
  if (m_zoomed && m_savedRows[static_cast<size_t>(row)] >= 0) {
    current = m_savedRows[static_cast<size_t>(row)];
    minimum = 0;
  }
  return true;
}

bool CSplitLayout::GetSavedColumnInfo(int column, int& current, int& minimum) const {
  if (!GetColumnInfo(column, current, minimum)) return false;
  if (m_zoomed && m_savedColumns[static_cast<size_t>(column)] >= 0) {
    current = m_savedColumns[static_cast<size_t>(column)];
    minimum = 0;
  }
  return true;
}

// Has to be switched on before the zoom changes any size, as SetInfo saves the old size only while
// the flag is set. Switching off forgets the saved sizes, so the next zoom saves fresh ones.
void CSplitLayout::SetZoomed(bool zoomed) {
  m_zoomed = zoomed;
  if (!zoomed) {
    std::fill(m_savedRows.begin(), m_savedRows.end(), -1);
    std::fill(m_savedColumns.begin(), m_savedColumns.end(), -1);
  }
}

// Hands out the room from first to last. With size 100, a bar taken as 4 and ideals 40, 40 and 40,
// the sizes become 40, 40 and 12: the last one gets what is left after two bars.
void CSplitLayout::LayoutLine(std::vector<SplitRowColInfo>& line, int size) {
  int remaining = std::max(0, size);
  const size_t count = line.size();
  for (SplitRowColInfo& info : line) {
    info.current = 0;
    info.barAfter = false;
  }
  for (size_t i = 0; i < count && remaining > 0; ++i) {
    SplitRowColInfo& info = line[i];
    const bool last = i + 1 == count;
    if (i > 0 && remaining < info.minimum) {
      // Too little room to show it: the one before takes the room, and the
      // bar between them with it.
      SplitRowColInfo& previous = line[i - 1];
      previous.current += remaining + (previous.barAfter ? kSplitterBarSize : 0);
      previous.barAfter = false;
      remaining = 0;
      break;
    }
    // The last line's ideal is not used. For the others an ideal below the minimum means hidden,
    // which is how a line dragged shut stays shut.
    const int wanted = last ? remaining : (info.ideal < info.minimum ? 0 : info.ideal);
    info.current = std::min(wanted, remaining);
    remaining -= info.current;
    if (!last) {
      // A bar is kept even when nothing is left after it, so a row or
      // column squeezed to nothing can be dragged back out.
      if (remaining >= kSplitterBarSize) {
        info.barAfter = true;
        remaining -= kSplitterBarSize;
      } else {
        // Less than a bar's width is left, so this line takes it; sizes and bars still add up to
        // the full size.
        info.current += remaining;
        remaining = 0;
      }
    }
  }
}

void CSplitLayout::Layout(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  LayoutLine(m_rows, m_height);
  LayoutLine(m_columns, m_width);
}

// A hidden line adds no size but still adds its bar when it has one.
int CSplitLayout::StartOf(const std::vector<SplitRowColInfo>& line, int index) {
  int start = 0;
  for (int i = 0; i < index; ++i) {
    const SplitRowColInfo& info = line[static_cast<size_t>(i)];
    start += info.current + (info.barAfter ? kSplitterBarSize : 0);
  }
  return start;
}

// A hidden pane gives the same default rectangle as an index out of range.
SplitRect CSplitLayout::PaneRect(int row, int column) const {
  if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount()) return {};
  const int height = m_rows[static_cast<size_t>(row)].current;
  const int width = m_columns[static_cast<size_t>(column)].current;
  if (height <= 0 || width <= 0) return {};
  return {StartOf(m_columns, column), StartOf(m_rows, row), width, height};
}

// Runs across the full width, and column bars across the full height, so the two overlap where
// they cross; HitTest finds kCross that way.
SplitRect CSplitLayout::RowBarRect(int row) const {
  if (row < 0 || row >= RowCount() || !m_rows[static_cast<size_t>(row)].barAfter) return {};
  return {0, StartOf(m_rows, row) + m_rows[static_cast<size_t>(row)].current, m_width, kSplitterBarSize};
}

SplitRect CSplitLayout::ColumnBarRect(int column) const {
  if (column < 0 || column >= ColumnCount() || !m_columns[static_cast<size_t>(column)].barAfter) return {};
  return {StartOf(m_columns, column) + m_columns[static_cast<size_t>(column)].current, 0, kSplitterBarSize, m_height};
}

// Looks for both kinds of bar before deciding, because a point on a crossing lies in one of each.
// Points outside the layout give the default hit.
SplitHit CSplitLayout::HitTest(int x, int y) const {
  SplitHit hit;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return hit;
  int rowBar = -1, columnBar = -1;
  for (int r = 0; r < RowCount() && rowBar < 0; ++r)
    if (RowBarRect(r).Contains(x, y)) rowBar = r;
  for (int c = 0; c < ColumnCount() && columnBar < 0; ++c)
    if (ColumnBarRect(c).Contains(x, y)) columnBar = c;
  if (rowBar >= 0 && columnBar >= 0) return {SplitHit::kCross, rowBar, columnBar};
  if (rowBar >= 0) return {SplitHit::kRowBar, rowBar, -1};
  if (columnBar >= 0) return {SplitHit::kColumnBar, -1, columnBar};
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColumnCount(); ++c)
      if (PaneRect(r, c).Contains(x, y)) return {SplitHit::kPane, r, c};
  return hit;
}

// The range for the bar's leading edge, with the bar's own thickness left out. Sizes 30 and 66 at
// the start of the line give 0 to 96. A last line or a bad index gives 0 and 0.
void CSplitLayout::LineLimits(const std::vector<SplitRowColInfo>& line, int index, int& low, int& high) {
  low = high = 0;
  if (index < 0 || index + 1 >= static_cast<int>(line.size())) return;
  low = StartOf(line, index);
  high = low + line[static_cast<size_t>(index)].current + line[static_cast<size_t>(index) + 1].current;
}

void CSplitLayout::RowBarLimits(int row, int& low, int& high) const { LineLimits(m_rows, row, low, high); }

void CSplitLayout::ColumnBarLimits(int column, int& low, int& high) const { LineLimits(m_columns, column, low, high); }

// Splits the room of the two neighbours at position and changes nothing itself. With sizes 30 and
// 66, position 50 gives 50 and 46; position 10 with a first minimum of 20 gives 0 and 96.
bool CSplitLayout::DragLine(const std::vector<SplitRowColInfo>& line, int index, int position, int& before,
                            int& after) {
  if (index < 0 || index + 1 >= static_cast<int>(line.size()) || !line[static_cast<size_t>(index)].barAfter)
    return false;
  int low = 0, high = 0;
  LineLimits(line, index, low, high);
  const int shared = high - low;
  before = std::clamp(position, low, high) - low;
  after = shared - before;
  // A side left below its minimum is hidden and the other takes its room.
  if (before < line[static_cast<size_t>(index)].minimum) {
    after = shared;
    before = 0;
  } else if (after < line[static_cast<size_t>(index) + 1].minimum) {
    before = shared;
    after = 0;
  }
  return true;
}

bool CSplitLayout::DragRowBar(int row, int position) {
  int before = 0, after = 0;
  if (!DragLine(m_rows, row, position, before, after)) return false;
  // The minimum is passed back unchanged even for a side that is now 0. LayoutLine then keeps that
  // side hidden, and the minimum still applies when it is dragged out again.
  SetRowInfo(row, before, m_rows[static_cast<size_t>(row)].minimum);
  SetRowInfo(row + 1, after, m_rows[static_cast<size_t>(row) + 1].minimum);
  Layout(m_width, m_height);
  return true;
}

bool CSplitLayout::DragColumnBar(int column, int position) {
  int before = 0, after = 0;
  if (!DragLine(m_columns, column, position, before, after)) return false;
  SetColumnInfo(column, before, m_columns[static_cast<size_t>(column)].minimum);
  SetColumnInfo(column + 1, after, m_columns[static_cast<size_t>(column) + 1].minimum);
  Layout(m_width, m_height);
  return true;
}

namespace {

bool DeleteLine(std::vector<SplitRowColInfo>& line, std::vector<int32_t>& saved, int index, int& active) {
  const int count = static_cast<int>(line.size());
  if (count <= 1 || index < 0 || index >= count) return false;
  // The active pane leaves the deleted line for the next one first.
  if (active == index) active = index + 1 < count ? index + 1 : 0;
  if (active > index) --active;
  line.erase(line.begin() + index);
  // The saved sizes shift along with the lines, and a new -1 at the end keeps their length at the
  // maximum.
  saved.erase(saved.begin() + index);
  saved.push_back(-1);
  return true;
}

}  // namespace

bool CSplitLayout::DeleteRow(int row, int& activeRow) {
  if (!DeleteLine(m_rows, m_savedRows, row, activeRow)) return false;
  Layout(m_width, m_height);
  return true;
}

bool CSplitLayout::DeleteColumn(int column, int& activeColumn) {
  if (!DeleteLine(m_columns, m_savedColumns, column, activeColumn)) return false;
  Layout(m_width, m_height);
  return true;
}

// Takes the shown sizes, not the ideals; RestoreSizes later sets them as ideals, which brings back
// what was on screen.
SplitSizes CSplitLayout::SaveSizes() const {
  SplitSizes sizes;
  for (const SplitRowColInfo& info : m_rows) {
    sizes.rowCurrent.push_back(info.current);
    sizes.rowMinimum.push_back(info.minimum);
  }
  for (const SplitRowColInfo& info : m_columns) {
    sizes.columnCurrent.push_back(info.current);
    sizes.columnMinimum.push_back(info.minimum);
  }
  return sizes;
}

// Stops at the shorter of each pair of lists. Lines without an entry keep their values, and one
// Layout at the end applies everything.
void CSplitLayout::RestoreSizes(const SplitSizes& sizes) {
  for (size_t i = 0; i < sizes.rowCurrent.size() && i < sizes.rowMinimum.size(); ++i)
    SetRowInfo(static_cast<int>(i), sizes.rowCurrent[i], sizes.rowMinimum[i]);
  for (size_t i = 0; i < sizes.columnCurrent.size() && i < sizes.columnMinimum.size(); ++i)
    SetColumnInfo(static_cast<int>(i), sizes.columnCurrent[i], sizes.columnMinimum[i]);
  Layout(m_width, m_height);
}

namespace {

// Lays the chain out from the outermost splitter inwards, each inner one in
// its parent's pane.
void LayoutChain(const std::vector<SplitZoomLink>& chain) {
  // The chain begins with the innermost layout, so it is walked backwards: a parent must be laid
  // out before its PaneRect can give the child's size.
  for (size_t i = chain.size(); i-- > 0;) {
    CSplitLayout& layout = *chain[i].layout;
    if (i + 1 == chain.size()) {
      // The outermost layout keeps its size and just shares it out again.
      layout.Layout(layout.Width(), layout.Height());
    } else {
      const SplitZoomLink& parent = chain[i + 1];
      const SplitRect pane = parent.layout->PaneRect(parent.row, parent.column);
      layout.Layout(pane.width, pane.height);
    }
  }
}

}  // namespace

bool CSplitZoomStack::ZoomIn(const std::vector<SplitZoomLink>& chain) {
  if (chain.empty()) return false;
  // All links are checked before anything changes, so a refused chain leaves a present zoom as it
  // is.
  for (const SplitZoomLink& link : chain)
    if (link.layout == nullptr || link.row < 0 || link.row >= link.layout->RowCount() || link.column < 0 ||
        link.column >= link.layout->ColumnCount())
      return false;
  // Ends a running zoom first; otherwise the sizes recorded below would be zoomed ones.
  if (IsZoomed()) ZoomOut();
  for (const SplitZoomLink& link : chain) {
    // Recorded before the loop further down sets everything to 0, so ZoomOut has the real sizes
    // and minimums.
    m_records.push_back({link, link.layout->SaveSizes()});
    link.layout->SetZoomed(true);
  }
  // The outermost size serves as the ideal at every level. It may be more than an inner layout
  // has, and LayoutLine cuts it to the room there is.
  const int width = chain.back().layout->Width();
  const int height = chain.back().layout->Height();
  for (const SplitZoomLink& link : chain) {
    CSplitLayout& layout = *link.layout;
    // The first change of each line while zoomed also saves its old size in SetInfo. With three
    // rows, row 1 zoomed, height 100 and a bar taken as 4, row 0 gets 0 plus its bar, row 1 gets
    // 96 and row 2 gets 0.
    for (int r = 0; r < layout.RowCount(); ++r) layout.SetRowInfo(r, 0, 0);
    for (int c = 0; c < layout.ColumnCount(); ++c) layout.SetColumnInfo(c, 0, 0);
    layout.SetRowInfo(link.row, height, 0);
    layout.SetColumnInfo(link.column, width, 0);
  }
  LayoutChain(chain);
  return true;
}

void CSplitZoomStack::ZoomOut() {
  std::vector<SplitZoomLink> chain;
  for (const Record& record : m_records) chain.push_back(record.link);
  for (size_t i = m_records.size(); i-- > 0;) {
    // Switched off before the sizes go back, or SetInfo would save the zoomed sizes as those from
    // before a zoom.
    m_records[i].link.layout->SetZoomed(false);
    m_records[i].link.layout->RestoreSizes(m_records[i].sizes);
  }
  // Each layout above was restored within its zoomed width and height. This pass gives the inner
  // ones the size of their parent's restored pane.
  LayoutChain(chain);
  m_records.clear();
}

// Compares the pointer without using the layout behind it. Call it for a layout that goes away
// during a zoom, since ZoomOut uses every recorded pointer.
void CSplitZoomStack::Drop(const CSplitLayout* gone) {
  std::erase_if(m_records, [gone](const Record& record) { return record.link.layout == gone; });
}

SplitRect CSplitterBarTrack::Create(const SplitRect& rect) {
  SplitRect bar = rect;
  // A square rectangle counts as horizontal. The orientation must be set before MoveBar, which
  // takes the centre along that axis.
  m_orientation = rect.width < rect.height ? kVertical : kHorizontal;
  if (m_orientation == kVertical)
    bar.width = kSplitterBarSize;
  else
    bar.height = kSplitterBarSize;
  // Both limits fall on the bar's centre, so the bar can't move until MoveBar is given a range.
  MoveBar(0, 0, -1, bar);
  return bar;
}

// Any value other than kHorizontal means vertical. The limits are kept as they are, even if they
// were worked out for the other axis.
int CSplitterBarTrack::SetStyle(int orientation) {
  const int previous = m_orientation;
  m_orientation = orientation == kHorizontal ? kHorizontal : kVertical;
  return previous;
}

int CSplitterBarTrack::CentreOf(const SplitRect& rect, int orientation) {
  return orientation == kVertical ? rect.x + rect.width / 2 : rect.y + rect.height / 2;
}

// before and after are distances from the centre: 20 and 30 around 50 allow 30 to 80. A negative
// centre means that of barRect.
void CSplitterBarTrack::MoveBar(int before, int after, int centre, const SplitRect& barRect) {
  if (centre < 0) centre = CentreOf(barRect, m_orientation);
  m_lower = centre - before;
  m_upper = centre + after;
}

// Start and position begin equal, so a drag without movement ends with 0.
void CSplitterBarTrack::BeginDrag(int centre) {
  m_tracking = true;
  m_start = m_tracker = centre;
}

int CSplitterBarTrack::Track(int position) {
  if (!m_tracking) return m_tracker;
  // Limits never set: the bar stays where it is instead of jumping to -1.
  if (m_lower < 0 && m_upper < 0)
    m_tracker = m_start;
  else
    m_tracker = std::clamp(position, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
  return m_tracker;
}

// Returns the signed distance from the start of the drag. A second call, or one without BeginDrag,
// gives 0.
int CSplitterBarTrack::EndDrag() {
  if (!m_tracking) return 0;
  m_tracking = false;
  return m_tracker - m_start;
}

// Kind 3 moves the bottom edge and kind 4 the top edge. With y 10, height 20 and delta 5, kind 3
// gives y 10 and height 25, kind 4 gives y 5 and height 25 with the bottom still at 30. Other
// kinds return the rectangle unchanged.
SplitRect MoveNeighbourRect(const SplitRect& rect, int delta, int kind) {
  SplitRect moved = rect;
  if (kind == 3) {
    moved.height += delta;
  } else if (kind == 4) {
    moved.y -= delta;
    moved.height += delta;
  }
  return moved;
}
