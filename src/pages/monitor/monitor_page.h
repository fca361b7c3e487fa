// The monitor page's data and rules, without a window: rows of symbols,
// columns of quote fields, one shared subscription per symbol and field,
// throttled cell painting, row price limits, symbol lists and warrant
// filters, and the column template.
//
// The page's view (CCorvantiViewMonitor) owns one CMonitorPage, hands it the
// grid, its subscriptions and the user (the three interfaces of
// monitor_grid.h and monitor_source.h) and forwards its notifications,
// commands and timer ticks. Everything runs on the user-interface thread:
// there are no locks.
//
// Rows and columns are the grid's (row 0 headers, column 0 the symbols); a
// column index is the 0-based position of a data column (grid column c has
// index c - 1). A cell's items are subscribed under tag 1 = the row and
// tag 2 = the column index.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "pages/monitor/monitor_grid.h"
#include "pages/monitor/monitor_source.h"
#include "pages/monitor/monitor_warrants.h"
#include "settings/grid_color_set.h"

class CMonitorDBItemTable;
struct CMonitorPageRecord;

class CMonitorPage {
 public:
  // The interface language of the settings (1 English, 2 Traditional, 3
  // Simplified).
  static int Language();

  static constexpr int kMaxRows = 9999;
  static constexpr int kMaxWarrantRows = 9998;  // a warrant list is cut to this
  static constexpr int kMaxAddRows = 500;       // the add-rows dialog's range
  static constexpr int kSavedColumns = 71;      // widths of columns 0..70
  static constexpr int kSavedRows = 10000;      // heights of rows 0..9999
  static constexpr int kDefaultColumnCount = 12;
  static constexpr int kDefaultRowHeight = 20;
  static constexpr int kHeaderRowHeight = 23;
  static constexpr int kRowHeaderWidth = 56;
  // Wide enough for a six-digit price with its arrow, and a volume or
  // turnover of ten digits with separators, in the grid's font.
  static constexpr int kMinColumnWidth = 80;
  static constexpr int kWarrantRowHeight = 21;
  // Tag-1 values of the intraday detail sheet: its subscriptions bypass
  // the sharing.
  static constexpr uint16_t kDetailTag = 9876;
  static constexpr uint16_t kQueueTag = 48879;
  // A row's limits: high 1.0e8 and low 0 mean none.
  static constexpr float kNoHighLimit = 1.0e8f;
  static constexpr float kNoLowLimit = 0.0f;
  // Live updates repaint a cell at most every 400 ms; a deferred update is
  // painted by the timer once it is more than 800 ms old; a warrant page's
  // subscription window moves at most once a second.
  static constexpr int64_t kThrottleMs = 400;
  static constexpr int64_t kDeferredAgeMs = 800;
  static constexpr int64_t kWindowMoveMs = 1000;
  // Timer ticks without updates before the last updated row loses its mark.
  static constexpr int kMarkTicks = 10;

  // Update kinds of item values.
  enum EUpdateKind { kLoad = 0, kRefresh = 1, kLive = 2 };

  // `fields` (the server-defined quote fields) may be null: those columns
  // then have no titles. `clock` null: the steady clock.
  CMonitorPage(IMonitorGrid& grid, IMonitorItemSource& source, IMonitorPageHost& host,
               const CMonitorDBItemTable* fields, const GridColorSet& colors, const IMonitorClock* clock = nullptr);
  ~CMonitorPage();
  CMonitorPage(const CMonitorPage&) = delete;
  CMonitorPage& operator=(const CMonitorPage&) = delete;

  // ---- the page and its grid ------------------------------------------------

  // Grid set-up of a page of `width` x `height` pixels (once; later calls
  // do nothing). `futures` leaves room for the futures page's strip.
  void InitGrid(int width, int height, bool futures = false);
  bool IsGridReady() const { return m_gridReady; }

  int GetRowCount() const { return m_grid.GetRowCount(); }
  int GetColumnCount() const { return m_grid.GetColCount(); }
  // The initial counts a page file or template sets before InitGrid (-1:
  // the defaults).
  void SetInitialCounts(int rows, int columns);
  int GetRowHeight() const { return m_rowHeight; }
  void SetRowHeight(int px) { m_rowHeight = px; }

  const std::vector<uint16_t>& GetColumnFields() const { return m_columnFields; }
  const std::vector<std::string>& GetColumnTitles() const { return m_columnTitles; }
  // Replaces the columns (page file); titles follow the codes.
  void SetColumnFields(std::vector<uint16_t> fields);
  // The field of grid column c (0 outside).
  uint16_t GetColumnField(int col) const;

