// The client against the loopback quote server over real TCP: prompt and
// login, symbol records, watched fields with their first values and live
// updates, the server clock (also against the computer's clock), daily bars
// and transactions through the reply router, and the disconnect.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "e2e_fixture.h"
#include "history/managers/history_manager.h"
#include "history/series/bar_period.h"
#include "history/ticks/tick_request_manager.h"
#include "store/symbols/symbol_record.h"

namespace clienttest {
namespace CV_TEST_NS {

// A view's watcher: every value of one field, and the symbol record answer.
struct FieldLog {
  std::vector<std::pair<int, std::string>> values;  // update kind, value
  int records = 0;
};

class FieldWatcher : public CNullWatcher {
 public:
  FieldWatcher(int32_t id, std::shared_ptr<FieldLog> log) : CNullWatcher(id), m_log(std::move(log)) {}
  int OnItemValue(const std::string&, uint16_t, int kind, const std::string& value) override {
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

TEST_F(EndToEndTest, LoginWatchLiveValuesAndDisconnect) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "40", "--clock", "2025-03-14T15:00:05"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  CQuoteClient* client = GetQuoteClient();
  EXPECT_EQ(list->states.front(), kStateOnline);
  EXPECT_EQ(AppSettings().m_strLoginHost, "QSDEV01 ");
  EXPECT_EQ(AppSettings().m_strHandler, "DEVQS   ");
  // The login record's port field holds three digits; the status page shows
  // the port connected to.
  EXPECT_EQ(AppSettings().m_strLoginPort, std::to_string(tcpPort));

  // GSA brings the server time: UTC, which the "GMT" setting of -480 turns
  // into the exchange's 15:00; the Hong Kong probe's record brings its list
  // file request.
  ASSERT_TRUE(PumpUntil([&] {
    return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1 && client->GetProbeFlag(0) == 1;
  }));
  EXPECT_EQ(GetServerClock().serverTime.year, 2025);
  EXPECT_EQ(GetServerClock().serverTime.month, 3);
  EXPECT_EQ(GetServerClock().serverTime.day, 14);
  EXPECT_EQ(GetServerClock().serverTime.hour, 7);
  EXPECT_TRUE(GetServerClock().serverTime.minute == 0 || GetServerClock().serverTime.minute == 1);
  EXPECT_EQ(GetServerClock().userTime.hour, 15);
  int64_t serverSeconds = 0, userSeconds = 0;
  GetServerClock().serverTime.ToCivilSeconds(serverSeconds);
  GetServerClock().userTime.ToCivilSeconds(userSeconds);
  EXPECT_EQ(userSeconds - serverSeconds, 480 * 60);

  // Views ask for their symbols' records, then watch fields of them.
  struct Watch {
    const char* symbol;
    char feedChar;
    const char* firstValue;  // nullptr: moves, any price
    std::shared_ptr<FieldLog> log = std::make_shared<FieldLog>();
  };
  std::vector<Watch> watches = {{"00005", '0', "62.00"}, {"00005", 'O', "62.10"}, {"00005", '3', nullptr},
                                {"00700", '0', "376.4"}, {"00700", '3', nullptr}, {"HSI", '0', "17450.00"},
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
  ASSERT_TRUE(PumpUntil(
      [&] { return !data->historyBars.empty() && !data->ticks.empty() && data->ticks.back().back() == '1'; }));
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
  EXPECT_FALSE(AreDataManagersReady());

  // The account's password never reached a log line or the port's monitor.
  for (const std::string& line : logLines) EXPECT_EQ(line.find(kE2EPassword), std::string::npos) << line;
  EXPECT_EQ(monitor.out.find(kE2EPassword), std::string::npos);
  EXPECT_NE(monitor.out.find("*****"), std::string::npos);

  // The server understood every record the client sent.
  std::printf("%s", std::getenv("CV_SHOW_SERVER_LOG") ? ServerLogText().c_str() : "");
  EXPECT_EQ(ServerComplaints(), std::vector<std::string>{});
}

// The access flags the server grants hold for the connection and go with
// it: no right outlives the login that gave it.
TEST_F(EndToEndTest, AccessFlagsOfTheLoginLastUntilTheDisconnect) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "0", "--access", "00010011"});
  ASSERT_GT(tcpPort, 0u);
  EXPECT_EQ(GetLoginAccessFlags(), "");
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  EXPECT_EQ(GetLoginAccessFlags(), "00010011");
  EXPECT_EQ(AppSettings().m_strCapabilities, "00010011");
  TearDownDataManagers();
  EXPECT_EQ(GetLoginAccessFlags(), "");
  EXPECT_EQ(AppSettings().m_strCapabilities, "");
}

// Minutes of the day of an "hh:mm:ss" text; -1 when it is not one.
int MinutesOfDay(const std::string& text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  for (size_t i : {0u, 1u, 3u, 4u})
    if (text[i] < '0' || text[i] > '9') return -1;
  return ((text[0] - '0') * 10 + (text[1] - '0')) * 60 + (text[3] - '0') * 10 + (text[4] - '0');
}

// The seed delays market 1 by 30 minutes (and its text holds "001" inside
// market 100's entry as well): the update times of a market-1 symbol come
// out 30 minutes behind the server clock, those of the index market's not.
TEST_F(EndToEndTest, UpdateTimesOfADelayedMarketComeOutLate) {
  const unsigned tcpPort = StartServer({"--max-seconds", "30", "--tick-ms", "40", "--clock", "2025-03-14T15:00:05"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  EXPECT_EQ(AppSettings().m_strMarketDelay, "100015001030002000003000");
  ASSERT_TRUE(PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; }));

  struct Stamped {
    const char* symbol;
    int delay;                                        // minutes
    std::map<int, std::shared_ptr<FieldLog>> fields;  // 128 server time, 161 user time
  };
  Stamped stamped[] = {{"00005", 30, {}}, {"HSI", 0, {}}};
  int32_t view = 2000;
  auto record = std::make_shared<FieldLog>();
  for (const Stamped& s : stamped)
    GetSymbolDirectory()->RequestSymbol(s.symbol, std::make_unique<FieldWatcher>(view++, record));
  ASSERT_TRUE(PumpUntil([&] { return record->records == 2; }));
  for (Stamped& s : stamped) {
    // The trades bring the updates that stamp the times.
    ASSERT_GE(GetQuoteItemTable()->WatchField(s.symbol, '3', std::make_unique<FieldWatcher>(view++, record)), 0);
    for (int field : {128, 161}) {
      auto& log = s.fields[field] = std::make_shared<FieldLog>();
      ASSERT_GE(GetQuoteItemTable()->WatchField(s.symbol, field, std::make_unique<FieldWatcher>(view++, log)), 0);
    }
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const Stamped& s : stamped)
          for (const auto& [field, log] : s.fields)
            if (log->values.empty()) return false;
        return true;
      },
      10000ms));

  // The clock may pass a minute between the stamp and this reading.
  const CTimeKey* clocks[] = {&GetServerClock().serverTime, &GetServerClock().userTime};
  for (const Stamped& s : stamped) {
    for (int k = 0; k < 2; ++k) {
      const int field = k == 0 ? 128 : 161;
      const auto& [kind, text] = s.fields.at(field)->values.back();
      EXPECT_EQ(kind, 2) << s.symbol << " " << field;
      const int stampedMinutes = MinutesOfDay(text);
      ASSERT_GE(stampedMinutes, 0) << text;
      const int now = clocks[k]->hour * 60 + clocks[k]->minute;
      const int behind = ((now - stampedMinutes) % 1440 + 1440) % 1440;
      EXPECT_TRUE(behind == s.delay || behind == s.delay + 1)
          << s.symbol << " field " << field << ": " << text << " is " << behind << " minutes behind the clock";
    }
  }
  EXPECT_EQ(ServerComplaints(), std::vector<std::string>{});
}

