/*
 * Plays the news server against the cache and the watch manager, and checks what they send, what
 * they keep and what the views hear. Requests end in a recording sender that notes id and wire
 * text; a test then hands replies, errors and link changes to the cache under those ids. Watchers
 * write into one shared log, so its order is the order of delivery across views. The fixture pins
 * today to 2023-03-15 and afterwards restores the settings and removes the files, which keeps
 * tests independent. The later tests put a watch manager on the same cache and push records
 * through it.
 */
#include "history/news/news_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "history/news/news_request_sender.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// Everything the cache sends, as the wire texts would read.
class RecordingSender : public CNewsRequestSender {
 public:
  // The start is zero-padded to ten digits and the group to three, so group 17 in Chinese from the
  // start of the day reads RQRR1678809600CG017.
  int SendRQRR(uint16_t id, int group, char letter, int32_t start) override {
    return Note(id, Fmt("RQRR%010d%cG%03d", start, letter, group));
  }
  int SendRQRM(uint16_t id, char language, int32_t time, uint16_t group, const std::string& source) override {
    // The source is cut or blank-padded to exactly six characters, which is why the expected texts
    // end in SRC and three blanks.
    return Note(id, Fmt("RQRM%c%010d%03hu%-6.6s", language, time, group, source.c_str()));
  }
  int SendRQRE(uint16_t id, int32_t from, int32_t to, char letter, int16_t limit, char logic, char target,
               const std::string& text) override {
    // The precision pads with zeros: 100 becomes 0000000100 and a limit of 50 becomes 050. Once
    // the digits fill the width, the minus sign changes nothing.
    return Note(id, Fmt("RQRE%-10.10d%-10.10d%c%3.3hd%c%c%s", from, to, letter, limit, logic, target, text.c_str()));
  }
  int SendRARN(uint16_t id, int count, const std::string& key) override {
    return Note(id, Fmt("RARN%03d%s", count, key.c_str()));
  }
  std::vector<std::string> sent;  // "<id> <text>"
  // Runs parallel to sent: ids[i] is the id of sent[i], so a test can answer a request without
  // parsing its text.
  std::vector<uint16_t> ids;
  // What every send reports back. A test sets it to 0 to play a sender that passes nothing on,
  // which leaves the requests in the queue.
  int result = 1;

 private:
  template <typename... A>
  static std::string Fmt(const char* f, A... a) {
    // snprintf stops at 255 characters and the closing zero, so a longer text would be recorded
    // shortened.
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
  }
  // Records the call before returning result, so an attempt appears in sent even when the answer
  // is 0.
  int Note(uint16_t id, const std::string& text) {
    sent.push_back(std::to_string(id) + " " + text);
    ids.push_back(id);
    return result;
  }
};

// A view's watcher: writes what it hears into the shared log.
class LogWatcher : public CNullWatcher {
 public:
  // The log may be null for a watcher that merely carries an id to RemoveWatcher or StopWatching.
  // Its callbacks must not run then, because they write through the pointer.
  LogWatcher(int32_t id, std::vector<std::string>* log) : CNullWatcher(id), m_log(log) {}
  int OnRecordList(const CNewsList* list, const std::string& status) override {
    std::string s = std::to_string(GetClientId()) + " " + status;
    // A null list and an empty list must stay distinguishable in the log: a failed page reads "1
    // Server busy null", an empty one "1 FINISH".
    if (!list) {
      s += " null";
    } else {
      for (int32_t i = 0; i < list->GetCount(); ++i) s += " " + list->GetAt(i)->m_strHeadline;
    }
    m_log->push_back(s);
    return 0;
  }
  int OnNewsText(const std::string& key, const std::string& text) override {
    m_log->push_back(std::to_string(GetClientId()) + " text " + key + "=" + text);
    return 0;
  }
  int OnNewsUpdate(const CNewsRecord* r) override {
    m_log->push_back(std::to_string(GetClientId()) + " update " + r->m_strHeadline);
    return 0;
  }

 private:
  // Not owned. It points to the fixture's log, so a watcher must not be called once the fixture is
  // gone.
  std::vector<std::string>* m_log;
};

constexpr int32_t k0930 = 1678843800;      // 2023-03-15 09:30 in Hong Kong
constexpr int32_t kDayStart = 1678809600;  // 2023-03-15 00:00 in Hong Kong

