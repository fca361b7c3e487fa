#include "history/core/request_id.h"

#include <atomic>

namespace {
// Unsigned so the increment wraps without undefined behaviour; read back as
// the signed 32-bit value the ids have always been taken from.
std::atomic<uint32_t> g_requestCounter{0};
}  // namespace

int NewRequestId() {
  const int64_t raised = static_cast<int32_t>(g_requestCounter.fetch_add(1) + 1);
  const int64_t positive = raised < 0 ? -raised : raised;  // 64-bit: -INT32_MIN fits
  return static_cast<int>(positive % 9999);
}

void SetRequestIdCounterForTesting(int32_t value) { g_requestCounter.store(static_cast<uint32_t>(value)); }
