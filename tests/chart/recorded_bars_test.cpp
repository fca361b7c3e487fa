// Bars from recorded quote samples: the newest bar brought up to date and
// new bars appended from the samples a slot's item recorder caught while its
// history loaded, one bar per trade for per-tick charts, the exchange-to-user
// clock on the way, and the recorder gone afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chart/chart_data_source.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "history/core/clock_config.h"
#include "history/managers/item_recorder.h"
#include "link/e2e_fixture.h"
#include "load_test_util.h"
#include "loopback_test_util.h"
#include "settings/app_settings.h"

namespace CV_TEST_NS {

using charttest::FixedCalendar;
using charttest::Keys;
using charttest::MakeSeries;

// The time of day defaults to midnight, so T(2023, 3, 14) is the key of a daily bar and T(2023, 3,
// 14, 10, 16) a moment within that day.
CTimeKey T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

// A sample on the exchange's clock.
CItemSample S(uint16_t field, std::string value, const CTimeKey& at, int ms = 0) {
  // The milliseconds travel beside the key because the per-tick tests depend on gaps shorter than
  // a second. In the cases below, fields 133 and 129 act as prices, 147 as the running volume, 148
  // as the running turnover and 155 as open interest.
  return CItemSample{CSampleTime::FromKey(at, ms), field, std::move(value)};
}
// A sample with field 0 and no text carries nothing but its time. Intraday bars are opened by such
// markers, while daily bars ignore them and open on a price.
CItemSample Marker(const CTimeKey& at) { return S(0, "", at); }

// The recorders as the view sees them through its data source: one
// recorder for one slot, removed when the view stops it.
class SampleSource : public CChartDataSource {
 public:
  // False stands for the offline case: the view then reports success and must not try to stop a
  // recorder, which the result table checks through the stops column.
  bool HasItemRecorders() const override { return hasList; }
  // Null means there is no recorder for the slot, while an empty array means a recorder that
  // caught nothing. The view answers the two differently for a 15-minute series (1 and 0), so the
  // fake has to keep them apart.
  const CItemSampleArray* FindRecordedSamples(int n, int tag2) override {
    return recorded && n == slot && tag2 == 0 ? &samples : nullptr;
  }
  // Every call is logged, even one for another slot, so a stop aimed at the wrong slot shows up in
  // the list. The entry reads slot/tag and symbol, such as "1/0 HSBC". The samples are dropped on
  // a match alone, and since the view was handed a pointer to this same array, it has to finish
  // reading before it stops the recorder.
  void StopItemRecorder(int n, int tag2, const std::string& symbol) override {
    stopped.push_back(std::to_string(n) + "/" + std::to_string(tag2) + " " + symbol);
    if (n == slot && tag2 == 0) {
      recorded = false;
      samples.RemoveAll();
    }
  }
  // Samples are appended in list order and earlier ones are kept, so a test that records twice
  // needs a stop or a fresh SampleSource in between.
  void Record(const std::vector<CItemSample>& list) {
    recorded = true;
    for (const CItemSample& s : list) samples.Add(s);
  }

  bool hasList = true;
  bool recorded = false;
  int slot = 0;
  CItemSampleArray samples;
  std::vector<std::string> stopped;
};

struct RecordedBarsTest : ::testing::Test {
  CCorvantiViewChart view;
  SampleSource source;
  FixedCalendar calendar;
  // Starts at -1, a value no successful count can have, so an expected 0 proves that the call
  // wrote the result.
  int count = -1;

