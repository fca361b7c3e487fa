// News against the loopback quote server over real TCP: a headline page and
// two stories asked for at once each get their own reply, a word search
// ends with its own status, and a watched page gets pushed headlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "history/news/news_cache.h"
#include "platform/files.h"

namespace clienttest {
namespace CV_TEST_NS {

struct NewsLog {
  std::vector<std::string> lists;    // "<id> <status> <count> <last headline>"
  std::vector<std::string> texts;    // "<id> <key> <text>"
  std::vector<std::string> updates;  // "<id> <headline>"
};

class NewsWatcher : public CNullWatcher {
 public:
  NewsWatcher(int32_t id, std::shared_ptr<NewsLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnRecordList(const CNewsList* list, const std::string& status) override {
    std::string s = std::to_string(GetClientId()) + " " + status + " ";
    s += list ? std::to_string(list->GetCount()) : "null";
    if (list && list->GetCount() > 0) s += " " + list->GetAt(list->GetCount() - 1)->m_strHeadline;
    m_log->lists.push_back(s);
    return 0;
  }
  int OnNewsText(const std::string& key, const std::string& text) override {
    m_log->texts.push_back(std::to_string(GetClientId()) + " " + key + " " + text);
    return 0;
  }
  int OnNewsUpdate(const CNewsRecord* r) override {
    m_log->updates.push_back(std::to_string(GetClientId()) + " " + r->m_strHeadline);
    return 0;
  }

 private:
  std::shared_ptr<NewsLog> m_log;
};

// 14 March 2025 at hh:mm in Hong Kong, as a C time.
int32_t At(int h, int m) { return 1741881600 + h * 3600 + m * 60; }

CNewsRecord Story(int h, int m, uint16_t group) {
  CNewsRecord r;
  r.m_cLanguage = 'E';
  r.m_nTime = At(h, m);
  r.m_nGroup = group;
  r.SetSourceText("QSNEWS");
  return r;
}

bool Has(const std::vector<std::string>& v, const std::string& prefix) {
  for (const std::string& s : v)
    if (s.rfind(prefix, 0) == 0) return true;
  return false;
}

class NewsEndToEndTest : public EndToEndTest {
 protected:
  // Logs in to a server whose clock stands at 16:30 on 14 March 2025 and
  // waits for its time, which makes that the current day; the news cache, or
  // null.
  CHistNewsCache* ConnectOnTheDay(const std::string& tickMs) {
    const unsigned tcpPort =
        StartServer({"--max-seconds", "60", "--tick-ms", tickMs, "--clock", "2025-03-14T16:30:00", "--verbose"});
    if (tcpPort == 0 || !ConnectAndLogin(tcpPort)) return nullptr;
    if (!PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; }))
      return nullptr;
    return GetHistNewsCache();
  }
};

TEST_F(NewsEndToEndTest, OverlappingNewsRequestsEachGetTheirOwnReply) {
  CHistNewsCache* cache = ConnectOnTheDay("20");
  ASSERT_NE(cache, nullptr);
  auto log = std::make_shared<NewsLog>();

  // A page and two stories go out together; the stories' ids share the
  // page's range.
  cache->RequestPage("000", 0, 0, std::make_unique<NewsWatcher>(1, log), nullptr);
  const CNewsRecord a = Story(9, 0, 1), b = Story(10, 20, 2);
  cache->RequestStory(a, std::make_unique<NewsWatcher>(2, log));
  cache->RequestStory(b, std::make_unique<NewsWatcher>(3, log));
  ASSERT_TRUE(PumpUntil([&] { return Has(log->lists, "1 FINISH") && log->texts.size() == 2; }))
      << ::testing::PrintToString(log->lists) << ::testing::PrintToString(log->texts);
  EXPECT_TRUE(Has(log->texts, "2 " + a.GetKey() + " Story of group 1 at 09:00."));
  EXPECT_TRUE(Has(log->texts, "3 " + b.GetKey() + " Story of group 2 at 10:20."));
  // 00:00 and every 20 minutes from 08:00 to 16:20: 27 headlines in batches.
  const CNewsList* page = cache->GetPage("E000");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetCount(), 27);
  EXPECT_EQ(page->GetAt(26)->m_nTime, At(16, 20));
  EXPECT_FALSE(cache->IsPageBusy());

