// The chart's history loading against the history managers with a
// recording sender: the request plan, the blocks of a load with bars kept
// aside while older blocks still come, a closed view, a bad typed symbol,
// the load timeout and the link going offline and back. Reply records are
// written here by hand in the wire form: "R", the key (one letter per part
// from 'A', the year from 1980), then value tokens (hex, last digit the
// decimals).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "history/cache/history_cache.h"
#include "load_test_util.h"
#include "settings/app_settings.h"

namespace CV_TEST_NS {

using loadtest::ChartClient;
using loadtest::K;
using loadtest::LoadMessages;

// Daily bars of January 2025 (year 'n' = 2025, month 'A', day 'A'+d-1).
const char kJan09[] = "RnAIAA O3e82 C3f22 H3fc2 L3e42 Vc8T Ta2M";
const char kJan10[] = "RnAJAA O3f22 C4062 H4102 L3f22 V64T T51M";
const char kJan13[] = "RnAMAA O4062 C3fc2 H4102 L3f82 V32T T28M";
const char kJan14[] = "RnANAA O3fc2 C3f82 H3fc2 L3e82 V32T T28M";
const char kJan15[] = "RnAOAA O3f82 C4102 H4162 L3f82 V32T T28M";
const char kJan16[] = "RnAPAA O4102 C4162 H41c2 L4102 V32T T28M";
const char kJan17[] = "RnAQAA O4162 C41c2 H4222 L4162 V32T T28M";

class LoadQueueTest : public loadtest::ManagersFixture {
 protected:
  void SetUp() override {
    ManagersFixture::SetUp();
    AddSymbol("00005");
    AddSymbol("00700");
    AddSymbol("00001");
  }
  void TearDown() override {
    for (auto& c : clients) c->Close();
    clients.clear();
    charts.clear();
    ManagersFixture::TearDown();
  }

  // A daily chart of the symbols, ending on 15 January 2025.
  std::pair<CCorvantiViewChart*, ChartClient*> MakeChart(const std::vector<std::string>& symbols, int bars) {
    charts.push_back(std::make_unique<CCorvantiViewChart>());
    CCorvantiViewChart* chart = charts.back().get();
    clients.push_back(std::make_unique<ChartClient>(chart));
    ChartClient* client = clients.back().get();
    chart->SetDataClient(client);
    chart->SetBarPeriod(CBarPeriod(kPeriodDaily));
    for (size_t n = 0; n < symbols.size(); ++n) chart->SetSeriesSymbol(static_cast<int>(n), symbols[n]);
    chart->Settings().itemCount = bars;
    chart->Settings().rangeStart = K(1990, 1, 2);
    chart->Settings().rangeEnd = K(2025, 1, 15, 16, 0, 0);
    return {chart, client};
  }

  // Answers the sent request `i` with the records, then ends it.
  void Answer(size_t i, const std::vector<const char*>& records) {
    ASSERT_LT(i, sender.sent.size());
    const int id = sender.sent[i].id;
    for (const char* r : records) ASSERT_TRUE(history->AddReplyLine(id, r)) << r;
    history->CompleteRequest(id);
  }

  static std::vector<std::string> Days(const CPriceSeries* s) {
    std::vector<std::string> out;
    for (int32_t i = 0; s && i < s->GetBarCount(); ++i) {
      const CTimeKey& k = s->PeekBar(i)->GetTime();
      out.push_back(std::to_string(k.GetMonth()) + "/" + std::to_string(k.GetDay()));
    }
    return out;
  }
  static std::vector<std::string> Days(const std::vector<CTimeKey>& keys) {
    std::vector<std::string> out;
    for (const CTimeKey& k : keys) out.push_back(std::to_string(k.GetMonth()) + "/" + std::to_string(k.GetDay()));
    return out;
  }

