/*
 * Exercises CTimeKey, a date and time held as six integer parts in which -1 stands for a wildcard,
 * by feeding it literal parts, texts and bytes and comparing the results as Show text. Two paths
 * meet here: ToWireKey and Format turn a key into request letters, while Parse and AdjustForPeriod
 * turn reply letters back into a bar time. Day moves and exchange-time shifts are expected to work
 * on wall-clock values, apart from GetTime and FromTime, which use the computer's zone. The time
 * zone setting and that zone are process-wide state, so a test that depends on either creates its
 * scoped object before touching a key. Calls that can fail must leave the key or output value as
 * it was.
 */
#include <gtest/gtest.h>

#include "history/core/timekey.h"
#include "history_test_util.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

using histtest::Hex;
using histtest::K;
using histtest::Show;

// Compares the Show text of both keys, so a failure prints the whole key instead of one differing
// number. An expected -1 means the part must still be a wildcard, not that its value is ignored.
void ExpectKey(const CTimeKey& k, int y, int mo, int d, int h, int mi, int s) {
  EXPECT_EQ(Show(k), Show(CTimeKey(y, mo, d, h, mi, s)));
}

// ---- compact text form ----

struct FormatCase {
  CTimeKey key;
  // A blank asks for the plain form and 'Q' for quarter-hour letters. 'D' gives the same text as
  // the blank for the key tried here.
  char mode;
  std::string text;
};

// Each letter is 'A' plus an offset: year - 1980, month - 1, day - 1, then hour and minute as they
// are. For 2023-03-05 14:07 that is 43, 2, 4, 14 and 7, giving "lCEOH". A wildcard month becomes
// -2 and prints as '?', while an offset of -1 prints as '*'; that is why 1979 looks like a
// wildcard year. Seconds are left out when they are a wildcard.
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
  // In quarter mode a wildcard minute gives (-1 - 6) / 15 = 0 and so 'C'; rounding down would give
  // 'B'. Minute 65 gives 59 / 15 = 3 and so 'F'.
  for (const auto& c : cases) {
    EXPECT_EQ(c.key.Format(c.mode), c.text) << Show(c.key) << " mode " << c.mode;
  }
}

// Reading undoes the offsets, so '?' in the month is -2 + 1 = -1, a wildcard again, but '*' is -1
// + 1 = 0.
TEST(TimeKeyText, ReadsBackAndRejectsMalformedTexts) {
  ExpectKey(CTimeKey(std::string("*??**")), -1, -1, -1, -1, -1, -1);
  ExpectKey(CTimeKey(std::string("lCEOH09")), 2023, 3, 5, 14, 7, 9);
  ExpectKey(CTimeKey(std::string("lCEOH")), 2023, 3, 5, 14, 7, -1);
  // '*' in the month or day position reads as 0, not as a wildcard.
  ExpectKey(CTimeKey(std::string("l**AA")), 2023, 0, 0, 0, 0, -1);

  // Only lengths of five and seven are accepted, and the last two characters of seven must both be
  // digits. A blank in place of a leading zero is refused too.
  const char* bad[] = {"", "lCE", "lCEO", "lCEOH0", "lCEOH0x", "lCEOH091", "lCEOHxx", "lCEOH 9"};
  for (const char* text : bad) {
    // Starts from a valid, non-wildcard key, so that a Parse which stored some parts before
    // finding the error would show.
    CTimeKey k(2000, 1, 1, 1, 1, 1);
    EXPECT_FALSE(CTimeKey::Parse(text, k)) << text;
    ExpectKey(k, 2000, 1, 1, 1, 1, 1);  // untouched
    // The constructor has no result to return, so a malformed text gives the all-wildcard key
    // instead.
    ExpectKey(CTimeKey(std::string_view(text)), -1, -1, -1, -1, -1, -1);
  }
}

