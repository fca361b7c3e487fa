// The intraday page's rules: the walk over closed days, the download of a
// local stock's days with live trades held until it ends, the queue cells,
// a live trade's shown time and the request bar's checks.
#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_page.h"
#include "pages/intraday/intraday_store.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

// March 2025: the 14th is a Friday, the 16th a Sunday.
std::time_t Day(int day, int hour = 0, int minute = 0, int second = 0) {
  return testsupport::LocalTime(2025, 3, day, hour, minute, second);
}

// Weekends closed, and the listed March days.
IntraClosedDay ClosedOn(std::set<int> holidays = {}) {
  return [holidays](std::time_t t) {
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts.tm_wday == 0 || parts.tm_wday == 6 || (parts.tm_mon == 2 && holidays.count(parts.tm_mday) > 0);
  };
}

TEST(IntradayDays, StepsBackOverClosedDaysAndCountsOnlyOpenOnes) {
  struct Case {
    int day;
    std::set<int> holidays;
    int expected;
  } cases[] = {
      {14, {}, 14},    // an open Friday stays
      {16, {}, 14},    // Sunday goes back to Friday
      {15, {}, 14},    // Saturday too
      {17, {14}, 17},  // Monday is open
      {16, {14}, 13},  // Sunday, and a holiday on the Friday before
  };
  for (const Case& c : cases) {
    const std::time_t got = StepBackWhileClosed(Day(c.day, 23, 59), ClosedOn(c.holidays));
    EXPECT_EQ(got, Day(c.expected, 23, 59)) << c.day;
  }
  // Five open days up to Friday the 14th with a holiday on Wednesday the
  // 12th: 14, 13, 11, 10 and Friday the 7th.
  EXPECT_EQ(StartOfOpenDays(Day(14, 23, 59), 5, ClosedOn({12})), Day(7));
  EXPECT_EQ(StartOfOpenDays(Day(14, 23, 59), 1, ClosedOn()), Day(14));
}

TEST(IntradayDays, AWalkStopsWhenEveryDayIsClosed) {
  const IntraClosedDay always = [](std::time_t) { return true; };
  const std::time_t from = Day(14, 23, 59);
  const std::time_t back = StepBackWhileClosed(from, always);
  EXPECT_LT(back, from);
  EXPECT_GE(back, from - (kMaxClosedDayWalk + 1) * kSecondsPerDay);
  const std::time_t start = StartOfOpenDays(from, 5, always);
  EXPECT_GE(start, from - (kMaxClosedDayWalk + 1) * kSecondsPerDay);
}

// A day's trades, oldest first, split in batches of `perBatch`; the last
// batch is marked final.
std::vector<std::unique_ptr<CTickList>> DayBatches(int day, int count, int perBatch) {
  std::vector<std::unique_ptr<CTickList>> out;
  for (int i = 0; i < count; ++i) {
    if (i % perBatch == 0) out.push_back(std::make_unique<CTickList>("03988"));
    out.back()->AddTail(std::make_unique<CTickRecord>(3.80 + 0.01 * (i % 5), 1000.0 * (1 + i % 3),
                                                      Day(day, 10, 0, 0) + 60 * i, ' ', i % 2 ? 'A' : 'B'));
  }
  if (out.empty()) out.push_back(std::make_unique<CTickList>("03988"));
  out.back()->SetFinalBatch(1);
  return out;
}

