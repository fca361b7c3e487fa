// Date-time of six integer parts in which -1 is a wildcard.
// (The history work completes this class: text form, arithmetic, archive.)
#pragma once

#include <cstdint>

class CTimeKey {
 public:
  CTimeKey() = default;
  CTimeKey(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) { Set(y, mo, d, h, mi, s); }

  void Set(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
    year = y; month = mo; day = d; hour = h; minute = mi; second = s;
  }
  int32_t GetYear() const { return year; }
  int32_t GetMonth() const { return month; }
  int32_t GetDay() const { return day; }
  int32_t GetHour() const { return hour; }
  int32_t GetMinute() const { return minute; }
  int32_t GetSecond() const { return second; }

  int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};