  void SetUp() override {
    view.SetDataSource(&source);
    view.SetCalendar(&calendar);
  }
  // The clock configuration is shared by the whole process, so the zone set by the clock tests
  // must be put back or later tests would shift their sample times. The source is detached because
  // it is declared after the view and therefore destroyed before it.
  void TearDown() override {
    ClockConfig().SetExchangeTimeZoneMinutes(CClockConfig::kDefaultTimeZoneMinutes);
    view.SetDataSource(nullptr);
  }
  // The period is set on the view as well as on the series, and the series is fetched back from
  // the view so that tests work on the one the view holds. A second call for the same slot
  // replaces that series, so loops take a new reference on each pass.
  CPriceSeries& Use(int32_t type, const std::vector<charttest::BarSpec>& bars, int n = 0) {
    view.SetBarPeriod(CBarPeriod(type));
    view.SetSeries(n, MakeSeries(type, bars));
    return *view.GetSeries(n);
  }
  const CPriceBar& Bar(int i, int n = 0) { return *view.GetSeries(n)->PeekBar(i); }
};

// The arguments run open, high, low, close, whereas a BarSpec row runs open, close, high, low. A
// row of {10, 11, 12, 9} is therefore checked as (10, 12, 9, 11).
void ExpectPrices(const CPriceBar& bar, double open, double high, double low, double close) {
  EXPECT_DOUBLE_EQ(bar.GetOpen(), open);
  EXPECT_DOUBLE_EQ(bar.GetHigh(), high);
  EXPECT_DOUBLE_EQ(bar.GetLow(), low);
  EXPECT_DOUBLE_EQ(bar.GetClose(), close);
}

// ---- result codes and the recorder's end ----

TEST_F(RecordedBarsTest, ResultCodesAndTheRecorderIsAlwaysRemoved) {
  struct Case {
    const char* name;
    int32_t type;
    bool hasList, recorded;
    std::vector<CItemSample> samples;
    int bars;  // of the series
    int result;
    // Whether the view is expected to ask for the recorder's removal. That holds on failures too,
    // and even when the slot had no recorder.
    bool stops;
  };
  const CTimeKey at = T(2023, 3, 14, 10, 16, 0);
  const std::vector<CItemSample> price = {S(133, "10.5", at)};
  const std::vector<CItemSample> markers = {Marker(at), Marker(at)};
  // Period bars need two bars in the series, since a bar's volume is measured against the one
  // before; per-tick series need one. A missing recorder counts as success for period bars but as
  // 0 for ticks, and a missing recorder list is success for both.
  const Case cases[] = {
      {"no recorders (offline)", kPeriod15Minutes, false, false, {}, 2, 1, false},
      {"no recorder for the slot", kPeriod15Minutes, true, false, {}, 2, 1, true},
      {"recorder without samples", kPeriod15Minutes, true, true, {}, 2, 0, true},
      {"one bar only", kPeriod15Minutes, true, true, price, 1, 0, true},
      {"no bar", kPeriodDaily, true, true, price, 0, 0, true},
      {"applied", kPeriod15Minutes, true, true, price, 2, 1, true},
      {"tick: no recorders", kPeriodPerTick, false, false, {}, 1, 1, false},
      {"tick: no recorder", kPeriodPerTick, true, false, {}, 1, 0, true},
      {"tick: only time markers", kPeriodPerChange, true, true, markers, 1, 0, true},
      {"tick: empty series", kPeriodPerTick, true, true, price, 0, 0, true},
      {"tick: applied", kPeriodPerTick, true, true, price, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning over the object resets the flags, the samples and the stop log while its address
    // stays the same, so the pointer given to the view in SetUp remains valid.
    source = SampleSource();
    source.hasList = c.hasList;
    if (c.recorded) source.Record(c.samples);
    std::vector<charttest::BarSpec> bars;
    for (int i = 0; i < c.bars; ++i) bars.push_back({T(2023, 3, 14, 10, 15 * i, 0), 10, 10, 10, 10});
    CPriceSeries& series = Use(c.type, bars);
    count = -1;
    EXPECT_EQ(view.AddRecordedBars(series, &count, 0), c.result);
    const bool tick = c.type == kPeriodPerTick || c.type == kPeriodPerChange;
    // A lone price appends a bar to tick series only. In the 15-minute case the sample at 10:16
    // lies past the 10:15 bar, but without a marker it updates that bar and the count is 0. The
    // recorded flag is tested because the offline tick case returns 1 without adding anything.
    EXPECT_EQ(count, tick && c.result == 1 && c.recorded ? 1 : 0);
    EXPECT_EQ(series.GetBarCount(), c.bars + count);
    EXPECT_EQ(source.stopped.size(), c.stops ? 1u : 0u);
    EXPECT_FALSE(source.recorded && c.stops);
  }
}

TEST_F(RecordedBarsTest, TheSlotsOwnRecorderIsReadAndRemoved) {
  // The fake answers for slot 1 alone, so a view that read slot 0 by mistake would find no
  // recorder and leave the close at 10.
  source.slot = 1;
  source.Record({S(133, "12", T(2023, 3, 14, 10, 16, 0))});
  Use(kPeriod15Minutes, {{T(2023, 3, 14, 10, 0, 0), 10, 10, 10, 10}, {T(2023, 3, 14, 10, 15, 0), 10, 10, 10, 10}}, 1);
  view.SetSeriesSymbol(1, "HSBC");
  EXPECT_EQ(view.AddRecordedBars(*view.GetSeries(1), &count, 1), 1);
  EXPECT_DOUBLE_EQ(Bar(1, 1).GetClose(), 12.0);
  EXPECT_EQ(source.stopped, (std::vector<std::string>{"1/0 HSBC"}));
}

// ---- daily and longer ----

TEST_F(RecordedBarsTest, DailyNewestBarIsBroughtUpToDateAndLaterDaysAppend) {
  CPriceSeries& series = Use(kPeriodDaily, {{T(2023, 3, 13), 9, 10, 10.5, 8.5, 90000, 90000, 900000, 900000},
                                            {T(2023, 3, 14), 10, 10, 11, 9, 100000, 100000, 1000000, 1000000}});
  // Interest is stored as a running figure and its change is taken from the previous bar, so both
  // bars need a starting value: 5200 - 5000 gives Tuesday 200, and 5150 - 5200 gives Wednesday
  // -50.
  series.PeekBar(0)->SetCumInterest(5000);
  series.PeekBar(1)->SetCumInterest(5100);
  const CTimeKey tue = T(2023, 3, 14, 15, 0, 0), wed = T(2023, 3, 15, 9, 30, 0);
  source.Record({
      Marker(tue),                  // markers open no daily bar
      S(133, "11.5", tue),          // a new high
      S(147, "150000", tue),        // the day's running total is its volume
      S(148, "1600000", tue),       //
      S(133, "8.5", tue),           // a new low, and the close
      S(155, "5200", tue),          // interest against the day before
      S(147, "not a number", tue),  // leaves the volume alone
      Marker(wed),                  //
      S(133, "12", wed),            // Wednesday opens its own bar
      S(133, "12.5", wed),          //
      S(147, "3000", wed),          //
      S(155, "5150", wed),          //
  });
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(series.GetBarCount(), 3);
  const CPriceBar& tuesday = Bar(1);
  ExpectPrices(tuesday, 10, 11.5, 8.5, 8.5);
  EXPECT_DOUBLE_EQ(tuesday.GetVolume(), 150000);
  EXPECT_DOUBLE_EQ(tuesday.GetCumVolume(), 150000);
  EXPECT_DOUBLE_EQ(tuesday.GetTurnover(), 1600000);
  EXPECT_DOUBLE_EQ(tuesday.GetCumInterest(), 5200);
  EXPECT_DOUBLE_EQ(tuesday.GetInterest(), 200);
  const CPriceBar& wednesday = Bar(2);
  // The first trade came at 09:30, but a daily bar is keyed at midnight of its day.
  EXPECT_EQ(wednesday.GetTime(), T(2023, 3, 15, 0, 0, 0));
  ExpectPrices(wednesday, 12, 12.5, 12, 12.5);
  EXPECT_DOUBLE_EQ(wednesday.GetVolume(), 3000);
  // No turnover sample arrived for Wednesday, and Tuesday's 1600000 must not be carried into the
  // new bar.
  EXPECT_DOUBLE_EQ(wednesday.GetTurnover(), 0);
  EXPECT_DOUBLE_EQ(wednesday.GetInterest(), -50);  // against Tuesday, not Monday
  EXPECT_EQ(wednesday.GetLiveState(), 0);
  EXPECT_FALSE(source.recorded);
}

TEST_F(RecordedBarsTest, WeekendTradesCountToMondayUnlessTheMarketTradesSaturdays) {
  struct Case {
    int32_t market;
    CTimeKey sample;
    CTimeKey key;
  } cases[] = {
      {1, T(2023, 3, 18, 1, 30, 0), T(2023, 3, 20)},   // Saturday, a weekday market
      {39, T(2023, 3, 18, 10, 0, 0), T(2023, 3, 18)},  // Saturday, a Saturday market
      {39, T(2023, 3, 19, 10, 0, 0), T(2023, 3, 20)},  // Sunday trades nowhere
      {1, T(2023, 3, 17, 16, 0, 0), T(2023, 3, 17)},   // Friday itself: no new bar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.market);
    source = SampleSource();
    source.Record({S(133, "21", c.sample)});
    CPriceSeries& series = Use(kPeriodDaily, {{T(2023, 3, 16), 20, 20, 20, 20}, {T(2023, 3, 17), 20, 20, 20, 20}});
    // The market decides whether a Saturday is a trading day, so it has to be set before the
    // samples are applied. Each pass builds a new series and needs it again.
    series.SetMarketId(c.market);
    EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
    EXPECT_EQ(series.PeekBar(series.GetBarCount() - 1)->GetTime(), c.key);
    EXPECT_DOUBLE_EQ(series.PeekBar(series.GetBarCount() - 1)->GetClose(), 21);
    // Friday's key is already in the series, so that trade updates the newest bar. The other three
    // cases append one bar.
    EXPECT_EQ(count, c.key == T(2023, 3, 17) ? 0 : 1);
  }
}

TEST_F(RecordedBarsTest, WeeklyBarsTakePricesAndInterestOnly) {
  CPriceSeries& series =
      Use(kPeriodWeekly, {{T(2023, 3, 6), 9, 10, 10, 9, 500, 500}, {T(2023, 3, 13), 10, 10, 11, 9, 700, 700}});
  // The samples are dated a week after the newest bar's key, yet neither the marker nor the price
  // opens a bar. The price lifts the high from 11 to 12 and becomes the close, while the running
  // volume of 99999 is ignored because a day's total says nothing about a week's.
  source.Record({Marker(T(2023, 3, 20, 10, 0, 0)), S(133, "12", T(2023, 3, 20, 10, 0, 0)),
                 S(147, "99999", T(2023, 3, 20, 10, 0, 0)), S(155, "40", T(2023, 3, 20, 10, 0, 0))});
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(series.GetBarCount(), 2);
  ExpectPrices(Bar(1), 10, 12, 9, 12);
  EXPECT_DOUBLE_EQ(Bar(1).GetVolume(), 700);
  EXPECT_DOUBLE_EQ(Bar(1).GetInterest(), 40);
}

// ---- intraday ----

TEST_F(RecordedBarsTest, AMarkerPastTheNewestBarOpensTheNextBar) {
  // Intraday bars carry the time at which they end: a trade at 10:14:50 belongs to the 10:15 bar
  // and one at 10:16 to the 10:30 bar. The volume and turnover columns hold the running total
  // first and the bar's own share second.
  CPriceSeries& series =
      Use(kPeriod15Minutes, {{T(2023, 3, 14, 10, 0, 0), 100, 100, 100, 100, 1000, 0, 10000, 0},
                             {T(2023, 3, 14, 10, 15, 0), 100, 101, 101, 99, 1500, 500, 15000, 5000}});
  const CTimeKey at = T(2023, 3, 14, 10, 16, 0);
  source.Record({
      S(133, "101.2", T(2023, 3, 14, 10, 14, 50)),          // still the 10:15 bar
      S(147, "1560", T(2023, 3, 14, 10, 14, 50)),           // what it grew since 10:00
      Marker(at), S(133, "101.5", at), S(147, "1560", at),  // no growth since the bar began: a volume of 1
      S(133, "102", at), S(133, "101", at), S(147, "1620", at), S(148, "16300", at),
      Marker(T(2023, 3, 14, 10, 20, 0)),  // inside the 10:30 bar
  });
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(series.GetBarCount(), 3);
  ExpectPrices(Bar(1), 100, 101.2, 99, 101.2);
  // The running total of 1560 minus the 1000 reached by the 10:00 bar. Measuring from the bar's
  // own earlier total of 1500 would give 60 and lose the 500 it already had.
  EXPECT_DOUBLE_EQ(Bar(1).GetVolume(), 560);
  const CPriceBar& next = Bar(2);
  EXPECT_EQ(next.GetTime(), T(2023, 3, 14, 10, 30, 0));
  // The open is the first price after the marker, 101.5, not the previous close of 101.2.
  ExpectPrices(next, 101.5, 102, 101, 101);
  EXPECT_DOUBLE_EQ(next.GetCumVolume(), 1620);
  // The new bar is measured from the updated totals of the bar before: 1620 - 1560 = 60 in volume.
  // That bar got no turnover sample, so its total is still 15000 and 16300 - 15000 = 1300.
  EXPECT_DOUBLE_EQ(next.GetVolume(), 60);
  EXPECT_DOUBLE_EQ(next.GetTurnover(), 1300);
}

TEST_F(RecordedBarsTest, OneMinuteBarsFollowEveryBoundaryAndAGapLandsOnTheMarkersBar) {
  CPriceSeries& series = Use(kPeriod1Minute, {{T(2023, 3, 14, 11, 58, 0), 50, 50, 50, 50, 100, 0, 0, 0},
                                              {T(2023, 3, 14, 11, 59, 0), 50, 50, 50, 50, 200, 0, 0, 0}});
  source.Record({
      Marker(T(2023, 3, 14, 11, 59, 10)),
      S(133, "51", T(2023, 3, 14, 11, 59, 10)),
      S(147, "260", T(2023, 3, 14, 11, 59, 10)),
      Marker(T(2023, 3, 14, 12, 0, 5)),
      S(133, "52", T(2023, 3, 14, 12, 0, 5)),
      S(147, "300", T(2023, 3, 14, 12, 0, 5)),
      // After the lunch break: the bar of 13:01, not the one after 12:01.
      Marker(T(2023, 3, 14, 13, 0, 30)),
      S(133, "53", T(2023, 3, 14, 13, 0, 30)),
      S(147, "310", T(2023, 3, 14, 13, 0, 30)),
  });
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Keys(series),
            (std::vector<CTimeKey>{T(2023, 3, 14, 11, 58, 0), T(2023, 3, 14, 11, 59, 0), T(2023, 3, 14, 12, 0, 0),
                                   T(2023, 3, 14, 12, 1, 0), T(2023, 3, 14, 13, 1, 0)}));
  const double closes[] = {50, 50, 51, 52, 53};
  // The first two bars were loaded with no volume of their own. The rest are steps of the running
  // total: 260 - 200, 300 - 260 and 310 - 300, so the lunch gap does not break the chain.
  const double volumes[] = {0, 0, 60, 40, 10};
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(Bar(i).GetClose(), closes[i]) << i;
    EXPECT_DOUBLE_EQ(Bar(i).GetVolume(), volumes[i]) << i;
  }
}

