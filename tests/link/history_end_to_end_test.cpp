// History through the history data cache against the loopback quote server
// over real TCP: a 10,000-bar request goes out in chunks going back in time,
// each answered in blocks of records; the bars are cached; a second request
// for the series is answered from the cache without a word to the server;
// the disconnect writes the cache file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/series/bar_period.h"
#include "link_test_util.h"
#include "platform/files.h"

namespace clienttest {
namespace CV_TEST_NS {

constexpr int32_t kBars = 10000;

// A chart's live request for the newest 10,000 one-minute bars of 00005 up
// to the close of Friday 14 March 2025 (user time; GMT setting -480).
CHistoryCacheQuery TenThousandMinutes(std::unique_ptr<CWatcher> owner) {
  CHistoryCacheQuery q;
  q.symbol = "00005";
  q.code = "00005";
  q.period = CBarPeriod(kPeriod1Minute);
  q.start = CTimeKey(2024, 1, 2, 9, 30, 0);
  q.end = CTimeKey(2025, 3, 14, 16, 0, 0);
  q.wantedEnd = CTimeKey(2025, 3, 14, 16, 0, 0);
  q.count = kBars;
  q.fieldSet = "OHLCVTI";
  q.requestFlag = 1;  // live: a current newest bar, then live updates
  q.owner = std::move(owner);
  return q;
}

// Lines of the server's log that answer a history request of 00005 M.
size_t ServedRequests(const std::string& log) {
  size_t n = 0;
  for (size_t at = log.find("history of 00005 M:"); at != std::string::npos;
       at = log.find("history of 00005 M:", at + 1))
    ++n;
  return n;
}

// History requests (class 9) among the records of the frames the client sent.
std::vector<std::string> HistoryRequestsIn(const std::string& wire) {
  std::vector<std::string> out;
  for (const linktest::WireFrame& f : linktest::ParseFrames(wire)) {
    size_t pos = 0;
    while (pos < f.body.size()) {
      size_t end = f.body.find('\0', pos);
      if (end == std::string::npos) end = f.body.size();
      if (static_cast<uint8_t>(f.body[pos]) == 9) out.push_back(f.body.substr(pos + 5, end - pos - 5));
      pos = end + 1;
    }
  }
  return out;
}

std::string Stamp(const CPriceBar& b) { return FormatCacheTimeKey(b.GetTime()); }

TEST_F(EndToEndTest, TenThousandBarsComeInChunksAndTheSecondRequestFromTheCache) {
  // After the close of Friday 14 March 2025, exchange time.
  // Verbose: the server logs every request it serves.
  const unsigned tcpPort =
      StartServer({"--max-seconds", "60", "--tick-ms", "0", "--clock", "2025-03-14T16:30:00", "--verbose"});
  ASSERT_GT(tcpPort, 0u);
  ASSERT_TRUE(ConnectAndLogin(tcpPort));
  ASSERT_TRUE(PumpUntil([&] { return std::count(list->states.begin(), list->states.end(), kStateServerTime) >= 1; }));
  AppSettings().m_bUseCache = 1;  // "Use Cache System": replies go to the cache
  ASSERT_EQ(IsCacheEnabled(), 1);
  CHistoryDataCache* cache = GetHistoryDataCache();
  ASSERT_NE(cache, nullptr);
  Pump();
  monitor.out.clear();  // the login's frames and the raw protocol choice

  // ---- the first request: everything from the server ----
  auto first = std::make_shared<DataLog>();
  cache->Request(TenThousandMinutes(std::make_unique<DataWatcher>(2001, first)));
  ASSERT_TRUE(PumpUntil([&] { return !first->historyBars.empty() && first->historyBars.back() == -1; }, 20000ms))
      << ::testing::PrintToString(first->historyBars);
  EXPECT_EQ(std::count(first->historyBars.begin(), first->historyBars.end(), -1), 1);

  // The chunks went back in time: 50 bars first, then 500 and the overlap bar
  // each (19 times, then the last 450), under one request id, then one bar
  // that refreshes the newest.
  const std::vector<std::string> sent = HistoryRequestsIn(monitor.out);
  ASSERT_EQ(sent.size(), 22u) << ::testing::PrintToString(sent);
  const std::string idBytes = sent.front().substr(2, 2);
  EXPECT_EQ(sent.front().substr(0, 2), "DR");
  EXPECT_NE(sent.front().find(" 00005 M #50 "), std::string::npos) << sent.front();
  for (size_t i = 1; i + 1 < sent.size(); ++i) {
    EXPECT_EQ(sent[i].substr(2, 2), idBytes) << sent[i];
    const bool chunk = sent[i].find(" 00005 M #501 ") != std::string::npos;
    const bool last = i + 2 == sent.size() && sent[i].find(" 00005 M #451 ") != std::string::npos;
    EXPECT_TRUE(chunk || last) << sent[i];
  }
  EXPECT_NE(sent.back().find(" 00005 M #1 "), std::string::npos) << sent.back();
  EXPECT_EQ(ServedRequests(ServerLogText()), sent.size());

  // Every bar arrived once (the overlap bar of each chunk comes back once
  // more), oldest first within each delivery, each a minute of the trading
  // sessions 09:30-12:00 and 13:00-16:00 (bar times are the minute's end).
  std::set<std::string> times;
  size_t deliveries = 0;
  for (const auto& bars : first->series) {
    if (bars.empty()) continue;
    ++deliveries;
    for (size_t i = 0; i < bars.size(); ++i) {
      times.insert(Stamp(bars[i]));
      if (i) {
        EXPECT_LT(Stamp(bars[i - 1]), Stamp(bars[i]));
      }
      const std::string hhmm = Stamp(bars[i]).substr(9, 4);
      EXPECT_TRUE((hhmm > "0930" && hhmm <= "1200") || (hhmm > "1300" && hhmm <= "1600")) << Stamp(bars[i]);
      EXPECT_GT(bars[i].GetClose(), 55.0);
      EXPECT_LT(bars[i].GetClose(), 70.0);
    }
  }
  EXPECT_GE(deliveries, 21u);
  EXPECT_EQ(times.size(), static_cast<size_t>(kBars));
  EXPECT_EQ(*times.rbegin(), "20250314-1600");

  // One cached stretch holds all of them and is kept live.
  const auto* entries = cache->GetEngine().FindEntries("00005M");
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 1u);
  const CHistoryCacheEntry& entry = *entries->front();
  EXPECT_TRUE(entry.live);
  EXPECT_EQ(entry.series->GetBarCount(), kBars);
  EXPECT_EQ(entry.first, *times.begin());
  EXPECT_EQ(entry.last, "20250314-1600");

