// The connection controller against the loopback quote server over real
// TCP, directly and through a small HTTP CONNECT proxy written here: a
// refused first server, the login script, the welcome check, the hand-over
// to the session and live quotes; a refused login; the proxy's request
// bytes with and without Basic authorisation, and its 407.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "connect_test_util.h"
#include "e2e_fixture.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace CV_TEST_NS {

using C = CConnectionController;
using connecttest::ScriptedPeer;

struct ValueLog {
  std::vector<std::string> values;
  int records = 0;
};

class ValueWatcher : public CNullWatcher {
 public:
  ValueWatcher(int32_t id, std::shared_ptr<ValueLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnItemValue(const std::string&, uint16_t, int, const std::string& value) override {
    if (!value.empty()) m_log->values.push_back(value);
    return 0;
  }
  int OnItemRecord(CSymbolRecord* record) override {
    if (record && record->IsComplete()) ++m_log->records;
    return 0;
  }

 private:
  std::shared_ptr<ValueLog> m_log;
};

// An HTTP CONNECT proxy for one connection: reads the request, answers
// 407 or opens the tunnel to `upstream` (whatever the request names) and
// relays both ways until either side closes.
class TunnelProxy {
 public:
  TunnelProxy(unsigned upstream, bool refuse) : m_upstream(upstream), m_refuse(refuse) {
    m_thread = std::thread([this] { Run(); });
  }
  ~TunnelProxy() {
    m_stop = true;
    m_thread.join();
  }
  int port() const { return m_listener.port(); }
  std::string Request() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_request;
  }

 private:
  void Run() {
    int client = -1;
    std::string request;
    while (!m_stop && client < 0) {
      pollfd p{ListenFd(), POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) client = ::accept4(ListenFd(), nullptr, nullptr, SOCK_CLOEXEC);
    }
    while (!m_stop && client >= 0 && request.find("\r\n\r\n") == std::string::npos) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[1024];
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> g(m_lock);
      m_request = request;
    }
    if (client < 0) return;
    if (m_refuse) {
      const std::string answer = "HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic\r\n\r\n";
      ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
      ::close(client);
      return;
    }
    const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(m_upstream));
    if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(up);
      ::close(client);
      return;
    }
    const std::string ok = "HTTP/1.0 200 Connection established\r\n\r\n";
    ::send(client, ok.data(), ok.size(), MSG_NOSIGNAL);
    while (!m_stop) {
      pollfd p[2] = {{client, POLLIN, 0}, {up, POLLIN, 0}};
      if (::poll(p, 2, 20) <= 0) continue;
      bool closed = false;
      for (int i = 0; i < 2; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[16384];
        const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
        if (n <= 0) {
          closed = true;
          break;
        }
        ::send(i == 0 ? up : client, buf, static_cast<size_t>(n), MSG_NOSIGNAL);
      }
      if (closed) break;
    }
    ::close(up);
    ::close(client);
  }
  int ListenFd() const { return m_listener.fd(); }

  ScriptedPeer m_listener;
  unsigned m_upstream;
  bool m_refuse;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::string m_request;
  std::thread m_thread;
};

class ConnectEndToEndTest : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    AppSettings().m_strNetVariable = kE2EPassword;
  }
  void TearDown() override {
    controller.reset();
    EndToEndTest::TearDown();
  }
  C& Make() {
    controller = std::make_unique<C>(100);
    controller->SetLogWindow(&connectLog);
    return *controller;
  }
  // The main frame's timer: the controller while it connects (the 100 ms
  // wait shortened to `tickMs`), until `state` or `maxTicks`.
  bool RunUntil(int32_t state, int maxTicks, int tickMs = 5) {
    for (int i = 0; i < maxTicks && controller->GetState() != state; ++i) {
      if (i == 0 && GetLinkPort()) GetLinkPort()->SetMonitor(&monitor);
      controller->OnTimer();
      if (CCommPort* p = GetLinkPort(); p && !p->GetMonitor()) p->SetMonitor(&monitor);
      std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
    }
    return controller->GetState() == state;
  }
  bool Logged(const std::string& text) const { return connectLog.GetText().find(text) != std::string::npos; }

  // After "Ready": the session takes over, logs in and a watched field
  // gets its value.
  void ExpectQuotesFlow() {
    ASSERT_TRUE(PumpUntil([] { return AreDataManagersReady(); })) << ServerLogText();
    auto log = std::make_shared<ValueLog>();
    GetSymbolDirectory()->RequestSymbol("00005", std::make_unique<ValueWatcher>(900, log));
    ASSERT_TRUE(PumpUntil([&] { return log->records > 0; }));
    ASSERT_GE(GetQuoteItemTable()->WatchField("00005", '0', std::make_unique<ValueWatcher>(901, log)), 0);
    ASSERT_TRUE(PumpUntil([&] { return !log->values.empty(); }));
    EXPECT_EQ(log->values.front(), "62.00");
    EXPECT_TRUE(ServerComplaints().empty()) << ServerLogText();
  }

  connecttest::ConnectSettings settings;
  CConnectionLogWnd connectLog{false};
  std::unique_ptr<C> controller;
};

