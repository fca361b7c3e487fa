/*
 * Puts two bands around the midpoint of each bar from bar n on, set apart by the mean range of the
 * n bars before it. Compute slides that mean along the series and leaves two copies: the one
 * behind the newest bands and the one for the bar to come. AddBar and UpdateLastBar move on from
 * these and fall back on Compute when they do not fit the series. AddBar expects a series that
 * does not yet hold its bar, UpdateLastBar one that does.
 */
#include "studies/indicators/study_adr.h"

#include <span>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int32_t kUpperColor = 23;
constexpr int32_t kLowerColor = 2;

double RangeOf(const CPriceBar& bar) { return bar.GetHigh() - bar.GetLow(); }

}  // namespace

CStudyADR::CStudyADR() { Init(kDefaultPeriod); }

CStudyADR::CStudyADR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n)
    : CStudyPeriodForm(chart, series, seriesIndex, n) {
  Init(n);
}

void CStudyADR::Init(uint16_t n) {
  m_type = 596;
  m_lineCount = 2;
  m_periods[0] = n;
  Style(0).color = kUpperColor;
  Style(1).color = kLowerColor;
  LoadDefaultStyles();
}

uint16_t CStudyADR::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  // A 0 stops the callers before they divide by n or read the series.
  return IsPricedSeries() && n >= 1 && n <= oneperiod::kMaxPeriod ? n : 0;
}

std::string CStudyADR::GetTitle() const { return oneperiod::Title(*this, "ADR", m_periods[0]); }

void CStudyADR::PutPoints(int32_t position, double high, double low, double d) {
  // High 12, low 10 and d 4 give 13 and 9, d apart around the midpoint 11.
  m_values[0].push_back({position, (high + low + d) * 0.5});
  m_values[1].push_back({position, (high + low - d) * 0.5});
}

void CStudyADR::SetStudyData() { Compute(nullptr); }

void CStudyADR::Compute(const CPriceBar* next) {
  ClearValues();
  m_haveRange = false;
  const int32_t n = ValidPeriod();
  if (n == 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  const std::span<const double> highs = SeriesColumn(*m_pSeries, next, kColumnHigh, m_highScratch);
  const std::span<const double> lows = SeriesColumn(*m_pSeries, next, kColumnLow, m_lowScratch);
  const double* high = highs.data();
  const double* low = lows.data();
  double d = 0.0;
  for (int32_t i = 0; i < n; ++i) d += high[i] - low[i];
  d /= n;
  const size_t points = static_cast<size_t>(count - n);
  double* upper = m_values[0].Run(n, points);
  double* lower = m_values[1].Run(n, points);
  double before = d;
  for (int32_t t = n; t < count; ++t) {
    upper[t - n] = (high[t] + low[t] + d) * 0.5;
    lower[t - n] = (high[t] + low[t] - d) * 0.5;
    before = d;
    // The bar enters the mean, and the oldest leaves it, only after its own bands are written:
    // with n = 2 and ranges 4, 6, 10, bar 2 uses 5 and leaves 5 + 5 - 2 = 8.
    d = d + (high[t] - low[t]) / n - (high[t - n] - low[t - n]) / n;
  }
  m_dNewest = before;
  m_dNext = d;
  m_haveRange = true;
}

void CStudyADR::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = ValidPeriod();
  if (n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  // Until the series holds more than n bars the mean range is taken with
  // the whole computation.
  if (!m_haveRange || count < n + 1 || position != count) {
    Compute(&bar);
    return;
  }
  PutPoints(position, bar.GetHigh(), bar.GetLow(), m_dNext);
  m_dNewest = m_dNext;
  m_dNext = m_dNewest + RangeOf(bar) / n - RangeOf(*m_pSeries->PeekBar(position - n)) / n;
}

void CStudyADR::UpdateLastBar() {
  const int32_t n = ValidPeriod();
  if (n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  const int32_t newest = count - 1;
  if (!m_haveRange || count < n + 1 || m_values[0].empty() || m_values[0].back().bar != newest) {
    Compute(nullptr);
    return;
  }
  const CPriceBar& b = *m_pSeries->PeekBar(newest);
  m_values[0].back().value = (b.GetHigh() + b.GetLow() + m_dNewest) * 0.5;
  m_values[1].back().value = (b.GetHigh() + b.GetLow() - m_dNewest) * 0.5;
  // m_dNewest does not contain the newest bar's range, so it stands; the next mean is taken from
  // it afresh, and repeated changes do not add up.
  m_dNext = m_dNewest + RangeOf(b) / n - RangeOf(*m_pSeries->PeekBar(newest - n)) / n;
}

std::unique_ptr<CStudyParamData> CStudyADR::CreateParamData() {
  return oneperiod::MakePage(*this, m_periods[0], m_scratchFactor);
}

void CStudyADR::FillDefaultParams(CStudyParamData& page) { oneperiod::FillDefault(page, m_periods[0], kDefaultPeriod); }
