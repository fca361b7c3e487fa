// How the forex table is spread over printed pages: bands of columns that
// fit the width, and in each band pages down the rows. Each row takes three
// lines (bid, ask, a gap); the captions take the first three.
#pragma once

struct CForexPrintLayout {
  int lineHeight = 1;
  int colWidth = 8;
  int rowsPerPage = 1;
  int colsPerPage = 1;
  int bands = 1;
  int pagesDown = 1;
  int pages = 1;

  struct CPage {
    // Grid rows and columns printed, 1-based and inclusive (none: last < first).
    int firstRow = 1;
    int lastRow = 0;
    int firstCol = 1;
    int lastCol = 0;
  };

  // Printable height and width, the line height and the average character
  // width, in printer units; the table's row and column counts.
  static CForexPrintLayout Make(int height, int width, int lineHeight, int charWidth, int rows, int cols);
  // Page p, 1-based; an empty page outside 1..pages.
  CPage Page(int p, int rows, int cols) const;
};
