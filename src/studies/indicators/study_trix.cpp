#include "studies/indicators/study_trix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_common.h"
#include "studies/indicators/study_sma.h"
#include "studies/indicators/study_stores.h"

namespace {

constexpr int kTrixType = 516;
constexpr uint16_t kTrixDefaultPeriod = 12;
constexpr uint16_t kTrixDefaultSignal = 9;

}  // namespace

std::string SixPlaceNumber(double value) {
  // Large enough for the widest double printed without decimals.
  char number[400];
  std::snprintf(number, sizeof number, "  %.*f", LegendPlaces(value, 6), value);
  return number;
}

void DrawTwoLineLegend(CStudy& study, CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y,
                       std::string (*number)(double)) {
  dc.Save();
  bool first = true;
  for (int k = 0; k < 2; ++k) {
    if (study.GetLineType(k) == 5) continue;
    const CStudyValueArray& line = study.GetValues(k);
    double value = 0.0;
    if (useBar)
      value = study.GetValueAt(k, bar);
    else if (!line.empty())
      value = line.back().value;
    const std::string text = (first ? study.GetTitle() : std::string()) + number(value) + "  ";
    first = false;
    dc.SetTextColor(study.GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

CStudyTRIX::CStudyTRIX() {
  m_periods[0] = kTrixDefaultPeriod;
  m_periods[1] = kTrixDefaultSignal;
  InitTRIX();
}

CStudyTRIX::CStudyTRIX(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t period, uint16_t signal)
    : CStudyEMA(chart, series, seriesIndex, period, kLineMaskGroup) {
  m_periods[1] = signal;
  InitTRIX();
}

void CStudyTRIX::InitTRIX() {
  m_type = kTrixType;
  m_lineCount = 2;
  m_defaultPeriod = kTrixDefaultPeriod;
  m_defaultSignal = kTrixDefaultSignal;
  m_lineStyles[0].color = 2;
  m_lineStyles[1].color = 16;
  LoadDefaultStyles();
}

std::string CStudyTRIX::GetTitle() const {
  char text[40];
  std::snprintf(text, sizeof text, "TRIX(%d,%d)", m_periods[0], m_periods[1]);
  return text;
}

void CStudyTRIX::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  SerializeMA(ar);
  if (ar.IsStoring())
    ar.WriteWord(m_defaultSignal);
  else
    m_defaultSignal = ar.ReadWord();
}

void CStudyTRIX::DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) {
  DrawTwoLineLegend(*this, dc, bar, useBar, x, y);
}

void CStudyTRIX::FillDefaultParams(CStudyParamData& page) {
  if (auto* trix = dynamic_cast<CStdTRIXParaData*>(&page)) {
    trix->m_period1 = kTrixDefaultPeriod;
    trix->m_period2 = m_defaultSignal;
    return;
  }
  m_periods[0] = kTrixDefaultPeriod;
  m_periods[1] = m_defaultSignal;
}

std::unique_ptr<CStudyParamData> CStudyTRIX::CreateParamData() {
  auto page = std::make_unique<CStdTRIXParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1]);
  return page;
}

// Its own sheet: the two periods only, none of the moving averages' shift,
// percentage and price.
bool CStudyTRIX::Properties() { return CStudy::Properties(); }

// ---- computation ----

namespace {

#if defined(CV_SIMD_AVX2)
// Rate over v[k] (E3) and v[k - 1] (the E3 before), into v[k], four bars at a
// time from the top down to `low`; gives the lowest bar not yet done. The
// bars below are still E3, so each step reads the E3 before it.
CV_WIDE_FUNCTION int64_t RatesInQuadsDownward(double* v, int64_t top, int64_t low) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d hundred = _mm256_set1_pd(100.0);
  int64_t k = top;
  for (; k - 4 >= low; k -= 4) {
    const __m256d e3 = _mm256_loadu_pd(v + k - 3);
    const __m256d before = _mm256_loadu_pd(v + k - 4);
    const __m256d rate = _mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(e3, before), e3), hundred);
    _mm256_storeu_pd(v + k - 3, _mm256_and_pd(_mm256_cmp_pd(e3, zero, _CMP_NEQ_UQ), rate));
  }
  return k;
}
#endif

#if defined(__SSE2__)
int64_t RatesInPairsDownward(double* v, int64_t top, int64_t low) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d hundred = _mm_set1_pd(100.0);
  int64_t k = top;
  for (; k - 2 >= low; k -= 2) {
    const __m128d e3 = _mm_loadu_pd(v + k - 1);
    const __m128d before = _mm_loadu_pd(v + k - 2);
    const __m128d rate = _mm_mul_pd(_mm_div_pd(_mm_sub_pd(e3, before), e3), hundred);
    _mm_storeu_pd(v + k - 1, _mm_and_pd(_mm_cmpneq_pd(e3, zero), rate));
  }
  return k;
}
#endif

}  // namespace

