// The studies whose full computation keeps running sums, smooths without
// a division a bar or takes the exponential step in another order, against the written-out order of operations in long
// double over a long random walk with price gaps: every point within 1e-12
// of the reference, relative to the value once it is above 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "history/series/price_series.h"
#include "studies/indicators/study_atr.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_ema.h"
#include "studies/indicators/study_kc.h"
#include "studies/indicators/study_macd.h"
#include "studies/indicators/study_rsi.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_sto.h"
#include "studies/indicators/study_wma.h"

namespace CV_TEST_NS {

constexpr int kLongBars = 1000000;

// Minute bars of a random walk; about one bar in 500 opens with a gap of
// up to a fifth of the price either way.
const CPriceSeries& LongWalk() {
  static std::unique_ptr<CPriceSeries> series = [] {
    auto made = std::make_unique<CPriceSeries>();
    made->SetPeriod(CBarPeriod(kPeriod1Minute));
    CTimeKey key(2020, 1, 2, 9, 30, 0);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    double close = 50.0;
    for (int i = 0; i < kLongBars; ++i) {
      double open = close;
      if (next() < 0.002) open = std::fmax(0.5, open * (0.8 + 0.4 * next()));
      close = std::fmax(0.5, open + (next() - 0.5) * 0.8);
      const double high = std::fmax(open, close) + next() * 0.3;
      const double low = std::fmax(0.1, std::fmin(open, close) - next() * 0.3);
      made->AddBar(std::make_unique<CPriceBar>(key, open, close, high, low, 1000.0, 1000.0 * close, 0.0));
      key.AddSeconds(60);
    }
    return made;
  }();
  return *series;
}

struct Walk {
  std::vector<long double> high, low, close;
};

Walk WalkOf(const CPriceSeries& series) {
  Walk walk;
  for (int32_t i = 0; i < series.GetBarCount(); ++i) {
    walk.high.push_back(series.PeekBar(i)->GetHigh());
    walk.low.push_back(series.PeekBar(i)->GetLow());
    walk.close.push_back(series.PeekBar(i)->GetClose());
  }
  return walk;
}

// The simple average as a recurrence: n times the average, less the price
// leaving, plus the price entering, over n (the value at bar n-1 is the
// mean of bars 0 to n-1).
std::vector<long double> SimpleReference(const Walk& walk, int n) {
  const std::vector<long double>& p = walk.close;
  std::vector<long double> out;
  long double sum = 0;
  for (int i = 0; i < n - 1; ++i) sum += p[static_cast<size_t>(i)];
  long double average = sum / n;
  long double dropped = 0;
  for (size_t i = static_cast<size_t>(n - 1); i < p.size(); ++i) {
    average = (n * average - dropped + p[i]) / n;
    dropped = p[i + 1 - static_cast<size_t>(n)];
    out.push_back(average);
  }
  return out;
}

// The exponential average in its written-out order: from the first price,
// E + (price - E) * 2 / (n + 1) at each later bar, a point from bar n - 1
// (bar 1 for n = 1).
std::vector<long double> ExponentialReference(const Walk& walk, int n) {
  const std::vector<long double>& p = walk.close;
  const long double alpha = 2.0L / (n + 1);
  std::vector<long double> out;
  long double average = p[0];
  for (size_t i = 1; i < p.size(); ++i) {
    average = average + (p[i] - average) * alpha;
    if (i + 1 >= static_cast<size_t>(std::max(n, 2))) out.push_back(average);
  }
  return out;
}

// The weighted average of every window taken afresh, weights 1 (oldest) to n.
std::vector<long double> WeightedReference(const Walk& walk, int n) {
  const std::vector<long double>& p = walk.close;
  std::vector<long double> out;
  for (size_t i = static_cast<size_t>(n - 1); i < p.size(); ++i) {
    long double sum = 0;
    for (int j = 0; j < n; ++j) sum += (j + 1) * p[i + 1 - static_cast<size_t>(n) + static_cast<size_t>(j)];
    out.push_back(sum / (n * (n + 1) * 0.5L));
  }
  return out;
}

// The true range's average: the seed at bar n-1 is the sum of the ranges of
// bars 0 to n-2 over n, then ((n-1) * average + range) / n from bar n on.
std::vector<long double> TrueRangeReference(const Walk& walk, int n) {
  std::vector<long double> out;
  long double sum = 0;
  long double average = 0;
  for (size_t i = 0; i < walk.close.size(); ++i) {
    long double range = walk.high[i] - walk.low[i];
    if (i > 0) {
      range = std::fmax(range, std::fabs(walk.close[i - 1] - walk.high[i]));
      range = std::fmax(range, std::fabs(walk.close[i - 1] - walk.low[i]));
    }
    const auto at = static_cast<size_t>(n - 1);
    if (i < at) {
      sum += range;
    } else if (i == at) {
      average = sum / n;
    } else {
      average = ((n - 1) * average + range) / n;
      out.push_back(average);
    }
  }
  return out;
}

// The strength index: gains and losses of changes 1 to n-1 over n seed it
// (shown at bar n), then each is ((n-1) * average + change) / n.
std::vector<long double> StrengthReference(const Walk& walk, int n) {
  const std::vector<long double>& c = walk.close;
  auto value = [](long double up, long double down) -> long double {
    if (down >= 0.00001L) return 100 - 100 / (up / down + 1);
    return up > 0 ? 100 : 0;
  };
  long double up = 0;
  long double down = 0;
  for (size_t i = 1; i < static_cast<size_t>(n); ++i) {
    up += std::fmax(c[i] - c[i - 1], 0.0L);
    down += std::fmax(c[i - 1] - c[i], 0.0L);
  }
  up /= n;
  down /= n;
  std::vector<long double> out{value(up, down)};
  for (size_t i = static_cast<size_t>(n) + 1; i < c.size(); ++i) {
    up = ((n - 1) * up + std::fmax(c[i] - c[i - 1], 0.0L)) / n;
    down = ((n - 1) * down + std::fmax(c[i - 1] - c[i], 0.0L)) / n;
    out.push_back(value(up, down));
  }
  return out;
}

// MACD 12/26/9: both averages start at the first price and step as
// price * 2 / (p + 1) + (1 - 2 / (p + 1)) * average; the signal starts at
// the first difference and steps by 2 / (9 + 1); the bars are twice the
// difference less the signal.
std::vector<std::vector<long double>> MacdReference(const Walk& walk) {
  const std::vector<long double>& c = walk.close;
  auto step = [](long double average, long double price, int p) {
    return price * 2 / (p + 1) + (1 - 2.0L / (p + 1)) * average;
  };
  std::vector<std::vector<long double>> lines(3);
  long double fast = c[0], slow = c[0], signal = 0;
  for (size_t i = 0; i < c.size(); ++i) {
    if (i > 0) {
      fast = step(fast, c[i], 12);
      slow = step(slow, c[i], 26);
    }
    const long double difference = fast - slow;
    signal = i == 0 ? difference : signal + (difference - signal) * (2 / (9 + 1.0L));
    lines[0].push_back(difference);
    lines[1].push_back(signal);
    lines[2].push_back((difference - signal) * 2);
  }
  return lines;
}

// Bollinger 20: the middle is the mean of each window, its weighted mean
// (weights 1, oldest, to 20) or the exponential average from the first
// price by 2 / 21; the bands lie twice the population deviation of the
// window about its mean above and below the middle.
std::vector<std::vector<long double>> BollingerReference(const Walk& walk, int method) {
  const std::vector<long double>& c = walk.close;
  const size_t n = 20;
  const long double alpha = 2.0L / (n + 1);
  std::vector<std::vector<long double>> lines(3);
  long double ema = c[0];
  for (size_t i = 0; i < c.size(); ++i) {
    if (i > 0) ema = c[i] * alpha + ema * (1 - alpha);
    if (i + 1 < n) continue;
    long double sum = 0;
    long double weighted = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) {
      sum += c[j];
      weighted += static_cast<long double>(j + n - i) * c[j];
    }
    const long double mean = sum / n;
    long double squares = 0;
    for (size_t j = i + 1 - n; j <= i; ++j) squares += (c[j] - mean) * (c[j] - mean);
    const long double half = std::sqrt(squares / n) * 2;
    const long double middle = method == CStudyBOLL::kSimple     ? mean
                               : method == CStudyBOLL::kWeighted ? weighted / (n * (n + 1) / 2.0L)
                                                                 : ema;
    lines[0].push_back(middle);
    lines[1].push_back(middle + half);
    lines[2].push_back(middle - half);
  }
  return lines;
}

