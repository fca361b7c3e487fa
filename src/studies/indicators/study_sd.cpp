#include "studies/indicators/study_sd.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_flow_common.h"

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
  const bool ok = PropertiesWithPrice(*this, m_sheetPrice);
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
  ClearValues();
  m_steps.Reset();
  m_prices.clear();
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  ApplyTickPriceRule();
  const size_t count = ReadPriceValues(*m_pSeries, next, m_priceField, m_prices);
  if (count >= m_periods[0]) m_values[0].reserve(count - m_periods[0] + 1);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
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
  State& s = m_steps.Now();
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
}

void CStudySD::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_prices.size(), [&] { Compute(&bar); }, [&] { m_prices.push_back(GetPrice(bar)); },
      [this](int32_t i) { Step(i); });
}

void CStudySD::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_prices.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { m_prices.back() = GetPrice(bar); }, [this](int32_t i) { Step(i); });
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
