// The connection controller's states against a loopback peer that the test
// plays byte by byte: script and profile selection, server order and
// rotation, the welcome check, refusals, time-outs and cancel.
#include "link/connect/connection_controller.h"
#include "link/connect/line_trace.h"
#include "link/datalink/line_monitor.h"
#include "memory_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "client_fixture.h"
#include "connect_test_util.h"
#include "link/connect/named_entry_list.h"
#include "link/connect/script_engine.h"
#include "platform/registry.h"

namespace connecttest {
namespace CV_TEST_NS {

using C = CConnectionController;

TEST(EncodeBase64, StandardAlphabetAndPaddingCutAt1023) {
  struct Case {
    std::string in, out;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"foobar", "Zm9vYmFy"},
               {"user:pa55", "dXNlcjpwYTU1"},
               {std::string("\xff\xfe\x00", 3), "//4A"}};
  for (const Case& c : cases) EXPECT_EQ(EncodeBase64(c.in), c.out) << c.in;
  EXPECT_EQ(EncodeBase64(std::string(900, 'a')).size(), 1023u);
}

TEST(ConnectionControllerProxy, RequestBytesAndRefusedHosts) {
  EXPECT_EQ(C::BuildProxyRequest("quote1.example:4200", ""),
            "CONNECT quote1.example:443 HTTP/1.0\r\nHost: quote1.example\r\nContent-Length: 0\r\n"
            "Proxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n");
  EXPECT_EQ(C::BuildProxyRequest("10.1.2.3", "dTpw"),
            "CONNECT 10.1.2.3:443 HTTP/1.0\r\nHost: 10.1.2.3\r\nContent-Length: 0\r\n"
            "Proxy-Connection: Keep-Alive\r\nProxy-Authorization: Basic dTpw\r\nPragma: no-cache\r\n\r\n");
  for (const char* bad : {"", ":4200", "evil\r\nX-Injected: 1", "a b:80", "tab\there", "del\x7f"})
    EXPECT_EQ(C::BuildProxyRequest(bad, ""), "") << bad;
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pList = clienttest::InstallLinkGlobals(&shell, runTime); }
  void TearDown() override {
    controller.reset();
    DropLinkObjects();
    clienttest::RemoveLinkGlobals(m_pList, runTime);
  }
  C& Make() {
    controller = std::make_unique<C>(100);
    controller->SetLogWindow(&log);
    return *controller;
  }
  bool Logged(const std::string& text) const { return log.GetText().find(text) != std::string::npos; }
  int Count(const std::string& text) const {
    int n = 0;
    for (size_t at = log.GetText().find(text); at != std::string::npos; at = log.GetText().find(text, at + 1)) ++n;
    return n;
  }

  // Drives a connection to `peer` through the prompt and login script up to
  // "AWAIT HHI" with the login frame received.
  void ReachAwaitHHI(ScriptedPeer& peer) {
    AppSettings().m_strConnList[0] = peer.Address();
    C& c = Make();
    c.SetState(C::kInitialised);
    ASSERT_TRUE(TickUntil(
        c, [&] { return peer.Connected(); }, 50, [&] { peer.Service(); }));
    peer.Send("\r\nSELECT: ");
    ASSERT_TRUE(TickUntil(
        c, [&] { return peer.received == "LSTP\r"; }, 50, [&] { peer.Service(); }))
        << peer.received;
    peer.Send("\r\nSubscriber: ");
    ASSERT_TRUE(TickUntil(
        c, [&] { return c.GetState() == C::kAwaitHHI && peer.received.size() > 5; }, 50, [&] { peer.Service(); }));
  }

  ConnectSettings settings;
  clienttest::RecordingShell shell;
  std::unique_ptr<CLinkRunTime> runTime;
  CWatcherList* m_pList = nullptr;
  CConnectionLogWnd log{false};
  std::unique_ptr<C> controller;
};

