// A pane's chart element: its two value scales (side 0 left, side 1
// right), the plot rectangle inside the pane, the value labels and the
// grid, the pane's studies and trade signals. A plain CChart serves panes
// of studies only; the price, volume, point-and-figure and renko elements
// derive from it.
// The value scale helper below maps values for callers that keep their own
// range.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_element_view.h"
#include "chart/chart_study.h"
#include "shell/controls/color_palette.h"

// Pixel coordinates are held within this range: a value far outside a
// scale, or a position far outside the visible bars, must not overflow
// the painter's integer arithmetic.
constexpr int32_t kChartPixelLimit = 1 << 21;

int32_t ClampPixel(double pixel);
// The drawing pen of a palette line style.
EChartPenStyle PenStyleOf(EPenStyle style);

// One value scale: `max` at the plot's top pixel, `min` at its bottom. A
// scale without a usable range (not finite, max not above min, no height)
// maps nothing.
class CChartValueScale {
 public:
  void Set(double min, double max, int32_t top, int32_t bottom);
  bool IsValid() const;
  double GetMin() const { return m_min; }
  double GetMax() const { return m_max; }
  bool ValueToY(double value, int32_t& y) const;
  bool YToValue(int32_t y, double& value) const;
  bool ValueToHeight(double difference, int32_t& height) const;

 private:
  double m_min = 0;
  double m_max = 0;
  int32_t m_top = 0;
  int32_t m_bottom = 0;
};

class IChartElementView;
class IChartStudyView;
class CPriceSeries;
class CPriceBar;
class CTradeSignal;
class CChartRegion;

// Hit codes of CChart::HitTest.
enum EChartHit : int { kHitNothing = 0, kHitElement = 14, kHitStudy = 15, kHitSignal = 16 };

// What a hit test found besides its code.
struct CChartHit {
  CChartStudy* study = nullptr;
  CTradeSignal* signal = nullptr;
};

// Reset values of the running maximum and minimum.
constexpr double kChartMaxReset = -1.7976931348623157e308;
constexpr double kChartMinReset = 999999999999999.0;

class CChart {
 public:
  CChart();
  CChart(IChartElementView* view, CPriceSeries* const series[3], CChartStudyList* studies);
  // Deletes the attached trade signals, nothing else.
  virtual ~CChart();
  CChart(const CChart&) = delete;
  CChart& operator=(const CChart&) = delete;

  // ---- slot operations ----
  // Frames the pane (nothing without series or studies); with a manual
  // scale it leaves the surface clipped to the plot so the subclass's data
  // stay inside: the caller saves and restores the surface around it.
  virtual void Draw(CChartDC& dc);
  virtual void DrawAxisMarker(CChartDC& dc, double value, bool highlight);
  virtual void CalcTickWidth();
  virtual void CalcValueRange() {}
  virtual void DrawSelection(CChartDC& /*dc*/, int /*flag*/) {}
  // kHitElement, kHitStudy (hit.study), kHitSignal (hit.signal) or kHitNothing.
  virtual int HitTest(CChartPoint point, int32_t bar, CChartHit& hit);
  virtual void DrawHighlight(CChartDC& /*dc*/, bool /*checkScale*/, double /*value*/, int /*series*/) {}
  // Whether an item of the element uses both scales (the value-scale drag
  // then moves both sides together).
  virtual bool HasBothSidesItem() const { return false; }

  // ---- pane and view ----
  IChartElementView* GetView() const { return m_pView; }
  // The view as its studies read it.
  IChartStudyView* GetStudyView() const;
  int GetPaneIndex() const { return m_paneNumber - 100; }
  void SetPaneIndex(int pane) { m_paneNumber = static_cast<int16_t>(pane + 100); }
  CPriceSeries* GetSeries(int n) const { return n >= 0 && n < 3 ? m_series[n] : nullptr; }
  void SetSeries(int n, CPriceSeries* series) {
    if (n >= 0 && n < 3) m_series[n] = series;
  }
  CChartStudyList* GetStudies() const { return m_pStudies; }
  void SetStudies(CChartStudyList* studies) { m_pStudies = studies; }
  // Whether the pane shows one of the view's series or has a study: a
  // pane with neither is not drawn.
  bool HasContent() const;
  bool IsPriceChart() const;
  bool IsVolumeChart() const;
  bool IsTopPane() const;
  // Whether the view has this element highlighted.
  bool IsSelected() const;
  int32_t GetSeriesFirstBar(int n) const;
  int32_t GetSeriesLastBar(int n) const;
  int32_t GetLastMappedBar() const;
  std::string GetSeriesSymbol(int n) const;