  // Per-row state, index = row (entry 0 unused).
  const std::string& GetRowSymbol(int row) const;
  bool IsRowRequested(int row) const;
  float GetRowHighLimit(int row) const;
  float GetRowLowLimit(int row) const;
  float GetRowLimitValue(int row) const;
  // Rows' symbols of a page file, before InitGrid (entry 0 unused).
  void SetRowSymbols(std::vector<std::string> symbols);
  const std::vector<std::string>& GetRowSymbols() const { return m_rowSymbols; }
  // One row's symbol (rows outside the lists are left alone).
  void SetRowSymbol(int row, const std::string& symbol);
  // The grid gets `rows` rows (once set up) and the per-row lists `rows` + 1
  // empty entries without limits; none for -1.
  void ResetRowLists(int rows);
  // Text-colour mark of a row: 0 none, 1 rise, 2 fall. Marks belong to the
  // row number: no row operation moves them.
  int GetRowMark(int row) const;
  void SetRowMark(int row, int mark);

  GridColorSet& Colors() { return m_colors; }
  const GridColorSet& Colors() const { return m_colors; }
  int GetFontSize() const { return m_fontSize; }
  void SetFontSize(int points) { m_fontSize = points; }

  // The page's filter settings were set: it is a warrant page (read-only
  // cells, no row or column edits, subscriptions near the visible rows).
  void SetFilterSettings();
  bool IsWarrantPage() const { return m_warrantPage; }

  // Styles, colours and fonts of the grid from the page's colours.
  void ApplyPageStyles();
  void ApplyColors();
  void ResetRowColors(int row);
  // The background of a data row by the row colour rule.
  uint32_t RowInterior(int row) const;
  // Marks the cell (row, column index) as the last update and gives the
  // previous last updated row its normal look back.
  void MarkUpdatedCell(int row, int lastRow, int columnIndex);

  // Saved sizes of the default view mode (-1: not set).
  void SetDefaultViewMode(bool defaultSizes) { m_defaultViewMode = defaultSizes; }
  void RecordDefaultSizes();
  void ApplySavedSizes();
  // The view modes on the grid: the saved sizes with both scroll bars when
  // needed, or every size scaled to fill `width` x `height` pixels without
  // scroll bars (`scaleX`, `scaleY` take the factors; an empty grid or area
  // changes nothing).
  void ShowDefaultSizes();
  void FitToArea(int width, int height, float& scaleX, float& scaleY);
  std::vector<int32_t>& SavedRowHeights() { return m_savedRowHeights; }
  std::vector<int32_t>& SavedColumnWidths() { return m_savedColumnWidths; }
  // The page was resized: a warrant page takes its subscription window
  // from the rows now visible (nothing is subscribed or released here).
  void OnGridResized();

  // ---- row and column commands ----------------------------------------------

  // Enabling of the row commands (Add Row, Add Rows, Move Up/Down) and of
  // Del Row / Add Column / Del Column.
  bool CanEditRows() const;
  bool CanDeleteRow() const;
  bool CanEditColumns() const { return !m_warrantPage; }
  // Add Column: not on warrant pages, nor beyond the 70 columns a page
  // keeps sizes for.
  bool CanAddColumn() const;
  bool CanDeleteColumn() const;

  // Add Row: a row below the current one.
  void AddRow();
  // Whether `count` more rows fit under the 9999-row limit, and the
  // message when they do not ("Can't excess the %d rows limit!").
  bool CanAddRows(int count) const;
  static std::string RowLimitMessage();
  // Add Rows: `count` rows (the caller checked CanAddRows).
  void AddRows(int count);
  void AddColumn();
  void DeleteRows();
  void DeleteCurrentColumn();
  void MoveRow(bool up);
  void ScaleRowHeight(bool smaller);

  // The grid's structural edits, keeping lists and subscriptions in step.
  int InsertColumnAtCurrent();
  int RemoveCurrentColumn();
  int InsertRowAtCurrent();
  int MoveCurrentRow(bool up);
  void MoveRowBlock(int first, int last, int dest);
  // Row `row`, or -1 for the current row.
  int RemoveRow(int row);
  // A column header's field chooser picked `title`.
  void ChangeColumnField(int col, const std::string& title);

