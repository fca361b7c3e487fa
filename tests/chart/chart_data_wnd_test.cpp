// The chart data table and data list over their grids: rows and texts of a
// daily series per column set, the live newest row, a tick-sized series,
// bindings released when a series goes, the list refilled after a symbol
// change, and the values read out at a position.
#include "chart/chart_data_wnd.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "history/series/price_series.h"
#include "platform/format.h"
#include "shell/grid/grid_core.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

// A window that only records what the logic asks of it.
struct FakeFrame final : IChartDataFrame {
  bool visible = false;
  std::string title;
  int width = 0, height = 0;
  // Showing only sets the flag, so tests can also clear visible by hand and see whether the logic
  // shows the window again.
  void ShowFrame(bool on) override { visible = on; }
  bool IsFrameVisible() const override { return visible; }
  void SetFrameTitle(const std::string& t) override { title = t; }
  void FitColumns(int w, int h) override {
    width = w;
    height = h;
  }
};

// The main frame's pair over grids of the test's own, registered for the
// views and unregistered afterwards.
class DataWindows {
 public:
  // The views are never handed these windows: they reach them through this registration. A second
  // DataWindows would replace the first.
  DataWindows() : table(tableGrid, &tableFrame), list(listGrid, &listFrame) { SetChartDataWindows(&table, &list); }
  ~DataWindows() { SetChartDataWindows(nullptr, nullptr); }
  // Frames and grids are declared before table and list because members are built in this order
  // and the two windows take them in their constructors.
  FakeFrame tableFrame, listFrame;
  CGridCore tableGrid, listGrid;
  CChartDataWnd table;
  CChartDataListWnd list;
};

struct DayBar {
  int day;
  double open, high, low, close, volume, turnover, interest;
};

// Bars of "0005" in March 2024 (of another period when asked: the days
// stand for its bars).
std::unique_ptr<CPriceSeries> DailySeries(const std::vector<DayBar>& bars, bool volume, bool turnover, bool interest,
                                          int32_t period = kPeriodDaily) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(period));
  series->SetSymbol("0005");
  series->SetSymbolFlags(volume, turnover, interest);
  series->SetDecimals(3);
  for (const DayBar& b : bars) {
    // CPriceBar takes the close right after the open, while DayBar keeps it last of the four
    // prices, so the arguments are reordered here.
    auto bar = std::make_unique<CPriceBar>(CTimeKey(2024, 3, b.day, 0, 0, 0), b.open, b.close, b.high, b.low, b.volume,
                                           b.turnover, b.interest);
    series->AddBar(std::move(bar));
  }
  return series;
}

// Oldest first, the order in which the bars are added; the table shows them the other way round.
// Each volume, turnover and close differs, so a misplaced row or column shows up.
const std::vector<DayBar> kThreeDays = {
    {4, 10.0, 10.5, 9.8, 10.2, 1200, 12240, 50},
    {5, 10.2, 10.9, 10.1, 10.75, 3400, 36550.5, 55},
    {6, 10.75, 11.0, 10.5, 10.6, 2100, 22260, 61},
};

// Puts the series in slot 0 and on pane 0, for whatever period is given. The axis step needs the
// series in place already, since it takes its times from it.
void LoadDaily(CCorvantiViewChart& view, std::unique_ptr<CPriceSeries> series, const CBarPeriod& period) {
  view.SetBarPeriod(period);
  view.SetSeries(0, std::move(series));
  view.SetSeriesSymbol(0, "0005");
  view.AddSeriesToTimeAxis(0);
  view.AddPaneSeries(0, 0);
}

std::vector<std::string> Row(const CGridCore& grid, int row) {
  std::vector<std::string> cells;
  // ColCount and RowCount leave out column 0 and row 0, which hold the first column and the
  // header, so the loop includes ColCount itself: five columns give a ColCount of 4.
  for (int col = 0; col <= grid.ColCount(); ++col) cells.push_back(grid.Value(row, col));
  return cells;
}

using Cells = std::vector<std::string>;

// ---- the data table ----

