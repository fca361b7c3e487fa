#include "studies/indicators/study_sd.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"

CStudySD::CStudySD() {
  m_type = 531;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_param1 = 1;
  LoadDefaultStyles();
}

CStudySD::CStudySD(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, int32_t multiplier)
    : CStudySMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_type = 531;
  m_lineCount = 1;
  m_defaultPeriod = kBuiltInPeriod;
  m_param1 = multiplier;
  LoadDefaultStyles();
}

std::string CStudySD::GetTitle() const { return "SD(" + std::to_string(m_periods[0]) + ")"; }

uint16_t CStudySD::GetPeriod2(int) const { return static_cast<uint16_t>(m_param1 & 0xFFFF); }

void CStudySD::Serialize(CArchive& ar) {
  CStudySMA::Serialize(ar);
  if (ar.IsLoading()) {
    m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
    // Files that kept no multiplier hold 0 in its place.
    if (m_param1 == 0) m_param1 = 1;
  }
}

std::unique_ptr<CStudyParamData> CStudySD::CreateParamData() {
  auto page = std::make_unique<CStdSDParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_param1, &m_sheetPrice);
  return page;
}

bool CStudySD::Properties() {
  const bool ok = PropertiesWithPrice(*this, m_sheetPrice);
  // The page checks no range: a period of 0 becomes 1.
  m_periods[0] = std::clamp(m_periods[0], kPeriodLow, kPeriodHigh);
  return ok;
}

void CStudySD::FillDefaultParams(CStudyParamData& page) {
  if (auto* sd = dynamic_cast<CStdSDParaData*>(&page)) {
    sd->m_period = kBuiltInPeriod;
    sd->m_deviation = 1;
    sd->m_price = 3;
    return;
  }
  m_periods[0] = kBuiltInPeriod;
  m_param1 = 1;
  m_priceField = 3;
}

void CStudySD::SetStudyData() { Compute(nullptr); }

namespace {

#if defined(__SSE2__)
// The points of variances two at a time, as Deviation takes each; gives where
// it stopped.
size_t DeviationsInPairs(double* v, size_t from, size_t count, double multiplier) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d m = _mm_set1_pd(multiplier);
  size_t k = from;
  for (; k + 2 <= count; k += 2) {
    const __m128d variance = _mm_loadu_pd(v + k);
    const __m128d root = _mm_and_pd(_mm_cmpgt_pd(variance, zero), _mm_sqrt_pd(variance));
    _mm_storeu_pd(v + k, _mm_mul_pd(root, m));
  }
  return k;
}
#endif

#if defined(CV_SIMD_AVX2)
CV_WIDE_FUNCTION size_t DeviationsInQuads(double* v, size_t from, size_t count, double multiplier) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d m = _mm256_set1_pd(multiplier);
  size_t k = from;
  for (; k + 4 <= count; k += 4) {
    const __m256d variance = _mm256_loadu_pd(v + k);
    const __m256d root = _mm256_and_pd(_mm256_cmp_pd(variance, zero, _CMP_GT_OQ), _mm256_sqrt_pd(variance));
    _mm256_storeu_pd(v + k, _mm256_mul_pd(root, m));
  }
  return k;
}
#endif

#if defined(CV_SIMD_AVX2)
CV_WIDE_CODE_BEGIN

// Values at p + offset + c for c in 0..3 from each of the four rows, as
// columns: column c holds the rows' values at c.
struct QuadRows {
  const double* row[4];
  void Load(int32_t offset, __m256d (&column)[4]) const {
    for (int l = 0; l < 4; ++l) column[l] = _mm256_loadu_pd(row[l] + offset);
    Transpose4(column[0], column[1], column[2], column[3]);
  }
  __m256d At(int32_t offset) const {
    return _mm256_set_pd(row[3][offset], row[2][offset], row[1][offset], row[0][offset]);
  }
};

