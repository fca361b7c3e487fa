// Transactions: the tick record and its texts, the tick list with its merge
// rules and reply records, and the tick request manager.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "history/managers/history_request_sender.h"
#include "history/ticks/tick_list.h"
#include "history/ticks/tick_record.h"
#include "history/ticks/tick_request_manager.h"
#include "history_test_util.h"
#include "platform/archive.h"
#include "store/watchers/watcher.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

using histtest::Hex;
using histtest::RecordingSender;

// The wire key of a transaction written out by hand: one
// character 'A' + value per part (year from 1980, month and day from 1, the
// hour moved up by 2 and the minute by 6), then two digits of seconds.
std::string WireKey(int y, int mo, int d, int h, int mi, int s) {
  std::string k;
  k.push_back(static_cast<char>('A' + (y - 1980)));
  k.push_back(static_cast<char>('A' + (mo - 1)));
  k.push_back(static_cast<char>('A' + (d - 1)));
  k.push_back(static_cast<char>('A' + h + 2));
  k.push_back(static_cast<char>(static_cast<unsigned char>('A' + mi + 6)));
  char sec[12];
  std::snprintf(sec, sizeof sec, "%02d", s);
  return k + sec;
}

// ---- tick records ----

TEST(TickRecord, VolumeTextsFollowTheThousandsRule) {
  struct Case {
    double volume;
    const char* text;
  } cases[] = {
      {9999, "      9999"},   {10000, "       10K"}, {12345, "     12.3K"},
      {250000, "      250K"}, {0, "         1"},     {-5, "         1"},
  };
  for (const Case& c : cases) {
    CTickRecord t(1.0, c.volume, testsupport::LocalTime(2025, 3, 14, 9, 30, 0), ' ', ' ');
    EXPECT_EQ(t.GetVolumeText(), c.text) << c.volume;
    EXPECT_EQ(t.GetVolumeText().size(), 10u);
  }
  CTickRecord t(1.0, 0, 0, ' ', ' ');
  EXPECT_EQ(t.GetVolume(), 1);
}

TEST(TickRecord, ValuesGiveTheDisplayTexts) {
  CTickRecord t(10.5, 400, testsupport::LocalTime(2025, 3, 4, 9, 5, 7), '*', 'A');
  EXPECT_EQ(t.GetDateTimeText(), "04/03 09:05:07*");
  EXPECT_EQ(t.GetTimeText(), "09:05*");
  EXPECT_EQ(t.GetPriceText(), "10.50");
  EXPECT_EQ(t.GetType(), 'A');
  EXPECT_EQ(t.GetSuffix(), '*');
}

