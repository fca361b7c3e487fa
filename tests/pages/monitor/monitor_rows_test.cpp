/*
 * Checks that a monitor page keeps its grid, its row symbols and its data subscriptions in
 * agreement while rows and columns are added, moved and removed, symbol lists are loaded and a
 * warrant page is scrolled. The tests drive the page against a recording grid and a fake item
 * source, so a look-up is a recorded request that gets its answer through OnItemRecord. An
 * answered symbol then holds subscriptions told apart by field, row and column index. The last
 * tests cover the linked chart's row, the strike highlight and the sizing of a new page.
 */
#include <gtest/gtest.h>

#include "monitor_fakes.h"
#include "pages/monitor/monitor_columns.h"

namespace CV_TEST_NS {

using Subs = std::set<std::pair<uint16_t, uint16_t>>;

// Every row's base subscriptions are those of its own symbol under its own
// row number, and nothing else is subscribed.
void ExpectRowsInStep(const CTestPage& t, const std::vector<std::string>& symbols,
                      const std::vector<uint16_t>& fields) {
  // Counts the pairs wanted on the whole page. Comparing it with the live ones at the end catches
  // a subscription left behind under an old row number, which the check of each row would miss.
  // Three symbols with fields 133 and 129 make 6.
  size_t expected = 0;
  for (size_t r = 1; r <= symbols.size(); ++r) {
    EXPECT_EQ(t.Cell(static_cast<int>(r), 0), symbols[r - 1]) << "row " << r;
    EXPECT_EQ(t.page->GetRowSymbol(static_cast<int>(r)), symbols[r - 1]) << "row " << r;
    if (symbols[r - 1].empty()) continue;
    Subs want;
    // Subscriptions carry the column's position counted from 0, while the grid's field columns
    // start at 1 because column 0 holds the symbol. In {133, 129} field 129 is the pair (129, 1)
    // and shows in grid column 2. A 0 is a column without a field and wants nothing.
    for (size_t j = 0; j < fields.size(); ++j) {
      if (fields[j] != 0) want.emplace(fields[j], static_cast<uint16_t>(j));
    }
    EXPECT_EQ(t.source.RowSubscriptions(symbols[r - 1], static_cast<uint16_t>(r)), want) << "row " << r;
    expected += want.size();
  }
  EXPECT_EQ(t.source.live.size(), expected);
}

// Starts with symbols 1 to 3 in the rows of the same numbers and row 4 empty. The source also
// knows symbol 4, which is in no row, so a test can type it as a new one.
struct RowsPage : CTestPage {
  RowsPage() : CTestPage({133, 129}, 4) {
    for (const char* s : {"1", "2", "3", "4"}) source.AddSymbol(s, {133, 129});
    for (int r = 1; r <= 3; ++r) Enter(r, std::to_string(r));
  }
  // Answers every look-up the page made since `from`.
  void AnswerFrom(size_t from) {
    // Copied before the loop, because an answer that makes the page ask again would grow
    // source.requests and could invalidate iterators into it.
    const auto pending =
        std::vector(source.requests.begin() + static_cast<std::ptrdiff_t>(from), source.requests.end());
    for (const auto& [symbol, row, col] : pending) {
      const auto record = source.FindSymbol(CMonitorPage::GetSymbolKey(symbol));
      page->OnItemRecord(row, col, record ? &*record : nullptr);
    }
  }
};

TEST(MonitorRows, InsertedRowsMoveTheSubscriptionsBelow) {
  RowsPage t;
  ExpectRowsInStep(t, {"1", "2", "3", ""}, {133, 129});
  t.grid.SetCurrentCell(1, 1);
  // The new row goes below the current one and becomes current. Symbols 2 and 3 move to rows 3 and
  // 4, and their subscriptions must follow under the new numbers.
  t.page->AddRow();
  EXPECT_EQ(t.grid.GetRowCount(), 5);
  EXPECT_EQ(t.grid.currentRow, 2);
  ExpectRowsInStep(t, {"1", "", "2", "3", ""}, {133, 129});
  // Symbol 3 now sits in row 4 and 133 is the first field, so the text has to arrive in cell (4,
  // 1), not in the row where the symbol was entered.
  t.Update("3", 133, "33");
  EXPECT_EQ(t.Cell(4, 1), "33");

  // A symbol typed into the new row replaces nothing.
  t.Enter(2, "4");
  ExpectRowsInStep(t, {"1", "4", "2", "3", ""}, {133, 129});
}

TEST(MonitorRows, DeletedAndMovedRowsKeepTheirSubscriptionsInStep) {
  RowsPage t;
  t.grid.SetCurrentCell(2, 1);
  ASSERT_TRUE(t.page->CanDeleteRow());
  // Symbol 3 rises from row 3 to row 2, and the current cell goes to the row above the deleted
  // one.
  t.page->DeleteRows();
  ExpectRowsInStep(t, {"1", "3", ""}, {133, 129});
  EXPECT_EQ(t.grid.currentRow, 1);

  t.grid.SetCurrentCell(2, 1);
  t.page->MoveRow(true);
  ExpectRowsInStep(t, {"3", "1", ""}, {133, 129});
  EXPECT_EQ(t.grid.currentRow, 1);
  t.page->MoveRow(true);  // row 1 cannot go up
  ExpectRowsInStep(t, {"3", "1", ""}, {133, 129});
  t.grid.SetCurrentCell(2, 1);
  // An empty row is swapped like a filled one: symbol 1 goes from row 2 to row 3 and the empty row
  // takes its place.
  t.page->MoveRow(false);
  ExpectRowsInStep(t, {"3", "", "1"}, {133, 129});
  t.grid.SetCurrentCell(3, 1);
  t.page->MoveRow(false);  // the last row cannot go down
  ExpectRowsInStep(t, {"3", "", "1"}, {133, 129});

  // Dragging rows 1 and 2 below row 3.
  t.page->MoveRowBlock(1, 2, 4);
  // The third argument is the row the block lands in front of, so 4 means behind the last of the
  // three rows: "3", "", "1" becomes "1", "3", "".
  ExpectRowsInStep(t, {"1", "3", ""}, {133, 129});
  // A drop on the block itself or just below it does nothing.
  const size_t subscribes = t.source.subscribed.size();
  t.page->MoveRowBlock(1, 1, 2);
  t.page->MoveRowBlock(1, 1, 1);
  EXPECT_EQ(t.source.subscribed.size(), subscribes);
}

TEST(MonitorRows, ColumnsInsertedAndRemovedMoveTheirSubscriptions) {
  RowsPage t;
  t.grid.SetCurrentCell(1, 1);
  // The column goes in behind current column 1, so field 129 moves from index 1 to index 2 and its
  // subscriptions have to move with it.
  t.page->AddColumn();
  EXPECT_EQ(t.page->GetColumnFields(), (std::vector<uint16_t>{133, 0, 129}));
  ExpectRowsInStep(t, {"1", "2", "3", ""}, {133, 0, 129});  // the new column has no field yet
  t.page->ChangeColumnField(2, "Bid");
  EXPECT_EQ(t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("1"), 129), 2u);