TEST(ChartDataTable, DailyRowsNewestFirstInEveryColumnSet) {
  struct Case {
    const char* name;
    bool volume, turnover, interest;
    int32_t periodType;
    Cells header, newest, oldest;
  };
  const std::vector<Case> cases = {
      {"all columns",
       true,
       true,
       true,
       kPeriodDaily,
       {"Date", "Open", "High", "Low", "Close", "Volume", "Turnover", "Open Interest"},
       {"2024/03/06", "10.750", "11.000", "10.500", "10.600", "2100", "22260", "61"},
       {"2024/03/04", "10.000", "10.500", "9.800", "10.200", "1200", "12240", "50"}},
      {"prices only",
       false,
       false,
       false,
       kPeriodDaily,
       {"Date", "Open", "High", "Low", "Close"},
       {"2024/03/06", "10.750", "11.000", "10.500", "10.600"},
       {"2024/03/04", "10.000", "10.500", "9.800", "10.200"}},
      // Open interest is listed for daily and coarser periods only.
      {"hourly: no open interest",
       true,
       false,
       true,
       kPeriodHourly,
       {"Date", "Open", "High", "Low", "Close", "Volume"},
       {"00:00 2024/03/06", "10.750", "11.000", "10.500", "10.600", "2100"},
       {"00:00 2024/03/04", "10.000", "10.500", "9.800", "10.200", "1200"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh windows and a fresh view per case, since the command toggles: on a second call for the
    // same view it would switch the table off.
    DataWindows windows;
    CCorvantiViewChart view;
    LoadDaily(view, DailySeries(kThreeDays, c.volume, c.turnover, c.interest), CBarPeriod(c.periodType));
    view.OnDataTableCommand();
    const CGridCore& grid = windows.tableGrid;
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(Row(grid, 0), c.header);
    EXPECT_EQ(Row(grid, 1), c.newest);
    EXPECT_EQ(Row(grid, 3), c.oldest);
    std::vector<std::string> captions;
    windows.table.GetColumnCaptions(captions);
    EXPECT_EQ(captions, c.header);
    EXPECT_TRUE(windows.tableFrame.visible);
    EXPECT_EQ(windows.tableFrame.title, "Chart Data(0005:3)");
    EXPECT_EQ(windows.tableFrame.height, kDataTableHeight);
  }
}

TEST(ChartDataTable, TickBarsShowOneLastTradeColumnAndWidthsFitTheColumns) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, true, true, true, kPeriodPerTick), CBarPeriod(kPeriodPerTick));
  view.OnDataTableCommand();
  const CGridCore& grid = windows.tableGrid;
  // Open interest is switched on in the series but the column is left out for this period. One
  // price column remains, so the width is one time, one price and two amount columns.
  EXPECT_EQ(Row(grid, 0), (Cells{"Date", "L.Trade", "Volume", "Turnover"}));
  EXPECT_EQ(Row(grid, 1)[1], "10.600");
  EXPECT_EQ(windows.tableFrame.width, kDataTimeColumnWidth + kDataPriceColumnWidth + 2 * kDataAmountColumnWidth);
}

TEST(ChartDataTable, PricesSnapToTheTickSizeButTheLiveRowDoesNot) {
  DataWindows windows;
  CCorvantiViewChart view;
  auto series = DailySeries({{4, 10.3, 10.9, 9.8, 10.7, 0, 0, 0}}, false, false, false);
  series->SetTickSize("1/4");
  double open = 10.3, high = 10.9, low = 9.8, close = 10.7;
  // The expected prices go through the series' own SnapToTick, so the test checks where snapping
  // is applied and not how the notation works.
  for (double* price : {&open, &high, &low, &close}) series->SnapToTick(*price);
  ASSERT_NE(open, 10.3);  // the notation changes the price
  LoadDaily(view, std::move(series), CBarPeriod(kPeriodDaily));
  view.OnDataTableCommand();
  auto text = [](double v) { return FormatFixedC(v, 3); };
  EXPECT_EQ(Row(windows.tableGrid, 1), (Cells{"2024/03/04", text(open), text(high), text(low), text(close)}));
  CPriceBar live(CTimeKey(2024, 3, 4, 0, 0, 0), 10.3, 10.7, 10.9, 9.8, 0, 0, 0);
  // A last argument of 0 rewrites the top row with the live bar's prices as they came; 1 inserts a
  // new row.
  view.UpdateDataTableLastRow(0, live, 0);
  EXPECT_EQ(Row(windows.tableGrid, 1), (Cells{"2024/03/04", "10.300", "10.900", "9.800", "10.700"}));

  // A negative precision counts as two decimals.
  windows.table.SetPrecision(-4);
  ASSERT_TRUE(windows.table.SetCurrentRow(1));
  // The row takes open, close, high, low, while the cells read open, high, low, close. 1.005 is
  // stored slightly below its decimal value and gives 1.00; 0.125 is stored exactly and the tie
  // goes to the even digit, 0.12.
  windows.table.AddRow({"x", 1.005, 2.25, 3.5, 0.125, 0, 0, 0, false});
  EXPECT_EQ(Row(windows.tableGrid, 1), (Cells{"x", "1.00", "3.50", "0.12", "2.25"}));
  // The table has one row: 2 is past it and 0 is the header.
  EXPECT_FALSE(windows.table.SetCurrentRow(2));
  EXPECT_FALSE(windows.table.SetCurrentRow(0));
}

