// The monitor's detail sheet side against a fake sheet: the days of a tick
// load and its end when replies bring nothing earlier, bar mode with its
// held oldest bar, live transactions, the size filters, and the pairing of
// recorded samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/intra_sheet_fakes.h"
#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "pages/monitor/detail_ticks.h"

namespace CV_TEST_NS {

// The detail's page: an answer the test fills replaces the null one.
struct DetailHostFake : IntradayHostFake<CNullMonitorDetailHost> {
  std::function<bool()> isOnline;
  std::function<CTimeKey()> serverTime;
  std::function<void(const std::string& code, bool on)> subscribeTicker;
  std::function<void(CPriceSeries& series, const std::string& code, bool on)> liveBars;
  std::function<const CItemSampleArray*(const std::string& code)> recordedSamples;
  std::function<void(const std::string& code)> stopRecorder;
  std::function<void(const std::string& value, uint16_t fieldId)> queueFieldUpdate;

  bool IsOnline() const override { return isOnline && isOnline(); }
  std::optional<CTimeKey> ServerTime() const override {
    return serverTime ? std::optional<CTimeKey>(serverTime()) : std::nullopt;
  }
  void SubscribeTicker(const std::string& code, bool on) override {
    if (subscribeTicker) subscribeTicker(code, on);
  }
  void LiveBars(CPriceSeries& series, const std::string& code, bool on) override {
    if (liveBars) liveBars(series, code, on);
  }
  const CItemSampleArray* RecordedSamples(const std::string& code) override {
    return recordedSamples ? recordedSamples(code) : nullptr;
  }
  void StopRecorder(const std::string& code) override {
    if (stopRecorder) stopRecorder(code);
  }
  void QueueFieldUpdate(const std::string& value, uint16_t fieldId) override {
    if (queueFieldUpdate) queueFieldUpdate(value, fieldId);
  }
};

class DetailTicksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto owned = std::make_unique<DetailHostFake>();
    host = owned.get();
    detail.SetHost(std::move(owned));
    DetailHostFake& h = *host;
    h.sheet = [this] { return &sheet; };
    h.isOnline = [] { return true; };
    h.serverTime = [this] { return now; };
    h.findSymbol = [this](const std::string& s, int& m, std::string& code) {
      if (s != symbol) return false;
      m = market;
      code = s;
      return true;
    };
    h.isTradingWeekday = [](int, const CTimeKey& day) { return IsWeekday(day); };
    h.isClosedDay = [](int, const CTimeKey& day) { return !IsWeekday(day); };
    h.sessionBounds = [](int, const CTimeKey& day, CTimeKey& start, CTimeKey& end) {
      start = CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 9, 30, 0);
      end = CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 16, 0, 0);
      return true;
    };
    h.isSameSession = [](int, std::time_t a, std::time_t b) { return a / 86400 == b / 86400; };
    h.requestTicks = [this](const std::string&, const CTimeKey& day) { tickDays.push_back(day); };
    h.requestTickHistory = [this](const std::string&, const CTimeKey& start, const CTimeKey& end, int count, bool) {
      historyStarts.push_back(start);
      historyEnds.push_back(end);
      historyCounts.push_back(count);
    };
    h.subscribeTicker = [this](const std::string& code, bool on) { ticker.push_back((on ? "+" : "-") + code); };
    h.subscribeSheetFields = [this](const std::string& code, bool on) { queue.push_back((on ? "+" : "-") + code); };
    h.recordedSamples = [this](const std::string&) { return &samples; };
    h.stopRecorder = [this](const std::string&) {
      ++recorderStops;
      samples.RemoveAll();
    };
    h.endReceiving = [this] { ++ended; };
  }
  // A per-tick block: bars `second`s after 10:00 with cumulative volumes,
  // their keys in the wire's shifted form as replies carry them.
  std::unique_ptr<CPriceSeries> Block(const std::vector<std::pair<int, double>>& bars, int day = 17) const {
    auto series = std::make_unique<CPriceSeries>();
    series->SetSymbol(symbol);
    for (const auto& [second, cum] : bars) {
      auto bar = std::make_unique<CPriceBar>();
      bar->GetTime() = ToWireKey(CTimeKey::FromTime(CTimeKey(2025, 3, day, 10, 0, 0).GetTime(0) + second));
      bar->SetClose(10.0 + second / 100.0);
      bar->SetCumVolume(cum);
      series->AddBar(std::move(bar));
    }
    return series;
  }

  std::string symbol = "00005";
  int market = 3;
  CTimeKey now{2025, 3, 17, 10, 0, 0};  // a Monday
  FakeSheet sheet;
  CMonitorDetailTicks detail;
  DetailHostFake* host = nullptr;  // the detail's
  CItemSampleArray samples;
  std::vector<CTimeKey> tickDays, historyStarts, historyEnds;
  std::vector<int> historyCounts;
  std::vector<std::string> ticker, queue;
  int ended = 0, recorderStops = 0;
};

