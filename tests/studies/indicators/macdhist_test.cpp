// The MACD histogram and the volume adjusted moving average.
#include <gtest/gtest.h>

#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_macdhist.h"
#include "studies/indicators/study_vama.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// The rows depend on i alone, so a longer set begins with the same bars as a shorter one, and a
// bar taken from it can serve as the next bar of the shorter series. Volumes stay between 200 and
// 2160, well above the floor of 1 that the volume weights are held to.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 70.0 + 9.0 * std::sin(i * 0.19) + (i * 23 % 13) * 0.35;
    rows.push_back({close - 1.0 + (i % 3) * 0.8, close + 1.5, close - 1.5, close, 200.0 + (i * 71 % 50) * 40, 0});
  }
  return rows;
}

// The histogram written out: both averages seeded with bar 0's close, the
// signal with 0.
std::vector<CStudyValue> Histogram(const std::vector<double>& c, int fast, int slow, int signal) {
  // Bar 0 is read at once, so c must not be empty. Unlike the study, this has no check on the
  // number of bars: it gives a point for each close even when a period is longer than the series.
  std::vector<CStudyValue> out;
  double f = c[0], s = c[0], g = 0;
  out.push_back({0, 0.0});
  for (size_t t = 1; t < c.size(); ++t) {
    // Both averages must move before the signal, which smooths this bar's f - s and not the last
    // one's. The difference stands first in the product so the arithmetic stays in double; 2 /
    // (fast + 1) taken alone would be an integer division, giving 0 for periods above 1.
    f += (c[t] - f) * 2 / (fast + 1);
    s += (c[t] - s) * 2 / (slow + 1);
    g += (f - s - g) * 2 / (signal + 1);
    out.push_back({static_cast<int32_t>(t), f - s - g});
  }
  return out;
}

// ---- MACD Histogram ----

TEST(StudyMACDH, EveryBarHasAPointFromZeroAtBarZero) {
  struct Case {
    std::vector<double> closes;
    uint16_t fast, slow, signal;
    std::vector<CStudyValue> expected;  // by hand
  };
  // The cases also fix the length limit: three bars are enough for a slow period of 3, but not for
  // one of 4. With equal periods the two averages agree at every bar, so their difference and its
  // signal stay at 0.
  const Case cases[] = {
      // Bar 1: fast 12, slow 11.5, MACD 0.5, signal 1/3 -> 1/6. Bar 2: fast
      // 32/3, slow 10.75, MACD -1/12, signal 1/18 -> -5/36.
      {{10, 13, 10}, 2, 3, 2, {{0, 0.0}, {1, 1.0 / 6}, {2, -5.0 / 36}}},
      // Equal fast and slow periods: all 0.
      {{10, 13, 10, 17}, 3, 3, 2, {{0, 0.0}, {1, 0.0}, {2, 0.0}, {3, 0.0}}},
      // Fewer bars than a period: nothing.
      {{10, 13, 10}, 2, 4, 2, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    CStudyMACDH macdh(nullptr, series.get(), 0, c.fast, c.slow, c.signal);
    macdh.SetStudyData();
    ExpectLineNear(macdh.GetValues(0), c.expected, 1e-12, macdh.GetTitle());
  }

  const std::vector<Row> rows = VariedRows(120);
  std::vector<double> closes = ClosesOf(rows);
  auto series = MakeSeries(rows);
  CStudyMACDH macdh(nullptr, series.get(), 0, 12, 26, 9);
  macdh.SetStudyData();
  ExpectLineNear(macdh.GetValues(0), Histogram(closes, 12, 26, 9), 1e-9, "12,26,9");
}

// The second SetStudyData has to clear the 40 points of the first, because 10 bars cannot fill the
// slow period of 26. Points left behind would belong to the series that was replaced.
TEST(StudyMACDH, AShortSeriesOrDamagedPeriodsLeaveNothingOfTheLastComputation) {
  auto longer = MakeSeries(VariedRows(40));
  auto shorter = MakeSeries(VariedRows(10));
  CStudyMACDH macdh(nullptr, longer.get(), 0, 12, 26, 9);
  macdh.SetStudyData();
  EXPECT_EQ(macdh.GetValues(0).size(), 40u);
  macdh.SetSeries(shorter.get());
  macdh.SetStudyData();
  EXPECT_TRUE(macdh.GetValues(0).empty());
  // Until a bar makes the series long enough, live bars add nothing.
  macdh.AddBar(*longer->PeekBar(10), 10);
  EXPECT_TRUE(macdh.GetValues(0).empty());

  // Each set breaks one period and leaves the other two usable: fast 0, slow 1, signal 10001. The
  // 40 bars are enough for 26, so the empty line comes from the periods and not from a short
  // series. The first entry spells out the tuple type, to which the plain braces after it convert.
  for (auto [fast, slow, signal] : {std::tuple<uint16_t, uint16_t, uint16_t>{0, 26, 9}, {12, 1, 9}, {12, 26, 10001}}) {
    CStudyMACDH damaged(nullptr, longer.get(), 0, fast, slow, signal);
    damaged.SetStudyData();
    damaged.AddBar(*longer->PeekBar(39), 40);
    EXPECT_TRUE(damaged.GetValues(0).empty()) << damaged.GetTitle();
  }
}

TEST(StudyMACDH, LiveStepsEqualAFullRecomputeAndTicksDoNotCompound) {
  auto bars = MakeSeries(VariedRows(80));
  // With 30 bars the live run starts from a computed line; with 2 it starts below the slow period
  // of 13, so the line has to appear on the way.
  for (int32_t firstBars : {30, 2}) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [](CPriceSeries& s) { return std::unique_ptr<CStudy>(new CStudyMACDH(nullptr, &s, 0, 5, 13, 4)); }, *bars,
        LiveFrom(firstBars)))
        << firstBars;
  }

  // Several ticks on the newest bar end where one tick with the final close
  // does.
  auto grown = CopyFirstBars(*bars, 30);
  CStudyMACDH ticked(nullptr, grown.get(), 0, 5, 13, 4);
  ticked.SetStudyData();
  CPriceBar bar(*bars->PeekBar(30));
  // The study is told of bar 30 while the series still ends at bar 29; the series gets its own
  // copy afterwards. The ticks then change that copy in place, so UpdateLastBar must follow each
  // SetClose to see the new close.
  ticked.AddBar(bar, 30);
  grown->AddBar(std::make_unique<CPriceBar>(bar));
  for (double close : {71.0, 64.5, 80.25, 66.0}) {
    grown->GetLastBar()->SetClose(close);
    ticked.UpdateLastBar();
  }
  // Copied after the ticks, so bar 30 carries the last close, 66. If a tick built on the averages
  // left by the tick before, 71, 64.5 and 80.25 would still show in the ticked value.
  auto once = CopyFirstBars(*grown, 31);
  CStudyMACDH direct(nullptr, once.get(), 0, 5, 13, 4);
  direct.SetStudyData();
  EXPECT_NEAR(ticked.GetValues(0).back().value, direct.GetValues(0).back().value, 1e-12);
}