TEST(IntradayDownload, ThreeDaysArriveDayByDayAndHeldLiveTradesFollowInTimeOrder) {
  CIntraTickStore store;
  CIntraDownload download;
  const IntraClosedDay closed = ClosedOn({13});  // a holiday on Thursday
  download.Begin(3, Day(14, 23, 59));
  EXPECT_FALSE(download.IsLiveShown());

  // Friday in two batches: the first only waits.
  auto friday = DayBatches(14, 100, 60);
  ASSERT_EQ(friday.size(), 2u);
  EXPECT_EQ(download.OnBatch(friday[0].get(), store, closed).step, CIntraDownload::EStep::kWaiting);
  EXPECT_EQ(store.EntryCount(), 0);
  // Live trades while the download runs are held, not shown.
  const CTickRecord late(3.90, 5000, Day(14, 15, 0), ' ', 'B');
  const CTickRecord later(3.91, 6000, Day(14, 15, 5), ' ', 'A');
  EXPECT_FALSE(download.OnLiveTick(late));
  EXPECT_FALSE(download.OnLiveTick(later));
  CIntraDownload::CStep step = download.OnBatch(friday[1].get(), store, closed);
  ASSERT_EQ(step.step, CIntraDownload::EStep::kPreviousDay);
  // Thursday is a holiday: Wednesday is asked for next.
  EXPECT_EQ(step.previousDay, Day(12, 23, 59));
  EXPECT_EQ(store.EntryCount(), 100);
  EXPECT_EQ(download.RemainingDays(), 2);

  auto wednesday = DayBatches(12, 30, 60);
  step = download.OnBatch(wednesday[0].get(), store, closed);
  ASSERT_EQ(step.step, CIntraDownload::EStep::kPreviousDay);
  EXPECT_EQ(step.previousDay, Day(11, 23, 59));
  auto tuesday = DayBatches(11, 20, 60);
  step = download.OnBatch(tuesday[0].get(), store, closed);
  ASSERT_EQ(step.step, CIntraDownload::EStep::kComplete);
  EXPECT_TRUE(download.IsLiveShown());

  // Every day and both held trades, newest first.
  ASSERT_EQ(store.EntryCount(), 152);
  EXPECT_EQ(store.Entries().front().time, later.GetTime());
  EXPECT_EQ(store.Entries()[1].time, late.GetTime());
  EXPECT_EQ(store.Entries().back().time, Day(11, 10, 0));
  for (size_t i = 1; i < store.Entries().size(); ++i)
    ASSERT_GE(store.Entries()[i - 1].time, store.Entries()[i].time) << i;
  // The source holds the same, oldest first.
  const CTickList* source = download.Source();
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(source->GetCount(), 152);
  for (int i = 1; i < source->GetCount(); ++i)
    ASSERT_LE(source->PeekTick(i - 1)->GetTime(), source->PeekTick(i)->GetTime()) << i;
  EXPECT_EQ(download.HeldLive().GetCount(), 0);

  // From now on live trades are shown at once and kept in the source.
  const CTickRecord next(3.92, 1000, Day(14, 15, 10), ' ', 'B');
  EXPECT_TRUE(download.OnLiveTick(next));
  EXPECT_EQ(download.Source()->GetCount(), 153);
}

TEST(IntradayDownload, ADayWithoutTradesCountsSoTheRequestsEnd) {
  CIntraTickStore store;
  CIntraDownload download;
  download.Begin(3, Day(14, 23, 59));
  auto friday = DayBatches(14, 10, 60);
  CIntraDownload::CStep step = download.OnBatch(friday[0].get(), store, ClosedOn());
  ASSERT_EQ(step.previousDay, Day(13, 23, 59));
  // Thursday brings nothing: Wednesday is asked next, not Thursday again.
  CTickList empty("03988");
  empty.SetFinalBatch(1);
  step = download.OnBatch(&empty, store, ClosedOn());
  ASSERT_EQ(step.step, CIntraDownload::EStep::kPreviousDay);
  EXPECT_EQ(step.previousDay, Day(12, 23, 59));
  step = download.OnBatch(&empty, store, ClosedOn());
  EXPECT_EQ(step.step, CIntraDownload::EStep::kComplete);
  EXPECT_EQ(store.EntryCount(), 10);
}

TEST(IntradayDownload, ARequestThatBringsNothingStillShowsTheHeldTrades) {
  CIntraTickStore store;
  CIntraDownload download;
  download.Begin(1, Day(14, 23, 59));
  EXPECT_FALSE(download.OnLiveTick(CTickRecord(3.90, 5000, Day(14, 15, 0), ' ', 'B')));
  EXPECT_EQ(download.OnBatch(nullptr, store, ClosedOn()).step, CIntraDownload::EStep::kComplete);
  EXPECT_TRUE(download.IsLiveShown());
  EXPECT_EQ(store.EntryCount(), 1);
  EXPECT_EQ(download.Source()->GetCount(), 1);
}

