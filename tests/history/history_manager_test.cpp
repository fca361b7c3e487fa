// History requests and replies, the master series, waiting views and
// cancellation by client id.
#include <gtest/gtest.h>

#include <stdexcept>

#include "history/managers/history_reply.h"
#include "managers_fixture.h"

namespace CV_TEST_NS {

using namespace mgrtest;

// Drives the history manager from a request to its answer: a query goes out as text under a small
// number, replies carrying that number are routed back, and the owning watcher gets the series, or
// null on failure. A second path keeps one master series per key of symbol and period: AddWaiter
// claims the key, RequestSeries fills the master and its loaded ranges, and later views are served
// from them. The reply tests spell the number as the bytes "!%", so their request must have id
// 100. Registered series stay owned by the test, which takes them back with RemoveSeries.
const CBarPeriod kDaily(kPeriodDaily);

// Reply records of 2025-01-13, -14 and -15 (keys "nAMAA", "nANAA", "nAOAA":
// year 2025 - 1980 = 45 -> 'n', month 1 -> 'A', day 13 -> 'M', 00:00).
const char kRecord13[] = "RnAMAA O3e82 C3f22 H3fc2 L3e42 Vc8T Ta2M";
const char kRecord14[] = "RnANAA O3f22 C4062 H4102 L3f22 V64T T51M";
const char kRecord15[] = "RnAOAA O4062 C3fc2 H4102 L3f82 V32T T28M";

// Hands the watcher over with the query, so a test can tell from log->destroyed when the request
// let go of it. A positive count asks for that many bars up to the end key and leaves the start
// key out of the request text; -12 asks for the range from start to end, and then the caller must
// set q.start.
CHistoryQuery Query(const std::string& symbol, std::unique_ptr<CWatcher> owner, int32_t count = 300) {
  CHistoryQuery q;
  q.symbol = symbol;
  q.period = kDaily;
  q.start = CTimeKey();
  // The seconds are -1 because a key in the request text stops at the minute: one character each
  // for year, month, day, hour and minute.
  q.end = CTimeKey(2025, 1, 15, 10, 36, -1);
  q.count = count;
  q.owner = std::move(owner);
  return q;
}

// The range holds 500 ids. Two draws before the loop and 498 inside it use them up, so the draw
// after the loop is the first that has to wrap.
TEST(HistoryRequestId, RunsFrom100To599AndWraps) {
  SetHistoryRequestIdCounterForTesting(0);
  EXPECT_EQ(NewHistoryRequestId(), 100);
  EXPECT_EQ(NewHistoryRequestId(), 101);
  for (int i = 2; i < 500; ++i) {
    const int id = NewHistoryRequestId();
    ASSERT_GE(id, 100);
    ASSERT_LE(id, 599);
  }
  // The 501st request after start gets id 100 again.
  EXPECT_EQ(NewHistoryRequestId(), 100);
}

TEST(HistoryReplyText, RequestNumberBytes) {
  // 123 = 1 x 95 + 28: '!' (33) and '<' (60); read back as 33 x 95 + 60 - 3072.
  EXPECT_EQ(EncodeRequestNumber(123), "!<");
  EXPECT_EQ(EncodeRequestNumber(100), "!%");
  EXPECT_EQ(DecodeRequestNumber("!<"), 123);
  // The round trip works because these ids never start with a decimal digit: 100 / 95 = 1 and 599
  // / 95 = 6, so the first byte lies between '!' (33) and '&' (38). A first byte of '0' to '9'
  // would be read back as plain decimal.
  for (int id = 100; id <= 599; ++id) ASSERT_EQ(DecodeRequestNumber(EncodeRequestNumber(id)), id) << id;
  EXPECT_EQ(EncodeRequestNumber(-1), "");
  // Two base-95 digits reach 94 x 95 + 94 = 9024, so 9025 is the first number that does not fit.
  // Like a negative number it gives an empty text instead of a truncated one.
  EXPECT_EQ(EncodeRequestNumber(95 * 95), "");

  struct Case {
    std::string bytes;
    int number;
  };
  // Two readings share the same two bytes. A leading digit selects decimal, which is why "15" is
  // 15 and not (49 - 32) x 95 + (53 - 32) = 1636; other printable bytes are read in base 95.
  // Whatever fits neither gives -1.
  const Case cases[] = {
      {"15", 15},                     // decimal
      {"85", 85},                     // decimal
      {"$%", 385},                    // (36 - 32) x 95 + (37 - 32)
      {"1x", -1},                     // a digit must be followed by a digit
      {std::string("\x7f!", 2), -1},  // not printable
      {std::string("!\x1f", 2), -1},  // below the blank
      {std::string("\xff!", 2), -1},
      {"1", -1},  // too short
      {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeRequestNumber(c.bytes), c.number) << c.bytes;
}

// A record starts at an 'R', and the next one starts where an 'R' follows a blank. Nothing is
// trimmed, so callers have to cope with trailing blanks. Text without such a start yields no
// record and the callback is not run.
TEST(HistoryReplyText, RecordsSplitBeforeEveryBlankR) {
  std::vector<std::string> records;
  const int n = ForEachHistoryRecord(std::string_view("RnAMAA C1002 RnANAA C2002  RnAOAA C3002"),
                                     [&](std::string_view r) { records.emplace_back(r); });
  ASSERT_EQ(n, 3);
  EXPECT_EQ(records[0], "RnAMAA C1002 ");  // the blank stays with the record before
  EXPECT_EQ(records[1], "RnANAA C2002  ");
  EXPECT_EQ(records[2], "RnAOAA C3002");
  EXPECT_EQ(ForEachHistoryRecord(std::string_view(""), [](std::string_view) {}), 0);
  EXPECT_EQ(ForEachHistoryRecord(std::string_view("  junk"), [](std::string_view) {}), 0);
}

// Words before the number and a line end after it are accepted, but the number itself must be
// digits to its end. The limit of 10 digits keeps the value well inside int64_t.
TEST(HistoryReplyText, StatusCount) {
  int64_t n = -1;
  EXPECT_TRUE(ParseStatusCount(" 12", n));
  EXPECT_EQ(n, 12);
  EXPECT_TRUE(ParseStatusCount(" records 0\r\n", n));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(ParseStatusCount(" 12x", n));
  EXPECT_FALSE(ParseStatusCount(" ", n));
  EXPECT_FALSE(ParseStatusCount(" 12345678901", n));  // longer than 10 digits
}

class HistoryManagerTest : public ManagerFixture {};

// Pins the wire text character by character, since the digits of the count, the blanks and the key
// letters are all part of it. A key letter is 'A' plus the value for hour and minute, and 'A' plus
// the value less one for month and day.
TEST_F(HistoryManagerTest, RequestTextIsByteExact) {
  auto log = std::make_shared<ViewLog>();
  const int id = history->Request(Query("HSBC  ", View(7, log)));
  ASSERT_EQ(id, 100);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].id, 100);
  // 100 = 1 x 95 + 5 -> '!' '%'; the symbol loses its trailing blanks; the
  // end key 2025-01-15 10:36 is "nAOKe" (hour 10 -> 'K', minute 36 -> 'e').
  EXPECT_EQ(sender.sent[0].text, "DR!% HSBC D #300 nAOKe OHLCVTI");
  EXPECT_EQ(history->GetOutstandingCount(), 1);

