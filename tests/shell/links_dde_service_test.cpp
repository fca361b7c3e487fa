// The spreadsheet link service over the data managers: connections, links,
// advises of live values, reconnection.
#include <gtest/gtest.h>

#include <map>

#include "history/managers_fixture.h"
#include "settings/app_settings.h"
#include "shell/links/dde_service.h"
#include "shell/text_helpers.h"

namespace CV_TEST_NS {

class RecordingAdvises : public CDdeAdviseSink {
 public:
  void DdePostAdvise(const std::string& topic, const std::string& item, const std::string& text) override {
    lines.push_back(topic + " " + item + " " + text);
  }
  std::vector<std::string> lines;
};

class DdeServiceTest : public mgrtest::ManagerFixture {
 protected:
  void SetUp() override {
    ManagerFixture::SetUp();
    m_savedRights = AppSettings().m_strCapabilities;
    AppSettings().m_strCapabilities = "01000000";
    AddSymbol("0005", "36E");
    service = std::make_unique<CDdeService>(advises);
  }
  void TearDown() override {
    service.reset();
    AppSettings().m_strCapabilities = m_savedRights;
    ManagerFixture::TearDown();
  }
  std::string Run(std::string_view line) { return service->DdeServerCallback(line, conversation); }

  RecordingAdvises advises;
  CDdeConversation conversation;
  std::unique_ptr<CDdeService> service;
  std::string m_savedRights;
};

TEST_F(DdeServiceTest, ConnectNeedsTheRightAndTheServiceName) {
  EXPECT_EQ(Run("REQUEST 0005 L133@1:1"), "NACK");
  EXPECT_EQ(Run("CONNECT Other"), "NACK");
  AppSettings().m_strCapabilities = "10000000";
  EXPECT_EQ(Run("CONNECT Corvanti"), "NACK");
  AppSettings().m_strCapabilities = "01000000";
  EXPECT_EQ(Run("CONNECT corvanti"), "ACK");
  EXPECT_EQ(Run("EXECUTE [anything]"), "NACK");
  EXPECT_EQ(Run("REQUEST 0005"), "NACK");
  EXPECT_EQ(Run("FROB 0005 L133@1:1"), "NACK");
}

TEST_F(DdeServiceTest, AdvisedLinkFollowsTheLiveValueAndIsReusedWhenRequestedAgain) {
  ASSERT_EQ(Run("CONNECT"), "ACK");
  EXPECT_EQ(Run("ADVISE 0005 L133@1:1"), "ACK");
  EXPECT_EQ(Run("REQUEST 0005 l133@1:1"), "ACK");
  EXPECT_EQ(service->GetLinkCount(), 1u);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);
  EXPECT_TRUE(conversation.Advises("0005", "l133@1:1"));
  advises.lines.clear();
  Quote("0005", 133, "1.5K");
  EXPECT_EQ(advises.lines, (std::vector<std::string>{"0005 L133@1:1 1500.000000"}));
  EXPECT_EQ(service->GetItemText("0005", "L133@1:1"), "1500.000000");
  // A poke is acknowledged and advises the unchanged value.
  advises.lines.clear();
  EXPECT_EQ(Run("POKE 0005 L133@1:1 999"), "ACK");
  EXPECT_EQ(advises.lines, (std::vector<std::string>{"0005 L133@1:1 1500.000000"}));
  // The advise stop gives the conversation's link back: it was the only holder.
  EXPECT_EQ(Run("UNADVISE 0005 L133@1:1"), "ACK");
  EXPECT_FALSE(conversation.Advises("0005", "L133@1:1"));
  EXPECT_EQ(service->GetLinkCount(), 0u);
  EXPECT_EQ(ItemWatchers("0005", 133), 0);

  // Names are cut to 19 bytes.
  EXPECT_EQ(Run("REQUEST ABCDEFGHIJKLMNOPQRSTUVWXYZ L133@1:1"), "ACK");
  EXPECT_EQ(service->GetItemText("ABCDEFGHIJKLMNOPQRS", "L133@1:1"), "");
  EXPECT_EQ(service->GetLinkCount(), 1u);
}

