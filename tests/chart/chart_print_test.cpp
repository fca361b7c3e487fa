// Chart printing without a printer: the page arithmetic, the row texts and
// what the view draws on a recording surface for the picture and the rows.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_drawing.h"
#include "chart/chart_element.h"
#include "chart/chart_print.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart_test_util.h"
#include "elem_fixture.h"
#include "panes_test_util.h"
#include "recording_dc.h"
#include "settings/app_settings.h"
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;
using charttest::RecordedCall;
using charttest::RecordingDC;

// A printer page as the recorder sees it: it notes the page mapping and
// the clips given in device units.
class PrintRecordingDC : public RecordingDC {
 public:
  PrintRecordingDC() { printing = true; }
  std::vector<std::pair<CChartSize, CChartSize>> mappings;
  int resets = 0;
  std::vector<CChartRect> deviceClips;
  void SetMapping(CChartSize window, CChartSize viewport) override { mappings.emplace_back(window, viewport); }
  void ResetMapping() override { ++resets; }
  void ClipDeviceRect(const CChartRect& rect) override {
    deviceClips.push_back(rect);
    RecordingDC::ClipRect(rect);
  }
};

TEST(ChartPrintLayout, RowsPerPageAndPageCount) {
  struct Case {
    int32_t pageHeight, lineHeight, rowsPerPage;
  };
  for (const Case& c : std::vector<Case>{
           {7000, 100, 60},  // 70 lines less the 10 kept for the header
           {6999, 100, 59},
           {500, 0, 490},  // a zero line height counts as 1
           {50, 10, 1},    // fewer lines than the header keeps: still one row
           {0, 100, 1},    // no paper at all
           {-40, 100, 1},
       }) {
    EXPECT_EQ(CalcPrintRowsPerPage(c.pageHeight, c.lineHeight), c.rowsPerPage) << c.pageHeight << "/" << c.lineHeight;
  }
  struct PageCase {
    int32_t rows, rowsPerPage, pages;
  };
  for (const PageCase& c :
       std::vector<PageCase>{{106, 60, 2}, {120, 60, 2}, {121, 60, 3}, {3, 60, 1}, {0, 60, 1}, {5, 0, 5}, {5, -3, 5}}) {
    EXPECT_EQ(CalcPrintPageCount(c.rows, c.rowsPerPage), c.pages) << c.rows << "/" << c.rowsPerPage;
  }
}

TEST(ChartPrintLayout, PictureStretchesToThePageLessTheMargin) {
  struct MappingCase {
    const char* what;
    CChartRect screen, page;
    int32_t dpi;
    CChartSize window, viewport;
    double scaleX, scaleY;
  };
  const std::vector<MappingCase> cases = {
      {"600 dpi: the margin is 150 units",
       {0, 0, 800, 600},
       {0, 0, 4950, 6750},
       600,
       {800, 600},
       {4800, 6600},
       6.0,
       11.0},
      {"the margin follows the resolution",
       {0, 0, 800, 600},
       {0, 0, 9900, 13500},
       1200,
       {800, 600},
       {9600, 13200},
       12.0,
       22.0},
      {"a coarse printer gives a scale below 1, never 0",
       {0, 0, 1000, 1000},
       {0, 0, 595, 842},
       72,
       {1000, 1000},
       {577, 824},
       0.577,
       0.824},
      {"a page no larger than the margin is used whole",
       {0, 0, 800, 600},
       {0, 0, 100, 120},
       600,
       {800, 600},
       {100, 120},
       0.125,
       0.2},
      {"an empty screen picture divides by nothing",
       {0, 0, 0, 0},
       {0, 0, 4950, 6750},
       600,
       {1, 1},
       {4800, 6600},
       4800.0,
       6600.0},
  };
  for (const MappingCase& c : cases) {
    const CChartPrintMapping m = CalcChartPrintMapping(c.screen, c.page, c.dpi);
    EXPECT_EQ(m.window, c.window) << c.what;
    EXPECT_EQ(m.viewport, c.viewport) << c.what;
    EXPECT_DOUBLE_EQ(m.scaleX, c.scaleX) << c.what;
    EXPECT_DOUBLE_EQ(m.scaleY, c.scaleY) << c.what;
  }

  // Pages smaller than the margin, empty or inverted: nothing is zero.
  for (const CChartRect& page : {CChartRect{0, 0, 100, 120}, CChartRect{0, 0, 0, 0}, CChartRect{0, 0, -5, 1}}) {
    const CChartPrintMapping m = CalcChartPrintMapping({0, 0, 800, 600}, page, 600);
    EXPECT_GE(m.viewport.cx, 1);
    EXPECT_GE(m.viewport.cy, 1);
    EXPECT_GT(m.scaleX, 0.0);
    EXPECT_GT(m.scaleY, 0.0);
  }
}

