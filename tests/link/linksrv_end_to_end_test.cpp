// Server texts, notices, refusals and file downloads against the loopback
// quote server over real TCP.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
namespace CV_TEST_NS {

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
    for (const char* name : {"broker_e.txt", "AH.conf", "notices.txt"}) fs::remove(home / name, ec);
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
  // A code the server does not hold comes back as no such symbol; one of a
  // market the login may not use as not allowed.
  GetSymbolDirectory()->RequestSymbol("ZZQ99", std::make_unique<RecordWatcher>(901, reasons));
  ASSERT_TRUE(PumpUntil([&] { return !reasons->empty(); }));
  EXPECT_EQ(*reasons, (std::vector<int>{2}));
  GetSymbolDirectory()->RequestSymbol("T1101", std::make_unique<RecordWatcher>(902, reasons));
  ASSERT_TRUE(PumpUntil([&] { return reasons->size() == 2; }));
  EXPECT_EQ(*reasons, (std::vector<int>{2, 1}));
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
  // The server's own reference files come too; the folder's file stands in
  // for its generated one, and its download reloads the broker table.
  ASSERT_TRUE(PumpUntil([&] { return Read(home / "broker_e.txt") == "1234 Some Broker\r\n"; }));
  ASSERT_TRUE(PumpUntil([&] { return !reloads.calls.empty(); }));
  EXPECT_NE(std::find(reloads.calls.begin(), reloads.calls.end(), "broker"), reloads.calls.end());
  EXPECT_FALSE(fs::exists(home / "broker_e.txt~"));
  struct stat local {};
  ASSERT_EQ(::stat((home / "broker_e.txt").c_str(), &local), 0);
  EXPECT_EQ(local.st_mtime, st.st_mtime);
}

// The update hand-over: the terminal keeps a program the loopback server
// sends, and the launcher, run afterwards from a folder of its own, swaps in
// only what the terminal kept after checking its signature.
class ProgramHandOverTest : public LinkServerEndToEndTest {
 protected:
  void SetUp() override {
    LinkServerEndToEndTest::SetUp();
    launcherFolder = home / "launcher-bin";
    fs::create_directories(launcherFolder);
    fs::copy_file(CV32_LAUNCHER_PATH, launcherFolder / "Cv32Launcher");
    AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
    // The running program, older than anything the server offers.
    std::ofstream(home / "Cv32", std::ios::binary) << StandIn("v1");
    fs::permissions(home / "Cv32", fs::perms(0755));
    struct timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
    ::utimensat(AT_FDCWD, (home / "Cv32").c_str(), old, 0);
  }
  void TearDown() override {
    LinkServerEndToEndTest::TearDown();
    std::error_code ec;
    fs::remove_all(launcherFolder, ec);
    for (const char* name : {"Cv32", "Cv32~", "NewCv32", "NewCv32~", "OldCv32", "launcher.err", "started-v1",
                             "started-v2", "started-unsigned", "started-planted"})
      fs::remove(home / name, ec);
  }

