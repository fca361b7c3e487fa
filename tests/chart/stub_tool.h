// A drawing tool that draws and moves nothing, of any family and kind; hit
// inside `area` (nowhere when empty). Tests override what they look at.
#pragma once

#include <cstdint>

#include "chart/chart_tool.h"

namespace charttest {

class StubTool : public CChartTool {
 public:
  StubTool(int family, int kind, CChartRect area = {}) : m_family(family), m_kind(kind), m_area(area) {}
  int GetFamily() const override { return m_family; }
  int GetKind() const override { return m_kind; }
  int16_t GetChartIndex() const override { return m_pane; }
  void SetChartIndex(int16_t pane) override { m_pane = pane; }
  bool IsHidden() const override { return false; }
  bool BeginCreate(CChartPoint) override { return false; }
  void TrackCreate(CChartPoint) override {}
  int EndCreate(CChartPoint) override { return 0; }
  bool PlaceAndDraw(CChartDC&, bool) override { return true; }
  void DrawRubberBand(CChartDC&) const override {}
  int HitTestHandles(CChartPoint) override { return -1; }
  bool HitTestRegion(CChartPoint point) const override { return m_area.Contains(point); }
  void Press(CChartPoint) override {}
  bool Track(CChartPoint) override { return false; }
  bool IsDragging() const override { return false; }
  bool EndMove(CChartPoint) override { return true; }
  bool Reanchor() override { return true; }

 private:
  int m_family;
  int m_kind;
  CChartRect m_area;
  int16_t m_pane = 0;
};

}  // namespace charttest