TEST(ChartPrintLayout, RowColumnsAndPageRows) {
  CChartPrintInfo info;
  info.page = {0, 0, 7000, 9000};
  info.lineHeight = 100;
  info.currentPage = 3;
  const CChartPrintRowLayout layout = CalcChartPrintRowLayout(info, 60);
  EXPECT_EQ(layout.firstRow, 120);
  EXPECT_TRUE(layout.IsOnPage(120));
  EXPECT_TRUE(layout.IsOnPage(179));
  EXPECT_FALSE(layout.IsOnPage(119));
  EXPECT_FALSE(layout.IsOnPage(180));
  EXPECT_EQ(layout.columnX, (std::array<int32_t, 8>{3, 1500, 2300, 3100, 3900, 4700, 5500, 6300}));
  EXPECT_EQ(layout.LineY(3), 100 + 300);  // the rows start 100 units down
  // A page narrower than 70 units puts every column but the first at 0.
  info.page = {0, 0, 60, 9000};
  EXPECT_EQ(CalcChartPrintRowLayout(info, 60).columnX[7], 0);
  // Page 0 (none chosen) counts as the first.
  info.currentPage = 0;
  EXPECT_EQ(CalcChartPrintRowLayout(info, 0).firstRow, 0);
  // A page far past the rows holds none of them, without overflowing.
  info.currentPage = std::numeric_limits<int32_t>::max();
  const CChartPrintRowLayout far = CalcChartPrintRowLayout(info, 60);
  EXPECT_EQ(far.firstRow, std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(far.IsOnPage(std::numeric_limits<int32_t>::max() - 1));
  info.lineHeight = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(CalcChartPrintRowLayout(info, 1).LineY(3), std::numeric_limits<int32_t>::max());
}

TEST(ChartPrintRows, TimeTextsFollowThePeriod) {
  const CTimeKey time(2024, 3, 15, 9, 31, 0);
  EXPECT_EQ(FormatPrintRowTime(time, kPeriod1Minute), "09:31 03/15");
  EXPECT_EQ(FormatPrintRowTime(time, kPeriod8Hours), "09:31 03/15");
  EXPECT_EQ(FormatPrintRowTime(time, kPeriodDaily), "2024/03/15");
  EXPECT_EQ(FormatPrintRowTime(time, kPeriodYearly), "2024/03/15");
}

TEST(ChartPrintRows, CellsAndColumnsOfABar) {
  CPriceBar bar(CTimeKey(2024, 3, 15, 0, 0, 0), 10.5, 11.25, 12, 9.875, 0, 0, 1234.4, 98765.6, 0);
  bar.SetCumInterest(4321);
  auto series = std::make_unique<CPriceSeries>();
  series->SetSymbolFlags(1, 1, 1);

  // Daily: open, high, low, close, then volume, turnover and interest.
  CChartDataColumns columns = ChartPrintColumns(*series, CBarPeriod(kPeriodDaily));
  EXPECT_FALSE(columns.closeOnly);
  EXPECT_TRUE(columns.interest);
  EXPECT_EQ(BuildPrintRowCells(bar, columns, kPeriodDaily, 2),
            (std::vector<std::string>{"2024/03/15", "10.50", "12.00", "9.88", "11.25", "1234", "98766", "4321"}));
  EXPECT_EQ(GetChartDataCaptions(columns).size(), 8u);

  // Intraday bars leave the open interest out.
  columns = ChartPrintColumns(*series, CBarPeriod(kPeriod5Minutes));
  EXPECT_FALSE(columns.interest);
  EXPECT_EQ(BuildPrintRowCells(bar, columns, kPeriod5Minutes, 3).size(), 7u);

  // Tick-based bars print the close alone; decimals out of range are held.
  for (int32_t type : {kPeriodPerChange, kPeriodPerTick}) {
    columns = ChartPrintColumns(*series, CBarPeriod(type));
    EXPECT_TRUE(columns.closeOnly);
    EXPECT_EQ(BuildPrintRowCells(bar, columns, type, -1),
              (std::vector<std::string>{"00:00 03/15", "11", "1234", "98766"}));
  }
  series->SetSymbolFlags(0, 0, 0);
  columns = ChartPrintColumns(*series, CBarPeriod(kPeriodDaily));
  EXPECT_EQ(BuildPrintRowCells(bar, columns, kPeriodDaily, 99).size(), 5u);
}

// A view with a daily series, measured through the recorder (text 15 high,
// 6 pixels a character).
struct PrintFixture : ::testing::Test {
  panestest::RecordingSource source;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  RecordingDC screen;
  CAppSettings saved = AppSettings();
  int redraws = 0;

  void SetUp() override {
    hosts.Attach(view);
    hosts.redraw = [this](int) { ++redraws; };
    view.SetDataSource(&source);
    view.UpdateChartFont(screen);
  }
  void TearDown() override { AppSettings() = saved; }

  void AddSeries(int n, int bars, int32_t type = kPeriodDaily) {
    std::vector<charttest::BarSpec> specs;
    CTimeKey day(2023, 3, 1, 0, 0, 0);
    for (int i = 0; i < bars; ++i) {
      const double c = 100 + i;
      specs.push_back({day, c - 0.5, c, c + 1, c - 1, 0, 1000.0 + i, 0, 0});
      day.AddDay();
    }
    auto series = charttest::MakeSeries(type, specs);
    series->SetDecimals(2);
    series->SetSymbolFlags(1, 0, 0);
    view.SetSeries(n, std::move(series));
    if (n == 0) view.AddSeriesToTimeAxis(0);
  }

  elemtest::RangeChart& MakeChart(int pane, char kind) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<elemtest::RangeChart>(&view, series, &view.GetPaneStudies(pane));
    element->SetPaneIndex(pane);
    for (int s = 0; s < 2; ++s) {
      element->hasRange[s] = true;
      element->lo[s] = 90;
      element->hi[s] = 140;
    }
    elemtest::RangeChart& raw = *element;
    view.SetPaneChart(pane, std::move(element));
    view.AddPaneSeries(pane, 0);
    return raw;
  }

  // A page that holds 60 rows of 100 units.
  static CChartPrintInfo RowsPage() {
    CChartPrintInfo info;
    info.page = {0, 0, 7000, 7000};
    info.lineHeight = 100;
    info.rowFont.height = 80;
    return info;
  }
};

