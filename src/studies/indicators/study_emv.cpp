#include "studies/indicators/study_emv.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_common.h"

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

namespace {

// A bar's value from its high, low and volume and the high and low of the
// bar before it.
inline double EaseOf(double high, double low, double volume, double previousHigh, double previousLow) {
  const double range = high - low;
  if (range <= 1e-10) return 0.0;
  const double ratio = volume * 0.0001 / range;
  if (ratio <= 1e-10) return 0.0;
  return ((high + low) / 2 - (previousHigh + previousLow) / 2) / ratio;
}

}  // namespace

double CStudyEMV::BarValue(const CPriceBar& bar, const CPriceBar& previous) {
  return EaseOf(bar.GetHigh(), bar.GetLow(), bar.GetVolume(), previous.GetHigh(), previous.GetLow());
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
  double* out = m_values[0].Run(n, count > n ? static_cast<size_t>(count - n) : 0);
  const double* high = SeriesColumn(*m_pSeries, next, kColumnHigh, m_highScratch).data();
  const double* low = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch).data();
  const double* volume = SeriesColumn(*m_pSeries, next, kColumnVolume, m_volumeScratch).data();
  // The newest n values by bar index modulo n: after bar i is written, the
  // next slot holds the value of bar i-n+1, the one that leaves the sum.
  // Every slot is written before it is read.
  m_priceScratch.resize(static_cast<size_t>(n));
  double* v = m_priceScratch.data();
  double sum = 0.0;
  double before = 0.0;
  double dropped = 0.0;
  int32_t slot = 0;  // i modulo n
  // Bars 1 .. n-1 only fill the sum; from bar n on each bar adds its value,
  // takes the mean of the last n, then drops the oldest.
  for (int32_t i = 1; i < count; ++i) {
    const double value = EaseOf(high[i], low[i], volume[i], high[i - 1], low[i - 1]);
    if (++slot == n) slot = 0;
    v[slot] = value;
    before = sum;
    sum += value;
    if (i < n) continue;
    out[i - n] = sum / n;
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
