#include "pages/intraday/intraday_store.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

// Local (exchange) time of 2025-03-14 (a Friday) or another day of March.
std::time_t At(int hour, int minute, int second, int day = 14) {
  return testsupport::LocalTime(2025, 3, day, hour, minute, second);
}

CTickRecord Tick(std::time_t t, double volume = 1000, char type = 'B', double price = 10.0, char suffix = ' ') {
  return CTickRecord(price, volume, t, suffix, type);
}

// A list oldest first from ticks given oldest first.
std::unique_ptr<CTickList> List(const std::vector<CTickRecord>& ticks) {
  auto list = std::make_unique<CTickList>("03988");
  for (const CTickRecord& t : ticks) list->AddTail(std::make_unique<CTickRecord>(t));
  return list;
}

std::vector<std::time_t> Times(const CIntraTickStore& s) {
  std::vector<std::time_t> out;
  for (const CIntraTickEntry& e : s.Entries()) out.push_back(e.time);
  return out;
}

class IntradayStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { CIntraTickStore::SetSortFlag(false); }
  CIntraTickStore store;
};

TEST_F(IntradayStoreTest, MergesKeepNewestFirstAcrossEverySeam) {
  const std::time_t t10 = At(10, 0, 0), t11 = At(11, 0, 0), t12 = At(12, 0, 0), t13 = At(13, 0, 0);
  const std::time_t t14 = At(14, 0, 0), t15 = At(15, 0, 0);
  store.MergeTicks(*List({Tick(t12), Tick(t13)}));
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t13, t12}));

  // Older than everything shown: appended at the back, newest to oldest.
  store.MergeTicks(*List({Tick(t10), Tick(t11)}));
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t13, t12, t11, t10}));

  // Newer than everything shown: to the front.
  store.MergeTicks(*List({Tick(t14), Tick(t15)}));
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t15, t14, t13, t12, t11, t10}));

  // Inside: at the first entry not later than the list's newest.
  const std::time_t a = At(12, 20, 0), b = At(12, 40, 0);
  store.MergeTicks(*List({Tick(a), Tick(b)}));
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t15, t14, t13, b, a, t12, t11, t10}));

  // An equal time at the seam keeps both transactions.
  store.MergeTicks(*List({Tick(t15)}));
  EXPECT_EQ(store.EntryCount(), 9);
  EXPECT_EQ(store.Entries()[0].time, t15);
  EXPECT_EQ(store.Entries()[1].time, t15);
  EXPECT_EQ(store.Summary().transactions, 9);
  EXPECT_EQ(store.Summary().countB, 9);

  // Nothing for an empty list.
  store.MergeTicks(CTickList());
  EXPECT_EQ(store.EntryCount(), 9);
}

TEST_F(IntradayStoreTest, HistoryPageReplacesTheEntriesAtItsSeamButKeepsTheCounts) {
  const std::time_t t10 = At(10, 0, 0), t11 = At(11, 0, 0), t12 = At(12, 0, 0);
  store.MergeTicks(*List({Tick(t11, 500), Tick(t11, 700), Tick(t12)}));
  ASSERT_EQ(store.Summary().transactions, 3);

  // A page newest first whose newest transaction has the time of the oldest
  // shown entries: those go, the page's transactions take their place.
  auto page = std::make_unique<CTickList>("HSIZ5");
  page->AddTail(std::make_unique<CTickRecord>(Tick(t11, 900)));
  page->AddTail(std::make_unique<CTickRecord>(Tick(t10, 300)));
  store.MergeHistoryTicks(*page);
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t12, t11, t10}));
  EXPECT_EQ(store.Entries()[1].volumeText, CTickRecord::FormatVolumeText(900));
  EXPECT_EQ(store.Summary().transactions, 5);  // removed entries are not uncounted

  // A newer page at the front, its seam entries replaced the same way.
  auto newer = std::make_unique<CTickList>("HSIZ5");
  const std::time_t t13 = At(13, 0, 0);
  newer->AddTail(std::make_unique<CTickRecord>(Tick(t13)));
  newer->AddTail(std::make_unique<CTickRecord>(Tick(t12, 4000)));
  store.MergeHistoryTicks(*newer);
  EXPECT_EQ(Times(store), (std::vector<std::time_t>{t13, t12, t11, t10}));
  EXPECT_EQ(store.Entries()[1].volumeText, CTickRecord::FormatVolumeText(4000));
}

