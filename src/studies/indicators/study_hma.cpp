/*
 * Runs the prices through three weighted-mean passes and keeps enough behind to go on bar by bar.
 * SetStudyData sweeps all bars: half-period means go to m_values[1], differences to a scratch
 * array and the final means to m_values[0]. It leaves the newest differences in m_differences, and
 * LiveStep continues from them for an added or changed bar. Until SetStudyData has set m_ready,
 * the live calls do nothing.
 */
#include "studies/indicators/study_hma.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_oneperiod.h"

// ---- the study ----

CStudyHMA::CStudyHMA() {
  m_type = 588;
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_periods[0] = kDefaultPeriod;
  SetLineColorIndex(0, 2);
  LoadDefaultStyles();
}

CStudyHMA::CStudyHMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 588;
  m_lineCount = 1;
  m_defaultPeriod = kDefaultPeriod;
  m_periods[0] = period;
  SetLineColorIndex(0, 2);
  LoadDefaultStyles();
}

// Rounds half of n up: 16 gives 8 and 9 gives 5. For a valid n the result stays between 1 and n.
uint16_t CStudyHMA::HalfPeriod(uint16_t n) { return static_cast<uint16_t>(std::floor((n + 1) * 0.5)); }

// Rounds the root to the nearest whole number: 20 (root 4.47) gives 4 and 21 (root 4.58) gives 5.
uint16_t CStudyHMA::RootPeriod(uint16_t n) { return static_cast<uint16_t>(std::floor(std::sqrt(n) + 0.5)); }

uint16_t CStudyHMA::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 1 && n <= kMaxPeriod ? n : 0;
}

std::string CStudyHMA::GetTitle() const {
  char text[32];
  std::snprintf(text, sizeof text, "HMA(%u)", m_periods[0]);
  return text;
}

namespace {

// The weighted mean (weights 1, oldest, to m) of the m prices up to bar i.
template <class Prices>
double WeightedMeanAt(const Prices& p, int32_t i, int32_t m) {
  // Prices 1, 2, 3 with m = 3 sum to 1 + 4 + 9 = 14, divided by 6. The caller must ensure i >= m -
  // 1, or the index would fall before the first price.
  double weighted = 0.0;
  for (int32_t j = 0; j < m; ++j) weighted += static_cast<double>(j + 1) * p[static_cast<size_t>(i - m + 1 + j)];
  return weighted / (static_cast<double>(m) * (m + 1.0) / 2.0);
}

}  // namespace

void CStudyHMA::SetStudyData() {
  ClearValues();
  m_ready = false;
  m_differences.clear();
  m_differenceBar = -1;
  const uint16_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  ApplyTickPriceRule();
  // Set before the length checks, so that a series still too short for a point can grow into one
  // through AddBar.
  m_ready = true;
  const int32_t count = m_pSeries->GetBarCount();
  const double* prices = StudyPrices(*m_pSeries, nullptr, m_priceField, m_priceScratch).data();
  // The half-period line has a point from bar h - 1 on, the difference
  // goes to the final pass from bar n - 1 on, and the HMA has a point once
  // that pass is full, s - 1 bars later (h <= n). Each pass is one sweep of
  // running weighted sums over the one before.
  const int32_t h = HalfPeriod(n);
  const int32_t s = RootPeriod(n);
  // With n = 16, h is 8 and s is 4: half-period points start at bar 7, differences at bar 15 and
  // the HMA at bar 18.
  const int32_t fromFull = n - 1;
  const int32_t fromRoot = fromFull + s - 1;
  if (count < h) return;
  double* halfOut = m_values[1].Run(h - 1, static_cast<size_t>(count - h + 1));
  RunningWeightedMeans(prices, count, h, [halfOut, h](int32_t i, double mean) { halfOut[i - h + 1] = mean; });
  if (count <= fromFull) return;
  const int32_t differences = count - fromFull;
  m_differenceScratch.resize(static_cast<size_t>(differences));
  double* d = m_differenceScratch.data();
  // halfOut[0] belongs to bar h - 1, so this offset lines half[0] up with bar n - 1, where d[0]
  // also lies.
  const double* half = halfOut + (fromFull - (h - 1));
  RunningWeightedMeans(prices, count, n,
                       [d, half, n](int32_t i, double full) { d[i - n + 1] = 2.0 * half[i - n + 1] - full; });
  if (count > fromRoot) {
    double* hullOut = m_values[0].Run(fromRoot, static_cast<size_t>(count - fromRoot));
    RunningWeightedMeans(d, differences, s, [hullOut, s](int32_t i, double mean) { hullOut[i - s + 1] = mean; });
  }
  // The live steps go on from the newest differences.
  m_differences.assign(d + std::max(0, differences - s), d + differences);
  m_differenceBar = count - 1;
}

void CStudyHMA::LiveStep(int32_t bar, const CPriceBar* next) {
  const int32_t n = m_periods[0];
  const int32_t h = HalfPeriod(static_cast<uint16_t>(n));
  const int32_t s = RootPeriod(static_cast<uint16_t>(n));
  const CLivePrices prices(*m_pSeries, m_priceField, next);
  // A bar that changed in place replaces the points it gave.
  const bool replace = !next;
  for (CStudyValueArray* line : {&m_values[0], &m_values[1]})
    if (replace && !line->empty() && line->back().bar == bar) line->pop_back();
  // The changed bar's old difference must go as well, or the bar would count twice in the final
  // window. The bar check keeps an earlier bar's difference from being dropped.
  if (replace && m_differenceBar == bar && !m_differences.empty()) {
    m_differences.pop_back();
    --m_differenceBar;
  }
  if (bar < h - 1) return;
  const double half = WeightedMeanAt(prices, bar, h);
  m_values[1].push_back({bar, half});
  if (bar < n - 1) return;
  m_differences.push_back(2.0 * half - WeightedMeanAt(prices, bar, n));
  m_differenceBar = bar;
  // An added bar makes s + 1 differences and the oldest leaves; a replaced bar only refills the
  // place just emptied.
  if (m_differences.size() > static_cast<size_t>(s)) m_differences.erase(m_differences.begin());
  if (m_differences.size() == static_cast<size_t>(s))
    m_values[0].push_back({bar, WeightedMeanAt(m_differences, s - 1, s)});
}

void CStudyHMA::AddBar(const CPriceBar& bar, int32_t position) {
  // Only the bar right after the held ones is taken, because CLivePrices reads `next` at that
  // position.
  if (!m_ready || !m_pSeries || position != m_pSeries->GetBarCount()) return;
  LiveStep(position, &bar);
}

void CStudyHMA::UpdateLastBar() {
  if (!m_ready || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  LiveStep(m_pSeries->GetBarCount() - 1, nullptr);
}

void CStudyHMA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeOnePeriod(ar, m_periods[0]);
}