TEST_F(ConnectEndToEndTest, RefusedFirstServerThenLoginScriptWelcomeAndQuotes) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0"});
  ASSERT_GT(tcpPort, 0u);
  ScriptedPeer refused(false);
  AppSettings().m_strConnList[0] = refused.Address();
  AppSettings().m_strConnList[1] = "127.0.0.1:" + std::to_string(tcpPort);
  AppSettings().m_bAutoConnect = 1;
  C& c = Make();
  c.SetState(C::kInitialised);
  ASSERT_TRUE(RunUntil(C::kReady, 400)) << c.GetStateName(c.GetState()) << connectLog.GetText();
  EXPECT_EQ(c.GetConnectedAddress(), AppSettings().m_strConnList[1]);
  EXPECT_TRUE(Logged("Await HHI welcome message"));
  EXPECT_TRUE(Logged("Connection Sucessful."));
  EXPECT_EQ(AppSettings().m_bAutoReconnect, 1);
  // The next connection starts one server further on.
  EXPECT_EQ(C::GetServerRotation(), 1);
  // The script's answer exactly, then the login frame; its text never
  // shows (the monitor sees it masked) and never reaches the log.
  ASSERT_GE(monitor.out.size(), 6u);
  EXPECT_EQ(monitor.out.substr(0, 5), "LSTP\r");
  EXPECT_EQ(monitor.out[5], '*');
  EXPECT_EQ(monitor.out.find(kE2EPassword), std::string::npos);
  EXPECT_FALSE(Logged(kE2EPassword));
  // The main frame drops the controller once it is ready; what it made lives on.
  controller.reset();
  ExpectQuotesFlow();
}

// Between the frame's ticks the login's answers are taken in as they
// arrive: from the script's first wait on, input alone takes the controller
// to "Ready" in the tick road's order, and no state's time-out moves.
TEST_F(ConnectEndToEndTest, TheLoginsAnswersAreTakenInAsTheyArriveBetweenTicks) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0"});
  ASSERT_GT(tcpPort, 0u);
  AppSettings().m_strConnList[0] = "127.0.0.1:" + std::to_string(tcpPort);
  C& c = Make();
  c.SetState(C::kInitialised);
  ASSERT_TRUE(RunUntil(C::kNetworkConnection, 400)) << c.GetStateName(c.GetState()) << connectLog.GetText();
  std::vector<int32_t> states{c.GetState()};
  for (int inputs = 0; inputs < 40 && c.GetState() != C::kReady; ++inputs) {
    CCommPort* port = GetLinkPort();
    ASSERT_NE(port, nullptr);
    ASSERT_GE(port->GetInputHandle(), 0) << "a connected socket port has a descriptor to watch";
    pollfd readable{port->GetInputHandle(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 5000), 1) << "no answer at " << c.GetStateName(c.GetState());
    const int32_t before = c.GetState();
    const int32_t remaining = c.GetRemainingTime();
    c.OnInput();
    if (c.GetState() == before) {
      EXPECT_EQ(c.GetRemainingTime(), remaining) << c.GetStateName(before);
    }
    if (c.GetState() != states.back()) states.push_back(c.GetState());
  }
  ASSERT_EQ(c.GetState(), C::kReady) << c.GetStateName(c.GetState()) << connectLog.GetText();
  // Only forward, as the ticks go: script, link, welcome, ready (one input
  // may take it through several).
  EXPECT_TRUE(std::is_sorted(states.begin(), states.end()));
  EXPECT_TRUE(Logged("Await HHI welcome message"));
  EXPECT_TRUE(Logged("Connection Sucessful."));
  ASSERT_GE(monitor.out.size(), 6u);
  EXPECT_EQ(monitor.out.substr(0, 5), "LSTP\r");
  EXPECT_EQ(monitor.out[5], '*');
  controller.reset();
  ExpectQuotesFlow();
}

TEST_F(ConnectEndToEndTest, ARefusedLoginIsReportedAndBlocks) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0"});
  ASSERT_GT(tcpPort, 0u);
  AppSettings().m_strConnList[0] = "127.0.0.1:" + std::to_string(tcpPort);
  AppSettings().m_strNetVariable = "not-the-password";
  C& c = Make();
  c.SetState(C::kInitialised);
  ASSERT_TRUE(RunUntil(C::kBlocked, 400)) << c.GetStateName(c.GetState()) << connectLog.GetText();
  EXPECT_TRUE(Logged("Login failed, maybe wrong account or password.")) << connectLog.GetText();
  EXPECT_FALSE(Logged("not-the-password"));
}