TEST(TimeKeyText, WireMinuteAbove0x7FStaysAByte) {
  // Minute 59 + 6 = 65 encodes as 'A' + 65 = 0x82; it must survive as a byte.
  CTimeKey wire(2023, 3, 5, 11, 65, -1);
  // Mode 'M' writes the minute itself, here 65, without dividing it into quarters.
  const std::string text = wire.Format('M');
  ASSERT_EQ(text.size(), 5u);
  // Where char is signed, text[4] is negative, so it has to be made unsigned before it can equal
  // 0x82.
  EXPECT_EQ(static_cast<unsigned char>(text[4]), 0x82);
  CTimeKey back;
  ASSERT_TRUE(CTimeKey::Parse(text, back));
  EXPECT_EQ(back.minute, 65);
  // The expected value is 255 - 65 = 190. Decoding through a signed char would give -1 - 65 = -66.
  EXPECT_EQ(CTimeKey::DecodePart(static_cast<char>(0xFF)), 0xFF - 'A');
  EXPECT_EQ(CTimeKey::EncodePart(-1), '*');
  EXPECT_EQ(CTimeKey::DecodePart('*'), -1);
}

// ---- comparison ----

TEST(TimeKeyCompare, WildcardsSortFirstAndMatchAnything) {
  // The time parts left out are wildcards in both keys, so only the year differs. Compare takes -1
  // as a plain number below 2023 and returns 1, Matches lets the wildcard stand for any year, and
  // Differs still reports the unequal part.
  const CTimeKey a = CTimeKey(2023, 1, 1);
  const CTimeKey wildYear(-1, 1, 1, -1, -1, -1);
  EXPECT_EQ(a.Compare(wildYear), 1);
  EXPECT_TRUE(a.Matches(wildYear));
  EXPECT_TRUE(a.Differs(wildYear));

  // A result of -1 with matches set to true is no contradiction: the date-only key sorts before
  // 10:20 of the same day because -1 is below 10, yet it matches that time.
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
    // Swapping the keys must flip the sign, or sorting by Compare would depend on the order of the
    // arguments.
    EXPECT_EQ(c.y.Compare(c.x), -c.cmp);
    EXPECT_EQ(c.x.Matches(c.y), c.matches);
    // The operators have to follow Compare, not Matches; a date-only key is less than a time on
    // that day although the two match.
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
      {K(2023, 1, 31, 10, 0, 0), K(2023, 2, 1, 10, 0, 0)},  {K(2023, 2, 28, 23, 59, 59), K(2023, 3, 1, 23, 59, 59)},
      {K(2024, 2, 28, 8, 0, 0), K(2024, 2, 29, 8, 0, 0)},   {K(2023, 12, 31, 0, 0, 0), K(2024, 1, 1, 0, 0, 0)},
      {K(2038, 1, 19, 3, 14, 8), K(2038, 1, 20, 3, 14, 8)},  // past 32-bit time values
      {K(2100, 2, 28, 0, 0, 0), K(2100, 3, 1, 0, 0, 0)},     // 2100 is no leap year
  };
  for (const auto& c : cases) {
    // Each row is walked forward and then back on the same key, so a month end, leap day or year
    // end must be crossed correctly in both directions.
    CTimeKey k = c.from;
    k.AddDay();
    EXPECT_EQ(Show(k), Show(c.added));
    k.SubtractDays(1);
    EXPECT_EQ(Show(k), Show(c.from));
  }
  CTimeKey k = K(2023, 3, 5, 12, 0, 0);
  // 365 days lead back to 5 March 2022. The other 35 are 5 to reach 28 February, 28 to reach 31
  // January and 2 more to 29 January.
  k.SubtractDays(400);
  ExpectKey(k, 2022, 1, 29, 12, 0, 0);
}

// The guard weighs the count against 365 x year + 30 x month + day. A count equal to that sum is
// already refused, as 761 shows.
TEST(TimeKeyArithmetic, SubtractDaysBeyondTheGuardDoesNothing) {
  CTimeKey k(2, 1, 1, 0, 0, 0);  // 365 x 2 + 30 + 1 = 761
  k.SubtractDays(761);
  ExpectKey(k, 2, 1, 1, 0, 0, 0);
  k.SubtractDays(5000);
  ExpectKey(k, 2, 1, 1, 0, 0, 0);
}

// Day moves carry through day, month and year, while time parts that were wildcards must come out
// as -1 and not as 0. With no date at all there is nothing to move, and the key stays all
// wildcards.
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
  // A setting of -480 makes user's time and exchange time the same, so whatever changes in this
  // test comes from normalising alone.
  histtest::ScopedTimeZoneSetting tz(-480);
  CTimeKey k = K(2023, 3, 5, 10, 20, 0);
  k.ToExchangeTime();
  ExpectKey(k, 2023, 3, 5, 10, 20, 0);
  k.ToLocalTime();
  ExpectKey(k, 2023, 3, 5, 10, 20, 0);
  // Out-of-range parts are normalised by the conversion.
  CTimeKey odd(2023, 3, 5, -2, 75, 0);
  // Two hours before midnight is 22:00 on 4 March, and 75 minutes more make 23:15.
  odd.ToLocalTime();
  ExpectKey(odd, 2023, 3, 4, 23, 15, 0);
}

