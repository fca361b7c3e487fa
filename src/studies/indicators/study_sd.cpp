#include "studies/indicators/study_sd.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/framework/param_period.h"
#include "studies/framework/study_param_catalog.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_flow_common.h"
#include "studies/indicators/study_simd.h"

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

#if defined(CV_STUDY_AVX2)
__attribute__((target("avx2"))) size_t DeviationsInQuads(double* v, size_t from, size_t count, double multiplier) {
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
#if defined(CV_STUDY_AVX2)
          if (StudyWideRoute()) k = DeviationsInQuads(out, k, to, multiplier);
#endif
#if defined(__SSE2__)
          k = DeviationsInPairs(out, k, to, multiplier);
#endif
          for (; k < to; ++k) out[k] = Deviation(out[k]);
        };
        double first = 0.0;
        // Step's fresh start at bar `from`, inline: the sums about its price
        // and the run of equal prices up to it (at most n of them matter).
        const auto fresh = [&](int32_t from) {
          Lane lane{0.0, 0.0, p[from], 1};
          for (int32_t j = from - n + 1; j <= from; ++j) {
            const double d = p[j] - lane.anchor;
            lane.devSum += d;
            lane.devSquares += d * d;
          }
          for (int32_t j = from; j > 0 && j > from - n && p[j] == p[j - 1]; --j) ++lane.flatRun;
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