TEST(StudyMACDH, BlockTitleStylesAndPage) {
  CStudyMACDH macdh;
  EXPECT_EQ(macdh.GetType(), 571);
  EXPECT_EQ(macdh.GetTitle(), "MACD Histogram (12,26,9)");
  EXPECT_EQ(macdh.GetStyle(0).lineType, 6);
  ASSERT_EQ(macdh.GetHorizonLines().size(), 1u);
  EXPECT_EQ(macdh.GetHorizonLines()[0].value, 0.0);
  // Index 4 lies past the three periods and still answers 9, the signal period.
  EXPECT_EQ(macdh.GetPeriod(4), 9);

  // The study block, then fast, slow and signal: written by hand.
  const std::string block = StoreBlock(macdh);
  // Checked first because block.size() - 6 is unsigned and would wrap on a shorter block.
  ASSERT_GE(block.size(), 6u);
  // The length 6 is given because the bytes contain zeros, at which a plain literal would end.
  // Each period takes two bytes, low byte first: 0x1a, 0x00 is 26.
  EXPECT_EQ(block.substr(block.size() - 6), std::string("\x0c\x00\x1a\x00\x09\x00", 6));
  std::string bytes = block.substr(0, block.size() - 6);
  bytes.append(std::string("\x05\x00\x0d\x00\x04\x00", 6));
  CStudyMACDH loaded;
  EXPECT_EQ(LoadBlock(loaded, bytes), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 5);
  EXPECT_EQ(loaded.GetPeriod(2), 13);
  EXPECT_EQ(loaded.GetPeriod(3), 4);
  auto copy = RoundTrip(loaded);
  EXPECT_EQ(copy->GetTitle(), "MACD Histogram (5,13,4)");

  CStdTRIXParaData page;
  // The loaded study holds 5, 13 and 4, so 12, 26 and 9 show that the page gets the built-in
  // defaults and not the study's own periods.
  loaded.FillDefaultParams(page);
  EXPECT_EQ(page.m_period1, 12u);
  EXPECT_EQ(page.m_period2, 26u);
  EXPECT_EQ(page.m_period3, 9u);
  auto data = loaded.CreateParamData();
  auto* trix = dynamic_cast<CStdTRIXParaData*>(data.get());
  ASSERT_NE(trix, nullptr);
  EXPECT_TRUE(trix->HasThird());

  auto series = MakeSeries(VariedRows(30));
  auto made = MakeStudy(571, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(2), 26);
  made->SetStudyData();
  // The line starts at bar 0, so 30 bars give 30 points and not 30 - 26 + 1.
  EXPECT_EQ(made->GetValues(0).size(), 30u);
}

// ---- Volume Adjusted Moving Average ----

