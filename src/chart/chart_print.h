// Printing a chart view: either its picture, stretched to the page, or its
// data table as text rows, one row per bar, cut into pages. This side holds
// the page arithmetic and the row texts; the window side owns the printer
// and hands the view a drawing surface on it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_data_columns.h"
#include "chart/chart_dc.h"

#include "history/series/bar_period.h"

class CPriceBar;
class CPriceSeries;
class CTimeKey;

// The title of the page header above the data rows.
inline constexpr const char* kChartPrintTitle = "Chart";
// Device units kept free on the right of and below the printed picture, and
// the drop of the data rows below the page top, both at 600 dots per inch.
inline constexpr int32_t kChartPrintMargin = 150;
inline constexpr int32_t kChartPrintRowsDrop = 100;
// Lines of a page that the rows leave to the header and the blank lines.
inline constexpr int32_t kChartPrintReservedLines = 10;
// Rows before the first printed one: the blank lines under the header.
inline constexpr int32_t kChartPrintFirstRow = 3;
// Panes this small (screen pixels) are left off the printout.
inline constexpr int32_t kChartPrintMinPaneHeight = 30;
// Columns a data row has at most.
inline constexpr size_t kChartPrintColumns = 8;

// What one printout is printed on.
struct CChartPrintInfo {
  CChartRect page;          // the printable page in device units
  int32_t dpi = 600;        // device units per inch
  int32_t lineHeight = 0;   // text height + leading of the row font
  CChartFont rowFont;       // the font of the data rows
  int32_t currentPage = 1;  // 1 is the first page
  int32_t maxPage = 1;      // the highest page there is to print
};

// The view's printing state and the windows it asks.
struct CChartPrintState {
  int32_t printChart = 0;  // 1 the picture, 0 the data rows
  int32_t rowsPerPage = 0;
  int32_t firstRowOfPage = 0;
  int32_t pageCount = 0;

  // The print-chart dialog, opened with "Print Chart" chosen: 1 for the
  // picture, 0 for the data table, none when cancelled. Unset: the picture.
  std::function<std::optional<int>()> printChartDialog;
  // The page header with its title, printed above the data rows.
  std::function<void(CChartDC& dc, const std::string& title, int32_t page)> printHeader;
};

// Device units for a length given at 600 dots per inch; at least 1.
int32_t ChartPrintUnits(int32_t at600, int32_t dpi);

// Data rows that fit on a page of `pageHeight` device units with rows
// `lineHeight` tall, less the reserved lines; always at least 1.
int32_t CalcPrintRowsPerPage(int32_t pageHeight, int32_t lineHeight);
// Pages that `rows` rows take, `rowsPerPage` a page; always at least 1.
int32_t CalcPrintPageCount(int32_t rows, int32_t rowsPerPage);

// How the screen picture lands on the page: the screen rectangle (window
// extent) is stretched onto the page less the margin (viewport extent).
// Both extents are at least 1 unit, so the scales are never zero: a page
// no larger than the margin is used whole.
struct CChartPrintMapping {
  CChartSize window;
  CChartSize viewport;
  double scaleX = 1.0;  // page units per screen pixel
  double scaleY = 1.0;
};
CChartPrintMapping CalcChartPrintMapping(const CChartRect& screen, const CChartRect& page, int32_t dpi);

// The data-row layout of one page.
struct CChartPrintRowLayout {
  int32_t firstRow = 0;     // the page's first row number
  int32_t rowsPerPage = 1;  // rows on the page
  int32_t lineHeight = 1;
  int32_t width = 0;    // W: the page's right edge
  int32_t originX = 0;  // device x of logical x 0
  int32_t originY = 0;  // device y of line 0
  std::array<int32_t, kChartPrintColumns> columnX{};

  // One past the page's last row (wide: the last page may end past 2^31).
  int64_t EndRow() const { return static_cast<int64_t>(firstRow) + rowsPerPage; }
  bool IsOnPage(int32_t row) const { return row >= firstRow && row < EndRow(); }
  // Device y of a line.
  int32_t LineY(int32_t line) const;
};
CChartPrintRowLayout CalcChartPrintRowLayout(const CChartPrintInfo& info, int32_t rowsPerPage);

// The columns the rows of a series show under the view's period: one price
// column for tick-based bars; open interest only for daily or coarser bars.
CChartDataColumns ChartPrintColumns(const CPriceSeries& series, const CBarPeriod& period);
// A bar's time as its row shows it: "hh:mm MM/DD" for bars finer than daily,
// else "YYYY/MM/DD".
std::string FormatPrintRowTime(const CTimeKey& time, int32_t periodType);
// The texts of one bar's row, column 0 (the time) to the last.
std::vector<std::string> BuildPrintRowCells(const CPriceBar& bar, const CChartDataColumns& columns, int32_t periodType,
                                            int32_t decimals);

// What the printing asks of its chart: the series, the screen layout the
// picture is stretched from, and the drawing of each pane and of the
// objects over them.
class IChartPrintSite {
 public:
  virtual ~IChartPrintSite() = default;
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual const std::string& GetSeriesSymbol(int n) const = 0;
  virtual CBarPeriod GetBarPeriod() const = 0;
  // The data window shows this chart's table (the dialog asks then).
  virtual bool IsDataTableShown() const = 0;
  virtual void Redraw(int rescale) = 0;
  // The picture as last laid out on the screen; empty before the first.
  virtual CChartRect GetScreenRect() const = 0;
  virtual void SetPrintScale(double x, double y) = 0;
  // The font the picture's texts are drawn in (printing shrinks it a step).
  virtual CChartFont& DrawFont() = 0;
  virtual ChartColor GetTextColor() const = 0;
  virtual bool HasTimeAxis() const = 0;
  // The pane's element with its studies and legend, unless the pane is
  // empty or too small to print: true when it drew.
  virtual bool PrintPane(CChartDC& dc, int pane) = 0;
  // The drawing tools, comments and marks over the panes.
  virtual void PrintObjects(CChartDC& dc) = 0;
};

// Printing a chart: the picture on one page, or the data rows on pages.
class CChartPrinter {
 public:
  explicit CChartPrinter(IChartPrintSite& site) : m_site(site) {}
  CChartPrinter(const CChartPrinter&) = delete;
  CChartPrinter& operator=(const CChartPrinter&) = delete;

  // 3 + (bars + 3) for every existing series.
  int GetPrintRowCount() const;
  // Chooses the picture or the data rows (asking when the data window is
  // shown) and sets the page count and the info's highest page.
  void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info);
  void OnPrint(CChartDC& dc, CChartPrintInfo& info);
  // False when there was nothing to draw (no bars, no screen layout).
  bool PrintChart(CChartDC& dc, const CChartPrintInfo& info);
  void PrintDataRows(CChartDC& dc, const CChartPrintInfo& info);
  CChartPrintState& State() { return m_state; }

 private:
  IChartPrintSite& m_site;
  CChartPrintState m_state;
};
