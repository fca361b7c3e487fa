// The chart view's layout, axes and pane methods, forwarded to its layout and panes parts (chart_view_layout.h,
// chart_panes.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"
#include "chart/chart_view_types.h"

class CCorvantiViewChart;
class CChart;
// Declared and not defined here, which is enough for the reference GetAxisEntries returns; code
// that reads the entries needs the full type.
struct CChartAxisEntry;
class IChartCoords;
class IChartDrawHost;
class IChartSpreadView;

// The class adds no data of its own: View() from CChartFace leads to the view, whose layout, panes
// and positions parts do the work. Several getters that pair with setters here, such as those for
// bar spacing, text height and axis width, belong to CChartInterfacesFace instead.
class CChartLayoutFace : public CChartFace<CChartLayoutFace> {
 public:
  void DeleteAllPaneCharts();
  void AttachPaneStudies(int pane, CChart* chart);
  void RebuildPanes();
  void ValidateChartKinds();
  void SetPointFigurePriceField(int32_t field);
  const IChartCoords& Coords() const;
  // Ownership of the element passes to the panes part, and the caller's pointer is empty
  // afterwards.
  void SetPaneChart(int pane, std::unique_ptr<CChart> chart);
  void SetSeriesScaleSide(int n, int16_t code);
  bool SetBarSpacing(double spacing);
  int32_t GetFirstBarX() const;
  void SetTextHeight(int32_t height);
  void SetAxisWidth(int side, int32_t width);
  void BuildAxisEntries();
  const std::vector<CChartAxisEntry>& GetAxisEntries() const;
  void SetTimeAxisRect(const CChartRect& rect);
  void SetViewScaleSide(int16_t code);
  void SetPrintScale(double x, double y);
  void SetDrawHost(IChartDrawHost* host);
  // Falls back to a shared null object, so the reference can be used before SetDrawHost is called.
  IChartDrawHost& DrawHost() const;
  void SetSpreadView(IChartSpreadView* spread);
  void SetRescalePending();
  const CChartRect& GetChartArea() const;
  float GetPaneHeightRatio(int pane) const;
  void SetLayoutHeld(bool held);
  void RequestRelayout();
  const CChartFont& GetDrawFont() const;
  uint16_t GetFontSize() const;
  void SetLegendClose(double close, int direction);
  int GetLegendDirection() const;
  double GetLastPriceDrawn() const;
  void ResetVisibleLimit();  // the panes part, as SetRightMargin
  int32_t GetBarsOnScreen() const;
  int32_t GetMaxRightMargin() const;
  int32_t SetRightMargin(int32_t n);
  const CChartLogFont& GetChartFont() const;
  ChartColor GetGridColor() const;
  void SetGridColor(ChartColor colour);
};
