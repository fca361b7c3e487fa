// Small pieces the indicator studies share that need the bar series.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "history/series/price_series.h"
#include "studies/framework/study.h"

// One step of an exponential average, as price * alpha + last * (1 - alpha):
// price * alpha does not wait on the bar before, so a bar waits on one
// multiplication and one addition only. A full computation, its live steps
// and every study built on the average take it in this order, so they agree
// to the bit.
inline double EmaStep(double last, double price, double alpha) { return price * alpha + last * (1.0 - alpha); }

// Two bars of an exponential average at once, for a full computation's long
// runs: `before` takes the first bar's step as EmaStep takes it, `average`
// the second's from the average before the pair, E * keep^2 plus both
// prices' weights, so the chain waits on one product and one sum every two
// bars. `keep` is 1 - alpha, `keep2` its square. Within rounding of two
// EmaSteps, not to the bit: live steps go on from it within the tolerance.
inline void EmaPairStep(double& average, double& before, double x1, double x2, double alpha, double keep,
                        double keep2) {
  const double first = x1 * alpha;
  before = first + average * keep;
  average = (first * keep + x2 * alpha) + average * keep2;
}

// `value` where `keep`, else 0, chosen without a branch: for choices that
// follow the prices, which no branch can foresee.
inline double KeepIf(bool keep, double value) {
  return std::bit_cast<double>(std::bit_cast<uint64_t>(value) & (uint64_t{0} - static_cast<uint64_t>(keep)));
}

// The price a study reads of a bar by its price field code: 0 open, 1 high,
// 2 low, 3 close, 4 (high + low) / 2, 5 (high + low + close) / 3; anything
// else (-1 unset included) reads the close.
double StudyPrice(const CPriceBar& bar, int32_t field);

// One price column of the series followed, when given, by the field of
// `next` (the bar about to be appended). Without `next` it is the series'
// own column; with it, a copy in `scratch`.
std::span<const double> SeriesColumn(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                                     std::vector<double>& scratch);

// The column of a plain price field code: 0 open, 1 high, 2 low, anything
// else the close.
inline PriceColumn PriceFieldColumn(int32_t field) {
  switch (field) {
    case 0: return kColumnOpen;
    case 1: return kColumnHigh;
    case 2: return kColumnLow;
    default: return kColumnClose;
  }
}

// The bars are separate heap objects, one cache miss each when read in
// turn: a loop over them has the bar kBarFetchAhead places ahead fetched
// meanwhile.
inline constexpr int32_t kBarFetchAhead = 16;
inline void FetchBarAhead(const CPriceBar* bar) {
  const char* at = reinterpret_cast<const char*>(bar);
  __builtin_prefetch(at);
  __builtin_prefetch(at + sizeof(CPriceBar) - 1);
}

// The prices of a study's price field (as StudyPrice reads one bar) over the
// series and, when given, `next`: a column for the plain fields, else
// computed into `scratch`.
std::span<const double> StudyPrices(const CPriceSeries& series, const CPriceBar* next, int32_t field,
                                    std::vector<double>& scratch);

