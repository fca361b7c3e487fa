// Live bars from sequences of quote updates: publication timing, bar amounts,
// rollovers across bar ends and calendar periods, and the lifetime of the
// builders and their clients.
#include <gtest/gtest.h>

#include "managers_fixture.h"

namespace CV_TEST_NS {

using namespace mgrtest;

// Drives live bar builders with quotes, clock changes and timer calls, then checks what attached
// watchers were told and what the series holds. Quotes enter through the item table as field 133
// for the price, 147 for cumulative volume, 148 for turnover and 155 for open interest. A builder
// passes an updated newest bar to OnCacheDone and a newly opened one to OnHistoryBars, and the
// logs keep copies of both. The fake calendar's answers decide whether a bar may open. Tests set
// the clock before making a series, because a builder compares its newest bar with that time.
const CBarPeriod k5Min(kPeriod5Minutes);
const CBarPeriod kDaily(kPeriodDaily);
const CBarPeriod kWeekly(kPeriodWeekly);
const std::string kCode = PadSymbolCode("HSBC");

// High and low sit 1 above and below the close, so a later price changes them only when it leaves
// that band: a bar at 11 spans 10 to 12.
std::unique_ptr<CPriceBar> Bar(const CTimeKey& t, double close, double cumVolume = 0, double cumTurnover = 0) {
  return std::make_unique<CPriceBar>(t, close, close, close + 1, close - 1, cumVolume, cumTurnover, 0);
}

class LiveBarsTest : public ManagerFixture {
 protected:
  // A series of the symbol made as the history manager makes a master, and
  // a builder for it whose first client is the master's own watcher.
  CPriceSeries* Master(const CBarPeriod& period, std::vector<std::unique_ptr<CPriceBar>> bars,
                       const std::string& symbol = "HSBC") {
    auto s = std::make_unique<CPriceSeries>(symbol, period, CTimeKey(), CTimeKey(), 1, nullptr);
    s->SetCode(symbol);
    for (auto& b : bars) s->AddBar(std::move(b));
    // The fixture takes ownership before the builder gets its raw pointer. The vector may move its
    // unique_ptrs as it grows, but the series themselves stay where they are.
    series.push_back(std::move(s));
    CPriceSeries* raw = series.back().get();
    // The size is read after the push, so the first master's watcher has client id 901, the second
    // 902. One test below picks a view id equal to 901 on purpose.
    live->AddSeries(raw, std::make_unique<CHistoricalWatcher>(900 + static_cast<int>(series.size()), raw),
                    PadSymbolCode(symbol));
    return raw;
  }
  std::shared_ptr<ViewLog> Watch(CPriceSeries* s, int32_t clientId = 7) {
    auto log = std::make_shared<ViewLog>();
    live->AddSeries(s, View(clientId, log), PadSymbolCode(s->GetSymbol()));
    // After this the counts in cacheDone start from zero, so a test sees just what its own quotes
    // and timer calls publish. Bars opened while attaching would still show in historyBars.
    log->cacheDone.clear();  // the newest bar handed over on attach
    return log;
  }
  void Elapse(uint32_t ms) {
    // The managers read this tick through the source installed in SetUp, so time passes without
    // waiting. The timer call is still needed, since moving the tick alone triggers nothing.
    tick += ms;
    live->OnTimer();
  }
  static std::vector<std::unique_ptr<CPriceBar>> Bars(std::initializer_list<CPriceBar> list) {
    std::vector<std::unique_ptr<CPriceBar>> out;
    // Elements of an initializer_list are const and cannot be moved from, so the bars are passed
    // by value through B() and copied to the heap here.
    for (const CPriceBar& b : list) out.push_back(std::make_unique<CPriceBar>(b));
    return out;
  }

