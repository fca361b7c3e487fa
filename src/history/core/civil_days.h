// Day counts of proleptic Gregorian civil dates (no time zone, no daylight-
// saving shift): the arithmetic under the time keys, the bar periods and the
// trading timetable.
#pragma once

#include <cstdint>

#include "history/core/floor_div.h"

namespace civil {

// Days since 1970-01-01 of a date (month 1..12; the day may lie outside the
// month and simply counts on). Any year, either sign.
inline int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The same for a year from 1, a month 1..12 and a day 1..31: unsigned
// arithmetic with constant divisors, for the per-tick and per-bar paths.
inline int64_t DaysFromCivilUnsigned(uint32_t year, uint32_t month, uint32_t day) {
  const uint32_t y = year - (month <= 2 ? 1u : 0u);
  const uint32_t era = y / 400;
  const uint32_t yoe = y - era * 400;
  const uint32_t mp = (month + 9) % 12;
  const uint32_t doy = (153 * mp + 2) / 5 + day - 1;
  const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<int64_t>(era) * 146097 + doe - 719468;
}

// The date of a day count since 1970-01-01.
inline void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace civil
