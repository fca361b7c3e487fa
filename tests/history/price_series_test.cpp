/*
 * Exercises CPriceSeries from reading reply records to copying, merging and hiding bars, and ends
 * with series longer than 65536 bars. The helpers build bars that can be told apart by their
 * close, so comparing the list of closes shows which bars survived and in what order. Times and
 * Closes walk the series with its one shared cursor, so a test that checks the cursor has to seek
 * again after calling them. Tests of columns read them before a change as well as after it, so
 * that stale values would show.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "history_test_util.h"
#include "store/symbols/symbol_record.h"

namespace CV_TEST_NS {

using histtest::K;
using histtest::Show;

// Open equals close, while high and low lie one above and one below, so the bar is not flat until
// a test levels its high and low. For close 5 the range is 4 to 6. Volume 100 and turnover 1000
// are the same in all of these bars.
std::unique_ptr<CPriceBar> Bar(const CTimeKey& t, double close) {
  return std::make_unique<CPriceBar>(t, close, close, close + 1, close - 1, 100, 1000, 0);
}

// A daily series of n bars from 2000-01-01, close = day number.
void FillDaily(CPriceSeries& s, int n) {
  // The dates restart here on every call, so the series has to be empty or hold only older bars.
  // Otherwise AddBar drops or refreshes instead of appending, returns 0, and the assertion below
  // stops the fill.
  CTimeKey t = K(2000, 1, 1);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(s.AddBar(Bar(t, i)), 1);
    t.AddDay();
  }
}

// Keys are compared as text, so the result stays usable after the bars have been hidden, moved or
// deleted. The walk leaves the cursor past the last bar.
std::vector<std::string> Times(CPriceSeries& s) {
  std::vector<std::string> out;
  for (CPriceBar* b = s.GetFirstBar(); b; b = s.GetNextBar()) out.push_back(Show(b->GetTime()));
  return out;
}

std::vector<double> Closes(CPriceSeries& s) {
  std::vector<double> out;
  for (CPriceBar* b = s.GetFirstBar(); b; b = s.GetNextBar()) out.push_back(b->GetClose());
  return out;
}

// ---- history reply records ----

TEST(HistoryReplyRecord, ReadsTheKeyAndTheLetterTaggedHexValues) {
  CPriceSeries s(std::string("0005"), CBarPeriod(4), CTimeKey(), CTimeKey(), 0, nullptr);
  const std::string key = K(2023, 3, 5, 2, 6, -1).Format('D');
  // The last character of a value is its scale and the characters before it are hexadecimal
  // digits. A digit d divides by 10^d: "3e82" is 0x3e8 = 1000 with scale 2, so 10.00. 'T'
  // multiplies by a thousand and 'M' by a million: "c8T" is 200 * 1000 and "a2M" is 162 * 1000000.
  ASSERT_EQ(AddHistoryReplyLine(s, "R" + key + " O3e82 C3f22 H3fc2 L3e42 Vc8T Ta2M"), 1);
  ASSERT_EQ(s.GetBarCount(), 1);
  const CPriceBar& b = *s.PeekBar(0);
  EXPECT_DOUBLE_EQ(b.GetOpen(), 10.00);
  EXPECT_DOUBLE_EQ(b.GetClose(), 10.10);
  EXPECT_DOUBLE_EQ(b.GetHigh(), 10.20);
  EXPECT_DOUBLE_EQ(b.GetLow(), 9.96);
  EXPECT_EQ(b.GetVolume(), 200000);
  EXPECT_EQ(b.GetCumVolume(), 200000);
  EXPECT_EQ(b.GetTurnover(), 162000000);
  EXPECT_EQ(b.GetInterest(), 0);
  EXPECT_EQ(b.GetFlag(), ' ');
  // The decimals follow the scale digit of the prices, here 2.
  EXPECT_EQ(s.GetDecimals(), 2);
  // The key is stored as read (the receiver adjusts it for the period).
  EXPECT_EQ(Show(b.GetTime()), Show(CTimeKey(2023, 3, 5, 2, 6, -1)));
}

TEST(HistoryReplyRecord, ScalesFlagsAndDecimals) {
  struct Case {
    // Lower-case scales negate: "64b" is 100 with minus one tenth, so -10, and "5t" is 5 * -1000.
    // "ffffffffT" shows that the digits are read as an unsigned 32-bit number, since a signed one
    // would turn it into -1.
    std::string tokens;
    double close, volume, interest;
    char flag;
    int decimals;
  } cases[] = {
      {"C64b FX", -10, 0, 0, 'X', 1},
      {"C64x Vc8x", 0x64, 0xc8, 0, ' ', -1},  // other scale characters: factor 1
      {"C64a V5t", -100, -5000, 0, ' ', 0},   // 'a': minus 10^0
      {"C1m I2M", -1000000, 0, 2000000, ' ', -1},
      {"CffffffffT", 4294967295.0 * 1000, 0, 0, ' ', -1},
      {"C0 V30", 0, 3, 0, ' ', 0},  // 'C' with digit scale 0; V raises to at least 0
      {"C3", 0, 0, 0, ' ', 3},      // empty digits give 0
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // A new series per case is needed because decimals are only raised: a 3 left from one record
    // would hide the result of the next.
    CPriceSeries s;
    s.SetPeriod(CBarPeriod(4));
    ASSERT_EQ(AddHistoryReplyLine(s, "RlCE** " + c.tokens), 1) << c.tokens;
    const CPriceBar& b = *s.PeekBar(0);
    EXPECT_DOUBLE_EQ(b.GetClose(), c.close) << c.tokens;
    EXPECT_DOUBLE_EQ(b.GetVolume(), c.volume) << c.tokens;
    EXPECT_DOUBLE_EQ(b.GetInterest(), c.interest) << c.tokens;
    EXPECT_EQ(b.GetFlag(), c.flag) << c.tokens;
    EXPECT_EQ(s.GetDecimals(), c.decimals) << c.tokens;
  }
}

TEST(HistoryReplyRecord, RefusesMalformedRecordsWithoutReadingPastThem) {
  // The last entry holds a zero byte among its 13 characters, so its length is given explicitly; a
  // plain literal would end there. It is written in two pieces because "\0" directly followed by
  // "22" would be read as one octal escape.
  const std::string bad[] = {
      "",
      "R",
      "XlCEOH O12",
      "RlCEOH",           // no blank after the key
      "RlCE O3e82",       // key too short
      "RlCEOH0 O3e82",    // key of six characters
      "RlCEOH091 O3e82",  // key too long
      "RlCEOHxy O3e82",   // seconds that are no digits
      "RlCEOH O",         // a field letter without a value
      "RlCEOH F",
      "RlCEOH O1234567892",  // nine hexadecimal digits: more than 32 bits
      "RlCEOH Ox1g2",        // not hexadecimal
      "RlCEOH C3f22 V-12",
      std::string("RlCEOH C3f\0"
                  "22",
                  13),
  };
  for (const auto& rec : bad) {
    CPriceSeries s;
    s.SetPeriod(CBarPeriod(19));
    EXPECT_EQ(AddHistoryReplyLine(s, rec), -1) << rec;
    EXPECT_EQ(s.GetBarCount(), 0) << rec;
    // Decimals still at -1 show that a record is applied as a whole or not at all. In "C3f22 V-12"
    // the first field is valid and would raise them to 2, but the bad volume after it discards
    // everything.
    EXPECT_EQ(s.GetDecimals(), -1) << rec;
  }
  // Cut out of a longer buffer: the parser sees only the view.
  const std::string buffer = "RlCEOH C3f22 V12";
  CPriceSeries s;
  // The characters behind the view, "3f22", would complete the field, so a parser reading on to
  // the end of the buffer would accept this record.
  EXPECT_EQ(AddHistoryReplyLine(s, std::string_view(buffer).substr(0, 8)), -1);  // "RlCEOH C"
  EXPECT_EQ(s.GetBarCount(), 0);
}

TEST(HistoryReplyRecord, AcceptsLineEndsExtraBlanksAndUnknownLetters) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(19));
  // A key has five characters, or seven when seconds follow, here "09". Fields with an unknown
  // letter are skipped without checking their value, so neither "q" nor the long run of z makes
  // the record invalid.
  EXPECT_EQ(AddHistoryReplyLine(s, "RlCEOH09  C3f22  Zq Wzzzzzzzzzzzz1 \r\n"), 1);
  ASSERT_EQ(s.GetBarCount(), 1);
  EXPECT_DOUBLE_EQ(s.PeekBar(0)->GetClose(), 10.10);
  EXPECT_EQ(s.PeekBar(0)->GetTime().second, 9);
  EXPECT_EQ(s.GetDecimals(), 2);
}

TEST(HistoryReplyRecord, FractionalPricesAreReadThroughTheTickSize) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  // Set before the record is added, so that its prices can be converted. 1210 with scale 2 is
  // 12.10 in tick notation, meaning 12 and 10/32, which is 12.3125.
  s.SetTickSize("1/32");
  ASSERT_EQ(AddHistoryReplyLine(s, "RlCE** O4ba2 C4ba2 H4ba2 L4ba2 V1T"), 1);  // 0x4ba = 1210
  EXPECT_DOUBLE_EQ(s.PeekBar(0)->GetClose(), 12.3125);
  EXPECT_DOUBLE_EQ(s.PeekBar(0)->GetOpen(), 12.3125);
  EXPECT_EQ(s.PeekBar(0)->GetVolume(), 1000);  // amounts are not tick notation
}

// ---- adding bars ----

TEST(PriceSeriesAddBar, TimePeriodsRefreshTheNewestAndDropOlderBars) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  // AddBar returns 1 only for an appended bar. Refreshing the newest bar and dropping an older one
  // both return 0, so the count and the close are needed to tell these two apart.
  EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 5), 10)), 1);
  EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 6), 11)), 1);
  EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 6), 12)), 0);  // same day: values taken over
  EXPECT_EQ(s.GetBarCount(), 2);
  EXPECT_EQ(s.PeekBar(1)->GetClose(), 12);
  EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 4), 9)), 0);  // older: dropped
  EXPECT_EQ(s.GetBarCount(), 2);
  // A wildcard part sorts first: a date-only bar of the newest day is older.
  EXPECT_EQ(s.AddBar(Bar(CTimeKey(2023, 3, 6), 13)), 0);
  // Still 12, so the date-only bar was dropped and did not refresh the day's bar.
  EXPECT_EQ(s.PeekBar(1)->GetClose(), 12);
  // A newest bar with wildcard parts matches a full key of its day.
  EXPECT_EQ(s.AddBar(Bar(CTimeKey(2023, 3, 7), 14)), 1);
  EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 7, 0, 0, 0), 15)), 0);
  EXPECT_EQ(s.GetBarCount(), 3);
  EXPECT_EQ(s.PeekBar(2)->GetClose(), 15);
  // The refresh replaces the key too: the wildcards give way to the full time.
  // CPriceBar::MergeFrom differs here, as it keeps the time of the bar it merges into.
  EXPECT_EQ(Show(s.PeekBar(2)->GetTime()), Show(K(2023, 3, 7, 0, 0, 0)));
  // A null pointer is accepted and answered like a dropped bar.
  EXPECT_EQ(s.AddBar(std::unique_ptr<CPriceBar>()), 0);
}

TEST(PriceSeriesAddBar, TickSeriesAlwaysAppend) {
  // For these period types a bar with the same time, or even an earlier one, is a bar of its own.
  // Code that works on such a series can't rely on rising times or on unique keys.
  for (int type : {20, 21, 22}) {
    CPriceSeries s;
    s.SetPeriod(CBarPeriod(type, 5));
    EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 5, 10, 0, 5), 1)), 1);
    EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 5, 10, 0, 5), 2)), 1);
    EXPECT_EQ(s.AddBar(Bar(K(2023, 3, 5, 9, 0, 0), 3)), 1);
    EXPECT_EQ(s.GetBarCount(), 3) << type;
  }
}

// ---- navigation, insertion, removal ----

std::vector<double> ColumnOf(const CPriceSeries& s, PriceColumn column) {
  // A span only refers to values held elsewhere, so they are copied out before the test changes
  // the bars.
  const std::span<const double> values = s.GetColumn(column);
  return {values.begin(), values.end()};
}

// The columns follow every way the bar list changes: appends, a refreshed
// newest bar, the newest bar edited in place, edits announced by
// MarkBarsChanged, removals and hidden flat bars.
TEST(PriceSeriesColumns, FollowTheBarsThroughEveryChange) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(kPeriodDaily));
  EXPECT_TRUE(s.GetColumn(kColumnClose).empty());
  FillDaily(s, 3);
  // Reading the columns here gives the later steps something that can go stale: from now on a
  // change that fails to reach them shows up as old values.
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{0, 1, 2}));
  EXPECT_EQ(ColumnOf(s, kColumnHigh), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ColumnOf(s, kColumnLow), (std::vector<double>{-1, 0, 1}));
  EXPECT_EQ(ColumnOf(s, kColumnVolume), (std::vector<double>{100, 100, 100}));
  EXPECT_EQ(ColumnOf(s, kColumnTurnover), (std::vector<double>{1000, 1000, 1000}));

  CTimeKey t = K(2000, 1, 4);
  ASSERT_EQ(s.AddBar(Bar(t, 7)), 1);
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{0, 1, 2, 7}));
  ASSERT_EQ(s.AddBar(Bar(t, 8)), 0);  // the newest refreshed
  // The refreshed bar has close 8 and therefore high 9; the column keeps its length of four.
  EXPECT_EQ(ColumnOf(s, kColumnHigh), (std::vector<double>{1, 2, 3, 9}));
  // The newest bar may be edited without telling the series, and the next column read shows the
  // new value.
  s.GetLastBar()->SetClose(8.5);  // a live update in place
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{0, 1, 2, 8.5}));
  s.GetBarAt(0)->SetClose(-3);
  // Needed after an edit to any bar but the newest, as the setters belong to the bar and do not
  // announce the change to the series.
  s.MarkBarsChanged();
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{-3, 1, 2, 8.5}));
  s.RemoveBarAt(1);
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{-3, 2, 8.5}));
  s.AddBarAtHead(Bar(K(1999, 12, 31), 5));
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{5, -3, 2, 8.5}));
  // This bar already closes at -3, so giving its other three prices the same value makes it flat.
  // Its volume of 100 does not matter for that.
  s.GetBarAt(1)->SetHigh(-3);
  s.GetBarAt(1)->SetLow(-3);
  s.GetBarAt(1)->SetOpen(-3);
  s.MarkBarsChanged();
  s.HideFlatBars(1);
  // Hidden bars leave the columns as well, so the positions in a column keep matching the
  // positions of the visible bars.
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{5, 2, 8.5}));
  s.HideFlatBars(0);
  // The newest open is 8 and not 8.5, since the live update above changed only the close.
  EXPECT_EQ(ColumnOf(s, kColumnOpen), (std::vector<double>{5, -3, 2, 8}));
  s.RemoveAllBars();
  EXPECT_TRUE(s.GetColumn(kColumnClose).empty());
}

// A live tick changes the newest bar in place; when the next bar is
// appended before any computation read the columns, the bar it pushes back
// must still show its last tick.
TEST(PriceSeriesColumns, AnAppendKeepsTheLastTickOfTheBarBefore) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(kPeriodDaily));
  FillDaily(s, 3);
  // This read fixes close 2 and high 3 for the third bar. The ticks below change both without
  // another read in between, so the append has to bring that bar up to date in the columns besides
  // adding the new one.
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{0, 1, 2}));
  s.GetLastBar()->SetClose(1.5);
  s.GetLastBar()->SetHigh(4);
  ASSERT_EQ(s.AddBar(Bar(K(2000, 1, 4), 7)), 1);
  EXPECT_EQ(ColumnOf(s, kColumnClose), (std::vector<double>{0, 1, 1.5, 7}));
  EXPECT_EQ(ColumnOf(s, kColumnHigh), (std::vector<double>{1, 2, 4, 8}));
}

TEST(PriceSeriesNavigation, SharedCursorWalksBothWays) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  EXPECT_EQ(s.GetFirstBar(), nullptr);
  EXPECT_EQ(s.GetLastBar(), nullptr);
  EXPECT_EQ(s.GetNextBar(), nullptr);
  FillDaily(s, 4);
  EXPECT_EQ(Closes(s), (std::vector<double>{0, 1, 2, 3}));
  std::vector<double> back;
  // Both Get calls return the bar under the cursor and then step, and GetLastBar already steps
  // once. The loop therefore sees the last bar exactly once.
  for (CPriceBar* b = s.GetLastBar(); b; b = s.GetPrevBar()) back.push_back(b->GetClose());
  EXPECT_EQ(back, (std::vector<double>{3, 2, 1, 0}));
  // Having walked off the front, the cursor is on no bar, and asking again gives null instead of
  // starting over at the end.
  EXPECT_EQ(s.GetPrevBar(), nullptr);

  // Seeking places the cursor on the bar itself and not behind it, so the first GetNextBar returns
  // bar 2.
  ASSERT_TRUE(s.SeekBar(2));
  EXPECT_EQ(s.GetNextBar()->GetClose(), 2);
  EXPECT_EQ(s.GetNextBar()->GetClose(), 3);
  EXPECT_EQ(s.GetNextBar(), nullptr);
  // Four bars have positions 0 to 3, so the count itself is already out of range.
  EXPECT_FALSE(s.SeekBar(4));
  EXPECT_FALSE(s.SeekBar(-1));
  EXPECT_EQ(s.GetNextBar(), nullptr);
  ASSERT_NE(s.GetBarAt(1), nullptr);
  EXPECT_EQ(s.GetBarAt(1)->GetClose(), 1);
  EXPECT_EQ(s.GetPrevBar()->GetClose(), 1);  // the cursor sits at the bar found
  EXPECT_EQ(s.GetPrevBar()->GetClose(), 0);
  EXPECT_EQ(s.GetBarAt(7), nullptr);
}

TEST(PriceSeriesEditing, InsertAndRemoveKeepTheCountAndCursor) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  FillDaily(s, 3);  // 0 1 2
  s.AddBarAtHead(Bar(K(1999, 12, 31), -1));
  // Positions count from 0 and the new bar goes behind the one named: with -1, 0, 1, 2 in the
  // list, position 1 is close 0, and 0.5 lands between 0 and 1.
  EXPECT_TRUE(s.InsertBarAfter(1, Bar(K(2000, 1, 1, 12, 0), 0.5)));
  EXPECT_FALSE(s.InsertBarAfter(5, Bar(K(2001, 1, 1), 9)));
  EXPECT_FALSE(s.InsertBarAfter(-1, Bar(K(2001, 1, 1), 9)));
  EXPECT_EQ(Closes(s), (std::vector<double>{-1, 0, 0.5, 1, 2}));

  // Position 3 holds close 1. After the first bar goes, that bar stands at position 2, so a cursor
  // that kept its number would return 2 instead of 1.
  ASSERT_TRUE(s.SeekBar(3));
  s.RemoveFirstBar();  // the cursor follows its bar
  EXPECT_EQ(s.GetNextBar()->GetClose(), 1);
  s.RemoveBarAt(1);
  s.RemoveLastBar();
  EXPECT_EQ(Closes(s), (std::vector<double>{0, 1}));
  EXPECT_EQ(s.GetBarCount(), 2);
  ASSERT_TRUE(s.SeekBar(1));
  s.RemoveBarAt(1);  // the bar under the cursor is gone: the cursor ends
  EXPECT_EQ(s.GetNextBar(), nullptr);
  s.RemoveBarAt(9);
  s.RemoveAllBars(0);
  EXPECT_EQ(s.GetBarCount(), 0);
  // On an empty list both removals do nothing, and the count stays at 0.
  s.RemoveFirstBar();
  s.RemoveLastBar();
  EXPECT_EQ(s.GetBarCount(), 0);

  FillDaily(s, 2);
  // Ownership of the bars passes to the returned list and the series is left empty, which also
  // lets the next FillDaily start again at the same date.
  auto taken = s.TakeAllBars();
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(s.GetBarCount(), 0);

  // A whole list put in at once replaces the bars; what was kept of the old
  // ones (a column, the cursor) does not survive it.
  FillDaily(s, 3);
  // Reading a column and seeking the cursor sets up what the replacement has to discard: a column
  // of three values and a cursor at position 2, which the new list of two does not have.
  ASSERT_EQ(s.GetColumn(kColumnClose).size(), 3u);
  ASSERT_TRUE(s.SeekBar(2));
  // Anything that remembers the version can tell from a different number that the bars were
  // replaced; the test asks only for a change, not for a larger value.
  const uint64_t before = s.GetBarsVersion();
  std::deque<std::unique_ptr<CPriceBar>> list;
  for (int i = 0; i < 2; ++i) list.push_back(Bar(K(2024, 1, 2 + i), 50 + i));
  s.PutAllBars(std::move(list));
  EXPECT_NE(s.GetBarsVersion(), before);
  EXPECT_EQ(Closes(s), (std::vector<double>{50, 51}));
  const std::span<const double> closes = s.GetColumn(kColumnClose);
  EXPECT_EQ(std::vector<double>(closes.begin(), closes.end()), (std::vector<double>{50, 51}));
  EXPECT_EQ(s.GetPrevBar(), nullptr) << "the cursor is on no bar";
}

// ---- extremes ----

TEST(PriceSeriesExtremes, RangesAndEmptyValues) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  const double rows[][7] = {// open close high low cumVol vol interest
                            {5, 6, 7, 4, 100, 100, 10},
                            {6, 8, 9, 5, 300, 200, 12},
                            {8, 7, 8.5, 6.5, 350, 50, 8},
                            {7, 3, 7, 2, 400, 50, 9}};
  CTimeKey t = K(2023, 3, 1);
  for (const auto& r : rows) {
    // The constructor takes the cumulative amounts before those of the bar itself, while each row
    // puts both volumes side by side. Turnovers are ten times the volumes, so a mixed-up kind
    // would show in the results.
    auto b = std::make_unique<CPriceBar>(t, r[0], r[1], r[2], r[3], r[4], r[4] * 10, r[5], r[5] * 10, r[6]);
    s.AddBar(std::move(b));
    t.AddDay();
  }
  // An end of -1 means up to the last bar. Both ends are included: positions 2 to 3 have highs 8.5
  // and 7, so the result below is 8.5.
  EXPECT_EQ(s.GetHighestHigh(0, -1), 9);
  EXPECT_EQ(s.GetHighestHigh(2, 3), 8.5);
  EXPECT_EQ(s.GetLowestLow(0, -1), 2);
  EXPECT_EQ(s.GetLowestLow(0, 2), 4);
  EXPECT_EQ(s.GetHighestOpen(0, -1), 8);
  EXPECT_EQ(s.GetLowestOpen(1, -1), 6);
  EXPECT_EQ(s.GetHighestClose(0, -1), 8);
  EXPECT_EQ(s.GetLowestClose(0, 1), 6);
  EXPECT_EQ(s.GetHighestLow(0, -1), 6.5);
  EXPECT_EQ(s.GetLowestHigh(0, -1), 7);
  EXPECT_EQ(s.GetLowestInterest(0, -1), 8);
  // The last argument picks the amount: 0 cumulative volume, 1 volume, 2 cumulative turnover, 3
  // turnover, 4 and 5 interest. Another number matches no amount and gives the empty value.
  EXPECT_EQ(s.GetHighestAmount(0, -1, 0), 400);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 1), 200);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 2), 4000);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 3), 2000);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 4), 12);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 5), 12);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 6), DBL_MIN);
  EXPECT_EQ(s.GetHighestAmount(0, 99, 1), 200);  // b past the end: to the last bar
  // Nothing visited.
  EXPECT_EQ(s.GetHighestHigh(3, 2), -DBL_MAX);
  EXPECT_EQ(s.GetLowestLow(9, -1), DBL_MAX);
  EXPECT_EQ(s.GetHighestAmount(9, -1, 0), DBL_MIN);
  CPriceSeries empty;
  EXPECT_EQ(empty.GetHighestClose(0, -1), -DBL_MAX);
  EXPECT_EQ(empty.GetLowestInterest(0, -1), DBL_MAX);
}

TEST(PriceSeriesExtremes, PerChangeAndPerTickBarsCarryNoRange) {
  for (int type : {20, 21}) {
    CPriceSeries s;
    s.SetPeriod(CBarPeriod(type));
    s.AddBar(Bar(K(2023, 3, 5, 10, 0, 1), 10));
    s.AddBar(Bar(K(2023, 3, 5, 10, 0, 2), 12));
    // The bars do hold highs of 11 and 13, but for these two types only the close is evaluated and
    // the other prices answer 0. A caller must not take that 0 for a price.
    EXPECT_EQ(s.GetHighestHigh(0, -1), 0) << type;
    EXPECT_EQ(s.GetLowestLow(0, -1), 0) << type;
    EXPECT_EQ(s.GetHighestOpen(0, -1), 0) << type;
    EXPECT_EQ(s.GetLowestOpen(0, -1), 0) << type;
    EXPECT_EQ(s.GetHighestLow(0, -1), 0) << type;
    EXPECT_EQ(s.GetLowestHigh(0, -1), 0) << type;
    EXPECT_EQ(s.GetHighestClose(0, -1), 12) << type;
    EXPECT_EQ(s.GetLowestClose(0, -1), 10) << type;
  }
  CPriceSeries ticks;
  ticks.SetPeriod(CBarPeriod(22, 10));
  ticks.AddBar(Bar(K(2023, 3, 5, 10, 0, 1), 10));
  // Type 22 is evaluated normally, so the high is one above the close of 10.
  EXPECT_EQ(ticks.GetHighestHigh(0, -1), 11);
}

// ---- copying and merging ----

TEST(PriceSeriesCopy, CopiesBarsInRangeNewestFirstUpToALimit) {
  CPriceSeries src;
  src.SetPeriod(CBarPeriod(4));
  FillDaily(src, 10);  // 2000-01-01 .. 2000-01-10, closes 0..9
  struct Case {
    // The earlier of end and limit closes the range: end 8 January with limit 6 January stops at
    // close 5, and with limit 9 January at close 7. A whole of 1 lifts this upper bound but keeps
    // the start. An n above 0 keeps only the newest n bars, while 0 and -1 set no limit.
    CTimeKey start, end, limit;
    int whole;
    int n;
    std::vector<double> closes;
  } cases[] = {
      {K(2000, 1, 3), K(2000, 1, 8), K(2000, 1, 6), 0, 0, {2, 3, 4, 5}},
      {K(2000, 1, 3), K(2000, 1, 8), K(2000, 1, 9), 0, 0, {2, 3, 4, 5, 6, 7}},
      {K(2000, 1, 3), K(2000, 1, 8), K(2000, 1, 6), 1, 0, {2, 3, 4, 5, 6, 7, 8, 9}},
      {K(2000, 1, 3), K(2000, 1, 8), K(2000, 1, 6), 0, 2, {4, 5}},
      {CTimeKey(), CTimeKey(2100), CTimeKey(2100), 0, -1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {K(2000, 2, 1), K(2000, 3, 1), K(2000, 3, 1), 0, 0, {}},
  };
  for (const auto& c : cases) {
    CPriceSeries dst;
    dst.SetPeriod(CBarPeriod(4));
    const int copied = dst.CopyBarsInRange(src, c.start, c.end, c.limit, c.whole, c.n);
    // The result says whether anything was copied; it is not a number of bars.
    EXPECT_EQ(copied, c.closes.empty() ? 0 : 1);
    EXPECT_EQ(Closes(dst), c.closes) << Show(c.start) << " whole " << c.whole << " n " << c.n;
  }
  EXPECT_EQ(src.GetBarCount(), 10);
  // Copies are independent bars.
  CPriceSeries dst;
  dst.CopyBarsInRange(src, CTimeKey(), CTimeKey(2100), CTimeKey(2100), 1, 0);
  dst.PeekBar(0)->SetClose(77);
  EXPECT_EQ(src.PeekBar(0)->GetClose(), 0);
  // From itself.
  CPriceSeries self;
  self.SetPeriod(CBarPeriod(4));
  FillDaily(self, 3);
  // Source and destination are the same list here, so the copying must not follow its own
  // additions. Three copies and three own bars would make six; n limits the whole list to 5, and
  // the oldest copy, close 0, is the one left out.
  EXPECT_EQ(self.CopyBarsInRange(self, CTimeKey(), CTimeKey(2100), CTimeKey(2100), 1, 5), 1);
  EXPECT_EQ(Closes(self), (std::vector<double>{1, 2, 0, 1, 2}));
}

TEST(PriceSeriesMerge, TimeSeriesKeepTheirBarsRefreshTheNewestAndAppendNewer) {
  CPriceSeries own;
  own.SetPeriod(CBarPeriod(4));
  own.AddBar(Bar(K(2023, 3, 1), 1));
  own.AddBar(Bar(K(2023, 3, 2), 2));
  own.AddBar(Bar(K(2023, 3, 3), 3));
  CPriceSeries other;
  other.SetPeriod(CBarPeriod(4));
  other.AddBar(Bar(K(2023, 3, 2), 20));
  other.AddBar(Bar(K(2023, 3, 3), 30));
  other.AddBar(Bar(K(2023, 3, 4), 40));
  other.AddBar(Bar(K(2023, 3, 5), 50));
  own.MergeSeries(other);
  // Both series have 2 March and 3 March, but only the newest own bar, 3 March, takes the other's
  // value. The older 2 stays although the other series has 20 for that day.
  EXPECT_EQ(Closes(own), (std::vector<double>{1, 2, 30, 40, 50}));
  // The merged bars are copies, so the other series keeps all of its own and can be merged again
  // below.
  EXPECT_EQ(other.GetBarCount(), 4);

  // Bars of the other series between the series' own bars are not taken.
  CPriceSeries gaps;
  gaps.SetPeriod(CBarPeriod(4));
  gaps.AddBar(Bar(K(2023, 3, 3), 3));
  gaps.AddBar(Bar(K(2023, 3, 5), 5));
  CPriceSeries fill;
  fill.SetPeriod(CBarPeriod(4));
  fill.AddBar(Bar(K(2023, 3, 4), 40));
  fill.AddBar(Bar(K(2023, 3, 6), 60));
  gaps.MergeSeries(fill);
  // 4 March lies before the newest own bar and is left out, so merging does not fill gaps. Only 6
  // March is appended.
  EXPECT_EQ(Closes(gaps), (std::vector<double>{3, 5, 60}));

  // Into an empty series.
  CPriceSeries empty;
  empty.SetPeriod(CBarPeriod(4));
  empty.MergeSeries(other);
  EXPECT_EQ(Closes(empty), (std::vector<double>{20, 30, 40, 50}));
}

TEST(PriceSeriesMerge, TickSeriesEndAsTheMergedList) {
  CPriceSeries own;
  own.SetPeriod(CBarPeriod(21));
  own.AddBar(Bar(K(2023, 3, 5, 10, 0, 1), 1));
  own.AddBar(Bar(K(2023, 3, 5, 10, 0, 2), 2));
  CPriceSeries other;
  other.SetPeriod(CBarPeriod(21));
  other.AddBar(Bar(K(2023, 3, 5, 10, 0, 2), 20));
  other.AddBar(Bar(K(2023, 3, 5, 10, 0, 3), 30));
  own.MergeSeries(other);
  // Where both have the same second, the other's bar replaces the own one. Adding the bars one by
  // one with AddBar would have given 1, 2, 20, 30.
  EXPECT_EQ(Closes(own), (std::vector<double>{1, 20, 30}));
  // Merging a series into itself changes nothing.
  own.MergeSeries(own);
  EXPECT_EQ(Closes(own), (std::vector<double>{1, 20, 30}));
}

// ---- flat bars ----

TEST(PriceSeriesFlatBars, HidingAndShowingRestoresTheOrder) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  CTimeKey t = K(2023, 1, 1);
  // Flat bars stand at the front, side by side in the middle and at the end, as each place is a
  // different case when they are put back.
  const bool flat[] = {true, false, true, true, false, false, true};
  for (bool f : flat) {
    auto b = Bar(t, 5);
    // Open and close are equal already, so levelling high and low is enough.
    if (f) b->SetHigh(5), b->SetLow(5);
    s.AddBar(std::move(b));
    t.AddDay();
  }
  const auto before = Times(s);
  s.HideFlatBars(1);
  EXPECT_EQ(s.GetBarCount(), 3);
  // Hidden and visible bars together make up the seven: a flat bar is set aside, not deleted.
  EXPECT_EQ(s.GetHiddenCount(), 4);
  EXPECT_EQ(s.AreFlatBarsHidden(), 1);
  for (CPriceBar* b = s.GetFirstBar(); b; b = s.GetNextBar()) EXPECT_FALSE(b->IsFlat());
  s.HideFlatBars(0);
  EXPECT_EQ(Times(s), before);
  EXPECT_EQ(s.GetHiddenCount(), 0);
  EXPECT_EQ(s.AreFlatBarsHidden(), 0);
  s.HideFlatBars(0);  // nothing hidden: nothing changes
  EXPECT_EQ(Times(s), before);
}

TEST(PriceSeriesFlatBars, HidingTwiceAndShrinkingLoseNothing) {
  CPriceSeries s;
  s.SetPeriod(CBarPeriod(4));
  for (int i = 0; i < 4; ++i) {
    auto b = Bar(K(2023, 1, 1 + i), i);
    // Bars 0 and 2 become flat and bars 1 and 3 stay visible.
    if (i % 2 == 0) b->SetOpen(i), b->SetHigh(i), b->SetLow(i);
    s.AddBar(std::move(b));
  }
  const auto all = Times(s);
  s.HideFlatBars(1);
  // A new flat bar arrives while hidden, then everything is hidden again.
  auto f = Bar(K(2023, 1, 5), 9);
  f->SetOpen(9), f->SetHigh(9), f->SetLow(9);
  s.AddBar(std::move(f));
  // The late flat bar was added to the visible list, although hiding was on, and needs this second
  // call to disappear. It joins the two hidden before, so the count below is 3 and the earlier
  // ones are not lost.
  s.HideFlatBars(1);
  EXPECT_EQ(s.GetBarCount(), 2);
  EXPECT_EQ(s.GetHiddenCount(), 3);
  s.HideFlatBars(0);
  auto expect = all;
  expect.push_back(Show(K(2023, 1, 5)));
  EXPECT_EQ(Times(s), expect);

  // The visible list emptied meanwhile: the hidden bars still come back.
  s.HideFlatBars(1);
  // Only the visible bars of 2 and 4 January go. The three hidden ones then have no neighbours to
  // return between, and come back in their own order.
  s.RemoveAllBars(1);
  s.HideFlatBars(0);
  EXPECT_EQ(Times(s), (std::vector<std::string>{Show(K(2023, 1, 1)), Show(K(2023, 1, 3)), Show(K(2023, 1, 5))}));
}

// ---- texts ----

TEST(PriceSeriesText, RequestTexts) {
  CPriceSeries s(std::string("0005"), CBarPeriod(4), CTimeKey(2023, 3, 1, 2, 6, -1), CTimeKey(2023, 3, 10, 25, 65, -1),
                 1, nullptr);
  EXPECT_EQ(s.FormatRequest(300), std::string("0005 D #300 lCJZ\x82"));
  // A count is written after '#', but -11 and -12 are special: they put '@' and a second key in
  // its place. Other negative numbers get no such treatment, as -1 appears as "#-1".
  EXPECT_EQ(s.FormatRequest(-12), std::string("0005 D @lCACG lCJZ\x82"));
  EXPECT_EQ(s.FormatRequest(-11), std::string("0005 D @lCACG lCJZ\x82"));
  EXPECT_EQ(s.FormatRequest(-1), std::string("0005 D #-1 lCJZ\x82"));
  s.SetPeriod(CBarPeriod(16));
  s.SetEndKey(CTimeKey(2023, 3, 10, 12, 36, -1));  // 10:30 exchange time in wire form
  EXPECT_EQ(s.FormatRequest(50), "0005 Q #50 lCJME");
  s.SetPeriod(CBarPeriod(18, 20));
  // The length of 20 belongs to the key and the period text, so series with different lengths have
  // different keys. The request carries only the letter after the code, as the comparison of its
  // first nine characters shows.
  EXPECT_EQ(s.GetKey(), "0005V20");
  EXPECT_EQ(s.GetPeriodText(), "V20");
  EXPECT_EQ(s.GetPeriodCode(), 'V');
  EXPECT_EQ(s.FormatRequest(5).substr(0, 9), "0005 V #5");
  EXPECT_EQ(s.GetRequestFlag(), 1);
}

TEST(PriceSeriesTicks, TickSizeTexts) {
  struct Case {
    const char* text;
    double tick;
    const char* stored;
  } cases[] = {
      {"1/32", 0.03125, "1/32"}, {"0.01", 0, ""}, {"1/100000", 0, "1/100000"}, {"1/0", 0, "1/0"},
      {"x/y", 0, "x/y"},         {"3/", 3, "3/"}, {" 1/ 8", 0.125, " 1/ 8"},   {"1/64th", 0.015625, "1/64th"},
  };
  // The '/' decides whether a text is kept, and the numbers decide the tick. "1/0" and "x/y" are
  // stored but give tick 0, a missing denominator counts as 1, and reading stops at the first
  // character that is not a digit, so "1/64th" gives 1/64.
  for (const auto& c : cases) {
    CPriceSeries s;
    s.SetTickSize(c.text);
    EXPECT_DOUBLE_EQ(s.GetTickSize(), c.tick) << c.text;
    EXPECT_EQ(s.GetTickSizeText(), c.stored) << c.text;
  }
  CPriceSeries s;
  s.SetTickSize("1/32");
  s.SetTickSize("0.5");  // no '/': changes nothing
  EXPECT_DOUBLE_EQ(s.GetTickSize(), 0.03125);
}

TEST(PriceSeriesTicks, NotationAndDecimalPrices) {
  CPriceSeries s;
  s.SetTickSize("1/32");
  struct Case {
    double notation, decimal;
  } cases[] = {{12.10, 12.3125}, {12.01, 12.03125}, {12.31, 12.96875}, {12.0, 12.0}, {99.16, 99.5}};
  // The digits after the point count ticks and are not a decimal fraction: 12.10 is 12 + 10/32 =
  // 12.3125 and 99.16 is 99 + 16/32 = 99.5. RoundToTick turns notation into a decimal price, and
  // SnapToTick turns it back.
  for (const auto& c : cases) {
    double p = c.notation;
    s.RoundToTick(p);
    EXPECT_NEAR(p, c.decimal, 1e-9) << c.notation;
    double q = c.decimal;
    s.SnapToTick(q);
    EXPECT_NEAR(q, c.notation, 1e-9) << c.decimal;
  }
  // A tick digit count larger than the ticks of a unit is read as a shorter count.
  double p = 12.5;
  s.RoundToTick(p);
  // Two digits would mean 50 ticks, more than the 32 in a unit, so only the 5 counts: 12 + 5/32.
  EXPECT_NEAR(p, 12.15625, 1e-9);

  CPriceSeries dec;  // decimal prices: nothing changes
  double d = 12.10;
  dec.RoundToTick(d);
  EXPECT_EQ(d, 12.10);
  dec.SnapToTick(d);
  EXPECT_EQ(d, 12.10);
  CPriceSeries whole;
  // A tick of 2 leaves no fraction to count in, so the price passes through as if no tick size
  // were set.
  whole.SetTickSize("2/1");
  double w = 12.10;
  whole.RoundToTick(w);
  EXPECT_EQ(w, 12.10);
}

// ---- symbol attributes ----

class PriceSeriesSymbols : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is reached through one global pointer, so the previous one is remembered and
    // put back.
    m_old = GetSymbolDirectory();
    auto rec =
        std::make_unique<CSymbolRecord>("0005", "HSBC", "", "HSBC HOLDINGS", "", "6NX", 7, "HK", 'S', ' ', "", 1234);
    m_dir.StoreRecord(std::move(rec));
    SetSymbolDirectory(&m_dir);
  }
  // Runs even when a test fails or has set the pointer to null. Without it the global would still
  // point to m_dir after the fixture is destroyed, and later tests would use a dead object.
  void TearDown() override { SetSymbolDirectory(m_old); }

  CSymbolDirectory m_dir;
  CSymbolDirectory* m_old = nullptr;
};

TEST_F(PriceSeriesSymbols, SetCodePadsAndTakesTheMarket) {
  CPriceSeries s;
  s.SetCode("0005");
  EXPECT_EQ(s.GetCode(), "0005");
  // The display code is filled with blanks to ten characters, and a longer code, like the one of
  // twelve below, to twenty. The plain code has its trailing blanks cut and its letters made upper
  // case.
  EXPECT_EQ(s.GetDisplayCode(), "0005      ");
  EXPECT_EQ(s.GetMarketId(), 7);
  CPriceSeries t;
  t.SetCode("abcdefghijkl  ");
  EXPECT_EQ(t.GetCode(), "ABCDEFGHIJKL");
  EXPECT_EQ(t.GetDisplayCode(), "ABCDEFGHIJKL        ");
  // No record has this code, so the market stays 0.
  EXPECT_EQ(t.GetMarketId(), 0);
}

TEST_F(PriceSeriesSymbols, FlagsComeFromTheFeedFieldCharacters) {
  // The flags are there without a call to LoadSymbolFlags, so the constructor looks them up. The
  // directory therefore has to be set before the series is made.
  CPriceSeries s(std::string("HSBC"), CBarPeriod(4), CTimeKey(), CTimeKey(), 0, nullptr);
  EXPECT_EQ(s.HasVolume(), 1);
  EXPECT_EQ(s.HasTurnover(), 1);
  EXPECT_EQ(s.HasInterest(), 1);
  // A series named by the record's own code finds the record as well.
  CPriceSeries byCode(std::string("0005"), CBarPeriod(4), CTimeKey(), CTimeKey(), 0, nullptr);
  EXPECT_EQ(byCode.HasVolume(), 1);
  CPriceSeries unknown(std::string("NONE"), CBarPeriod(4), CTimeKey(), CTimeKey(), 0, nullptr);
  EXPECT_EQ(unknown.LoadSymbolFlags(), 0);
  EXPECT_EQ(unknown.HasVolume(), 0);
  SetSymbolDirectory(nullptr);
  EXPECT_EQ(s.LoadSymbolFlags(), 0);
  EXPECT_EQ(s.HasVolume(), 1);  // flags are never cleared here
}

TEST(PriceSeriesAttributes, CopyAttributesAndPendingRequests) {
  CPriceSeries a(std::string("0011"), CBarPeriod(18, 20), CTimeKey(), CTimeKey(), 0, nullptr);
  a.SetCodeText("0011");
  a.SetDisplayCode("0011      ");
  a.SetMarketId(3);
  // The middle flag differs from its neighbours, so a copy that sets all three alike is noticed.
  a.SetSymbolFlags(1, 0, 1);
  a.SetDecimals(3);
  a.SetTickSize("1/32");
  a.SetRemainingUnits(4);
  CPriceSeries b;
  b.CopyAttributes(a);
  EXPECT_EQ(b.GetSymbol(), "0011");
  // The key is made of code and period, which shows that the period was copied too.
  EXPECT_EQ(b.GetKey(), "0011V20");
  EXPECT_EQ(b.GetMarketId(), 3);
  EXPECT_EQ(b.HasVolume(), 1);
  EXPECT_EQ(b.HasTurnover(), 0);
  EXPECT_EQ(b.HasInterest(), 1);
  EXPECT_EQ(b.GetDecimals(), 3);
  EXPECT_DOUBLE_EQ(b.GetTickSize(), 0.03125);
  EXPECT_EQ(b.GetRemainingUnits(), 4);
  EXPECT_EQ(b.GetDisplayCode(), "0011      ");
  b.SetDecimals(1);  // only ever raised
  EXPECT_EQ(b.GetDecimals(), 3);

  EXPECT_FALSE(b.HasPendingRequest());
  b.AddPendingRequest();
  b.AddPendingRequest();
  b.ReleasePendingRequest();
  EXPECT_TRUE(b.HasPendingRequest());
  // Requests are counted, so one release out of two does not complete the series. The completion
  // time stays 0 until the count returns to 0 and is set at that moment.
  EXPECT_EQ(b.GetCompletionTime(), 0);
  b.ReleasePendingRequest();
  EXPECT_FALSE(b.HasPendingRequest());
  EXPECT_NE(b.GetCompletionTime(), 0);
  b.ReleasePendingRequest();  // never below 0
  EXPECT_EQ(b.GetPendingCount(), 0);
}

// ---- long series ----

class LongSeries : public ::testing::Test {
 protected:
  // Large enough that the last positions do not fit in 16 bits, whose highest value is 65535.
  static constexpr int kBars = 70000;
  void SetUp() override {
    s.SetPeriod(CBarPeriod(19));
    CTimeKey t = K(2020, 1, 1, 9, 0, 0);
    for (int i = 0; i < kBars; ++i) {
      auto b = std::make_unique<CPriceBar>(t, i, i, i + 1, i - 1, i, 0, 1, 0, 0);
      // Positions 999, 1999 and so on up to 69999 become flat: 70 bars, the newest among them.
      if (i % 1000 == 999) b->SetHigh(i), b->SetLow(i);  // flat
      // A failed assertion here ends SetUp, and the test body is then not run on a half-filled
      // series.
      ASSERT_EQ(s.AddBar(std::move(b)), 1);
      // Moving on by one bar keeps every key later than the one before, which AddBar needs to
      // append; an equal key would only refresh the newest bar.
      t = CalcBarEndTime(CBarPeriod(19), t, 1);
    }
  }
  CPriceSeries s;
};

TEST_F(LongSeries, IndexesBeyondSixteenBits) {
  ASSERT_EQ(s.GetBarCount(), kBars);
  ASSERT_NE(s.GetBarAt(69999), nullptr);
  // Cut to 16 bits, 69999 would become 4463 and 65536 would become 0, so the close shows at once
  // whether a position was shortened.
  EXPECT_EQ(s.GetBarAt(69999)->GetClose(), 69999);
  EXPECT_EQ(s.GetBarAt(65536)->GetClose(), 65536);
  EXPECT_EQ(s.GetNextBar()->GetClose(), 65536);
  EXPECT_EQ(s.GetNextBar()->GetClose(), 65537);
  EXPECT_TRUE(s.InsertBarAfter(66000, std::make_unique<CPriceBar>(*s.PeekBar(66000))));
  EXPECT_EQ(s.GetBarCount(), kBars + 1);
  // Takes out the duplicate just inserted behind position 66000, so the checks below see the
  // original bars again.
  s.RemoveBarAt(66001);
  EXPECT_EQ(s.GetHighestHigh(65536, -1), 69999);  // the newest bar is flat
  // The low is one below the close, and the lowest is at the start of the range: 65536 - 1.
  EXPECT_EQ(s.GetLowestLow(65536, 65600), 65535);
  EXPECT_EQ(s.GetHighestAmount(0, -1, 0), 69999);
  int n = 0;
  for (CPriceBar* b = s.GetLastBar(); b; b = s.GetPrevBar()) ++n;
  EXPECT_EQ(n, kBars);
}

TEST_F(LongSeries, FlatBarsBeyondSixteenBitPositionsComeBack) {
  const auto before = Times(s);
  s.HideFlatBars(1);
  // Five of these, from position 65999 on, lie beyond the 16-bit range; a shortened position would
  // put them back near the front and change the order compared below.
  EXPECT_EQ(s.GetHiddenCount(), 70);
  EXPECT_EQ(s.GetBarCount(), kBars - 70);
  s.HideFlatBars(0);
  EXPECT_EQ(s.GetBarCount(), kBars);
  EXPECT_EQ(Times(s), before);
}

TEST_F(LongSeries, CopyAndMergeWholeSeries) {
  CPriceSeries copy;
  copy.SetPeriod(CBarPeriod(19));
  EXPECT_EQ(copy.CopyBarsInRange(s, CTimeKey(), CTimeKey(2100), CTimeKey(2100), 1, 0), 1);
  EXPECT_EQ(copy.GetBarCount(), kBars);
  EXPECT_EQ(copy.PeekBar(69999)->GetClose(), 69999);
  CPriceSeries part;
  part.SetPeriod(CBarPeriod(19));
  part.CopyBarsInRange(s, CTimeKey(), CTimeKey(2100), CTimeKey(2100), 1, 100);
  EXPECT_EQ(part.GetBarCount(), 100);
  // Of 70000 bars the newest 100 begin at position 69900.
  EXPECT_EQ(part.PeekBar(0)->GetClose(), 69900);
  // The newest 100 bars refreshed with other values merge onto the copy.
  for (int i = 0; i < 100; ++i) part.PeekBar(i)->SetClose(-1);
  copy.MergeSeries(part);
  EXPECT_EQ(copy.GetBarCount(), kBars);
  EXPECT_EQ(copy.PeekBar(69999)->GetClose(), -1);  // the newest bar refreshed
  // Only the newest bar is refreshed by a merge. The other 99 changed bars match times the copy
  // already has, so their -1 is not taken over.
  EXPECT_EQ(copy.PeekBar(69998)->GetClose(), 69998);
}

}  // namespace CV_TEST_NS
