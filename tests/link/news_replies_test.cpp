/*
 * Feeds hand-built reply records through the client's dispatch and checks what reaches the news
 * cache, the news watch and the owners of history and tick requests. The fixture puts recorders in
 * place of the cache and the watch, turns m_bUseCache off and then creates the data managers; a
 * test makes its requests, feeds records and reads the logs. Pending news batches are kept per
 * record class and request id, and leave when full, at the end of their reply or when too many are
 * open.
 */
#include "link/client/news_replies.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "client_fixture.h"
#include "history/managers/history_manager.h"
#include "history/news/news_cache.h"
#include "history/series/bar_period.h"
#include "history/ticks/tick_request_manager.h"
#include "link/client/news_batches.h"

namespace clienttest {
namespace CV_TEST_NS {

std::string Id4(int id) {
  char b[12];
  std::snprintf(b, sizeof b, "%4d", id);
  return b;
}

// Class 111 / 115 record: id(4) last lang time(10) group(3) source(6) flag
// related '*' headline.
std::string NewsRecord(uint8_t cls, int id, char last, int group, const std::string& headline,
                       const std::string& related = "00005 ", uint32_t time = 1678843800) {
  char head[32];
  std::snprintf(head, sizeof head, "%c%c%10u%3d", last, 'C', time, group);
  return std::string(1, static_cast<char>(cls)) + Id4(id) + head + "HKEX  " + "N" + related + "*" + headline;
}

// Everything handed to the news cache.
struct NewsLog {
  std::vector<std::string> batches;  // "<kind> <last> <count> <first headline>"
  std::vector<std::string> texts;
  std::vector<int> ids;  // the request id of every batch, in order
};

class RecordingNewsCache : public CHistNewsCache {
 public:
  explicit RecordingNewsCache(NewsLog* log) : m_log(log) {}
  void OnPageReply(std::unique_ptr<CNewsList> batch, char last, uint16_t id) override {
    // The batch is read here because the base call below takes it over and leaves the pointer
    // null.
    Note("headline", *batch, last);
    m_log->ids.push_back(id);
    // Nobody asked for it here: the cache drops it.
    CHistNewsCache::OnPageReply(std::move(batch), last, id);
  }
  void OnSearchReply(std::unique_ptr<CNewsList> batch, char last, uint16_t id) override {
    Note("search", *batch, last);
    m_log->ids.push_back(id);
  }
  void OnStoryReply(const std::string& key, const std::string& body, uint16_t id) override {
    m_log->texts.push_back(key + "|" + body + "|" + std::to_string(id));
  }

 private:
  void Note(const char* kind, const CNewsList& b, char last) {
    // A last of 0 shows as "-", and the headlines all follow in brackets, so two records give
    // "headline Y 2 [a] [b]".
    std::string s = std::string(kind) + " " + (last ? std::string(1, last) : "-") + " " + std::to_string(b.GetCount());
    for (int32_t i = 0; i < b.GetCount(); ++i) s += " [" + b.GetAt(i)->m_strHeadline + "]";
    m_log->batches.push_back(s);
  }
  NewsLog* m_log;
};

class RecordingNewsWatch : public CNewsWatchManager {
 public:
  explicit RecordingNewsWatch(std::vector<CNewsRecord>* out)
      : CNewsWatchManager(nullptr, nullptr, nullptr), m_out(out) {}
  void NotifyNewRecord(std::unique_ptr<CNewsRecord> record) override { m_out->push_back(*record); }

 private:
  std::vector<CNewsRecord>* m_out;
};

class RepliesTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    Place(runTime->NewsCache(), std::make_unique<RecordingNewsCache>(&news));
    Place(Services().Managers().newsWatch, std::make_unique<RecordingNewsWatch>(&live));
    // With 0, history replies do not pass through the cache;
    // WithTheCacheOnRepliesGoThroughTheCache sets 1 to check the other route.
    AppSettings().m_bUseCache = 0;
    CreateDataManagers();
    Services().SetReady(true);
  }
  void TearDown() override {
    AppSettings().m_bUseCache = 1;
    ClientTest::TearDown();
  }
  NewsLog news;
  std::vector<CNewsRecord> live;
};

// ---- history and tick replies ----

struct HistoryLog {
  std::vector<int> bars;  // bar count per delivery, -1 for a failure
};

class HistoryOwner : public CNullWatcher {
 public:
  HistoryOwner(int32_t id, HistoryLog* log) : CNullWatcher(id), m_log(log) {}
  int OnHistoryData(CPriceSeries* series) override {
    m_log->bars.push_back(series ? series->GetBarCount() : -1);
    return 0;
  }

 private:
  HistoryLog* m_log;
};

