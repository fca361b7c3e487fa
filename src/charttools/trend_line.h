// The line tools of the chart view: trend line (kind 1), parallel line (2),
// vertical line (3), horizontal line (4), ellipse (5), rectangle (6),
// triangle (7) and pitchfork (8). Anchors are bars, time keys and prices;
// the pixel points are placed from them before every drawing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "chart/chart_region.h"
#include "chart/chart_tool.h"
#include "history/core/timekey.h"

class IChartToolView;

class CTrendLine : public CChartTool {
 public:
  CTrendLine() = default;
  explicit CTrendLine(IChartToolView* view) : m_pView(view) {}

  // ---- CChartTool ----
  int GetFamily() const override { return kToolFamilyLines; }
  int GetKind() const override { return m_kind; }
  int16_t GetChartIndex() const override { return m_pane; }
  bool IsHidden() const override { return m_hidden != 0; }
  bool BeginCreate(CChartPoint point) override;
  void TrackCreate(CChartPoint point) override;
  int EndCreate(CChartPoint point) override;
  bool PlaceAndDraw(CChartDC& dc, bool selected) override;
  void DrawRubberBand(CChartDC& dc) const override;
  int HitTestHandles(CChartPoint point) override;
  bool HitTestRegion(CChartPoint point) const override { return m_region.Contains(point); }
  void Press(CChartPoint point) override;
  bool Track(CChartPoint point) override;
  bool IsDragging() const override { return m_dragging; }
  bool EndMove(CChartPoint point) override;
  bool Reanchor() override;
  // "Trend Line(2023/03/14, 12.5000- 2023/03/20, 13.0000)" and the like.
  std::string GetDescription() const override;
  bool PasteAt(CChartPoint point) override {
    MoveTo(point.x, point.y);
    return true;
  }
  // The record: a fixed part, then tagged sections (style, hidden flag,
  // third point, fill, draw-value) that older files may lack.
  void Store(CArchive& ar) const override;
  bool Load(CArchive& ar) override;
  std::string GetClipboardFormat() const override { return "TrendLine"; }
  // Trend and parallel lines run on to the plot's edge with the option.
  int GetOption(int command) const override {
    return command == kOptionExtendRight && m_kind <= 2 ? m_extendRight : -1;
  }
  bool ToggleOption(int command) override {
    if (GetOption(command) < 0) return false;
    ToggleExtendRight();
    return true;
  }

  // ---- the tool's own operations ----
  void SetKind(int kind) { m_kind = kind >= 1 && kind <= 8 ? kind : 1; }
  void SetChartIndex(int16_t pane) override { m_pane = pane; }
  void SetPaneAndKey(int16_t pane, const CTimeKey& key);
  void ApplyDefaultStyle();
  bool Place();
  bool Draw(CChartDC& dc, bool selected);
  void DrawHandles(CChartDC& dc, int set);
  void DrawPitchfork(CChartDC& dc, const CChartRect& plot);
  // Whether the drag may start (the pointer left the press point far
  // enough); the first TRUE takes the drag offset.
  bool BeginMove(int32_t x, int32_t y);
  // Moves the whole tool so that P1 lands on (x, y).
  void MoveTo(int32_t x, int32_t y);
  bool IsTriangleComplete() const { return m_triangleComplete != 0; }
  bool IsPitchforkComplete() const { return m_pitchforkComplete != 0; }
  bool GetExtendRight() const { return m_extendRight != 0; }
  void SetExtendRightFlag(bool on) { m_extendRight = on ? 1 : 0; }
  bool GetDrawValue() const { return m_drawValue != 0; }
  void SetDrawValue(bool on) { m_drawValue = on ? 1 : 0; }
  void ToggleExtendRight() { m_extendRight = m_extendRight ? 0 : 1; }
  // The extend-right flag, also kept as the default of new trend lines.
  void SetExtendRight(bool on);
  // The look of the tool (fill only for ellipse, rectangle and triangle),
  // also kept as its kind's default.
  void SetStyle(int32_t color, int32_t width, int32_t style, bool fill, int32_t fillColor);
  // Copies a line for a parallel line: not the regions, the third point,
  // the complete flags or the draw-value flag.
  void CopyLine(const CTrendLine& other);

