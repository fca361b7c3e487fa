// Derived period bars: the merge of finer base bars into the view's period,
// in place and in one pass over the series (a series may hold over a million
// base bars), the per-bar amounts from running totals, and the time axis
// that follows series 0.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/chart_slots.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"

class CBarPeriod;
class CChartCalendar;
class CPriceSeries;

// The moment becomes the time of the bar of the period it falls in.
void ChartBarEndTime(const CBarPeriod& period, CTimeKey& key);
// The Intraday option holds for periods finer than 90 minutes.
bool IsChartIntradayMode(int32_t intraday, const CBarPeriod& period);

// What the bar building asks of the view's time axis after it changed it.
class IChartTimeAxisView {
 public:
  virtual ~IChartTimeAxisView() = default;
  // The axis and the position map emptied.
  virtual void ClearTimeAxis() = 0;
  // One position for every key of the axis.
  virtual void ResetPositionMap() = 0;
  // The newest position becomes the last visible one (and the oldest the
  // first, with firstToo).
  virtual void ResetVisibleToEnd(bool firstToo) = 0;
};

// The chart's series, period, sessions and time axis the bar building
// works on.
struct CChartPeriodBarsChart {
  const std::array<std::unique_ptr<CPriceSeries>, kChartSeriesSlots>& series;
  const CBarPeriod& period;
  const std::vector<CChartSession>& sessions;
  // Fully periods restart at every session.
  const int32_t& fullyBySession;
  // The general page's Intraday option.
  const int32_t& intraday;
  // Cleared by every build.
  int32_t& reloadInProgress;
  std::vector<CTimeKey>& timeAxis;
  // Null: the application's timetable.
  const CChartCalendar* const& calendar;
};

class CChartPeriodBars {
 public:
  CChartPeriodBars(const CChartPeriodBarsChart& chart, IChartTimeAxisView& axis) : m_chart(chart), m_axis(axis) {}

  // Slot n's base bars, in place, into bars of the period (for the periods
  // built from finer bars), then the per-bar amounts. False without a
  // series in the slot.
  bool Build(int n, int dropFirst);
  void BuildTickPeriodBars(int n);
  void BuildMinuteBars(int n);
  // Open interest, volume and turnover of each bar from the running
  // totals; with dropFirst the oldest bar goes first.
  void DeriveIntervalValues(int n, int dropFirst);

 private:
  CPriceSeries* Series(int n) const;
  bool IsIntradayMode() const;
  const CChartCalendar& Calendar() const;
  void MergeMonths(int n);
  void MergeHours(int n);
  void FinishMerge(int n, int32_t outCount);

  CChartPeriodBarsChart m_chart;
  IChartTimeAxisView& m_axis;
};