  t.grid.SetCurrentCell(1, 1);
  t.page->DeleteCurrentColumn();
  EXPECT_EQ(t.page->GetColumnFields(), (std::vector<uint16_t>{129, 129}));
  // Two columns with the same field share one subscription per row, held under the first one's
  // index 0, while the item still counts both cells. ExpectRowsInStep wants a pair for each
  // column, so it cannot check this state.
  EXPECT_EQ(t.source.RowSubscriptions("2", 2), (Subs{{129, 0}}));  // shared with column 2
  EXPECT_EQ(t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("2"), 129), 2u);
  EXPECT_EQ(t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("2"), 133), 0u);
}

TEST(MonitorSymbolLists, ListsFillTheEmptyRowsAfterTheLastSymbol) {
  CTestPage t({133}, 10);
  for (const char* s : {"1", "2", "3", "4", "5"}) t.source.AddSymbol(s, {133});
  t.Enter(1, "1");
  t.Enter(2, "2");
  std::deque<std::string> list = {"3", "4", "5"};
  // Rows 1 and 2 are taken, so the three symbols go to rows 3 to 5 and no row is added. The 5
  // requests are the two typed symbols and the three loaded ones.
  t.page->LoadSymbolList(list);
  EXPECT_EQ(t.grid.GetRowCount(), 10);
  EXPECT_EQ(t.Cell(3, 0), "3");
  EXPECT_EQ(t.Cell(5, 0), "5");
  EXPECT_EQ(t.source.requests.size(), 5u);

  // A full page gets one new row per symbol.
  CTestPage full({133}, 1);
  full.source.AddSymbol("1", {133});
  full.Enter(1, "1");
  std::deque<std::string> more = {"2", "3"};
  full.page->LoadSymbolList(more);
  EXPECT_EQ(full.grid.GetRowCount(), 3);
  EXPECT_EQ(full.Cell(3, 0), "3");
  EXPECT_EQ(full.grid.GetRowHeight(3), CMonitorPage::kDefaultRowHeight);
}

