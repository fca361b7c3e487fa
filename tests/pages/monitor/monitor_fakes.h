// The monitor page's surroundings for tests: a grid over the shared grid's
// cells that records what the widget would be told, an item source with a
// symbol directory of its own, a host that records what would reach the
// user, and a clock the test moves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "pages/monitor/monitor_page.h"
#include "shell/grid/grid_core.h"

// Cell contents, sizes and styles go to a real CGridCore, so a test sees what the page's calls add
// up to. Calls that would only affect the widget are counted, stored or dropped.
class CRecordingGrid : public IMonitorGrid {
 public:
  CGridCore cells;
  // A negative row means that no cell is current; GetCurrentCell tests the row alone.
  int currentRow = -1, currentCol = -1;
  // The visible range is set by the test and does not follow scrolling, since ScrollToRow does
  // nothing here.
  int firstVisible = 1, lastVisible = 10;
  // Goes up with each lock and down with each unlock, so it is back at 0 once the page has paired
  // its calls.
  int lockDepth = 0;
  int redraws = 0;
  int cancelledEdits = 0;
  std::vector<int> arrowResets;
  // Holds the last value per row number. Inserting, moving or removing rows does not shift these
  // entries.
  std::map<int, double> nameArrows;

  int GetRowCount() const override { return cells.RowCount(); }
  int GetColCount() const override { return cells.ColCount(); }
  void SetRowCount(int rows) override { cells.SetRowCount(rows); }
  void SetColCount(int cols) override { cells.SetColCount(cols); }
  void InsertRows(int at, int count) override { cells.InsertRows(at, count); }
  void RemoveRows(int first, int last) override { cells.RemoveRows(first, last); }
  void MoveRows(int first, int last, int dest) override { cells.MoveRows(first, last, dest); }
  void InsertCols(int at, int count) override { cells.InsertCols(at, count); }
  void RemoveCols(int first, int last) override { cells.RemoveCols(first, last); }
  std::vector<int> SortRows(const std::vector<CGridSortKey>& keys, const GridSortKeyFn& keyFn) override {
    return cells.SortRows(keys, keyFn);
  }
  int sortFlagColumn = -1;
  bool sortFlagDescending = false;
  // Only remembers the flag; the rows are put in order by SortRows.
  void SetSortFlag(int col, bool descending) override {
    sortFlagColumn = col;
    sortFlagDescending = descending;
  }
  std::string GetValue(int row, int col) const override { return cells.Value(row, col); }
  void SetValue(int row, int col, const std::string& text) override { cells.SetValue(row, col, text); }
  void SetCellStyle(int row, int col, const CGridStyle& style) override { cells.SetCellStyle(row, col, style); }
  void SetRangeStyle(const CGridRange& range, const CGridStyle& style) override { cells.SetRangeStyle(range, style); }
  void SetStandardStyle(const CGridStyle& style) override { cells.SetStandardStyle(style); }
  void SetColumnHeaderStyle(const CGridStyle& style) override { cells.SetColumnHeaderStyle(style); }
  void SetRowHeaderStyle(const CGridStyle& style) override { cells.SetRowHeaderStyle(style); }
  void SetGridLineColor(CGridColor) override {}
  void ResetRowArrows(int row) override { arrowResets.push_back(row); }
  void SetNameArrowValue(int row, double value) override { nameArrows[row] = value; }
  int GetRowHeight(int row) const override { return cells.RowHeight(row); }
  void SetRowHeight(int row, int px) override { cells.SetRowHeight(row, px); }
  int GetColWidth(int col) const override { return cells.ColWidth(col); }
  void SetColWidth(int col, int px) override { cells.SetColWidth(col, px); }
  // With no current cell, row and col are left untouched, so a caller has to look at the result
  // first.
  bool GetCurrentCell(int& row, int& col) const override {
    if (currentRow < 0) return false;
    row = currentRow;
    col = currentCol;
    return true;
  }
  void SetCurrentCell(int row, int col) override {
    currentRow = row;
    currentCol = col;
  }
  // The last row is cut to the rows that exist: with 2 rows the range is 1 to 2, and with none it
  // is 1 to 0 and the result is false. Both outputs are written in either case.
  bool GetVisibleRows(int& first, int& last) const override {
    first = firstVisible;
    last = std::min(lastVisible, cells.RowCount());
    return first <= last;
  }
  void ScrollToRow(int) override {}
  bool AllColumnsVisible() const override { return true; }
  void SetScrollBarModes(int, int) override {}
  void CancelSymbolEdit(int) override { ++cancelledEdits; }
  void LockPainting(bool lock) override { lockDepth += lock ? 1 : -1; }
  void Redraw() override { ++redraws; }

  CGridLook Look(int row, int col) const { return cells.Look(row, col); }
};

// One base subscription: key, field, tag 1, tag 2.
using BaseSub = std::tuple<std::string, uint16_t, uint16_t, uint16_t>;

