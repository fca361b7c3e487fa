/*
 * Turns a pane's kind code into the matching chart element through one switch, handing the same
 * view, series and studies pointers to whichever constructor or maker function the code selects.
 */
#include "chart/chart_element.h"
#include "chart/chart_element_view.h"
#include "chart/chart_pnf.h"
#include "chart/chart_price.h"
#include "chart/chart_view_types.h"
#include "chart/chart_volume.h"

// The caller owns the returned element and can destroy it as a CChart, whose destructor is
// virtual.
std::unique_ptr<CChart> MakePaneElement(IChartElementView* view, int code, CPriceSeries* const series[3],
                                        CChartStudyList* studies) {
  switch (code) {
    case 41: return std::make_unique<CChartLine>(view, series, studies);
    case 42: return std::make_unique<CChartRelative>(view, series, studies);
    case 43: return std::make_unique<CChartLineBar>(view, series, studies);
    case 44: return std::make_unique<CChartCandle>(view, series, studies);
    // Codes 45 and 46 go through maker functions, so their concrete classes are not named here.
    case 45: return MakePointFigureElement(view, series, studies);
    case 46: return MakeRenkoElement(view, series, studies);
    case 47: return std::make_unique<CChartHeikinAshi>(view, series, studies);
    case 48: return std::make_unique<CChartVolumeTrend>(view, series, studies);
    case 49: return std::make_unique<CChartTurnoverTrend>(view, series, studies);
    case 50: return std::make_unique<CChartVolume>(view, series, studies);
    case 52: return std::make_unique<CChartTurnover>(view, series, studies);
    case 54: return std::make_unique<CChartInterest>(view, series, studies);
    case 40: return std::make_unique<CChart>(view, series, studies);  // studies only
    // 51 and 53 also end here, so test the result before using it.
    default: return nullptr;
  }
}
