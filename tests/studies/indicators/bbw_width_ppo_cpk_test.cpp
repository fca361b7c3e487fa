// Bollinger Bands Width, the Percentage Price Oscillator and Coppock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "studies/framework/param_multi.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_bbw.h"
#include "studies/indicators/study_cpk.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_ppo.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Closes that rise, fall and stay flat in runs, with highs and lows around
// them.
std::vector<double> VariedCloses(int count, uint32_t seed = 7) {
  return WalkCloses(count, {seed, 50.0, 17, 12, 9, 0.7, 2.8, 1.0});
}

// Full bars around the walk that VariedCloses gives for the same seed, with the open 0.3 below the
// close and the close inside the high and low.
std::unique_ptr<CPriceSeries> VariedBars(int count, uint32_t seed = 7) {
  std::vector<Row> rows;
  for (double c : VariedCloses(count, seed)) rows.push_back({c - 0.3, c + 1.1, c - 0.9, c, 100, 100 * c});
  return MakeSeries(rows);
}

// ---- independent references ----

// Width of the bands about the simple mean or the exponential average
// (seeded with the first close) with the population deviation of the
// window; a middle of 0 has no width.
std::vector<CStudyValue> ReferenceWidth(const std::vector<double>& c, int n, double factor, bool exponential) {
  std::vector<CStudyValue> out;
  // Reads the first close without a check, so the list must not be empty.
  double ema = c[0];
  for (int t = 0; t < static_cast<int>(c.size()); ++t) {
    // Runs before the window test below, because the exponential average takes in the closes from
    // bar 1 on, also those too early to give a point.
    if (t > 0) ema = ema + (c[static_cast<size_t>(t)] - ema) * (2.0 / (n + 1));
    if (t < n - 1) continue;
    double mean = 0.0;
    for (int k = t - n + 1; k <= t; ++k) mean += c[static_cast<size_t>(k)] / n;
    double var = 0.0;
    for (int k = t - n + 1; k <= t; ++k) var += (c[static_cast<size_t>(k)] - mean) * (c[static_cast<size_t>(k)] - mean);
    const double half = factor * std::sqrt(var / n);
    const double middle = exponential ? ema : mean;
    // Summing c / n can leave a tiny remainder where the true mean is 0, hence a tolerance rather
    // than a comparison with 0. The bar is skipped and later points keep their own bar numbers.
    if (std::fabs(middle) < 1e-12) continue;
    // Closes 2, 4, 6 with a factor of 1: mean 4, deviation sqrt(8 / 3) = 1.633, so the width is 2
    // * 1.633 / 4 * 100 = 81.65.
    out.push_back({t, 2 * half / middle * 100});
  }
  return out;
}

// The exponential average as the oscillator defines it: seeded with the
// first entry, emitted from index max(1, m - 1).
std::vector<double> Ema(const std::vector<double>& x, int m, std::vector<int>* at = nullptr) {
  std::vector<double> out;
  // Also keeps x[0] below from being read on an empty list, as m is at least 1 here.
  if (m < 1 || static_cast<int>(x.size()) < m) return out;
  double run = x[0];
  // Starting at 1 means the seed itself is never emitted: with m = 1 and a single entry the result
  // is empty.
  for (size_t i = 1; i < x.size(); ++i) {
    run = 2.0 / (m + 1) * x[i] + (1 - 2.0 / (m + 1)) * run;
    if (static_cast<int>(i) >= m - 1) {
      out.push_back(run);
      // Records positions in x, which are bar numbers only if x holds one entry per bar. For the
      // signal, x is the list of oscillator values and the caller maps them back to bars.
      if (at) at->push_back(static_cast<int>(i));
    }
  }
  return out;
}

// sig and dif share their bars; ppo starts earlier, and has gaps where the long average is 0.
struct PpoLines {
  std::vector<CStudyValue> ppo, sig, dif;
};