// Asks for 300 daily bars and returns the request id. The owner keeps the bare log pointer, so the
// log has to outlive the request or be kept until it is cancelled.
int RequestDaily(HistoryLog* log, int32_t client) {
  CHistoryQuery q;
  q.symbol = "HSBC";
  q.period = CBarPeriod(kPeriodDaily);
  q.end = CTimeKey(2025, 1, 15, 10, 36, -1);
  q.count = 300;
  q.owner = std::make_unique<HistoryOwner>(client, log);
  return GetHistoryManager()->Request(std::move(q));
}

const std::string kBar13 = "RnAMAA O3e82 C3f22 H3fc2 L3e42 Vc8T Ta2M";
const std::string kBar14 = "RnANAA O3f22 C4062 H4102 L3f22 V64T T51M";

TEST_F(RepliesTest, HistoryRecordsAndEndReachTheRequest) {
  HistoryLog log;
  SetHistoryRequestIdCounterForTesting(0);
  ASSERT_EQ(RequestDaily(&log, 7), 100);
  // The request leaves through this session, number 100 as '!' '%'.
  const std::vector<std::string> sent = SentRecords();
  ASSERT_FALSE(sent.empty());
  // Nine characters are compared: the class byte 9, the id in four columns, DR and the
  // two-character request number. Counting in base 95 from the blank, '!' '%' is (33 - 32) x 95 +
  // (37 - 32) = 100.
  EXPECT_EQ(sent.back().substr(0, 9), "\x09 100DR!%");
  // The '+' after the number says that more will follow, so the two bars are held. The record with
  // a blank in that place ends the reply, and the owner hears once, with both.
  FeedAndDispatch({"\x6d   0DT!%+ " + kBar13 + " " + kBar14});
  EXPECT_TRUE(log.bars.empty());
  FeedAndDispatch({"\x6d   0DT!% "});
  EXPECT_EQ(log.bars, std::vector<int>{2});
}

TEST_F(RepliesTest, HistoryStatusesAndRequestNumbers) {
  struct Case {
    int counter;  // the id is 100 + counter
    std::string reply;
    std::vector<int> told;
  } cases[] = {
      {0, "DS!%+ 12", {}},         // data will follow
      {0, "DS!%+ 0", {-1}},        // nothing will: failed
      {0, "DS!%- 12", {-1}},       // refused
      {0, "?\?!% ", {-1}},         // unknown to the server
      {285, "?\?$% ", {-1}},       // '$' '%': (36 - 32) x 95 + (37 - 32) = 385
      {285, "?\?$& ", {}},         // 386: nobody's
      {0, "XX!% ", {}},            // unknown kind
      {0, "DT15+ " + kBar13, {}},  // 15: neither ticks nor history
  };
  int client = 10;
  for (const Case& c : cases) {
    HistoryLog log;
    SetHistoryRequestIdCounterForTesting(c.counter);
    const int id = RequestDaily(&log, client++);
    ASSERT_EQ(id, 100 + c.counter);
    FeedAndDispatch({"\x6d   0" + c.reply});
    EXPECT_EQ(log.bars, c.told) << c.reply;
    // client has already moved on, so client - 1 is this round's. A case that tells the owner
    // nothing leaves its request open, and its owner points to a log that dies with the round.
    GetHistoryManager()->CancelClient(client - 1);
  }
}

TEST_F(RepliesTest, WithTheCacheOnRepliesGoThroughTheCache) {
  AppSettings().m_bUseCache = 1;
  HistoryLog log;
  SetHistoryRequestIdCounterForTesting(0);
  ASSERT_EQ(RequestDaily(&log, 7), 100);
  // The cache does not own 100 and passes it on to the history manager.
  FeedAndDispatch({"\x6d   0DT!%+ " + kBar13, "\x6d   0DT!% "});
  EXPECT_EQ(log.bars, std::vector<int>{1});
}

struct TickLog {
  std::vector<std::string> deliveries;  // "<client> <count> <final>" or "<client> null"
};

class TickOwner : public CNullWatcher {
 public:
  TickOwner(int32_t id, TickLog* log) : CNullWatcher(id), m_log(log) {}
  int OnSymbolNotice(CTickList* list) override {
    m_log->deliveries.push_back(std::to_string(GetClientId()) +
                                (list ? " " + std::to_string(list->GetCount()) + " " +
                                            std::to_string(list->IsFinalBatch()) + " " + list->GetSymbol()
                                      : " null"));
    return 0;
  }

 private:
  TickLog* m_log;
};

// n tick records 09:30:00 onward ("nCNL" = 2025-03-14 09, 'e' + minute).
std::string Ticks(int n, const char* priceHex) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    char rec[48];
    // The letter counts minutes and the two digits seconds: i = 61 gives 'f' and 01. The trailing
    // blank keeps joined records apart.
    std::snprintf(rec, sizeof rec, "RnCNL%c%02d C%s V10 ", 'e' + i / 60, i % 60, priceHex);
    out += rec;
  }
  return out;
}