TEST_F(RecordedBarsTest, SampleTimesMeetBarKeysOnTheUsersClock) {
  // The user's clock runs one hour behind the exchange's.
  ClockConfig().SetExchangeTimeZoneMinutes(-420);
  CPriceSeries& series =
      Use(kPeriod15Minutes, {{T(2023, 3, 14, 9, 15, 0), 10, 10, 10, 10}, {T(2023, 3, 14, 9, 30, 0), 10, 10, 10, 10}});
  source.Record({
      // 10:20 on the exchange is 09:20 here: the 09:30 bar is still open.
      Marker(T(2023, 3, 14, 10, 20, 0)),
      S(133, "11", T(2023, 3, 14, 10, 20, 0)),
      // 10:31 is 09:31: past the 09:30 bar.
      Marker(T(2023, 3, 14, 10, 31, 0)),
      S(133, "12", T(2023, 3, 14, 10, 31, 0)),
  });
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Keys(series),
            (std::vector<CTimeKey>{T(2023, 3, 14, 9, 15, 0), T(2023, 3, 14, 9, 30, 0), T(2023, 3, 14, 9, 45, 0)}));
  // Compared without conversion, the marker at 10:20 would lie past the 09:30 bar and open a new
  // one, and this price would land there instead.
  EXPECT_DOUBLE_EQ(Bar(1).GetClose(), 11);
  ExpectPrices(Bar(2), 12, 12, 12, 12);
}