TEST(ChartDataTable, LiveBarRewritesTheTopRowOrInsertsANewOne) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, true, false, false), CBarPeriod(kPeriodDaily));
  view.OnDataTableCommand();
  const CGridCore& grid = windows.tableGrid;

  // Same day as the top row, so the row count stays 3 while high, close and volume take the new
  // values.
  CPriceBar changed(CTimeKey(2024, 3, 6, 0, 0, 0), 10.75, 10.9, 11.2, 10.5, 2600, 0, 0);
  view.UpdateDataTableLastRow(0, changed, 0);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(Row(grid, 1), (Cells{"2024/03/06", "10.750", "11.200", "10.500", "10.900", "2600"}));
  EXPECT_EQ(Row(grid, 2)[0], "2024/03/05");

  CPriceBar next(CTimeKey(2024, 3, 7, 0, 0, 0), 10.9, 11.1, 11.3, 10.8, 700, 0, 0);
  view.UpdateDataTableLastRow(0, next, 1);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(Row(grid, 1), (Cells{"2024/03/07", "10.900", "11.300", "10.800", "11.100", "700"}));
  EXPECT_EQ(Row(grid, 2)[4], "10.900");  // the rewritten bar moved down
  EXPECT_EQ(Row(grid, 4)[0], "2024/03/04");

  // Compare series, and a view whose table is off, leave the table alone.
  view.UpdateDataTableLastRow(1, next, 1);
  // The second command switches the table off and unbinds it; the rows stay in the grid, so the
  // count can show that the late update was ignored.
  view.OnDataTableCommand();
  EXPECT_FALSE(windows.tableFrame.visible);
  EXPECT_EQ(windows.table.GetChart(), nullptr);
  view.UpdateDataTableLastRow(0, next, 1);
  EXPECT_EQ(grid.RowCount(), 4);
}

TEST(ChartDataTable, ANewBarInAnEmptyTableTakesTheTopRow) {
  CGridCore grid;
  CChartDataWnd table(grid);
  table.Setup("0005", CChartDataColumns{});
  // The last member tells a new bar, which inserts, from a change to the newest bar, which needs a
  // row to rewrite.
  table.UpdateRow({"first", 1, 2, 3, 0.5, 0, 0, 0, true});
  ASSERT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.Value(1, 0), "first");
  // A rewrite without rows has nowhere to go.
  table.UpdateRow({"none", 1, 2, 3, 0.5, 0, 0, 0, false});
  EXPECT_EQ(grid.Value(1, 0), "first");
}

