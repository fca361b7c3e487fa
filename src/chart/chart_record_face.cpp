// A chart view's bars as its record commands change them, and the recorded
// quotes replayed into its series.
#include "chart/chart_record_commands.h"
#include "chart/chart_recorded.h"
#include "chart/chart_view.h"

CPriceSeries* CViewRecordBars::GetSeries(int n) const { return m_view.GetSeries(n); }

void CViewRecordBars::RecalcStudies() { m_view.RecalcAllStudies(true); }

void CViewRecordBars::RebuildTimeAxis() { m_view.RebuildTimeAxis(); }

void CViewRecordBars::Redraw() { m_view.Redraw(1); }

int CCorvantiViewChart::AddRecordedBars(CPriceSeries& series, int* count, int n) {
  const int32_t type = series.GetPeriod().GetType();
  if (type == kPeriodPerChange || type == kPeriodPerTick) return AddRecordedTickBars(series, count, n);
  return ReplayRecordedBars(DataSource(), series, n, GetSeriesSymbol(n), count);
}

int CCorvantiViewChart::AddRecordedTickBars(CPriceSeries& series, int* count, int n) {
  return ReplayRecordedTrades(DataSource(), series, n, GetSeriesSymbol(n), count, m_lastTransactionVolume);
}
