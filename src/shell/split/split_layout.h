// Layout arithmetic of the splitter windows of the tab trees: a grid of
// rows and columns whose heights are shared across a row and whose widths
// are shared across a column, 5-pixel bars between them, dragging a bar,
// deleting a row or column, and the sizes kept while a pane is zoomed.
// The splitter widget owns one and only moves its panes where this says.
#pragma once

#include <cstdint>
#include <vector>

// Files that describe splitter trees arrive from outside: these bound what
// is ever built from them.
inline constexpr int kMaxSplitRows = 50;
inline constexpr int kMaxSplitColumns = 50;
// Nesting of splitters inside splitters, the root being depth 1.
inline constexpr int kMaxSplitDepth = 16;

// Width of a bar and of the gap it leaves between two panes, in pixels.
inline constexpr int kSplitterBarSize = 5;

// True when a splitter of that shape at that nesting depth may be built.
bool IsValidSplitShape(int rows, int columns, int depth = 1);

// One row or column: the size asked for, the size below which the pane is
// hidden, and the size the last layout gave it.
struct SplitRowColInfo {
  int ideal = 0;
  int minimum = 0;
  int current = 0;
  bool barAfter = false;  // the last layout put a bar after it
};

// Current and minimum sizes of every row and column, as a zoom saves them.
struct SplitSizes {
  std::vector<int> rowCurrent, rowMinimum;
  std::vector<int> columnCurrent, columnMinimum;
  bool operator==(const SplitSizes&) const = default;
};

struct SplitRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const SplitRect&) const = default;
};

// What a point over the splitter hits.
struct SplitHit {
  enum EKind { kNone, kPane, kRowBar, kColumnBar, kCross };
  EKind kind = kNone;
  int row = -1;     // pane row, or the row above a horizontal bar
  int column = -1;  // pane column, or the column left of a vertical bar
};

class CSplitLayout {
 public:
  CSplitLayout();

  // Sets both the current and the maximum counts; fails (and keeps the
  // old shape) outside 1..50.
  bool CreateStatic(int rows, int columns);
  int RowCount() const { return static_cast<int>(m_rows.size()); }
  int ColumnCount() const { return static_cast<int>(m_columns.size()); }

  // While zoomed, the size from before the zoom is kept first (once, so a
  // second change while zoomed does not overwrite it). Out-of-range
  // indexes are ignored; negative sizes count as 0.
  void SetRowInfo(int row, int height, int minimum);
  void SetColumnInfo(int column, int width, int minimum);
  // The sizes of the last layout; false for an index out of range.
  bool GetRowInfo(int row, int& current, int& minimum) const;
  bool GetColumnInfo(int column, int& current, int& minimum) const;
  // While zoomed, the size kept from before the zoom with minimum 0 (so a
  // workspace saved while zoomed keeps the real layout); else as above.
  bool GetSavedRowInfo(int row, int& current, int& minimum) const;
  bool GetSavedColumnInfo(int column, int& current, int& minimum) const;

  bool IsZoomed() const { return m_zoomed; }
  // Clearing the mark forgets the kept sizes.
  void SetZoomed(bool zoomed);
  bool IsWarrantTab() const { return m_warrantTab; }
  void SetWarrantTab(bool warrant) { m_warrantTab = warrant; }

  // Lays the rows and columns out in a client area of that size: ideal
  // sizes first, the last row and column take the rest, a row or column
  // below its minimum is hidden and its room goes to the one before it.
  void Layout(int width, int height);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // Where pane (row, column) lies after the last layout (empty when it is
  // hidden or out of range).
  SplitRect PaneRect(int row, int column) const;
  // The horizontal bar below `row` / the vertical bar right of `column`
  // (empty when there is none or no room for it).
  SplitRect RowBarRect(int row) const;
  SplitRect ColumnBarRect(int column) const;
  SplitHit HitTest(int x, int y) const;

  // Where a drag of the bar below `row` (right of `column`) may go: from
  // the top of that row to the bottom of the next, less the bar itself.
  void RowBarLimits(int row, int& low, int& high) const;
  void ColumnBarLimits(int column, int& low, int& high) const;
  // Drops the bar below `row` with its top edge at `position` (clamped to
  // the limits): the two rows on either side share the room they had; a row
  // left below its minimum is hidden and gives its room to the other. Lays
  // out again. False when there is no such bar.
  bool DragRowBar(int row, int position);
  bool DragColumnBar(int column, int position);

