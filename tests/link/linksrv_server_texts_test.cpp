/*
 * Feeds raw server messages through the client and checks what reaches the shell, the settings and
 * the registered receivers. The first byte of a message picks its class, and the kind letter
 * before the text picks the character conversion. Texts and notices end as lines in notices.calls,
 * while address notices change the saved server list and show nothing. Refusals are routed by
 * their wording or bracketed code to the probes, the framer, the news sink or the search hook. The
 * ServerTextRules tests call the splitting and address rules directly. Settings and calls carry
 * over between messages, so tests with several messages clear them in between.
 */
#include <gtest/gtest.h>

#include "link/client/client_shell.h"
#include "linksrv_fixture.h"
#include "platform/textconv.h"
#include "platform/trim.h"

namespace clienttest {
namespace CV_TEST_NS {

using namespace servertexts;

// The class bytes stand apart from the text because a hex escape takes in every hex digit after
// it: "\x67E" would be read as one escape.
const std::string kText = "\x67";     // 103
const std::string kNotice = "\x68";   // 104
const std::string kNoticeV = "\x69";  // 105
const std::string kRefusal = "\x7a";  // 122

class ServerTextTest : public LinkServerTest {};

TEST_F(ServerTextTest, TextIsCutToFortyTrimmedAndReachesMarqueeAndSystemView) {
  // 50 characters: two leading blanks, then 48 letters; the cut keeps 40.
  const std::string body = "  ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
  ASSERT_EQ(body.size(), 50u);
  FeedAndDispatch({kText + "E" + body});
  // The cut comes before the trim: 40 characters include the two leading blanks, so 38 letters are
  // left.
  const std::string kept = body.substr(2, 38);
  // 69 is the character code of the kind letter 'E'. The marquee text gets two trailing blanks,
  // the system view does not.
  EXPECT_EQ(notices.calls, (std::vector<std::string>{"System M [" + kept + "]", "Marquee 69 [" + kept + "  ]"}));
}

TEST_F(ServerTextTest, TextWithoutActiveDocumentStillReachesMarquee) {
  notices.hasDocument = false;
  FeedAndDispatch({kText + "EMarket closed"});
  // Both calls are still made; the false result of the system view must not stop the marquee.
  ASSERT_EQ(notices.calls.size(), 2u);
  EXPECT_EQ(notices.calls[1], "Marquee 69 [Market closed  ]");
}

TEST_F(ServerTextTest, DelayMarkerNotesTheMarketBeforeIt) {
  const std::string marker(kDelayMarker);
  FeedAndDispatch({kText + "C" + marker + " all"});  // at the start: no market
  // rfind with position 0 matches only at the start, so this counts the lines that begin with
  // "Delayed".
  EXPECT_EQ(std::count_if(notices.calls.begin(), notices.calls.end(),
                          [](const std::string& c) { return c.rfind("Delayed", 0) == 0; }),
            0);
  notices.calls.clear();
  FeedAndDispatch({kText + "CSGX " + marker});
  ASSERT_FALSE(notices.calls.empty());
  // In language 1 the delay is given as an English phrase; in languages 2 and 3 the marker itself
  // is passed on, converted for 3.
  EXPECT_EQ(notices.calls[0], "Delayed [SGX] [delayed in 15 minutes]");
  // The text itself is shown unchanged.
  EXPECT_EQ(notices.calls.back(), "Marquee 69 [SGX " + marker + "  ]");

  notices.calls.clear();
  AppSettings().m_nLanguage = 2;
  FeedAndDispatch({kText + "CSGX " + marker});
  ASSERT_FALSE(notices.calls.empty());
  EXPECT_EQ(notices.calls[0], "Delayed [SGX] [" + marker + "]");

  // Simplified Chinese: the converted text holds the converted marker.
  notices.calls.clear();
  AppSettings().m_nLanguage = 3;
  FeedAndDispatch({kText + "CSGX " + marker});
  ASSERT_FALSE(notices.calls.empty());
  EXPECT_EQ(notices.calls[0], "Delayed [SGX] [" + Big5ToGB(marker) + "]");
  // Without this the check above would also pass if the conversion did nothing.
  EXPECT_NE(Big5ToGB(marker), marker);
}

// 'C' text is Big5 and changes only for language 3; 'S' text is GB and changes for language 2. 'E'
// text passes through untouched, even when its bytes would convert.
TEST_F(ServerTextTest, KindLetterChoosesConversion) {
  const std::string big5 = "\xA4\xA4\xB0\xEA";  // "China" in Big5
  EXPECT_EQ(ConvertServerText('C', big5, 3), Big5ToGB(big5));
  EXPECT_NE(ConvertServerText('C', big5, 3), big5);
  EXPECT_EQ(ConvertServerText('C', big5, 2), big5);
  EXPECT_EQ(ConvertServerText('C', big5, 1), big5);
  const std::string gb = Big5ToGB(big5);
  EXPECT_EQ(ConvertServerText('S', gb, 2), GBToBig5(gb));
  EXPECT_EQ(ConvertServerText('S', gb, 3), gb);
  EXPECT_EQ(ConvertServerText('E', gb, 2), gb);
}

TEST_F(ServerTextTest, DoubleLoginInTextOrNoticeSetsTheFlagAndShowsTheNotice) {
  // The phrase is found in any letter case and anywhere in the text. The server's wording is then
  // replaced by one fixed sentence.
  FeedAndDispatch({kText + "EYour id: Double Login detected"});
  EXPECT_TRUE(notices.doubleLogin);
  EXPECT_EQ(notices.calls.back(), "Marquee 69 [Your account has been double login.  ]");

  // The flag is lowered again so that the next check depends on the notice alone.
  notices.doubleLogin = false;
  notices.calls.clear();
  FeedAndDispatch({kNotice + "Nsomeone else made a double login"});
  EXPECT_TRUE(notices.doubleLogin);
  // Unlike a text, a notice goes to the marquee first and without the two blanks, then to the
  // system view and the message window. 78 is the code of 'N'.
  EXPECT_EQ(notices.calls, (std::vector<std::string>{"Marquee 78 [Your account has been double login.]",
                                                     "System M [Your account has been double login.]",
                                                     "Message [Your account has been double login.]"}));
}

TEST_F(ServerTextTest, RefusedServiceSetsNoAccessAndIsStillShown) {
  // Blanks and the line end around the text are trimmed before it is shown.
  FeedAndDispatch({kNoticeV + "W  This account may not be used with Vantle \r\n"});
  EXPECT_TRUE(notices.accessRefused);
  EXPECT_FALSE(notices.doubleLogin);
  EXPECT_EQ(notices.calls.back(), "Message [This account may not be used with Vantle]");
}

TEST_F(ServerTextTest, SupportNumberIsReplacedOnlyForHostMapSubscribers) {
  AppSettings().m_strSupportPhone = "2111 0000";
  AppSettings().m_strAltSupportPhone = "3999 1234";
  AppSettings().m_strNetVariable = "30100";
  // The number appears twice to show that each occurrence is replaced, not only the first.
  FeedAndDispatch({kNotice + "ECall 2111 0000 or 2111 0000"});
  EXPECT_EQ(notices.calls.back(), "Message [Call 3999 1234 or 3999 1234]");
  // The same limits apply as for fetching the host map: 29999 and 30401 fall just outside.
  for (const char* outside : {"29999", "30401", ""}) {
    notices.calls.clear();
    AppSettings().m_strNetVariable = outside;
    FeedAndDispatch({kNotice + "ECall 2111 0000"});
    EXPECT_EQ(notices.calls.back(), "Message [Call 2111 0000]") << outside;
  }
}

// The saved addresses as the next start reads them.
std::array<std::string, 3> ReloadedAddresses() {
  CAppSettings& s = AppSettings();
  // The slots are emptied first so that old values in memory cannot pass for stored ones.
  for (int i = 0; i < 3; ++i) s.m_strConnList[i].clear();
  s.LoadGeneral();
  return {std::string(Trim(s.m_strConnList[0])), std::string(Trim(s.m_strConnList[1])),
          std::string(Trim(s.m_strConnList[2]))};
}

TEST_F(ServerTextTest, AddressNoticeSetsAndSavesTheServers) {
  struct Case {
    std::string text;
    std::array<std::string, 3> expected;
  };
  // Eight X in either case mark the notice, and the list starts after the first colon, so the
  // later colon in q1.example:4200 stays part of the address. Pieces are split at "==", a fourth
  // is dropped, and slots without a piece become empty.
  const Case cases[] = {
      {"XXXXXXXX:alpha==beta==gamma==delta", {"alpha", "beta", "gamma"}},
      {"xxxxxxxx new hosts:q1.example:4200==q2.example", {"q1.example:4200", "q2.example", ""}},
      // The piece after the last "==" needs two characters.
      {"XXXXXXXX:alpha==b", {"alpha", "", ""}},
  };
  for (const Case& c : cases) {
    AppSettings().m_strConnList = {"old1", "old2", "old3", "", ""};
    // Known old values are stored first, so an emptied slot proves that the notice overwrote it.
    AppSettings().SaveGeneral();
    notices.calls.clear();
    FeedAndDispatch({kNotice + "E" + c.text});
    EXPECT_TRUE(notices.calls.empty()) << c.text;  // nothing is shown
    EXPECT_EQ(ReloadedAddresses(), c.expected) << c.text;
  }
}

TEST_F(ServerTextTest, AddressNoticeWithoutValidAddressChangesNothing) {
  // A single bad piece rejects the whole notice: "good.example" is not taken over when "bad host"
  // follows it.
  for (const std::string text :
       {"XXXXXXXX no colon here", "XXXXXXXX:", "XXXXXXXX:a", "XXXXXXXX:good.example==bad host==x.example",
        "XXXXXXXX:evil\x01host", "XXXXXXXX:host:99999", "XXXXXXXX:-lead.example"}) {
    AppSettings().m_strConnList = {"old1", "old2", "old3", "", ""};
    AppSettings().SaveGeneral();
    FeedAndDispatch({kNotice + "E" + text});
    // This must come before ReloadedAddresses, which clears and reloads the same list.
    EXPECT_EQ(AppSettings().m_strConnList[0], "old1") << text;
    EXPECT_EQ(ReloadedAddresses(), (std::array<std::string, 3>{"old1", "old2", "old3"})) << text;
  }
}

TEST(ServerTextRules, RefusalSplitsAtBracketRuns) {
  struct Case {
    const char* text;
    const char* first;
    const char* code;  // null: none
  };
  // A run of brackets of either kind counts as one separator, and a run at the start is skipped,
  // so "(lead)rest" gives the text "lead" and the code "rest". Blanks are kept on both parts, and
  // a third part such as " tail" is ignored.
  const Case cases[] = {
      {"Symbol not found (S.D05     )", "Symbol not found ", "S.D05     "},
      {"Bad ((X1)) tail", "Bad ", "X1"},
      {"(lead)rest", "lead", "rest"},
      {"no code", "no code", nullptr},
      {"", "", nullptr},
      {"((()))", "", nullptr},
  };
  for (const Case& c : cases) {
    const CRefusal r = SplitRefusal(c.text);
    EXPECT_EQ(r.text, c.first) << c.text;
    EXPECT_EQ(r.code.has_value(), c.code != nullptr) << c.text;
    if (c.code && r.code) {
      EXPECT_EQ(*r.code, c.code) << c.text;
    }
  }
}

TEST(ServerTextRules, ServerAddresses) {
  // Ports run from 1 to 65535, a name may be a single character, and underscores are allowed.
  for (const char* good : {"a", "q1.example.com", "10.0.0.1:443", "host_1:65535", "h-2:1"})
    EXPECT_TRUE(IsValidServerAddress(good)) << good;
  // A colon must be followed by a valid port, a second colon is refused, and a name may not start
  // with '-' or '.'.
  for (const char* bad : {"", ":80", "host:", "host:0", "host:65536", "host:8a", "a b", "host\t", "-x", ".x", "ho/st",
                          "host:80:81", "h\x7f"})
    EXPECT_FALSE(IsValidServerAddress(bad)) << bad;
  EXPECT_FALSE(IsValidServerAddress(std::string(254, 'a')));
}

// A class-122 refusal of the Singapore default symbol ends its probe and
// starts the host-map update with the Singapore value 0.
TEST_F(ServerTextTest, RefusedSingaporeProbeStartsHostMapUpdate) {
  // After the class byte come four digits, the kind letter and the text. The code is the symbol
  // padded with blanks to ten characters.
  FeedAndDispatch({kRefusal + "0000SSymbol not found (K1155     )"});
  EXPECT_EQ(client->GetProbeFlag(2), 0);
  // Settling probe 2 alone starts nothing; the update waits for the refusal that settles probe 3.
  EXPECT_TRUE(recording->hostMapCalls.empty());
  FeedAndDispatch({kRefusal + "0000SSymbol not found (s.d05     )"});
  EXPECT_EQ(client->GetProbeFlag(3), 0);
  // Probe 1 is still unknown and is passed on as -1, followed by the two zeros. The lower-case
  // code was accepted.
  EXPECT_EQ(recording->hostMapCalls, (std::vector<std::string>{"-1,0,0"}));
  // Only a probe still unknown changes.
  FeedAndDispatch({kRefusal + "0000SSymbol not found (S.D05     )"});
  EXPECT_EQ(recording->hostMapCalls.size(), 1u);
  // The code must match the padded symbol.
  FeedAndDispatch({kRefusal + "0000SSymbol not found (T1101)"});
  EXPECT_EQ(client->GetProbeFlag(1), -1);
}

TEST_F(ServerTextTest, SequenceRefusalResetsTheFramerNumbers) {
  // Numbers other than the reset values are set first, so that the reset can be seen.
  framer->SetSequences(17, 23);
  FeedAndDispatch({kRefusal + "0000QSequence error (X)"});
  EXPECT_EQ(framer->GetExpectedReceiveSequence(), 0xFFFF);
  EXPECT_EQ(framer->GetNextSendSequence(), 0);
}

class RecordingNewsErrors : public CNewsRequestErrorSink {
 public:
  void OnRequestError(uint16_t id, const std::string& text) override {
    calls.push_back(std::to_string(id) + " [" + text + "]");
  }
  std::vector<std::string> calls;
};

class RecordingSearchPage : public CStockSearchHook {
 public:
  void OnSearchResult(const std::string& result, int last, int error) override {
    calls.push_back("[" + result + "] " + std::to_string(last) + " " + std::to_string(error));
  }
  std::vector<std::string> calls;
};

TEST_F(ServerTextTest, NewsAndSearchRefusalsReachTheirReceivers) {
  RecordingNewsErrors news;
  RecordingSearchPage page;
  SetNewsRequestErrorSink(&news);
  SetStockSearchHook(&page);
  // The four digits are the request id, so "0042" arrives as 42. The padding and the bracketed
  // code are removed. Request 42 goes to the news sink only, the timeout of 44 to the search hook
  // only, and the access refusal of 43 to both.
  FeedAndDispatch({kRefusal + "0042EHeadline not found" + std::string(30, ' ') + "(N1)",
                   kRefusal + "0043AAccess denied to this filter", kRefusal + "0044Afilter timed out"});
  // Both receivers are locals of this test, so they are unregistered before they go out of scope.
  SetNewsRequestErrorSink(nullptr);
  SetStockSearchHook(nullptr);
  EXPECT_EQ(news.calls, (std::vector<std::string>{"42 [Headline not found]", "43 [Access denied to this filter]"}));
  EXPECT_EQ(page.calls, (std::vector<std::string>{"[Access denied to this filter] 1 1", "[filter timed out] 1 1"}));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