PpoLines ReferencePPO(const std::vector<double>& c, int p1, int p2, int p3) {
  PpoLines out;
  const int n = static_cast<int>(c.size());
  // Too few bars give no line at all, not even the oscillator. Periods 12, 26 and 9 need 26 + 9 =
  // 35 bars.
  if (n < std::max({p1, p2, p3, p2 + p3})) return out;
  std::vector<int> at1, at2;
  const std::vector<double> e1 = Ema(c, p1, &at1), e2 = Ema(c, p2, &at2);
  std::vector<double> values;
  std::vector<int> bars;
  const size_t pairs = std::min(e1.size(), e2.size());
  for (size_t k = 0; k < pairs; ++k) {
    // Both averages run to the last bar, so counting back from their ends pairs equal bars. With
    // 35 bars and periods 12 and 26 they hold 24 and 10 points; the first pair is entry 14 of e1
    // and entry 0 of e2, both at bar 25.
    const size_t i1 = e1.size() - pairs + k, i2 = e2.size() - pairs + k;
    // No ratio exists here, so the bar drops out of values as well, and the signal then runs on as
    // if the bar were not there.
    if (e2[i2] == 0.0) continue;
    values.push_back((e1[i1] - e2[i2]) / e2[i2] * 100);
    bars.push_back(at2[i2]);
    out.ppo.push_back({at2[i2], values.back()});
  }
  std::vector<int> atS;
  const std::vector<double> s = Ema(values, p3, &atS);
  for (size_t k = 0; k < s.size(); ++k) {
    // atS counts entries of values, so skipped bars are brought back in through bars. Without
    // gaps, entry 8 of a line that starts at bar 25 is bar 33.
    const int bar = bars[static_cast<size_t>(atS[k])];
    out.sig.push_back({bar, s[k]});
    out.dif.push_back({bar, values[static_cast<size_t>(atS[k])] - s[k]});
  }
  return out;
}

// Coppock window by window: each bar whose w newest bars all have both
// rates (base close above 0.00001) gets the weighted mean of their sums.
std::vector<CStudyValue> ReferenceCPK(const std::vector<double>& c, int a, int b, int w) {
  std::vector<CStudyValue> out;
  const int n = static_cast<int>(c.size());
  // The count must exceed w plus each span; being equal is not enough, even where a first window
  // would fit.
  if (!(n > w + a && n > w + b)) return out;
  auto rate = [&](int t, int s, double& r) {
    // Written as a negated comparison, so that a close that is not a number is refused along with
    // zero, tiny and negative ones.
    if (t < s || !(c[static_cast<size_t>(t - s)] > 0.00001)) return false;
    r = (c[static_cast<size_t>(t)] - c[static_cast<size_t>(t - s)]) / c[static_cast<size_t>(t - s)] * 100;
    return true;
  };
  for (int t = 0; t < n; ++t) {
    if (t - w + 1 < 0) continue;
    double sum = 0.0;
    bool all = true;
    for (int k = 1; k <= w && all; ++k) {
      double ra = 0.0, rb = 0.0;
      // k = 1 is the oldest bar of the window and k = w the newest, which so weighs most. The
      // first missing rate ends the loop, and the partial sum is then thrown away.
      all = rate(t - w + k, a, ra) && rate(t - w + k, b, rb);
      sum += k * (ra + rb);
    }
    // The divisor is the sum of the weights 1 to w, for example 6 for w = 3 and 55 for w = 10.
    if (all) out.push_back({t, sum / (w * (w + 1) / 2.0)});
  }
  return out;
}

// Builds a maker that gives a fresh study for whichever series it is handed. The arguments are
// captured by value, so it can be called again after the call that made it is over. Their types
// are deduced, which is why callers write uint16_t{5} rather than a plain 5.
template <class T, class... Args>
StudyMaker Maker(Args... args) {
  return [=](CPriceSeries& s) { return std::unique_ptr<CStudy>(Bound<T>(s, args...)); };
}

// ---- Bollinger Bands Width ----