  // Builders hold raw pointers into these series, so the live manager must go first. TearDown
  // resets it before this member is destroyed, and tests that clear the vector themselves reset it
  // beforehand.
  std::vector<std::unique_ptr<CPriceSeries>> series;
};

CPriceBar B(const CTimeKey& t, double close, double cumVolume = 0, double cumTurnover = 0) {
  return *Bar(t, close, cumVolume, cumTurnover);
}

TEST_F(LiveBarsTest, APriceOfASymbolWithVolumePublishesAfter500MsOrOnTheSecondUpdate) {
  AddSymbol("HSBC", "36E");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 0), 10, 800), B(K(2025, 1, 15, 10, 5), 11, 1000)}));
  auto log = Watch(m);

  // The held price waits from tick 100000: at 100499 the timer publishes nothing, at 100500 it
  // does.
  Quote("HSBC", 133, "11.5");
  EXPECT_TRUE(log->cacheDone.empty());
  Elapse(499);
  EXPECT_TRUE(log->cacheDone.empty());
  Elapse(1);
  ASSERT_EQ(log->cacheDone.size(), 1u);
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetClose(), 11.5);
  EXPECT_DOUBLE_EQ(m->PeekBar(1)->GetClose(), 11.5);  // the newest bar, updated in place
  // A publication makes both callbacks even when no bar opened; the second then carries a bar
  // whose open is the no-value mark. Tests that count historyBars must allow for this placeholder.
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_TRUE(IsLiveNoValue(log->historyBars[0].GetOpen()));  // "no new bar"

  Quote("HSBC", 133, "11.6");
  // The second update publishes without a timer call and covers both prices, so there is one more
  // entry with 12.7 and none for 11.6. The seeded high of 12 held for 11.5 but gives way to 12.7.
  Quote("HSBC", 133, "12.7");
  ASSERT_EQ(log->cacheDone.size(), 2u);
  EXPECT_DOUBLE_EQ(log->cacheDone[1].GetClose(), 12.7);
  EXPECT_DOUBLE_EQ(log->cacheDone[1].GetHigh(), 12.7);  // raised to the close
  EXPECT_EQ(m->GetBarCount(), 2);
}

TEST_F(LiveBarsTest, ASymbolWithoutVolumePublishesEveryPriceAtOnce) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  auto log = Watch(m);
  // No Elapse is needed between these quotes. The seeded low is 10, so 11.1 leaves it alone and
  // 9.5 lowers it.
  Quote("HSBC", 133, "11.1");
  Quote("HSBC", 133, "9.5");
  ASSERT_EQ(log->cacheDone.size(), 2u);
  EXPECT_DOUBLE_EQ(log->cacheDone[1].GetClose(), 9.5);
  EXPECT_DOUBLE_EQ(log->cacheDone[1].GetLow(), 9.5);
  EXPECT_EQ(ItemWatchers("HSBC", 147), 0);  // nothing to watch for volume
}

TEST_F(LiveBarsTest, NoValueMarksAndUnreadableValuesChangeNothing) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  auto log = Watch(m);
  for (const char* v : {"-99999999.9", "99999999.9", "", "  ", "abc", "--1", "nan", "inf",
                        "1234567890123456789012345678901234567890123456789012345678901234567890"})
    Quote("HSBC", 133, v);
  // Twice the 500 ms wait, so a value that was merely held back, not rejected, would show up here.
  Elapse(1000);
  EXPECT_TRUE(log->cacheDone.empty()) << log->cacheDone.size();
  EXPECT_DOUBLE_EQ(m->PeekBar(0)->GetClose(), 11);
  // Surrounding spaces and the thousands comma are accepted. This also shows that the rejected
  // values before it did not stop the builder from taking a good one.
  Quote("HSBC", 133, " 1,234.5 ");
  ASSERT_EQ(log->cacheDone.size(), 1u);
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetClose(), 1234.5);
}

TEST_F(LiveBarsTest, PerChangeIgnoresAnUnchangedPrice) {
  AddSymbol("HSBC", "3");
  MakeLive();
  CPriceSeries* m = Master(CBarPeriod(kPeriodPerChange), Bars({B(K(2025, 1, 15, 10, 1, 5), 11)}));
  auto log = Watch(m);
  // Equal to the seeded close, so not even a "no new bar" placeholder reaches the view.
  Quote("HSBC", 133, "11");
  EXPECT_TRUE(log->historyBars.empty());
  SetUserNow(K(2025, 1, 15, 10, 2, 30));
  Quote("HSBC", 133, "11.2");
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_DOUBLE_EQ(log->historyBars[0].GetClose(), 11.2);
  EXPECT_EQ(log->historyBars[0].GetTime(), K(2025, 1, 15, 10, 2, 30));
  ASSERT_EQ(m->GetBarCount(), 2);  // appended by the master's watcher
}

TEST_F(LiveBarsTest, PerTickBarsCarryTheEstimatedServerSeconds) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 2, 50));
  CPriceSeries* m = Master(CBarPeriod(kPeriodPerTick), Bars({B(K(2025, 1, 15, 10, 1, 5), 11)}));
  auto log = Watch(m);
  // The seconds are the server's 50 plus whole seconds since receipt: 50 + 4 = 54. After 24.2 s
  // the sum would be 74, which is cut to 59, so the time stays in the minute of the last server
  // message.
  tick += 4200;  // 4.2 s after the server time message
  // The price equals the seeded close and still makes a bar, unlike in the per-change period.
  Quote("HSBC", 133, "11");
  tick += 20000;  // the seconds are held below 60
  Quote("HSBC", 133, "11");
  ASSERT_EQ(log->historyBars.size(), 2u);
  EXPECT_EQ(log->historyBars[0].GetTime(), K(2025, 1, 15, 10, 2, 54));
  EXPECT_EQ(log->historyBars[1].GetTime(), K(2025, 1, 15, 10, 2, 59));
  EXPECT_EQ(m->GetBarCount(), 3);
}

