#include "studies/indicators/study_hma.h"

#include <cmath>
#include <cstdio>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_oneperiod.h"

// ---- the weighted window ----

void CStudyHMA::WeightedWindow::Reset(uint16_t m) {
  m_m = m;
  m_divisor = static_cast<double>(m) * (m + 1.0) / 2.0;
  m_ring.assign(m, 0.0);
  m_count = 0;
  m_sum = m_weighted = m_sumBefore = m_weightedBefore = m_left = 0.0;
}

void CStudyHMA::WeightedWindow::Push(double x) {
  if (m_m == 0) return;
  double& slot = m_ring[static_cast<size_t>(m_count % m_m)];
  m_sumBefore = m_sum;
  m_weightedBefore = m_weighted;
  m_left = slot;
  if (m_count < m_m) {
    slot = x;
    ++m_count;
    m_sum += x;
    m_weighted += static_cast<double>(m_count) * x;
    return;
  }
  const int64_t start = m_count - m_m + 1;
  ++m_count;
  if (start % m_m == 0) {
    // The window lies in ring order, oldest first.
    slot = x;
    m_sum = 0.0;
    m_weighted = 0.0;
    for (int64_t k = 0; k < m_m; ++k) {
      const double w = m_ring[static_cast<size_t>(k)];
      m_sum += w;
      m_weighted += static_cast<double>(k + 1) * w;
    }
    return;
  }
  m_weighted = m_weighted - m_sum + static_cast<double>(m_m) * x;
  m_sum = m_sum - slot + x;
  slot = x;
}

void CStudyHMA::WeightedWindow::ReplaceNewest(double x) {
  if (m_count == 0) return;
  --m_count;
  m_ring[static_cast<size_t>(m_count % m_m)] = m_left;
  m_sum = m_sumBefore;
  m_weighted = m_weightedBefore;
  Push(x);
}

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

uint16_t CStudyHMA::HalfPeriod(uint16_t n) { return static_cast<uint16_t>(std::floor((n + 1) * 0.5)); }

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

void CStudyHMA::Step(double price, int32_t bar) {
  m_half.Push(price);
  m_full.Push(price);
  if (!m_half.Full()) return;
  const double half = m_half.Value();
  m_values[1].push_back({bar, half});
  if (!m_full.Full()) return;
  m_root.Push(2.0 * half - m_full.Value());
  if (m_root.Full()) m_values[0].push_back({bar, m_root.Value()});
}

void CStudyHMA::Restep(double price, int32_t bar) {
  // Take back what the bar gave, newest pass first, then step it again.
  if (!m_values[0].empty() && m_values[0].back().bar == bar) m_values[0].pop_back();
  const bool hadX = m_full.Full();
  if (!m_values[1].empty() && m_values[1].back().bar == bar) m_values[1].pop_back();
  m_half.ReplaceNewest(price);
  m_full.ReplaceNewest(price);
  if (!m_half.Full()) return;
  const double half = m_half.Value();
  m_values[1].push_back({bar, half});
  if (!hadX) return;
  m_root.ReplaceNewest(2.0 * half - m_full.Value());
  if (m_root.Full()) m_values[0].push_back({bar, m_root.Value()});
}

void CStudyHMA::SetStudyData() {
  ClearValues();
  m_ready = false;
  const uint16_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  ApplyTickPriceRule();
  m_half.Reset(HalfPeriod(n));
  m_full.Reset(n);
  m_root.Reset(RootPeriod(n));
  m_ready = true;
  const int32_t count = m_pSeries->GetBarCount();
  const double* prices = StudyPrices(*m_pSeries, nullptr, m_priceField, m_priceScratch).data();
  // As Step: the half-period line has a point from bar h - 1 on, the
  // difference goes to the final pass from bar n - 1 on, and the HMA has a
  // point once that pass is full, s - 1 bars later (h <= n).
  const int32_t h = HalfPeriod(n);
  const int32_t fromFull = n - 1;
  const int32_t fromRoot = fromFull + RootPeriod(n) - 1;
  double* halfOut = count > h - 1 ? m_values[1].Run(h - 1, static_cast<size_t>(count - h + 1)) : nullptr;
  double* hullOut = count > fromRoot ? m_values[0].Run(fromRoot, static_cast<size_t>(count - fromRoot)) : nullptr;
  for (int32_t t = 0; t < count; ++t) {
    const double price = prices[t];
    m_half.Push(price);
    m_full.Push(price);
    if (t < h - 1) continue;
    const double half = m_half.Value();
    halfOut[t - h + 1] = half;
    if (t < fromFull) continue;
    m_root.Push(2.0 * half - m_full.Value());
    if (t >= fromRoot) hullOut[t - fromRoot] = m_root.Value();
  }
}

void CStudyHMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_ready) return;
  Step(GetPrice(bar), position);
}

void CStudyHMA::UpdateLastBar() {
  if (!m_ready || !m_pSeries || m_pSeries->GetBarCount() == 0 || m_half.Empty()) return;
  Restep(GetPrice(*m_pSeries->GetLastBar()), m_pSeries->GetBarCount() - 1);
}

void CStudyHMA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeOnePeriod(ar, m_periods[0]);
}
