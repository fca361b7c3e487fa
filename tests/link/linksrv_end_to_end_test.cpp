// Server texts, notices, refusals and file downloads against the loopback
// quote server over real TCP.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e_fixture.h"
#include "link/client/file_updates.h"
#include "link/client/host_map.h"
#include "link/client/server_texts.h"
#include "linksrv_fixture.h"
#include "linksrv_sign_util.h"
#include "platform/files.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace {

namespace fs = std::filesystem;

class RecordingReloads : public CFileReloadHooks {
 public:
  void ReloadBrokerTable() override { calls.push_back("broker"); }
  void LoadTimetable() override { calls.push_back("timetable"); }
  std::vector<std::string> calls;
};

class RecordWatcher : public CNullWatcher {
 public:
  RecordWatcher(int32_t id, std::shared_ptr<std::vector<int>> reasons) : CNullWatcher(id), m_reasons(reasons) {}
  int OnItemRecord(CSymbolRecord* record) override {
    m_reasons->push_back(record ? record->GetErrorReason() : -1);
    return 0;
  }

 private:
  std::shared_ptr<std::vector<int>> m_reasons;
};

class LinkServerEndToEndTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    SetLinkShell(&notices);
    SetFileReloadHooks(&reloads);
    home = GetProgramFolder();
    serverFiles = home / "linksrv-server-files";
    fs::create_directories(serverFiles / "corvanti32");
    savedList = AppSettings().m_strConnList;
    savedKey = AppSettings().m_strUpdateSigningKey;
  }
  void TearDown() override {
    EndToEndTest::TearDown();
    SetFileReloadHooks(nullptr);
    AppSettings().m_strConnList = savedList;
    AppSettings().m_strUpdateSigningKey = savedKey;
    std::error_code ec;
    fs::remove_all(serverFiles, ec);
    for (const char* name : {"broker_e.txt", "AH.conf", "NewCv32.exe", "Cv32.exe~", "notices.txt"})
      fs::remove(home / name, ec);
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool ShellSaw(const std::string& call) const {
    return std::find(notices.calls.begin(), notices.calls.end(), call) != notices.calls.end();
  }

  NoticeShell notices;
  RecordingReloads reloads;
  fs::path home, serverFiles;
  std::array<std::string, CAppSettings::kListSlots> savedList;
  std::string savedKey;
};

TEST_F(LinkServerEndToEndTest, TextsNoticesAndAddressesAfterLogin) {
  AppSettings().m_strConnList = {"old1.example", "old2.example", "old3.example", "", ""};
  const fs::path script = home / "notices.txt";
  std::ofstream(script) << "# sent after login\n"
                           "103 EOSE \\xA9\\xB5\\xBF\\xF0\\xA4\\x51\\xA4\\xAD\\xA4\\xC0\\xC4\\xC1\n"
                           "104 NWelcome to the loopback server\n"
                           "105 EAccount warning: Double Login\n"
                           "104 EXXXXXXXX new servers:srv1.example:4200==srv2.example\n";
  const unsigned tcpPort = StartServer({"--tick-ms", "0", "--notices", script.string()});
  ASSERT_NE(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  ASSERT_TRUE(PumpUntil([&] { return AppSettings().m_strConnList[0] == "srv1.example:4200"; }));
  EXPECT_TRUE(ShellSaw("Delayed [OSE] [delayed in 15 minutes]"));
  EXPECT_TRUE(ShellSaw("Message [Welcome to the loopback server]"));
  EXPECT_TRUE(ShellSaw("Marquee 78 [Welcome to the loopback server]"));
  EXPECT_TRUE(ShellSaw("Message [Your account has been double login.]"));
  EXPECT_TRUE(notices.doubleLogin);
  EXPECT_EQ(AppSettings().m_strConnList[1], "srv2.example");
  EXPECT_TRUE(ServerComplaints().empty());
}

TEST_F(LinkServerEndToEndTest, RefusedSymbolReachesItsRequester) {
  const unsigned tcpPort = StartServer({"--tick-ms", "0"});
  ASSERT_NE(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  auto reasons = std::make_shared<std::vector<int>>();
  GetSymbolDirectory()->RequestSymbol("ZZQ99", std::make_unique<RecordWatcher>(901, reasons));
  ASSERT_TRUE(PumpUntil([&] { return !reasons->empty(); }));
  EXPECT_EQ(*reasons, (std::vector<int>{1}));
}

class NoFetch : public CHostMapFetcher {
 public:
  void Fetch(const std::string& url, Done) override { urls.push_back(url); }
  std::vector<std::string> urls;
};

TEST_F(LinkServerEndToEndTest, RefusedProbesEndWithoutAHostMap) {
  // The loopback server holds only the first default symbol: the foreign
  // probes are refused by their padded codes, and no map section fits
  // three refusals.
  NoFetch fetcher;
  SetHostMapFetcher(&fetcher);
  const std::string net = AppSettings().m_strNetVariable;
  AppSettings().m_strNetVariable = "30100";
  const unsigned tcpPort = StartServer({"--tick-ms", "0"});
  ASSERT_NE(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  const bool refused = PumpUntil([] {
    CQuoteClient* c = GetQuoteClient();
    return c && c->GetProbeFlag(0) == 1 && c->GetProbeFlag(1) == 0 && c->GetProbeFlag(2) == 0 &&
           c->GetProbeFlag(3) == 0;
  });
  AppSettings().m_strNetVariable = net;
  SetHostMapFetcher(nullptr);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(fetcher.urls.empty());
}

TEST_F(LinkServerEndToEndTest, ReferenceFileIsDownloadedAndReloaded) {
  std::ofstream(serverFiles / "broker_e.txt") << "1234 Some Broker\r\n";
  struct stat st {};
  ASSERT_EQ(::stat((serverFiles / "broker_e.txt").c_str(), &st), 0);
  const unsigned tcpPort = StartServer({"--tick-ms", "0", "--files", serverFiles.string()});
  ASSERT_NE(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  ASSERT_TRUE(PumpUntil([&] { return !reloads.calls.empty(); }));
  EXPECT_EQ(reloads.calls, (std::vector<std::string>{"broker"}));
  EXPECT_EQ(Read(home / "broker_e.txt"), "1234 Some Broker\r\n");
  EXPECT_FALSE(fs::exists(home / "broker_e.txt~"));
  struct stat local {};
  ASSERT_EQ(::stat((home / "broker_e.txt").c_str(), &local), 0);
  EXPECT_EQ(local.st_mtime, st.st_mtime);
}

TEST_F(LinkServerEndToEndTest, SignedProgramWaitsForTheLauncher) {
  TestSigner signer;
  AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "program line " + std::to_string(i) + "\n";
  const std::string program = signer.Sign(body);
  std::ofstream(serverFiles / "corvanti32" / "Cv32.exe", std::ios::binary) << program;
  const unsigned tcpPort = StartServer({"--tick-ms", "0", "--files", serverFiles.string()});
  ASSERT_NE(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  GetQuoteClient()->SendRFV(0, fileupdates::ServerProgramName());
  ASSERT_TRUE(PumpUntil([&] { return ShellSaw("Prompt Cv32.exe " + std::to_string(program.size())); }));
  GetQuoteClient()->AnswerNewProgram("Cv32.exe", true);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(home / "NewCv32.exe"); }, 10000ms));
  EXPECT_EQ(Read(home / "NewCv32.exe"), program);
  EXPECT_FALSE(fs::exists(home / "Cv32.exe~"));
  EXPECT_FALSE(fs::exists(home / "Cv32.exe"));
}

}  // namespace
}  // namespace clienttest
