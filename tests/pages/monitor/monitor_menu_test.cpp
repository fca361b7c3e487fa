/*
 * Checks three sides of the monitor page: its context menu, its sorting and its copying. The menu
 * tests fill a context or a command state by hand, pass it to BuildMonitorMenu or
 * IsMonitorCommandEnabled and compare the commands, texts and flags that come back. The sort and
 * copy tests drive a page through CTestPage, whose source, grid and page work on the same rows:
 * symbols are entered, values arrive through Update, and results are read both from the grid cells
 * and from the page, because the two must still agree after rows have moved.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "monitor_fakes.h"
#include "pages/monitor/monitor_menu.h"

namespace CV_TEST_NS {

bool Has(const std::vector<int>& commands, int command) {
  return std::find(commands.begin(), commands.end(), command) != commands.end();
}

// The menu by page kind, clicked row and rights.
TEST(MonitorMenu, ContentFollowsPageKindClickedRowAndRights) {
  struct Case {
    const char* name;
    bool warrant;
    int row;
    bool connected;
    const char* flags;
    std::vector<int> present;
    std::vector<int> absent;
    size_t count;  // 0: not checked
  };
  // The flags text is read by position, and the second and eighth characters are the ones that
  // matter to the DDE and float window items. "01000001" brings both and "10111110" neither.
  // Offline even eight ones bring neither, and "0" is too short to hold these rights, which counts
  // as not granted.
  const Case cases[] = {
      {"warrant data row", true, 3, true, "11111111", {kMonCmdChangeColumns}, {kMonCmdViewChart}, 1},
      {"warrant header row", true, 0, true, "11111111", {11070, 11074, 11078}, {kMonCmdChangeColumns}, 9},
      {"all rights", false, 2, true, "01000001", {kMonCmdGetDdeLink, kMonCmdCopyToFloatWindow, 33493, 33153}, {}, 0},
      {"no rights",
       false,
       2,
       true,
       "10111110",
       {kMonCmdViewChart, 33492},
       {kMonCmdGetDdeLink, kMonCmdCopyToFloatWindow},
       0},
      {"rights offline",
       false,
       2,
       false,
       "11111111",
       {kMonCmdCopyToNewTab},
       {kMonCmdGetDdeLink, kMonCmdCopyToFloatWindow},
       0},
      {"short flags", false, 1, true, "0", {kMonCmdEventTracker}, {kMonCmdGetDdeLink, kMonCmdCopyToFloatWindow}, 0},
      {"header row of a page", false, 0, true, "", {kMonCmdSortAscending, kMonCmdSortDescending}, {}, 0},
  };
  for (const Case& c : cases) {
    CMonitorMenuContext context;
    context.warrantPage = c.warrant;
    context.clickedRow = c.row;
    context.connected = c.connected;
    context.accessFlags = c.flags;
    const std::vector<CMonitorMenuEntry> menu = BuildMonitorMenu(context);
    const std::vector<int> commands = MonitorMenuCommands(menu);
    for (int command : c.present) EXPECT_TRUE(Has(commands, command)) << c.name << ": " << command;
    for (int command : c.absent) EXPECT_FALSE(Has(commands, command)) << c.name << ": " << command;
    // Since 0 switches this check off, a case cannot ask for an empty menu through its count.
    if (c.count) {
      EXPECT_EQ(commands.size(), c.count) << c.name;
    }
    // Only the other pages are held to these shape rules. The menu must be known to have entries
    // first, because front() and back() are undefined on an empty vector.
    if (!c.warrant) {
      // No separator twice in a row, none first, and the split pop-up last.
      ASSERT_FALSE(menu.empty());
      EXPECT_NE(menu.front().kind, CMonitorMenuEntry::kSeparator) << c.name;
      EXPECT_EQ(menu.back().kind, CMonitorMenuEntry::kSplitPopup) << c.name;
      for (size_t i = 1; i < menu.size(); ++i)
        EXPECT_FALSE(menu[i].kind == CMonitorMenuEntry::kSeparator && menu[i - 1].kind == CMonitorMenuEntry::kSeparator)
            << c.name << " at " << i;
    }
  }
}

TEST(MonitorMenu, DdeItemLeavesWithTheSeparatorAboveIt) {
  CMonitorMenuContext with;
  with.connected = true;
  with.accessFlags = "11111111";
  // Copied after the shared settings are made, so the two contexts differ in the second flag
  // character and nothing else.
  CMonitorMenuContext without = with;
  without.accessFlags = "10111111";
  const auto a = BuildMonitorMenu(with), b = BuildMonitorMenu(without);
  // The DDE item and its separator: two entries fewer, the rest alike.
  EXPECT_EQ(a.size(), b.size() + 2);
  const auto separators = [](const std::vector<CMonitorMenuEntry>& m) {
    return std::count_if(m.begin(), m.end(), [](const auto& e) { return e.kind == CMonitorMenuEntry::kSeparator; });
  };
  // Read with the size check above: two entries fewer, exactly one of them a separator, so just
  // one real item has gone.
  EXPECT_EQ(separators(a), separators(b) + 1);
}

TEST(MonitorMenu, TraditionalMenuPutsIntradayDataFirstAndTextsAreTheLanguages) {
  CMonitorMenuContext context;
  context.connected = true;
  // The lambda writes the language into the captured context, so each call replaces the language
  // of the call before. It keeps three commands in menu order, which leaves the check independent
  // of the other items.
  const auto order = [&](int language) {
    context.language = language;
    std::vector<int> out;
    for (int command : MonitorMenuCommands(BuildMonitorMenu(context)))
      if (command == kMonCmdViewChart || command == kMonCmdEventTracker || command == kMonCmdIntradayData)
        out.push_back(command);
    return out;
  };
  EXPECT_EQ(order(1), (std::vector<int>{kMonCmdViewChart, kMonCmdEventTracker, kMonCmdIntradayData}));
  EXPECT_EQ(order(3), (std::vector<int>{kMonCmdViewChart, kMonCmdEventTracker, kMonCmdIntradayData}));
  EXPECT_EQ(order(2), (std::vector<int>{kMonCmdIntradayData, kMonCmdViewChart, kMonCmdEventTracker}));
  EXPECT_EQ(MonitorMenuText(kMonCmdGetDdeLink, 1), "Get &DDE");
  // Big5 and GB bytes of the Sort commands.
  EXPECT_EQ(MonitorMenuText(kMonCmdSortAscending, 2), "\xA4\xC9\xA7\xC7");
  EXPECT_EQ(MonitorMenuText(kMonCmdSortAscending, 3), "\xC9\xFD\xD0\xF2");
}

TEST(MonitorMenu, EnablingRules) {
  // The state that the cases start from: online, with the cell at row 2, column 3 current in a
  // grid counted as 5 by 4, and the second access flag set. Anything not set here, such as
  // linkedView, stays at its default, and the "without" cases for the related chart and the
  // template file rely on that.
  CMonitorCommandState base;
  base.connected = true;
  base.accessFlags = "01000000";
  base.hasCurrentCell = true;
  base.currentRow = 2;
  base.currentCol = 3;
  base.rowCount = 5;
  base.colCount = 4;
  base.currentSymbolEmpty = false;
  struct Case {
    const char* name;
    std::function<void(CMonitorCommandState&)> change;
    int command;
    bool enabled;
  };
  // Each case changes at most one thing, so a failure points at one condition. Offline, the DDE
  // command still counts as enabled here although BuildMonitorMenu leaves its item out: the two
  // functions answer different questions, and a change to one does not carry over to the other.
  const Case cases[] = {
      {"add row", [](auto&) {}, kMonCmdAddRow, true},
      {"add row offline", [](auto& s) { s.connected = false; }, kMonCmdAddRow, false},
      {"add row header", [](auto& s) { s.currentRow = 0; }, kMonCmdAddRow, false},
      {"add row warrant", [](auto& s) { s.warrantPage = true; }, kMonCmdAddRow, false},
      {"move up futures", [](auto& s) { s.futuresPage = true; }, kMonCmdMoveUp, false},
      {"del row one row", [](auto& s) { s.rowCount = 1; }, kMonCmdDeleteRow, false},
      {"del row offline", [](auto& s) { s.connected = false; }, kMonCmdDeleteRow, true},
      {"del column in row headers", [](auto& s) { s.currentCol = 0; }, kMonCmdDeleteColumn, false},
      {"add column warrant", [](auto& s) { s.warrantPage = true; }, kMonCmdAddColumn, false},
      {"change columns warrant", [](auto& s) { s.warrantPage = true; }, kMonCmdChangeColumns, true},
      {"view chart empty row", [](auto& s) { s.currentSymbolEmpty = true; }, kMonCmdViewChart, false},
      {"view chart offline", [](auto& s) { s.connected = false; }, kMonCmdViewChart, true},
      {"intraday offline", [](auto& s) { s.connected = false; }, kMonCmdIntradayData, false},
      {"dde without right", [](auto& s) { s.accessFlags = "10"; }, kMonCmdGetDdeLink, false},
      {"dde offline", [](auto& s) { s.connected = false; }, kMonCmdGetDdeLink, true},
      {"export offline", [](auto& s) { s.connected = false; }, kMonCmdExportData, false},
      {"goto chart without one", [](auto&) {}, kMonCmdGotoRelatedChart, false},
      {"goto chart", [](auto& s) { s.linkedView = true; }, kMonCmdGotoRelatedChart, true},
      {"apply template without file", [](auto&) {}, kMonCmdApplyTemplate, false},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no change leaks into the next one.
    CMonitorCommandState s = base;
    c.change(s);
    EXPECT_EQ(IsMonitorCommandEnabled(c.command, s), c.enabled) << c.name;
  }
  // Without a current cell the row commands keep their state.
  CMonitorCommandState none = base;
  none.hasCurrentCell = false;
  bool keep = false;
  IsMonitorCommandEnabled(kMonCmdMoveDown, none, &keep);
  EXPECT_TRUE(keep);
  // The variable still holds true from the call before, so the next check passes only if this call
  // writes false itself.
  IsMonitorCommandEnabled(kMonCmdDeleteRow, none, &keep);
  EXPECT_FALSE(keep);
}

// ---- sorting ----

struct SortPage : CTestPage {
  // Symbol, last trade (133), change (140).
  SortPage() : CTestPage({133, 140}, 8) {
    // Blank rows lie between the symbols on purpose: A, B, C and D land in rows 1, 3, 5 and 6, and
    // rows 2, 4, 7 and 8 stay empty.
    const std::vector<std::pair<std::string, std::string>> rows = {{"A", "10.5"}, {"", ""},    {"B", "2"},
                                                                   {"", ""},      {"C", "33"}, {"D", "2.5"}};
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].first.empty()) continue;
      source.AddSymbol(rows[i].first, {133, 140});
      // Row 0 holds the headers, so list index i goes to row i + 1.
      Enter(static_cast<int>(i) + 1, rows[i].first);
      Update(rows[i].first, 133, rows[i].second, CMonitorPage::kLoad);
    }
  }
  // Blank rows are returned too, so every expected list in the sort tests has eight entries.
  std::vector<std::string> Symbols() const {
    std::vector<std::string> out;
    for (int r = 1; r <= grid.GetRowCount(); ++r) out.push_back(Cell(r, 0));
    return out;
  }
};

TEST(MonitorSort, EmptyRowsGoToTheEndInBothDirections) {
  SortPage t;
  t.page->SortByColumn(1, 0);
  // Values compare as numbers: 2, 2.5, 10.5, 33. Compared as text, "10.5" would come before "2"
  // and A would lead.
  EXPECT_EQ(t.Symbols(), (std::vector<std::string>{"B", "D", "A", "C", "", "", "", ""}));
  EXPECT_EQ(t.grid.sortFlagColumn, 1);
  EXPECT_FALSE(t.grid.sortFlagDescending);
  // The stored direction is the argument plus one: ascending 0 is kept as 1 and descending 1 as 2.
  EXPECT_EQ(t.page->ColumnSortDirections()[1], 1);
  t.page->SortByColumn(1, 1);
  EXPECT_EQ(t.Symbols(), (std::vector<std::string>{"C", "A", "D", "B", "", "", "", ""}));
  EXPECT_EQ(t.page->ColumnSortDirections()[1], 2);
  EXPECT_EQ(t.page->GetSortColumn(), 1);
  EXPECT_EQ(t.grid.lockDepth, 0) << "painting resumes";
  // The page's own symbol for a row has to move along with the cell, or later work on that row
  // would reach the wrong symbol.
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(t.page->GetRowSymbol(r), t.Cell(r, 0));
}

TEST(MonitorSort, UpdatesAfterASortReachTheRowsTheSymbolsMovedTo) {
  SortPage t;
  const size_t subscriptions = t.source.live.size();
  t.page->SortByColumn(1, 1);  // C A D B
  EXPECT_EQ(t.source.live.size(), subscriptions) << "nothing is subscribed again";
  t.Update("B", 133, "7.25");
  // B was entered in row 3 and the sort took it to row 4, so the new price must follow it there.
  EXPECT_EQ(t.Cell(4, 1), "7.25");
  t.Update("C", 140, "+1");
  EXPECT_EQ(t.Cell(1, 2), "+1");
  // A row moved by the sort releases its own items when deleted.
  t.page->RemoveRow(1);
  // C was entered in row 5 and deleted from row 1. Both counts are unsigned, so the sum is 0 only
  // if each of them is.
  EXPECT_EQ(t.source.RowSubscriptions("C", 5).size() + t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("C"), 133),
            0u);
  EXPECT_EQ(t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("B"), 133), 1u);
}

TEST(MonitorSort, NothingHappensOffline) {
  SortPage t;
  t.source.online = false;
  const auto before = t.Symbols();
  t.page->SortByColumn(1, 0);
  EXPECT_EQ(t.Symbols(), before);
  // -1 stands for no sorted column: a refused sort must not leave its column behind.
  EXPECT_EQ(t.page->GetSortColumn(), -1);
}

TEST(MonitorSort, StrikeSortsEqualStrikesByVolumeTheSameWay) {
  // Strike (213), volume (147).
  CTestPage t({213, 147}, 4);
  const std::vector<std::tuple<std::string, std::string, std::string>> rows = {
      {"W1", "20", "100"}, {"W2", "10", "5"}, {"W3", "20", "300"}, {"W4", "10", "50"}};
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [symbol, strike, volume] = rows[i];
    t.source.AddSymbol(symbol, {213, 147});
    t.Enter(static_cast<int>(i) + 1, symbol);
    t.Update(symbol, 213, strike, CMonitorPage::kLoad);
    t.Update(symbol, 147, volume, CMonitorPage::kLoad);
  }
  t.page->SortByColumn(1, 1);
  std::vector<std::string> order;
  for (int r = 1; r <= 4; ++r) order.push_back(t.Cell(r, 0));
  // Strike 20 comes before 10, and within equal strikes the larger volume leads: 300 before 100,
  // then 50 before 5. Keeping the old row order for ties would give W1, W3, W2, W4.
  EXPECT_EQ(order, (std::vector<std::string>{"W3", "W1", "W4", "W2"}));
}

TEST(MonitorSort, ChangeColumnsCompareAsNumbers) {
  SortPage t;
  t.Update("A", 140, "-0.5");
  t.Update("B", 140, "+12");
  t.Update("C", 140, "3");
  // The cells show the signs the server sent: a rise keeps its plus.
  ASSERT_EQ(t.Cell(3, 2).front(), '+');
  // D has no change: it counts 0.
  t.page->SortByColumn(2, 0);
  // The order is -0.5, 0, 3, 12. As text, "+12" would sort before "-0.5", because the plus sign
  // has the lower character code.
  EXPECT_EQ(t.Symbols(), (std::vector<std::string>{"A", "D", "C", "B", "", "", "", ""}));
}

TEST(MonitorCopy, ACopyTakesColumnsRowsAndSizesAndSubscribesWhenOnline) {
  SortPage source;
  source.grid.SetColWidth(1, 93);
  source.page->RecordDefaultSizes();
  // Made with another column and fewer rows, so that whatever matches afterwards must have come
  // from CopyFrom.
  CTestPage copy({142}, 3);
  copy.page->CopyFrom(*source.page);
  EXPECT_EQ(copy.page->GetColumnFields(), source.page->GetColumnFields());
  EXPECT_EQ(copy.grid.GetRowCount(), source.grid.GetRowCount());
  EXPECT_EQ(copy.Cell(0, 1), source.Cell(0, 1));
  EXPECT_EQ(copy.Cell(3, 0), "B");
  EXPECT_EQ(copy.page->GetRowSymbol(5), "C");
  EXPECT_EQ(copy.grid.GetColWidth(1), 93);
  copy.page->OnOnline();
  // The copy has its own source, so these requests are its own: one each for A, B, C and D, none
  // for the four blank rows, and none made twice by copying and then going online.
  EXPECT_EQ(copy.source.requests.size(), 4u) << "each symbol row asks for its record";
}

}  // namespace CV_TEST_NS
