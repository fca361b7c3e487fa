/*
 * Computes two lines that need nothing but a bar's own high, low and close: the typical price and
 * the weighted close. CStudyBarPrice drives both: SetStudyData hands the series' columns to
 * ComputeValues, while AddBar and UpdateLastBar take a single bar through BarValue. Both ways must
 * give the same number for a bar, so they share the formulas below, and the four-at-a-time loops
 * repeat those step for step. The line starts at bar 0 with one value per bar, so its size shows
 * whether it still matches the series.
 */
#include "studies/indicators/study_tp.h"

#include <utility>
#include <vector>

#include "history/series/price_series.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_stores.h"

namespace {

// High 12, low 9 and close 9 give 30 / 3 = 10. The wide loop adds in this same order, since the
// order of floating-point sums can change the last digits.
double TypicalPrice(double high, double low, double close) { return (high + low + close) / 3; }

// The close counts twice: high 12, low 9 and close 9 give 39 * 0.25 = 9.75.
double WeightedClose(double high, double low, double close) { return (2 * close + high + low) * 0.25; }

}  // namespace

void CStudyBarPrice::SetStudyData() {
  // The line is emptied but keeps its room for the next computation.
  CStudyValueArray room = std::move(m_values[0]);
  // The line's storage has been moved out by now, so clearing the other values cannot release it.
  ClearValues();
  room.clear();
  m_values[0] = std::move(room);
  if (!m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  double* out = m_values[0].Run(0, static_cast<size_t>(count));
  ComputeValues(m_pSeries->GetColumn(kColumnHigh).data(), m_pSeries->GetColumn(kColumnLow).data(),
                m_pSeries->GetColumn(kColumnClose).data(), count, out);
}

void CStudyBarPrice::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  CStudyValueArray& line = m_values[0];
  // A line that does not end at the bar before (none yet, or a series
  // that changed meanwhile) is rebuilt, the new bar included.
  if (position != m_pSeries->GetBarCount() || static_cast<int32_t>(line.size()) != position) {
    // With 10 bars held and position 10, the rebuild gives 10 values and the new one is appended
    // below. With position 9 the rebuilt line already covers that bar, so the sizes differ and
    // nothing is appended.
    SetStudyData();
    if (static_cast<int32_t>(line.size()) != position) return;
  }
  line.push_back({position, BarValue(bar)});
  CheckMinder();
}

void CStudyBarPrice::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0) return;
  CStudyValueArray& line = m_values[0];
  if (static_cast<int32_t>(line.size()) != m_pSeries->GetBarCount()) {
    // The rebuild reads the newest bar from the series too, so no separate update follows.
    SetStudyData();
    return;
  }
  line.back().value = BarValue(*m_pSeries->GetLastBar());
}

CStudyTP::CStudyTP() {
  m_type = 533;
  m_lineCount = 1;
  LoadDefaultStyles();
}

CStudyTP::CStudyTP(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyBarPrice(chart, series, seriesIndex) {
  m_type = 533;
  m_lineCount = 1;
  LoadDefaultStyles();
}

double CStudyTP::BarValue(const CPriceBar& bar) const {
  return TypicalPrice(bar.GetHigh(), bar.GetLow(), bar.GetClose());
}

namespace {

#if defined(CV_SIMD_AVX2)
// Four bars at a time, each as TypicalPrice takes it; gives where it stopped.
template <bool Streamed>
CV_WIDE_FUNCTION int32_t TypicalPricesInQuads(const double* high, const double* low, const double* close, int32_t count,
                                              double* out) {
  const __m256d three = _mm256_set1_pd(3.0);
  int32_t i = 0;
  // Ten bars take quads at 0 and 4 and stop at 8; fewer than four bars give 0. The caller finishes
  // the rest.
  for (; i + 4 <= count; i += 4) {
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(high + i), _mm256_loadu_pd(low + i)), _mm256_loadu_pd(close + i));
    // Four doubles are 32 bytes, so an aligned start keeps each streamed store aligned.
    StoreQuad<Streamed>(out + i, _mm256_div_pd(sum, three));
  }
  EndQuads<Streamed>();
  return i;
}
#endif

}  // namespace

void CStudyTP::ComputeValues(const double* high, const double* low, const double* close, int32_t count,
                             double* out) const {
  int32_t i = 0;
#if defined(CV_SIMD_AVX2)
  if (WideRoute())
    i = StreamedLine(out, static_cast<size_t>(count)) ? TypicalPricesInQuads<true>(high, low, close, count, out)
                                                      : TypicalPricesInQuads<false>(high, low, close, count, out);
#endif
  // Takes the bars left after the quads, or all of them when the wide route is not taken and i is
  // still 0.
  for (; i < count; ++i) out[i] = TypicalPrice(high[i], low[i], close[i]);
}

CStudyWC::CStudyWC() {
  m_type = 534;
  m_lineCount = 1;
  LoadDefaultStyles();
}

CStudyWC::CStudyWC(CChart* chart, CPriceSeries* series, int16_t seriesIndex)
    : CStudyBarPrice(chart, series, seriesIndex) {
  m_type = 534;
  m_lineCount = 1;
  LoadDefaultStyles();
}

double CStudyWC::BarValue(const CPriceBar& bar) const {
  return WeightedClose(bar.GetHigh(), bar.GetLow(), bar.GetClose());
}

namespace {

#if defined(CV_SIMD_AVX2)
// Four bars at a time, each as WeightedClose takes it; gives where it
// stopped.
template <bool Streamed>
CV_WIDE_FUNCTION int32_t WeightedClosesInQuads(const double* high, const double* low, const double* close,
                                               int32_t count, double* out) {
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d quarter = _mm256_set1_pd(0.25);
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    // Doubled close first, then high, then low, as in WeightedClose; a change to either belongs in
    // both.
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(two, _mm256_loadu_pd(close + i)), _mm256_loadu_pd(high + i)),
                      _mm256_loadu_pd(low + i));
    StoreQuad<Streamed>(out + i, _mm256_mul_pd(sum, quarter));
  }
  EndQuads<Streamed>();
  return i;
}
#endif

}  // namespace

void CStudyWC::ComputeValues(const double* high, const double* low, const double* close, int32_t count,
                             double* out) const {
  int32_t i = 0;
#if defined(CV_SIMD_AVX2)
  if (WideRoute())
    i = StreamedLine(out, static_cast<size_t>(count)) ? WeightedClosesInQuads<true>(high, low, close, count, out)
                                                      : WeightedClosesInQuads<false>(high, low, close, count, out);
#endif
  for (; i < count; ++i) out[i] = WeightedClose(high[i], low[i], close[i]);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyTP::MakeNew(CChart* chart, CPriceSeries* series, int) {
  // The integer argument is ignored, the series index is 0, and the caller owns the study.
  return std::make_unique<CStudyTP>(chart, series, 0);
}

std::unique_ptr<CStudy> CStudyWC::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyWC>(chart, series, 0);
}