TEST(MonitorSymbolLists, PagesStopAtTheRowLimit) {
  CTestPage t({133}, CMonitorPage::kMaxRows - 1);
  t.source.online = false;  // rows fill without look-ups
  // With the last row filled there is no empty row behind the last symbol, so the list needs
  // appended rows. One still fits under the limit: A gets it, B and C get none.
  t.grid.SetValue(CMonitorPage::kMaxRows - 1, 0, "LAST");
  std::deque<std::string> list = {"A", "B", "C"};
  t.page->LoadSymbolList(list);
  EXPECT_EQ(t.grid.GetRowCount(), CMonitorPage::kMaxRows);
  EXPECT_EQ(t.Cell(CMonitorPage::kMaxRows, 0), "A");
  EXPECT_FALSE(t.page->CanAddRows(1));
  EXPECT_EQ(CMonitorPage::RowLimitMessage(), "Can't excess the 9999 rows limit!");
}

TEST(MonitorSymbolLists, TheQuickBarFillsTheCurrentRow) {
  CTestPage t({133}, 3);
  t.source.AddSymbol("700", {133});
  t.page->SetCurrentRowSymbol("700");  // no current cell: row 1
  t.Answer(1);
  EXPECT_EQ(t.page->GetRowSymbol(1), "700");
  t.grid.SetCurrentCell(3, 1);
  t.page->SetCurrentRowSymbol("700");
  t.Answer(3);
  EXPECT_EQ(t.page->GetRowSymbol(3), "700");
  // Rows 1 and 3 now hold the same symbol, so its item has two cells. ShowSymbolRow below answers
  // with the first of the two rows.
  EXPECT_EQ(t.page->GetItemCellCount(CMonitorPage::GetSymbolKey("700"), 133), 2u);
  EXPECT_EQ(t.host.symbolTexts.back(), "700");
  EXPECT_EQ(t.page->ShowSymbolRow("700"), 1);
}