TEST(ChartDataTable, TickSeriesBeyondSixteenBitRows) {
  // More rows than 16 bits can count, 65535, so a truncated row number would put values in the
  // wrong place.
  constexpr int32_t kBars = 70000;
  DataWindows windows;
  CCorvantiViewChart view;
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodPerTick));
  series->SetSymbolFlags(1, 0, 0);
  series->SetDecimals(2);
  CTimeKey time(2024, 3, 4, 9, 30, 0);
  // The bars share one time, and the volume alone identifies each: bar i has volume i, so row r
  // must show 70000 - r, and row 65536 shows 4464.
  for (int32_t i = 0; i < kBars; ++i) {
    const double price = 100 + (i % 100) * 0.01;
    series->AddBar(std::make_unique<CPriceBar>(time, price, price, price, price, double(i), 0.0, 0.0));
  }
  LoadDaily(view, std::move(series), CBarPeriod(kPeriodPerTick));
  view.OnDataTableCommand();
  const CGridCore& grid = windows.tableGrid;
  ASSERT_EQ(grid.RowCount(), kBars);
  EXPECT_EQ(windows.tableFrame.title, "Chart Data(0005:70000)");
  EXPECT_EQ(grid.Value(1, 2), "69999");  // newest on top
  EXPECT_EQ(grid.Value(kBars, 2), "0");  // oldest at the bottom
  EXPECT_EQ(grid.Value(65536, 2), std::to_string(kBars - 65536));
  // Filling leaves the current row at 0, a row that SetCurrentRow does not accept, so no data row
  // is selected.
  EXPECT_EQ(windows.table.GetCurrentRow(), 0);

  // It has the same time as the bars before it; the last argument, not the time, makes it a new
  // row.
  CPriceBar next(time, 101, 101, 101, 101, 70000, 0, 0);
  view.UpdateDataTableLastRow(0, next, 1);
  ASSERT_EQ(grid.RowCount(), kBars + 1);
  EXPECT_EQ(grid.Value(1, 2), "70000");
  EXPECT_EQ(grid.Value(kBars + 1, 2), "0");
}

TEST(ChartDataTable, SwitchingOnForTheBoundChartShowsWithoutRefilling) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, false, false, false), CBarPeriod(kPeriodDaily));
  view.OnDataTableCommand();
  // A mark no fill would write: if it survives, the rows were not rebuilt.
  windows.tableGrid.SetValue(1, 1, "marked");
  windows.tableFrame.visible = false;
  // Bound already: the table is only shown again.
  view.Settings().dataTableShown = 0;
  // The flag was cleared by hand, so this command counts as switching on although the table never
  // lost its chart.
  view.OnDataTableCommand();
  EXPECT_TRUE(windows.tableFrame.visible);
  EXPECT_EQ(windows.tableGrid.Value(1, 1), "marked");

  // Another chart takes the window over and refills it.
  CCorvantiViewChart other;
  LoadDaily(other, DailySeries({kThreeDays[0]}, false, false, false), CBarPeriod(kPeriodDaily));
  other.OnDataTableCommand();
  EXPECT_EQ(windows.table.GetChart(), &other);
  EXPECT_EQ(windows.tableGrid.RowCount(), 1);
  // The first view's release no longer touches the other's table.
  view.ReleaseDataWindows();
  EXPECT_TRUE(windows.tableFrame.visible);
  EXPECT_EQ(windows.table.GetChart(), &other);
}

TEST(ChartDataTable, CloseBoxHidesThroughTheBoundChart) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, false, false, false), CBarPeriod(kPeriodDaily));
  view.OnDataTableCommand();
  int redraws = 0;
  testsupport::ChartHostFake hosts(view);
  hosts.redraw = [&](int) { ++redraws; };
  // A move makes the bound chart redraw; after the close box there is no chart to ask and the
  // count stays at 1.
  windows.table.OnMoved();
  EXPECT_EQ(redraws, 1);
  // The close box goes through the chart so that its own flag is cleared as well; otherwise the
  // next command would switch off a table already hidden.
  windows.table.OnSysClose();
  EXPECT_FALSE(windows.tableFrame.visible);
  EXPECT_EQ(view.Settings().dataTableShown, 0);
  EXPECT_EQ(windows.table.GetChart(), nullptr);
  windows.table.OnMoved();
  EXPECT_EQ(redraws, 1);
}

TEST(ChartDataTable, NothingWithoutBarsOrWindow) {
  CCorvantiViewChart view;
  view.OnDataTableCommand();  // no window: only the flag turns
  EXPECT_EQ(view.Settings().dataTableShown, 1);
  view.UpdateDataTableLastRow(0, CPriceBar(), 1);
  DataWindows windows;
  CCorvantiViewChart empty;
  empty.OnDataTableCommand();
  EXPECT_EQ(windows.tableGrid.RowCount(), 0);
  EXPECT_EQ(windows.tableGrid.ColCount(), 0);
}

// ---- the data list ----

