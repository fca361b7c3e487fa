#include "studies/indicators/study_boll.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/strings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"

#include "platform/simd.h"

namespace {

constexpr int kMethodNameIds[] = {16589, 16590, 16591};
constexpr const char* kMethodNames[] = {"SIMPLE", "WEIGHTED", "EXPONENTIAL"};
constexpr int32_t kBollLineColor = 26;
constexpr int kBandLines = 3;
// The doubles of a cache line, for the prefetches of the lines ahead.
constexpr int kCacheLineDoubles = 8;

// The page's defaults, which differ from the built-in defaults of a study
// reset without a page.
constexpr uint16_t kPagePeriod = 20;
constexpr double kPageFactor = 2.0;
constexpr int kPagePriceClose = 3;

// The window's sums about an anchor price (deviations and their squares)
// and its prices weighted 1, 2, ... from the oldest, taken afresh.
void SumsAbout(const double* first, const double* last, double anchor, double& devSum, double& devSquares,
               double& weighted) {
  devSum = devSquares = weighted = 0.0;
  double weight = 1.0;
  for (const double* v = first; v != last; ++v, weight += 1.0) {
    const double d = *v - anchor;
    devSum += d;
    devSquares += d * d;
    weighted += weight * *v;
  }
}

// The population deviation around the simple mean of a full window of n
// prices, whatever the middle line's method, times the factor.
// Over n prices, `inverse` being 1/n: the divisions are taken as
// multiplications, which the computation of every bar can afford.
double BandHalfWidth(double devSum, double devSquares, double inverse, double factor) {
  const double mean = devSum * inverse;
  const double variance = devSquares * inverse - mean * mean;
  return variance > 0.0 ? std::sqrt(variance) * factor : 0.0;
}

// What a full computation carries from bar to bar.
struct BandSums {
  double sum = 0.0;
  double weighted = 0.0;
  double anchor = 0.0;
  double devSum = 0.0;
  double devSquares = 0.0;
  double emaLast = 0.0;
  double emaPrev = 0.0;
};

// Where a flush writes: the three lines' points of its first bar, that bar
// and how many bars follow; the sums are the writer's.
struct BandFlush {
  double* middles;
  double* uppers;
  double* lowers;
  const double* middle;
  const double* devSum;
  const double* devSquares;
  int size;
  double inverse;
  double factor;
};

#if defined(__SSE2__)
// The flush's points two bars at a time, from bar `k` on; returns how many
// bars it has written.
int FlushPairs(const BandFlush& f, int k) {
  const __m128d inverse = _mm_set1_pd(f.inverse);
  const __m128d factor = _mm_set1_pd(f.factor);
  const __m128d zero = _mm_setzero_pd();
  for (; k + 2 <= f.size; k += 2) {
    const __m128d mean = _mm_mul_pd(_mm_loadu_pd(f.devSum + k), inverse);
    const __m128d variance = _mm_sub_pd(_mm_mul_pd(_mm_loadu_pd(f.devSquares + k), inverse), _mm_mul_pd(mean, mean));
    // 0 where the variance is not above 0 (the root is then not taken).
    const __m128d half = _mm_and_pd(_mm_cmpgt_pd(variance, zero), _mm_mul_pd(_mm_sqrt_pd(variance), factor));
    const __m128d middle = _mm_loadu_pd(f.middle + k);
    _mm_storeu_pd(f.middles + k, middle);
    _mm_storeu_pd(f.uppers + k, _mm_add_pd(middle, half));
    _mm_storeu_pd(f.lowers + k, _mm_sub_pd(middle, half));
  }
  return k;
}
#endif

#if defined(CV_SIMD_AVX2)
// Four bars at a time where the processor has the wider registers: the same
// operations in the same order on each bar, so the same points to the bit.
CV_WIDE_FUNCTION int FlushQuads(const BandFlush& f) {
  int k = 0;
  const __m256d inverse = _mm256_set1_pd(f.inverse);
  const __m256d factor = _mm256_set1_pd(f.factor);
  const __m256d zero = _mm256_setzero_pd();
  for (; k + 4 <= f.size; k += 4) {
    const __m256d mean = _mm256_mul_pd(_mm256_loadu_pd(f.devSum + k), inverse);
    const __m256d variance =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_loadu_pd(f.devSquares + k), inverse), _mm256_mul_pd(mean, mean));
    const __m256d half =
        _mm256_and_pd(_mm256_cmp_pd(variance, zero, _CMP_GT_OS), _mm256_mul_pd(_mm256_sqrt_pd(variance), factor));
    const __m256d middle = _mm256_loadu_pd(f.middle + k);
    _mm256_storeu_pd(f.middles + k, middle);
    _mm256_storeu_pd(f.uppers + k, _mm256_add_pd(middle, half));
    _mm256_storeu_pd(f.lowers + k, _mm256_sub_pd(middle, half));
  }
  return k;
}

