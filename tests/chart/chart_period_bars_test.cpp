#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::FixedCalendar;
using charttest::Keys;
using charttest::MakeSeries;

CTimeKey T(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

struct PeriodBarsTest : ::testing::Test {
  CCorvantiViewChart view;
  FixedCalendar calendar;
  void SetUp() override { view.SetCalendar(&calendar); }
  void Use(int32_t type, int32_t count = 0) { view.SetBarPeriod(CBarPeriod(type, count)); }
  CPriceSeries& Series(int n = 0) { return *view.GetSeries(n); }
};

TEST_F(PeriodBarsTest, EmptySeriesGivesEmptyAxisAndMap) {
  for (int32_t type : {kPeriodYearly, kPeriod2Hours, kPeriodFully60Minutes, kPeriodXMinutes, kPeriodTickPeriod}) {
    Use(type, 3);
    view.SetSeries(0, MakeSeries(kPeriodMonthly, {}));
    view.BuildPeriodBars(0, 1);
    EXPECT_EQ(Series().GetBarCount(), 0) << type;
    EXPECT_TRUE(view.GetTimeAxis().empty()) << type;
    EXPECT_TRUE(view.GetPositionMap().empty()) << type;
  }
  view.SetSeries(1, nullptr);
  view.BuildPeriodBars(1, 0);  // an empty slot is left alone
}

TEST_F(PeriodBarsTest, TwelveMonthsMakeOneYearAndTheNextYearStartsAnother) {
  std::vector<BarSpec> months;
  for (int m = 1; m <= 13; ++m) {
    const int year = m <= 12 ? 2022 : 2023;
    const int month = m <= 12 ? m : 1;
    months.push_back({T(year, month, 28), 10.0 + m, 11.0 + m, 20.0 + m, 5.0 + m, 100.0 * m, 0, 1000.0 * m, 0});
  }
  Use(kPeriodYearly);
  view.SetSeries(0, MakeSeries(kPeriodMonthly, months));
  view.m_reloadInProgress = 1;
  view.BuildPeriodBars(0, 0);
  ASSERT_EQ(Series().GetBarCount(), 2);
  const CPriceBar& year = *Series().PeekBar(0);
  EXPECT_EQ(year.GetTime(), T(2022, 1, 1, 0, 0, 0));
  EXPECT_DOUBLE_EQ(year.GetOpen(), 11.0);
  EXPECT_DOUBLE_EQ(year.GetClose(), 23.0);
  EXPECT_DOUBLE_EQ(year.GetHigh(), 32.0);
  EXPECT_DOUBLE_EQ(year.GetLow(), 6.0);
  EXPECT_DOUBLE_EQ(year.GetVolume(), 100.0 * 78);  // 1 + ... + 12
  EXPECT_DOUBLE_EQ(year.GetCumVolume(), 100.0 * 78);
  EXPECT_DOUBLE_EQ(year.GetTurnover(), 1000.0 * 78);
  EXPECT_EQ(Series().PeekBar(1)->GetTime(), T(2023, 1, 1, 0, 0, 0));
  ASSERT_EQ(view.GetTimeAxis().size(), 2u);
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
  EXPECT_EQ(view.GetLastVisibleBar(), 1);
  EXPECT_EQ(view.GetLastVisibleKey(), T(2023, 1, 1, 0, 0, 0));
  EXPECT_EQ(view.m_reloadInProgress, 0);
}

TEST_F(PeriodBarsTest, QuarterFromMonthsWithOpenDaysIsKeyedByItsLastMonth) {
  std::vector<BarSpec> months = {
      {CTimeKey(2023, 1, -1, -1, -1, -1), 1, 2, 3, 0.5, 10},
      {CTimeKey(2023, 2, -1, -1, -1, -1), 2, 3, 4, 1.5, 20},
      {CTimeKey(2023, 3, -1, -1, -1, -1), 3, 4, 5, 2.5, 30},
      {CTimeKey(2023, 4, -1, -1, -1, -1), 4, 5, 6, 3.5, 40},
  };
  Use(kPeriodQuarterly);
  view.SetSeries(1, MakeSeries(kPeriodMonthly, months));
  view.BuildPeriodBars(1, 0);
  ASSERT_EQ(Series(1).GetBarCount(), 2);
  EXPECT_EQ(Series(1).PeekBar(0)->GetTime(), T(2023, 3, 1, 0, 0, 0));
  EXPECT_DOUBLE_EQ(Series(1).PeekBar(0)->GetVolume(), 60);
  EXPECT_DOUBLE_EQ(Series(1).PeekBar(0)->GetClose(), 4);
  EXPECT_EQ(Series(1).PeekBar(1)->GetTime(), T(2023, 6, 1, 0, 0, 0));
  EXPECT_TRUE(view.GetTimeAxis().empty());  // compare series never touch the axis
}

TEST_F(PeriodBarsTest, TwoHourGridFromMidnightSplitsTenAndEleven) {
  std::vector<BarSpec> hours = {
      {T(2023, 3, 14, 10, 0, 0), 1, 2, 3, 1, 0, 5, 0, 50},
      {T(2023, 3, 14, 11, 0, 0), 2, 3, 4, 2, 0, 6, 0, 60},
      {T(2023, 3, 14, 12, 0, 0), 3, 4, 5, 3, 0, 7, 0, 70},
  };
  Use(kPeriod2Hours);
  view.SetSeries(0, MakeSeries(kPeriodHourly, hours));
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(Keys(Series()), (std::vector<CTimeKey>{T(2023, 3, 14, 10, 0, 0), T(2023, 3, 14, 12, 0, 0)}));
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetVolume(), 13);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetTurnover(), 130);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetOpen(), 2);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetHigh(), 5);
  EXPECT_EQ(view.GetTimeAxis(), Keys(Series()));
}

