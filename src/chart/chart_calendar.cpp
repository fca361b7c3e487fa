/*
 * Answers the chart's calendar questions from the application's timetable, which is fetched anew
 * on each call, so the one shared object keeps no state and follows a timetable registered later.
 */
#include "chart/chart_calendar.h"

#include "store/reference/timetable.h"

namespace {

class CTimetableCalendar : public CChartCalendar {
 public:
  bool GetDayStart(uint32_t market, std::string_view code, int32_t& seconds) const override {
    seconds = 0;
    const CTimetable* table = GetTimetable();
    if (!table || !table->GetSessions(market)) return false;
    // Where one trading day ends and the next begins.
    int32_t split = 0;
    // A split outside 0 to 86399 is dropped and the day starts at midnight; the market still
    // counts as held.
    if (table->GetDaySplitTime(market, code, split) == 1 && split >= 0 && split < 86400) seconds = split;
    return true;
  }
  int IsSameTradingDay(std::string_view code, const CTimeKey& a, const CTimeKey& b) const override {
    const CTimetable* table = GetTimetable();
    if (!table) return -1;
    return table->IsSameTradingDay(&a, &b, code);
  }
  bool IsInSession(uint32_t market, std::string_view code, const CTimeKey& key) const override {
    const CTimetable* table = GetTimetable();
    return !table || table->IsInSession(&key, market, code) != 0;
  }
};

}  // namespace

const CChartCalendar& TimetableCalendar() {
  static const CTimetableCalendar calendar;
  return calendar;
}