double CStudyTRIX::Rate(double e3, double e3Before) {
  // An average of 0 has no rate of change to show.
  return e3 == 0.0 ? 0.0 : (e3 - e3Before) / e3 * 100;
}

void CStudyTRIX::SetStudyData() {
  ClearValues();
  Compute(nullptr);
}

void CStudyTRIX::Compute(const CPriceBar* next) {
  m_signalSum = m_signalBefore = m_signalLeaving = 0.0;
  const int32_t n = m_periods[0];
  const int32_t m = m_periods[1];
  if (!m_pSeries || n < kPeriodLow || n > kPeriodHigh || m < kPeriodLow || m > kPeriodHigh) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  m_alpha = 2.0 / (n + 1);
  ApplyTickPriceRule();
  const double* p = StudyPrices(*m_pSeries, next, m_priceField, m_priceScratch).data();
  // E1 is the exponential average of the prices, from its first point on
  // (bar n - 1, bar 1 for n = 1) the seed of E2 and E3; the three run in one
  // pass, each bar's E1 step as the exponential average takes it. The line
  // begins 3n - 2 points after E1's first, at bar 4n - 3.
  const double a = m_alpha;
  const double keep = 1.0 - a;
  const int32_t first = n >= 2 ? n - 1 : 1;
  const int32_t from = first + 3 * n - 2;
  // Too few bars for a point: the line stays empty, and every live bar
  // computes again until it has one.
  if (count <= from) return;
  double e1 = p[0];
  for (int32_t i = 1; i <= first; ++i) e1 = p[i] * a + e1 * keep;
  double e1Before = e1, e2Before = e1, e3Before = e1;
  double e2 = e1, e3 = e1;
  const auto step = [&](int32_t i) {
    e1Before = e1;
    e2Before = e2;
    e3Before = e3;
    e1 = p[i] * a + e1 * keep;
    e2 = EmaStep(e2, e1, a);
    e3 = EmaStep(e3, e2, a);
  };
  for (int32_t i = first + 1; i < from; ++i) step(i);
  const size_t points = static_cast<size_t>(count - from);
  double* trix = m_values[0].Run(from, points);
  // The signal: the simple average of the newest m TRIX values, each new
  // value less the one m points back added to the sum. It runs in the same
  // pass, beside the averages' chains. The window keeps the newest m values
  // (fewer while the line is shorter), so a live bar can go on from it.
  const size_t window = static_cast<size_t>(m);
  double* signal = points >= window ? m_values[1].Run(from + m - 1, points - window + 1) : nullptr;
  // A long signal line is written past the caches: nothing reads it back.
  const bool streamed = points >= kStreamedLineBars;
  // The mean is the sum times 1 / m, as every live step takes it.
  const double inverse = 1.0 / m;
  double sum = 0.0, before = 0.0, leaving = 0.0;
  // The averages' chains alone first, E3 into the line's place: a bar's
  // three steps wait on nothing but the bar before. Then the rates and the
  // signal, whose divisions and sums wait on no average.
  //
  // The chains run scaled so that only the prices need a product by alpha:
  // F = alpha * E1 takes alpha^2 times the price, E2 takes F, and H = E3 /
  // alpha takes E2 (E2 = F + keep * E2, H = E2 + keep * H). A rate is the
  // same over H as over E3, within rounding. Two bars a step: each chain
  // waits on one product and one sum every two bars.
  const double keep2 = keep * keep;
  const double a2 = a * a;
  const auto pair = [keep, keep2](double& e, double& before, double x1, double x2) {
    before = x1 + e * keep;
    e = (x1 * keep + x2) + e * keep2;
  };
  const auto single = [keep](double& e, double& before, double x) {
    before = e;
    e = x + e * keep;
  };
  double f = e1 * a, fBefore = e1Before * a, h = e3 / a, hBefore = e3Before / a;
  // A stretch of bars at a time through all three passes, while its values
  // are in the cache; of even length, so the pairs fall as in one run.
  constexpr size_t kStretch = 2048;
  double e3Edge = h;
  size_t k = 0;
  for (size_t b0 = 0; b0 < points; b0 += kStretch) {
    const size_t b1 = std::min(points, b0 + kStretch);
    const double* in = p + from;
    size_t j = b0;
    for (; j + 1 < b1; j += 2) {
      pair(f, fBefore, in[j] * a2, in[j + 1] * a2);
      pair(e2, e2Before, fBefore, f);
      pair(h, hBefore, e2Before, e2);
      trix[j] = hBefore;
      trix[j + 1] = h;
    }
    if (j < b1) {
      single(f, fBefore, in[j] * a2);
      single(e2, e2Before, f);
      single(h, hBefore, e2);
      trix[j] = h;
    }
    const double nextEdge = trix[b1 - 1];
    // The rates from the stretch's newest bar down, so each still finds the
    // E3 before it; several bars to an instruction, as Rate takes each.
    const int64_t low = static_cast<int64_t>(b0);
    int64_t top = static_cast<int64_t>(b1) - 1;
#if defined(CV_SIMD_AVX2)
    if (WideRoute()) top = RatesInQuadsDownward(trix, top, low);
#endif
#if defined(__SSE2__)
    top = RatesInPairsDownward(trix, top, low);
#endif
    for (; top >= low; --top) trix[top] = Rate(trix[top], top > low ? trix[top - 1] : e3Edge);
    e3Edge = nextEdge;
    // The first m values fill the window; then each value less the one m
    // points back, two bars a step: the sum waits on one addition every two
    // bars, the first bar's sum taken beside it.
    for (; k < b1 && k < window; ++k) {
      before = sum;
      sum = before + trix[k];
    }
    if (k == window) StoreValue(signal, sum * inverse, streamed);
    for (; k + 1 < b1; k += 2) {
      const double first = trix[k] - trix[k - window];
      const double second = trix[k + 1] - trix[k + 1 - window];
      before = sum + first;
      sum += first + second;
      StoreValue(signal + (k + 1 - window), before * inverse, streamed);
      StoreValue(signal + (k + 2 - window), sum * inverse, streamed);
      leaving = trix[k + 1 - window];
    }
    if (k < b1 && k >= window) {
      before = sum;
      leaving = trix[k - window];
      sum = before + (trix[k] - leaving);
      StoreValue(signal + (k + 1 - window), sum * inverse, streamed);
      ++k;
    }
  }
  EndValues(streamed);
  m_averages = {{{fBefore / a, f / a}, {e2Before, e2}, {hBefore * a, h * a}}};
  m_signalSum = sum;
  m_signalBefore = before;
  m_signalLeaving = leaving;
  m_window.assign(trix + (points - std::min(points, window)), trix + points);
}