// The deviations of four stretches of n bars side by side, a stretch to a
// lane, from bar `from` on: each lane takes its sums afresh at its first bar
// and slides them over the rest in the same order as the single-bar road, so
// the points are the same to the bit. `flatRuns` are the runs of equal
// prices up to each stretch's first bar; out[i - n + 1] takes bar i's point.
void DeviationsOfFourStretches(const double* p, double* out, int32_t from, int32_t n, const int32_t (&flatRuns)[4],
                               double multiplier) {
  const __m256d inverse = _mm256_set1_pd(1.0 / n);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d period = _mm256_set1_pd(n);
  const __m256d m = _mm256_set1_pd(multiplier);
  const QuadRows bars{{p + from, p + from + n, p + from + 2 * n, p + from + 3 * n}};
  const __m256d anchor = bars.At(0);
  // Fresh sums over the window that ends at each stretch's first bar.
  __m256d devSum = zero, devSquares = zero;
  const auto add = [&](__m256d x) {
    const __m256d d = _mm256_sub_pd(x, anchor);
    devSum = _mm256_add_pd(devSum, d);
    devSquares = _mm256_add_pd(devSquares, _mm256_mul_pd(d, d));
  };
  int32_t t = 1 - n;
  for (__m256d c[4]; t + 4 <= 1; t += 4) {
    bars.Load(t, c);
    for (const __m256d& x : c) add(x);
  }
  for (; t <= 0; ++t) add(bars.At(t));
  __m256d run = _mm256_set_pd(flatRuns[3], flatRuns[2], flatRuns[1], flatRuns[0]);
  const auto point = [&](__m256d variance) {
    variance = _mm256_andnot_pd(_mm256_cmp_pd(run, period, _CMP_GE_OQ), variance);
    const __m256d root = _mm256_and_pd(_mm256_cmp_pd(variance, zero, _CMP_GT_OQ), _mm256_sqrt_pd(variance));
    return _mm256_mul_pd(root, m);
  };
  const auto slide = [&](__m256d x, __m256d before, __m256d old) {
    run = _mm256_add_pd(_mm256_and_pd(_mm256_cmp_pd(x, before, _CMP_EQ_OQ), run), one);
    const __m256d d = _mm256_sub_pd(x, anchor);
    const __m256d d0 = _mm256_sub_pd(old, anchor);
    devSum = _mm256_add_pd(devSum, _mm256_sub_pd(d, d0));
    devSquares = _mm256_add_pd(devSquares, _mm256_sub_pd(_mm256_mul_pd(d, d), _mm256_mul_pd(d0, d0)));
  };
  const auto variance = [&] {
    const __m256d mean = _mm256_mul_pd(devSum, inverse);
    return _mm256_sub_pd(_mm256_mul_pd(devSquares, inverse), _mm256_mul_pd(mean, mean));
  };
  double* rows[4] = {out + from - n + 1, out + from + 1, out + from + n + 1, out + from + 2 * n + 1};
  {
    alignas(32) double first[4];
    _mm256_store_pd(first, point(variance()));
    for (int l = 0; l < 4; ++l) rows[l][0] = first[l];
  }
  int32_t k = 1;
  for (__m256d x[4], before[4], old[4]; k + 4 <= n; k += 4) {
    bars.Load(k, x);
    bars.Load(k - 1, before);
    bars.Load(k - n, old);
    __m256d v[4];
    for (int c = 0; c < 4; ++c) {
      slide(x[c], before[c], old[c]);
      v[c] = point(variance());
    }
    Transpose4(v[0], v[1], v[2], v[3]);
    for (int l = 0; l < 4; ++l) _mm256_storeu_pd(rows[l] + k, v[l]);
  }
  for (; k < n; ++k) {
    slide(bars.At(k), bars.At(k - 1), bars.At(k - n));
    alignas(32) double v[4];
    _mm256_store_pd(v, point(variance()));
    for (int l = 0; l < 4; ++l) rows[l][k] = v[l];
  }
}

CV_WIDE_CODE_END
#endif

}  // namespace

