#include "studies/indicators/study_macd.h"

#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kMacdType = 507;
constexpr int kHiddenLine = 5;
constexpr int32_t kHistogramLine = 6;

// The signal line's step.
double SignalStep(double signal, double difference, double alpha) { return signal + (difference - signal) * alpha; }

}  // namespace

CStudyMACD::CStudyMACD() { InitMACD(); }

CStudyMACD::CStudyMACD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                       uint16_t longPeriod, uint16_t signalPeriod)
    : CStudyMACDBase(chart, series, seriesIndex, shortPeriod, longPeriod, signalPeriod) {
  InitMACD();
}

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
  double average = prices[0];
  output[0] = average;
  for (size_t i = 1; i < prices.size(); ++i) {
    average = Step(average, prices[i], p);
    output[i] = average;
  }
}

void CStudyMACD::SetStudyData() { Compute(nullptr); }

void CStudyMACD::Compute(const CPriceBar* next) {
  ClearValues();
  ApplyTickPriceRule();
  m_shortLast = m_shortPrevious = m_longLast = m_longPrevious = 0.0;
  if (!m_pSeries || !PeriodsInRange()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count == 0) return;
  // One pass: each bar's price is read once and both averages, DIF, DEA
  // and the histogram advance together, with the steps ComputeEMA takes.
  const int32_t s = m_periods[0];
  const int32_t l = m_longPeriod;
  const double alpha = 2.0 / (m_signalPeriod + 1.0);
  CStudyValueArray& dif = m_values[0];
  CStudyValueArray& dea = m_values[1];
  CStudyValueArray& histogram = m_values[2];
  dif.reserve(static_cast<size_t>(count));
  dea.reserve(static_cast<size_t>(count));
  histogram.reserve(static_cast<size_t>(count));
  const double first = GetPrice(held > 0 ? *m_pSeries->PeekBar(0) : *next);
  double shortAverage = first;
  double longAverage = first;
  double shortPrevious = first;
  double longPrevious = first;
  double signal = shortAverage - longAverage;
  for (int32_t i = 0; i < count; ++i) {
    if (i > 0) {
      const double price = GetPrice(i < held ? *m_pSeries->PeekBar(i) : *next);
      shortPrevious = shortAverage;
      longPrevious = longAverage;
      shortAverage = Step(shortAverage, price, s);
      longAverage = Step(longAverage, price, l);
    }
    const double difference = shortAverage - longAverage;
    signal = SignalStep(signal, difference, alpha);
    dif.push_back({i, difference});
    dea.push_back({i, signal});
    histogram.push_back({i, (difference - signal) * 2.0});
  }
  m_shortLast = shortAverage;
  m_longLast = longAverage;
  m_shortPrevious = shortPrevious;
  m_longPrevious = longPrevious;
}

void CStudyMACD::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    Compute(&bar);
    return;
  }
  // The price the full computation reads (the close unless a chart file
  // chose another field).
  const double price = GetPrice(bar);
  m_shortPrevious = m_shortLast;
  m_longPrevious = m_longLast;
  m_shortLast = Step(m_shortLast, price, m_periods[0]);
  m_longLast = Step(m_longLast, price, m_longPeriod);
  const double difference = m_shortLast - m_longLast;
  m_values[0].push_back({position, difference});
  if (!m_values[1].empty()) {
    const double signal = SignalStep(m_values[1].back().value, difference, 2.0 / (m_signalPeriod + 1.0));
    m_values[1].push_back({position, signal});
    m_values[2].push_back({position, (difference - signal) * 2.0});
    CheckMinder();
  }
}

void CStudyMACD::UpdateLastBar() {
  CStudyValueArray& dif = m_values[0];
  if (dif.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (dif.back().bar != newest) return;
  const double price = GetPrice(*m_pSeries->PeekBar(newest));
  if (dif.size() == 1) {
    // The first bar seeds both averages.
    m_shortLast = m_longLast = price;
  } else {
    m_shortLast = Step(m_shortPrevious, price, m_periods[0]);
    m_longLast = Step(m_longPrevious, price, m_longPeriod);
  }
  const double difference = m_shortLast - m_longLast;
  dif.back().value = difference;
  CStudyValueArray& dea = m_values[1];
  if (dea.empty() || dea.back().bar != newest) return;
  // With a single point the signal starts at the difference, as the full
  // computation starts it.
  dea.back().value = dea.size() >= 2 ? SignalStep(dea[dea.size() - 2].value, difference, 2.0 / (m_signalPeriod + 1.0))
                                     : SignalStep(difference, difference, 2.0 / (m_signalPeriod + 1.0));
  if (!m_values[2].empty()) m_values[2].back().value = (difference - dea.back().value) * 2.0;
}

// ---- legend ----

void CStudyMACD::DrawLegend(CChartDC& dc, int32_t bar, bool /*useBar*/, int32_t& x, int32_t y) {
  char periods[64];
  std::snprintf(periods, sizeof periods, "(%d , %d , %d)", m_periods[0], m_longPeriod, m_signalPeriod);
  const std::string names[3] = {std::string("MACD") + periods + " DIF", "DEA", "MACD"};
  dc.Save();
  for (int k = 0; k < 3; ++k) {
    if (GetLineType(k) == kHiddenLine) continue;
    // The legend always shows the values at the bar it is given.
    const std::string text = names[k] + FormatOscillatorValue(GetValueAt(k, bar)) + "  ";
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  // Leaves the text colour as it found it.
  dc.Restore();
}