TEST(TickRecord, SignificantDigits) {
  struct Case {
    double value;
    int digits;
    const char* text;
  } cases[] = {
      {1234.5678, 6, "1234.57"},
      {0.012345, 3, "0.0123"},
      {5.0, 6, "5.00"},
      {0.5, 1, "0.5"},
      {0.0, 7, "0.00"},
      {10.5, 7, "10.50"},
      {-2.25, 7, "-2.25"},
      {123456789.0, 7, "123456789"},
      {1.0, 0, ""},
      {1.0, 11, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatSignificantDigits(c.value, c.digits), c.text) << c.value;
}

TEST(TickRecord, LongAndShortLines) {
  const std::time_t day = testsupport::LocalTime(2025, 3, 14, 12, 0, 0);
  CTickRecord a("09:30:15* 12K 10.50  ", day);
  EXPECT_EQ(a.GetTimeText(), "09:30:15*");
  EXPECT_EQ(a.GetSuffix(), '*');
  EXPECT_EQ(a.GetTime(), testsupport::LocalTime(2025, 3, 14, 9, 30, 15));
  EXPECT_EQ(a.GetDateTimeText(), "14/03 09:30:15*");
  EXPECT_DOUBLE_EQ(a.GetVolume(), 12000);
  EXPECT_EQ(a.GetVolumeText(), "       12K");
  EXPECT_DOUBLE_EQ(a.GetPrice(), 10.5);
  EXPECT_EQ(a.GetType(), ' ');
  EXPECT_EQ(a.GetPriceText(), "10.50");

  CTickRecord b("09:30 0 10.50A", day);
  EXPECT_EQ(b.GetTimeText(), "09:30 ");
  EXPECT_EQ(b.GetTime(), testsupport::LocalTime(2025, 3, 14, 9, 30, 0));
  EXPECT_EQ(b.GetDateTimeText(), "14/03 09:30:00");
  EXPECT_DOUBLE_EQ(b.GetVolume(), 1);
  EXPECT_EQ(b.GetVolumeText(), "         1");
  EXPECT_EQ(b.GetType(), 'A');
  EXPECT_DOUBLE_EQ(b.GetPrice(), 10.5);
  EXPECT_EQ(b.GetPriceText(), "10.50");

  CTickRecord c("10:00:00 2M 0.123", day);
  EXPECT_DOUBLE_EQ(c.GetVolume(), 2000000);
  EXPECT_EQ(c.GetPriceText(), "0.123");
  CTickRecord d("10:00:00 7X 3", day);  // a volume ending in another letter is 0, kept as 1
  EXPECT_DOUBLE_EQ(d.GetVolume(), 1);

  // Short and broken lines are read as far as they go.
  for (const char* line : {"", "9", "09:3", "09:30", "09:30:1", "ab:cd:ef gh ij"}) {
    CTickRecord t(line, day);
    EXPECT_GE(t.GetVolume(), 1) << line;
  }
}

// Type 'A', price 10.5, volume 200, the texts "14/03 09:30:15*", "10.50",
// "09:30*", "       200", time 0x67D386A7 (2025-03-14 01:30:15 UTC).
const char* kTickArchive =
    "41"
    "0000000000002540"
    "0000000000006940"
    "0F 31342F30332030393A33303A31352A"
    "05 31302E3530"
    "06 30393A33302A"
    "0A 20202020202020323030"
    "A786D367";

TEST(TickRecord, ArchiveLayout) {
  CArchive in(Hex(kTickArchive));
  CTickRecord t;
  t.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(t.GetType(), 'A');
  EXPECT_DOUBLE_EQ(t.GetPrice(), 10.5);
  EXPECT_DOUBLE_EQ(t.GetVolume(), 200);
  EXPECT_EQ(t.GetDateTimeText(), "14/03 09:30:15*");
  EXPECT_EQ(t.GetPriceText(), "10.50");
  EXPECT_EQ(t.GetTimeText(), "09:30*");
  EXPECT_EQ(t.GetVolumeText(), "       200");
  EXPECT_EQ(t.GetTime(), 0x67D386A7);

  CArchive out;
  CTickRecord made(10.5, 200, 0x67D386A7, '*', 'A');
  made.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), Hex(kTickArchive));

  // A truncated archive fails cleanly.
  const std::string cut = Hex(kTickArchive).substr(0, 30);
  CArchive shortIn(cut);
  CTickRecord u;
  EXPECT_THROW(u.Serialize(shortIn), CArchiveException);
}

TEST(TickRecord, TimesBeyondThirtyTwoBitsAreNotStoredWrong) {
  const std::time_t late = static_cast<std::time_t>(0x80000000LL) + 10;  // 2038
  CTickRecord t(1.0, 1.0, late, ' ', ' ');
  EXPECT_EQ(t.GetTime(), late);  // kept whole in memory
  CArchive out;
  EXPECT_THROW(t.Serialize(out), CArchiveException);
}

// ---- tick lists ----

std::unique_ptr<CTickRecord> TickAt(std::time_t t, double price = 1.0) {
  return std::make_unique<CTickRecord>(price, 100, t, ' ', ' ');
}

void Fill(CTickList& l, std::initializer_list<int> seconds, double price = 1.0) {
  for (int s : seconds) l.AddTail(TickAt(1000 + s, price));
}

std::vector<int> Seconds(const CTickList& l) {
  std::vector<int> out;
  for (int32_t i = 0; i < l.GetCount(); ++i) out.push_back(static_cast<int>(l.PeekTick(i)->GetTime() - 1000));
  return out;
}

std::vector<double> Prices(const CTickList& l) {
  std::vector<double> out;
  for (int32_t i = 0; i < l.GetCount(); ++i) out.push_back(l.PeekTick(i)->GetPrice());
  return out;
}

