// The chart view's panes and layout: what each pane holds (kind, element,
// series, studies), the sizes of the point-and-figure and renko panes, the
// rectangles and height ratios the drawing lays out, the visible limits,
// and the fonts, colours and legend state the picture is drawn with. It
// answers the panes' coordinates from them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_axis_groups.h"
#include "chart/chart_coords.h"
#include "chart/chart_dc.h"
#include "chart/chart_draw_host.h"
#include "chart/chart_element.h"
#include "chart/chart_study.h"
#include "chart/chart_view_types.h"

class CChart;

class CChartViewLayout final : public IChartCoords {
 public:
  // What the coordinates read of the chart beyond the panes.
  explicit CChartViewLayout(std::unique_ptr<IChartCoordsSource> source);
  CChartViewLayout(const CChartViewLayout&) = delete;
  CChartViewLayout& operator=(const CChartViewLayout&) = delete;

  // ---- the panes' coordinates ----
  bool BarToX(int pane, int32_t position, int32_t& x) const override;
  bool XToBar(int32_t x, int32_t& position) const override;
  // The same with the visible range's start, the main series' bars (-1:
  // none) and the positions given: the view's own calls come here for
  // every bar drawn, so they read nothing through the source.
  bool BarToXFrom(int32_t firstVisible, int pane, int32_t position, int32_t& x) const {
    const CChart* chart = IsChartPane(pane) ? paneCharts[pane].get() : nullptr;
    const int32_t base = chart ? chart->GetFirstBarX() : firstBarX;
    const double d = static_cast<double>(position) - firstVisible;
    x = ClampPixel(static_cast<double>(ClampPixel(std::trunc(d * barSpacing))) + base);
    return true;
  }
  bool XToBarFrom(int32_t firstVisible, int32_t mainBars, int32_t positions, int32_t x, int32_t& position) const {
    const double p = std::trunc((static_cast<double>(x) - firstBarX + 0.5 * barSpacing) / barSpacing) +
                     static_cast<double>(firstVisible);
    // A spacing below one pixel spreads many positions over one pixel, but
    // never past the 32-bit positions.
    position = p < 0 ? 0 : (p >= 2147483647.0 ? INT32_MAX : static_cast<int32_t>(p));
    if (mainBars < 0) return false;
    // Bricks can outnumber the bars: there the positions are the map's.
    if (paneKinds[0] == kPanePointFigure || paneKinds[0] == kPaneRenko) return position < positions;
    return position < mainBars;
  }
  bool ValueToY(int pane, double value, int32_t& y) const override;
  bool YToValue(int32_t y, int pane, double& value) const override;
  bool ValueToHeight(int pane, double difference, int32_t& height) const override;
  double GetBarSpacing() const override { return barSpacing; }
  // A spacing that is not positive and finite is refused.
  bool SetBarSpacing(double spacing);
  // The cheap readers are inline: the view's forwards of them run for
  // every bar drawn.
  CChart* GetPaneChart(int pane) const override { return IsChartPane(pane) ? paneCharts[pane].get() : nullptr; }
  int GetPaneCount() const override;
  // The first pane with an element whose rectangle holds the point; 1/0.
  int GetPaneAt(CChartPoint point, int16_t& pane) const override;
  // Whether the point is on the value scale of a pane (outside pane 0's
  // plot, and on the strip an element accepts).
  bool HitScaleArea(CChartPoint point, int16_t& pane) const override;
  // Pane rectangles and the time-axis strip, laid out by the drawing.
  CChartRect GetPaneRect(int pane) const override { return IsChartPane(pane) ? paneRects[pane] : CChartRect{}; }
  // The pane less the axes of the view's side.
  CChartRect GetPanePlotRect(int pane) const override;
  std::pair<int32_t, int32_t> GetPaneBorder(int pane) const override {
    return IsChartPane(pane) ? paneBorders[pane] : std::pair<int32_t, int32_t>{0, 0};
  }
  // Printing scales rectangles by the printer's factors; the screen keeps them.
  CChartRect ScaleRect(const CChartRect& rect) const override;
  int16_t GetSeriesScaleSide(int n) const override {
    return n >= 0 && n < kChartSeriesSlots ? seriesScaleSides[n] : int16_t{11};
  }
  // Codes outside 10-12 are refused.
  void SetSeriesScaleSide(int n, int16_t code);
  // The view's side code: 10 left, 11 right, 12 both (also when a pane's
  // own side differs from it).
  int16_t GetScaleSide() const override;
  // The common side code of a pane's series and studies (0 for neither, 12
  // as soon as two differ), and of its studies only.
  int16_t GetPaneSideCode(int pane) const override;
  int16_t GetPaneStudyScaleSide(int pane) const override;
  // Side 0 (left) or 1 (right) the pane's values use; false for an empty
  // pane or one with nothing to take a side from.
  bool GetPaneScaleSide(int pane, int16_t& side) const override;

