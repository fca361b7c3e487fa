// Sorting a monitor page: the shared grid's row sort, then the page's lists
// and its item-to-cell index brought to the rows' new places.
#include <algorithm>

#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/monitor_page.h"
#include "platform/trim.h"
#include "store/fields/field_ids.h"

namespace {

constexpr uint32_t kCellRowFactor = 10000;
constexpr int kNewColumnWidth = 56;

template <class T>
void Permute(std::vector<T>& list, const std::vector<int>& oldRows) {
  if (list.size() <= oldRows.size()) return;
  std::vector<T> moved(list);
  for (size_t i = 0; i < oldRows.size(); ++i) moved[i + 1] = list[static_cast<size_t>(oldRows[i])];
  list.swap(moved);
}

}  // namespace

void CMonitorPage::SortByColumn(int col, int order) {
  if (!Online() || col < 1 || col > GetColumnCount() || col > DataColumns()) return;
  const int rows = GetRowCount();
  EnsureRowLists();
  CMonitorPaintLock lock(m_grid);
  SetUpdatesFrozen(true);

  const bool descending = order == 1;
  const uint16_t field = GetColumnField(col);
  // Rows without a symbol go to the end whatever the direction: the first
  // key says whether a row has one.
  std::vector<CGridSortKey> keys(1);
  keys[0].column = 0;
  keys[0].type = EGridSortType::Numeric;
  CGridSortKey key;
  key.column = col;
  key.descending = descending;
  key.type = field == kFieldChange || field == kFieldPercentChange ? EGridSortType::Numeric : EGridSortType::Auto;
  keys.push_back(key);
  if (field == kFieldStrikePrice) {
    for (int c = 1; c <= DataColumns(); ++c)
      if (GetColumnField(c) == kFieldCumVolume) {
        key.column = c;
        keys.push_back(key);
        break;
      }
  }
  const auto keyOf = [this](int row, int column) -> std::string {
    if (column == 0) return Trim(m_grid.GetValue(row, 0)).empty() ? "1" : "0";
    const uint16_t f = GetColumnField(column);
    std::string text = MonitorSortKey(f, m_grid.GetValue(row, column));
    // A change shows its sign and percent mark; as numbers "+12" and "3%"
    // must read as 12 and 3, not as unreadable texts counting 0.
    if (f == kFieldChange || f == kFieldPercentChange) {
      if (!text.empty() && text.front() == '+') text.erase(0, 1);
      if (!text.empty() && text.back() == '%') text.pop_back();
    }
    return text;
  };
  m_columnSortDirections[static_cast<size_t>(std::min(col, kSavedColumns - 1))] = descending ? 2 : 1;
  const std::vector<int> oldRows = m_grid.SortRows(keys, keyOf);
  m_grid.SetSortFlag(col, descending);

  // The rows' own values move with them (their limits belong to the symbol).
  Permute(m_rowLimitValue, oldRows);
  Permute(m_rowHighLimit, oldRows);
  Permute(m_rowLowLimit, oldRows);
  Permute(m_rowReserved, oldRows);
  std::vector<int> newRowOf(static_cast<size_t>(rows) + 1, 0);
  for (size_t i = 0; i < oldRows.size(); ++i) newRowOf[static_cast<size_t>(oldRows[i])] = static_cast<int>(i) + 1;
  // A waiting update is painted into the row its symbol moved to.
  std::unordered_map<uint32_t, DeferredUpdate> deferred;
  for (auto& [cell, update] : m_deferredUpdates) {
    const int oldRow = static_cast<int>(cell >> 16);
    if (oldRow < 1 || oldRow > rows || newRowOf[static_cast<size_t>(oldRow)] == 0) continue;
    deferred.emplace(CellKey(newRowOf[static_cast<size_t>(oldRow)], static_cast<int>(cell & 0xFFFF)),
                     std::move(update));
  }
  m_deferredUpdates.swap(deferred);
  m_cellPaintTicks.clear();

  // Trailing empty rows: every row gets row 1's height and the empty rows
  // their default alignment back.
  int firstEmpty = rows + 1;
  while (firstEmpty > 1 && Trim(m_grid.GetValue(firstEmpty - 1, 0)).empty()) --firstEmpty;
  if (firstEmpty <= rows && rows >= 1) {
    const int height = m_grid.GetRowHeight(1);
    for (int r = 1; r <= rows; ++r) m_grid.SetRowHeight(r, height);
    for (int c = 1; c <= std::min(DataColumns(), GetColumnCount()); ++c) {
      CGridStyle align;
      align.hAlign = GetColumnField(c) == kFieldName ? EGridHAlign::Left : EGridHAlign::Right;
      m_grid.SetRangeStyle({firstEmpty, c, rows, c}, align);
    }
  }

  if (m_warrantPage) {
    // The subscriptions of the old window are dropped; the new window's rows
    // subscribe as if typed.
    for (int r = std::max(m_windowFirstRow, 1); r <= std::min(m_windowLastRow, rows); ++r) {
      UnsubscribeRow(r, m_rowSymbols[static_cast<size_t>(r)]);
      m_rowSubscribed[static_cast<size_t>(r)] = 0;
      m_rowSymbols[static_cast<size_t>(r)].clear();
    }
  } else {
    Permute(m_rowSymbols, oldRows);
    Permute(m_rowSubscribed, oldRows);
    MoveItemCells(newRowOf);
  }
  m_sortColumn = col;

  if (m_warrantPage) {
    if (field == kFieldStrikePrice) {
      HighlightNearestStrike(col, true);
    } else {
      for (int r = 1; r <= rows; ++r) {
        CGridStyle interior;
        interior.interior = GridColorOfRef(RowInterior(r));
        m_grid.SetRangeStyle({r, 1, r, GetColumnCount()}, interior);
      }
      m_grid.ScrollToRow(1);
    }
    int first = 0, last = 0;
    if (m_grid.GetVisibleRows(first, last)) {
      const int visible = last - first + 1;
      m_windowFirstRow = std::max(first - visible, 1);
      m_windowLastRow = std::min(last + visible, rows);
      m_windowPage = visible;
      for (int r = m_windowFirstRow; r <= m_windowLastRow; ++r) OnRowCellChanged(r, 0);
    }
  }
  SetUpdatesFrozen(false);
  m_grid.Redraw();
}