bool HasAvx2() { return WideRoute(); }
#endif

// The points of the three lines, a few bars at a time: the chained sums of
// each bar are kept as they come, and the deviations, square roots and
// stores are then taken several bars to an instruction, away from the chain
// that waits on the bar before. The arithmetic of a bar is the same as
// BandHalfWidth's, so the points are the same to the bit. Every kFlushAt
// bars or so the points are written, through the caches even on a long
// series: stores past the caches measured slower here, holding the loop up
// while they drained.
class BandWriter {
 public:
  // `points` is the length of each line.
  BandWriter(double* const* lines, int32_t points, int n, double factor)
      : m_middles(lines[0]),
        m_uppers(lines[1]),
        m_lowers(lines[2]),
        m_points(points),
        m_n(n),
        m_inverse(1.0 / n),
        m_factor(factor) {}
  BandWriter(const BandWriter&) = delete;
  BandWriter& operator=(const BandWriter&) = delete;

  // Bars come one after the other from n - 1 on, one at a time ...
  void Take(int32_t bar, double middle, double devSum, double devSquares) {
    Reserve(bar, 1);
    m_middle[m_size] = middle;
    m_devSum[m_size] = devSum;
    m_devSquares[m_size] = devSquares;
    Added(1);
  }

  // ... or `count` (at most kFlushAt) from `bar` on: the caller writes them
  // at Middles(), DevSums() and DevSquares(), then calls Added(count).
  void Reserve(int32_t bar, int count) {
    if (m_size + count > kCapacity) Flush();
    if (m_size == 0) m_first = bar;
  }
  double* Middles() { return m_middle + m_size; }
  double* DevSums() { return m_devSum + m_size; }
  double* DevSquares() { return m_devSquares + m_size; }
  void Added(int count) {
    m_size += count;
    if (m_size >= kFlushAt) Flush();
  }

  static constexpr int kFlushAt = 32;

  void Flush() {
    if (m_size == 0) return;
    const int32_t at = m_first - m_n + 1;
    const BandFlush f{m_middles + at, m_uppers + at, m_lowers + at, m_middle, m_devSum,
                      m_devSquares,   m_size,        m_inverse,     m_factor};
    int k = 0;
#if defined(CV_SIMD_AVX2)
    if (HasAvx2()) k = FlushQuads(f);
#endif
#if defined(__SSE2__)
    k = FlushPairs(f, k);
#endif
    for (; k < m_size; ++k) {
      const double middle = m_middle[k];
      const double half = BandHalfWidth(m_devSum[k], m_devSquares[k], m_inverse, m_factor);
      f.middles[k] = middle;
      f.uppers[k] = middle + half;
      f.lowers[k] = middle - half;
    }
    // The lines' next stretch is asked for now, so its stores find their
    // cache lines waiting: on a long series the stores otherwise each wait
    // for memory while the chained sums of the next bars could run.
    const int32_t ahead = at + kPrefetchBars;
    if (ahead + kFlushAt <= m_points) {
      for (double* line : {m_middles, m_uppers, m_lowers})
        for (int b = 0; b < kFlushAt; b += kCacheLineDoubles) __builtin_prefetch(line + ahead + b, 1, 3);
    }
    m_size = 0;
  }

 private:
  static constexpr int kPrefetchBars = 4 * kFlushAt;
  static constexpr int kCapacity = 2 * kFlushAt;
  double* m_middles;
  double* m_uppers;
  double* m_lowers;
  int32_t m_points;
  int32_t m_n;
  double m_inverse;
  double m_factor;
  int32_t m_first = 0;
  int m_size = 0;
  alignas(32) double m_middle[kCapacity];
  alignas(32) double m_devSum[kCapacity];
  alignas(32) double m_devSquares[kCapacity];
};

#if defined(CV_SIMD_AVX2)
CV_WIDE_CODE_BEGIN

// Where BandQuad writes: the three lines' points of the first block's first
// bar.
struct QuadLines {
  double* middles;
  double* uppers;
  double* lowers;
  // How many points each line holds from the stretch BandQuad asks for
  // ahead on: it is asked for only where the lines hold all of it.
  int32_t ahead;
};