  // Removes a row (column): the ones after it move up (left). The active
  // pane, when it lay in the removed row, moves to the next row, wrapping
  // to the first. False (and nothing changes) for the last remaining row or
  // an index out of range.
  bool DeleteRow(int row, int& activeRow);
  bool DeleteColumn(int column, int& activeColumn);

  SplitSizes SaveSizes() const;
  // Gives every row and column its saved current size as the ideal and its
  // saved minimum back (entries beyond the counts are ignored) and lays out.
  void RestoreSizes(const SplitSizes& sizes);

 private:
  static void LayoutLine(std::vector<SplitRowColInfo>& line, int size);
  static int StartOf(const std::vector<SplitRowColInfo>& line, int index);
  // The two new sizes either side of the bar after `index`; false when
  // there is no bar there.
  static bool DragLine(const std::vector<SplitRowColInfo>& line, int index, int position, int& before, int& after);
  static void LineLimits(const std::vector<SplitRowColInfo>& line, int index, int& low, int& high);
  static void SetInfo(std::vector<SplitRowColInfo>& line, std::vector<int32_t>& saved, bool zoomed, int index, int size,
                      int minimum);

  std::vector<SplitRowColInfo> m_rows, m_columns;
  // Sizes kept from before a zoom; -1: none kept.
  std::vector<int32_t> m_savedRows, m_savedColumns;
  bool m_zoomed = false;
  bool m_warrantTab = false;
  int m_width = 0, m_height = 0;
};

// Zooming one pane of a tree to the whole tab and back. The chain names
// each splitter that holds the pane (or a splitter holding it), innermost
// first, with the pane's place in it.
struct SplitZoomLink {
  CSplitLayout* layout = nullptr;
  int row = 0;
  int column = 0;
};

class CSplitZoomStack {
 public:
  // Saves every row and column of every splitter of the chain, marks them
  // zoomed and gives the pane's row and column in each the whole size of
  // the outermost splitter (the others 0), then lays the chain out from the
  // outermost splitter's size inwards. False for an empty chain or a link
  // without a splitter or outside its splitter.
  bool ZoomIn(const std::vector<SplitZoomLink>& chain);
  // Outermost first: clears the mark, gives every size back, lays out.
  void ZoomOut();
  bool IsZoomed() const { return !m_records.empty(); }
  // Forgets a splitter that went away while zoomed, so zooming out never
  // touches it.
  void Drop(const CSplitLayout* gone);

 private:
  struct Record {
    SplitZoomLink link;
    SplitSizes sizes;
  };
  std::vector<Record> m_records;
};

// The free-standing bar some pages put between their own child windows:
// its orientation, its drag limits in the parent's co-ordinates and the
// drag itself.
class CSplitterBarTrack {
 public:
  enum EOrientation { kVertical = 1, kHorizontal = 2 };

  // Picks the orientation from the rectangle (narrower than high:
  // vertical) and makes it 5 pixels thick across the moving direction; the
  // limits become the bar's centre, so it cannot move until they are set.
  SplitRect Create(const SplitRect& rect);
  int Orientation() const { return m_orientation; }
  // Returns the previous orientation.
  int SetStyle(int orientation);
  // Limits: centre - before .. centre + after; a negative centre means the
  // bar's own centre.
  void MoveBar(int before, int after, int centre, const SplitRect& barRect);
  int LowerLimit() const { return m_lower; }
  int UpperLimit() const { return m_upper; }
  static int CentreOf(const SplitRect& rect, int orientation);

  void BeginDrag(int centre);
  bool IsTracking() const { return m_tracking; }
  // The tracker's place for a pointer position (parent co-ordinates along
  // the moving axis), clamped to the limits; the start when no limits
  // were ever set.
  int Track(int position);
  int TrackerPosition() const { return m_tracker; }
  // The signed distance from the start to where the bar was dropped.
  int EndDrag();

 private:
  int m_orientation = kVertical;
  bool m_tracking = false;
  int m_tracker = 0;
  int m_lower = -1, m_upper = -1;
  int m_start = 0;
};

// The rectangle of a window next to a bar after the bar moved by delta:
// kind 3 moves its bottom edge down by delta, kind 4 its top edge up by
// delta, other kinds leave it.
SplitRect MoveNeighbourRect(const SplitRect& rect, int delta, int kind);
