// The volume-at-price table: rows by price, their merges and sides, the
// column sort and what the list and the bar window are told.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/price_volume_scale.h"
#include "pages/intraday/transaction_list.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

// Trades builds its list from minute 0 upwards, so the live ticks at minutes 30 to 32 come later
// than every listed trade.
std::time_t Morning(int minute) { return testsupport::LocalTime(2025, 3, 14, 10, minute, 0); }

// The suffix comes last because it has a default: a braced row can leave it out and then stands
// for an unmarked trade.
struct TradeSpec {
  double price;
  double volume;
  char type;
  char suffix = ' ';
};

// Trades are stamped one minute apart in the order given, so the list is in time order whatever
// the prices do. The default symbol carries spaces on both sides, which lets the build test check
// that the table trims it to "00005".
std::unique_ptr<CTickList> Trades(const std::vector<TradeSpec>& trades, const std::string& symbol = " 00005 ") {
  auto list = std::make_unique<CTickList>(symbol);
  int minute = 0;
  for (const TradeSpec& t : trades)
    list->AddTail(std::make_unique<CTickRecord>(t.price, t.volume, Morning(minute++), t.suffix, t.type));
  return list;
}

// Records what the table tells the page and the bar window.
class RecordingPage : public ITransactionListOwner, public IPriceVolumeBars {
 public:
  void SetPriceListItemCount(int count) override { itemCount = count; }
  void RefreshStatusLine() override { ++statusRefreshes; }
  void ShowPriceControls(bool show) override { controlsShown = show; }
  void SetAxisMaximum(double maximum) override { axis = maximum; }
  // Rows are copied and added after those already held. A table that sends its rows again must
  // therefore call ClearRows first, or the bar tests would count them twice. The copies also keep
  // the volumes as they were at the moment of the call.
  void AppendRows(const std::deque<CPriceVolumeRow>* rows, int decimals) override {
    if (rows) barRows.insert(barRows.end(), rows->begin(), rows->end());
    barDecimals = decimals;
  }
  void ClearRows() override { barRows.clear(); }
  void UpdateScrollBar() override { ++scrollUpdates; }
  void RepaintNow() override { ++repaints; }
  void ShowBars(bool show) override { barsShown = show; }

  // The value -1 here, in the axis and in the decimals means that nothing has been reported yet.
  // Tests set it again before a step to see whether that step makes a call.
  int itemCount = -1;
  int statusRefreshes = 0;
  bool controlsShown = false;
  bool barsShown = false;
  double axis = -1;
  std::deque<CPriceVolumeRow> barRows;
  int barDecimals = -1;
  int scrollUpdates = 0;
  int repaints = 0;
};

// Keeps the table's current row order, so comparing the result checks the sort as well as the set
// of prices.
std::vector<double> Prices(const CTransactionList& table) {
  std::vector<double> out;
  for (const CPriceVolumeRow& r : table.GetRows()) out.push_back(r.price);
  return out;
}

TEST(TransactionList, PricesWithinATenThousandthShareOneRowInEitherOrder) {
  struct Case {
    std::vector<TradeSpec> trades;
    size_t rows;
  } cases[] = {
      {{{10.00, 100, 'B'}, {10.00005, 200, 'A'}}, 1},
      {{{10.00005, 200, 'A'}, {10.00, 100, 'B'}}, 1},  // the nearly equal price sorts just above
      {{{10.00, 100, 'B'}, {10.001, 200, 'A'}}, 2},
  };
  for (const Case& c : cases) {
    // Without a page or a bar window the table still has to build its rows.
    CTransactionList table(nullptr, nullptr);
    ASSERT_EQ(table.Build(Trades(c.trades).get()), 1);
    ASSERT_EQ(table.GetRows().size(), c.rows);
    // The third case differs by 0.001, ten times the tolerance, and keeps two rows. In the merged
    // cases the sides stay apart while the total is 100 + 200 = 300.
    if (c.rows == 1) {
      EXPECT_DOUBLE_EQ(table.GetRows()[0].volumeB, 100);
      EXPECT_DOUBLE_EQ(table.GetRows()[0].volumeA, 200);
      EXPECT_DOUBLE_EQ(table.GetLargestTotal(), 300);
    }
  }
}