// Stochastics p/k/d: %K is 100 times the sum of the last k (close - lowest
// low of p bars) over the sum of the last k (highest high - lowest low), %D
// the mean of the last d %K values (from one bar after its first full
// window), J = 3 %K - 2 %D.
std::vector<std::vector<long double>> StochasticReference(const Walk& walk, int p, int k, int d) {
  const size_t count = walk.close.size();
  std::vector<long double> diff(count), range(count), kValues(count);
  std::vector<std::vector<long double>> lines(3);
  for (size_t i = static_cast<size_t>(p - 1); i < count; ++i) {
    long double hh = 0;
    long double ll = 1e9L;
    for (size_t j = i + 1 - static_cast<size_t>(p); j <= i; ++j) {
      hh = std::fmax(hh, walk.high[j]);
      ll = std::fmin(ll, walk.low[j]);
    }
    diff[i] = walk.close[i] - ll;
    range[i] = hh - ll;
    if (i < static_cast<size_t>(p + k - 1)) continue;
    long double sumDiff = 0;
    long double sumRange = 0;
    for (size_t j = i + 1 - static_cast<size_t>(k); j <= i; ++j) {
      sumDiff += diff[j];
      sumRange += range[j];
    }
    kValues[i] = sumRange == 0 ? 0 : 100 * sumDiff / sumRange;
    lines[0].push_back(kValues[i]);
    if (i < static_cast<size_t>(p + k + d - 1)) continue;
    long double sum = 0;
    for (size_t j = i + 1 - static_cast<size_t>(d); j <= i; ++j) sum += kValues[j];
    lines[1].push_back(sum / d);
    lines[2].push_back(3 * kValues[i] - 2 * (sum / d));
  }
  return lines;
}

