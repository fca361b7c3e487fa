#include "chart/chart_view_tools.h"
#include "chart/chart_view.h"

// The view's accessors of its drawing objects.

std::vector<CChartMark>& CCorvantiViewChart::GetMarks() { return m_tools->marks; }

int CCorvantiViewChart::GetSelectedMark() const { return m_tools->selectedMark; }

void CCorvantiViewChart::SetSelectedMark(int index) { m_tools->selectedMark = index; }