// A study with a number of output lines whose values are their line number
// plus a fraction, for bars the study covers.
class LinesStudy : public CChartStudy {
 public:
  LinesStudy(int16_t series, int lines, uint16_t id) : CChartStudy(nullptr, nullptr, series), lines(lines), id(id) {}
  int lines;
  uint16_t id;
  // First bar with a value; the readout reports none for earlier bars.
  int32_t coveredFrom = 0;
};

// Answers for the studies while it is in scope: the constructor registers it and the destructor
// takes it out. The casts are unchecked, so every study in these tests must be a LinesStudy.
class StudyReadoutScope final : public IChartStudyReadout {
 public:
  StudyReadoutScope() { SetChartStudyReadout(this); }
  ~StudyReadoutScope() override { SetChartStudyReadout(nullptr); }
  uint16_t InstanceId(CChartStudy& s) const override { return static_cast<LinesStudy&>(s).id; }
  std::vector<Line> Lines(CChartStudy& s) const override {
    std::vector<Line> out;
    auto& study = static_cast<LinesStudy&>(s);
    // The colour carries the line number in its blue part, so a row can be matched to its line.
    for (int line = 0; line < study.lines; ++line)
      out.push_back({line, "L" + std::to_string(line), ChartRgb(0, 0, static_cast<uint8_t>(line))});
    return out;
  }
  bool Value(CChartStudy& s, int line, int32_t bar, double& value) const override {
    if (bar < static_cast<LinesStudy&>(s).coveredFrom) return false;
    value = line + 0.123456789 + bar;
    return true;
  }
};

std::vector<std::string> Labels(const CGridCore& grid) {
  std::vector<std::string> labels;
  for (int row = 1; row <= grid.RowCount(); ++row) labels.push_back(grid.Value(row, 0));
  return labels;
}

TEST(ChartDataList, RowsForSeriesAndStudyLines) {
  StudyReadoutScope readout;
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, true, true, true), CBarPeriod(kPeriodDaily));
  auto study = std::make_unique<LinesStudy>(0, 8, 77);
  // Pane 1 differs from the pane of the price series; its study lines still follow the series
  // rows, from row 11 on.
  view.GetPaneStudies(1).push_back(std::move(study));
  view.OnDataListCommand();
  EXPECT_TRUE(windows.listFrame.visible);
  EXPECT_EQ(Row(windows.listGrid, 0), (Cells{"Item", "Value"}));
  EXPECT_EQ(Labels(windows.listGrid),
            (Cells{"DATE\\TIME", "Target Value", "Open", "High", "Low", "Close", "Change",
                   "Volume: ", "Turnover: ", "Open Interest:", "L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7"}));
  const CChartDataListWnd& list = windows.list;
  EXPECT_EQ(list.FindRow(kDataListTimeKey), 1);
  EXPECT_EQ(list.FindRow(DataListSeriesKey(kChartFieldOpen, 0)), 3);
  EXPECT_EQ(list.FindRow(DataListSeriesKey(kChartFieldInterest, 0)), 10);
  // Keys of the eight lines end in 2 to 9.
  for (int line = 0; line < 8; ++line) EXPECT_EQ(list.FindRow((77u << 16) | (line + 2u)), 11 + line);
  EXPECT_EQ(windows.listGrid.Look(18, 1).textColor, (CGridColor{0, 0, 7}));
}

TEST(ChartDataList, TickBarsListTheLastTradeAndCompareSeriesFollow) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, false, false, true, kPeriodPerChange), CBarPeriod(kPeriodPerChange));
  // Series 1 is built as daily, yet the view's period decides the rows, so it too gets L.Trade in
  // place of the four prices.
  view.SetSeries(1, DailySeries(kThreeDays, true, false, false));
  view.BuildDataList();
  EXPECT_EQ(Labels(windows.listGrid),
            (Cells{"DATE\\TIME", "Target Value", "L.Trade", "Change", "L.Trade", "Change", "Volume: "}));
  EXPECT_EQ(windows.list.FindRow(DataListSeriesKey(kChartFieldClose, 1)), 5);
  EXPECT_EQ(windows.list.FindRow(DataListSeriesKey(kChartFieldVolume, 1)), 7);
}