constexpr int kQuadAhead = 8;

// Two bars of one block below two of another.
inline __m256d QuadHalves(const double* low, const double* high) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1);
}

// Bars t .. t + 3 of the four blocks from `a` on, n bars apart, turned so
// that c[j] holds bar t + j of each block, the first block in the low lane.
inline void QuadColumns(const double* a, int n, int t, __m256d* c) {
  const double* const r0 = a + t;
  const double* const r1 = r0 + n;
  const double* const r2 = r1 + n;
  const double* const r3 = r2 + n;
  const __m256d x = QuadHalves(r0, r2), y = QuadHalves(r1, r3);
  const __m256d z = QuadHalves(r0 + 2, r2 + 2), w = QuadHalves(r1 + 2, r3 + 2);
  c[0] = _mm256_unpacklo_pd(x, y);
  c[1] = _mm256_unpackhi_pd(x, y);
  c[2] = _mm256_unpacklo_pd(z, w);
  c[3] = _mm256_unpackhi_pd(z, w);
}

// Bar t of each of the four blocks.
inline __m256d QuadBar(const double* a, int n, int t) {
  return _mm256_set_pd(a[t + 3 * n], a[t + 2 * n], a[t + n], a[t]);
}

// Four columns as QuadColumns makes them turned back into rows: r[k] holds
// c[0..3]'s lane k.
inline void QuadTurn(const __m256d* c, __m256d* r) {
  for (int k = 0; k < 4; ++k) r[k] = c[k];
  Transpose4(r[0], r[1], r[2], r[3]);
}

