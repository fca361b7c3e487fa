/*
 * Exercises bar periods and the arithmetic that finds where their bars end. The early tests pin
 * down the numeric type, kind, count and text of a period, then how it is normalized, compared and
 * archived; the archive stores the kind, so loading depends on the kind-to-type lookup checked
 * first. The later tests feed keys to CalcBarEndTime and CalcPrevBarEndTime, often passing one
 * result back in as the next key. Those results also depend on the time zone setting, so tests of
 * real boundaries set it before calculating.
 */
#include <gtest/gtest.h>

#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "history_test_util.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

using histtest::Hex;
using histtest::K;
using histtest::Show;

// ---- the period table ----

TEST(BarPeriodTable, LettersTextsKindsAndBuiltTypes) {
  struct Row {
    int type;
    // Kinds are numbered apart from types: types 0, 1 and 10 have kinds 20, 21 and 22, types 2 to
    // 9 are two above their kind, and types 11 to 21 three above. No single offset converts one
    // into the other.
    int kind;
    const char* text;
    // The expected IsMultiple result, true in exactly those rows whose text has a number after the
    // letter. Types 18 and 22 are not in the table because their text depends on a count; they are
    // checked after the loop.
    bool built;
  } rows[] = {
      {0, 20, "O12", true}, {1, 21, "O3", true},  {2, 0, "O", false},   {3, 1, "W", false},   {4, 2, "D", false},
      {5, 3, "H8", true},   {6, 4, "H6", true},   {7, 5, "H4", true},   {8, 6, "H3", true},   {9, 7, "H2", true},
      {10, 22, "Q8", true}, {11, 8, "Q6", true},  {12, 9, "H", false},  {13, 10, "Q4", true}, {14, 11, "F", false},
      {15, 12, "Q2", true}, {16, 13, "Q", false}, {17, 14, "V", false}, {19, 16, "M", false}, {20, 17, "T", false},
      {21, 18, "R", false},
  };
  for (const auto& r : rows) {
    const CBarPeriod p(r.type);
    EXPECT_EQ(p.GetKind(), r.kind) << r.type;
    EXPECT_EQ(p.Format(), r.text) << r.type;
    EXPECT_EQ(p.GetCode(), r.text[0]) << r.type;
    EXPECT_EQ(p.IsMultiple(), r.built) << r.type;
    // The lookup has to undo GetKind for every row, since a loaded archive supplies only the kind
    // and the type is found from it.
    EXPECT_EQ(CBarPeriod::TypeOfKind(r.kind), r.type);
  }
  EXPECT_EQ(CBarPeriod(22, 50).Format(), "R50");
  EXPECT_TRUE(CBarPeriod(22, 50).IsMultiple());
  EXPECT_TRUE(CBarPeriod(18, 20).IsMultiple());
  // The types used here run from 0 to 22, so 23 and -1 fall just outside at either end. They give
  // placeholder text or an empty suffix instead of failing.
  EXPECT_EQ(CBarPeriod(23).GetCode(), '?');
  EXPECT_EQ(CBarPeriod(23).Format(), "?");
  EXPECT_EQ(CBarPeriod(-1).GetSuffix(), "");
  // A default period is type 2, not type 0, and its kind happens to be 0.
  const CBarPeriod def;
  EXPECT_EQ(def.GetType(), 2);
  EXPECT_EQ(def.GetKind(), 0);
  EXPECT_EQ(def.GetCount(), 0);
}

TEST(BarPeriodNormalize, StandardCountsBecomeTheirOwnTypes) {
  // Type 18 with a count of 1, 5, 15, 30 or 60 turns into the type made for that length, and type
  // 22 with count 1 into type 21. Counts of 20 and 7 have no such type and stay at 18, yet print
  // with different letters, V20 and M7. The daily row shows that a count on type 4 changes
  // nothing.
  struct Case {
    int type, count;
    int normType;
    const char* text;
  } cases[] = {
      {18, 1, 19, "M"},    {18, 5, 17, "V"},  {18, 15, 16, "Q"}, {18, 30, 15, "Q2"},  {18, 60, 13, "Q4"},
      {18, 20, 18, "V20"}, {18, 7, 18, "M7"}, {22, 1, 21, "R"},  {22, 10, 22, "R10"}, {4, 5, 4, "D"},
  };
  for (const auto& c : cases) {
    CBarPeriod p(c.type, c.count);
    // Taken before normalizing because type and kind may disagree afterwards: type 18 with count 1
    // becomes type 19 but keeps kind 15, while a period built as type 19 has kind 16. The count
    // survives as well.
    const int kindBefore = p.GetKind();
    p.Normalize();
    EXPECT_EQ(p.GetType(), c.normType) << c.type << "/" << c.count;
    EXPECT_EQ(p.Format(), c.text) << c.type << "/" << c.count;
    EXPECT_EQ(p.GetKind(), kindBefore);  // the kind stays as it was
    EXPECT_EQ(p.GetCount(), c.count);
  }
}