// 15-minute bars of a morning (09:30-12:00) and an afternoon (13:00-16:00)
// session; the afternoon starts at 13:15.
std::vector<BarSpec> TwoSessionDay() {
  std::vector<BarSpec> bars;
  auto add = [&](int h, int m) { bars.push_back({T(2023, 3, 14, h, m, 0), 1, 1, 1, 1, 0, 1, 0, 0}); };
  for (int m = 45; m < 60; m += 15) add(9, m);
  for (int h = 10; h < 12; ++h)
    for (int m = 0; m < 60; m += 15) add(h, m);
  add(12, 0);
  for (int m = 15; m < 60; m += 15) add(13, m);
  add(14, 0);
  return bars;
}

TEST_F(PeriodBarsTest, FullyHourRestartsAtEverySessionOnlyWhenAsked) {
  view.SetSessions({{T(0, 0, 0, 9, 30, 0), T(0, 0, 0, 12, 0, 0)}, {T(0, 0, 0, 13, 0, 0), T(0, 0, 0, 16, 0, 0)}});
  Use(kPeriodFully60Minutes);
  view.Settings().fullyBySession = 1;
  view.SetSeries(0, MakeSeries(kPeriod15Minutes, TwoSessionDay()));
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(Keys(Series()), (std::vector<CTimeKey>{T(2023, 3, 14, 10, 30, 0), T(2023, 3, 14, 11, 30, 0),
                                                   T(2023, 3, 14, 12, 30, 0), T(2023, 3, 14, 14, 0, 0)}));
  EXPECT_DOUBLE_EQ(Series().PeekBar(3)->GetVolume(), 4);  // 13:15 .. 14:00

  view.Settings().fullyBySession = 0;
  view.SetSeries(0, MakeSeries(kPeriod15Minutes, TwoSessionDay()));
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(Keys(Series()),
            (std::vector<CTimeKey>{T(2023, 3, 14, 10, 30, 0), T(2023, 3, 14, 11, 30, 0), T(2023, 3, 14, 12, 30, 0),
                                   T(2023, 3, 14, 13, 30, 0), T(2023, 3, 14, 14, 30, 0)}));
}

