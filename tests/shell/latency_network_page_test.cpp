// The network page's rules without a window (load, default, port choice,
// apply, cancel, the password kept out of the settings file) and the
// latency test's own rules (probe targets, ports, host names, the order of
// the results, Save) with real connects to loopback listeners.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "settings/app_settings.h"
#include "shell/settings/network_page.h"
#include "shell/settings/server_latency.h"
#include "support/loopback_listeners.h"
#include "support/settings_home.h"

namespace CV_TEST_NS {

using State = CServerLatencyDialog::EState;

// Checks the network page and the server latency dialog as plain objects, by calling the handlers
// a window would call. A test fills the shared settings object, builds a page or dialog on it, and
// calls OnInitDialog to copy the settings into the page's fields or the dialog's rows. Page edits
// stay in the page until OnApply writes them to the settings and to storage, which ReloadedGeneral
// reads back. The dialog needs RunTest to start the probes, repeated OnTimer calls to take up
// their results, and OnOK to write the sorted servers back to the settings.
class NetworkPageTest : public ::testing::Test, protected testsupport::SettingsHome {};

TEST_F(NetworkPageTest, OpensWithThePortChoiceOfTheHostPort) {
  // Ports 4200, 443 and 80 are choices 0, 1 and 2. Another usable port, such as 8080, becomes
  // choice 3, while 70000, 0 and -1 lie outside the TCP range and fall back to choice 0, so Apply
  // stores 4200.
  const struct {
    int32_t hostPort;
    int choice;
    int32_t applied;
  } cases[] = {{443, 1, 443},   {80, 2, 80},      {4200, 0, 4200}, {45839, 3, 45839},
               {8080, 3, 8080}, {70000, 0, 4200}, {0, 0, 4200},    {-1, 0, 4200}};
  for (const auto& c : cases) {
    settings.m_nHostPort = c.hostPort;
    CNetworkPage page(settings);
    page.OnInitDialog();
    EXPECT_EQ(page.m_nPortChoice, c.choice) << c.hostPort;
    // A port of one's own is listed after the three, as the one in use.
    EXPECT_EQ(page.PortList().at(static_cast<size_t>(c.choice)), c.applied) << c.hostPort;
    // Replacing an unusable port while loading does not count as an edit, yet the Apply below
    // still has to store the replacement.
    EXPECT_FALSE(page.IsModified());
    ASSERT_TRUE(page.OnApply());
    EXPECT_EQ(settings.m_nHostPort, c.applied) << c.hostPort;
    // Reads the stored copy, since the check above would pass even if Apply had changed only the
    // object in memory.
    EXPECT_EQ(ReloadedGeneral().m_nHostPort, c.applied) << c.hostPort;
  }
}

TEST_F(NetworkPageTest, EmptyListsGetTheDefaultsAtOnceInTheSettingsToo) {
  // Entries holding only a space count as empty, so both lists qualify for the defaults.
  settings.m_strConnList = {" ", "", " ", "", ""};
  settings.m_strDialList = {"", " ", "", "", ""};
  CNetworkPage page(settings, CNetworkDeployment{"5551234", "LK", {}, {}});
  page.OnInitDialog();
  EXPECT_EQ(settings.m_strConnList[0], CAppSettings::kDefaultServer1);
  EXPECT_EQ(settings.m_strConnList[1], CAppSettings::kDefaultServer2);
  // This slot held a space before, so the empty string shows that the whole list was rewritten and
  // not just its first two entries.
  EXPECT_EQ(settings.m_strConnList[2], "");
  EXPECT_EQ(settings.m_strDialList[0], "5551234");
  EXPECT_EQ(page.m_strServers[0], CAppSettings::kDefaultServer1);
  // The defaults are already in the settings at this point, so there is nothing left for Apply to
  // report as changed.
  EXPECT_FALSE(page.IsModified());

  // A list with one entry is left alone.
  settings.m_strConnList = {"", "", "only.example", "", ""};
  // Calling OnInitDialog again reloads the page from the settings. The single server must stay in
  // the third slot, neither moved to the front nor joined by defaults.
  page.OnInitDialog();
  EXPECT_EQ(page.m_strServers[0], "");
  EXPECT_EQ(page.m_strServers[2], "only.example");
}

TEST_F(NetworkPageTest, ApplyStoresEverythingAndThePasswordOnlyInTheSecretStore) {
  settings.m_strConnList = {"a.example", "b.example", "c.example", "", ""};
  settings.m_strNetVariable = "old";
  settings.m_nSpeed = 57600;
  settings.m_strModemInit = "ATZ";
  CNetworkPage page(settings);
  page.OnInitDialog();
  // The first entry has spaces around it that Apply must trim without losing the port suffix. The
  // empty third entry must clear the stored "c.example".
  page.m_strServers = {" x.example:8000 ", "y.example", ""};
  page.m_strPassword = "n3w-Secret";
  page.OnUseCache(false);
  // Choice 2 is port 80, which must survive the ignored call that follows.
  page.OnPortChange(2);
  page.OnPortChange(-1);  // no item: ignored
  EXPECT_TRUE(page.IsModified());
  ASSERT_TRUE(page.OnApply()) << page.GetSaveProblem();
  EXPECT_FALSE(page.IsModified());
  // The test sets none of these four names itself; they must hold these fixed values once Apply
  // has run.
  EXPECT_EQ(settings.m_strModemScript, "Standard Modem");
  EXPECT_EQ(settings.m_strDialScript, "TCP/IP connect to Larkspire");
  EXPECT_EQ(settings.m_strLoginScript, "TCP/IP login to Larkspire");
  EXPECT_EQ(settings.m_strProfileName, "TCP/IP Dial-up WinSock");

  const CAppSettings back = ReloadedGeneral();
  EXPECT_EQ(back.m_strConnList[0], "x.example:8000");
  EXPECT_EQ(back.m_strConnList[1], "y.example");
  EXPECT_EQ(back.m_strConnList[2], "");
  EXPECT_EQ(back.m_nHostPort, 80);
  EXPECT_EQ(back.m_bUseCache, 0);
  // The reload puts the password back into this field although the settings file does not contain
  // it, so it has to come from the secret store checked below.
  EXPECT_EQ(back.m_strNetVariable, "n3w-Secret");
  // Values without a control come back as they were.
  EXPECT_EQ(back.m_nSpeed, 57600);
  EXPECT_EQ(back.m_strModemInit, "ATZ");
  EXPECT_EQ(secrets->items["CV32/General/NetVariable"], "n3w-Secret");
  // Searches the raw file text, so the password would be found under whatever name it had been
  // written.
  EXPECT_EQ(testsupport::Slurp(home.Path() / "settings.reg").find("n3w-Secret"), std::string::npos);
}

TEST_F(NetworkPageTest, DefaultReachesTheSettingsOnlyWithApply) {
  settings.m_strConnList = {"a.example", "b.example", "c.example", "", ""};
  settings.m_nHostPort = 443;
  CNetworkPage page(settings);
  page.OnInitDialog();
  // Fills only the page's own fields: the port choice goes from 1 (443) to 0 (4200), and the third
  // server is cleared.
  page.OnDefault();
  EXPECT_TRUE(page.IsModified());
  EXPECT_EQ(page.m_nPortChoice, 0);
  EXPECT_EQ(page.m_strServers[0], CAppSettings::kDefaultServer1);
  EXPECT_EQ(page.m_strServers[2], "");
  // Cancel goes back to the stored list, which the button did not touch.
  EXPECT_EQ(settings.m_strConnList[0], "a.example");
  // Stands for cancelling and opening the page again: loading from the untouched settings discards
  // the defaults.
  page.OnInitDialog();
  EXPECT_EQ(page.m_strServers[0], "a.example");
  EXPECT_EQ(page.m_nPortChoice, 1);

  // The same button again, this time followed by Apply, which must carry the defaults through to
  // storage.
  page.OnDefault();
  ASSERT_TRUE(page.OnApply());
  const CAppSettings back = ReloadedGeneral();
  EXPECT_EQ(back.m_strConnList[0], CAppSettings::kDefaultServer1);
  EXPECT_EQ(back.m_strConnList[1], CAppSettings::kDefaultServer2);
  EXPECT_EQ(back.m_strConnList[2], "");
  EXPECT_EQ(back.m_nHostPort, 4200);
}

TEST_F(NetworkPageTest, ApplyReportsAPasswordThatCouldNotBeKept) {
  // Makes the secret store refuse to save, so that Apply has to return false and give a text for
  // the user.
  secrets->fail = true;
  CNetworkPage page(settings);
  page.OnInitDialog();
  page.m_strPassword = "never-in-clear";
  EXPECT_FALSE(page.OnApply());
  EXPECT_FALSE(page.GetSaveProblem().empty());
  // A failed save must not fall back to writing the password into the settings file.
  EXPECT_EQ(testsupport::Slurp(home.Path() / "settings.reg").find("never-in-clear"), std::string::npos);
}

TEST_F(NetworkPageTest, SpeedTestButtonFollowsThePasswordPrefix) {
  // The match ignores case and needs both letters at the very start: "L" is too short, and "XLK"
  // has them one place too late.
  const struct {
    const char* password;
    bool shown;
  } cases[] = {{"LK1234", true}, {"lk", true}, {"Lk-x", true}, {"L", false}, {"XLK", false}, {"", false}};
  for (const auto& c : cases) {
    settings.m_strNetVariable = c.password;
    CNetworkPage page(settings);
    page.OnInitDialog();
    EXPECT_EQ(page.ShowsSpeedTest(), c.shown) << c.password;
  }
}

// ---- the latency test's rules ----

TEST(ServerLatencyRules, ProbeTargetsPortsAndHostNames) {
  CNetworkDeployment d;
  d.numericProbeServers = {"10.1.2.30", "10.1.2.40"};
  d.namedProbeServers = {"qs.example.net", ""};
  // A listed numeric server is probed at the next address, so a last part of 30 becomes 31.
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget("10.1.2.30", d), "10.1.2.31");
  // The port suffix is cut off before the list is searched; otherwise this entry would not match
  // and would keep its 40.
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget("10.1.2.40:443", d), "10.1.2.41");
  // A listed name gets a 1 at the end of its first label. A server in neither list, as in the next
  // check, only loses its port.
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget("qs.example.net", d), "qs1.example.net");
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget("other.example:4200", d), "other.example");
  // A colon in first place is no port suffix.
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget(":4200", d), ":4200");
  EXPECT_EQ(CServerLatencyDialog::ServerProbeTarget("10.1.2.3", CNetworkDeployment{}), "10.1.2.3");

  // A valid suffix wins over the port passed in, which serves only as the fallback.
  EXPECT_EQ(CServerLatencyDialog::ServerProbePort("h.example:443", 4200), 443);
  EXPECT_EQ(CServerLatencyDialog::ServerProbePort("h.example", 80), 80);
  // The suffix must be a whole number within the port range. "12x" gives the fallback 4200 and not
  // 12, and the same holds for an empty, zero, negative or too large port.
  for (const char* bad : {"h:", "h:0", "h:70000", "h:12x", "h:-1"})
    EXPECT_EQ(CServerLatencyDialog::ServerProbePort(bad, 4200), 4200) << bad;

  EXPECT_TRUE(CServerLatencyDialog::IsValidHostName("quote-1.example.com"));
  EXPECT_TRUE(CServerLatencyDialog::IsValidHostName("127.0.0.1"));
  // Rejects the empty name, a leading hyphen, and spaces, line breaks or shell characters anywhere
  // in the name.
  for (const char* bad : {"", "-n1", "a b", "a;rm -rf", "a|b", "$(x)", "a\nb"})
    EXPECT_FALSE(CServerLatencyDialog::IsValidHostName(bad)) << bad;
  // A DNS name has at most 253 characters in text form, so this is one too many.
  EXPECT_FALSE(CServerLatencyDialog::IsValidHostName(std::string(254, 'a')));

  // A bad name fails without any look-up and leaves the time unset.
  uint32_t ms = 5;
  // The time starts at 5, so the check below can tell that the failing call reset it.
  EXPECT_EQ(CServerLatencyDialog::PingServer("a;b", 80, ms, 1000), 0);
  EXPECT_EQ(ms, CServerLatencyDialog::kNoTime);
}