TEST(BarPeriodEquality, CountsMatterOnlyForXMinutesAndTickPeriods) {
  EXPECT_FALSE(CBarPeriod(18, 10).IsEqual(CBarPeriod(18, 20)));
  EXPECT_TRUE(CBarPeriod(18, 20).IsEqual(CBarPeriod(18, 20)));
  EXPECT_FALSE(CBarPeriod(22, 10) == CBarPeriod(22, 20));
  // Daily periods with counts 1 and 9 are equal, because type 4 makes no use of its count.
  EXPECT_TRUE(CBarPeriod(4, 1).IsEqual(CBarPeriod(4, 9)));
  EXPECT_TRUE(CBarPeriod(4) != CBarPeriod(3));
  CBarPeriod a(4);
  // Because the kind is left out of the comparison, a period whose kind was left behind by
  // Normalize can still equal one built directly from the new type.
  a.SetKind(13);  // kinds are not compared
  EXPECT_TRUE(a == CBarPeriod(4));
}

// ---- archive ----

const char* const kPeriodTag = "CD E7 D6 B3 B3 1B BB 4F 87 CC 41 BB FF 82 BB A7";

// The layout is a two-byte kind, the 16-byte tag and a four-byte count, low byte first. The kind
// is written, not the type: type 14 gives 0B (11), and type 18 with count 20 gives 0F (15) and 14
// hex.
TEST(BarPeriodArchive, StoresKindTagAndCount) {
  CArchive out;
  CBarPeriod(14).Serialize(out);
  EXPECT_EQ(out.GetBuffer(), Hex(std::string("0B 00 ") + kPeriodTag + " 00 00 00 00"));
  CArchive out2;
  CBarPeriod(18, 20).Serialize(out2);
  EXPECT_EQ(out2.GetBuffer(), Hex(std::string("0F 00 ") + kPeriodTag + " 14 00 00 00"));
}

TEST(BarPeriodArchive, LoadsTaggedAndOlderUntaggedArchives) {
  // Without the tag, stored kinds of 10 and above move up by one: 0A becomes 11, 12 hex (18)
  // becomes 19, and 15 hex (21) becomes 22, while 9 stays. The last row has 12 further bytes,
  // making 18 in all, just enough for a kind and a tag. The loader must therefore compare the
  // tag's bytes, not the length, and still take the count from right after the kind when they
  // differ.
  struct Case {
    std::string bytes;
    int kind, type, count;
    std::string text;
  } cases[] = {
      {Hex(std::string("0F 00 ") + kPeriodTag + " 14 00 00 00"), 15, 18, 20, "V20"},
      {Hex(std::string("0F 00 ") + kPeriodTag + " 07 00 00 00"), 15, 18, 7, "M7"},
      {Hex(std::string("0A 00 ") + kPeriodTag + " 00 00 00 00"), 10, 13, 0, "Q4"},
      {Hex("0A 00  00 00 00 00"), 11, 14, 0, "F"},  // before kind 10 existed
      {Hex("09 00  00 00 00 00"), 9, 12, 0, "H"},
      {Hex("12 00  32 00 00 00"), 19, 22, 50, "R50"},  // old kind 18 -> 19
      {Hex("15 00  00 00 00 00  01 02 03 04 05 06 07 08 09 0A 0B 0C"), 22, 10, 0, "Q8"},
  };
  for (const auto& c : cases) {
    CArchive in(c.bytes);
    CBarPeriod p;
    p.Serialize(in);
    EXPECT_EQ(p.GetKind(), c.kind) << c.text;
    EXPECT_EQ(p.GetType(), c.type) << c.text;
    EXPECT_EQ(p.GetCount(), c.count) << c.text;
    EXPECT_EQ(p.Format(), c.text);
  }
}

