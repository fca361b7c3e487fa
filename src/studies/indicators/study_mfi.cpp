#include "studies/indicators/study_mfi.h"

#include <algorithm>
#include <span>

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
  if (!m_pSeries || m_periods[0] < kPeriodLow) {
    m_typical.clear();
    m_flows.clear();
    m_signed.clear();
    return;
  }
  const size_t count = BarsToStep(*m_pSeries, next);
  // Sized, not emptied first: every value is written next.
  m_typical.resize(count);
  m_flows.resize(count);
  m_signed.resize(count);
  const std::span<const double> high = m_pSeries->GetColumn(kColumnHigh);
  const std::span<const double> low = m_pSeries->GetColumn(kColumnLow);
  const std::span<const double> close = m_pSeries->GetColumn(kColumnClose);
  const std::span<const double> volume = m_pSeries->GetColumn(kColumnVolume);
  const size_t held = high.size();
  double* typical = m_typical.data();
  double* flows = m_flows.data();
  // As SetBar.
  for (size_t i = 0; i < held; ++i) {
    const double tp = (high[i] + low[i] + close[i]) / 3;
    typical[i] = tp;
    flows[i] = std::max(1.0, tp * volume[i]);
  }
  if (next) SetBar(held, *next);
  // The index has a point from bar n on. The newest goes in as a live step
  // appends it, after the live steps kept the line's length before it; the
  // others are written in place.
  const int32_t n = m_periods[0];
  const int32_t newest = static_cast<int32_t>(count) - 1;
  double* out = newest > n ? m_values[0].Run(n, static_cast<size_t>(newest - n)) : nullptr;
  m_steps.StepAll(*this, count, [this, out, n, newest](int32_t i) {
    const double index = Advance(i);
    if (i < n) return;
    if (i < newest)
      out[i - n] = index;
    else
      m_values[0].push_back({i, index});
  });
}

void CStudyMFI::Step(int32_t i) {
  const double index = Advance(i);
  if (i >= m_periods[0]) m_values[0].push_back({i, index});
}

double CStudyMFI::Advance(int32_t i) {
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
  if (i < n) return 0.0;
  const double total = s.positive + s.negative;
  return total > 0.0001 ? 100 * s.positive / total : 0.0;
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
