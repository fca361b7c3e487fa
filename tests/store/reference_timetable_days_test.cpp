#include <gtest/gtest.h>

#include "reference_timetable_fixture.h"

namespace CV_TEST_NS {

using reftest::TimetableFixture;

class TimetableDaysTest : public TimetableFixture {
 protected:
  void SetUp() override {
    TimetableFixture::SetUp();
    AddSymbol("0005", "", 3);
    AddSymbol("HSI1", "", 3);
    AddSymbol("XYZ1", "", 3);
    AddSymbol("FUT1", "", 1);
    AddSymbol("OPT1", "", 3, 'O');
    AddSymbol("IDX1", "", 14);
  }
};

TEST_F(TimetableDaysTest, TradingDays) {
  struct Case {
    CTimeKey day;
    uint32_t market;
    const char* name;
    int expected;
  };
  const Case cases[] = {
      {K(2025, 1, 15), 3, "0005", 1},     {K(2025, 1, 11), 3, "0005", 0},  // Saturday
      {K(2025, 1, 11), 39, "0005", 1},                                     // Saturday trades on market 39
      {K(2025, 1, 12), 39, "0005", 0},                                     // Sunday never
      {K(2025, 1, 1), 3, "0005", 0},                                       // holiday for every symbol
      {K(2025, 1, 1), 14, "0005", 1},                                      // market 14 has no holidays
      {K(2025, 1, 1), 3, "XYZ", 1},                                        // reopened by a named extra day
      {K(2025, 1, 1), 3, "xyz  ", 1},                                      // no case, trailing blanks cut
      {K(2025, 1, 1), 3, "XYZ1", 0},                                       // the whole code must match
      {K(2025, 2, 10), 3, "HSI", 0},                                       // a named holiday
      {K(2025, 2, 10), 3, "hsi", 0},      {K(2025, 2, 10), 3, "HSI1", 1},  {K(2025, 2, 10), 3, "0005", 1},
      {K(2025, 2, 11), 3, "TwoWords", 0}, {K(2025, 1, 5), 3, "0005", 1},    // Sunday opened by an extra day
      {K(2025, 1, 5), 1, "0005", 0},      {K(2025, 1, 15), 99, "0005", 1},  // unknown market: weekdays trade
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timetable.IsTradingDay(c.day, c.market, c.name), c.expected)
        << c.day.Format() << " " << c.market << " " << c.name;
  }
  EXPECT_EQ(IsTradingWeekday(K(2025, 1, 11), 39), 1);
  EXPECT_EQ(IsTradingWeekday(K(2025, 1, 11), 3), 0);
  EXPECT_EQ(IsTradingWeekday(K(2025, 1, 12), 39), 0);
  EXPECT_EQ(IsTradingWeekday(K(2025, 1, 1), 3), 1);  // no timetable needed
}

TEST_F(TimetableDaysTest, TradingDayAtAcceptsEarlySaturday) {
  EXPECT_EQ(timetable.IsTradingDayAt(K(2025, 1, 11, 2, 59), 1, "FUT1"), 1);
  EXPECT_EQ(timetable.IsTradingDayAt(K(2025, 1, 11, 3, 0), 1, "FUT1"), 0);
  EXPECT_EQ(timetable.IsTradingDayAt(K(2025, 1, 12, 1, 0), 39, "FUT1"), 0);
  EXPECT_EQ(timetable.IsTradingDayAt(K(2025, 1, 1, 10, 0), 1, "FUT1"), 0);
  EXPECT_EQ(timetable.IsTradingDayAt(K(2025, 1, 1, 10, 0), 3, "XYZ"), 1);
}

TEST_F(TimetableDaysTest, ClosedDaysMatchNamesAsCodePrefixes) {
  EXPECT_EQ(timetable.IsClosedDay("0005", K(2025, 1, 15)), 0);
  EXPECT_EQ(timetable.IsClosedDay("0005", K(2025, 1, 11)), 1);
  EXPECT_EQ(timetable.IsClosedDay("0005", K(2025, 1, 1)), 1);
  EXPECT_EQ(timetable.IsClosedDay(" HSI1 ", K(2025, 2, 10)), 1);  // "HSI" begins the code
  EXPECT_EQ(timetable.IsClosedDay("0005", K(2025, 2, 10)), 0);
  EXPECT_EQ(timetable.IsClosedDay("XYZ1", K(2025, 1, 1)), 0);   // extra day "XYZ" by prefix
  EXPECT_EQ(timetable.IsClosedDay("0005", K(2025, 1, 5)), 0);   // Sunday extra day
  EXPECT_EQ(timetable.IsClosedDay("IDX1", K(2025, 1, 1)), 0);   // market 14
  EXPECT_EQ(timetable.IsClosedDay("NONE", K(2025, 1, 11)), 0);  // unknown symbol
  EXPECT_EQ(timetable.IsClosedDay("", K(2025, 1, 11)), 0);
}