TEST_F(LiveBarsTest, AttachAndRefreshValuesAreNotTradesButOpenInterestCounts) {
  AddSymbol("HSBC", "36EX");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 0));
  CPriceSeries* m = Master(kDaily, Bars({B(K(2025, 1, 14), 10, 500), B(K(2025, 1, 15), 11, 1000)}));
  EXPECT_EQ(ItemWatchers("HSBC", 155), 1);
  auto log = Watch(m);
  // The last argument is the kind of the update, and Quote uses 2 by default. Kinds 0 and 1 leave
  // price and volume untouched here, while the open interest below is taken even with kind 0.
  Quote("HSBC", 147, "5000", 0);
  Quote("HSBC", 147, "6000", 1);
  Quote("HSBC", 133, "12", 0);
  Elapse(1000);
  EXPECT_TRUE(log->cacheDone.empty());
  Quote("HSBC", 155, "300", 0);
  Elapse(500);
  ASSERT_EQ(log->cacheDone.size(), 1u);
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetCumInterest(), 300);
  // Still the seeded amounts: the ignored 5000, 6000 and 12 were not kept back to slip in with
  // this publication.
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetCumVolume(), 1000);
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetClose(), 11);
}

TEST_F(LiveBarsTest, AFallingCumulativeVolumeDependsOnTheTradingDay) {
  struct Case {
    int sameDay;
    double volume;
  };
  // The volume of the newest bar is its cumulative volume less that of the bar before, so 1100 -
  // 800 = 300. When the total falls to 200, a same-day answer of 1 gives 0 instead of a negative
  // amount, while 0 and -1 take it as a new count and give the whole 200.
  for (const Case c : {Case{1, 0}, Case{0, 200}, Case{-1, 200}}) {
    AddSymbol("HSBC", "36E");
    FakeCalendar* cal = MakeLive();
    cal->sameDay = c.sameDay;
    SetUserNow(K(2025, 1, 15, 10, 3));
    CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 0), 10, 800), B(K(2025, 1, 15, 10, 5), 11, 1000)}));
    auto log = Watch(m);
    Quote("HSBC", 147, "1,100");  // +300 on the bar before
    Elapse(500);
    ASSERT_EQ(log->cacheDone.size(), 1u);
    EXPECT_DOUBLE_EQ(log->cacheDone[0].GetVolume(), 300);
    Quote("HSBC", 147, "200");
    Elapse(500);
    ASSERT_EQ(log->cacheDone.size(), 2u);
    EXPECT_DOUBLE_EQ(log->cacheDone[1].GetVolume(), c.volume) << c.sameDay;
    // The order matters: the builder points into the series, so it goes before they are cleared.
    // The calendar belongs to the manager, so cal must not be used past this line.
    live.reset();
    SetLiveBarManager(nullptr);
    series.clear();
  }
}

TEST_F(LiveBarsTest, AFiveMinuteBarRollsOverAtItsEndAndTakesItsFirstPrice) {
  AddSymbol("HSBC", "3");
  FakeCalendar* cal = MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 0), 10), B(K(2025, 1, 15, 10, 5), 11)}));
  auto log = Watch(m);

  SetUserNow(K(2025, 1, 15, 10, 7));
  // 10:07 is past the bar end of 10:05, so the next five-minute end, 10:10, becomes the new bar's
  // time. The server time is enough to open it, without a quote.
  live->OnServerTime();
  ASSERT_EQ(log->historyBars.size(), 1u);
  // A reference into the log's vector, good only until the next quote, which can append an entry
  // and move the elements.
  const CPriceBar& opened = log->historyBars[0];
  EXPECT_EQ(opened.GetTime(), K(2025, 1, 15, 10, 10));
  EXPECT_EQ(opened.GetLiveState(), 1);
  EXPECT_DOUBLE_EQ(opened.GetOpen(), 11);  // the previous close
  EXPECT_DOUBLE_EQ(opened.GetHigh(), 11);
  ASSERT_EQ(m->GetBarCount(), 3);

  // The bar was opened with live state 1 and the old close of 11 as a stand-by. The first real
  // price replaces open, high and low, so 11 does not remain as the low, and the update goes out
  // with state -1.
  Quote("HSBC", 133, "11.3");
  ASSERT_EQ(log->cacheDone.size(), 1u);
  EXPECT_EQ(log->cacheDone[0].GetLiveState(), -1);
  EXPECT_DOUBLE_EQ(log->cacheDone[0].GetOpen(), 11.3);
  const CPriceBar* newest = m->PeekBar(2);
  EXPECT_EQ(newest->GetTime(), K(2025, 1, 15, 10, 10));
  EXPECT_DOUBLE_EQ(newest->GetOpen(), 11.3);
  EXPECT_DOUBLE_EQ(newest->GetLow(), 11.3);
  EXPECT_EQ(newest->GetLiveState(), 0);  // the master's watcher settled it

  // Within the new bar nothing opens again.
  SetUserNow(K(2025, 1, 15, 10, 8));
  live->OnServerTime();
  EXPECT_EQ(m->GetBarCount(), 3);
  EXPECT_GT(cal->calls, 0);
}