TEST_F(IntradayStoreTest, TransactionsFallIntoTheQuarterHourThatEndsAfterThem) {
  store.AddTickEntry(Tick(At(10, 0, 0), 100, 'B'), 1);
  store.AddTickEntry(Tick(At(10, 14, 59), 200, 'A'), 1);
  store.AddTickEntry(Tick(At(10, 15, 0), 300, 'X'), 1);
  ASSERT_EQ(store.BucketCount(), 2);
  EXPECT_EQ(store.BucketText(0, 0), "03-14 10:30");
  EXPECT_EQ(store.BucketText(1, 0), "03-14 10:15");
  EXPECT_EQ(store.BucketText(1, 1), "1(100)(33.33%)");
  EXPECT_EQ(store.BucketText(1, 2), "1(200)(66.67%)");
  EXPECT_EQ(store.BucketText(1, 3), "0(0)(0.00%)");
  // Only X in the newest: its B and A show a zero count, volume and share.
  EXPECT_EQ(store.BucketText(0, 1), "0(0)(0.00%)");
  EXPECT_EQ(store.BucketText(0, 3), "1(300)(100.00%)");

  // Older and in-between transactions find their place; earlier days sort below.
  store.AddTickEntry(Tick(At(9, 31, 0), 1500, 'B'), 0);
  store.AddTickEntry(Tick(At(15, 59, 0, 13), 2500000, 'A'), 0);
  store.AddTickEntry(Tick(At(9, 50, 0), 50, 'A'), 0);
  store.AddTickEntry(Tick(At(10, 5, 0), 10, 'A'), 0);
  std::vector<std::string> labels;
  for (int r = 0; r < store.BucketCount(); ++r) labels.push_back(store.BucketText(r, 0));
  EXPECT_EQ(labels,
            (std::vector<std::string>{"03-14 10:30", "03-14 10:15", "03-14 10:00", "03-14 09:45", "03-13 16:00"}));
  EXPECT_EQ(store.BucketText(1, 2), "2(210)(67.74%)");
  EXPECT_EQ(store.BucketText(3, 1), "1(1.5K)(100.00%)");
  EXPECT_EQ(store.BucketText(4, 2), "1(2.5M)(100.00%)");

  // Row colours: B ahead by at least 1 red, A ahead green, closer black.
  EXPECT_EQ(store.BucketColor(3), 0xFF0000u);
  EXPECT_EQ(store.BucketColor(1), 0x008000u);
  EXPECT_EQ(store.BucketColor(0), 0x000000u);

  // A bucket whose volumes add up to 0.0001 or less shows only its time.
  CIntraTickStore tiny;
  CIntraVolumeBucket r;
  r.year = 2025, r.month = 3, r.day = 14, r.hour = 11, r.minute = 0;
  r.volumeX = 0.0001;
  tiny.AddToTimeBuckets(r);
  EXPECT_EQ(tiny.BucketText(0, 0), "03-14 11:00");
  EXPECT_EQ(tiny.BucketText(0, 3), "");
}