TEST(StudyBBW, WidthOfTheBandsInPercentOfTheMiddle) {
  struct Case {
    std::string what;
    std::vector<double> closes;
    uint16_t period;
    double factor;
    int32_t method;
  };
  // By hand, the four closes 3, 5, 4, 8 have mean 5 and deviation sqrt(14 / 4) = 1.871, a width of
  // about 149.67. In the case with zeros, bar 2 has mean 1.5 and deviation 0.5, a width of 133.33,
  // and bar 4 has mean 1 and deviation 3, a width of 1200.
  const Case cases[] = {
      {"simple over a walk", VariedCloses(60), 20, 2.0, CStudyBOLL::kSimple},
      {"exponential over a walk", VariedCloses(60, 3), 10, 2.5, CStudyBOLL::kExponential},
      {"n bars give one point", {3, 5, 4, 8}, 4, 2.0, CStudyBOLL::kSimple},
      {"constant: bands on the middle", std::vector<double>(12, 7.5), 5, 2.0, CStudyBOLL::kSimple},
      // The middle is 0 at bars 1 and 3: those bars have no width, the
      // others keep their bars.
      {"a middle of 0", {-1, 1, 2, -2, 4}, 2, 2.0, CStudyBOLL::kSimple},
      {"shorter than the period", {1, 2, 3}, 4, 2.0, CStudyBOLL::kSimple},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto bbw = Bound<CStudyBBW>(*series, c.period, c.method, c.factor, 0, 3);
    bbw->SetStudyData();
    ExpectLineRelative(bbw->GetValues(0),
                       ReferenceWidth(c.closes, c.period, c.factor, c.method == CStudyBOLL::kExponential), 1e-9,
                       c.what);
  }
}

TEST(StudyBBW, KeepsTheBandsOnHiddenLines) {
  const std::vector<double> closes = {2, 4, 6, 5, 9};
  auto series = MakeCloseSeries(closes);
  auto bbw = Bound<CStudyBBW>(*series, 3, CStudyBOLL::kSimple, 1.0, 0, 3);
  bbw->SetStudyData();
  EXPECT_EQ(bbw->GetLineCount(), 1);
  // Bar 2: mean 4, deviation sqrt(8 / 3).
  const double sd = std::sqrt(8.0 / 3);
  ASSERT_EQ(bbw->GetValues(4).size(), 3u);
  EXPECT_NEAR(bbw->GetValues(4)[0].value, 4.0, 1e-12);
  EXPECT_NEAR(bbw->GetValues(1)[0].value, 4.0 + sd, 1e-12);
  EXPECT_NEAR(bbw->GetValues(2)[0].value, 4.0 - sd, 1e-12);
  EXPECT_NEAR(bbw->GetValues(0)[0].value, 2 * sd / 4.0 * 100, 1e-12);
  EXPECT_TRUE(bbw->GetValues(3).empty());
}

TEST(StudyBBW, TickSeriesHaveNoWidth) {
  auto series = MakeCloseSeries(VariedCloses(30), kPeriodPerTick);
  auto bbw = Bound<CStudyBBW>(*series, 5, CStudyBOLL::kSimple, 2.0, 0, 3);
  bbw->SetStudyData();
  // The live steps must leave the lines empty too, not just the full computation.
  bbw->AddBar(*series->PeekBar(3), 30);
  bbw->UpdateLastBar();
  for (int line = 0; line < kStudyMaxLines; ++line) EXPECT_TRUE(bbw->GetValues(line).empty()) << line;
}

TEST(StudyBBW, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(90);
  // Period 5 gets its first full window at bar 4, so 4 and 5 sit on either side of that point; 25
  // starts past the longer window of 20 as well.
  for (int32_t first : {1, 4, 5, 25}) {
    EXPECT_TRUE(ExpectLiveBothWays(
        Maker<CStudyBBW>(uint16_t{5}, int32_t{CStudyBOLL::kSimple}, 2.0, int32_t{0}, int32_t{3}), *bars, first))
        << "simple from " << first;
    EXPECT_TRUE(ExpectLiveBothWays(
        Maker<CStudyBBW>(uint16_t{20}, int32_t{CStudyBOLL::kExponential}, 2.0, int32_t{0}, int32_t{3}), *bars, first))
        << "exponential from " << first;
  }
  // Closes about 0, so that the middle crosses 0 on the live path.
  std::vector<Row> rows;
  // With a period of 2 the mean is 0 at bars 1, 3, 5, 7 and 9 and not at the bars between, so the
  // live path keeps going in and out of the gap.
  for (double c : {-1.0, 1.0, 2.0, -2.0, 3.0, -3.0, 1.0, -1.0, 0.5, -0.5, 4.0})
    rows.push_back({c, c + 1, c - 1, c, 10, 0});
  auto crossing = MakeSeries(rows);
  EXPECT_TRUE(ExpectLiveBothWays(
      Maker<CStudyBBW>(uint16_t{2}, int32_t{CStudyBOLL::kSimple}, 2.0, int32_t{0}, int32_t{3}), *crossing, 1));
}