TEST_F(PrintFixture, RowCountAddsThreeRowsPerSeriesAndThreeBlankLines) {
  EXPECT_EQ(view.GetPrintRowCount(), 3);
  AddSeries(0, 100);
  EXPECT_EQ(view.GetPrintRowCount(), 106);
  AddSeries(2, 10);  // a gap in the slots is no series
  EXPECT_EQ(view.GetPrintRowCount(), 119);
}

TEST_F(PrintFixture, TheDialogIsAskedOnlyWhileTheDataWindowShows) {
  AddSeries(0, 100);
  int asked = 0;
  std::optional<int> answer = 0;
  view.GetPrintState().printChartDialog = [&] {
    ++asked;
    return answer;
  };
  PrintRecordingDC dc;
  CChartPrintInfo info = RowsPage();

  // Hidden data window: the picture, one page, no question.
  view.Settings().dataTableShown = 0;
  view.OnBeginPrinting(dc, info);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(view.GetPrintState().printChart, 1);
  EXPECT_EQ(info.maxPage, 1);
  EXPECT_EQ(view.GetPrintState().rowsPerPage, 60);
  EXPECT_EQ(view.GetPrintState().pageCount, 2);

  // Shown: the data table as chosen, on the pages the rows take.
  view.Settings().dataTableShown = 1;
  view.OnBeginPrinting(dc, info);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(view.GetPrintState().printChart, 0);
  EXPECT_EQ(info.maxPage, 2);

  // Cancelled: the picture.
  answer.reset();
  view.OnBeginPrinting(dc, info);
  EXPECT_EQ(view.GetPrintState().printChart, 1);
  EXPECT_EQ(info.maxPage, 1);

  // No dialog installed: the picture with the default options.
  view.GetPrintState().printChartDialog = nullptr;
  view.OnBeginPrinting(dc, info);
  EXPECT_EQ(view.GetPrintState().printChart, 1);
}

