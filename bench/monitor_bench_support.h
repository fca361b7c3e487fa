// A monitor page without a window for the benchmarks: a grid that keeps
// nothing, a source that subscribes everything, a host nobody sees.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "pages/monitor/monitor_page.h"

namespace cv_bench {

// These stand in for what a monitor page talks to, so a benchmark times the page and not drawing,
// networking or dialogs. The grid tracks its counts and the row header texts, the source accepts
// each request and answers look-ups from a map that the benchmark fills, and the host swallows
// messages and declines offers. AddSymbolRow ties them together: it files a symbol in the source,
// writes its code into grid column 0 and only then hands the record to the page.
class NullMonitorGrid : public IMonitorGrid {
 public:
  int rows = 0, cols = 0;
  int firstVisible = 1, lastVisible = 30;

  int GetRowCount() const override { return rows; }
  int GetColCount() const override { return cols; }
  void SetRowCount(int n) override { rows = n; }
  void SetColCount(int n) override { cols = n; }
  void InsertRows(int, int count) override { rows += count; }
  // Both ends are inclusive: removing rows 3 to 5 takes 5 - 3 + 1 = 3 off the count.
  void RemoveRows(int first, int last) override { rows -= last - first + 1; }
  void MoveRows(int, int, int) override {}
  void InsertCols(int, int count) override { cols += count; }
  void RemoveCols(int first, int last) override { cols -= last - first + 1; }
  // Nothing is kept, so nothing moves.
  std::vector<int> SortRows(const std::vector<CGridSortKey>&, const GridSortKeyFn&) override { return {}; }
  void SetSortFlag(int, bool) override {}
  // Only the row headers (the symbols) are kept: the page reads them back.
  std::string GetValue(int row, int col) const override {
    // The sign is tested before the cast, because -1 as a size_t would be a huge index. Other
    // columns and rows never written read as empty text.
    return col == 0 && row >= 0 && static_cast<size_t>(row) < symbols.size() ? symbols[static_cast<size_t>(row)]
                                                                             : std::string();
  }
  void SetValue(int row, int col, const std::string& text) override {
    if (col != 0 || row < 0) return;
    // The list grows on demand and is indexed by row number, whatever `rows` says: a first write
    // to row 5 makes six entries, with 0 to 4 empty.
    if (static_cast<size_t>(row) >= symbols.size()) symbols.resize(static_cast<size_t>(row) + 1);
    symbols[static_cast<size_t>(row)] = text;
  }
  std::vector<std::string> symbols;
  void SetCellStyle(int, int, const CGridStyle&) override {}
  void SetRangeStyle(const CGridRange&, const CGridStyle&) override {}
  void SetStandardStyle(const CGridStyle&) override {}
  void SetColumnHeaderStyle(const CGridStyle&) override {}
  void SetRowHeaderStyle(const CGridStyle&) override {}
  void SetGridLineColor(CGridColor) override {}
  void ResetRowArrows(int) override {}
  void SetNameArrowValue(int, double) override {}
  int GetRowHeight(int) const override { return 20; }
  void SetRowHeight(int, int) override {}
  int GetColWidth(int) const override { return 60; }
  void SetColWidth(int, int) override {}
  bool GetCurrentCell(int&, int&) const override { return false; }
  void SetCurrentCell(int, int) override {}
  bool GetVisibleRows(int& first, int& last) const override {
    first = firstVisible;
    // The last row is held to the row count: 500 rows give 1 to 30, 10 rows give 1 to 10, and an
    // empty grid gives 1 to 0, which returns false.
    last = lastVisible < rows ? lastVisible : rows;
    return first <= last;
  }
  void ScrollToRow(int) override {}
  bool AllColumnsVisible() const override { return true; }
  void SetScrollBarModes(int, int) override {}
  void CancelSymbolEdit(int) override {}
  void LockPainting(bool) override {}
  void Redraw() override {}
};

class AcceptingSource : public IMonitorItemSource {
 public:
  std::map<std::string, MonitorSymbolInfo> directory;
  size_t subscriptions = 0;

  bool IsOnline() const override { return true; }
  int SubscribeItem(const std::string&, uint16_t, uint16_t, uint16_t) override {
    // This counts calls, not distinct items, and unsubscribing does not lower it.
    ++subscriptions;
    return 1;
  }
  int UnsubscribeItem(const std::string&, uint16_t, uint16_t, uint16_t) override { return 1; }
  bool UnsubscribeAll() override { return true; }
  int RequestSymbol(const std::string&, uint16_t, uint16_t) override { return 1; }
  std::optional<MonitorSymbolInfo> FindSymbol(const std::string& key) const override {
    const auto it = directory.find(key);
    if (it == directory.end()) return std::nullopt;
    return it->second;
  }
  // Being in the map is the whole test; the record's own `complete` flag is not looked at.
  bool HasCompleteSymbol(const std::string& key) const override { return directory.count(key) != 0; }
  std::string GetFieldText(const std::string&, uint16_t, bool) const override { return {}; }
};

class SilentHost : public IMonitorPageHost {
 public:
  void ShowError(const std::string&) override {}
  bool OfferConnect(const std::string&) override { return false; }
  void PostNotice(const std::string&) override {}
  void PlayAlertSound(bool) override {}
  void SetSymbolText(const std::string&) override {}
};

// Row `row` of the page gets the symbol "%05d" of its number, known to the
// source with every field of `fields`, and subscribes it. Returns its key.
inline std::string AddSymbolRow(CMonitorPage& page, IMonitorGrid& grid, AcceptingSource& source, int row,
                                const std::vector<uint16_t>& fields) {
  char code[16];
  std::snprintf(code, sizeof code, "%05d", row);
  MonitorSymbolInfo info;
  info.code = code;
  info.complete = true;
  // Each id is packed into one char, so ids must stay below 256 to keep their value.
  for (uint16_t f : fields) info.fieldIds += static_cast<char>(f);
  const std::string key = CMonitorPage::GetSymbolKey(code);
  // The record is filed before the page hears of it, so a look-up made while the page handles it
  // already succeeds.
  source.directory[key] = info;
  grid.SetValue(row, 0, code);
  // The row is cut to 16 bits here, so rows must not pass 65535. `info` is a local, so its address
  // is good only until this function returns.
  page.OnItemRecord(static_cast<uint16_t>(row), 0, &info);
  return key;
}

}  // namespace cv_bench