  // ---- layout and scale ----
  void CalcLayout();
  void CalcScale();
  CChartRect GetPlotRect() const { return {m_plotLeft, m_plotTop, m_plotRight, m_plotBottom}; }
  virtual int32_t GetFirstBarX() const { return m_firstBarX; }
  int32_t GetBottomMargin() const { return m_bottomMargin; }
  uint16_t GetTickWidth() const { return m_tickWidth; }
  double GetBarSpacing() const { return m_barSpacing; }
  bool IsManualScale() const { return m_manualScale != 0; }
  void SetManualScale(bool on) { m_manualScale = on ? 1 : 0; }

  // ---- values and pixels ----
  // The pixel of a value on a side, clamped to a safe range; a side
  // without a usable scale gives the plot bottom.
  int32_t ValueToY(double value, int side) const;
  double YToValue(int32_t y, int side) const;
  int32_t ValueToHeight(double difference, int side) const;
  // The same, false when the side has no usable scale (the view's maps).
  virtual bool ValueToY(double value, int side, int32_t& y) const;
  virtual bool YToValue(int32_t y, int side, double& value) const;
  virtual bool ValueToHeight(double difference, int side, int32_t& height) const;
  int32_t BarToX(int32_t position) const;
  int32_t SnapXToBar(int32_t x) const;
  double GetMaxValue(int side) const { return m_maximum[Side(side)]; }
  double GetMinValue(int side) const { return m_minimum[Side(side)]; }
  void SetMaxValue(int side, double value);
  void SetMinValue(int side, double value);
  double GetScaleMax(int side) const { return m_scaleMax[Side(side)]; }
  double GetScaleMin(int side) const { return m_scaleMin[Side(side)]; }
  double GetValuePerPixel(int side) const { return m_valuePerPixel[Side(side)]; }
  // Point-and-figure columns and renko bricks: the bar index a column or
  // brick belongs to, -1 when there is none.
  virtual int32_t GetColumnBar(int32_t /*column*/) const { return -1; }
  virtual int32_t GetBrickBar(int32_t /*brick*/) const { return -1; }

  // ---- drawing helpers ----
  void DrawFrame(CChartDC& dc);
  void DrawGrid(CChartDC& dc);
  void DrawAxisLine(CChartDC& dc, int side);
  void DrawBottomLine(CChartDC& dc);
  void RedrawAxes(CChartDC& dc);
  // Side 1 for code 11, else side 0.
  void DrawValueLine(CChartDC& dc, double value, int sideCode);
  void DrawValueLineFrom(CChartDC& dc, double value, int32_t x, int sideCode);
  void DrawLine(CChartDC& dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  static bool IsPointOnSegment(CChartPoint point, const int32_t x[2], const int32_t y[2]);
  static void AddSegmentToRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2, CChartRegion& region, bool add);

  // ---- studies ----
  void DrawStudies(CChartDC& dc);
  void UpdateStudiesLastBar();
  void DrawStudiesLastSegments(CChartDC& dc);
  bool DrawStudiesLastPoints(CChartDC& dc);
  int HitTestStudies(CChartPoint point, int32_t bar, CChartHit& hit);

  // ---- trade signals (owned) ----
  void AttachSignal(std::unique_ptr<CTradeSignal> signal);
  // Hands the signal back to the caller (null when the element lacks it).
  std::unique_ptr<CTradeSignal> RemoveSignal(const CTradeSignal* signal);
  // With a symbol each signal refreshes the bar; without, each recomputes.
  void RefreshSignals(int32_t bar, const CPriceBar* priceBar, const std::string* symbol);
  bool HasSwingSignal() const { return GetSwingSignal() != nullptr; }
  CTradeSignal* GetSwingSignal() const;
  // The element's signal at `object`, or null.
  CTradeSignal* FindSignal(const void* object) const;
  int GetSignalCount() const { return static_cast<int>(m_signals.size()); }
  CTradeSignal* GetSignal(int index) const {
    return index >= 0 && index < GetSignalCount() ? m_signals[static_cast<size_t>(index)].get() : nullptr;
  }
  const CChartSignalList& GetSignals() const { return m_signals; }
  void DetachSignals(CChartSignalList& out);
  void TakeSignals(CChartSignalList& in);
  int HitTestSignals(CChartPoint point, int32_t bar, int32_t x, int32_t y1, int32_t y2, CChartHit& hit);
  // Every signal draws its marks for the bar; active, state and colour
  // tell the price elements how to colour the runs of their series.
  void DrawSignals(CChartDC& dc, int32_t bar, int32_t x, int32_t y1, int32_t y2, int& active, int& state,
                   ChartColor& colour, double close);