TEST(StudyBBW, TitleArchiveAndPage) {
  auto series = VariedBars(40);
  auto bbw = Bound<CStudyBBW>(*series, 14, CStudyBOLL::kExponential, 1.5, 0, 3);
  EXPECT_EQ(bbw->GetTitle(), "BBW(14)");
  EXPECT_EQ(bbw->GetNameId(), 11650);
  EXPECT_EQ(bbw->GetType(), 589);
  // The page edits the computed period; the title keeps period 1.
  bbw->SetPeriod(3, 6);
  bbw->SetStudyData();
  EXPECT_EQ(bbw->GetTitle(), "BBW(14)");
  ASSERT_FALSE(bbw->GetValues(0).empty());
  EXPECT_EQ(bbw->GetValues(0).front().bar, 5);

  auto copy = RoundTrip(*bbw);
  EXPECT_EQ(copy->GetType(), 589);
  EXPECT_EQ(copy->GetPeriod(3), 6);
  EXPECT_EQ(copy->GetMethod(), CStudyBOLL::kExponential);
  EXPECT_DOUBLE_EQ(copy->GetFactor(3), 1.5);
  copy->SetSeries(series.get());
  copy->SetStudyData();
  // A tolerance of 0 fits here: the same bars and the same restored settings must give the same
  // doubles.
  ExpectLineRelative(copy->GetValues(0), std::vector<CStudyValue>(bbw->GetValues(0).begin(), bbw->GetValues(0).end()),
                     0, "read back");

  auto page = bbw->CreateParamData();
  ASSERT_NE(dynamic_cast<CStdBOLLParaData*>(page.get()), nullptr);
  auto made = MakeStudy(589, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  // A study fresh from the factory has its own default of 21, independent of the one edited above.
  EXPECT_EQ(made->GetPeriod(3), 21);
}

// ---- Percentage Price Oscillator ----

TEST(StudyPPO, OscillatorSignalAndHistogram) {
  struct Case {
    std::string what;
    std::vector<double> closes;
    uint16_t p1, p2, p3;
  };
  // Closes are 0 through bar 5, so the long average of 5 is still 0 at bars 4 and 5 and those bars
  // must give no oscillator value.
  std::vector<double> zeroStart(40, 0.0);
  for (size_t i = 6; i < zeroStart.size(); ++i) zeroStart[i] = 10.0 + static_cast<double>(i % 5);
  // A long average of period 1 is the close itself: 0 there, well after
  // the signal began.
  std::vector<double> zeroMidway = VariedCloses(60, 3);
  zeroMidway[30] = 0.0;
  // Periods of 1 make both averages the close itself, so the oscillator is 0 throughout. With 20
  // and 8 the longer "short" average decides the start, at bar 19.
  const Case cases[] = {
      {"defaults over a walk", VariedCloses(120), 12, 26, 9},
      {"short longer than long", VariedCloses(80, 5), 20, 8, 4},
      {"all periods 1", {3, 4, 2, 6, 5}, 1, 1, 1},
      {"closes 0 at the start", zeroStart, 3, 5, 2},
      {"a long average of 0 midway", zeroMidway, 3, 1, 4},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // The full computation takes its bars several at a time: the 0 in each
  // place of a step of four.
  for (size_t at = 31; at < 34; ++at) {
    all.push_back({"a long average of 0 at bar " + std::to_string(at), VariedCloses(60, 3), 3, 1, 4});
    all.back().closes[at] = 0.0;
  }
  // Both routes are held to the same reference, so a difference between them shows up as a failure
  // of one.
  for (const bool wide : {true, false}) {
    AllowWideRoute(wide);
    for (const Case& c : all) {
      const std::string what = c.what + (wide ? " (wide route)" : " (narrow route)");
      auto series = MakeCloseSeries(c.closes);
      auto ppo = Bound<CStudyPPO>(*series, c.p1, c.p2, c.p3);
      ppo->SetStudyData();
      const PpoLines ref = ReferencePPO(c.closes, c.p1, c.p2, c.p3);
      ExpectLineRelative(ppo->GetValues(0), ref.ppo, 1e-9, what + " PPO");
      ExpectLineRelative(ppo->GetValues(1), ref.sig, 1e-9, what + " SIG");
      ExpectLineRelative(ppo->GetValues(2), ref.dif, 1e-9, what + " DIF");
    }
  }
  // The switch outlives this test, so it is set back for the tests that follow.
  AllowWideRoute(true);
}

TEST(StudyPPO, StartBars) {
  struct Case {
    int bars;
    uint16_t p1, p2, p3;
    int first0;    // -1: no points
    int firstSig;  // -1: no points
  };
  // 35 bars are the fewest for 12, 26 and 9: the oscillator starts at 26 - 1 = 25 and the signal
  // eight values later, at 33. In the last case the one oscillator value only seeds the signal,
  // which therefore has no point.
  const Case cases[] = {
      {34, 12, 26, 9, -1, -1},
      {35, 12, 26, 9, 25, 33},
      {20, 6, 6, 4, 5, 8},  // equal periods: signal from p1 + p3 - 2
      {2, 1, 1, 1, 1, -1},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(VariedCloses(c.bars));
    auto ppo = Bound<CStudyPPO>(*series, c.p1, c.p2, c.p3);
    ppo->SetStudyData();
    const std::string what = std::to_string(c.bars) + " bars";
    if (c.first0 < 0) {
      EXPECT_TRUE(ppo->GetValues(0).empty()) << what;
    } else {
      // Stops the test here, since front() and back() on an empty line would be undefined.
      ASSERT_FALSE(ppo->GetValues(0).empty()) << what;
      EXPECT_EQ(ppo->GetValues(0).front().bar, c.first0) << what;
      EXPECT_EQ(ppo->GetValues(0).back().bar, c.bars - 1) << what;
    }
    if (c.firstSig < 0) {
      EXPECT_TRUE(ppo->GetValues(1).empty()) << what;
    } else {
      ASSERT_FALSE(ppo->GetValues(1).empty()) << what;
      EXPECT_EQ(ppo->GetValues(1).front().bar, c.firstSig) << what;
      EXPECT_EQ(ppo->GetValues(2).front().bar, c.firstSig) << what;
    }
  }
  // Equal periods: every value, signal and difference is 0.
  auto series = MakeCloseSeries(VariedCloses(30));
  auto ppo = Bound<CStudyPPO>(*series, 6, 6, 4);
  ppo->SetStudyData();
  for (int line = 0; line < 3; ++line)
    for (const CStudyValue& p : ppo->GetValues(line)) EXPECT_EQ(p.value, 0.0) << line;
}

TEST(StudyPPO, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(80);
  // 34 is one bar short of the 35 these periods need, so the lines come into being during the live
  // steps; 40 begins with them already there.
  for (int32_t first : {1, 10, 34, 40})
    EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyPPO>(uint16_t{12}, uint16_t{26}, uint16_t{9}), *bars, first))
        << "from " << first;
  // Closes of 0 at the start: the long average leaves 0 on the live path.
  std::vector<Row> rows;
  for (int i = 0; i < 30; ++i) {
    const double c = i < 6 ? 0.0 : 10.0 + (i * 7) % 5;
    rows.push_back({c, c + 1, c, c, 10, 0});
  }
  auto zeros = MakeSeries(rows);
  // Starts 1 and 5 fall within the run of six zeros, so the long average turns from 0 to a value
  // live; 9 begins after that.
  for (int32_t first : {1, 5, 9})
    EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyPPO>(uint16_t{3}, uint16_t{5}, uint16_t{2}), *zeros, first))
        << "zeros from " << first;
}

