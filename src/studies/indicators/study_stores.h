// How a full computation's wide route writes a long line: past the caches.
// Such a line does not stay in them anyway, and a plain store first reads
// each cache line it fills, a fifth or more of the memory traffic of a
// computation that reads a few columns and writes one line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/simd.h"

// From this many points on (2 MiB of values, more than a core's own cache
// holds) a line is written past the caches; a chart's few thousand bars stay
// in them for the drawing that follows.
inline constexpr size_t kStreamedLineBars = size_t{1} << 18;

// Whether the line of `count` values from `out` is written past the caches:
// long enough, and its quads fall on 32-byte boundaries from `out` on.
inline bool StreamedLine(const double* out, size_t count) {
  return count >= kStreamedLineBars && reinterpret_cast<uintptr_t>(out) % 32 == 0;
}

#if defined(CV_SIMD_AVX2)
// Four values into `to`: past the caches for a streamed line (`to` then on a
// 32-byte boundary), else a plain store.
template <bool Streamed>
CV_WIDE_FUNCTION inline void StoreQuad(double* to, __m256d values) {
  if constexpr (Streamed)
    _mm256_stream_pd(to, values);
  else
    _mm256_storeu_pd(to, values);
}

// After a streamed line's last store: the values are in memory before
// anything else is stored or read by another thread.
template <bool Streamed>
CV_WIDE_FUNCTION inline void EndQuads() {
  if constexpr (Streamed) _mm_sfence();
}
#endif

// One value into `to`, past the caches where `streamed`: for a long line
// written a value at a time, at any place in it. The values are in memory
// once EndValues has run.
inline void StoreValue(double* to, double value, bool streamed) {
#if defined(CV_SIMD_AVX2)
  if (streamed) {
    _mm_stream_si64(reinterpret_cast<long long*>(to), std::bit_cast<long long>(value));
    return;
  }
#endif
  *to = value;
}

inline void EndValues(bool streamed) {
#if defined(CV_SIMD_AVX2)
  if (streamed) _mm_sfence();
#endif
}
