// The chart view's drawing tools, comments and marks, forwarded to its tools part (chart_view_tools.h).
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"

// Declares no data of its own: a tool is armed by family and kind, the button-down, move and
// button-up calls then carry the pointer to it, and the remaining calls find, draw, re-anchor or
// delete objects already placed.
class CCorvantiViewChart;
struct CChartComment;
struct CChartMark;
class CChartTool;
class CChartToolMaker;

class CChartToolsFace : public CChartFace<CChartToolsFace> {
 public:
  std::vector<CChartMark>& GetMarks();
  int GetSelectedMark() const;
  void SetSelectedMark(int index);
  void DrawTools(CChartDC& dc, int mode);
  int HitTestMark(CChartPoint point) const;
  int HitTestComment(CChartPoint point) const;
  void DeleteSelectedMark();
  void DeleteAllMarks();
  void DeleteSelectedComment();
  void DeleteAllComments();
  const std::vector<CChartComment>& GetComments() const;
  // Adding or erasing through this reference can move the elements, so a pointer to a comment must
  // not be kept across such a change.
  std::vector<CChartComment>& GetComments();
  int GetSelectedComment() const;
  void ReanchorObjects();
  void SetToolMaker(const CChartToolMaker* maker);
  bool ArmDrawingTool(int family, int kind);
  int32_t SnapToBarSlot(int pane, int32_t x) const;
  bool ToolButtonDown(CChartPoint point);
  bool ToolMouseMove(CChartPoint point);
  bool ToolButtonUp(CChartPoint point);
  int HitTestTools(CChartPoint point, const void** object);
  bool DeleteSelectedTool();
  CChartTool* FindTool(const void* object);
  // Must cope with a chart without tools: DeleteAllObjects checks for comments and marks first but
  // calls this unconditionally.
  void DeleteAllTools();
  void RemovePaneTools(int n);
  bool HasDrawingTools() const;
  void ReanchorTools();
  void DrawToolRubberBand(CChartDC& dc);
};
