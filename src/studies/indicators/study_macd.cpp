/*
 * Draws the MACD from three lines: the difference of two exponential averages, its signal line,
 * and twice the gap between them. SetStudyData rebuilds all three through Compute, while AddBar
 * and UpdateLastBar move only the newest bar, using the averages kept by the base class. The live
 * paths take their arithmetic from kPriceRule and the full one from the lambdas in Compute, so a
 * change to one formula must be made in both or live bars will drift from a recomputation.
 */
#include "studies/indicators/study_macd.h"

#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kMacdType = 507;
constexpr int32_t kHistogramLine = 6;

}  // namespace

CStudyMACD::CStudyMACD() { InitMACD(); }

CStudyMACD::CStudyMACD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                       uint16_t longPeriod, uint16_t signalPeriod)
    : CStudyMACDBase(chart, series, seriesIndex, shortPeriod, longPeriod, signalPeriod) {
  InitMACD();
}

// Both constructors end here. The styles are loaded last so that what the settings hold replaces
// the colours set above, and during construction the virtual call reaches this class's own
// version.
void CStudyMACD::InitMACD() {
  m_type = kMacdType;
  m_lineCount = 3;
  Style(0).color = 26;
  Style(1).color = 9;
  Style(2).color = 13;
  Style(2).lineType = kHistogramLine;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

void CStudyMACD::LoadDefaultStyles() {
  CStudyEMA::LoadDefaultStyles();
  const CAppSettings& settings = AppSettings();
  // The settings array sets the number of lines copied, so m_lineStyles must have at least as many
  // entries.
  for (size_t k = 0; k < settings.m_dwMACBarFlags.size(); ++k)
    m_lineStyles[k].color2 = static_cast<int32_t>(settings.m_dwMACBarFlags[k]);
}

void CStudyMACD::SaveDefaultStyles() {
  CStudyEMA::SaveDefaultStyles();
  CAppSettings& settings = AppSettings();
  for (size_t k = 0; k < settings.m_dwMACBarFlags.size(); ++k)
    settings.m_dwMACBarFlags[k] = static_cast<uint32_t>(m_lineStyles[k].color2);
}

// ---- computation ----

void CStudyMACD::ComputeEMA(const std::vector<double>& prices, std::vector<double>& output, int32_t p) {
  output.clear();
  if (p <= 0 || prices.empty()) return;
  output.resize(prices.size());
  // The first price is the seed. With p = 3 the weight is 0.5, so prices 10, 12, 11 give 10, 11,
  // 11.
  double average = prices[0];
  output[0] = average;
  for (size_t i = 1; i < prices.size(); ++i) {
    average = Step(average, prices[i], p);
    output[i] = average;
  }
}

namespace {

// The price is the one the full computation reads (the close unless a
// chart file chose another field).
constexpr CStudyMACDBase::MacdRule kPriceRule = {
    [](const CStudyMACDBase& study, const CPriceBar& bar) { return study.GetPrice(bar); }, &CStudyMACD::Step,
    [](double difference, double signal) { return (difference - signal) * 2.0; },
    [](double difference, double alpha) { return CStudyMACDBase::SignalStep(difference, difference, alpha); }};

}  // namespace

void CStudyMACD::SetStudyData() { Compute(nullptr); }

void CStudyMACD::Compute(const CPriceBar* next) {
  m_window.clear();
  ApplyTickPriceRule();
  // Zeroed before the checks, so an early return leaves no averages of an earlier series behind.
  m_shortLast = m_shortPrevious = m_longLast = m_longPrevious = 0.0;
  if (!m_pSeries || !PeriodsInRange() || m_pSeries->GetBarCount() + (next ? 1 : 0) == 0) {
    ClearValues();
    return;
  }
  // The three lines are rewritten in place; the others stay empty.
  for (size_t k = 3; k < m_values.size(); ++k) m_values[k].clear();
  // A difference of 1.5 with a signal of 1.0 gives a histogram value of 1.0.
  ComputeMacdLines(
      StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch),
      [](double average, double price, int32_t p) { return Step(average, price, p); },
      [](double difference, double signal) { return (difference - signal) * 2.0; });
}

void CStudyMACD::AddBar(const CPriceBar& bar, int32_t position) {
  // With no earlier point to step from, the whole series is computed with this bar joined on.
  if (m_values[0].empty()) {
    Compute(&bar);
    return;
  }
  const double difference = StepAverages(bar, kPriceRule);
  m_values[0].push_back({position, difference});
  // Until a signal line exists, a new bar adds its difference alone and the minder is not checked.
  if (!m_values[1].empty()) {
    AppendMacdSignal(position, difference, kPriceRule);
    CheckMinder();
  }
}

void CStudyMACD::UpdateLastBar() { UpdateNewestMacd(kPriceRule); }

// ---- legend ----

void CStudyMACD::DrawLegend(CChartDC& dc, int32_t bar, bool /*useBar*/, int32_t& x, int32_t y) {
  char periods[64];
  std::snprintf(periods, sizeof periods, "(%d , %d , %d)", m_periods[0], m_longPeriod, m_signalPeriod);
  const std::string names[3] = {std::string("MACD") + periods + " DIF", "DEA", "MACD"};
  // The legend always shows the values at the bar it is given.
  DrawNamedLinesLegend(*this, dc, bar, true, x, y, names, 3, FormatOscillatorValue);
}