TEST_F(RecordedBarsTest, DamagedSamplesChangeNothingAndDoNotStopTheRest) {
  CPriceSeries& series = Use(kPeriod5Minutes, {{T(2023, 3, 14, 10, 0, 0), 10, 10, 10, 10, 100, 0, 0, 0},
                                               {T(2023, 3, 14, 10, 5, 0), 10, 10, 10, 10, 200, 0, 0, 0}});
  // The time is spoiled after the sample is built from a proper key. Both damaged markers read
  // 10:06, past the 10:05 bar, so accepting either as it stands would open a bar and the count
  // would no longer be 0.
  CItemSample badTime = Marker(T(2023, 3, 14, 10, 6, 0));
  badTime.time.month = 13;
  CItemSample negative = Marker(T(2023, 3, 14, 10, 6, 0));
  negative.time.year = -5;
  source.Record({badTime, negative, S(147, "", T(2023, 3, 14, 10, 4, 0)), S(147, "-40", T(2023, 3, 14, 10, 4, 0)),
                 S(148, "x", T(2023, 3, 14, 10, 4, 0)), S(999, "7", T(2023, 3, 14, 10, 4, 0)),
                 S(133, "10.5", T(2023, 3, 14, 10, 4, 0))});
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(series.GetBarCount(), 2);
  // Neither the empty text nor "-40" may replace the running volume. The good price at the end of
  // the list still counts, which shows that the loop carries on past bad samples.
  EXPECT_DOUBLE_EQ(Bar(1).GetCumVolume(), 200);
  ExpectPrices(Bar(1), 10, 10.5, 10, 10.5);
}

