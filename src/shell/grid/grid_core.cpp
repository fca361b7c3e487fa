/*
 * Keeps a grid's cells, styles, sizes and merged ranges (covers), and tells one listener what
 * changed. Row 0 and column 0 hold the headers, so the vectors are one longer than the counts, and
 * each row must have as many cells as there are columns. Changing methods edit the data first and
 * then end in RangeChanged, SizesChanged or LayoutChanged. These call the listener at once, or
 * note the change while an update lock is held, for the last EndUpdate to deliver.
 */
#include "shell/grid/grid_core.h"

#include <algorithm>

namespace {
// Beyond this many separate changes a locked grid reports their bounding block.
constexpr size_t kMaxPendingBlocks = 256;
// How many of the latest waiting blocks a new one may join.
constexpr size_t kJoinLookBack = 4;

// Value returns a reference, so a position outside the grid needs a text that outlives the call.
const std::string& EmptyText() {
  static const std::string kEmpty;
  return kEmpty;
}

// The smallest block holding both, which can take in cells of neither: cells (1,1) and (3,4) give
// rows 1 to 3 and columns 1 to 4.
CGridRange Bound(const CGridRange& a, const CGridRange& b) {
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

// The covers after `count` rows or columns were inserted before `at`; `lo`
// and `hi` name the covers' ends along that axis.
void ShiftCoversForInsert(std::vector<CGridRange>& covers, int CGridRange::*lo, int CGridRange::*hi, int at,
                          int count) {
  for (CGridRange& c : covers) {
    // For a cover on rows 3 to 5 and two new rows: inserting at 3 moves it to 5 to 7, inserting at
    // 4 stretches it to 3 to 7, and inserting at 6 leaves it alone.
    if (c.*lo >= at) {
      c.*lo += count;
      c.*hi += count;
    } else if (c.*hi >= at) {
      c.*hi += count;  // a cover across the insertion grows with it
    }
  }
}

// The covers after rows or columns first..last were removed: those wholly
// inside go, those across shrink around the removed lines, those after move up.
void ShrinkCoversForRemove(std::vector<CGridRange>& covers, int CGridRange::*lo, int CGridRange::*hi, int first,
                           int last) {
  const int count = last - first + 1;
  std::vector<CGridRange> kept;
  for (CGridRange c : covers) {
    if (c.*hi < first) {
      kept.push_back(c);
    } else if (c.*lo > last) {
      c.*lo -= count;
      c.*hi -= count;
      kept.push_back(c);
    } else if (c.*lo < first || c.*hi > last) {
      // With rows 4 to 5 removed, a cover on 2 to 6 becomes 2 to 4. With rows 3 to 5 removed, one
      // on 4 to 8 becomes 3 to 5, because its first surviving line moves up to where the removal
      // began.
      const int low = c.*lo < first ? c.*lo : first;
      const int high = c.*hi > last ? c.*hi - count : first - 1;
      c.*lo = low;
      c.*hi = high;
      // A cover shrunk to a single cell is dropped, matching SetCovered, which refuses one.
      if (c.bottom > c.top || c.right > c.left) kept.push_back(c);
    }
  }
  covers = std::move(kept);
}
}  // namespace

CGridCore::CGridCore(int rows, int cols) {
  // The header row, header column and their corner cell are made by hand, since SetColCount and
  // SetRowCount return early when the count asked for is 0 and already holds.
  m_rows.resize(1);
  m_cols.resize(1);
  m_rows[0].cells.resize(1);
  SetColCount(std::max(0, cols));
  SetRowCount(std::max(0, rows));
}

CGridCore::~CGridCore() = default;

void CGridCore::SetRowCount(int rows) {
  if (rows < 0 || rows == RowCount()) return;
  const size_t width = m_cols.size();
  m_rows.resize(static_cast<size_t>(rows) + 1);
  for (Row& row : m_rows)
    if (row.cells.size() != width) row.cells.resize(width);
  // A cover reaching past the new last row is removed whole, not cut to fit.
  std::erase_if(m_covers, [&](const CGridRange& c) { return c.bottom > rows; });
  LayoutChanged();
}

void CGridCore::SetColCount(int cols) {
  if (cols < 0 || cols == ColCount()) return;
  m_cols.resize(static_cast<size_t>(cols) + 1);
  for (Row& row : m_rows) row.cells.resize(m_cols.size());
  std::erase_if(m_covers, [&](const CGridRange& c) { return c.right > cols; });
  LayoutChanged();
}

void CGridCore::RunRefresh() const {
  m_stale = false;  // before the call: the owner's refresh reads and writes cells
  if (m_refresh) m_refresh();
}

const std::string& CGridCore::Value(int row, int col) const {
  RefreshValues();
  if (!IsCell(row, col)) return EmptyText();
  return m_rows[row].cells[col].value;
}

bool CGridCore::SetValue(int row, int col, std::string value) {
  if (!IsCell(row, col)) return false;
  std::string& cell = m_rows[row].cells[col].value;
  // Writing the same text again succeeds without a report, so a refresh that rewrites unchanged
  // cells causes no repaint.
  if (cell == value) return true;
  cell = std::move(value);
  CellChanged(row, col);
  return true;
}

// Cuts a block to the grid, headers included. In a grid of 6 rows, rows 5 to 9 become 5 to 6,
// while a block starting at row 7 gives nullopt and its caller does nothing.
std::optional<CGridRange> CGridCore::Clamped(const CGridRange& cells) const {
  const CGridRange in{std::max(0, cells.top), std::max(0, cells.left), std::min(RowCount(), cells.bottom),
                      std::min(ColCount(), cells.right)};
  if (in.top > in.bottom || in.left > in.right) return std::nullopt;
  return in;
}

void CGridCore::ClearValues(const CGridRange& cells) {
  const auto in = Clamped(cells);
  if (!in) return;
  for (int r = in->top; r <= in->bottom; ++r)
    for (int c = in->left; c <= in->right; ++c) m_rows[r].cells[c].value.clear();
  RangeChanged(*in);
}

void CGridCore::SetStandardStyle(const CGridStyle& style) {
  m_standard = style;
  RangeChanged({0, 0, RowCount(), ColCount()});
}

void CGridCore::SetColumnHeaderStyle(const CGridStyle& style) {
  m_colHeader = style;
  RangeChanged({0, 0, 0, ColCount()});
}

void CGridCore::SetRowHeaderStyle(const CGridStyle& style) {
  m_rowHeader = style;
  RangeChanged({0, 0, RowCount(), 0});
}

void CGridCore::SetColumnStyle(int col, const CGridStyle& style, bool merge) {
  if (col < 0 || col > ColCount()) return;
  if (merge)
    m_cols[col].style.Merge(style);
  else
    m_cols[col].style = style;
  RangeChanged({0, col, RowCount(), col});
}

void CGridCore::SetRowStyle(int row, const CGridStyle& style, bool merge) {
  if (row < 0 || row > RowCount()) return;
  if (merge)
    m_rows[row].style.Merge(style);
  else
    m_rows[row].style = style;
  RangeChanged({row, 0, row, ColCount()});
}

// The caller checks the position and reports the change. A null pointer means the cell has no
// style of its own, so merging into such a cell is the same as setting, and setting an empty style
// frees the old one.
void CGridCore::StoreCellStyle(int row, int col, const CGridStyle& style, bool merge) {
  std::unique_ptr<CGridStyle>& own = m_rows[row].cells[col].style;
  if (merge && own) {
    own->Merge(style);
  } else if (style.IsEmpty()) {
    own.reset();
  } else {
    own = std::make_unique<CGridStyle>(style);
  }
}

bool CGridCore::SetCellStyle(int row, int col, const CGridStyle& style, bool merge) {
  if (!IsCell(row, col)) return false;
  StoreCellStyle(row, col, style, merge);
  CellChanged(row, col);
  return true;
}

void CGridCore::SetRangeStyle(const CGridRange& cells, const CGridStyle& style, bool merge) {
  const auto in = Clamped(cells);
  if (!in) return;
  // One report for the block (a row or a column recoloured as a rate moves).
  for (int r = in->top; r <= in->bottom; ++r)
    for (int c = in->left; c <= in->right; ++c) StoreCellStyle(r, c, style, merge);
  RangeChanged(*in);
}

// Gives only the cell's own style; Look works out the result of all the layers.
CGridStyle CGridCore::CellStyle(int row, int col) const {
  RefreshValues();
  if (!IsCell(row, col) || !m_rows[row].cells[col].style) return {};
  return *m_rows[row].cells[col].style;
}

CGridLook CGridCore::Look(int row, int col) const {
  RefreshValues();
  CGridLook look;
  look.arrowEditWritable = m_arrowEditsWritable;
  // Layers go on from general to specific, so their order matters. Cell (0,3) gets the standard,
  // column header, row 0 and own styles; cell (3,0) gets the standard, row header, column 0 and
  // own styles. The corner gets both header styles, the row header's last.
  look.Apply(m_standard);
  if (!IsCell(row, col)) return look;
  if (row == 0) look.Apply(m_colHeader);
  if (col == 0) look.Apply(m_rowHeader);
  if (row > 0) look.Apply(m_cols[col].style);
  if (col > 0) look.Apply(m_rows[row].style);
  if (const auto& own = m_rows[row].cells[col].style) look.Apply(*own);
  return look;
}

// Unlike the style calls, a range partly outside the grid is refused, not cut. Older covers that
// touch the new one are dropped, so covers never overlap and CoveringRange can stop at its first
// match.
bool CGridCore::SetCovered(const CGridRange& cells) {
  if (cells.top < 0 || cells.left < 0 || cells.bottom > RowCount() || cells.right > ColCount()) return false;
  if (cells.top > cells.bottom || cells.left > cells.right) return false;
  if (cells.top == cells.bottom && cells.left == cells.right) return false;
  DropCoversTouching(cells);
  m_covers.push_back(cells);
  SizesChanged();
  return true;
}

// Only the top left cell identifies a cover; any other cell inside it returns false.
bool CGridCore::RemoveCovered(int row, int col) {
  const size_t before = m_covers.size();
  std::erase_if(m_covers, [&](const CGridRange& c) { return c.top == row && c.left == col; });
  if (m_covers.size() == before) return false;
  SizesChanged();
  return true;
}

std::optional<CGridRange> CGridCore::CoveringRange(int row, int col) const {
  for (const CGridRange& c : m_covers)
    if (c.Contains(row, col)) return c;
  return std::nullopt;
}

void CGridCore::DropCoversTouching(const CGridRange& cells) {
  std::erase_if(m_covers, [&](const CGridRange& c) { return c.Intersects(cells); });
}

void CGridCore::SetDefaultRowHeight(int px) {
  if (px <= 0) return;
  m_defaultRowHeight = px;
  SizesChanged();
}

void CGridCore::SetDefaultColWidth(int px) {
  if (px <= 0) return;
  m_defaultColWidth = px;
  SizesChanged();
}

int CGridCore::RowHeight(int row) const {
  if (row < 0 || row > RowCount()) return 0;
  // A negative height means the default applies, while 0 is a height in its own right. Hiding is
  // kept apart from this, so a hidden row still returns its height here.
  return m_rows[row].height >= 0 ? m_rows[row].height : m_defaultRowHeight;
}

int CGridCore::ColWidth(int col) const {
  if (col < 0 || col > ColCount()) return 0;
  return m_cols[col].width >= 0 ? m_cols[col].width : m_defaultColWidth;
}

bool CGridCore::SetRowHeight(int row, int px) {
  if (row < 0 || row > RowCount() || px < 0) return false;
  if (m_rows[row].height == px) return true;
  m_rows[row].height = px;
  SizesChanged();
  return true;
}

bool CGridCore::SetColWidth(int col, int px) {
  if (col < 0 || col > ColCount() || px < 0) return false;
  if (m_cols[col].width == px) return true;
  m_cols[col].width = px;
  SizesChanged();
  return true;
}

bool CGridCore::SetRowHidden(int row, bool hidden) {
  // Header row 0 cannot be hidden, and IsRowHidden answers false for it and for rows outside the
  // grid.
  if (row < 1 || row > RowCount()) return false;
  if (m_rows[row].hidden == hidden) return true;
  m_rows[row].hidden = hidden;
  SizesChanged();
  return true;
}

void CGridCore::SetFrozenRows(int count) {
  count = std::max(count, 0);
  if (count == m_frozenRows) return;
  m_frozenRows = count;
  SizesChanged();
}

void CGridCore::SetFrozenCols(int count) {
  count = std::max(count, 0);
  if (count == m_frozenCols) return;
  m_frozenCols = count;
  SizesChanged();
}

bool CGridCore::IsRowHidden(int row) const { return row >= 1 && row <= RowCount() && m_rows[row].hidden; }

bool CGridCore::SetColHidden(int col, bool hidden) {
  if (col < 1 || col > ColCount()) return false;
  if (m_cols[col].hidden == hidden) return true;
  m_cols[col].hidden = hidden;
  SizesChanged();
  return true;
}

bool CGridCore::IsColHidden(int col) const { return col >= 1 && col <= ColCount() && m_cols[col].hidden; }

bool CGridCore::InsertRows(int at, int count) {
  // Position RowCount() + 1 appends; position 0 is refused, so the header row stays first.
  if (at < 1 || at > RowCount() + 1 || count <= 0) return false;
  std::vector<Row> fresh(static_cast<size_t>(count));
  for (Row& row : fresh) row.cells.resize(m_cols.size());
  // Rows must be moved in, because their cells own styles through unique_ptr and cannot be copied.
  m_rows.insert(m_rows.begin() + at, std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  ShiftCoversForInsert(m_covers, &CGridRange::top, &CGridRange::bottom, at, count);
  LayoutChanged();
  return true;
}

bool CGridCore::RemoveRows(int first, int last) {
  if (first < 1 || last > RowCount() || first > last) return false;
  m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
  ShrinkCoversForRemove(m_covers, &CGridRange::top, &CGridRange::bottom, first, last);
  LayoutChanged();
  return true;
}

bool CGridCore::InsertCols(int at, int count) {
  if (at < 1 || at > ColCount() + 1 || count <= 0) return false;
  m_cols.insert(m_cols.begin() + at, static_cast<size_t>(count), Col{});
  // Every row, the header too, gets the new cells at the same place, or cell indexes would no
  // longer match the columns.
  for (Row& row : m_rows) {
    std::vector<Cell> fresh(static_cast<size_t>(count));
    row.cells.insert(row.cells.begin() + at, std::make_move_iterator(fresh.begin()),
                     std::make_move_iterator(fresh.end()));
  }
  ShiftCoversForInsert(m_covers, &CGridRange::left, &CGridRange::right, at, count);
  LayoutChanged();
  return true;
}

bool CGridCore::RemoveCols(int first, int last) {
  if (first < 1 || last > ColCount() || first > last) return false;
  m_cols.erase(m_cols.begin() + first, m_cols.begin() + last + 1);
  for (Row& row : m_rows) row.cells.erase(row.cells.begin() + first, row.cells.begin() + last + 1);
  ShrinkCoversForRemove(m_covers, &CGridRange::left, &CGridRange::right, first, last);
  LayoutChanged();
  return true;
}

// dest is the row to land before, counted before the move. MoveRows(2, 3, 6) turns rows 1 2 3 4 5
// 6 into 1 4 5 2 3 6. A dest from first to last + 1 would change nothing and returns false.
bool CGridCore::MoveRows(int first, int last, int dest) {
  if (first < 1 || last > RowCount() || first > last || dest < 1 || dest > RowCount() + 1) return false;
  if (dest >= first && dest <= last + 1) return false;
  DropCoversTouching({first, 0, last, ColCount()});
  // The rows jumped over shift as well, so covers across the whole stretch go; in the example that
  // is rows 2 to 5.
  DropCoversTouching({std::min(first, dest), 0, std::max(last, dest - 1), ColCount()});
  auto begin = m_rows.begin();
  if (dest < first)
    std::rotate(begin + dest, begin + first, begin + last + 1);
  else
    std::rotate(begin + first, begin + last + 1, begin + dest);
  LayoutChanged();
  return true;
}

// Sorts whole rows, so styles, heights and hidden marks travel with their texts. A negative last
// means the last row, and header row 0 is never included. The result gives, for each new position
// from first on, the row's old number; it is empty when nothing was sorted.
std::vector<int> CGridCore::SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn, int first,
                                     int last) {
  if (last < 0) last = RowCount();
  first = std::max(1, first);
  last = std::min(RowCount(), last);
  if (first > last || keys.empty()) return {};
  const size_t n = static_cast<size_t>(last - first + 1);
  // Keys are read in place; a page's key function's texts are kept here
  // (reserved up front, so the views into them stay valid).
  std::vector<std::string> owned;
  if (keyFn) owned.reserve(n * keys.size());
  std::vector<std::vector<std::string_view>> table(n);
  for (size_t i = 0; i < n; ++i) {
    const int row = first + static_cast<int>(i);
    table[i].reserve(keys.size());
    for (const CGridSortKey& k : keys) {
      if (keyFn) {
        owned.push_back(keyFn(row, k.column));
        table[i].push_back(owned.back());
      } else {
        table[i].push_back(Value(row, k.column));
      }
    }
  }
  // The order must be complete before any row is moved, since the views in the table point at
  // texts held by the cells or by owned.
  const std::vector<int> order = GridSortOrder(table, keys);
  std::vector<Row> sorted;
  sorted.reserve(n);
  std::vector<int> oldRows(n);
  for (size_t i = 0; i < n; ++i) {
    sorted.push_back(std::move(m_rows[first + order[i]]));
    // With first 3 and order 2, 0, 1, old rows 5, 3, 4 end up at 3, 4, 5, and the result is 5, 3,
    // 4.
    oldRows[i] = first + order[i];
  }
  std::move(sorted.begin(), sorted.end(), m_rows.begin() + first);
  DropCoversTouching({first, 0, last, ColCount()});
  LayoutChanged();
  return oldRows;
}

// Hidden and invalid rows and columns are skipped. With a tab and a newline as separators, cells a
// and b give "a\tb\n", or "a\tb\t\n" when a separator follows every cell.
std::string CGridCore::CopyText(const std::vector<int>& rows, const std::vector<int>& cols,
                                const CGridCopyFormat& format) const {
  std::string out;
  for (int r : rows) {
    if (r < 0 || r > RowCount() || IsRowHidden(r)) continue;
    bool firstCell = true;
    for (int c : cols) {
      if (c < 0 || c > ColCount() || IsColHidden(c)) continue;
      if (!format.separatorAfterEveryCell && !firstCell) out += format.cellSeparator;
      firstCell = false;
      const auto cover = CoveringRange(r, c);
      // A cover's text is written once, at its top left cell. Its other cells leave an empty
      // field, which keeps later columns in line.
      if (!cover || (cover->top == r && cover->left == c)) out += Value(r, c);
      if (format.separatorAfterEveryCell) out += format.cellSeparator;
    }
    out += format.rowEnd;
  }
  return out;
}

std::string CGridCore::CopyText(const CGridRange& cells, const CGridCopyFormat& format) const {
  std::vector<int> rows, cols;
  for (int r = std::max(0, cells.top); r <= std::min(RowCount(), cells.bottom); ++r) rows.push_back(r);
  for (int c = std::max(0, cells.left); c <= std::min(ColCount(), cells.right); ++c) cols.push_back(c);
  return CopyText(rows, cols, format);
}

void CGridCore::EndUpdate() {
  // An EndUpdate without a lock is ignored, and in nested locks only the outermost one reports.
  if (m_lockDepth == 0) return;
  if (--m_lockDepth > 0) return;
  const bool layout = m_pendingLayout;
  const bool sizes = m_pendingSizes;
  std::vector<CGridRange> pending;
  // The waiting state is taken out and cleared before the listener is called, so changes the
  // listener makes in turn start from an empty record.
  pending.swap(m_pending);
  m_pendingLayout = false;
  m_pendingSizes = false;
  if (!m_listener) return;
  // A layout report stands for everything else, so waiting sizes and blocks are not sent after it.
  if (layout) {
    m_listener->OnGridLayoutChanged();
    return;
  }
  if (sizes) m_listener->OnGridSizesChanged();
  for (const CGridRange& cells : pending) m_listener->OnGridCellsChanged(cells);
}

void CGridCore::CellChanged(int row, int col) { RangeChanged({row, col, row, col}); }

void CGridCore::RangeChanged(const CGridRange& cells) {
  if (m_lockDepth == 0) {
    if (m_listener) m_listener->OnGridCellsChanged(cells);
    return;
  }
  if (m_pendingLayout) return;
  // A block inside or continuing one of the last few waiting joins it: a
  // row and a column filled cell by cell (a cross-rate update) come back as
  // two blocks, not as one report (and one repaint rectangle) per cell.
  const size_t from = m_pending.size() > kJoinLookBack ? m_pending.size() - kJoinLookBack : 0;
  // The test compares i before lowering it, so the loop runs from the newest block down to from
  // and ends properly even when from is 0.
  for (size_t i = m_pending.size(); i-- > from;) {
    CGridRange& p = m_pending[i];
    const bool sameRows = p.top == cells.top && p.bottom == cells.bottom;
    const bool sameCols = p.left == cells.left && p.right == cells.right;
    const bool inside =
        cells.top >= p.top && cells.bottom <= p.bottom && cells.left >= p.left && cells.right <= p.right;
    // With row 2, columns 1 to 3 waiting, cell (2,4) touches it and the block grows to columns 1
    // to 4; cell (2,6) leaves a gap and waits separately. Blocks must match fully on one axis, so
    // Bound adds no unchanged cell.
    if (inside || (sameRows && cells.left <= p.right + 1 && cells.right + 1 >= p.left) ||
        (sameCols && cells.top <= p.bottom + 1 && cells.bottom + 1 >= p.top)) {
      p = Bound(p, cells);
      return;
    }
  }
  if (m_pending.size() < kMaxPendingBlocks) {
    m_pending.push_back(cells);
    return;
  }
  // When the list is full, all of it and the new block collapse into one bounding block, trading a
  // larger repaint for a short list.
  CGridRange all = cells;
  for (const CGridRange& c : m_pending) all = Bound(all, c);
  m_pending.assign(1, all);
}

void CGridCore::LayoutChanged() {
  if (m_lockDepth == 0) {
    if (m_listener) m_listener->OnGridLayoutChanged();
    return;
  }
  m_pendingLayout = true;
  // Waiting blocks use row and column numbers from before the change, and the layout report
  // replaces them; RangeChanged adds no more until the lock ends.
  m_pending.clear();
}

void CGridCore::SizesChanged() {
  if (m_lockDepth == 0) {
    if (m_listener) m_listener->OnGridSizesChanged();
    return;
  }
  m_pendingSizes = true;
}