// Plays the base view. live shows which subscriptions stand now, while subscribed and unsubscribed
// keep the calls in order, so a test can check both the outcome and the way to it.
class CFakeItemSource : public IMonitorItemSource {
 public:
  // When false, SubscribeItem returns 0 and records nothing. The other calls do not look at it.
  bool online = true;
  std::set<BaseSub> live;                                             // what the base view holds now
  std::vector<BaseSub> subscribed;                                    // every base subscribe, in order
  std::vector<BaseSub> unsubscribed;                                  // every base unsubscribe, in order
  std::vector<std::tuple<std::string, uint16_t, uint16_t>> requests;  // symbol look-ups
  std::map<std::string, MonitorSymbolInfo> directory;                 // by padded key
  std::map<std::pair<std::string, uint16_t>, std::string> values;     // current values
  int unsubscribeAllCalls = 0;

  // A complete stock record carrying the fields below 256 that `fields` lists.
  void AddSymbol(const std::string& code, const std::vector<uint16_t>& fields, char warrant = 0) {
    MonitorSymbolInfo info;
    info.code = code;
    info.complete = true;
    info.warrantLetter = warrant;
    // One character holds one id, so just the low 8 bits survive: 264 would turn into 8. Where
    // char is signed, 133 is stored as -123 and has to be read back as unsigned.
    for (uint16_t f : fields) info.fieldIds += static_cast<char>(f);
    directory[CMonitorPage::GetSymbolKey(code)] = info;
  }

  bool IsOnline() const override { return online; }
  // A repeated subscription with equal tags adds a second entry to subscribed but none to live,
  // which is a set.
  int SubscribeItem(const std::string& key, uint16_t field, uint16_t t1, uint16_t t2) override {
    if (!online) return 0;
    subscribed.emplace_back(key, field, t1, t2);
    live.emplace(key, field, t1, t2);
    // The item table hands a watcher the current value while attaching it.
    const auto value = values.find({key, field});
    // The callback runs before this call returns, so the page receives the value while its own
    // subscribing is still under way. It must cope with an update for an item whose result it does
    // not know yet.
    if (onAttach && value != values.end()) onAttach(t1, t2, key, field, value->second);
    return 1;
  }
  // Takes tag 1, tag 2, key, field and value. Left empty, no value is pushed while attaching, and
  // the page has to ask through GetFieldText.
  std::function<void(uint16_t, uint16_t, const std::string&, uint16_t, const std::string&)> onAttach;
  // The call is recorded even if nothing matches. The result is 1 only when key, field and both
  // tags equal those of a live entry, so releasing an item under another cell's tags gives 0.
  int UnsubscribeItem(const std::string& key, uint16_t field, uint16_t t1, uint16_t t2) override {
    unsubscribed.emplace_back(key, field, t1, t2);
    return live.erase({key, field, t1, t2}) ? 1 : 0;
  }
  // Empties live without adding to unsubscribed; tests count these calls through
  // unsubscribeAllCalls.
  bool UnsubscribeAll() override {
    ++unsubscribeAllCalls;
    live.clear();
    return true;
  }
  // Accepts the look-up and sends no answer. The test delivers it later with CTestPage::Answer,
  // which leaves room for steps between question and answer.
  int RequestSymbol(const std::string& symbol, uint16_t t1, uint16_t t2) override {
    requests.emplace_back(symbol, t1, t2);
    return 1;
  }
  std::optional<MonitorSymbolInfo> FindSymbol(const std::string& key) const override {
    const auto it = directory.find(key);
    if (it == directory.end()) return std::nullopt;
    return it->second;
  }
  // An incomplete record gives false here although FindSymbol still returns it.
  bool HasCompleteSymbol(const std::string& key) const override {
    const auto it = directory.find(key);
    return it != directory.end() && it->second.complete;
  }
  std::string GetFieldText(const std::string& key, uint16_t field, bool) const override {
    const auto it = values.find({key, field});
    return it == values.end() ? std::string() : it->second;
  }

  // Live subscriptions of one row, as (field, tag 2) pairs.
  std::set<std::pair<uint16_t, uint16_t>> RowSubscriptions(const std::string& symbol, uint16_t row) const {
    // Tag 1 is the grid row, counted from 1, and tag 2 the column index, counted from 0: field 133
    // in grid column 1 shows as (133, 0). A row whose cells share an item subscribed by another
    // row does not show that item here.
    std::set<std::pair<uint16_t, uint16_t>> out;
    const std::string key = CMonitorPage::GetSymbolKey(symbol);
    for (const auto& [k, f, t1, t2] : live) {
      if (k == key && t1 == row) out.emplace(f, t2);
    }
    return out;
  }
};

