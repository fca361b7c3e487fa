#include "studies/indicators/study_emv.h"

#include <algorithm>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"

CStudyEMV::CStudyEMV() {
  m_lineCount = 1;
  m_type = 536;
  LoadDefaultStyles();
}

CStudyEMV::CStudyEMV(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_lineCount = 1;
  m_type = 536;
  LoadDefaultStyles();
}

std::string CStudyEMV::GetTitle() const { return TitleWithPeriod("EMV", m_periods[0]); }

void CStudyEMV::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  // A chart file may carry any period: keep it within what the page admits.
  if (!ar.IsStoring()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

double CStudyEMV::BarValue(const CPriceBar& bar, const CPriceBar& previous) {
  const double range = bar.GetHigh() - bar.GetLow();
  if (range <= 1e-10) return 0.0;
  const double ratio = bar.GetVolume() * 0.0001 / range;
  if (ratio <= 1e-10) return 0.0;
  return ((bar.GetHigh() + bar.GetLow()) / 2 - (previous.GetHigh() + previous.GetLow()) / 2) / ratio;
}

double CStudyEMV::SeriesValue(int32_t i) const { return BarValue(*m_pSeries->PeekBar(i), *m_pSeries->PeekBar(i - 1)); }

void CStudyEMV::SetStudyData() { ComputeLines(nullptr); }

void CStudyEMV::ComputeLines(const CPriceBar* next) {
  ClearValues();
  m_sum = m_sumBefore = m_dropped = 0.0;
  const int32_t n = m_periods[0];
  if (!m_pSeries || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  CStudyValueArray& line = m_values[0];
  line.Run(n, count > n ? static_cast<size_t>(count - n) : 0);
  // The newest n values by bar index modulo n: after bar i is written, the
  // next slot holds the value of bar i-n+1, the one that leaves the sum.
  std::vector<double> ring(static_cast<size_t>(n));
  double* v = ring.data();
  double sum = 0.0;
  double before = 0.0;
  double dropped = 0.0;
  int32_t slot = 0;  // i modulo n
  const CPriceBar* previous = held > 0 ? m_pSeries->PeekBar(0) : next;
  // Bars 1 .. n-1 only fill the sum; from bar n on each bar adds its value,
  // takes the mean of the last n, then drops the oldest. Each bar is read
  // once.
  for (int32_t i = 1; i < count; ++i) {
    const CPriceBar* bar = i < held ? m_pSeries->PeekBar(i) : next;
    const double value = BarValue(*bar, *previous);
    previous = bar;
    if (++slot == n) slot = 0;
    v[slot] = value;
    before = sum;
    sum += value;
    if (i < n) continue;
    line[static_cast<size_t>(i - n)] = {i, sum / n};
    dropped = v[slot + 1 == n ? 0 : slot + 1];
    sum -= dropped;
  }
  m_sum = sum;
  m_sumBefore = before;
  m_dropped = dropped;
}

void CStudyEMV::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // Nothing to carry on from: rebuild over the series and the new bar,
    // so the new bar gets the point a full computation would give it.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const int32_t n = m_periods[0];
  const double value = BarValue(bar, *m_pSeries->GetLastBar());
  m_sumBefore = m_sum;
  m_sum += value;
  m_values[0].push_back({position, m_sum / n});
  // The oldest of the n values leaves: bar position-n+1, the new bar
  // itself with a period of 1.
  m_dropped = n == 1 ? value : SeriesValue(m_pSeries->GetBarCount() - n + 1);
  m_sum -= m_dropped;
  CheckMinder();
}

void CStudyEMV::UpdateLastBar() {
  if (m_values[0].empty() || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  const uint16_t n = m_periods[0];
  if (count < 2 || n == 0 || m_values[0].back().bar != count - 1) return;
  const double value = BarValue(*m_pSeries->PeekBar(count - 1), *m_pSeries->PeekBar(count - 2));
  // With a period of 1 the newest value is the one the step dropped.
  if (n == 1) m_dropped = value;
  const double sum = m_sumBefore + value;
  m_values[0].back().value = sum / n;
  m_sum = sum - m_dropped;
}
