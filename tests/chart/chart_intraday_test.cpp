// The chart's intraday sheet side against a fake sheet, pages and data
// source: the days it asks for, the per-tick replies it turns into
// transactions, its request cap, its filters and the pairing of recorded
// price and volume samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_data_source.h"
#include "chart/chart_intraday.h"
#include "chart/chart_view.h"
#include "chart/intra_sheet_fakes.h"
#include "history/core/civil_days.h"
#include "history/managers/item_recorder.h"
#include "history/series/price_series.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

// Serves one list of samples, and only for a second tag of 1. Stopping the recorder empties that
// list, so code that stops first and reads afterwards finds nothing.
struct FakeSource : CChartDataSource {
  CItemSampleArray samples;
  int stopped = 0;
  bool IsLoggedIn() const override { return true; }
  // The samples go with their recorder.
  void StopItemRecorder(int, int, const std::string&) override {
    ++stopped;
    samples.RemoveAll();
  }
  bool HasItemRecorders() const override { return true; }
  const CItemSampleArray* FindRecordedSamples(int, int tag2) override { return tag2 == 1 ? &samples : nullptr; }
};

// Wires a chart to fakes that record what it asks for and answer nothing by themselves. A test
// starts a load, looks at the recorded requests, and then hands in the replies one by one, which
// makes the order of request and reply visible.
class ChartIntradayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view.SetDataSource(&source);
    view.SetSeriesSymbol(0, symbol);
    hosts.Attach(view);
    hosts.serverTime = [this] { return now; };
    auto owned = std::make_unique<IntradayHostFake<>>();
    // The reference stays valid after the move at the end, since only the pointer changes hands.
    // All callbacks are in place before the chart gets the host.
    IntradayHostFake<>& h = *owned;
    h.sheet = [this] { return &sheet; };
    // Reads symbol and market when called, so a test may change them after SetUp. Any other symbol
    // is unknown.
    h.findSymbol = [this](const std::string& s, int& m, std::string& code) {
      if (s != symbol) return false;
      m = market;
      code = s;
      return true;
    };
    // Every weekday trades and weekends are closed; there are no holidays, so the days a test
    // expects can be counted by hand.
    h.isTradingWeekday = [](int, const CTimeKey& day) { return IsWeekday(day); };
    h.isClosedDay = [](int, const CTimeKey& day) { return !IsWeekday(day); };
    h.sessionBounds = [](int, const CTimeKey& day, CTimeKey& start, CTimeKey& end) {
      start = CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 9, 30, 0);
      end = CTimeKey(day.GetYear(), day.GetMonth(), day.GetDay(), 16, 0, 0);
      return true;
    };
    // Two times share a session when they fall on the same day of 86400 seconds, counted in UTC.
    h.isSameSession = [](int, std::time_t a, std::time_t b) { return a / 86400 == b / 86400; };
    h.requestTicks = [this](const std::string&, const CTimeKey& day) { tickDays.push_back(day); };
    // Keeps only the start and the count of a request, the two values the tests compare.
    h.requestTickHistory = [this](const std::string&, const CTimeKey& start, const CTimeKey&, int count, bool) {
      historyStarts.push_back(start);
      historyCounts.push_back(count);
    };
    h.endReceiving = [this] { ++ended; };
    view.Intraday().SetHost(std::move(owned));
  }
  CChartIntraday& Intra() { return view.Intraday(); }

  std::string symbol = "00005";
  int market = 3;
  CTimeKey now{2025, 3, 17, 10, 0, 0};  // a Monday
  FakeSheet sheet;
  FakeSource source;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  std::vector<CTimeKey> tickDays;
  std::vector<CTimeKey> historyStarts;
  std::vector<int> historyCounts;
  int ended = 0;
};

