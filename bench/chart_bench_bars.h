// One-minute bars the chart benchmarks draw: a close that wanders by up to
// half a point a bar, from 09:30 on 2020-01-02 plus `startMinute` minutes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "history/series/price_series.h"

inline std::unique_ptr<CPriceSeries> MakeMinuteBars(int count, int startMinute = 0) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriod1Minute));
  CTimeKey t(2020, 1, 2, 9, 30, 0);
  t.AddSeconds(60 * startMinute);
  double close = 100;
  for (int i = 0; i < count; ++i) {
    const double open = close;
    // In 64 bits: i * 7919 passes the int range past 271,000 bars.
    close = open + static_cast<int>(static_cast<int64_t>(i) * 7919 % 21 - 10) * 0.05;
    if (close < 1) close = 100;
    series->AddBar(std::make_unique<CPriceBar>(t, open, close, std::max(open, close) + 0.2, std::min(open, close) - 0.2,
                                               0.0, 0.0, 100.0 + i % 50, 0.0, 0.0));
    t.AddSeconds(60);
  }
  return series;
}