TEST(BarPeriodArchive, RefusesUnknownKindsAndTruncatedData) {
  {
    // Kind 28 hex is 40, far above the highest kind in the table, 22.
    CArchive in(Hex(std::string("28 00 ") + kPeriodTag + " 00 00 00 00"));
    CBarPeriod p(4);
    EXPECT_THROW(p.Serialize(in), CArchiveException);
    // The period still has the type it was built with, so a load must finish its checks before it
    // changes the type.
    EXPECT_EQ(p.GetType(), 4);
  }
  {
    // The kind is a known one, but a single byte follows it, too little for either a tag or a
    // four-byte count.
    CArchive in(Hex("0F 00 01"));
    CBarPeriod p(4);
    EXPECT_THROW(p.Serialize(in), CArchiveException);
    EXPECT_EQ(p.GetType(), 4);
  }
}

// A count is a number of minutes or ticks; counts no period can have are a
// damaged file.
TEST(BarPeriodArchive, RefusesCountsOutOfRange) {
  const char* const refused[] = {
      " FF FF FF FF",  // -1
      " 00 00 00 80",  // INT32_MIN
      " FF FF FF 7F",  // INT32_MAX
      " 41 42 0F 00",  // 1000001
  };
  for (const char* count : refused) {
    // The daily kind is included although daily periods ignore their count: the range is checked
    // whatever the kind.
    for (const char* kind : {"0F 00 ", "13 00 ", "02 00 "}) {  // X minutes, tick period, daily
      CArchive in(Hex(std::string(kind) + kPeriodTag + count));
      CBarPeriod p(4);
      EXPECT_THROW(p.Serialize(in), CArchiveException) << kind << count;
      EXPECT_EQ(p.GetType(), 4);
    }
  }
  // The largest accepted count, 0F4240 hex. One more, 0F4241, is in the refused list above, so the
  // limit itself is allowed.
  CArchive in(Hex(std::string("0F 00 ") + kPeriodTag + " 40 42 0F 00"));  // 1000000 minutes
  CBarPeriod p;
  p.Serialize(in);
  EXPECT_EQ(p.GetCount(), 1000000);
  EXPECT_EQ(p.Format(), "V1000000");
}

// ---- bar ends ----

struct EndCase {
  int type;
  // Matters for types 18 and 22; rows of other types leave it at 0.
  int count;
  CTimeKey key;
  // For calendar types, 1 moves past a boundary the key already sits on and 0 does not. For types
  // 10, 13 and 15 it selects the method: 0 goes to the next clock boundary, 1 adds a whole period
  // to the key. With type 13, 10:20 gives 11:00 for 0 and 11:20 for 1.
  int flag;
  // The expected boundary; the tests of previous bar ends reuse the struct and put the earlier
  // boundary here.
  CTimeKey end;
};

// Compares the keys as text so that a mismatch prints readably, and uses EXPECT so that one wrong
// row does not hide the rows after it. The caller must already have set the time zone.
void CheckEnds(const EndCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto& c = cases[i];
    const CTimeKey got = CalcBarEndTime(CBarPeriod(c.type, c.count), c.key, c.flag);
    EXPECT_EQ(Show(got), Show(c.end)) << "type " << c.type << " key " << Show(c.key) << " flag " << c.flag;
  }
}

