// HHV and LLV from the extremes of neighbouring pairs (see
// tech_columns_extremes.h): a window of pairs reads half as many values per
// bar as a window of single values, the pairs made once for all windows.
#include "formula/tech_columns_extremes.h"

#include <algorithm>
#include <cfloat>

#include "platform/simd.h"

#if defined(CV_SIMD_AVX2)

namespace {

// Newer value b after older a: b where strictly higher (lower), else a (a
// NaN b never counts; a is never NaN).
template <bool kHigh>
CV_WIDE_FUNCTION inline __m256d After(__m256d a, __m256d b) {
  return kHigh ? _mm256_max_pd(b, a) : _mm256_min_pd(b, a);
}
template <bool kHigh>
inline double After(double a, double b) {
  return kHigh ? (b > a ? b : a) : (b < a ? b : a);
}

// Outputs a chunk at a time, the pairs of its windows on the stack.
constexpr size_t kChunk = 256;
constexpr size_t kLongest = 256;

template <bool kHigh>
CV_WIDE_FUNCTION size_t PairedExtremes(const double* x, size_t length, size_t m, double* out) {
  constexpr size_t kRegs = 8;
  constexpr size_t kStrip = kRegs * 4;
  const double start = kHigh ? -DBL_MAX : DBL_MAX;
  const __m256d init = _mm256_set1_pd(start);
  alignas(32) double pairs[kChunk + kLongest];
  const size_t half = length / 2;
  const bool odd = length % 2 != 0;
  size_t c0 = 0;
  while (c0 + kStrip <= m) {
    const size_t n = std::min(kChunk, (m - c0) / kStrip * kStrip);
    // The oldest value of the chunk's first window; pair t is values t and
    // t + 1 from there, each first taken after the start.
    const double* base = x + c0 - (length - 1);
    const size_t count = n + length - 2;
    size_t t = 0;
    for (; t + 4 <= count; t += 4) {
      const __m256d older = After<kHigh>(init, _mm256_loadu_pd(base + t));
      const __m256d newer = After<kHigh>(init, _mm256_loadu_pd(base + t + 1));
      _mm256_store_pd(pairs + t, After<kHigh>(older, newer));
    }
    for (; t < count; ++t) pairs[t] = After<kHigh>(After<kHigh>(start, base[t]), After<kHigh>(start, base[t + 1]));
    for (size_t s = 0; s < n; s += kStrip) {
      __m256d a[kRegs];
      for (size_t r = 0; r < kRegs; ++r) a[r] = _mm256_loadu_pd(pairs + s + 4 * r);
      for (size_t k = 1; k < half; ++k) {
        const double* p = pairs + s + 2 * k;
        for (size_t r = 0; r < kRegs; ++r) a[r] = After<kHigh>(a[r], _mm256_loadu_pd(p + 4 * r));
      }
      if (odd) {
        const double* last = base + s + length - 1;
        for (size_t r = 0; r < kRegs; ++r) a[r] = After<kHigh>(a[r], After<kHigh>(init, _mm256_loadu_pd(last + 4 * r)));
      }
      for (size_t r = 0; r < kRegs; ++r) _mm256_storeu_pd(out + c0 + s + 4 * r, a[r]);
    }
    c0 += n;
  }
  return c0;
}

}  // namespace

size_t TechPairedExtremes(bool high, const double* x, size_t length, size_t m, double* out) {
  // Short windows save too little for the pass over the pairs.
  if (length < 12 || length > kLongest) return 0;
  return high ? PairedExtremes<true>(x, length, m, out) : PairedExtremes<false>(x, length, m, out);
}

#else

size_t TechPairedExtremes(bool, const double*, size_t, size_t, double*) { return 0; }

#endif