TEST_F(LiveBarsTest, OutsideTheSessionsTheBarOpensWithTheFirstPriceOfTheNextSession) {
  AddSymbol("HSBC", "3");
  FakeCalendar* cal = MakeLive();
  SetUserNow(K(2025, 1, 15, 11, 58));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 12, 0), 10)}));
  auto log = Watch(m);
  // With 0 the calendar refuses a bar at this time, so the builder asks for the next session start
  // and keeps a pending key: 13:00 plus five minutes gives 13:05.
  cal->intraday = 0;
  cal->hasNextSession = true;
  cal->nextSession = K(2025, 1, 15, 13, 0);
  SetUserNow(K(2025, 1, 15, 12, 30));
  live->OnServerTime();
  EXPECT_TRUE(log->historyBars.empty());
  CLiveBarBuilder* b = live->FindBuilder("HSBC", k5Min);
  ASSERT_TRUE(b->IsNewBarPending());
  EXPECT_EQ(b->GetNewBarKey(), K(2025, 1, 15, 13, 5));

  Quote("HSBC", 133, "10.4");
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_EQ(log->historyBars[0].GetTime(), K(2025, 1, 15, 13, 5));
  // The open is the arriving price, not the previous close of 10 that a bar opened by the clock
  // would take.
  EXPECT_DOUBLE_EQ(log->historyBars[0].GetOpen(), 10.4);
  EXPECT_EQ(m->GetBarCount(), 2);
}

TEST_F(LiveBarsTest, ADailyBarThatOpensWithTheNextPrice) {
  AddSymbol("HSBC", "36E");
  FakeCalendar* cal = MakeLive();
  // With -1 the day's bar is due but waits for a price, so the server time alone publishes
  // nothing.
  cal->dayBar = -1;
  SetUserNow(K(2025, 1, 14, 16, 0));
  CPriceSeries* m = Master(kDaily, Bars({B(K(2025, 1, 13), 10, 100), B(K(2025, 1, 14), 11, 200)}));
  auto log = Watch(m);
  SetUserNow(K(2025, 1, 15, 9, 0));
  live->OnServerTime();
  EXPECT_TRUE(log->historyBars.empty());
  EXPECT_EQ(cal->lastDayBarEnd, K(2025, 1, 15));
  Quote("HSBC", 133, "12");
  // This symbol has volume, so 12 is held and the second quote publishes. Both prices are in the
  // one new bar: open 12, high and close 13.
  Quote("HSBC", 133, "13");
  ASSERT_EQ(log->historyBars.size(), 1u);
  const CPriceBar& bar = log->historyBars[0];
  EXPECT_EQ(bar.GetTime(), K(2025, 1, 15));
  EXPECT_DOUBLE_EQ(bar.GetOpen(), 12);
  EXPECT_DOUBLE_EQ(bar.GetHigh(), 13);
  EXPECT_DOUBLE_EQ(bar.GetClose(), 13);
  EXPECT_EQ(m->GetBarCount(), 3);
}

TEST_F(LiveBarsTest, IndexFamiliesRollTheDayByTheirRolloverCheck) {
  AddSymbol("GHSI5", "3");
  FakeCalendar* cal = MakeLive();
  SetUserNow(K(2025, 1, 14, 16, 0));
  CPriceSeries* m = Master(kDaily, Bars({B(K(2025, 1, 14), 11)}), "GHSI5");
  auto log = Watch(m);
  ASSERT_TRUE(live->FindBuilder("GHSI5", kDaily)->IsIndexFamily());
  SetUserNow(K(2025, 1, 15, 9, 0));
  // The time has already passed the bar's day, so the index check alone holds the bar back. Once
  // it answers true, the same server time opens the bar.
  cal->indexDay = false;
  live->OnServerTime();
  EXPECT_TRUE(log->historyBars.empty());
  cal->indexDay = true;
  live->OnServerTime();
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_EQ(cal->lastDayBarEnd, K(2025, 1, 16));  // the bar end after the time
}