TEST(ServerLatencyRules, AnsweredRowsSortByTimeAndFailedOnesLast) {
  using Row = CServerLatencyDialog::CRow;
  // A text sort would put "1000" before "200" and a timeout among them.
  const std::vector<Row> rows = {{"a", State::kFailed}, {"b", State::kAnswered, 1000}, {"c", State::kAnswered, 200},
                                 {"d", State::kFailed}, {"e", State::kAnswered, 15},   {"f", State::kAnswered, 200}};
  // The result lists row indexes, not rows. The times 15, 200, 200 and 1000 give 4, 2, 5, 1; the
  // equal times keep their original order, as do the failed rows 0 and 3.
  EXPECT_EQ(CServerLatencyDialog::ResultOrder(rows), (std::vector<int>{4, 2, 5, 1, 0, 3}));
}

using LoopbackServers = testsupport::LoopbackListeners;

TEST(ServerLatencyRules, PingServerTimesAHandshakeAndFailsOnRefusalAndSilence) {
  LoopbackServers servers;
  uint32_t ms = CServerLatencyDialog::kNoTime;
  EXPECT_EQ(CServerLatencyDialog::PingServer("127.0.0.1", LoopbackServers::Port(servers.answering), ms, 2000), 1);
  EXPECT_LT(ms, 1000u);

  // The clock covers both failing probes. The refused one may wait up to 2000 ms, so the 1500 ms
  // limit below fails if a refusal is sat out to its bound.
  const auto start = std::chrono::steady_clock::now();
  // The time still holds the value of the successful probe, so this also shows that a failure
  // overwrites an old result.
  EXPECT_EQ(CServerLatencyDialog::PingServer("127.0.0.1", LoopbackServers::Port(servers.refusing), ms, 2000), 0);
  EXPECT_EQ(ms, CServerLatencyDialog::kNoTime);
  EXPECT_EQ(CServerLatencyDialog::PingServer("127.0.0.1", LoopbackServers::Port(servers.silent), ms, 300), 0);
  EXPECT_EQ(ms, CServerLatencyDialog::kNoTime);
  // The refusal comes at once; silence ends at the bound, not later.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));

  // A cancelled probe gives up long before its bound.
  std::atomic<bool> cancel{true};
  // The flag is already set before the call, so the probe must notice it during its wait and not
  // run on to the 5000 ms bound.
  const auto start2 = std::chrono::steady_clock::now();
  EXPECT_EQ(CServerLatencyDialog::PingServer("127.0.0.1", LoopbackServers::Port(servers.silent), ms, 5000, &cancel), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start2, std::chrono::milliseconds(1000));
}