TEST_F(RepliesTest, InterleavedTickRepliesStayApart) {
  TickLog log;
  CTickRequestManager* ticks = GetTickRequestManager();
  ASSERT_NE(ticks, nullptr);
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  ASSERT_EQ(ticks->RequestTicks("00005", newest, std::make_unique<TickOwner>(1, &log)), 80);
  ASSERT_EQ(ticks->RequestTicks("00700", newest, std::make_unique<TickOwner>(2, &log)), 81);
  const std::vector<std::string> sent = SentRecords();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[sent.size() - 2], "\x09  80DR80 00005 ; #500 nCNQA00");

  // 30 ticks for 80 and 40 for 81 are both too few to hand over. Another 30 bring 80 to 60, which
  // go out with the final flag 0 because the reply is still open.
  FeedAndDispatch({"\x6d   0DT80+ " + Ticks(30, "41a2"), "\x6d   0DT81+ " + Ticks(40, "9470")});
  EXPECT_TRUE(log.deliveries.empty());
  FeedAndDispatch({"\x6d   0DT80+ " + Ticks(30, "41a2")});  // 60 for 80: handed over
  EXPECT_EQ(log.deliveries, std::vector<std::string>{"1 60 0 00005"});
  // The end records arrive with 81 first. Its 40 held ticks leave as the final batch; 80 has
  // nothing left after its 60, yet its owner still gets an empty list with the final flag 1.
  FeedAndDispatch({"\x6d   0DT81 ", "\x6d   0DT80 "});
  EXPECT_EQ(log.deliveries, (std::vector<std::string>{"1 60 0 00005", "2 40 1 00700", "1 0 1 00005"}));
}

TEST_F(RepliesTest, TickFailuresTellTheRequester) {
  TickLog log;
  CTickRequestManager* ticks = GetTickRequestManager();
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  ASSERT_EQ(ticks->RequestTicks("00005", newest, std::make_unique<TickOwner>(1, &log)), 80);
  ASSERT_EQ(ticks->RequestTicks("00700", newest, std::make_unique<TickOwner>(2, &log)), 81);
  FeedAndDispatch({"\x6d   0DS80+ 12", "\x6d   0DS80- 0", "\x6d   0?\?81 "});
  EXPECT_EQ(log.deliveries, (std::vector<std::string>{"1 null", "2 null"}));
  EXPECT_EQ(ticks->GetRequestCount(), 0);
}

// ---- news ----

TEST_F(RepliesTest, HeadlinesGoInBatchesOfTwenty) {
  std::vector<std::string> records;
  for (int i = 0; i < 21; ++i) records.push_back(NewsRecord(111, 5, 'N', 3, "10:0" + std::to_string(i % 10) + " h"));
  FeedAndDispatch(records);
  // The twentieth record fills a batch, which leaves marked 'N'; the twenty-first waits until a
  // 'Y' ends the reply.
  ASSERT_EQ(news.batches.size(), 1u);
  EXPECT_EQ(news.batches[0].substr(0, 14), "headline N 20 ");
  EXPECT_EQ(GetPendingNewsBatches()->GetPendingCount(111, 5), 1);
  FeedAndDispatch({NewsRecord(111, 5, 'Y', 3, "11:00 last")});
  ASSERT_EQ(news.batches.size(), 2u);
  EXPECT_EQ(news.batches[1], "headline Y 2 [10:00  h] [11:00  last]");
}

TEST_F(RepliesTest, InterleavedHeadlineRepliesNeverMix) {
  // Three replies are open at once: ids 5 and 6 of class 111 and id 5 of class 115. Class and id
  // together pick the batch, so the end of 111/5 leaves the search batch waiting with its one
  // record.
  FeedAndDispatch({NewsRecord(111, 5, 'N', 3, "09:00 a1"), NewsRecord(111, 6, 'N', 3, "09:00 b1"),
                   NewsRecord(115, 5, 'N', 3, "09:00 s1"), NewsRecord(111, 5, 'Y', 3, "09:00 a2"),
                   NewsRecord(111, 6, 'Y', 3, "09:00 b2")});
  EXPECT_EQ(news.batches,
            (std::vector<std::string>{"headline Y 2 [09:00  a1] [09:00  a2]", "headline Y 2 [09:00  b1] [09:00  b2]"}));
  // Each batch goes with the id of its own reply.
  EXPECT_EQ(news.ids, (std::vector<int>{5, 6}));
  EXPECT_EQ(GetPendingNewsBatches()->GetPendingCount(115, 5), 1);
}

