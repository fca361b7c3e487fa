// The chart's history loading against the loopback quote server over real
// TCP: one series in two blocks, a load of three blocks, the history data
// cache road, and views closed while three series load (a late reply must
// find nobody; run under the address sanitizer).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "history/cache/history_cache.h"
#include "history/history_test_util.h"
#include "history/managers/history_manager.h"
#include "link/e2e_fixture.h"
#include "load_test_util.h"
#include "loopback_test_util.h"
#include "settings/app_settings.h"
#include "support/chart_load_host_fake.h"

namespace CV_TEST_NS {

using clienttest::DataLog;
using clienttest::DataWatcher;
using loadtest::ChartClient;
using loadtest::K;
using namespace std::chrono_literals;

class LoadLoopbackTest : public loadtest::LoopbackChartTest {
 protected:
  void TearDown() override {
    for (auto& c : clients)
      if (c) c->Close();
    clients.clear();
    charts.clear();
    LoopbackChartTest::TearDown();
  }

  // The server after the close of Friday 14 March 2025 (exchange time),
  // logged in, its clock received.
  void Connect() { ASSERT_NO_FATAL_FAILURE(StartAndAwaitClock({"--tick-ms", "0", "--clock", "2025-03-14T16:30:00"})); }

  CCorvantiViewChart* MakeChart(const std::vector<std::string>& symbols, int bars, int32_t period = kPeriodDaily) {
    charts.push_back(std::make_unique<CCorvantiViewChart>());
    CCorvantiViewChart* chart = charts.back().get();
    clients.push_back(std::make_unique<ChartClient>(chart));
    chart->SetDataClient(clients.back().get());
    chart->SetBarPeriod(CBarPeriod(period));
    for (size_t n = 0; n < symbols.size(); ++n) chart->SetSeriesSymbol(static_cast<int>(n), symbols[n]);
    chart->Settings().itemCount = bars;
    chart->Settings().rangeStart = K(2000, 1, 1);
    chart->Settings().rangeEnd = K(2025, 3, 14, 16, 30, 0);
    return chart;
  }

  bool LoadDone(const CCorvantiViewChart& chart) const { return chart.GetLoadQueue().empty(); }

  // The newest `count` daily bars of the symbol, asked for in one request
  // straight through the history manager.
  std::vector<CPriceBar> Reference(const std::string& symbol, int count) {
    auto log = std::make_shared<DataLog>();
    CHistoryQuery q;
    q.symbol = symbol;
    q.period = CBarPeriod(kPeriodDaily);
    q.start = ToWireKey(K(2000, 1, 1));
    q.end = ToWireKey(K(2025, 3, 14, 16, 30, 0));
    q.count = count;
    q.fieldSet = "OHLCVTI";
    q.owner = std::make_unique<DataWatcher>(9001, log);
    GetHistoryManager()->Request(std::move(q));
    EXPECT_TRUE(PumpUntil([&] { return !log->series.empty(); }, 10000ms));
    return log->series.empty() ? std::vector<CPriceBar>{} : log->series.front();
  }

  // The series is the reference: same days in the same order, same prices.
  static void ExpectSameBars(const CPriceSeries& s, const std::vector<CPriceBar>& ref) {
    ASSERT_EQ(s.GetBarCount(), static_cast<int32_t>(ref.size()));
    for (int32_t i = 0; i < s.GetBarCount(); ++i) {
      const CPriceBar& a = *s.PeekBar(i);
      const CPriceBar& b = ref[static_cast<size_t>(i)];
      // Daily bars: the day is what counts (the chart's keys carry seconds).
      ASSERT_EQ(a.GetTime().GetYear(), b.GetTime().GetYear()) << i;
      ASSERT_EQ(a.GetTime().GetMonth(), b.GetTime().GetMonth()) << i;
      ASSERT_EQ(a.GetTime().GetDay(), b.GetTime().GetDay()) << i;
      ASSERT_DOUBLE_EQ(a.GetClose(), b.GetClose()) << i;
      ASSERT_DOUBLE_EQ(a.GetHigh(), b.GetHigh()) << i;
      if (i) {
        ASSERT_LT(s.PeekBar(i - 1)->GetTime(), a.GetTime()) << i;
      }
    }
  }

  size_t Served(const std::string& what) const {
    const std::string log = ServerLogText();
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }

  std::vector<std::unique_ptr<CCorvantiViewChart>> charts;
  std::vector<std::unique_ptr<ChartClient>> clients;
};

TEST_F(LoadLoopbackTest, OneSeriesLoadsInTwoBlocks) {
  Connect();
  CCorvantiViewChart* chart = MakeChart({"00005"}, 300);  // 50, then 250
  std::vector<std::string> status;
  testsupport::ChartLoadHostFake loadHost;
  loadHost.setStatusText = [&](const std::string& t) { status.push_back(t); };
  loadHost.Attach(*chart);
  chart->RequestSeriesData(0);
  ASSERT_TRUE(PumpUntil([&] { return LoadDone(*chart); }, 10000ms));
  CPriceSeries* s = chart->GetSeries(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Served("history of 00005 D: 50 bars"), 1u);
  EXPECT_EQ(Served("history of 00005 D: 250 bars"), 1u);
  // The second block ends at the first block's oldest day, which comes once.
  ExpectSameBars(*s, Reference("00005", 299));
  EXPECT_EQ(s->GetPeriod().GetType(), kPeriodDaily);
  ASSERT_EQ(chart->GetTimeAxis().size(), 299u);
  EXPECT_EQ(chart->GetTimeAxis().back(), s->PeekBar(298)->GetTime());
  EXPECT_EQ(chart->GetPositionMap().size(), 299u);
  EXPECT_EQ(chart->GetLastVisibleBar(), 298);
  EXPECT_EQ(GetHistoryManager()->GetRegisteredCount(s->GetKey()), 1);
  EXPECT_FALSE(chart->Loading().IsTimer750Armed());
  EXPECT_EQ(clients[0]->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), "Loading data successful");
  EXPECT_EQ(chart->GetSeriesName(0, 1), "HSBC HOLDINGS");
  EXPECT_TRUE(ServerComplaints().empty()) << ::testing::PrintToString(ServerComplaints());
}

TEST_F(LoadLoopbackTest, ThreeBlocksMakeOneSeries) {
  Connect();
  CCorvantiViewChart* chart = MakeChart({"00700"}, 1050);  // 50, 500, 500
  chart->RequestSeriesData(0);
  ASSERT_TRUE(PumpUntil([&] { return LoadDone(*chart); }, 10000ms));
  ASSERT_NE(chart->GetSeries(0), nullptr);
  EXPECT_EQ(Served("history of 00700 D: 50 bars"), 1u);
  EXPECT_EQ(Served("history of 00700 D: 500 bars"), 2u);
  ExpectSameBars(*chart->GetSeries(0), Reference("00700", 1048));
  EXPECT_EQ(chart->Loading().GetStagedSeries(0), nullptr);
  EXPECT_EQ(chart->GetTimeAxis().size(), 1048u);
}

TEST_F(LoadLoopbackTest, CacheRoadLoadsTheSeries) {
  Connect();
  AppSettings().m_bUseCache = 1;
  ASSERT_NE(GetHistoryDataCache(), nullptr);
  CCorvantiViewChart* chart = MakeChart({"00005"}, 300);
  ASSERT_TRUE(chart->IsCacheEnabled());
  std::vector<int> sizes;
  clients.back()->onHistory = [&](CPriceSeries* r) { sizes.push_back(r ? r->GetBarCount() : -1); };
  chart->RequestSeriesData(0);
  ASSERT_TRUE(PumpUntil([&] { return LoadDone(*chart); }, 10000ms));
  // The cache's chunks (50 first, then the rest with its overlap bar), its
  // one-bar refresh of the newest, then its closing empty delivery.
  ASSERT_GE(sizes.size(), 3u) << ::testing::PrintToString(sizes);
  EXPECT_EQ(sizes.front(), 50);
  EXPECT_EQ(sizes.back(), -1);
  CPriceSeries* s = chart->GetSeries(0);
  ASSERT_NE(s, nullptr);
  AppSettings().m_bUseCache = 0;  // the reference goes the manager's road
  ExpectSameBars(*s, Reference("00005", 300));
  EXPECT_EQ(chart->GetTimeAxis().size(), 300u);
  EXPECT_FALSE(chart->Loading().IsTimer750Armed());
}