TEST_F(IntradayStoreTest, DMarkedTradesAreListedAndBucketedButNotCounted) {
  store.AddTickEntry(Tick(At(10, 0, 0), 1000, 'B', 10.0), 1);
  store.AddTickEntry(Tick(At(10, 1, 0), 5000, 'A', 20.0, 'D'), 1);
  EXPECT_EQ(store.EntryCount(), 2);
  EXPECT_EQ(store.TickText(0, 0), "14/03 10:01:00D");
  EXPECT_EQ(store.BucketText(0, 2), "1(5.0K)(83.33%)");
  EXPECT_EQ(store.Summary().transactions, 1);
  EXPECT_EQ(store.Summary().countA, 0);
  EXPECT_DOUBLE_EQ(store.Summary().volume, 1000);
  EXPECT_DOUBLE_EQ(store.Summary().turnover, 10000);
}

TEST_F(IntradayStoreTest, SummaryLineWritesThousandsFrom90000) {
  struct Case {
    double volume;
    std::string text;
  };
  const Case cases[] = {{89999, "(89999)(50.0%)"},
                        {90000, "(90.00K)(50.0%)"},
                        {999999, "(1000.00K)(50.0%)"},
                        {1000000, "(1.00M)(50.0%)"}};
  for (const Case& c : cases) EXPECT_EQ(SummarySideText(c.volume, 50), c.text) << c.volume;
  // The volume-by-time list switches to thousands from 1000.
  EXPECT_EQ(BucketSideText(2, 999, 10), "2(999)(10.00%)");
  EXPECT_EQ(BucketSideText(2, 1000, 10), "2(1.0K)(10.00%)");

  store.Summary().SetTexts("3988", "03988");
  store.AddTickEntry(Tick(At(10, 0, 0), 89999, 'B', 4.0), 1);
  store.AddTickEntry(Tick(At(10, 0, 1), 90000, 'A', 4.0), 1);
  store.AddTickEntry(Tick(At(10, 0, 2), 20001, 'X', 3.0), 1);
  EXPECT_EQ(store.BuildSummaryText(),
            "03988(3988)  B:1(89999)(45.0%)  A:1(90.00K)(45.0%) X:1(20001)(10.0%) VWAP:3.899995");

  // Nothing counted: no shares, no VWAP.
  CIntraTickStore empty;
  EXPECT_EQ(empty.BuildSummaryText(), "  B:0(0)(0.0%)  A:0(0)(0.0%) X:0(0)(0.0%) VWAP:");
}

TEST_F(IntradayStoreTest, BlockFilterDropsSmallTradesAndRestoringRebuildsFromTheSource) {
  auto source = List({Tick(At(10, 0, 0), 500, 'B', 10), Tick(At(10, 1, 0), 12500, 'A', 10),
                      Tick(At(10, 2, 0), 3000, 'B', 10), Tick(At(10, 3, 0), 2000000, 'X', 10, 'D')});
  store.MergeTicks(*source);
  const std::vector<std::string> bucketsBefore = {store.BucketText(0, 1), store.BucketText(0, 2)};

  CBlockFilter filter{1, 3000, 1};
  store.ApplyBlockFilter(filter, source.get());
  ASSERT_EQ(store.EntryCount(), 3);  // 12.5K, 3000 and the 'D' trade stay
  EXPECT_EQ(store.Summary().transactions, 2);
  EXPECT_EQ(store.Summary().countA, 1);
  EXPECT_DOUBLE_EQ(store.Summary().volumeA, 12500);
  EXPECT_DOUBLE_EQ(store.Summary().volume, 15500);
  EXPECT_EQ(store.Summary().symbolText, "");

  filter.enabled = 0;
  store.ApplyBlockFilter(filter, source.get());
  EXPECT_EQ(filter.restore, 0);
  EXPECT_EQ(store.EntryCount(), 4);
  EXPECT_EQ(store.Summary().transactions, 3);
  EXPECT_EQ(store.BucketCount(), 1);
  EXPECT_EQ(store.BucketText(0, 1), bucketsBefore[0]);
  EXPECT_EQ(store.BucketText(0, 2), bucketsBefore[1]);

  // Without the restore flag nothing changes.
  store.ApplyBlockFilter(filter, source.get());
  EXPECT_EQ(store.EntryCount(), 4);
  EXPECT_EQ(store.Summary().transactions, 3);
}