// Sets a fixed source, so records differ in time, language and group alone unless a test changes
// more. The defaults give an English record of group 0.
std::unique_ptr<CNewsRecord> Rec(int32_t time, const std::string& headline, char lang = 'E', uint16_t group = 0) {
  auto r = std::make_unique<CNewsRecord>();
  r->m_nTime = time;
  r->m_strHeadline = headline;
  r->m_cLanguage = lang;
  r->m_nGroup = group;
  r->SetSourceText("SRC");
  return r;
}

std::unique_ptr<CNewsList> Batch(std::vector<std::unique_ptr<CNewsRecord>> records) {
  auto l = std::make_unique<CNewsList>();
  for (auto& r : records) l->AddTail(std::move(r));
  return l;
}

std::unique_ptr<CNewsList> Batch1(std::unique_ptr<CNewsRecord> r) {
  auto l = std::make_unique<CNewsList>();
  l->AddTail(std::move(r));
  return l;
}

class NewsCacheTest : public ::testing::Test {
 protected:
  // Saves both language settings before changing anything, since they are global and outlive the
  // test. The sender is global too, while the clock belongs to this one cache.
  void SetUp() override {
    m_savedSettings = AppSettings().m_nNewsLanguage;
    m_savedLanguage = AppSettings().m_nLanguage;
    AppSettings().m_nNewsLanguage = 1;
    SetNewsRequestSender(&sender);
    // Without a fixed day, today's page would depend on the machine's date and the expected start
    // times and page keys would not hold.
    cache.SetDayClockForTesting([] { return CTimeKey(2023, 3, 15); });
  }
  void TearDown() override {
    // The global pointer must be cleared here, because the sender it refers to is a member and is
    // destroyed right after.
    SetNewsRequestSender(nullptr);
    AppSettings().m_nNewsLanguage = m_savedSettings;
    AppSettings().m_nLanguage = m_savedLanguage;
    // A file left behind would be loaded by a later test and answer a request that the test
    // expects to see sent.
    for (const char* name : {"20230314.ar", "headline.ar"})
      if (auto p = ProgramFile(name)) std::filesystem::remove(*p);
  }
  std::unique_ptr<CWatcher> W(int32_t id) { return std::make_unique<LogWatcher>(id, &log); }
  static void WriteProgramFile(const std::string& name, const std::string& bytes) {
    // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
    // runs on.
    ASSERT_TRUE(AtomicWriteFile(*ProgramFile(name), bytes));
  }

  RecordingSender sender;
  CHistNewsCache cache;
  std::vector<std::string> log;

 private:
  int32_t m_savedSettings = 0;
  int32_t m_savedLanguage = 1;
};

TEST_F(NewsCacheTest, TodaysPageIsFetchedThenExtendedFromItsSecondNewestRecord) {
  // Language argument 0 gives an E page and 1 a C page, and a null day means today. With nothing
  // kept, the fetch starts at midnight, kDayStart.
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0], "60 RQRR" + std::to_string(kDayStart) + "EG000");
  EXPECT_TRUE(cache.IsPageBusy());

  // N announces more batches and is passed on as BATCH; Y ends the request, is passed on as FINISH
  // and frees the page slot.
  cache.OnPageReply(Batch1(Rec(k0930, "a")), 'N', 60);
  cache.OnPageReply(Batch1(Rec(k0930 + 60, "b")), 'Y', 60);
  EXPECT_FALSE(cache.IsPageBusy());
  EXPECT_EQ(log, (std::vector<std::string>{"1 BATCH a", "1 FINISH b"}));
  ASSERT_NE(cache.GetPage("E000"), nullptr);
  EXPECT_EQ(cache.GetPage("E000")->GetCount(), 2);

  // Asked again: what is kept comes at once, and only newer news is fetched,
  // from the second newest record on; what repeats is kept once.
  log.clear();
  cache.RequestPage("000", 0, 0, W(2), nullptr);
  ASSERT_EQ(sender.sent.size(), 2u);
  // The page holds a at 09:30 and b at 09:31, so the second newest time is k0930. Cutting three
  // characters skips the two-digit id and the blank.
  EXPECT_EQ(sender.sent[1].substr(3), "RQRR" + std::to_string(k0930) + "EG000");
  // The vector is filled by push_back because a braced list would have to copy its elements, and
  // unique_ptr cannot be copied.
  cache.OnPageReply(Batch([] {
                      std::vector<std::unique_ptr<CNewsRecord>> v;
                      v.push_back(Rec(k0930, "a"));
                      v.push_back(Rec(k0930 + 60, "b"));
                      v.push_back(Rec(k0930 + 120, "c"));
                      return v;
                    }()),
                    'Y', sender.ids[1]);
  // The reply repeats a and b, yet the watcher gets just c with FINISH, because the first two
  // reached it with the opening BATCH.
  EXPECT_EQ(log, (std::vector<std::string>{"2 BATCH a b", "2 FINISH c"}));
  EXPECT_EQ(cache.GetPage("E000")->GetCount(), 3);
}