TEST(ChartDataList, ValuesRoundOnlyStudyLinesAndUnknownKeysAreIgnored) {
  CGridCore grid;
  CChartDataListWnd list(grid);
  // The low three bits hold line + 2 modulo 8: 5 gives 7, 6 gives 0 and 7 gives 1. Of the four
  // keys here, the value under the first is expected rounded to four decimals; the others keep
  // their digits.
  const uint32_t line5 = DataListStudyKey(9, 5);  // low bits 7
  const uint32_t line6 = DataListStudyKey(9, 6);  // low bits 0
  const uint32_t line7 = DataListStudyKey(9, 7);  // low bits 1
  const uint32_t close = DataListSeriesKey(kChartFieldClose, 0);
  for (uint32_t key : {line5, line6, line7, close}) list.AddItem("x", "", 0, key);
  list.SetItemValue(line5, 1.23456789, ChartRgb(255, 0, 0));
  list.SetItemValue(line6, 1.23456789, 0);
  list.SetItemValue(line7, 1.23456789, 0);
  list.SetItemValue(close, 98765.4321, 0);
  EXPECT_EQ(list.GetItemText(line5), "1.2346");
  EXPECT_EQ(list.GetItemText(line6), "1.23456789");
  EXPECT_EQ(list.GetItemText(line7), "1.23456789");
  EXPECT_EQ(list.GetItemText(close), "98765.4321");
  EXPECT_EQ(grid.Look(1, 1).textColor, (CGridColor{255, 0, 0}));
  // Values that are no numbers show nothing.
  list.SetItemValue(close, std::numeric_limits<double>::quiet_NaN(), 0);
  EXPECT_EQ(list.GetItemText(close), "");

  // Writing under a key that has no row does nothing; it does not add one.
  list.SetItemText(12345, "lost", 0);
  list.SetItemValue(12345, 1, 0);
  EXPECT_EQ(grid.RowCount(), 4);
  // A key added again points at its newer row.
  list.AddItem("again", "v", 0, close);
  EXPECT_EQ(list.FindRow(close), 5);
  list.Clear();
  // 0 stands for no row, since row 0 is the header.
  EXPECT_EQ(list.FindRow(close), 0);
  EXPECT_EQ(grid.RowCount(), 0);
}

TEST(ChartDataList, RefilledAfterASymbolChangeAndClosedWhenASeriesGoes) {
  DataWindows windows;
  CCorvantiViewChart view;
  // What the chart window installs.
  testsupport::ChartHostFake hosts(view);
  // The view calls these on a symbol change and when a series goes; they lead back into the view,
  // which does the refill and the release.
  hosts.refillDataList = [&] { view.UpdateDataList(); };
  hosts.closeDataWindows = [&] { view.ReleaseDataWindows(); };
  LoadDaily(view, DailySeries(kThreeDays, false, false, false), CBarPeriod(kPeriodDaily));
  view.OnDataListCommand();
  view.OnDataTableCommand();
  EXPECT_EQ(windows.list.FindRow(DataListSeriesKey(kChartFieldClose, 1)), 0);

  view.SetSeries(1, DailySeries(kThreeDays, true, false, false));
  ASSERT_TRUE(view.SetSeriesSymbol(1, "0011"));
  EXPECT_EQ(windows.list.GetChart(), &view);
  EXPECT_NE(windows.list.FindRow(DataListSeriesKey(kChartFieldClose, 1)), 0);
  EXPECT_NE(windows.list.FindRow(DataListSeriesKey(kChartFieldVolume, 1)), 0);

  // Losing one series closes both windows, although series 0 is still there.
  view.ReleaseSeries(1);
  EXPECT_EQ(windows.list.GetChart(), nullptr);
  EXPECT_EQ(windows.table.GetChart(), nullptr);
  EXPECT_FALSE(windows.listFrame.visible);
  EXPECT_FALSE(windows.tableFrame.visible);
  EXPECT_EQ(view.m_dataListShown, 0);
  EXPECT_EQ(view.Settings().dataTableShown, 0);
  // A list that is off is not refilled.
  ASSERT_TRUE(view.SetSeriesSymbol(1, "0012"));
  EXPECT_EQ(windows.list.GetChart(), nullptr);
}

