/*
 * Keeps a running total of volume-weighted bar steps and plots a fast exponential average of it
 * less a slow one. A full computation walks the price columns once and fills four lines: the
 * result and the three running values behind it. Live bars then go on from those stored values, so
 * a new or changed bar costs one step instead of a full pass. The full and the live paths both
 * need a priced series with volume.
 */
#include "studies/indicators/study_co.h"

#include "history/series/price_series.h"
#include "settings/app_settings.h"

namespace {

// Each average gives the new total a weight of 2 / (N + 1). For N = 3 that is 0.5, so one constant
// serves as both weights; for N = 10 it is 2/11, which leaves 9/11 to keep.
constexpr double kE3Keep = 0.5;
constexpr double kE10Keep = 0.8181818181818181;
constexpr double kE10Take = 0.18181818181818182;
constexpr int32_t kFirstPoint = 9;

enum Line { kOscillator = 0, kTotal = 1, kE3 = 2, kE10 = 3 };

}  // namespace

CStudyCO::CStudyCO() {
  m_lineCount = 1;
  m_type = 557;
  m_lineStyles[0].color = 2;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

CStudyCO::CStudyCO(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  m_lineCount = 1;
  m_type = 557;
  m_lineStyles[0].color = 2;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

double CStudyCO::Step(const CPriceBar& bar) {
  return Step(bar.GetHigh(), bar.GetLow(), bar.GetClose(), bar.GetVolume());
}

bool CStudyCO::CanCompute() const {
  if (!m_pSeries || !IsPricedSeries()) return false;
  m_pSeries->LoadSymbolFlags();
  return m_pSeries->HasVolume() != 0;
}

void CStudyCO::Compute(const CPriceBar* next) {
  ClearValues();
  if (!CanCompute()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // With fewer than ten bars all four lines stay empty, which AddBar takes as the sign to compute
  // in full.
  if (count < kFirstPoint + 1) return;
  double* totals = m_values[kTotal].Run(0, static_cast<size_t>(count));
  double* e3s = m_values[kE3].Run(0, static_cast<size_t>(count));
  double* e10s = m_values[kE10].Run(0, static_cast<size_t>(count));
  double* oscillators = m_values[kOscillator].Run(kFirstPoint, static_cast<size_t>(count - kFirstPoint));
  double total = 0.0, e3 = 0.0, e10 = 0.0;
  const auto take = [&](int32_t i, double step) {
    total += step;
    if (i == 0) {
      // The first total seeds both averages, so they start with no gap. If the totals run 50, then
      // 80, e3 becomes 65 and e10 about 55.45, a gap of about 9.55.
      e3 = e10 = total;
    } else {
      e3 = e3 * kE3Keep + total * kE3Keep;
      e10 = e10 * kE10Keep + total * kE10Take;
    }
    totals[i] = total;
    e3s[i] = e3;
    e10s[i] = e10;
    if (i >= kFirstPoint) oscillators[i - kFirstPoint] = e3 - e10;
  };
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  const double* volume = m_pSeries->GetColumn(kColumnVolume).data();
  for (int32_t i = 0; i < held; ++i) take(i, Step(high[i], low[i], close[i], volume[i]));
  if (next) take(held, Step(*next));
}

void CStudyCO::SetStudyData() { Compute(nullptr); }

void CStudyCO::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !IsPricedSeries() || !m_pSeries->HasVolume()) return;
  if (m_values[kOscillator].empty()) {
    // From the tenth bar on, the line starts with the new bar taken as the
    // series' next one.
    if (position > kFirstPoint - 1) {
      Compute(&bar);
      CheckMinder();
    }
    return;
  }
  // Compute fills the hidden lines along with the oscillator, so a line with points means that
  // each back() here has a value.
  const double total = m_values[kTotal].back().value + Step(bar);
  const double e3 = m_values[kE3].back().value * kE3Keep + total * kE3Keep;
  const double e10 = m_values[kE10].back().value * kE10Keep + total * kE10Take;
  m_values[kTotal].push_back({position, total});
  m_values[kE3].push_back({position, e3});
  m_values[kE10].push_back({position, e10});
  m_values[kOscillator].push_back({position, e3 - e10});
  CheckMinder();
}

void CStudyCO::UpdateLastBar() {
  if (!m_pSeries || !IsPricedSeries() || !m_pSeries->HasVolume() || m_values[kOscillator].empty()) return;
  CStudyValueArray& totals = m_values[kTotal];
  CStudyValueArray& e3s = m_values[kE3];
  CStudyValueArray& e10s = m_values[kE10];
  const size_t n = totals.size();
  if (n < 2 || e3s.size() != n || e10s.size() != n) return;
  // Stepping again from the bar before the newest lets repeated updates of one bar replace its
  // step rather than add it twice.
  const double total = totals[n - 2].value + Step(*m_pSeries->GetLastBar());
  totals[n - 1].value = total;
  e3s[n - 1].value = e3s[n - 2].value * kE3Keep + total * kE3Keep;
  e10s[n - 1].value = e10s[n - 2].value * kE10Keep + total * kE10Take;
  m_values[kOscillator].back().value = e3s[n - 1].value - e10s[n - 1].value;
}
