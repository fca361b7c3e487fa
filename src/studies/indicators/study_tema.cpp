#include "studies/indicators/study_tema.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "platform/strings.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_texts.h"

namespace {

constexpr int kTemaType = 592;
constexpr int kTemaNameId = 11653;
constexpr uint16_t kTemaDefaultPeriod = 14;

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
  RegisterIndicatorTexts();
  return TitleWithPeriod(LoadResString(kTemaNameId), m_periods[0]);
}

void CStudyTEMA::ComputeEMA(const std::vector<double>& in, std::vector<double>& out, int n) {
  out.clear();
  const int m = static_cast<int>(in.size());
  if (n <= 0 || m < n) return;
  const double alpha = 2.0 / (n + 1);
  out.reserve(static_cast<size_t>(m));
  double e = in[0];
  for (int i = 1; i < m; ++i) {
    e = EmaStep(e, in[static_cast<size_t>(i)], alpha);
    if (i + 1 >= n) out.push_back(e);
  }
}

void CStudyTEMA::Compute(const CPriceBar* next) {
  const int n = m_periods[0];
  if (!m_pSeries || n <= 0) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  // Each pass starts one step later than its input: n-1 places, or 1 for a
  // period of 1 (whose first value is at input position 1), so E1, E2 and
  // E3 are taken at the same bar and the line begins at bar 3 x shift.
  const int32_t shift = std::max(n - 1, 1);
  if (count <= 3 * shift) return;
  // The three passes run side by side, one bar at a time: each average
  // takes the same steps in the same order as a pass of its own would.
  const double alpha = 2.0 / (n + 1);
  double* out = m_values[0].Run(3 * shift, static_cast<size_t>(count - 3 * shift));
  const double* closes = m_pSeries->GetColumn(kColumnClose).data();
  double e1 = held > 0 ? closes[0] : next->GetClose();
  double e2 = 0.0, e3 = 0.0;
  // The averages before the newest bar, for its live steps.
  double b1 = 0.0, b2 = 0.0, b3 = 0.0;
  // Once all three run, the held bars without a test a bar; the same steps.
  const int32_t steady = 3 * shift;
  for (int32_t i = 1; i < count; ++i) {
    if (i == steady && held > steady) {
      const double keep = alpha;
      // Two bars a step while a pair fits: each chain waits on one product
      // and one sum every two bars.
      const double rest = 1.0 - alpha;
      const double rest2 = rest * rest;
      for (; i + 1 < held; i += 2) {
        EmaPairStep(e1, b1, closes[i], closes[i + 1], alpha, rest, rest2);
        EmaPairStep(e2, b2, b1, e1, alpha, rest, rest2);
        EmaPairStep(e3, b3, b2, e2, alpha, rest, rest2);
        out[i - steady] = 3.0 * b1 - 3.0 * b2 + b3;
        out[i + 1 - steady] = 3.0 * e1 - 3.0 * e2 + e3;
      }
      for (; i < held; ++i) {
        b1 = e1;
        b2 = e2;
        b3 = e3;
        e1 = EmaStep(e1, closes[i], keep);
        e2 = EmaStep(e2, e1, keep);
        e3 = EmaStep(e3, e2, keep);
        out[i - steady] = 3.0 * e1 - 3.0 * e2 + e3;
      }
      if (i == count) break;
    }
    const double close = i < held ? closes[i] : next->GetClose();
    b1 = e1;
    e1 = EmaStep(e1, close, alpha);
    if (i == shift) {
      e2 = e1;
    } else if (i > shift) {
      b2 = e2;
      e2 = EmaStep(e2, e1, alpha);
    }
    if (i == 2 * shift) {
      e3 = e2;
    } else if (i > 2 * shift) {
      b3 = e3;
      e3 = EmaStep(e3, e2, alpha);
    }
    if (i >= 3 * shift) out[i - 3 * shift] = 3.0 * e1 - 3.0 * e2 + e3;
  }
  m_before = {b1, b2, b3};
  m_newest = {e1, e2, e3};
}

void CStudyTEMA::SetStudyData() {
  ClearValues();
  Compute(nullptr);
}

void CStudyTEMA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // Until the passes yield a value the whole series is run with the new
    // bar; from then on each bar is one step of each average.
    ClearValues();
    Compute(&bar);
    return;
  }
  const double alpha = 2.0 / (m_periods[0] + 1);
  m_before = m_newest;
  m_newest[0] = EmaStep(m_before[0], bar.GetClose(), alpha);
  m_newest[1] = EmaStep(m_before[1], m_newest[0], alpha);
  m_newest[2] = EmaStep(m_before[2], m_newest[1], alpha);
  m_values[0].push_back({position, 3.0 * m_newest[0] - 3.0 * m_newest[1] + m_newest[2]});
}

void CStudyTEMA::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_values[0].empty()) return;
  const double alpha = 2.0 / (m_periods[0] + 1);
  m_newest[0] = EmaStep(m_before[0], m_pSeries->GetLastBar()->GetClose(), alpha);
  m_newest[1] = EmaStep(m_before[1], m_newest[0], alpha);
  m_newest[2] = EmaStep(m_before[2], m_newest[1], alpha);
  m_values[0].back().value = 3.0 * m_newest[0] - 3.0 * m_newest[1] + m_newest[2];
}