TEST(StudyPPO, ArchiveTitleLegendAndPage) {
  auto series = VariedBars(40);
  auto ppo = Bound<CStudyPPO>(*series, 5, 13, 4);
  EXPECT_EQ(ppo->GetTitle(), "PPO(, 5, 13,4)");
  auto copy = RoundTrip(*ppo);
  EXPECT_EQ(copy->GetPeriod(1), 5);
  EXPECT_EQ(copy->GetPeriod(2), 13);
  EXPECT_EQ(copy->GetPeriod(3), 4);
  // An index beyond the three periods reads as 0.
  EXPECT_EQ(copy->GetPeriod(4), 0);

  // The block ends with the three periods and four zero words.
  std::string block = StoreBlock(*ppo);
  const std::string tail = Bytes({5, 0, 13, 0, 4, 0}) + std::string(16, '\0');
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  // Periods are stored low byte first: 0x10, 0x27 is 16 + 39 * 256 = 10000. The four words after
  // them now differ from 0, to show that they do not disturb the periods.
  block.replace(block.size() - tail.size(), tail.size(),
                Bytes({7, 0, 0x10, 0x27, 3, 0}) + Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}));
  CStudyPPO loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetPeriod(1), 7);
  EXPECT_EQ(loaded.GetPeriod(2), 10000);
  EXPECT_EQ(loaded.GetPeriod(3), 3);
  // Three bytes short cuts into the last of the four trailing words, so those must be read even
  // though they change no period.
  EXPECT_THROW(LoadBlock(loaded, block.substr(0, block.size() - 3)), CArchiveException);

  // A period no page gives (0) computes nothing, live steps included.
  auto bad = Bound<CStudyPPO>(*series, 5, 0, 4);
  ExpectStoredStudyComputesNothing(*bad, *series, "period 0");

  // The legend shows the values at the bar, with or without the cursor.
  StudyChart chart(VariedBars(40));
  auto& shown = chart.Attach(Bound<CStudyPPO>(*chart.Series(), 5, 13, 4));
  shown.SetStudyData();
  int32_t x = 0;
  shown.DrawLegend(chart.dc, 20, false, x, 0);
  // The texts are searched for their labels rather than matched whole, so this does not pin the
  // numbers.
  const std::string texts = AllTexts(chart.dc);
  EXPECT_NE(texts.find("PPO(5 , 13 , 4)"), std::string::npos) << texts;
  EXPECT_NE(texts.find("SIG"), std::string::npos) << texts;
  EXPECT_NE(texts.find("DIF"), std::string::npos) << texts;

  auto page = ppo->CreateParamData();
  // The settings page is the MACD one, whose smoothing field carries the signal period.
  auto* macd = dynamic_cast<CStdMACDParaData*>(page.get());
  ASSERT_NE(macd, nullptr);
  ppo->FillDefaultParams(*macd);
  EXPECT_EQ(macd->m_period1, 12u);
  EXPECT_EQ(macd->m_period2, 26u);
  EXPECT_EQ(macd->m_smoothing, 9u);
  // The study has a single horizontal line, at 0, where the two averages are equal.
  ASSERT_EQ(ppo->GetHorizonLines().size(), 1u);
  EXPECT_EQ(ppo->GetHorizonLines()[0].value, 0.0);
}

