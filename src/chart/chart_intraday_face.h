// The chart view's intraday sheet, forwarded to its intraday part (chart_intraday.h).
#pragma once

#include <cstdint>

#include "chart/chart_face.h"

class CCorvantiViewChart;
class CChartIntraday;
class CPriceSeries;

class CChartIntradayFace : public CChartFace<CChartIntradayFace> {
 public:
  CChartIntraday& Intraday();
  void OnIntradayData();
  void LoadTickSeries(CPriceSeries* reply);
  int AppendRecordedTicks();
  int32_t* GetIntradayWindowFlag();
};