// Stores what would reach the user, in order, and answers the page's questions from fields the
// test sets beforehand.
class CRecordingHost : public IMonitorPageHost {
 public:
  std::vector<std::string> errors;
  std::vector<std::string> notices;
  std::vector<bool> sounds;
  std::vector<std::string> symbolTexts;
  std::vector<std::tuple<int, uint16_t, double>> tracked;
  std::vector<std::tuple<int, uint16_t, std::string>> exported;
  // The answer OfferConnect gives; by default the user declines.
  bool connectAnswer = false;
  int connectQuestions = 0;
  bool tracker = false;

  void ShowError(const std::string& text) override { errors.push_back(text); }
  bool OfferConnect(const std::string&) override {
    ++connectQuestions;
    return connectAnswer;
  }
  void PostNotice(const std::string& text) override { notices.push_back(text); }
  // true stands for the update sound and false for the limit alert.
  void PlayAlertSound(bool updateSound) override { sounds.push_back(updateSound); }
  void SetSymbolText(const std::string& symbol) override { symbolTexts.push_back(symbol); }
  bool HasEventTracker() const override { return tracker; }
  void TrackRowValue(int row, uint16_t field, double value) override { tracked.emplace_back(row, field, value); }
  void ExportItem(int row, uint16_t field, const std::string& value, const std::string&) override {
    exported.emplace_back(row, field, value);
  }
  // Uses a fixed order without padding, so results do not depend on the desktop's settings: day 5,
  // month 3, year 2025 gives 2025-3-5.
  std::string FormatShortDate(int day, int month, int year) override {
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day);
  }
};

class CFakeClock : public IMonitorClock {
 public:
  // Time stands still until a test adds to it. Live updates of one cell need a step between them
  // if the later one is to be painted at once.
  int64_t now = 100000;
  int64_t NowMs() const override { return now; }
};

// Colours that differ from each other (the defaults share many), no X rows.
inline GridColorSet TestColors() {
  // Each entry is a multiple of one base colour: entry 0 is 0x00010203 and entry 9 is 0x000A141E.
  // The loop stops before kXRowEntry, which keeps its default.
  GridColorSet colors;
  for (int i = 0; i < GridColorSet::kXRowEntry; ++i)
    colors.values[static_cast<size_t>(i)] = 0x00010203u * static_cast<uint32_t>(i + 1);
  return colors;
}

// A page of the given columns and rows in a 1000-pixel pane, its
// surroundings, and the steps a user or the server takes.
struct CTestPage {
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CFakeClock clock;
  // Declared last so that it is destroyed first, while the grid, source, host and clock it was
  // given still exist.
  std::unique_ptr<CMonitorPage> page;

  CTestPage(const std::vector<uint16_t>& fields, int rows, const CMonitorDBItemTable* table = nullptr,
            bool warrant = false) {
    // Counts, fields and the filter setting go in before InitGrid, which builds the grid from
    // them. The pane height fits the header and the given rows exactly.
    page = std::make_unique<CMonitorPage>(grid, source, host, table, TestColors(), &clock);
    page->SetInitialCounts(rows, static_cast<int>(fields.size()));
    page->SetColumnFields(fields);
    if (warrant) page->SetFilterSettings();
    page->InitGrid(1000, CMonitorPage::kHeaderRowHeight + CMonitorPage::kDefaultRowHeight * rows);
  }

  // The server's answer to the last look-up of the row.
  void Answer(int row) {
    // Searches from the newest request back, so a symbol typed later in the same row wins over an
    // earlier one. With no request for the row nothing is delivered; with no record the page gets
    // a null pointer.
    for (auto it = source.requests.rbegin(); it != source.requests.rend(); ++it) {
      if (std::get<1>(*it) != row) continue;
      const auto record = source.FindSymbol(CMonitorPage::GetSymbolKey(std::get<0>(*it)));
      // The pointer refers to a local copy and is valid only during this call.
      page->OnItemRecord(static_cast<uint16_t>(row), 0, record ? &*record : nullptr);
      return;
    }
  }
  // A symbol typed into a row header and its record's answer.
  void Enter(int row, const std::string& symbol) {
    // The text has to be in the cell before the page is told of the change, because the page reads
    // it from there. If the page sends no new look-up, as when the same symbol is typed again,
    // Answer repeats the row's previous one.
    grid.SetValue(row, 0, symbol);
    page->OnRowCellChanged(row, 0);
    Answer(row);
  }
  // An item value as the base view's watcher delivers it.
  void Update(const std::string& symbol, uint16_t field, const std::string& value, int kind = CMonitorPage::kLive) {
    // The tags are 0 because the page finds the cells by key and field, so one update reaches each
    // cell showing the item. The default kind may be deferred; pass kLoad or kRefresh to have it
    // painted at once.
    page->OnItemUpdate(0, 0, CMonitorPage::GetSymbolKey(symbol), field, kind, value);
  }
  std::string Cell(int row, int col) const { return grid.GetValue(row, col); }
};