TEST_F(ControllerTest, StatesAndNamesAtConstruction) {
  C c(100);
  EXPECT_EQ(c.GetState(), C::kIdle);
  EXPECT_EQ(c.GetIdleTime(), 10000);
  const char* names[] = {
      "Idle",      "Blocked",     "Initialised", "Going On-Line", "HAYES init", "HAYES dialing", "Network Connection",
      "Init SABM", "SABM Failed", "AWAIT HHI",   "Go Ready",      "Ready",      "Go Idle"};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(c.GetStateName(i), names[i]);
  EXPECT_EQ(c.GetStateName(13), "Unknown State");
}

TEST_F(ControllerTest, MissingEntriesGoIdle) {
  struct Case {
    const char* field;
    const char* value;
    const char* line;
  } cases[] = {
      {"modem", "No Such Modem", "Load modem script failed"},
      {"dial", "No Such Dial", "Load dail script failed"},
      {"login", "No Such Login", "Load network script failed"},
      {"profile", "No Such Profile", "Load profile script failed"},
  };
  for (const Case& k : cases) {
    ConnectSettings fresh;
    CAppSettings& s = AppSettings();
    std::string& target = std::string(k.field) == "modem"   ? s.m_strModemScript
                          : std::string(k.field) == "dial"  ? s.m_strDialScript
                          : std::string(k.field) == "login" ? s.m_strLoginScript
                                                            : s.m_strProfileName;
    target = k.value;
    log = CConnectionLogWnd(false);
    C& c = Make();
    EXPECT_EQ(c.SetState(C::kInitialised), C::kIdle) << k.line;
    EXPECT_TRUE(Logged(std::string("Loading the Scripts...")));
    EXPECT_TRUE(Logged(k.line)) << log.GetText();
    EXPECT_TRUE(Logged("Connection failure")) << log.GetText();
    EXPECT_EQ(GetLinkPort(), nullptr);
    EXPECT_EQ(c.GetIdleTime(), 0);
  }
}

TEST_F(ControllerTest, NoServerReachableLogsThePortStatusAndRotates) {
  ScriptedPeer refused1(false), refused2(false), refused3(false);
  CAppSettings& s = AppSettings();
  // One entry only: the index stays 0, every failure rests with the retry line.
  s.m_strConnList[0] = refused1.Address();
  s.m_bAutoConnect = 1;
  C& c = Make();
  c.SetState(C::kInitialised);
  ASSERT_TRUE(TickUntil(
      c, [&] { return c.GetState() == C::kIdle; }, 100));
  EXPECT_TRUE(Logged("Connect failed")) << log.GetText();
  EXPECT_TRUE(Logged("Connection failure, retry in 20 seconds"));
  EXPECT_EQ(C::GetServerRotation(), 0);
  EXPECT_EQ(s.m_bAutoReconnect, 0);

  // Three entries, "Auto Connect" on: each failure retries at once with the
  // next server first; after the third the index is 0 and the controller rests.
  s.m_strConnList[1] = refused2.Address();
  s.m_strConnList[2] = refused3.Address();
  log = CConnectionLogWnd(false);
  C& d = Make();
  d.SetState(C::kInitialised);
  ASSERT_TRUE(TickUntil(
      d, [&] { return d.GetState() == C::kIdle; }, 200));
  EXPECT_EQ(C::GetServerRotation(), 0);
  EXPECT_EQ(Count("Loading the Scripts..."), 3) << log.GetText();
  EXPECT_EQ(Count("retry in 20 seconds"), 1);

  // Without "Auto Connect" one attempt per start, and the index moves on.
  s.m_bAutoConnect = 0;
  for (int expected : {1, 2, 0}) {
    C& e = Make();
    e.SetState(C::kInitialised);
    ASSERT_TRUE(TickUntil(
        e, [&] { return e.GetState() == C::kIdle; }, 100));
    EXPECT_EQ(C::GetServerRotation(), expected);
  }
}