TEST_F(NewsCacheTest, RepliesAreMatchedByIdNotByQueueOrder) {
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  cache.RequestPage("017", 1, 0, W(2), nullptr);
  ASSERT_EQ(sender.sent.size(), 1u);  // one page request out at a time
  // A reply for another id (a request that is gone) is dropped.
  cache.OnPageReply(Batch1(Rec(k0930, "stray")), 'Y', 61);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(cache.GetPage("E000"), nullptr);
  EXPECT_TRUE(cache.IsPageBusy());

  // Finishing id 60 is what lets the queued request go; it takes the next id, 61, the one the
  // stray reply had used too early.
  cache.OnPageReply(Batch1(Rec(k0930, "mine")), 'Y', 60);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1], "61 RQRR" + std::to_string(kDayStart) + "CG017");
  cache.OnPageReply(Batch1(Rec(k0930, "chinese")), 'Y', 61);
  EXPECT_EQ(log, (std::vector<std::string>{"1 FINISH mine", "2 FINISH chinese"}));
  EXPECT_NE(cache.GetPage("C017"), nullptr);
}

TEST_F(NewsCacheTest, TheSameViewAskingForTheSameDayTwiceIsQueuedOnce) {
  const CTimeKey day(2023, 3, 10);
  sender.result = 0;  // nothing goes out: both stay queued
  cache.RequestPage("000", 0, 0, W(1), &day);
  cache.RequestPage("000", 0, 0, W(1), &day);
  EXPECT_EQ(cache.GetQueuedPageCount(), 1u);
  // The same day asked for by another view is a separate entry, since each view has to get its own
  // answer.
  cache.RequestPage("000", 0, 0, W(2), &day);
  EXPECT_EQ(cache.GetQueuedPageCount(), 2u);
}

TEST_F(NewsCacheTest, AWithdrawnRequestUnderWayFillsTheCacheButTellsNobody) {
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  cache.RequestPage("000", 1, 0, W(2), nullptr);
  // The watcher is matched by its client id, not by address, so a temporary with the same id is
  // enough to withdraw it.
  cache.RemoveWatcher(LogWatcher(1, nullptr));
  // The fetched records are worth keeping although their requester left: the page is stored, the
  // log stays empty and the queue moves on.
  cache.OnPageReply(Batch1(Rec(k0930, "late")), 'Y', 60);
  EXPECT_EQ(log, std::vector<std::string>{});
  EXPECT_NE(cache.GetPage("E000"), nullptr);
  // The next request goes out.
  EXPECT_EQ(sender.sent.back().substr(3, 4), "RQRR");
  // A queued request not yet sent is simply removed.
  cache.RemoveWatcher(LogWatcher(2, nullptr));
  EXPECT_EQ(cache.GetQueuedPageCount(), 1u);  // the sent one stays until its reply
}

