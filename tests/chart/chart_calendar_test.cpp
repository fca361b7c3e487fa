/*
 * Writes a small timetable file, loads it and checks that the chart calendar answers from
 * whichever timetable SetTimetable last installed, or with fallbacks when there is none.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "chart/chart_calendar.h"
#include "platform/files.h"
#include "store/reference/timetable.h"

namespace CV_TEST_NS {

TEST(ChartCalendar, AnswersFromTheApplicationTimetable) {
  {
    // The inner block closes the stream, so the text is written out before Load reads it.
    std::ofstream out(GetProgramFolder() / "timetable.conf", std::ios::binary | std::ios::trunc);
    out << "[Sessions]\r\n3=0930-1200,1300-1600\r\n\r\n[Holidays]\r\n\r\n[DayStart]\r\n\r\n[Weekend]\r\n\r\n"
           "[ExtraDays]\r\n";
  }
  CTimetable timetable;
  ASSERT_TRUE(timetable.Load());
  const CChartCalendar& calendar = TimetableCalendar();
  int32_t seconds = -1;
  SetTimetable(nullptr);
  EXPECT_FALSE(calendar.GetDayStart(3, "5", seconds));
  EXPECT_EQ(seconds, 0);
  EXPECT_TRUE(calendar.IsInSession(3, "5", CTimeKey(2023, 3, 17, 12, 30, 0)));  // nothing to ask

  SetTimetable(&timetable);
  EXPECT_TRUE(calendar.GetDayStart(3, "5", seconds));
  // Half a day away from the middle of the trading hours: 00:45.
  EXPECT_EQ(seconds, 45 * 60);
  // No session line exists for 99, so no day start can be derived.
  EXPECT_FALSE(calendar.GetDayStart(99, "5", seconds));
  EXPECT_TRUE(calendar.IsInSession(3, "5", CTimeKey(2023, 3, 17, 10, 0, 0)));
  EXPECT_FALSE(calendar.IsInSession(3, "5", CTimeKey(2023, 3, 17, 12, 30, 0)));
  EXPECT_FALSE(calendar.IsInSession(3, "5", CTimeKey(2023, 3, 18, 10, 0, 0)));  // a Saturday
  // Detached before the local timetable goes out of scope.
  SetTimetable(nullptr);
}

}  // namespace CV_TEST_NS