void CMonitorPage::MoveItemCells(const std::vector<int>& newRowOf) {
  // Each item stays subscribed under the tags it was made with; only the
  // cells that show it move with their rows. The set nodes are reused, so
  // a full page moves without allocating.
  for (auto& entry : m_itemCells) {
    std::set<uint32_t>& cells = entry.second;
    std::set<uint32_t> moved;
    while (!cells.empty()) {
      auto node = cells.extract(cells.begin());
      const uint32_t row = node.value() / kCellRowFactor;
      if (row < newRowOf.size() && newRowOf[row] > 0)
        node.value() = static_cast<uint32_t>(newRowOf[row]) * kCellRowFactor + node.value() % kCellRowFactor;
      moved.insert(std::move(node));
    }
    cells.swap(moved);
  }
}

void CMonitorPage::CopyFrom(const CMonitorPage& source) {
  m_savedRowHeights = source.m_savedRowHeights;
  m_savedColumnWidths = source.m_savedColumnWidths;
  m_lastUpdatedRow = source.m_lastUpdatedRow;
  m_columnFields = source.m_columnFields;
  m_columnTitles = source.m_columnTitles;
  m_rowLimitValue = source.m_rowLimitValue;
  m_rowHighLimit = source.m_rowHighLimit;
  m_rowLowLimit = source.m_rowLowLimit;
  m_rowReserved = source.m_rowReserved;
  m_rowSymbols = source.m_rowSymbols;
  // The copy holds no subscriptions of its own yet.
  m_rowSubscribed.assign(source.m_rowSubscribed.size(), 0);
  m_colors = source.m_colors;
  m_fontSize = source.m_fontSize;
  m_defaultViewMode = source.m_defaultViewMode;

  CMonitorPaintLock lock(m_grid);
  const int rows = source.GetRowCount(), cols = source.GetColumnCount();
  m_grid.SetRowCount(rows);
  m_grid.SetColCount(cols);
  EnsureRowLists();
  // Titles centred in the header row, symbols in the row headers, data
  // cells as static text aligned by their field (the page's styles).
  for (int c = 1; c <= cols; ++c)
    m_grid.SetValue(0, c, c - 1 < DataColumns() ? m_columnTitles[static_cast<size_t>(c - 1)] : std::string());
  for (int r = 1; r <= rows; ++r) {
    m_grid.SetValue(r, 0, m_rowSymbols[static_cast<size_t>(r)]);
    ClearRowCells(r, cols);
  }
  ApplyPageStyles();
  ApplySavedSizes();
}

int CMonitorPage::ChangeColumns(const std::vector<uint16_t>& fields) {
  const std::vector<uint16_t> old = m_columnFields;
  size_t k = 0;
  while (k < old.size() && k < fields.size() && old[k] == fields[k]) ++k;
  EnsureRowLists();
  const int rows = GetRowCount();
  const int oldCount = GetColumnCount();
  const bool online = Online();
  if (online) {
    for (int c = static_cast<int>(k) + 1; c <= oldCount; ++c) {
      UnsubscribeColumn(rows, c);
      ClearColumnCells(rows, c);
    }
  }
  CMonitorPaintLock lock(m_grid);
  m_sortColumn = -1;
  m_grid.SetSortFlag(-1, false);
  SetColumnFields(fields);
  const int n = static_cast<int>(fields.size());
  m_grid.SetColCount(n);
  for (int i = 0; i < n; ++i) {
    // A limit or bid column starts without the rows' old values.
    ClearLimitColumn(fields[static_cast<size_t>(i)]);
    m_grid.SetValue(0, i + 1, m_columnTitles[static_cast<size_t>(i)]);
  }
  m_grid.SetScrollBarModes(m_grid.AllColumnsVisible() ? 0 : 1, -1);
  for (int c = oldCount + 1; c <= n; ++c) {
    m_grid.SetColWidth(c, kNewColumnWidth);
    if (c < kSavedColumns) m_savedColumnWidths[static_cast<size_t>(c)] = kNewColumnWidth;
  }
  ApplyPageStyles();
  if (online) SubscribeRowsFrom(rows, static_cast<int>(k));
  m_grid.Redraw();
  return static_cast<int>(k);
}

uint16_t CMonitorPage::MapCode(uint16_t code) const { return MapColumnCode(code, m_fields); }
