/*
 * Checks the data behind the intraday sheet without its widgets: the transaction list, the volume
 * distribution by price, the bid and ask queue text, and the rules for the date and day controls.
 * Small helpers build ticks on one fixed day and put them into a list, which the tests load into a
 * page or a distribution. Prices get their common number of decimals in a separate step after
 * ticks are added, so tests that add ticks singly call that step before reading texts. The copy
 * texts are compared byte for byte, including padding and line ends.
 */
#include "pages/intraday/intra_sheet_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

// The day is fixed at 14 March 2025 in local time, which the copied text shows as 14/03.
std::time_t At(int hour, int minute, int second) { return testsupport::LocalTime(2025, 3, 14, hour, minute, second); }

// The record's constructor takes its arguments in another order, with the suffix before the type.
// A suffix of 'D' marks a trade that is left out of the totals.
CTickRecord Tick(std::time_t t, double price, double volume, char type, char suffix = ' ') {
  return CTickRecord(price, volume, t, suffix, type);
}

std::unique_ptr<CTickList> List(const std::vector<CTickRecord>& ticks) {
  auto list = std::make_unique<CTickList>("00005");
  // The list takes ownership of what it is given, so each record is copied first. Ticks go in
  // oldest first.
  for (const CTickRecord& t : ticks) list->AddTail(std::make_unique<CTickRecord>(t));
  return list;
}

class IntraDetailListTest : public ::testing::Test {
 protected:
  // The flag is set through a static call, so a value left by another test would carry over into
  // this one.
  void SetUp() override { CIntraTickStore::SetSortFlag(false); }
  CIntraDetailList page;
};

TEST_F(IntraDetailListTest, PricesShareTheLargestNumberOfDecimalsSeen) {
  auto list = List({Tick(At(10, 0, 0), 12.5, 1000, 'B'), Tick(At(10, 0, 5), 12.375, 2000, 'A')});
  ASSERT_TRUE(page.LoadNewestFirst(*list));
  ASSERT_EQ(page.Count(), 2);
  // Row 0 is the newest trade. Its 12.375 has three decimals, so the older 12.5 in row 1 is
  // written as 12.500.
  EXPECT_EQ(page.Store().TickText(0, 2), "12.375");
  EXPECT_EQ(page.Store().TickText(1, 2), "12.500");
  // A later live tick is padded too, at the next realignment.
  page.AddTick(Tick(At(10, 0, 9), 13.0, 500, 'B'), true);
  page.Realign();
  EXPECT_EQ(page.Store().TickText(0, 2), "13.000");
  // Clearing keeps the decimals: the next symbol's two-decimal prices show three.
  page.Clear();
  EXPECT_EQ(page.Count(), 0);
  EXPECT_EQ(page.SummaryText(), "No Data!");
  page.AddTick(Tick(At(11, 0, 0), 4.25, 100, 'B'), true);
  page.Realign();
  EXPECT_EQ(page.Store().TickText(0, 2), "4.250");
  EXPECT_TRUE(page.LoadNewestFirst(*List({Tick(At(9, 0, 0), 4.5, 1, 'A')})));
  // An empty list reports false.
  EXPECT_FALSE(page.LoadNewestFirst(CTickList()));
}

TEST_F(IntraDetailListTest, MarkedTradesAreListedButNotCounted) {
  page.SetItemCode("00005   ");
  // A time text ending in 'D' marks the trade.
  ASSERT_TRUE(page.LoadNewestFirst(*List({Tick(At(9, 30, 0), 100.0, 5000, 'B', 'D')})));
  EXPECT_EQ(page.Count(), 1);
  // The trade of 5000 is in the list but in no side. With a counted volume of zero the shares read
  // 0.0% and the VWAP stays blank. The blanks after the item code are cut as well.
  EXPECT_EQ(page.SummaryText(), "00005  B:0(0)(0.0%)  A:0(0)(0.0%) X:0(0)(0.0%) VWAP:");
}

TEST_F(IntraDetailListTest, SummaryWritesSidesInThousandsFrom90000) {
  page.SetItemCode("00005");
  auto list = List({Tick(At(10, 0, 0), 10.0, 95000, 'B'), Tick(At(10, 0, 1), 10.0, 85000, 'A'),
                    Tick(At(10, 0, 2), 20.0, 20000, 'X')});
  page.LoadNewestFirst(*list);
  // The total is 200000, so 95000 is 47.5%. The VWAP is (950000 + 850000 + 400000) / 200000 =
  // 11.00. 85000 stays in plain digits because it is below 90000.
  EXPECT_EQ(page.SummaryText(), "00005  B:1(95.00K)(47.5%)  A:1(85000)(42.5%) X:1(20000)(10.0%) VWAP:11.00");
}