TEST(TransactionList, BuildSplitsSidesLeavesOutMarkedTradesAndTellsListAndBars) {
  RecordingPage page;
  CTransactionList table(&page, &page);
  // Unmarked totals are 1000 + 500 = 1500 at 3.81, 2000 + 300 = 2300 at 3.8 and 4000 at 3.825. If
  // the marked trade were counted, it would add a fourth row and raise the largest total to 99000.
  auto ticks = Trades({{3.81, 1000, 'B'},
                       {3.8, 2000, 'A'},
                       {3.81, 500, ' '},
                       {3.825, 4000, 'X'},
                       {3.9, 99000, 'B', 'D'},  // listed elsewhere, never counted
                       {3.8, 300, 'B'}});
  ASSERT_EQ(table.Build(ticks.get()), 1);
  EXPECT_EQ(table.GetSymbol(), "00005");
  EXPECT_EQ(Prices(table), (std::vector<double>{3.825, 3.81, 3.8}));  // highest first
  // This refers to a row inside the table, so it is read before the second Build replaces the
  // rows.
  const CPriceVolumeRow& r381 = table.GetRows()[1];
  EXPECT_DOUBLE_EQ(r381.volumeB, 1000);
  EXPECT_DOUBLE_EQ(r381.volumeX, 500);
  EXPECT_DOUBLE_EQ(table.GetRows()[2].Total(), 2300);
  EXPECT_DOUBLE_EQ(table.GetRows()[0].volumeX, 4000);  // any letter but B and A is X
  EXPECT_DOUBLE_EQ(table.GetLargestTotal(), 4000);
  // The price 3.825 needs three decimals, and the whole column follows it: 3.8 is shown as 3.800.
  EXPECT_EQ(table.GetMaxDecimals(), 3);
  EXPECT_EQ(table.CellText(2, 0), "3.800");
  EXPECT_EQ(table.CellText(2, 1), "2300 ");

  EXPECT_EQ(page.itemCount, 3);
  EXPECT_EQ(page.statusRefreshes, 1);
  EXPECT_DOUBLE_EQ(page.axis, 4000);
  EXPECT_EQ(page.barRows.size(), 3u);
  EXPECT_EQ(page.barDecimals, 3);
  EXPECT_GE(page.repaints, 1);

  // A second build of the same list replaces the rows rather than adding to them.
  ASSERT_EQ(table.Build(ticks.get()), 1);
  // Adding to the old rows would give 4600 here.
  EXPECT_DOUBLE_EQ(table.GetRows()[2].Total(), 2300);
  EXPECT_EQ(page.barRows.size(), 3u);

  // A missing or empty list changes nothing.
  CTickList empty("00005");
  EXPECT_EQ(table.Build(nullptr), 0);
  EXPECT_EQ(table.Build(&empty), 0);
  EXPECT_EQ(table.GetRows().size(), 3u);
}

TEST(TransactionList, FilteredBuildKeepsOnlyBlockTrades) {
  CTransactionList table(nullptr, nullptr);
  // The limit is inclusive: 999 is dropped and 1000 is kept. Price 5 keeps its row through the A
  // trade alone, with nothing on the B side.
  ASSERT_EQ(table.BuildFiltered(Trades({{5, 999, 'B'}, {5, 1000, 'A'}, {6, 20000, 'B'}}).get(), 1000), 1);
  ASSERT_EQ(table.GetRows().size(), 2u);
  EXPECT_DOUBLE_EQ(table.GetRows()[1].volumeB, 0);
  EXPECT_DOUBLE_EQ(table.GetRows()[1].volumeA, 1000);
}

TEST(TransactionList, ColumnClicksToggleFromLowestFirstAndClearForgetsThem) {
  RecordingPage page;
  CTransactionList table(&page, &page);
  // Totals: 10.0 -> 500, 10.1 -> 300, 10.2 -> 900; B volumes 500, 0, 100.
  table.Build(Trades({{10.0, 500, 'B'}, {10.1, 300, 'A'}, {10.2, 800, 'A'}, {10.2, 100, 'B'}}).get());
  // Clears the count left by Build, so the 3 expected below must come from the sort itself.
  page.itemCount = -1;

  table.SortByColumn(1);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.1, 10.0, 10.2}));
  EXPECT_EQ(table.GetSortDirection(), 1);
  EXPECT_EQ(page.itemCount, 3);
  table.SortByColumn(1);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.2, 10.0, 10.1}));
  // A different column starts again from lowest first, although the last click on "Vol" had turned
  // the order to highest first.
  table.SortByColumn(2);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.1, 10.2, 10.0}));
  // Build puts the highest price first, but a first click on the price column puts the lowest
  // first.
  table.SortByColumn(0);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.0, 10.1, 10.2}));

  // Out of range columns and an empty table change nothing.
  table.SortByColumn(5);
  table.SortByColumn(-1);
  EXPECT_EQ(table.GetSortColumn(), 0);
  EXPECT_EQ(table.GetSortDirection(), 1);

  table.Clear();
  EXPECT_FALSE(table.HasRows());
  EXPECT_TRUE(page.barRows.empty());
  EXPECT_DOUBLE_EQ(table.GetLargestTotal(), 0);
  // With no rows the click is not even remembered: column and direction stay at the 0 that Clear
  // left.
  table.SortByColumn(1);
  EXPECT_EQ(table.GetSortColumn(), 0);
  EXPECT_EQ(table.GetSortDirection(), 0);
  // After the clear the first click on "Vol" sorts lowest first again.
  table.Build(Trades({{10.0, 500, 'B'}, {10.1, 300, 'A'}}).get());
  table.SortByColumn(1);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.1, 10.0}));
}

