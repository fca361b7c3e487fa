/*
 * Reads study prices from single bars or whole columns, and takes percent changes over a lag. The
 * column readers can add one bar that is not yet in the series, so a study can compute as if it
 * were already appended. They hand back the series' own column where they can and fill the
 * caller's scratch vector otherwise. The percent changes run through up to three loops, widest
 * first, each going on at the index where the one before stopped.
 */
#include "studies/indicators/study_common.h"

#include <algorithm>
#include <cmath>

#include "platform/simd.h"

double StudyPrice(const CPriceBar& bar, int32_t field) {
  switch (field) {
    case 0: return bar.GetOpen();
    case 1: return bar.GetHigh();
    case 2: return bar.GetLow();
    case 4: return (bar.GetHigh() + bar.GetLow()) * 0.5;
    case 5: return (bar.GetHigh() + bar.GetLow() + bar.GetClose()) * 0.3333333333333333;
    default: return bar.GetClose();
  }
}

std::span<const double> SeriesColumn(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                                     std::vector<double>& scratch) {
  const std::span<const double> held = series.GetColumn(column);
  if (!next) return held;
  // The returned span views scratch from here on, so the caller must keep that vector alive and
  // unchanged while reading it.
  scratch.resize(held.size() + 1);
  std::copy(held.begin(), held.end(), scratch.begin());
  scratch.back() = ColumnValue(*next, column);
  return scratch;
}

std::span<const double> StudyPrices(const CPriceSeries& series, const CPriceBar* next, int32_t field,
                                    std::vector<double>& scratch) {
  // 4 and 5 (the mid and typical prices) have no column.
  if (field != 4 && field != 5) return SeriesColumn(series, next, PriceFieldColumn(field), scratch);
  const std::span<const double> high = series.GetColumn(kColumnHigh);
  const std::span<const double> low = series.GetColumn(kColumnLow);
  const size_t held = high.size();
  scratch.resize(held + (next ? 1 : 0));
  double* out = scratch.data();
  if (field == 4) {
    // The arithmetic matches StudyPrice, so a bar's price is formed the same way from the columns
    // as from `next`.
    for (size_t i = 0; i < held; ++i) out[i] = (high[i] + low[i]) * 0.5;
  } else {
    const std::span<const double> close = series.GetColumn(kColumnClose);
    for (size_t i = 0; i < held; ++i) out[i] = (high[i] + low[i] + close[i]) * 0.3333333333333333;
  }
  if (next) out[held] = StudyPrice(*next, field);
  return scratch;
}

namespace {

#if defined(__SSE2__)
int32_t PercentChangesInPairs(const double* x, int32_t lag, int32_t from, int32_t count, double floor, bool magnitude,
                              double* out) {
  const __m128d hundred = _mm_set1_pd(100.0);
  const __m128d least = _mm_set1_pd(floor);
  // -0.0 has only the sign bit set, so the and-not below clears that bit of the old value and
  // leaves its magnitude. With 0.0 the old value passes unchanged.
  const __m128d sign = _mm_set1_pd(magnitude ? -0.0 : 0.0);
  int32_t i = from;
  for (; i + 2 <= count; i += 2) {
    const __m128d old = _mm_loadu_pd(x + i - lag);
    const __m128d change = _mm_mul_pd(_mm_div_pd(_mm_sub_pd(_mm_loadu_pd(x + i), old), old), hundred);
    const __m128d usable = _mm_cmpgt_pd(_mm_andnot_pd(sign, old), least);
    // The comparison yields all ones or all zeros for each value, so the mask keeps the change or
    // turns it into 0, even if the division gave infinity or NaN.
    _mm_storeu_pd(out + i - lag, _mm_and_pd(usable, change));
  }
  return i;
}
#endif

#if defined(CV_SIMD_AVX2)
CV_WIDE_FUNCTION int32_t PercentChangesInQuads(const double* x, int32_t lag, int32_t from, int32_t count, double floor,
                                               bool magnitude, double* out) {
  const __m256d hundred = _mm256_set1_pd(100.0);
  const __m256d least = _mm256_set1_pd(floor);
  const __m256d sign = _mm256_set1_pd(magnitude ? -0.0 : 0.0);
  int32_t i = from;
  for (; i + 4 <= count; i += 4) {
    const __m256d old = _mm256_loadu_pd(x + i - lag);
    const __m256d change = _mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(x + i), old), old), hundred);
    // This ordered comparison is false for NaN, as the scalar > is, so a NaN base gives 0 here
    // too.
    const __m256d usable = _mm256_cmp_pd(_mm256_andnot_pd(sign, old), least, _CMP_GT_OQ);
    _mm256_storeu_pd(out + i - lag, _mm256_and_pd(usable, change));
  }
  return i;
}
#endif

}  // namespace

void PercentChanges(const double* x, int32_t lag, int32_t count, double floor, bool magnitude, double* out) {
  // With lag 1 and count 8, the four-wide loop takes i = 1 to 4, the pairs take 5 and 6, and the
  // scalar loop takes 7. A lag of count or more writes nothing.
  int32_t i = lag;
#if defined(CV_SIMD_AVX2)
  if (WideRoute()) i = PercentChangesInQuads(x, lag, i, count, floor, magnitude, out);
#endif
#if defined(__SSE2__)
  i = PercentChangesInPairs(x, lag, i, count, floor, magnitude, out);
#endif
  for (; i < count; ++i) {
    // Taken for every value and then chosen, as the wider steps take it.
    const double old = x[i - lag];
    const double change = (x[i] - old) / old * 100;
    out[i - lag] = (magnitude ? std::fabs(old) : old) > floor ? change : 0.0;
  }
}