TEST_F(NetworkPageTest, LatencyTestOrdersTheServersAndSaveStoresThatOrder) {
  LoopbackServers servers;
  // The only answering server comes last, so the sort has to move it. The stray spaces must be
  // gone from the rows and from what is saved.
  settings.m_strConnList = {LoopbackServers::Address(servers.silent) + " ",
                            " " + LoopbackServers::Address(servers.refusing),
                            LoopbackServers::Address(servers.answering), "", ""};

  CServerLatencyDialog test(settings);
  // Must come before the run starts. It lets the silent server fail after 400 ms, well inside the
  // five-second deadline of the loop below.
  test.SetProbeWait(400);
  test.OnInitDialog();
  ASSERT_EQ(test.Rows().size(), 3u);
  EXPECT_EQ(test.Rows()[0].server, LoopbackServers::Address(servers.silent));  // trimmed
  ASSERT_TRUE(test.RunTest());
  EXPECT_FALSE(test.RunTest());  // one run at a time
  // Results reach the rows only through OnTimer, so every row still waits here even if a worker
  // has already finished.
  for (const auto& row : test.Rows()) EXPECT_EQ(row.state, State::kWaiting);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Plays the part of the window's timer. The deadline keeps a stuck run from hanging the test;
  // the check after the loop then reports it.
  while (test.IsRunning() && std::chrono::steady_clock::now() < deadline) {
    test.OnTimer();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(test.IsRunning());
  // The rows are already sorted when the run ends, so an index no longer means the same server as
  // before the test.
  const auto& rows = test.Rows();
  EXPECT_EQ(rows[0].server, LoopbackServers::Address(servers.answering));
  EXPECT_EQ(rows[0].state, State::kAnswered);
  EXPECT_LT(rows[0].ms, CServerLatencyDialog::kSlowMs);
  // The two failures keep their order after the answered one.
  EXPECT_EQ(rows[1].server, LoopbackServers::Address(servers.silent));
  EXPECT_EQ(rows[2].server, LoopbackServers::Address(servers.refusing));
  EXPECT_EQ(rows[1].state, State::kFailed);
  EXPECT_EQ(rows[2].state, State::kFailed);
  EXPECT_EQ(rows[2].ms, CServerLatencyDialog::kNoTime);

  test.OnOK();
  EXPECT_EQ(settings.m_strConnList[0], LoopbackServers::Address(servers.answering));
  EXPECT_EQ(settings.m_strConnList[1], LoopbackServers::Address(servers.silent));
  EXPECT_EQ(settings.m_strConnList[2], LoopbackServers::Address(servers.refusing));
}

TEST_F(NetworkPageTest, LatencyTestWithGapsAndWithNoServer) {
  LoopbackServers servers;
  // The gap in the middle gives no row, which leaves two rows for three slots.
  settings.m_strConnList = {LoopbackServers::Address(servers.refusing), " ",
                            LoopbackServers::Address(servers.answering), "", ""};
  {
    CServerLatencyDialog test(settings);
    test.OnInitDialog();
    ASSERT_EQ(test.Rows().size(), 2u);
    ASSERT_TRUE(test.RunTest());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (test.IsRunning() && std::chrono::steady_clock::now() < deadline) {
      test.OnTimer();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Saving closes the gap: the two servers take the first two slots in their new order, and the
    // third slot is emptied.
    test.OnOK();
    EXPECT_EQ(settings.m_strConnList[0], LoopbackServers::Address(servers.answering));
    EXPECT_EQ(settings.m_strConnList[1], LoopbackServers::Address(servers.refusing));
    EXPECT_EQ(settings.m_strConnList[2], "");
  }
  settings.m_strConnList = {"", " ", "", "", ""};
  CServerLatencyDialog none(settings);
  none.OnInitDialog();
  EXPECT_TRUE(none.Rows().empty());
  // With no rows there is nothing to probe, so the run is refused and no timer call is needed.
  EXPECT_FALSE(none.RunTest());
  // Saving without rows is allowed and leaves no server behind; the slot holding a space ends up
  // empty too.
  none.OnOK();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(settings.m_strConnList[i], "");
}

// The usual order on a quiet machine: each probe's worker has ended, and let
// go of its probe, before the timer takes the results up, so the timer holds
// the last reference. A thread sanitizer build reports any use of a probe
// (its lock included) after the timer drops it.
TEST_F(NetworkPageTest, LatencyResultsOfEndedWorkersAreTakenUpSafely) {
  settings.m_strConnList = {"a.example", "b.example:443", "c.example", "", ""};
  CServerLatencyDialog test(settings);
  // A token captured by the probe function below. Once every copy of that function is destroyed
  // the weak pointer expires, which shows from outside that the workers have let go of it.
  auto alive = std::make_shared<int>(0);
  std::weak_ptr<int> workerAlive = alive;
  // Gives fixed results without a network: "a.example" takes 90 ms, "c.example" fails, and the
  // remaining server gets a tenth of its port as its time.
  test.SetProbe([alive](const std::string& host, int port, uint32_t& ms, int, const std::atomic<bool>*) {
    if (host == "c.example") return 0;
    ms = host == "a.example" ? 90u : static_cast<uint32_t>(port / 10);
    return 1;
  });
  test.OnInitDialog();
  ASSERT_TRUE(test.RunTest());
  // Has to follow RunTest, which hands the function to the workers. If the dialog kept its copy,
  // the token would never expire.
  test.SetProbe(nullptr);  // the workers hold the only copies now
  // Drops the test's own reference, which would otherwise keep the token alive as well.
  alive.reset();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits without calling OnTimer, since an earlier call could take up a result while its worker
  // is still busy.
  while (!workerAlive.expired() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(workerAlive.expired());
  // The expired token proves only that the function copies are gone. The short pause gives the
  // workers time to finish what they do after that.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // One call must take up all three results and end the run.
  EXPECT_TRUE(test.OnTimer());
  ASSERT_FALSE(test.IsRunning());
  const auto& rows = test.Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].server, "b.example:443");
  // Integer division turns port 443 into 44, which puts this server ahead of the one with 90.
  EXPECT_EQ(rows[0].ms, 44u);
  EXPECT_EQ(rows[1].server, "a.example");
  EXPECT_EQ(rows[1].ms, 90u);
  EXPECT_EQ(rows[2].server, "c.example");
  EXPECT_EQ(rows[2].state, State::kFailed);
}

TEST_F(NetworkPageTest, ClosingDuringATestDoesNotWaitForTheProbe) {
  LoopbackServers servers;
  settings.m_strConnList = {LoopbackServers::Address(servers.silent), "", "", "", ""};
  const auto start = std::chrono::steady_clock::now();
  {
    // Held by pointer so that the test can pick the moment of destruction while a probe is still
    // running.
    auto test = std::make_unique<CServerLatencyDialog>(settings);
    test->OnInitDialog();
    ASSERT_TRUE(test->RunTest());
    // Gives the worker time to start its connect, so that the dialog is destroyed in the middle of
    // a probe.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    test.reset();  // the probe is still waiting on the silent server (10 s bound)
  }
  // The limit includes the 30 ms pause. A destructor that joined the worker would wait for the
  // probe's bound and go far past it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace CV_TEST_NS
