// The chart view's face of its spread formula: each call is the view's own.
#include "chart/chart_spread_side.h"
#include "chart/chart_view.h"

// Passes the spread formula's requests on to the chart view, one call for one call, so code that
// includes only the side's header needs no view definition; the two assertions stop the build when
// the timer ids repeated in that header differ from the view's.
static_assert(CChartSpreadSide::kTimerSpreadStart == CCorvantiViewChart::kTimerSpreadStart);
static_assert(CChartSpreadSide::kTimerSpreadDone == CCorvantiViewChart::kTimerSpreadDone);

void CChartSpreadSide::SetSpreadFormula(CChartSpreadFormula* formula) { m_view.SetSpreadFormula(formula); }
void CChartSpreadSide::SetSpreadSource(IChartSpreadSource* source) { m_view.SetSpreadSource(source); }
void CChartSpreadSide::SetSpreadView(IChartSpreadView* spread) { m_view.SetSpreadView(spread); }
CPriceSeries* CChartSpreadSide::GetSeries(int n) const { return m_view.GetSeries(n); }
CChartLiveState& CChartSpreadSide::Live() const { return m_view.Live(); }
IChartSurface& CChartSpreadSide::Surface() const { return m_view.Surface(); }
bool CChartSpreadSide::StartSpreadEvaluation() { return m_view.StartSpreadEvaluation(); }