  // ---- value-scale drag (the guides are painted by the window's overlay) ----
  // A value axis strip (side 1 is tested first) that the pane's side code
  // allows and whose scale is usable.
  bool HitTestAxisStrip(CChartPoint point) const;
  // False when the point lies in no usable strip; else the origin is the
  // point and `clip` the rectangle the window keeps the cursor in.
  bool BeginAxisDrag(CChartPoint point, CChartPoint& origin, CChartRect* clip = nullptr);
  // The guides of a drag at `point`: pairs of points (a vertical guide
  // from the anchor to the point at the strip's middle, and horizontal ones
  // across the strip at the anchor and at the point). Empty when the origin
  // lies in no usable strip.
  void GetAxisDragGuides(CChartPoint point, CChartPoint origin, std::vector<CChartPoint>& segments) const;
  // Applies the drag: moves the side's minimum or maximum, sets the manual
  // scale and redraws. A drag of no pixels changes nothing.
  void EndAxisDrag(CChartPoint lastTracked, CChartPoint upPoint, CChartPoint origin);
  static constexpr ChartColor kAxisDragGuideDark = 0x5A5A5A;
  static constexpr ChartColor kAxisDragGuideLight = 0xB4B4B4;

  // ---- labels ----
  void SetLabelsDirty(int flag) { m_labelsDirty = flag; }
  int GetLabelsDirty() const { return m_labelsDirty; }
  void CalcLabelFormat(CChartDC& dc, int side, int32_t labelHeight);
  void DrawPriceLabels(CChartDC& dc, int side);
  void DrawAxes(CChartDC& dc);
  void DrawTimeAxis(CChartDC& dc);
  int CalcMaxLabels(int32_t labelHeight) const;
  double GetLabelStep(int side) const { return m_labelStep[Side(side)]; }
  const std::string& GetLabelFormat(int side) const { return m_labelFormat[Side(side)]; }
  double GetMultiplier() const { return m_multiplier; }
  uint16_t GetLabelCount() const { return m_labelCount; }
  uint16_t GetPixelsPerStep(int side) const { return m_pixelsPerStep[Side(side)]; }
  const std::vector<int32_t>& GetLabelYList() const { return m_labelY; }

 protected:
  static int Side(int side) { return side == 1 ? 1 : 0; }
  // The value axis strip of a side (its top at the maximum's y) when the
  // side is usable.
  bool GetAxisStrip(int side, CChartRect& strip) const;
  bool FindAxisStrip(CChartPoint point, int& side, CChartRect& strip) const;
  bool IsSideUsable(int side) const;
  bool HasUsableScale(int side) const;
  ChartColor FrameColor(const CChartDC& dc) const;
  bool SideShownByCode(int code, int side) const {
    return side == 0 ? (code == 10 || code == 12) : (code == 11 || code == 12);
  }

  IChartElementView* m_pView = nullptr;
  CChartBarXSource m_barX;
  int32_t m_plotTop = 0;
  int32_t m_plotBottom = 0;
  int32_t m_plotLeft = 0;
  int32_t m_plotRight = 0;
  int32_t m_firstBarX = 0;
  std::array<CPriceSeries*, 3> m_series{};
  CChartStudyList* m_pStudies = nullptr;
  std::array<double, 2> m_labelStep{};
  std::array<double, 2> m_maximum{kChartMaxReset, kChartMaxReset};
  std::array<double, 2> m_minimum{kChartMinReset, kChartMinReset};
  std::array<uint16_t, 2> m_pixelsPerStep{100, 100};
  std::array<double, 2> m_scaleMin{};
  std::array<double, 2> m_scaleMax{};
  std::array<double, 2> m_valuePerPixel{};
  int32_t m_bottomMargin = 0;
  double m_barSpacing = 100.0;
  uint16_t m_tickWidth = 1;
  int16_t m_paneNumber = 100;
  uint16_t m_labelCount = 5;
  uint8_t m_manualScale = 0;
  CChartSignalList m_signals;
  std::vector<int32_t> m_labelY;
  int16_t m_axisEntries = 10;
  std::array<std::string, 2> m_labelFormat{"%.01f", "%.01f"};
  int32_t m_labelsDirty = 1;
  double m_multiplier = 1.0;
  // Set while DrawStudies draws the element again over a study, so that a
  // Draw that draws the studies itself does not recurse.
  bool m_inStudyRedraw = false;
};

// Digit counts of the label passes: how often |x| can be multiplied by 0.1
// before it falls below 1 (0 when |x| <= 1e-8), and how often it must be
// multiplied by 10 to reach 1 (0 when |x| < 1e-8).
int IntegerDigitCount(double x);
int LeadingFractionDigits(double x);

// The element of a pane kind code (40 plain, 41-47 price, 48-54 volume
// family, 45/46 point and figure and renko): null for a code without one.
// Kinds whose element is not built yet get a plain element, so the pane
// still shows its scale and studies.
std::unique_ptr<CChart> MakePaneElement(IChartElementView* view, int code, CPriceSeries* const series[3],
                                        CChartStudyList* studies);