// ---- Coppock ----

TEST(StudyCPK, WeightedAverageOfTwoRates) {
  struct Case {
    std::string what;
    std::vector<double> closes;
    uint16_t a, b, w;
  };
  std::vector<double> withZeros = VariedCloses(70, 9);
  // With spans 6 and 4 and a window of 3, the close at bar 5 is the base for bars 11 and 9, so no
  // window holding either gives a point: bars 9 to 13 stay empty.
  withZeros[5] = 0.0;
  // Above 0 but under the limit of 0.00001. It is the base for bars 36 and 34, which empties bars
  // 34 to 38.
  withZeros[30] = 0.000005;
  const Case cases[] = {
      {"defaults over a walk", VariedCloses(80), 14, 11, 10},
      {"spans the other way", VariedCloses(50, 4), 3, 8, 4},
      // A tiny base close gives no rate: windows that need it give no
      // point, later points keep their bars.
      {"zero and tiny closes", withZeros, 6, 4, 3},
  };
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(c.closes);
    auto cpk = Bound<CStudyCPK>(*series, c.a, c.b, c.w);
    cpk->SetStudyData();
    ExpectLineRelative(cpk->GetValues(0), ReferenceCPK(c.closes, c.a, c.b, c.w), 1e-9, c.what);
  }
}

TEST(StudyCPK, StartBarsOfTheDefaults) {
  // More than a + w = 24 bars are needed; the first point is at
  // max(a, b) + w - 1 = 23.
  struct Case {
    int bars;
    std::vector<int32_t> pointBars;
  };
  // At 24 bars bar 23 exists, yet the line is empty, because the count has to be above 24. The
  // 25th bar therefore brings two points at once.
  const Case cases[] = {{24, {}}, {25, {23, 24}}, {27, {23, 24, 25, 26}}};
  for (const Case& c : cases) {
    auto series = MakeCloseSeries(VariedCloses(c.bars));
    auto cpk = Bound<CStudyCPK>(*series, 14, 11, 10);
    cpk->SetStudyData();
    std::vector<int32_t> got;
    for (const CStudyValue& p : cpk->GetValues(0)) got.push_back(p.bar);
    EXPECT_EQ(got, c.pointBars) << c.bars << " bars";
  }
}