TEST_F(NewsCacheTest, IdsUnderWayAreNeverHandedOutAgain) {
  // Fifteen stories take every story id; page ids 75-79 overlap them.
  for (int i = 0; i < 15; ++i) cache.RequestStory(*Rec(k0930 + i, "s"), W(100 + i));
  std::vector<uint16_t> ids = sender.ids;
  std::sort(ids.begin(), ids.end());
  // After sorting, equal ids would be neighbours; unique returns the end exactly when it finds
  // none.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(ids.front(), 75);
  EXPECT_EQ(ids.back(), 89);
  // A sixteenth waits for a free id.
  cache.RequestStory(*Rec(k0930 + 99, "s"), W(200));
  EXPECT_EQ(sender.sent.size(), 15u);
  // Page ids skip 75-79 while stories hold them.
  for (int i = 0; i < 25; ++i) {
    cache.RequestPage("000", 0, 0, W(300 + i), nullptr);
    cache.OnPageReply(nullptr, 'Y', sender.ids.back());
  }
  for (size_t i = 15; i < sender.ids.size(); ++i) {
    EXPECT_TRUE(sender.ids[i] < 75 || sender.ids[i] > 79) << sender.ids[i];
    EXPECT_GE(sender.ids[i], 60);
  }
  // One story answered frees its id for the waiting one.
  const size_t before = sender.sent.size();
  // Story ids run from 75 to 89 and all are taken, so the waiting story can get no id but the one
  // released here.
  cache.OnStoryReply("key", "text", 80);
  ASSERT_EQ(sender.sent.size(), before + 1);
  EXPECT_EQ(sender.ids.back(), 80);
  EXPECT_EQ(sender.sent.back().substr(3), "RQRME" + std::to_string(k0930 + 99) + "000SRC   ");
}

TEST_F(NewsCacheTest, StoriesAreCachedAndAnsweredByTheirOwnId) {
  CNewsRecord r = *Rec(k0930, "h", 'E', 7);
  cache.RequestStory(r, W(1));
  // Nothing is kept yet when the second view asks, so the same story is requested twice, under ids
  // 75 and 76.
  cache.RequestStory(r, W(2));
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[0], "75 RQRME" + std::to_string(k0930) + "007SRC   ");
  // The second reply comes first: each goes to its own requester.
  cache.OnStoryReply(r.GetKey(), "second", 76);
  cache.OnStoryReply(r.GetKey(), "first", 75);
  // Id 75 was released by the reply before. This text must neither reach a view nor replace the
  // kept one, as the last check shows by still finding "first".
  cache.OnStoryReply(r.GetKey(), "nobody", 75);  // dropped
  EXPECT_EQ(log, (std::vector<std::string>{"2 text " + r.GetKey() + "=second", "1 text " + r.GetKey() + "=first"}));
  // Kept: a later request is answered without asking the server.
  cache.RequestStory(r, W(3));
  EXPECT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(log.back(), "3 text " + r.GetKey() + "=first");
}

TEST_F(NewsCacheTest, SearchesWaitTheirTurnAndReportWithTheirOwnStatus) {
  int owner = 0;
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  cache.RequestSearch("old", 'H', 'E', 'E', W(2), &owner, 100, 200, 10);
  // Both searches carry the same owner address, and that decides the replacement; the watcher ids
  // 2 and 3 differ. Search "old" therefore leaves the queue unsent.
  cache.RequestSearch("bank", 'B', 'A', 'C', W(3), &owner, 100, 200, 50);
  // The unsent search of the same view was replaced; the page is still out.
  EXPECT_EQ(cache.GetQueuedSearchCount(), 1u);
  EXPECT_EQ(sender.sent.size(), 1u);
  // A null batch with Y is a valid empty answer: the view gets an empty list, logged as "1 FINISH"
  // without null. It also ends the page that held the search back.
  cache.OnPageReply(nullptr, 'Y', 60);
  ASSERT_EQ(sender.sent.size(), 2u);
  // Searches go out under id 0. The arguments B, A, C return in another order: C follows the
  // times, then come the limit 050, A, B and the search text.
  EXPECT_EQ(sender.sent[1], "0 RQRE00000001000000000200C050ABbank");
  cache.OnSearchReply(Batch1(Rec(k0930, "found")), 'N', 0);
  cache.OnSearchReply(Batch1(Rec(k0930, "more")), 'Y', 0);
  EXPECT_FALSE(cache.IsSearchBusy());
  EXPECT_EQ(log, (std::vector<std::string>{"1 FINISH", "3 SN_BATCH found", "3 SN_FINISH more"}));

  cache.RequestSearch("x", 'H', 'E', 'E', W(4), &owner, 1, 2, 0);
  // Id 0 leads the error to the search, whose watcher gets the server's text behind the SN_ prefix
  // and a null list.
  cache.OnRequestError(0, "Too many");
  EXPECT_EQ(log.back(), "4 SN_Too many null");
  EXPECT_EQ(cache.GetQueuedSearchCount(), 0u);
}