std::unique_ptr<CStudyVAMA> MakeVama(CPriceSeries& series, std::array<uint16_t, 5> p, uint16_t mask) {
  // Sets the volume attribute, without which the study computes nothing. The change is made on the
  // caller's series and stays there after the study is built.
  series.SetSymbolFlags(1, 0, 0);
  return std::make_unique<CStudyVAMA>(nullptr, &series, 0, p[0], p[1], p[2], p[3], p[4], mask);
}

// Each price is weighted by its own bar's volume, taken as at least 1, and the sum is divided by
// the total weight of the window. Open, high and low are 0, so only the close can give these
// results.
TEST(StudyVAMA, EachBarWeighsItsCumulativeVolume) {
  struct Case {
    std::vector<Row> rows;
    uint16_t period;
    std::vector<CStudyValue> expected;  // by hand
  };
  const Case cases[] = {
      // (1 x 10 + 3 x 20) / 4, then (3 x 20 + 0.5 -> 1 x 40) / 4.
      {{{0, 0, 0, 10, 1}, {0, 0, 0, 20, 3}, {0, 0, 0, 40, 0.5}}, 2, {{1, 17.5}, {2, 25.0}}},
      // Without volume every weight is 1: the simple average.
      {{{0, 0, 0, 3, 0}, {0, 0, 0, 6, 0}, {0, 0, 0, 12, 0}, {0, 0, 0, 9, 0}}, 3, {{2, 7.0}, {3, 9.0}}},
      {{{0, 0, 0, 3, 5}}, 2, {}},
  };
  for (const Case& c : cases) {
    auto series = MakeSeries(c.rows);
    auto vama = MakeVama(*series, {c.period, 0, 0, 0, 0}, 7);
    vama->SetStudyData();
    ExpectLineNear(vama->GetValues(0), c.expected, 1e-12, "VAMA(" + std::to_string(c.period) + ")");
  }

  // A series without the volume attribute computes nothing, and keeps
  // nothing of the previous one.
  auto series = MakeSeries(VariedRows(30));
  auto vama = MakeVama(*series, {5, 0, 0, 0, 0}, 7);
  vama->SetStudyData();
  // 30 bars and a period of 5 give 30 - 5 + 1 = 26 points.
  EXPECT_EQ(vama->GetValues(0).size(), 26u);
  series->SetSymbolFlags(0, 0, 0);
  vama->SetStudyData();
  EXPECT_TRUE(vama->GetValues(0).empty());
}

TEST(StudyVAMA, PendingPeriodAndLiveSteps) {
  auto bars = MakeSeries(VariedRows(60));
  auto twenty = CopyFirstBars(*bars, 20);
  auto vama = MakeVama(*twenty, {9, 18, 27, 5, 0}, kLineMaskAll);
  vama->SetStudyData();
  EXPECT_EQ(vama->GetValues(0).size(), 12u);
  EXPECT_EQ(vama->GetValues(1).size(), 3u);
  EXPECT_TRUE(vama->GetValues(2).empty());
  EXPECT_TRUE(vama->GetValues(3).empty());  // after the pending line: not computed
  EXPECT_EQ(vama->GetPendingPeriod(), 27);

  struct Case {
    std::array<uint16_t, 5> periods;
    uint16_t mask;
    int32_t price;
    int32_t firstBars;
  };
  const Case cases[] = {
      {{9, 18, 27, 5, 0}, kLineMaskAll, 3, 20},  // line 2 pending, line 3 after it
      {{3, 7, 12, 30, 2}, kLineMaskAll, 4, 32},
      {{10, 0, 0, 0, 0}, 0x0007, 5, 0},
      {{1, 4, 0, 0, 0}, 0x003F, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ExpectLiveEqualsRecompute(
        [&c](CPriceSeries& s) {
          auto study = MakeVama(s, c.periods, c.mask);
          study->SetPriceField(c.price);
          return std::unique_ptr<CStudy>(std::move(study));
        },
        *bars, LiveFrom(c.firstBars)))
        << "first bars " << c.firstBars;
  }
}

TEST(StudyVAMA, TypeTitleArchiveAndFactory) {
  auto series = MakeSeries(VariedRows(120));
  auto vama = MakeVama(*series, {9, 18, 27, 50, 100}, kLineMaskAll);
  EXPECT_EQ(vama->GetType(), 572);
  EXPECT_EQ(vama->GetTitle(), "VAMA");
  EXPECT_EQ(vama->GetMinderTypeIndex(), 67);
  ASSERT_EQ(vama->GetHorizonLines().size(), 1u);
  auto copy = RoundTrip(*vama);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(copy->GetPeriod(i), vama->GetPeriod(i));
  EXPECT_EQ(copy->GetType(), 572);

  // This study reads the same series, which still has the volume attribute that MakeVama set;
  // without it there would be no points to count.
  auto made = MakeStudy(572, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  made->SetStudyData();
  // 120 - 100 + 1 = 21, so the fifth line has period 100 by default. Lines count from 0, periods
  // from 1.
  EXPECT_EQ(made->GetValues(4).size(), 21u);
}
}  // namespace CV_TEST_NS
