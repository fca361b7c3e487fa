/*
 * Steps the index in two passes over each block: first every bar's growth factor goes into the
 * output array, several bars to an instruction, then a running product turns those factors into
 * index values in the same array. Bars the wide passes leave over go through NextOf one at a time.
 * StepBars picks the kind once and the templates carry it from there, while the constructors and
 * factory functions settle it through Init.
 */
#include "studies/indicators/study_nvi.h"

#include <algorithm>

#include "platform/simd.h"

CStudyNVI::CStudyNVI(int16_t kind) { Init(kind); }

CStudyNVI::CStudyNVI(CChart* chart, CPriceSeries* series, int16_t seriesIndex, int16_t kind)
    : CStudyPriceVolume(chart, series, seriesIndex) {
  Init(kind);
}

void CStudyNVI::Init(int16_t kind) {
  // Any value other than kPositive becomes kNegative, so the later tests need only two cases.
  m_kind = kind == kPositive ? kPositive : kNegative;
  m_type = m_kind == kPositive ? 528 : 527;
  m_lineCount = 1;
  LoadDefaultStyles();
}

std::string CStudyNVI::GetTitle() const { return m_kind == kPositive ? "PVI" : "NVI"; }

namespace {

// Each bar's growth of the index, as NextOf takes it, into out[i] from bar
// i on while no previous price is 0; gives the first bar not done.
#if defined(CV_SIMD_AVX2)
CV_WIDE_CODE_BEGIN
template <bool Positive>
int32_t GrowthsInQuads(const double* p, const double* v, int32_t i, int32_t to, double* out) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  for (; i + 4 <= to; i += 4) {
    const __m256d before = _mm256_loadu_pd(p + i - 1);
    // A zero divisor in any of the four lanes leaves the whole block unwritten for the narrower
    // steps.
    if (_mm256_movemask_pd(_mm256_cmp_pd(before, zero, _CMP_EQ_OQ)) != 0) break;
    const __m256d change = _mm256_div_pd(_mm256_sub_pd(_mm256_loadu_pd(p + i), before), before);
    const __m256d volume = _mm256_loadu_pd(v + i);
    const __m256d volumeBefore = _mm256_loadu_pd(v + i - 1);
    const __m256d moves =
        Positive ? _mm256_cmp_pd(volume, volumeBefore, _CMP_GT_OQ) : _mm256_cmp_pd(volume, volumeBefore, _CMP_LT_OQ);
    // The mask keeps the change or turns it into 0. A price going from 50 to 55 on higher volume
    // gives 1.1 for the positive kind and exactly 1 for the negative.
    _mm256_storeu_pd(out + i, _mm256_add_pd(one, _mm256_and_pd(moves, change)));
  }
  return i;
}
CV_WIDE_CODE_END
#endif

#if defined(__SSE2__)
template <bool Positive>
int32_t GrowthsInPairs(const double* p, const double* v, int32_t i, int32_t to, double* out) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d one = _mm_set1_pd(1.0);
  for (; i + 2 <= to; i += 2) {
    const __m128d before = _mm_loadu_pd(p + i - 1);
    if (_mm_movemask_pd(_mm_cmpeq_pd(before, zero)) != 0) break;
    const __m128d change = _mm_div_pd(_mm_sub_pd(_mm_loadu_pd(p + i), before), before);
    const __m128d volume = _mm_loadu_pd(v + i);
    const __m128d volumeBefore = _mm_loadu_pd(v + i - 1);
    const __m128d moves = Positive ? _mm_cmpgt_pd(volume, volumeBefore) : _mm_cmplt_pd(volume, volumeBefore);
    _mm_storeu_pd(out + i, _mm_add_pd(one, _mm_and_pd(moves, change)));
  }
  return i;
}
#endif

}  // namespace

template <int16_t Kind>
int32_t CStudyNVI::StepBarsInBlocks(const double* prices, const double* volumes, int32_t from, int32_t last,
                                    double& value, double* out) {
  // Blocks small enough that their growths are still in the cache when the
  // index runs through them.
  constexpr int32_t kBlock = 512;
  // The index runs in a local, since a write through out could otherwise alias value and force a
  // reload.
  double now = value;
  int32_t i = from;
  while (i < last) {
    const int32_t to = std::min(last, i + kBlock);
    int32_t grown = i;
#if defined(CV_SIMD_AVX2)
    if (WideRoute()) grown = GrowthsInQuads<Kind == kPositive>(prices, volumes, grown, to, out);
#endif
#if defined(__SSE2__)
    // Goes on from where the quads stopped, so it can still take two bars ahead of a zero price.
    grown = GrowthsInPairs<Kind == kPositive>(prices, volumes, grown, to, out);
#endif
    // Two bars a step: the index waits on one product every two bars, the
    // first bar's point taken beside it.
    for (; i + 1 < grown; i += 2) {
      // Both growths are read before their slots are overwritten. From 1000, growths 1.1 and 0.5
      // give 1100 and 550.
      const double first = out[i];
      const double second = out[i + 1];
      out[i] = now * first;
      now *= first * second;
      out[i + 1] = now;
    }
    for (; i < grown; ++i) out[i] = now = now * out[i];
    for (; i < to; ++i) {
      // Fails when the previous price is 0 and the volume moves the index: the caller gets this
      // bar's number, and value holds the index up to the bar before.
      if (!NextOf<Kind>(Bar{prices[i], prices[i - 1], volumes[i], volumes[i - 1]}, now)) {
        value = now;
        return i;
      }
      out[i] = now;
    }
  }
  value = now;
  return i;
}

int32_t CStudyNVI::StepBars(const double* prices, const double* volumes, int32_t from, int32_t last, double& value,
                            double* out) const {
  if (m_kind == kPositive) return StepBarsInBlocks<kPositive>(prices, volumes, from, last, value, out);
  return StepBarsInBlocks<kNegative>(prices, volumes, from, last, value, out);
}

// ---- study factory ----

std::unique_ptr<CStudy> CStudyNVI::MakeNegative(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kNegative);
}

std::unique_ptr<CStudy> CStudyNVI::MakePositive(CChart* chart, CPriceSeries* series, int) {
  return std::make_unique<CStudyNVI>(chart, series, 0, kPositive);
}

std::unique_ptr<CStudy> CStudyNVI::EmptyNegative() { return std::make_unique<CStudyNVI>(kNegative); }

std::unique_ptr<CStudy> CStudyNVI::EmptyPositive() { return std::make_unique<CStudyNVI>(kPositive); }
