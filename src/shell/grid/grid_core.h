// The cells of the shared grid, without any window: values, styles,
// covered (spanned) cells, row heights and column widths, structural
// edits, sorting and copying as text. The grid widget
// (shell/ui/grid/grid_widget.h) shows a CGridCore and forwards the user's
// actions to it; pages talk to the core for their data.
//
// Coordinates: row 0 is the column-header row and column 0 the row-header
// column; data rows are 1..RowCount() and data columns 1..ColCount().
// Every call takes any row/column: out-of-range reads give empty results and
// out-of-range writes are ignored (returning false where a result is given).
//
// Live data: SetValue is O(1) (plus the listener call) and reports exactly
// the cell it changed, so the widget repaints only that cell. Between
// BeginUpdate() and the matching EndUpdate() nothing is reported; the end
// reports the changed cells at once (or one layout change), which is the
// grid's paint lock for batched edits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/grid/grid_sort.h"
#include "shell/grid/grid_style.h"

// A block of cells, inclusive on both ends.
struct CGridRange {
  int top = 0, left = 0, bottom = 0, right = 0;
  bool Contains(int row, int col) const { return row >= top && row <= bottom && col >= left && col <= right; }
  bool Intersects(const CGridRange& o) const {
    return top <= o.bottom && o.top <= bottom && left <= o.right && o.left <= right;
  }
  friend bool operator==(const CGridRange&, const CGridRange&) = default;
};

// What the grid tells its widget.
class IGridCoreListener {
 public:
  virtual ~IGridCoreListener() = default;
  // Values or styles of the cells in the block changed.
  virtual void OnGridCellsChanged(const CGridRange& cells) = 0;
  // Rows/columns were added, removed or reordered, or sizes or covered
  // cells changed: everything is to be read again.
  virtual void OnGridLayoutChanged() = 0;
  // Row heights, column widths, hidden flags or covered cells changed;
  // the rows and columns themselves are the same.
  virtual void OnGridSizesChanged() = 0;
};

// How a selection is written out as text.
struct CGridCopyFormat {
  std::string cellSeparator = "\t";
  std::string rowEnd = "\n";
  // The separator follows every cell, the last of a row too ("a,b,\n").
  bool separatorAfterEveryCell = false;
};

class CGridCore {
 public:
  static constexpr int kDefaultRowHeight = 20;
  static constexpr int kDefaultColWidth = 64;

  CGridCore(int rows = 0, int cols = 0);
  ~CGridCore();
  CGridCore(const CGridCore&) = delete;
  CGridCore& operator=(const CGridCore&) = delete;

  void SetListener(IGridCoreListener* listener) { m_listener = listener; }

  // --- size ---------------------------------------------------------------
  int RowCount() const { return static_cast<int>(m_rows.size()) - 1; }
  int ColCount() const { return static_cast<int>(m_cols.size()) - 1; }
  // New rows/columns are empty; removed ones take their cells and spans with them.
  void SetRowCount(int rows);
  void SetColCount(int cols);
  bool IsCell(int row, int col) const { return row >= 0 && row <= RowCount() && col >= 0 && col <= ColCount(); }

  // --- values -------------------------------------------------------------
  const std::string& Value(int row, int col) const;
  // Returns true when the cell exists; reports the cell only when its text changed.
  bool SetValue(int row, int col, std::string value);
  // Empties the values (not the styles) of a block.
  void ClearValues(const CGridRange& cells);

  // --- styles -------------------------------------------------------------
  // Base styles: the standard style applies to every cell; the header bases
  // to row 0 and column 0 on top of it.
  void SetStandardStyle(const CGridStyle& style);
  void SetColumnHeaderStyle(const CGridStyle& style);
  void SetRowHeaderStyle(const CGridStyle& style);
  const CGridStyle& StandardStyle() const { return m_standard; }
  // Whether arrow edit cells take typing (off: they only show values).
  void SetArrowEditsWritable(bool on) { m_arrowEditsWritable = on; }
  bool ArrowEditsWritable() const { return m_arrowEditsWritable; }
  // Column and row styles (for the column's data rows and the row's data
  // columns; headers keep their bases); with merge the fields set are added
  // to what is there.
  void SetColumnStyle(int col, const CGridStyle& style, bool merge = true);
  void SetRowStyle(int row, const CGridStyle& style, bool merge = true);
  // The cell's own style; with merge the fields set are added to it.
  bool SetCellStyle(int row, int col, const CGridStyle& style, bool merge = true);
  void SetRangeStyle(const CGridRange& cells, const CGridStyle& style, bool merge = true);
  // The cell's own style (empty when it has none).
  CGridStyle CellStyle(int row, int col) const;
  // standard < header base < column < row < cell.
  CGridLook Look(int row, int col) const;

  // --- covered cells ------------------------------------------------------
  // Covers the block with its top-left cell; covers that overlap it are
  // removed first. A block of one cell or outside the grid is refused.
  bool SetCovered(const CGridRange& cells);
  // Removes the cover whose top-left cell is (row, col).
  bool RemoveCovered(int row, int col);
  // The cover holding the cell, if any.
  std::optional<CGridRange> CoveringRange(int row, int col) const;
  const std::vector<CGridRange>& CoveredRanges() const { return m_covers; }

  // --- sizes --------------------------------------------------------------
  void SetDefaultRowHeight(int px);
  void SetDefaultColWidth(int px);
  int DefaultRowHeight() const { return m_defaultRowHeight; }
  int DefaultColWidth() const { return m_defaultColWidth; }
  int RowHeight(int row) const;
  int ColWidth(int col) const;
  bool SetRowHeight(int row, int px);
  bool SetColWidth(int col, int px);
  bool SetRowHidden(int row, bool hidden);
  bool IsRowHidden(int row) const;
  bool SetColHidden(int col, bool hidden);
  bool IsColHidden(int col) const;

