// The chart view's comment editing, forwarded to its comments part (chart_comments.h).
#pragma once

#include <cstdint>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"

class CCorvantiViewChart;
class CChartCommentEditor;

class CChartCommentsFace : public CChartFace<CChartCommentsFace> {
 public:
  void SetCommentEditor(CChartCommentEditor* editor);
  void EndCommentEdit();
  int OnCommentEditDone();
  void EditComment();
  void EditMark();
  void DrawComments(CChartDC& dc);
  int SelectCommentOrMarkAt(CChartPoint point);
};