TEST_F(RecordedBarsTest, ATradeWithoutARealTimeGoesAfterTheNewestBar) {
  CPriceSeries& series = Use(kPeriodPerTick, {{T(2023, 3, 14, 9, 59, 0), 0, 9.9, 0, 0}});
  CItemSample price = S(133, "10", T(2023, 3, 14, 10, 0, 0));
  price.time.month = 13;
  source.Record({price});
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  ASSERT_EQ(count, 1);
  // With month 13 the trade has no usable time, so it takes the newest bar's key. The price is
  // kept and the keys still do not run backwards.
  EXPECT_EQ(Bar(1).GetTime(), T(2023, 3, 14, 9, 59, 0));
  EXPECT_DOUBLE_EQ(Bar(1).GetClose(), 10);
}

// ---- through the period build: the axis follows series 0 ----

TEST_F(RecordedBarsTest, BuildingThePeriodBarsAddsTheRecordedBarsToTheAxis) {
  Use(kPeriod15Minutes, {{T(2023, 3, 14, 10, 0, 0), 10, 10, 10, 10}, {T(2023, 3, 14, 10, 15, 0), 10, 10, 10, 10}});
  // Puts the two loaded keys on the axis first, so the build below has to extend an existing axis
  // with the bars it appends.
  view.AddSeriesToTimeAxis(0);
  // The second marker, at 10:31, opens the 10:45 bar although no price follows it, which is why
  // the axis ends with four keys and not three.
  source.Record(
      {Marker(T(2023, 3, 14, 10, 16, 0)), S(133, "11", T(2023, 3, 14, 10, 16, 0)), Marker(T(2023, 3, 14, 10, 31, 0))});
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(view.GetTimeAxis(), (std::vector<CTimeKey>{T(2023, 3, 14, 10, 0, 0), T(2023, 3, 14, 10, 15, 0),
                                                       T(2023, 3, 14, 10, 30, 0), T(2023, 3, 14, 10, 45, 0)}));
  // The visible range follows the appended bars: index 3 is the last of the four.
  EXPECT_EQ(view.GetLastVisibleBar(), 3);
  EXPECT_EQ(source.stopped.size(), 1u);
  EXPECT_FALSE(source.recorded);

  // A slot without a series still loses its recorder.
  source.slot = 2;
  source.Record({S(133, "11", T(2023, 3, 14, 10, 16, 0))});
  view.BuildPeriodBars(2, 0);
  EXPECT_FALSE(source.recorded);
}

