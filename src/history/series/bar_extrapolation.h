// Bar times beyond the last bar of a series, stepped with the series' period
// and counted against the trading sessions of the timetable.
#pragma once

#include <vector>

#include "history/core/timekey.h"

class CPriceSeries;
class CTimetable;

// The time key of display position `index` of a series whose bar times are
// `keys`: keys[index], or beyond them the bar ends stepped with the series'
// period, counting (for periods daily to one minute) only steps that do not
// fall outside every session.
CTimeKey ExtrapolateBarTime(const CTimetable& timetable, int index, const CPriceSeries& series,
                            const std::vector<CTimeKey>& keys);
// The same over the application's timetable.
CTimeKey ExtrapolateBarTime(int index, const CPriceSeries& series, const std::vector<CTimeKey>& keys);