// The copy of the transaction page, laid out by hand: 52-byte lines with the
// time at 0, volume at 15, price at 30, type at 45 and CR LF at 50; two blank
// lines; the summary padded to 83 bytes.
TEST_F(IntraDetailListTest, CopyTextIsLaidOutByteForByte) {
  EXPECT_EQ(page.CopyText(), "");
  page.SetItemCode("00005");
  auto list = List({Tick(At(10, 0, 0), 10.5, 2000, 'B'), Tick(At(10, 1, 0), 10.25, 500, 'A')});
  page.LoadNewestFirst(*list);
  // Volumes are right-aligned in ten characters. Starting at offset 15, their last digit therefore
  // lands at offset 24 in the lines below.
  ASSERT_EQ(page.Store().TickText(0, 1), "       500");
  ASSERT_EQ(page.Store().TickText(1, 1), "      2000");
  std::string expected;
  expected += "Time               Volume     Price          Type \r\n";
  expected += "14/03 10:01:00        500     10.25          A    \r\n";
  expected += "14/03 10:00:00       2000     10.50          B    \r\n";
  expected += std::string(50, ' ') + "\r\n";
  expected += std::string(50, ' ') + "\r\n";
  // The VWAP is (2000 * 10.5 + 500 * 10.25) / 2500 = 10.45.
  std::string summary = "00005  B:1(2000)(80.0%)  A:1(500)(20.0%) X:0(0)(0.0%) VWAP:10.45";
  summary.resize(83, ' ');
  expected += summary;
  EXPECT_EQ(page.CopyText(), expected);
  EXPECT_EQ(page.CopyText().size(), 52u * 2 + 240 - 1);
}

TEST(IntraVolDistTest, RowsMatchByValueAndArePaddedToTheCommonDecimals) {
  CIntraVolDist dist;
  // The two trades at 10.5 share one row with separate B and A volumes, and 10.125 opens a second
  // row. That third decimal turns the first row's text into 10.500.
  dist.AddTick(Tick(At(10, 0, 0), 10.5, 100, 'B'));
  dist.AddTick(Tick(At(10, 0, 1), 10.5, 200, 'A'));
  dist.AddTick(Tick(At(10, 0, 1), 10.125, 1, 'A'));
  dist.AlignPriceDecimals();
  ASSERT_EQ(dist.Rows().size(), 2u);
  EXPECT_EQ(dist.Rows()[0].priceText, "10.500");
  EXPECT_EQ(dist.Rows()[0].volumeB, 100);
  EXPECT_EQ(dist.Rows()[0].volumeA, 200);
  // Marked trades stay out.
  dist.AddTick(Tick(At(10, 0, 1), 10.5, 999, 'A', 'D'));
  EXPECT_EQ(dist.Rows()[0].volumeA, 200);
  // A trade with a blank type is neither B nor A; its 50 is expected in column 4 below.
  dist.AddTick(Tick(At(10, 0, 2), 9.75, 50, ' '));
  dist.AddTick(Tick(At(10, 0, 3), 11.0, 10, 'B'));
  dist.AlignPriceDecimals();
  ASSERT_EQ(dist.Rows().size(), 4u);
  // Rows run from the highest price down, whatever order the trades came in.
  EXPECT_EQ(dist.CellText(0, 0), "11.000");
  EXPECT_EQ(dist.CellText(1, 0), "10.500");
  EXPECT_EQ(dist.CellText(2, 0), "10.125");
  EXPECT_EQ(dist.CellText(3, 0), "9.750");
  EXPECT_EQ(dist.CellText(3, 4), "50 ");
  // This is the row at 10.5, with 100 + 200; the marked 999 is not in it.
  EXPECT_EQ(dist.LargestTotal(), 300);
}