// Four whole blocks of n bars side by side, from bar `block` (past the
// first block) on, where the processor has the wider registers: each lane
// takes its block's sums in the order of the scalar loop of BandLoop and its
// points in the order of BandHalfWidth, so the points are the same to the
// bit. The prices come four bars of each block at a
// time, turned so that one register holds a bar of every block; the middles
// and half widths are turned back and the three lines written from them:
// no chain waits on another block's, and no point passes through the
// writer. Leaves the sums of the fourth block.
template <int kMethod>
void BandQuad(const double* p, int32_t block, int n, double factor, const QuadLines& out, BandSums& s) {
  constexpr bool kWeightedSums = kMethod == CStudyBOLL::kWeighted;
  const double* const a = p + block;
  // The lines' stretch some blocks ahead is asked for now, so that its
  // stores find their cache lines waiting (see BandWriter).
  if (out.ahead >= 4 * n) {
    for (double* line : {out.middles, out.uppers, out.lowers})
      for (int b = 0; b < 4 * n; b += kCacheLineDoubles) __builtin_prefetch(line + kQuadAhead * n + b, 1, 3);
  }
  const __m256d middleScale = _mm256_set1_pd(kWeightedSums ? 1.0 / (n * (n + 1.0) * 0.5) : 1.0 / n);
  const __m256d inverse = _mm256_set1_pd(1.0 / n);
  const __m256d factors = _mm256_set1_pd(factor);
  const __m256d newest = _mm256_set1_pd(n);
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d anchor = QuadBar(a, n, 0);
  __m256d sum = zero, weighted = zero, devSum = zero, devSquares = zero;

  // Each block's first bar: the sums afresh from its window.
  __m256d weight = one;
  auto fresh = [&](__m256d v) {
    const __m256d d = _mm256_sub_pd(v, anchor);
    devSum = _mm256_add_pd(devSum, d);
    devSquares = _mm256_add_pd(devSquares, _mm256_mul_pd(d, d));
    if (kWeightedSums) {
      weighted = _mm256_add_pd(weighted, _mm256_mul_pd(weight, v));
      weight = _mm256_add_pd(weight, one);
    }
    sum = _mm256_add_pd(sum, v);
  };
  int t = 1 - n;
  for (__m256d c[4]; t + 3 <= 0; t += 4) {
    QuadColumns(a, n, t, c);
    for (const __m256d& v : c) fresh(v);
  }
  for (; t <= 0; ++t) fresh(QuadBar(a, n, t));

  // The block's bars from its first on, four at a time: the middle and the
  // half width of each, turned back into rows of four bars.
  __m256d middles[4], halves[4];
  auto point = [&](int j) {
    middles[j] = _mm256_mul_pd(kWeightedSums ? weighted : sum, middleScale);
    const __m256d mean = _mm256_mul_pd(devSum, inverse);
    const __m256d variance = _mm256_sub_pd(_mm256_mul_pd(devSquares, inverse), _mm256_mul_pd(mean, mean));
    halves[j] =
        _mm256_and_pd(_mm256_cmp_pd(variance, zero, _CMP_GT_OS), _mm256_mul_pd(_mm256_sqrt_pd(variance), factors));
  };
  auto step = [&](__m256d v, __m256d old) {
    if (kWeightedSums) weighted = _mm256_sub_pd(_mm256_add_pd(weighted, _mm256_mul_pd(newest, v)), sum);
    sum = _mm256_add_pd(sum, _mm256_sub_pd(v, old));
    const __m256d d = _mm256_sub_pd(v, anchor);
    const __m256d d0 = _mm256_sub_pd(old, anchor);
    devSum = _mm256_add_pd(devSum, _mm256_sub_pd(d, d0));
    devSquares = _mm256_add_pd(devSquares, _mm256_sub_pd(_mm256_mul_pd(d, d), _mm256_mul_pd(d0, d0)));
  };
  // The four rows of the bars from `from` on; `m` of each row are points.
  // The lines are held here: a store could otherwise be taken to change
  // `out`, which would then be read again after each.
  double* const lineOut[3] = {out.middles, out.uppers, out.lowers};
  auto write = [&](int from, int m) {
    __m256d middleRows[4], halfRows[4];
    QuadTurn(middles, middleRows);
    QuadTurn(halves, halfRows);
    for (int k = 0; k < 4; ++k) {
      const __m256d rows[3] = {middleRows[k], _mm256_add_pd(middleRows[k], halfRows[k]),
                               _mm256_sub_pd(middleRows[k], halfRows[k])};
      const int at = k * n + from;
      if (m == 4) {
        for (int l = 0; l < 3; ++l) _mm256_storeu_pd(lineOut[l] + at, rows[l]);
        continue;
      }
      alignas(32) double points[4];
      for (int l = 0; l < 3; ++l) {
        _mm256_store_pd(points, rows[l]);
        std::copy_n(points, m, lineOut[l] + at);
      }
    }
  };
  point(0);
  // The first bar of the rows not yet written.
  int from = 0;
  if (n >= 4) {
    __m256d v[4], old[4];
    QuadColumns(a, n, 0, v);
    QuadColumns(a - n, n, 0, old);
    for (int j = 1; j < 4; ++j) {
      step(v[j], old[j]);
      point(j);
    }
    write(0, 4);
    for (from = 4; from + 4 <= n; from += 4) {
      QuadColumns(a, n, from, v);
      QuadColumns(a - n, n, from, old);
      for (int j = 0; j < 4; ++j) {
        step(v[j], old[j]);
        point(j);
      }
      write(from, 4);
    }
  }
  // The bars past the last four, one at a time.
  if (from < n) {
    for (int t = std::max(from, 1); t < n; ++t) {
      step(QuadBar(a, n, t), QuadBar(a - n, n, t));
      point(t - from);
    }
    write(from, n - from);
  }
  auto fourth = [](__m256d x) {
    const __m128d high = _mm256_extractf128_pd(x, 1);
    return _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
  };
  s.sum = fourth(sum);
  s.weighted = fourth(weighted);
  s.anchor = a[3 * n];
  s.devSum = fourth(devSum);
  s.devSquares = fourth(devSquares);
}
CV_WIDE_CODE_END
#endif