// ---- per tick ----

TEST_F(RecordedBarsTest, TickSamplesArrivingTogetherMakeOneTrade) {
  CPriceSeries& series = Use(kPeriodPerTick, {{T(2023, 3, 14, 9, 59, 0), 0, 9.9, 0, 0, 400, 0, 4000, 0}});
  const CTimeKey t = T(2023, 3, 14, 10, 0, 0);
  // Samples of different kinds that arrive within about a tenth of a second belong to one trade,
  // compared in milliseconds across the second boundary: 950, 999 and 1050 here. The volume 500 -
  // 400 and the turnover 5000 - 4000 are taken against the bar already in the series.
  source.Record({
      Marker(t), S(133, "10.0", t, 950), S(147, "500", t, 999),  // + 0.05 s
      S(0, "", t, 999),                                          // a marker between them changes nothing
      S(148, "5000", T(2023, 3, 14, 10, 0, 1), 50),              // + 0.1 s
      S(133, "10.1B", T(2023, 3, 14, 10, 0, 1), 950),            // a price is already pending
  });
  EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(series.GetBarCount(), 3);
  const CPriceBar& first = Bar(1);
  EXPECT_EQ(first.GetTime(), T(2023, 3, 14, 10, 0, 1));  // the last sample of the trade
  EXPECT_DOUBLE_EQ(first.GetClose(), 10.0);
  // A tick bar holds its price in the close alone; the open stays 0, as in the bar the test starts
  // from.
  EXPECT_DOUBLE_EQ(first.GetOpen(), 0);
  EXPECT_DOUBLE_EQ(first.GetCumVolume(), 500);
  EXPECT_DOUBLE_EQ(first.GetVolume(), 100);
  EXPECT_DOUBLE_EQ(first.GetCumTurnover(), 5000);
  EXPECT_DOUBLE_EQ(first.GetTurnover(), 1000);
  EXPECT_EQ(first.GetFlag(), ' ');
  const CPriceBar& second = Bar(2);
  EXPECT_EQ(second.GetTime(), T(2023, 3, 14, 10, 0, 1));
  EXPECT_DOUBLE_EQ(second.GetClose(), 10.1);
  // A letter after the number is split off as the trade's flag and the rest is read as the price.
  // Without a letter the flag is a blank, as on the first trade.
  EXPECT_EQ(second.GetFlag(), 'B');
  EXPECT_DOUBLE_EQ(second.GetVolume(), 1.0);  // no volume of its own yet
  // The last known running volume is kept in the view even though the newest trade brought none;
  // it is the 500 of the trade before.
  EXPECT_DOUBLE_EQ(view.m_lastTransactionVolume, 500);
  EXPECT_FALSE(source.recorded);
}