TEST_F(LiveBarsTest, WeeklyRollsOverOnTheSameWeekdayOrAWeekLater) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 8, 10, 0));                                 // Wednesday
  CPriceSeries* m = Master(kWeekly, Bars({B(K(2025, 1, 6), 11)}));  // Monday
  auto log = Watch(m);
  // Two days after the bar and on another weekday, so neither rollover condition holds.
  live->OnServerTime();
  EXPECT_TRUE(log->historyBars.empty());

  SetUserNow(K(2025, 1, 13, 9, 30));  // the next Monday
  live->OnServerTime();
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_EQ(log->historyBars[0].GetTime(), K(2025, 1, 13));
  EXPECT_EQ(m->GetBarCount(), 2);

  // A newest bar more than a week old rolls over on any weekday.
  SetUserNow(K(2025, 1, 8, 10, 0));
  CPriceSeries* stale = Master(kWeekly, Bars({B(K(2025, 1, 6), 11)}), "CKH");  // a Monday
  EXPECT_EQ(stale->GetBarCount(), 1);                                          // Wednesday: not the same weekday
  auto staleLog = Watch(stale, 8);
  SetUserNow(K(2025, 1, 16, 9, 30));  // Thursday, 10 days later (no Monday seen)
  live->OnServerTime();
  ASSERT_EQ(staleLog->historyBars.size(), 1u);
  // The new bar takes the current day, the 16th, and not the Monday of that week.
  EXPECT_EQ(staleLog->historyBars[0].GetTime(), K(2025, 1, 16));
}

TEST_F(LiveBarsTest, MonthlyAndQuarterlyRolloverComparesTheYear) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2024, 1, 10, 10, 0));
  // Made when nothing rolls over; then a year passes.
  CPriceSeries* monthly = Master(CBarPeriod(kPeriodMonthly), Bars({B(K(2024, 1, 15), 11)}));
  auto monthLog = Watch(monthly);
  CPriceSeries* quarterly = Master(CBarPeriod(kPeriodQuarterly), Bars({B(K(2024, 2, 15), 11)}));
  auto quarterLog = Watch(quarterly, 8);
  // Its bar lies in the future while the clock still says 2024, and falls in the current month
  // after the jump to 2025. It guards against a rollover that happens merely because the clock
  // moved.
  CPriceSeries* current = Master(CBarPeriod(kPeriodMonthly), Bars({B(K(2025, 1, 2), 11)}), "CKH");
  auto currentLog = Watch(current, 9);
  // January and the first quarter again, a year later; CKH's bar is of this month.
  SetUserNow(K(2025, 1, 15, 10, 0));
  live->OnServerTime();
  ASSERT_EQ(monthLog->historyBars.size(), 1u);
  EXPECT_GT(monthLog->historyBars[0].GetTime(), K(2024, 1, 15));
  EXPECT_EQ(monthly->GetBarCount(), 2);
  ASSERT_EQ(quarterLog->historyBars.size(), 1u);
  EXPECT_GT(quarterLog->historyBars[0].GetTime(), K(2024, 2, 15));
  EXPECT_TRUE(currentLog->historyBars.empty());
}

TEST_F(LiveBarsTest, TheMarketDelayMovesTheReferenceTimeBack) {
  AddSymbol("HSBC", "3", 1);
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 0, 30));
  CPriceSeries* m = Master(CBarPeriod(kPeriod1Minute), Bars({B(K(2025, 1, 15, 10, 1), 11)}));
  auto log = Watch(m);
  SetUserNow(K(2025, 1, 15, 10, 7));
  // Entries are three digits of market and three of minutes. The symbol is in market 1, so 10:07
  // becomes 09:52, before the bar end of 10:01. With 5 minutes it becomes 10:02 and the bar rolls
  // over.
  runTime.marketDelay = "003005001015";  // market 3: 5 minutes; market 1: 15 minutes
  live->OnServerTime();
  EXPECT_TRUE(log->historyBars.empty());
  runTime.marketDelay = "0010x5";  // a letter counts as 0 in its place: 5 minutes
  live->OnServerTime();
  EXPECT_EQ(log->historyBars.size(), 1u);
}

