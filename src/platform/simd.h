// The house's vector routes: four doubles to an instruction where the
// processor has the wider registers (AVX2), else two (SSE2, always there on
// x86-64) and single values for the rest. Code written for the wide route
// gives the same values to the bit as the narrow one; the switch lets a test
// run the narrow route on a machine that has the wide one.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define CV_SIMD_AVX2 1
#include <immintrin.h>
// One function built for the wider registers.
#define CV_WIDE_FUNCTION __attribute__((target("avx2")))
// Code between these is built for the wider registers, lambdas included; it
// may run only where WideRoute() says they are there.
#if defined(__clang__)
#define CV_WIDE_CODE_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define CV_WIDE_CODE_END _Pragma("clang attribute pop")
#else
#define CV_WIDE_CODE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define CV_WIDE_CODE_END _Pragma("GCC pop_options")
#endif
#endif

namespace simdroute {
// Whether the wide route is taken: the processor has it and it is not
// switched off. Read inline, so a loop may ask it every few values.
extern bool g_wide;
}  // namespace simdroute

inline bool WideRoute() { return simdroute::g_wide; }
// Off keeps every caller on the narrow route (for tests); on (the start)
// takes the wide one wherever the processor has it.
void AllowWideRoute(bool allowed);

#if defined(CV_SIMD_AVX2)
// Rows r0..r3 of four values each become their columns: afterwards rk holds
// lane k of the four rows, in their order.
CV_WIDE_FUNCTION inline void Transpose4(__m256d& r0, __m256d& r1, __m256d& r2, __m256d& r3) {
  const __m256d t0 = _mm256_unpacklo_pd(r0, r1);
  const __m256d t1 = _mm256_unpackhi_pd(r0, r1);
  const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
  const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
  r0 = _mm256_permute2f128_pd(t0, t2, 0x20);
  r1 = _mm256_permute2f128_pd(t1, t3, 0x20);
  r2 = _mm256_permute2f128_pd(t0, t2, 0x31);
  r3 = _mm256_permute2f128_pd(t1, t3, 0x31);
}
#endif