// A server on the computer's clock: the user time the client derives from its
// server time message is the computer's clock moved by the "GMT" setting
// (with -480 and TZ=Asia/Hong_Kong, the local wall clock).
TEST_F(EndToEndTest, UserTimeFollowsTheComputersClock) {
  const unsigned tcpPort = StartServer({"--max-seconds", "20", "--tick-ms", "0"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  ASSERT_TRUE(PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; }));
  int64_t userSeconds = 0;
  ASSERT_TRUE(GetServerClock().userTime.ToCivilSeconds(userSeconds));
  const int64_t computerUser = static_cast<int64_t>(std::time(nullptr)) - 60LL * AppSettings().m_nGMT;
  EXPECT_LE(std::llabs(userSeconds - computerUser), 60) << "user time " << userSeconds << ", computer " << computerUser;
  // The same on the local wall clock of the test's time zone.
  int64_t localSeconds = 0;
  ASSERT_TRUE(CTimeKey::FromTime(std::time(nullptr)).ToCivilSeconds(localSeconds));
  if (const char* tz = std::getenv("TZ"); tz && std::string(tz) == "Asia/Hong_Kong") {
    EXPECT_LE(std::llabs(userSeconds - localSeconds), 60);
  }
  EXPECT_EQ(ServerComplaints(), std::vector<std::string>{});
}

// Whether something accepts a connection on the loopback port.
bool Accepts(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  const bool accepted = ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  ::close(fd);
  return accepted;
}

// A test process killed outright (a time-out, a crash) takes its server
// with it, instead of leaving it serving to its --max-seconds.
TEST(ServerProcessTest, EndsWithTheTestProcessThatStartedIt) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    // The killed test: starts its server, names the port, and waits.
    ::close(pipeFds[0]);
    auto* server = new ServerProcess;  // never ends: the process is killed
    const unsigned port =
        server->Start({"--port", "0", "--seed", QS_SEED, "--max-seconds", "120", "--tick-ms", "0"}, "", "/dev/null");
    (void)!::write(pipeFds[1], &port, sizeof port);
    for (;;) ::pause();
  }
  ::close(pipeFds[1]);
  unsigned port = 0;
  pollfd named{pipeFds[0], POLLIN, 0};
  const bool told = ::poll(&named, 1, 20000) == 1 && ::read(pipeFds[0], &port, sizeof port) == sizeof port;
  ::close(pipeFds[0]);
  ::kill(test, SIGKILL);
  ::waitpid(test, nullptr, 0);
  ASSERT_TRUE(told && port > 0) << "the server did not start";
  // A server built with a sanitizer may take long to wind down on a busy
  // machine; without the signal it would serve on to its 120 s.
  const auto deadline = E2EClock::now() + 60s;
  bool listens = Accepts(port);
  while (listens && E2EClock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
    listens = Accepts(port);
  }
  EXPECT_FALSE(listens) << "the server of the killed test still listens on port " << port;
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
