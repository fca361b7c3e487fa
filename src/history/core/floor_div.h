// Integer division for civil-time arithmetic, shared by the time keys and
// the bar periods.
#pragma once

#include <cstdint>

namespace civil {

// Rounds toward minus infinity, so that times before 1970, months before
// January and points before a grid origin fall into the right day, year or
// step.
inline int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace civil