  // A start-to-end range carries both keys after " @".
  CHistoryQuery q = Query("HSBC", View(7, log), -12);
  q.start = CTimeKey(2025, 1, 2, 8, 6, -1);
  // The second request has id 101 = 1 x 95 + 6, hence '!' and '&' (32 + 6 = 38). Its start key
  // reads day 2 as 'B', hour 8 as 'I' and minute 6 as 'G'.
  history->Request(std::move(q));
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].text, "DR!& HSBC D @nABIG nAOKe OHLCVTI");
}

// A missing sender is no failure: Request still returns an id and keeps the owner, without calling
// it. Such a request gets no reply, so cancelling is what ends it here, and a cancelled owner is
// destroyed without hearing of any data.
TEST_F(HistoryManagerTest, WithoutASessionTheRequestStaysPendingUntilCancelled) {
  SetHistoryRequestSender(nullptr);
  auto log = std::make_shared<ViewLog>();
  const int id = history->Request(Query("HSBC", View(7, log)));
  EXPECT_TRUE(history->IsPending(id));
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_EQ(history->CancelRequests(Probe(7)), 1);
  EXPECT_FALSE(history->IsPending(id));
  EXPECT_EQ(history->GetOutstandingCount(), 0);
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_TRUE(log->historyData.empty());
}