TEST_F(NewsCacheTest, ErrorsEndTheRequestOfTheirId) {
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  cache.RequestPage("000", 1, 0, W(2), nullptr);
  cache.OnRequestError(75, "no such story");  // no story of that id: nothing
  EXPECT_TRUE(log.empty());
  cache.OnRequestError(60, "Server busy");
  // The watcher hears the server's own text as the status. The request is then over, so the second
  // page is sent without further prompting.
  EXPECT_EQ(log, std::vector<std::string>{"1 Server busy null"});
  EXPECT_EQ(sender.sent.size(), 2u);  // the next one went out
}

TEST_F(NewsCacheTest, ALostConnectionResendsWhatWasUnderWay) {
  int owner = 0;
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  cache.RequestStory(*Rec(k0930, "h"), W(2));
  cache.RequestSearch("x", 'H', 'E', 'E', W(3), &owner, 1, 2, 0);
  // Page and story are out together, while the search is held back by the page.
  ASSERT_EQ(sender.sent.size(), 2u);
  SetNewsRequestSender(nullptr);
  // The sender is removed first, so nothing the cache does on losing the link can reach it. The
  // requests themselves stay queued for the next connection.
  cache.OnLinkDown();
  EXPECT_FALSE(cache.IsPageBusy());
  // While offline nothing goes anywhere.
  cache.RequestStory(*Rec(k0930 + 1, "h"), W(4));
  EXPECT_EQ(sender.sent.size(), 2u);
  SetNewsRequestSender(&sender);
  cache.OnLinkUp();
  // Two sends from before plus three now: the old story, the one asked for offline, then the page.
  // The search is still held back until that page is finished.
  ASSERT_EQ(sender.sent.size(), 5u);
  EXPECT_EQ(sender.sent[2].substr(3, 4), "RQRM");
  EXPECT_EQ(sender.sent[3].substr(3, 4), "RQRM");
  EXPECT_EQ(sender.sent[4].substr(3, 4), "RQRR");
  // The old connection's page id is free again, and the new reply is heard.
  cache.OnPageReply(Batch1(Rec(k0930, "again")), 'Y', sender.ids[4]);
  EXPECT_EQ(log.back(), "1 FINISH again");
  EXPECT_EQ(sender.sent.back().substr(0, 6), "0 RQRE");
}

// The day file of 2023-03-14: Chinese page with two records, no English
// page. Each record: language, flag, group, time, source "", headline,
// no story, related "".
const char* const kDayFile =
    "0c 43 30 30 30 32 30 32 33 30 33 31 34"  // "C00020230314"
    " 01 00 00 00 02 00 00 00"                // present, 2 records
    " 43 20 00 00 10 63 0f 64 00 02 63 31 00 00 00 00 00"
    " 43 20 00 00 20 8a 0f 64 00 02 63 32 00 00 00 00 00"
    " 0c 45 30 30 30 32 30 32 33 30 33 31 34"  // "E00020230314"
    " 00 00 00 00";                            // absent

TEST_F(NewsCacheTest, APastDayComesFromItsDayFileWithoutAskingTheServer) {
  WriteProgramFile("20230314.ar", Hex(kDayFile));
  const CTimeKey day(2023, 3, 14);
  cache.RequestPage("000", 1, 0, W(1), &day);
  EXPECT_TRUE(sender.sent.empty());
  // Both records come in a single FINISH, with no BATCH before it: a past day found in its file is
  // complete, so there is nothing to wait for.
  EXPECT_EQ(log, std::vector<std::string>{"1 FINISH c1 c2"});
  EXPECT_EQ(cache.GetPage("E00020230314"), nullptr);
  // Without an English page in the file, that one is asked for.
  cache.RequestPage("000", 0, 0, W(2), &day);
  ASSERT_EQ(sender.sent.size(), 1u);
  // The fetch starts at midnight of the day asked for, 86400 seconds before kDayStart.
  EXPECT_EQ(sender.sent[0], "60 RQRR" + std::to_string(kDayStart - 86400) + "EG000");
}