// The band lines over prices p[0..count) for one method of the middle
// line, so that a bar carries only the sums its method reads: the weighted
// sum and the exponential average wait on the bar before, and a chain left
// out is time saved. The deviation sums and the plain sum are taken afresh
// at every bar whose index is a multiple of n, so rounding cannot build up.
template <int kMethod>
void BandLoop(const double* p, int32_t count, int n, double alpha, double factor, double* const* lines, BandSums& s) {
  constexpr bool kWeightedSums = kMethod == CStudyBOLL::kWeighted;
  constexpr bool kEma = kMethod == CStudyBOLL::kExponential;
  const double inverse = 1.0 / n;
  const double inverseWeights = 1.0 / (n * (n + 1.0) * 0.5);
  double sum = 0.0, weighted = 0.0, anchor = 0.0, devSum = 0.0, devSquares = 0.0;
  double emaLast = p[0], emaPrev = p[0];
  BandWriter writer(lines, count - n + 1, n, factor);
  auto middle = [&] {
    return kMethod == CStudyBOLL::kSimple ? sum * inverse : kWeightedSums ? weighted * inverseWeights : emaLast;
  };
  auto put = [&](int32_t i) { writer.Take(i, middle(), devSum, devSquares); };
  for (int32_t block = 0; block < count; block += n) {
#if defined(CV_SIMD_AVX2)
    // Whole blocks past the first go four at a time where the processor
    // has the wider registers; the exponential middle waits on every bar
    // before and stays in the loop below, as do the last blocks.
    if (!kEma && block > 0 && block + 4 * n <= count && HasAvx2()) {
      // The writer's bars go first: its next ones follow these blocks.
      writer.Flush();
      BandSums four;
      for (; block + 4 * n <= count; block += 4 * n) {
        const int32_t at = block - n + 1;
        const int32_t ahead = count - n + 1 - at - kQuadAhead * n;
        BandQuad<kMethod>(p, block, n, factor, QuadLines{lines[0] + at, lines[1] + at, lines[2] + at, ahead}, four);
      }
      sum = four.sum;
      weighted = four.weighted;
      anchor = four.anchor;
      devSum = four.devSum;
      devSquares = four.devSquares;
      if (block >= count) break;
    }
#endif
    // The block's first bar: the sums afresh from its window.
    const int32_t i = block;
    const double price = p[i];
    if (kEma && i > 0) {
      emaPrev = emaLast;
      emaLast = EmaStep(emaLast, price, alpha);
    }
    anchor = price;
    const double* first = p + (i >= n - 1 ? i - n + 1 : 0);
    if (kWeightedSums) {
      SumsAbout(first, p + i + 1, anchor, devSum, devSquares, weighted);
      sum = 0.0;
      for (const double* q = first; q <= p + i; ++q) sum += *q;
    } else {
      // One pass; each sum in the order AnchorDeviation takes it.
      devSum = devSquares = sum = 0.0;
      for (const double* v = first; v <= p + i; ++v) {
        const double d = *v - anchor;
        devSum += d;
        devSquares += d * d;
        sum += *v;
      }
    }
    if (i >= n - 1) put(i);
    const int32_t end = std::min(count, block + n);
    if (block == 0) {
      // The window fills: nothing drops out of it yet.
      for (int32_t j = 1; j < end; ++j) {
        const double v = p[j];
        if (kEma) {
          emaPrev = emaLast;
          emaLast = EmaStep(emaLast, v, alpha);
        }
        if (kWeightedSums) weighted += (j + 1) * v;
        sum += v;
        const double d = v - anchor;
        devSum += d;
        devSquares += d * d;
        if (j >= n - 1) put(j);
      }
      continue;
    }
    // The chained sums of the block's other bars go to the writer a chunk
    // at a time.
    for (int32_t from = i + 1; from < end; from += BandWriter::kFlushAt) {
      const int32_t to = std::min(end, from + BandWriter::kFlushAt);
      writer.Reserve(from, to - from);
      double* const middles = writer.Middles() - from;
      double* const devSums = writer.DevSums() - from;
      double* const devSquareSums = writer.DevSquares() - from;
      for (int32_t j = from; j < to; ++j) {
        const double v = p[j];
        const double old = p[j - n];
        if (kEma) {
          emaPrev = emaLast;
          emaLast = EmaStep(emaLast, v, alpha);
        }
        // Adding the newest weight and lowering every other by one leaves
        // the oldest at 0, which drops it.
        if (kWeightedSums) weighted = weighted + n * v - sum;
        sum += v - old;
        const double d = v - anchor;
        const double d0 = old - anchor;
        devSum += d - d0;
        devSquares += d * d - d0 * d0;
        middles[j] = middle();
        devSums[j] = devSum;
        devSquareSums[j] = devSquares;
      }
      writer.Added(to - from);
    }
  }
  s.sum = sum;
  s.weighted = weighted;
  s.anchor = anchor;
  s.devSum = devSum;
  s.devSquares = devSquares;
  s.emaLast = emaLast;
  s.emaPrev = emaPrev;
  writer.Flush();
}

}  // namespace

namespace boll {

int LegendPlaces(double value, int significant) {
  // A value that is not finite has no decimals here.
  return std::isfinite(value) ? ::LegendPlaces(value, significant) : 0;
}

std::string LegendNumber(double value) {
  // Large enough for the widest double printed without decimals.
  char text[400];
  std::snprintf(text, sizeof text, "  %.*f", LegendPlaces(value, 6), value);
  return text;
}

}  // namespace boll

