#include "studies/indicators/study_mfi.h"

#include <algorithm>

#include "history/series/price_series.h"
#include "studies/framework/study_param_catalog.h"

CStudyMFI::CStudyMFI() {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMFI::CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMFI::GetTitle() const { return "MFI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMFI::SetBar(size_t i, const CPriceBar& bar) {
  const double tp = (bar.GetHigh() + bar.GetLow() + bar.GetClose()) / 3;
  m_typical[i] = tp;
  // The bar's own volume, not the cumulative one; a flow is at least 1.
  m_flows[i] = std::max(1.0, tp * bar.GetVolume());
}

void CStudyMFI::SetStudyData() { Compute(nullptr); }

void CStudyMFI::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_typical.clear();
  m_flows.clear();
  m_signed.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const size_t count = BarsToStep(*m_pSeries, next);
  m_typical.resize(count);
  m_flows.resize(count);
  m_signed.resize(count);
  ReadBars(*m_pSeries, next, [this](size_t i, const CPriceBar& bar) { SetBar(i, bar); });
  m_values[0].reserve(count);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
}

void CStudyMFI::Step(int32_t i) {
  const int32_t n = m_periods[0];
  State& s = m_steps.Now();
  const size_t at = static_cast<size_t>(i);
  double flow = 0.0;
  if (i >= 1) {
    if (m_typical[at] > m_typical[at - 1]) {
      flow = m_flows[at];
      s.positive += flow;
      ++s.positiveCount;
    } else if (m_typical[at] < m_typical[at - 1]) {
      flow = -m_flows[at];
      s.negative += m_flows[at];
      ++s.negativeCount;
    }
  }
  m_signed[at] = flow;
  // The window holds the flows of bars i - n + 1 to i; bar 0 has none.
  if (i - n >= 1) {
    const double leaving = m_signed[static_cast<size_t>(i - n)];
    if (leaving > 0) {
      s.positive -= leaving;
      if (--s.positiveCount == 0) s.positive = 0.0;
    } else if (leaving < 0) {
      s.negative += leaving;
      if (--s.negativeCount == 0) s.negative = 0.0;
    }
  }
  if (i >= n) {
    const double total = s.positive + s.negative;
    m_values[0].push_back({i, total > 0.0001 ? 100 * s.positive / total : 0.0});
  }
}

void CStudyMFI::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_typical.size(), [&] { Compute(&bar); },
      [&] {
        m_typical.push_back(0.0);
        m_flows.push_back(0.0);
        m_signed.push_back(0.0);
        SetBar(m_typical.size() - 1, bar);
      },
      [this](int32_t i) { Step(i); });
}

void CStudyMFI::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_typical.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { SetBar(m_typical.size() - 1, bar); }, [this](int32_t i) { Step(i); });
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMFI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMFI>(chart, series, 0, kBuiltInPeriod);
}