TEST(IntraVolDistTest, BuildingTwiceFromOneListDoublesAndAfterClearDoesNot) {
  auto list = List({Tick(At(10, 0, 0), 10.0, 100, 'B'), Tick(At(10, 0, 1), 10.0, 300, 'A')});
  CIntraVolDist dist;
  dist.BuildFromTicks(*list);
  EXPECT_TRUE(dist.IsBuilt());
  EXPECT_EQ(dist.Rows()[0].Total(), 400);
  // Building adds to the rows already there, so 400 becomes 800. A caller who wants a fresh count
  // has to call Clear first.
  dist.BuildFromTicks(*list);
  EXPECT_EQ(dist.Rows()[0].Total(), 800);
  dist.Clear();
  dist.BuildFromTicks(*list);
  EXPECT_EQ(dist.Rows()[0].Total(), 400);
  // A live tick of another list leaves the rows alone.
  CTickList other;
  // The list passed with a live tick is compared with the one the rows were built from, so a tick
  // of another symbol cannot leak in.
  dist.OnNewTick(other, Tick(At(10, 0, 2), 10.0, 5, 'B'));
  EXPECT_EQ(dist.Rows()[0].Total(), 400);
  dist.OnNewTick(*list, Tick(At(10, 0, 2), 10.0, 5, 'B'));
  EXPECT_EQ(dist.Rows()[0].Total(), 405);
  // A new source empties the rows until the page builds.
  auto next = List({Tick(At(10, 0, 0), 1.0, 1, 'B')});
  // Only a raw pointer is passed and `next` remains the owner, so the list has to live as long as
  // it is the source.
  dist.SetTickSource(next.get());
  EXPECT_FALSE(dist.IsBuilt());
  EXPECT_TRUE(dist.Rows().empty());
}

TEST(IntraVolDistTest, VolumeTextsAndBarAxis) {
  struct Case {
    double volume;
    const char* text;
  } volumes[] = {{0, "0 "}, {9999, "9999 "}, {10000, "10.00K "}, {999999, "1000.00K "}, {1500000, "1.50M "}};
  // The unit is chosen before rounding: 999999 is still below a million, so it is written in K and
  // rounds to 1000.00K rather than 1.00M.
  for (const Case& c : volumes) EXPECT_EQ(CIntraVolDist::FormatVolume(c.volume), c.text) << c.volume;

  struct Axis {
    double largest;
    double rounded;
    const char* label;
    const char* quarter;
  } axes[] = {{10, 12, "12", "3.0"}, {12345, 13000, "13K", "3250.0"}, {2500000, 3000000, "3M", "750.0K"}};
  // The axis end is rounded up past the largest bar, as 12345 goes to 13000. A quarter of that is
  // 3250.0 in plain digits, although the end itself is labelled 13K.
  for (const Axis& a : axes) {
    EXPECT_EQ(RoundBarScale(a.largest), a.rounded) << a.largest;
    EXPECT_EQ(BarScaleLabel(a.rounded), a.label) << a.largest;
    EXPECT_EQ(BarQuarterLabel(a.rounded / 4), a.quarter) << a.largest;
  }
  EXPECT_EQ(BarQuarterLabel(13000.0 * 3 / 4), "9750.0");
}

// 62-byte lines: the five columns at 0, 12, 24, 36 and 48, CR LF at 60; the
// B column is headed "Ask Volume" and the A column "Bid Volume".
TEST(IntraVolDistTest, CopyTextIsLaidOutByteForByte) {
  CIntraVolDist dist;
  EXPECT_EQ(dist.CopyText(), "");
  dist.AddTick(Tick(At(10, 0, 0), 10.5, 12000, 'B'));
  dist.AddTick(Tick(At(10, 0, 1), 10.25, 300, 'X'));
  // Without this step the price texts would not yet share their decimals; here 10.5 becomes 10.50
  // to match 10.25.
  dist.AlignPriceDecimals();
  const std::string expected =
      "Price       Volume      Ask Volume  Bid Volume  X Volume    \r\n"
      "10.50       12.00K      12.00K      0           0           \r\n"
      "10.25       300         0           0           300         \r\n";
  EXPECT_EQ(dist.CopyText(), expected);
}

// 52-byte lines: B.Qty at 0, Buy at 11, Sell at 22, Sell.Qty at 33, CR LF at
// 50; two blank lines and 15 blanks.
TEST(IntraQueueCopyTest, FreshAndFilledQueuesAreLaidOutByteForByte) {
  CIntraQueue queue(32, true);
  const std::string header = "BuyQueue   Buy        Sell       SellQueue        \r\n";
  const std::string blank = std::string(50, ' ') + "\r\n";
  std::string fresh = header;
  // Five empty queue rows and the two blank lines make seven.
  for (int i = 0; i < 7; ++i) fresh += blank;
  fresh += std::string(15, ' ');
  EXPECT_EQ(BuildQueueCopyText(queue), fresh);

  // Fields 158 and 159 are queues, and a slash starts the next row. Field 129 is a price, so the
  // slash in its text stays in the cell.
  queue.Update("1000/2000/3000", 158);
  queue.Update("10.50/x", 129);
  queue.Update("10.60", 130);
  queue.Update("900/800/700/600/500", 159);
  // The 40 characters are cut to 32, as the last check shows. They land in cell (0, 3), which the
  // copied text leaves out.
  queue.Update(std::string(40, '9'), 157);
  std::string filled = header;
  filled += "1000       10.50/x    10.60      900              \r\n";
  filled += "2000                             800              \r\n";
  filled += "3000                             700              \r\n";
  filled += "                                 600              \r\n";
  filled += "                                 500              \r\n";
  filled += blank + blank + std::string(15, ' ');
  EXPECT_EQ(BuildQueueCopyText(queue), filled);
  EXPECT_EQ(queue.Cell(0, 3), std::string(32, '9'));
}

