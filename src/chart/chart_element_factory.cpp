#include "chart/chart_element.h"
#include "chart/chart_price.h"

std::unique_ptr<CChart> MakePaneElement(CCorvantiViewChart* view, int code, CPriceSeries* const series[3],
                                        CChartStudyList* studies) {
  switch (code) {
    case 41: return std::make_unique<CChartLine>(view, series, studies);
    case 42: return std::make_unique<CChartRelative>(view, series, studies);
    case 43: return std::make_unique<CChartLineBar>(view, series, studies);
    case 44: return std::make_unique<CChartCandle>(view, series, studies);
    case 47: return std::make_unique<CChartHeikinAshi>(view, series, studies);
    case 40:  // studies only
    case 45:  // point and figure, renko and the volume family come later:
    case 46:  // until then the pane keeps its scale and studies
    case 50:
    case 52:
    case 54: return std::make_unique<CChart>(view, series, studies);
    default: return nullptr;
  }
}