TEST_F(DetailTicksTest, TickModeAsksTradingDaysBackAndSwitchingSymbolsLetsGoOfTheOld) {
  sheet.days = 3;
  detail.OnIntradayData("  00005 ");
  EXPECT_EQ(sheet.range, 5);
  EXPECT_FALSE(detail.IsBarMode());
  EXPECT_TRUE(detail.IsToday());
  EXPECT_EQ(ticker, (std::vector<std::string>{"+00005"}));
  EXPECT_EQ(queue, (std::vector<std::string>{"+00005"}));
  ASSERT_EQ(tickDays.size(), 1u);
  EXPECT_EQ(tickDays[0], CTimeKey(2025, 3, 17, 23, 59, 0));
  // A live trade during the load waits for its end.
  detail.AddDetailTick("10:00:05 700 10.55", 2);
  detail.AddDetailTick("10:00:06 800 10.55", 0);  // a load value is no trade
  EXPECT_EQ(detail.GetLiveTicks().GetCount(), 1);

  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 17, {300, 400}, false).get());
  EXPECT_EQ(tickDays.size(), 1u);  // a day counts with its last part
  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 17, {}, true).get());
  ASSERT_EQ(tickDays.size(), 2u);
  EXPECT_EQ(tickDays[1], CTimeKey(2025, 3, 14, 23, 59, 0));  // over the weekend
  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 14, {100}).get());
  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 13, {50, 60}).get());
  EXPECT_EQ(tickDays.size(), 3u);
  EXPECT_TRUE(detail.IsDone());
  EXPECT_EQ(ended, 1);
  ASSERT_NE(detail.GetDetailTicks(), nullptr);
  EXPECT_EQ(detail.GetDetailTicks()->GetCount(), 6);  // five of the days and the live one
  EXPECT_EQ(detail.GetLiveTicks().GetCount(), 0);
  EXPECT_EQ(sheet.dist.builds, 1);
  EXPECT_EQ(sheet.dist.volumes.size(), 6u);
  // Once loaded, live trades go straight to the pages and the list.
  detail.AddDetailTick("10:01:00 900 10.60", 2);
  EXPECT_EQ(detail.GetDetailTicks()->GetCount(), 7);
  EXPECT_EQ(sheet.data.volumes.back(), 900);

  // Another symbol: the old ticker and queue fields go first.
  symbol = "00700";
  detail.OnIntradayData("00700");
  EXPECT_EQ(ticker, (std::vector<std::string>{"+00005", "-00005", "+00700"}));
  EXPECT_EQ(queue, (std::vector<std::string>{"+00005", "-00005", "+00700"}));
  EXPECT_EQ(detail.GetDetailTicks(), nullptr);
}

TEST_F(DetailTicksTest, RepliesWithNothingEarlierEndTheLoadAfterThreeWithWhatCame) {
  sheet.days = 5;
  detail.OnIntradayData("00005");
  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 17, {300}).get());
  EXPECT_EQ(detail.GetDaysLeft(), 4);
  // Days that bring no transactions are passed over, never asked again.
  for (int i = 0; i < CMonitorDetailTicks::kMaxStaleReplies; ++i) {
    const size_t asked = tickDays.size();
    EXPECT_FALSE(detail.IsDone()) << i;
    detail.OnTicksReceived(DayTicks("00005", 2025, 3, 14, {}).get());
    if (i + 1 < CMonitorDetailTicks::kMaxStaleReplies) {
      ASSERT_EQ(tickDays.size(), asked + 1);
      EXPECT_LT(tickDays.back().GetTime(0), tickDays[asked - 1].GetTime(0)) << "the same day again";
    }
  }
  EXPECT_TRUE(detail.IsDone());
  EXPECT_EQ(detail.GetStaleReplies(), CMonitorDetailTicks::kMaxStaleReplies);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(detail.GetDetailTicks()->GetCount(), 1);
  // A failed request ends a load at once.
  detail.OnIntradayData("00005");
  detail.OnTicksReceived(nullptr);
  EXPECT_TRUE(detail.IsDone());
  EXPECT_EQ(ended, 2);
}

