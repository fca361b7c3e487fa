#include "studies/indicators/study_flow_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

bool PropertiesWithPrice(CStudy& study, int32_t& sheetPrice) {
  sheetPrice = study.GetPriceField();
  const bool ok = study.CStudy::Properties();
  study.SetPriceField(sheetPrice);
  return ok;
}

std::string FlowLegendNumber(double value) {
  // The integer digits are counted while the value over 10^k is above 1.
  int digits = 0;
  if (std::isfinite(value))
    for (double a = std::fabs(value); a > 1.0 && digits < 6; a /= 10.0) ++digits;
  char number[400];
  std::snprintf(number, sizeof number, "  %.*f", std::max(0, 6 - digits), value);
  return number;
}

void DrawFlowLegendText(CStudy& study, CChartDC& dc, int line, const std::string& text, int32_t& x, int32_t y) {
  dc.SetTextColor(study.GetLineColor(line));
  dc.TextOut(x, y, text);
  x += dc.GetTextExtent(text).cx;
}

double VolumeStudyPrice(const CPriceBar& bar, int32_t field) {
  switch (field) {
    case 0: return bar.GetOpen();
    case 1: return bar.GetHigh();
    case 2: return bar.GetLow();
    default: return bar.GetClose();
  }
}

size_t ReadColumnValues(const CPriceSeries& series, const CPriceBar* next, PriceColumn column,
                        std::vector<double>& values) {
  const std::span<const double> held = series.GetColumn(column);
  values.assign(held.begin(), held.end());
  if (next) values.push_back(ColumnValue(*next, column));
  return values.size();
}

size_t ReadPriceValues(const CPriceSeries& series, const CPriceBar* next, int32_t field, std::vector<double>& values) {
  const std::span<const double> prices = StudyPrices(series, next, field, values);
  // A plain field without a new bar is the series' own column.
  if (prices.data() != values.data())
    values.assign(prices.begin(), prices.end());
  else
    values.resize(prices.size());
  return values.size();
}

// ---- CStudyPriceVolume ----

std::unique_ptr<CStudyParamData> CStudyPriceVolume::CreateParamData() {
  auto page = std::make_unique<CStdPRICEParaData>(this, GetNameId(), false);
  page->SetParameters(&m_sheetPrice);
  return page;
}

bool CStudyPriceVolume::Properties() { return PropertiesWithPrice(*this, m_sheetPrice); }

void CStudyPriceVolume::FillDefaultParams(CStudyParamData& page) {
  if (auto* price = dynamic_cast<CStdPRICEParaData*>(&page)) price->m_price = 3;
}

void CStudyPriceVolume::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  if (vars.i32[0] >= 0) study.SetPriceField(vars.i32[0]);
}

void CStudyPriceVolume::SetStudyData() { Compute(nullptr); }

void CStudyPriceVolume::SetBar(size_t i, const CPriceBar& bar) {
  m_prices[i] = VolumeStudyPrice(bar, m_priceField);
  m_volumes[i] = bar.GetVolume();
}

void CStudyPriceVolume::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset(State{StartValue()});
  m_prices.clear();
  m_volumes.clear();
  if (!m_pSeries) return;
  const size_t count = ReadColumnValues(*m_pSeries, next, PriceFieldColumn(m_priceField), m_prices);
  ReadColumnValues(*m_pSeries, next, kColumnVolume, m_volumes);
  m_values[0].reserve(count);
  m_steps.StepAll(*this, count, [this](int32_t i) { Step(i); });
}

void CStudyPriceVolume::Step(int32_t i) {
  // A lone bar gets no point: the line starts once there are two.
  if (i == 1) m_values[0].push_back({0, StartValue()});
  if (i >= 1) {
    double& value = m_steps.Now().value;
    if (NextValue(static_cast<size_t>(i), value)) m_values[0].push_back({i, value});
  }
}

void CStudyPriceVolume::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_prices.size(), [&] { Compute(&bar); },
      [&] {
        m_prices.push_back(0.0);
        m_volumes.push_back(0.0);
        SetBar(m_prices.size() - 1, bar);
      },
      [this](int32_t i) { Step(i); });
}

void CStudyPriceVolume::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_prices.size(), [this] { Compute(nullptr); },
      [this](const CPriceBar& bar) { SetBar(m_prices.size() - 1, bar); }, [this](int32_t i) { Step(i); });
}

// ---- CStudyOnePeriod ----

void CStudyOnePeriod::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

bool CStudyOnePeriod::Properties() {
  const bool ok = CStudySMA::Properties();
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyOnePeriod::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  static_cast<CStudyOnePeriod&>(study).SetPeriod(1, std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh));
}
