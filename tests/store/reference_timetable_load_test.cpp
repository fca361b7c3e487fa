#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reference_timetable_fixture.h"

namespace CV_TEST_NS {

using reftest::TimetableFixture;

class TimetableLoadTest : public TimetableFixture {
 protected:
  // "HH:MM-HH:MM" of a session, with the crossing flag and the name.
  static std::string Describe(const CTradingSession& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d:%02d-%02d:%02d%s", s.startHour, s.startMinute, s.endHour, s.endMinute,
                  s.crossesMidnight ? " night" : "");
    return buf + (s.name.empty() ? std::string() : " " + s.name) +
           (s.dayShift ? " shift " + std::to_string(s.dayShift) : std::string());
  }
  static std::vector<std::string> Describe(const std::vector<CTradingSession>* list) {
    std::vector<std::string> out;
    if (list)
      for (const CTradingSession& s : *list) out.push_back(Describe(s));
    return out;
  }
};

TEST_F(TimetableLoadTest, ReadsTheSectionsOfEveryMarket) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Describe(timetable.GetSessions(3)), (V{"09:30-12:00", "13:00-16:00"}));
  EXPECT_EQ(Describe(timetable.GetSessions(1)), (V{"09:15-12:00", "13:00-16:30", "17:15-03:00 night"}));
  EXPECT_EQ(Describe(timetable.GetSessions(6)),
            (V{"09:15-12:00", "13:00-16:30 HSI", "17:15-03:00 night HSI", "09:00-16:00 MCH"}));
  EXPECT_EQ(Describe(timetable.GetSessions(41)), (V{"09:00-09:00"}));  // equal ends do not cross
  EXPECT_EQ(timetable.GetSessions(99), nullptr);

  // The session text runs from the first token to the line end.
  ASSERT_NE(timetable.GetSessionText(6), nullptr);
  EXPECT_EQ(*timetable.GetSessionText(6), "0915-1200,1300-1630HSI,1715-0300HSI,0900-1600MCH");

  // Holidays: blanks are removed from the whole line, names included.
  const auto* holidays = timetable.GetHolidays(3);
  ASSERT_NE(holidays, nullptr);
  ASSERT_EQ(holidays->size(), 3u);
  EXPECT_EQ((*holidays)[0].date, CTimeKey(2025, 1, 1, 0, 0, 0));
  EXPECT_EQ((*holidays)[0].name, "");
  EXPECT_EQ((*holidays)[1].name, "HSI");
  EXPECT_EQ((*holidays)[2].date, CTimeKey(2025, 2, 11, 0, 0, 0));
  EXPECT_EQ((*holidays)[2].name, "TwoWords");

  const auto* extra = timetable.GetExtraDays(3);
  ASSERT_NE(extra, nullptr);
  ASSERT_EQ(extra->size(), 2u);
  EXPECT_EQ((*extra)[0].date, CTimeKey(2025, 1, 5, 0, 0, 0));
  EXPECT_EQ((*extra)[1].name, "XYZ");

  ASSERT_NE(timetable.GetDayStartText(6), nullptr);
  EXPECT_EQ(*timetable.GetDayStartText(6), "-480HSI,0MCH");
  EXPECT_EQ(timetable.HasSessionGroups(6), 1);
  EXPECT_EQ(timetable.HasSessionGroups(99), 0);
}

TEST_F(TimetableLoadTest, DayStartOffsetsShiftAndReorderGroups) {
  using V = std::vector<std::string>;
  const CSessionGroupMap* groups = timetable.GetSessionGroups(6);
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->GetGroupCount(), 3u);
  // -480: the trading day starts at 16:00 of the day before; sessions
  // starting after 16 o'clock belong to the previous calendar day.
  EXPECT_EQ(Describe(groups->GetGroup("HSI")), (V{"17:15-03:00 night HSI shift -1", "13:00-16:30 HSI"}));
  EXPECT_EQ(groups->GetGroup("HSI")->front().dayStartOffset, -480);
  // Offset 0 changes nothing.
  EXPECT_EQ(Describe(groups->GetGroup("MCH")), (V{"09:00-16:00 MCH"}));
  EXPECT_EQ(groups->GetGroup("MCH")->front().dayStartOffset, 0);
  // Finding: a name with the group as prefix, else the plain sessions.
  EXPECT_EQ(groups->FindGroup("HSIF5"), groups->GetGroup("HSI"));
  EXPECT_EQ(groups->FindGroup("0005"), groups->GetGroup(""));
  EXPECT_EQ(groups->FindGroup(""), groups->GetGroup(""));

  // An item without a name applies to the plain sessions of market 1.
  EXPECT_EQ(Describe(timetable.GetSessionGroups(1)->FindGroup("ANY")),
            (V{"17:15-03:00 night shift -1", "09:15-12:00", "13:00-16:30"}));
  // The session list itself keeps the file order and no shifts.
  EXPECT_EQ(timetable.GetSessions(1)->back().dayShift, 0);
}