TEST(TimeKeyExchange, SpanFollowsTheSetting) {
  histtest::ScopedTimeZoneSetting tz(0);  // exchange time = user's time + 8 hours
  EXPECT_EQ(ExchangeSpanSeconds(), 28800);
  // The added eight hours turn 20:30 into 28:30, which has to carry through day, month and year at
  // once. The way back must undo all of it.
  CTimeKey k = K(2023, 12, 31, 20, 30, 0);
  k.ToExchangeTime();
  ExpectKey(k, 2024, 1, 1, 4, 30, 0);
  k.ToLocalTime();
  ExpectKey(k, 2023, 12, 31, 20, 30, 0);
}

// ToExchangeTime counts a key as empty when its parts are 0 or -1 in any mixture. The setting
// gives a shift of eight hours, so an empty key that was not recognised would visibly move.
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

// The wire hour is 23 + 2 = 25 and the wire minute 59 + 6 = 65. They must not be normalised,
// because each is sent as one letter and AdjustForPeriod takes the same 2 and 6 off again.
TEST(TimeKeyExchange, WireKeyAddsTwoHoursAndSixMinutesWithoutCarry) {
  histtest::ScopedTimeZoneSetting tz(-480);
  const CTimeKey wire = ToWireKey(K(2023, 3, 5, 23, 59, 0));
  ExpectKey(wire, 2023, 3, 5, 25, 65, 0);
}

// ---- reply keys ----

TEST(TimeKeyAdjust, TurnsReplyKeysIntoBarTimes) {
  // How the reply's minute is read depends on the type. Types 17 and 19 take off 2 hours and 6
  // minutes, so 11:36 becomes 9:30. Types 7 and 12 take off the 2 hours and leave minute 0 alone.
  // Type 16 reads the minute as a quarter number and type 14 as a half-hour number. In the last
  // row 1:03 becomes hour -1 and minute -3, which is 22:57 on the day before.
  histtest::ScopedTimeZoneSetting tz(-480);
  struct Case {
    int type;
    // For types 0 and 2 a missing month or day, whether -1 or 0, becomes 1, and a missing time
    // part becomes 0. The 5:05 of type 2 stays as it is, since no wire offset is taken off there.
    CTimeKey reply;
    CTimeKey bar;
  } cases[] = {
      {4, CTimeKey(2023, 3, 5, -1, -1, -1), K(2023, 3, 5, 0, 0, 0)},  // dates are not shifted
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
      {19, CTimeKey(2023, 3, 5, 1, 3, -1), K(2023, 3, 4, 22, 57, 0)},  // negative parts normalise
  };
  for (const auto& c : cases) {
    CTimeKey k = c.reply;
    k.AdjustForPeriod(c.type);
    EXPECT_EQ(Show(k), Show(c.bar)) << "type " << c.type << " from " << Show(c.reply);
  }
}

// 11:36 first loses the wire offset to give 9:30 exchange time, then the eight hours to give 1:30.
// A date key must skip the second step, or midnight would fall back to 16:00 on 4 March.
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
  // Sets a computer zone with clock changes, while -480 keeps the exchange shift at zero. An
  // hour's difference in a result could then only come from arithmetic done through local time.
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
  // Even a zero shift goes through the conversion, so a time that London skips must come back
  // unchanged from both directions.
  CTimeKey g = K(2023, 3, 26, 1, 30, 0);
  g.ToExchangeTime();
  ExpectKey(g, 2023, 3, 26, 1, 30, 0);
  g.ToLocalTime();
  ExpectKey(g, 2023, 3, 26, 1, 30, 0);
  CTimeKey autumn = K(2023, 10, 29, 3, 36, 0);  // lands in the hour that repeats
  autumn.AdjustForPeriod(19);
  ExpectKey(autumn, 2023, 10, 29, 1, 30, 0);
}

// Unlike the day arithmetic, GetTime and FromTime do use the computer's zone: noon in London in
// July is 11:00 UTC. GetTime(1) gives local midnight of the same day, 43200 seconds earlier. Mode
// 2 and an all-wildcard key give 0.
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