TEST_F(TimetableDaysTest, OpenCloseAndDayStartFromTheTexts) {
  uint16_t open = 1, close = 1;
  EXPECT_EQ(timetable.GetOpenTime(6, "HSIF5", open), 1);
  EXPECT_EQ(timetable.GetCloseTime(6, "HSIF5", close), 1);
  EXPECT_EQ(open, 1300);  // first named item from the left
  EXPECT_EQ(close, 300);  // first named item from the right
  timetable.GetOpenTime(6, " mch1", open);
  timetable.GetCloseTime(6, " mch1", close);
  EXPECT_EQ(open, 900);
  EXPECT_EQ(close, 1600);
  timetable.GetOpenTime(6, "0005", open);
  timetable.GetCloseTime(6, "0005", close);
  EXPECT_EQ(open, 915);    // first plain item
  EXPECT_EQ(close, 1200);  // last plain item
  timetable.GetOpenTime(1, "FUT1", open);
  timetable.GetCloseTime(1, "FUT1", close);
  EXPECT_EQ(open, 915);
  EXPECT_EQ(close, 300);
  timetable.GetOpenTime(99, "X", open);
  timetable.GetCloseTime(99, "X", close);
  EXPECT_EQ(open, 0);
  EXPECT_EQ(close, 2359);

  int32_t offset = 7;
  EXPECT_EQ(timetable.GetDayStartOffset(6, "HSIF5", offset), 1);
  EXPECT_EQ(offset, -480);
  EXPECT_EQ(timetable.GetDayStartOffset(6, "MCH1", offset), 1);
  EXPECT_EQ(offset, 0);
  offset = 7;
  EXPECT_EQ(timetable.GetDayStartOffset(6, "0005", offset), 0);  // first item is the fallback
  EXPECT_EQ(offset, -480);
  offset = 7;
  EXPECT_EQ(timetable.GetDayStartOffset(3, "0005", offset), 0);  // no text: unchanged
  EXPECT_EQ(offset, 7);
}

TEST_F(TimetableDaysTest, SessionBoundsOfTheRequestedDay) {
  CTimeKey start, end = K(2025, 1, 13, 12, 0);  // Monday, two days before "now"
  ASSERT_EQ(timetable.GetSessionBounds(3, "0005", &start, &end), 1);
  EXPECT_EQ(start, K(2025, 1, 13, 9, 30));
  EXPECT_EQ(end, K(2025, 1, 13, 16, 0));

  // A Sunday: the start goes back over the weekend, the end stays.
  end = K(2025, 1, 12, 12, 0);
  ASSERT_EQ(timetable.GetSessionBounds(3, "0005", &start, &end), 1);
  EXPECT_EQ(start, K(2025, 1, 10, 9, 30));
  EXPECT_EQ(end, K(2025, 1, 12, 16, 0));

  // Today, a night span (open 09:15, close 03:00) with no day-start entry.
  end = K(2025, 1, 15, 11, 0);
  ASSERT_EQ(timetable.GetSessionBounds(1, "FUT1", &start, &end), 1);
  EXPECT_EQ(start, K(2025, 1, 15, 9, 15));
  EXPECT_EQ(end, K(2025, 1, 16, 3, 0));

  // Options span the whole day.
  end = K(2025, 1, 13, 12, 0);
  ASSERT_EQ(timetable.GetSessionBounds(3, "OPT1", &start, &end), 1);
  EXPECT_EQ(start, K(2025, 1, 13, 0, 0));
  EXPECT_EQ(end, K(2025, 1, 13, 23, 59));

  // On a clock 8 hours behind the exchange the same span is 8 hours earlier.
  ClockConfig().SetExchangeTimeZoneMinutes(0);
  SetUserNow(CTimeKey(2025, 1, 15, 2, 0, 0));
  end = K(2025, 1, 13, 12, 0);
  ASSERT_EQ(timetable.GetSessionBounds(3, "0005", &start, &end), 1);
  EXPECT_EQ(start, K(2025, 1, 13, 1, 30));
  EXPECT_EQ(end, K(2025, 1, 13, 8, 0));

  EXPECT_EQ(timetable.GetSessionBounds(3, "0005", nullptr, &end), 0);
  EXPECT_EQ(timetable.GetSessionBounds(3, "0005", &start, nullptr), 0);
}

