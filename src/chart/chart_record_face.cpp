// A chart view's bars as its record commands change them, and the recorded
// quotes replayed into its series.
#include "chart/chart_record_face.h"
#include "chart/chart_record_commands.h"
#include "chart/chart_recorded.h"
#include "chart/chart_view.h"

CPriceSeries* CViewRecordBars::GetSeries(int n) const { return m_view.GetSeries(n); }

void CViewRecordBars::RecalcStudies() { m_view.RecalcAllStudies(true); }

void CViewRecordBars::RebuildTimeAxis() { m_view.RebuildTimeAxis(); }

void CViewRecordBars::Redraw() { m_view.Redraw(1); }

// Brings series S of slot n up to date from the quotes the slot's item
// recorder caught while the history loaded, then removes the recorder.
// *count receives the number of bars appended. 1 when there is nothing
// to do (no recorders, none for the slot) or the samples were applied; 0
// when the recorder is empty or S has fewer than two bars. Per-change and
// per-tick series go to AddRecordedTickBars.
int CChartRecordFace::AddRecordedBars(CPriceSeries& series, int* count, int n) {
  const int32_t type = series.GetPeriod().GetType();
  if (type == kPeriodPerChange || type == kPeriodPerTick) return AddRecordedTickBars(series, count, n);
  return ReplayRecordedBars(View().DataSource(), series, n, View().GetSeriesSymbol(n), count);
}

// One bar per recorded trade. 1 without recorders or when applied; 0 when
// the slot has no recorder, only time markers, or S has no bar. The last
// transaction volume becomes the cumulative volume reached.
int CChartRecordFace::AddRecordedTickBars(CPriceSeries& series, int* count, int n) {
  return ReplayRecordedTrades(View().DataSource(), series, n, View().GetSeriesSymbol(n), count,
                              View().m_lastTransactionVolume);
}
