// What a study reads of the chart it is drawn on: the series, the visible
// range and its times, the panes' rectangles and scale sides, the colours of
// the background, the selected object, a redraw, and the names study alerts
// give the chart. The chart view implements it; studies see nothing else of
// the view.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"
#include "history/core/timekey.h"

class CPriceSeries;

class IChartStudyView {
 public:
  virtual CPriceSeries* GetSeries(int n) const = 0;
  // Display positions and the time-axis keys of the visible range.
  virtual int32_t GetFirstVisibleBar() const = 0;
  virtual int32_t GetLastVisibleBar() const = 0;
  virtual const CTimeKey& GetFirstVisibleKey() const = 0;
  virtual const CTimeKey& GetLastVisibleKey() const = 0;
  virtual CTimeKey GetBarTime(int32_t position) const = 0;
  // False when the time axis is empty.
  virtual bool GetLastAxisTime(CTimeKey& key) const = 0;
  virtual double GetBarSpacing() const = 0;
  virtual int32_t GetRightMargin() const = 0;
  virtual CChartRect GetPaneRect(int pane) const = 0;
  virtual int16_t GetPaneKind(int pane) const = 0;
  // Side codes: 10 left, 11 right, 12 both.
  virtual int16_t GetScaleSide() const = 0;
  virtual int16_t GetSeriesScaleSide(int n) const = 0;
  virtual int16_t GetPaneSideCode(int pane) const = 0;
  virtual int16_t GetPaneStudyScaleSide(int pane) const = 0;
  virtual bool HasBothScaleStudy(int pane) const = 0;
  // 1 white (the default), 0 the second background colour.
  virtual int32_t GetBackgroundMode() const = 0;
  virtual ChartColor GetBackColor() const = 0;
  virtual const void* GetSelectedObject() const = 0;
  // 1 recomputes the axis entries and the value scales, 0 only repaints.
  virtual void Redraw(int rescale) = 0;
  // What study alerts name the chart by, and the id the alert centre
  // knows it by (0 until one is given).
  virtual std::string GetTitleText() const = 0;
  virtual std::string GetSymbolCaption() const = 0;
  virtual std::string GetLastBarDateText() const = 0;
  virtual uint64_t GetAlertViewId() const = 0;
  virtual void SetAlertViewId(uint64_t id) = 0;

 protected:
  ~IChartStudyView() = default;
};
