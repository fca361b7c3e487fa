// How a monitor page is cut into printed pages: a fixed number of text
// lines and of columns per page, pages running down the rows first, then
// across the columns.
#pragma once

struct CMonitorPrintLayout {
  int linesPerPage = 0;    // L
  int columnsPerPage = 0;  // C
  int pagesAcross = 0;     // A: column bands
  int pagesDown = 0;       // D: row bands
  int totalPages = 0;      // T = D x A

  // From the device's line height and column pitch (pixels), its printable
  // size in pixels and the page's data rows and columns (headers not
  // counted). Every count is at least 1, so even a tiny page or an empty
  // grid prints one page.
  static CMonitorPrintLayout Make(int lineHeight, int columnPitch, int width, int height, int rows, int columns);

  // Rows firstRow+1..lastRow and columns firstColumn+1..lastColumn of page
  // p (1-based); empty ranges outside 1..totalPages.
  struct Page {
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
    friend bool operator==(const Page&, const Page&) = default;
  };
  Page PageAt(int page, int rows, int columns) const;
};