TEST_F(ControllerTest, BlankEntriesAreSkippedAndTheRotationFollowsTheFilledOnes) {
  ScriptedPeer peer;
  CAppSettings& s = AppSettings();
  s.m_strConnList[0] = "   ";
  s.m_strConnList[1] = "";
  s.m_strConnList[2] = "  " + peer.Address();  // leading blanks are trimmed
  C& c = Make();
  c.SetState(C::kInitialised);
  ASSERT_TRUE(TickUntil(
      c, [&] { return c.GetState() == C::kNetworkConnection; }, 50, [&] { peer.Service(); }));
  EXPECT_EQ(c.GetConnectedAddress(), peer.Address());
  EXPECT_TRUE(Logged("Logging on to network..." + peer.Address()));
  EXPECT_EQ(C::GetServerRotation(), 2);
  // The dial script's variables hold the entries in the order tried.
  EXPECT_EQ(c.GetDialScript()->GetVariable(0), "");
  EXPECT_EQ(c.GetDialScript()->GetVariable(2), peer.Address());
}

TEST_F(ControllerTest, WelcomeFrameSplitOverTwoReadsThenReady) {
  ScriptedPeer peer;
  ReachAwaitHHI(peer);
  C& c = *controller;
  // What the script left ("Subscriber" was matched, ": " stays) is discarded
  // before the framer takes over; the login record follows the script's answer.
  EXPECT_EQ(peer.received.substr(0, 5), "LSTP\r");
  EXPECT_EQ(static_cast<uint8_t>(peer.received[5]), 0x01);
  EXPECT_EQ(AppSettings().m_bAutoReconnect, 0);
  const std::string welcome = LinkFrame(std::string("\x79QSDEV01 ", 9) + std::string(60, '0'));
  peer.Send(welcome.substr(0, 6));
  ASSERT_TRUE(TickUntil(
      c, [&] { return Count("\r\n") >= 1 && Logged(std::string("\x01", 1)); }, 20));
  EXPECT_EQ(c.GetState(), C::kAwaitHHI);
  const int lines = Count("\r\n");
  // The same partial text is not logged again on every poll.
  for (int i = 0; i < 5; ++i) c.OnTimer();
  EXPECT_EQ(Count("\r\n"), lines);
  peer.Send(welcome.substr(6));
  ASSERT_TRUE(TickUntil(
      c, [&] { return c.GetState() == C::kReady; }, 20))
      << c.GetState() << log.GetText();
  EXPECT_TRUE(Logged("Connection Sucessful."));
  EXPECT_NE(GetQuoteClient(), nullptr);
  // The welcome stays in the port for the session.
  EXPECT_EQ(GetLinkPort()->GetPendingInput(), static_cast<int32_t>(welcome.size()));
  // A line lost after the login: "Connection Lost." and back to idle.
  peer.ClosePeer();
  ASSERT_TRUE(TickUntil(
      c,
      [&] {
        if (GetLinkPort()) GetLinkPort()->Poll();
        return c.GetState() == C::kIdle;
      },
      50));
  EXPECT_TRUE(Logged("Connection Lost."));
  EXPECT_EQ(GetQuoteClient(), nullptr);
  EXPECT_EQ(GetLinkPort(), nullptr);
}

// The line trace: the port a connect makes takes the running monitor, which
// shows what went both ways; ending the trace takes it off the port.
TEST_F(ControllerTest, APortMadeWhileTheLineTraceRunsIsTraced) {
  CLineMonitor& monitor = StartLineTrace();
  ScriptedPeer peer;
  ReachAwaitHHI(peer);
  ASSERT_NE(GetLinkPort(), nullptr);
  EXPECT_EQ(GetLinkPort()->GetMonitor(), &monitor);
  std::string shown;
  for (const std::string& line : monitor.GetLayer1Lines()) shown += line + "\n";
  EXPECT_NE(shown.find("SELECT: "), std::string::npos) << shown;
  EXPECT_NE(shown.find("LSTP<CR>"), std::string::npos) << shown;

  StopLineTrace();
  EXPECT_EQ(GetLineMonitor(), nullptr);
  EXPECT_EQ(GetLinkPort()->GetMonitor(), nullptr);
  // Without a trace a new port is left alone.
  CMemoryPort port;
  AttachLineTrace(port);
  EXPECT_EQ(port.GetMonitor(), nullptr);
}

