// The chart view's drawing: the layout of the title strip, the stacked panes
// and the time strip, every pane's element, studies and legend, the marks
// and labels, the overlay data (cross-hair, newest-price line) the window
// paints over the cached picture, the live bar painted in place and the
// chart font; besides, the studies to recompute or drop by series and the
// reloads that start the picture afresh. It reads the panes and their
// coordinates from the layout, the series through the elements' view, and
// asks the rest of the view through IChartDrawView.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_draw_view.h"
#include "chart/chart_slots.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"

class CChart;
class CChartScroller;
class CChartViewInput;
class CChartViewLayout;
class CChartViewLoader;
class CChartViewTools;
class IChartElementView;
class CPriceBar;
class CPriceSeries;
struct CChartMark;
struct CChartViewSettings;

// What the drawing reads and writes of the view's state directly: the
// parts it lays out and fills (panes, overlays, scroll state, marks, the
// visible count), the period, the time axis and position map, and the
// view's flags it shows by.
struct CChartDrawChart {
  CChartViewLayout& layout;
  CChartViewInput& input;
  CChartViewTools& tools;
  CChartScroller& scroller;
  CChartViewLoader& loader;
  CChartViewSettings& settings;
  const CBarPeriod& period;
  std::vector<CTimeKey>& timeAxis;
  const std::vector<int32_t>& positionMap;
  const std::array<std::string, kChartSeriesSlots>& symbols;
  const int32_t& hostedInGadget;
  // The layout sets it from the "Double Spacing" option; the elements read it.
  int32_t& twoLineTimeAxis;
  const std::string& bidText;
  const std::string& askText;
};

// The flags the picture is drawn by.
struct CChartDrawState {
  bool hideLegends = false;
  int32_t noIntradayData = 0;
  int32_t allBarsShown = 0;
  bool painted = false;
};

class CChartDrawing {
 public:
  CChartDrawing(const CChartDrawChart& chart, IChartElementView& elements, std::unique_ptr<IChartDrawView> view);
  CChartDrawing(const CChartDrawing&) = delete;
  CChartDrawing& operator=(const CChartDrawing&) = delete;

  CChartDrawState& State() { return m_state; }
  const CChartDrawState& State() const { return m_state; }

  // ---- layout ----
  // Takes the title strip and the time strip off the rectangle; the width
  // left for the plots.
  int32_t LayoutChartArea(CChartRect& rect);
  void LayoutPanes(const CChartRect& rect, int weight);
  void StoreTimeStripRect();
  // Per pane: the element's plot right and the pane's lower border.
  std::pair<int32_t, int32_t> GetPaneBorder(int pane) const;
  void RescaleIfNeeded(int rescale);
  void UpdateScrollBar();

  // ---- the full picture ----
  // The full picture of the client rectangle; `rescale` 1 rebuilds the axis
  // entries and value scales first (so does a pending rescale). False when
  // nothing was drawn.
  bool DrawChart(CChartDC& dc, const CChartRect& client, int rescale = 0);
  // Paints the overlay (cross-hair, newest-price line) over the picture.
  void DrawOverlay(CChartDC& dc);

  // ---- legends and titles ----
  ChartColor GetLegendColor(int n) const;
  int GetLegendDecimals(int n) const;
  std::string FormatTimeKey(const CTimeKey& key, int32_t periodType, bool withYear) const;
  // The legend's change and percentage texts of a bar against the one
  // before it (none: no earlier bar).
  static std::string FormatChangeText(double change, double tickSize, const CPriceSeries* series);
  static std::string FormatChangePercent(double change, const CPriceBar* before);
  void DrawChangeArrow(CChartDC& dc, int32_t x, int32_t y, int direction);
  bool DrawTitleStrip(CChartDC& dc, const CTimeKey* time = nullptr);
  void DrawPaneLegend(CChartDC& dc, int pane);
  // The pane's element with its studies, then its legend.
  void DrawPaneContents(CChartDC& dc, int pane, CChart& chart);
  void DrawPaneLegendLive(CChartDC& dc, int pane, int32_t bar, int series, uint32_t changeFlags);

  // ---- marks, labels, newest price ----
  // The mark's arrow as a polygon of seven points at its point.
  static std::array<CChartPoint, 7> MarkPolygon(const CChartMark& mark);
  void DrawMarks(CChartDC& dc);
  void DrawHighLowLabels(CChartDC& dc);
  void DrawLastPriceLine(CChartDC& dc, int erase);

  // ---- value cursor ----
  bool DrawValueCursor(int32_t& x, int32_t& y, int keep, CChartDC& dc);
  bool DrawValueCursorReadout(int32_t x, int32_t y, CChartDC& dc);

  void DrawSpreadWaiting(CChartDC& dc);

  // ---- texts for other parts ----
  std::string GetTitleText() const;
  std::string GetNameAndSymbol() const;
  std::string GetDateAndPeriodText() const;

  // ---- fonts and view modes ----
  static CChartFont CreateChartFont(int32_t height);
  void SetFontSize(uint16_t size);
  // Measures "0000000" in the chart font: text height and axis widths.
  void UpdateChartFont(CChartDC& dc);
  void IncreaseFont();
  void DecreaseFont();
  void SetViewModeDefault(int32_t savedBarsOnScreen);
  void SetViewModeFull();

  // ---- studies by series ----
  void MarkSeriesStudies(int n, bool flag);
  void RecalcAllStudies(bool flag);
  void RemoveSeriesStudies(int n);

  // ---- reloading ----
  // With a spread formula the legs take the formula's symbols again, its
  // result is reset and the spread build restarts.
  void ResetSpreadLegs();
  // A spread chart's legs, once the last of them from slot n on has
  // arrived, keep only their newest bars up to the shortest leg's count.
  void AlignSpreadSeries(int n);
  void ReloadAll();
  void RestartLoading();

  // ---- live bar ----
  // A live update of the newest bar: draws the changed bar and the legend
  // of every pane onto the picture; false when the panes need a full
  // repaint instead. `regions` are what the window must copy to the screen.
  bool PaintLiveBar(CChartDC& dc, int32_t bar, int series, uint32_t changeFlags, bool barAdded,
                    std::vector<CChartRect>& regions);
  // The studies and trade systems of the panes a live paint updates take
  // the changed newest bar, without drawing: for a window that repaints
  // whole instead (a new high or low moves the scale; a stale picture).
  void UpdateLiveStudies(bool barAdded);
  // The strip of the newest bar in every pane (x from the bar before it to
  // the plot right).
  CChartRect GetLastBarRegion() const;

 private:
  void DrawPaneLegendFor(CChartDC& dc, int pane, int32_t position, bool readout);
  bool PlotStrip(CChartRect& strip) const;
  // The newest-price line and label of the overlay (the surface measures).
  void UpdateLastPriceLine(CChartDC& dc);
  const std::vector<int>& PaneSeries(int pane) const;
  int32_t TextHeight() const;
  int32_t AxisWidth(int side) const;
  std::string SeriesCaption(int n) const;
  // The newest bar's date of the first slot with a series, with the period
  // text, trimmed.
  std::string NewestDateAndPeriod(std::string text) const;

  CChartDrawChart m_chart;
  CChartViewLayout& m_layout;
  IChartElementView& m_elements;
  std::unique_ptr<IChartDrawView> m_view;
  CChartDrawState m_state;
};
