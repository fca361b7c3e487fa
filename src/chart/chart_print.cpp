/*
 * Prints a chart either as one stretched picture or as a paged table of text rows. OnBeginPrinting
 * makes that choice and stores it, with the rows per page, in the shared print state; OnPrint
 * reads both back for each page, so it must run after OnBeginPrinting. The picture path maps the
 * screen rectangle onto the page and lets the site draw its panes. The row path numbers the rows
 * of all series in one sequence and draws the slice that belongs to the current page. The free
 * functions do the arithmetic and build the texts without touching a device.
 */
#include "chart/chart_print.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_view_types.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/format.h"

namespace {

// Period kinds of the tick-based bars (per change, per tick): one price.
constexpr int32_t kKindPerChange = 17;
constexpr int32_t kKindPerTick = 18;
constexpr int32_t kMaxDecimals = 10;

// Saturates instead of wrapping, so row numbers and positions computed in 64 bits keep their order
// when they pass the 32-bit range.
int32_t ClampToInt(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The page less the margin; a page no larger than the margin is used whole.
int32_t UsableExtent(int32_t extent, int32_t margin) {
  // With a margin of 150, an extent of 5000 gives 4850, while 100 stays 100 and 0 becomes 1.
  if (extent > margin) return extent - margin;
  return std::max(1, extent);
}

}  // namespace

// Scales by dpi / 600 and rounds: 150 at 300 dpi gives 75, and 100 at 96 dpi gives 16. A dpi of
// zero or less counts as 600, which returns the length unchanged.
int32_t ChartPrintUnits(int32_t at600, int32_t dpi) {
  if (dpi <= 0) dpi = 600;
  const double units = std::round(static_cast<double>(at600) * dpi / 600.0);
  return std::max<int32_t>(1, ClampToInt(static_cast<int64_t>(units)));
}

int32_t CalcPrintRowsPerPage(int32_t pageHeight, int32_t lineHeight) {
  // A page 6600 units tall with lines of 100 holds 66 lines, which leaves 56 rows. A line height
  // of 0 counts as 1, so the division is defined.
  const int32_t rows = pageHeight / std::max(1, lineHeight) - kChartPrintReservedLines;
  return std::max(1, rows);
}

int32_t CalcPrintPageCount(int32_t rows, int32_t rowsPerPage) {
  rowsPerPage = std::max(1, rowsPerPage);
  // Rounds up: 57 rows at 56 a page give (57 + 55) / 56 = 2 pages. The sum is taken in 64 bits
  // because rows near the 32-bit limit would overflow it.
  const int64_t pages = (static_cast<int64_t>(std::max(0, rows)) + rowsPerPage - 1) / rowsPerPage;
  return std::max<int32_t>(1, ClampToInt(pages));
}

CChartPrintMapping CalcChartPrintMapping(const CChartRect& screen, const CChartRect& page, int32_t dpi) {
  const int32_t margin = ChartPrintUnits(kChartPrintMargin, dpi);
  CChartPrintMapping m;
  m.window = {std::max(1, screen.Width()), std::max(1, screen.Height())};
  m.viewport = {UsableExtent(page.Width(), margin), UsableExtent(page.Height(), margin)};
  // The two scales are independent, so the picture fills the page and its proportions may change.
  // A window 800 wide on a viewport 4800 wide gives a scaleX of 6.
  m.scaleX = static_cast<double>(m.viewport.cx) / m.window.cx;
  m.scaleY = static_cast<double>(m.viewport.cy) / m.window.cy;
  return m;
}

CChartPrintRowLayout CalcChartPrintRowLayout(const CChartPrintInfo& info, int32_t rowsPerPage) {
  CChartPrintRowLayout layout;
  layout.rowsPerPage = std::max(1, rowsPerPage);
  // Page numbers start at 1 and row numbers at 0: page 3 with 56 rows a page starts at row 112. A
  // current page below 1 is taken as the first.
  layout.firstRow = ClampToInt(static_cast<int64_t>(std::max(1, info.currentPage) - 1) * layout.rowsPerPage);
  layout.lineHeight = std::max(1, info.lineHeight);
  layout.width = info.page.right;
  // The window origin sits at (page left, -drop): the rows start that far
  // below the page top.
  layout.originX = -info.page.left;
  layout.originY = ChartPrintUnits(kChartPrintRowsDrop, info.dpi);
  // Columns are placed in seventieths of the width: a width of 4900 gives u = 70, so the second
  // column starts at 1050 and the last at 4410.
  const int32_t u = std::max(0, layout.width) / 70;
  layout.columnX = {3, 15 * u, 23 * u, 31 * u, 39 * u, 47 * u, 55 * u, 63 * u};
  return layout;
}

int32_t CChartPrintRowLayout::LineY(int32_t line) const {
  return ClampToInt(static_cast<int64_t>(originY) + static_cast<int64_t>(line) * lineHeight);
}

CChartDataColumns ChartPrintColumns(const CPriceSeries& series, const CBarPeriod& period) {
  CChartDataColumns columns;
  columns.closeOnly = period.GetKind() == kKindPerChange || period.GetKind() == kKindPerTick;
  columns.volume = series.HasVolume() != 0;
  columns.turnover = series.HasTurnover() != 0;
  // Period types run from coarse to fine, so a type up to kPeriodDaily means daily or coarser.
  columns.interest = series.HasInterest() != 0 && period.GetType() <= kPeriodDaily;
  return columns;
}

std::string FormatPrintRowTime(const CTimeKey& time, int32_t periodType) {
  if (periodType > kPeriodDaily)
    return FormatC("%02d:%02d %02d/%02d", time.GetHour(), time.GetMinute(), time.GetMonth(), time.GetDay());
  return FormatC("%d/%02d/%02d", time.GetYear(), time.GetMonth(), time.GetDay());
}

// Adds the cells in a fixed order and leaves out those whose column is off, so later cells move
// left. All columns on give 8 cells, as many as the layout has positions; a close-only bar with
// volume gives 3.
std::vector<std::string> BuildPrintRowCells(const CPriceBar& bar, const CChartDataColumns& columns, int32_t periodType,
                                            int32_t decimals) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  std::vector<std::string> cells{FormatPrintRowTime(bar.GetTime(), periodType)};
  if (!columns.closeOnly) {
    for (double price : {bar.GetOpen(), bar.GetHigh(), bar.GetLow()}) cells.push_back(FormatFixedC(price, decimals));
  }
  cells.push_back(FormatFixedC(bar.GetClose(), decimals));
  if (columns.volume) cells.push_back(FormatFixedC(bar.GetVolume(), 0));
  if (columns.turnover) cells.push_back(FormatFixedC(bar.GetTurnover(), 0));
  if (columns.interest) cells.push_back(FormatFixedC(bar.GetCumInterest(), 0));
  return cells;
}

