// Milliseconds of the monotonic clock, for waits and timeouts that must not
// jump when the wall clock is set.
#pragma once

#include <chrono>
#include <cstdint>

inline int64_t SteadyNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