// The byte after the number decides what a DT reply does. '+' means that records follow and are
// only collected, so the owner hears nothing yet; a blank ends the request, and the collected bars
// are delivered in one call.
TEST_F(HistoryManagerTest, ReplyRecordsThenEndDeliverTheSeriesToTheOwner) {
  auto log = std::make_shared<ViewLog>();
  const int id = history->Request(Query("HSBC", View(7, log)));
  ASSERT_EQ(id, 100);
  const std::string records = std::string("DT!%+ ") + kRecord13 + " " + kRecord14 + " " + kRecord15;
  EXPECT_EQ(RouteHistoryReply(*history, records), EHistoryReplyRoute::kRecords);
  EXPECT_TRUE(log->historyData.empty());
  EXPECT_EQ(RouteHistoryReply(*history, "DT!% "), EHistoryReplyRoute::kCompleted);

  ASSERT_EQ(log->historyData.size(), 1u);
  const ViewLog::Data& d = log->historyData[0];
  ASSERT_FALSE(d.null);
  ASSERT_EQ(d.bars.size(), 3u);
  // Keys are stored as read: five characters carry no seconds.
  EXPECT_EQ(d.bars[0].GetTime(), CTimeKey(2025, 1, 13, 0, 0, -1));
  EXPECT_EQ(d.bars[2].GetTime(), CTimeKey(2025, 1, 15, 0, 0, -1));
  EXPECT_DOUBLE_EQ(d.bars[0].GetOpen(), 10.00);
  EXPECT_DOUBLE_EQ(d.bars[0].GetClose(), 10.10);
  EXPECT_DOUBLE_EQ(d.bars[0].GetVolume(), 200000);
  EXPECT_DOUBLE_EQ(d.bars[1].GetClose(), 10.30);
  EXPECT_EQ(d.symbol, "HSBC");
  EXPECT_FALSE(history->IsPending(id));
  EXPECT_EQ(history->GetOutstandingCount(), 0);
  EXPECT_EQ(log->destroyed, 1);  // the owner watcher goes with its request

  // A late reply for the finished request reaches nobody.
  EXPECT_EQ(RouteHistoryReply(*history, std::string("DT!%+ ") + kRecord13), EHistoryReplyRoute::kRecords);
  EXPECT_FALSE(history->AddReplyLine(id, kRecord13));
  EXPECT_EQ(RouteHistoryReply(*history, "DT!% "), EHistoryReplyRoute::kCompleted);
  EXPECT_EQ(log->historyData.size(), 1u);
}

// A DS reply with '+' and a count above zero merely announces records, so the request goes on. A
// count of zero, an unreadable count or '-' ends it, and the owner gets a null series. A DT end
// without any record is a success with an empty series, not a failure.
TEST_F(HistoryManagerTest, StatusAndUnknownRequestReplies) {
  struct Case {
    const char* reply;
    EHistoryReplyRoute route;
    bool fails;
  };
  // The backslash in "?\?!" keeps the compiler from reading the three characters as a trigraph,
  // which would turn them into '|'. The string still holds two question marks.
  const Case cases[] = {
      {"DS!%+ 1", EHistoryReplyRoute::kStatusIgnored, false},
      {"DS!%+ 37\r\n", EHistoryReplyRoute::kStatusIgnored, false},
      {"DS!%+ 0", EHistoryReplyRoute::kFailed, true},
      {"DS!%- 5", EHistoryReplyRoute::kFailed, true},
      {"DS!%+ 5x", EHistoryReplyRoute::kFailed, true},  // a malformed count is no count
      {"DS!%+", EHistoryReplyRoute::kFailed, true},
      {"?\?!", EHistoryReplyRoute::kMalformed, false},  // too short to read
      {"?\?!%", EHistoryReplyRoute::kFailed, true},     // no flag byte: still ends the request
      {"?\?!% ", EHistoryReplyRoute::kFailed, true},
      {"DT!%", EHistoryReplyRoute::kCompleted, false},
  };
  for (const Case& c : cases) {
    // Starts the numbering over so that each case gets id 100, the number written into the reply
    // texts. This works only while no request with id 100 is left over from the case before.
    SetHistoryRequestIdCounterForTesting(0);
    auto log = std::make_shared<ViewLog>();
    const int id = history->Request(Query("HSBC", View(7, log)));
    ASSERT_EQ(id, 100);
    EXPECT_EQ(RouteHistoryReply(*history, c.reply), c.route) << c.reply;
    if (c.route == EHistoryReplyRoute::kCompleted) {
      ASSERT_EQ(log->historyData.size(), 1u) << c.reply;
      EXPECT_FALSE(log->historyData[0].null) << c.reply;
    } else if (c.fails) {
      ASSERT_EQ(log->historyData.size(), 1u) << c.reply;
      EXPECT_TRUE(log->historyData[0].null) << c.reply;
      EXPECT_FALSE(history->IsPending(id));
    } else {
      EXPECT_TRUE(log->historyData.empty()) << c.reply;
      EXPECT_TRUE(history->IsPending(id));
      // These cases leave the request pending. Without the cancel, the next round would find id
      // 100 taken, get 101 and stop at the assertion on the id.
      history->CancelClient(7);
    }
    EXPECT_FALSE(history->IsPending(id)) << c.reply;
    EXPECT_EQ(history->GetOutstandingCount(), 0);
  }
}

