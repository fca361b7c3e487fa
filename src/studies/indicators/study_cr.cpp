#include "studies/indicators/study_cr.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/archive.h"

CStudyCR::CStudyCR() { Init(); }

CStudyCR::CStudyCR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  Init();
}

void CStudyCR::Init() {
  m_lineCount = 1;
  m_defaultPeriod = 14;
  m_type = 543;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

std::string CStudyCR::GetTitle() const { return TitleWithPeriod("CR", m_periods[0]); }

void CStudyCR::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  // A chart file may carry any period: keep it within what the page admits.
  if (!ar.IsStoring()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

// ---- computation ----

void CStudyCR::PairTerms(const CPriceBar& previous, const CPriceBar& bar, double& up, double& down) {
  PairTerms(previous.GetHigh(), previous.GetLow(), bar.GetHigh(), bar.GetLow(), up, down);
}

double CStudyCR::PointValue(double upper, double lower, double previous) {
  return lower > 1e-7 ? upper / lower * 100 : previous;
}

void CStudyCR::SetStudyData() { ComputeLines(nullptr); }

void CStudyCR::ComputeLines(const CPriceBar* next) {
  ClearValues();
  m_upper = m_lower = m_upperBefore = m_lowerBefore = m_upperLeft = m_lowerLeft = 0.0;
  const int32_t n = m_periods[0];
  if (!m_pSeries || n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  double* out = m_values[0].Run(n + 1, count > n + 1 ? static_cast<size_t>(count - n - 1) : 0);
  // The terms of the newest n bars, by bar index modulo n: the slot a bar
  // writes holds the terms of the bar n places back, which leave the sums.
  m_priceScratch.resize(2 * static_cast<size_t>(n));
  double* ups = m_priceScratch.data();
  double* downs = ups + n;
  double upper = 0.0, lower = 0.0, upperBefore = 0.0, lowerBefore = 0.0, upperLeft = 0.0, lowerLeft = 0.0;
  double value = 0.0;
  const double* highs = m_pSeries->GetColumn(kColumnHigh).data();
  const double* lows = m_pSeries->GetColumn(kColumnLow).data();
  double previousHigh = held > 0 ? highs[0] : next->GetHigh();
  double previousLow = held > 0 ? lows[0] : next->GetLow();
  int32_t slot = 0;  // i modulo n
  const auto take = [&](int32_t i, double high, double low) {
    if (++slot == n) slot = 0;
    double up = 0.0, down = 0.0;
    PairTerms(previousHigh, previousLow, high, low, up, down);
    previousHigh = high;
    previousLow = low;
    upperBefore = upper;
    lowerBefore = lower;
    upper += up;
    lower += down;
    if (i > n) {
      upperLeft = ups[slot];
      lowerLeft = downs[slot];
      upper -= upperLeft;
      lower -= lowerLeft;
      // A lower sum of (nearly) 0 repeats the previous point.
      value = PointValue(upper, lower, value);
      out[i - n - 1] = value;
    }
    ups[slot] = up;
    downs[slot] = down;
  };
  for (int32_t i = 1; i < held; ++i) take(i, highs[i], lows[i]);
  if (next && held > 0) take(held, next->GetHigh(), next->GetLow());
  m_upper = upper;
  m_lower = lower;
  m_upperBefore = upperBefore;
  m_lowerBefore = lowerBefore;
  m_upperLeft = upperLeft;
  m_lowerLeft = lowerLeft;
}

void CStudyCR::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = m_periods[0];
  if (m_values[0].empty() || !m_pSeries || n == 0) {
    // Nothing to carry on from: rebuild with the new bar, which then gets
    // the point a full computation would give it.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  double up = 0.0, down = 0.0;
  PairTerms(*m_pSeries->GetLastBar(), bar, up, down);
  m_upperBefore = m_upper;
  m_lowerBefore = m_lower;
  m_upper += up;
  m_lower += down;
  // The terms of the bar n places before the new one leave.
  PairTerms(*m_pSeries->PeekBar(held - n - 1), *m_pSeries->PeekBar(held - n), m_upperLeft, m_lowerLeft);
  m_upper -= m_upperLeft;
  m_lower -= m_lowerLeft;
  m_values[0].push_back({position, PointValue(m_upper, m_lower, m_values[0].back().value)});
  CheckMinder();
}

void CStudyCR::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < 2 || line.back().bar != count - 1) return;
  double up = 0.0, down = 0.0;
  PairTerms(*m_pSeries->PeekBar(count - 2), *m_pSeries->PeekBar(count - 1), up, down);
  m_upper = m_upperBefore + up - m_upperLeft;
  m_lower = m_lowerBefore + down - m_lowerLeft;
  const double previous = line.size() < 2 ? 0.0 : line[line.size() - 2].value;
  line.back().value = PointValue(m_upper, m_lower, previous);
}
