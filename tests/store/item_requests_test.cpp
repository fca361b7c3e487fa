/*
 * Drives a quote item table through watch calls, timer ticks and purges, and compares the request
 * texts that a recording sender collected. New items are gathered into runs; a run leaves when the
 * next item cannot extend it or when OnTimer ticks, and a purge sends its release runs itself.
 * Tests clear the sender between phases, so each expectation covers one phase only. Seconds pass
 * for the table only when a test advances its own counter. The last tests call the static volume
 * formatters, which need no table.
 */
#include <gtest/gtest.h>

#include "platform/log.h"
#include "store/items/quote_item_table.h"
#include "store_fixture.h"

namespace CV_TEST_NS {

using storetest::MakeWatcher;
using storetest::NewLog;
using storetest::StoreFixture;

constexpr int R = CQuoteItemTable::kRecordArray;

class RequestTest : public StoreFixture {
 protected:
  // The base SetUp has to run first, because the clock is set on the table it leaves behind. The
  // lambda reads the fixture's counter, so a plain ++now is a second for the table.
  void SetUp() override {
    StoreFixture::SetUp();
    table->SetClock([this] { return now; });
  }
  std::time_t now = 5000000;
};

TEST_F(RequestTest, ConsecutiveRecordsGoInOneRun) {
  auto log = NewLog();
  table->WatchItem(500, MakeWatcher(1, log));
  table->WatchItem(501, MakeWatcher(1, log));
  table->WatchItem(502, MakeWatcher(1, log));
  EXPECT_TRUE(sender.calls.empty());  // nothing leaves before the tick
  table->OnTimer();
  // Ids 500 to 502 took slots 0 to 2, and the one request carries the first slot, the first key
  // and the count 3.
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [#000000500] [ 000003]"}));
  EXPECT_EQ(sender.calls[0].id, 0);
  EXPECT_EQ(sender.flushes, 1);
  sender.Clear();
  table->OnTimer();
  EXPECT_TRUE(sender.calls.empty());  // each tick empties the runs
}

TEST_F(RequestTest, AGapInTheIdsClosesTheRun) {
  auto log = NewLog();
  table->WatchItem(500, MakeWatcher(1, log));
  table->WatchItem(502, MakeWatcher(1, log));
  // Id 502 does not follow 500, so the second WatchItem call itself sends the first run; the run
  // for slot 1 still waits for the tick.
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [#000000500] [ 000001]"}));
  table->OnTimer();
  EXPECT_EQ(sender.Texts(),
            (std::vector<std::string>{"RARi 0 [#000000500] [ 000001]", "RARi 1 [#000000502] [ 000001]"}));
  EXPECT_EQ(sender.flushes, 2);
}

TEST_F(RequestTest, FeedCharactersAndNumberedFieldsGoInTheirOwnRuns) {
  AddSymbol("0005", "19");
  AddSymbol("LONGSYMBOL12", "1");
  auto log = NewLog();
  table->WatchField("0005", '1', MakeWatcher(1, log));
  table->WatchField("0005", '9', MakeWatcher(1, log));
  table->WatchField("0005", 271, MakeWatcher(1, log));
  table->WatchField("0005", 272, MakeWatcher(1, log));
  table->WatchField("LONGSYMBOL12", 271, MakeWatcher(1, log));  // another symbol closes the number run
  table->OnTimer();
  // The number run for slots 2 and 3 comes first because the second symbol closed it before the
  // tick. The tick then sends the open character run, slots 0 and 1, ahead of the remaining number
  // run in slot 4.
  EXPECT_EQ(sender.Texts(),
            (std::vector<std::string>{"RARx 2 [0005] [271272]", "RARi 0 [0005] [19]", "RARX 4 [LONGSYMBOL12] [271]"}));
}

TEST_F(RequestTest, SlotsOutOfOrderSplitACharacterRun) {
  AddSymbol("0005", "123");
  AddSymbol("0006", "1");
  auto log = NewLog();
  table->WatchField("0005", '1', MakeWatcher(1, log));  // slot 0
  table->WatchField("0006", '1', MakeWatcher(1, log));  // slot 1, another symbol
  table->WatchField("0005", '2', MakeWatcher(1, log));  // slot 2
  table->OnTimer();
  // A request names only its first slot, so [12] from slot 0 would wrongly imply slot 1 for '2'.
  // That slot belongs to 0006, hence three requests.
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [0005] [1]", "RARi 1 [0006] [1]", "RARi 2 [0005] [2]"}));
}

TEST_F(RequestTest, WatchedItemWithoutValueIsAskedEverySevenSeconds) {
  auto log = NewLog();
  const int idx = table->WatchItem(500, MakeWatcher(1, log));
  table->OnTimer();
  ASSERT_EQ(sender.calls.size(), 1u);
  // Sending the request starts the countdown at 7, which the loop below steps once for each
  // advanced second.
  EXPECT_EQ(table->GetCountdown(idx), 7);
  std::vector<int> askedAt;
  for (int s = 1; s <= 21; ++s) {
    ++now;
    sender.Clear();
    table->OnTimer();
    table->OnTimer();  // several ticks a second step the countdown once
    if (!sender.calls.empty()) {
      EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [#000000500] [ 000001]"}));
      askedAt.push_back(s);
    }
  }
  EXPECT_EQ(askedAt, (std::vector<int>{7, 14, 21}));
}

TEST_F(RequestTest, AValueOfAnyKindStopsTheReRequests) {
  for (int kind : {0, 1, 2}) {
    MakeTable();
    // MakeTable replaced the table that SetUp had given the clock, so the new one needs it again.
    table->SetClock([this] { return now; });
    auto log = NewLog();
    const int idx = table->WatchItem(600 + kind, MakeWatcher(1, log));
    table->OnTimer();
    table->SetItemValue(idx, "v", kind);
    EXPECT_EQ(table->GetCountdown(idx), 0);
    sender.Clear();
    // Ten seconds are more than one seven-second interval, so a countdown still running would show
    // up as a request.
    for (int s = 0; s < 10; ++s) {
      ++now;
      table->OnTimer();
    }
    EXPECT_TRUE(sender.calls.empty()) << kind;
  }
}

TEST_F(RequestTest, UnwatchedSourcesAreAskedOnce) {
  AddSymbol("0005", "1");
  auto log = NewLog();
  // Field 129 is derived from feed character '1', so watching it asks for '1' although nobody
  // watches that feed item directly.
  table->WatchField("0005", 129, MakeWatcher(1, log));
  table->OnTimer();
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 0 [0005] [1]"}));
  sender.Clear();
  for (int s = 0; s < 20; ++s) {
    ++now;
    table->OnTimer();
  }
  EXPECT_TRUE(sender.calls.empty());
  // A feed item watched directly is asked again.
  AddSymbol("0006", "1");
  table->WatchField("0006", '1', MakeWatcher(2, log));
  table->OnTimer();
  sender.Clear();
  // Seven steps reach exactly the first repeat, so one request is expected. It names slot 1, as
  // slot 0 holds the '1' of 0005.
  for (int s = 0; s < 7; ++s) {
    ++now;
    table->OnTimer();
  }
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RARi 1 [0006] [1]"}));
}

TEST_F(RequestTest, NoSessionDropsTheRunsQuietly) {
  SetRequestSender(nullptr);
  auto log = NewLog();
  table->WatchItem(500, MakeWatcher(1, log));
  table->OnTimer();
  SetRequestSender(&sender);
  // The counter has not moved, so no repeat is due; a request here could only be the run left over
  // from the tick without a sender.
  table->OnTimer();
  EXPECT_TRUE(sender.calls.empty());
}

// Slots 4, 5, 6 and 9 freed by one purge: both runs leave with that purge, so
// no later release run can take a slot that a new item has reused.
TEST_F(RequestTest, PurgeSendsEveryReleaseRun) {
  auto log = NewLog();
  // Client i watches slot i alone, so removing a client below leaves exactly that slot without a
  // watcher.
  for (int i = 0; i < 12; ++i) ASSERT_EQ(table->WatchItem(100 + i, MakeWatcher(i, log)), i);
  for (int c : {4, 5, 6, 9}) table->RemoveClient(c);
  EXPECT_EQ(table->GetReleaseCount(R), 4);
  sender.Clear();
  table->PurgeUnusedItems(R);
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RDRi 4 3", "RDRi 9 1"}));
  EXPECT_EQ(table->GetReleaseCount(R), 0);
  EXPECT_EQ(table->GetUsedCount(R), 8);
  EXPECT_EQ(log->destroyed, 4);
  // A new item takes the smallest free slot; the next purge releases only what it frees.
  EXPECT_EQ(table->WatchItem(900, MakeWatcher(20, log)), 4);
  table->RemoveClient(0);
  sender.Clear();
  table->PurgeUnusedItems(R);
  EXPECT_EQ(sender.Texts(), (std::vector<std::string>{"RDRi 0 1"}));
  // A value for a purged slot is dropped.
  EXPECT_EQ(table->SetItemValue(5, "late", 1), 0);
}

TEST_F(RequestTest, PurgeLogsItsTimer) {
  // The purge's timer is on for the array flag 1 only; a clock that moves
  // 5 ms a reading makes the purge take time.
  std::vector<std::string> lines;
  SetLogHook([&](const std::string& line) { lines.push_back(line); });
  // This local hides the fixture's counter of the same name, which the table's own clock goes on
  // reading.
  auto now = std::chrono::steady_clock::now();
  SetScopedTimerClock([&now] { return now += std::chrono::milliseconds(5); });
  auto log = NewLog();
  table->WatchItem(1, MakeWatcher(1, log));
  table->RemoveClient(1);
  table->PurgeUnusedItems(1);
  const size_t afterOn = lines.size();
  table->PurgeUnusedItems(0);
  // Both hooks refer to locals of this test, so they are cleared before the first ASSERT, which
  // could leave the test early.
  SetScopedTimerClock({});
  SetLogHook({});
  ASSERT_EQ(afterOn, 1u);
  EXPECT_NE(lines.back().find(" TIMER --- PurgeUnuseItem:  5 ms"), std::string::npos) << lines.back();
  EXPECT_EQ(lines.size(), 1u);  // the flag-0 purge wrote nothing
}

// The input counts thousands: 0.5 gives 500, 1234 gives 1.2M and 2500000 gives 2.5G. Only the
// leading number is read, so 12.6/13 is rounded from 12.6 to 13K; zero, non-numbers and non-finite
// values give an empty text.
TEST(FormatVolume, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"0.5", "500"},      {"2.0", "2K"},      {"2.5", "2.5K"}, {"1234", "1.2M"}, {"9950", "10M"},
      {"2500000", "2.5G"}, {"0", ""},          {"", ""},        {"abc", ""},      {"inf", ""},
      {"nan", ""},         {"12.6/13", "13K"}, {" 15", "15K"},  {"999", "999K"},  {"1000000", "1000M"}};
  for (auto [in, want] : cases) EXPECT_EQ(CQuoteItemTable::FormatVolume(in), want) << in;
}

// Four columns, numbered from the left, share a 25-character text that is carried from call to
// call, and each call may change its own column only. The opening brackets stay at offsets 4 and
// 16, while a closing bracket moves right for a wider text.
TEST(FormatVolumeColumns, WritesEachColumnInPlace) {
  std::string t;
  CQuoteItemTable::FormatVolumeColumns(t, "2.5", 1, 0);
  EXPECT_EQ(t, "2.5K(   )       (   )    ");
  CQuoteItemTable::FormatVolumeColumns(t, "12", 2, 0);
  EXPECT_EQ(t, "2.5K( 12)       (   )    ");
  CQuoteItemTable::FormatVolumeColumns(t, "1234", 4, 0);
  EXPECT_EQ(t, "2.5K( 12)       (1234)   ");
  // With flag 1 the volume is taken as it stands, so 800 stays 800, whereas flag 0 turned 2.5 into
  // 2.5K in column 1.
  CQuoteItemTable::FormatVolumeColumns(t, "800", 3, 1);
  EXPECT_EQ(t, "2.5K( 12)    800(1234)   ");
  CQuoteItemTable::FormatVolumeColumns(t, "0", 1, 0);
  EXPECT_EQ(t, "    ( 12)    800(1234)   ");
  CQuoteItemTable::FormatVolumeColumns(t, "12.5", 2, 1);  // a price in a count column
  EXPECT_EQ(t, "    (12.5)   800(1234)   ");
  CQuoteItemTable::FormatVolumeColumns(t, "1.5", 2, 1);
  EXPECT_EQ(t, "    (1.5 )   800(1234)   ");
  CQuoteItemTable::FormatVolumeColumns(t, "1234567", 2, 1);  // cut to six characters
  EXPECT_EQ(t, "    (123456) 800(1234)   ");
  // Zero blanks the column and also brings its closing bracket back from offset 21 to 20.
  CQuoteItemTable::FormatVolumeColumns(t, "0", 4, 0);
  EXPECT_EQ(t, "    (123456) 800(   )    ");
}

TEST(FormatVolumeColumns, UnitsOfTheTextFlag) {
  const std::pair<const char*, const char*> cases[] = {
      {"9949", "9949"}, {"20000", " 20K"}, {"25000", "25K"}, {"150000", "150K"}, {"2000000", "  2M"}};
  for (auto [in, want] : cases) {
    std::string t;
    CQuoteItemTable::FormatVolumeColumns(t, in, 1, 1);
    // Column 1 is right-aligned in four places, so 25K is padded here to four characters before
    // the bracket is added. An expected text must not exceed four characters, or the unsigned
    // subtraction wraps.
    EXPECT_EQ(t.substr(0, 5), std::string(want).insert(0, 4 - std::string(want).size(), ' ') + "(") << in;
  }
}

// Texts too wide for a column take a larger unit; nothing runs over the
// brackets, the other columns or the 30-character buffer.
TEST(FormatVolumeColumns, WideValuesStayInTheirColumn) {
  std::string t;
  CQuoteItemTable::FormatVolumeColumns(t, "12345", 1, 1);  // would be "12.3K"
  EXPECT_EQ(t, " 12K(   )       (   )    ");
  CQuoteItemTable::FormatVolumeColumns(t, "12345", 2, 0);  // would be "12345"
  EXPECT_EQ(t, " 12K( 12K)      (   )    ");
  // With flag 0, -2 means -2000, five characters for a column of four, so it is written as -2K.
  CQuoteItemTable::FormatVolumeColumns(t, "-2", 3, 0);  // "-2000"
  EXPECT_EQ(t, " 12K( 12K)   -2K(   )    ");
  for (const char* big : {"1e300", "-1e300", "99999999999999999999999999999999", "1e18"}) {
    for (int column = 1; column <= 4; ++column) {
      for (int flag = 0; flag <= 1; ++flag) {
        std::string s(40, 'x');  // longer than the buffer: cut to it
        CQuoteItemTable::FormatVolumeColumns(s, big, column, flag);
        EXPECT_LE(s.size(), 30u) << big << " " << column << " " << flag;
        std::string e;
        // Starting from an empty text yields the bare layout, so the length must be exactly 25
        // whatever the value.
        CQuoteItemTable::FormatVolumeColumns(e, big, column, flag);
        ASSERT_EQ(e.size(), 25u) << big << " " << column << " " << flag;
        EXPECT_EQ(e[4], '(');
        EXPECT_EQ(e[16], '(');
        // A wide text in column 2 pushes its own closing bracket past offset 8, so the fixed
        // position holds only when another column was written; column 4 and offset 20 are alike.
        if (column != 2) {
          EXPECT_EQ(e[8], ')');
        }
        if (column != 4) {
          EXPECT_EQ(e[20], ')');
        }
      }
    }
  }
  // A short text is completed from the layout rather than left ragged.
  std::string shortText = "xx";
  CQuoteItemTable::FormatVolumeColumns(shortText, "5", 4, 0);
  EXPECT_EQ(shortText, "xx  (   )       (  5)    ");
}

}  // namespace CV_TEST_NS