// Days are asked for one at a time, newest first, and the next request waits for the last page of
// the current day. The weekend is passed over, so Friday follows Monday.
TEST_F(ChartIntradayTest, ThreeDaysOnAMondayAskMondayFridayAndThursday) {
  sheet.days = 3;
  view.OnIntradayData();
  EXPECT_EQ(sheet.range, 5);
  EXPECT_EQ(sheet.symbol, "00005");
  // Each load blanks the queue of the previous symbol.
  EXPECT_GE(sheet.queueResets, 1);
  EXPECT_EQ(Intra().GetRoad(), 0);
  ASSERT_EQ(tickDays.size(), 1u);
  EXPECT_EQ(tickDays[0], CTimeKey(2025, 3, 17, 23, 59, 0));

  // Monday comes in two pages: the first asks for nothing more.
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 17, {300, 400}, false).get());
  EXPECT_EQ(tickDays.size(), 1u);
  // An empty page still ends the day when it is marked as the last one; this, not the number of
  // ticks, triggers the request for Friday.
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 17, {}, true).get());
  ASSERT_EQ(tickDays.size(), 2u);
  EXPECT_EQ(tickDays[1], CTimeKey(2025, 3, 14, 23, 59, 0));
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 14, {100}).get());
  ASSERT_EQ(tickDays.size(), 3u);
  EXPECT_EQ(tickDays[2], CTimeKey(2025, 3, 13, 23, 59, 0));
  EXPECT_FALSE(Intra().IsReceivedAll());
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 13, {50, 60}).get());
  EXPECT_EQ(tickDays.size(), 3u);
  EXPECT_TRUE(Intra().IsReceivedAll());
  EXPECT_EQ(ended, 1);
  // Every day, oldest first, in the collected list; newest first on the page.
  ASSERT_NE(Intra().GetCollected(), nullptr);
  EXPECT_EQ(Intra().GetCollected()->GetCount(), 5);
  // Monday's 300 and 400 come reversed, then Friday's 100, then Thursday's 60 and 50. The five
  // ticks come from three days and four pages.
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{400, 300, 100, 60, 50}));
  EXPECT_EQ(sheet.dist.volumes.size(), 5u);
}

TEST_F(ChartIntradayTest, TicksOfAnotherSymbolDiscardWhatWasCollected) {
  sheet.days = 2;
  view.OnIntradayData();
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 17, {1, 2, 3}).get());
  ASSERT_EQ(Intra().GetCollected()->GetCount(), 3);
  Intra().OnSymbolNotice(DayTicks("00700", 2025, 3, 14, {9}).get());
  // One and not four: the three earlier ticks are dropped, not mixed with the new symbol's.
  EXPECT_EQ(Intra().GetCollected()->GetCount(), 1);
  EXPECT_EQ(Intra().GetCollected()->GetSymbol(), "00700");
}