// Refused input must leave the request as it was. The three stages are a header that cannot be
// read, a header meant for something else, and a record that cannot be parsed; after all of them
// the request still takes a good record and completes.
TEST_F(HistoryManagerTest, MalformedRepliesAndRecordsAreRefusedWithoutHarm) {
  auto log = std::make_shared<ViewLog>();
  const int id = history->Request(Query("HSBC", View(7, log)));
  EXPECT_EQ(RouteHistoryReply(*history, "DT!"), EHistoryReplyRoute::kMalformed);
  // The explicit length of 6 covers 'D', 'T', the control byte, '%', '+' and the blank. The
  // control byte lies below the blank, so no request number can be read.
  EXPECT_EQ(RouteHistoryReply(*history, std::string("DT\x01%+ ", 6) + kRecord13), EHistoryReplyRoute::kMalformed);
  EXPECT_EQ(RouteHistoryReply(*history, "XY!%+ RnAMAA C3f22"), EHistoryReplyRoute::kOtherKind);
  // Two decimal digits name a number below 100: not a history request.
  EXPECT_EQ(RouteHistoryReply(*history, "DT15+ RnAMAA C3f22"), EHistoryReplyRoute::kNotHistory);
  EXPECT_EQ(RouteHistoryReply(*history, "DT85 "), EHistoryReplyRoute::kNotHistory);

  // Records: a price of nine hexadecimal digits, a field letter without its
  // value, no blank after the key, a key of the wrong length.
  EXPECT_FALSE(history->AddReplyLine(id, "RnAMAA C123456789a2"));
  EXPECT_FALSE(history->AddReplyLine(id, "RnAMAA C"));
  EXPECT_FALSE(history->AddReplyLine(id, "RnAMAA"));
  EXPECT_FALSE(history->AddReplyLine(id, "RnAMA C3f22"));
  EXPECT_FALSE(history->AddReplyLine(id, ""));
  // The one good record of the test. The single bar of the 14th at the end shows that no refused
  // line left a half-filled bar behind, although four of them name the 13th.
  EXPECT_TRUE(history->AddReplyLine(id, kRecord14));
  history->CompleteRequest(id);
  ASSERT_EQ(log->historyData.size(), 1u);
  ASSERT_EQ(log->historyData[0].bars.size(), 1u);
  EXPECT_EQ(log->historyData[0].bars[0].GetTime(), CTimeKey(2025, 1, 14, 0, 0, -1));
}

// The exception must stay inside CompleteRequest: the failed owner's request is removed and its
// watcher destroyed, and the other client's request can still be ended normally. If it escaped,
// the call itself would end the test.
TEST_F(HistoryManagerTest, AnOwnerThatThrowsDoesNotStopTheRoad) {
  auto log = std::make_shared<ViewLog>();
  auto owner = View(7, log);
  owner->onHistoryData = [](CPriceSeries*) { throw std::runtime_error("view failed"); };
  const int a = history->Request(Query("HSBC", std::move(owner)));
  auto log2 = std::make_shared<ViewLog>();
  const int b = history->Request(Query("HSBC", View(8, log2)));
  history->CompleteRequest(a);
  EXPECT_FALSE(history->IsPending(a));
  EXPECT_EQ(log->destroyed, 1);
  // Failing a request uses the same callback as completing it, with a null series, so a view has
  // to check the pointer before reading bars.
  history->FailRequest(b, 3);
  ASSERT_EQ(log2->historyData.size(), 1u);
  EXPECT_TRUE(log2->historyData[0].null);
  EXPECT_EQ(history->GetOutstandingCount(), 0);
}

// CompleteRequest must take the request out of the pending ones before it calls the owner.
// Otherwise CancelClient, called from inside, would find that same request and destroy the watcher
// whose callback is still running.
TEST_F(HistoryManagerTest, AnOwnerMayCancelAndRequestFromInsideItsCallback) {
  auto log = std::make_shared<ViewLog>();
  auto owner = View(7, log);
  int again = -1;
  owner->onHistoryData = [&](CPriceSeries*) {
    // The view closes its other requests and asks again.
    history->CancelClient(7);
    // Asks again under the same client id after the cancel. The order matters: cancelling
    // afterwards would drop the new request as well.
    again = history->Request(Query("HSBC", View(7, log)));
  };
  const int first = history->Request(Query("HSBC", std::move(owner)));
  history->Request(Query("HSBC", View(7, log)));
  history->CompleteRequest(first);
  EXPECT_GE(again, 100);
  EXPECT_TRUE(history->IsPending(again));
  EXPECT_EQ(history->GetOutstandingCount(), 1);
  EXPECT_EQ(log->destroyed, 2);  // the completed owner and the cancelled one
}

