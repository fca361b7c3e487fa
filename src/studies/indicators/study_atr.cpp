/*
 * Two studies run a smoothed average of the true range from bar n on: the first draws it as it is,
 * the second as bands kFactor times the average above and below each close. Full computations go
 * through RunSeriesAverage, which hands each point to a callback; afterwards a new or changed bar
 * takes a single step with m_atr from the average before it. The first study reads that average
 * from its line, the second keeps it in fields, as its lines hold prices. AddBar expects its bar
 * not yet in the series, UpdateLastBar expects it there.
 */
#include "studies/indicators/study_atr.h"

#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"

// ---- Average True Range ----

CStudyATR::CStudyATR() {
  m_lineCount = 1;
  m_defaultPeriod = 14;
  m_type = 523;
  LoadDefaultStyles();
}

CStudyATR::CStudyATR(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_lineCount = 1;
  m_defaultPeriod = 14;
  m_type = 523;
  LoadDefaultStyles();
}

std::string CStudyATR::GetTitle() const { return TitleWithPeriod("ATR", m_periods[0]); }

uint16_t CStudyATR::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 1 && n <= kMaxPeriod ? n : 0;
}

double CStudyATR::NextAverage(double previous, const CPriceBar& bar, double prevClose) const {
  return m_atr.Next(previous, TrueRange(bar.GetHigh(), bar.GetLow(), prevClose));
}

double CStudyATR::AverageBeforeLast(const CStudyValueArray& line) const {
  // A line of one point has no earlier average; the seed is what its first point was stepped from.
  return line.size() >= 2 ? line[line.size() - 2].value : m_atr.GetSeed();
}

void CStudyATR::SetStudyData() {
  ClearValues();
  const uint16_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  // The points run from bar n on, so they are written in place.
  const int32_t count = m_pSeries->GetBarCount();
  // With n = 14 and 20 bars this makes room for 6 points, bars 14 to 19, and bar i goes to slot i
  // - n. With n bars or fewer out is null, so the callback must not be reached.
  double* out = count > n ? m_values[0].Run(n, static_cast<size_t>(count - n)) : nullptr;
  RunSeriesAverage(m_atr, *m_pSeries, nullptr, n,
                   [out, n](int32_t i, double average, const CBarHLC&) { out[i - n] = average; });
}

void CStudyATR::AddBar(const CPriceBar& bar, int32_t position) {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // Computed again with the new bar, as the next full computation will.
    RunAverage(&bar, {0}, [&line](int32_t i, double average, const CBarHLC&) { line.push_back({i, average}); });
    if (!line.empty()) CheckMinder();
    return;
  }
  // The series does not hold the new bar yet, so its last bar is the previous one.
  line.push_back({position, NextAverage(line.back().value, bar, m_pSeries->GetLastBar()->GetClose())});
  CheckMinder();
}

void CStudyATR::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  // A true range needs a close before the newest bar, hence two bars.
  if (line.empty() || !m_pSeries || m_pSeries->GetBarCount() < 2) return;
  const int32_t count = m_pSeries->GetBarCount();
  // The first point too: its average follows from the seed, which the
  // newest bar does not change.
  line.back().value =
      NextAverage(AverageBeforeLast(line), *m_pSeries->PeekBar(count - 1), m_pSeries->PeekBar(count - 2)->GetClose());
}

// ---- 4 Average True Range ----

CStudyATR4::CStudyATR4() {
  m_lineCount = 2;
  m_defaultPeriod = 14;
  m_type = 585;
  LoadDefaultStyles();
}

CStudyATR4::CStudyATR4(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_lineCount = 2;
  m_defaultPeriod = 14;
  m_type = 585;
  LoadDefaultStyles();
}

std::string CStudyATR4::GetTitle() const { return TitleWithPeriod("4ATR", m_periods[0]); }

void CStudyATR4::Append(int32_t position, double close, double average) {
  m_values[0].push_back({position, close + kFactor * average});
  m_values[1].push_back({position, close - kFactor * average});
}

void CStudyATR4::Compute(const CPriceBar* next) {
  ClearValues();
  const uint16_t n = m_periods[0];
  if (!m_pSeries || n == 0 || n > CStudyATR::kMaxPeriod) return;
  // The points run from bar n on, so they are written in place.
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  double* upper = count > n ? m_values[0].Run(n, static_cast<size_t>(count - n)) : nullptr;
  double* lower = count > n ? m_values[1].Run(n, static_cast<size_t>(count - n)) : nullptr;
  double last = 0.0;
  double prev = 0.0;
  const bool computed =
      RunSeriesAverage(m_atr, *m_pSeries, next, n, [&](int32_t i, double average, const CBarHLC& bar) {
        // Shifted before last is overwritten: averages 3, 4, 5 end with prev 4 and last 5.
        prev = last;
        last = average;
        upper[i - n] = bar.close + kFactor * average;
        lower[i - n] = bar.close - kFactor * average;
      });
  if (!computed) return;
  // With one point the average before it is the seed.
  m_lastAverage = last;
  // After a single point prev has only taken the initial 0 of last, so it cannot serve.
  m_prevAverage = m_values[0].size() >= 2 ? prev : m_atr.GetSeed();
}

void CStudyATR4::SetStudyData() { Compute(nullptr); }

void CStudyATR4::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // Computed again with the new bar, as the next full computation will.
    Compute(&bar);
    if (!m_values[0].empty()) CheckMinder();
    return;
  }
  const double prevClose = m_pSeries->GetLastBar()->GetClose();
  // The average behind the present bands becomes the base of the new ones, and stays in
  // m_prevAverage so that UpdateLastBar can redo this bar.
  m_prevAverage = m_lastAverage;
  m_lastAverage = m_atr.Next(m_prevAverage, TrueRange(bar.GetHigh(), bar.GetLow(), prevClose));
  Append(position, bar.GetClose(), m_lastAverage);
  CheckMinder();
}

void CStudyATR4::UpdateLastBar() {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() < 2) return;
  const int32_t count = m_pSeries->GetBarCount();
  const CPriceBar& newest = *m_pSeries->PeekBar(count - 1);
  const double prevClose = m_pSeries->PeekBar(count - 2)->GetClose();
  // Stepped from m_prevAverage, not from m_lastAverage, which already contains the newest bar:
  // each change replaces its share instead of adding another.
  m_lastAverage = m_atr.Next(m_prevAverage, TrueRange(newest.GetHigh(), newest.GetLow(), prevClose));
  const double close = newest.GetClose();
  m_values[0].back().value = close + kFactor * m_lastAverage;
  m_values[1].back().value = close - kFactor * m_lastAverage;
}

void CStudyATR4::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  // In the order of the lines: 0 above the close, 1 below.
  static const char* const kNames[2] = {"ATR4T", "ATR4B"};
  for (int k = 0; k < 2; ++k) {
    const CStudyValueArray& line = GetValues(k);
    double value = 0.0;
    if (useBar) {
      value = GetValueAt(k, bar);
    } else if (!line.empty()) {
      value = DisplacedNewest(line, m_displacement);
    }
    // Scaled before the text is made, so the number of decimals is chosen from the value shown.
    value *= m_multiplier;
    // Large enough for the widest double printed without decimals.
    char text[400];
    std::snprintf(text, sizeof text, "%s(%u)  % .*f  ", kNames[k], static_cast<unsigned>(m_periods[0]),
                  LegendDecimals(value, 6), value);
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    // x is the caller's and moves past the text and then the gap, so the next entry follows on.
    x += dc.GetTextExtent(text).cx;
    dc.TextOut(x, y, "     ");
    x += dc.GetTextExtent("     ").cx;
  }
}
