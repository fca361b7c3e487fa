/*
 * Cuts a grid into numbered pages: Make turns device and grid sizes into page counts, and PageAt
 * uses those counts to turn a page number back into row and column ranges, so it needs the same
 * rows and columns Make was given.
 */
#include "pages/monitor/monitor_print.h"

#include <algorithm>

namespace {

// Rounds up: 45 rows at 20 a page give 2 + 1 = 3.
int Bands(int count, int perBand) { return std::max(1, count / perBand + (count % perBand ? 1 : 0)); }

}  // namespace

CMonitorPrintLayout CMonitorPrintLayout::Make(int lineHeight, int columnPitch, int width, int height, int rows,
                                              int columns) {
  CMonitorPrintLayout layout;
  // Ten lines are kept for the header and the margins.
  layout.linesPerPage = std::max(1, height / std::max(1, lineHeight) - 10);
  layout.columnsPerPage = std::max(1, width / std::max(1, columnPitch) - 1);
  layout.pagesAcross = Bands(std::max(0, columns), layout.columnsPerPage);
  layout.pagesDown = Bands(std::max(0, rows), layout.linesPerPage);
  layout.totalPages = layout.pagesDown * layout.pagesAcross;
  return layout;
}

CMonitorPrintLayout::Page CMonitorPrintLayout::PageAt(int page, int rows, int columns) const {
  Page out;
  if (page < 1 || page > totalPages || pagesAcross < 1) return out;
  const int down = totalPages / pagesAcross;
  out.firstRow = linesPerPage * ((page - 1) % down);
  // With 3 pages down, page 4 gives 4 / 3 + 1 = band 2, while page 3 divides evenly and stays in
  // band 1.
  const int band = page / down + (page % down ? 1 : 0);
  out.lastRow = std::min(out.firstRow + linesPerPage, rows);
  out.firstColumn = columnsPerPage * (band - 1);
  out.lastColumn = std::min(band * columnsPerPage, columns);
  return out;
}