// Ids come round after 500 requests, so one that was never answered can still hold its number.
// Request then passes over the taken id: 100 is pending, so the next one is 101. With a shared id,
// one reply would reach two views.
TEST_F(HistoryManagerTest, ANewRequestNeverSharesTheIdOfAPendingOne) {
  auto log = std::make_shared<ViewLog>();
  const int stuck = history->Request(Query("HSBC", View(7, log)));
  ASSERT_EQ(stuck, 100);
  SetHistoryRequestIdCounterForTesting(0);  // the counter came round again
  auto log2 = std::make_shared<ViewLog>();
  const int next = history->Request(Query("HSBC", View(8, log2)));
  EXPECT_EQ(next, 101);
  RouteHistoryReply(*history, "DT!%+ RnAMAA C3f22");
  RouteHistoryReply(*history, "DT!% ");
  ASSERT_EQ(log->historyData.size(), 1u);  // the reply of 100 reached the first requester only
  EXPECT_TRUE(log2->historyData.empty());
}

// The third argument of View is a tag that tells apart the requests of one client. A Probe with
// client 7 and tag 2 matches request b alone, while CancelClient goes by the client id and ignores
// the tags.
TEST_F(HistoryManagerTest, CancelClientDropsEveryRequestAndWaiterOfTheClient) {
  auto view = std::make_shared<ViewLog>();
  auto other = std::make_shared<ViewLog>();
  const int a = history->Request(Query("HSBC", View(7, view, 1)));
  const int b = history->Request(Query("CKH", View(7, view, 2)));
  const int c = history->Request(Query("HSBC", View(9, other)));
  // A second key being requested, waited on by the client.
  EXPECT_EQ(history->AddWaiter("MTR", kDaily, View(7, view, 3)), 1);

  // CancelRequests drops one request only; CancelClient drops the rest.
  EXPECT_EQ(history->CancelRequests(Probe(7, 2)), 1);
  EXPECT_FALSE(history->IsPending(b));
  // The result 1 stands for request a, as b was dropped just before and c belongs to client 9.
  EXPECT_EQ(history->CancelClient(7), 1);
  EXPECT_FALSE(history->IsPending(a));
  EXPECT_TRUE(history->IsPending(c));
  EXPECT_EQ(history->GetOutstandingCount(), 1);
  EXPECT_EQ(history->GetWaitingCount(), 0);

  // Late replies for the cancelled ids reach nobody.
  history->AddReplyLine(a, kRecord13);
  history->CompleteRequest(a);
  history->FailRequest(b, 2);
  EXPECT_TRUE(view->historyData.empty());
  history->CompleteRequest(c);
  EXPECT_EQ(other->historyData.size(), 1u);
}

// The first caller for a key gets 1, which means that it should send the request itself. The key
// then exists with a null master, and that is how the manager remembers a request under way. Check
// HasMasterKey and FindMaster separately, because a null from FindMaster does not prove that the
// key is unknown.
TEST_F(HistoryManagerTest, WaitersOfAKeyBeingRequestedAreToldToRequestThemselves) {
  auto first = std::make_shared<ViewLog>();
  auto second = std::make_shared<ViewLog>();
  EXPECT_EQ(history->AddWaiter("HSBC", kDaily, View(7, first)), 1);
  EXPECT_TRUE(history->HasMasterKey("HSBCD"));
  EXPECT_EQ(history->FindMaster("HSBCD"), nullptr);
  EXPECT_EQ(first->destroyed, 1);

  // While the master is still null, a second caller gets 0 and is called at once with a null
  // series. It is not kept waiting, so its watcher is already destroyed when AddWaiter returns.
  EXPECT_EQ(history->AddWaiter("HSBC", kDaily, View(8, second)), 0);
  ASSERT_EQ(second->cacheData.size(), 1u);
  EXPECT_TRUE(second->cacheData[0].null);
  EXPECT_EQ(history->GetWaitingCount(), 0);
  EXPECT_EQ(second->destroyed, 1);
}