TEST(TickList, NavigationAndEditing) {
  CTickList l("00005");
  EXPECT_EQ(l.GetFirstTick(), nullptr);
  EXPECT_EQ(l.GetLastTick(), nullptr);
  EXPECT_EQ(l.AddCopy(nullptr, 1), 0);
  Fill(l, {1, 2, 3});
  std::vector<int> forward, backward;
  for (CTickRecord* t = l.GetFirstTick(); t; t = l.GetNextTick())
    forward.push_back(static_cast<int>(t->GetTime() - 1000));
  for (CTickRecord* t = l.GetLastTick(); t; t = l.GetPrevTick())
    backward.push_back(static_cast<int>(t->GetTime() - 1000));
  EXPECT_EQ(forward, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(backward, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(l.GetTickAt(3), nullptr);
  EXPECT_EQ(l.GetTickAt(-1), nullptr);
  ASSERT_NE(l.GetTickAt(1), nullptr);
  EXPECT_EQ(l.GetNextTick()->GetTime(), 1002);  // the position is left on the tick

  EXPECT_TRUE(l.InsertAfter(0, TickAt(1001 + 0)));
  EXPECT_FALSE(l.InsertAfter(9, TickAt(1009)));
  CTickRecord copy(*l.PeekTick(0));
  EXPECT_EQ(l.AddCopy(&copy, 0), 1);
  EXPECT_EQ(Seconds(l), (std::vector<int>{1, 1, 1, 2, 3}));
  l.RemoveFirst();
  EXPECT_EQ(l.GetCount(), 4);
  l.RemoveAll();
  EXPECT_EQ(l.GetCount(), 0);
  l.RemoveFirst();  // nothing to remove
}

TEST(TickList, MergeInTimeOrder) {
  struct Case {
    std::initializer_list<int> mine, other;
    int result;
    std::vector<int> after;
  } cases[] = {
      {{}, {1, 2}, 1, {1, 2}},
      {{1, 2}, {}, 0, {1, 2}},
      {{1, 2}, {2, 3}, 1, {1, 2, 2, 3}},        // other starts at my last tick: appended
      {{5, 6}, {3, 5}, 1, {3, 5, 5, 6}},        // other ends at my first tick: put in front
      {{1, 5, 9}, {3, 4}, 1, {1, 3, 4, 5, 9}},  // placed inside
      {{3, 5}, {4, 9}, 0, {3, 5}},              // no tick of mine as late as the other's last
      {{3, 9}, {1, 4}, 0, {3, 9}},              // overlaps my first tick: would break the order
  };
  for (const Case& c : cases) {
    CTickList mine, other;
    Fill(mine, c.mine);
    Fill(other, c.other);
    EXPECT_EQ(mine.MergeList(other), c.result);
    EXPECT_EQ(Seconds(mine), c.after);
    EXPECT_EQ(other.GetCount(), static_cast<int32_t>(c.other.size()));  // copies were taken
  }
}

TEST(TickList, MergeNewestFirstListsDropsBoundaryDuplicates) {
  struct Case {
    std::initializer_list<int> mine, otherNewestFirst;
    int result;
    std::vector<int> after;
    std::vector<double> prices;  // 1 for my ticks, 2 for the other's
  } cases[] = {
      {{}, {3, 2}, 1, {2, 3}, {2, 2}},
      {{1, 2, 2}, {4, 3, 2}, 1, {1, 2, 3, 4}, {1, 2, 2, 2}},  // my ticks at 2 replaced
      {{5, 5, 6}, {5, 4}, 1, {4, 5, 6}, {2, 2, 1}},           // my ticks at 5 replaced
      {{1, 9}, {6, 5}, 1, {1, 5, 6, 9}, {1, 2, 2, 1}},
      {{5, 9}, {7, 1}, 0, {5, 9}, {1, 1}},  // overlaps my first tick: would break the order
      {{3, 5}, {9, 4}, 0, {3, 5}, {1, 1}},
      {{1, 2}, {}, 0, {1, 2}, {1, 1}},
  };
  for (const Case& c : cases) {
    CTickList mine, other;
    Fill(mine, c.mine, 1.0);
    Fill(other, c.otherNewestFirst, 2.0);
    EXPECT_EQ(mine.MergeListReverse(other), c.result);
    EXPECT_EQ(Seconds(mine), c.after);
    EXPECT_EQ(Prices(mine), c.prices);
  }
}

TEST(TickList, ReplyRecords) {
  CTickList l;
  // Price 0x41a = 1050 with two decimals, volume 0x19 = 25, suffix X, type +.
  EXPECT_EQ(l.AddReplyRecord("R" + WireKey(2025, 3, 14, 9, 30, 15) + " C41a2 V190 TX F+ "), 1);
  ASSERT_EQ(l.GetCount(), 1);
  const CTickRecord& t = *l.PeekTick(0);
  EXPECT_EQ(t.GetTime(), testsupport::LocalTime(2025, 3, 14, 9, 30, 15));
  EXPECT_DOUBLE_EQ(t.GetPrice(), 10.5);
  EXPECT_DOUBLE_EQ(t.GetVolume(), 25);
  EXPECT_EQ(t.GetSuffix(), 'X');
  EXPECT_EQ(t.GetType(), '+');

  // Scales: 'T' thousands, 'M' millions, any other letter 1; an unknown letter is skipped.
  EXPECT_EQ(l.AddReplyRecord("R" + WireKey(2025, 3, 14, 9, 31, 0) + " Z99 C1z V3T"), 1);
  EXPECT_DOUBLE_EQ(l.PeekTick(1)->GetPrice(), 1);
  EXPECT_DOUBLE_EQ(l.PeekTick(1)->GetVolume(), 3000);
  EXPECT_EQ(l.AddReplyRecord("R" + WireKey(2025, 3, 14, 9, 31, 0) + " C1M V2M"), 1);
  EXPECT_DOUBLE_EQ(l.PeekTick(2)->GetPrice(), 1000000);

  // Dropped: no 'R', no price, price 0, a key that is not a key, malformed values.
  const std::string key = WireKey(2025, 3, 14, 9, 32, 0);
  for (const std::string& bad : std::vector<std::string>{
           "X" + key + " C41a2", "R" + key + " V190", "R" + key + " C02", "R" + key + " C0", "RnCN C41a2",
           "RnCNLe1 C41a2", "R" + key + " Cxyz2", "R" + key + " C123456789A2", "R" + key + " C", "R", std::string()}) {
    EXPECT_EQ(l.AddReplyRecord(bad), 0) << bad;
  }
  EXPECT_EQ(l.GetCount(), 3);
}

TEST(TickList, ReplyKeysFollowTheTimeZoneSetting) {
  histtest::ScopedTimeZoneSetting zone(0);  // exchange time is 8 hours ahead
  CTickList l;
  ASSERT_EQ(l.AddReplyRecord("R" + WireKey(2025, 3, 14, 9, 30, 15) + " C12"), 1);
  EXPECT_EQ(l.PeekTick(0)->GetTime(), testsupport::LocalTime(2025, 3, 14, 1, 30, 15));
}

// ---- tick requests ----

struct Delivery {
  int32_t client;
  bool failed;
  std::string symbol;
  std::vector<double> prices;
  int finalBatch;
};

class TickWatcher : public CNullWatcher {
 public:
  TickWatcher(int32_t id, std::vector<Delivery>* log) : CNullWatcher(id), m_log(log) {}
  int OnSymbolNotice(CTickList* list) override {
    Delivery d{GetClientId(), list == nullptr, {}, {}, 0};
    if (list) {
      d.symbol = list->GetSymbol();
      d.prices = Prices(*list);
      d.finalBatch = list->IsFinalBatch();
    }
    m_log->push_back(d);
    if (onCall) onCall();
    return 0;
  }
  std::function<void()> onCall;

 private:
  std::vector<Delivery>* m_log;
};

class TickRequests : public ::testing::Test {
 protected:
  void SetUp() override { SetHistoryRequestSender(&sender); }
  void TearDown() override { SetHistoryRequestSender(nullptr); }

  std::unique_ptr<CWatcher> W(int32_t client) { return std::make_unique<TickWatcher>(client, &log); }
  // n records of one price, one second apart from 09:30:00.
  static std::string Records(int n, int priceCents, int firstSecond = 0) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      const int s = firstSecond + i;
      char value[16];
      std::snprintf(value, sizeof value, "%x2", priceCents);
      out += "R" + WireKey(2025, 3, 14, 9, 30 + s / 60, s % 60) + " C" + value + " V10 ";
    }
    return out;
  }

  RecordingSender sender;
  std::vector<Delivery> log;
  CTickRequestManager m;
};

