#include "studies/indicators/study_si.h"

#include <cmath>

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kSwingIndexType = 544;
constexpr int32_t kTitleColor = 23;

// A period from a chart file outside the page's limits computes nothing
// (0 would divide by zero).
bool PeriodInRange(uint16_t n) { return n >= CStdParaData::kPeriodLow && n <= CStdParaData::kPeriodHigh; }

}  // namespace

CStudySI::CStudySI() {
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_type = kSwingIndexType;
  Style(0).color = kTitleColor;
  LoadDefaultStyles();
}

CStudySI::CStudySI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_type = kSwingIndexType;
  Style(0).color = kTitleColor;
  LoadDefaultStyles();
}

std::string CStudySI::GetTitle() const { return TitleWithPeriod("SI", m_periods[0]); }

double CStudySI::SwingValue(double high, double low, double close, double reference, uint16_t n) {
  const double a = std::fabs(high - reference);
  const double b = std::fabs(low - reference);
  const double d = std::fabs(high - low);
  const double e = std::fabs(close - reference);
  const double k = a > b ? a : b;
  double r = 0.0;
  if (a > b && a > d)
    r = a + 0.5 * b + 0.25 * e;
  else if (b > a && b > d)
    r = b + 0.5 * a + 0.25 * e;
  else
    r = d + 0.25 * e;
  return k * (reference - close) * 50.0 / n * r;
}

void CStudySI::SetStudyData() { Compute(nullptr); }

void CStudySI::Compute(const CPriceBar* next) {
  ClearValues();
  const uint16_t n = m_periods[0];
  if (!m_pSeries || !PeriodInRange(n)) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count <= n) return;
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  double* out = m_values[0].Run(n, static_cast<size_t>(count - n));
  for (int32_t i = n; i < held; ++i) out[i - n] = SwingValue(high[i], low[i], close[i], close[i - n], n);
  // The bar about to be appended measures against a held close: held is n
  // or more here.
  if (next) out[held - n] = SwingValue(next->GetHigh(), next->GetLow(), next->GetClose(), close[held - n], n);
}

void CStudySI::AddBar(const CPriceBar& bar, int32_t position) {
  const uint16_t n = m_periods[0];
  // Each point is measured against the close n bars back, as in the full
  // computation (not against the bar just before).
  const int32_t reference = position - n;
  if (m_values[0].empty() || !m_pSeries || reference < 0 || reference >= m_pSeries->GetBarCount()) {
    Compute(&bar);
    return;
  }
  m_values[0].push_back({position, SwingValue(bar.GetHigh(), bar.GetLow(), bar.GetClose(),
                                              m_pSeries->PeekBar(reference)->GetClose(), n)});
  CheckMinder();
}

void CStudySI::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const uint16_t n = m_periods[0];
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  const int32_t reference = newest - n;
  if (line.back().bar != newest || reference < 0) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(newest);
  line.back().value =
      SwingValue(bar.GetHigh(), bar.GetLow(), bar.GetClose(), m_pSeries->PeekBar(reference)->GetClose(), n);
}