// Registration copies the bars into a master owned by the manager, which is why the master differs
// from the series passed in. The loaded range is taken from the first and the last bar, here the
// 13th and the 14th.
TEST_F(HistoryManagerTest, RegisteringAFilledSeriesMakesTheMasterAndServesTheNextView) {
  auto log = std::make_shared<ViewLog>();
  history->AddWaiter("HSBC", kDaily, View(7, log));
  auto series = MakeSeries("HSBC", kDaily, {{K(2025, 1, 13), 10}, {K(2025, 1, 14), 11}});
  history->RequestSeries(series.get(), 0);

  CPriceSeries* master = history->FindMaster("HSBCD");
  ASSERT_NE(master, nullptr);
  EXPECT_NE(master, series.get());
  EXPECT_EQ(master->GetBarCount(), 2);
  const auto* ranges = history->GetRanges("HSBCD");
  ASSERT_NE(ranges, nullptr);
  ASSERT_EQ(ranges->size(), 1u);
  EXPECT_EQ((*ranges)[0].GetFirst(), K(2025, 1, 13));
  EXPECT_EQ((*ranges)[0].GetLast(), K(2025, 1, 14));

  auto next = std::make_shared<ViewLog>();
  // AddWaiter also returns 1 when it has handed out the master, and again below for a partial
  // master that it holds back. The return value therefore does not tell whether data was
  // delivered; the watcher's callback does.
  EXPECT_EQ(history->AddWaiter("HSBC", kDaily, View(8, next)), 1);
  ASSERT_EQ(next->cacheData.size(), 1u);
  EXPECT_EQ(next->cacheData[0].series, master);
  ASSERT_EQ(next->cacheData[0].bars.size(), 2u);

  // A partial master is not handed out.
  master->SetPartial(1);
  auto third = std::make_shared<ViewLog>();
  EXPECT_EQ(history->AddWaiter("HSBC", kDaily, View(9, third)), 1);
  EXPECT_TRUE(third->cacheData.empty());
  history->RemoveSeries(series.get());
  EXPECT_EQ(history->GetRegisteredCount("HSBCD"), 0);
}

// An empty answer still creates the master, so the key no longer counts as being requested, but it
// adds no range. A range made from no bars would claim days that were never loaded, and
// BuildFromLoadedRange would then serve them.
TEST_F(HistoryManagerTest, AnEmptySeriesClaimsNoLoadedRange) {
  history->AddWaiter("HSBC", kDaily, View(7, std::make_shared<ViewLog>()));
  auto empty = MakeSeries("HSBC", kDaily, {});
  history->RequestSeries(empty.get(), 1);
  ASSERT_NE(history->FindMaster("HSBCD"), nullptr);
  const auto* ranges = history->GetRanges("HSBCD");
  ASSERT_NE(ranges, nullptr);
  EXPECT_TRUE(ranges->empty());
  std::unique_ptr<CPriceSeries> out;
  EXPECT_EQ(
      history->BuildFromLoadedRange("HSBCD", K(2025, 1, 10), K(2025, 1, 20), 100, 0, history->FindMaster("HSBCD"), out),
      0);
  EXPECT_EQ(out, nullptr);
  history->RemoveSeries(empty.get());
}

TEST_F(HistoryManagerTest, BuiltPeriodsReplaceTheMasterAndDailyMerges) {
  // Daily: a second, newer range merges into the master.
  history->AddWaiter("HSBC", kDaily, View(7, std::make_shared<ViewLog>()));
  auto a = MakeSeries("HSBC", kDaily, {{K(2025, 1, 10), 10}, {K(2025, 1, 13), 11}});
  history->RequestSeries(a.get(), 0);
  auto b = MakeSeries("HSBC", kDaily, {{K(2025, 1, 13), 12}, {K(2025, 1, 14), 13}});
  // Both series have a bar for the 13th and the newer one wins. The master becomes 10th = 10, 13th
  // = 12, 14th = 13, so the bar at index 1 closes at 12 and not at 11.
  history->RequestSeries(b.get(), 0);
  CPriceSeries* m = history->FindMaster("HSBCD");
  ASSERT_EQ(m->GetBarCount(), 3);
  EXPECT_DOUBLE_EQ(m->PeekBar(1)->GetClose(), 12);
  const auto* ranges = history->GetRanges("HSBCD");
  ASSERT_EQ(ranges->size(), 1u);  // overlapping ranges became one
  EXPECT_EQ((*ranges)[0].GetFirst(), K(2025, 1, 10));
  EXPECT_EQ((*ranges)[0].GetLast(), K(2025, 1, 14));
  // The other registered series, within the master, was refilled from it:
  // its bar count of the master's newest bars.
  ASSERT_EQ(a->GetBarCount(), 2);
  EXPECT_DOUBLE_EQ(a->PeekBar(0)->GetClose(), 12);
  EXPECT_DOUBLE_EQ(a->PeekBar(1)->GetClose(), 13);

  // 4 hours is built from finer bars: the master's bars are replaced.
  const CBarPeriod fourHours(kPeriod4Hours);
  history->AddWaiter("HSBC", fourHours, View(7, std::make_shared<ViewLog>()));
  auto c = MakeSeries("HSBC", fourHours, {{K(2025, 1, 13, 12), 10}, {K(2025, 1, 13, 16), 11}});
  history->RequestSeries(c.get(), 0);
  auto d = MakeSeries("HSBC", fourHours, {{K(2025, 1, 14, 12), 20}});
  // No trace of c remains in the master: its two bars of the 13th give way to the single bar of d.
  // Merging would have left three bars.
  history->RequestSeries(d.get(), 0);
  CPriceSeries* m4 = history->FindMaster("HSBCH4");
  ASSERT_NE(m4, nullptr);
  ASSERT_EQ(m4->GetBarCount(), 1);
  EXPECT_DOUBLE_EQ(m4->PeekBar(0)->GetClose(), 20);
  // The manager keeps plain pointers to registered series and writes to them, as the refill of a
  // shows. They must be deregistered before the unique_ptrs delete them.
  for (CPriceSeries* s : {a.get(), b.get(), c.get(), d.get()}) history->RemoveSeries(s);
}