TEST_F(TickRequests, RequestTextAndOneIdPerSymbolUntilDataArrives) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  EXPECT_EQ(m.RequestTicks("00005     ", newest, W(1)), 80);
  EXPECT_EQ(m.RequestTicks("00005", newest, W(2)), 80);  // shares the outstanding request
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].first, 80);
  // "DR" + "%2d" id + blank + symbol + " ; #500 " + the key's compact form.
  EXPECT_EQ(sender.sent[0].second, "DR80 00005 ; #500 nCNQA00");

  // Both requesters receive every batch, with the symbol set.
  EXPECT_EQ(m.AddReplyData(80, Records(51, 1050)), 51);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].client, 1);
  EXPECT_EQ(log[1].client, 2);
  EXPECT_EQ(log[0].symbol, "00005");
  EXPECT_EQ(log[0].prices.size(), 51u);
  EXPECT_EQ(log[1].prices.size(), 51u);
  EXPECT_EQ(log[0].finalBatch, 0);
  EXPECT_EQ(m.GetBufferedCount(80), 0);

  // Once data has begun a new request for the symbol asks again on a new id.
  EXPECT_EQ(m.RequestTicks("00005", newest, W(3)), 81);
  ASSERT_EQ(sender.sent.size(), 2u);

  // Up to 50 ticks wait for more; the end hands the rest over and ends the requests.
  log.clear();
  m.AddReplyData(80, Records(50, 1060, 51));
  EXPECT_TRUE(log.empty());
  m.EndReply(80);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].prices.size(), 50u);
  EXPECT_EQ(log[0].finalBatch, 1);
  EXPECT_EQ(m.GetRequestCount(), 1);
  EXPECT_FALSE(m.IsIdBusy(80));
}