TEST_F(PeriodBarsTest, XMinuteBarsAddTheGrowthOfTheRunningVolume) {
  view.SetSessions({{T(0, 0, 0, 9, 30, 0), T(0, 0, 0, 16, 0, 0)}});
  std::vector<BarSpec> minutes = {
      {T(2023, 3, 14, 9, 31, 0), 10, 11, 12, 9, 100, 7},
      {T(2023, 3, 14, 9, 32, 0), 11, 12, 13, 10, 130, 30},
      {T(2023, 3, 14, 9, 33, 0), 12, 10, 12, 8, 150, 20},
      {T(2023, 3, 14, 9, 34, 0), 10, 10, 10, 10, 155, 5},
  };
  Use(kPeriodXMinutes, 3);
  view.SetSeries(0, MakeSeries(kPeriod1Minute, minutes));
  view.BuildPeriodBars(0, 0);
  ASSERT_EQ(Keys(Series()), (std::vector<CTimeKey>{T(2023, 3, 14, 9, 33, 0), T(2023, 3, 14, 9, 36, 0)}));
  const CPriceBar& first = *Series().PeekBar(0);
  EXPECT_DOUBLE_EQ(first.GetVolume(), 7 + 30 + 20);  // p's own, then growth of the totals
  EXPECT_DOUBLE_EQ(first.GetCumVolume(), 150);
  EXPECT_DOUBLE_EQ(first.GetOpen(), 10);
  EXPECT_DOUBLE_EQ(first.GetClose(), 10);
  EXPECT_DOUBLE_EQ(first.GetHigh(), 13);
  EXPECT_DOUBLE_EQ(first.GetLow(), 8);
}

TEST_F(PeriodBarsTest, MinuteBarsWithoutSessionsCountFromMidnight) {
  std::vector<BarSpec> minutes = {{T(2023, 3, 14, 9, 31, 0), 1, 1, 1, 1}, {T(2023, 3, 14, 9, 32, 0), 1, 1, 1, 1}};
  Use(kPeriodXMinutes, 4);
  view.SetSeries(0, MakeSeries(kPeriod1Minute, minutes));
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(Keys(Series()), (std::vector<CTimeKey>{T(2023, 3, 14, 9, 32, 0)}));
}

std::vector<BarSpec> SevenTicks() {
  std::vector<BarSpec> ticks;
  const double prices[] = {10, 11, 9, 12, 13, 8, 10};
  for (int i = 0; i < 7; ++i) {
    ticks.push_back({T(2023, 3, 14, 10, 0, i), 0, prices[i], 0, 0, 100.0 * (i + 1), 0, 1000.0 * (i + 1), 0});
  }
  return ticks;
}

TEST_F(PeriodBarsTest, TickPeriodLeavesTheLastBarOpenAndDropsTheOldest) {
  Use(kPeriodTickPeriod, 3);
  view.SetSeries(0, MakeSeries(kPeriodPerTick, SevenTicks()));
  view.BuildPeriodBars(0, 1);
  // Groups of 3, 3 and 1 ticks; the oldest is dropped outside intraday mode.
  ASSERT_EQ(Series().GetBarCount(), 2);
  EXPECT_EQ(Series().GetRemainingUnits(), 2);
  const CPriceBar& bar = *Series().PeekBar(0);
  EXPECT_EQ(bar.GetTime(), T(2023, 3, 14, 10, 0, 5));
  EXPECT_DOUBLE_EQ(bar.GetOpen(), 12);
  EXPECT_DOUBLE_EQ(bar.GetClose(), 8);
  EXPECT_DOUBLE_EQ(bar.GetHigh(), 13);
  EXPECT_DOUBLE_EQ(bar.GetLow(), 8);
  EXPECT_DOUBLE_EQ(bar.GetVolume(), 300);  // 600 - 300 of the ticks before
  EXPECT_DOUBLE_EQ(bar.GetTurnover(), 3000);
  EXPECT_EQ(view.GetTimeAxis(), Keys(Series()));

  view.Settings().intraday = 1;
  view.SetSeries(0, MakeSeries(kPeriodPerTick, SevenTicks()));
  view.BuildPeriodBars(0, 1);
  ASSERT_EQ(Series().GetBarCount(), 3);
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetVolume(), 300);  // from a zero baseline
}