TEST_F(TimetableDaysTest, SameTradingDay) {
  struct Case {
    CTimeKey a, b;
    const char* code;
    int expected;
  };
  const Case cases[] = {
      // Day span 09:30..16:00.
      {K(2025, 1, 15, 10, 0), K(2025, 1, 15, 15, 0), "0005", 1},
      {K(2025, 1, 15, 10, 0), K(2025, 1, 14, 15, 0), "0005", 0},
      {K(2025, 1, 15, 10, 0), K(2025, 1, 15, 17, 0), "0005", -1},  // outside the hours
      {K(2025, 1, 15, 10, 0), K(2025, 1, 15, 10, 0), "NONE", 1},   // same minute, unknown code
      {K(2025, 1, 15, 10, 0), K(2025, 1, 15, 11, 0), "NONE", -1},
      // Night span 09:15..03:00 of market 1.
      {K(2025, 1, 13, 20, 0), K(2025, 1, 14, 2, 0), "FUT1", 1},
      {K(2025, 1, 13, 20, 0), K(2025, 1, 14, 10, 0), "FUT1", 0},
      {K(2025, 1, 10, 20, 0), K(2025, 1, 11, 2, 0), "FUT1", 1},  // Friday night into Saturday
      {K(2025, 1, 10, 10, 0), K(2025, 1, 13, 2, 0), "FUT1", 1},  // the weekend joins Friday to Monday 03:00
      {K(2025, 1, 13, 10, 0), K(2025, 1, 13, 20, 0), "FUT1", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(timetable.IsSameTradingDay(&c.a, &c.b, c.code), c.expected)
        << c.a.Format() << " " << c.b.Format() << " " << c.code;
  }
  const CTimeKey k = K(2025, 1, 15, 10, 0);
  EXPECT_EQ(timetable.IsSameTradingDay(nullptr, &k, "0005"), -1);
}

TEST_F(TimetableDaysTest, SameSessionDay) {
  const CTimeKey mon20 = K(2025, 1, 13, 20, 0), tue02 = K(2025, 1, 14, 2, 0), mon08 = K(2025, 1, 13, 8, 0),
                 mon10 = K(2025, 1, 13, 10, 0), tue10 = K(2025, 1, 14, 10, 0);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon20, &tue02, "FUT1"), 1);
  EXPECT_EQ(timetable.IsSameSessionDay(&tue02, &mon20, "FUT1"), 1);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon10, "FUT1"), 0);  // 08:00 belongs to Sunday's opening
  EXPECT_EQ(timetable.IsSameSessionDay(&mon10, &tue10, "0005"), 0);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon20, "0005"), 1);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon20, ""), -1);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon20, "NONE"), -1);
  // By market, with no code: the market's own hours.
  EXPECT_EQ(timetable.IsSameSessionDay(&mon20, &tue02, 1, ""), 1);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon10, 1, ""), 0);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon10, &tue10, 3, ""), 0);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon20, 3, ""), 1);
  // A market without hours: the calendar day.
  EXPECT_EQ(timetable.IsSameSessionDay(&mon08, &mon20, 999, ""), 1);
  EXPECT_EQ(timetable.IsSameSessionDay(&mon20, &tue02, 999, ""), 0);
}

TEST_F(TimetableDaysTest, TradingMinutes) {
  const CTimeKey mon10 = K(2025, 1, 13, 10, 0), mon14 = K(2025, 1, 13, 14, 0), mon1210 = K(2025, 1, 13, 12, 10),
                 mon1250 = K(2025, 1, 13, 12, 50), tue10 = K(2025, 1, 14, 10, 0), mon20 = K(2025, 1, 13, 20, 0),
                 tue02 = K(2025, 1, 14, 2, 0);
  EXPECT_EQ(timetable.GetTradingMinutes(3, &mon10, &mon14, "0005"), 180);  // 10-12 and 13-14
  EXPECT_EQ(timetable.GetTradingMinutes(3, &mon14, &mon10, "0005"), 180);
  EXPECT_EQ(timetable.GetTradingMinutes(3, &mon1210, &mon1250), 1);  // both in the lunch break
  EXPECT_EQ(timetable.GetTradingMinutes(3, &mon10, &mon10), 1);
  EXPECT_EQ(timetable.GetTradingMinutes(3, &mon10, &tue10), 0);
  EXPECT_EQ(timetable.GetTradingMinutes(40, &mon20, &tue02), 360);  // night session
  EXPECT_EQ(timetable.GetTradingMinutes(99, &mon10, &mon14), -1);
  EXPECT_EQ(timetable.GetTradingMinutes(3, nullptr, &mon14), -1);
}

}  // namespace CV_TEST_NS