// GetTime depends on the computer's zone, so its value is only checked for size and for its way
// back. ToCivilSeconds counts as if the key were UTC and can be compared with an exact number.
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
  // This day is number -1 counted from 1970-01-01, so the weekday has to step back from 4 to 3 on
  // a negative day count.
  EXPECT_EQ(K(1969, 12, 31).DayOfWeek(), 3);
  EXPECT_EQ(CTimeKey().DayOfWeek(), -1);
  EXPECT_EQ(CTimeKey::DaysInMonth(2024, 2), 29);
  EXPECT_EQ(CTimeKey::DaysInMonth(2100, 2), 28);
  EXPECT_EQ(CTimeKey::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(CTimeKey::DaysInMonth(2023, 4), 30);
  // A month that does not exist has length 0, so no day can be within it.
  EXPECT_EQ(CTimeKey::DaysInMonth(2023, 13), 0);
}

// ---- archive ----

TEST(TimeKeyArchive, SixLittleEndianIntegers) {
  // The parts are stored in the order year to second, lowest byte first: E7 07 00 00 is 0x07E7 =
  // 2023, and four FF bytes are -1.
  const std::string bytes = Hex("E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  FF FF FF FF");
  CArchive in(bytes);
  CTimeKey k;
  // The same Serialize call loads or stores depending on the archive: one built from bytes is
  // read, and one built empty is written to.
  k.Serialize(in);
  ExpectKey(k, 2023, 3, 5, 14, 7, -1);
  EXPECT_TRUE(in.AtEnd());

  CArchive out;
  CTimeKey(2023, 3, 5, 14, 7, -1).Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
}

TEST(TimeKeyArchive, TruncatedDataThrowsAndLeavesTheKey) {
  // Ten bytes hold the year, the month and half of the day. Serialize must therefore have all six
  // parts before it sets the first one.
  CArchive in(Hex("E7 07 00 00  03 00 00 00  05 00"));
  CTimeKey k(2000, 1, 2, 3, 4, 5);
  EXPECT_THROW(k.Serialize(in), CArchiveException);
  ExpectKey(k, 2000, 1, 2, 3, 4, 5);
}

// A stored key holds the parts of a real time or wildcards; anything else is
// a damaged or hostile file and is refused before it reaches the arithmetic.
TEST(TimeKeyArchive, RefusesPartsOutOfRange) {
  // Each row spoils one part and keeps the others valid, so a missing check on that part makes its
  // row fail. Values one step outside a limit, such as year 10000 or month 13, fix where the limit
  // lies.
  const char* const refused[] = {
      "FF FF FF 7F  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // year INT32_MAX
      "00 00 00 80  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // year INT32_MIN
      "10 27 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // year 10000
      "FE FF FF FF  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // year -2
      "E7 07 00 00  0D 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // month 13
      "E7 07 00 00  FB FF FF FF  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // month -5
      "E7 07 00 00  00 00 00 80  05 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // month INT32_MIN
      "E7 07 00 00  03 00 00 00  20 00 00 00  0E 00 00 00  07 00 00 00  00 00 00 00",  // day 32
      "E7 07 00 00  03 00 00 00  FF FF FF 7F  0E 00 00 00  07 00 00 00  00 00 00 00",  // day INT32_MAX
      "E7 07 00 00  03 00 00 00  05 00 00 00  18 00 00 00  07 00 00 00  00 00 00 00",  // hour 24
      "E7 07 00 00  03 00 00 00  05 00 00 00  FE FF FF FF  07 00 00 00  00 00 00 00",  // hour -2
      "E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  3C 00 00 00  00 00 00 00",  // minute 60
      "E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  00 00 00 80  00 00 00 00",  // minute INT32_MIN
      "E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  3D 00 00 00",  // second 61
      "E7 07 00 00  03 00 00 00  05 00 00 00  0E 00 00 00  07 00 00 00  FF FF FF 7F",  // second INT32_MAX
  };
  for (const char* hex : refused) {
    CArchive in(Hex(hex));
    CTimeKey k(2000, 1, 2, 3, 4, 5);
    EXPECT_THROW(k.Serialize(in), CArchiveException) << hex;
    ExpectKey(k, 2000, 1, 2, 3, 4, 5);
  }

  // These keys sit on the limits and must load: -1 in every part, 0 in every part including month
  // and day, and 60 as the highest second.
  struct Kept {
    const char* hex;
    CTimeKey key;
  } kept[] = {
      {"FF FF FF FF  FF FF FF FF  FF FF FF FF  FF FF FF FF  FF FF FF FF  FF FF FF FF", CTimeKey()},
      {"00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00", K(0, 0, 0, 0, 0, 0)},
      {"0F 27 00 00  0C 00 00 00  1F 00 00 00  17 00 00 00  3B 00 00 00  3C 00 00 00",
       K(9999, 12, 31, 23, 59, 60)},  // a leap second
      {"E7 07 00 00  03 00 00 00  05 00 00 00  FF FF FF FF  FF FF FF FF  FF FF FF FF", CTimeKey(2023, 3, 5)},
  };
  for (const auto& c : kept) {
    CArchive in(Hex(c.hex));
    CTimeKey k;
    k.Serialize(in);
    EXPECT_EQ(Show(k), Show(c.key)) << c.hex;
  }
}

