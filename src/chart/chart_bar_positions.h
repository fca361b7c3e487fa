// The chart's display positions over the time axis: times of positions
// (also past the newest bar), bar search by time, bar fields at a
// position, and the time axis' label entries. It works on the view's time
// axis, position map, visible range, period, calendar and series, handed
// over once at construction, so the drawing reads them as directly as
// before.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_slots.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CChartCalendar;
class CChartViewLayout;
class CPriceSeries;

class CChartBarPositions {
 public:
  struct Handles {
    const std::vector<CTimeKey>& timeAxis;
    std::vector<int32_t>& positionMap;
    const int32_t& firstVisible;
    const int32_t& lastVisible;
    const CBarPeriod& period;
    // Null: the exchange's own timetable.
    const CChartCalendar* const& calendar;
    const std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& series;
    CChartViewLayout& layout;
  };
  explicit CChartBarPositions(const Handles& handles) : m_view(handles) {}
  CChartBarPositions(const CChartBarPositions&) = delete;
  CChartBarPositions& operator=(const CChartBarPositions&) = delete;

  // Past the newest bar the time steps on by the period, counting only
  // steps in a trading session for daily down to one-minute bars.
  CTimeKey GetBarTime(int32_t position) const;
  // The bar of series n at the time, or -1.
  int32_t FindBar(int n, const CTimeKey& key) const;
  // The bar at the time or a neighbour of it; -1 outside the series.
  int32_t FindNearestBar(int n, const CTimeKey& key) const;
  // A field of series n at a position (the column or brick's bar on point
  // and figure and renko); 0 without one.
  double GetBarValue(int n, int code, int32_t position) const;

  void FreePositionMap();
  void AddPosition(int32_t index);

  // At most ten label entries over the visible positions, by the period's
  // grouping (years, months, days, hours, quarter hours or tens).
  void BuildAxisEntries();
  int32_t GetAxisEntryOffset(int i);
  void GetAxisLabelText(int i, std::string& text1, std::string& text2) const;

 private:
  const CPriceSeries* Series(int n) const { return n >= 0 && n < kChartSeriesSlots ? m_view.series[n].get() : nullptr; }
  const CChartCalendar& Calendar() const;

  Handles m_view;
};
