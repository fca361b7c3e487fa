// The status bar's date and time: pane texts, the zone offset in minutes,
// and which clock the panes follow.
#include <gtest/gtest.h>

#include "shell/frame_clock.h"

namespace CV_TEST_NS {

using namespace frameclock;

// 2026-12-15 16:00:00 UTC.
constexpr std::time_t kDec15_1600Utc = 1797350400;

// The hours are the ones that go wrong on a 12-hour clock: noon and midnight both show 12, and
// 11:59 falls on either side. Each text ends in a space.
TEST(MainFrameClock, PaneTexts) {
  struct Case {
    CTimeKey time;
    const char* date;
    const char* clock;
  };
  const Case cases[] = {
      {CTimeKey(2026, 12, 15, 12, 0, 0), "15 Dec 26 ", "12:00:00PM "},
      {CTimeKey(2026, 12, 16, 0, 0, 0), "16 Dec 26 ", "12:00:00AM "},
      {CTimeKey(2027, 1, 5, 23, 59, 59), "05 Jan 27 ", "11:59:59PM "},
      {CTimeKey(2030, 6, 1, 1, 2, 3), "01 Jun 30 ", "01:02:03AM "},
      {CTimeKey(2026, 3, 9, 11, 59, 59), "09 Mar 26 ", "11:59:59AM "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatePaneText(c.time), c.date);
    EXPECT_EQ(TimePaneText(c.time), c.clock);
  }
  // No time at all shows nothing rather than garbage.
  EXPECT_EQ(DatePaneText(CTimeKey()), "");
  EXPECT_EQ(TimePaneText(CTimeKey()), "");
}

// The offset is in minutes and is subtracted from UTC, so zones east of Greenwich are negative:
// 16:00 less -330 minutes is 21:30, and less 300 it is 11:00.
TEST(MainFrameClock, ZoneOffsetsAreWholeMinutes) {
  ASSERT_EQ(CTimeKey::FromCivilSeconds(0).GetYear(), 1970);
  struct Case {
    int32_t gmt;
    CTimeKey expected;
  };
  const Case cases[] = {
      {-480, CTimeKey(2026, 12, 16, 0, 0, 0)},    // UTC+8: past midnight into the next day
      {-330, CTimeKey(2026, 12, 15, 21, 30, 0)},  // UTC+5:30
      {-345, CTimeKey(2026, 12, 15, 21, 45, 0)},  // UTC+5:45
      {300, CTimeKey(2026, 12, 15, 11, 0, 0)},    // UTC-5
      {0, CTimeKey(2026, 12, 15, 16, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gmt);
    EXPECT_EQ(LocalExchangeTime(kDec15_1600Utc, c.gmt), c.expected);
  }
}

TEST(MainFrameClock, ServerTimeWhileFreshElseTheComputerClock) {
  CServerClock clock;
  clock.userTime = CTimeKey(2026, 12, 15, 23, 59, 58);
  clock.receiptTick = 1000;
  struct Case {
    const char* what;
    bool ready;
    uint32_t tick;
    CTimeKey expected;
  };
  // 21:30 is far from the server's 23:59:58, so a result shows which clock it came from.
  const CTimeKey local = LocalExchangeTime(kDec15_1600Utc, -330);
  const Case cases[] = {
      {"just arrived", true, 1000, CTimeKey(2026, 12, 15, 23, 59, 58)},
      {"whole seconds since it arrived carry into the next day", true, 4999, CTimeKey(2026, 12, 16, 0, 0, 1)},
      {"59.999 s old is still fresh", true, 60999, CTimeKey(2026, 12, 16, 0, 0, 57)},
      {"a minute old is stale", true, 61000, local},
      {"offline", false, 1500, local},
  };
  // The age is the tick less the receipt tick, cut to whole seconds: 4999 - 1000 = 3999 ms adds 3
  // seconds, and 60999 gives 59. At 60000 ms the computer's clock takes over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShownTime(c.ready, clock, kDec15_1600Utc, c.tick, -330), c.expected);
  }
  // The tick counter wraps between arrival and now.
  clock.receiptTick = 0xFFFFF000u;
  // Unsigned subtraction survives the wrap: 0x800 - 0xFFFFF000 is 0x1800, or 6144 ms, which adds 6
  // seconds to 23:59:58.
  EXPECT_EQ(ShownTime(true, clock, kDec15_1600Utc, 0x800u, -330), CTimeKey(2026, 12, 16, 0, 0, 4));
  // Logged in but no server time yet.
  EXPECT_EQ(ShownTime(true, CServerClock{}, kDec15_1600Utc, 5, -330), local);
}

// Offline, the server time is set to UTC and the user's time to UTC less the offset. The receipt
// tick stays at 77, because nothing was received.
TEST(MainFrameClock, OfflineKeepsTheServerRecordRunning) {
  CServerClock clock;
  clock.receiptTick = 77;
  RunClockOffline(clock, kDec15_1600Utc + 7, -480);
  EXPECT_EQ(clock.serverTime, CTimeKey(2026, 12, 15, 16, 0, 7));
  EXPECT_EQ(clock.userTime, CTimeKey(2026, 12, 16, 0, 0, 7));
  EXPECT_EQ(clock.serverSecond, 7);
  EXPECT_EQ(clock.receiptTick, 77u);
}

}  // namespace CV_TEST_NS