TEST(BarEndTime, DailyIntradayMonthlyAndTickExamples) {
  // Minutes, negative to the east of UTC: -480 is UTC+8, the exchange's own zone, so the keys and
  // expected ends below can be read directly as exchange time.
  histtest::ScopedTimeZoneSetting tz(-480);
  // Type 11 has 90-minute bars counted from midnight. 10:00 is minute 600, inside the seventh bar,
  // which ends at 7 x 90 = 630, or 10:30; a key exactly at 10:30 moves on to 720, or 12:00. Types
  // 20 to 22 have no bar length in time, so the key comes back with only its seconds cleared.
  const EndCase cases[] = {
      {4, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 6)},
      {4, 0, K(2023, 3, 5, 10, 20), 0, K(2023, 3, 5)},
      {7, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 12, 0)},
      {7, 0, K(2023, 3, 5, 12, 0), 1, K(2023, 3, 5, 16, 0)},
      {11, 0, K(2023, 3, 5, 10, 30), 1, K(2023, 3, 5, 12, 0)},
      {11, 0, K(2023, 3, 5, 10, 0), 1, K(2023, 3, 5, 10, 30)},
      {16, 0, K(2023, 3, 5, 10, 7), 1, K(2023, 3, 5, 10, 15)},
      {16, 0, K(2023, 3, 5, 10, 15), 1, K(2023, 3, 5, 10, 30)},
      {13, 0, K(2023, 3, 5, 10, 20), 0, K(2023, 3, 5, 11, 0)},
      {13, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 11, 20)},
      {2, 0, K(2023, 1, 15), 1, K(2023, 1, 31)},
      {20, 0, K(2023, 3, 5, 10, 20, 45), 1, K(2023, 3, 5, 10, 20, 0)},
      {21, 0, K(2023, 3, 5, 10, 20, 45), 0, K(2023, 3, 5, 10, 20, 0)},
      {22, 10, K(2023, 3, 5, 10, 20, 45), 1, K(2023, 3, 5, 10, 20, 0)},
  };
  CheckEnds(cases, std::size(cases));
}

TEST(BarEndTime, EveryPeriodFamily) {
  histtest::ScopedTimeZoneSetting tz(-480);
  // Monthly ends are the last day of a month, while yearly and quarterly ends are the first day of
  // one. A quarterly step counts three months from the key's own month, so 20 November gives 1
  // February. 5 March 2023 is a Sunday and already a weekly boundary: flag 0 stays there and flag
  // 1 goes to the 12th. Type 18 does not align to the clock: 10:07 plus 20 minutes is 10:27.
  const EndCase cases[] = {
      // calendar periods: flag set = the boundary after, clear = at or before
      {0, 0, K(2023, 3, 5, 10, 20), 1, K(2024, 1, 1)},
      {0, 0, K(2023, 3, 5, 10, 20), 0, K(2023, 1, 1)},
      {1, 0, K(2023, 1, 15), 1, K(2023, 4, 1)},
      {1, 0, K(2023, 1, 15), 0, K(2023, 1, 1)},
      {1, 0, K(2023, 11, 20), 1, K(2024, 2, 1)},
      {2, 0, K(2023, 1, 15), 0, K(2022, 12, 31)},
      {2, 0, K(2023, 3, 1), 0, K(2023, 2, 28)},
      {2, 0, K(2024, 2, 10), 1, K(2024, 2, 29)},
      {3, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 12)},
      {3, 0, K(2023, 3, 5, 10, 20), 0, K(2023, 3, 5)},
      {4, 0, K(2023, 12, 31, 23, 59), 1, K(2024, 1, 1)},
      // n hours from the start of the hour
      {5, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 16, 0)},
      {5, 0, K(2023, 3, 5, 16, 0), 1, K(2023, 3, 6, 0, 0)},
      {6, 0, K(2023, 3, 5, 13, 5), 1, K(2023, 3, 5, 18, 0)},
      {8, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 12, 0)},
      {9, 0, K(2023, 3, 5, 11, 0), 1, K(2023, 3, 5, 12, 0)},
      {12, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 11, 0)},
      {12, 0, K(2023, 3, 5, 10, 0), 0, K(2023, 3, 5, 11, 0)},
      // fully periods
      {10, 0, K(2023, 3, 5, 10, 20), 0, K(2023, 3, 5, 12, 0)},
      {10, 0, K(2023, 3, 5, 10, 20), 1, K(2023, 3, 5, 12, 20)},
      {15, 0, K(2023, 3, 5, 10, 7), 0, K(2023, 3, 5, 10, 30)},
      {15, 0, K(2023, 3, 5, 10, 7), 1, K(2023, 3, 5, 10, 37)},
      {15, 0, K(2023, 3, 5, 10, 30), 0, K(2023, 3, 5, 11, 0)},
      // minute periods
      {14, 0, K(2023, 3, 5, 10, 7), 1, K(2023, 3, 5, 10, 30)},
      {14, 0, K(2023, 3, 5, 10, 30), 1, K(2023, 3, 5, 11, 0)},
      {16, 0, K(2023, 3, 5, 23, 50), 1, K(2023, 3, 6, 0, 0)},
      {17, 0, K(2023, 3, 5, 10, 7), 1, K(2023, 3, 5, 10, 10)},
      {17, 0, K(2023, 3, 5, 10, 10), 1, K(2023, 3, 5, 10, 15)},
      {18, 20, K(2023, 3, 5, 10, 7), 1, K(2023, 3, 5, 10, 27)},
      {19, 0, K(2023, 3, 5, 10, 7, 30), 1, K(2023, 3, 5, 10, 8, 0)},
  };
  CheckEnds(cases, std::size(cases));
}

