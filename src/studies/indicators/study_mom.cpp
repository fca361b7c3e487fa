#include "studies/indicators/study_mom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/simd.h"
#include "studies/framework/param_std.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_stores.h"

namespace {

constexpr int kMomentumType = 508;
constexpr uint16_t kMomentumDefaultPeriod = 9;
constexpr int kHiddenLine = 5;
// The limits of the generic page: a period from a chart file or a default
// text outside them computes nothing.
constexpr int kPeriodLow = CStdParaData::kPeriodLow;
constexpr int kPeriodHigh = CStdParaData::kPeriodHigh;

bool PeriodInRange(uint16_t n) { return n >= kPeriodLow && n <= kPeriodHigh; }

// The momentum of `close` against the close `span` bars earlier; false
// when that close is 0 and the change has no value.
bool MomentumOf(double close, double reference, uint16_t n, double& value) {
  // Over a span of no bars nothing changes (a zero close included).
  if (n == 1) {
    value = 0.0;
    return true;
  }
  if (reference == 0.0) return false;
  value = close / reference * 100.0 - 100.0;
  return true;
}

#if defined(CV_SIMD_AVX2)
// Four bars at a time, as MomentumOf takes each; stops before a block with a
// reference close of 0 and gives where it stopped.
template <bool Streamed>
CV_WIDE_FUNCTION int32_t MomentumsInQuads(const double* close, int32_t first, int32_t count, double* out) {
  const __m256d hundred = _mm256_set1_pd(100.0);
  const __m256d zero = _mm256_setzero_pd();
  int32_t c = first;
  for (; c + 4 <= count; c += 4) {
    const __m256d reference = _mm256_loadu_pd(close + c - first);
    if (_mm256_movemask_pd(_mm256_cmp_pd(reference, zero, _CMP_EQ_OQ)) != 0) break;
    const __m256d value =
        _mm256_sub_pd(_mm256_mul_pd(_mm256_div_pd(_mm256_loadu_pd(close + c), reference), hundred), hundred);
    StoreQuad<Streamed>(out + (c - first), value);
  }
  EndQuads<Streamed>();
  return c;
}
#endif

size_t FillZeros(double* out, size_t count) {
  std::fill(out, out + count, 0.0);
  return count;
}

// MomentumOf of bars first to count - 1 (n > 1) into out, until a reference
// close is 0; gives the values written.
size_t MomentumsInPlace(const double* close, int32_t first, int32_t count, double* out) {
  int32_t c = first;
#if defined(CV_SIMD_AVX2)
  if (WideRoute())
    c = StreamedLine(out, static_cast<size_t>(count - first)) ? MomentumsInQuads<true>(close, first, count, out)
                                                              : MomentumsInQuads<false>(close, first, count, out);
#endif
#if defined(__SSE2__)
  {
    const __m128d hundred = _mm_set1_pd(100.0);
    const __m128d zero = _mm_setzero_pd();
    for (; c + 2 <= count; c += 2) {
      const __m128d reference = _mm_loadu_pd(close + c - first);
      if (_mm_movemask_pd(_mm_cmpeq_pd(reference, zero)) != 0) break;
      const __m128d value = _mm_sub_pd(_mm_mul_pd(_mm_div_pd(_mm_loadu_pd(close + c), reference), hundred), hundred);
      _mm_storeu_pd(out + (c - first), value);
    }
  }
#endif
  for (; c < count; ++c) {
    double value = 0.0;
    if (!MomentumOf(close[c], close[c - first], 2, value)) break;
    out[c - first] = value;
  }
  return static_cast<size_t>(c - first);
}

}  // namespace

int OscillatorLegendDecimals(double value) { return LegendPlacesOverPowers(value, 6); }

std::string FormatOscillatorValue(double value) {
  // Large enough for the widest double printed without decimals.
  char text[400];
  std::snprintf(text, sizeof text, "  %.*f", OscillatorLegendDecimals(value), value);
  return text;
}

// ---- construction ----

CStudyMOM::CStudyMOM() {
  m_type = kMomentumType;
  m_lineCount = 2;
  m_defaultPeriod = kMomentumDefaultPeriod;
  m_param1 = 1;
  LoadDefaultStyles();
}

CStudyMOM::CStudyMOM(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t averagePeriod,
                     int32_t average)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = kMomentumType;
  m_lineCount = 2;
  m_defaultPeriod = kMomentumDefaultPeriod;
  m_periods[1] = averagePeriod;
  m_param1 = average;
  LoadDefaultStyles();
}

std::string CStudyMOM::GetTitle() const {
  char text[64];
  if (m_param1 != 0)
    std::snprintf(text, sizeof text, "MOM(%d, MA(%d))", m_periods[0], m_periods[1]);
  else
    std::snprintf(text, sizeof text, "MOM(%d)", m_periods[0]);
  return text;
}

void CStudyMOM::FillDefaultParams(CStudyParamData& page) {
  if (auto* generic = dynamic_cast<CStdParaData*>(&page)) {
    generic->m_period = static_cast<int16_t>(m_defaultPeriod);
    generic->m_second = static_cast<int16_t>(kDefaultAveragePeriod);
    generic->m_use = 1;
    return;
  }
  m_periods[0] = m_defaultPeriod;
  m_periods[1] = kDefaultAveragePeriod;
  m_param1 = 1;
}