TEST_F(PeriodBarsTest, TickPeriodStopsAtADateChangeAndRestartsTheBaseline) {
  std::vector<BarSpec> ticks = {
      {T(2023, 3, 14, 15, 59, 0), 0, 10, 0, 0, 900},
      {T(2023, 3, 15, 9, 30, 0), 0, 11, 0, 0, 50},
      {T(2023, 3, 15, 9, 31, 0), 0, 12, 0, 0, 80},
  };
  view.Settings().intraday = 1;
  Use(kPeriodTickPeriod, 5);
  view.SetSeries(0, MakeSeries(kPeriodPerTick, ticks));
  view.BuildPeriodBars(0, 0);
  ASSERT_EQ(Series().GetBarCount(), 2);
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetVolume(), 900);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetVolume(), 80);  // new day: not 50 - 900
  EXPECT_EQ(Series().GetRemainingUnits(), 3);
}

TEST_F(PeriodBarsTest, FallingRunningVolumeNeverGivesANegativeBar) {
  std::vector<BarSpec> bars = {
      {T(2023, 3, 14, 15, 0, 0), 1, 1, 1, 1, 500, 0, 5000, 0},
      {T(2023, 3, 14, 16, 0, 0), 1, 1, 1, 1, 700, 0, 7500, 0},
      {T(2023, 3, 15, 10, 0, 0), 1, 1, 1, 1, 100, 0, 1000, 0},
  };
  Use(kPeriodHourly);
  view.SetSeries(0, MakeSeries(kPeriodHourly, bars));
  Series().SetSymbolFlags(1, 1, 0);
  view.AddSeriesToTimeAxis(0);
  view.DeriveIntervalValues(0, 1);
  ASSERT_EQ(Series().GetBarCount(), 2);  // the first served as baseline only
  EXPECT_EQ(view.GetTimeAxis().front(), T(2023, 3, 14, 16, 0, 0));
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetVolume(), 200);
  EXPECT_DOUBLE_EQ(Series().PeekBar(0)->GetTurnover(), 2500);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetVolume(), 0);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetTurnover(), 0);
  EXPECT_EQ(view.GetLastVisibleBar(), 1);
}

TEST_F(PeriodBarsTest, KnownMarketKeepsTheAmountsOfANewTradingDay) {
  calendar.known = true;
  calendar.dayStart = 9 * 3600;
  std::vector<BarSpec> bars = {
      {T(2023, 3, 14, 15, 0, 0), 1, 1, 1, 1, 500, 500, 0, 0},
      {T(2023, 3, 14, 16, 0, 0), 1, 1, 1, 1, 700, 200, 0, 0},
      {T(2023, 3, 15, 10, 0, 0), 1, 1, 1, 1, 100, 100, 0, 0},
      {T(2023, 3, 15, 11, 0, 0), 1, 1, 1, 1, 160, 999, 0, 0},
  };
  Use(kPeriodHourly);
  view.SetSeries(0, MakeSeries(kPeriodHourly, bars));
  Series().SetSymbolFlags(1, 1, 0);
  view.DeriveIntervalValues(0, 0);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetVolume(), 200);
  EXPECT_DOUBLE_EQ(Series().PeekBar(2)->GetVolume(), 100);  // its own amount
  EXPECT_DOUBLE_EQ(Series().PeekBar(3)->GetVolume(), 60);
}

TEST_F(PeriodBarsTest, DailyAndLongerLeaveAmountsAlone) {
  std::vector<BarSpec> bars = {{T(2023, 3, 14), 1, 1, 1, 1, 500, 77}, {T(2023, 3, 15), 1, 1, 1, 1, 900, 88}};
  Use(kPeriodDaily);
  view.SetSeries(0, MakeSeries(kPeriodDaily, bars));
  Series().SetSymbolFlags(1, 1, 0);
  view.BuildPeriodBars(0, 0);
  EXPECT_DOUBLE_EQ(Series().PeekBar(1)->GetVolume(), 88);
}

