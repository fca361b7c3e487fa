// The client against the loopback quote server over real TCP: prompt and
// login, symbol records, watched fields with their first values and live
// updates, the server clock, and the disconnect.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <thread>

#include "client_fixture.h"
#include "history/managers/history_manager.h"
#include "history/series/bar_period.h"
#include "history/ticks/tick_request_manager.h"
#include "link/ports/sock_port.h"
#include "platform/log.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char kPassword[] = "e2e-s3cret-4711";

// The server binary as a child process; killed when the test ends.
class ServerProcess {
 public:
  ~ServerProcess() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) ::close(m_out);
  }

  // Starts the server and reads the port from its first line; 0 on failure.
  unsigned Start(const std::vector<std::string>& args, const std::string& env, const std::string& logPath) {
    int out[2];
    if (::pipe(out) != 0) return 0;
    m_pid = ::fork();
    if (m_pid < 0) return 0;
    if (m_pid == 0) {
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
    const auto deadline = Clock::now() + 10s;
    while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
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

 private:
  pid_t m_pid = -1;
  int m_out = -1;
};

class OutgoingMonitor : public CPortMonitor {
 public:
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override {
    if (!incoming) out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  }
  std::string out;
};

// A view's watcher: every value of one field, and the symbol record answer.
struct FieldLog {
  std::vector<std::pair<int, std::string>> values;  // update kind, value
  int records = 0;
};

class FieldWatcher : public CNullWatcher {
 public:
  FieldWatcher(int32_t id, std::shared_ptr<FieldLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnItemValue(std::string, uint16_t, int kind, std::string value) override {
    if (!value.empty()) m_log->values.emplace_back(kind, value);
    return 0;
  }
  int OnItemRecord(CSymbolRecord* record) override {
    if (record && record->IsComplete()) ++m_log->records;
    return 0;
  }

 private:
  std::shared_ptr<FieldLog> m_log;
};

// A chart's and an intraday page's watcher.
struct DataLog {
  std::vector<int> historyBars;  // per delivery; -1 for a failure
  std::vector<std::string> ticks;  // "<count> <final>" per delivery, "null" for a failure
};

class DataWatcher : public CNullWatcher {
 public:
  DataWatcher(int32_t id, std::shared_ptr<DataLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnHistoryData(CPriceSeries* series) override {
    m_log->historyBars.push_back(series ? series->GetBarCount() : -1);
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
    m_pList = new CWatcherList();
    SetWatcherList(m_pList);
    SetLinkShell(&shell);
    AppSettings().m_nGMT = -480;
    AppSettings().m_nLanguage = 1;
    SetLogHook([this](const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    TearDownDataManagers();
    delete GetHistNewsCache();
    SetHistNewsCache(nullptr);
    SetLogHook({});
    SetLinkShell(nullptr);
    SetWatcherList(nullptr);
    delete m_pList;
  }

  // Pumps as the main frame's 100 ms timer does, faster, until `done`.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      if (CQuoteClient* c = GetQuoteClient()) {
        c->DispatchMessages();
        if (g_nDataManagersReady)
          if (CQuoteItemTable* t = GetQuoteItemTable()) t->OnTimer();
        c->Flush();
      }
      if (CCommPort* p = GetLinkPort()) p->Transmit();
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return done();
  }

  // Raw bytes before the frames: reads until `marker` has arrived.
  static bool ReadRawUntil(CCommPort& port, const std::string& marker, std::string& seen) {
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
      char buf[256];
      const int32_t n = port.Read(buf, sizeof buf, 1);
      if (n > 0) seen.append(buf, static_cast<size_t>(n));
      if (seen.find(marker) != std::string::npos) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  RecordingShell shell;
  CWatcherList* m_pList = nullptr;
  std::vector<std::string> logLines;
};

TEST_F(EndToEndTest, LoginWatchLiveValuesAndDisconnect) {
  ServerProcess server;
  const char* home = std::getenv("CORVANTI_HOME");
  const std::string serverLog = std::string(home ? home : "/tmp") + "/server.log";
  const unsigned tcpPort =
      server.Start({"--port", "0", "--seed", QS_SEED, "--max-seconds", "30", "--tick-ms", "40", "--clock",
                    "2025-03-14T15:00:05", "--password-env", "QS_E2E_LOGIN"},
                   std::string("QS_E2E_LOGIN=") + kPassword, serverLog);
  ASSERT_GT(tcpPort, 0u);
  auto list = std::make_shared<Log>();
  m_pList->Add(std::make_unique<RecordingWatcher>(m_pList->NextClientId(), list));

  // The connect steps: socket, protocol choice, framer and session, login.
  auto* port = new CKVRSockPort(1 << 16, 1 << 16, 0);
  SetLinkPort(port);
  OutgoingMonitor monitor;
  port->SetMonitor(&monitor);
  port->Connect("127.0.0.1:" + std::to_string(tcpPort));
  ASSERT_EQ(port->IsConnected(), 1) << port->GetStatusText();
  std::string raw;
  ASSERT_TRUE(ReadRawUntil(*port, "SELECT: ", raw)) << raw;
  port->Write("LSTP\r\n", 6);
  port->Transmit();
  ASSERT_TRUE(ReadRawUntil(*port, "Subscriber: ", raw)) << raw;
  auto* framer = new CZipLinkFramer(port);
  SetLinkFramer(framer);
  auto* client = new CQuoteClient(framer);
  SetQuoteClient(client);
  ASSERT_EQ(client->AppendText(kPassword), 1);

  ASSERT_TRUE(PumpUntil([] { return g_nDataManagersReady == 1; })) << "no login reply";
  EXPECT_EQ(list->states.front(), kStateOnline);
  EXPECT_EQ(AppSettings().m_strLoginHost, "QSDEV01 ");
  EXPECT_EQ(AppSettings().m_strHandler, "DEVQS   ");

  // GSA brings the server time; the Hong Kong probe's record brings its list file request.
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1 && client->GetProbeFlag(0) == 1;
  }));
  EXPECT_EQ(g_ServerClock.serverTime.year, 2025);
  EXPECT_EQ(g_ServerClock.serverTime.month, 3);
  EXPECT_EQ(g_ServerClock.serverTime.day, 14);
  EXPECT_TRUE(g_ServerClock.serverTime.minute == 0 || g_ServerClock.serverTime.minute == 1);
  int64_t serverSeconds = 0, userSeconds = 0;
  g_ServerClock.serverTime.ToCivilSeconds(serverSeconds);
  g_ServerClock.userTime.ToCivilSeconds(userSeconds);
  EXPECT_EQ(userSeconds - serverSeconds, 480 * 60);

  // Views ask for their symbols' records, then watch fields of them.
  struct Watch {
    const char* symbol;
    char feedChar;
    const char* firstValue;  // nullptr: moves, any price
    std::shared_ptr<FieldLog> log = std::make_shared<FieldLog>();
  };
  std::vector<Watch> watches = {{"00005", '0', "62.00"},     {"00005", 'O', "62.10"}, {"00005", '3', nullptr},
                                {"00700", '0', "376.4"},     {"00700", '3', nullptr}, {"HSI", '0', "17450.00"},
                                {"HSI", '3', nullptr}};
  std::map<std::string, std::shared_ptr<FieldLog>> records;
  int32_t view = 1000;
  for (const char* symbol : {"00005", "00700", "HSI"}) {
    records[symbol] = std::make_shared<FieldLog>();
    GetSymbolDirectory()->RequestSymbol(symbol, std::make_unique<FieldWatcher>(view++, records[symbol]));
  }
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& [s, log] : records)
      if (log->records == 0) return false;
    return true;
  }));
  for (Watch& w : watches) {
    ASSERT_GE(GetQuoteItemTable()->WatchField(w.symbol, static_cast<unsigned char>(w.feedChar),
                                              std::make_unique<FieldWatcher>(view++, w.log)),
              0)
        << w.symbol << " " << w.feedChar;
  }

  // First values, then live updates of the moving fields.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Watch& w : watches) {
          if (w.log->values.empty()) return false;
          if (!w.firstValue) {
            int updates = 0;
            for (auto& v : w.log->values) updates += v.first == 2;
            if (updates < 2) return false;
          }
        }
        return true;
      },
      10000ms));
  for (const Watch& w : watches) {
    EXPECT_EQ(w.log->values.front().first, 0) << w.symbol << " " << w.feedChar;
    if (w.firstValue) {
      EXPECT_EQ(w.log->values.front().second, w.firstValue) << w.symbol << " " << w.feedChar;
    }
    for (auto& [kind, value] : w.log->values) {
      EXPECT_TRUE(kind >= 0 && kind <= 2);
      EXPECT_NE(value.find('.'), std::string::npos) << value;  // every price carries its decimals
    }
  }
  EXPECT_EQ(GetQuoteItemTable()->GetFieldText("00005", '0'), "62.00");

  // A chart's daily bars and an intraday page's transactions come back
  // through the reply router to their requesters.
  auto data = std::make_shared<DataLog>();
  CHistoryQuery query;
  query.symbol = "00005";
  query.period = CBarPeriod(kPeriodDaily);
  query.end = ToWireKey(CTimeKey(2025, 3, 14, 15, 0, -1));
  query.count = 250;
  query.owner = std::make_unique<DataWatcher>(view++, data);
  ASSERT_GE(GetHistoryManager()->Request(std::move(query)), 100);
  ASSERT_EQ(GetTickRequestManager()->RequestTicks("00700", CTimeKey(2025, 3, 14, 15, 0, 0),
                                                  std::make_unique<DataWatcher>(view++, data)),
            80);
  ASSERT_TRUE(PumpUntil([&] {
    return !data->historyBars.empty() && !data->ticks.empty() && data->ticks.back().back() == '1';
  }));
  EXPECT_EQ(data->historyBars, std::vector<int>{250});
  int trades = 0;
  for (const std::string& t : data->ticks) trades += std::stoi(t);
  EXPECT_EQ(trades, 500) << ::testing::PrintToString(data->ticks);
  for (size_t i = 0; i + 1 < data->ticks.size(); ++i) EXPECT_EQ(data->ticks[i].back(), '0');

  // The disconnect: offline to every watcher, every manager gone.
  TearDownDataManagers();
  EXPECT_EQ(list->states.back(), kStateOffline);
  EXPECT_EQ(std::count(list->states.begin(), list->states.end(), kStateOnline), 1);
  EXPECT_FALSE(GetQuoteItemTable() || GetSymbolDirectory() || GetQuoteClient() || GetLinkPort());
  EXPECT_EQ(g_nDataManagersReady, 0);

  // The account's password never reached a log line or the port's monitor.
  for (const std::string& line : logLines) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
  EXPECT_EQ(monitor.out.find(kPassword), std::string::npos);
  EXPECT_NE(monitor.out.find("*****"), std::string::npos);

  // The server understood every record the client sent.
  std::ifstream in(serverLog);
  std::stringstream serverText;
  serverText << in.rdbuf();
  const std::string text = serverText.str();
  std::printf("%s", std::getenv("CV_SHOW_SERVER_LOG") ? text.c_str() : "");
  for (const char* complaint : {"unknown record class", "before login dropped", "frame dropped", "sequence gap",
                                "unknown symbol", "without readable ids", "not served"})
    EXPECT_EQ(text.find(complaint), std::string::npos) << complaint;
}

}  // namespace
}  // namespace clienttest
