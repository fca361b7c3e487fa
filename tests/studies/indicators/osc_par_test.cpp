// The Parabolic SAR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_par.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Checks the single line of CStudyPAR, its trend state and its settings. Hand-worked bars fix the
// reversal rule and the growth of the factor, and ReferenceSar repeats the recursion over seeded
// pseudo-random bars for comparison with SetStudyData. The window holds the state after the newest
// bar and the saved state the one before it. Further cases cover updating bar by bar, series that
// yield no points, and the step and maximum as they pass through the settings page, the stored
// block and the factory.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  XorShift32 random(3141592653u);
  double close = 60.0;
  for (int i = 0; i < count; ++i) {
    const uint32_t state = random.Next();
    const double open = close;
    // Runs up and down long enough to raise the factor, with turns.
    const double drift = (i / 12) % 2 == 0 ? 0.75 : -0.75;
    // The random part lies between -1 and +1, so a bar moves by -0.25 to +1.75 in a rising run of
    // 12 and by -1.75 to +0.25 in a falling one.
    close = std::fmax(2.0, open + drift + static_cast<double>(state % 17) * 0.125 - 1.0);
    const double high = std::fmax(open, close) + static_cast<double>((state >> 8) % 4) * 0.25;
    const double low = std::fmin(open, close) - static_cast<double>((state >> 12) % 4) * 0.25;
    rows.push_back({open, high, low, close, 100.0, 0});
  }
  return rows;
}

// The SAR from its definition, one point per bar from bar max(1, period).
std::vector<CStudyValue> ReferenceSar(const std::vector<Row>& r, int period, double step, double maximum) {
  std::vector<CStudyValue> out;
  // A series shorter than the period gives nothing, even where the recursion itself could run.
  if (r.empty() || static_cast<int>(r.size()) < period) return out;
  bool rising = false;
  // Bar 0 is taken as a falling trend: the SAR starts at its high and the extreme point at its
  // low.
  double sar = r[0].high, ep = r[0].low, af = step;
  for (int i = 1; i < static_cast<int>(r.size()); ++i) {
    // Uses the extreme and factor left by the previous bar; this bar's own extreme takes effect on
    // the next one.
    sar = sar + af * (ep - sar);
    if (!rising) {
      // The extreme is updated before the crossing test, because a reversal sets the SAR to it and
      // must include this bar's low. An equal low neither moves it nor raises the factor.
      if (r[i].low < ep) {
        ep = r[i].low;
        if (af < maximum) af += step;
      }
      // Touching the high is not enough to reverse. On a crossing the new trend starts from this
      // bar's high with the factor back at one step.
      if (sar < r[i].high) {
        sar = ep;
        rising = true;
        ep = r[i].high;
        af = step;
      }
    } else {
      if (r[i].high > ep) {
        ep = r[i].high;
        if (af < maximum) af += step;
      }
      if (sar > r[i].low) {
        sar = ep;
        rising = false;
        ep = r[i].low;
        af = step;
      }
    }
    // The period delays the output and leaves the recursion alone: with period 5, bars 1 to 4 are
    // computed but give no point. Period 0 starts at bar 1 like period 1.
    if (i >= std::max(1, period)) out.push_back({i, sar});
  }
  return out;
}

TEST(StudyPAR, RisingFirstBarsReverseAtTheLowestLowThenTheSarFollows) {
  // Bar 0 starts a falling trend with the SAR at its high (10); bar 1's
  // high crosses it, so the SAR turns to the lowest low so far (9) and
  // the trend rises with EP 11.
  auto series = MakeSeries({{9.5, 10, 9, 9.5},
                            {9.5, 11, 9.5, 10.5},
                            {10.5, 12, 10.5, 11.5},
                            {11.5, 12.5, 11, 12},
                            {12, 11.5, 10.8, 11},
                            {11, 11, 9, 9.5}});
  // In numbers, s2 is 9.04, s3 is 9.1584 and s4 about 9.3589. Each uses the factor reached on the
  // bar before, so the 0.04 earned at bar 2 first acts at bar 3.
  const double s2 = 9 + 0.02 * (11 - 9);      // new high 12: AF 0.04
  const double s3 = s2 + 0.04 * (12 - s2);    // new high 12.5: AF 0.06
  const double s4 = s3 + 0.06 * (12.5 - s3);  // no new high
  // Bar 5: the SAR would be above its low 9: reversed to the EP 12.5.
  CStudyPAR par(nullptr, series.get(), 0, 1, 0.02, 0.2);
  par.SetStudyData();
  ExpectLineNear(par.GetValues(0), {{1, 9.0}, {2, s2}, {3, s3}, {4, s4}, {5, 12.5}}, 1e-12, "SAR");
  // The order is trend (1 rising, 0 falling), factor, extreme point, SAR. Bar 5 first moves the
  // SAR to about 9.547, above its low of 9, so the trend falls from 12.5 with extreme 9 and factor
  // 0.02.
  const std::vector<double> window = {0.0, 0.02, 9.0, 12.5};
  const std::vector<double> saved = {1.0, 0.06, 12.5, s4};
  ASSERT_EQ(par.GetWindow().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(par.GetWindow()[i], window[i], 1e-12) << i;
    EXPECT_NEAR(par.GetSavedState()[i], saved[i], 1e-12) << i;
  }
}