void CStudySD::Compute(const CPriceBar* next) {
  ClearValues();
  m_steps.Reset();
  m_stepped = 0;
  if (!m_pSeries || m_periods[0] < kPeriodLow) return;
  ApplyTickPriceRule();
  const std::span<const double> prices = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch);
  const size_t count = prices.size();
  m_stepped = count;
  const int32_t n = m_periods[0];
  m_steps.StepAllFast(
      *this, count,
      [&](int32_t last) {
        // Every bar but the newest: the variances of a few hundred bars
        // first, in place, then their square roots, several bars to an
        // instruction.
        State s = m_steps.Now();
        const double* p = prices.data();
        for (int32_t i = 0; i < n - 1 && i < last; ++i) Step(s, i, p);
        m_steps.Now() = s;
        if (last < n) return;
        const size_t points = static_cast<size_t>(last - n + 1);
        double* out = m_values[0].Run(n - 1, points);
        // As Step takes each bar, a stretch between two fresh sums at a
        // time, two stretches side by side: the bars of one wait on nothing
        // but its own sums, and the two chains of sums run at once.
        const int32_t stretch = n;
        const double inverse = 1.0 / n;
        struct Lane {
          double devSum, devSquares, anchor;
          int32_t flatRun;
        };
        // The square roots of points [from, to), while they are in the cache.
        const double multiplier = m_param1;
        const auto finish = [&](size_t from, size_t to) {
          size_t k = from;
#if defined(CV_SIMD_AVX2)
          if (WideRoute()) k = DeviationsInQuads(out, k, to, multiplier);
#endif
#if defined(__SSE2__)
          k = DeviationsInPairs(out, k, to, multiplier);
#endif
          for (; k < to; ++k) out[k] = Deviation(out[k]);
        };
        double first = 0.0;
        // Step's fresh start at bar `from`, inline: the sums about its price
        // and the run of equal prices up to it (at most n of them matter).
        const auto flatRunTo = [&](int32_t from) {
          int32_t run = 1;
          for (int32_t j = from; j > 0 && j > from - n && p[j] == p[j - 1]; --j) ++run;
          return run;
        };
        const auto fresh = [&](int32_t from) {
          Lane lane{0.0, 0.0, p[from], flatRunTo(from)};
          for (int32_t j = from - n + 1; j <= from; ++j) {
            const double d = p[j] - lane.anchor;
            lane.devSum += d;
            lane.devSquares += d * d;
          }
          const double mean = lane.devSum * inverse;
          first = lane.flatRun >= n ? 0.0 : lane.devSquares * inverse - mean * mean;
          return lane;
        };
        const auto bar = [&](Lane& lane, int32_t i) {
          lane.flatRun = (lane.flatRun & -static_cast<int32_t>(p[i] == p[i - 1])) + 1;
          const double d = p[i] - lane.anchor;
          const double d0 = p[i - n] - lane.anchor;
          lane.devSum += d - d0;
          lane.devSquares += d * d - d0 * d0;
          const double mean = lane.devSum * inverse;
          const double variance = lane.devSquares * inverse - mean * mean;
          return lane.flatRun >= n ? 0.0 : variance;
        };
        int32_t from = n - 1;
#if defined(CV_SIMD_AVX2)
        if (WideRoute()) {
          for (; from + 4 * stretch <= last; from += 4 * stretch) {
            int32_t runs[4];
            for (int l = 0; l < 4; ++l) runs[l] = flatRunTo(from + l * stretch);
            DeviationsOfFourStretches(p, out, from, n, runs, multiplier);
          }
        }
#endif
        for (; from + 2 * stretch <= last; from += 2 * stretch) {
          Lane a = fresh(from);
          out[from - n + 1] = first;
          Lane b = fresh(from + stretch);
          out[from + stretch - n + 1] = first;
          for (int32_t k = 1; k < stretch; ++k) {
            const int32_t i = from + k, j = i + stretch;
            out[i - n + 1] = bar(a, i);
            out[j - n + 1] = bar(b, j);
          }
          finish(static_cast<size_t>(from - n + 1), static_cast<size_t>(from + 2 * stretch - n + 1));
        }
        for (; from < last; from += stretch) {
          Lane a = fresh(from);
          out[from - n + 1] = first;
          const int32_t to = std::min(last, from + stretch);
          for (int32_t i = from + 1; i < to; ++i) out[i - n + 1] = bar(a, i);
          finish(static_cast<size_t>(from - n + 1), static_cast<size_t>(to - n + 1));
        }
        // The state after bar last - 1, as Step leaves it.
        const int32_t lastFrom = n - 1 + (last - n) / stretch * stretch;
        Lane a = fresh(lastFrom);
        for (int32_t i = lastFrom + 1; i < last; ++i) bar(a, i);
        s.anchor = a.anchor;
        s.devSum = a.devSum;
        s.devSquares = a.devSquares;
        s.flatRun = a.flatRun;
        s.slid = last - 1 - lastFrom;
        m_steps.Now() = s;
      },
      [&](int32_t i) { LiveStep(i, CLivePrices(*m_pSeries, m_priceField, next)); });
}