TEST_F(ConnectEndToEndTest, ProxyTunnelWithAndWithoutBasicAuthorisation) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0"});
  ASSERT_GT(tcpPort, 0u);
  for (bool auth : {false, true}) {
    SCOPED_TRACE(auth ? "with authorisation" : "without");
    TunnelProxy proxy(tcpPort, false);
    CAppSettings& s = AppSettings();
    s.m_bUseProxy = 1;
    s.m_strProxyAddress = "127.0.0.1";
    s.m_dwProxyPort = static_cast<uint32_t>(proxy.port());
    s.m_bProxyNeedAuth = auth ? 1 : 0;
    s.m_strProxyUserName = "trader";
    s.m_strProxyPassword = "pr0xy:pw";
    // The server entry's port is not the tunnel's: the request names 443.
    s.m_strConnList[0] = "quotes.example:4200";
    connectLog = CConnectionLogWnd(false);
    C& c = Make();
    c.SetState(C::kInitialised);
    // Real 100 ms ticks would make the first read after a second; 20 ms
    // ticks still leave the tunnel time to bring the server's prompt.
    ASSERT_TRUE(RunUntil(C::kReady, 400, 20)) << c.GetStateName(c.GetState()) << connectLog.GetText();
    const std::string expected =
        auth ? "CONNECT quotes.example:443 HTTP/1.0\r\nHost: quotes.example\r\nContent-Length: 0\r\n"
               "Proxy-Connection: Keep-Alive\r\nProxy-Authorization: Basic dHJhZGVyOnByMHh5OnB3\r\n"
               "Pragma: no-cache\r\n\r\n"
             : "CONNECT quotes.example:443 HTTP/1.0\r\nHost: quotes.example\r\nContent-Length: 0\r\n"
               "Proxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n";
    EXPECT_EQ(proxy.Request(), expected);
    EXPECT_EQ(c.GetConnectedAddress(), "127.0.0.1");
    EXPECT_FALSE(Logged("pr0xy:pw"));
    controller.reset();
    ExpectQuotesFlow();
    TearDownDataManagers();
  }
}

TEST_F(ConnectEndToEndTest, ProxyRefusalAndSilenceFailThatServer) {
  // 407: neither prompt in the answer, the server fails; no other entry.
  {
    TunnelProxy proxy(1, true);
    CAppSettings& s = AppSettings();
    s.m_bUseProxy = 1;
    s.m_strProxyAddress = "127.0.0.1";
    s.m_dwProxyPort = static_cast<uint32_t>(proxy.port());
    s.m_strConnList[0] = "quotes.example";
    C& c = Make();
    c.SetState(C::kInitialised);
    ASSERT_TRUE(RunUntil(C::kIdle, 200)) << connectLog.GetText();
    EXPECT_NE(proxy.Request().find("CONNECT quotes.example:443 HTTP/1.0\r\n"), std::string::npos);
    EXPECT_FALSE(Logged("Logging on to network..."));
    EXPECT_TRUE(Logged("Connection failure"));
  }
  // A proxy that never answers: ten one-second rounds of ticks, then the
  // server fails.
  {
    ScriptedPeer silent;
    AppSettings().m_dwProxyPort = static_cast<uint32_t>(silent.port());
    connectLog = CConnectionLogWnd(false);
    C& c = Make();
    c.SetState(C::kInitialised);
    int ticks = 0;
    while (c.GetState() == C::kGoingOnLine && ticks < 200) {
      silent.Service();
      c.OnTimer();
      ++ticks;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(c.GetState(), C::kIdle);
    EXPECT_GE(ticks, 100);
    EXPECT_LE(ticks, 110);
    EXPECT_NE(silent.received.find("CONNECT quotes.example:443"), std::string::npos);
  }
  // A host that would write headers of its own is refused before any byte.
  {
    ScriptedPeer proxy;
    AppSettings().m_dwProxyPort = static_cast<uint32_t>(proxy.port());
    AppSettings().m_strConnList[0] = "evil.example\r\nX-Injected: 1";
    connectLog = CConnectionLogWnd(false);
    C& c = Make();
    EXPECT_EQ(c.SetState(C::kInitialised), C::kIdle);
    proxy.Service();
    EXPECT_EQ(proxy.accepted, 0);
    EXPECT_TRUE(Logged("Server address refused: evil.example\\x0D\\x0AX-Injected: 1")) << connectLog.GetText();
  }
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
