// The chart view's drawing objects: the marks hung on pane 0 and which of
// them is selected.
#pragma once

#include <cstdint>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_view.h"
#include "history/core/timekey.h"

// An up (1) or down (2) mark hung on pane 0.
struct CChartMark {
  int kind = 1;
  int32_t bar = -1;  // display position; negative: not drawn
  double value = 0;
  CTimeKey time;
  CChartPoint point;
  bool anchored = true;
  bool dragging = false;
  ChartColor fill = ChartRgb(255, 0, 0);
  ChartColor border = ChartRgb(255, 0, 0);
  int32_t arrowLength = 12;
  int32_t arrowHeight = 7;
  int32_t arrowWidth = 4;
};

class CChartViewTools {
 public:
  std::vector<CChartMark> marks;
  int selectedMark = -1;
};
