#include "chart/chart_view.h"

void CCorvantiViewChart::BuildRenkoPositions(int) {}