TEST_F(RecordedBarsTest, TickTradesSplitOnARepeatedKindOrAPause) {
  struct Case {
    const char* name;
    std::vector<CItemSample> samples;
    std::vector<CTimeKey> keys;  // of the bars appended
    std::vector<double> closes;
    // The running volume the view should remember at the end: 400 from the loaded bar unless a
    // volume sample replaced it with 450.
    double lastVolume;
  };
  const CTimeKey t = T(2023, 3, 14, 10, 0, 0);
  const CTimeKey later = T(2023, 3, 14, 10, 5, 0);
  // A trade is closed when a kind repeats or a pause follows. Field 129 counts as a price like
  // 133, so the two make two trades even at the same instant. Half a second splits price and
  // volume, while the 0.1 s between that volume and the next price joins them. Bar keys hold whole
  // seconds, so two trades may share one key.
  const Case cases[] = {
      {"two prices far apart", {S(133, "10", t), S(133, "11", later)}, {t, later}, {10, 11}, 400},
      {"two prices at once", {S(133, "10", t), S(129, "11", t)}, {t, t}, {10, 11}, 400},
      // The price goes alone when the volume comes half a second later.
      {"volume after a pause",
       {S(133, "10", t), S(147, "450", t, 500), S(133, "10.5", t, 600)},
       {t, t},
       {10, 10.5},
       450},
      // A volume without a price is a trade at the last price.
      {"volume alone after a pause", {S(133, "10", t), S(147, "450", later)}, {t, later}, {10, 10}, 450},
      {"open interest only sets the time", {S(155, "70", t), S(133, "10", later)}, {later}, {10}, 400},
      // Texts without a number are no price or total of 0.
      {"unreadable values", {S(133, "x", t), S(147, "", t), S(133, "10", later)}, {later}, {10}, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    source = SampleSource();
    source.Record(c.samples);
    CPriceSeries& series = Use(kPeriodPerChange, {{T(2023, 3, 14, 9, 59, 0), 0, 9.9, 0, 0, 400, 0, 0, 0}});
    EXPECT_EQ(view.AddRecordedBars(series, &count, 0), 1);
    ASSERT_EQ(count, static_cast<int>(c.keys.size()));
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(Bar(i + 1).GetTime(), c.keys[i]) << i;
      EXPECT_DOUBLE_EQ(Bar(i + 1).GetClose(), c.closes[i]) << i;
    }
    EXPECT_DOUBLE_EQ(view.m_lastTransactionVolume, c.lastVolume);
  }
}

TEST_F(RecordedBarsTest, TickBarsAreKeyedOnTheUsersClock) {
  ClockConfig().SetExchangeTimeZoneMinutes(-420);
  CPriceSeries& series = Use(kPeriodPerTick, {{T(2023, 3, 14, 8, 59, 0), 0, 9.9, 0, 0}});
  source.Record({S(133, "10", T(2023, 3, 14, 10, 0, 5))});
  // Calls the tick path directly, without going through AddRecordedBars. The key keeps its seconds
  // while the hour moves: 10:00:05 on the exchange becomes 09:00:05.
  EXPECT_EQ(view.AddRecordedTickBars(series, &count, 0), 1);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(Bar(1).GetTime(), T(2023, 3, 14, 9, 0, 5));
}

