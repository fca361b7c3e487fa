#include "studies/indicators/study_vmacd.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_mom.h"

namespace {

constexpr int kVolumeMacdType = 545;
constexpr int kHiddenLine = 5;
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
    ar.WriteWord(m_longPeriod);
    ar.WriteWord(m_periods[0]);
    ar.WriteWord(m_signalPeriod);
    return;
  }
  m_longPeriod = ar.ReadWord();
  m_periods[0] = ar.ReadWord();
  m_signalPeriod = ar.ReadWord();
}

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
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

void CStudyVMACD::SetStudyData() { Compute(nullptr); }

void CStudyVMACD::Compute(const CPriceBar* next) {
  ClearValues();
  m_shortLast = m_shortPrevious = m_longLast = m_longPrevious = 0.0;
  if (!m_pSeries || !PeriodsInRange()) return;
  const uint16_t s = m_periods[0];
  const uint16_t l = m_longPeriod;
  const uint16_t g = m_signalPeriod;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < std::max(s, l) + g - 1) return;
  std::vector<double> volumes(static_cast<size_t>(count));
  for (int32_t i = 0; i < held; ++i) volumes[static_cast<size_t>(i)] = m_pSeries->PeekBar(i)->GetVolume();
  if (next) volumes.back() = next->GetVolume();

  CStudyValueArray& difference = m_values[0];
  CStudyValueArray& signal = m_values[1];
  CStudyValueArray& histogram = m_values[2];
  difference.reserve(static_cast<size_t>(count));
  signal.reserve(static_cast<size_t>(count));
  histogram.reserve(static_cast<size_t>(count));
  const double alphaSignal = 2.0 / (g + 1.0);
  double shortAverage = volumes[0];
  double longAverage = volumes[0];
  double shortPrevious = shortAverage;
  double longPrevious = longAverage;
  double sig = shortAverage - longAverage;
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (i > 0) {
      shortPrevious = shortAverage;
      longPrevious = longAverage;
      shortAverage = Step(shortAverage, volumes[at], s);
      longAverage = Step(longAverage, volumes[at], l);
    }
    const double diff = shortAverage - longAverage;
    if (i > 0) sig = sig + alphaSignal * (diff - sig);
    difference.push_back({i, diff});
    signal.push_back({i, sig});
    histogram.push_back({i, diff - sig});
  }
  m_shortLast = shortAverage;
  m_shortPrevious = shortPrevious;
  m_longLast = longAverage;
  m_longPrevious = longPrevious;
}

void CStudyVMACD::AppendSignal(int32_t bar, double difference) {
  CStudyValueArray& signal = m_values[1];
  const double sig = signal.empty()
                         ? difference
                         : signal.back().value + 2.0 / (m_signalPeriod + 1.0) * (difference - signal.back().value);
  signal.push_back({bar, sig});
  m_values[2].push_back({bar, difference - sig});
}

void CStudyVMACD::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    Compute(&bar);
    return;
  }
  m_shortPrevious = m_shortLast;
  m_longPrevious = m_longLast;
  m_shortLast = Step(m_shortLast, bar.GetVolume(), m_periods[0]);
  m_longLast = Step(m_longLast, bar.GetVolume(), m_longPeriod);
  const double diff = m_shortLast - m_longLast;
  m_values[0].push_back({position, diff});
  if (!m_values[1].empty()) AppendSignal(position, diff);
  CheckMinder();
}

void CStudyVMACD::UpdateLastBar() {
  CStudyValueArray& difference = m_values[0];
  if (difference.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (difference.back().bar != newest) return;
  const double volume = m_pSeries->PeekBar(newest)->GetVolume();
  if (difference.size() == 1) {
    // The first bar seeds both averages.
    m_shortLast = m_longLast = volume;
  } else {
    m_shortLast = Step(m_shortPrevious, volume, m_periods[0]);
    m_longLast = Step(m_longPrevious, volume, m_longPeriod);
  }
  const double diff = m_shortLast - m_longLast;
  difference.back().value = diff;
  CStudyValueArray& signal = m_values[1];
  if (signal.empty() || signal.back().bar != newest) return;
  // With a single point the signal is the difference, as at the start of
  // the full computation.
  double sig = diff;
  if (signal.size() >= 2) {
    const double before = signal[signal.size() - 2].value;
    sig = before + 2.0 / (m_signalPeriod + 1.0) * (diff - before);
  }
  signal.back().value = sig;
  if (!m_values[2].empty()) m_values[2].back().value = diff - sig;
}

void CStudyVMACD::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  char periods[64];
  std::snprintf(periods, sizeof periods, "(%d , %d , %d)", m_periods[0], m_longPeriod, m_signalPeriod);
  const std::string names[3] = {std::string("VMACD") + periods, "DAV", "DIF"};
  dc.Save();
  for (int k = 0; k < 3; ++k) {
    if (GetLineType(k) == kHiddenLine) continue;
    const CStudyValueArray& line = GetValues(k);
    const double value = useBar ? GetValueAt(k, bar) : line.empty() ? 0.0 : line.back().value;
    // Large enough for the widest double printed without decimals.
    char number[400];
    std::snprintf(number, sizeof number, "  %.0f", value);
    const std::string text = names[k] + number + "  ";
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  // Leaves the text colour as it found it.
  dc.Restore();
}
