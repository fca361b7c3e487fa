/*
 * Runs a short and a long average, their difference, a signal line over it and a histogram, with
 * the parts that differ between MACD kinds passed in as a MacdRule. Volume MACD feeds it the bar
 * volume. Compute fills the three lines and leaves the averages of the newest bar and of the bar
 * before in the base class. AddBar advances them by one bar, and UpdateLastBar redoes the newest
 * bar from the previous pair. The rule and the functions given to ComputeMacdLines must agree, or
 * live points would part from a full computation.
 */
#include "studies/indicators/study_vmacd.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kVolumeMacdType = 545;
constexpr int32_t kHistogramLine = 6;

}  // namespace

// ---- the shared part ----

CStudyMACDBase::CStudyMACDBase() { m_defaultPeriod = kDefaultShort; }

CStudyMACDBase::CStudyMACDBase(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                               uint16_t longPeriod, uint16_t signalPeriod)
    : CStudyEMA(chart, series, seriesIndex, shortPeriod, kLineMaskGroup),
      m_longPeriod(longPeriod),
      m_signalPeriod(signalPeriod) {
  m_defaultPeriod = kDefaultShort;
}

void CStudyMACDBase::SetPeriods(uint16_t shortPeriod, uint16_t longPeriod, uint16_t signalPeriod) {
  m_periods[0] = shortPeriod;
  m_longPeriod = longPeriod;
  m_signalPeriod = signalPeriod;
}

uint16_t CStudyMACDBase::GetPeriod(int index) const {
  if (index == 1) return m_periods[0];
  if (index == 3) return m_signalPeriod;
  return m_longPeriod;
}

bool CStudyMACDBase::PeriodsInRange() const {
  for (uint16_t p : {m_periods[0], m_longPeriod, m_signalPeriod})
    if (p < kPeriodLow || p > kPeriodHigh) return false;
  return true;
}

// With a symbol of ABC and periods 12, 26, 12 the stem VMACD gives "VMACD(ABC, 12, 26,12)";
// without a chart the symbol is empty. Three 16-bit periods and their separators need 21
// characters at most, so the buffer is ample.
std::string CStudyMACDBase::MakeTitle(const char* stem) const {
  const std::string symbol = m_pChart ? m_pChart->GetSeriesSymbol(m_seriesIndex) : std::string();
  char periods[64];
  std::snprintf(periods, sizeof periods, "%s%d%s%d%s%d%s", ", ", m_periods[0], ", ", m_longPeriod, ",", m_signalPeriod,
                ")");
  return std::string(stem) + "(" + symbol + periods;
}

void CStudyMACDBase::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  if (ar.IsStoring()) {
    // The long period comes before the short one, unlike the argument order of SetPeriods. Reading
    // has to follow the same order, or the two would be exchanged without any error.
    ar.WriteWord(m_longPeriod);
    ar.WriteWord(m_periods[0]);
    ar.WriteWord(m_signalPeriod);
    return;
  }
  m_longPeriod = ar.ReadWord();
  m_periods[0] = ar.ReadWord();
  m_signalPeriod = ar.ReadWord();
}

// With a MACD page only the page's fields change; otherwise the study's own periods are set. The
// signal period takes m_defaultPeriod like the short one, which gives 12, 26, 12 with the values
// set in this class.
void CStudyMACDBase::FillDefaultParams(CStudyParamData& page) {
  if (auto* macd = dynamic_cast<CStdMACDParaData*>(&page)) {
    macd->m_period1 = m_defaultPeriod;
    macd->m_period2 = m_defaultLongPeriod;
    macd->m_smoothing = m_defaultPeriod;
    return;
  }
  SetPeriods(m_defaultPeriod, m_defaultLongPeriod, m_defaultPeriod);
}

std::unique_ptr<CStudyParamData> CStudyMACDBase::CreateParamData() {
  auto page = std::make_unique<CStdMACDParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_longPeriod, &m_signalPeriod);
  return page;
}

bool CStudyMACDBase::Properties() { return CStudy::Properties(); }

double CStudyMACDBase::StepAverages(const CPriceBar& bar, const MacdRule& rule) {
  const double input = rule.input(*this, bar);
  // The old averages are saved before they advance, as UpdateNewestMacd restarts from them when
  // this bar changes.
  m_shortPrevious = m_shortLast;
  m_longPrevious = m_longLast;
  m_shortLast = rule.step(m_shortLast, input, m_periods[0]);
  m_longLast = rule.step(m_longLast, input, m_longPeriod);
  return m_shortLast - m_longLast;
}

// Reads the newest signal point, so the signal line must not be empty.
void CStudyMACDBase::AppendMacdSignal(int32_t bar, double difference, const MacdRule& rule) {
  CStudyValueArray& dea = m_values[1];
  const double signal = SignalStep(dea.back().value, difference, SignalAlpha());
  dea.push_back({bar, signal});
  m_values[2].push_back({bar, rule.histogram(difference, signal)});
}