// ---- construction ----

CStudyBOLL::CStudyBOLL() {
  m_type = 512;
  m_lineCount = kBandLines;
  InitBands();
  m_prices = {3, 3};
  LoadDefaultStyles();
}

CStudyBOLL::CStudyBOLL(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t method,
                       double factor, int32_t shift, int32_t priceField)
    : CStudySMA(chart, series, seriesIndex, period, period, period, ParamWords{method, method}, kLineMaskGroup) {
  m_type = 512;
  m_lineCount = kBandLines;
  InitBands();
  m_factors = {factor, factor, factor};
  m_shifts = {shift, shift, shift};
  SetDisplacement(shift, 0.0);
  m_prices = {priceField, priceField};
  m_setForm = 2;
  LoadDefaultStyles();
}

void CStudyBOLL::InitBands() {
  for (int k = 0; k < kBandLines; ++k) Style(k).color = kBollLineColor;
  m_defaultPeriod = kDefaultPeriod;
  m_defaultFactor = kDefaultFactor;
}

// ---- parameters ----

void CStudyBOLL::SetFactor(int set, double factor) {
  if (InSet(set)) m_factors[static_cast<size_t>(set - 1)] = factor;
}

void CStudyBOLL::SetShift(int set, int32_t shift) {
  if (InSet(set)) m_shifts[static_cast<size_t>(set - 1)] = shift;
}

void CStudyBOLL::SetBandPriceField(int set, int32_t field) {
  if (set == 1 || set == 2) m_prices[static_cast<size_t>(set - 1)] = field;
}

double CStudyBOLL::GetDoubleParam(int index) const { return GetFactor(index); }

int16_t CStudyBOLL::GetShiftParam(int index) const {
  if (index == 1) return static_cast<int16_t>(m_shifts[1]);
  if (index == 2) return static_cast<int16_t>(m_shifts[2]);
  return 0;
}

int32_t CStudyBOLL::GetPriceParam(int index) const { return GetBandPriceField(index); }

int CStudyBOLL::GetFlagParam() const {
  return std::any_of(m_shifts.begin(), m_shifts.end(), [](int32_t s) { return s < 0; }) ? 1 : 0;
}

std::string CStudyBOLL::MethodName(int32_t method) {
  const size_t index = method == kSimple ? 0 : method == kWeighted ? 1 : 2;
  std::string name = LoadResString(kMethodNameIds[index]);
  return name.empty() ? kMethodNames[index] : name;
}

std::string CStudyBOLL::GetTitle() const {
  char text[512];
  if (m_setForm == 2) {
    std::snprintf(text, sizeof text, "BOL(%s, %d, %.1f)", MethodName(m_param1).c_str(), m_periods[2], m_factors[2]);
  } else {
    std::snprintf(text, sizeof text, "BOL(%s, %d, %.1f),(%s, %d, %.1f)", MethodName(m_param1).c_str(), m_periods[0],
                  m_factors[0], MethodName(m_param2).c_str(), m_periods[1], m_factors[1]);
  }
  return text;
}

int CStudyBOLL::GetLegendItem(int part, std::string& text, ChartColor& /*color*/) const {
  char buffer[400];
  const CStudyValueArray* line = part >= 1 && part <= kBandLines ? &GetValues(part - 1) : nullptr;
  if (line && !line->empty())
    std::snprintf(buffer, sizeof buffer, ", %.3f", line->back().value);
  else
    std::snprintf(buffer, sizeof buffer, ", %d", part);
  text = buffer;
  return 1;
}

// ---- computation ----

void CStudyBOLL::SetStudyData() { ComputeBands(nullptr); }