TEST_F(NewsCacheTest, ABadDayFileIsIgnoredAndKept) {
  const std::string bytes = Hex(kDayFile);
  // Each case breaks one thing. The cut leaves 52 of 72 bytes and falls inside the second record,
  // so a first record already read must not survive. The second file is well formed, with only its
  // page key naming the wrong day. The third promises records that have no bytes behind them.
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"truncated", bytes.substr(0, bytes.size() - 20)},
      {"another day's key", Hex("0c 43 30 30 30 32 30 32 33 30 33 31 35 00 00 00 00"
                                "0c 45 30 30 30 32 30 32 33 30 33 31 34 00 00 00 00")},
      {"huge count", Hex("0c 43 30 30 30 32 30 32 33 30 33 31 34 01 00 00 00 ff ff ff 7f")},
  };
  for (const Case& c : cases) {
    // A new cache for each case makes the page count of 0 prove that this very file left nothing
    // behind.
    CHistNewsCache fresh;
    fresh.SetDayClockForTesting([] { return CTimeKey(2023, 3, 15); });
    WriteProgramFile("20230314.ar", c.data);
    EXPECT_FALSE(fresh.LoadDayFile(CTimeKey(2023, 3, 14))) << c.what;
    EXPECT_EQ(fresh.GetPageCount(), 0u) << c.what;
    EXPECT_TRUE(std::filesystem::exists(*ProgramFile("20230314.ar"))) << c.what;
  }
}

// "headline.ar" of 2023-03-15: the Chinese page with records out of order
// (read sorted), no English page.
std::string HeadlineFile(int32_t day) {
  char d[16];
  std::snprintf(d, sizeof d, "%02x 00 00 00", day);
  return Hex(std::string("e7 07 00 00 03 00 00 00 ") + d +
             " 04 43 30 30 30"  // "C000"
             " 01 00 00 00 02 00 00 00"
             " 43 20 00 00 a8 2d 11 64 00 02 68 32 00 00 00 00 00"  // 10:30 "h2"
             " 43 20 00 00 98 1f 11 64 00 02 68 31 00 00 00 00 00"  // 09:30 "h1"
             " 04 45 30 30 30"                                      // "E000"
             " 00 00 00 00");
}

TEST_F(NewsCacheTest, TodaysHeadlineFileSeedsTheCache) {
  WriteProgramFile("headline.ar", HeadlineFile(15));
  cache.RequestPage("000", 1, 0, W(1), nullptr);
  const CNewsList* page = cache.GetPage("C000");
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetCount(), 2);
  EXPECT_EQ(page->GetAt(0)->m_strHeadline, "h1");
  // Today's file gives a BATCH, not a FINISH, because the day is still running and the server is
  // asked for the rest.
  EXPECT_EQ(log, std::vector<std::string>{"1 BATCH h1 h2"});
  // Extended from the second newest record.
  EXPECT_EQ(sender.sent[0], "60 RQRR" + std::to_string(k0930) + "CG000");
  // The program never writes it.
  EXPECT_EQ(*ReadFileBounded(*ProgramFile("headline.ar"), 1000), HeadlineFile(15));

  CHistNewsCache other;
  other.SetDayClockForTesting([] { return CTimeKey(2023, 3, 16); });
  // The file carries the date of the 15th and this cache lives on the 16th, so it is refused and
  // yesterday's news does not show as today's.
  EXPECT_FALSE(other.LoadHeadlineFile());
  EXPECT_EQ(other.GetPage("C000"), nullptr);
}

// "headline.ar" of 2023-03-15 whose Chinese page runs newest first with
// equal times: 10:30 a, 10:30 b, 09:30 c, 10:30 d, 09:30 e. Inserted one by
// one they stand c e a b d.
const char* const kNewestFirstHeadlineFile =
    "e7 07 00 00 03 00 00 00 0f 00 00 00"
    " 04 43 30 30 30 01 00 00 00 05 00 00 00"  // "C000", present, 5 records
    " 43 20 00 00 a8 2d 11 64 00 01 61 00 00 00 00 00"
    " 43 20 00 00 a8 2d 11 64 00 01 62 00 00 00 00 00"
    " 43 20 00 00 98 1f 11 64 00 01 63 00 00 00 00 00"
    " 43 20 00 00 a8 2d 11 64 00 01 64 00 00 00 00 00"
    " 43 20 00 00 98 1f 11 64 00 01 65 00 00 00 00 00"
    " 04 45 30 30 30 00 00 00 00";  // "E000", absent

