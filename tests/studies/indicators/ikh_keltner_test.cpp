// The Keltner Channel: its averaging of arrays, the three band widths, the
// live steps, the tagged block and the legend.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <tuple>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_kc.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using namespace studykit;

// Each row depends on its index alone, so the bars are the same on every run and a shorter series
// is an exact prefix of a longer one. The sine gives slow swings, the modulo terms uneven steps
// from bar to bar. The spread runs from 0.4 to 1.8, so high stays above low and the ranges vary.
std::vector<Row> VariedRows(int count) {
  std::vector<Row> rows;
  for (int i = 0; i < count; ++i) {
    const double close = 40.0 + 6.0 * std::sin(i * 0.31) + (i * 29 % 9) * 0.5;
    const double spread = 0.4 + (i * 17 % 5) * 0.35;
    rows.push_back({close - 0.6 + (i % 3) * 0.5, close + spread, close - spread * 1.2, close, 100.0 + i, 0});
  }
  return rows;
}

// Fields stand in the order of the constructor's arguments, since the tests fill them by position.
// As Reference reads them, method 1 is weighted, 2 exponential and anything else simple;
// channelMethod 1 is the true range, 2 the standard deviation and anything else the averaged
// high-low range.
struct Params {
  uint16_t period;
  uint16_t method;
  int32_t price;
  double deviation;
  int32_t channelPeriod;
  int32_t channelMethod;
};

std::unique_ptr<CStudyKC> MakeKc(CPriceSeries& series, const Params& p) {
  return std::make_unique<CStudyKC>(nullptr, &series, 0, p.period, p.method, p.price, p.deviation, p.channelPeriod,
                                    p.channelMethod);
}

std::string Name(const Params& p) {
  char text[96];
  std::snprintf(text, sizeof text, "n %u method %u price %d D %.2f L %d channel %d", p.period, p.method, p.price,
                p.deviation, p.channelPeriod, p.channelMethod);
  return text;
}

double Price(const Row& r, int32_t field) {
  // Field 3, the close, has no case of its own and shares the default with unknown numbers.
  switch (field) {
    case 0: return r.open;
    case 1: return r.high;
    case 2: return r.low;
    case 4: return (r.high + r.low) / 2;
    case 5: return (r.high + r.low + r.close) / 3;
    default: return r.close;
  }
}

// The averages written out per output, each from its definition, keyed by
// the input they end at (NaN where there is none).
std::vector<double> Average(const std::vector<double>& x, int m, int method) {
  // Expects m of at least 1, because the window loop below starts at index m - 1.
  const int n = static_cast<int>(x.size());
  std::vector<double> out(x.size(), std::nan(""));
  // Too few inputs leave every entry NaN, which Reference reads as no point on that bar.
  if (n < m) return out;
  if (method == 2) {
    // The exponential average is seeded with the first input and gives values from input 1 at the
    // earliest. For 2, 4, 8 with m = 3 the factor is 2 / 4: 2 becomes 3, then 5.5, and 5.5 is the
    // single output. With m = 1 input 0 still has no value, though its window would be full.
    double a = x[0];
    for (int j = 1; j < n; ++j) {
      a += (x[static_cast<size_t>(j)] - a) * 2.0 / (m + 1);
      if (j >= m - 1) out[static_cast<size_t>(j)] = a;
    }
    return out;
  }
  for (int j = m - 1; j < n; ++j) {
    double sum = 0, weights = 0;
    for (int w = 1; w <= m; ++w) {
      // w runs from the oldest input of the window to the newest, so the newest weighs m. For 1,
      // 2, 3 that is (1 + 4 + 9) / 6.
      const double weight = method == 1 ? w : 1;
      sum += weight * x[static_cast<size_t>(j - m + w)];
      weights += weight;
    }
    out[static_cast<size_t>(j)] = sum / weights;
  }
  return out;
}