// The key is moved to exchange time, the boundary found there and the result moved back. In the
// monthly case, midnight on 15 January is 08:00 at the exchange; the month ends there at midnight
// on the 31st, which is 16:00 on the 30th for the user.
TEST(BarEndTime, WorksInExchangeTime) {
  histtest::ScopedTimeZoneSetting tz(0);  // the user is 8 hours behind the exchange
  // 17:20 user = 01:20 exchange the next day: the daily bar ends at exchange
  // midnight after that, 16:00 user time.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(4), K(2023, 3, 5, 17, 20), 1)), Show(K(2023, 3, 6, 16, 0)));
  // 4 hours: exchange 10:20 -> 12:00, i.e. user 02:20 -> 04:00.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(7), K(2023, 3, 5, 2, 20), 1)), Show(K(2023, 3, 5, 4, 0)));
  // Month ends are exchange midnights too.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(2), K(2023, 1, 15), 1)), Show(K(2023, 1, 30, 16, 0)));
}

// The month end of a key on the 29th to 31st stays in its own month, and
// stepping from a month end goes to the next month's end.
TEST(BarEndTimeCalendar, MonthEndsFollowTheCalendar) {
  histtest::ScopedTimeZoneSetting tz(-480);
  const CBarPeriod monthly(2);
  EXPECT_EQ(Show(CalcBarEndTime(monthly, K(2023, 1, 30, 10, 0), 1)), Show(K(2023, 1, 31)));
  EXPECT_EQ(Show(CalcBarEndTime(monthly, K(2023, 3, 29), 1)), Show(K(2023, 3, 31)));
  // 31 January is itself a month end, so the set flag has to go on to the end of the shorter
  // February.
  EXPECT_EQ(Show(CalcBarEndTime(monthly, K(2023, 1, 31), 1)), Show(K(2023, 2, 28)));
  CTimeKey k = K(2022, 12, 31);
  // Thirty steps run from the end of 2022 to June 2025, taking in two year changes and the 29 days
  // of February 2024.
  for (int i = 0; i < 30; ++i) {
    const CTimeKey next = CalcBarEndTime(monthly, k, 1);
    ASSERT_TRUE(next > k) << Show(k);
    // The expected month is worked out from the current key: December gives 12 % 12 + 1 = 1, and
    // the next line adds the year that goes with it.
    int mo = k.month % 12 + 1;
    int y = k.year + (k.month == 12 ? 1 : 0);
    EXPECT_EQ(Show(next), Show(K(y, mo, CTimeKey::DaysInMonth(y, mo)))) << "after " << Show(k);
    k = next;
  }
}

TEST(BarEndTimeCalendar, YearAndQuarterEndsFollowTheCalendar) {
  histtest::ScopedTimeZoneSetting tz(-480);
  // 1 January of a leap year plus 365 days is still that year.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(0), K(2024, 1, 1), 1)), Show(K(2025, 1, 1)));
  // The last minute of the leap year, its 366th day, still belongs to the bar ending on the next
  // day.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(0), K(2024, 12, 31, 23, 59), 1)), Show(K(2025, 1, 1)));
  // Quarter ends stay three calendar months apart (91 days would drift).
  CTimeKey k = K(2023, 1, 1);
  const CTimeKey expect[] = {K(2023, 4, 1), K(2023, 7, 1), K(2023, 10, 1), K(2024, 1, 1),
                             K(2024, 4, 1), K(2024, 7, 1), K(2024, 10, 1), K(2025, 1, 1)};
  for (const auto& e : expect) {
    // Each result is the next key, so an error in one step would carry into the rest. Adding 91
    // days to 1 January 2023 would already give 2 April.
    k = CalcBarEndTime(CBarPeriod(1), k, 1);
    EXPECT_EQ(Show(k), Show(e));
  }
}

