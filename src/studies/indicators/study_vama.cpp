#include "studies/indicators/study_vama.h"

#include "history/series/price_series.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int kVamaType = 572;

}  // namespace

CStudyVAMA::CStudyVAMA() { InitVAMA(); }

CStudyVAMA::CStudyVAMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3,
                       uint16_t p4, uint16_t p5, uint16_t lineMask)
    : CStudySMA(chart, series, seriesIndex, p1, p2, p3, p4, p5, lineMask) {
  InitVAMA();
}

void CStudyVAMA::InitVAMA() {
  m_pendingPeriod = 0;
  m_lineCount = 5;
  m_type = kVamaType;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

double CStudyVAMA::Weight(const CPriceBar& bar) const {
  const double w = bar.GetCumVolume();
  return w < 1.0 ? 1.0 : w;
}

void CStudyVAMA::SetStudyData() { ComputeLines(nullptr); }

void CStudyVAMA::ComputeLines(const CPriceBar* next) {
  // Cleared first, so a series without volume shows nothing of the one
  // before it.
  ClearValues();
  m_pendingPeriod = 0;
  if (!m_pSeries || !m_pSeries->HasVolume()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // Filled by the first line computed; the lines after it reuse them.
  double* wx = nullptr;
  double* w = nullptr;
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const size_t line = static_cast<size_t>(k);
    const int32_t n = m_periods[line];
    // A line without a period has no average; the page never makes one.
    if (n == 0) continue;
    if (count < n) {
      m_pendingPeriod = static_cast<uint16_t>(n);
      break;
    }
    m_pendingPeriod = 0;
    if (!w) {
      ApplyTickPriceRule();
      m_wx.resize(static_cast<size_t>(count));
      m_w.resize(static_cast<size_t>(count));
      wx = m_wx.data();
      w = m_w.data();
      const double* price = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data();
      // The weight is the bar's running volume, which no column holds: it is
      // read from each bar.
      const CPriceSeries& series = *m_pSeries;
      for (int32_t i = 0; i < held; ++i) {
        if (i + kBarFetchAhead < held) FetchBarAhead(series.PeekBar(i + kBarFetchAhead));
        w[i] = Weight(*series.PeekBar(i));
        wx[i] = w[i] * price[i];
      }
      if (next) {
        w[held] = Weight(*next);
        wx[held] = w[held] * price[held];
      }
    }
    Sums sums, before;
    for (int32_t i = 0; i < n; ++i) {
      before = sums;
      sums.wx += wx[i];
      sums.w += w[i];
    }
    double* out = m_values[line].Run(n - 1, static_cast<size_t>(count - n + 1));
    out[0] = sums.wx / sums.w;
    // The oldest bar leaves both sums, then the newest enters.
    for (int32_t j = n; j < count; ++j) {
      before.wx = sums.wx - wx[j - n];
      before.w = sums.w - w[j - n];
      if (RestartsWindowSum(j)) {
        // The window's sums afresh, so rounding cannot build up.
        before.wx = WindowSum(&wx[0], j - n + 1, j);
        before.w = WindowSum(&w[0], j - n + 1, j);
      }
      sums.wx = before.wx + wx[j];
      sums.w = before.w + w[j];
      out[j - n + 1] = sums.wx / sums.w;
    }
    m_sums[line] = sums;
    m_before[line] = before;
  }
}

void CStudyVAMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !m_pSeries->HasVolume()) return;
  const int32_t held = m_pSeries->GetBarCount();
  if (m_pendingPeriod != 0 && held + 1 >= m_pendingPeriod) {
    // The pending line fits with the new bar: everything is rebuilt over
    // the series and the new bar, as a full computation after it would.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double w = Weight(bar);
  const double wx = w * GetPrice(bar);
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const size_t line = static_cast<size_t>(k);
    const int32_t n = m_periods[line];
    if (m_pendingPeriod != 0 && n >= m_pendingPeriod) break;
    // Only a line the full computation made moves on; the bar that leaves
    // its sums is bar held - n of the series.
    if (n == 0 || m_values[line].empty() || n > held) continue;
    const CPriceBar& oldest = *m_pSeries->PeekBar(held - n);
    const double oldW = Weight(oldest);
    Sums& sums = m_sums[line];
    Sums& before = m_before[line];
    before.wx = sums.wx - oldW * GetPrice(oldest);
    before.w = sums.w - oldW;
    sums.wx = before.wx + wx;
    sums.w = before.w + w;
    m_values[line].push_back({position, sums.wx / sums.w});
  }
  CheckMinder();
}

void CStudyVAMA::UpdateLastBar() {
  if (!m_pSeries || !m_pSeries->HasVolume() || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& newest = *m_pSeries->GetLastBar();
  const double w = Weight(newest);
  const double wx = w * GetPrice(newest);
  for (int k = 0; k < 5; ++k) {
    if (!IsLineOn(k)) continue;
    const size_t line = static_cast<size_t>(k);
    const int32_t n = m_periods[line];
    if (m_pendingPeriod != 0 && n >= m_pendingPeriod) break;
    if (n == 0 || m_values[line].empty() || n > m_pSeries->GetBarCount()) continue;
    Sums& sums = m_sums[line];
    sums.wx = m_before[line].wx + wx;
    sums.w = m_before[line].w + w;
    m_values[line].back().value = sums.wx / sums.w;
  }
}