TEST_F(ControllerTest, AFirstFrameInflatingPast1024BytesIsCorrupt) {
  ScriptedPeer peer;
  ReachAwaitHHI(peer);
  peer.Send(LinkFrame(std::string("\x79", 1) + std::string(1100, 'x')));
  ASSERT_TRUE(TickUntil(
      *controller, [&] { return controller->GetState() == C::kBlocked; }, 20));
  EXPECT_TRUE(Logged("Data corrupt."));
  // "Blocked" waits for the user.
  for (int i = 0; i < 50; ++i) controller->OnTimer();
  EXPECT_EQ(controller->GetState(), C::kBlocked);
}

TEST_F(ControllerTest, AFrameLengthBeyondTheBytesReadIsCorrupt) {
  ScriptedPeer peer;
  ReachAwaitHHI(peer);
  std::string frame = LinkFrame(std::string("\x79", 1));
  frame[1] = static_cast<char>(frame.size() + 1);
  peer.Send(frame);
  ASSERT_TRUE(TickUntil(
      *controller, [&] { return controller->GetState() == C::kBlocked; }, 20));
  EXPECT_TRUE(Logged("Data corrupt."));
}

TEST_F(ControllerTest, RefusalTextsFromTheServerBlock) {
  struct Case {
    std::string bytes;
    const char* line;
  } cases[] = {
      {"LOGIN FAILED\r\n", "Login failed, maybe wrong account or password."},
      {"Sorry: Invalid Password", "Login failed, maybe wrong account or password."},
      {"Your Account is Expired.", "Account is expired."},
      {"account is currently stopped", "Account is currently stopped."},
      {"ACCOUNT IS CURRENTLY SUSPENDED", "Account is currently suspended."},
      // Inside a frame: the inflated record is examined the same way.
      {LinkFrame("\x01login failed"), "Login failed, maybe wrong account or password."},
  };
  for (const Case& k : cases) {
    log = CConnectionLogWnd(false);
    ScriptedPeer peer;
    ReachAwaitHHI(peer);
    peer.Send(k.bytes);
    ASSERT_TRUE(TickUntil(
        *controller, [&] { return controller->GetState() == C::kBlocked; }, 20))
        << k.line;
    EXPECT_TRUE(Logged(k.line)) << log.GetText();
    DropLinkObjects();
  }
}

TEST_F(ControllerTest, TimeOutsOfTheLoginScriptAndTheWelcome) {
  // A server that never prompts: the login script's 3000 ms wait aborts it.
  {
    ScriptedPeer silent;
    AppSettings().m_strConnList[0] = silent.Address();
    C& c = Make();
    c.SetState(C::kInitialised);
    ASSERT_TRUE(TickUntil(
        c, [&] { return c.GetState() == C::kNetworkConnection; }, 50, [&] { silent.Service(); }));
    int ticks = 0;
    while (c.GetState() == C::kNetworkConnection && ticks < 100) {
      c.OnTimer();
      ++ticks;
    }
    EXPECT_EQ(c.GetState(), C::kIdle);
    EXPECT_GE(ticks, 30);
    EXPECT_LE(ticks, 32);
  }
  // A server that takes the login but never welcomes: 30 s of ticks.
  {
    log = CConnectionLogWnd(false);
    ScriptedPeer peer;
    ReachAwaitHHI(peer);
    int ticks = 0;
    while (controller->GetState() == C::kAwaitHHI && ticks < 400) {
      controller->OnTimer();
      ++ticks;
    }
    EXPECT_EQ(ticks, 300);
    EXPECT_EQ(controller->GetState(), C::kIdle);
    EXPECT_TRUE(Logged("Link establish failed"));
    EXPECT_EQ(GetLinkPort(), nullptr);
  }
}

