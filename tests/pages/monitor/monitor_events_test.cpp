#include <gtest/gtest.h>

#include "monitor_fakes.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

struct EventPage : CTestPage {
  EventPage() : CTestPage({142, 133, 144, 145, 139, 183}, 2) {
    state.serverClock.userTime = CTimeKey(2025, 3, 4, 9, 30, 5);
    InstallRunTimeState(&state);
    grid.SetValue(1, 0, "5");
    page->SetRowSymbols({"", "5", ""});
    const char* cells[] = {"HSBC", "60.5", "61", "59", "+1.2", "70/40"};
    for (int c = 1; c <= 6; ++c) grid.SetValue(1, c, cells[c - 1]);
  }
  ~EventPage() { InstallRunTimeState(nullptr); }
  CRunTimeState state;
};

TEST(MonitorEvents, RowsAreTestedAgainstTheirOwnCells) {
  EventPage t;
  struct Case {
    int kind;
    double parameter, test;
    bool result;
  };
  const Case cases[] = {
      {0, 0, 61, true},
      {0, 0, 60.9, false},  // new high against the day's high
      {1, 0, 59, true},
      {1, 0, 59.1, false},  // new low against the day's low
      // 52 weeks (70/40): the 52-week extreme, and the day's as well.
      {0, 3, 61, false},
      {0, 3, 70, true},
      {1, 3, 59, false},
      {1, 3, 40, true},
      {0, 1, 99, false},  // no server field 266 on the page
      {0, 7, 99, false},  // no such reference
      {4, 0.5, 60.5, true},
      {4, 1, 60.5, false},  // (61 - 60.5) / 61 is 0.82%
      {5, 1, 60, true},
      {5, 2, 60, false},  // (60 - 59) / 59 is 1.7%
      // Changes and volumes are the tracker's to decide.
      {2, 0, 1.2, false},
      {3, 0, -5, false},
      {6, 0, 1, false},
  };
  for (const Case& c : cases) {
    CMonitorPage::RowEvent out;
    EXPECT_EQ(t.page->TestRowEvent(c.kind, c.parameter, 1, c.test, out), c.result)
        << c.kind << " " << c.parameter << " " << c.test;
  }
  CMonitorPage::RowEvent out;
  t.page->TestRowEvent(2, 0, 1, 0, out);
  EXPECT_EQ(out.symbol, "5");
  EXPECT_EQ(out.name, "HSBC");
  EXPECT_EQ(out.time, "09:30:05");
  EXPECT_EQ(out.lastPrice, 60.5);
}

TEST(MonitorEvents, ANewHighWithoutAHighColumnReadsTheHighLowPair) {
  CTestPage t({146}, 1);
  t.grid.SetValue(1, 1, "12/10");
  CMonitorPage::RowEvent out;
  EXPECT_TRUE(t.page->TestRowEvent(0, 0, 1, 12, out));
  EXPECT_FALSE(t.page->TestRowEvent(0, 0, 1, 11, out));
  EXPECT_FALSE(t.page->TestRowEvent(1, 0, 1, 10, out));  // a new low needs the low column
  t.grid.SetValue(1, 1, "");
  EXPECT_FALSE(t.page->TestRowEvent(0, 0, 1, 99, out));
}

}  // namespace CV_TEST_NS
