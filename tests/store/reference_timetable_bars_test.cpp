#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "reference_timetable_fixture.h"

namespace CV_TEST_NS {

using reftest::TimetableFixture;

class TimetableBarsTest : public TimetableFixture {
 protected:
  int Bar(const CTimeKey& a, const CTimeKey& b, uint32_t market, const char* code = "0005") {
    return timetable.CheckBarInSession(a, b, market, code);
  }
  int BarAt(const CTimeKey& a, const CTimeKey& b, uint32_t market, const char* code = "0005") {
    return timetable.CheckBarInSessionAt(a, b, market, code);
  }
  int In(const CTimeKey& k, uint32_t market, const char* code = "0005") {
    return timetable.IsInSession(&k, market, code);
  }
  int InAt(const CTimeKey& k, uint32_t market, const char* code = "0005") {
    return timetable.IsInSessionAt(&k, market, code);
  }
};

TEST_F(TimetableBarsTest, BarInSession) {
  // Market 1: 09:15-12:00, 13:00-16:30, 17:15-03:00.
  EXPECT_EQ(Bar(K(2025, 1, 14, 16, 25), K(2025, 1, 14, 16, 30), 1), 1);  // overlaps the close
  EXPECT_EQ(Bar(K(2025, 1, 14, 16, 30), K(2025, 1, 14, 16, 35), 1), 0);
  EXPECT_EQ(Bar(K(2025, 1, 14, 23, 0), K(2025, 1, 14, 23, 5), 1), 1);  // night session
  EXPECT_EQ(Bar(K(2025, 1, 14, 2, 55), K(2025, 1, 14, 3, 0), 1), 1);   // its end included
  EXPECT_EQ(Bar(K(2025, 1, 14, 3, 0), K(2025, 1, 14, 3, 5), 1), 0);
  // A holiday stops the test at the first session.
  EXPECT_EQ(Bar(K(2025, 1, 1, 10, 0), K(2025, 1, 1, 10, 5), 3), -1);
  EXPECT_EQ(Bar(K(2025, 1, 11, 1, 0), K(2025, 1, 11, 1, 5), 1), -1);     // Saturday
  EXPECT_EQ(Bar(K(2025, 1, 14, 10, 0), K(2025, 1, 14, 10, 5), 99), -1);  // no sessions
  // The code's group: market 6 HSI trades 13:00-16:30 and at night only.
  EXPECT_EQ(Bar(K(2025, 1, 14, 10, 0), K(2025, 1, 14, 10, 5), 6, "HSIF5"), 0);
  EXPECT_EQ(Bar(K(2025, 1, 14, 10, 0), K(2025, 1, 14, 10, 5), 6, "0005"), 1);

  // The variant for night trading judges the bar end's day and accepts a
  // Saturday bar of Friday's night session.
  EXPECT_EQ(BarAt(K(2025, 1, 11, 1, 0), K(2025, 1, 11, 1, 5), 1), 1);
  EXPECT_EQ(BarAt(K(2025, 1, 11, 10, 0), K(2025, 1, 11, 10, 5), 1), -1);
  EXPECT_EQ(BarAt(K(2025, 1, 14, 16, 30), K(2025, 1, 14, 16, 35), 1), 0);
  EXPECT_EQ(BarAt(K(2025, 1, 14, 10, 0), K(2025, 1, 14, 10, 5), 99), 0);  // no sessions: 0
}

TEST_F(TimetableBarsTest, TimeInSession) {
  EXPECT_EQ(In(K(2025, 1, 14, 23, 0), 40), 1);  // 17:15-03:00
  EXPECT_EQ(In(K(2025, 1, 14, 2, 0), 40), 1);
  EXPECT_EQ(In(K(2025, 1, 14, 3, 0), 40), 0);
  EXPECT_EQ(In(K(2025, 1, 14, 17, 15), 40), 1);
  EXPECT_EQ(In(K(2025, 1, 14, 4, 0), 41), 1);  // equal start and end: the whole day
  EXPECT_EQ(In(K(2025, 1, 14, 12, 0), 3), 0);  // the end is not in the session
  EXPECT_EQ(In(K(2025, 1, 14, 11, 59), 3), 1);
  EXPECT_EQ(In(K(2025, 1, 1, 10, 0), 3), 0);  // holiday
  EXPECT_EQ(In(K(2025, 1, 14, 10, 0), 99), -1);
  EXPECT_EQ(timetable.IsInSession(nullptr, 3, "0005"), -1);
  // Saturday 01:30 of Friday's night session.
  EXPECT_EQ(InAt(K(2025, 1, 11, 1, 30), 40), 1);
  EXPECT_EQ(In(K(2025, 1, 11, 1, 30), 40), 0);
  EXPECT_EQ(InAt(K(2025, 1, 11, 3, 30), 40), 0);
}

TEST_F(TimetableBarsTest, SnapToSessionStart) {
  // Market 3: 09:30-12:00, 13:00-16:00.
  CTimeKey out;
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 8, 0), 3, "0005", out, 0), 1);
  EXPECT_EQ(out, K(2025, 1, 14, 9, 30));
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 12, 20), 3, "0005", out, 0), 0);  // early in the break
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 12, 20), 3, "0005", out, 1), 1);
  EXPECT_EQ(out, K(2025, 1, 14, 13, 0));
  out = CTimeKey();
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 12, 40), 3, "0005", out, 0), 1);
  EXPECT_EQ(out, K(2025, 1, 14, 13, 0));
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 10, 0), 3, "0005", out, 1), 0);  // in a session
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 17, 0), 3, "0005", out, 1), 0);  // after the last
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 1, 8, 0), 3, "0005", out, 1), 0);    // holiday
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 8, 0), 99, "0005", out, 1), 0);
  // With a night session only the later half of a break counts.
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 17, 0), 1, "FUT1", out, 1), 1);
  EXPECT_EQ(out, K(2025, 1, 14, 17, 15));
  EXPECT_EQ(timetable.SnapToSessionStart(K(2025, 1, 14, 16, 40), 1, "FUT1", out, 1), 0);
}

