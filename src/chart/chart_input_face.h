// The chart view's mouse, key and cursor methods, forwarded to its mouse-and-keys part (chart_view_input.h).
#pragma once

#include <cstdint>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"
#include "history/core/timekey.h"

// Declares the thin layer through which callers of the chart view reach its mouse, key and cursor
// handling. Input events go in as calls, and state comes back as references or flags read from the
// part. The part's types are only forward-declared, so code that looks inside a returned reference
// must include their headers itself.
class CCorvantiViewChart;
struct CChartCursorOverlay;
struct CChartPriceLineOverlay;
struct CChartScrollState;
struct CChartValueCursor;
class CChartViewInput;
class IChartCommandHost;

// Holds no data of its own; View(), which the definitions use to find the part, comes from the
// CChartFace base.
class CChartInputFace : public CChartFace<CChartInputFace> {
 public:
  CChartValueCursor& GetValueCursor();
  const CChartCursorOverlay& GetCursorOverlay() const;
  const CChartPriceLineOverlay& GetPriceLineOverlay() const;
  const CChartScrollState& GetScrollState() const;
  bool OnKeyDown(int key);
  void SetRepaintPending();
  bool IsRepaintPending() const;
  bool IsLiveBarPending() const;
  int GetLiveBarSlot() const;
  void SetPaneBusy(bool busy);
  // Reads the same flag SetPaneBusy writes, so it also gives 1 while other work has marked the
  // pane busy.
  int32_t IsDragging() const;
  void SetLayoutCurrent(bool current);
  bool IsLayoutCurrent() const;
  void OnMouseMove(uint32_t flags, CChartPoint point);
  void OnLButtonDown(uint32_t flags, CChartPoint point);
  void OnLButtonUp(uint32_t flags, CChartPoint point);
  void OnLButtonDblClk(uint32_t flags, CChartPoint point);
  int BeginZoomSelect(CChartPoint point);
  int TrackZoomSelect(CChartPoint point);
  int EndZoomSelect();
  int HighlightBarAt(CChartPoint point);
  void ClearBarHighlight();
  void ToggleValueCursor();
  bool GetTimeAtX(int32_t x, CTimeKey& key) const;
  int HitTestObjects(CChartPoint point, const void** object);
  void ShowSelection(int flag);
  void DrawBorderDragLine(CChartDC& dc, int32_t y);
  CChartViewInput& Interaction();
  const CChartViewInput& Interaction() const;
  void SetCommandHost(IChartCommandHost* host);
  IChartCommandHost& CommandHost() const;
  bool PrepareValueLabel(CChartPoint point, uint32_t unused, int32_t& y);
};