// l sets where the values start and n how strongly they are smoothed; the two are independent.
// Exactly l rows still give no value, because the first one falls on bar l.
std::vector<double> TrueRangeAverage(const std::vector<Row>& rows, int l, int n) {
  std::vector<double> out(rows.size(), std::nan(""));
  if (static_cast<int>(rows.size()) < l) return out;
  auto tr = [&](size_t t) {
    const Row& r = rows[t];
    // Bar 0 has no previous close, so its true range is just high less low.
    if (t == 0) return r.high - r.low;
    const double pc = rows[t - 1].close;
    return std::max({r.high - r.low, std::fabs(pc - r.high), std::fabs(pc - r.low)});
  };
  double atr = 0;
  // The seed adds the true ranges of bars 0 to l - 2 and divides by n, not by their count. The
  // smoothing then goes on at bar l, so the range of bar l - 1 enters neither step. With l = 3, n
  // = 2 and ranges 2, 3, 4, 5 the seed is 2.5 and bar 3 gives (2.5 + 5) / 2 = 3.75.
  for (int t = 0; t < l - 1; ++t) atr += tr(static_cast<size_t>(t));
  atr /= n;
  for (size_t t = static_cast<size_t>(l); t < rows.size(); ++t) {
    atr = ((n - 1) * atr + tr(t)) / n;
    out[t] = atr;
  }
  return out;
}

// Population form: the squares are divided by l, not l - 1. l must be at least 1, or the unsigned
// start index would wrap; with fewer than l inputs the loop does not run and all entries stay NaN.
std::vector<double> Deviation(const std::vector<double>& x, int l) {
  std::vector<double> out(x.size(), std::nan(""));
  for (size_t t = static_cast<size_t>(l - 1); t < x.size(); ++t) {
    double mean = 0;
    for (size_t i = t + 1 - static_cast<size_t>(l); i <= t; ++i) mean += x[i] / l;
    double squares = 0;
    for (size_t i = t + 1 - static_cast<size_t>(l); i <= t; ++i) squares += (x[i] - mean) * (x[i] - mean);
    out[t] = std::sqrt(squares / l);
  }
  return out;
}

// Upper, middle, lower: a point on every bar where both series have a value.
std::array<std::vector<CStudyValue>, 3> Reference(const std::vector<Row>& rows, const Params& p) {
  // Both inputs are indexed by bar, which lets the middle and band arrays below be matched by
  // position alone.
  std::vector<double> prices, ranges;
  for (const Row& r : rows) {
    prices.push_back(Price(r, p.price));
    ranges.push_back(r.high - r.low);
  }
  const std::vector<double> middle = Average(prices, p.period, p.method);
  // The roles of the periods change with the band width. The true range takes the channel period
  // as l and the line's own period as its smoothing n, while the plain range is averaged with the
  // same method as the middle line. The deviation measures the chosen price, not the range.
  const std::vector<double> band = p.channelMethod == 1   ? TrueRangeAverage(rows, p.channelPeriod, p.period)
                                   : p.channelMethod == 2 ? Deviation(prices, p.channelPeriod)
                                                          : Average(ranges, p.channelPeriod, p.method);
  std::array<std::vector<CStudyValue>, 3> out;
  for (size_t t = 0; t < rows.size(); ++t) {
    // The later of the two series decides the first point. With period 5 and a true range of L =
    // 12 the middle exists from bar 4 and the band from bar 12, so all three lines start at bar
    // 12.
    if (std::isnan(middle[t]) || std::isnan(band[t])) continue;
    const int32_t bar = static_cast<int32_t>(t);
    out[0].push_back({bar, middle[t] + p.deviation * band[t]});
    out[1].push_back({bar, middle[t]});
    out[2].push_back({bar, middle[t] - p.deviation * band[t]});
  }
  return out;
}