TEST(ChartDataList, CloseBoxSwitchesTheListOffAndAViewGoingReleasesBoth) {
  // The windows outlive the view, so a binding left behind would point at a destroyed chart.
  DataWindows windows;
  {
    CCorvantiViewChart view;
    LoadDaily(view, DailySeries(kThreeDays, false, false, false), CBarPeriod(kPeriodDaily));
    view.OnDataListCommand();
    windows.list.OnSysClose();
    EXPECT_EQ(view.m_dataListShown, 0);
    EXPECT_FALSE(windows.listFrame.visible);
    // The close box cleared the flag, so this command switches the list on again, not off.
    view.OnDataListCommand();
    view.OnDataTableCommand();
    EXPECT_EQ(windows.list.GetChart(), &view);
  }
  // No binding outlives its view.
  EXPECT_EQ(windows.list.GetChart(), nullptr);
  EXPECT_EQ(windows.table.GetChart(), nullptr);
}

TEST(ChartDataList, ReadoutAtAPositionAndBeyondTheBars) {
  StudyReadoutScope readout;
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, true, false, false), CBarPeriod(kPeriodDaily));
  auto study = std::make_unique<LinesStudy>(0, 2, 5);
  study->coveredFrom = 1;
  view.GetPaneStudies(0).push_back(std::move(study));
  view.BuildDataList();
  const CChartDataListWnd& list = windows.list;
  view.UpdateDataListValues(1, "10.5000");
  EXPECT_EQ(list.GetItemText(kDataListTimeKey), "2024/03/05");
  EXPECT_EQ(list.GetItemText(kDataListTargetKey), "10.5000");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldOpen, 0)), "10.2");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldHigh, 0)), "10.9");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldClose, 0)), "10.75");
  // 10.75 - 10.2 = 0.55. Changes of zero or more carry a plus sign here, and the list does not pad
  // values to the series' three decimals.
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldChange, 0)), "+0.55");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldVolume, 0)), "3400");
  EXPECT_EQ(list.GetItemText(DataListStudyKey(5, 0)), "1.1235");
  EXPECT_EQ(list.GetItemText(DataListStudyKey(5, 1)), "2.1235");

  // A bar the study does not cover empties its cells.
  view.UpdateDataListValues(0, "");
  // The first bar has no close before it, so its change reads +0.
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldChange, 0)), "+0");
  EXPECT_EQ(list.GetItemText(DataListStudyKey(5, 0)), "");
  // Beyond the bars the series and study cells are emptied.
  view.UpdateDataListValues(1, "x");
  view.UpdateDataListValues(40, "");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldClose, 0)), "");
  EXPECT_EQ(list.GetItemText(DataListSeriesKey(kChartFieldVolume, 0)), "");
  EXPECT_EQ(list.GetItemText(DataListStudyKey(5, 1)), "");
}

TEST(ChartDataList, PointAndFigureReadoutNamesTheColumnUnderTheCursor) {
  DataWindows windows;
  CCorvantiViewChart view;
  LoadDaily(view, DailySeries(kThreeDays, false, false, false), CBarPeriod(kPeriodDaily));
  for (int16_t kind : {kPanePointFigure, kPaneRenko}) {
    SCOPED_TRACE(kind);
    view.SetPaneKind(0, kind);
    // Two columns: the first ends at bar 0, the second at bar 2.
    view.FreePositionMap();
    // These replace the three positions of the daily axis: position 0 now means bar 0, closing at
    // 10.2, and position 1 means bar 2, closing at 10.6. Position 2 has no column, so its close is
    // empty.
    view.AddPosition(0);
    view.AddPosition(2);
    view.BuildDataList();
    view.UpdateDataListValues(1, "");
    EXPECT_EQ(windows.list.GetItemText(DataListSeriesKey(kChartFieldClose, 0)), "10.6");
    EXPECT_EQ(windows.list.GetItemText(kDataListTimeKey), "2024/03/06");
    view.UpdateDataListValues(0, "");
    EXPECT_EQ(windows.list.GetItemText(DataListSeriesKey(kChartFieldClose, 0)), "10.2");
    view.UpdateDataListValues(2, "");
    EXPECT_EQ(windows.list.GetItemText(DataListSeriesKey(kChartFieldClose, 0)), "");
  }
}

}  // namespace CV_TEST_NS