double CStudyTRIX::StepAverages(double close) {
  const double a = m_alpha;
  double& e1 = m_averages[0][1];
  double& e2 = m_averages[1][1];
  double& e3 = m_averages[2][1];
  const double e1Before = m_averages[0][0];
  e1 = EmaStep(e1Before, close, a);
  e2 = EmaStep(m_averages[1][0], e1, a);
  e3 = EmaStep(m_averages[2][0], e2, a);
  return Rate(e3, m_averages[2][0]);
}

void CStudyTRIX::AddBar(const CPriceBar& bar, int32_t position) {
  if (!m_pSeries) return;
  if (m_values[0].empty()) {
    // Until the line has a point every bar recomputes, its own included.
    ClearValues();
    Compute(&bar);
    CheckMinder();
    return;
  }
  for (auto& average : m_averages) average[0] = average[1];
  const double trix = StepAverages(GetPrice(bar));
  m_values[0].push_back({position, trix});
  const size_t m = m_periods[1];
  m_signalBefore = m_signalSum;
  m_signalLeaving = 0.0;
  if (m_window.size() == m) {
    m_signalLeaving = m_window.front();
    m_window.erase(m_window.begin());
  }
  m_window.push_back(trix);
  m_signalSum = m_signalBefore + (trix - m_signalLeaving);
  if (m_window.size() == m) m_values[1].push_back({position, m_signalSum * (1.0 / static_cast<double>(m))});
  CheckMinder();
}

void CStudyTRIX::UpdateLastBar() {
  if (!m_pSeries || m_pSeries->GetBarCount() == 0 || m_values[0].empty() || m_window.empty()) return;
  const double trix = StepAverages(GetPrice(*m_pSeries->GetLastBar()));
  m_values[0].back().value = trix;
  m_window.back() = trix;
  m_signalSum = m_signalBefore + (trix - m_signalLeaving);
  CStudyValueArray& signal = m_values[1];
  if (!signal.empty() && signal.back().bar == m_values[0].back().bar)
    signal.back().value = m_signalSum * (1.0 / static_cast<double>(m_periods[1]));
}