void ExpectLine(const CStudyValueArray& line, const std::vector<CStudyValue>& expected, const std::string& what) {
  // A size mismatch leaves this helper before the loop could index past the shorter list; the
  // calling test carries on with its next line.
  ASSERT_EQ(line.size(), expected.size()) << what;
  for (size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(line[i].bar, expected[i].bar) << what << " point " << i;
    // Bars must match exactly, values within a relative 1e-9 that does not shrink below 1e-9
    // absolute. The reference sums every window afresh, so its rounding may differ from the
    // study's.
    EXPECT_NEAR(line[i].value, expected[i].value, 1e-9 * std::max(1.0, std::fabs(expected[i].value)))
        << what << " point " << i;
  }
}

// The same six values that the page defaults and the factory are checked against further down. A
// default-constructed study differs: it has multiplier 2.0 and price 3.
const Params kBuiltIn = {10, 2, 5, 1.0, 10, 0};

TEST(StudyKC, AveragesOfArraysByHand) {
  struct Case {
    std::vector<double> in;
    int32_t m;
    int32_t method;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, 3, 0, {2, 3, 4}},
      {{1, 2, 3, 4, 5}, 3, 1, {14.0 / 6, 20.0 / 6, 26.0 / 6}},  // (1 + 4 + 9) / 6 ...
      {{2, 4, 8}, 3, 2, {5.5}},                                 // 2 -> 3 -> 5.5 with b = 0.5
      {{2, 4, 8}, 1, 2, {4, 8}},                                // b = 1: input 0 gives nothing
      {{2, 4, 8}, 2, 7, {3, 6}},                                // an unknown method averages simply
      {{2, 4}, 3, 0, {}},                                       // fewer inputs than the period
      {{2, 4}, 3, 2, {}},
      {{2, 4}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The leftover 99 shows whether the output is replaced: the cases that expect nothing would
    // fail if it stayed.
    std::vector<double> out = {99.0};
    CStudyKC::AverageArray(c.in, c.m, c.method, out);
    ASSERT_EQ(out.size(), c.expected.size()) << c.m << "/" << c.method;
    for (size_t i = 0; i < out.size(); ++i) EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << c.m << "/" << c.method;
  }
}

TEST(StudyKC, TrueRangeAndDeviationByHand) {
  // Highs 10 12 11 13, lows 8 9 7 10, closes 9 11 8 12. True ranges 2, 3,
  // 4, 5. L = 3, n = 2: seed (2 + 3) / 2 = 2.5 at bar 2, then bar 3:
  // (2.5 + 5) / 2 = 3.75.
  std::vector<double> out;
  // Bar 3 is the one where the previous close matters: its high less low is 3, but the close of 8
  // before it lies 5 below the high of 13.
  CStudyKC::AverageTrueRange({10, 12, 11, 13}, {8, 9, 7, 10}, {9, 11, 8, 12}, 3, 2, out);
  EXPECT_EQ(out, std::vector<double>({3.75}));
  CStudyKC::AverageTrueRange({10, 12}, {8, 9}, {9, 11}, 3, 2, out);
  EXPECT_TRUE(out.empty());
  // A smoothing period of 0 would be a divisor, so the expected answer is an empty output, which
  // also has to replace whatever the call before left.
  CStudyKC::AverageTrueRange({10, 12, 11, 13}, {8, 9, 7, 10}, {9, 11, 8, 12}, 3, 0, out);
  EXPECT_TRUE(out.empty());

  // The mean is 5 and the squared distances add up to 32; 32 / 8 = 4, whose root is 2. Eight
  // inputs with a window of eight leave one value.
  CStudyKC::StandardDeviation({2, 4, 4, 4, 5, 5, 7, 9}, 8, out);
  EXPECT_EQ(out, std::vector<double>({2.0}));
  CStudyKC::StandardDeviation({1, 3, 5}, 2, out);
  EXPECT_EQ(out, std::vector<double>({1.0, 1.0}));
}

