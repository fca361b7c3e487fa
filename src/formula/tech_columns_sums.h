// Exact sums from the first bar made a stretch of bars at a time in the
// registers. Every value whole below 2^52 and the magnitudes below 2^53
// make every sum exact, so the order they are made in changes no bit: each
// step's running sums are made across the register and only one addition a
// step waits for the step before, and the test is made once for the
// stretch, after it (a stretch that fails it is made again the serial way).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/simd.h"

// Below 2^53 every whole number and every sum of them is exact, in any order.
inline constexpr double kTechExactSums = 9007199254740992.0;

#if defined(CV_SIMD_AVX2)
// The running sums of four values in a register, oldest first.
CV_WIDE_FUNCTION inline __m256d TechWidePrefix(__m256d v) {
  const __m256d one = _mm256_blend_pd(_mm256_permute4x64_pd(v, _MM_SHUFFLE(2, 1, 0, 0)), _mm256_setzero_pd(), 1);
  const __m256d u = _mm256_add_pd(v, one);
  return _mm256_add_pd(u, _mm256_permute2f128_pd(u, u, 0x08));
}

// The sums of a stretch, eight bars a step: out[i] = (0.0 + v[i]) + the sum
// before it, divided by `divisor` with `divide`, its flag cleared.
struct CTechWideExactSums {
  __m256d whole, magLo, magHi, carry, d;
  bool divide;

  CV_WIDE_FUNCTION CTechWideExactSums(double sum, double divisor, bool divideBy)
      : whole(_mm256_castsi256_pd(_mm256_set1_epi64x(-1))),
        magLo(_mm256_setzero_pd()),
        magHi(_mm256_setzero_pd()),
        carry(_mm256_set1_pd(sum)),
        d(_mm256_set1_pd(divisor)),
        divide(divideBy) {}

  CV_WIDE_FUNCTION void Step(__m256d lo, __m256d hi, double* out, uint8_t* flags) {
    constexpr int kTrunc = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    whole = _mm256_and_pd(whole, _mm256_and_pd(_mm256_cmp_pd(_mm256_round_pd(lo, kTrunc), lo, _CMP_EQ_OQ),
                                               _mm256_cmp_pd(_mm256_round_pd(hi, kTrunc), hi, _CMP_EQ_OQ)));
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d al = _mm256_andnot_pd(sign, lo), ah = _mm256_andnot_pd(sign, hi);
    magLo = _mm256_add_pd(magLo, al);
    magHi = _mm256_add_pd(magHi, ah);
    const __m256d pl = TechWidePrefix(lo), ph = TechWidePrefix(hi);
    const __m256d lastLo = _mm256_permute4x64_pd(pl, 0xFF), lastHi = _mm256_permute4x64_pd(ph, 0xFF);
    __m256d vl = _mm256_add_pd(pl, carry), vh = _mm256_add_pd(ph, _mm256_add_pd(carry, lastLo));
    carry = _mm256_add_pd(carry, _mm256_add_pd(lastLo, lastHi));
    if (divide) {
      vl = _mm256_div_pd(vl, d);
      vh = _mm256_div_pd(vh, d);
    }
    _mm256_storeu_pd(out, vl);
    _mm256_storeu_pd(out + 4, vh);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(flags), _mm_setzero_si128());
  }

  // Whether the stretch passed the test, `magnitude` before it; then
  // `sum` and `magnitude` go on past it. The magnitudes are held below
  // 2^52, so that every value is below 2^52 with no look at the largest (a
  // stretch between 2^52 and 2^53 goes step by step, to the same bits).
  CV_WIDE_FUNCTION bool Taken(double& sum, double& magnitude) const {
    // The magnitudes in another order: exact while below 2^53, and at
    // least 2^52 where the exact total is (none is negative), which is all
    // the test needs.
    const __m256d both = _mm256_add_pd(magLo, magHi);
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(both), _mm256_extractf128_pd(both, 1));
    const double total = magnitude + _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
    if (_mm256_movemask_pd(whole) != 15 || !(total < kTechExactSums / 2)) return false;
    sum = _mm256_cvtsd_f64(carry);
    magnitude = total;
    return true;
  }
};
#endif