TEST(TransactionList, LiveTickMovesItsRowInTheSortedOrderAndReachesTheBars) {
  RecordingPage page;
  CTransactionList table(&page, &page);
  table.Build(Trades({{10.0, 500, 'B'}, {10.1, 300, 'B'}, {10.2, 100, 'B'}}).get());
  table.SortByColumn(2);  // B volume, lowest first
  ASSERT_EQ(Prices(table), (std::vector<double>{10.2, 10.1, 10.0}));
  page.axis = -1;

  // Lifts 10.2 from 100 to 550, past the 500 at 10.0, so its row moves from first to last and the
  // axis maximum has to grow.
  const CTickRecord live(10.2, 450, Morning(30), ' ', 'B');
  table.OnSymbolTick("00006", &live);  // another symbol
  EXPECT_EQ(table.GetRows().size(), 3u);
  // The symbol is compared without the blanks and the tab around it.
  table.OnSymbolTick(" 00005\t", &live);
  EXPECT_EQ(Prices(table), (std::vector<double>{10.1, 10.0, 10.2}));
  EXPECT_DOUBLE_EQ(table.GetRows()[2].volumeB, 550);
  EXPECT_DOUBLE_EQ(table.GetLargestTotal(), 550);
  EXPECT_DOUBLE_EQ(page.axis, 550);
  // The bar window is handed the rows as they now are.
  ASSERT_EQ(page.barRows.size(), 3u);
  EXPECT_DOUBLE_EQ(page.barRows[2].volumeB, 550);

  // A new price while sorted by B goes to its place; the scale does not shrink.
  const CTickRecord fresh(9.9, 200, Morning(31), ' ', 'B');
  page.axis = -1;
  table.AddTick(&fresh);
  EXPECT_EQ(Prices(table), (std::vector<double>{9.9, 10.1, 10.0, 10.2}));
  // The new row totals 200, below the largest total of 550, so the axis is not set again.
  EXPECT_DOUBLE_EQ(page.axis, -1);
  EXPECT_EQ(page.itemCount, 4);

  const CTickRecord marked(9.9, 5000, Morning(32), 'D', 'B');
  table.AddTick(&marked);
  // Counting the marked trade would make this 5200.
  EXPECT_DOUBLE_EQ(table.GetRows()[0].volumeB, 200);
}

TEST(TransactionList, ShowControlsShowsBarsListAndSplitterTogether) {
  RecordingPage page;
  CTransactionList table(&page, &page);
  table.ShowControls(true);
  EXPECT_TRUE(page.barsShown && page.controlsShown);
  table.ShowControls(false);
  EXPECT_FALSE(page.barsShown || page.controlsShown);
}

TEST(TransactionList, VolumeTexts) {
  const std::pair<double, const char*> cases[] = {
      {9999, "9999 "}, {10000, "10.00K "}, {123456, "123.46K "}, {1000000, "1.00M "}, {0, "0 "},
  };
  // Plain digits run up to 9999, K starts at 10000 and M at 1000000, both with two decimals:
  // 123456 becomes 123.46K. Each text ends in a space.
  for (const auto& [value, text] : cases) EXPECT_EQ(CTransactionList::FormatVolume(value), text) << value;
}

TEST(PriceVolumeScale, AxisMaximumRoundsUpWithItsLabel) {
  struct Case {
    double in, out;
    const char* label;
  } cases[] = {
      {10.5, 12, "12 "}, {8, 8, "8 "}, {25300, 26000, "26K "}, {2000000, 2000000, "2M "}, {2000001, 3000000, "3M "},
  };
  for (const Case& c : cases) {
    // RoundAxisMaximum overwrites its argument, so it works on a copy and the case keeps its input
    // for the failure message.
    double m = c.in;
    std::string label;
    RoundAxisMaximum(m, label);
    EXPECT_DOUBLE_EQ(m, c.out) << c.in;
    EXPECT_EQ(label, c.label) << c.in;
  }
  // Quarter labels of the examples above and row totals.
  const std::pair<double, const char*> texts[] = {
      {3, "3.0"},        {6500, "6500.0"},  {13000, "13.0K"}, {19500, "19.5K"}, {500000, "500.0K"},
      {1000000, "1.0M"}, {1500000, "1.5M"}, {12345, "12.3K"}, {999.5, "999.5"},
  };
  // An axis of 26000 has quarters at 6500, 13000 and 19500. These texts have one decimal and no
  // trailing space, unlike the axis label.
  for (const auto& [value, text] : texts) EXPECT_EQ(BarVolumeText(value), text) << value;
}

TEST(PriceVolumeScale, PositiveVolumesGetAtLeastOnePixel) {
  // The product 0.0005 is raised to 1 so that a small trade stays visible, while a volume of 0
  // draws nothing. Larger widths are cut, not rounded: 5.5 gives 5.
  EXPECT_EQ(BarSegmentWidth(0.001, 0.5), 1);
  EXPECT_EQ(BarSegmentWidth(0, 0.5), 0);
  EXPECT_EQ(BarSegmentWidth(10, 0.55), 5);
}

}  // namespace CV_TEST_NS