void CStudyMACDBase::UpdateNewestMacd(const MacdRule& rule) {
  CStudyValueArray& dif = m_values[0];
  if (dif.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (dif.back().bar != newest) return;
  const double input = rule.input(*this, *m_pSeries->PeekBar(newest));
  // In Volume MACD this takes periods 1, 1, 1, the only setting that computes from a single bar.
  if (dif.size() == 1) {
    // The first bar seeds both averages.
    m_shortLast = m_longLast = input;
  } else {
    // Starts from the previous averages and leaves them alone, so repeated updates of one bar do
    // not build on each other.
    m_shortLast = rule.step(m_shortPrevious, input, m_periods[0]);
    m_longLast = rule.step(m_longPrevious, input, m_longPeriod);
  }
  const double difference = m_shortLast - m_longLast;
  dif.back().value = difference;
  CStudyValueArray& dea = m_values[1];
  if (dea.empty() || dea.back().bar != newest) return;
  // A lone signal point starts from the difference, as the full
  // computation starts it.
  dea.back().value = dea.size() >= 2 ? SignalStep(dea[dea.size() - 2].value, difference, SignalAlpha())
                                     : rule.firstSignal(difference, SignalAlpha());
  if (!m_values[2].empty()) m_values[2].back().value = rule.histogram(difference, dea.back().value);
}

// ---- Volume MACD ----

CStudyVMACD::CStudyVMACD() { InitVMACD(); }

CStudyVMACD::CStudyVMACD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t shortPeriod,
                         uint16_t longPeriod, uint16_t signalPeriod)
    : CStudyMACDBase(chart, series, seriesIndex, shortPeriod, longPeriod, signalPeriod) {
  InitVMACD();
}

void CStudyVMACD::InitVMACD() {
  m_lineCount = 3;
  m_type = kVolumeMacdType;
  Style(0).color = 26;
  Style(1).color = 9;
  Style(2).color = 13;
  Style(2).lineType = kHistogramLine;
  // The lines are differences or an average of differences and can take either sign, so 0 is the
  // level to read them against.
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

namespace {

// Filled by position: input, step, histogram, firstSignal. The histogram is the plain difference
// with no factor, and a lone signal point equals its difference.
constexpr CStudyMACDBase::MacdRule kVolumeRule = {
    [](const CStudyMACDBase&, const CPriceBar& bar) { return bar.GetVolume(); },
    [](double average, double volume, int32_t p) {
      // The period comes from a uint16_t member, so the cast loses nothing. With p = 3 the weight
      // is 2 / 4: an average of 100 and a volume of 200 give 150.
      return CStudyVMACD::Step(average, volume, static_cast<uint16_t>(p));
    },
    [](double difference, double signal) { return difference - signal; },
    [](double difference, double) { return difference; }};

}  // namespace

void CStudyVMACD::SetStudyData() { Compute(nullptr); }

void CStudyVMACD::Compute(const CPriceBar* next) {
  ClearValues();
  m_shortLast = m_shortPrevious = m_longLast = m_longPrevious = 0.0;
  if (!m_pSeries || !PeriodsInRange()) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // Periods 12, 26, 12 need 26 + 12 - 1 = 37 bars. Below that the lines stay empty; once it is
  // reached they start at bar 0, not at bar 36. As each period is at least 1, this also ensures
  // that ComputeMacdLines has a first input to read.
  if (count < std::max(m_periods[0], m_longPeriod) + m_signalPeriod - 1) return;
  ComputeMacdLines(
      SeriesColumn(*m_pSeries, next, kColumnVolume, m_priceScratch),
      [](double average, double volume, int32_t p) { return Step(average, volume, static_cast<uint16_t>(p)); },
      [](double difference, double signal) { return difference - signal; });
}

void CStudyVMACD::AddBar(const CPriceBar& bar, int32_t position) {
  // While the lines are empty there are no averages to step, and this bar may be the one that
  // reaches the minimum count, so everything is computed with it included.
  if (m_values[0].empty()) {
    Compute(&bar);
    return;
  }
  const double diff = StepAverages(bar, kVolumeRule);
  m_values[0].push_back({position, diff});
  if (!m_values[1].empty()) AppendMacdSignal(position, diff, kVolumeRule);
  CheckMinder();
}

void CStudyVMACD::UpdateLastBar() { UpdateNewestMacd(kVolumeRule); }

void CStudyVMACD::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  char periods[64];
  // Gives "(12 , 26 , 12)" for the default periods, which is spaced differently from the title.
  std::snprintf(periods, sizeof periods, "(%d , %d , %d)", m_periods[0], m_longPeriod, m_signalPeriod);
  const std::string names[3] = {std::string("VMACD") + periods, "DAV", "DIF"};
  DrawNamedLinesLegend(*this, dc, bar, useBar, x, y, names, 3, [](double value) {
    // Large enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.0f", value);
    return std::string(number);
  });
}