// Keltner 20 on the close: the weighted mean of each window (weights 1,
// oldest, to 20) with bands twice the window's population deviation above
// and below it, which are the weighted Bollinger bands' lines with the
// upper line first.
std::vector<std::vector<long double>> KeltnerReference(const Walk& walk) {
  std::vector<std::vector<long double>> bands = BollingerReference(walk, CStudyBOLL::kWeighted);
  std::swap(bands[0], bands[1]);
  return bands;
}

TEST(StudyLongReference, FullComputationsStayWithinTheWrittenOutOrder) {
  const CPriceSeries& series = LongWalk();
  auto& bars = const_cast<CPriceSeries&>(series);
  const Walk walk = WalkOf(series);
  using Lines = std::vector<std::vector<long double>>;
  auto byPeriod = [&walk](std::vector<long double> (*reference)(const Walk&, int), std::vector<int> periods) {
    Lines lines;
    for (int n : periods) lines.push_back(reference(walk, n));
    return lines;
  };
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CStudy>()> make;
    std::function<Lines()> reference;
  };
  const Case cases[] = {
      {"SMA", [&] { return std::make_unique<CStudySMA>(nullptr, &bars, 0, 1, 2, 20, 250, 3000, kLineMaskAll); },
       [&] {
         return byPeriod(SimpleReference, {1, 2, 20, 250, 3000});
       }},
      {"EMA", [&] { return std::make_unique<CStudyEMA>(nullptr, &bars, 0, 1, 2, 20, 250, 3000, kLineMaskAll); },
       [&] {
         return byPeriod(ExponentialReference, {1, 2, 20, 250, 3000});
       }},
      {"WMA", [&] { return std::make_unique<CStudyWMA>(nullptr, &bars, 0, 1, 2, 20, 60, 0, kLineMaskAll); },
       [&] {
         return byPeriod(WeightedReference, {1, 2, 20, 60});
       }},
      {"ATR", [&] { return std::make_unique<CStudyATR>(nullptr, &bars, 0, 14); },
       [&] { return byPeriod(TrueRangeReference, {14}); }},
      {"ATR1", [&] { return std::make_unique<CStudyATR>(nullptr, &bars, 0, 1); },
       [&] { return byPeriod(TrueRangeReference, {1}); }},
      {"RSI", [&] { return std::make_unique<CStudyRSI>(nullptr, &bars, 0, 14, 6, 3); },
       [&] { return byPeriod(StrengthReference, {14}); }},
      {"RSI2", [&] { return std::make_unique<CStudyRSI>(nullptr, &bars, 0, 2, 6, 3); },
       [&] { return byPeriod(StrengthReference, {2}); }},
      {"MACD", [&] { return std::make_unique<CStudyMACD>(nullptr, &bars, 0, 12, 26, 9); },
       [&] { return MacdReference(walk); }},
      {"BOLL", [&] { return std::make_unique<CStudyBOLL>(nullptr, &bars, 0, 20, CStudyBOLL::kSimple, 2.0, 0, 3); },
       [&] { return BollingerReference(walk, CStudyBOLL::kSimple); }},
      {"BOLL weighted",
       [&] { return std::make_unique<CStudyBOLL>(nullptr, &bars, 0, 20, CStudyBOLL::kWeighted, 2.0, 0, 3); },
       [&] { return BollingerReference(walk, CStudyBOLL::kWeighted); }},
      {"BOLL exponential",
       [&] { return std::make_unique<CStudyBOLL>(nullptr, &bars, 0, 20, CStudyBOLL::kExponential, 2.0, 0, 3); },
       [&] { return BollingerReference(walk, CStudyBOLL::kExponential); }},
      {"KC", [&] { return std::make_unique<CStudyKC>(nullptr, &bars, 0, 20, 1, 3, 2.0, 20, 2); },
       [&] { return KeltnerReference(walk); }},
      // Windows of 14 and 5 bars; the last k and d values sit in rings that
      // wrap at other lengths than the windows.
      {"STO", [&] { return std::make_unique<CStudySTO>(nullptr, &bars, 0, 14, 3, 3, 0); },
       [&] { return StochasticReference(walk, 14, 3, 3); }},
      {"STO 5/6/7", [&] { return std::make_unique<CStudySTO>(nullptr, &bars, 0, 5, 6, 7, 0); },
       [&] { return StochasticReference(walk, 5, 6, 7); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CStudy> study = c.make();
    study->SetStudyData();
    const Lines expectedLines = c.reference();
    for (size_t k = 0; k < expectedLines.size(); ++k) {
      const std::vector<long double>& expected = expectedLines[k];
      const CStudyValueArray& line = study->GetValues(static_cast<int>(k));
      ASSERT_EQ(line.size(), expected.size()) << c.name << " line " << k;
      size_t worst = 0;
      long double worstError = 0;
      for (size_t i = 0; i < line.size(); ++i) {
        const long double error = std::fabs(line[i].value - expected[i]) / std::fmax(1.0L, std::fabs(expected[i]));
        if (error > worstError) {
          worstError = error;
          worst = i;
        }
      }
      EXPECT_LE(worstError, 1e-12L) << c.name << " line " << k << " at point " << worst << ": " << line[worst].value
                                    << " against " << static_cast<double>(expected[worst]);
      EXPECT_EQ(line.back().bar, series.GetBarCount() - 1) << c.name;
    }
  }
}

}  // namespace CV_TEST_NS
