// The trading calendar questions the chart's bar building asks: where a
// market's trading day starts and whether two times share a trading day.
// The chart calls them through this small interface so that its rules are
// tested with a calendar of the test's own; the default answers from the
// application's timetable.
#pragma once

#include <cstdint>
#include <string_view>

#include "history/core/timekey.h"

class CChartCalendar {
 public:
  virtual ~CChartCalendar() = default;
  // True when the calendar holds the market; `seconds` then receives the
  // day-start time (seconds after midnight). False leaves it 0.
  virtual bool GetDayStart(uint32_t market, std::string_view code, int32_t& seconds) const = 0;
  // 1 same trading day, 0 different, -1 the code's market is unknown.
  virtual int IsSameTradingDay(std::string_view code, const CTimeKey& a, const CTimeKey& b) const = 0;
  // Whether a bar time lies inside a trading session of the market (true
  // when the market has no sessions).
  virtual bool IsInSession(uint32_t market, std::string_view code, const CTimeKey& key) const = 0;
};

// Answers from the application's timetable (none registered: no market).
const CChartCalendar& TimetableCalendar();