TEST(StudyCPK, LiveStepsEqualAFullRecompute) {
  auto bars = VariedBars(70);
  // 24 is the largest count that still has no point, so the first live bar after it must add the
  // points of bars 23 and 24 together.
  for (int32_t first : {1, 24, 30}) {
    EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyCPK>(uint16_t{14}, uint16_t{11}, uint16_t{10}), *bars, first))
        << "from " << first;
  }
  // A zero close in the middle: the live path must leave the same gap.
  std::vector<Row> rows;
  std::vector<double> closes = VariedCloses(40, 11);
  // Spans 5 and 3 use this close as the base for bars 17 and 15; with a window of 4 that leaves
  // bars 15 to 20 without a point. The live run starts before them.
  closes[12] = 0.0;
  // The low is held at 0 or above, which matters at the zeroed close, where c - 1 would be
  // negative.
  for (double c : closes) rows.push_back({c, c + 1, std::max(0.0, c - 1), c, 10, 0});
  auto gap = MakeSeries(rows);
  EXPECT_TRUE(ExpectLiveBothWays(Maker<CStudyCPK>(uint16_t{5}, uint16_t{3}, uint16_t{4}), *gap, 8));
}

TEST(StudyCPK, ArchiveTitleAndPage) {
  auto series = VariedBars(40);
  auto cpk = Bound<CStudyCPK>(*series, 9, 7, 5);
  EXPECT_EQ(cpk->GetTitle(), "CPK(9,7,5)");
  EXPECT_EQ(cpk->GetPeriod(1), 9);
  EXPECT_EQ(cpk->GetPeriod(2), 7);
  EXPECT_EQ(cpk->GetPeriod(3), 5);
  EXPECT_EQ(cpk->GetPeriod(0), 0);
  auto copy = RoundTrip(*cpk);
  EXPECT_EQ(copy->GetTitle(), "CPK(9,7,5)");

  std::string block = StoreBlock(*cpk);
  const std::string tail = Bytes({9, 0, 7, 0, 5, 0}) + std::string(16, '\0');
  ASSERT_GE(block.size(), tail.size());
  EXPECT_EQ(block.substr(block.size() - tail.size()), tail);
  // The last 16 bytes are filled with something other than zeros, and the title below shows that
  // only the three periods are taken from the block.
  block.replace(block.size() - tail.size(), tail.size(), Bytes({3, 0, 4, 0, 2, 0}) + std::string(16, '\x7f'));
  CStudyCPK loaded;
  EXPECT_EQ(LoadBlock(loaded, block), 0u);
  EXPECT_EQ(loaded.GetTitle(), "CPK(3,4,2)");
  // A block short by a single byte must throw rather than load in part.
  EXPECT_THROW(LoadBlock(loaded, block.substr(0, block.size() - 1)), CArchiveException);

  // An averaging window of 0, 1 or 10001 is refused when computing, though the study can be built
  // with it.
  for (uint16_t w : {uint16_t{0}, uint16_t{1}, uint16_t{10001}}) {
    auto bad = Bound<CStudyCPK>(*series, 3, 4, w);
    ExpectStoredStudyComputesNothing(*bad, *series, "average " + std::to_string(w));
  }

  auto page = cpk->CreateParamData();
  // The page is the TRIX one, as it has three period fields; they receive the defaults 14, 11 and
  // 10, not this study's 9, 7 and 5.
  auto* trix = dynamic_cast<CStdTRIXParaData*>(page.get());
  ASSERT_NE(trix, nullptr);
  cpk->FillDefaultParams(*trix);
  EXPECT_EQ(trix->m_period1, 14u);
  EXPECT_EQ(trix->m_period2, 11u);
  EXPECT_EQ(trix->m_period3, 10u);
  auto made = MakeStudy(593, 0, nullptr, series.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetPeriod(1), 14);
}
}  // namespace CV_TEST_NS