  // --- frozen rows and columns --------------------------------------------
  // The first `count` data rows (columns) stay in place below (beside) the
  // headers while the rest scrolls. A count beyond the grid freezes every
  // row (column) there is; it is kept, so rows added later are frozen up to
  // the count. Negative counts are taken as 0.
  void SetFrozenRows(int count);
  void SetFrozenCols(int count);
  int FrozenRows() const { return std::min(m_frozenRows, RowCount()); }
  int FrozenCols() const { return std::min(m_frozenCols, ColCount()); }

  // --- structure ----------------------------------------------------------
  // Inserts `count` empty rows before row `at` (1..RowCount()+1).
  bool InsertRows(int at, int count = 1);
  bool RemoveRows(int first, int last);
  bool InsertCols(int at, int count = 1);
  bool RemoveCols(int first, int last);
  // Moves data rows first..last so they sit before row `dest` of the
  // present numbering (RowCount()+1 = to the end), taking their values,
  // styles, heights and hidden flags. Dropping the block on itself or just
  // below it does nothing and returns false.
  bool MoveRows(int first, int last, int dest);

  // --- sorting ------------------------------------------------------------
  // Sorts data rows first..last (default: all) by the keys. The key of a
  // cell comes from `keyFn` when given, else it is the cell's value. Rows
  // keep their styles, heights and hidden flags. Returns, for each new
  // position first+i, the old row number, so pages can keep their per-row
  // lists in step. Covers inside the sorted rows are dropped (they would
  // tear).
  std::vector<int> SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn = {}, int first = 1,
                            int last = -1);

  // --- copying ------------------------------------------------------------
  // The cells of the given rows × columns as text, rows in the given order,
  // skipping hidden rows and columns. A cell covered by another shows
  // nothing; the top-left cell of a cover shows its value.
  std::string CopyText(const std::vector<int>& rows, const std::vector<int>& cols,
                       const CGridCopyFormat& format = {}) const;
  std::string CopyText(const CGridRange& cells, const CGridCopyFormat& format = {}) const;

  // --- batched updates ----------------------------------------------------
  void BeginUpdate() { ++m_lockDepth; }
  void EndUpdate();
  bool IsLocked() const { return m_lockDepth > 0; }

  // How many times its last paint's time a view of the grid waits between
  // two repaints under a stream of changes, so that painting takes about
  // 1/(share + 1) of the thread's time. A grid whose cells all change
  // together (a cross-rate board) repaints whole each time and takes a
  // smaller share.
  static constexpr int kDefaultRepaintShare = 20;
  void SetRepaintShare(int share) { m_repaintShare = std::max(1, share); }
  int RepaintShare() const { return m_repaintShare; }

  // Values filled late, for an owner whose inputs change far more often
  // than anyone looks (a cross-rate table under a stream of prices): the
  // owner reports the cells it will fill and marks the grid stale, and
  // `refresh` fills them before the grid's values or looks are next read.
  // Views ask for it before they repaint. One owner at a time; an empty
  // function ends it.
  void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
  void MarkStale() { m_stale = true; }
  // Runs the owner's refresh once when it has values waiting.
  void RefreshValues() const {
    if (m_stale) RunRefresh();
  }
  // Reports cells as changed while their values wait.
  void ReportChanged(const CGridRange& cells) { RangeChanged(cells); }

 private:
  struct Cell {
    std::string value;
    std::unique_ptr<CGridStyle> style;
  };
  struct Row {
    std::vector<Cell> cells;
    CGridStyle style;
    int height = -1;  // -1: the default
    bool hidden = false;
  };
  struct Col {
    CGridStyle style;
    int width = -1;
    bool hidden = false;
  };

  void CellChanged(int row, int col);
  void RangeChanged(const CGridRange& cells);
  void RunRefresh() const;
  // The cell's own style set or merged, without a report.
  void StoreCellStyle(int row, int col, const CGridStyle& style, bool merge);
  void LayoutChanged();
  void SizesChanged();
  void DropCoversTouching(const CGridRange& cells);
  // The block cut to the grid; nullopt when nothing of it is inside.
  std::optional<CGridRange> Clamped(const CGridRange& cells) const;

  std::vector<Row> m_rows;  // index 0: the column-header row
  std::vector<Col> m_cols;  // index 0: the row-header column
  CGridStyle m_standard, m_colHeader, m_rowHeader;
  std::vector<CGridRange> m_covers;
  int m_defaultRowHeight = kDefaultRowHeight;
  int m_defaultColWidth = kDefaultColWidth;
  int m_frozenRows = 0;
  int m_frozenCols = 0;
  bool m_arrowEditsWritable = false;
  IGridCoreListener* m_listener = nullptr;

  int m_lockDepth = 0;
  bool m_pendingLayout = false;
  bool m_pendingSizes = false;
  std::vector<CGridRange> m_pending;  // cells changed while locked
  int m_repaintShare = kDefaultRepaintShare;
  std::function<void()> m_refresh;
  mutable bool m_stale = false;
};

// Holds the grid's paint lock for a scope.
class CGridUpdateLock {
 public:
  explicit CGridUpdateLock(CGridCore& grid) : m_grid(grid) { m_grid.BeginUpdate(); }
  ~CGridUpdateLock() { m_grid.EndUpdate(); }
  CGridUpdateLock(const CGridUpdateLock&) = delete;
  CGridUpdateLock& operator=(const CGridUpdateLock&) = delete;

 private:
  CGridCore& m_grid;
};
