/*
 * Keeps a sliding sum of rise flags, 1 or 0 per bar, and plots it as a percentage of n. A full
 * computation walks the series and leaves behind the window of flags, their sum and the close
 * before the newest bar; the live methods carry on from that state. AddBar has to run before the
 * bar joins the series, UpdateLastBar once the series holds it.
 */
#include "studies/indicators/study_psy.h"

#include <algorithm>
#include <vector>

#include "history/series/price_series.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_common.h"

CStudyPSY::CStudyPSY() {
  m_type = 515;
  InitPSY();
  LoadDefaultStyles();
}

CStudyPSY::CStudyPSY(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 515;
  InitPSY();
  LoadDefaultStyles();
}

void CStudyPSY::InitPSY() {
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  Style(0).color = 13;
}

std::string CStudyPSY::GetTitle() const { return TitleWithPeriod("PSY", m_periods[0]); }

void CStudyPSY::SetStudyData() { Compute(nullptr); }

void CStudyPSY::Compute(const CPriceBar* next) {
  ClearValues();
  m_rises = 0.0;
  m_prevClose = 0.0;
  if (!m_pSeries) return;
  const int32_t n = m_periods[0];
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (n == 0 || count < n) return;

  const double* close = SeriesColumn(*m_pSeries, next, kColumnClose, m_priceScratch).data();
  // Flag of bar i >= 1: its close strictly above the one before (equal
  // closes do not count as rising).
  auto rise = [close](int32_t i) { return close[i] > close[i - 1] ? 1.0 : 0.0; };

  // Bar 0 has no bar before it, so the seed takes the n - 1 flags of bars 1 to n - 1. Bar n brings
  // the nth flag and the first point, which takes n + 1 bars.
  double rises = 0.0;
  for (int32_t i = 1; i < n && i < count; ++i) rises += rise(i);
  CStudyValueArray& line = m_values[0];
  double* out = count > n ? line.Run(n, static_cast<size_t>(count - n)) : nullptr;
  for (int32_t i = n; i < count; ++i) {
    if (i > n) rises -= rise(i - n);
    rises += rise(i);
    out[i - n] = 100.0 * rises / n;
  }
  m_rises = rises;
  // The window holds the newest n flags (fewer while the series is short).
  for (int32_t i = std::max(1, count - n); i < count; ++i) m_window.push_back(rise(i));
  m_prevClose = count >= 2 ? close[count - 2] : close[0];
}

void CStudyPSY::AddBar(const CPriceBar& bar, int32_t position) {
  const size_t n = m_periods[0];
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0 || m_window.size() != n) {
    // The new bar is computed with the series, as the full computation
    // after its append will.
    Compute(&bar);
    return;
  }
  // Kept for UpdateLastBar, which compares the same bar with this close again as its price moves.
  m_prevClose = m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose();
  const double rise = bar.GetClose() > m_prevClose ? 1.0 : 0.0;
  m_window.push_back(rise);
  m_rises += rise;
  m_rises -= m_window.front();
  m_window.erase(m_window.begin());
  m_values[0].push_back({position, 100.0 * m_rises / static_cast<double>(n)});
  CheckMinder();
}

void CStudyPSY::UpdateLastBar() {
  const size_t n = m_periods[0];
  if (m_values[0].empty() || n == 0 || m_window.size() != n || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const double rise = m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose() > m_prevClose ? 1.0 : 0.0;
  // Swaps the newest flag instead of adding one, so repeated updates do not pile up. With n = 12,
  // a flag turning from 0 to 1 lifts 7 rises to 8, and the point from 58.33 to 66.67.
  m_rises -= m_window.back();
  m_window.back() = rise;
  m_rises += rise;
  m_values[0].back().value = 100.0 * m_rises / static_cast<double>(n);
}
