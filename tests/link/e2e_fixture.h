// Scaffolding of the end-to-end tests: the loopback quote server binary as a
// child process on port 0, and a client that connects to it over real TCP,
// logs in and is pumped as the main frame's timer pumps it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_fixture.h"
#include "history/series/price_series.h"
#include "history/ticks/tick_list.h"
#include "link/ports/sock_port.h"
#include "platform/log.h"
#include "store/items/quote_item_table.h"
#include "support/child_process.h"

namespace clienttest {

using E2EClock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline constexpr char kE2EPassword[] = "e2e-s3cret-4711";

// The server binary as a child process; killed when the test ends.
class ServerProcess {
 public:
  ~ServerProcess() { Stop(); }

  // Starts the server and reads the port from its first line; 0 on failure.
  // Standard error (the server's log) goes to `logPath`.
  unsigned Start(const std::vector<std::string>& args, const std::string& env, const std::string& logPath) {
    int out[2];
    if (::pipe(out) != 0) return 0;
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid < 0) return 0;
    if (m_pid == 0) {
      // A server of a killed test stops with it, not after --max-seconds.
      testsupport::EndWithParent(parent, SIGTERM);
      ::dup2(out[1], 1);
      const int err = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::close(out[0]);
      ::putenv(const_cast<char*>(env.c_str()));
      std::vector<char*> argv{const_cast<char*>(QS_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(QS_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    m_out = out[0];
    std::string line;
    const auto deadline = E2EClock::now() + 10s;
    while (line.find('\n') == std::string::npos && E2EClock::now() < deadline) {
      pollfd p{m_out, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(m_out, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    if (line.rfind(prefix, 0) != 0) return 0;
    return static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
  }

  // Whether the server ended by itself (its exit status in `status`).
  bool Exited(int* status) {
    if (m_pid <= 0) return false;
    if (::waitpid(m_pid, status, WNOHANG) != m_pid) return false;
    m_pid = -1;
    return true;
  }

  // The server drops every client's line (SIGUSR1) and goes on listening.
  void DropLines() {
    if (m_pid > 0) ::kill(m_pid, SIGUSR1);
  }

  // Holds the server (SIGSTOP): its lines stay open, but nothing more comes
  // over them, as a market that has gone quiet; Resume lets it go on.
  void Pause() {
    if (m_pid > 0) ::kill(m_pid, SIGSTOP);
  }
  void Resume() {
    if (m_pid > 0) ::kill(m_pid, SIGCONT);
  }

  // Kills the server (nothing more reaches it) and waits for it.
  void Stop() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = -1;
    }
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
};

// Everything the client writes to its port.
class OutgoingMonitor : public CPortMonitor {
 public:
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override {
    if (!incoming) out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string out;
};

// A chart's and an intraday page's watcher.
struct DataLog {
  std::vector<int> historyBars;                // per delivery; -1 for a failure (or the end of a cache request)
  std::vector<std::string> ticks;              // "<count> <final>" per delivery, "null" for a failure
  std::vector<std::vector<CPriceBar>> series;  // the bars of each history delivery, copied during the call
};

class DataWatcher : public CNullWatcher {
 public:
  DataWatcher(int32_t id, std::shared_ptr<DataLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnHistoryData(CPriceSeries* series) override {
    m_log->historyBars.push_back(series ? series->GetBarCount() : -1);
    std::vector<CPriceBar> bars;
    if (series)
      for (int32_t i = 0; i < series->GetBarCount(); ++i) bars.push_back(*series->PeekBar(i));
    m_log->series.push_back(std::move(bars));
    return 0;
  }
  int OnSymbolNotice(CTickList* list) override {
    m_log->ticks.push_back(list ? std::to_string(list->GetCount()) + " " + std::to_string(list->IsFinalBatch())
                                : "null");
    return 0;
  }

 private:
  std::shared_ptr<DataLog> m_log;
};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pList = InstallLinkGlobals(&shell, runTime);
    SetLogHook([this](const std::string& line) { logLines.push_back(line); });
    const char* home = std::getenv("CORVANTI_HOME");
    serverLog = std::string(home ? home : "/tmp") + "/server.log";
    list = std::make_shared<Log>();
    m_pList->Add(std::make_unique<RecordingWatcher>(m_pList->NextClientId(), list));
  }
  void TearDown() override {
    RemoveLinkGlobals(m_pList, runTime);
    SetLogHook({});
  }

  // Starts the server on port 0 with the test seed, the account's password
  // and these further arguments; the port, or 0.
  unsigned StartServer(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"--port", "0", "--seed", QS_SEED, "--password-env", "QS_E2E_LOGIN"};
    args.insert(args.end(), extra.begin(), extra.end());
    return server.Start(args, std::string("QS_E2E_LOGIN=") + kE2EPassword, serverLog);
  }

  // The connect steps: socket, protocol choice, framer and session, the
  // login text, then pumping until the login reply has made the managers.
  ::testing::AssertionResult ConnectAndLogin(unsigned tcpPort) {
    auto* port = Place(runTime->Services().port, std::make_unique<CKVRSockPort>(1 << 16, 1 << 16, 0));
    port->SetMonitor(&monitor);
    port->Connect("127.0.0.1:" + std::to_string(tcpPort));
    for (int i = 0; i < 2000 && port->PollConnect(); ++i) std::this_thread::sleep_for(2ms);
    if (port->IsConnected() != 1) return ::testing::AssertionFailure() << "no connection: " << port->GetStatusText();
    std::string raw;
    if (!ReadRawUntil(*port, "SELECT: ", raw)) return ::testing::AssertionFailure() << "no prompt: " << raw;
    port->Write("LSTP\r", 5);  // the login script's answer: a carriage return, no line feed
    port->Transmit();
    if (!ReadRawUntil(*port, "Subscriber: ", raw)) return ::testing::AssertionFailure() << "no login prompt: " << raw;
    auto* framer = Place(runTime->Services().framer, std::make_unique<CZipLinkFramer>(port));
    auto* client = Place(runTime->Services().client, std::make_unique<CQuoteClient>(framer));
    if (client->AppendText(kE2EPassword) != 1) return ::testing::AssertionFailure() << "login text not queued";
    if (!PumpUntil([] { return AreDataManagersReady(); })) return ::testing::AssertionFailure() << "no login reply";
    return ::testing::AssertionSuccess();
  }

  // Pumps as the main frame's 100 ms timer does, faster, until `done`.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = E2EClock::now() + limit;
    while (E2EClock::now() < deadline) {
      Pump();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }
  void Pump() {
    if (CQuoteClient* c = GetQuoteClient()) {
      c->DispatchMessages();
      if (AreDataManagersReady())
        if (CQuoteItemTable* t = GetQuoteItemTable()) t->OnTimer();
      c->Flush();
    }
    if (CCommPort* p = GetLinkPort()) p->Transmit();
  }

  // Raw bytes before the frames: reads until `marker` has arrived.
  static bool ReadRawUntil(CCommPort& port, const std::string& marker, std::string& seen) {
    const auto deadline = E2EClock::now() + 5s;
    while (E2EClock::now() < deadline) {
      char buf[256];
      const int32_t n = port.Read(buf, sizeof buf, 1);
      if (n > 0) seen.append(buf, static_cast<size_t>(n));
      if (seen.find(marker) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  std::string ServerLogText() const {
    std::ifstream in(serverLog);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The lines of the server's log that complain about what the client sent.
  std::vector<std::string> ServerComplaints() const {
    std::vector<std::string> found;
    const std::string text = ServerLogText();
    for (const char* complaint : {"unknown record class", "before login dropped", "frame dropped", "sequence gap",
                                  "unknown symbol", "without readable ids", "not served", "history request refused"})
      if (text.find(complaint) != std::string::npos) found.push_back(complaint);
    return found;
  }

  RecordingShell shell;
  std::unique_ptr<CLinkRunTime> runTime;
  CWatcherList* m_pList = nullptr;
  std::shared_ptr<Log> list;  // the connection states every watcher heard
  std::vector<std::string> logLines;
  ServerProcess server;
  std::string serverLog;
  OutgoingMonitor monitor;
};

}  // namespace clienttest