  // ---- the second request: answered from the cache at once ----
  Pump();
  monitor.out.clear();
  const size_t servedBefore = ServedRequests(ServerLogText());
  auto second = std::make_shared<DataLog>();
  CHistoryCacheQuery again = TenThousandMinutes(std::make_unique<DataWatcher>(2002, second));
  again.useLiveEntry = 1;
  cache->Request(std::move(again));
  // Within the call itself: the bars, then the end.
  ASSERT_EQ(second->historyBars.size(), 2u) << ::testing::PrintToString(second->historyBars);
  EXPECT_EQ(second->historyBars[0], kBars);
  EXPECT_EQ(second->historyBars[1], -1);
  std::set<std::string> secondTimes;
  for (const CPriceBar& b : second->series[0]) secondTimes.insert(Stamp(b));
  EXPECT_EQ(secondTimes, times);
  EXPECT_EQ(cache->GetEngine().GetPendingCount(), 0);

  // Nothing reached the server: no history request left the client, and the
  // server served nothing more.
  PumpUntil([] { return false; }, 300ms);
  EXPECT_EQ(HistoryRequestsIn(monitor.out), std::vector<std::string>{});
  EXPECT_EQ(ServedRequests(ServerLogText()), servedBefore);
  EXPECT_EQ(ServerComplaints(), std::vector<std::string>{}) << ServerLogText();

  // ---- the disconnect writes the cache file: "H", the code, ".", the
  // period letter and "_" in the data folder ----
  TearDownDataManagers();
  const std::filesystem::path file = GetProgramFolder() / "data" / "H00005.M_";
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in.good()) << file;
  unsigned char head[12] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(in.gcount(), 12);
  EXPECT_EQ(head[0] | (head[1] << 8), 'M');  // the period letter
  EXPECT_EQ(head[2], 2);                     // two decimals
  EXPECT_EQ(head[4] | (head[5] << 8), 1);    // one block
  const int32_t total =
      static_cast<int32_t>(head[8] | (head[9] << 8) | (head[10] << 16) | (static_cast<uint32_t>(head[11]) << 24));
  EXPECT_EQ(total, kBars);  // nothing traded after the close: no live bar was added
  char block[30] = {};
  in.read(block, sizeof block);
  ASSERT_EQ(in.gcount(), 30);
  EXPECT_EQ(std::memcmp(block, "\x10\x27\0\0", 4), 0);  // 10,000 bar records
  EXPECT_EQ(std::string(block + 4, 13), *times.begin());
  EXPECT_EQ(std::string(block + 17, 13), "20250314-1600");
  EXPECT_EQ(std::filesystem::file_size(file), 12u + 4u + 26u + 48u * static_cast<uint64_t>(kBars));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
