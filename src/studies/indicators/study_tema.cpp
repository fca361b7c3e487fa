#include "studies/indicators/study_tema.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "history/series/price_series.h"
#include "platform/strings.h"

namespace {

constexpr int kTemaType = 592;
constexpr int kTemaNameId = 11653;
constexpr uint16_t kTemaDefaultPeriod = 14;

void RegisterTemaTexts() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const CResString kTexts[] = {{kTemaNameId, "TEMA", nullptr, nullptr}};
    RegisterMissingStrings(kTexts);
  });
}

// One exponential step, in the order the passes use.
inline double Step(double alpha, double x, double e) { return alpha * x + (1.0 - alpha) * e; }

}  // namespace

CStudyTEMA::CStudyTEMA() {
  m_type = kTemaType;
  m_lineCount = 1;
  m_defaultPeriod = kTemaDefaultPeriod;
  LoadDefaultStyles();
}

CStudyTEMA::CStudyTEMA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyEMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = kTemaType;
  m_lineCount = 1;
  m_defaultPeriod = kTemaDefaultPeriod;
  LoadDefaultStyles();
}

std::string CStudyTEMA::GetTitle() const {
  RegisterTemaTexts();
  char period[16];
  std::snprintf(period, sizeof period, "(%d)", m_periods[0]);
  return LoadResString(kTemaNameId) + period;
}

void CStudyTEMA::ComputeEMA(const std::vector<double>& in, std::vector<double>& out, int n) {
  out.clear();
  const int m = static_cast<int>(in.size());
  if (n <= 0 || m < n) return;
  const double alpha = 2.0 / (n + 1);
  out.reserve(static_cast<size_t>(m));
  double e = in[0];
  for (int i = 1; i < m; ++i) {
    e = Step(alpha, in[static_cast<size_t>(i)], e);
    if (i + 1 >= n) out.push_back(e);
  }
}

std::vector<double> CStudyTEMA::ReadCloses(const CPriceBar* next) const {
  std::vector<double> closes;
  if (!m_pSeries) return closes;
  const int32_t held = m_pSeries->GetBarCount();
  closes.resize(static_cast<size_t>(held) + (next ? 1 : 0));
  for (int32_t i = 0; i < held; ++i) closes[static_cast<size_t>(i)] = m_pSeries->PeekBar(i)->GetClose();
  if (next) closes.back() = next->GetClose();
  return closes;
}

void CStudyTEMA::Compute(const std::vector<double>& closes) {
  const int n = m_periods[0];
  std::vector<double> e1, e2, e3;
  ComputeEMA(closes, e1, n);
  ComputeEMA(e1, e2, n);
  ComputeEMA(e2, e3, n);
  if (e3.empty()) return;
  // Each pass starts one step later than its input: n-1 places, or 1 for a
  // period of 1 (whose first value is at input position 1), so E1, E2 and E3
  // are taken at the same bar.
  const size_t shift = static_cast<size_t>(std::max(n - 1, 1));
  CStudyValueArray& line = m_values[0];
  line.resize(e3.size());
  for (size_t i = 0; i < e3.size(); ++i)
    line[i] = {static_cast<int32_t>(3 * shift + i), 3.0 * e1[2 * shift + i] - 3.0 * e2[shift + i] + e3[i]};
  m_newest = {e1.back(), e2.back(), e3.back()};
  // The averages before the newest bar: the previous outputs, or for E3
  // with a single output the value it was seeded with.
  m_before[0] = e1[e1.size() - 2];
  m_before[1] = e2[e2.size() - 2];
  if (e3.size() >= 2) {
    m_before[2] = e3[e3.size() - 2];
  } else {
    double e = e2[0];
    const double alpha = 2.0 / (n + 1);
    for (size_t i = 1; i + 1 < e2.size(); ++i) e = Step(alpha, e2[i], e);
    m_before[2] = e;
  }
}

void CStudyTEMA::SetStudyData() {
  ClearValues();
  Compute(ReadCloses(nullptr));
}

void CStudyTEMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // Until the passes yield a value the whole series is run with the new
    // bar; from then on each bar is one step of each average.
    ClearValues();
    Compute(ReadCloses(&bar));
    return;
  }
  const double alpha = 2.0 / (m_periods[0] + 1);
  m_before = m_newest;
  m_newest[0] = Step(alpha, bar.GetClose(), m_before[0]);
  m_newest[1] = Step(alpha, m_newest[0], m_before[1]);
  m_newest[2] = Step(alpha, m_newest[1], m_before[2]);
  m_values[0].push_back({position, 3.0 * m_newest[0] - 3.0 * m_newest[1] + m_newest[2]});
}

void CStudyTEMA::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_values[0].empty()) return;
  const double alpha = 2.0 / (m_periods[0] + 1);
  m_newest[0] = Step(alpha, m_pSeries->GetLastBar()->GetClose(), m_before[0]);
  m_newest[1] = Step(alpha, m_newest[0], m_before[1]);
  m_newest[2] = Step(alpha, m_newest[1], m_before[2]);
  m_values[0].back().value = 3.0 * m_newest[0] - 3.0 * m_newest[1] + m_newest[2];
}
