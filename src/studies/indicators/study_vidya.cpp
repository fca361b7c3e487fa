/*
 * Keeps an exponential average whose weight for each bar depends on how one-sided the last n price
 * moves were. Compute seeds the average at bar n and slides the up and down sums over the rest,
 * leaving the sums of the newest bar in m_last and those of the bar before in m_before. AddBar
 * moves both on by one bar, while UpdateLastBar redoes the newest point from m_before. ValueAt is
 * the one formula behind all three.
 */
#include "studies/indicators/study_vidya.h"

#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"

CStudyVIDYA::CStudyVIDYA() {
  m_type = 578;
  m_lineCount = 1;
  SetPeriods(kDefaultMomentum, kDefaultSmoothing);
  LoadDefaultStyles();
}

CStudyVIDYA::CStudyVIDYA(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n, uint16_t m)
    : CStudy(chart, series, seriesIndex) {
  m_type = 578;
  m_lineCount = 1;
  SetPeriods(n, m);
  LoadDefaultStyles();
}

// Stores the periods unchecked; one outside 1 to kMaxPeriod makes the computations return early
// through ValidPeriods.
void CStudyVIDYA::SetPeriods(uint16_t n, uint16_t m) {
  m_periods[0] = n;
  m_periods[1] = m;
}

bool CStudyVIDYA::ValidPeriods() const {
  const auto in = [](uint16_t v) { return v >= 1 && v <= kMaxPeriod; };
  return in(m_periods[0]) && in(m_periods[1]);
}

// Index 1 is the momentum period, 2 the smoothing period; any other index gives a fixed 9.
uint16_t CStudyVIDYA::GetPeriod(int index) const { return index == 1 ? m_periods[0] : index == 2 ? m_periods[1] : 9; }

// The smoothing constant is the absolute momentum as a fraction of all the
// window's movement; a window without movement leaves the average where
// it was.
double CStudyVIDYA::ValueAt(const CMoveSums& sums, double p, double previous) const {
  const double a = 2.0 / (m_periods[1] + 1.0);
  const double total = sums.up + sums.down;
  const double k = total > 0.0001 ? a * std::fabs(sums.up - sums.down) / total : 0.0;
  return k * p + (1.0 - k) * previous;
}

void CStudyVIDYA::Compute(const CPriceBar* next) {
  ClearValues();
  m_before = {};
  m_last = {};
  if (!m_pSeries || !ValidPeriods()) return;
  const int32_t n = m_periods[0];
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // A window of n moves needs n + 1 prices, so with n = 9 the first point is at bar 9 and takes 10
  // bars.
  if (count < n + 1) return;
  const double* p = SeriesColumn(*m_pSeries, next, PriceFieldColumn(m_priceField), m_priceScratch).data();
  const auto priceAt = [p](int32_t j) { return p[j]; };
  double* out = m_values[0].Run(n, static_cast<size_t>(count - n));
  // The first full window starts the average at its price.
  m_last = SlideMoves(m_last, n, n, true, priceAt);
  double value = p[n];
  out[0] = value;
  for (int32_t t = n + 1; t < count; ++t) {
    // Kept one bar behind m_last so that a change of the newest bar can be computed again without
    // going over the series.
    m_before = m_last;
    m_last = SlideMoves(m_before, t, n, false, priceAt);
    value = ValueAt(m_last, p[t], value);
    out[t - n] = value;
  }
}

void CStudyVIDYA::SetStudyData() { Compute(nullptr); }

void CStudyVIDYA::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries || !ValidPeriods()) return;
  CStudyValueArray& line = m_values[0];
  if (line.empty()) {
    // The new bar may complete the first window.
    Compute(&bar);
    if (!line.empty()) CheckMinder();
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  // The bar is not in the series yet, so its index must equal the bar count and the line must end
  // at the newest held bar. Otherwise the sums would slide over a gap, and the bar is left out.
  if (position != held || line.back().bar != held - 1) return;
  const int32_t field = m_priceField;
  const double price = CStudyCMO::InputPrice(bar, field);
  // The series cannot supply the price of bar `held` yet, so it comes from the bar passed in.
  const auto priceAt = [this, held, price, field](int32_t j) {
    return j == held ? price : CStudyCMO::InputPrice(*m_pSeries->PeekBar(j), field);
  };
  m_before = m_last;
  m_last = SlideMoves(m_before, position, m_periods[0], false, priceAt);
  line.push_back({position, ValueAt(m_last, price, line.back().value)});
  CheckMinder();
}

void CStudyVIDYA::UpdateLastBar() {
  if (!m_pSeries || !ValidPeriods()) return;
  CStudyValueArray& line = m_values[0];
  const int32_t held = m_pSeries->GetBarCount();
  if (line.empty() || line.back().bar != held - 1) return;
  const int32_t n = m_periods[0];
  const int32_t t = held - 1;
  const int32_t field = m_priceField;
  const auto priceAt = [this, field](int32_t j) { return CStudyCMO::InputPrice(*m_pSeries->PeekBar(j), field); };
  const double price = priceAt(t);
  // Bar n is the seed: its value is the price itself, and there is no earlier point or sum to
  // start from.
  if (t == n) {
    m_last = SlideMoves(m_last, n, n, true, priceAt);
    line.back().value = price;
    return;
  }
  // m_before stays unchanged, so repeated updates of the same bar all start from the same sums and
  // do not add up.
  m_last = SlideMoves(m_before, t, n, false, priceAt);
  line.back().value = ValueAt(m_last, price, line[line.size() - 2].value);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyVIDYA::CreateParamData() {
  auto page = std::make_unique<CStdVHFParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_sheetPrice, &m_periods[1]);
  return page;
}

bool CStudyVIDYA::Properties() {
  // The page edits a copy of the price field, applied when the sheet closes.
  return PropertiesWithPrice(*this, m_sheetPrice);
}

void CStudyVIDYA::FillDefaultParams(CStudyParamData& page) {
  if (auto* vhf = dynamic_cast<CStdVHFParaData*>(&page)) {
    vhf->m_price = 3;
    vhf->m_period = kDefaultMomentum;
    vhf->m_smooth = kDefaultSmoothing;
    return;
  }
  SetPriceField(3);
  SetPeriods(kDefaultMomentum, kDefaultSmoothing);
}

void CStudyVIDYA::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_periods[0]);
    ar.WriteWord(m_periods[1]);
  } else {
    // Must read in the order written, momentum first. The values are not limited here;
    // ValidPeriods rejects bad ones when computing.
    m_periods[0] = ar.ReadWord();
    m_periods[1] = ar.ReadWord();
  }
}
