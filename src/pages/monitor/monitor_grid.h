// The grid as the monitor page's data side drives it. The page's window
// implements it over the shared grid (CGridCore and its widget); tests
// implement it with a grid that records what it was told, and benchmarks
// with one that does nothing.
//
// Coordinates are the grid's: row 0 is the column-header row, column 0 the
// row-header column (each row's symbol); data rows are 1..GetRowCount() and
// data columns 1..GetColCount(). Out-of-range calls are ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/grid/grid_core.h"
#include "shell/grid/grid_style.h"

class IMonitorGrid {
 public:
  virtual ~IMonitorGrid() = default;

  // --- size ---------------------------------------------------------------
  virtual int GetRowCount() const = 0;
  virtual int GetColCount() const = 0;
  virtual void SetRowCount(int rows) = 0;
  virtual void SetColCount(int cols) = 0;

  // --- structure: the grid's own edits. The page keeps its per-row and
  // per-column lists and its subscriptions in step around them. -------------
  // `count` empty rows before row `at` (1..GetRowCount()+1).
  virtual void InsertRows(int at, int count) = 0;
  virtual void RemoveRows(int first, int last) = 0;
  // Rows first..last go before row `dest` of the present numbering, as
  // CGridCore::MoveRows does.
  virtual void MoveRows(int first, int last, int dest) = 0;
  virtual void InsertCols(int at, int count) = 0;
  virtual void RemoveCols(int first, int last) = 0;
  // Sorts every data row by the keys (CGridCore::SortRows); returns the old
  // row numbers in their new order.
  virtual std::vector<int> SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn) = 0;
  // The sort arrow of a column header (-1: none).
  virtual void SetSortFlag(int col, bool descending) = 0;

  // --- cells --------------------------------------------------------------
  virtual std::string GetValue(int row, int col) const = 0;
  virtual void SetValue(int row, int col, const std::string& text) = 0;
  // The fields the style sets are merged into the cell's own style.
  virtual void SetCellStyle(int row, int col, const CGridStyle& style) = 0;
  virtual void SetRangeStyle(const CGridRange& cells, const CGridStyle& style) = 0;
  // Base styles (replace): every cell, the column-header row, the
  // row-header column.
  virtual void SetStandardStyle(const CGridStyle& style) = 0;
  virtual void SetColumnHeaderStyle(const CGridStyle& style) = 0;
  virtual void SetRowHeaderStyle(const CGridStyle& style) = 0;
  virtual void SetGridLineColor(CGridColor color) = 0;

  // --- the arrow cells (last trade, bid, ask, and the name arrow) ----------
  // The arrow cells forget the row's last value and picture.
  virtual void ResetRowArrows(int row) = 0;
  // The value the name arrow of the row compares (it has no number of its own).
  virtual void SetNameArrowValue(int row, double value) = 0;

  // --- sizes --------------------------------------------------------------
  virtual int GetRowHeight(int row) const = 0;
  virtual void SetRowHeight(int row, int px) = 0;
  virtual int GetColWidth(int col) const = 0;
  virtual void SetColWidth(int col, int px) = 0;

  // --- the current cell and what is shown ---------------------------------
  // False when the grid has no current cell.
  virtual bool GetCurrentCell(int& row, int& col) const = 0;
  virtual void SetCurrentCell(int row, int col) = 0;
  // First and last data rows the window shows (false when none).
  virtual bool GetVisibleRows(int& first, int& last) const = 0;
  virtual void ScrollToRow(int topRow) = 0;
  // Whether the last column is in view.
  virtual bool AllColumnsVisible() const = 0;
  // Scroll bar modes: 0 hidden, 1 always, 2 when needed; -1 leaves a bar.
  virtual void SetScrollBarModes(int horizontal, int vertical) = 0;
  // A symbol typed into row `row`'s header was refused: an edit still open
  // in that row ends and the cell shows what the page put back (the edit
  // of another row, where Enter took the typing on, stays).
  virtual void CancelSymbolEdit(int row) = 0;

  // --- painting -----------------------------------------------------------
  // Nested: painting resumes at the last unlock.
  virtual void LockPainting(bool lock) = 0;
  virtual void Redraw() = 0;
};

// Holds the grid's paint lock for a scope.
class CMonitorPaintLock {
 public:
  explicit CMonitorPaintLock(IMonitorGrid& grid) : m_grid(grid) { m_grid.LockPainting(true); }
  ~CMonitorPaintLock() { m_grid.LockPainting(false); }
  CMonitorPaintLock(const CMonitorPaintLock&) = delete;
  CMonitorPaintLock& operator=(const CMonitorPaintLock&) = delete;

 private:
  IMonitorGrid& m_grid;
};

// A page colour (a GridColorSet entry, 0x00BBGGRR) as the grid's colour.
constexpr CGridColor GridColorOfRef(uint32_t colorRef) {
  return {static_cast<uint8_t>(colorRef), static_cast<uint8_t>(colorRef >> 8), static_cast<uint8_t>(colorRef >> 16)};
}
// RGB(r, g, b) as the page colours store it.
constexpr uint32_t MonitorRgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}