TEST(StudyPAR, TheFactorCanEndOneStepAboveTheMaximum) {
  // Every bar a new high: the factor is raised while below the maximum.
  std::vector<Row> rows;
  // Bar 1 reverses the initial falling trend, and each later bar exceeds the last high by 1, which
  // leaves far more raises than the maximum allows.
  for (int i = 0; i < 30; ++i) rows.push_back({10.0 + i, 10.0 + i, 9.5 + i, 10.0 + i});
  auto series = MakeSeries(rows);
  CStudyPAR par(nullptr, series.get(), 0, 1, 0.02, 0.2);
  par.SetStudyData();
  // The additions are repeated one by one because the result is compared exactly. Ten terms of
  // 0.02 sum to just under 0.2 in double arithmetic, so one more is added and the factor ends near
  // 0.22.
  double af = 0.02;
  for (int i = 0; i < 30; ++i)
    if (af < 0.2) af = af + 0.02;
  ASSERT_EQ(par.GetWindow().size(), 4u);
  EXPECT_EQ(par.GetWindow()[0], 1.0) << "rising";
  EXPECT_EQ(par.GetWindow()[1], af);
  EXPECT_GT(par.GetWindow()[1], 0.2);
}

TEST(StudyPAR, FollowsItsDefinitionFromTheFirstBarOfThePeriod) {
  const std::vector<Row> rows = VariedRows(150);
  auto series = MakeSeries(rows);
  struct Case {
    uint16_t period;
    double step, maximum;
    int32_t firstBar;
  };
  // The last case has step equal to maximum, so its factor stays at 0.1. The first two differ in
  // period yet both start at bar 1.
  const Case cases[] = {{0, 0.02, 0.2, 1}, {1, 0.02, 0.2, 1}, {5, 0.02, 0.2, 5}, {14, 0.03, 0.3, 14}, {9, 0.1, 0.1, 9}};
  for (const Case& c : cases) {
    CStudyPAR par(nullptr, series.get(), 0, c.period, c.step, c.maximum);
    par.SetStudyData();
    const std::string what = "period " + std::to_string(c.period);
    ExpectLineNear(par.GetValues(0), ReferenceSar(rows, c.period, c.step, c.maximum), 1e-12, what);
    ASSERT_FALSE(par.GetValues(0).empty());
    EXPECT_EQ(par.GetValues(0).front().bar, c.firstBar) << what;
  }
  // A period beyond the series, one bar, no bars: no points.
  auto six = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + 6));
  auto one = MakeSeries(std::vector<Row>(rows.begin(), rows.begin() + 1));
  auto none = MakeSeries({});
  for (CPriceSeries* s : {six.get(), one.get(), none.get()}) {
    // Six bars fall short of period 10. The other two series use period 0, so they are empty for
    // want of a second bar, not because of the period.
    CStudyPAR par(nullptr, s, 0, s == six.get() ? 10 : 0, 0.02, 0.2);
    par.SetStudyData();
    EXPECT_TRUE(par.GetValues(0).empty()) << s->GetBarCount() << " bars";
  }
}

TEST(StudyPAR, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(100));
  for (uint16_t period : {0, 5, 20}) {
    // With period 20, starts of 1 and 3 bars make the live steps carry the trend state up to the
    // first point; 25 bars already contain it.
    for (int32_t first : {1, 3, 25}) {
      EXPECT_TRUE(ExpectLiveEqualsRecompute(
          [period](CPriceSeries& s) {
            return std::unique_ptr<CStudy>(std::make_unique<CStudyPAR>(nullptr, &s, 0, period, 0.02, 0.2));
          },
          *bars, LiveFrom(first)))
          << "period " << period << " from " << first;
    }
  }
}

