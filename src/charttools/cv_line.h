// The line tools of two anchors kept as bars, prices and time keys: the
// Raff regression channel and the Gann line, fan and grid. The base holds
// what they share: the anchors, the style, the regions, the record and the
// re-anchoring.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "chart/chart_region.h"
#include "chart/chart_tool.h"
#include "history/core/timekey.h"

class CArchive;
class IChartToolView;

class CCVLine : public CChartTool {
 public:
  // Kinds: 1 Gann line, 2 Gann fan, 3 Gann grid, 4 Raff regression.
  CCVLine(IChartToolView* view, int kind) : m_pView(view), m_kind(kind) {}

  // ---- CChartTool ----
  int GetFamily() const override { return kToolFamilyCVLines; }
  int GetKind() const override { return m_kind; }
  int16_t GetChartIndex() const override { return m_pane; }
  void SetChartIndex(int16_t pane) override { m_pane = pane; }
  bool IsHidden() const override { return m_hidden; }
  bool PlaceAndDraw(CChartDC& dc, bool selected) override { return m_hidden || Draw(dc, selected); }
  int HitTestHandles(CChartPoint point) override;
  bool HitTestRegion(CChartPoint point) const override {
    return m_region.Contains(point) || (m_placedRegion && m_placedRegion->Contains(point));
  }
  void Press(CChartPoint point) override;
  bool IsDragging() const override { return m_tracking; }
  bool Reanchor() override;

  // ---- the base's own operations ----
  void SetKind(int kind) { m_kind = kind; }
  void Init(int16_t pane, int32_t bar);
  void ApplyDefaultStyle();
  void SetStyle(int32_t color, int32_t width, int32_t style);
  bool Place();
  void BeginMove(int32_t x, int32_t y);
  void DrawHandles(CChartDC& dc, int set);
  void ClearRegions();
  virtual bool Draw(CChartDC& dc, bool selected) = 0;

  // The record: 90 bytes of the base, then the kind's own fields. Loading
  // refuses (false, the tool unchanged in its anchors) a record that is cut
  // short or holds values no chart can place.
  void Store(CArchive& ar) const override;
  bool Load(CArchive& ar) override;

  int32_t Bar(int i) const { return i == 0 ? m_bar1 : m_bar2; }
  double Price(int i) const { return i == 0 ? m_price1 : m_price2; }
  const CTimeKey& Key(int i) const { return i == 0 ? m_key1 : m_key2; }
  CChartPoint P(int i) const { return i == 0 ? CChartPoint{m_x1, m_y1} : CChartPoint{m_x2, m_y2}; }
  void SetAnchors(int32_t bar1, int32_t bar2, double price1, double price2);
  int32_t GetColorIndex() const { return m_color; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetStyleIndex() const { return m_style; }

 protected:
  bool ReadBase(CArchive& ar);
  int32_t BarUnder(int32_t x, bool& inside) const;
  void KeysFromBars();
  CChartRect PlotRect() const;

  int32_t m_color = 23;
  int32_t m_style = 0;
  int32_t m_width = 1;
  double m_price1 = 0;
  double m_price2 = 0;
  int32_t m_bar1 = 0;
  int32_t m_bar2 = 0;
  bool m_movePending = false;
  bool m_tracking = false;
  int m_hitHandle = -1;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  CChartRegion m_region;
  // A Gann line's or grid's region, shared with the figures placed lately:
  // a grid's is a band round each of a thousand lines or more.
  std::shared_ptr<const CChartRegion> m_placedRegion;
  std::array<CChartRect, 2> m_handleRegions{};
  bool m_handlesSet = false;
  int32_t m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
  int16_t m_pane = 0;
  IChartToolView* m_pView = nullptr;
  int m_kind = 4;
  CTimeKey m_key1{-1, -1, -1, -1, -1, -1};
  CTimeKey m_key2{-1, -1, -1, -1, -1, -1};
  bool m_hidden = false;
};

// The least-squares line through the closes between two bars with two
// parallels at the largest distance of a high or low from it.
class CRaffLine : public CCVLine {
 public:
  explicit CRaffLine(IChartToolView* view) : CCVLine(view, 4) {}
  bool BeginCreate(CChartPoint point) override;
  void TrackCreate(CChartPoint point) override;
  int EndCreate(CChartPoint point) override;
  bool Draw(CChartDC& dc, bool selected) override;
  void DrawRubberBand(CChartDC& dc) const override;
  bool Track(CChartPoint point) override;
  bool EndMove(CChartPoint point) override;
  void Store(CArchive& ar) const override;
  bool Load(CArchive& ar) override;
  std::string GetClipboardFormat() const override { return "RaffLine"; }
  int GetOption(int command) const override { return command == kOptionExtendRight ? m_extendRight : -1; }
  bool ToggleOption(int command) override {
    if (command != kOptionExtendRight) return false;
    m_extendRight = m_extendRight ? 0 : 1;
    return true;
  }
  // Moves the channel by whole bars so that its first end lies under the
  // point, and fits it again there; false when no channel is left.
  bool PasteAt(CChartPoint point) override;

  // Fits the line over the main series from the smaller bar to the larger
  // one (stopping at the series' last bar); false, and no channel, when
  // fewer than two bars take part.
  bool Fit();
  bool HasChannel() const { return m_hasChannel; }
  double GetIntercept() const { return m_price1; }
  double GetSlope() const { return m_price2; }
  double GetDistance() const { return m_distance; }
  bool GetExtendRight() const { return m_extendRight != 0; }
  void SetExtendRight(bool on) { m_extendRight = on ? 1 : 0; }

 private:
  // The three lines' ends in pixels; false when the pane has no scale.
  bool ChannelPixels(CChartPoint& a, CChartPoint& b, int32_t& half, bool extend) const;
  int32_t m_halfWidth = 0;
  double m_distance = 0;
  int32_t m_extendRight = 0;
  bool m_hasChannel = false;
};

// The Gann line (kind 1), fan (2) and grid (3) on one anchor and a box of
// bars across and a price difference up.
class CGannLine : public CCVLine {
 public:
  CGannLine(IChartToolView* view, int kind) : CCVLine(view, kind) {}
  bool BeginCreate(CChartPoint point) override;
  void TrackCreate(CChartPoint point) override;
  int EndCreate(CChartPoint point) override;
  bool Draw(CChartDC& dc, bool selected) override;
  void DrawRubberBand(CChartDC& dc) const override;
  bool Track(CChartPoint point) override;
  bool EndMove(CChartPoint point) override;
  void Store(CArchive& ar) const override;
  bool Load(CArchive& ar) override;
  std::string GetClipboardFormat() const override { return "GannLine"; }
  // Moves the anchor onto the point, the box with it; false for a grid
  // whose box is flat.
  bool PasteAt(CChartPoint point) override;

  int32_t GetBox() const { return m_box; }
  void SetBox(int32_t box) { m_box = box; }
  // Each family of grid lines stops at this many.
  static constexpr int kMaxGridLines = 2000;
  // The figures in pixels (pairs of points): while creating, and placed.
  std::vector<CChartPoint> CreationFigure(const CChartRect& plot) const;
  std::vector<CChartPoint> PlacedFigure(const CChartRect& plot) const;

 private:
  // Moves both points by pixels and takes their bars and prices there.
  void ShiftBy(int32_t dx, int32_t dy);

  int32_t m_box = 1;
  bool m_creating = false;
};