TEST(StudyKC, ChannelsOfEveryMethodAndBandWidth) {
  const std::vector<Row> rows = VariedRows(70);
  auto series = MakeSeries(rows);
  const Params cases[] = {
      kBuiltIn,
      {10, 0, 3, 2.0, 10, 0},
      {7, 1, 4, 1.5, 5, 0},
      {5, 2, 5, 1.0, 12, 1},  // true range, L above n: band and lines from bar 12
      {12, 0, 0, 2.0, 4, 1},
      {9, 1, 1, 2.5, 20, 2},
      {1, 2, 3, 1.0, 2, 0},  // exponential of 1: one middle value fewer than the bars
      {6, 0, 2, 0.0, 8, 2},  // multiplier 0: the lines coincide
      {80, 2, 5, 1.0, 10, 0},
      // The price is the high, low or close the band width reads too.
      {8, 0, 1, 2.0, 6, 1},
      {8, 2, 2, 1.0, 6, 1},
      {8, 1, 3, 1.5, 6, 1},
      {8, 0, 1, 2.0, 6, 0},
      {8, 2, 2, 1.0, 6, 0},
  };
  // The case with period 80 is longer than the 70 bars, so its reference is empty and ExpectLine
  // checks that the study draws no points either. The checks on the last bar are therefore skipped
  // for it.
  for (const Params& p : cases) {
    auto kc = MakeKc(*series, p);
    kc->SetStudyData();
    const auto expected = Reference(rows, p);
    for (int k = 0; k < 3; ++k) ExpectLine(kc->GetValues(k), expected[static_cast<size_t>(k)], Name(p));
    if (!kc->GetValues(1).empty()) {
      EXPECT_EQ(kc->GetValues(1).back().bar, 69) << Name(p);
      EXPECT_EQ(kc->GetPriceField(), p.price) << Name(p);
    }
  }
  auto atr = MakeKc(*series, {5, 2, 5, 1.0, 12, 1});
  atr->SetStudyData();
  EXPECT_EQ(atr->GetValues(0).front().bar, 12);
  auto flat = MakeKc(*series, {6, 0, 2, 0.0, 8, 2});
  flat->SetStudyData();
  // Adding or subtracting zero times the band changes no bit of the middle value, so exact
  // equality is right here.
  for (size_t i = 0; i < flat->GetValues(0).size(); ++i) {
    EXPECT_EQ(flat->GetValues(0)[i].value, flat->GetValues(1)[i].value);
    EXPECT_EQ(flat->GetValues(2)[i].value, flat->GetValues(1)[i].value);
  }
}

TEST(StudyKC, AShortOrTickSeriesLeavesNothingOfTheLastComputation) {
  auto longer = MakeSeries(VariedRows(40));
  auto shorter = MakeSeries(VariedRows(6));
  auto ticks = MakeSeries(VariedRows(40), kPeriodPerTick);
  auto kc = MakeKc(*longer, kBuiltIn);
  kc->SetStudyData();
  ASSERT_FALSE(kc->GetValues(1).empty());
  // The first series is too short for period 10; the second has enough bars but is a tick series.
  // The longer series is computed again before each, so there are old points that could be left
  // behind.
  for (CPriceSeries* other : {shorter.get(), ticks.get()}) {
    kc->SetSeries(longer.get());
    kc->SetStudyData();
    kc->SetSeries(other);
    kc->SetStudyData();
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(kc->GetValues(k).empty()) << k;
    EXPECT_TRUE(kc->GetBands().empty());
  }
  // A tick series takes no live bar either and draws nothing.
  kc->AddBar(*ticks->PeekBar(0), 40);
  EXPECT_TRUE(kc->GetValues(1).empty());
  auto chart = StudyChart(MakeSeries(VariedRows(40), kPeriodPerChange));
  auto& onTicks = chart.Attach(MakeKc(*chart.Series(), kBuiltIn));
  onTicks.SetStudyData();
  onTicks.Draw(chart.dc);
  EXPECT_TRUE(chart.dc.calls.empty());
}