  // A stand-in program: leaves the marker "started-<tag>" in the program
  // folder (through a rename, so it is never seen half written) and ends
  // before whatever follows, such as a signature.
  std::string StandIn(const std::string& tag) const {
    const std::string marker = (home / ("started-" + tag)).string();
    return "#!/bin/sh\necho " + tag + " > '" + marker + ".tmp' && mv '" + marker + ".tmp' '" + marker + "'\nexit 0\n";
  }
  void Offer(const std::string& serverName, const std::string& bytes) {
    const fs::path path = serverFiles / fs::path(serverName.substr(0, serverName.find('\\'))) /
                          serverName.substr(serverName.find('\\') + 1);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Runs the launcher from its own folder with the program folder of the
  // test; its exit code, -1 when it did not end normally.
  int RunLauncher() {
    const std::string cmd = "cd / && CORVANTI_HOME='" + home.string() + "' '" +
                            (launcherFolder / "Cv32Launcher").string() + "' 2>'" + (home / "launcher.err").string() +
                            "'";
    const int status = std::system(cmd.c_str());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool Started(const std::string& tag) {
    return PumpUntil([&] { return fs::exists(home / ("started-" + tag)); }, 10000ms);
  }
  bool Logged(const std::string& text) {
    return PumpUntil([&] {
      return std::any_of(logLines.begin(), logLines.end(),
                         [&](const std::string& l) { return l.find(text) != std::string::npos; });
    });
  }
  // Connects to a server offering the program folder's files, and has the
  // server offer the main program, as the login's file requests do.
  void ConnectAndAskForTheProgram() {
    const unsigned tcpPort = StartServer({"--tick-ms", "0", "--files", serverFiles.string()});
    ASSERT_NE(tcpPort, 0u);
    ASSERT_TRUE(ConnectAndLogin(tcpPort));
    GetQuoteClient()->SendRFV(0, fileupdates::ServerProgramName());
  }

  TestSigner signer;
  fs::path launcherFolder;
};

TEST_F(ProgramHandOverTest, SignedProgramIsKeptAndSwappedInByTheLauncher) {
  const std::string program = signer.Sign(StandIn("v2"));
  Offer("corvanti32\\Cv32.exe", program);
  ConnectAndAskForTheProgram();
  ASSERT_TRUE(PumpUntil([&] { return ShellSaw("Prompt Cv32 " + std::to_string(program.size())); }));
  GetQuoteClient()->AnswerNewProgram("Cv32", true);
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(home / "NewCv32"); }, 10000ms));
  EXPECT_EQ(Read(home / "NewCv32"), program);
  EXPECT_FALSE(fs::exists(home / "Cv32~"));
  EXPECT_EQ(Read(home / "Cv32"), StandIn("v1"));  // the running program is not touched

  ASSERT_EQ(RunLauncher(), 0) << Read(home / "launcher.err");
  EXPECT_TRUE(Started("v2"));
  EXPECT_EQ(Read(home / "Cv32"), program);
  EXPECT_EQ(Read(home / "OldCv32"), StandIn("v1"));
  EXPECT_FALSE(fs::exists(home / "NewCv32"));
  EXPECT_FALSE(fs::exists(home / "started-v1"));
  EXPECT_EQ(Read(home / "launcher.err"), "");
}

TEST_F(ProgramHandOverTest, UnsignedProgramIsNeverSwappedIn) {
  Offer("corvanti32\\Cv32.exe", StandIn("unsigned") + std::string(72, '#'));
  // The launcher's own name for a waiting program, sent as a plain file.
  Offer("corvanti32\\NewCv32", StandIn("planted"));
  ConnectAndAskForTheProgram();
  ASSERT_TRUE(PumpUntil([&] { return ShellSaw("Prompt Cv32 " + std::to_string(StandIn("unsigned").size() + 72)); }));
  GetQuoteClient()->AnswerNewProgram("Cv32", true);
  ASSERT_TRUE(Logged("Program download refused: the file carries no signature"));
  GetQuoteClient()->SendRFV(0, "corvanti32\\NewCv32");
  ASSERT_TRUE(Logged("File offer with an unsafe name ignored"));
  GetQuoteClient()->SendRDL(0, "corvanti32\\NewCv32", 0);
  ASSERT_TRUE(Logged("Download with an unsafe name refused"));
  EXPECT_FALSE(fs::exists(home / "NewCv32"));
  EXPECT_FALSE(fs::exists(home / "NewCv32~"));
  EXPECT_FALSE(fs::exists(home / "Cv32~"));

  ASSERT_EQ(RunLauncher(), 0) << Read(home / "launcher.err");
  EXPECT_TRUE(Started("v1"));
  EXPECT_EQ(Read(home / "Cv32"), StandIn("v1"));
  EXPECT_FALSE(fs::exists(home / "OldCv32"));
  EXPECT_FALSE(fs::exists(home / "started-unsigned"));
  EXPECT_FALSE(fs::exists(home / "started-planted"));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
