// The quotes a slot's item recorder caught while the history of its series
// loaded, replayed into the series before the live bars take over; the
// recorder is stopped afterwards. Both return 1 when there is nothing to do
// (no recorders, none for the slot) or the samples were applied, 0 when
// they could not be (an empty recorder, too few bars); *count (when given)
// receives the number of bars appended.
#pragma once

#include <string>

class CChartDataSource;
class CPriceSeries;

// Bars of the series' period (not per change or per tick); the series needs
// two bars.
int ReplayRecordedBars(CChartDataSource& source, CPriceSeries& series, int n, const std::string& symbol, int* count);
// One bar per recorded trade; the series needs a bar. `lastVolume` becomes
// the cumulative volume the trades reached.
int ReplayRecordedTrades(CChartDataSource& source, CPriceSeries& series, int n, const std::string& symbol, int* count,
                         double& lastVolume);