// A result of 1 means that out holds a newly built series, and 0 means that out was not touched.
// The loaded days are the 6th to the 10th.
TEST_F(HistoryManagerTest, BuildFromLoadedRange) {
  history->AddWaiter("HSBC", kDaily, View(7, std::make_shared<ViewLog>()));
  auto s = MakeSeries(
      "HSBC", kDaily,
      {{K(2025, 1, 6), 6}, {K(2025, 1, 7), 7}, {K(2025, 1, 8), 8}, {K(2025, 1, 9), 9}, {K(2025, 1, 10), 10}});
  history->RequestSeries(s.get(), 0);
  const CPriceSeries* m = history->FindMaster("HSBCD");

  std::unique_ptr<CPriceSeries> out;
  // At most 3 bars up to the 9th.
  ASSERT_EQ(history->BuildFromLoadedRange("HSBCD", K(2025, 1, 7), K(2025, 1, 9), 3, 0, m, out), 1);
  ASSERT_EQ(out->GetBarCount(), 3);
  EXPECT_EQ(out->PeekBar(0)->GetTime(), K(2025, 1, 7));
  EXPECT_EQ(out->PeekBar(2)->GetTime(), K(2025, 1, 9));

  // -12: from the start key to the range's end.
  ASSERT_EQ(history->BuildFromLoadedRange("HSBCD", K(2025, 1, 8), K(2025, 2, 1), -12, 0, m, out), 1);
  ASSERT_EQ(out->GetBarCount(), 3);
  EXPECT_EQ(out->PeekBar(0)->GetTime(), K(2025, 1, 8));
  EXPECT_EQ(out->GetStartKey(), K(2025, 1, 8));

  // A start key outside the loaded range: nothing, the old series stays.
  CPriceSeries* kept = out.get();
  EXPECT_EQ(history->BuildFromLoadedRange("HSBCD", K(2025, 1, 1), K(2025, 2, 1), 10, 0, m, out), 0);
  EXPECT_EQ(out.get(), kept);
  // An open-ended request finds no open-ended range.
  EXPECT_EQ(history->BuildFromLoadedRange("HSBCD", K(2025, 1, 8), K(2025, 2, 1), 10, 1, m, out), 0);
  history->RemoveSeries(s.get());
}

// A range excludes its first key and includes its last. An open end lifts the upper limit, so a
// date a year later is contained as well.
TEST(HistoryRangeTest, ContainsAndMerge) {
  const CHistoryRange closed(K(2025, 1, 6), K(2025, 1, 10), 5, 0, nullptr);
  EXPECT_FALSE(closed.Contains(K(2025, 1, 6)));  // the first key must be before the key
  EXPECT_TRUE(closed.Contains(K(2025, 1, 7)));
  EXPECT_TRUE(closed.Contains(K(2025, 1, 10)));
  EXPECT_FALSE(closed.Contains(K(2025, 1, 11)));
  const CHistoryRange open(K(2025, 1, 6), K(2025, 1, 10), 5, 1, nullptr);
  EXPECT_TRUE(open.Contains(K(2026, 1, 1)));

  // Merging needs an overlap: a range that starts on the 11th does not join one that ends on the
  // 10th. A refused merge leaves r unchanged, so the last one spans the 6th to the 20th and takes
  // over the open end.
  CHistoryRange r = closed;
  EXPECT_FALSE(r.Merge(CHistoryRange(K(2025, 1, 11), K(2025, 1, 20), 5, 0, nullptr)));
  EXPECT_FALSE(r.Merge(CHistoryRange(K(2024, 1, 1), K(2024, 12, 31), 5, 0, nullptr)));
  EXPECT_TRUE(r.Merge(CHistoryRange(K(2025, 1, 9), K(2025, 1, 20), 5, 1, nullptr)));
  EXPECT_EQ(r.GetFirst(), K(2025, 1, 6));
  EXPECT_EQ(r.GetLast(), K(2025, 1, 20));
  EXPECT_TRUE(r.IsOpenEnd());
}

