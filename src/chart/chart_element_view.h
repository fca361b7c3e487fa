// What a pane's element (price, volume, point and figure, renko, a study
// pane) and the trade signals on it read of the chart they belong to: what
// the studies read, and beyond it the panes' series, the axes and their
// entries, the look of bars and grid, the period, and the positions the
// point-and-figure and renko elements lay out. The chart view implements it
// with its own methods of the same names; the elements see nothing else of
// the view.
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"
#include "chart/chart_study_view.h"
#include "chart/chart_view_settings.h"
#include "history/series/bar_period.h"

class CChart;
class CChartViewLayout;
class IChartHost;

// The layout and the first visible position a view's bar pixels come from,
// so the elements' per-bar BarToX calls the layout's inline reckoning
// straight; both null: ask the view.
struct CChartBarXSource {
  const CChartViewLayout* layout = nullptr;
  const int32_t* firstVisible = nullptr;
};

// How the price elements colour bars and the grid is drawn.
struct CChartElementLook {
  int32_t renderMode = 0;
  bool fourStyle = false;
  bool horzGrid = true;
  bool vertGrid = false;
  // The time axis writes its labels on two lines (time and date).
  bool twoLineTimeAxis = false;
};

class IChartElementView : public IChartStudyView {
 public:
  // Price elements: bars and candles colour by the bar's own open
  // ("Closing-Opening", the default) or by the previous close
  // ("Closing-Closing"); "Four Style" candles colour by the change from the
  // previous close.
  // The settings' own codes (chart_view_settings.h), under the names the
  // elements use.
  using ERenderMode = EChartRenderMode;
  static constexpr EChartRenderMode kRenderClosingOpening = kChartRenderClosingOpening;
  static constexpr EChartRenderMode kRenderClosingClosing = kChartRenderClosingClosing;

  // ---- panes and their series ----
  virtual CChart* GetPaneChart(int pane) const = 0;
  virtual bool PaneHasSeries(int pane, int n) const = 0;
  virtual const std::string& GetSeriesSymbol(int n) const = 0;
  // -1 without series n, else the first visible position, at least 0.
  virtual int32_t GetSeriesFirstVisibleBar(int n) const = 0;
  // -1 without series n or positions, else the last visible position
  // within the map.
  virtual int32_t GetSeriesLastVisibleBar(int n) const = 0;
  // The map entry of the last position, 0 for an empty map.
  virtual int32_t GetLastMappedBar() const = 0;

  // ---- axes and positions on screen ----
  virtual bool BarToX(int pane, int32_t position, int32_t& x) const = 0;
  virtual CChartBarXSource BarXSource() const { return {}; }
  // The element's first bar pixel becomes the view's.
  virtual int32_t SetFirstBarX(int32_t x) = 0;
  virtual int32_t GetTextHeight() const = 0;
  virtual int32_t GetAxisWidth(int side) const = 0;
  virtual const CChartRect& GetTimeAxisRect() const = 0;
  virtual int GetAxisEntryCount() const = 0;
  virtual int32_t GetAxisEntryOffset(int i) = 0;
  virtual void GetAxisLabelText(int i, std::string& text1, std::string& text2) const = 0;
  // Printing scales rectangles by the printer's factors; the screen keeps them.
  virtual CChartRect ScaleRect(const CChartRect& rect) const = 0;

  // ---- the look ----
  virtual ChartColor GetTextColor() const = 0;
  virtual int16_t GetSeriesLineWidth(int n) const = 0;
  // The colour of the current background mode.
  virtual ChartColor GetSeriesColor(int n) const = 0;
  virtual CChartElementLook GetElementLook() const = 0;

  // ---- period and data ----
  virtual CBarPeriod GetBarPeriod() const = 0;
  virtual bool IsIntradayMode() const = 0;
  virtual bool IsAutoUpdate() const = 0;
  virtual bool HasSpreadFormula() const = 0;

  // ---- point-and-figure columns and renko bricks ----
  virtual double GetBrickSize() const = 0;
  virtual double CalcDefaultBrickSize(int n) const = 0;
  virtual double GetPaneBoxSize(int pane) const = 0;
  virtual int32_t GetPaneReversal(int pane) const = 0;
  virtual int32_t GetPointFigurePriceField() const = 0;
  // The columns or bricks are the chart's display positions.
  virtual void FreePositionMap() = 0;
  virtual void AddPosition(int32_t index) = 0;
  virtual void SetVisibleRange(int32_t first, int32_t last) = 0;
  // The message a pane that cannot show its boxes gives the user.
  virtual IChartHost& Host() const = 0;

 protected:
  ~IChartElementView() = default;
};