template <class Prices>
double CStudySD::Step(State& s, int32_t i, const Prices& p) const {
  const int32_t n = m_periods[0];
  const auto at = [&p](int32_t j) { return p[static_cast<size_t>(j)]; };
  s.flatRun = i > 0 && at(i) == at(i - 1) ? s.flatRun + 1 : 1;
  if (i < n - 1) return -1.0;
  if (i == n - 1 || ++s.slid == n) {
    s.slid = 0;
    s.anchor = at(i);
    s.devSum = 0.0;
    s.devSquares = 0.0;
    for (int32_t j = i - n + 1; j <= i; ++j) {
      const double d = at(j) - s.anchor;
      s.devSum += d;
      s.devSquares += d * d;
    }
  } else {
    const double d = at(i) - s.anchor;
    const double d0 = at(i - n) - s.anchor;
    s.devSum += d - d0;
    s.devSquares += d * d - d0 * d0;
  }
  if (s.flatRun >= n) return 0.0;
  const double inverse = 1.0 / n;
  const double mean = s.devSum * inverse;
  return s.devSquares * inverse - mean * mean;
}

void CStudySD::LiveStep(int32_t i, const CLivePrices& prices) {
  const double variance = Step(m_steps.Now(), i, prices);
  if (i >= m_periods[0] - 1) m_values[0].push_back({i, Deviation(variance)});
}

void CStudySD::AddBar(const CPriceBar& bar, int32_t position) {
  m_steps.AddBar(
      *this, position, m_stepped, [&] { Compute(&bar); }, [&] { ++m_stepped; },
      [&](int32_t i) { LiveStep(i, CLivePrices(*m_pSeries, m_priceField, &bar)); });
}

void CStudySD::UpdateLastBar() {
  m_steps.UpdateLastBar(
      *this, m_stepped, [this] { Compute(nullptr); }, [](const CPriceBar&) {},
      [this](int32_t i) { LiveStep(i, CLivePrices(*m_pSeries, m_priceField)); });
}

// ---- study factory ----

// The built-in parameter text: "5,3,1," (period, multiplier, price index).
std::unique_ptr<CStudy> CStudySD::MakeNew(CChart* chart, CPriceSeries* series, int) {
  auto study = std::make_unique<CStudySD>(chart, series, 0, kBuiltInPeriod, 3);
  study->SetPriceField(1);
  return study;
}

// The deviation page: period u16[0], multiplier i32[0], price i32[1].
void CStudySD::ApplyNew(CStudy& study, const CNewStudyParamVars& vars) {
  auto& sd = static_cast<CStudySD&>(study);
  sd.m_periods[0] = std::clamp(vars.u16[0], kPeriodLow, kPeriodHigh);
  sd.m_param1 = vars.i32[0];
  if (vars.i32[1] >= 0) sd.SetPriceField(vars.i32[1]);
}
