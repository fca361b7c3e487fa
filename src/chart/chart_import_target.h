// Importing a bar text file into a chart: the file is read, the user picks
// one of its symbols, and its bars become the chart's first series.
#pragma once

#include <memory>
#include <string>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CPriceSeries;
class IChartHost;

// What an import asks of the chart it fills (the view's side is
// chart_import_face.cpp).
class IChartImportTarget {
 public:
  // Asks the user for the symbol and shows what went wrong or was done.
  virtual IChartHost& Host() = 0;
  virtual CBarPeriod GetBarPeriod() const = 0;
  virtual CTimeKey GetRangeStart() const = 0;
  virtual CTimeKey GetRangeEnd() const = 0;
  // The chart takes the period and shows the series as its first, in a
  // candle pane, no longer updated live.
  virtual void ShowImportedSeries(const CBarPeriod& period, std::unique_ptr<CPriceSeries> series,
                                  const std::string& symbol) = 0;

 protected:
  ~IChartImportTarget() = default;
};

// False when nothing was imported (the reason was shown).
bool ImportBarTextFile(const std::string& path, IChartImportTarget& chart);