TEST_F(DetailTicksTest, BarModeHoldsEachBlocksOldestBarForTheNextAndEndsWithTheRecordedTrades) {
  market = 16;
  sheet.days = 2;
  detail.OnIntradayData("00005");
  EXPECT_EQ(sheet.range, 20);
  EXPECT_TRUE(detail.IsBarMode());
  ASSERT_EQ(historyStarts.size(), 1u);
  // Two trading days: from Friday's session start.
  EXPECT_EQ(historyStarts[0], CTimeKey(2025, 3, 14, 9, 30, 0));
  EXPECT_EQ(historyCounts[0], 0);

  // A full block of 100 bars (cumulative 1000 + 10 a bar) asks for the
  // earlier part, ending at its oldest bar.
  std::vector<std::pair<int, double>> bars;
  for (int i = 0; i < 100; ++i) bars.emplace_back(i, 1000.0 + 10 * i);
  detail.OnHistoryData(Block(bars).get());
  ASSERT_EQ(historyStarts.size(), 2u);
  EXPECT_EQ(historyCounts[1], -12);
  EXPECT_EQ(historyEnds[1], CTimeKey(2025, 3, 17, 10, 0, 0));
  EXPECT_EQ(detail.GetDetailTicks()->GetCount(), 99);  // the oldest waits
  EXPECT_EQ(sheet.data.volumes.front(), 10);

  // The earlier block ends with the held bar again (it was asked for up to
  // it); its newest other bar is the held bar's neighbour.
  samples.Add(Sample(1, 0, 133, "11.5"));
  samples.Add(Sample(1, 100, 147, "2500"));
  auto earlier = Block({{-30, 900}, {-20, 950}, {0, 1000}}, 17);
  detail.OnHistoryData(earlier.get());
  EXPECT_TRUE(detail.IsDone());
  EXPECT_EQ(historyStarts.size(), 2u);
  const CTickList& ticks = *detail.GetDetailTicks();
  // 99 + the held bar + the earlier block's newer bar + its oldest (own
  // volume) + one recorded trade.
  ASSERT_EQ(ticks.GetCount(), 103);
  EXPECT_EQ(ticks.PeekTick(0)->GetVolume(), 900);  // the oldest, with its own volume
  EXPECT_EQ(ticks.PeekTick(1)->GetVolume(), 50);
  EXPECT_EQ(ticks.PeekTick(2)->GetVolume(), 50);  // 1000 - 950
  EXPECT_EQ(ticks.PeekTick(102)->GetPrice(), 11.5);
  EXPECT_EQ(ticks.PeekTick(102)->GetVolume(), 2500 - 1990);
  EXPECT_EQ(recorderStops, 1);

  // A live bar whose cumulative volume did not grow is a trade of 1; the
  // first filter hides it from the transaction page only.
  CChartVolumeFilter big{1, 100, 0};
  detail.SetTradeFilter(&big);
  const size_t shown = sheet.data.volumes.size();
  CPriceBar live;
  live.GetTime() = CTimeKey(2025, 3, 17, 10, 5, 0);
  live.SetClose(11.6);
  live.SetCumVolume(2500);
  detail.OnHistoryBars(live);
  EXPECT_EQ(detail.GetDetailTicks()->GetCount(), 104);
  EXPECT_EQ(detail.GetDetailTicks()->PeekTick(103)->GetVolume(), 1);
  EXPECT_EQ(sheet.data.volumes.size(), shown);
  EXPECT_EQ(sheet.dist.volumes.back(), 1);
}

// The day's series takes live bars once its load is done; whatever lets the
// series go (another load, the page's end) stops them first, so no live bar
// reaches a freed series.
TEST_F(DetailTicksTest, TheDaysSeriesStopsTakingLiveBarsBeforeItGoes) {
  market = 16;
  sheet.days = 1;
  std::vector<std::pair<const CPriceSeries*, bool>> live;
  auto owned = std::make_unique<CMonitorDetailTicks>();
  auto ownedHost = std::make_unique<DetailHostFake>(*host);
  ownedHost->liveBars = [&](CPriceSeries& series, const std::string& code, bool on) {
    EXPECT_EQ(code, "00005");
    live.emplace_back(&series, on);
  };
  owned->SetHost(std::move(ownedHost));
  auto load = [&] {
    owned->OnIntradayData("00005");
    owned->OnHistoryData(Block({{0, 1000}, {10, 1010}}).get());
    ASSERT_TRUE(owned->IsDone());
  };
  load();
  ASSERT_EQ(live.size(), 1u);
  EXPECT_TRUE(live[0].second);
  const CPriceSeries* first = live[0].first;

  load();  // the same code again: the first load's series goes
  ASSERT_EQ(live.size(), 3u);
  EXPECT_EQ(live[1], std::make_pair(first, false));
  EXPECT_TRUE(live[2].second);
  const CPriceSeries* second = live[2].first;

  owned.reset();  // the page's end
  ASSERT_EQ(live.size(), 4u);
  EXPECT_EQ(live[3], std::make_pair(second, false));
}