TEST_F(NewsCacheTest, HeadlineFileNewestFirstLoadsInInsertionOrder) {
  WriteProgramFile("headline.ar", Hex(kNewestFirstHeadlineFile));
  ASSERT_TRUE(cache.LoadHeadlineFile());
  const CNewsList* page = cache.GetPage("C000");
  ASSERT_NE(page, nullptr);
  std::string order;
  for (int32_t i = 0; i < page->GetCount(); ++i) order += page->GetAt(i)->m_strHeadline;
  // Step by step: a, ab, cab, cabd, ceabd. A record goes behind those of its own time, so
  // reversing the file would be wrong for ties.
  EXPECT_EQ(order, "ceabd");
}

TEST_F(NewsCacheTest, RefreshMovesThePageAsideAndDeletesItsFiles) {
  WriteProgramFile("20230314.ar", Hex(kDayFile));
  WriteProgramFile("headline.ar", HeadlineFile(15));
  ASSERT_TRUE(cache.LoadDayFile(CTimeKey(2023, 3, 14)));
  // The refresh picks its page by the news language; 2 selects the Chinese page, the one the day
  // file holds.
  AppSettings().m_nNewsLanguage = 2;
  cache.RefreshNewsPage(CTimeKey(2023, 3, 14));
  EXPECT_EQ(cache.GetPage("C00020230314"), nullptr);
  EXPECT_EQ(cache.GetPageCount(), 1u);  // kept under another name
  EXPECT_FALSE(std::filesystem::exists(*ProgramFile("20230314.ar")));
  EXPECT_FALSE(std::filesystem::exists(*ProgramFile("headline.ar")));
  // So the day is fetched again.
  const CTimeKey day(2023, 3, 14);
  // Had the day file survived the refresh, this request would be answered from it and nothing
  // would be sent.
  cache.RequestPage("000", 1, 0, W(1), &day);
  EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(NewsCacheTest, PushedRecordsGoToTheirDayPage) {
  // Three keys result: today's page has no date in its key, an earlier day's has one, and group 15
  // gets a page of its own.
  cache.AddRecordToDayPage(Rec(k0930, "today"), 'E');
  cache.AddRecordToDayPage(Rec(k0930 - 86400, "yesterday"), 'E');
  cache.AddRecordToDayPage(Rec(k0930, "trade", 'E', 15), 'E');
  ASSERT_NE(cache.GetPage("E000"), nullptr);
  EXPECT_EQ(cache.GetPage("E000")->GetAt(0)->m_strHeadline, "today");
  ASSERT_NE(cache.GetPage("E00020230314"), nullptr);
  ASSERT_NE(cache.GetPage("E015"), nullptr);
  // Today's page requested later starts from what was pushed.
  cache.RequestPage("000", 0, 0, W(1), nullptr);
  EXPECT_EQ(sender.sent[0], "60 RQRR" + std::to_string(k0930) + "EG000");
}

class NewsWatchTest : public NewsCacheTest {
 protected:
  // As a member of the derived fixture it is destroyed before the cache it points to.
  CNewsWatchManager manager{&cache, nullptr, nullptr};
};

TEST_F(NewsWatchTest, TheDefaultPageFollowsTheNewsLanguage) {
  // News language 0 follows the interface language, where 1 gives English and 2 or 3 Chinese. With
  // any other value in the table the interface language has no say.
  struct Case {
    int32_t news, ui;
    const char* key;
  } cases[] = {{0, 3, "C000"}, {0, 2, "C000"}, {0, 1, "E000"}, {1, 3, "E000"}, {2, 1, "C000"}, {3, 1, "C000"}};
  for (const Case& c : cases) {
    AppSettings().m_nNewsLanguage = c.news;
    AppSettings().m_nLanguage = c.ui;
    EXPECT_EQ(CNewsWatchManager::DefaultPageKey(), c.key) << c.news << "/" << c.ui;
  }
}

TEST_F(NewsWatchTest, StartingToWatchTellsTheServerOncePerPage) {
  EXPECT_EQ(manager.StartWatching(W(1), "E000"), 1);
  // A view is registered once by its id. Asking with another key returns 0 and leaves it on E000,
  // as the count after StopWatching confirms.
  EXPECT_EQ(manager.StartWatching(W(1), "E017"), 0);  // already watching
  EXPECT_EQ(manager.StartWatching(W(2), "E000"), 1);
  EXPECT_EQ(manager.StartWatching(W(3), "C000"), 1);  // a second page: every language
  // Three views cause two messages: the second view of E000 adds nothing new, and C000 widens the
  // subscription by a blank in place of the language letter.
  EXPECT_EQ(sender.sent, (std::vector<std::string>{"0 RARN001E000", "0 RARN001 000"}));
  EXPECT_EQ(manager.StopWatching(LogWatcher(2, nullptr)), 1);
  EXPECT_EQ(manager.StopWatching(LogWatcher(2, nullptr)), 0);
  EXPECT_EQ(manager.GetWatchersOf("E000"), 1u);
  EXPECT_EQ(manager.StopWatching(LogWatcher(1, nullptr)), 1);
  EXPECT_EQ(manager.GetWatchersOf("E000"), 0u);
  EXPECT_EQ(sender.sent.size(), 2u);  // stopping sends nothing
}

TEST_F(NewsWatchTest, ASimplifiedRecordReachesTheChinesePageButNotAGroupKey) {
  AppSettings().m_nNewsLanguage = 3;
  manager.StartWatching(W(1), "C000");
  manager.StartWatching(W(2), "C017");
  manager.NotifyNewRecord(Rec(k0930, "simplified", 'S', 17));
  EXPECT_EQ(log, std::vector<std::string>{"1 update simplified"});
  ASSERT_NE(cache.GetPage("C000"), nullptr);
  EXPECT_EQ(cache.GetPage("C000")->GetAt(0)->m_strHeadline, "simplified");
  manager.NotifyNewRecord(Rec(k0930, "traditional", 'C', 17));
  // A C record of group 17 matches both keys. The group's watcher is told before the general
  // page's, although it registered later.
  EXPECT_EQ(log, (std::vector<std::string>{"1 update simplified", "2 update traditional", "1 update traditional"}));
}

TEST_F(NewsWatchTest, EnglishReadersHearOnlyEnglishRecords) {
  AppSettings().m_nNewsLanguage = 1;
  manager.StartWatching(W(1), "E000");
  manager.StartWatching(W(2), "C000");
  manager.NotifyNewRecord(Rec(k0930, "en", 'E', 3));
  manager.NotifyNewRecord(Rec(k0930, "zh", 'C', 3));
  // The watcher of C000 stays silent although the key matches: with news language 1 a Chinese
  // record is not announced.
  EXPECT_EQ(log, std::vector<std::string>{"1 update en"});
}

// A view that stops watching while it is told must not be called again or
// read after it is gone.
class SelfRemovingWatcher : public LogWatcher {
 public:
  SelfRemovingWatcher(int32_t id, std::vector<std::string>* log, CNewsWatchManager* m)
      : LogWatcher(id, log), m_manager(m) {}
  int OnNewsUpdate(const CNewsRecord* r) override {
    LogWatcher::OnNewsUpdate(r);
    // Removes the neighbour that is still to be told, then itself, so the manager has to cope with
    // both its next and its current watcher vanishing in mid-round.
    m_manager->StopWatching(LogWatcher(GetClientId() + 1, nullptr));
    // Nothing of this object may be used after this call, which can end its life; the id is read
    // beforehand and the result is returned directly.
    return m_manager->StopWatching(LogWatcher(GetClientId(), nullptr));
  }

 private:
  CNewsWatchManager* m_manager;
};

TEST_F(NewsWatchTest, WatchersMayStopWhileTheyAreTold) {
  manager.StartWatching(std::make_unique<SelfRemovingWatcher>(1, &log, &manager), "E000");
  manager.StartWatching(W(2), "E000");
  manager.NotifyNewRecord(Rec(k0930, "x", 'E', 3));
  EXPECT_EQ(log, std::vector<std::string>{"1 update x"});
  EXPECT_EQ(manager.GetWatcherCount(), 0u);
}

}  // namespace CV_TEST_NS