TEST(IntradayQueue, FieldsFillTheirCellsAndLevelListsTheirColumns) {
  CIntraQueue queue;
  EXPECT_EQ(queue.Cell(0, 0), "  ");
  struct Case {
    int field;
    int row;
    int column;
  } prices[] = {{129, 0, 1}, {130, 0, 4}, {191, 1, 1}, {192, 1, 4}, {193, 2, 1},
                {194, 2, 4}, {195, 3, 1}, {196, 3, 4}, {197, 4, 1}, {198, 4, 4}};
  for (const Case& c : prices) {
    ASSERT_TRUE(queue.Update(std::to_string(c.field), c.field));
    EXPECT_EQ(queue.Cell(c.row, c.column), std::to_string(c.field)) << c.field;
  }
  ASSERT_TRUE(queue.Update("8000/6000/4000/2000/9000/7", 158));
  const char* bidQty[] = {"8000", "6000", "4000", "2000", "9000"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(queue.Cell(r, 0), bidQty[r]);
  // Three parts fill rows 0-2 and empty rows 3-4.
  ASSERT_TRUE(queue.Update("1/2/3", 158));
  EXPECT_EQ(queue.Cell(2, 0), "3");
  EXPECT_EQ(queue.Cell(3, 0), "");
  EXPECT_EQ(queue.Cell(4, 0), "");
  ASSERT_TRUE(queue.Update("5/8", 156));
  ASSERT_TRUE(queue.Update("4", 157));
  ASSERT_TRUE(queue.Update(std::string(40, '9') + "/1", 159));
  EXPECT_EQ(queue.Cell(1, 2), "8");
  EXPECT_EQ(queue.Cell(0, 3), "4");
  EXPECT_EQ(queue.Cell(0, 5), std::string(31, '9'));
  EXPECT_EQ(queue.Cell(1, 5), "1");
  // Other fields are not the queue's.
  EXPECT_FALSE(queue.Update("1", 133));
  EXPECT_EQ(queue.Cell(0, 1), "129");
}

TEST(IntradayLive, ALiveTradeShowsItsDateTimeAndKeepsItsMark) {
  const CTickRecord plain("10:15:07  2000  3.86A", Day(14));
  EXPECT_EQ(LiveDateTimeText(plain), "14/03 10:15:07");
  const CTickRecord marked("10:15:07D  2000  3.86A", Day(14));
  EXPECT_EQ(LiveDateTimeText(marked), "14/03 10:15:07D");
}

TEST(IntradayBar, TypedSymbolsAreCheckedBeforeAnyRequest) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {
      {"03988", true},
      {"  03988  ", true},
      {"12345678901234567890", true},
      {"123456789012345678901", false},
      {"", false},
      {"   ", false},
      {"03 988", false},
      {"039\t88", false},
      {std::string("03\x01"
                   "88"),
       false},
      {std::string("\xA4\xA4\xB0\xEA"), true},  // a Chinese name in Big5
  };
  for (const Case& c : cases) EXPECT_EQ(IsRequestableSymbol(c.text), c.ok) << c.text;
}

TEST(IntradayBar, BlockVolumeTextsAreReadWithoutTheLocaleAndSaturate) {
  struct Case {
    std::string text;
    int32_t volume;
  } cases[] = {
      {"1.5M", 1500000},
      {"20k", 20000},
      {"500", 500},
      {" 7K ", 7000},
      {"abc", 0},
      {"", 0},
      {"K", 0},
      {"3000000000", INT32_MAX},
      {"5000M", INT32_MAX},
      {"-3000000000", INT32_MIN},
      {"1,5M", 1000000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBlockVolume(c.text), c.volume) << c.text;
}

TEST(IntradayBar, ADateRangeMustRunForwardAndStayWithin120Hours) {
  const std::time_t start = Day(10);
  EXPECT_EQ(CheckRequestRange(start, start + 120 * 3600), 0);
  EXPECT_EQ(CheckRequestRange(start, start + 120 * 3600 + 3599), 0);
  EXPECT_EQ(CheckRequestRange(start, start + 121 * 3600), 2);
  EXPECT_EQ(CheckRequestRange(start, start), 1);
  EXPECT_EQ(CheckRequestRange(start, start - 1), 1);
}

}  // namespace CV_TEST_NS