TEST_F(ControllerTest, CancelFromTheLogInAnyState) {
  // Each case stops at one state, then the user cancels the log window.
  for (int stop : {C::kGoingOnLine, C::kNetworkConnection, C::kAwaitHHI, C::kBlocked, C::kReady}) {
    ConnectSettings fresh;
    log = CConnectionLogWnd(false);
    ScriptedPeer peer;
    ScriptedPeer unanswered(false);
    AppSettings().m_strConnList[0] = peer.Address();
    C& c = Make();
    if (stop == C::kGoingOnLine) {
      // A proxy that takes the connection and never answers.
      AppSettings().m_bUseProxy = 1;
      AppSettings().m_strProxyAddress = "127.0.0.1";
      AppSettings().m_dwProxyPort = static_cast<uint32_t>(peer.port());
      c.SetState(C::kInitialised);
      ASSERT_TRUE(TickUntil(
          c, [&] { return peer.received.find("\r\n\r\n") != std::string::npos; }, 50, [&] { peer.Service(); }));
    } else if (stop == C::kNetworkConnection) {
      c.SetState(C::kInitialised);
      ASSERT_TRUE(TickUntil(
          c, [&] { return c.GetState() == stop; }, 50, [&] { peer.Service(); }));
    } else {
      ReachAwaitHHI(peer);
      if (stop == C::kBlocked) peer.Send("login failed");
      if (stop == C::kReady) peer.Send(LinkFrame(std::string("\x79", 1)));
      ASSERT_TRUE(TickUntil(
          *controller, [&] { return controller->GetState() == stop; }, 20))
          << stop;
    }
    ASSERT_EQ(controller->GetState(), stop);
    log.Cancel();
    EXPECT_EQ(controller->OnTimer(), C::kIdle) << stop;
    EXPECT_EQ(GetLinkPort(), nullptr) << stop;
    EXPECT_EQ(GetQuoteClient(), nullptr) << stop;
    EXPECT_EQ(controller->GetScriptEngine(), nullptr) << stop;
    EXPECT_TRUE(Logged("Connection failure")) << stop;
    // Resting: a cancelled log forces nothing more.
    EXPECT_EQ(controller->OnTimer(), C::kIdle);
  }
}

TEST_F(ControllerTest, LinkOpenAlwaysReopensAfterFifteenSecondsIdle) {
  C& c = Make();
  // Entering "Idle" selects the profile; the built-in ones open on demand.
  c.SetState(C::kIdle);
  c.GetProfile()->m_strLinkOpen = "always";
  // 10000 ms at construction, then 50 ticks of 100 ms.
  for (int i = 0; i < 49; ++i) c.OnTimer();
  EXPECT_EQ(c.GetState(), C::kIdle);
  EXPECT_EQ(c.GetIdleTime(), 14900);
  c.OnTimer();
  // No server configured: straight back to idle through a failed attempt.
  EXPECT_TRUE(Logged("Loading the Scripts..."));
  EXPECT_EQ(c.GetState(), C::kIdle);
}

TEST_F(ControllerTest, ComPortThatCannotBeOpenedBlocks) {
  // COM 1 is a line that is not there (never a real device in a test).
  GetRegistry().SetString("SerialPorts", "COM1", (std::filesystem::temp_directory_path() / "no-such-tty").string());
  AppSettings().m_strProfileName = "Async over COM";
  C& c = Make();
  EXPECT_EQ(c.SetState(C::kInitialised), C::kBlocked);
  EXPECT_TRUE(Logged("Open port failed")) << log.GetText();
  ASSERT_NE(GetLinkPort(), nullptr);
  EXPECT_EQ(GetLinkPort()->GetClassName(), "CKVRWin32AsyncPort");
  GetRegistry().DeleteValue("SerialPorts", "COM1");
}

TEST_F(ControllerTest, DirectProfileSkipsConnecting) {
  // "Direct" is a COM-port profile: once its line is open the attempt goes
  // straight to the network connection, with no server to dial.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  GetRegistry().SetString("SerialPorts", "COM1", ::ptsname(master));
  AppSettings().m_strProfileName = "Direct";
  C& c = Make();
  const int32_t state = c.SetState(C::kInitialised);
  EXPECT_TRUE(state == C::kNetworkConnection || state == C::kInitSABM) << state;
  ASSERT_NE(GetLinkPort(), nullptr);
  EXPECT_EQ(GetLinkPort()->GetPortNumber(), 1);
  EXPECT_FALSE(Logged("m_port NOT create!"));
  GetRegistry().DeleteValue("SerialPorts", "COM1");
  c.SetState(C::kGoIdle);
  ::close(master);
}

}  // namespace CV_TEST_NS
}  // namespace connecttest
