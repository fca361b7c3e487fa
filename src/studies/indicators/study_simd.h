// Which route the studies' full computations take: four bars to an
// instruction where the processor has the wider registers (AVX2), else two
// (SSE2, always there on x86-64) and single bars for the rest. Both routes
// give the same points to the bit; the switch lets a test run the narrow
// route on a machine that has the wide one.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define CV_STUDY_AVX2 1
#include <immintrin.h>
// Code between these is built for the wider registers, lambdas included; it
// may run only where StudyWideRoute() says they are there.
#if defined(__clang__)
#define CV_STUDY_WIDE_CODE_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define CV_STUDY_WIDE_CODE_END _Pragma("clang attribute pop")
#else
#define CV_STUDY_WIDE_CODE_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define CV_STUDY_WIDE_CODE_END _Pragma("GCC pop_options")
#endif
#endif

namespace studyroute {
// Whether the wide route is taken: the processor has it and it is not
// switched off. Read inline, so a loop may ask it every few bars.
extern bool g_wide;
}  // namespace studyroute

inline bool StudyWideRoute() { return studyroute::g_wide; }
// Off keeps every study on the narrow route (for tests); on (the start)
// takes the wide one wherever the processor has it.
void AllowStudyWideRoute(bool allowed);
