#include "studies/indicators/study_mfi.h"

#include <algorithm>
#include <utility>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/study_param_catalog.h"

namespace {

constexpr uint16_t kPeriodLow = 1;
constexpr uint16_t kPeriodHigh = 30000;

}  // namespace

CStudyMFI::CStudyMFI() {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMFI::CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMFI::GetTitle() const { return "MFI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMFI::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

bool CStudyMFI::Properties() {
  const bool ok = CStudySMA::Properties();
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyMFI::SetBar(size_t i, const CPriceBar& bar) {
  const double tp = (bar.GetHigh() + bar.GetLow() + bar.GetClose()) / 3;
  m_typical[i] = tp;
  // The bar's own volume, not the cumulative one; a flow is at least 1.
  m_flows[i] = std::max(1.0, tp * bar.GetVolume());
}

void CStudyMFI::SetStudyData() { Compute(nullptr); }

void CStudyMFI::Compute(const CPriceBar* next) {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  m_state = State{};
  m_before = State{};
  m_live = false;
  m_typical.clear();
  m_flows.clear();
  m_signed.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const int32_t held = m_pSeries->GetBarCount();
  const size_t count = static_cast<size_t>(held) + (next ? 1 : 0);
  m_typical.resize(count);
  m_flows.resize(count);
  m_signed.resize(count);
  for (int32_t i = 0; i < held; ++i) SetBar(static_cast<size_t>(i), *m_pSeries->PeekBar(i));
  if (next) SetBar(count - 1, *next);
  m_live = true;
  m_values[0].reserve(count);
  // Only the newest bar's step is ever taken back.
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 == count) m_before = m_state;
    Step(static_cast<int32_t>(i));
  }
}

void CStudyMFI::Step(int32_t i) {
  const int32_t n = m_periods[0];
  State& s = m_state;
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
  s.points = m_values[0].size();
}

void CStudyMFI::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_live || static_cast<size_t>(position) != m_typical.size()) {
    Compute(&bar);
    if (m_live) CheckMinder();
    return;
  }
  m_typical.push_back(0.0);
  m_flows.push_back(0.0);
  m_signed.push_back(0.0);
  SetBar(m_typical.size() - 1, bar);
  m_before = m_state;
  Step(position);
  CheckMinder();
}

void CStudyMFI::UpdateLastBar() {
  if (!m_live || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (static_cast<size_t>(newest) + 1 != m_typical.size()) {
    Compute(nullptr);
    return;
  }
  SetBar(m_typical.size() - 1, *m_pSeries->GetLastBar());
  m_state = m_before;
  m_values[0].resize(m_before.points);
  Step(newest);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMFI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMFI>(chart, series, 0, kBuiltInPeriod);
}

void CStudyMFI::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  static_cast<CStudyMFI&>(study).SetPeriod(1, std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh));
}
