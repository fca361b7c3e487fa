#include "studies/indicators/study_uos.h"

#include <algorithm>
#include <cmath>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"

namespace {

constexpr int16_t kUosType = 574;
constexpr int32_t kUosLineColor = 2;

double TrueRange(double h, double l, double previousClose) {
  return std::max({h - l, h - previousClose, previousClose - l});
}
double BuyingPressure(double l, double c, double previousClose) { return c - std::min(l, previousClose); }

// Buying pressure over true range; 0 for a window without range.
double Ratio(double bp, double tr) { return std::fabs(tr) <= 0.0001 ? 0.0 : bp / tr; }

// Bars to a stretch on the wide route: their sums stay in the cache until
// their oscillators are taken.
constexpr size_t kStretch = 256;

#if defined(CV_SIMD_AVX2)
// The oscillators of `count` bars whose sums are rows of `sums` (bp of the
// three windows, then tr, kStretch apart), four bars to an instruction, each
// as OscillatorOf takes it; gives where it stopped.
CV_WIDE_FUNCTION size_t OscillatorsInQuads(const double* sums, size_t count, double w1, double w2, double w3,
                                           double scale, double* out) {
  const __m256d sign = _mm256_set1_pd(-0.0);
  const __m256d small = _mm256_set1_pd(0.0001);
  const __m256d weight[3] = {_mm256_set1_pd(w1), _mm256_set1_pd(w2), _mm256_set1_pd(w3)};
  const __m256d s = _mm256_set1_pd(scale);
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    __m256d terms[3];
    for (size_t w = 0; w < 3; ++w) {
      const __m256d bp = _mm256_loadu_pd(sums + w * kStretch + k);
      const __m256d tr = _mm256_loadu_pd(sums + (3 + w) * kStretch + k);
      const __m256d none = _mm256_cmp_pd(_mm256_andnot_pd(sign, tr), small, _CMP_LE_OQ);
      terms[w] = _mm256_mul_pd(weight[w], _mm256_andnot_pd(none, _mm256_div_pd(bp, tr)));
    }
    _mm256_storeu_pd(out + k, _mm256_mul_pd(_mm256_add_pd(_mm256_add_pd(terms[0], terms[1]), terms[2]), s));
  }
  return k;
}
#endif

}  // namespace

CStudyUOS::CStudyUOS() { Init(); }

CStudyUOS::CStudyUOS(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t a, uint16_t b, uint16_t c)
    : CStudy(chart, series, seriesIndex) {
  SetPeriods(a, b, c);
  Init();
}

void CStudyUOS::Init() {
  m_lineCount = 1;
  m_type = kUosType;
  m_lineStyles[0].color = kUosLineColor;
  SetSingleHorizonLine(m_horizonLines, 50.0);
  LoadDefaultStyles();
}

void CStudyUOS::SetPeriods(uint16_t a, uint16_t b, uint16_t c) {
  std::array<uint16_t, 3> p{};
  for (size_t i = 0; i < 3; ++i)
    p[i] = static_cast<uint16_t>(std::clamp<int32_t>(i == 0 ? a : i == 1 ? b : c, kPeriodLow, kPeriodHigh));
  std::sort(p.begin(), p.end());
  m_n3 = p[0];
  m_n2 = p[1];
  m_n1 = p[2];
}

uint16_t CStudyUOS::GetPeriod(int index) const {
  switch (index) {
    case 1: return m_n3;
    case 2: return m_n2;
    case 3: return m_n1;
    default: return 7;
  }
}

// ---- computation ----

bool CStudyUOS::CanCompute() const { return m_pSeries && m_n1 > 1 && IsPricedSeries(); }

CStudyUOS::Weights CStudyUOS::OscillatorWeights() const {
  Weights w;
  w.w1 = static_cast<double>(m_n3) * m_n2;
  w.w2 = static_cast<double>(m_n3) * m_n1;
  w.w3 = static_cast<double>(m_n2) * m_n1;
  // The weights' sum is the same for every bar: its scale is taken once.
  w.scale = 100 / (w.w1 + w.w2 + w.w3);
  return w;
}

double CStudyUOS::OscillatorOf(const Sums& s, const Weights& w) {
  const double a1 = Ratio(s.bp[0], s.tr[0]);
  const double a2 = Ratio(s.bp[1], s.tr[1]);
  const double a3 = Ratio(s.bp[2], s.tr[2]);
  return (w.w1 * a1 + w.w2 * a2 + w.w3 * a3) * w.scale;
}

double CStudyUOS::Oscillator(const Sums& s) const { return OscillatorOf(s, OscillatorWeights()); }