// The row texts each page printed, by line.
std::map<int32_t, std::vector<std::string>> RowsByLine(const RecordingDC& dc) {
  std::map<int32_t, std::vector<std::string>> rows;
  for (const RecordedCall* c : dc.Calls(ERecordedKind::kText)) rows[c->textPoint.y].push_back(c->text);
  return rows;
}

TEST_F(PrintFixture, DataRowsAreCutIntoConsecutivePages) {
  AddSeries(0, 200);
  view.SetSeriesSymbol(0, "0005", true);
  AddSeries(1, 20);
  view.Settings().dataTableShown = 1;
  view.GetPrintState().printChartDialog = [] { return std::optional<int>(0); };
  std::vector<std::pair<std::string, int32_t>> headers;
  view.GetPrintState().printHeader = [&](CChartDC&, const std::string& title, int32_t page) {
    headers.emplace_back(title, page);
  };
  CChartPrintInfo info = RowsPage();
  PrintRecordingDC begin;
  view.OnBeginPrinting(begin, info);
  ASSERT_EQ(view.GetPrintRowCount(), 3 + 203 + 23);
  ASSERT_EQ(info.maxPage, 4);

  std::vector<std::string> times;  // every bar's time text, all pages
  for (int page = 1; page <= info.maxPage; ++page) {
    PrintRecordingDC dc;
    info.currentPage = page;
    view.OnPrint(dc, info);
    EXPECT_EQ(view.GetPrintState().firstRowOfPage, (page - 1) * 60);
    const auto rows = RowsByLine(dc);
    ASSERT_FALSE(rows.empty());
    // The first printed line is line 3, 100 units below the page top.
    EXPECT_EQ(rows.begin()->first, 100 + 3 * 100);
    // Page 1 holds rows 3-59, the others 60 rows (the last what is left).
    const size_t rules = dc.Count(ERecordedKind::kLine);
    const size_t expected = page == 1 ? 57 : page < 4 ? 60 : (3 + 203 + 23) - 180;
    EXPECT_EQ(rows.size() + rules, expected) << "page " << page;
    for (const auto& [y, texts] : rows)
      if (texts.size() > 1 && texts[0].find('/') != std::string::npos) times.push_back(texts[0]);
    if (page == 1) {
      // Symbol, captions and rule, then the newest bar first.
      const auto first = rows.begin();
      EXPECT_EQ(first->second, std::vector<std::string>{"0005"});
      EXPECT_EQ(dc.FindText("0005")->textPoint.x, 3500);
      EXPECT_EQ(std::next(first)->second, (std::vector<std::string>{"Date", "Open", "High", "Low", "Close", "Volume"}));
      ASSERT_EQ(rules, 1u);
      const RecordedCall* rule = dc.Calls(ERecordedKind::kLine)[0];
      EXPECT_EQ(rule->points[0], (CChartPoint{0, 100 + 5 * 100}));
      EXPECT_EQ(rule->points[1], (CChartPoint{7000, 100 + 5 * 100}));
      const auto newest = std::next(first, 2);
      EXPECT_EQ(newest->second,
                (std::vector<std::string>{"2023/09/16", "298.50", "300.00", "298.00", "299.00", "1199"}));
      EXPECT_EQ(dc.FindText("298.50")->textPoint.x, 1500);
      EXPECT_EQ(dc.FindText("298.50")->state.font.height, 80);
    }
  }
  EXPECT_EQ(times.size(), 220u);  // every bar on exactly one page
  // A page past the last has the header and no rows.
  PrintRecordingDC past;
  info.currentPage = 1000000;
  view.OnPrint(past, info);
  EXPECT_TRUE(past.calls.empty());
  headers.pop_back();
  EXPECT_EQ(headers,
            (std::vector<std::pair<std::string, int32_t>>{{"Chart", 1}, {"Chart", 2}, {"Chart", 3}, {"Chart", 4}}));
}