TEST_F(PeriodBarsTest, AxisSkipsOutOfOrderKeysButKeepsEqualOnes) {
  std::vector<BarSpec> bars = {{T(2023, 3, 14, 10, 0, 0), 1, 1, 1, 1},
                               {T(2023, 3, 14, 10, 0, 0), 1, 1, 1, 1},
                               {T(2023, 3, 14, 12, 0, 0), 1, 1, 1, 1},
                               {T(2023, 3, 14, 11, 0, 0), 1, 1, 1, 1}};
  Use(kPeriodPerTick);
  view.SetSeries(0, MakeSeries(kPeriodPerTick, bars));
  view.AddSeriesToTimeAxis(0);
  EXPECT_EQ(view.GetTimeAxis(),
            (std::vector<CTimeKey>{T(2023, 3, 14, 10, 0, 0), T(2023, 3, 14, 10, 0, 0), T(2023, 3, 14, 11, 0, 0)}));
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{0, 1, 2}));
  view.SetSeries(1, MakeSeries(kPeriodPerTick, bars));
  view.AddSeriesToTimeAxis(1);
  EXPECT_TRUE(view.GetTimeAxis().empty());
}

TEST_F(PeriodBarsTest, LiveBarsJoinTheAxisAndMoveTheVisibleEnd) {
  Use(kPeriodHourly);
  view.SetSeries(0, MakeSeries(kPeriodHourly, {{T(2023, 3, 14, 10, 0, 0), 1, 1, 1, 1}}));
  view.AddSeriesToTimeAxis(0);
  testsupport::ChartHostFake hosts(view);
  hosts.appendTodayBar = [](CPriceSeries& series, int) {
    series.AddBar(std::make_unique<CPriceBar>(CTimeKey(2023, 3, 14, 11, 0, 0), 1, 1, 1, 1, 0, 0, 0));
    series.AddBar(std::make_unique<CPriceBar>(CTimeKey(2023, 3, 14, 12, 0, 0), 1, 1, 1, 1, 0, 0, 0));
    return 2;
  };
  view.BuildPeriodBars(0, 0);
  EXPECT_EQ(view.GetTimeAxis().size(), 3u);
  EXPECT_EQ(view.GetTimeAxis().back(), T(2023, 3, 14, 12, 0, 0));
  EXPECT_EQ(view.GetLastVisibleBar(), 2);
  EXPECT_EQ(view.GetLastVisibleKey(), T(2023, 3, 14, 12, 0, 0));
}

TEST(BarEndTime, MomentBelongsToTheBarThatEndsAfterIt) {
  struct Case {
    int32_t type;
    CTimeKey in, out;
  } cases[] = {
      {kPeriodHalfHourly, T(2023, 3, 14, 10, 30, 0), T(2023, 3, 14, 11, 0, 0)},
      {kPeriodHalfHourly, T(2023, 3, 14, 10, 29, 0), T(2023, 3, 14, 10, 30, 0)},
      {kPeriod15Minutes, T(2023, 3, 14, 23, 50, 0), T(2023, 3, 15, 0, 0, 0)},
      {kPeriod5Minutes, T(2023, 3, 14, 10, 3, 20), T(2023, 3, 14, 10, 5, 20)},
      {kPeriod1Minute, T(2023, 3, 14, 10, 3, 0), T(2023, 3, 14, 10, 4, 0)},
      {kPeriodHourly, T(2023, 3, 14, 10, 45, 9), T(2023, 3, 14, 11, 0, 0)},
      {kPeriodDaily, T(2023, 3, 14, 10, 45, 9), T(2023, 3, 14, 0, 0, 0)},
      {kPeriodYearly, T(2023, 3, 14, 10, 45, 9), T(2023, 1, 1, 1, 1, 1)},
      {kPeriodMonthly, T(2023, 3, 14, 10, 45, 9), T(2023, 3, 1, 1, 1, 1)},
      {kPeriodPerTick, T(2023, 3, 14, 10, 45, 9), T(2023, 3, 14, 10, 45, 9)},
  };
  CCorvantiViewChart view;
  for (const Case& c : cases) {
    view.SetBarPeriod(CBarPeriod(c.type));
    CTimeKey key = c.in;
    view.GetBarEndTime(key);
    EXPECT_EQ(key, c.out) << "type " << c.type;
  }
}

}  // namespace CV_TEST_NS
