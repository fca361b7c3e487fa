#include "chart/chart_element.h"
#include "chart/chart_pnf.h"
#include "chart/chart_price.h"
#include "chart/chart_view.h"

std::unique_ptr<CChart> MakePaneElement(CCorvantiViewChart* view, int code, CPriceSeries* const series[3],
                                        CChartStudyList* studies) {
  switch (code) {
    case 41: return std::make_unique<CChartLine>(view, series, studies);
    case 42: return std::make_unique<CChartRelative>(view, series, studies);
    case 43: return std::make_unique<CChartLineBar>(view, series, studies);
    case 44: return std::make_unique<CChartCandle>(view, series, studies);
    case 45: return MakePointFigureElement(view, series, studies);
    case 46: return MakeRenkoElement(view, series, studies);
    case 47: return std::make_unique<CChartHeikinAshi>(view, series, studies);
    case 40:  // studies only
    case 50:  // the volume family comes later: until then the pane keeps
    case 52:  // its scale and studies
    case 54: return std::make_unique<CChart>(view, series, studies);
    default: return nullptr;
  }
}