// ---- hostile parts in the arithmetic ----

// Keys whose parts no file or reply can hold, as a caller might still build
// them. None of them may overflow; a key that cannot be moved stays as it was.
const CTimeKey kHostileKeys[] = {
    K(INT32_MAX, 3, 5, 10, 20, 30),
    K(INT32_MIN, 3, 5, 10, 20, 30),
    K(2023, INT32_MAX, 5, 10, 20, 30),
    K(2023, INT32_MIN, 5, 10, 20, 30),
    K(2023, 3, INT32_MAX, 10, 20, 30),
    K(2023, 3, INT32_MIN, 10, 20, 30),
    K(2023, 3, 5, INT32_MAX, 20, 30),
    K(2023, 3, 5, INT32_MIN, 20, 30),
    K(2023, 3, 5, 10, INT32_MAX, 30),
    K(2023, 3, 5, 10, INT32_MIN, 30),
    K(2023, 3, 5, 10, 20, INT32_MAX),
    K(2023, 3, 5, 10, 20, INT32_MIN),
    K(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX),
    K(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN),
    K(1000000, 1, 1),
    K(-1000000, 1, 1),
    K(9999, 12, 31, 23, 59, 59),
    K(-9999, 1, 1, 0, 0, 0),
};

// A refused move leaves the key as it was; a key that moved has every part
// in its normal range (wildcards may stay).
void ExpectNormalOrUnchanged(const CTimeKey& before, const CTimeKey& after, bool moved, const char* what) {
  if (!moved) {
    EXPECT_EQ(Show(after), Show(before)) << what << " was refused but changed the key";
    return;
  }
  // A call may report success and change nothing; odd parts that were there before are then
  // allowed to remain.
  if (!after.Differs(before)) return;
  // A key that did move must have a real month and day, so -1 is allowed only in the time parts.
  // The second ends at 59 here, although the archive accepts 60.
  const bool ok = after.year >= -9999 && after.year <= 9999 && after.month >= 1 && after.month <= 12 &&
                  after.day >= 1 && after.day <= 31 && after.hour >= -1 && after.hour <= 23 && after.minute >= -1 &&
                  after.minute <= 59 && after.second >= -1 && after.second <= 59;
  EXPECT_TRUE(ok) << what << ": " << Show(before) << " became " << Show(after);
}