// Callers step from boundary to boundary and rely on every step moving on.
TEST(BarEndTimeCalendar, SteppingNeverStalls) {
  for (int tzMinutes : {-480, 0, 60}) {
    histtest::ScopedTimeZoneSetting tz(tzMinutes);
    // Stops at 19 because types 20 to 22 return the key's own minute and so never move on.
    for (int type = 0; type <= 19; ++type) {
      for (const CTimeKey& start :
           {K(2023, 1, 31), K(2023, 2, 28, 23, 59), K(2024, 2, 29, 10, 20, 30), K(2023, 12, 31, 0, 0)}) {
        // Type 18 gets its length from the count; 7 does not divide an hour, so its steps keep
        // landing on different minutes.
        const CBarPeriod period(type, type == 18 ? 7 : 0);
        CTimeKey k = start;
        for (int i = 0; i < 200; ++i) {
          const CTimeKey next = CalcBarEndTime(period, k, 1);
          // The result must be strictly later, as an equal key would keep a stepping caller in an
          // endless loop. ASSERT leaves the test at the first stall.
          ASSERT_TRUE(next > k) << "type " << type << " tz " << tzMinutes << " stalled at " << Show(k);
          k = next;
        }
      }
    }
  }
  // An X-minutes period without a count still moves on.
  const CTimeKey k = K(2023, 3, 5, 10, 7);
  // Adding a count of zero minutes would give the same key back, so the calculation has to move by
  // something else here.
  EXPECT_TRUE(CalcBarEndTime(CBarPeriod(18, 0), k, 1) > k);
}

TEST(BarEndTimeCalendar, KeysWithoutAYearComeBackUnchanged) {
  // A default key has no date to calculate from, and both functions hand it back instead of
  // reporting an error.
  const CTimeKey wild;
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(4), wild, 1)), Show(wild));
  EXPECT_EQ(Show(CalcPrevBarEndTime(CBarPeriod(4), wild, 1)), Show(wild));
}

TEST(BarEndTimeDaylightSaving, BoundariesIgnoreTheComputersZone) {
  histtest::ScopedTZ london("Europe/London");
  histtest::ScopedTimeZoneSetting tz(-480);
  // Five daily steps from 24 March cross the 26th, when London's clocks go forward. Arithmetic
  // done in the computer's local time could come out an hour away from midnight.
  CTimeKey day = K(2023, 3, 24);
  for (int i = 0; i < 5; ++i) {
    const CTimeKey next = CalcBarEndTime(CBarPeriod(4), day, 1);
    CTimeKey expect = day;
    expect.AddDay();
    EXPECT_EQ(Show(next), Show(expect));
    // Checked separately from AddDay, so an hour's shift shared by both calculations would still
    // be noticed.
    EXPECT_EQ(next.hour, 0);
    day = next;
  }
  // One-minute bars through the hour that London skips.
  CTimeKey m = K(2023, 3, 26, 0, 58);
  for (int i = 0; i < 5; ++i) m = CalcBarEndTime(CBarPeriod(19), m, 1);
  EXPECT_EQ(Show(m), Show(K(2023, 3, 26, 1, 3)));
  // On 29 October London passes through 01:00 to 02:00 twice; one hour before 02:00 must still be
  // 01:00.
  EXPECT_EQ(Show(CalcPrevBarEndTime(CBarPeriod(12), K(2023, 10, 29, 2, 0), 0)), Show(K(2023, 10, 29, 1, 0)));
}

// ---- previous bar ends ----

