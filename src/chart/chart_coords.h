// The panes' coordinates: display positions and x pixels, values and y
// pixels through the pane elements, the pane under a point, the panes' and
// plots' rectangles and the scale sides the plots are laid out by. Parts,
// tools and studies that only place things on the chart are handed this
// instead of the view; the panes-and-layout part answers it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "chart/chart_dc.h"

class CChart;

class IChartCoords {
 public:
  // ---- positions and values ----
  virtual bool BarToX(int pane, int32_t position, int32_t& x) const = 0;
  // False beyond the main series (or its bricks and columns).
  virtual bool XToBar(int32_t x, int32_t& position) const = 0;
  // False for a pane without an element or a scale side.
  virtual bool ValueToY(int pane, double value, int32_t& y) const = 0;
  virtual bool YToValue(int32_t y, int pane, double& value) const = 0;
  virtual bool ValueToHeight(int pane, double difference, int32_t& height) const = 0;
  // Pixels per position.
  virtual double GetBarSpacing() const = 0;

  // ---- panes ----
  virtual CChart* GetPaneChart(int pane) const = 0;
  virtual int GetPaneCount() const = 0;
  // The first pane with an element whose rectangle holds the point; 1/0.
  virtual int GetPaneAt(CChartPoint point, int16_t& pane) const = 0;
  // Whether the point is on the value scale of a pane (outside pane 0's
  // plot, and on the strip an element accepts).
  virtual bool HitScaleArea(CChartPoint point, int16_t& pane) const = 0;
  virtual CChartRect GetPaneRect(int pane) const = 0;
  // The pane less the axes of the view's side.
  virtual CChartRect GetPanePlotRect(int pane) const = 0;
  // Per pane: the element's plot right and the pane's lower border.
  virtual std::pair<int32_t, int32_t> GetPaneBorder(int pane) const = 0;
  // Printing scales rectangles by the printer's factors; the screen keeps them.
  virtual CChartRect ScaleRect(const CChartRect& rect) const = 0;

  // ---- scale sides (codes 10 left, 11 right, 12 both) ----
  virtual int16_t GetSeriesScaleSide(int n) const = 0;
  // The view's side: 12 also when a pane's own side differs from it.
  virtual int16_t GetScaleSide() const = 0;
  // The common code of a pane's series and studies (0 for neither, 12 as
  // soon as two differ), and of its studies only.
  virtual int16_t GetPaneSideCode(int pane) const = 0;
  virtual int16_t GetPaneStudyScaleSide(int pane) const = 0;
  // Side 0 (left) or 1 (right) the pane's values use; false for an empty
  // pane or one with nothing to take a side from.
  virtual bool GetPaneScaleSide(int pane, int16_t& side) const = 0;

 protected:
  ~IChartCoords() = default;
};

// What the coordinates read of the chart beyond the panes: the visible
// range's start, the positions, the main series and the symbols of the
// slots. The chart view answers it.
class IChartCoordsSource {
 public:
  virtual int32_t FirstVisibleBar() const = 0;
  virtual int32_t PositionCount() const = 0;
  // -1 without a main series.
  virtual int32_t MainBarCount() const = 0;
  // A compare slot without a symbol shows nothing: its side does not count.
  virtual bool SlotHasSymbol(int n) const = 0;
  // The scale side code of the first study of a pane, as the view's
  // operations give it (empty: the pane's first study's own side).
  virtual std::optional<int> FirstStudyScaleSide(int pane) const = 0;

  // The layout that reads it owns it.
  virtual ~IChartCoordsSource() = default;
};
