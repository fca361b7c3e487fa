/*
 * Steps a pair of bands and a trend forward bar by bar and plots the band the trend selects. A
 * full computation walks the whole series and leaves the states of the last two bars in m_current
 * and m_previous. AddBar and UpdateLastBar carry on from those states through the same Step.
 * AddBar reads the series' last bar as the predecessor of the new one, so it has to run before
 * that bar is appended, while UpdateLastBar expects the changed bar to be in the series already.
 */
#include "studies/indicators/study_st.h"

#include "history/series/price_series.h"
#include "studies/framework/param_std.h"

CStudyST::CStudyST() {
  m_lineCount = 1;
  m_defaultPeriod = 10;
  m_type = 591;
  m_periods[1] = 3;
  LoadDefaultStyles();
}

CStudyST::CStudyST(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t multiplier)
    : CStudyATR(chart, series, seriesIndex, period) {
  m_lineCount = 1;
  m_defaultPeriod = 10;
  m_type = 591;
  m_periods[1] = multiplier;
  LoadDefaultStyles();
}

std::string CStudyST::GetTitle() const {
  return "ST(" + std::to_string(m_periods[0]) + "," + std::to_string(m_periods[1]) + ")";
}

// With high 12, low 10, average 1 and multiplier 3 the median is 11 and the fresh bands are 14 and
// 8. After a rising bar with bands 13 and 9, a close of 11 keeps the trend, lifts the lower band
// back to 9 and leaves the upper at 14.
CStudyST::Band CStudyST::Step(const Band& before, double high, double low, double close, double average,
                              bool first) const {
  const double median = (high + low) / 2.0;
  const double width = m_periods[1] * average;
  Band band{median + width, median - width, before.trend};
  if (first) return band;
  // The close is tested against the previous bar's bands, not the fresh ones, and a close equal to
  // a band keeps the trend.
  band.trend = close > before.upper ? 1 : close < before.lower ? -1 : before.trend;
  // The stop only moves with the trend: up while rising, down while falling.
  if (band.trend > 0) {
    if (before.lower > band.lower) band.lower = before.lower;
  } else {
    if (before.upper < band.upper) band.upper = before.upper;
  }
  return band;
}

void CStudyST::Compute(const CPriceBar* next) {
  ClearValues();
  const uint16_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  // The average has a point from bar n on and the line from bar n + 1 on,
  // so both are written in place.
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  // With n = 10 and 12 bars, the averages fill bars 10 and 11 and the line only bar 11.
  double* averages = count > n ? m_values[kAverageLine].Run(n, static_cast<size_t>(count - n)) : nullptr;
  double* points = count > n + 1 ? m_values[0].Run(n + 1, static_cast<size_t>(count - n - 1)) : nullptr;
  Band current;
  Band previous;
  const bool computed = RunSeriesAverage(m_atr, *m_pSeries, next, n, [&](int32_t i, double a, const CBarHLC& bar) {
    averages[i - n] = a;
    previous = current;
    current = Step(previous, bar.high, bar.low, bar.close, a, i == n);
    if (i > n) points[i - n - 1] = PointOf(current);
  });
  if (!computed) return;
  m_current = current;
  m_previous = previous;
}

void CStudyST::SetStudyData() { Compute(nullptr); }

void CStudyST::AddBar(const CPriceBar& bar, int32_t position) {
  CStudyValueArray& average = m_values[kAverageLine];
  CStudyValueArray& line = m_values[0];
  if (line.empty() || average.empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // Computed again with the new bar, as the next full computation will.
    Compute(&bar);
    if (!line.empty()) CheckMinder();
    return;
  }
  const double a = NextAverage(average.back().value, bar, m_pSeries->GetLastBar()->GetClose());
  average.push_back({position, a});
  // The shift must come before Step, which reads the state of the bar before.
  m_previous = m_current;
  m_current = Step(m_previous, bar.GetHigh(), bar.GetLow(), bar.GetClose(), a, false);
  line.push_back({position, PointOf(m_current)});
  CheckMinder();
}

void CStudyST::UpdateLastBar() {
  CStudyValueArray& average = m_values[kAverageLine];
  CStudyValueArray& line = m_values[0];
  if (average.empty() || !m_pSeries || m_pSeries->GetBarCount() < 2) return;
  const int32_t count = m_pSeries->GetBarCount();
  const CPriceBar& newest = *m_pSeries->PeekBar(count - 1);
  // Starting from the average and bands of the bar before keeps repeated updates of one bar from
  // accumulating.
  average.back().value = NextAverage(AverageBeforeLast(average), newest, m_pSeries->PeekBar(count - 2)->GetClose());
  // The first bar with an average carries no point but sets up the bands
  // the next bar starts from.
  m_current =
      Step(m_previous, newest.GetHigh(), newest.GetLow(), newest.GetClose(), average.back().value, average.size() == 1);
  if (line.empty()) return;
  line.back().value = PointOf(m_current);
  CheckMinder();
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyST::CreateParamData() {
  auto page = std::make_unique<CStdParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1]);
  return page;
}

bool CStudyST::Properties() { return CStudy::Properties(); }

void CStudyST::FillDefaultParams(CStudyParamData& page) {
  if (auto* generic = dynamic_cast<CStdParaData*>(&page)) {
    // With a page of this type only its fields change; the study keeps its own periods.
    generic->m_period = 10;
    generic->m_second = 3;
    return;
  }
  m_periods[0] = 10;
  m_periods[1] = 3;
}