TEST(PrevBarEndTime, OnePeriodBeforeABoundary) {
  histtest::ScopedTimeZoneSetting tz(-480);
  // A key inside a bar is first taken back to the boundary before it, and only then one period
  // further. 15 March goes to 28 February and on to 31 January; 09:00 in 4-hour bars goes to 08:00
  // and on to 04:00. Type 20 has no period to subtract, so only its seconds are cleared.
  const EndCase cases[] = {
      {16, 0, K(2023, 3, 5, 10, 30), 0, K(2023, 3, 5, 10, 15)},
      {4, 0, K(2023, 3, 6), 0, K(2023, 3, 5)},
      {3, 0, K(2023, 3, 12), 0, K(2023, 3, 5)},
      {0, 0, K(2024, 1, 1), 1, K(2023, 1, 1)},
      {0, 0, K(2025, 1, 1), 1, K(2024, 1, 1)},
      {1, 0, K(2023, 4, 1), 1, K(2023, 1, 1)},
      {2, 0, K(2023, 2, 28), 1, K(2023, 1, 31)},
      {2, 0, K(2023, 3, 31), 1, K(2023, 2, 28)},
      {2, 0, K(2023, 4, 30), 1, K(2023, 3, 31)},
      {2, 0, K(2023, 3, 15), 1, K(2023, 1, 31)},
      {7, 0, K(2023, 3, 5, 12, 0), 1, K(2023, 3, 5, 8, 0)},
      {7, 0, K(2023, 3, 5, 9, 0), 1, K(2023, 3, 5, 4, 0)},  // inside a bar: aligned first
      {11, 0, K(2023, 3, 5, 12, 0), 1, K(2023, 3, 5, 10, 30)},
      {12, 0, K(2023, 3, 5, 11, 0), 1, K(2023, 3, 5, 10, 0)},
      {13, 0, K(2023, 3, 5, 11, 0), 0, K(2023, 3, 5, 10, 0)},
      {13, 0, K(2023, 3, 5, 11, 20), 1, K(2023, 3, 5, 10, 20)},
      {10, 0, K(2023, 3, 5, 12, 0), 0, K(2023, 3, 5, 10, 0)},
      {14, 0, K(2023, 3, 5, 11, 0), 1, K(2023, 3, 5, 10, 30)},
      {15, 0, K(2023, 3, 5, 10, 37), 1, K(2023, 3, 5, 10, 7)},
      {15, 0, K(2023, 3, 5, 11, 0), 0, K(2023, 3, 5, 10, 30)},
      {17, 0, K(2023, 3, 5, 0, 0), 1, K(2023, 3, 4, 23, 55)},
      {18, 20, K(2023, 3, 5, 10, 27), 1, K(2023, 3, 5, 10, 7)},
      {19, 0, K(2023, 3, 5, 10, 8), 1, K(2023, 3, 5, 10, 7)},
      {20, 0, K(2023, 3, 5, 10, 8, 9), 1, K(2023, 3, 5, 10, 8, 0)},
  };
  for (const auto& c : cases) {
    const CTimeKey got = CalcPrevBarEndTime(CBarPeriod(c.type, c.count), c.key, c.flag);
    EXPECT_EQ(Show(got), Show(c.end)) << "type " << c.type << " key " << Show(c.key);
  }
}

TEST(PrevBarEndTime, UndoesAStepFromABoundary) {
  histtest::ScopedTimeZoneSetting tz(-480);
  // The starting key, 13:41, is not a boundary of most periods, so a first step is needed to reach
  // one. For 4-hour bars the path is 13:41, 16:00, 20:00 and back to 16:00.
  for (int type = 0; type <= 19; ++type) {
    const CBarPeriod period(type, type == 18 ? 20 : 0);
    // A boundary of the period, then one step on and back.
    const CTimeKey boundary = CalcBarEndTime(period, K(2023, 5, 17, 13, 41), 1);
    const CTimeKey next = CalcBarEndTime(period, boundary, 1);
    EXPECT_EQ(Show(CalcPrevBarEndTime(period, next, 1)), Show(boundary)) << "type " << type;
  }
}

TEST(PeriodRollover, CalendarPeriodsCompareTheYearToo) {
  // Quarters here are the fixed ones from January, April, July and October, so 31 March to 1 April
  // rolls over after one day. Type 4 gives false even across a year, so a false result does not
  // mean that no new daily bar has begun.
  struct Case {
    int type;
    CTimeKey newest, now;
    bool rolled;
  } cases[] = {
      {2, K(2023, 3, 31), K(2024, 3, 1), true},  // same month a year later
      {2, K(2023, 3, 1), K(2023, 3, 31), false}, {2, K(2023, 3, 31), K(2023, 4, 1), true},
      {1, K(2023, 2, 1), K(2024, 1, 5), true},  // same quarter number a year later
      {1, K(2023, 1, 1), K(2023, 3, 31), false}, {1, K(2023, 3, 31), K(2023, 4, 1), true},
      {0, K(2023, 12, 31), K(2024, 1, 1), true}, {0, K(2023, 1, 1), K(2023, 12, 31), false},
      {4, K(2023, 1, 1), K(2024, 1, 1), false},  // not a calendar period
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CalendarPeriodRolledOver(c.type, c.newest, c.now), c.rolled)
        << c.type << " " << Show(c.newest) << " " << Show(c.now);
  }
}