// Road 0 asks for ticks a day at a time; road 1 sends one history request reaching back over all
// the days. The same market 3 leads to either road depending on the code, while the range of days
// here follows the market: 5 for 3, 20 for 10 and 16.
TEST_F(ChartIntradayTest, MarketsChooseTheDayRangeAndTheRoad) {
  struct Case {
    const char* code;
    int market;
    int range;
    int road;
  };
  const Case cases[] = {
      {"00005", 3, 5, 0}, {"HSI", 3, 5, 1}, {"MHIH5", 3, 5, 1}, {"CLK5", 16, 20, 1}, {"A50", 10, 20, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    symbol = c.code;
    market = c.market;
    view.SetSeriesSymbol(0, symbol);
    sheet.days = 3;
    // One fixture runs through all cases, so the requests of the case before must go before they
    // are counted.
    historyStarts.clear();
    view.OnIntradayData();
    EXPECT_EQ(sheet.range, c.range);
    EXPECT_EQ(Intra().GetRoad(), c.road);
    if (c.road == 1) {
      // Three open days back from a Monday start on the Thursday before.
      ASSERT_EQ(historyStarts.size(), 1u);
      // Monday, Friday and Thursday are the three open days, and the request starts when
      // Thursday's session opens, not at midnight.
      EXPECT_EQ(historyStarts[0], CTimeKey(2025, 3, 13, 9, 30, 0));
      EXPECT_EQ(view.GetStartTime(), historyStarts[0]);
      EXPECT_TRUE(Intra().IsToday());
    }
  }
}

// Makes a reply of one bar a second in which each bar adds 100 to the cumulative volume, starting
// from firstCum. Closes rise by 0.1 from 10, so a reply of two ends at 10.1. The hour stays 10,
// which limits the seconds to below 3600.
std::unique_ptr<CPriceSeries> TickReply(const std::string& symbol, int count, int firstSecond, double firstCum) {
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol(symbol);
  s->SetPeriod(CBarPeriod(kPeriodPerTick));
  for (int i = 0; i < count; ++i) {
    const int second = firstSecond + i;
    auto bar = std::make_unique<CPriceBar>(CTimeKey(2025, 3, 17, 10, second / 60 % 60, second % 60), 10, 10 + i * 0.1,
                                           10, 10, firstCum + 100.0 * (i + 1), 0, 0);
    s->AddBar(std::move(bar));
  }
  return s;
}

TEST_F(ChartIntradayTest, PerTickRepliesBecomeTransactionsWithinARequestCap) {
  symbol = "HSI";
  view.SetSeriesSymbol(0, symbol);
  view.OnIntradayData();
  ASSERT_EQ(Intra().GetRoad(), 1);
  ASSERT_EQ(historyCounts, (std::vector<int>{0}));

  // Each bar's volume is its cumulative volume less the bar's before it;
  // two bars of one second keep their order and separate volumes.
  auto reply = std::make_unique<CPriceSeries>();
  reply->SetSymbol("HSI");
  reply->SetPeriod(CBarPeriod(kPeriodPerTick));
  // The differences are 1000, 200 and 50; the first bar has none before it and keeps its full
  // 1000.
  for (double cum : {1000.0, 1200.0, 1250.0})
    reply->AddBar(std::make_unique<CPriceBar>(CTimeKey(2025, 3, 17, 10, 0, 5), 10, 10, 10, 10, cum, 0, 0));
  Intra().LoadTickSeries(reply.get());
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{1000, 200, 50}));
  EXPECT_EQ(historyCounts.size(), 1u) << "a short reply is the end of the day";
  EXPECT_EQ(ended, 1);

  // A server that keeps sending 100 bars is asked at most the cap in all.
  int sent = 0;
  // A reply of 100 bars asks for more, unlike the short one above. The start seconds repeat after
  // 30 replies, at most 2901, so the bars stay within the hour. The cumulative volume starts 20000
  // higher each time, more than the 10000 a reply adds, so it keeps growing.
  for (int i = 0; i < 300; ++i) {
    auto more = TickReply("HSI", 100, 1 + (i % 30) * 100, 2000.0 + i * 20000);
    Intra().LoadTickSeries(more.get());
    ++sent;
  }
  EXPECT_EQ(Intra().GetRequestsThisDay(), CChartIntraday::kMaxRequestsPerDay);
  // The request made by the first load counts towards the cap as well.
  EXPECT_EQ(static_cast<int>(historyCounts.size()), CChartIntraday::kMaxRequestsPerDay);
  EXPECT_EQ(historyCounts.back(), -12);
  Intra().LoadTickSeries(nullptr);
  // Guards the test itself: with fewer replies than the cap, the limit would never have been
  // reached.
  EXPECT_GT(sent, CChartIntraday::kMaxRequestsPerDay);
}

// The filter holds an on switch, the smallest volume and a reset flag. The smallest volume is
// itself included, so 500 stays. The first setter works on the trade list, the second on the
// distribution, and each is checked on its own.
TEST_F(ChartIntradayTest, FiltersShowTradesFromTheSmallestVolume) {
  sheet.days = 1;
  view.OnIntradayData();
  Intra().OnSymbolNotice(DayTicks("00005", 2025, 3, 17, {100, 900, 500, 20}).get());
  CChartVolumeFilter f{1, 500, 0};
  Intra().SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{900, 500}));
  Intra().SetTradeFilter2(&f);
  EXPECT_EQ(sheet.dist.volumes, (std::vector<double>{900, 500}));
  // A smallest volume of 0 shows every trade.
  f.minVolume = 0;
  Intra().SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes.size(), 4u);
  // Off with a reset: the whole list again, and the reset is spent.
  f = CChartVolumeFilter{0, 800, 1};
  Intra().SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{20, 500, 900, 100}));
  EXPECT_EQ(Intra().GetTradeFilter().reset, 0);
  Intra().SetTradeFilter2(&f);
  EXPECT_EQ(sheet.dist.volumes.size(), 4u);
  // Filtering again after the reset finds 900, as the filter narrows what is shown and not what
  // was collected.
  f = CChartVolumeFilter{1, 600, 0};
  Intra().SetTradeFilter(&f);
  EXPECT_EQ(sheet.data.volumes, (std::vector<double>{900}));
}