  static std::vector<uint16_t> InsertColumnField(const std::vector<uint16_t>& fields, int position, uint16_t field);
  static std::vector<uint16_t> RemoveColumnField(const std::vector<uint16_t>& fields, int position);

  // The subscription key of a symbol: upper-cased and blank-padded to 10
  // or 20 bytes.
  static std::string GetSymbolKey(const std::string& symbol);
  // Empties cells (row, 1..lastColumn) and makes them read-only.
  void ClearRowCells(int row, int lastColumn);
  // The text of the row's first column showing `field`; false when none does.
  bool GetCellByField(uint16_t field, int row, std::string& text) const;
  bool IsFieldAvailable(const std::string& symbol, uint16_t field) const;
  void SubscribeColumn(int rows, int col);
  void UnsubscribeColumn(int rows, int col);
  // Online: rows 1..rows with a symbol subscribe the page's columns from
  // `fromColumn` (0-based) on; a warrant page colours them by call or put.
  void SubscribeRowsFrom(int rows, int fromColumn);
  void ClearColumnCells(int rows, int col);

  // The row whose symbol a chart last opened, and the walk from it that a
  // linked chart's next and previous commands take.
  int GetLinkRow() const { return m_linkRow; }
  void SetLinkRow(int row) { m_linkRow = row; }
  std::string NextRowSymbol();
  std::string PreviousRowSymbol();

  // ---- live data ---------------------------------------------------------------