// Only the rows near the visible ones are subscribed on a warrant page, and
// the window moves at most once a second.
TEST(MonitorWarrantWindow, SubscribesNearTheVisibleRows) {
  CTestPage t({133}, 0, nullptr, true);
  WarrantGroups groups;
  std::deque<std::string> list;
  for (int i = 1; i <= 100; ++i) {
    // Row i holds code 10000 + i, so 10055 is expected in row 55. The codes go into the call group
    // because a warrant page starts with the call filter.
    const std::string code = std::to_string(10000 + i);
    groups[kGroupWarrantsCall].push_back(code);
    t.source.AddSymbol(code, {133}, 'C');
    list.push_back(code);
  }
  // The groups come before the list, since the call filter passes no code while the groups are
  // empty.
  t.page->SetWarrantGroups(groups);
  t.grid.firstVisible = 1;
  t.grid.lastVisible = 10;
  t.page->LoadSymbolList(list);
  ASSERT_EQ(t.grid.GetRowCount(), 100);
  const auto answerAll = [&](size_t from) {
    const auto pending =
        std::vector(t.source.requests.begin() + static_cast<std::ptrdiff_t>(from), t.source.requests.end());
    for (const auto& [symbol, row, col] : pending) {
      const auto record = t.source.FindSymbol(CMonitorPage::GetSymbolKey(symbol));
      t.page->OnItemRecord(row, col, record ? &*record : nullptr);
    }
  };
  EXPECT_EQ(t.source.requests.size(), 20u);  // rows up to twice the visible rows
  answerAll(0);
  int first = 0, last = 0;
  t.page->GetSubscriptionWindow(first, last);
  // The window is the visible rows widened by their own number on both sides and cut off at row 1.
  // Rows 1 to 10 give -9 to 20, so 1 to 20; rows 50 to 59 give 40 to 69 further down.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 20);
  EXPECT_EQ(t.grid.Look(1, 1).textColor, GridColorOfRef(MonitorRgb(136, 0, 0)));  // a call

  // Within a second the move waits for the timer.
  t.grid.firstVisible = 50;
  t.grid.lastVisible = 59;
  t.clock.now += 500;
  t.page->UpdateSubscriptionWindow(50, 59);
  EXPECT_TRUE(t.page->IsWindowPending());
  EXPECT_EQ(t.source.live.size(), 20u);
  // 500 + 501 makes 1001 since the last move, just past the second, so the timer may now carry out
  // the waiting move.
  t.clock.now += 501;
  const size_t before = t.source.requests.size();
  t.page->OnTimer();
  EXPECT_FALSE(t.page->IsWindowPending());
  answerAll(before);
  t.page->GetSubscriptionWindow(first, last);
  EXPECT_EQ(first, 40);
  EXPECT_EQ(last, 69);
  // With one field a subscribed row has one subscription, so 30 live ones are rows 40 to 69 and
  // nothing of rows 1 to 20 is left.
  EXPECT_EQ(t.source.live.size(), 30u);
  EXPECT_TRUE(t.source.RowSubscriptions("10001", 1).empty());
  EXPECT_EQ(t.source.RowSubscriptions("10055", 55), (Subs{{133, 0}}));
  EXPECT_EQ(t.page->GetRowSymbol(1), "");  // left the window
  EXPECT_EQ(t.Cell(1, 0), "10001");        // its cell keeps the text

  // A small scroll slides the window.
  t.clock.now += 2000;
  t.page->UpdateSubscriptionWindow(52, 61);
  t.page->GetSubscriptionWindow(first, last);
  EXPECT_EQ(first, 42);
  EXPECT_EQ(last, 71);
}

TEST(MonitorLinkedChart, NextAndPreviousSymbolsWrapOnce) {
  CTestPage t({133}, 5);
  t.grid.SetValue(2, 0, "A");
  t.grid.SetValue(4, 0, "B");
  t.page->SetLinkRow(2);
  EXPECT_EQ(t.page->NextRowSymbol(), "B");
  EXPECT_EQ(t.page->NextRowSymbol(), "A");  // wrapped to the first symbol
  // Going back from row 2 passes rows 1 and 5, both empty, before it finds B in row 4. Each step
  // moves the link row too, which is why it ends at 4.
  EXPECT_EQ(t.page->PreviousRowSymbol(), "B");
  EXPECT_EQ(t.page->GetLinkRow(), 4);

  CTestPage one({133}, 3);
  one.grid.SetValue(2, 0, "A");
  one.page->SetLinkRow(2);
  EXPECT_EQ(one.page->NextRowSymbol(), "");  // only the row itself
  // A link row past the last row does not stop the search; it goes on from the top and finds A in
  // row 2.
  one.page->SetLinkRow(9);                   // left beyond the rows by deletions
  EXPECT_EQ(one.page->NextRowSymbol(), "A");
}

