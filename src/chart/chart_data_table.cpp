#include "chart/chart_view.h"

void CCorvantiViewChart::UpdateDataTableLastRow(int, const CPriceBar&, int) {}