  // Shared subscriptions: the first cell of an item subscribes it in the
  // base view; further cells show its current value at once.
  int SubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2);
  int UnsubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2);
  bool UnsubscribeAll();
  // How many cells show the item (tests and diagnostics).
  size_t GetItemCellCount(const std::string& key, uint16_t fieldId) const;

  void OnOnline();
  void OnOffline();
  bool IsOnlineStarted() const { return m_onlineGuard; }
  // The answer to a symbol look-up (null: the directory has none). The view
  // routes the detail sheet's tags itself.
  void OnItemRecord(uint16_t tag1, uint16_t tag2, const MonitorSymbolInfo* record);
  // An item value; the view routes the detail sheet's tags itself.
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  // The throttled entry of one cell and the painting of one cell.
  void UpdateCell(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                  const std::string& value);
  void PaintCell(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                 const std::string& value);
  void FlushDeferredUpdates();
  size_t GetDeferredCount() const { return m_deferredUpdates.size(); }

  // Row limits: 0 above the high limit, 1 below the low limit, 2 neither.
  int CompareWithLimits(int row, double value) const;
  void CheckRowLimits(int row, float value);

  // A number of a data cell for a spreadsheet link.
  std::string NormalizeExportNumber(int columnIndex, const std::string& text) const;
  void SetExportOn(bool on) { m_exportOn = on; }
  bool IsExportOn() const { return m_exportOn; }

  // The grid's visible rows changed (warrant pages subscribe near them).
  void UpdateSubscriptionWindow(int firstVisible, int lastVisible);
  void GetSubscriptionWindow(int& first, int& last) const {
    first = m_windowFirstRow;
    last = m_windowLastRow;
  }
  bool IsWindowPending() const { return m_windowPending; }
  // The grid inserted a row at `row`: the rows below move their
  // subscriptions to their new numbers.
  void ResubscribeRowsFrom(int row);

  // A symbol was typed into a row header (the record's answer reads it).
  void SetTypingFlag(bool typing) { m_typing = typing; }
  // Set while the rows are sorted: updates and window moves wait.
  void SetUpdatesFrozen(bool frozen) { m_updatesFrozen = frozen; }

  // Timer 1 (every second while online): the last updated row's mark goes
  // after 11 quiet ticks, deferred updates are painted, a waiting window
  // move is made.
  void OnTimer();
  int GetLastUpdatedRow() const { return m_lastUpdatedRow; }

  // The event tracker's test of a row: kinds 0 new high, 1 new low (the
  // parameter picks the reference: 0 the day, 1 the week, 2 the month, 3 the
  // 52 weeks), 4 and 5 more than the parameter's percent below the high /
  // above the low. Other kinds are the tracker's own to decide: false.
  // `out` always gets the row's symbol, name, the server's time of day and
  // last price.
  struct RowEvent {
    std::string symbol;
    std::string name;
    std::string time;
    double lastPrice = 0;
  };
  bool TestRowEvent(int kind, double parameter, int row, double testValue, RowEvent& out) const;

  // ---- symbol lists and warrant groups ----------------------------------------

  // Fills rows from the queue and empties it. A normal page appends after
  // its last symbol; a warrant page replaces its content (`filtered`: the
  // queue is already the current filter's part of the page's full list).
  void LoadSymbolList(std::deque<std::string>& queue, bool filtered = false);
  // A cell was edited (column 0: the row's symbol; the limit columns).
  void OnRowCellChanged(int row, int col);
  // The quick bar's symbol into the current row.
  void SetCurrentRowSymbol(const std::string& symbol);

  bool IsInWarrantFilter(const std::string& symbol, int filter) const;
  // Commands 11070..11078.
  void OnWarrantFilterCommand(int command);
  int GetWarrantFilter() const { return m_warrantFilter; }
  const std::vector<std::string>& GetWarrantSymbols() const { return m_warrantSymbols; }
  // "lssymbols.hkse" of the program folder, when the page has no groups.
  void LoadWarrantGroups();
  void SetWarrantGroups(WarrantGroups groups);
  const WarrantGroups& GetWarrantGroups() const { return m_warrantGroups; }

  void SetUnderlyingPrice(const std::string& text);
  double GetUnderlyingPrice() const { return m_underlyingPrice; }
  void HighlightNearestStrike(int col, bool scroll);
  // Makes the first row showing the symbol current; its row, or 0.
  int ShowSymbolRow(const std::string& symbol);

  // The sort state the sort command keeps (grid column, -1 none; per-column
  // directions 1 ascending, 2 descending).
  int GetSortColumn() const { return m_sortColumn; }
  void SetSortColumn(int col) { m_sortColumn = col; }
  std::vector<int32_t>& ColumnSortDirections() { return m_columnSortDirections; }
  // Sorts the rows by grid column `col` (order 0 or 2 ascending, 1
  // descending) while online: rows without a symbol go to the end, and the
  // rows' limits, the item-to-cell index and waiting updates follow their
  // symbols. Updates wait until it is done.
  void SortByColumn(int col, int order);
  // The item-to-cell index after rows moved under their subscriptions:
  // entry r of `newRowOf` is where old row r went (0: it did not move).
  void MoveItemCells(const std::vector<int>& newRowOf);
  // A copy of another page: its columns, rows and symbols, sizes, limits,
  // colours and font, shown in this page's grid. Nothing is subscribed
  // here; the page starts its data when it goes online.
  void CopyFrom(const CMonitorPage& source);
  // The column chooser's new column list: the columns from the first one
  // that changed are released and subscribed afresh, the limits of limit
  // and bid columns reset, new columns get the default width. Returns the
  // first changed column index.
  int ChangeColumns(const std::vector<uint16_t>& fields);
  // The field of a catalogue position code (128 + position) on this page.
  uint16_t MapCode(uint16_t code) const;

  // ---- the page file ---------------------------------------------------------------

  // The page's part of its record (the view adds its own values).
  void StoreRecord(CMonitorPageRecord& record) const;
  // A record read for a page not yet set up: InitGrid then shows its rows
  // and ApplySavedSizes its sizes.
  void LoadRecord(const CMonitorPageRecord& record);

  // ---- columns and the template --------------------------------------------------

  // The catalogue in the interface language (rebuilt on language changes).
  void BuildColumnCatalogue();
  // The full catalogue, or the chooser's entries.
  std::vector<std::string> GetColumnCatalogue(bool offeredOnly) const;
  std::string GetColumnTitle(uint16_t fieldId) const;
  // The interface language changed: catalogue, titles, and the name and
  // spread columns subscribed again.
  void ApplyLanguage();

  // A new page's columns from "default.mtp" (or the twelve defaults).
  // `singlePane`: whether the page's tab holds only this page (else the
  // grid's own widths are kept).
  void LoadColumnTemplate(const std::filesystem::path& file, bool singlePane);
  // Save Template: the page's columns into the file.
  bool SaveColumnTemplate(const std::filesystem::path& file, std::string* error = nullptr);
  // Apply Template: the file's columns on the page. False when the file
  // holds no columns.
  bool ApplyColumnTemplate(const std::filesystem::path& file);

 private:
  struct DeferredUpdate {
    int64_t tick = 0;
    std::string symbol;
    uint16_t fieldId = 0;
    int kind = kLive;
    std::string value;
  };

  static uint32_t CellKey(int row, int columnIndex) {
    return (static_cast<uint32_t>(row) << 16) | (static_cast<uint32_t>(columnIndex) & 0xFFFF);
  }
  static std::string FieldKey(const std::string& key, uint16_t fieldId);
  // 210 and 211 exchanged for the interface language.
  static uint16_t LanguageField(uint16_t fieldId);

  int DataColumns() const { return static_cast<int>(m_columnFields.size()); }
  bool Online() const { return m_source.IsOnline(); }
  void ResizeRowLists(int rows);
  // The per-row lists reach at least the grid's rows.
  void EnsureRowLists();
  void ResetRowLimits(int row);
  void ResetRowState(int row);
  void InsertRowState(int at);
  void EraseRowState(int row);
  uint32_t RowTextColor(int row) const;
  void StyleNewRow(int row);
  int InsertRowAt(int at);
  // A row below the current one with its height and alignment; false when
  // there is no current data row or no room.
  bool InsertRowBelowCurrent();
  // A limit or bid column leaves: its rows' values return to none.
  void ClearLimitColumn(uint16_t field);
  void AlignDataCells(int row);
  void SetHorizontalScrollMode();
  void UnsubscribeRow(int row, const std::string& symbol);
  void SubscribeRow(int row, const std::string& symbol, bool testAvailable);
  // Removes one cell from an item (field id as stored); the last cell
  // releases the base subscription under the tags it was made with.
  int ReleaseCell(const std::string& key, uint16_t fieldId, uint32_t cellTag);
  void ShowLimitState(int row, float value, uint32_t color);
  void RestoreSymbolCell(int row);
  void FollowUpdate(int row, int columnIndex, uint16_t fieldId, int kind, const std::string& value);
  void ExportUpdate(int row, int columnIndex, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value);
  void ColourWarrantRow(int row, const std::string& symbol);
  std::string WalkRowSymbols(int step);

  IMonitorGrid& m_grid;
  IMonitorItemSource& m_source;
  IMonitorPageHost& m_host;
  const CMonitorDBItemTable* m_fields;
  CSteadyMonitorClock m_steadyClock;
  const IMonitorClock& m_clock;

  std::vector<uint16_t> m_columnFields;
  std::vector<std::string> m_columnTitles;
  int m_columnCount = -1;
  int m_rowCount = -1;
  int m_rowHeight = kDefaultRowHeight;
  // Carried through the page file for other readers.
  int32_t m_layoutReserved = -1;
  int32_t m_viewColor = 0x00FFFFFF;
  int32_t m_pageFlag = 0;
  std::vector<std::string> m_rowSymbols;
  std::vector<uint8_t> m_rowSubscribed;
  std::vector<float> m_rowLimitValue;
  std::vector<float> m_rowHighLimit;
  std::vector<float> m_rowLowLimit;
  std::vector<int32_t> m_rowReserved;
  std::vector<int32_t> m_rowMarks;
  std::vector<int32_t> m_savedRowHeights;
  std::vector<int32_t> m_savedColumnWidths;
  std::vector<int32_t> m_columnSortDirections;
  GridColorSet m_colors;
  int m_fontSize = 10;
  bool m_gridReady = false;
  bool m_updatesFrozen = false;
  bool m_warrantPage = false;
  bool m_defaultViewMode = true;
  bool m_futures = false;
  uint32_t m_updateTextColor = 0;

  // Field key -> cell tags (row * 10000 + column index) showing the item,
  // and the one tag it is really subscribed under.
  std::map<std::string, std::set<uint32_t>> m_itemCells;
  std::map<std::string, uint32_t> m_itemTags;
  std::unordered_map<uint32_t, int64_t> m_cellPaintTicks;
  std::unordered_map<uint32_t, DeferredUpdate> m_deferredUpdates;

  int m_windowFirstRow = 0;
  int m_windowLastRow = 0;
  int m_windowPage = 0;
  int64_t m_windowTick = 0;
  bool m_windowPending = false;

  int m_lastUpdatedRow = 0;
  int m_timerTicks = 0;
  bool m_onlineGuard = false;
  bool m_typing = false;
  bool m_rowInserted = false;
  bool m_exportOn = false;
  int m_ddeTradeCount = 0;
  int m_ddeVolumeCount = 0;

  int m_warrantFilter = kDefaultWarrantFilter;
  int m_lastWarrantFilter = kDefaultWarrantFilter;
  int m_sortColumn = -1;
  WarrantGroups m_warrantGroups;
  CWarrantIndex m_warrantIndex;
  std::vector<std::string> m_warrantSymbols;
  double m_underlyingPrice = 0;
  int m_linkRow = 0;

  std::vector<std::string> m_catalogue;
};