void CStudyBOLL::ComputeBands(const CPriceBar* next) {
  // The band lines keep their storage for the computation to rewrite;
  // every line it does not write is emptied.
  m_window.clear();
  for (size_t k = kBandLines; k < m_values.size(); ++k) m_values[k].clear();
  const int32_t bandBars = IsPricedSeries() && m_periods[2] != 0 ? m_pSeries->GetBarCount() + (next ? 1 : 0) : 0;
  if (bandBars < m_periods[2] || bandBars == 0)
    for (int k = 0; k < kBandLines; ++k) m_values[static_cast<size_t>(k)].clear();
  m_lastBar = -1;
  m_sum = m_weighted = m_devSum = m_devSquares = m_anchor = 0.0;
  m_emaLast = m_emaPrev = 0.0;
  m_n = 0;
  if (!IsPricedSeries()) return;
  const uint16_t n = m_periods[2];
  // A period of 0 (a damaged chart file) has no average.
  if (n == 0) return;
  m_n = n;
  m_alpha = 2.0 / (n + 1);
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;

  // The prices are read once: the series' column, or a buffer the
  // computations reuse.
  const std::span<const double> prices = StudyPrices(*m_pSeries, next, m_prices[0], m_priceScratch);
  double* lines[kBandLines] = {};
  if (count >= n) {
    for (int k = 0; k < kBandLines; ++k) {
      // Sized in place: lines of the same size are not filled again.
      lines[k] = m_values[static_cast<size_t>(k)].Run(n - 1, static_cast<size_t>(count - n + 1));
    }
  }

  // Only the sums of the middle line's method are carried; the others
  // are not kept up (a change of method computes afresh).
  BandSums sums;
  switch (m_param1) {
    case kSimple: BandLoop<kSimple>(prices.data(), count, n, m_alpha, m_factors[2], lines, sums); break;
    case kWeighted: BandLoop<kWeighted>(prices.data(), count, n, m_alpha, m_factors[2], lines, sums); break;
    default: BandLoop<kExponential>(prices.data(), count, n, m_alpha, m_factors[2], lines, sums); break;
  }
  m_sum = sums.sum;
  m_weighted = sums.weighted;
  m_anchor = sums.anchor;
  m_devSum = sums.devSum;
  m_devSquares = sums.devSquares;
  m_emaLast = sums.emaLast;
  m_emaPrev = sums.emaPrev;
  m_window.assign(prices.end() - std::min<int32_t>(count, n), prices.end());
  m_lastBar = count - 1;
}

void CStudyBOLL::AnchorDeviation(double anchor) {
  m_anchor = anchor;
  SumsAbout(m_window.data(), m_window.data() + m_window.size(), anchor, m_devSum, m_devSquares, m_weighted);
  // As the full computation does at the same bars.
  m_sum = 0.0;
  for (double price : m_window) m_sum += price;
}

double CStudyBOLL::Middle() const {
  switch (m_param1) {
    case kSimple: return m_sum * (1.0 / m_n);
    case kWeighted: {
      const double k = static_cast<double>(m_window.size());
      return m_weighted * (1.0 / (k * (k + 1) * 0.5));
    }
    default: return m_emaLast;
  }
}

double CStudyBOLL::HalfWidth() const { return BandHalfWidth(m_devSum, m_devSquares, 1.0 / m_n, m_factors[2]); }

void CStudyBOLL::PutPoints(int32_t position) {
  const double middle = Middle();
  const double half = HalfWidth();
  m_values[0].push_back({position, middle});
  m_values[1].push_back({position, middle + half});
  m_values[2].push_back({position, middle - half});
}

void CStudyBOLL::AddBandStep(const CPriceBar& bar, int32_t position) {
  if (m_n == 0) return;
  const uint16_t n = m_n;
  const double price = StudyPrice(bar, m_prices[0]);
  if (m_lastBar < 0) {
    m_emaLast = m_emaPrev = price;
  } else {
    m_emaPrev = m_emaLast;
    m_emaLast = EmaStep(m_emaLast, price, m_alpha);
  }
  const bool full = m_window.size() >= n;
  const double oldest = full ? m_window.front() : 0.0;
  m_weighted = full ? m_weighted + n * price - m_sum : m_weighted + static_cast<double>(m_window.size() + 1) * price;
  // In the full computation's order: the change of the window at once.
  m_sum += full ? price - oldest : price;
  if (full) m_window.erase(m_window.begin());
  m_window.push_back(price);
  if (position % n == 0) {
    AnchorDeviation(price);
  } else {
    const double d = price - m_anchor;
    const double d0 = full ? oldest - m_anchor : 0.0;
    m_devSum += d - d0;
    m_devSquares += d * d - d0 * d0;
  }
  m_lastBar = position;
  if (m_window.size() >= n) PutPoints(position);
}

void CStudyBOLL::AddBar(const CPriceBar& bar, int32_t position) {
  if (!IsPricedSeries()) return;
  if (m_values[0].empty()) {
    // The new bar is computed with the series, as the full computation
    // after its append will: it must not be left without points.
    ComputeBands(&bar);
    return;
  }
  AddBandStep(bar, position);
  CheckMinder();
}