  // A new page's copy: the source's pane kinds and series, scale sides,
  // sizes, proportions, font and grid colours (chart_copy.cpp).
  void CopyFrom(const CChartViewLayout& source);

  // ---- panes ----
  std::array<std::vector<int>, kChartPanes> paneSeries;
  std::array<int16_t, kChartPanes> paneKinds;
  std::array<std::unique_ptr<CChart>, kChartPanes> paneCharts;
  std::array<CChartStudyList, kChartPanes> paneStudies;
  // Set while the studies of a loaded file wait for their first use: the
  // first paint computes them, or a live bar before it.
  bool studiesDeferred = false;
  void ComputeDeferredStudies() {
    if (!studiesDeferred) return;
    studiesDeferred = false;
    for (CChartStudyList& list : paneStudies)
      for (const auto& study : list)
        if (study) study->EnsureStudyData();
  }
  std::array<int16_t, kChartSeriesSlots> seriesScaleSides{11, 11, 11};
  int16_t viewScaleSide = 11;

  // ---- point-and-figure and renko sizes ----
  double brickSize = 0;
  std::array<double, kChartPanes> boxSizes{};
  std::array<int32_t, kChartPanes> reversals{};
  int32_t pointFigureField = 3;
  double userBoxSize = -1.0;
  double userBrickSize = -1.0;

  // ---- positions on screen ----
  double barSpacing = 1.0;
  int32_t firstBarX = 0;
  int32_t barsOnScreen = kChartAllBars;
  int32_t dataBarsShown = kChartAllBars;
  int32_t requestedBarsOnScreen = kChartAllBars;
  int32_t rightMargin = 5;
  int32_t maxRightMargin = 5;
  int32_t plotWidth = 0;
  bool allShown = true;
  bool detached = false;

  // ---- rectangles, ratios and axes ----
  CChartRect chartArea;
  CChartRect drawRect;
  std::array<CChartRect, kChartPanes> paneRects{};
  CChartRect timeAxisRect;
  std::array<float, kChartPanes> paneRatios{};
  std::array<std::pair<int32_t, int32_t>, kChartPanes> paneBorders{};
  int32_t layoutHeld = 0;
  int32_t relayout = 0;
  int32_t rescaleFlag = 1;
  int32_t textHeight = 8;
  std::array<int32_t, 2> axisWidth{0, 70};
  std::vector<CChartAxisEntry> axisEntries;
  CChartAxisGroups axisGroups;
  double printScaleX = 1.0;
  double printScaleY = 1.0;

  // ---- fonts, colours and the legend ----
  // The program and the spread formula as the picture asks them (null:
  // nobody there).
  IChartDrawHost* drawHost = nullptr;
  IChartSpreadView* spreadView = nullptr;
  std::array<ChartColor, 2> gridColor{};
  CChartLogFont logFont;
  CChartFont font;
  CChartFont drawFont;
  uint16_t fontSize = 15;
  double lastPriceDrawn = 0;
  double legendClose = -9999.0;
  int legendDirection = -1;
  int32_t liveHighlight = 0;

 private:
  std::unique_ptr<IChartCoordsSource> m_source;
};
