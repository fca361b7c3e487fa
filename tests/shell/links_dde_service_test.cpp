// The spreadsheet link service over the data managers: connections, links,
// advises of live values, reconnection.
#include <gtest/gtest.h>

#include "history/managers_fixture.h"
#include "settings/app_settings.h"
#include "shell/links/dde_service.h"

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
  EXPECT_EQ(Run("UNADVISE 0005 L133@1:1"), "ACK");
  EXPECT_FALSE(conversation.Advises("0005", "L133@1:1"));

  // Names are cut to 19 bytes.
  EXPECT_EQ(Run("REQUEST ABCDEFGHIJKLMNOPQRSTUVWXYZ L133@1:1"), "ACK");
  EXPECT_EQ(service->GetItemText("ABCDEFGHIJKLMNOPQRS", "L133@1:1"), "");
  EXPECT_EQ(service->GetLinkCount(), 2u);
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

}  // namespace CV_TEST_NS
