#include "studies/indicators/study_wad.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "history/series/price_series.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/indicators/study_common.h"

CStudyWAD::CStudyWAD() { Init(); }

CStudyWAD::CStudyWAD(CChart* chart, CPriceSeries* series, int16_t seriesIndex) : CStudy(chart, series, seriesIndex) {
  Init();
}

void CStudyWAD::Init() {
  m_lineCount = 1;
  m_type = 539;
  m_lineStyles[0].color = 23;
  LoadDefaultStyles();
}

double CStudyWAD::Step(double close, double high, double low, double previousClose) {
  const double change = close - previousClose;
  // Both candidates first, then a choice: the direction of a random walk
  // cannot be predicted, and selecting is cheaper than a missed branch.
  const double rising = close - std::min(previousClose, low);
  const double falling = close - std::max(previousClose, high);
  const uint64_t up = std::bit_cast<uint64_t>(KeepIf(change > 1e-10, rising));
  const uint64_t down = std::bit_cast<uint64_t>(KeepIf(change < -1e-10, falling));
  return std::bit_cast<double>(up | down);
}

namespace {

#if defined(CV_SIMD_AVX2)
// Step of bars from..to - 1 into out[i - 1], four at a time and to the bit
// as Step takes each; gives the first bar not done.
CV_WIDE_FUNCTION int32_t StepsInQuads(const double* close, const double* high, const double* low, int32_t from,
                                      int32_t to, double* out) {
  const __m256d above = _mm256_set1_pd(1e-10);
  const __m256d below = _mm256_set1_pd(-1e-10);
  int32_t i = from;
  for (; i + 4 <= to; i += 4) {
    const __m256d c = _mm256_loadu_pd(close + i);
    const __m256d before = _mm256_loadu_pd(close + i - 1);
    const __m256d change = _mm256_sub_pd(c, before);
    // min and max with the bar's own price first choose as std::min and
    // std::max with the close before first do.
    const __m256d rising = _mm256_sub_pd(c, _mm256_min_pd(_mm256_loadu_pd(low + i), before));
    const __m256d falling = _mm256_sub_pd(c, _mm256_max_pd(_mm256_loadu_pd(high + i), before));
    const __m256d up = _mm256_and_pd(_mm256_cmp_pd(change, above, _CMP_GT_OQ), rising);
    const __m256d down = _mm256_and_pd(_mm256_cmp_pd(change, below, _CMP_LT_OQ), falling);
    _mm256_storeu_pd(out + i - 1, _mm256_or_pd(up, down));
  }
  return i;
}
#endif

}  // namespace

void CStudyWAD::SetStudyData() { ComputeLines(nullptr); }

void CStudyWAD::ComputeLines(const CPriceBar* next) {
  ClearValues();
  if (!m_pSeries) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  if (count < 2) return;
  double* out = m_values[0].Run(1, static_cast<size_t>(count - 1));
  // Two bars at least, so the series holds the first.
  const double* closes = m_pSeries->GetColumn(kColumnClose).data();
  const double* highs = m_pSeries->GetColumn(kColumnHigh).data();
  const double* lows = m_pSeries->GetColumn(kColumnLow).data();
  // A stretch of bars at a time: their steps first, several bars to an
  // instruction on the wide route, then the total through them while they
  // are in the cache, which waits on one addition a bar.
  constexpr int32_t kStretch = 2048;
  double total = 0.0;
  for (int32_t from = 1; from < held; from += kStretch) {
    const int32_t to = std::min(held, from + kStretch);
    int32_t i = from;
#if defined(CV_SIMD_AVX2)
    if (WideRoute()) i = StepsInQuads(closes, highs, lows, i, to, out);
#endif
    for (; i < to; ++i) out[i - 1] = Step(closes[i], highs[i], lows[i], closes[i - 1]);
    for (i = from; i < to; ++i) out[i - 1] = total += out[i - 1];
  }
  const double previousClose = closes[held - 1];
  if (next) {
    total += Step(next->GetClose(), next->GetHigh(), next->GetLow(), previousClose);
    out[held - 1] = total;
  }
}

void CStudyWAD::AddBar(const CPriceBar& bar, int32_t position) {
  if (m_values[0].empty() || !m_pSeries || m_pSeries->GetBarCount() == 0) {
    // A series of one bar has no point to carry on from: rebuild with the
    // new bar, which then gets its first point.
    ComputeLines(&bar);
    CheckMinder();
    return;
  }
  const double previousClose = m_pSeries->GetLastBar()->GetClose();
  const double step = Step(bar.GetClose(), bar.GetHigh(), bar.GetLow(), previousClose);
  m_values[0].push_back({position, m_values[0].back().value + step});
  CheckMinder();
}

void CStudyWAD::UpdateLastBar() {
  CStudyValueArray& line = m_values[0];
  if (line.empty() || !m_pSeries) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < 2 || line.back().bar != count - 1) return;
  const CPriceBar& bar = *m_pSeries->PeekBar(count - 1);
  const double step = Step(bar.GetClose(), bar.GetHigh(), bar.GetLow(), m_pSeries->PeekBar(count - 2)->GetClose());
  const double previous = line.size() < 2 ? 0.0 : line[line.size() - 2].value;
  line.back().value = previous + step;
}