TEST_F(TimetableLoadTest, SessionsAreMovedToTheUsersClock) {
  ClockConfig().SetExchangeTimeZoneMinutes(0);  // user's clock 8 hours behind exchange time
  ASSERT_TRUE(timetable.Load());
  const auto* s = timetable.GetSessions(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ((*s)[0].startHour, 1);
  EXPECT_EQ((*s)[0].startMinute, 30);
  EXPECT_EQ((*s)[0].endHour, 4);
  EXPECT_EQ((*s)[0].endMinute, 0);
  // 17:15-03:00 exchange is 09:15-19:00 for the user: no longer crossing.
  EXPECT_EQ(timetable.GetSessions(40)->front().crossesMidnight, 0);
  // A 05:00-09:00 session becomes 21:00-01:00 and crosses.
  EXPECT_EQ(CTradingSession("0500-0900").crossesMidnight, 1);
}

TEST_F(TimetableLoadTest, HeaderRightAfterASectionStartsTheNextOne) {
  // Without a blank line before "[Holidays]" the holidays must still be
  // read, and the day-start line must not be taken for a holiday line.
  WriteFile("timetable.conf", "[Sessions]\n3=0930-1200\n[Holidays]\n3=0101\n\n[DayStart]\n3=60\n");
  ASSERT_TRUE(timetable.Load());
  ASSERT_NE(timetable.GetHolidays(3), nullptr);
  EXPECT_EQ(timetable.GetHolidays(3)->size(), 1u);
  ASSERT_NE(timetable.GetDayStartText(3), nullptr);
  EXPECT_EQ(*timetable.GetDayStartText(3), "60");
}

TEST_F(TimetableLoadTest, ReloadReplacesEverythingButABadFileKeepsTheTables) {
  WriteFile("timetable.conf", "[Sessions]\n3=0930-1600\n\n[Holidays]\n3=0102\n");
  ASSERT_TRUE(timetable.Load());
  EXPECT_EQ(timetable.GetSessions(1), nullptr);  // market 1 no longer listed
  EXPECT_EQ(timetable.GetHolidays(1), nullptr);
  EXPECT_EQ(timetable.GetSessionGroups(6), nullptr);
  EXPECT_EQ(timetable.GetExtraDays(3), nullptr);
  EXPECT_EQ(timetable.GetMarketCount(), 1u);

  // A server error page has no section header: the good tables stay.
  WriteFile("timetable.conf", "<html><body>404 Not Found</body></html>\n");
  EXPECT_FALSE(timetable.Load());
  RemoveFile("timetable.conf");
  EXPECT_FALSE(timetable.Load());
  ASSERT_NE(timetable.GetSessions(3), nullptr);
  EXPECT_EQ(timetable.GetSessions(3)->front().EndMinutes(), 16 * 60);
  EXPECT_TRUE(LogMentions("timetable.conf"));
}

TEST_F(TimetableLoadTest, UnreadableLinesAndTokensAreSkipped) {
  // An overlong line whose tail looks like a session line of market 8; a
  // token with a letter among its digits; a holiday on a day that does not
  // exist; a line without '='; an hour past 24 and a minute past 59, which
  // give no open or close time either.
  const std::string longLine = "7=0930-1200," + std::string(1023 - 12, ' ') + "8=0930-1200\n";
  WriteFile("timetable.conf", "[Sessions]\n" + longLine + "11=0930-1200\n" +
                                  "9=0930-1200,09x0-1100,1300-1600\n10 0930-1200\n" +
                                  "12=2500-2600,0930-1200,1300-1690\n\n[Holidays]\n9=0230,0301\n");
  ASSERT_TRUE(timetable.Load());
  EXPECT_EQ(timetable.GetSessions(7), nullptr);
  EXPECT_EQ(timetable.GetSessions(8), nullptr);  // no piece of the long line is a record
  ASSERT_NE(timetable.GetSessions(11), nullptr);
  ASSERT_NE(timetable.GetSessions(9), nullptr);
  EXPECT_EQ(timetable.GetSessions(9)->size(), 2u);
  EXPECT_EQ(timetable.GetSessions(10), nullptr);
  ASSERT_NE(timetable.GetSessions(12), nullptr);
  EXPECT_EQ(timetable.GetSessions(12)->size(), 1u);
  uint16_t open = 0, close = 0;
  timetable.GetOpenTime(12, "0005", open);
  timetable.GetCloseTime(12, "0005", close);
  EXPECT_EQ(open, 930);
  EXPECT_EQ(close, 1200);
  ASSERT_NE(timetable.GetHolidays(9), nullptr);
  ASSERT_EQ(timetable.GetHolidays(9)->size(), 1u);
  EXPECT_EQ(timetable.GetHolidays(9)->front().date, CTimeKey(2025, 3, 1, 0, 0, 0));
  EXPECT_TRUE(LogMentions("skipped"));
}

TEST_F(TimetableLoadTest, SessionBoundsOnADay) {
  const CTradingSession& night = timetable.GetSessionGroups(6)->GetGroup("HSI")->front();  // 17:15-03:00, shift -1
  CTimeKey start, end;
  night.GetBounds(K(2025, 1, 14, 18, 0), start, end, 0);  // after the start: not shifted
  EXPECT_EQ(start, K(2025, 1, 14, 17, 15));
  EXPECT_EQ(end, K(2025, 1, 14, 3, 0));
  night.GetBounds(K(2025, 1, 14, 10, 0), start, end, 0);  // before the start: shifted a day back
  EXPECT_EQ(start, K(2025, 1, 13, 17, 15));
  night.GetBounds(K(2025, 1, 14, 18, 0), start, end, 1);  // forced
  EXPECT_EQ(start, K(2025, 1, 13, 17, 15));
  EXPECT_EQ(end, K(2025, 1, 13, 3, 0));
}

}  // namespace CV_TEST_NS