// The builder reads the delay text as the item table does, in both layouts.
TEST_F(LiveBarsTest, TheMarketDelayIsReadInBothLayouts) {
  AddSymbol("HSBC", "3", 1);
  struct Case {
    const char* text;
    bool rolls;  // at 10:07 with the newest bar ending 10:01
  };
  // The newest bar ends at 10:01. A delay of 30 or 15 minutes puts 10:07 at 09:37 or 09:52, too
  // early; 4 minutes gives 10:03, and an empty text means no delay, so both roll over.
  const Case cases[] = {
      {"100015001030", false},      // market 1: 30 minutes, not the "001" inside market 100's entry
      {"#003:005#001:015", false},  // marked entries: market 1, 15 minutes
      {"#001:004", true},          {"001004", true}, {"", true},
  };
  for (const Case& c : cases) {
    runTime.marketDelay = c.text;
    MakeLive();
    SetUserNow(K(2025, 1, 15, 10, 0, 30));
    CPriceSeries* m = Master(CBarPeriod(kPeriod1Minute), Bars({B(K(2025, 1, 15, 10, 1), 11)}));
    auto log = Watch(m);
    SetUserNow(K(2025, 1, 15, 10, 7));
    live->OnServerTime();
    EXPECT_EQ(!log->historyBars.empty(), c.rolls) << c.text;
    live.reset();
    SetLiveBarManager(nullptr);
    series.clear();
  }
}

TEST_F(LiveBarsTest, TickPeriodBarsGatherNTicks) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 0, 10));
  // N is 3. The seeded bar is not filled up with the new ticks; counting starts with the bar that
  // the first tick opens.
  CPriceSeries* m = Master(CBarPeriod(kPeriodTickPeriod, 3), Bars({B(K(2025, 1, 15, 9, 59, 0), 10)}));
  auto log = Watch(m);
  Quote("HSBC", 133, "11a");  // the first tick opens a bar; 'a' flags it
  ASSERT_EQ(log->historyBars.size(), 1u);
  EXPECT_EQ(log->historyBars[0].GetFlag(), 'A');
  ASSERT_EQ(m->GetBarCount(), 2);
  Quote("HSBC", 133, "13");
  Quote("HSBC", 133, "9");
  EXPECT_EQ(m->GetBarCount(), 2);
  // Ticks 11, 13 and 9 fill this bar. Its high and low come from them alone, without the band of 1
  // that seeded bars have.
  const CPriceBar* bar = m->PeekBar(1);
  EXPECT_DOUBLE_EQ(bar->GetOpen(), 11);
  EXPECT_DOUBLE_EQ(bar->GetHigh(), 13);
  EXPECT_DOUBLE_EQ(bar->GetLow(), 9);
  EXPECT_DOUBLE_EQ(bar->GetClose(), 9);
  Quote("HSBC", 133, "10");  // the fourth tick starts the next bar
  EXPECT_EQ(m->GetBarCount(), 3);
  EXPECT_DOUBLE_EQ(m->PeekBar(2)->GetOpen(), 10);
}

TEST_F(LiveBarsTest, WeeklyTurnoverAddsTodaysTurnoverToTheDaysBefore) {
  AddSymbol("HSBC", "36E");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 0));
  CPriceSeries* m = Master(kWeekly, Bars({B(K(2025, 1, 13), 11, 7000, 90000)}));
  auto log = Watch(m);
  // The bar's totals are taken to include today's first values, so later ones add just the
  // difference: 7000 - 1000 + 1500 = 7500 in volume and 90000 - 50000 + 60000 = 100000 in
  // turnover. Adding the full 1500 would count today's first 1000 twice.
  Quote("HSBC", 147, "1000");  // today's first cumulative values
  Quote("HSBC", 148, "50000");
  Quote("HSBC", 147, "1500");
  Quote("HSBC", 148, "60000");
  Elapse(500);
  ASSERT_FALSE(log->cacheDone.empty());
  // Several quotes can publish along the way, so the last entry is the one that holds both final
  // totals.
  const CPriceBar& bar = log->cacheDone.back();
  EXPECT_DOUBLE_EQ(bar.GetCumVolume(), 7500);
  EXPECT_DOUBLE_EQ(bar.GetVolume(), 7500);
  EXPECT_DOUBLE_EQ(bar.GetCumTurnover(), 100000);
  EXPECT_DOUBLE_EQ(bar.GetTurnover(), 100000);
}

TEST_F(LiveBarsTest, ServerTimeBroadcastsReachTheBuilders) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  auto log = Watch(m);
  SetUserNow(K(2025, 1, 15, 10, 6));
  // Goes through the watcher list instead of calling OnServerTime directly, which checks that the
  // manager is registered there. The other state below must open nothing.
  list->Broadcast(kStateServerTime);
  EXPECT_EQ(log->historyBars.size(), 1u);
  list->Broadcast(kStateOnline);
  EXPECT_EQ(log->historyBars.size(), 1u);
}