TEST_F(TimetableBarsTest, TradingDayPhase) {
  const CTimeKey day = K(2025, 1, 14, 0, 0);
  SetUserNow(K(2025, 1, 15, 10, 0));
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 3, "0005"), 1);
  SetUserNow(K(2025, 1, 15, 8, 0));
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 3, "0005"), -1);
  EXPECT_EQ(timetable.GetTradingDayPhase(K(2025, 1, 1), 3, "0005"), -1);  // a closed day
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 99, "0005"), 0);
  // Market 1 opens at 09:15, the end of the long gap from 03:00.
  SetUserNow(K(2025, 1, 15, 10, 0));
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 1, "FUT1"), 1);
  SetUserNow(K(2025, 1, 15, 4, 0));
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 1, "FUT1"), 0);
  SetUserNow(K(2025, 1, 15, 8, 0));
  EXPECT_EQ(timetable.GetTradingDayPhase(day, 1, "FUT1"), -1);
}

TEST_F(TimetableBarsTest, GroupSessions) {
  CTimeKey start, end;
  // Market 6 HSI after its day start: the night session first, then 13:00.
  ASSERT_EQ(timetable.GetSessionByIndex(1, K(2025, 1, 14, 10, 0), start, end, 6, "HSIF5"), 1);
  EXPECT_EQ(start, K(2025, 1, 14, 13, 0));
  EXPECT_EQ(end, K(2025, 1, 14, 16, 30));
  ASSERT_EQ(timetable.GetSessionByIndex(0, K(2025, 1, 14, 18, 0), start, end, 6, "HSIF5"), 1);
  EXPECT_EQ(start, K(2025, 1, 14, 17, 15));
  EXPECT_EQ(timetable.GetSessionByIndex(2, K(2025, 1, 14, 10, 0), start, end, 6, "HSIF5"), 0);
  EXPECT_EQ(timetable.GetSessionByIndex(0, K(2025, 1, 14, 10, 0), start, end, 99, "HSIF5"), 0);

  // Day start: from the night session's start on its trading day.
  EXPECT_EQ(timetable.IsAfterDayStart(K(2025, 1, 14, 18, 0), 6, "HSIF5"), 1);
  EXPECT_EQ(timetable.IsAfterDayStart(K(2025, 1, 14, 10, 0), 6, "HSIF5"), 0);
  EXPECT_EQ(timetable.IsAfterDayStart(K(2025, 1, 14, 18, 0), 6, "0005"), 0);  // plain group: no offset

  // Span of a group.
  start = K(2025, 1, 12, 10, 0);  // Sunday: back to Friday
  ASSERT_EQ(timetable.GetGroupSessionSpan(start, end, 3, "0005", 0), 1);
  EXPECT_EQ(start, K(2025, 1, 10, 9, 30));
  EXPECT_EQ(end, K(2025, 1, 10, 12, 0));
  start = K(2025, 1, 14, 1, 0);  // after midnight: the night that began the day before
  ASSERT_EQ(timetable.GetGroupSessionSpan(start, end, 40, "X", 0), 1);
  EXPECT_EQ(start, K(2025, 1, 13, 17, 15));
  EXPECT_EQ(end, K(2025, 1, 14, 3, 0));
  start = K(2025, 1, 14, 20, 0);
  ASSERT_EQ(timetable.GetGroupSessionSpan(start, end, 40, "X", 0), 1);
  EXPECT_EQ(start, K(2025, 1, 14, 17, 15));
  EXPECT_EQ(end, K(2025, 1, 15, 3, 0));
  start = K(2025, 1, 14, 20, 0);
  EXPECT_EQ(timetable.GetGroupSessionSpan(start, end, 99, "X", 0), 0);
  EXPECT_EQ(start, CTimeKey(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(end, CTimeKey(0, 0, 0, 0, 0, 0));
}

TEST_F(TimetableBarsTest, DaySplitTime) {
  int32_t split = -1;
  EXPECT_EQ(timetable.GetDaySplitTime(3, "0005", split), 1);
  EXPECT_EQ(split, 2700);  // 12:45 + 12 hours = 00:45
  EXPECT_EQ(timetable.GetDaySplitTime(1, "FUT1", split), 1);
  EXPECT_EQ(split, (16 * 3600 + 30 * 60 + 17 * 3600 + 15 * 60) / 2);  // between the last two boundaries
  EXPECT_EQ(timetable.GetDaySplitTime(99, "X", split), 0);
  EXPECT_EQ(split, 0);
}

TEST_F(TimetableBarsTest, DaylightSavingOfTheComputerDoesNotMoveSessions) {
  // New York moves its clocks on Sunday 2025-03-09; day walks over that
  // weekend must keep the session hours.
  AddSymbol("FUT1", "", 1);
  const char* saved = std::getenv("TZ");
  const std::string savedTz = saved ? saved : "";
  ::setenv("TZ", "America/New_York", 1);
  ::tzset();
  CTimeKey start = K(2025, 3, 9, 10, 0), end;
  const int found = timetable.GetGroupSessionSpan(start, end, 3, "0005", 0);
  CTimeKey startB, endB = K(2025, 3, 9, 12, 0);
  SetUserNow(K(2025, 3, 11, 10, 0));
  timetable.GetSessionBounds(3, "0005", &startB, &endB);
  const int sameDay = [&] {
    const CTimeKey fri = K(2025, 3, 7, 20, 0), mon = K(2025, 3, 10, 2, 0);
    return timetable.IsSameTradingDay(&fri, &mon, "FUT1");
  }();
  if (saved) {
    ::setenv("TZ", savedTz.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
  EXPECT_EQ(found, 1);
  EXPECT_EQ(start, K(2025, 3, 7, 9, 30));
  EXPECT_EQ(end, K(2025, 3, 7, 12, 0));
  EXPECT_EQ(startB, K(2025, 3, 7, 9, 30));
  EXPECT_EQ(endB, K(2025, 3, 9, 16, 0));
  EXPECT_EQ(sameDay, 1);
}

}  // namespace CV_TEST_NS