  // ---- state, for the view's pages and for tests ----
  CChartPoint P(int i) const { return m_pt[static_cast<size_t>(i)]; }
  void SetP(int i, CChartPoint p) { m_pt[static_cast<size_t>(i)] = p; }
  int32_t FirstBar() const { return m_firstBar; }
  int32_t LastBar() const { return m_lastBar; }
  int32_t MiddleBar() const { return m_middleBar; }
  const CTimeKey& FirstKey() const { return m_firstKey; }
  const CTimeKey& LastKey() const { return m_lastKey; }
  const CTimeKey& MiddleKey() const { return m_middleKey; }
  double Price(int i) const { return m_price[static_cast<size_t>(i)]; }
  // Anchors set directly (a loaded or pasted tool); prices must be finite.
  void SetAnchor(int i, int32_t bar, const CTimeKey& key, double price);
  void SetComplete() { m_triangleComplete = m_pitchforkComplete = 1; }
  int32_t GetColorIndex() const { return m_color; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetStyleIndex() const { return m_style; }
  bool GetFill() const { return m_fill != 0; }
  int32_t GetFillColorIndex() const { return m_fillColor; }
  // A price that is not finite is refused (false).
  bool SetPrice(int i, double price);
  void SetColorIndex(int32_t index) { m_color = index; }
  void SetFill(bool on, int32_t colorIndex) {
    m_fill = on ? 1 : 0;
    m_fillColor = colorIndex;
  }
  int GetHitHandle() const { return m_hitHandle; }

 private:
  bool InSeries(int32_t bar) const;
  int32_t BarAt(int32_t x) const;
  double ValueAt(int32_t y) const;
  // Step 3 of finishing two-point figures; true when the figure is kept.
  bool FinishTwoPoints();
  void ParallelBars();
  // The price magnets: a level (the price, y moved onto it), two points,
  // one point. A snapped level keeps the bar's own price rather than the
  // value under its pixel, so a redraw leaves it on the price.
  double SnapLevel(int32_t x, int32_t& y);
  void SnapTwoPoints();
  double SnapOnePoint(int32_t bar, int32_t y) const;
  void SetBarsFromPoints(int count);
  void BuildRegion(const CChartRect& plot);
  void DrawFigure(CChartDC& dc, bool finished, const CChartRect& plot);
  void Recentre(CChartPoint pointer);

  int32_t m_color = 23;
  int32_t m_style = 0;
  int32_t m_width = 1;
  std::array<double, 3> m_price{};
  int32_t m_fill = 0;
  int32_t m_fillColor = 23;
  std::array<CChartRect, 2> m_handleRegions{};
  bool m_handlesSet = false;
  std::array<CChartPoint, 3> m_pt{};
  int m_kind = 1;
  int16_t m_pane = 0;
  IChartToolView* m_pView = nullptr;
  int32_t m_extendRight = 0;
  int32_t m_dx = 0;
  int32_t m_dy = 0;
  CTimeKey m_firstKey{-1, -1, -1, -1, -1, -1};
  CTimeKey m_lastKey{-1, -1, -1, -1, -1, -1};
  CTimeKey m_middleKey{-1, -1, -1, -1, -1, -1};
  int32_t m_firstBar = 0;
  int32_t m_lastBar = 0;
  int32_t m_middleBar = 0;
  int32_t m_triangleComplete = 0;
  CChartPoint m_press;
  int32_t m_pitchforkComplete = 0;
  int32_t m_drawValue = 0;
  int32_t m_hidden = 0;
  CChartRegion m_region;
  // Kept and saved as read, never used otherwise.
  double m_reservedValue = 0;
  int32_t m_reservedInt = 0;
  int m_hitHandle = -1;
  bool m_movePending = false;
  bool m_dragging = false;
  // Clicks of a three-point figure: -1 before the first.
  int m_clicks = -1;
};