// Here the period type, not the prices, must leave the study without points: the same kind of rows
// yields a line in the other tests.
TEST(StudyPAR, UnpricedSeriesGetNothing) {
  StudyChart chart(MakeSeries(VariedRows(20), kPeriodPerTick));
  auto& par = chart.Attach(std::make_unique<CStudyPAR>(nullptr, nullptr, 0, 1, 0.02, 0.2));
  par.SetStudyData();
  par.AddBar(*chart.Series()->PeekBar(2), chart.Series()->GetBarCount());
  par.UpdateLastBar();
  par.Draw(chart.dc);
  EXPECT_TRUE(par.DrawLastPoints(chart.dc));
  par.DrawLastSegments(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
  EXPECT_TRUE(par.GetValues(0).empty());
  EXPECT_TRUE(par.GetWindow().empty());
}

TEST(StudyPAR, DefaultsTitleArchiveAndFactory) {
  auto series = MakeSeries(VariedRows(20));
  // The Defaults button: 14 for a study read from a chart file, 9 for one
  // made on a chart, with the built-in step and maximum.
  CStudyPAR loaded;
  // Its own 30, 0.05 and 0.5 differ from the defaults, so a page filled from the study's current
  // values would fail.
  CStudyPAR inserted(nullptr, series.get(), 0, 30, 0.05, 0.5);
  for (auto [study, period] : {std::pair{&loaded, 14u}, std::pair{&inserted, 9u}}) {
    CStdPARParaData page(study, 11571, false);
    study->FillDefaultParams(page);
    EXPECT_EQ(page.m_period, period);
    EXPECT_EQ(page.m_maximum, 0.2);
    EXPECT_EQ(page.m_step, 0.02);
  }
  // The title carries the period without step or maximum, and it shows that filling the page left
  // the study's own period at 30.
  EXPECT_EQ(inserted.GetTitle(), "PAR(30)");

  // The moving-average block, then the step and the maximum.
  CStudyPAR par(nullptr, series.get(), 0, 14, 0.125, 0.5);
  const std::string block = StoreBlock(par);
  // The one period fills the first three words. Step and maximum follow as 8-byte doubles, low
  // byte first; 0.125 and 0.5 are powers of two, so all but their top two bytes are 0.
  const std::string tail = Bytes({14, 0, 14, 0, 14, 0, 0,    0,    0, 0, 0, 0, 0, 0, 7,    0,   0, 0, 0, 0,  //
                                  0,  0, 0,  0, 0,  0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  const std::string head = block.substr(0, block.size() - tail.size());
  CStudyPAR read;
  // Period 6, step 0.25, maximum 1.0.
  EXPECT_EQ(LoadBlock(read, head + Bytes({6, 0, 6, 0, 6, 0, 0,    0,    0, 0, 0, 0, 0, 0, 7,    0,   0, 0, 0, 0,  //
                                          0, 0, 0, 0, 0, 0, 0xD0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})),
            0u);
  EXPECT_EQ(read.GetPeriod(1), 6);
  EXPECT_EQ(read.GetStep(), 0.25);
  EXPECT_EQ(read.GetMaximum(), 1.0);
  // A step that is not a number falls back to the built-in one.
  CStudyPAR damaged;
  // The step's bytes end in 0xF8, 0x7F, which is a quiet NaN; the other fields are as in the block
  // before.
  EXPECT_EQ(LoadBlock(damaged, head + Bytes({6, 0, 6, 0, 6, 0, 0,    0,    0, 0, 0, 0, 0, 0, 7,    0,   0, 0, 0, 0,  //
                                             0, 0, 0, 0, 0, 0, 0xF8, 0x7F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F})),
            0u);
  EXPECT_EQ(damaged.GetStep(), 0.02);
  CStudyPAR far(nullptr, series.get(), 0, 60000, 0.02, 0.2);
  EXPECT_EQ(RoundTrip(far)->GetPeriod(1), 10000) << "kept inside the page's limit";
  auto copy = RoundTrip(par);
  EXPECT_EQ(copy->GetStep(), 0.125);
  EXPECT_EQ(copy->GetMaximum(), 0.5);

  auto made = MakeStudy(511, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  // The factory builds with 14, unlike the 9 that the Defaults button gives a study made on a
  // chart.
  EXPECT_EQ(made->GetTitle(), "PAR(14)");
  CNewStudyParamVars vars;
  vars.u16[0] = 7;
  // The maximum comes first here, the reverse of the constructor and the stored block; swapping
  // the two would exchange 0.4 and 0.04.
  vars.f64[0] = 0.4;   // maximum
  vars.f64[1] = 0.04;  // step
  FindStudyType(511)->apply(*made, vars);
  // The cast relies on type 511 being built as a CStudyPAR, and is needed to reach the step and
  // maximum.
  auto& applied = static_cast<CStudyPAR&>(*made);
  EXPECT_EQ(applied.GetPeriod(1), 7);
  EXPECT_EQ(applied.GetMaximum(), 0.4);
  EXPECT_EQ(applied.GetStep(), 0.04);
}
}  // namespace CV_TEST_NS
