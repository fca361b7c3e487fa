#include "pages/option/option_print.h"

#include <algorithm>

COptionPrintLayout COptionPrintLayout::Make(int height, int width, int lineHeight, int colWidth, int topMargin,
                                            int lastRow) {
  COptionPrintLayout layout;
  layout.lineHeight = std::max(1, lineHeight);
  layout.colWidth = std::max(1, colWidth);
  // Room for the heading lines at least; a tiny page still prints a row.
  layout.linesPerPage = std::max(kHeadingLines + 1, (height - 4 * layout.lineHeight - topMargin) / layout.lineHeight);
  // Columns whose text starts within the width (the left margin is 10).
  layout.colsPerPage = std::clamp((width - 10) / layout.colWidth, 1, kColumns);
  layout.lastRow = std::max(1, lastRow);
  layout.blocks = (kColumns + layout.colsPerPage - 1) / layout.colsPerPage;
  const int rows = layout.lastRow - 1;
  const int firstRoom = layout.linesPerPage - kHeadingLines;
  const int laterRoom = layout.linesPerPage - 1;
  layout.pagesPerBlock = rows <= firstRoom ? 1 : 1 + (rows - firstRoom + laterRoom - 1) / laterRoom;
  layout.pages = layout.blocks * layout.pagesPerBlock;
  return layout;
}

COptionPrintLayout::CPage COptionPrintLayout::Page(int p) const {
  CPage page;
  if (p < 1 || p > pages) return page;
  const int block = (p - 1) / pagesPerBlock;
  const int down = (p - 1) % pagesPerBlock;
  page.firstCol = 1 + block * colsPerPage;
  page.lastCol = std::min(kColumns, page.firstCol + colsPerPage - 1);
  // Every block starts its rows at the heading's line, so that its pages
  // hold the same rows as the first block's.
  page.heading = p == 1;
  page.firstLine = down == 0 ? kHeadingLines : 1;
  const int firstRoom = linesPerPage - kHeadingLines;
  const int laterRoom = linesPerPage - 1;
  page.firstRow = 2 + (down == 0 ? 0 : firstRoom + (down - 1) * laterRoom);
  page.lastRow = std::min(lastRow, page.firstRow + (down == 0 ? firstRoom : laterRoom) - 1);
  return page;
}