// A master with bars gets a builder that watches its symbol's items. MakeLive has to come before
// the registration, because that is the moment when the builder is created.
TEST_F(HistoryManagerTest, RegisteringAMasterStartsLiveBuilding) {
  AddSymbol("HSBC", "36E");
  MakeLive();
  history->AddWaiter("HSBC", kDaily, View(7, std::make_shared<ViewLog>()));
  auto s = MakeSeries("HSBC", kDaily, {{K(2025, 1, 14), 10}, {K(2025, 1, 15), 11}});
  history->RequestSeries(s.get(), 0);
  CPriceSeries* m = history->FindMaster("HSBCD");
  ASSERT_TRUE(live->HasBuilderFor(m));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 147), 1);
  EXPECT_EQ(ItemWatchers("HSBC", 148), 1);

  // A master made from an empty series gets its builder with its first bars.
  history->AddWaiter("CKH", kDaily, View(7, std::make_shared<ViewLog>()));
  auto empty = MakeSeries("CKH", kDaily, {});
  history->RequestSeries(empty.get(), 0);
  EXPECT_FALSE(live->HasBuilderFor(history->FindMaster("CKHD")));
  auto filled = MakeSeries("CKH", kDaily, {{K(2025, 1, 15), 20}});
  // The second registration finds the master of CKH already there but without bars. Filling it is
  // what creates the builder, so this must not depend on the master being new.
  history->RequestSeries(filled.get(), 0);
  EXPECT_TRUE(live->HasBuilderFor(history->FindMaster("CKHD")));

  // The builders do not outlive the masters they feed.
  for (CPriceSeries* v : {s.get(), empty.get(), filled.get()}) history->RemoveSeries(v);
  // Destroying the manager destroys the masters, and with them the builders and their item
  // watchers have to go. A builder left behind would write the next quote into a deleted series.
  history.reset();
  SetHistoryManager(nullptr);
  EXPECT_EQ(live->GetBuilderCount(), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
}

// The limit is enforced by RequestSeries, not by AddWaiter: the store holds 51 keys for a moment
// and is back at 50 after the registration.
TEST_F(HistoryManagerTest, BeyondFiftyMastersAnUnwatchedKeyIsDropped) {
  MakeLive();
  std::vector<std::unique_ptr<CPriceSeries>> views;
  for (int i = 0; i < 50; ++i) {
    const std::string symbol = "S" + std::to_string(i);
    AddSymbol(symbol, "36E");
    history->AddWaiter(symbol, kDaily, View(7, std::make_shared<ViewLog>()));
    views.push_back(MakeSeries(symbol, kDaily, {{K(2025, 1, 15), 10.0 + i}}));
    history->RequestSeries(views.back().get(), 0);
  }
  EXPECT_EQ(history->GetStoreSize(), 50);
  EXPECT_EQ(live->GetBuilderCount(), 50);
  // S0 is still shown by a view; S1 onwards only by their masters' watchers.
  auto viewLog = std::make_shared<ViewLog>();
  // An outside watcher on the master is what marks S0 as in use. The series in views do not count
  // for this, since S1 is dropped while its own series is still registered.
  live->AddSeries(history->FindMaster("S0D"), View(42, viewLog), PadSymbolCode("S0"));

  // The 51st key: its registration drops one unwatched key first.
  history->AddWaiter("NEXT", kDaily, View(7, std::make_shared<ViewLog>()));
  EXPECT_EQ(history->GetStoreSize(), 51);
  auto next = MakeSeries("NEXT", kDaily, {{K(2025, 1, 15), 1}});
  history->RequestSeries(next.get(), 0);
  EXPECT_TRUE(history->HasMasterKey("S0D"));
  EXPECT_FALSE(history->HasMasterKey("S1D"));  // the first idle key went
  EXPECT_EQ(history->GetRanges("S1D"), nullptr);
  EXPECT_EQ(ItemWatchers("S1", 133), 0);
  EXPECT_EQ(ItemWatchers("S2", 133), 1);
  EXPECT_EQ(history->GetStoreSize(), 50);
  EXPECT_NE(history->FindMaster("NEXTD"), nullptr);
  // This also runs for the series of S1, whose key is already gone, so RemoveSeries has to accept
  // a series that it no longer knows.
  for (auto& v : views) history->RemoveSeries(v.get());
  history->RemoveSeries(next.get());
}
}  // namespace CV_TEST_NS