// Each case gives samples, the cumulative volume known before them, and the trades and cumulative
// volume expected after. A trade's size is the growth of that volume, so 1300 after 1000 makes
// 300. Samples exactly 200 ms apart no longer pair: the price becomes a trade of 1, and the volume
// a trade of its own at the last price. In the first case the second pair lies 150 ms apart across
// a change of second, and the letter behind 10.6 becomes the trade's type.
TEST(ChartIntradayPairing, PriceAndVolumeSamplesPairWithinAFifthOfASecond) {
  struct Trade {
    double price, volume;
    char type;
  };
  struct Case {
    const char* what;
    std::vector<CItemSample> samples;
    double last;
    std::vector<Trade> trades;
    double lastAfter;
  };
  const std::vector<Case> cases = {
      {"a pair, either order",
       {Sample(1, 0, 133, "10.5"), Sample(1, 150, 147, "1300"), Sample(2, 900, 147, "1400"),
        Sample(3, 50, 133, "10.6A")},
       1000,
       {{10.5, 300, ' '}, {10.6, 100, 'A'}},
       1400},
      {"an unpaired price is closed by the next",
       {Sample(1, 0, 133, "10.5"), Sample(1, 500, 133, "10.4"), Sample(1, 550, 147, "1100")},
       1000,
       {{10.5, 1, ' '}, {10.4, 100, ' '}},
       1100},
      {"too far apart to pair",
       {Sample(1, 0, 133, "10.5"), Sample(1, 200, 147, "1050")},
       1000,
       {{10.5, 1, ' '}, {10.5, 50, ' '}},
       1050},
      // Without a known cumulative volume the trade has no size of its own;
      // a transaction is never smaller than 1.
      {"no volume known", {Sample(1, 0, 129, "9.9"), Sample(1, 10, 147, "500")}, -1, {{9.9, 1, ' '}}, 500},
      {"a volume that did not grow counts 1",
       {Sample(1, 0, 133, "10"), Sample(1, 10, 147, "1000")},
       1000,
       {{10, 1, ' '}},
       1000},
      {"bad values are left out",
       {Sample(1, 0, 133, "x"), Sample(1, 10, 147, "-5"), Sample(1, 20, 148, "7")},
       1000,
       {},
       1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CItemSampleArray samples;
    for (const CItemSample& s : c.samples) samples.Add(s);
    std::vector<CTickRecord> got;
    double last = c.last;
    // The cumulative volume goes in and comes out through the same variable, which is why each
    // case starts from a fresh copy and checks it at the end.
    CChartIntraday::PairSamples(samples, last, 10.5, ' ', [&](const CTickRecord& t) { got.push_back(t); });
    // Must stop here on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), c.trades.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_DOUBLE_EQ(got[i].GetPrice(), c.trades[i].price) << i;
      EXPECT_DOUBLE_EQ(got[i].GetVolume(), c.trades[i].volume) << i;
      EXPECT_EQ(got[i].GetType(), c.trades[i].type) << i;
    }
    EXPECT_DOUBLE_EQ(last, c.lastAfter);
  }
}

TEST_F(ChartIntradayTest, RecordedSamplesFollowTheLastTransaction) {
  symbol = "HSI";
  view.SetSeriesSymbol(0, symbol);
  view.OnIntradayData();
  // Nothing collected yet: the recorder goes, nothing is added.
  source.samples.Add(Sample(1, 0, 133, "10.5"));
  // Stopping the recorder also empties the fake's samples, so the price added above can't reach
  // the second call below.
  EXPECT_EQ(view.AppendRecordedTicks(), 0);
  EXPECT_EQ(source.stopped, 1);

  auto reply = TickReply("HSI", 2, 0, 0);  // cumulative 100, 200
  Intra().LoadTickSeries(reply.get());
  // The count before the append is also the index of the tick it adds.
  const int before = Intra().GetCollected()->GetCount();
  source.samples.Add(Sample(1, 100, 147, "260"));
  EXPECT_EQ(view.AppendRecordedTicks(), 1);
  ASSERT_EQ(Intra().GetCollected()->GetCount(), before + 1);
  const CTickRecord& added = *Intra().GetCollected()->PeekTick(before);
  // A volume alone is a trade at the last price.
  EXPECT_DOUBLE_EQ(added.GetPrice(), 10.1);
  // The reply ended at a cumulative volume of 200, so 260 leaves 60.
  EXPECT_DOUBLE_EQ(added.GetVolume(), 60);
  EXPECT_GT(sheet.data.sorts, 0);
}

}  // namespace CV_TEST_NS
