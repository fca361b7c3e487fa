// The chart view's recorded quotes, replayed onto a series by the record part (chart_record.h).
#pragma once

#include <cstdint>

#include "chart/chart_face.h"

class CCorvantiViewChart;
class CPriceSeries;

class CChartRecordFace : public CChartFace<CChartRecordFace> {
 public:
  int AddRecordedBars(CPriceSeries& series, int* count, int n);
  int AddRecordedTickBars(CPriceSeries& series, int* count, int n);
};