TEST_F(RepliesTest, SearchRepliesDropDatedRecordsButStillEnd) {
  // Group 15 headlines carry their own date and are dropped from a search, but the 'Y' of the
  // third record still counts: the batch goes out with one record and nothing stays open.
  FeedAndDispatch({NewsRecord(115, 9, 'N', 3, "09:30 found", "00005", 1678843800),
                   NewsRecord(115, 9, 'N', 15, "23-03-15 09:30 dated"),
                   NewsRecord(115, 9, 'Y', 15, "23-03-15 09:31 x")});
  // 1678843800 is 2023-03-15 09:30 in Hong Kong; -480 keeps exchange time.
  EXPECT_EQ(news.batches, std::vector<std::string>{"search Y 1 [23/03/15 09:30 found]"});
  EXPECT_EQ(GetPendingNewsBatches()->GetOpenCount(), 0u);
}

TEST_F(RepliesTest, AServerThatNeverEndsItsRepliesCannotGrowTheBatches) {
  std::vector<std::string> records;
  // One unfinished record for each of 70 ids. Six batches have to leave before the open ones are
  // within the limit, which is therefore 70 - 6 = 64.
  for (int id = 1; id <= 70; ++id) records.push_back(NewsRecord(111, id, 'N', 3, "09:00 x"));
  FeedAndDispatch(records);
  EXPECT_EQ(GetPendingNewsBatches()->GetOpenCount(), CPendingNewsBatches::kMaxOpenBatches);
  // The oldest were handed over early, not as the end of their reply.
  ASSERT_EQ(news.batches.size(), 6u);
  EXPECT_EQ(news.batches[0], "headline N 1 [09:00  x]");
}

TEST_F(RepliesTest, LiveNewsRecordReachesTheWatchManager) {
  // Class 102: one unread char, language, time(10), group(3), source(6),
  // flag, related '*' headline.
  FeedAndDispatch(
      {"\x66"
       "xE1678843800  3SRC123F  00005 00700  *  09:30 Bank results"});
  ASSERT_EQ(live.size(), 1u);
  const CNewsRecord& r = live[0];
  EXPECT_EQ(r.m_cLanguage, 'E');
  EXPECT_EQ(r.m_nTime, 1678843800);
  EXPECT_EQ(r.m_nGroup, 3);
  EXPECT_EQ(r.GetSourceText(), "SRC123");
  EXPECT_EQ(r.m_cFlag, 'F');
  EXPECT_EQ(r.GetRelatedCodes(), "00005 00700");
  EXPECT_EQ(r.m_strHeadline, "09:30  Bank results");
}

TEST_F(RepliesTest, NewsTextKeyJoinsItsNumbersAndSource) {
  // Class 107: id(4) key char, record number(10), key number(3), source(6), body.
  FeedAndDispatch({"\x6b  12A0000000042  7HKEX  body \xA4\xA4 text"});
  // The key is 7, 42, A and the source run together: the numbers lose their padding, the source
  // keeps its two blanks. The bytes A4 A4 come through unchanged.
  EXPECT_EQ(news.texts, std::vector<std::string>{"742AHKEX  |body \xA4\xA4 text|12"});
}

TEST(HeadlineConversion, TimesMoveToTheUsersClock) {
  struct Case {
    uint8_t cls;
    int group;
    // In minutes; the clock moves by -(gmt + 480). With 0, 09:30 is 570 - 480 = 90, or 01:30, and
    // 07:15 is 435 - 480 = -45, which wraps to 23:15. With 60 the move is nine hours back, so
    // 07:30 on 1 March lands on 28 February.
    int gmt;
    // In class 115 a headline with only a time gets its date from the 1678843800 passed below,
    // while the clock comes from the text.
    std::string in, out;
  } cases[] = {
      {111, 3, -480, "09:30 Market opens", "09:30  Market opens"},
      {111, 3, 0, "09:30 Market opens", "01:30  Market opens"},
      {102, 3, 0, "  07:15 x", "23:15  x"},  // leading blanks go; the day wraps
      {111, 15, 0, "23-03-15 09:30 Results", "23/03/15 01:30 Results"},
      {102, 15, 60, "23-03-01 07:30 Early", "23/02/28 22:30 Early"},
      {111, 15, 0, "23-03-15 09:30", "23-03-15 09:30"},  // 14 bytes: kept
      {111, 3, 0, "09:30", "09:30"},
      {111, 3, 0, "9:30 late", "9:30 late"},  // not two digits: kept
      {111, 15, 0, "2x-03-15 09:30 bad", "2x-03-15 09:30 bad"},
      {115, 3, -480, "16:05 closing", "23/03/15 16:05 closing"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ConvertHeadline(c.in, c.cls, static_cast<uint16_t>(c.group), 1678843800, c.gmt), c.out) << c.in;
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