// ---- the real recorder of a load against the loopback quote server ----

class RecordedLoopbackTest : public loadtest::LoopbackChartTest {
 protected:
  // The client is closed before the base fixture is taken down. It is null if the test stopped
  // before creating it.
  void TearDown() override {
    if (client) client->Close();
    LoopbackChartTest::TearDown();
  }
  // Finds the recorder by the client's id and the slot number. Null covers both a list that does
  // not exist yet and a recorder that is gone, so the test uses it to wait for the recorder and
  // later to prove its removal.
  CItemSampleArray* Recorded(int n) {
    CItemRecorderList* list = GetItemRecorderList();
    return list && client
               ? list->FindSamples(CItemRecorder(client->GetDataClientId(), static_cast<uint16_t>(n), 0, "", 0))
               : nullptr;
  }

  CCorvantiViewChart chart;
  std::unique_ptr<loadtest::ChartClient> client;
};

TEST_F(RecordedLoopbackTest, QuotesCaughtDuringTheLoadReachTheSeries) {
  using namespace std::chrono_literals;
  // Friday 14 March 2025 after the close, on the exchange's clock.
  ASSERT_NO_FATAL_FAILURE(StartAndLogin({"--tick-ms", "0", "--clock", "2025-03-14T16:30:00"}));
  // The recorder list may not exist right after login, and without it the load would have no
  // recorder to put the samples in.
  ASSERT_TRUE(PumpUntil([&] { return GetItemRecorderList() != nullptr; }));
  client = std::make_unique<loadtest::ChartClient>(&chart);
  chart.SetDataClient(client.get());
  chart.SetBarPeriod(CBarPeriod(kPeriodDaily));
  chart.SetSeriesSymbol(0, "00005");
  chart.Settings().itemCount = 300;
  chart.Settings().autoUpdate = 1;
  chart.Settings().rangeStart = T(2000, 1, 1);
  chart.Settings().rangeEnd = T(2025, 3, 14, 16, 30, 0);
  // The first request made the slot's recorder (the chart asks by the
  // record's code); the quotes of the load are put in it with the first
  // reply.
  bool injected = false;
  // Runs on every history reply. The flag keeps the samples from being added twice, and it is set
  // only after they went in, so a reply that finds no recorder leaves the next one to try again.
  client->onHistory = [&](CPriceSeries*) {
    if (injected) return;
    CItemSampleArray* samples = Recorded(0);
    if (!samples) return;
    // Far from the other prices in the test, so 999 as Friday's high and close can only have come
    // through the recorder.
    samples->Add(S(133, "999", T(2025, 3, 14, 16, 10, 0)));
    samples->Add(S(133, "998", T(2025, 3, 17, 9, 30, 0)));  // Monday's first trade
    injected = true;
  };
  chart.RequestSeriesData(0);
  ASSERT_TRUE(PumpUntil([&] { return chart.GetLoadQueue().empty(); }, 10000ms));
  // Without this check, a load that never offered a recorder would fail further down on prices,
  // hiding the real cause.
  ASSERT_TRUE(injected);
  const CPriceSeries* series = chart.GetSeries(0);
  ASSERT_NE(series, nullptr);
  ASSERT_GE(series->GetBarCount(), 3);
  // Monday's trade appended a bar, so Friday, the last day of the loaded history, is now second
  // from the end.
  const CPriceBar& friday = *series->PeekBar(series->GetBarCount() - 2);
  EXPECT_EQ(friday.GetTime().GetDay(), 14);
  EXPECT_DOUBLE_EQ(friday.GetHigh(), 999);
  EXPECT_DOUBLE_EQ(friday.GetClose(), 999);
  const CPriceBar& monday = *series->PeekBar(series->GetBarCount() - 1);
  EXPECT_EQ(monday.GetTime(), T(2025, 3, 17, 0, 0, 0));
  EXPECT_DOUBLE_EQ(monday.GetClose(), 998);
  EXPECT_EQ(chart.GetTimeAxis().back(), monday.GetTime());
  // Slot 0 defines the time axis, so the appended bar must add exactly one key; a missing or
  // doubled key would put bars at the wrong positions.
  EXPECT_EQ(chart.GetTimeAxis().size(), static_cast<size_t>(series->GetBarCount()));
  EXPECT_EQ(Recorded(0), nullptr);
}

}  // namespace CV_TEST_NS
