#include "history/series/bar_extrapolation.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "store/reference/timetable.h"

CTimeKey ExtrapolateBarTime(const CTimetable& timetable, int index, const CPriceSeries& series,
                            const std::vector<CTimeKey>& keys) {
  if (index < 0 || keys.empty()) return CTimeKey();
  if (static_cast<size_t>(index) < keys.size()) return keys[static_cast<size_t>(index)];
  const int32_t type = series.GetPeriod().GetType();
  const bool sessionsOnly = type >= kPeriodDaily && type <= kPeriod1Minute;
  const uint32_t market = static_cast<uint32_t>(series.GetMarketId());
  const std::string& code = series.GetCode();
  // A table whose sessions never match must not hold the program: the walk
  // gives up after a bounded number of steps with the last key it reached.
  const int64_t wanted = static_cast<int64_t>(index) - static_cast<int64_t>(keys.size()) + 1;
  const int64_t maxSteps = std::min<int64_t>(wanted * 1500 + 1500, 3000000);
  CTimeKey prev = keys.back();
  size_t n = keys.size();
  for (int64_t step = 0; n <= static_cast<size_t>(index) && step < maxSteps; ++step) {
    CTimeKey cur;
    CalcBarEndTime(cur, series, prev, 1);
    if (!(cur > prev)) break;  // no progress: nothing more to find
    if (!sessionsOnly || timetable.CheckBarInSession(prev, cur, market, code) != 0) ++n;
    prev = cur;
  }
  return prev;
}

CTimeKey ExtrapolateBarTime(int index, const CPriceSeries& series, const std::vector<CTimeKey>& keys) {
  static const CTimetable empty;
  const CTimetable* timetable = GetTimetable();
  return ExtrapolateBarTime(timetable ? *timetable : empty, index, series, keys);
}