// ---- printing a chart ----

int CChartPrinter::GetPrintRowCount() const {
  int64_t rows = kChartPrintFirstRow;
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    // The 3 stands for the symbol, caption and rule rows that PrintDataRows prints before the
    // bars; the two must change together. Series of 100 and 50 bars give 3 + 103 + 53 = 159.
    if (const CPriceSeries* series = m_site.GetSeries(n)) rows += static_cast<int64_t>(series->GetBarCount()) + 3;
  }
  return ClampToInt(rows);
}

void CChartPrinter::OnBeginPrinting(CChartDC& /*dc*/, CChartPrintInfo& info) {
  CChartPrintState& state = m_state;
  state.printChart = 1;
  // The dialog starts with the picture chosen; cancelling it keeps that.
  if (m_site.IsDataTableShown() && state.printChartDialog)
    state.printChart = state.printChartDialog().value_or(1) ? 1 : 0;
  // The page count is derived from this value, and PrintDataRows later cuts its pages with the
  // same one, so the number of pages agrees with what is printed.
  state.rowsPerPage = CalcPrintRowsPerPage(info.page.Height(), info.lineHeight);
  state.pageCount = CalcPrintPageCount(GetPrintRowCount(), state.rowsPerPage);
  state.firstRowOfPage = 0;
  // The picture is one page, whatever the rows would take.
  info.maxPage = state.printChart ? 1 : state.pageCount;
  m_site.Redraw(0);
}

void CChartPrinter::OnPrint(CChartDC& dc, CChartPrintInfo& info) {
  if (m_state.printChart)
    PrintChart(dc, info);
  else
    PrintDataRows(dc, info);
}

