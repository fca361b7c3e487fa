// What a drawing tool (and a sheet that edits one of the chart's objects)
// asks of the chart it sits on: the panes' coordinates, the bars and their
// times, and the look the figure is drawn with. The chart view implements
// it; the tools never see the view itself.
#pragma once

#include <cstdint>

#include "chart/chart_coords.h"
#include "chart/chart_dc.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CChart;
class CPriceSeries;
struct CChartToolArrays;

// The panes' coordinates come from IChartCoords.
class IChartToolView : public IChartCoords {
 public:
  // ---- positions ----
  virtual int32_t GetFirstVisibleBar() const = 0;
  virtual int32_t GetLastVisibleBar() const = 0;
  virtual int32_t GetPositionCount() const = 0;
  virtual int32_t GetLastMappedBar() const = 0;

  // ---- bars and their times ----
  virtual CPriceSeries* GetSeries(int n) const = 0;
  virtual CBarPeriod GetBarPeriod() const = 0;
  virtual double GetBarValue(int n, int code, int32_t position) const = 0;
  virtual CTimeKey GetBarTime(int32_t position) const = 0;
  virtual int32_t FindBar(int n, const CTimeKey& key) const = 0;
  virtual int32_t FindNearestBar(int n, const CTimeKey& key) const = 0;

  // ---- panes ----
  virtual int16_t GetPaneKind(int pane) const = 0;

  // The tools already on the chart (a parallel line copies its pane's newest).
  virtual CChartToolArrays& GetDrawingTools() = 0;

  // ---- the look ----
  virtual ChartColor GetBackColor() const = 0;
  virtual int32_t GetTextHeight() const = 0;
  virtual int GetLegendDecimals(int n) const = 0;
  virtual const CChartFont& GetChartFontObject() const = 0;

 protected:
  ~IChartToolView() = default;
};
