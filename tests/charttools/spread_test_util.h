// Leg series for the spread formula's tests and benchmarks: hourly bars
// whose prices are a fixed function of the leg and the bar's index.
#pragma once

#include <memory>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace spreadtest {

inline CTimeKey HourKey(int i) {
  return CTimeKey(2000 + i / 8064, 1 + (i / 672) % 12, 1 + (i / 24) % 28, i % 24, 0, 0);
}

// Bar i of leg `leg`: open 100 L + i, high open + 3, low open - 2, close
// open + 1, where L = leg + 1.
inline CPriceBar LegBar(int leg, int i) {
  const double open = 100.0 * (leg + 1) + i;
  return CPriceBar(HourKey(i), open, open + 1, open + 3, open - 2, 10, 100, 0);
}

// `count` bars ending at index `last` (the newest bars of all legs share
// their keys).
inline std::unique_ptr<CPriceSeries> LegSeries(int leg, int count, int last = 100000) {
  auto series = std::make_unique<CPriceSeries>();
  for (int i = last - count + 1; i <= last; ++i) series->AddBar(std::make_unique<CPriceBar>(LegBar(leg, i)));
  return series;
}

}  // namespace spreadtest