// Keys no file or reply can hold, as a caller might still pass them: no
// boundary computation may overflow, and a key whose boundary lies outside
// the calendar comes back unchanged.
TEST(BarEndTimeHostile, OutOfRangeKeysAndCountsNeverOverflow) {
  // Most keys push one part to a 32-bit limit and keep the others ordinary, so each part's
  // arithmetic is strained in turn; the last two sit at the edges of the accepted years.
  const CTimeKey keys[] = {
      K(INT32_MAX, 12, 31, 23, 59, 59), K(INT32_MIN, 1, 1),      K(2023, INT32_MAX, 5, 10, 20),
      K(2023, INT32_MIN, 5, 10, 20),    K(2023, 3, INT32_MAX),   K(2023, 3, 5, INT32_MIN, 0),
      K(2023, 3, 5, 10, INT32_MAX),     K(9999, 12, 31, 23, 59), K(-9999, 1, 1),
  };
  // The offset is added to the key's time as well, so it gets the same extreme values.
  for (int32_t tzMinutes : {-480, INT32_MAX, INT32_MIN}) {
    histtest::ScopedTimeZoneSetting tz(tzMinutes);
    for (const CTimeKey& key : keys) {
      for (int type = 0; type < kPeriodTypeCount; ++type) {
        for (int32_t count : {0, 7, INT32_MAX, INT32_MIN}) {
          const CBarPeriod period(type, count);
          for (int flag : {0, 1}) {
            const CTimeKey end = CalcBarEndTime(period, key, flag);
            const CTimeKey prev = CalcPrevBarEndTime(period, key, flag);
            for (const CTimeKey& got : {end, prev}) {
              // A key handed back unchanged is an accepted answer, even with an impossible year.
              // Only a result that differs has to have a year and month within the calendar.
              if (!got.Differs(key)) continue;
              EXPECT_TRUE(got.year >= -9999 && got.year <= 9999 && got.month >= 1 && got.month <= 12)
                  << "type " << type << " key " << Show(key) << " gave " << Show(got);
            }
          }
        }
      }
      // The results are discarded: the calls are made just to run their arithmetic on these keys.
      for (int type : {0, 1, 2}) (void)CalendarPeriodRolledOver(type, key, K(2023, 3, 5));
    }
  }
  // The last year has no next one: its yearly boundary cannot be computed.
  histtest::ScopedTimeZoneSetting tz(-480);
  const CTimeKey last = K(9999, 6, 1, 10, 0);
  // The next yearly boundary would be 1 January 10000, past the last accepted year. The key keeps
  // its 10:00, so it is not even aligned to midnight.
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(0), last, 1)), Show(last));
  EXPECT_EQ(Show(CalcBarEndTime(CBarPeriod(2), K(9999, 12, 31, 10, 0), 1)), Show(K(9999, 12, 31, 10, 0)));
}

TEST(BarEndTimeSeries, TakesThePeriodFromTheSeries) {
  histtest::ScopedTimeZoneSetting tz(-480);
  CPriceSeries s;
  // The overloads below take no period argument, so the series must be given its period before
  // they are called.
  s.SetPeriod(CBarPeriod(16));
  CTimeKey out;
  // One overload writes its result to the first argument and the other returns it. In 15-minute
  // bars the calls go from 10:07 to 10:15, on to 10:30 and back to 10:15.
  CalcBarEndTime(out, s, K(2023, 3, 5, 10, 7), 1);
  EXPECT_EQ(Show(out), Show(K(2023, 3, 5, 10, 15)));
  EXPECT_EQ(Show(CalcBarEndTime(s, K(2023, 3, 5, 10, 15), 1)), Show(K(2023, 3, 5, 10, 30)));
  EXPECT_EQ(Show(CalcPrevBarEndTime(s, K(2023, 3, 5, 10, 30), 0)), Show(K(2023, 3, 5, 10, 15)));
}

}  // namespace CV_TEST_NS
