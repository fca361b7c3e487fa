/*
 * Turns each bar's volume into a signed step and sums the steps from the first bar on, one point
 * per bar. A full computation rebuilds the line from the series; a new bar adds its step to the
 * newest total, and a change of the newest bar redoes that one point from the total before it.
 * AddBar must run before its bar joins the series, UpdateLastBar once the series holds the changed
 * bar.
 */
#include "studies/indicators/study_ad.h"

#include <vector>

#include "history/series/price_series.h"
#include "settings/app_settings.h"

CStudyAD::CStudyAD() { Init(); }

CStudyAD::CStudyAD(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

void CStudyAD::Init() {
  m_lineCount = 1;
  m_type = 542;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

double CStudyAD::Step(const CPriceBar& bar) {
  return Step(bar.GetHigh(), bar.GetLow(), bar.GetClose(), bar.GetVolume());
}

void CStudyAD::SetStudyData() { ComputeLines(nullptr); }

void CStudyAD::ComputeLines(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;
  CStudyValueArray& line = m_values[0];
  double* out = line.Run(0, static_cast<size_t>(count));
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  const double* volume = m_pSeries->GetColumn(kColumnVolume).data();
  double total = 0.0;
  for (int32_t i = 0; i < held; ++i) {
    total += Step(high[i], low[i], close[i], volume[i]);
    out[i] = total;
  }
  if (next) out[held] = total + Step(*next);
}

void CStudyAD::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    // An empty series has no point to carry on from: rebuild with the new
    // bar, which then gets its first point.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  m_values[0].push_back({position, m_values[0].back().value + Step(bar)});
  CheckMinder();
}

void CStudyAD::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  // The total without the newest bar, 0 when it is the only one: totals 50 and 80 start again from
  // 50, so repeated changes do not pile up.
  const double previous = line.size() < 2 ? 0.0 : line[line.size() - 2].value;
  line.back().value = previous + Step(*m_pSeries->GetLastBar());
}