TEST_F(DdeServiceTest, ConversationsHoldTheirLinksWithinABoundAndGiveThemBackWhenTheyEnd) {
  ASSERT_EQ(Run("CONNECT"), "ACK");
  CDdeConversation other;
  ASSERT_EQ(service->DdeServerCallback("CONNECT", other), "ACK");
  // Both advise one item: one link, one watch.
  ASSERT_EQ(service->DdeServerCallback("ADVISE 0005 L133@1:1", other), "ACK");
  ASSERT_EQ(Run("ADVISE 0005 L133@1:1"), "ACK");
  EXPECT_EQ(service->GetLinkCount(), 1u);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);

  // A flood of new items: the conversation's bound holds, and what is
  // beyond it is refused without a link or a watch.
  const size_t bound = CDdeService::kMaxConversationLinks;
  std::map<std::string, size_t> answers;
  for (size_t i = 0; i < bound + 20; ++i) {
    const std::string verb = i % 2 ? "ADVISE" : "REQUEST";
    ++answers[verb + " " + Run(verb + " 0005 L133#" + std::to_string(i))];
  }
  EXPECT_EQ(answers, (std::map<std::string, size_t>{{"ADVISE ACK", (bound - 1) / 2},
                                                    {"ADVISE NACK", 20 / 2 + 1},
                                                    {"REQUEST ACK", (bound - 1) - (bound - 1) / 2},
                                                    {"REQUEST NULL", 20 / 2}}));
  EXPECT_EQ(service->GetLinkCount(), bound);
  EXPECT_EQ(ItemWatchers("0005", 133), static_cast<int>(bound));
  // The other conversation still has room of its own.
  EXPECT_EQ(service->DdeServerCallback("ADVISE HSI L133@1:1", other), "ACK");

  // The flooding conversation ends: all it held alone goes, watches,
  // values and topics; the shared link stays with the other one and still
  // follows the value.
  service->EndConversation(conversation);
  EXPECT_EQ(service->GetLinkCount(), 2u);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);
  EXPECT_EQ(service->GetItemCount(), 3u);  // "System" "Topics" and the two links
  advises.lines.clear();
  Quote("0005", 133, "12.5");
  EXPECT_EQ(advises.lines, (std::vector<std::string>{"0005 L133@1:1 12.5"}));

  // A new link takes a number given back, and watches its own item only.
  ASSERT_EQ(Run("ADVISE 0005 P147@1:1"), "ACK");
  EXPECT_EQ(ItemWatchers("0005", 147), 1);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);

  // The last holders stop: nothing is left but the system topic.
  EXPECT_EQ(service->DdeServerCallback("UNADVISE 0005 L133@1:1", other), "ACK");
  EXPECT_EQ(service->DdeServerCallback("UNADVISE HSI L133@1:1", other), "ACK");
  service->EndConversation(conversation);
  EXPECT_EQ(service->GetLinkCount(), 0u);
  EXPECT_EQ(ItemWatchers("0005", 133), 0);
  EXPECT_EQ(ItemWatchers("0005", 147), 0);
  EXPECT_EQ(service->GetItemCount(), 1u);
  EXPECT_EQ(service->GetTopicCount(), 1u);
}

TEST_F(DdeServiceTest, LinksMadeOfflineAreWatchedAfterTheNextLogin) {
  ASSERT_EQ(Run("CONNECT"), "ACK");
  list->Broadcast(kStateOffline);
  runTime.dataManagersReady = false;
  EXPECT_EQ(Run("REQUEST 0005 L133@2:3"), "NULL");
  EXPECT_EQ(ItemWatchers("0005", 133), 0);
  runTime.dataManagersReady = true;
  list->Broadcast(kStateOnline);
  EXPECT_EQ(ItemWatchers("0005", 133), 1);
  Quote("0005", 133, "10.5/11.0");
  EXPECT_EQ(service->GetItemText("0005", "L133@2:3"), "11.0");
}

TEST_F(DdeServiceTest, NamesAreShownInGBOnGBSystemsOnly) {
  // Big5 and GB bytes of the same name (Bank of China, traditional and
  // simplified), from the program's own conversion tables.
  const std::string big5 = "\xa4\xa4\xb0\xea\xbb\xc8\xa6\xe6";
  const std::string gb = "\xd6\xd0\xb9\xfa\xd2\xf8\xd0\xd0";
  struct Case {
    int codePageKind;  // 2 GB, 1 Big5, 0 neither
    int32_t language;
    const char* item;
    int quotedField;
    std::string text;
  } cases[] = {
      {2, 3, "L142@1:1", 142, gb},
      {2, 3, "L211@1:1", 211, gb},
      // Field 210 is watched as 211 in a Chinese interface.
      {2, 3, "L210@1:1", 211, gb},
      {2, 1, "L142@1:1", 142, gb},
      {1, 2, "L142@1:1", 142, big5},
      {0, 1, "L211@1:1", 211, big5},
      // Other fields stay as the network sent them.
      {2, 3, "L133@1:1", 133, big5},
      // Parts are cut from the converted text: the second of two is the
      // last two characters.
      {2, 3, "L142@2:2", 142, gb.substr(4)},
  };
  struct Restore {
    int kind = GetSystemCodePageKind();
    int32_t language = AppSettings().m_nLanguage;
    ~Restore() {
      SetSystemCodePageKind(kind);
      AppSettings().m_nLanguage = language;
    }
  } restore;
  ASSERT_EQ(Run("CONNECT"), "ACK");
  for (const Case& c : cases) {
    SetSystemCodePageKind(c.codePageKind);
    AppSettings().m_nLanguage = c.language;
    // A symbol of its own per case, so that each link is new.
    const std::string code = "0" + std::to_string(100 + (&c - cases));
    AddSymbol(code, "36E");
    ASSERT_EQ(Run("REQUEST " + code + " " + c.item), "ACK");
    Quote(code, c.quotedField, big5);
    EXPECT_EQ(service->GetItemText(code, c.item), c.text) << c.item << " on code page kind " << c.codePageKind;
  }
}

}  // namespace CV_TEST_NS
