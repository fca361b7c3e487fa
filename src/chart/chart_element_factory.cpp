#include "chart/chart_element.h"

std::unique_ptr<CChart> MakePaneElement(CCorvantiViewChart* view, int code, CPriceSeries* const series[3],
                                        CChartStudyList* studies) {
  switch (code) {
    case 40:  // studies only
    case 41:
    case 42:
    case 43:
    case 44:
    case 45:
    case 46:
    case 47:
    case 50:
    case 52:
    case 54: return std::make_unique<CChart>(view, series, studies);
    default: return nullptr;
  }
}
