#include <gtest/gtest.h>

#include "pages/monitor/monitor_print.h"

namespace CV_TEST_NS {

using Page = CMonitorPrintLayout::Page;

TEST(MonitorPrintLayout, LinesAndColumnsPerPageAndThePageCount) {
  struct Case {
    int h, w, width, height, rows, cols;
    int lines, columns, across, down;
  };
  const Case cases[] = {
      // L = 600 / 10 - 10 = 50; C = 1100 / 100 - 1 = 10.
      {10, 100, 1100, 600, 30, 25, 50, 10, 3, 1},
      {10, 100, 1100, 600, 120, 25, 50, 10, 3, 3},
      {10, 100, 1100, 600, 100, 20, 50, 10, 2, 2},
      // A device too small for a line or a column still gets one of each.
      {10, 100, 150, 80, 3, 2, 1, 1, 2, 3},
      // An empty grid prints one page of headers.
      {10, 100, 1100, 600, 0, 0, 50, 10, 1, 1},
      // Zero metrics are no division by zero.
      {0, 0, 1100, 600, 5, 5, 590, 1099, 1, 1},
  };
  for (const Case& c : cases) {
    const CMonitorPrintLayout l = CMonitorPrintLayout::Make(c.h, c.w, c.width, c.height, c.rows, c.cols);
    EXPECT_EQ(l.linesPerPage, c.lines) << c.rows << "x" << c.cols;
    EXPECT_EQ(l.columnsPerPage, c.columns) << c.rows << "x" << c.cols;
    EXPECT_EQ(l.pagesAcross, c.across) << c.rows << "x" << c.cols;
    EXPECT_EQ(l.pagesDown, c.down) << c.rows << "x" << c.cols;
    EXPECT_EQ(l.totalPages, c.across * c.down);
  }
}

TEST(MonitorPrintLayout, PagesRunDownTheRowsThenAcrossTheColumns) {
  // 30 rows x 25 columns with L 50 and C 10: three pages, all rows each.
  const CMonitorPrintLayout narrow = CMonitorPrintLayout::Make(10, 100, 1100, 600, 30, 25);
  EXPECT_EQ(narrow.PageAt(1, 30, 25), (Page{0, 30, 0, 10}));
  EXPECT_EQ(narrow.PageAt(2, 30, 25), (Page{0, 30, 10, 20}));
  EXPECT_EQ(narrow.PageAt(3, 30, 25), (Page{0, 30, 20, 25}));
  // 120 rows: pages 1-3 the first band's rows, 4-6 the second band's.
  const CMonitorPrintLayout tall = CMonitorPrintLayout::Make(10, 100, 1100, 600, 120, 15);
  const Page expected[] = {{0, 50, 0, 10},  {50, 100, 0, 10},  {100, 120, 0, 10},
                           {0, 50, 10, 15}, {50, 100, 10, 15}, {100, 120, 10, 15}};
  ASSERT_EQ(tall.totalPages, 6);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(tall.PageAt(p, 120, 15), expected[p - 1]) << p;
  EXPECT_EQ(tall.PageAt(7, 120, 15), Page{});
  EXPECT_EQ(tall.PageAt(0, 120, 15), Page{});
}

}  // namespace CV_TEST_NS
