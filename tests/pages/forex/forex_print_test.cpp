/*
 * Checks how a rate grid is split over printed pages. CForexPrintLayout::Make works out the page
 * capacity and count from the paper and text sizes, and Page turns a page number, counted from 1,
 * into inclusive row and column ranges that also count from 1. The test walks those ranges for
 * three paper sizes and counts the visits to each cell.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pages/forex/forex_print.h"

namespace CV_TEST_NS {

TEST(ForexPrintLayout, BandsAcrossAndPagesDownCoverEveryCellOnce) {
  struct Case {
    const char* what;
    int height, width, line, charWidth, rows, cols;
    int rowsPerPage, colsPerPage, pages;
  } cases[] = {
      // 3000 / 10 / 3 - 3 = 97 rows; 2000 / 80 = 25 columns.
      {"nine currencies on one page", 3000, 2000, 10, 10, 9, 9, 97, 25, 1},
      // 300 / 10 / 3 - 3 = 7 rows; 400 / 80 = 5 columns: 3 pages down, 5 bands.
      {"21 currencies on a small page", 300, 400, 10, 10, 21, 21, 7, 5, 15},
      // Too small for the caption lines or one column: one of each per page.
      {"a page smaller than a row", 50, 30, 10, 10, 3, 3, 1, 1, 9},
  };
  for (const Case& c : cases) {
    const CForexPrintLayout layout = CForexPrintLayout::Make(c.height, c.width, c.line, c.charWidth, c.rows, c.cols);
    EXPECT_EQ(layout.rowsPerPage, c.rowsPerPage) << c.what;
    EXPECT_EQ(layout.colsPerPage, c.colsPerPage) << c.what;
    EXPECT_EQ(layout.pages, c.pages) << c.what;
    // One counter per cell, row by row; a gap leaves a 0 and an overlap gives a 2.
    std::vector<int> seen(static_cast<size_t>(c.rows * c.cols), 0);
    for (int p = 1; p <= layout.pages; ++p) {
      const CForexPrintLayout::CPage page = layout.Page(p, c.rows, c.cols);
      for (int r = page.firstRow; r <= page.lastRow; ++r)
        for (int col = page.firstCol; col <= page.lastCol; ++col)
          ++seen[static_cast<size_t>((r - 1) * c.cols + col - 1)];
    }
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << c.what << " cell " << i;
  }
  // Page p walks down a band before moving to the next band.
  const CForexPrintLayout layout = CForexPrintLayout::Make(300, 400, 10, 10, 21, 21);
  // Seven rows fit, so page 2 starts at row 8 in the same columns.
  const CForexPrintLayout::CPage second = layout.Page(2, 21, 21);
  EXPECT_EQ(second.firstRow, 8);
  EXPECT_EQ(second.firstCol, 1);
  // Three pages finish the 21 rows of the first band, so page 4 is back at row 1, now at column 6.
  const CForexPrintLayout::CPage fourth = layout.Page(4, 21, 21);
  EXPECT_EQ(fourth.firstRow, 1);
  EXPECT_EQ(fourth.firstCol, 6);
  // Past page 15 the row range is empty, with the last row before the first, so a loop over it
  // does nothing.
  EXPECT_LT(layout.Page(16, 21, 21).lastRow, layout.Page(16, 21, 21).firstRow);
}

}  // namespace CV_TEST_NS