bool CChartPrinter::PrintChart(CChartDC& dc, const CChartPrintInfo& info) {
  m_site.Redraw(0);
  const CChartRect screen = m_site.GetScreenRect();
  // Leaves before the device and the font are changed, so there is nothing to restore on this
  // path.
  if (screen.IsEmpty()) return false;
  const CChartPrintMapping mapping = CalcChartPrintMapping(screen, info.page, info.dpi);
  m_site.SetPrintScale(mapping.scaleX, mapping.scaleY);

  dc.Save();
  dc.SetMapping(mapping.window, mapping.viewport);
  // This is a reference to the site's own font, so the smaller height reaches the pane drawing.
  // The copy taken next is what puts the screen size back.
  CChartFont& font = m_site.DrawFont();
  const CChartFont screenFont = font;
  font.height = std::max(1, screenFont.height - 2);
  dc.SetFont(font);
  dc.SetTextColor(m_site.GetTextColor());
  dc.SetTransparentText();
  dc.SetTextAlign(kTextLeft | kTextTop);

  bool drew = false;
  if (m_site.HasTimeAxis()) {
    // PrintPane stands before the || on purpose: with drew first, the short circuit would skip the
    // remaining panes once one had drawn.
    for (int pane = 0; pane < kChartPanes; ++pane) drew = m_site.PrintPane(dc, pane) || drew;
    m_site.PrintObjects(dc);
  }

  // The screen font must be back before the last Redraw, or the screen picture would be laid out
  // with the reduced height.
  font = screenFont;
  dc.ResetMapping();
  dc.Restore();
  m_site.Redraw(0);
  return drew;
}

void CChartPrinter::PrintDataRows(CChartDC& dc, const CChartPrintInfo& info) {
  CChartPrintState& state = m_state;
  if (state.printHeader) state.printHeader(dc, kChartPrintTitle, info.currentPage);
  const CChartPrintRowLayout layout = CalcChartPrintRowLayout(info, state.rowsPerPage);
  state.firstRowOfPage = layout.firstRow;

  dc.Save();
  dc.SetFont(info.rowFont);
  dc.SetTextColor(ChartRgb(0, 0, 0));
  dc.SetTransparentText();
  dc.SetTextAlign(kTextLeft | kTextTop);
  dc.SetPen(ChartRgb(0, 0, 0));

  int32_t row = kChartPrintFirstRow;
  int32_t line = kChartPrintFirstRow;
  // Every row is counted, printed or not, so each lands on one page only.
  const auto printRow = [&](const auto& draw) {
    if (layout.IsOnPage(row)) {
      draw(layout.LineY(line));
      ++line;
    }
    ++row;
  };
  const auto textAt = [&](int32_t x, int32_t y, const std::string& text) { dc.TextOut(layout.originX + x, y, text); };
  const auto cellsAt = [&](int32_t y, const std::vector<std::string>& cells) {
    for (size_t c = 0; c < cells.size() && c < kChartPrintColumns; ++c) textAt(layout.columnX[c], y, cells[c]);
  };

  const CBarPeriod period = m_site.GetBarPeriod();
  const int32_t periodType = period.GetType();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* series = m_site.GetSeries(n);
    if (!series) continue;
    const CChartDataColumns columns = ChartPrintColumns(*series, period);
    // The texts are made inside the callbacks, which run only for a row on this page; rows of
    // earlier pages are merely counted.
    printRow([&](int32_t y) { textAt(layout.width / 2, y, m_site.GetSeriesSymbol(n)); });
    printRow([&](int32_t y) { cellsAt(y, GetChartDataCaptions(columns)); });
    printRow([&](int32_t y) { dc.DrawLine(layout.originX, y, layout.originX + layout.width, y); });
    const int32_t decimals = series->GetDecimals();
    // Bars are printed from the last index down to 0.
    for (int32_t i = series->GetBarCount() - 1; i >= 0; --i) {
      // Rows past the page end need no text.
      if (row >= layout.EndRow()) break;
      printRow([&](int32_t y) { cellsAt(y, BuildPrintRowCells(*series->PeekBar(i), columns, periodType, decimals)); });
    }
    // The break inside the bar loop leaves only that loop; this one keeps the following series
    // from being walked.
    if (row >= layout.EndRow()) break;
  }
  dc.Restore();
}
