// Bar times beyond the last bar of a series, counted against the sessions of
// the hand-written timetable of the reference-table tests.
#include <gtest/gtest.h>

#include <vector>

#include "history/series/bar_extrapolation.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "store/reference_timetable_fixture.h"

namespace CV_TEST_NS {

using reftest::TimetableFixture;

class ExtrapolateTest : public TimetableFixture {
 protected:
  void SetUp() override {
    TimetableFixture::SetUp();
    series.SetPeriod(CBarPeriod(kPeriod5Minutes));
    series.SetMarketId(3);
    series.SetCodeText("0005");
  }
  CPriceSeries series;
};

TEST_F(ExtrapolateTest, StepsOverTimesOutsideTheSessions) {
  std::vector<CTimeKey> keys = {K(2025, 1, 15, 15, 55), K(2025, 1, 15, 16, 0)};  // Wednesday close
  EXPECT_EQ(ExtrapolateBarTime(timetable, 1, series, keys), keys[1]);
  EXPECT_EQ(ExtrapolateBarTime(timetable, 2, series, keys), K(2025, 1, 16, 9, 35));
  EXPECT_EQ(ExtrapolateBarTime(timetable, 3, series, keys), K(2025, 1, 16, 9, 40));
  // After Friday's close a closed day does not stop the count: Saturday
  // positions follow from 00:00.
  keys = {K(2025, 1, 10, 16, 0)};
  EXPECT_EQ(ExtrapolateBarTime(timetable, 1, series, keys), K(2025, 1, 11, 0, 5));
  EXPECT_EQ(ExtrapolateBarTime(timetable, 2, series, keys), K(2025, 1, 11, 0, 10));
  // Daily bars and tick periods count every step.
  series.SetPeriod(CBarPeriod(kPeriodPerTick));
  EXPECT_EQ(ExtrapolateBarTime(timetable, 5, series, keys), keys[0]);  // no progress: stops
  EXPECT_EQ(ExtrapolateBarTime(timetable, -1, series, keys), CTimeKey());
  EXPECT_EQ(ExtrapolateBarTime(timetable, 0, series, {}), CTimeKey());
}

TEST_F(ExtrapolateTest, AFarPositionEndsWithinBoundedSteps) {
  // An absurd position must come back after a bounded walk instead of
  // stepping minute by minute for ever.
  series.SetPeriod(CBarPeriod(kPeriod1Minute));
  const std::vector<CTimeKey> keys = {K(2025, 1, 15, 16, 0)};
  const CTimeKey far = ExtrapolateBarTime(timetable, 2000000000, series, keys);
  EXPECT_GT(far, keys[0]);
  // The walk stops after at most three million one-minute steps (under six
  // years), not two thousand million sessions' worth of them.
  EXPECT_LT(far, K(2031, 1, 1, 0, 0));
}

}  // namespace CV_TEST_NS
