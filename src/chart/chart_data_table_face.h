// The chart view's data windows, forwarded to their part (chart_data_table.h).
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"

class CCorvantiViewChart;
class CPriceBar;

// Repeats signatures of CChartDataTables, so a signature changed there has to change here too.
// HideDataTable and OnDataListClosed are absent; the windows call those through IChartDataBinding.
class CChartDataTableFace : public CChartFace<CChartDataTableFace> {
 public:
  void UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar);
  void ShowDataTable();
  void OnDataTableCommand();
  void OnDataListCommand();
  void BuildDataList();
  void ReleaseDataWindows();
  void UpdateDataListValues(int32_t position, const std::string& target);
  void UpdateValueReadout(CChartPoint point);
};