TEST_F(PrintFixture, PicturePrintsTheScreenLayoutStretchedToThePage) {
  AddSeries(0, 30);
  elemtest::RangeChart& price = MakeChart(0, ',');
  elemtest::RangeChart& volume = MakeChart(1, '3');
  const CChartRect client{0, 0, 600, 400};
  ASSERT_TRUE(view.Drawing().DrawChart(screen, client, 1));
  const int priceDraws = price.drawCount;
  const int volumeDraws = volume.drawCount;
  int tools = -1;
  testsupport::ChartDrawHostFake drawHost(view);
  drawHost.drawTools = [&](CChartDC&, int screenFlag) { tools = screenFlag; };
  price.SetManualScale(true);

  const int32_t fontHeight = view.GetDrawFont().height;
  PrintRecordingDC dc;
  CChartPrintInfo info;
  info.page = {0, 0, 3150, 4150};
  const int redrawsBefore = redraws;
  ASSERT_TRUE(view.PrintChart(dc, info));
  EXPECT_EQ(redraws, redrawsBefore + 2);  // before, for a current layout, and after
  ASSERT_EQ(dc.mappings.size(), 1u);
  EXPECT_EQ(dc.mappings[0].first, (CChartSize{600, 400}));
  EXPECT_EQ(dc.mappings[0].second, (CChartSize{3000, 4000}));
  EXPECT_EQ(dc.resets, 1);
  EXPECT_EQ(dc.saveDepth, 0);
  EXPECT_EQ(price.drawCount, priceDraws + 1);
  EXPECT_EQ(volume.drawCount, volumeDraws + 1);
  EXPECT_EQ(tools, 0);
  // The manually scaled element clips its plot in page units.
  ASSERT_EQ(dc.deviceClips.size(), 1u);
  const CChartRect plot = price.GetPlotRect();
  EXPECT_EQ(dc.deviceClips[0], (CChartRect{plot.left * 5, plot.top * 10, plot.right * 5, plot.bottom * 10}));
  // Texts in a font 2 smaller; the screen's font comes back afterwards.
  const std::vector<const RecordedCall*> texts = dc.Calls(ERecordedKind::kText);
  ASSERT_FALSE(texts.empty());
  for (const RecordedCall* c : texts) EXPECT_EQ(c->state.font.height, fontHeight - 2) << c->text;
  EXPECT_EQ(view.GetDrawFont().height, fontHeight);
}

TEST_F(PrintFixture, PictureSkipsPanesTooSmallAndPrintsNothingWithoutBars) {
  AddSeries(0, 30);
  elemtest::RangeChart& price = MakeChart(0, ',');
  elemtest::RangeChart& volume = MakeChart(1, '3');
  // 80 pixels high: the volume pane gets under 30.
  ASSERT_TRUE(view.Drawing().DrawChart(screen, {0, 0, 600, 80}, 1));
  ASSERT_LE(view.GetPaneRect(1).Height(), 30);
  const int priceDraws = price.drawCount;
  const int volumeDraws = volume.drawCount;
  PrintRecordingDC dc;
  CChartPrintInfo info;
  info.page = {0, 0, 3150, 4150};
  EXPECT_TRUE(view.PrintChart(dc, info));
  EXPECT_EQ(price.drawCount, priceDraws + 1);
  EXPECT_EQ(volume.drawCount, volumeDraws);

  // An empty time axis prints no pane; a zero-size page is no fault.
  view.ClearTimeAxis();
  PrintRecordingDC empty;
  info.page = {0, 0, 0, 0};
  EXPECT_FALSE(view.PrintChart(empty, info));
  EXPECT_EQ(price.drawCount, priceDraws + 1);
  ASSERT_EQ(empty.mappings.size(), 1u);
  EXPECT_GE(empty.mappings[0].second.cx, 1);
}

TEST_F(PrintFixture, PictureWithoutAScreenLayoutPrintsNothing) {
  AddSeries(0, 30);
  MakeChart(0, ',');
  PrintRecordingDC dc;
  CChartPrintInfo info;
  info.page = {0, 0, 3150, 4150};
  EXPECT_FALSE(view.PrintChart(dc, info));
  EXPECT_TRUE(dc.calls.empty());
  EXPECT_TRUE(dc.mappings.empty());
}

}  // namespace CV_TEST_NS
