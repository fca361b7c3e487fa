#include "studies/indicators/study_sr.h"

#include <cstdio>

#include "history/series/price_series.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"

namespace {

// One step of a band towards the price; full computations and live steps
// take the same step, so they agree to the bit.
double Band(double before, double price) { return before + (price - before) / 3.0; }

}  // namespace

CStudySR::CStudySR() {
  m_type = 580;
  m_lineCount = 2;
  m_periods[0] = 5;
  m_periods[1] = 5;
  LoadDefaultStyles();
}

CStudySR::CStudySR(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudySMA(chart, series, seriesIndex, 5, kLineMaskGroup) {
  m_type = 580;
  m_lineCount = 2;
  // Kept and stored, not used.
  m_periods[0] = 10;
  m_periods[1] = 60;
  m_periods[2] = 10;
  LoadDefaultStyles();
}

void CStudySR::Compute(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // The fields go through SetPriceField, which reads the close on a series
  // of ticks; the study is left with the low's.
  SetPriceField(1);
  m_highField = m_priceField;
  SetPriceField(2);
  m_lowField = m_priceField;
  if (count < kMinBars) return;
  const int32_t fields[2] = {m_highField, m_lowField};
  for (int k = 0; k < 2; ++k) {
    // One band at a time: the scratch holds one field's prices.
    const double* prices = StudyPrices(*m_pSeries, next, fields[k], m_priceScratch).data();
    double* out = m_values[static_cast<size_t>(k)].Run(0, static_cast<size_t>(count));
    double band = prices[0];
    out[0] = band;
    for (int32_t t = 1; t < count; ++t) {
      band = Band(band, prices[t]);
      out[t] = band;
    }
  }
}

void CStudySR::SetStudyData() { Compute(nullptr); }

void CStudySR::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // The new bar may bring the series to the length the bands need.
    Compute(&bar);
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  const int32_t fields[2] = {m_highField, m_lowField};
  for (int k = 0; k < 2; ++k) {
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    line.push_back({position, Band(line.back().value, StudyPrice(bar, fields[k]))});
  }
  CheckMinder();
}

void CStudySR::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const CPriceBar& newest = *m_pSeries->GetLastBar();
  const int32_t fields[2] = {m_highField, m_lowField};
  for (int k = 0; k < 2; ++k) {
    CStudyValueArray& line = m_values[static_cast<size_t>(k)];
    const double price = StudyPrice(newest, fields[k]);
    if (line.size() >= 2)
      line.back().value = Band(line[line.size() - 2].value, price);
    else if (line.size() == 1)
      line.back().value = price;
  }
}

void CStudySR::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  static const std::string kNames[2] = {"SR High", "Low"};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, kNames, 2, SixDigitLegendNumber, m_displacement);
}
