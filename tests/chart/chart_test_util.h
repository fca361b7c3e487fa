// Small builders for chart tests: bars from a few numbers, a series of a
// period, and a calendar with fixed answers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_calendar.h"
#include "chart/chart_view.h"
#include "history/series/price_series.h"

namespace charttest {

struct BarSpec {
  CTimeKey time;
  double open, close, high, low;
  double cumVolume = 0, volume = 0, cumTurnover = 0, turnover = 0;
};

inline std::unique_ptr<CPriceSeries> MakeSeries(int32_t type, const std::vector<BarSpec>& bars, int32_t count = 0) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(type, count));
  for (const BarSpec& b : bars) {
    auto bar = std::make_unique<CPriceBar>(b.time, b.open, b.close, b.high, b.low, b.cumVolume, b.cumTurnover, b.volume,
                                           b.turnover, 0.0);
    series->AddBar(std::move(bar));
  }
  return series;
}

// `count` daily bars from 2023-03-01: close base + i, open half below, high
// and low one either side, volume 1000 x (i + 1).
inline std::unique_ptr<CPriceSeries> RisingDailySeries(int count, double base = 100) {
  std::vector<BarSpec> bars;
  CTimeKey day(2023, 3, 1, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const double c = base + i;
    bars.push_back({day, c - 0.5, c, c + 1, c - 1, 0, 1000.0 * (i + 1), 0, 0});
    day.AddDay();
  }
  return MakeSeries(kPeriodDaily, bars);
}

// A calendar that knows one market, with a fixed day start.
class FixedCalendar : public CChartCalendar {
 public:
  bool known = false;
  int32_t dayStart = 0;
  int sameDay = 1;
  bool GetDayStart(uint32_t, std::string_view, int32_t& seconds) const override {
    seconds = known ? dayStart : 0;
    return known;
  }
  int IsSameTradingDay(std::string_view, const CTimeKey&, const CTimeKey&) const override {
    return known ? sameDay : -1;
  }
  // Sessions 09:30-12:00 and 13:00-16:00 on weekdays when `sessions` is set.
  bool sessions = false;
  bool IsInSession(uint32_t, std::string_view, const CTimeKey& key) const override {
    if (!sessions) return true;
    const int dow = key.DayOfWeek();
    if (dow == 0 || dow == 6) return false;
    const int minute = key.hour * 60 + key.minute;
    return (minute > 9 * 60 + 30 && minute <= 12 * 60) || (minute > 13 * 60 && minute <= 16 * 60);
  }
};

inline std::vector<CTimeKey> Keys(const CPriceSeries& series) {
  std::vector<CTimeKey> keys;
  for (int32_t i = 0; i < series.GetBarCount(); ++i) keys.push_back(series.PeekBar(i)->GetTime());
  return keys;
}

}  // namespace charttest
