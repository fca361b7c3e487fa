// Quantity texts with "K" (thousand) and "M" (million) suffixes, as the
// pages show and accept them, and the time difference of two calendar times.
// Amounts (doubles) are formatted by FormatAmount of platform/format.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A quantity typed by the user: "1500", "1.5K", " 2m " (2000000). A text
// with a point keeps one decimal place fewer than it shows in front of the
// suffix ("1.25" is 1, "1.25K" is 1250). Saturates at the 64-bit limits.
int64_t ParseQuantity(std::string_view text);

// A number with an optional "K" or "M" suffix as a double; 0 for no number.
double ParseNumber(std::string_view text);

// 999 -> "999", 1234 -> "1.23K", 1000 -> "1K", 1500000 -> "1.5M",
// -1234 -> "-1.23K".
std::string FormatQuantity(int64_t value);

// A calendar time as the date pickers and the clock hand it over.
struct CSystemTime {
  uint16_t wYear = 1601;
  uint16_t wMonth = 1;
  uint16_t wDayOfWeek = 0;  // not used
  uint16_t wDay = 1;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Whether the fields name a real time from the year 1601 on.
bool IsValidSystemTime(const CSystemTime& t);
// b minus a in 100-nanosecond units; 0 when either time is not valid.
int64_t SystemTimeDiff(const CSystemTime& a, const CSystemTime& b);
