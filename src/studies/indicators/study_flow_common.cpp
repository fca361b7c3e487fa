/*
 * Shared parts for studies that combine price and volume: legend text, column copies and two base
 * classes. CStudyPriceVolume carries a running value from bar to bar: Compute starts it afresh and
 * fills the line in bulk, while LiveStep adds the point of a single bar. Both work on the state
 * held in m_steps, and m_stepped keeps the count of bars taken in. CStudyOnePeriod keeps a single
 * period within its limits wherever it is set here.
 */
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

// The call names CStudy explicitly because CStudyPriceVolume::Properties comes here: a virtual
// call would lead back into this function without end. The price field is written back whatever
// the sheet returned.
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
  // Room for the longest double, which has 309 integer digits, with its sign and the two spaces.
  char number[400];
  std::snprintf(number, sizeof number, "  %.*f", std::max(0, 6 - digits), value);
  return number;
}

void DrawFlowLegendText(CStudy& study, CChartDC& dc, int line, const std::string& text, int32_t& x, int32_t y) {
  dc.SetTextColor(study.GetLineColor(line));
  dc.TextOut(x, y, text);
  // Moves x past the text, so that the next piece drawn follows on the same row.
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

// StudyPrices may return a view of the values buffer itself. Assigning a vector from its own
// elements is not allowed, so in that case it is only cut to the length of the view.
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
  // A negative field means no choice, and the study keeps the one it has.
  if (vars.i32[0] >= 0) study.SetPriceField(vars.i32[0]);
}

void CStudyPriceVolume::SetStudyData() { Compute(nullptr); }

void CStudyPriceVolume::Compute(const CPriceBar* next) {
  ClearValues();
  // The value and the count are reset before the series is checked, so a study without a series
  // ends with no points and no bars counted.
  m_steps.Reset(State{StartValue()});
  m_stepped = 0;
  if (!m_pSeries) return;
  const std::span<const double> prices = SeriesColumn(*m_pSeries, next, PriceFieldColumn(m_priceField), m_priceScratch);
  const std::span<const double> volumes = SeriesColumn(*m_pSeries, next, kColumnVolume, m_volumeScratch);
  const size_t count = prices.size();
  // Includes the bar about to be appended, when there is one.
  m_stepped = count;
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // A lone bar gets no point: the line starts at bar 0 once there are
        // two.
        if (last < 2) return;
        CStudyValueArray& line = m_values[0];
        double* out = line.Run(0, static_cast<size_t>(last));
        out[0] = StartValue();
        // A reference, so the bulk run leaves the running value where LiveStep picks it up.
        double& value = m_steps.Now().value;
        const double* p = prices.data();
        const double* v = volumes.data();
        // StepBars returns the first bar it wrote no point for. With last 5 and a return of 3, the
        // line is cut to bars 0 to 2, and bars 3 and 4 go through NextValue. That loop starts at
        // bar 3 itself, so value must still stand as it was after bar 2.
        int32_t i = StepBars(p, v, 1, last, value, out);
        if (i == last) return;
        // A bar without a point: the rest is appended bar by bar.
        line.Truncate(static_cast<size_t>(i));
        for (; i < last; ++i)
          if (NextValue(Bar{p[i], p[i - 1], v[i], v[i - 1]}, value)) line.push_back({i, value});
      },
      [&](int32_t i) { LiveStep(i, next); });
}

void CStudyPriceVolume::LiveStep(int32_t i, const CPriceBar* next) {
  // Bar 1 also brings the point of bar 0, even if NextValue then gives none for bar 1. This
  // matches the bulk run, which writes the start value first.
  if (i == 1) m_values[0].push_back({0, StartValue()});
  if (i < 1) return;
  const CLiveColumn prices = LiveColumn(*m_pSeries, PriceFieldColumn(m_priceField), next);
  const CLiveColumn volumes = LiveColumn(*m_pSeries, kColumnVolume, next);
  const size_t at = static_cast<size_t>(i);
  double& value = m_steps.Now().value;
  if (NextValue(Bar{prices[at], prices[at - 1], volumes[at], volumes[at - 1]}, value))
    m_values[0].push_back({i, value});
}

// Gives m_steps two ways to take in the bar: a full Compute, which sets the count itself, or one
// LiveStep with the count raised by one.
void CStudyPriceVolume::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; }, [&](int32_t i) { LiveStep(i, &bar); });
}

void CStudyPriceVolume::UpdateLastBar() {
  // The changed bar is already in the series, so both callbacks pass null for the next bar.
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, nullptr); });
}

// ---- CStudyOnePeriod ----

void CStudyOnePeriod::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  // A file may hold a period outside the limits, so it is clamped after loading; storing leaves it
  // as it is.
  if (ar.IsLoading()) m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
}

bool CStudyOnePeriod::Properties() {
  const bool ok = CStudySMA::Properties();
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudyOnePeriod::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  // The cast is unchecked: this may be used only for studies derived from CStudyOnePeriod.
  static_cast<CStudyOnePeriod&>(study).SetPeriod(1, std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh));
}
