// What the chart's drawing asks of the view beyond the elements' reads:
// the hosts the picture reports to, the names and period texts of the
// title, the axis measures the font sets, the visible range and position
// map it lays out, the tools, comments and waiting texts drawn with the
// panes, and the series and panes a reload or a removed study changes.
// The chart view answers it (chart_draw_face.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "history/core/timekey.h"

class CChartDataSource;
class IChartDrawHost;
class IChartSpreadView;
class IChartSurface;

// Change flags of a live update, one bit per legend field.
enum EChartLiveChange : uint32_t {
  kChartLiveOpen = 1,
  kChartLiveHigh = 2,
  kChartLiveLow = 4,
  kChartLiveClose = 8,
  kChartLiveVolume = 16,
  kChartLiveTurnover = 32,
  kChartLiveInterest = 64
};

class IChartDrawView {
 public:
  virtual ~IChartDrawView() = default;

  // ---- the hosts (null answers when nobody is there) ----
  virtual IChartDrawHost& DrawHost() const = 0;
  virtual IChartSpreadView& SpreadView() const = 0;
  virtual CChartDataSource& DataSource() const = 0;
  virtual IChartSurface& Surface() const = 0;

  // ---- texts of the title ----
  virtual const std::string& SeriesName(int n, int language) const = 0;
  virtual std::string PeriodCaption(int32_t language) const = 0;

  // ---- layout ----
  virtual void SetTextHeight(int32_t height) = 0;
  virtual void SetAxisWidth(int side, int32_t width) = 0;
  virtual void BuildAxisEntries() = 0;
  virtual void CalcVisibleRange(int32_t plotWidth) = 0;
  virtual void ResetPositionMap(const std::vector<CTimeKey>& axis) = 0;

  // ---- what is drawn with the panes ----
  virtual void DrawTools(CChartDC& dc, int mode) = 0;
  virtual void DrawToolRubberBand(CChartDC& dc) = 0;
  virtual void DrawComments(CChartDC& dc) = 0;
  virtual void DrawWaitingText(CChartDC& dc, const CChartRect& client) = 0;
  virtual void DrawNoIntradayText(CChartDC& dc, const CChartRect& client) = 0;

  // ---- studies, series and panes a reload or a removed study changes ----
  virtual void SetSelectedObject(const void* object) = 0;
  virtual void SetPaneKind(int pane, int16_t kind) = 0;
  virtual void RebuildPanes() = 0;
  virtual bool SetSeriesSymbol(int n, const std::string& symbol) = 0;
  virtual void ReleaseSeries(int n) = 0;
  virtual void RequestSeriesData(int n) = 0;
  virtual void ClearTimeAxis() = 0;
  virtual bool IsCacheEnabled() const = 0;
};