TEST_F(TickRequests, InterleavedRepliesStayWithTheirRequests) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  ASSERT_EQ(m.RequestTicks("00005", newest, W(1)), 80);
  ASSERT_EQ(m.RequestTicks("00700", newest, W(2)), 81);
  m.AddReplyData(80, Records(30, 1050));
  m.AddReplyData(81, Records(40, 38000));
  m.AddReplyData(80, Records(30, 1050, 30));  // 60 collected for 80: handed over
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].client, 1);
  EXPECT_EQ(log[0].prices, std::vector<double>(60, 10.5));
  m.EndReply(81);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].client, 2);
  EXPECT_EQ(log[1].symbol, "00700");
  EXPECT_EQ(log[1].prices, std::vector<double>(40, 380.0));
  m.EndReply(80);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[2].prices.empty());
  EXPECT_EQ(m.GetRequestCount(), 0);
}

TEST_F(TickRequests, TheRingNeverReusesAnOutstandingId) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.RequestTicks("S" + std::to_string(i), newest, W(i)), 80 + i);
  // The 21st waits: every id is outstanding.
  EXPECT_EQ(m.RequestTicks("LATE", newest, W(99)), 0);
  EXPECT_EQ(m.GetWaitingCount(), 1);
  EXPECT_EQ(sender.sent.size(), 20u);
  // Data for 80 does not free it; its end does, and the waiting request goes out on it.
  m.AddReplyData(80, Records(60, 100));
  EXPECT_EQ(sender.sent.size(), 20u);
  m.EndReply(85);
  ASSERT_EQ(sender.sent.size(), 21u);
  EXPECT_EQ(sender.sent.back().first, 85);
  EXPECT_EQ(sender.sent.back().second.substr(0, 10), "DR85 LATE ");
  EXPECT_EQ(m.GetWaitingCount(), 0);
  // The late request gets the reply of its own id only.
  log.clear();
  m.EndReply(85);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].client, 99);
}

TEST_F(TickRequests, FailuresTellEveryRequesterWithNull) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  m.RequestTicks("00005", newest, W(1));
  m.RequestTicks("00005", newest, W(2));
  m.AddReplyData(80, Records(3, 100));
  m.CancelRequest(80, 2);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].failed);
  EXPECT_TRUE(log[1].failed);
  EXPECT_EQ(m.GetRequestCount(), 0);
  EXPECT_FALSE(m.IsIdBusy(80));
  EXPECT_EQ(m.GetBufferedCount(80), 0);
  // Ids outside the ring are ignored.
  m.CancelRequest(79, 3);
  m.EndReply(100);
  EXPECT_EQ(m.AddReplyData(100, Records(1, 100)), 0);

  // An unusable symbol is refused at once.
  EXPECT_EQ(m.RequestTicks("   ", newest, W(7)), -1);
  EXPECT_EQ(m.RequestTicks(std::string("AB\0C", 4), newest, W(8)), -1);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_TRUE(log[3].failed);
}

