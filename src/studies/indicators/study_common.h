// Small pieces the indicator studies share that need the bar series.
#pragma once

#include <cstdint>

#include "history/series/price_series.h"

// The close of a bar, for the studies that read nothing else.
inline double BarClose(const CPriceBar& bar) { return bar.GetClose(); }

// Writes `read(bar)` of each bar the series holds, then of `next` when it is
// given (the bar about to be appended), to out[0], out[1], ...: out has room
// for GetBarCount() + 1 values when next is given.
template <class T, class Read>
void ReadSeriesBars(const CPriceSeries& series, const CPriceBar* next, T* out, Read&& read) {
  const int32_t held = series.GetBarCount();
  for (int32_t i = 0; i < held; ++i) out[i] = read(*series.PeekBar(i));
  if (next) out[held] = read(*next);
}