// The weighted means (weights 1, oldest, to n) of every full window of n
// prices, put(i, mean) for i from n - 1 on. The weighted sum follows the
// window: with the newest price at weight n, every other weight falls by
// one, which takes the plain sum of the window off it. Both sums are taken
// afresh every 128 bars (or every n bars when n is longer), so rounding
// cannot build up over a long series.
template <class Put>
void RunningWeightedMeans(const double* prices, int32_t count, int32_t n, Put&& put) {
  if (n < 1) return;
  if (n == 1) {
    // One price weighs alone.
    for (int32_t i = 0; i < count; ++i) put(i, prices[i]);
    return;
  }
  const double inverse = 1.0 / (static_cast<double>(n) * static_cast<double>(n + 1) * 0.5);
  const double newest = n;
  const int32_t stretch = n > 128 ? n : 128;
  // Four runs of whole stretches side by side, each a quarter of them: each
  // stretch keeps its own sums and steps them as it would alone, the four
  // chains of sums overlap instead of each bar waiting on the bar before,
  // and each run reads and writes on in one direction, as the memory
  // prefetches it.
  constexpr int32_t kLanes = 4;
  const int32_t run = (count - (n - 1)) / stretch / kLanes;
  const int32_t span = run * stretch;
  for (int32_t r = 0; r < run; ++r) {
    const int32_t at = n - 1 + r * stretch;
    double weighted[kLanes] = {};
    double sum[kLanes] = {};
    for (int32_t j = 0; j < n; ++j)
      for (int32_t k = 0; k < kLanes; ++k) {
        const double p = prices[at + k * span - n + 1 + j];
        weighted[k] += static_cast<double>(j + 1) * p;
        sum[k] += p;
      }
    for (int32_t k = 0; k < kLanes; ++k) put(at + k * span, weighted[k] * inverse);
    for (int32_t t = 1; t < stretch; ++t)
      for (int32_t k = 0; k < kLanes; ++k) {
        const int32_t i = at + k * span + t;
        const double p = prices[i];
        weighted[k] += newest * p - sum[k];
        sum[k] += p - prices[i - n];
        put(i, weighted[k] * inverse);
      }
  }
  int32_t from = n - 1 + kLanes * span;
  for (; from < count; from += stretch) {
    const int32_t to = count < from + stretch ? count : from + stretch;
    double weighted = 0.0;
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      const double p = prices[from - n + 1 + j];
      weighted += static_cast<double>(j + 1) * p;
      sum += p;
    }
    put(from, weighted * inverse);
    for (int32_t i = from + 1; i < to; ++i) {
      const double p = prices[i];
      weighted += newest * p - sum;
      sum += p - prices[i - n];
      put(i, weighted * inverse);
    }
  }
}

// A window sum that follows its window bar by bar (the price leaving taken
// off, the one entering added) is taken afresh at every bar that this says,
// so rounding cannot build up over a long series. Live steps ask it too, so
// they keep the sums a full computation has.
inline constexpr int32_t kSumRestartBars = 1024;
// (Bars count from 0, so a mask of the low bits tells it.)
inline bool RestartsWindowSum(int32_t bar) { return (bar & (kSumRestartBars - 1)) == 0; }

// Where a study's values are a hundred times a difference of means, a
// sum's rounding shows there a hundredfold: such a sum is taken afresh at
// the end of every window length instead.
inline bool RestartsDifferenceSum(int32_t bar, int32_t window) { return bar % window == window - 1; }

// The plain sum of prices [from, to).
inline double WindowSum(const double* prices, int32_t from, int32_t to) {
  double sum = 0.0;
  for (int32_t j = from; j < to; ++j) sum += prices[j];
  return sum;
}

// The population deviations of every full window of n prices, put(i,
// deviation) for i from n - 1 on. The window's deviations from an anchor
// price and their squares are summed as it moves; the sums are taken afresh
// about the newest price every n bars, so they stay small and rounding
// cannot build up.
template <class Put>
void RunningDeviations(const double* prices, int32_t count, int32_t n, Put&& put) {
  if (n < 1) return;
  const double inverse = 1.0 / n;
  for (int32_t from = n - 1; from < count; from += n) {
    const int32_t to = count < from + n ? count : from + n;
    const double anchor = prices[from];
    double devSum = 0.0;
    double devSquares = 0.0;
    for (int32_t j = from - n + 1; j <= from; ++j) {
      const double d = prices[j] - anchor;
      devSum += d;
      devSquares += d * d;
    }
    for (int32_t i = from;;) {
      const double mean = devSum * inverse;
      const double variance = devSquares * inverse - mean * mean;
      put(i, variance > 0.0 ? std::sqrt(variance) : 0.0);
      if (++i >= to) break;
      const double d = prices[i] - anchor;
      const double d0 = prices[i - n] - anchor;
      devSum += d - d0;
      devSquares += d * d - d0 * d0;
    }
  }
}

// The changes in percent of every value over the one `lag` before it,
// (x[i] - x[i - lag]) / x[i - lag] * 100 into out[i - lag] for i from lag to
// count - 1; 0 where the older value is not above `floor` (its magnitude
// when `magnitude`). Several values to an instruction, each as written.
void PercentChanges(const double* x, int32_t lag, int32_t count, double floor, bool magnitude, double* out);
