// The Fibonacci drawing tool in its six kinds: retracements (1),
// projections on three points (2), time zones (3), arcs (4), fan lines (5)
// and the latitude projection (6). Anchors are bars, time keys and prices;
// the pixel points are placed from them before every drawing.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "chart/chart_region.h"
#include "chart/chart_tool.h"
#include "history/core/timekey.h"

class CArchive;
class IChartToolView;

class CFibonacci : public CChartTool {
 public:
  static constexpr int kLevels = 9;
  static constexpr int32_t kNoBar = -9999;
  // Levels beyond this (a fraction) never reach pixel arithmetic.
  static constexpr double kMaxLevel = 5.0;
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  static constexpr std::array<double, kLevels> kUnsetPrices = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};

  CFibonacci() = default;
  explicit CFibonacci(IChartToolView* view) : m_pView(view) {}

  // ---- CChartTool ----
  int GetFamily() const override { return kToolFamilyFibonacci; }
  int GetKind() const override { return m_kind; }
  int16_t GetChartIndex() const override { return m_pane; }
  void SetChartIndex(int16_t pane) override { m_pane = pane; }
  bool IsHidden() const override { return m_hidden != 0; }
  bool BeginCreate(CChartPoint point) override;
  void TrackCreate(CChartPoint point) override;
  int EndCreate(CChartPoint point) override;
  bool PlaceAndDraw(CChartDC& dc, bool selected) override;
  void DrawRubberBand(CChartDC& dc) const override;
  int HitTestHandles(CChartPoint point) override;
  bool HitTestRegion(CChartPoint point) const override { return m_region.Contains(point); }
  void Press(CChartPoint point) override { BeginMove(point.x, point.y); }
  bool Track(CChartPoint point) override;
  bool IsDragging() const override { return m_tracking != 0; }
  bool EndMove(CChartPoint point) override;
  bool Reanchor() override;
  // "Fibonacci Retracements(2023/03/14, 12.5000- 2023/03/20, 13.0000)".
  std::string GetDescription() const override;
  void Store(CArchive& ar) const override;
  bool Load(CArchive& ar) override;
  std::string GetClipboardFormat() const override { return "FiboLine"; }
  bool PasteAt(CChartPoint point) override;
  // Extend right (33425) and adjust coordinate (33485), kinds 1, 2 and 6.
  int GetOption(int command) const override;
  bool ToggleOption(int command) override;

  // ---- the tool's own operations ----
  void Init(IChartToolView* view, int kind, int16_t pane);
  void ApplyDefaultStyle();
  void SetStyle(int32_t color, int32_t width, int32_t style);
  int GetStep() const { return m_step; }
  void SetStep(int step) { m_step = step; }
  bool Draw(CChartDC& dc, bool selected);
  void DrawHandles(CChartDC& dc, int set);
  void BeginMove(int32_t x, int32_t y);
  void MoveTo(int32_t x, int32_t y);
  bool Place();
  // Copies levels by kind (nine, three or none); levels outside 0-5 or not
  // finite are refused whole.
  bool SetLevels(const double* levels, int count);
  void SetLevelPrices(double a, double b);
  void CopyFrom(const CFibonacci& other);

  // ---- state, for the view's commands and pages ----
  const std::array<double, kLevels>& GetLevels() const { return m_levels; }
  const std::array<double, kLevels>& GetLevelPrices() const { return m_levelPrices; }
  CChartPoint P(int i) const { return m_pt[static_cast<size_t>(i)]; }
  int32_t Bar(int i) const { return m_bar[static_cast<size_t>(i)]; }
  const CTimeKey& Key(int i) const { return m_key[static_cast<size_t>(i)]; }
  double Price(int i) const { return m_price[static_cast<size_t>(i)]; }
  // Anchors set directly (a pasted or edited tool); prices must be finite.
  void SetAnchor(int i, int32_t bar, const CTimeKey& key, double price);
  void SetPrice(int i, double price);
  bool GetExtendRight() const { return m_extendRight != 0; }
  void SetExtendRight(bool on) { m_extendRight = on ? 1 : 0; }
  bool GetAdjustCoordinate() const { return m_adjust != 0; }
  void SetAdjustCoordinate(bool on) { m_adjust = on ? 1 : 0; }
  int32_t GetColorIndex() const { return m_color; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetStyle() const { return m_style; }
  int GetHitHandle() const { return m_hitHandle; }
  // The placement bars: first visible bar and the bar under the plot's
  // right edge when the tool was last placed.
  int32_t GetPlacedFirst() const { return m_placedFirst; }
  int32_t GetPlacedRight() const { return m_placedRight; }
  // The ring of an arc is left out beyond this many plot diagonals.
  static constexpr int kMaxArcDiagonals = 2;

  // Time-zone offsets 0, 1, 2, 4, 7, 12, ... from the start bar, below `limit`.
  static std::vector<int32_t> ZoneOffsets(int32_t limit);

 private:
  int32_t BarAt(int32_t x) const;
  double ValueAt(int32_t y) const;
  void BarsAndKeysFromPoints(int count);
  void PlacementBars();
  void UpdateLevelPrices();
  void PricesFromPixels(int count);
  // The end of a drag or a paste: bars, keys and prices from the pixels.
  void Finish(CChartPoint point);
  bool ReadRecord(CArchive& ar);
  double SnappedPrice(int i, int lowerIndex) const;
  void LevelPricesFromPixels();
  void AdjustScale();
  void ClearRegions() const;
  // The kind's figure from the pixel points; `final` is the placed figure,
  // else the rubber band.
  void DrawFigure(CChartDC& dc, bool final) const;
  void DrawLevels(CChartDC& dc, bool final) const;
  void DrawProjection(CChartDC& dc) const;
  void DrawTimeZones(CChartDC& dc) const;
  void DrawArcs(CChartDC& dc) const;
  void DrawFan(CChartDC& dc) const;
  void Label(CChartDC& dc, int32_t x, int32_t y, const std::string& text) const;
  CChartRect Plot(const CChartDC& dc) const;
  CChartRect ArcClip(const CChartRect& plot) const;
  ChartColor Color() const;

  // Regions and the first zone bar are rebuilt by every drawing, which the
  // rubber band shares.
  mutable std::array<CChartRect, 3> m_handleRegions{};
  mutable int m_handleCount = 0;
  bool m_movePending = false;
  int32_t m_tracking = 0;
  int m_hitHandle = -1;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  mutable CChartRegion m_region;
  IChartToolView* m_pView = nullptr;
  std::array<CTimeKey, 3> m_key{CTimeKey{-1, -1, -1, -1, -1, -1}, CTimeKey{-1, -1, -1, -1, -1, -1},
                                CTimeKey{-1, -1, -1, -1, -1, -1}};
  int32_t m_placedFirst = 0;
  int32_t m_placedRight = 0;
  std::array<CChartPoint, 3> m_pt{};
  int m_kind = 1;
  // Bars of points 1, 2, 3; the time zones keep their first drawn zone bar
  // in bar 2.
  mutable std::array<int32_t, 3> m_bar{kNoBar, kNoBar, kNoBar};
  std::array<double, kLevels> m_levels{};
  // Not a number until first computed.
  std::array<double, kLevels> m_levelPrices = kUnsetPrices;
  int m_step = 0;
  int32_t m_adjust = 0;
  std::array<double, 3> m_price{};
  int32_t m_color = 23;
  int32_t m_style = 0;
  int32_t m_width = 1;
  int16_t m_pane = 0;
  int32_t m_extendRight = 1;
  int32_t m_hidden = 0;
  bool m_creating = false;
  // The time zones' drag moves the start by the bars passed since the press.
  int32_t m_pressX = 0;
  int32_t m_pressBar = 0;
};
