// Program-wide request id for symbol requests.
#pragma once

#include <cstdint>

// Raises the shared counter atomically and returns it, made positive when
// negative, modulo 9999: always 0 to 9998. Safe from any thread.
int NewRequestId();

// Tests: sets the shared counter (the next id is value + 1, folded as above).
void SetRequestIdCounterForTesting(int32_t value);
