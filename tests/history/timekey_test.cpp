#include <gtest/gtest.h>

#include "history/core/timekey.h"
#include "history_test_util.h"
#include "platform/archive.h"

using histtest::Hex;
using histtest::K;
using histtest::Show;

namespace {

void ExpectKey(const CTimeKey& k, int y, int mo, int d, int h, int mi, int s) {
  EXPECT_EQ(Show(k), Show(CTimeKey(y, mo, d, h, mi, s)));
}

// ---- compact text form ----

struct FormatCase {
  CTimeKey key;
  char mode;
  std::string text;
};

TEST(TimeKeyText, FormatsOneLetterPerPartThenTwoSecondDigits) {
  const FormatCase cases[] = {
      {CTimeKey(), ' ', "*??**"},
      {K(2023, 3, 5, 14, 7, 9), ' ', "lCEOH09"},
      {K(2023, 3, 5, 14, 7, 9), 'D', "lCEOH09"},
      {CTimeKey(2023, 3, 5, 14, 7, -1), ' ', "lCEOH"},
      {K(1980, 1, 1, 0, 0, 0), ' ', "AAAAA00"},
      {CTimeKey(1979, 1, 1), ' ', "*AA**"},  // 1979 also comes out as '*'
      // Quarter-hour mode: 'C' + (minute - 6) / 15, truncating toward zero.
      {CTimeKey(2023, 3, 5, 11, -1, -1), 'Q', "lCEL" + std::string("C")},
      {CTimeKey(2023, 3, 5, 11, 6, -1), 'Q', "lCELC"},
      {CTimeKey(2023, 3, 5, 11, 21, -1), 'Q', "lCELD"},
      {CTimeKey(2023, 3, 5, 11, 65, -1), 'Q', "lCELF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.Format(c.mode), c.text) << Show(c.key) << " mode " << c.mode;
  }
}

TEST(TimeKeyText, ReadsBackAndRejectsMalformedTexts) {
  ExpectKey(CTimeKey(std::string("*??**")), -1, -1, -1, -1, -1, -1);
  ExpectKey(CTimeKey(std::string("lCEOH09")), 2023, 3, 5, 14, 7, 9);
  ExpectKey(CTimeKey(std::string("lCEOH")), 2023, 3, 5, 14, 7, -1);
  // '*' in the month or day position reads as 0, not as a wildcard.
  ExpectKey(CTimeKey(std::string("l**AA")), 2023, 0, 0, 0, 0, -1);

  const char* bad[] = {"", "lCE", "lCEO", "lCEOH0", "lCEOH0x", "lCEOH091", "lCEOHxx", "lCEOH 9"};
  for (const char* text : bad) {
    CTimeKey k(2000, 1, 1, 1, 1, 1);
    EXPECT_FALSE(CTimeKey::Parse(text, k)) << text;
    ExpectKey(k, 2000, 1, 1, 1, 1, 1);  // untouched
    ExpectKey(CTimeKey(std::string_view(text)), -1, -1, -1, -1, -1, -1);
  }
}

TEST(TimeKeyText, WireMinuteAbove0x7FStaysAByte) {
  // Minute 59 + 6 = 65 encodes as 'A' + 65 = 0x82; it must survive as a byte.
  CTimeKey wire(2023, 3, 5, 11, 65, -1);
  const std::string text = wire.Format('M');
  ASSERT_EQ(text.size(), 5u);
  EXPECT_EQ(static_cast<unsigned char>(text[4]), 0x82);
  CTimeKey back;
  ASSERT_TRUE(CTimeKey::Parse(text, back));
  EXPECT_EQ(back.minute, 65);
  EXPECT_EQ(CTimeKey::DecodePart(static_cast<char>(0xFF)), 0xFF - 'A');
  EXPECT_EQ(CTimeKey::EncodePart(-1), '*');
  EXPECT_EQ(CTimeKey::DecodePart('*'), -1);
}

// ---- comparison ----

TEST(TimeKeyCompare, WildcardsSortFirstAndMatchAnything) {
  const CTimeKey a = CTimeKey(2023, 1, 1);
  const CTimeKey wildYear(-1, 1, 1, -1, -1, -1);
  EXPECT_EQ(a.Compare(wildYear), 1);
  EXPECT_TRUE(a.Matches(wildYear));
  EXPECT_TRUE(a.Differs(wildYear));

  struct Case {
    CTimeKey x, y;
    int cmp;
    bool matches;
  } cases[] = {
      {K(2023, 3, 5, 10, 20, 0), K(2023, 3, 5, 10, 20, 0), 0, true},
      {K(2023, 3, 5, 10, 20, 0), K(2023, 3, 5, 10, 21, 0), -1, false},
      {K(2024, 1, 1), K(2023, 12, 31, 23, 59, 59), 1, false},
      {CTimeKey(2023, 3, 5), K(2023, 3, 5, 10, 20, 0), -1, true},
      {CTimeKey(), K(2023, 3, 5), -1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.x.Compare(c.y), c.cmp) << Show(c.x) << " vs " << Show(c.y);
    EXPECT_EQ(c.y.Compare(c.x), -c.cmp);
    EXPECT_EQ(c.x.Matches(c.y), c.matches);
    EXPECT_EQ(c.x < c.y, c.cmp == -1);
    EXPECT_EQ(c.x > c.y, c.cmp == 1);
    EXPECT_EQ(c.x >= c.y, c.cmp >= 0);
  }
}

// ---- day arithmetic ----

TEST(TimeKeyArithmetic, AddAndSubtractDaysFollowTheCalendar) {
  struct Case {
    CTimeKey from;
    CTimeKey added;
  } cases[] = {
      {K(2023, 1, 31, 10, 0, 0), K(2023, 2, 1, 10, 0, 0)},
      {K(2023, 2, 28, 23, 59, 59), K(2023, 3, 1, 23, 59, 59)},
      {K(2024, 2, 28, 8, 0, 0), K(2024, 2, 29, 8, 0, 0)},
      {K(2023, 12, 31, 0, 0, 0), K(2024, 1, 1, 0, 0, 0)},
      {K(2038, 1, 19, 3, 14, 8), K(2038, 1, 20, 3, 14, 8)},  // past 32-bit time values
      {K(2100, 2, 28, 0, 0, 0), K(2100, 3, 1, 0, 0, 0)},     // 2100 is no leap year
  };
  for (const auto& c : cases) {
    CTimeKey k = c.from;
    k.AddDay();
    EXPECT_EQ(Show(k), Show(c.added));
    k.SubtractDays(1);
    EXPECT_EQ(Show(k), Show(c.from));
  }
  CTimeKey k = K(2023, 3, 5, 12, 0, 0);
  k.SubtractDays(400);
  ExpectKey(k, 2022, 1, 29, 12, 0, 0);
}

TEST(TimeKeyArithmetic, SubtractDaysBeyondTheGuardDoesNothing) {
  CTimeKey k(2, 1, 1, 0, 0, 0);  // 365 x 2 + 30 + 1 = 761
  k.SubtractDays(761);
  ExpectKey(k, 2, 1, 1, 0, 0, 0);
  k.SubtractDays(5000);
  ExpectKey(k, 2, 1, 1, 0, 0, 0);
}

TEST(TimeKeyArithmetic, WildcardPartsThatAMoveCannotChangeStayWild) {
  CTimeKey date(2023, 3, 31);
  date.AddDay();
  ExpectKey(date, 2023, 4, 1, -1, -1, -1);
  CTimeKey noSeconds(2023, 3, 5, 10, 20, -1);
  noSeconds.AddDay();
  ExpectKey(noSeconds, 2023, 3, 6, 10, 20, -1);
  CTimeKey all;
  all.AddDay();
  ExpectKey(all, -1, -1, -1, -1, -1, -1);
}

// ---- exchange time ----

TEST(TimeKeyExchange, DefaultSettingLeavesValuesAndNormalises) {
  histtest::ScopedTimeZoneSetting tz(-480);
  CTimeKey k = K(2023, 3, 5, 10, 20, 0);
  k.ToExchangeTime();
  ExpectKey(k, 2023, 3, 5, 10, 20, 0);
  k.ToLocalTime();
  ExpectKey(k, 2023, 3, 5, 10, 20, 0);
  // Out-of-range parts are normalised by the conversion.
  CTimeKey odd(2023, 3, 5, -2, 75, 0);
  odd.ToLocalTime();
  ExpectKey(odd, 2023, 3, 4, 23, 15, 0);
}

TEST(TimeKeyExchange, SpanFollowsTheSetting) {
  histtest::ScopedTimeZoneSetting tz(0);  // exchange time = user's time + 8 hours
  EXPECT_EQ(ExchangeSpanSeconds(), 28800);
  CTimeKey k = K(2023, 12, 31, 20, 30, 0);
  k.ToExchangeTime();
  ExpectKey(k, 2024, 1, 1, 4, 30, 0);
  k.ToLocalTime();
  ExpectKey(k, 2023, 12, 31, 20, 30, 0);
}

TEST(TimeKeyExchange, EmptyKeyIsLeftAloneOnlyByToExchangeTime) {
  histtest::ScopedTimeZoneSetting tz(0);
  CTimeKey zeros(0, 0, 0, 0, 0, 0);
  zeros.ToExchangeTime();
  ExpectKey(zeros, 0, 0, 0, 0, 0, 0);
  CTimeKey mixed(0, -1, 0, -1, 0, -1);
  mixed.ToExchangeTime();
  ExpectKey(mixed, 0, -1, 0, -1, 0, -1);
  CTimeKey back(0, 0, 0, 0, 0, 0);
  back.ToLocalTime();  // no exception here: the parts move
  EXPECT_NE(Show(back), Show(CTimeKey(0, 0, 0, 0, 0, 0)));
}

TEST(TimeKeyExchange, WireKeyAddsTwoHoursAndSixMinutesWithoutCarry) {
  histtest::ScopedTimeZoneSetting tz(-480);
  const CTimeKey wire = ToWireKey(K(2023, 3, 5, 23, 59, 0));
  ExpectKey(wire, 2023, 3, 5, 25, 65, 0);
}

// ---- reply keys ----

TEST(TimeKeyAdjust, TurnsReplyKeysIntoBarTimes) {
  histtest::ScopedTimeZoneSetting tz(-480);
  struct Case {
    int type;
    CTimeKey reply;
    CTimeKey bar;
  } cases[] = {
      {4, CTimeKey(2023, 3, 5, -1, -1, -1), K(2023, 3, 5, 0, 0, 0)},   // dates are not shifted
      {0, CTimeKey(2023, -1, -1, -1, -1, -1), K(2023, 1, 1, 0, 0, 0)},
      {2, CTimeKey(2023, 0, 31, 5, 5, -1), K(2023, 1, 31, 5, 5, 0)},
      {19, CTimeKey(2023, 3, 5, 11, 36, -1), K(2023, 3, 5, 9, 30, 0)},
      {17, CTimeKey(2023, 3, 5, 11, 41, -1), K(2023, 3, 5, 9, 35, 0)},
      {12, CTimeKey(2023, 3, 5, 12, 0, -1), K(2023, 3, 5, 10, 0, 0)},
      {7, CTimeKey(2023, 3, 5, 14, 0, -1), K(2023, 3, 5, 12, 0, 0)},
      {16, CTimeKey(2023, 3, 5, 11, 4, -1), K(2023, 3, 5, 9, 30, 0)},  // quarter 'E' = 4: 15 x 4 - 30
      {13, CTimeKey(2023, 3, 5, 12, 2, -1), K(2023, 3, 5, 10, 0, 0)},
      {14, CTimeKey(2023, 3, 5, 11, 1, -1), K(2023, 3, 5, 10, 0, 0)},  // m = 1: hour - 1, minute 0
      {14, CTimeKey(2023, 3, 5, 11, 0, -1), K(2023, 3, 5, 9, 30, 0)},  // m = 0: hour - 2, minute 30
      {14, CTimeKey(2023, 3, 5, 12, 2, -1), K(2023, 3, 5, 11, 0, 0)},  // 30 x 2 = 60 carries
      {19, CTimeKey(2023, 3, 5, 1, 3, -1), K(2023, 3, 4, 22, 57, 0)},   // negative parts normalise
  };
  for (const auto& c : cases) {
    CTimeKey k = c.reply;
    k.AdjustForPeriod(c.type);
    EXPECT_EQ(Show(k), Show(c.bar)) << "type " << c.type << " from " << Show(c.reply);
  }
}

TEST(TimeKeyAdjust, IntradayKeysMoveToTheUsersTime) {
  histtest::ScopedTimeZoneSetting tz(0);  // user 8 hours behind exchange time
  CTimeKey k(2023, 3, 5, 11, 36, -1);
  k.AdjustForPeriod(19);
  ExpectKey(k, 2023, 3, 5, 1, 30, 0);
  CTimeKey d(2023, 3, 5, -1, -1, -1);
  d.AdjustForPeriod(4);
  ExpectKey(d, 2023, 3, 5, 0, 0, 0);
}

// ---- daylight saving ----

TEST(TimeKeyDaylightSaving, ArithmeticIgnoresTheComputersZone) {
  histtest::ScopedTZ london("Europe/London");
  histtest::ScopedTimeZoneSetting tz(-480);
  // 01:30 on 26 March 2023 does not exist in London; the key is no local
  // instant, only a wall-clock value, and must not move by an hour.
  CTimeKey k = K(2023, 3, 25, 1, 30, 0);
  k.AddDay();
  ExpectKey(k, 2023, 3, 26, 1, 30, 0);
  k.AddDay();
  ExpectKey(k, 2023, 3, 27, 1, 30, 0);
  k.SubtractDays(2);
  ExpectKey(k, 2023, 3, 25, 1, 30, 0);
  CTimeKey g = K(2023, 3, 26, 1, 30, 0);
  g.ToExchangeTime();
  ExpectKey(g, 2023, 3, 26, 1, 30, 0);
  g.ToLocalTime();
  ExpectKey(g, 2023, 3, 26, 1, 30, 0);
  CTimeKey autumn = K(2023, 10, 29, 3, 36, 0);  // lands in the hour that repeats
  autumn.AdjustForPeriod(19);
  ExpectKey(autumn, 2023, 10, 29, 1, 30, 0);
}

TEST(TimeKeyDaylightSaving, LocalTimeValuesRoundTrip) {
  histtest::ScopedTZ london("Europe/London");
  const CTimeKey summer = K(2023, 7, 1, 12, 0, 0);
  const std::time_t t = summer.GetTime(0);
  ASSERT_NE(t, 0);
  EXPECT_EQ(t, static_cast<std::time_t>(1688209200));  // 11:00 UTC
  ExpectKey(CTimeKey::FromTime(t), 2023, 7, 1, 12, 0, 0);
  EXPECT_EQ(summer.GetTime(1), static_cast<std::time_t>(1688166000));
  EXPECT_EQ(summer.GetTime(2), 0);
  EXPECT_EQ(CTimeKey().GetTime(0), 0);
}

TEST(TimeKeyTimeValues, SixtyFourBitTimes) {
  const CTimeKey far = K(2100, 1, 1, 0, 0, 0);
  const std::time_t t = far.GetTime(0);
  EXPECT_GT(static_cast<int64_t>(t), int64_t{INT32_MAX});
  ExpectKey(CTimeKey::FromTime(t), 2100, 1, 1, 0, 0, 0);
  int64_t s = 0;
  ASSERT_TRUE(far.ToCivilSeconds(s));
  EXPECT_EQ(s, int64_t{4102444800});
  ExpectKey(CTimeKey::FromCivilSeconds(s), 2100, 1, 1, 0, 0, 0);
}

TEST(TimeKeyCalendar, DayOfWeekAndMonthLengths) {
  EXPECT_EQ(K(2023, 3, 5).DayOfWeek(), 0);  // a Sunday
  EXPECT_EQ(K(1970, 1, 1).DayOfWeek(), 4);
  EXPECT_EQ(K(1969, 12, 31).DayOfWeek(), 3);
  EXPECT_EQ(CTimeKey().DayOfWeek(), -1);
  EXPECT_EQ(CTimeKey::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(CTimeKey::DaysInMonth(2100, 2), 28);
  EXPECT_EQ(CTimeKey::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(CTimeKey::DaysInMonth(2023, 4), 30);
  EXPECT_EQ(CTimeKey::DaysInMonth(2023, 13), 0);
}

// ---- archive ----

TEST(TimeKeyArchive, SixLittleEndianIntegers) {
  const std::string bytes = Hex(
      "E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  FF FF FF FF");
  CArchive in(bytes);
  CTimeKey k;
  k.Serialize(in);
  ExpectKey(k, 2023, 3, 5, 14, 7, -1);
  EXPECT_TRUE(in.AtEnd());

  CArchive out;
  CTimeKey(2023, 3, 5, 14, 7, -1).Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(TimeKeyArchive, TruncatedDataThrowsAndLeavesTheKey) {
  CArchive in(Hex("E7 07 00 00  03 00 00 00  05 00"));
  CTimeKey k(2000, 1, 2, 3, 4, 5);
  EXPECT_THROW(k.Serialize(in), CArchiveException);
  ExpectKey(k, 2000, 1, 2, 3, 4, 5);
}

}  // namespace