TEST_F(DetailTicksTest, TheFirstFilterShowsOnlyLargeTradesUntilSwitchedOff) {
  sheet.days = 1;
  detail.OnIntradayData("00005");
  detail.OnTicksReceived(DayTicks("00005", 2025, 3, 17, {500, 12000, 10000, 40}).get());
  CChartVolumeFilter f{1, 10000, 0};
  detail.SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{12000, 10000}));
  f = {0, 10000, 1};
  detail.SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes.size(), 4u);
  EXPECT_EQ(detail.GetTradeFilter().reset, 0);
  // The second filter works on the volume page.
  CChartVolumeFilter g{1, 1000, 0};
  detail.SetTradeFilter2(&g);
  EXPECT_EQ(sheet.dist.volumes, (std::vector<double>{12000, 10000}));
}

// Recorded samples as trades after a cumulative volume of 1000 at 10.0.
TEST(DetailTicksPairing, PriceAndVolumeWithinAFifthOfASecondMakeOneTrade) {
  struct Trade {
    double price, volume;
    char type;
  };
  struct Case {
    const char* what;
    std::vector<CItemSample> samples;
    std::vector<Trade> trades;
    double lastVolume;
  };
  const Case cases[] = {
      {"price then volume", {Sample(0, 0, 133, "10.5"), Sample(0, 100, 147, "1200")}, {{10.5, 200, ' '}}, 1200},
      {"volume then price", {Sample(0, 0, 147, "1200"), Sample(0, 150, 129, "10.4")}, {{10.4, 200, ' '}}, 1200},
      {"two prices", {Sample(0, 0, 133, "10.5"), Sample(0, 500, 133, "10.6")}, {{10.5, 1, ' '}, {10.6, 1, ' '}}, 1000},
      {"two volumes",
       {Sample(0, 0, 147, "1100"), Sample(1, 0, 147, "1300")},
       {{10.0, 100, ' '}, {10.0, 200, ' '}},
       1300},
      {"type letter, then a volume-only trade",
       {Sample(0, 0, 133, "10.5A"), Sample(0, 50, 147, "1100"), Sample(1, 0, 147, "1150")},
       {{10.5, 100, 'A'}, {10.5, 50, ' '}},
       1150},
      // A late volume after a pending price: the price is a trade of its
      // own and the late volume stays pending, so it is not lost.
      {"late volume is pending",
       {Sample(0, 0, 133, "10.5"), Sample(0, 900, 147, "1400")},
       {{10.5, 1, ' '}, {10.5, 400, ' '}},
       1400},
      {"late price is pending",
       {Sample(0, 0, 147, "1100"), Sample(0, 700, 133, "10.7")},
       {{10.0, 100, ' '}, {10.7, 1, ' '}},
       1100},
      {"other fields and server time marks skipped",
       {Sample(0, 0, 0, ""), Sample(0, 10, 148, "7"), Sample(0, 20, 133, " 10.2"), Sample(0, 30, 147, "1010")},
       {{10.2, 10, ' '}},
       1010},
  };
  for (const Case& c : cases) {
    CItemSampleArray samples;
    for (const CItemSample& s : c.samples) samples.Add(s);
    std::vector<CTickRecord> got;
    double last = 1000;
    CMonitorDetailTicks::PairSamples(samples, last, 10.0, [&](const CTickRecord& t) { got.push_back(t); });
    ASSERT_EQ(got.size(), c.trades.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].GetPrice(), c.trades[i].price) << c.what << " " << i;
      EXPECT_DOUBLE_EQ(got[i].GetVolume(), c.trades[i].volume) << c.what << " " << i;
      EXPECT_EQ(got[i].GetType(), c.trades[i].type) << c.what << " " << i;
    }
    EXPECT_DOUBLE_EQ(last, c.lastVolume) << c.what;
  }
}

}  // namespace CV_TEST_NS
