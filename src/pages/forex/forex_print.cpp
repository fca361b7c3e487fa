/*
 * Works out how many rows and columns fit a page, and which part of the table a page shows. Pages
 * run down the rows of one column band before the next band starts.
 */
#include "pages/forex/forex_print.h"

#include <algorithm>

CForexPrintLayout CForexPrintLayout::Make(int height, int width, int lineHeight, int charWidth, int rows, int cols) {
  CForexPrintLayout layout;
  layout.lineHeight = std::max(1, lineHeight);
  layout.colWidth = 8 * std::max(1, charWidth);
  // A page too small for the caption lines still prints one row (and one
  // column) rather than dividing by zero.
  layout.rowsPerPage = std::max(1, height / layout.lineHeight / 3 - 3);
  layout.colsPerPage = std::max(1, width / layout.colWidth);
  // Rounds up: 10 columns at 4 per page give (10 + 3) / 4 = 3 bands.
  layout.bands = std::max(1, (std::max(cols, 0) + layout.colsPerPage - 1) / layout.colsPerPage);
  layout.pagesDown = std::max(1, (std::max(rows, 0) + layout.rowsPerPage - 1) / layout.rowsPerPage);
  layout.pages = layout.bands * layout.pagesDown;
  return layout;
}

CForexPrintLayout::CPage CForexPrintLayout::Page(int p, int rows, int cols) const {
  CPage page;
  if (p < 1 || p > pages) return page;
  const int down = pages / bands;
  const int first = rowsPerPage * ((p - 1) % down);
  // With 2 pages down, page 3 is (3 + 1) / 2 = band 2 and starts again at row 1; at 4 columns per
  // page it begins with column 5.
  const int band = (p + down - 1) / down;
  page.firstRow = first + 1;
  page.lastRow = std::min(first + rowsPerPage, rows);
  page.firstCol = (band - 1) * colsPerPage + 1;
  page.lastCol = std::min(band * colsPerPage, cols);
  return page;
}