TEST(TimeKeyHostileParts, ArithmeticNeverOverflows) {
  // The two extreme settings do not fit in 32 bits once minutes are turned into seconds, so the
  // shift itself is under test as well as the keys.
  for (int32_t tzMinutes : {-480, 0, INT32_MAX, INT32_MIN}) {
    histtest::ScopedTimeZoneSetting tz(tzMinutes);
    for (const CTimeKey& key : kHostileKeys) {
      CTimeKey k = key;
      bool moved = k.AddDay();
      ExpectNormalOrUnchanged(key, k, moved, "AddDay");
      // INT32_MIN is the count that cannot be negated in 32 bits, which matters when subtracting
      // is done as adding a negative number.
      for (int32_t n : {1, 400, INT32_MAX, INT32_MIN}) {
        k = key;
        moved = k.SubtractDays(n);
        ExpectNormalOrUnchanged(key, k, moved, "SubtractDays");
      }
      // The full limits overflow as soon as a key's own seconds are added in the same direction.
      // The halves leave room for the sum but end far outside the calendar, so the range of the
      // result has to be checked as well.
      for (int64_t s : {int64_t{1}, int64_t{-1}, INT64_MAX, INT64_MIN, INT64_MAX / 2, INT64_MIN / 2}) {
        k = key;
        moved = k.AddSeconds(s);
        ExpectNormalOrUnchanged(key, k, moved, "AddSeconds");
      }
      k = key;
      moved = k.ToLocalTime();
      ExpectNormalOrUnchanged(key, k, moved, "ToLocalTime");
      k = key;
      moved = k.ToExchangeTime();
      ExpectNormalOrUnchanged(key, k, moved, "ToExchangeTime");
      for (int type = 0; type < 23; ++type) {
        k = key;
        moved = k.AdjustForPeriod(type);
        // Types up to 4 are run without the range check, since filling in missing date and time
        // parts does not bring an odd year or hour back into range.
        if (type > 4) ExpectNormalOrUnchanged(key, k, moved, "AdjustForPeriod");
      }
      int64_t civil = 0;
      if (key.ToCivilSeconds(civil)) {
        // The all-wildcard key serves as the starting key, so the result may be either that or a
        // date in the normal range.
        ExpectNormalOrUnchanged(CTimeKey(), CTimeKey::FromCivilSeconds(civil), true, "FromCivilSeconds");
      }
      (void)key.GetTime(0);
      (void)key.GetTime(1);
      const int dow = key.DayOfWeek();
      EXPECT_TRUE(dow >= -1 && dow <= 6) << Show(key);
      // Even parts far outside the letters must produce a character each, so the text never has
      // fewer than five.
      EXPECT_GE(key.Format(' ').size(), 5u);
      EXPECT_GE(key.Format('Q').size(), 5u);
      (void)ToWireKey(key);
    }
  }
}

TEST(TimeKeyHostileParts, MovesPastTheLastYearAreRefused) {
  histtest::ScopedTimeZoneSetting tz(-480);
  CTimeKey last = K(9999, 12, 31, 23, 59, 59);
  EXPECT_FALSE(last.AddDay());
  ExpectKey(last, 9999, 12, 31, 23, 59, 59);
  EXPECT_FALSE(last.AddSeconds(1));
  ExpectKey(last, 9999, 12, 31, 23, 59, 59);
  // Stepping back from the last second is allowed: what counts is where the move ends, not how
  // close to the limit it starts.
  EXPECT_TRUE(last.AddSeconds(-1));
  ExpectKey(last, 9999, 12, 31, 23, 59, 58);
  CTimeKey huge = K(INT32_MAX, 12, 31, 23, 59, 59);
  EXPECT_FALSE(huge.AddDay());
  ExpectKey(huge, INT32_MAX, 12, 31, 23, 59, 59);
  EXPECT_FALSE(huge.ToLocalTime());
  EXPECT_FALSE(huge.ToExchangeTime());
  EXPECT_FALSE(huge.AdjustForPeriod(19));
  ExpectKey(huge, INT32_MAX, 12, 31, 23, 59, 59);
  // The 7 is a marker that shows whether a failed ToCivilSeconds wrote to its output.
  int64_t none = 7;
  EXPECT_FALSE(huge.ToCivilSeconds(none));
  EXPECT_EQ(none, 7);
  EXPECT_EQ(huge.GetTime(0), 0);
  // A reply minute of INT32_MAX times 15 would overflow 32 bits.
  CTimeKey reply(2023, 3, 5, 11, INT32_MAX, -1);
  EXPECT_FALSE(reply.AdjustForPeriod(16));
  ExpectKey(reply, 2023, 3, 5, 11, INT32_MAX, -1);
  // Seconds far outside the calendar give no date rather than a wrong one.
  for (int64_t s : {INT64_MAX, INT64_MIN, int64_t{1} << 50, -(int64_t{1} << 50)}) {
    EXPECT_EQ(Show(CTimeKey::FromCivilSeconds(s)), Show(CTimeKey())) << s;
  }
  // Parts that carry within the calendar still work: a minute count of
  // INT32_MAX is about 4083 years.
  CTimeKey carried = K(2000, 1, 1, 0, INT32_MAX, 0);
  int64_t s = 0;
  ASSERT_TRUE(carried.ToCivilSeconds(s));
  EXPECT_EQ(CTimeKey::FromCivilSeconds(s).year, 6083);
}

}  // namespace CV_TEST_NS
