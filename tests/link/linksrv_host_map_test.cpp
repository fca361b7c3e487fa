/*
 * Checks when the client asks for the host map and what an answer does to the saved server
 * addresses. UpdateHostMap runs for real, but a fake fetcher keeps the URL and the completion
 * callback, and the test plays the server by calling that callback with a status and a body. The
 * result is judged by reloading the settings, so a change counts only if it was also saved. The
 * last test calls the parsing helpers directly, without a client.
 */
#include <gtest/gtest.h>

#include "link/client/host_map.h"
#include "linksrv_fixture.h"
#include "platform/trim.h"

namespace clienttest {
namespace CV_TEST_NS {

using namespace hostmap;

class FakeFetcher : public CHostMapFetcher {
 public:
  // Every URL is kept but only the latest callback, so a test must answer one request before it
  // starts the next if it needs both answers.
  void Fetch(const std::string& url, Done done) override {
    urls.push_back(url);
    pending = std::move(done);
  }
  std::vector<std::string> urls;
  Done pending;
};

// The client whose UpdateHostMap is the real one.
class HostMapTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    CAppSettings& s = AppSettings();
    savedNet = s.m_strNetVariable;
    savedHost = s.m_strHostMapHost;
    savedList = s.m_strConnList;
    s.m_strNetVariable = "30123";
    s.m_strHostMapHost = "www.larkspire.example";
    s.m_strConnList = {"keep1", "keep2", "keep3", "", ""};
    // Saved() reads from storage, so the keep values must be stored before a test can show that
    // they survived.
    s.SaveGeneral();
    SetHostMapFetcher(&fetcher);
  }
  void TearDown() override {
    // The fetcher is a member of this fixture, so it is unregistered before the fixture goes away.
    SetHostMapFetcher(nullptr);
    CAppSettings& s = AppSettings();
    s.m_strNetVariable = savedNet;
    s.m_strHostMapHost = savedHost;
    s.m_strConnList = savedList;
    ClientTest::TearDown();
  }
  // The saved addresses as the next start reads them.
  static std::array<std::string, 3> Saved() {
    CAppSettings& s = AppSettings();
    // Blanking the list in memory first means that whatever is compared afterwards came from
    // LoadGeneral.
    s.m_strConnList = {"", "", "", "", ""};
    s.LoadGeneral();
    return {std::string(Trim(s.m_strConnList[0])), std::string(Trim(s.m_strConnList[1])),
            std::string(Trim(s.m_strConnList[2]))};
  }

  FakeFetcher fetcher;
  std::string savedNet, savedHost;
  std::array<std::string, CAppSettings::kListSlots> savedList;
};

TEST_F(HostMapTest, OnlyHostMapSubscribersFetch) {
  // These lie just outside the range 30000 to 30400 or are not numbers at all; the second loop
  // shows that both ends of the range are included.
  for (const char* net : {"29999", "30401", "abc", ""}) {
    AppSettings().m_strNetVariable = net;
    client->UpdateHostMap(1, 1, 1);
  }
  EXPECT_TRUE(fetcher.urls.empty());
  for (const char* net : {"30000", "30400"}) {
    AppSettings().m_strNetVariable = net;
    client->UpdateHostMap(1, 1, 1);
  }
  EXPECT_EQ(fetcher.urls, (std::vector<std::string>(2, "https://www.larkspire.example/temp/HostMap.txt")));
}

TEST_F(HostMapTest, ProbeOutcomesChooseTheSection) {
  const char* map = "[111]\nIP1=a111.example\n[101]\nIP1=a101.example\n[110]\nIP1=a110.example\n";
  struct Case {
    int tw, kl, sg;
    const char* first;  // null: nothing fetched
  };
  // The section name is the three outcomes written side by side, so 1, 0, 1 reads [101]. Nothing
  // is fetched when tw is 0 or -1, or when tw is the only 1.
  const Case cases[] = {{1, 1, 1, "a111.example"}, {1, 0, 1, "a101.example"}, {1, 1, 0, "a110.example"},
                        {0, 1, 1, nullptr},        {-1, 1, 1, nullptr},       {1, 0, 0, nullptr}};
  for (const Case& c : cases) {
    // Leftovers of the case before would otherwise pass for a fetch made by this one.
    fetcher.urls.clear();
    fetcher.pending = nullptr;
    client->UpdateHostMap(c.tw, c.kl, c.sg);
    if (!c.first) {
      EXPECT_TRUE(fetcher.urls.empty()) << c.tw << c.kl << c.sg;
      continue;
    }
    ASSERT_TRUE(fetcher.pending);
    fetcher.pending(200, map);
    EXPECT_EQ(Saved()[0], c.first);
  }
}