TEST(IntraSheetRulesTest, RequestOnlyWhenTheDateOrTheDayCountChanged) {
  CIntraSheetRules rules;
  rules.SetDayRange(5);
  // A picked date carries no time; the rules set it to 23:59, so the starting key uses the same
  // time to compare equal.
  const CTimeKey day(2025, 3, 14, 23, 59, 0);
  rules.SetDate(day);
  EXPECT_FALSE(rules.IsRequestEnabled());
  // Unchanged: the button goes off, nothing reloads.
  EXPECT_FALSE(rules.OnRequest());
  // The same day picked again keeps it off; another day turns it on.
  rules.OnDatePicked(2025, 3, 14);
  EXPECT_FALSE(rules.IsRequestEnabled());
  rules.OnDatePicked(2025, 3, 13);
  EXPECT_TRUE(rules.IsRequestEnabled());
  // A request that reloads takes over the picked date and count as the new reference, which turns
  // the button off again.
  ASSERT_TRUE(rules.OnRequest());
  EXPECT_EQ(rules.GetDate(), CTimeKey(2025, 3, 13, 23, 59, 0));
  EXPECT_FALSE(rules.IsRequestEnabled());
  // Only the day count.
  rules.OnSpinChanged(3);
  EXPECT_TRUE(rules.IsRequestEnabled());
  EXPECT_EQ(rules.GetDayCount(), 3);
  ASSERT_TRUE(rules.OnRequest());
  // GetDayCount follows the spin, while GetDayCountTaken holds the count of the last request.
  // Spinning to 3 again therefore changes nothing.
  EXPECT_EQ(rules.GetDayCountTaken(), 3);
  rules.OnSpinChanged(3);
  EXPECT_FALSE(rules.IsRequestEnabled());
  // Past the range the spin stops at its end; today mode asks one day.
  rules.OnSpinChanged(9);
  EXPECT_EQ(rules.GetSpinPosition(), 5);
  rules.SetTodayMode(true);
  // The spin still stands at 5, but today mode overrides it.
  EXPECT_EQ(rules.GetDayCount(), 1);
}

TEST(IntraSheetRulesTest, DayRangeAndBlockFilter) {
  CIntraSheetRules rules;
  // A range of 0 is raised to 1, so the spin keeps a valid position.
  rules.SetDayRange(0);
  EXPECT_EQ(rules.GetSpinMax(), 1);
  rules.SetDayRange(20);
  EXPECT_EQ(rules.GetSpinMax(), 20);
  EXPECT_EQ(rules.GetSpinPosition(), 1);

  struct Case {
    const char* text;
    int32_t minimum;
  } cases[] = {{" 2.5k ", 2500}, {"1M", 1000000}, {"1500", 1500}, {"abc", 0}, {"99999999M", INT32_MAX}};
  for (const Case& c : cases) {
    // Blanks around the text are ignored and a small k counts like K, so " 2.5k " gives 2500. Text
    // without a number gives 0, and 99999999M is held at the largest 32-bit value instead of
    // overflowing.
    const CTradeFilter f = CIntraSheetRules::BlockFilter(true, c.text);
    EXPECT_EQ(f.enabled, 1) << c.text;
    EXPECT_EQ(f.minimum, c.minimum) << c.text;
    EXPECT_EQ(f.cleared, 0) << c.text;
  }
  // With the filter off the text is not used, and `cleared` is set in place of a minimum.
  const CTradeFilter off = CIntraSheetRules::BlockFilter(false, "2.5K");
  EXPECT_EQ(off.enabled, 0);
  EXPECT_EQ(off.minimum, 0);
  EXPECT_EQ(off.cleared, 1);
}

}  // namespace CV_TEST_NS