TEST_F(LiveBarsTest, BuildersGoWithTheirLastWatcherAndIdleOnesAreDropped) {
  AddSymbol("HSBC", "36E");
  AddSymbol("CKH", "36E");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  auto log = Watch(m);
  // Made without a master's watcher, so the view is the builder's sole client and its leaving ends
  // the builder and its item watchers.
  auto viewOnly = MakeSeries("CKH", k5Min, {{K(2025, 1, 15, 10, 5), 20}});
  auto other = std::make_shared<ViewLog>();
  EXPECT_TRUE(live->AddSeries(viewOnly.get(), View(8, other), PadSymbolCode("CKH")));
  EXPECT_FALSE(live->AddSeries(viewOnly.get(), View(8, other), PadSymbolCode("CKH")));  // an equal one is replaced
  EXPECT_EQ(live->FindBuilder("CKH", k5Min)->GetWatcherCount(), 1);
  EXPECT_EQ(ItemWatchers("CKH", 133), 1);

  live->RemoveSeries(*viewOnly, Probe(8));
  EXPECT_EQ(live->FindBuilder("CKH", k5Min), nullptr);
  EXPECT_EQ(ItemWatchers("CKH", 133), 0);
  EXPECT_EQ(ItemWatchers("CKH", 147), 0);

  // The master's builder is watched by a view: not idle.
  EXPECT_EQ(live->DropIdleBuilder(), "");
  // The master's watcher remains, so the builder lives on but now counts as idle. DropIdleBuilder
  // removes it and returns its key, or an empty string when there is nothing to drop, as just
  // before.
  live->RemoveSeries(*m, Probe(7));
  EXPECT_EQ(live->DropIdleBuilder(), "HSBCV");
  EXPECT_EQ(ItemWatchers("HSBC", 133), 0);
  EXPECT_EQ(ItemWatchers("HSBC", 148), 0);
  EXPECT_EQ(live->GetBuilderCount(), 0);
  Quote("HSBC", 133, "12");  // nobody is left to tell
  EXPECT_TRUE(log->cacheDone.empty());
}

TEST_F(LiveBarsTest, CancelClientDetachesAViewFromEveryBuilder) {
  AddSymbol("HSBC", "3");
  AddSymbol("CKH", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* a = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  CPriceSeries* b = Master(kDaily, Bars({B(K(2025, 1, 15), 11)}));
  auto onlyView = MakeSeries("CKH", k5Min, {{K(2025, 1, 15, 10, 5), 20}});
  auto log = std::make_shared<ViewLog>();
  live->AddSeries(a, View(7, log, 1), kCode);
  live->AddSeries(b, View(7, log, 2), kCode);
  live->AddSeries(onlyView.get(), View(7, log, 3), PadSymbolCode("CKH"));
  auto other = Watch(a, 9);
  EXPECT_EQ(live->GetBuilderCount(), 3);

  // Matches by client id alone: the three views differ in their tags 1, 2 and 3 and still go
  // together. The result is the number of views detached, and the builders with a master's watcher
  // stay.
  EXPECT_EQ(live->CancelClient(7), 3);
  EXPECT_EQ(log->destroyed, 3);
  EXPECT_EQ(live->GetBuilderCount(), 2);                              // the view-only builder went
  EXPECT_EQ(live->FindBuilder("HSBC", k5Min)->GetWatcherCount(), 2);  // master + the other view
  log->cacheDone.clear();
  Quote("HSBC", 133, "12");
  EXPECT_TRUE(log->cacheDone.empty());
  EXPECT_FALSE(other->cacheDone.empty());
}

// Two views of one symbol and period share a builder that works on the
// first view's series; when that view lets its series go (a new period, a
// reload) the builder goes on with the second view's series.
TEST_F(LiveBarsTest, TheBuilderGoesOverToTheSeriesOfAViewThatStays) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  auto first = MakeSeries("HSBC", k5Min, {{K(2025, 1, 15, 10, 5), 11}});
  auto second = MakeSeries("HSBC", k5Min, {{K(2025, 1, 15, 10, 5), 11}});
  auto firstLog = std::make_shared<ViewLog>();
  live->AddSeries(first.get(), View(7, firstLog), kCode);
  auto secondLog = Watch(second.get(), 9);
  ASSERT_EQ(live->FindBuilder("HSBC", k5Min)->GetSeries(), first.get());

  // Detach first, then free the series: the builder works on a raw pointer and must have moved to
  // the second series before the first is destroyed.
  live->RemoveSeries(*first, Probe(7));
  first.reset();
  CLiveBarBuilder* builder = live->FindBuilder("HSBC", k5Min);
  ASSERT_NE(builder, nullptr);
  EXPECT_EQ(builder->GetSeries(), second.get());
  Quote("HSBC", 133, "12");
  Quote("HSBC", 133, "12.5");
  ASSERT_FALSE(secondLog->cacheDone.empty());
  EXPECT_EQ(secondLog->cacheDone.back().GetClose(), 12.5);

  // The last view leaving ends the builder.
  live->RemoveSeries(*second, Probe(9));
  EXPECT_EQ(live->FindBuilder("HSBC", k5Min), nullptr);
}