TEST_F(TickRequests, ClosingAViewLeavesNothingPointingAtIt) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  for (int i = 0; i < 20; ++i) m.RequestTicks("S" + std::to_string(i), newest, W(i == 3 ? 7 : 100 + i));
  m.RequestTicks("W1", newest, W(7));  // waiting
  m.RequestTicks("W2", newest, W(8));  // waiting
  EXPECT_EQ(m.CancelClient(7), 2);
  EXPECT_EQ(m.GetWaitingCount(), 1);
  // The view's id keeps draining its reply: nothing is delivered, and the id
  // is not handed out until the reply has ended.
  m.AddReplyData(83, Records(60, 100));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(m.IsIdBusy(83));
  EXPECT_EQ(m.GetWaitingCount(), 1);
  m.EndReply(83);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(m.GetWaitingCount(), 0);
  EXPECT_EQ(sender.sent.back().first, 83);
  EXPECT_EQ(sender.sent.back().second.substr(0, 8), "DR83 W2 ");

  // RemoveRequests goes by the watcher's comparison.
  TickWatcher probe(108, &log);
  EXPECT_EQ(m.RemoveRequests(probe), 1);
  EXPECT_EQ(m.RemoveRequests(probe), 0);
}

TEST_F(TickRequests, WatchersMayDropRequestsWhileBeingCalled) {
  const CTimeKey newest(2025, 3, 14, 16, 0, 0);
  auto first = std::make_unique<TickWatcher>(1, &log);
  TickWatcher* raw = first.get();
  m.RequestTicks("00005", newest, std::move(first));
  m.RequestTicks("00005", newest, W(2));
  // The first watcher closes its view, and the second's, while being called.
  raw->onCall = [&] {
    raw->onCall = nullptr;
    m.CancelClient(2);
    m.RemoveRequests(*raw);
  };
  m.AddReplyData(80, Records(51, 100));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(m.GetRequestCount(), 0);
  m.AddReplyData(80, Records(51, 100));
  m.EndReply(80);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_FALSE(m.IsIdBusy(80));
}

TEST_F(TickRequests, WithoutASessionTheRequestIsKeptButNotSent) {
  SetHistoryRequestSender(nullptr);
  EXPECT_EQ(m.RequestTicks("00005", CTimeKey(2025, 3, 14), W(1)), 80);
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_EQ(m.GetRequestCount(), 1);
  EXPECT_TRUE(m.IsIdBusy(80));
}

// The connection's manager is a global of the ticks library itself (no link
// code needed to reach it); a manager that goes away takes the global along.
TEST(TickRequestGlobal, HeldUntilTheManagerIsDeleted) {
  ASSERT_EQ(GetTickRequestManager(), nullptr);
  auto* manager = new CTickRequestManager();
  SetTickRequestManager(manager);
  EXPECT_EQ(GetTickRequestManager(), manager);
  { CTickRequestManager gone; }  // another manager's end leaves the global alone
  EXPECT_EQ(GetTickRequestManager(), manager);
  delete manager;
  EXPECT_EQ(GetTickRequestManager(), nullptr);
}

// A reply as the loopback quote server sends it for "DR82 00005 ; #5
// nCMQA00": five trades from 15:58:36 on (the minute byte + 6 passes 0x7F).
TEST_F(TickRequests, ARepliedTickListFromTheQuoteServerIsRead) {
  ASSERT_EQ(m.RequestTicks("00005", CTimeKey(2025, 3, 13, 16, 0, 0), W(1)), 80);
  EXPECT_EQ(sender.sent[0].second, "DR80 00005 ; #500 nCMQA00");
  for (const std::string& text : {std::string("DS80+ 5"),
                                  std::string("DT80+ RnCMR\x81"
                                              "36 C18ec2 Vfa00 RnCMR\x81"
                                              "45 C18e72 V3200 RnCMR\x82"
                                              "13 C18dd2 Vfa00 "
                                              "RnCMR\x82"
                                              "34 C18d82 V4b00 RnCMR\x82"
                                              "57 C18d82 V6400"),
                                  std::string("DT80-")})
    EXPECT_TRUE(RouteTickReply(m, text)) << text;
  ASSERT_EQ(log.size(), 1u);
  const std::vector<double> prices{63.80, 63.75, 63.65, 63.60, 63.60};
  ASSERT_EQ(log[0].prices.size(), prices.size());
  for (size_t i = 0; i < prices.size(); ++i) EXPECT_NEAR(log[0].prices[i], prices[i], 1e-9);
  EXPECT_EQ(m.GetRequestCount(), 0);
  // Ids outside 80-99 are not tick replies; a failure status cancels.
  EXPECT_FALSE(RouteTickReply(m, "DT!%+ R"));
  EXPECT_FALSE(RouteTickReply(m, "DT8"));
  m.RequestTicks("00700", CTimeKey(2025, 3, 13), W(2));
  EXPECT_TRUE(RouteTickReply(m, "DS81- 0"));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[1].failed);
}

}  // namespace CV_TEST_NS
