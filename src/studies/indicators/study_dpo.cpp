#include "studies/indicators/study_dpo.h"

#include <algorithm>
#include <utility>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/study_param_catalog.h"

namespace {

constexpr uint16_t kPeriodLow = 1;
constexpr uint16_t kPeriodHigh = 30000;

}  // namespace

CStudyDPO::CStudyDPO() {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyDPO::CStudyDPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 524;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyDPO::GetTitle() const { return "DPO(" + std::to_string(m_periods[0]) + ")"; }

void CStudyDPO::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

bool CStudyDPO::Properties() {
  const bool ok = CStudySMA::Properties();
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyDPO::SetStudyData() { Compute(nullptr); }

void CStudyDPO::Compute(const CPriceBar* next) {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  m_closes.clear();
  m_state = State{};
  m_before = State{};
  m_live = false;
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  const int32_t held = m_pSeries->GetBarCount();
  m_closes.resize(static_cast<size_t>(held) + (next ? 1 : 0));
  for (int32_t i = 0; i < held; ++i) m_closes[static_cast<size_t>(i)] = m_pSeries->PeekBar(i)->GetClose();
  if (next) m_closes.back() = next->GetClose();
  m_live = true;
  const int32_t count = static_cast<int32_t>(m_closes.size());
  // The first point needs n + 1 bars.
  if (count > m_periods[0]) m_values[0].reserve(static_cast<size_t>(count - m_periods[0]));
  // Only the newest bar's step is ever taken back.
  for (int32_t i = 0; i < count; ++i) {
    if (i + 1 == count) m_before = m_state;
    Step(i);
  }
}

void CStudyDPO::Step(int32_t i) {
  const int32_t n = m_periods[0];
  const double* c = m_closes.data();
  if (i >= n) m_state.sum -= c[i - n];
  m_state.sum += c[i];
  // At bar n - 1 the window is full but the first point waits for bar n.
  if (i >= n) {
    const int32_t e = i - n / 2 - 1;
    m_values[0].push_back({e, c[e] - m_state.sum / n});
  }
  m_state.points = m_values[0].size();
}

void CStudyDPO::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_live || static_cast<size_t>(position) != m_closes.size()) {
    Compute(&bar);
    if (m_live) CheckMinder();
    return;
  }
  m_closes.push_back(bar.GetClose());
  m_before = m_state;
  Step(position);
  CheckMinder();
}

void CStudyDPO::UpdateLastBar() {
  if (!m_live || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (static_cast<size_t>(newest) + 1 != m_closes.size()) {
    Compute(nullptr);
    return;
  }
  m_closes.back() = m_pSeries->GetLastBar()->GetClose();
  m_state = m_before;
  m_values[0].resize(m_before.points);
  Step(newest);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyDPO::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyDPO>(chart, series, 0, kBuiltInPeriod);
}

void CStudyDPO::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  static_cast<CStudyDPO&>(study).SetPeriod(1, std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh));
}
