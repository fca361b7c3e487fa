#include "studies/indicators/study_mfi.h"

#include <algorithm>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "history/series/price_series.h"
#include "platform/simd.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"

namespace {

#if defined(CV_SIMD_AVX2)
// Index(positive, total) of four bars to an instruction, from the first
// bar; gives the first bar not yet done.
CV_WIDE_FUNCTION int32_t IndexesInQuads(const double* positives, const double* totals, double* out, int32_t count) {
  const __m256d hundred = _mm256_set1_pd(100.0), least = _mm256_set1_pd(CStudyMFI::kLeastTotal);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d total = _mm256_loadu_pd(totals + k);
    const __m256d index = _mm256_div_pd(_mm256_mul_pd(hundred, _mm256_loadu_pd(positives + k)), total);
    _mm256_storeu_pd(out + k, _mm256_and_pd(_mm256_cmp_pd(total, least, _CMP_GT_OQ), index));
  }
  return k;
}
#endif

}  // namespace

CStudyMFI::CStudyMFI() {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

CStudyMFI::CStudyMFI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period)
    : CStudyOnePeriod(chart, series, seriesIndex, period) {
  m_type = 526;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  LoadDefaultStyles();
}

std::string CStudyMFI::GetTitle() const { return "MFI(" + std::to_string(m_periods[0]) + ")"; }

void CStudyMFI::SetStudyData() { Compute(nullptr); }

void CStudyMFI::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow) {
    m_signed.clear();
    return;
  }
  const int32_t n = m_periods[0];
  const size_t count = BarsToStep(*m_pSeries, next);
  m_stepped = count;
  m_signed.assign(static_cast<size_t>(n) + 1, 0.0);
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // Every bar but the newest, the points from bar n on in place.
        const double* high = m_pSeries->GetColumn(kColumnHigh).data();
        const double* low = m_pSeries->GetColumn(kColumnLow).data();
        const double* close = m_pSeries->GetColumn(kColumnClose).data();
        const double* volume = m_pSeries->GetColumn(kColumnVolume).data();
        double* out = last > n ? m_values[0].Run(n, static_cast<size_t>(last - n)) : nullptr;
        State s = m_steps.Now();
        // The typical prices a stretch at a time first, several to an
        // instruction; Advance then reads them as it would the columns.
        // The sums are kept beside them, and the indexes of the stretch
        // taken after it, several to an instruction: their divisions wait
        // on no bar.
        m_typicalScratch.resize(3 * kTypicalStretch);
        double* typical = m_typicalScratch.data();
        double* positives = typical + kTypicalStretch;
        double* totals = positives + kTypicalStretch;
        for (int32_t from = 0; from < last; from += kTypicalStretch) {
          const int32_t to = std::min(last, from + kTypicalStretch);
          for (int32_t i = from; i < to; ++i) typical[i - from] = (high[i] + low[i] + close[i]) / 3;
          const CTypical prices{typical, from};
          for (int32_t i = from; i < to; ++i) {
            AdvanceSums(s, i, prices, volume);
            positives[i - from] = s.positive;
            totals[i - from] = s.positive + s.negative;
          }
          const int32_t start = std::max(from, n);
          if (start < to) Indexes(positives + (start - from), totals + (start - from), out + (start - n), to - start);
        }
        m_steps.Now() = s;
      },
      [&](int32_t i) { LiveStep(i, next); });
}

template <class Typical, class Column>
double CStudyMFI::Advance(State& s, int32_t i, const Typical& typical, const Column& volume) {
  AdvanceSums(s, i, typical, volume);
  return i < m_periods[0] ? 0.0 : Index(s.positive, s.positive + s.negative);
}

void CStudyMFI::Indexes(const double* positives, const double* totals, double* out, int32_t count) {
  int32_t k = 0;
#if defined(CV_SIMD_AVX2)
  if (WideRoute()) k = IndexesInQuads(positives, totals, out, count);
#endif
#if defined(__SSE2__)
  const __m128d hundred = _mm_set1_pd(100.0), least = _mm_set1_pd(kLeastTotal);
  for (; k + 2 <= count; k += 2) {
    const __m128d total = _mm_loadu_pd(totals + k);
    const __m128d index = _mm_div_pd(_mm_mul_pd(hundred, _mm_loadu_pd(positives + k)), total);
    _mm_storeu_pd(out + k, _mm_and_pd(_mm_cmpgt_pd(total, least), index));
  }
#endif
  for (; k < count; ++k) out[k] = Index(positives[k], totals[k]);
}

template <class Typical, class Column>
void CStudyMFI::AdvanceSums(State& s, int32_t i, const Typical& typical, const Column& volume) {
  const int32_t n = m_periods[0];
  const size_t at = static_cast<size_t>(i);
  const double tp = typical[at];
  // The bar's own volume, not the cumulative one; a flow is at least 1.
  const double flow = std::max(1.0, tp * volume[at]);
  // Each choice below is taken without a branch: rising and falling prices
  // come in no order a branch could foresee. A sum moved by 0 stays exact.
  const bool rising = i >= 1 && tp > s.previousTypical;
  const bool falling = i >= 1 && tp < s.previousTypical;
  s.previousTypical = tp;
  s.positive += KeepIf(rising, flow);
  s.positiveCount += rising;
  s.negative += KeepIf(falling, flow);
  s.negativeCount += falling;
  const size_t slot = s.at;
  s.at = slot + 1 == m_signed.size() ? 0 : slot + 1;
  // The window holds the flows of bars i - n + 1 to i; bar 0 has none.
  const double leaving = i - n >= 1 ? m_signed[s.at] : 0.0;
  m_signed[slot] = KeepIf(rising, flow) - KeepIf(falling, flow);
  const bool leavesPositive = leaving > 0;
  const bool leavesNegative = leaving < 0;
  s.positive -= KeepIf(leavesPositive, leaving);
  s.positiveCount -= leavesPositive;
  // Seldom: a branch off the sums' chain.
  if (leavesPositive && s.positiveCount == 0) [[unlikely]]
    s.positive = 0.0;
  s.negative += KeepIf(leavesNegative, leaving);
  s.negativeCount -= leavesNegative;
  if (leavesNegative && s.negativeCount == 0) [[unlikely]]
    s.negative = 0.0;
}

void CStudyMFI::LiveStep(int32_t i, const CPriceBar* next) {
  const CLiveColumn high = LiveColumn(*m_pSeries, kColumnHigh, next);
  const CLiveColumn low = LiveColumn(*m_pSeries, kColumnLow, next);
  const CLiveColumn close = LiveColumn(*m_pSeries, kColumnClose, next);
  const auto typical = [&](size_t j) { return (high[j] + low[j] + close[j]) / 3; };
  const double index =
      Advance(m_steps.Now(), i, CLiveTypical<decltype(typical)>{typical}, LiveColumn(*m_pSeries, kColumnVolume, next));
  if (i >= m_periods[0]) m_values[0].push_back({i, index});
}

void CStudyMFI::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; }, [&](int32_t i) { LiveStep(i, &bar); });
}

void CStudyMFI::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, nullptr); });
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyMFI::MakeNew(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyMFI>(chart, series, 0, kBuiltInPeriod);
}
