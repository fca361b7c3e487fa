// A chart view's bars as its record commands change them.
#include "chart/chart_record_commands.h"
#include "chart/chart_view.h"

CPriceSeries* CViewRecordBars::GetSeries(int n) const { return m_view.GetSeries(n); }

void CViewRecordBars::RecalcStudies() { m_view.RecalcAllStudies(true); }

void CViewRecordBars::RebuildTimeAxis() { m_view.RebuildTimeAxis(); }

void CViewRecordBars::Redraw() { m_view.Redraw(1); }