TEST_F(IntradayStoreTest, SortsToggleTheirDirectionAndKeepTimeOrderForEqualKeys) {
  store.MergeTicks(*List({Tick(At(10, 0, 0), 1500, 'B', 10.5), Tick(At(10, 1, 0), 12000, 'A', 9.5),
                          Tick(At(10, 2, 0), 1500, ' ', 11), Tick(At(10, 3, 0), 800, 'A', 10)}));
  auto column = [&](int c) {
    std::vector<std::string> out;
    for (int r = 0; r < store.EntryCount(); ++r) out.push_back(store.TickText(r, c));
    return out;
  };
  const std::vector<std::string> newestFirst = column(0);
  // After a download the page restores newest first with the flag cleared.
  CIntraTickStore::SetSortFlag(false);
  store.SortTicks(0);
  EXPECT_EQ(column(0), newestFirst);

  // Two clicks on the time column: oldest first, then newest first again.
  store.SortTicks(0);
  EXPECT_EQ(column(0), (std::vector<std::string>(newestFirst.rbegin(), newestFirst.rend())));
  store.SortTicks(0);
  EXPECT_EQ(column(0), newestFirst);

  // Volume ("12.0K" read with its suffix) largest first, then smallest
  // first; equal volumes keep their order.
  store.SortTicks(1);
  EXPECT_EQ(column(2), (std::vector<std::string>{"9.50", "11.00", "10.50", "10.00"}));
  store.SortTicks(1);
  EXPECT_EQ(column(2), (std::vector<std::string>{"10.00", "11.00", "10.50", "9.50"}));
  store.SortTicks(2);
  EXPECT_EQ(column(2), (std::vector<std::string>{"11.00", "10.50", "10.00", "9.50"}));
  store.SortTicks(3);
  EXPECT_EQ(column(3), (std::vector<std::string>{" ", "A", "A", "B"}));
  EXPECT_TRUE(CIntraTickStore::SortDescending());
}

TEST_F(IntradayStoreTest, FindStartsAfterTheStartRowAndWraps) {
  store.MergeTicks(*List({Tick(At(10, 0, 0)), Tick(At(10, 1, 0)), Tick(At(10, 0, 0))}));
  const std::string t = store.TickText(0, 0);
  ASSERT_EQ(t, "14/03 10:00:00 ");
  EXPECT_EQ(store.FindTick(t, 0), 2);
  EXPECT_EQ(store.FindTick(t, 2), 0);                   // wraps
  EXPECT_EQ(store.FindTick(t, 99), 0);                  // a start beyond the list begins at row 0
  EXPECT_EQ(store.FindTick("14/03 10:01:00 ", 1), -1);  // only the start row holds it
  EXPECT_EQ(store.FindTick("14/03 10:00", -1), -1);     // same length and characters only
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST(IntradayStoreRelease, HandsEntriesAndBucketsToTheDeferredQueueAndStartsAfresh) {
  CIntraTickStore store;
  store.Summary().SetTexts("3988", "03988");
  for (int i = 0; i < 500; ++i) store.AddTickEntry(Tick(At(10, 0, 0) + i * 60), 1);
  ASSERT_GT(store.BucketCount(), 1);
  store.Release();
  EXPECT_EQ(store.EntryCount(), 0);
  EXPECT_EQ(store.BucketCount(), 0);
  EXPECT_EQ(store.Summary().transactions, 0);
  EXPECT_EQ(store.Summary().symbolText, "");
  // The store takes new transactions at once.
  store.AddTickEntry(Tick(At(11, 0, 0)), 1);
  EXPECT_EQ(store.EntryCount(), 1);
  EXPECT_EQ(store.BucketCount(), 1);
}

}  // namespace CV_TEST_NS