// ---- computation ----

bool CStudyMOM::AverageOn() const { return m_param1 == 1 && PeriodInRange(m_periods[1]); }

void CStudyMOM::SetStudyData() { Compute(nullptr); }

void CStudyMOM::Compute(const CPriceBar* next) {
  ClearValues();
  m_sum = 0.0;
  m_sumBase = 0.0;
  const uint16_t n = m_periods[0];
  if (!m_pSeries || !PeriodInRange(n)) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < n) return;
  const double* close = SeriesColumn(*m_pSeries, next, kColumnClose, m_priceScratch).data();

  // The points are written in place while every bar from n - 1 on has one;
  // a zero reference close (no point for its bar) hands the rest to the
  // appending steps.
  const int32_t first = n - 1;
  const size_t points = static_cast<size_t>(count - first);
  const size_t m = m_periods[1];
  CStudyValueArray& line = m_values[0];
  CStudyValueArray& averageLine = m_values[1];
  double* mom = line.Run(first, points);
  const bool average = AverageOn();
  double* avg = average && points >= m ? averageLine.Run(first + static_cast<int32_t>(m) - 1, points - m + 1) : nullptr;
  // The values first, while no reference close is 0, several bars to an
  // instruction; then the average over them.
  size_t j = n == 1 ? FillZeros(mom, points) : MomentumsInPlace(close, first, count, mom);
  int32_t c = first + static_cast<int32_t>(j);
  double sum = 0.0;
  double sumBase = 0.0;
  for (size_t k = m - 1; avg && k < j; ++k) {
    // As AppendAverage takes it: the first average sums its values oldest
    // first, each later one moves the sum by one value.
    if (k + 1 == m) {
      sumBase = 0.0;
      for (size_t i = 0; i + 1 < m; ++i) sumBase += mom[i];
    } else {
      sumBase = sum - mom[k - m];
    }
    sum = sumBase + mom[k];
    avg[k + 1 - m] = sum / static_cast<double>(m);
  }
  m_sum = sum;
  m_sumBase = sumBase;
  if (c == count) return;
  line.Truncate(j);
  averageLine.Truncate(avg && j >= m ? j - m + 1 : 0);
  for (++c; c < count; ++c) {
    double value = 0.0;
    if (!MomentumOf(close[c], close[c - first], n, value)) continue;
    line.push_back({c, value});
    if (average) AppendAverage();
  }
}

void CStudyMOM::AppendAverage() {
  const CStudyValueArray& mom = m_values[0];
  const size_t m = m_periods[1];
  const size_t j = mom.size() - 1;
  if (j + 1 < m) return;
  if (j + 1 == m) {
    // The first average: the sum of the first m values, oldest first.
    m_sumBase = 0.0;
    for (size_t i = 0; i + 1 < m; ++i) m_sumBase += mom[i].value;
  } else {
    m_sumBase = m_sum - mom[j - m].value;
  }
  m_sum = m_sumBase + mom[j].value;
  m_values[1].push_back({mom[j].bar, m_sum / static_cast<double>(m)});
}

void CStudyMOM::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty()) {
    Compute(&bar);
    return;
  }
  const uint16_t n = m_periods[0];
  if (!m_pSeries || !PeriodInRange(n)) return;
  // The series does not hold the new bar yet: the reference is n - 1 bars
  // before it, the new bar itself when n is 1.
  const int32_t reference = position - (n - 1);
  double referenceClose = bar.GetClose();
  if (reference != position) {
    if (reference < 0 || reference >= m_pSeries->GetBarCount()) return;
    referenceClose = m_pSeries->PeekBar(reference)->GetClose();
  }
  double value = 0.0;
  if (MomentumOf(bar.GetClose(), referenceClose, n, value)) {
    m_values[0].push_back({position, value});
    if (AverageOn()) AppendAverage();
  }
  CheckMinder();
}

void CStudyMOM::UpdateLastBar() {
  const uint16_t n = m_periods[0];
  if (!m_pSeries || !PeriodInRange(n) || m_values[0].empty()) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  const int32_t reference = newest - (n - 1);
  // A newest bar without a point has a zero reference close, which a
  // change of the newest bar does not mend.
  if (reference < 0 || m_values[0].back().bar != newest) return;
  double value = 0.0;
  if (!MomentumOf(m_pSeries->PeekBar(newest)->GetClose(), m_pSeries->PeekBar(reference)->GetClose(), n, value)) return;
  m_values[0].back().value = value;
  CStudyValueArray& average = m_values[1];
  if (AverageOn() && !average.empty() && average.back().bar == newest) {
    m_sum = m_sumBase + value;
    average.back().value = m_sum / static_cast<double>(m_periods[1]);
  }
}

// ---- legend ----

void CStudyMOM::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  dc.Save();
  bool first = true;
  for (int k = 0; k < m_lineCount && k < kStudyMaxLines; ++k) {
    const CStudyValueArray& line = GetValues(k);
    if (GetLineType(k) == kHiddenLine || line.empty()) continue;
    const double value = useBar ? GetValueAt(k, bar) : line.back().value;
    const std::string text = (first ? GetTitle() : std::string()) + FormatOscillatorValue(value) + "  ";
    first = false;
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  // Leaves the text colour as it found it.
  dc.Restore();
}