void CStudyBOLL::UpdateBands() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_window.empty() || m_n == 0) return;
  const double price = StudyPrice(*m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1), m_prices[0]);
  const double old = m_window.back();
  m_window.back() = price;
  const double k = static_cast<double>(m_window.size());
  m_sum = m_sum - old + price;
  if (m_lastBar % m_n == 0) {
    AnchorDeviation(price);
  } else {
    m_weighted = m_weighted - k * old + k * price;
    const double dOld = old - m_anchor;
    const double dNew = price - m_anchor;
    m_devSum += dNew - dOld;
    m_devSquares += dNew * dNew - dOld * dOld;
  }
  if (m_lastBar == 0)
    m_emaLast = m_emaPrev = price;
  else
    m_emaLast = EmaStep(m_emaPrev, price, m_alpha);
  if (m_values[0].empty()) return;
  const double middle = Middle();
  const double half = HalfWidth();
  m_values[0].back().value = middle;
  if (!m_values[1].empty()) m_values[1].back().value = middle + half;
  if (!m_values[2].empty()) m_values[2].back().value = middle - half;
}

void CStudyBOLL::UpdateLastBar() { UpdateBands(); }

// ---- drawing ----

void CStudyBOLL::Draw(CChartDC& dc) { DrawIfPriced(dc); }

bool CStudyBOLL::DrawLastPoints(CChartDC& dc) { return IsPricedSeries() ? CStudy::DrawLastPoints(dc) : true; }

void CStudyBOLL::DrawLastSegments(CChartDC& dc) {
  if (IsPricedSeries()) CStudy::DrawLastSegments(dc);
}

void CStudyBOLL::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  const int count = std::min<int>(m_lineCount, kStudyMaxLines);
  std::vector<std::string> names(static_cast<size_t>(std::max(count, 1)));
  names[0] = GetTitle();
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names.data(), count, boll::LegendNumber, m_displacement);
}

// ---- property sheet and defaults ----

std::unique_ptr<CStudyParamData> CStudyBOLL::CreateParamData() {
  auto page = std::make_unique<CStdBOLLParaData>(this, GetNameId(), false);
  // The page edits set 3's period and factor and set 1's price in place,
  // and copies of set 1's shift and method.
  page->SetParameters(&m_periods[2], &m_factors[2], &m_sheetShift, &m_sheetMethod, &m_prices[0]);
  return page;
}

bool CStudyBOLL::Properties() {
  m_sheetShift = static_cast<int16_t>(std::clamp<int32_t>(m_shifts[0], INT16_MIN, INT16_MAX));
  m_sheetMethod = static_cast<int16_t>(std::clamp<int32_t>(m_param1, INT16_MIN, INT16_MAX));
  const bool ok = CStudy::Properties();
  m_shifts[0] = m_sheetShift;
  SetDisplacement(m_sheetShift, 0.0);
  m_param1 = m_sheetMethod;
  return ok;
}

void CStudyBOLL::FillDefaultParams(CStudyParamData& page) {
  if (auto* boll = dynamic_cast<CStdBOLLParaData*>(&page)) {
    boll->m_period = kPagePeriod;
    boll->m_deviation = kPageFactor;
    boll->m_shift = 0;
    boll->m_method = kSimple;
    boll->m_price = kPagePriceClose;
    return;
  }
  // No page of its own: the study resets itself.
  m_periods[0] = m_periods[1] = m_defaultPeriod;
  m_factors[0] = m_factors[1] = m_defaultFactor;
  m_periods[2] = kPagePeriod;
  m_factors[2] = kPageFactor;
}

// ---- archive ----

void CStudyBOLL::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  if (ar.IsStoring()) {
    for (size_t k = 0; k < 3; ++k) {
      ar.WriteInt(m_shifts[k]);
      ar.WriteDouble(m_factors[k]);
      ar.WriteInt(k < 2 ? m_prices[k] : 0);
    }
    ar.WriteInt(m_setForm);
    return;
  }
  // Read whole before taking any: a truncated block changes none of them.
  std::array<int32_t, 3> shifts{};
  std::array<double, 3> factors{};
  std::array<int32_t, 2> prices{};
  for (size_t k = 0; k < 3; ++k) {
    shifts[k] = ar.ReadInt();
    factors[k] = ar.ReadDouble();
    const int32_t price = ar.ReadInt();
    if (k < 2) prices[k] = price;
  }
  const int32_t form = ar.ReadInt();
  m_shifts = shifts;
  m_factors = factors;
  m_prices = prices;
  m_setForm = form;
}
