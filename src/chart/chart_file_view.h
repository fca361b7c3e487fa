// What the chart file and templates need of the chart view: the state they
// read and fill in place (the settings, the panes and layout, the drawing
// objects, the live side, the series' looks) and the few steps only the
// view can take. The view's side is chart_file_face.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_slots.h"
#include "chart/chart_view_settings.h"
#include "chart/chart_view_types.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CChartViewLayout;
class CChartViewTools;
class CPriceSeries;
class IChartElementView;
class IChartToolView;
struct CChartLiveState;

struct CChartFileState {
  CChartViewSettings& settings;
  CChartViewLayout& layout;
  CChartViewTools& tools;
  CChartLiveState& live;
  // Per series slot: the names (English, Traditional, Simplified), the
  // symbol, the pen width, and the colours by background mode.
  std::array<std::array<std::string, 3>, kChartSeriesSlots>& names;
  std::array<std::string, kChartSeriesSlots>& symbols;
  std::array<int16_t, kChartSeriesSlots>& penWidths;
  std::array<std::array<ChartColor, kChartSeriesSlots>, 2>& seriesColors;
  CBarPeriod& period;
  std::string& caption;
  int32_t& lastVisible;
  CTimeKey& lastVisibleKey;
  const std::vector<CTimeKey>& timeAxis;
  int32_t& requestCount;
  int32_t& requestFlag;
  int32_t& quiet;
};

class IChartFileView {
 public:
  virtual ~IChartFileView() = default;
  virtual CPriceSeries* GetSeries(int n) const = 0;
  // A series the file brought, with its bars on the time axis; shown
  // offline until the next load replaces it.
  virtual void TakeFileSeries(int n, std::unique_ptr<CPriceSeries> series) = 0;
  // What series, drawing tools and trade signals are made for.
  virtual void* SeriesOwner() = 0;
  virtual IChartToolView& ToolOwner() = 0;
  virtual IChartElementView* SignalOwner() = 0;
  virtual int32_t GetBackgroundMode() const = 0;
  virtual void SetBackgroundMode(int32_t mode) = 0;
  virtual void DeleteAllPaneCharts() = 0;
  // Series scale sides and the price pane's kind made valid.
  virtual void ValidateChartKinds() = 0;
  virtual void RebuildPanes() = 0;
  // After a file load: the position map from the time axis, then a redraw
  // with rescaling.
  virtual void FinishFileLoad() = 0;
  virtual void SetRightMargin(int32_t n) = 0;
  virtual bool IsOnline() const = 0;
  // A template's period while online: series 0 is let go and the chart
  // waits for its turn to load again.
  virtual void ReloadWithPeriod(const CBarPeriod& period) = 0;
};