  std::vector<std::unique_ptr<CCorvantiViewChart>> charts;
  std::vector<std::unique_ptr<ChartClient>> clients;
};

// ---- the request plan ----

struct PlanCase {
  int type;
  int count;  // N of the X-minutes and tick-period types (multiples of 5 are divided by 5)
  int bars;   // asked for
  int requestBars;
  int blocks;
  int lastBlock;
  int storedBars;
};

TEST(LoadPlanTest, BarsAndBlocksFollowThePeriod) {
  const PlanCase cases[] = {
      {kPeriodDaily, 0, 0, 300, 2, 250, 300},              // none asked: 300
      {kPeriodDaily, 0, 10, 50, 1, 0, 50},                 // below the first block
      {kPeriodDaily, 0, 300, 300, 2, 250, 300},            // 50 then 250
      {kPeriodDaily, 0, 1050, 1050, 3, 500, 1050},         // 50, 500, 500
      {kPeriod2Hours, 0, 300, 600, 3, 50, 300},            // hourly bars: 50, 500, 50
      {kPeriodXMinutes, 15, 300, 900, 3, 350, 300},        // 300 x 15 / 5
      {kPeriodXMinutes, 7, 300, 2100, 6, 50, 300},         // 300 x 7
      {kPeriodYearly, 0, 300, 3600, 9, 50, 300},           // months: 50 + 7 x 500 + 50
      {kPeriodFully120Minutes, 0, 100, 800, 3, 250, 100},  // x 8
      {kPeriodTickPeriod, 3, 100, 300, 2, 250, 100},       // x N
      {kPeriodXMinutes, 0, 50, 50, 1, 0, 50},              // 50 / 5 = 10: never below the first block
  };
  for (const PlanCase& c : cases) {
    CCorvantiViewChart chart;
    chart.SetBarPeriod(CBarPeriod(c.type, c.count));
    chart.SetSeriesSymbol(0, "00005");
    chart.SetSeriesSymbol(2, "00700");
    chart.CalcRequestSize(c.bars, true);
    SCOPED_TRACE("type " + std::to_string(c.type) + " bars " + std::to_string(c.bars));
    EXPECT_EQ(chart.Loading().GetLoadRequestBarCount(), c.requestBars);
    EXPECT_EQ(chart.Settings().itemCount, c.storedBars);
    for (int n : {0, 2}) {
      EXPECT_EQ(chart.Loading().GetBlocksLeft(n), c.blocks);
      EXPECT_EQ(chart.Loading().GetLastBlockSize(n), c.lastBlock);
      EXPECT_TRUE(chart.Loading().IsFirstRequest(n));
      EXPECT_EQ(chart.GetBlockSize(n), 50);
    }
    EXPECT_EQ(chart.Loading().GetBlocksLeft(1), 0);  // no symbol, no blocks
    // The blocks add up to what the plan asked for.
    int total = 50;
    for (int b = 1; b < c.blocks; ++b) total += (b == c.blocks - 1) ? c.lastBlock : 500;
    EXPECT_EQ(total, c.requestBars);
  }
}

TEST(LoadPlanTest, IntradayModeKeepsThePlan) {
  CCorvantiViewChart chart;
  chart.SetBarPeriod(CBarPeriod(kPeriod1Minute));
  chart.SetSeriesSymbol(0, "00005");
  chart.CalcRequestSize(1050, true);
  const int blocks = chart.Loading().GetBlocksLeft(0);
  chart.Settings().intraday = 1;
  chart.CalcRequestSize(300, true);
  EXPECT_EQ(chart.Loading().GetBlocksLeft(0), blocks);
  EXPECT_EQ(chart.Settings().itemCount, 1050);
  EXPECT_TRUE(chart.Loading().IsFirstRequest(0));
}

// ---- typed symbols ----

TEST(LoadPlanTest, RequestSymbolCheck) {
  EXPECT_TRUE(IsUsableChartSymbol("00005"));
  EXPECT_TRUE(IsUsableChartSymbol("HSI.17600.L5"));
  EXPECT_TRUE(IsUsableChartSymbol(std::string(20, 'A')));
  for (const std::string& bad : {std::string(), std::string("00 05"), std::string("AB\x01"), std::string("\tAB"),
                                 std::string(21, 'A'), std::string("AB\x7F"), std::string("\xB6\xD7")}) {
    EXPECT_FALSE(IsUsableChartSymbol(bad)) << ::testing::PrintToString(bad);
  }
}

TEST_F(LoadQueueTest, BadTypedSymbolNeverReachesARequest) {
  for (const std::string& bad : {std::string("00 05"), std::string("A\x1B[2J"), std::string(25, '9')}) {
    auto [chart, client] = MakeChart({bad}, 300);
    LoadMessages msgs;
    msgs.Attach(*chart);
    chart->RequestSeriesData(0);
    EXPECT_TRUE(sender.sent.empty()) << ::testing::PrintToString(bad);
    EXPECT_EQ(directory->GetPendingCount(), 0);
    EXPECT_TRUE(chart->GetLoadQueue().empty());
    EXPECT_EQ(client->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
    ASSERT_EQ(msgs.status.size(), 1u);
    EXPECT_EQ(msgs.status[0].rfind("Item ", 0), 0u);
    // A link from another view refuses it as well and keeps the old symbol.
    auto [other, otherClient] = MakeChart({"00005"}, 300);
    EXPECT_FALSE(other->LinkSymbol(0, bad, true));
    EXPECT_EQ(other->GetSeriesSymbol(0), "00005");
    EXPECT_TRUE(other->GetPendingSymbol().empty());
    EXPECT_TRUE(sender.sent.empty());
  }
}

// ---- a load in blocks ----

TEST_F(LoadQueueTest, BlocksLoadOlderBarsAndKeepNewerOnesAsideUntilTheEnd) {
  auto [chart, client] = MakeChart({"00005"}, 1050);  // 50, 500, 500
  LoadMessages msgs;
  msgs.Attach(*chart);
  chart->RequestSeriesData(0);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_NE(sender.sent[0].text.find(" 00005 D #50 "), std::string::npos) << sender.sent[0].text;
  EXPECT_EQ(client->timers[CCorvantiViewChart::kTimerLoad], 60000);
  EXPECT_EQ(chart->Loading().GetLastBlockRequested(0), 50);

  // Fewer bars than asked: the next block goes back from the oldest.
  Answer(0, {kJan13, kJan14, kJan15});
  EXPECT_EQ(Days(chart->GetSeries(0)), (std::vector<std::string>{"1/13", "1/14", "1/15"}));
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_NE(sender.sent[1].text.find(" 00005 D #500 nAM"), std::string::npos) << sender.sent[1].text;
  EXPECT_EQ(chart->Loading().GetBlocksLeft(0), 2);

  // An older block that also carries a bar newer than the series: the older
  // bars go to the front, the newer one waits in the staged series.
  Answer(1, {kJan09, kJan10, kJan13, kJan16});
  EXPECT_EQ(Days(chart->GetSeries(0)), (std::vector<std::string>{"1/9", "1/10", "1/13", "1/14", "1/15"}));
  ASSERT_NE(chart->Loading().GetStagedSeries(0), nullptr);
  EXPECT_EQ(Days(chart->Loading().GetStagedSeries(0)), (std::vector<std::string>{"1/16"}));
  EXPECT_EQ(Days(chart->GetTimeAxis()), Days(chart->GetSeries(0)));
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_NE(sender.sent[2].text.find(" 00005 D #500 nAI"), std::string::npos) << sender.sent[2].text;
  EXPECT_EQ(chart->GetLoadQueue().size(), 1u);

  // One bar only: the server has nothing older. The load completes and the
  // staged bar joins the series.
  Answer(2, {kJan09});
  CPriceSeries* s = chart->GetSeries(0);
  EXPECT_EQ(Days(s), (std::vector<std::string>{"1/9", "1/10", "1/13", "1/14", "1/15", "1/16"}));
  EXPECT_EQ(chart->Loading().GetStagedSeries(0), nullptr);
  EXPECT_EQ(Days(chart->GetTimeAxis()), Days(s));
  EXPECT_EQ(chart->GetPositionMap().size(), 6u);
  EXPECT_EQ(chart->GetLastVisibleBar(), 5);
  EXPECT_EQ(chart->Loading().GetBlocksLeft(0), 0);
  EXPECT_TRUE(chart->GetLoadQueue().empty());
  EXPECT_EQ(client->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
  EXPECT_EQ(history->GetRegisteredCount(s->GetKey()), 1);
  EXPECT_EQ(sender.sent.size(), 3u);
  EXPECT_EQ(msgs.removedFromLoading, 1);
  ASSERT_FALSE(msgs.status.empty());
  EXPECT_EQ(msgs.status.back(), "Loading data successful");
  // The close of the series' newest bar came through.
  EXPECT_DOUBLE_EQ(s->PeekBar(5)->GetClose(), 10.46);
}

TEST_F(LoadQueueTest, SecondViewTakesTheLoadedSeriesWithoutARequest) {
  auto [first, firstClient] = MakeChart({"00005"}, 50);
  first->RequestSeriesData(0);
  Answer(0, {kJan13, kJan14, kJan15});
  ASSERT_NE(first->GetSeries(0), nullptr);
  ASSERT_TRUE(first->GetLoadQueue().empty());

  // A range inside what the first view loaded.
  auto [second, secondClient] = MakeChart({"00005"}, 3);
  second->Settings().rangeStart = K(2025, 1, 14);
  second->RequestSeriesData(0);
  EXPECT_EQ(sender.sent.size(), 1u);  // nothing more went out
  EXPECT_EQ(Days(second->GetSeries(0)), Days(first->GetSeries(0)));
  EXPECT_NE(second->GetSeries(0), first->GetSeries(0));
  EXPECT_EQ(Days(second->GetTimeAxis()), Days(first->GetSeries(0)));
  EXPECT_TRUE(second->GetLoadQueue().empty());
  EXPECT_EQ(secondClient->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
}

// ---- the load queue ----

TEST_F(LoadQueueTest, SlotsLoadOneAfterTheOther) {
  auto [chart, client] = MakeChart({"00005", "00700", "00001"}, 50);
  for (int n = 0; n < 3; ++n) chart->RequestSeriesData(n);
  EXPECT_EQ(chart->GetLoadQueue(), (std::vector<uint16_t>{0, 1, 2}));
  ASSERT_EQ(sender.sent.size(), 1u);
  Answer(0, {kJan13, kJan14});
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_NE(sender.sent[1].text.find(" 00700 D #50 "), std::string::npos) << sender.sent[1].text;
  Answer(1, {kJan14, kJan15});
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_NE(sender.sent[2].text.find(" 00001 D #50 "), std::string::npos) << sender.sent[2].text;
  Answer(2, {kJan15});
  EXPECT_TRUE(chart->GetLoadQueue().empty());
  for (int n = 0; n < 3; ++n) EXPECT_NE(chart->GetSeries(n), nullptr) << n;
  // The axis is series 0's.
  EXPECT_EQ(Days(chart->GetTimeAxis()), (std::vector<std::string>{"1/13", "1/14"}));
}

TEST_F(LoadQueueTest, FailedFirstReplyTellsTheUserAndMovesOn) {
  auto [chart, client] = MakeChart({"00005", "00700"}, 50);
  LoadMessages msgs;
  msgs.Attach(*chart);
  chart->RequestSeriesData(0);
  chart->RequestSeriesData(1);
  history->FailRequest(sender.sent[0].id, 2);
  EXPECT_EQ(chart->GetSeries(0), nullptr);
  ASSERT_EQ(msgs.marquee.size(), 1u);
  EXPECT_EQ(msgs.marquee[0], "Item 00005 has not enough data.|69|0");
  ASSERT_EQ(msgs.notices.size(), 1u);
  EXPECT_EQ(chart->GetLoadQueue(), (std::vector<uint16_t>{1}));
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_NE(sender.sent[1].text.find(" 00700 D #50 "), std::string::npos);
}

// ---- timer 750 ----

TEST_F(LoadQueueTest, LoadTimeoutEndsASilentLoadAndStartsTheNext) {
  // No record of the symbol: the directory asks the server, which never
  // answers (the base directory sends nothing).
  auto [chart, client] = MakeChart({"99999", "00700"}, 50);
  LoadMessages msgs;
  msgs.Attach(*chart);
  chart->RequestSeriesData(0);
  chart->RequestSeriesData(1);
  EXPECT_TRUE(sender.sent.empty());
  ASSERT_TRUE(chart->Loading().IsTimer750Armed());
  EXPECT_EQ(chart->Loading().GetTimer750Slot(), 0);
  EXPECT_EQ(client->timers[CCorvantiViewChart::kTimerLoad], 60000);

  chart->OnTimer(CCorvantiViewChart::kTimerLoad);
  ASSERT_EQ(msgs.marquee.size(), 1u);
  EXPECT_EQ(msgs.marquee[0], "Item 99999 is not available.|69|0");
  // Slot 1 went on: its record is held, so its request is out and the
  // timer watches it now.
  EXPECT_EQ(chart->GetLoadQueue(), (std::vector<uint16_t>{1}));
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_NE(sender.sent[0].text.find(" 00700 D #50 "), std::string::npos);
  EXPECT_EQ(chart->Loading().GetTimer750Slot(), 1);
  EXPECT_EQ(client->timers.count(CCorvantiViewChart::kTimerLoad), 1u);

  // The reply never comes either: the request is dropped, so a late reply
  // finds nobody, and the queue is empty.
  chart->OnTimer(CCorvantiViewChart::kTimerLoad);
  EXPECT_TRUE(chart->GetLoadQueue().empty());
  EXPECT_FALSE(chart->Loading().IsTimer750Armed());
  EXPECT_EQ(client->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
  EXPECT_FALSE(history->IsPending(sender.sent[0].id));
  EXPECT_FALSE(history->AddReplyLine(sender.sent[0].id, kJan13));
  history->CompleteRequest(sender.sent[0].id);
  EXPECT_EQ(chart->GetSeries(1), nullptr);
  // Other timers are not the loading side's.
  chart->OnTimer(856);
  EXPECT_TRUE(chart->GetLoadQueue().empty());
}

// ---- offline and online ----

TEST_F(LoadQueueTest, OfflineMarksTheSeriesStaleAndTheReloadReplacesIt) {
  auto [chart, client] = MakeChart({"00005"}, 50);
  chart->OnAfterOnline();  // the view is activated and loads
  ASSERT_EQ(sender.sent.size(), 1u);
  Answer(0, {kJan13, kJan14, kJan15});
  CPriceSeries* before = chart->GetSeries(0);
  ASSERT_NE(before, nullptr);
  const std::string key = before->GetKey();
  EXPECT_EQ(history->GetRegisteredCount(key), 1);

  // The link drops while slot 1 is still queued.
  chart->SetSeriesSymbol(1, "00700");
  chart->RequestSeriesData(1);
  chart->RequestSeriesData(1);
  chart->OnOffline();
  EXPECT_TRUE(chart->IsSeriesStale(0));
  EXPECT_FALSE(chart->Loading().IsActivated());
  EXPECT_TRUE(chart->GetLoadQueue().empty());
  EXPECT_FALSE(chart->Loading().IsTimer750Armed());
  EXPECT_EQ(history->GetRegisteredCount(key), 0);

  // A new connection: new managers, then online again.
  history.reset();
  history = std::make_unique<CHistoryManager>();
  SetHistoryManager(history.get());
  sender.sent.clear();
  chart->OnAfterOnline();
  ASSERT_FALSE(sender.sent.empty());
  EXPECT_NE(sender.sent[0].text.find(" 00005 D #50 "), std::string::npos) << sender.sent[0].text;
  Answer(0, {kJan15, kJan16, kJan17});
  CPriceSeries* after = chart->GetSeries(0);
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(chart->IsSeriesStale(0));
  EXPECT_EQ(Days(after), (std::vector<std::string>{"1/15", "1/16", "1/17"}));
  EXPECT_EQ(Days(chart->GetTimeAxis()), Days(after));
  EXPECT_EQ(history->GetRegisteredCount(key), 1);
}

// ---- symbol links ----

TEST_F(LoadQueueTest, LinkedSymbolWaitsForTheRunningLoad) {
  auto [chart, client] = MakeChart({"00005", "00700"}, 50);
  chart->RequestSeriesData(0);
  chart->RequestSeriesData(1);
  Answer(0, {kJan13, kJan14});
  ASSERT_EQ(sender.sent.size(), 2u);  // slot 1 is loading
  EXPECT_TRUE(chart->LinkSymbol(0, " 00001 ", true));
  EXPECT_EQ(chart->GetPendingSymbol(), "00001");
  EXPECT_EQ(chart->GetSeriesSymbol(0), "00005");
  EXPECT_EQ(sender.sent.size(), 2u);
  // When slot 1 is done, slot 0 switches.
  Answer(1, {kJan14});
  EXPECT_EQ(chart->GetSeriesSymbol(0), "00001");
  EXPECT_TRUE(chart->GetPendingSymbol().empty());
  EXPECT_EQ(chart->GetSeries(0), nullptr);
  ASSERT_EQ(sender.sent.size(), 3u);
  EXPECT_NE(sender.sent[2].text.find(" 00001 D #50 "), std::string::npos) << sender.sent[2].text;
  Answer(2, {kJan15, kJan16});
  EXPECT_EQ(Days(chart->GetSeries(0)), (std::vector<std::string>{"1/15", "1/16"}));
  // The link of the same symbol changes nothing.
  EXPECT_FALSE(chart->LinkSymbol(0, "00001", false));
}

// ---- market time ----

TEST_F(LoadQueueTest, MarketDelayMovesIntradayKeys) {
  // Groups of six digits: market id, then minutes. Market 100's group holds
  // "001" inside it, which must not be read as market 1.
  runTime.marketDelay = "100015001030002000003000";
  AddSymbol("M1", 1);
  AddSymbol("M2", 2);
  AddSymbol("M100", 100);
  AddSymbol("M7", 7);
  struct Case {
    const char* symbol;
    int type;
    int expectHour;
    int expectMinute;
  } cases[] = {
      {"M1", kPeriod5Minutes, 10, 30},  {"M100", kPeriod5Minutes, 10, 15}, {"M2", kPeriod5Minutes, 10, 0},
      {"M7", kPeriod5Minutes, 10, 0},   {"M1", kPeriodDaily, 10, 0},       {"M1", kPeriod15Minutes, 10, 30},
      {"M1", kPeriodHalfHourly, 10, 0},
  };
  for (const Case& c : cases) {
    auto [chart, client] = MakeChart({c.symbol}, 50);
    chart->SetBarPeriod(CBarPeriod(c.type));
    CTimeKey key = K(2025, 1, 15, 10, 0, 0);
    chart->ShiftToMarketTime(0, key);
    EXPECT_EQ(key.GetHour(), c.expectHour) << c.symbol << " type " << c.type;
    EXPECT_EQ(key.GetMinute(), c.expectMinute) << c.symbol << " type " << c.type;
  }
  // Across midnight the date moves too.
  auto [chart, client] = MakeChart({"M1"}, 50);
  chart->SetBarPeriod(CBarPeriod(kPeriod1Minute));
  CTimeKey late = K(2025, 1, 15, 23, 50, 0);
  chart->ShiftToMarketTime(0, late);
  EXPECT_EQ(late.GetDay(), 16);
  EXPECT_EQ(late.GetMinute(), 20);
}

// ---- closing ----

TEST_F(LoadQueueTest, ModelGoneWithoutCloseLeavesNoSeriesInTheManager) {
  auto [chart, client] = MakeChart({"00005"}, 50);
  chart->RequestSeriesData(0);
  Answer(0, {kJan13, kJan14});
  const std::string key = chart->GetSeries(0)->GetKey();
  ASSERT_EQ(history->GetRegisteredCount(key), 1);
  client->chart = nullptr;
  charts.clear();
  // The manager would otherwise hold a pointer into the freed series.
  EXPECT_EQ(history->GetRegisteredCount(key), 0);
}

TEST_F(LoadQueueTest, ClosedViewCancelsItsRequestsAndWaitersInBothManagers) {
  AppSettings().m_bUseCache = 0;
  CHistoryDataCache cache;
  SetHistoryDataCache(&cache);
  // Another view loads 00005: the history manager tells this view's slot 0
  // to ask for itself.
  auto [other, otherClient] = MakeChart({"00005"}, 50);
  other->RequestSeriesData(0);
  ASSERT_EQ(sender.sent.size(), 1u);

  auto [chart, client] = MakeChart({"00005", "00700", "00001"}, 300);
  for (int n = 0; n < 3; ++n) chart->RequestSeriesData(n);
  ASSERT_EQ(sender.sent.size(), 2u);
  const int own = sender.sent[1].id;
  EXPECT_TRUE(history->IsPending(own));
  EXPECT_EQ(chart->GetLoadQueue(), (std::vector<uint16_t>{0, 1, 2}));
  // A cache request of the view's client as well.
  CHistoryCacheQuery q;
  q.symbol = "00700";
  q.code = "00700";
  q.period = CBarPeriod(kPeriodDaily);
  q.end = K(2025, 1, 15);
  q.wantedEnd = K(2025, 1, 15);
  q.count = 50;
  q.owner = std::make_unique<CCorvantiViewWatcher>(client->GetDataClientId(), client, 1, 0);
  cache.Request(std::move(q));
  const int32_t id = client->GetDataClientId();

  // Close: the window closes the model's loading side and its data side,
  // then both go.
  client->Close();
  EXPECT_FALSE(history->IsPending(own));
  EXPECT_EQ(history->GetWaitingCount(), 0);
  EXPECT_EQ(history->CancelClient(id), 0);
  EXPECT_EQ(cache.CancelClient(id), 0);
  EXPECT_EQ(client->timers.count(CCorvantiViewChart::kTimerLoad), 0u);
  charts.erase(charts.begin() + 1);
  for (size_t i = 0; i < clients.size(); ++i)
    if (clients[i].get() == client) clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));

  // The other view's load completes and serves its waiters: nobody is left
  // of the closed view to be told.
  Answer(0, {kJan13, kJan14});
  EXPECT_NE(other->GetSeries(0), nullptr);
  EXPECT_FALSE(history->AddReplyLine(own, kJan13));
  history->CompleteRequest(own);
  SetHistoryDataCache(nullptr);
}

}  // namespace CV_TEST_NS