// Intraday bars on the cache road keep the times the server gave them: the
// cache turns each reply key into the bar's time as it arrives, and the chart
// must take those bars as they are (adjusting them a second time moved
// 15-minute bars by hours, so that most of them fell out of order and were
// dropped). The same symbol loaded again comes from the cache's own bars.
// Keys are plain arithmetic: the computer's time zone must not matter.
TEST_F(LoadLoopbackTest, IntradayCacheRoadKeepsEveryBarAtItsTime) {
  Connect();
  AppSettings().m_bUseCache = 1;
  ASSERT_NE(GetHistoryDataCache(), nullptr);
  struct Case {
    int32_t period;
    int step;  // minutes
  };
  const Case cases[] = {
      {kPeriod1Minute, 1}, {kPeriod5Minutes, 5}, {kPeriod15Minutes, 15}, {kPeriodHalfHourly, 30}, {kPeriodHourly, 60}};
  constexpr int kBars = 120;
  struct Zone {
    const char* tz;
    const char* symbol;  // one each, so each zone starts with an empty cache
  };
  for (const Zone zone : {Zone{"Asia/Hong_Kong", "00005"}, Zone{"UTC", "00700"}}) {
    histtest::ScopedTZ tz(zone.tz);
    for (const Case& c : cases) {
      for (const char* pass : {"from the server", "from the cache"}) {
        SCOPED_TRACE(std::string(zone.tz) + ", " + std::to_string(c.step) + " minutes, " + pass);
        CCorvantiViewChart* chart = MakeChart({zone.symbol}, kBars, c.period);
        ASSERT_TRUE(chart->IsCacheEnabled());
        chart->RequestSeriesData(0);
        ASSERT_TRUE(PumpUntil([&] { return LoadDone(*chart); }, 10000ms));
        const CPriceSeries* s = chart->GetSeries(0);
        ASSERT_NE(s, nullptr);
        // An intraday load through the cache may end one bar short of its
        // count; what matters here is that no bar sent is lost or merged.
        ASSERT_GE(s->GetBarCount(), kBars - 1) << "bars were lost on the way into the chart";
        EXPECT_EQ(chart->GetTimeAxis().size(), static_cast<size_t>(s->GetBarCount()));
        // The newest bar closes the Friday's afternoon session.
        EXPECT_EQ(s->PeekBar(s->GetBarCount() - 1)->GetTime(), K(2025, 3, 14, 16, 0, 0));
        for (int32_t i = 0; i < s->GetBarCount(); ++i) {
          const CTimeKey& t = s->PeekBar(i)->GetTime();
          const int minute = t.GetHour() * 60 + t.GetMinute();
          // Bars end on the period's grid inside 09:30-12:00 or 13:00-16:00.
          ASSERT_EQ(minute % c.step, 0) << i;
          ASSERT_TRUE((minute > 570 && minute <= 720) || (minute > 780 && minute <= 960)) << i << " at " << minute;
          ASSERT_LE(t.GetSecond(), 0) << i;
          if (i) {
            ASSERT_LT(s->PeekBar(i - 1)->GetTime(), t) << i;
          }
        }
        // Consecutive bars of one session lie one period apart.
        for (int32_t i = 1; i < s->GetBarCount(); ++i) {
          const CTimeKey& a = s->PeekBar(i - 1)->GetTime();
          const CTimeKey& b = s->PeekBar(i)->GetTime();
          const int ma = a.GetHour() * 60 + a.GetMinute(), mb = b.GetHour() * 60 + b.GetMinute();
          const bool sameSession = a.GetDay() == b.GetDay() && (ma <= 720) == (mb <= 720);
          if (sameSession) {
            ASSERT_EQ(mb - ma, c.step) << i;
          }
        }
      }
    }
  }
  EXPECT_TRUE(ServerComplaints().empty()) << ::testing::PrintToString(ServerComplaints());
}

// Three series queued, the first one mid-load, and the view closes; the
// server's answers still arrive afterwards.
TEST_F(LoadLoopbackTest, ViewClosedWhileThreeSeriesLoad) {
  for (const bool cache : {false, true}) {
    SCOPED_TRACE(cache ? "cache" : "history manager");
    if (!cache) Connect();
    AppSettings().m_bUseCache = cache ? 1 : 0;
    CCorvantiViewChart* chart = MakeChart({"00005", "00700", "00001"}, 3000);
    ChartClient* client = clients.back().get();
    for (int n = 0; n < 3; ++n) chart->RequestSeriesData(n);
    // Slot 0 has bars and asks for more; 1 and 2 wait their turn.
    ASSERT_TRUE(PumpUntil([&] { return chart->GetSeries(0) != nullptr; }, 10000ms));
    EXPECT_EQ(chart->GetLoadQueue(), (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_GT(chart->Loading().GetBlocksLeft(0), 0);
    const int32_t id = client->GetDataClientId();
    const int callsBefore = client->historyCalls;

    client->Close();
    EXPECT_EQ(GetHistoryManager()->CancelClient(id), 0);
    EXPECT_EQ(GetHistoryNetManager()->CancelClient(id), 0);
    EXPECT_EQ(GetHistoryDataCache()->CancelClient(id), 0);
    EXPECT_EQ(GetHistoryManager()->GetWaitingCount(), 0);
    EXPECT_EQ(client->historyCalls, callsBefore);
    charts.pop_back();
    clients.pop_back();
    // Whatever the server still sends reaches nobody.
    PumpUntil([] { return false; }, 600ms);
    // The link is still usable for another view.
    CCorvantiViewChart* next = MakeChart({"00001"}, 50);
    next->RequestSeriesData(0);
    ASSERT_TRUE(PumpUntil([&] { return LoadDone(*next) && next->GetSeries(0); }, 10000ms));
    EXPECT_GT(next->GetSeries(0)->GetBarCount(), 0);
    clients.back()->Close();
    charts.pop_back();
    clients.pop_back();
  }
}

}  // namespace CV_TEST_NS
