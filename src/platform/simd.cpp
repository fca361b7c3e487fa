/*
 * Asks the processor at start-up, and again whenever the switch is turned on, whether AVX2 code
 * may run.
 */
#include "platform/simd.h"

namespace {
bool ProcessorHasWideRoute() {
#if defined(CV_SIMD_AVX2)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}
}  // namespace

namespace simdroute {
bool g_wide = ProcessorHasWideRoute();
}  // namespace simdroute

void AllowWideRoute(bool allowed) { simdroute::g_wide = allowed && ProcessorHasWideRoute(); }