void CStudyUOS::Compute(const CPriceBar* next) {
  ClearValues();
  if (!CanCompute()) return;
  const int32_t held = m_pSeries->GetBarCount();
  const int32_t count = held + (next ? 1 : 0);
  const int32_t n1 = m_n1;
  if (count <= n1) return;
  // One buying pressure and true range per bar from the second; value j
  // belongs to bar j + 1.
  const size_t values = static_cast<size_t>(count - 1);
  m_bp.resize(values);
  m_tr.resize(values);
  double* bp = m_bp.data();
  double* tr = m_tr.data();
  const double* high = m_pSeries->GetColumn(kColumnHigh).data();
  const double* low = m_pSeries->GetColumn(kColumnLow).data();
  const double* close = m_pSeries->GetColumn(kColumnClose).data();
  for (int32_t i = 1; i < held; ++i) {
    const double cp = close[i - 1];
    bp[i - 1] = BuyingPressure(low[i], close[i], cp);
    tr[i - 1] = TrueRange(high[i], low[i], cp);
  }
  if (next) {
    const double cp = close[held - 1];
    bp[held - 1] = BuyingPressure(next->GetLow(), next->GetClose(), cp);
    tr[held - 1] = TrueRange(next->GetHigh(), next->GetLow(), cp);
  }
  const std::array<int32_t, 3> lengths{n1, m_n2, m_n3};
  // The first windows all end with value n1 - 1.
  Sums sums;
  for (size_t w = 0; w < 3; ++w)
    for (int32_t j = n1 - lengths[w]; j < n1; ++j) {
      sums.bp[w] += bp[j];
      sums.tr[w] += tr[j];
    }
  double* out = m_values[0].Run(n1, values - static_cast<size_t>(n1) + 1);
  const Weights weights = OscillatorWeights();
  out[0] = OscillatorOf(sums, weights);
  Sums before = sums;
  const auto slide = [&](int32_t p) {
    before = sums;
    for (size_t w = 0; w < 3; ++w) {
      const int32_t leaving = p - lengths[w];
      // The sum waits on one addition a bar.
      sums.bp[w] = sums.bp[w] + (bp[p] - bp[leaving]);
      sums.tr[w] = sums.tr[w] + (tr[p] - tr[leaving]);
    }
  };
  int32_t p = n1;
#if defined(CV_SIMD_AVX2)
  if (WideRoute()) {
    // A stretch's sums first, then their oscillators several bars to an
    // instruction: the three divisions of a bar wait on no sum.
    m_stretchSums.resize(6 * kStretch);
    double* rows = m_stretchSums.data();
    while (p < static_cast<int32_t>(values)) {
      const size_t count = std::min(kStretch, values - static_cast<size_t>(p));
      for (size_t k = 0; k < count; ++k) {
        slide(p + static_cast<int32_t>(k));
        for (size_t w = 0; w < 3; ++w) {
          rows[w * kStretch + k] = sums.bp[w];
          rows[(3 + w) * kStretch + k] = sums.tr[w];
        }
      }
      double* points = out + (p - n1 + 1);
      for (size_t k = OscillatorsInQuads(rows, count, weights.w1, weights.w2, weights.w3, weights.scale, points);
           k < count; ++k) {
        Sums one;
        for (size_t w = 0; w < 3; ++w) {
          one.bp[w] = rows[w * kStretch + k];
          one.tr[w] = rows[(3 + w) * kStretch + k];
        }
        points[k] = OscillatorOf(one, weights);
      }
      p += static_cast<int32_t>(count);
    }
  }
#endif
  for (; p < static_cast<int32_t>(values); ++p) {
    slide(p);
    out[p - n1 + 1] = OscillatorOf(sums, weights);
  }
  m_sums = sums;
  m_sumsBefore = before;
}

void CStudyUOS::SetStudyData() { Compute(nullptr); }

void CStudyUOS::Slide(Sums& sums, int32_t p, const CPriceBar& bar, double previousClose) const {
  const double bpIn = BuyingPressure(bar.GetLow(), bar.GetClose(), previousClose);
  const double trIn = TrueRange(bar.GetHigh(), bar.GetLow(), previousClose);
  const std::array<int32_t, 3> lengths{m_n1, m_n2, m_n3};
  for (size_t w = 0; w < 3; ++w) {
    // The leaving value belongs to the bar after value position p - length.
    const int32_t leavingBar = p - lengths[w] + 1;
    const CPriceBar& out = *m_pSeries->PeekBar(leavingBar);
    const double outPrevious = m_pSeries->PeekBar(leavingBar - 1)->GetClose();
    // As a full computation slides: the sum waits on one addition.
    sums.bp[w] = sums.bp[w] + (bpIn - BuyingPressure(out.GetLow(), out.GetClose(), outPrevious));
    sums.tr[w] = sums.tr[w] + (trIn - TrueRange(out.GetHigh(), out.GetLow(), outPrevious));
  }
}

void CStudyUOS::AddBar(const CPriceBar& bar, int32_t position) {
  if (!CanCompute()) return;
  if (m_values[0].empty()) {
    // The first point may come with this bar.
    Compute(&bar);
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  m_sumsBefore = m_sums;
  Slide(m_sums, held - 1, bar, m_pSeries->GetLastBar()->GetClose());
  m_values[0].push_back({position, Oscillator(m_sums)});
}

void CStudyUOS::UpdateLastBar() {
  if (!CanCompute()) return;
  CStudyValueArray& line = m_values[0];
  // The first point was summed, not slid: it is computed again whole.
  if (line.size() < 2) {
    Compute(nullptr);
    return;
  }
  const int32_t held = m_pSeries->GetBarCount();
  m_sums = m_sumsBefore;
  Slide(m_sums, held - 2, *m_pSeries->GetLastBar(), m_pSeries->PeekBar(held - 2)->GetClose());
  line.back().value = Oscillator(m_sums);
}

// ---- parameters, styles, archive ----

std::unique_ptr<CStudyParamData> CStudyUOS::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_n3, &m_n2, &m_n1);
  return page;
}

bool CStudyUOS::Properties() {
  const bool ok = CStudy::Properties();
  // The page keeps the order entered; the windows need the longest first.
  SetPeriods(m_n1, m_n2, m_n3);
  return ok;
}

void CStudyUOS::FillDefaultParams(CStudyParamData& page) {
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = 7;
    trix->m_period2 = 14;
    trix->m_period3 = 28;
    return;
  }
  SetPeriods(7, 14, 28);
}

void CStudyUOS::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    ar.WriteWord(m_n1);
    ar.WriteWord(m_n2);
    ar.WriteWord(m_n3);
    return;
  }
  const uint16_t a = ar.ReadWord();
  const uint16_t b = ar.ReadWord();
  const uint16_t c = ar.ReadWord();
  SetPeriods(a, b, c);
}
