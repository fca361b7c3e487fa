// Small pieces the indicator studies share that need the bar series.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "history/series/price_series.h"
#include "studies/framework/study.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The close of a bar, for the studies that read nothing else.
inline double BarClose(const CPriceBar& bar) { return bar.GetClose(); }

// Writes `read(bar)` of each bar the series holds, then of `next` when it is
// given (the bar about to be appended), to out[0], out[1], ...: out has room
// for GetBarCount() + 1 values when next is given.
template <class T, class Read>
void ReadSeriesBars(const CPriceSeries& series, const CPriceBar* next, T* out, Read&& read) {
  const int32_t held = series.GetBarCount();
  for (int32_t i = 0; i < held; ++i) out[i] = read(*series.PeekBar(i));
  if (next) out[held] = read(*next);
}

// One price column of the series followed, when given, by the field of
// `next` (the bar about to be appended). Without `next` it is the series'
// own column; with it, a copy in `scratch`.
std::span<const double> SeriesColumn(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                                     std::vector<double>& scratch);

// The prices of a study's price field (as StudyPrice reads one bar) over the
// series and, when given, `next`: a column for the plain fields, else
// computed into `scratch`.
std::span<const double> StudyPrices(const CPriceSeries& series, const CPriceBar* next, int32_t field,
                                    std::vector<double>& scratch);

// Writes one point of a line as one 16-byte store (the padding as 0)
// instead of two: a computation that writes several lines per bar is
// bound by its stores.
inline void PutStudyPoint(CStudyValue& point, int32_t bar, double value) {
#if defined(__SSE2__)
  static_assert(sizeof(CStudyValue) == 16 && offsetof(CStudyValue, value) == 8);
  const __m128d both = _mm_unpacklo_pd(_mm_castsi128_pd(_mm_cvtsi32_si128(bar)), _mm_set_sd(value));
  _mm_storeu_pd(reinterpret_cast<double*>(&point), both);
#else
  point = {bar, value};
#endif
}