TEST_F(HostMapTest, ASectionWithOnlyIP2ChangesOnlyTheSecond) {
  client->UpdateHostMap(1, 1, 1);
  ASSERT_TRUE(fetcher.pending);
  // The session may be gone by the time the answer comes.
  Services().client.Reset(nullptr);
  // The pointer would still name the client that was just given up. The callback below has to work
  // from the settings alone.
  client = nullptr;
  // The [110] entry must be ignored, while the comment line, the CRLF ends and the blanks around
  // the key and its value must do no harm. Slots without an entry keep their old address.
  fetcher.pending(200, "; servers\r\n[110]\r\nIP1=wrong.example\r\n[111]\r\n IP2 = second.example:443 \r\n");
  EXPECT_EQ(Saved(), (std::array<std::string, 3>{"keep1", "second.example:443", "keep3"}));
}

TEST_F(HostMapTest, ABadMapChangesNothing) {
  // Most of these hold a good IP1, so they show that one fault discards the whole map and not just
  // its own line. The length 25 is 23 visible and newline characters, the written NUL and the
  // literal's own terminator; without it the string would end at the first NUL. The '#' case is 23
  // bytes over kMaxBytes.
  const std::string bad[] = {
      "[111]\nIP1=good.example\nIP2=bad host\n",
      "[111]\nIP1=good.example\nIP3=evil\x1b[2J\n",
      "[111]\nIP1=good.example:70000\n",
      std::string("[111]\nIP1=good.example\n\0", 25),
      "[111]\nIP1=good.example\n" + std::string(kMaxBytes, '#'),
      "[112]\nIP1=good.example\n",  // no section for the outcome
      "",
  };
  for (const std::string& text : bad) {
    client->UpdateHostMap(1, 1, 1);
    ASSERT_TRUE(fetcher.pending);
    AppSettings().m_strConnList = {"keep1", "keep2", "keep3", "", ""};
    fetcher.pending(200, text);
    // Memory is checked first because Saved() overwrites the list in memory.
    EXPECT_EQ(AppSettings().m_strConnList[0], "keep1") << text.substr(0, 40);
    EXPECT_EQ(Saved(), (std::array<std::string, 3>{"keep1", "keep2", "keep3"})) << text.substr(0, 40);
  }
  // A failed fetch changes nothing either.
  client->UpdateHostMap(1, 1, 1);
  // The status decides, not the body: this map is well formed and still must not be used.
  fetcher.pending(404, "[111]\nIP1=good.example\n");
  fetcher.pending(0, "");
  EXPECT_EQ(Saved(), (std::array<std::string, 3>{"keep1", "keep2", "keep3"}));
}

TEST_F(HostMapTest, HostSettingMustBeAHostName) {
  // An empty host, a path, a blank or a scheme stops the fetch, whereas a port is accepted, as the
  // MapUrl check shows.
  for (const char* host : {"", "evil.example/path?", "a b", "https://x"}) {
    AppSettings().m_strHostMapHost = host;
    client->UpdateHostMap(1, 1, 1);
  }
  EXPECT_TRUE(fetcher.urls.empty());
  EXPECT_EQ(MapUrl("maps.example:8443"), std::optional<std::string>("https://maps.example:8443/temp/HostMap.txt"));
}

TEST(HostMapRules, ParseReadsTheNamedSection) {
  // Keys match in either letter case and in any order, and quotes around a value are dropped. The
  // missing IP2 gives nullopt, which is how a slot is left alone instead of being emptied.
  const CHostMapEntries e = ParseHostMap("[101]\nIP1=x.example\n[111]\nip3=\"c.example\"\nIP1=a.example\n", "111");
  ASSERT_TRUE(e.Ok()) << e.error;
  EXPECT_EQ(e.addresses[0], std::optional<std::string>("a.example"));
  EXPECT_EQ(e.addresses[1], std::nullopt);
  EXPECT_EQ(e.addresses[2], std::optional<std::string>("c.example"));
  // A probe of -1 adds its minus sign, and the four characters that result cannot be a section
  // name.
  EXPECT_EQ(ProbeText(-1, 1, 0), "-110");
  EXPECT_FALSE(IsMapSection("-110"));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