TEST(StudyKC, LiveStepsEqualAFullRecompute) {
  auto bars = MakeSeries(VariedRows(60));
  // Every average with every band width. The live steps sum the window
  // afresh where the full computation lets the weighted average's and the
  // deviation's sums follow the window: the two agree within 1e-12.
  for (uint16_t method : {0, 1, 2}) {
    for (int32_t channel : {0, 1, 2}) {
      // The pairs put the line's period above the channel's, then below it, then at 1, where the
      // exponential average starts one bar late.
      for (auto [period, channelPeriod] : {std::pair<uint16_t, int32_t>{7, 5}, {5, 12}, {1, 2}}) {
        const Params p = {period, method, 5, 1.5, channelPeriod, channel};
        // Past both periods, and below them, where the bar that makes the
        // series long enough starts the lines.
        for (int32_t firstBars : {std::max<int32_t>(p.period, p.channelPeriod) + 2, 1}) {
          LiveCheckOptions options;
          options.firstBars = firstBars;
          options.tolerance = 1e-12;
          EXPECT_TRUE(ExpectLiveEqualsRecompute(
              [p](CPriceSeries& s) { return std::unique_ptr<CStudy>(MakeKc(s, p).release()); }, *bars, options))
              << Name(p) << " from " << firstBars;
        }
      }
    }
  }

  // Parameters changed between two live bars: the next bar computes
  // everything with them.
  auto grown = CopyFirstBars(*bars, 40);
  // The study starts on bars 0 to 39. For each live bar the study is stepped first and the series
  // receives its own copy afterwards, so grown holds all 42 bars by the time the fresh study reads
  // it.
  auto kc = MakeKc(*grown, kBuiltIn);
  kc->SetStudyData();
  kc->AddBar(*bars->PeekBar(40), 40);
  grown->AddBar(std::make_unique<CPriceBar>(*bars->PeekBar(40)));
  kc->SetParameters(8, 1, 3, 2.0, 6, 1);
  kc->AddBar(*bars->PeekBar(41), 41);
  grown->AddBar(std::make_unique<CPriceBar>(*bars->PeekBar(41)));
  auto fresh = MakeKc(*grown, {8, 1, 3, 2.0, 6, 1});
  fresh->SetStudyData();
  for (int k = 0; k < 3; ++k) {
    // Compared without a tolerance, unlike the live steps above: after the parameter change both
    // studies get their values from the full computation.
    ASSERT_EQ(kc->GetValues(k).size(), fresh->GetValues(k).size()) << k;
    for (size_t i = 0; i < kc->GetValues(k).size(); ++i)
      EXPECT_EQ(kc->GetValues(k)[i].value, fresh->GetValues(k)[i].value) << k << " " << i;
  }
}

