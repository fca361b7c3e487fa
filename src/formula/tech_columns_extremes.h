// HHV and LLV of 12 to 256 bars on the wider registers from the extremes of
// neighbouring pairs: a window's values walked oldest first, each newer one
// taken only where strictly higher (lower) and never a NaN, keep the oldest
// of the highest, which is the same value to the bit however the walk is
// grouped, so a window of pairs gives what the walk over single values gives.
#pragma once

#include <cstddef>

// out[i] the highest (`high`) or lowest of x[i - length + 1] to x[i], from
// the running start -DBL_MAX (DBL_MAX), for the first bars of the `m` in
// whole strips; gives how many it made (0 where the length is not one it
// takes). Only where the wider registers are there.
size_t TechPairedExtremes(bool high, const double* x, size_t length, size_t m, double* out);
