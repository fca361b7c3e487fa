#include "studies/indicators/study_sd.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"

CStudySD::CStudySD() {
  m_type = 531;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_param1 = 1;
  LoadDefaultStyles();
}

CStudySD::CStudySD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t multiplier)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 531;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_param1 = multiplier;
  LoadDefaultStyles();
}

std::string CStudySD::GetTitle() const { return "SD(" + std::to_string(m_periods[0]) + ")"; }

uint16_t CStudySD::GetPeriod2(int) const { return static_cast<uint16_t>(m_param1 & 0xFFFF); }

void CStudySD::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) {
    m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
    // Files that kept no multiplier hold 0 in its place.
    if (m_param1 == 0) m_param1 = 1;
  }
}

std::unique_ptr<CStudyParamData> CStudySD::CreateParamData() {
  auto page = std::make_unique<CStdSDParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_param1, &m_sheetPrice);
  return page;
}

bool CStudySD::Properties() {
  m_sheetPrice = m_priceField;
  const bool ok = CStudy::Properties();
  SetPriceField(m_sheetPrice);
  // The page checks no range: a period of 0 becomes 1.
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudySD::FillDefaultParams(CStudyParamData& page) {
  if (auto* sd = dynamic_cast<CStdSDParaData*>(&page)) {
    sd->m_period = kBuiltInPeriod;
    sd->m_deviation = 1;
    sd->m_price = 3;
    return;
  }
  m_periods[0] = kBuiltInPeriod;
  m_param1 = 1;
  m_priceField = 3;
}

void CStudySD::SetStudyData() { Compute(nullptr); }

void CStudySD::Compute(const CPriceBar* next) {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  m_state = State{};
  m_before = State{};
  m_live = false;
  m_prices.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  ApplyTickPriceRule();
  const int32_t held = m_pSeries->GetBarCount();
  const size_t count = static_cast<size_t>(held) + (next ? 1 : 0);
  m_prices.resize(count);
  for (int32_t i = 0; i < held; ++i) m_prices[static_cast<size_t>(i)] = GetPrice(*m_pSeries->PeekBar(i));
  if (next) m_prices.back() = GetPrice(*next);
  m_live = true;
  if (count >= m_periods[0]) m_values[0].reserve(count - m_periods[0] + 1);
  // Only the newest bar's step is ever taken back.
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 == count) m_before = m_state;
    Step(static_cast<int32_t>(i));
  }
}

double CStudySD::ExactSquares(int32_t last, double mean) const {
  const int32_t n = m_periods[0];
  double squares = 0.0;
  for (int32_t j = last - n + 1; j <= last; ++j) {
    const double d = m_prices[static_cast<size_t>(j)] - mean;
    squares += d * d;
  }
  return squares;
}

void CStudySD::Step(int32_t i) {
  State& s = m_state;
  const int32_t n = m_periods[0];
  const double* p = m_prices.data();
  s.flatRun = i > 0 && p[i] == p[i - 1] ? s.flatRun + 1 : 1;
  if (i < n) {
    s.sum += p[i];
    if (i == n - 1) s.squares = ExactSquares(i, s.sum / n);
  } else {
    // The window slides: the squared deviations follow the change of one
    // price and of the mean. Once per window length they are summed afresh,
    // so rounding never builds up.
    const double old = p[i - n];
    const double oldMean = s.sum / n;
    s.sum -= old;
    s.sum += p[i];
    const double mean = s.sum / n;
    if (++s.slid == n) {
      s.slid = 0;
      s.squares = ExactSquares(i, mean);
    } else {
      s.squares += (p[i] - old) * (p[i] - mean + old - oldMean);
    }
  }
  if (i >= n - 1) {
    const double squares = s.flatRun >= n ? 0.0 : std::max(0.0, s.squares);
    m_values[0].push_back({i, std::sqrt(squares / n) * m_param1});
  }
  s.points = m_values[0].size();
}

void CStudySD::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_live || static_cast<size_t>(position) != m_prices.size()) {
    Compute(&bar);
    if (m_live) CheckMinder();
    return;
  }
  m_prices.push_back(GetPrice(bar));
  m_before = m_state;
  Step(position);
  CheckMinder();
}

void CStudySD::UpdateLastBar() {
  if (!m_live || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (static_cast<size_t>(newest) + 1 != m_prices.size()) {
    Compute(nullptr);
    return;
  }
  m_prices.back() = GetPrice(*m_pSeries->GetLastBar());
  m_state = m_before;
  m_values[0].resize(m_before.points);
  Step(newest);
}

// ---- study factory ----

// The built-in parameter text: "5,3,1," (period, multiplier, price index).
std::unique_ptr<CStudy> CStudySD::MakeNew(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudySD>(chart, series, 0, kBuiltInPeriod, 3);
  study->SetPriceField(1);
  return study;
}

// The deviation page: period u16[0], multiplier i32[0], price i32[1].
void CStudySD::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  auto& sd = static_cast<CStudySD&>(study);
  sd.m_periods[0] = std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh);
  sd.m_param1 = vars.i32[0];
  if (vars.i32[1] >= 0) sd.SetPriceField(vars.i32[1]);
}