TEST(StudyKC, TaggedBlockOlderFormAndDamagedValues) {
  auto series = MakeSeries(VariedRows(20));
  auto kc = MakeKc(*series, {14, 1, 4, 2.5, 20, 2});
  auto copy = RoundTrip(*kc);
  EXPECT_EQ(copy->GetPeriod(1), 14);
  EXPECT_EQ(copy->GetPeriod2(1), 1);
  EXPECT_EQ(copy->GetBandPrice(), 4);
  EXPECT_EQ(copy->GetDeviation(), 2.5);
  EXPECT_EQ(copy->GetChannelPeriod(), 20);
  EXPECT_EQ(copy->GetChannelMethod(), 2);

  // The tag and the four values, written by hand.
  const std::string tag("\xF8\xD4\x06\xC8\xF7\xD5\xAB\x4D\xBC\xEA\x75\x12\x2F\x1A\xB5\xD7", 16);
  const std::string stored = StoreBlock(*kc);
  const std::string values(
      "\x04\x00\x00\x00"
      "\x00\x00\x00\x00\x00\x00\x04\x40"  // 2.5
      "\x14\x00\x00\x00\x02\x00\x00\x00",
      20);
  // The block ends in 36 bytes: a tag of 16, then 20 of values, namely price (4), multiplier (8),
  // channel period (4) and channel method (4), low byte first.
  ASSERT_GE(stored.size(), 36u);
  EXPECT_EQ(stored.substr(stored.size() - 36), tag + values);
  // What precedes the tag still carries period 14 and method 1, which is why every tail below is
  // expected to load with period 14.
  const std::string head = stored.substr(0, stored.size() - 36);

  struct Case {
    std::string tail;
    int32_t price;
    double deviation;
    int32_t channelPeriod;
    int32_t channelMethod;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::string damagedDouble(8, '\0');
  std::memcpy(damagedDouble.data(), &nan, 8);
  const Case cases[] = {
      // Price 1, multiplier 0.5, L 7, method 1.
      {tag + std::string("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\xE0\x3F\x07\x00\x00\x00\x01\x00\x00\x00", 20), 1,
       0.5, 7, 1},
      // No tag: the older form's defaults, L = period 1.
      {"", 5, 1.0, 14, 0},
      // L 0, method 9, price -4, a multiplier that is no number.
      {tag + std::string("\xFC\xFF\xFF\xFF", 4) + damagedDouble + std::string("\x00\x00\x00\x00\x09\x00\x00\x00", 8), 3,
       1.0, 2, 0},
      // L 60000 and a method of -1.
      {tag + std::string("\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\xF0\x3F\x60\xEA\x00\x00\xFF\xFF\xFF\xFF", 20), 3,
       1.0, 10000, 0},
  };
  // Bad values are replaced one by one, not the block as a whole: price -4 becomes 3, a multiplier
  // that is no number 1.0, L 0 becomes 2 and L 60000 becomes 10000, and methods 9 and -1 become 0.
  for (const Case& c : cases) {
    CStudyKC loaded;
    EXPECT_EQ(LoadBlock(loaded, head + c.tail), 0u);
    EXPECT_EQ(loaded.GetPeriod(1), 14);
    EXPECT_EQ(loaded.GetBandPrice(), c.price);
    EXPECT_EQ(loaded.GetDeviation(), c.deviation);
    EXPECT_EQ(loaded.GetChannelPeriod(), c.channelPeriod);
    EXPECT_EQ(loaded.GetChannelMethod(), c.channelMethod);
  }

  // A block cut inside the values fails cleanly and changes nothing.
  CStudyKC cut;
  const double before = cut.GetDeviation();
  // Six bytes hold the complete price but just two of the multiplier's eight, so reading stops in
  // the middle of the values.
  EXPECT_ANY_THROW(LoadBlock(cut, head + tag + std::string("\x01\x00\x00\x00\x00\x00", 6)));
  EXPECT_EQ(cut.GetDeviation(), before);
  EXPECT_EQ(cut.GetChannelPeriod(), 10);

  // A period of 0 or 60000 in the moving-average block: 1 and 10000.
  for (auto [stored16, expected] : {std::pair<uint16_t, int>{0, 1}, {60000, 10000}}) {
    std::string bytes = head + tag + values;
    // The moving-average block is the last 20 bytes of the head and begins with period 1 as 16
    // bits, low byte first: 60000 is written as 60 EA.
    const size_t at = head.size() - 20;
    bytes[at] = static_cast<char>(stored16 & 0xFF);
    bytes[at + 1] = static_cast<char>(stored16 >> 8);
    CStudyKC loaded;
    EXPECT_EQ(LoadBlock(loaded, bytes), 0u);
    EXPECT_EQ(loaded.GetPeriod(1), expected);
    // Computing with the corrected period on 20 bars has to finish, with 1 as well as with 10000,
    // which is far longer than the series.
    loaded.SetSeries(series.get());
    loaded.SetStudyData();
  }
}

TEST(StudyKC, DefaultsPageFactoryAndLegend) {
  CStudyKC empty;
  EXPECT_EQ(empty.GetType(), 561);
  EXPECT_EQ(empty.GetNameId(), 11622);
  EXPECT_EQ(empty.GetLineCount(), 3);
  EXPECT_EQ(empty.GetDeviation(), 2.0);
  EXPECT_EQ(empty.GetBandPrice(), 3);
  EXPECT_EQ(empty.GetChannelPeriod(), 10);
  EXPECT_EQ(empty.GetMinderTypeIndex(), 56);

  CStdKCParaData page;
  empty.FillDefaultParams(page);
  EXPECT_EQ(std::make_tuple(page.m_period, page.m_method, page.m_price, page.m_deviation, page.m_channelPeriod,
                            page.m_channelMethod),
            std::make_tuple(10u, 2, 5, 1.0, 10, 0));
  auto data = empty.CreateParamData();
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->GetPageClassName(), "CStdKCParaPage");

  auto series = MakeSeries(VariedRows(30));
  auto made = MakeStudy(561, 0, nullptr, series.get(), true);
  ASSERT_NE(made, nullptr);
  auto* kc = static_cast<CStudyKC*>(made.get());
  EXPECT_EQ(std::make_tuple(kc->GetPeriod(1), kc->GetPeriod2(1), kc->GetBandPrice(), kc->GetDeviation(),
                            kc->GetChannelPeriod(), kc->GetChannelMethod()),
            std::make_tuple(uint16_t{10}, uint16_t{2}, 5, 1.0, 10, 0));
  // The page's variables, kept inside their limits.
  CNewStudyParamVars vars;
  // The study held the built-in values until now, so the result shows the variables arriving:
  // period 1, method 0, price 3 and L 2 are the corrected values, while 1.75 passes unchanged.
  vars.i16 = {0, 5, 9, 1, 0, 3};
  vars.f64[0] = 1.75;
  FindStudyType(561)->apply(*made, vars);
  EXPECT_EQ(std::make_tuple(kc->GetPeriod(1), kc->GetPeriod2(1), kc->GetBandPrice(), kc->GetDeviation(),
                            kc->GetChannelPeriod(), kc->GetChannelMethod()),
            std::make_tuple(uint16_t{1}, uint16_t{0}, 3, 1.75, 2, 0));

  // Title and parameters, then each line's newest value.
  auto chart = StudyChart(MakeCloseSeries(std::vector<double>(20, 10.0)));
  // Constant closes have a deviation of 0, so the three lines coincide at 10 and the legend's text
  // can be written out by hand.
  auto& shown = chart.Attach(MakeKc(*chart.Series(), {10, 1, 3, 1.0, 10, 2}));
  shown.SetStudyData();
  int32_t x = 0;
  shown.DrawLegend(chart.dc, 0, false, x, 4);
  EXPECT_EQ(chart.dc.Texts(), std::vector<std::string>({"KC(WMA, 10)(D, 1.0)(SD, 10)", "Upper 10.00000  ",
                                                        "Middle 10.00000  ", "Lower 10.00000  ", "     "}));
  chart.dc.calls.clear();
  auto none = StudyChart(MakeCloseSeries({1, 2}));
  // Two bars fill neither period, so the values read 0. The unknown methods 7 and 5 are shown
  // under the names of the ones they fall back to, SMA and KC.
  auto& blank = none.Attach(MakeKc(*none.Series(), {10, 7, 3, 2.0, 12, 5}));
  blank.SetStudyData();
  // Line type 5 hides the middle line, and its entry is then missing from the legend.
  blank.Style(1).lineType = 5;
  x = 0;
  blank.DrawLegend(none.dc, 0, false, x, 4);
  EXPECT_EQ(none.dc.Texts(),
            std::vector<std::string>({"KC(SMA, 10)(D, 2.0)(KC, 12)", "Upper 0.000000  ", "Lower 0.000000  ", "     "}));
}
}  // namespace CV_TEST_NS
