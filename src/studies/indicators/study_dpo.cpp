#include "studies/indicators/study_dpo.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"

CStudyDPO::CStudyDPO() {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyDPO::CStudyDPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyDPO::GetTitle() const { return "DPO(" + std::to_string(m_periods[0]) + ")"; }

void CStudyDPO::SetStudyData() { Compute(nullptr); }

void CStudyDPO::Compute(const CPriceBar* next) {
  ClearValues();
  m_closes.clear();
  m_steps.Reset();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const size_t count = ReadColumnValues(*m_pSeries, next, kColumnClose, m_closes);
  // The first point needs n + 1 bars.
  if (count > m_periods[0]) m_values[0].reserve(count - m_periods[0]);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
}

void CStudyDPO::Step(int32_t i) {
  const int32_t n = m_periods[0];
  const double* c = m_closes.data();
  double& sum = m_steps.Now().sum;
  if (i >= n) sum -= c[i - n];
  sum += c[i];
  // At bar n - 1 the window is full but the first point waits for bar n.
  if (i >= n) {
    const int32_t e = i - n / 2 - 1;
    m_values[0].push_back({e, c[e] - sum / n});
  }
}

void CStudyDPO::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_closes.size(), [&] { Compute(&bar); }, [&] { m_closes.push_back(bar.GetClose()); },
      [this](int32_t i) { Step(i); });
}

void CStudyDPO::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_closes.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { m_closes.back() = bar.GetClose(); }, [this](int32_t i) { Step(i); });
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyDPO::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyDPO>(chart, series, 0, kBuiltInPeriod);
}