TEST_F(LiveBarsTest, AViewMayDetachItselfWhileBeingTold) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  auto s = MakeSeries("HSBC", k5Min, {{K(2025, 1, 15, 10, 5), 11}});
  auto log = std::make_shared<ViewLog>();
  auto view = View(7, log);
  // Ownership passes to the manager in the next call, and the callback is set afterwards through
  // this pointer. It is dead once the quote below has made the view detach itself.
  ViewWatcher* raw = view.get();
  live->AddSeries(s.get(), std::move(view), kCode);
  // The removal runs inside the builder's own notification and takes away its last watcher. The
  // builder must therefore survive until that call unwinds and must not go on to tell the view
  // about new bars.
  raw->onCacheDone = [&] { live->RemoveSeries(*s, Probe(7)); };
  Quote("HSBC", 133, "12");
  EXPECT_EQ(log->cacheDone.size(), 1u);
  EXPECT_EQ(log->historyBars.size(), 0u);  // detached before the second call
  EXPECT_EQ(log->destroyed, 1);
  EXPECT_EQ(live->GetBuilderCount(), 0);
  Quote("HSBC", 133, "13");
  EXPECT_EQ(log->cacheDone.size(), 1u);
}

TEST_F(LiveBarsTest, UnwatchingABuildersItemsLeavesTheViewsOwnWatchers) {
  AddSymbol("HSBC", "36E");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  // The view watches the last price itself, under its client id 7 ...
  auto itemLog = std::make_shared<ViewLog>();
  // Both registrations use client id 7, so removing the builder's item watchers by id alone would
  // also take this one. The separate log shows which of the two was destroyed.
  table->WatchField(kCode, 133, View(7, itemLog));
  // ... and has the live bars of its series built under the same id.
  auto s = MakeSeries("HSBC", k5Min, {{K(2025, 1, 15, 10, 5), 11}});
  auto log = std::make_shared<ViewLog>();
  live->AddSeries(s.get(), View(7, log), kCode);
  EXPECT_EQ(ItemWatchers("HSBC", 133), 2);
  live->RemoveSeries(*s, Probe(7));
  EXPECT_EQ(ItemWatchers("HSBC", 133), 1);
  EXPECT_EQ(itemLog->destroyed, 0);
}

TEST_F(LiveBarsTest, AViewWhoseIdMatchesTheMastersWatcherDoesNotDisplaceIt) {
  AddSymbol("HSBC", "3");
  MakeLive();
  SetUserNow(K(2025, 1, 15, 10, 3));
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  // The master's watcher has client id 901 (from another registry than the view's).
  auto log = Watch(m, 901);
  // Equality needs more than the id. Were the view taken as a replacement for the master's
  // watcher, the count would be 1 and the master would lose its updates.
  EXPECT_EQ(live->FindBuilder("HSBC", k5Min)->GetWatcherCount(), 2);
  Quote("HSBC", 133, "12");
  EXPECT_DOUBLE_EQ(m->PeekBar(0)->GetClose(), 12);
  live->RemoveSeries(*m, Probe(901));
  EXPECT_EQ(live->FindBuilder("HSBC", k5Min)->GetWatcherCount(), 1);
}

TEST_F(LiveBarsTest, TheManagerCanGoBeforeTheItemTable) {
  AddSymbol("HSBC", "3");
  MakeLive();
  CPriceSeries* m = Master(k5Min, Bars({B(K(2025, 1, 15, 10, 5), 11)}));
  (void)m;
  // The usual teardown also drops the manager before the table, but here quotes and broadcasts
  // follow. Item watchers that outlive their builder must look the manager up and cope with
  // finding none.
  live.reset();
  SetLiveBarManager(nullptr);
  Quote("HSBC", 133, "12");  // the item watchers left behind find no manager
  list->Broadcast(kStateServerTime);
  // The manager took itself off the watcher list when it was destroyed, so the broadcast above had
  // nobody to call.
  EXPECT_EQ(list->GetCount(), 0);
}
}  // namespace CV_TEST_NS