  // The same page again: only newer news is fetched, and nothing repeats.
  cache->RequestPage("000", 0, 0, std::make_unique<NewsWatcher>(4, log), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return Has(log->lists, "4 FINISH"); }));
  EXPECT_EQ(cache->GetPage("E000")->GetCount(), 27);

  // A search of the day's headlines.
  int owner = 0;
  cache->RequestSearch("oil prices", 'H', 'E', 'E', std::make_unique<NewsWatcher>(5, log), &owner, At(0, 0), At(16, 30),
                       0);
  ASSERT_TRUE(PumpUntil([&] { return Has(log->lists, "5 SN_FINISH"); })) << ::testing::PrintToString(log->lists);
  EXPECT_TRUE(Has(log->lists, "5 SN_FINISH 4 25/03/14 15:20 Oil prices ease #23"))
      << ::testing::PrintToString(log->lists);

  // A watched page gets pushed headlines, which also join the day's page.
  CNewsWatchManager* watch = GetNewsWatchManager();
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(watch->StartWatching(std::make_unique<NewsWatcher>(6, log), "E000"), 1);
  ASSERT_TRUE(PumpUntil([&] { return !log->updates.empty(); })) << ServerLogText();
  EXPECT_NE(log->updates[0].find("Flash"), std::string::npos) << log->updates[0];
  EXPECT_GE(cache->GetPage("E000")->GetCount(), 28);
  EXPECT_TRUE(ServerComplaints().empty()) << ::testing::PrintToString(ServerComplaints());
}

// The day's "headline.ar" seeds the page before the server is asked: a page
// stored newest first, with equal times, stands in the order inserting its
// records one by one gave, and the server's newer news joins after it.
TEST_F(NewsEndToEndTest, HeadlineFileNewestFirstThenTheServersNews) {
  // Laid out by hand: the day, "C000" absent, "E000" with five records
  // (language, flag, group, time, source, headline, has-story, related).
  std::string file;
  const auto u32 = [&file](uint32_t v) {
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(v >> (8 * i)));
  };
  const auto text = [&file](const std::string& t) {
    file.push_back(static_cast<char>(t.size()));
    file += t;
  };
  u32(2025);
  u32(3);
  u32(14);
  text("C000");
  u32(0);
  text("E000");
  u32(1);
  u32(5);
  const std::pair<int32_t, const char*> records[] = {
      {At(16, 20), "F1"}, {At(16, 20), "F2"}, {At(16, 0), "F3"}, {At(16, 20), "F4"}, {At(16, 0), "F5"}};
  for (const auto& [time, headline] : records) {
    file += "E ";
    file.push_back(1);
    file.push_back(0);
    u32(static_cast<uint32_t>(time));
    text("QSNEWS");
    text(headline);
    u32(0);
    text("");
  }
  const auto path = ProgramFile("headline.ar");
  ASSERT_TRUE(path && AtomicWriteFile(*path, file));

  CHistNewsCache* cache = ConnectOnTheDay("0");
  if (!cache) std::filesystem::remove(*path);
  ASSERT_NE(cache, nullptr);
  auto log = std::make_shared<NewsLog>();
  cache->RequestPage("000", 0, 0, std::make_unique<NewsWatcher>(1, log), nullptr);
  const bool finished = PumpUntil([&] { return Has(log->lists, "1 FINISH"); });
  std::filesystem::remove(*path);
  ASSERT_TRUE(finished) << ::testing::PrintToString(log->lists);
  // The file's page first, as it stood; then asked from its second newest
  // record on, the server's 16:20 headline after the file's.
  EXPECT_EQ(log->lists.front(), "1 BATCH 5 F4");
  const CNewsList* page = cache->GetPage("E000");
  ASSERT_NE(page, nullptr);
  std::string order;
  for (int32_t i = 0; i < page->GetCount(); ++i) {
    const std::string& h = page->GetAt(i)->m_strHeadline;
    order += (h.size() == 2 && h[0] == 'F' ? h : "server") + " ";
  }
  EXPECT_EQ(order, "F3 F5 F1 F2 F4 server ");
  EXPECT_EQ(page->GetAt(page->GetCount() - 1)->m_nTime, At(16, 20));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