TEST(MonitorWarrantPage, TheNearestStrikeIsHighlighted) {
  CTestPage t({213}, 4, nullptr, true);
  const char* strikes[] = {"10.0", "10.5", "10.5", "11.0"};
  for (int r = 1; r <= 4; ++r) {
    t.grid.SetValue(r, 0, "W" + std::to_string(r));
    t.grid.SetValue(r, 1, strikes[r - 1]);
  }
  t.page->ColumnSortDirections()[1] = 1;
  t.page->SetSortColumn(1);
  t.page->SetUnderlyingPrice("10.4");
  const CGridColor yellow = GridColorOfRef(MonitorRgb(255, 255, 160));
  // Rows 2 and 3 are equally near to 10.4, both 0.1 away against 0.4 and 0.6. With this sort
  // direction the later of the two is highlighted, and it alone.
  EXPECT_NE(t.grid.Look(2, 1).interior, yellow);
  EXPECT_EQ(t.grid.Look(3, 1).interior, yellow);
}

TEST(MonitorGridSetUp, NewPagesShareTheWidthAmongTheirColumns) {
  struct Case {
    int width;
    bool futures;
    int share, last;
  };
  // Narrow panes keep the columns' minimum width and scroll.
  const Case cases[] = {{1200, false, 95, 97}, {1200, true, 93, 103}, {1000, false, 80, 80}, {400, false, 80, 80}};
  for (const Case& c : cases) {
    CRecordingGrid grid;
    CFakeItemSource source;
    CRecordingHost host;
    CMonitorPage page(grid, source, host, nullptr, TestColors());
    page.LoadColumnTemplate(ColumnTemplatePath(), true);  // no template: the twelve defaults
    page.InitGrid(c.width, 223, c.futures);
    ASSERT_EQ(grid.GetColCount(), 12);
    EXPECT_EQ(grid.GetRowCount(), 10);  // (223 - 23) / 20
    EXPECT_EQ(grid.GetColWidth(0), 56);
    // At 1200 the symbol column takes 56, and eleven shares of 95 plus 97 make 1142. With futures
    // the twelve columns get 1126: a twelfth is 93, and the last column adds the 10 left over to
    // make 103. At 1000 a twelfth would be under 79, so the minimum of 80 applies.
    for (int col = 1; col <= 11; ++col) EXPECT_EQ(grid.GetColWidth(col), c.share) << c.width;
    EXPECT_EQ(grid.GetColWidth(12), c.last) << c.width;
    EXPECT_EQ(grid.GetRowHeight(0), 23);
    EXPECT_EQ(grid.GetValue(0, 1), "Name");
    EXPECT_EQ(page.SavedColumnWidths()[1], c.share);  // recorded as the default sizes
    EXPECT_EQ(page.SavedColumnWidths()[13], 0);
    // A second set-up at this height would give (400 - 23) / 20 = 18 rows.
    page.InitGrid(c.width * 2, 400);  // once only
    EXPECT_EQ(grid.GetRowCount(), 10);
  }
  // A pane lower than the header row gets no rows.
  CTestPage low({133}, -1);
  EXPECT_EQ(low.grid.GetRowCount(), 0);
}

TEST(MonitorGridSetUp, ColumnFieldListsInsertAndRemoveByTheirPositions) {
  const std::vector<uint16_t> fields = {133, 129, 130};
  struct Case {
    int position;
    std::vector<uint16_t> inserted, removed;
  };
  // Positions are column numbers from 1: an insertion goes behind that column, a removal takes the
  // column itself. Position 2 therefore inserts at index 2 but removes index 1. Below 1 both work
  // at the front; past the end an insertion appends and a removal changes nothing.
  const Case cases[] = {
      {-1, {0, 133, 129, 130}, {129, 130}}, {0, {0, 133, 129, 130}, {129, 130}},
      {1, {133, 0, 129, 130}, {129, 130}},  {2, {133, 129, 0, 130}, {133, 130}},
      {3, {133, 129, 130, 0}, {133, 129}},  {9, {133, 129, 130, 0}, {133, 129, 130}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMonitorPage::InsertColumnField(fields, c.position, 0), c.inserted) << c.position;
    EXPECT_EQ(CMonitorPage::RemoveColumnField(fields, c.position), c.removed) << c.position;
  }
}

}  // namespace CV_TEST_NS
