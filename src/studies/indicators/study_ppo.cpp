#include "studies/indicators/study_ppo.h"

#include <algorithm>
#include <cstdio>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_element.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/simd.h"
#include "settings/app_settings.h"
#include "studies/framework/param_multi.h"
#include "studies/indicators/study_boll.h"
#include "studies/indicators/study_common.h"

namespace {

constexpr int kLines = 3;
constexpr int32_t kColors[kLines] = {26, 9, 13};
constexpr int32_t kHistogram = 6;

bool InRange(uint16_t p) { return p >= 1 && p <= CStudyPPO::kMaxPeriod; }

#if defined(CV_SIMD_AVX2)
// The full computation's state between its roads.
struct Lines {
  const double* close;
  double *ppo, *sig, *dif;
  double a1, a2, a3;
  int32_t lag;
  double e1, e2, signal;
  int32_t t, values;
};

// Four bars a step up to bar `end`, both averages in one register and the
// four bars' points in one division; each lane is one bar's arithmetic, to
// the bit. A long average of 0 stops it before the four bars that meet it.
CV_WIDE_FUNCTION void FourBarsAStep(Lines& r, int32_t end) {
  const double* c = r.close;
  double* const ppo = r.ppo;
  double* const sig = r.sig;
  double* const dif = r.dif;
  const double a3 = r.a3, k3 = 1 - r.a3;
  const int32_t lag = r.lag;
  const __m128d alpha = _mm_set_pd(r.a2, r.a1), keep = _mm_set_pd(1 - r.a2, 1 - r.a1);
  const __m256d hundred = _mm256_set1_pd(100.0);
  __m128d e = _mm_set_pd(r.e2, r.e1);
  double signal = r.signal;
  int32_t t = r.t, values = r.values;
  for (; t + 4 <= end; t += 4, values += 4) {
    const __m128d after0 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t])), _mm_mul_pd(keep, e));
    const __m128d after1 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t + 1])), _mm_mul_pd(keep, after0));
    const __m128d after2 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t + 2])), _mm_mul_pd(keep, after1));
    const __m128d after3 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t + 3])), _mm_mul_pd(keep, after2));
    const __m256d shorts = _mm256_set_m128d(_mm_unpacklo_pd(after2, after3), _mm_unpacklo_pd(after0, after1));
    const __m256d longs = _mm256_set_m128d(_mm_unpackhi_pd(after2, after3), _mm_unpackhi_pd(after0, after1));
    if (_mm256_movemask_pd(_mm256_cmp_pd(longs, _mm256_setzero_pd(), _CMP_EQ_OQ))) [[unlikely]]
      break;
    e = after3;
    const __m256d points = _mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(shorts, longs), longs), hundred);
    _mm256_storeu_pd(ppo + values, points);
    const __m128d low = _mm256_castpd256_pd128(points), high = _mm256_extractf128_pd(points, 1);
    const double value[4] = {_mm_cvtsd_f64(low), _mm_cvtsd_f64(_mm_unpackhi_pd(low, low)), _mm_cvtsd_f64(high),
                             _mm_cvtsd_f64(_mm_unpackhi_pd(high, high))};
    for (int k = 0; k < 4; ++k) {
      signal = a3 * value[k] + k3 * signal;
      sig[values + k - lag] = signal;
      dif[values + k - lag] = value[k] - signal;
    }
  }
  r.e1 = _mm_cvtsd_f64(e);
  r.e2 = _mm_cvtsd_f64(_mm_unpackhi_pd(e, e));
  r.signal = signal;
  r.t = t;
  r.values = values;
}
#endif

}  // namespace

CStudyPPO::CStudyPPO() { Init(kDefaultShort, kDefaultLong, kDefaultSignal); }

CStudyPPO::CStudyPPO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t p1, uint16_t p2, uint16_t p3)
    : CStudy(chart, series, seriesIndex) {
  Init(p1, p2, p3);
}

void CStudyPPO::Init(uint16_t p1, uint16_t p2, uint16_t p3) {
  m_type = 590;
  m_lineCount = kLines;
  SetPeriods(p1, p2, p3);
  for (int k = 0; k < kLines; ++k) Style(k).color = kColors[k];
  Style(2).lineType = kHistogram;
  SetSingleHorizonLine(m_horizonLines, 0.0);
  LoadDefaultStyles();
}

void CStudyPPO::SetPeriods(uint16_t p1, uint16_t p2, uint16_t p3) {
  m_periods[0] = p1;
  m_periods[1] = p2;
  m_periods[2] = p3;
}

uint16_t CStudyPPO::GetPeriod(int index) const {
  return index >= 1 && index <= 3 ? m_periods[static_cast<size_t>(index - 1)] : 0;
}

std::string CStudyPPO::GetTitle() const {
  const std::string symbol = m_pChart ? m_pChart->GetSeriesSymbol(m_seriesIndex) : std::string();
  char text[96];
  std::snprintf(text, sizeof text, "%s%d%s%d%s%d%s", ", ", m_periods[0], ", ", m_periods[1], ",", m_periods[2], ")");
  return "PPO(" + symbol + text;
}

// ---- computation ----

void CStudyPPO::SetStudyData() { Compute(nullptr); }

void CStudyPPO::Compute(const CPriceBar* next) {
  ClearValues();
  m_live = false;
  const uint16_t p1 = m_periods[0], p2 = m_periods[1], p3 = m_periods[2];
  // Periods a page would refuse (a damaged chart file) compute nothing.
  if (!m_pSeries || !InRange(p1) || !InRange(p2) || !InRange(p3)) return;
  const int32_t count = m_pSeries->GetBarCount() + (next ? 1 : 0);
  if (count < std::max({p1, p2, p3}) || count < p2 + p3) return;

  const double* c = SeriesColumn(*m_pSeries, next, kColumnClose, m_closeScratch).data();

  // Step's arithmetic, with the points written in place while no long
  // average is 0; the first that is hands the rest to Step, which appends.
  const double a1 = 2.0 / (p1 + 1), a2 = 2.0 / (p2 + 1), a3 = 2.0 / (p3 + 1);
  const int32_t first = std::max({1, p1 - 1, p2 - 1});
  // Oscillator values taken before the signal and the difference begin.
  const int32_t lag = std::max(1, p3 - 1);
  const int32_t signals = std::max(0, count - first - lag);
  double* ppo = m_values[0].Run(first, static_cast<size_t>(count - first));
  double* sig = m_values[1].Run(first + lag, static_cast<size_t>(signals));
  double* dif = m_values[2].Run(first + lag, static_cast<size_t>(signals));
  // Both averages are seeded with the first close, which is never a value
  // of its own.
  double e1 = c[0];
  double e2 = c[0];
  double signal = 0.0;
  int32_t values = 0;
  int32_t t = 1;
  const double k1 = 1 - a1, k2 = 1 - a2, k3 = 1 - a3;
  for (; t < first; ++t) {
    e1 = a1 * c[t] + k1 * e1;
    e2 = a2 * c[t] + k2 * e2;
  }
  // One bar as Step takes it, keeping the state before the newest bar for
  // its ticks; false where the long average is 0.
  const auto bar = [&](int32_t at) {
    if (at == count - 1) m_before = {e1, e2, signal, values, at - 1};
    e1 = a1 * c[at] + k1 * e1;
    e2 = a2 * c[at] + k2 * e2;
    if (e2 == 0.0) return false;
    const double value = (e1 - e2) / e2 * 100;
    ppo[values] = value;
    signal = values == 0 ? value : a3 * value + k3 * signal;
    if (values >= lag) {
      sig[values - lag] = signal;
      dif[values - lag] = value - signal;
    }
    ++values;
    return true;
  };
  bool stopped = false;
  // Bar by bar until the signal's lines begin; then the same arithmetic
  // without the tests that only those bars and the newest one need, so the
  // processor keeps more bars in flight.
  while (!stopped && t < count && values <= lag)
    if (bar(t))
      ++t;
    else
      stopped = true;
  if (!stopped) {
#if defined(CV_SIMD_AVX2)
    if (WideRoute()) {
      Lines run{c, ppo, sig, dif, a1, a2, a3, lag, e1, e2, signal, t, values};
      FourBarsAStep(run, count - 1);
      e1 = run.e1;
      e2 = run.e2;
      signal = run.signal;
      t = run.t;
      values = run.values;
    }
#endif
#if defined(__SSE2__)
    // Two bars a step: both averages in one register, and the two bars'
    // oscillator points in one division (the costly step, which waits on
    // no bar before); each lane is one bar's arithmetic, to the bit.
    {
      const __m128d alpha = _mm_set_pd(a2, a1), keep = _mm_set_pd(k2, k1), hundred = _mm_set1_pd(100.0);
      __m128d e = _mm_set_pd(e2, e1);
      for (; t + 2 <= count - 1; t += 2, values += 2) {
        const __m128d after0 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t])), _mm_mul_pd(keep, e));
        const __m128d after1 = _mm_add_pd(_mm_mul_pd(alpha, _mm_set1_pd(c[t + 1])), _mm_mul_pd(keep, after0));
        const __m128d shorts = _mm_unpacklo_pd(after0, after1), longs = _mm_unpackhi_pd(after0, after1);
        // A long average of 0 is left to the road below, from the state before.
        if (_mm_movemask_pd(_mm_cmpeq_pd(longs, _mm_setzero_pd()))) [[unlikely]]
          break;
        e = after1;
        const __m128d points = _mm_mul_pd(_mm_div_pd(_mm_sub_pd(shorts, longs), longs), hundred);
        const double value0 = _mm_cvtsd_f64(points), value1 = _mm_cvtsd_f64(_mm_unpackhi_pd(points, points));
        _mm_storeu_pd(ppo + values, points);
        signal = a3 * value0 + k3 * signal;
        sig[values - lag] = signal;
        dif[values - lag] = value0 - signal;
        signal = a3 * value1 + k3 * signal;
        sig[values + 1 - lag] = signal;
        dif[values + 1 - lag] = value1 - signal;
      }
      e1 = _mm_cvtsd_f64(e);
      e2 = _mm_cvtsd_f64(_mm_unpackhi_pd(e, e));
    }
#endif
    for (; t < count - 1; ++t) {
      e1 = a1 * c[t] + k1 * e1;
      e2 = a2 * c[t] + k2 * e2;
      if (e2 == 0.0) {
        // Step's own handling from this bar on.
        stopped = true;
        break;
      }
      const double value = (e1 - e2) / e2 * 100;
      ppo[values] = value;
      signal = a3 * value + k3 * signal;
      sig[values - lag] = signal;
      dif[values - lag] = value - signal;
      ++values;
    }
    if (!stopped && t < count && bar(t)) ++t;
  }
  State st{e1, e2, signal, values, std::min(t, count - 1)};
  if (t < count) {
    m_values[0].Truncate(static_cast<size_t>(values));
    m_values[1].Truncate(static_cast<size_t>(std::max(0, values - lag)));
    m_values[2].Truncate(static_cast<size_t>(std::max(0, values - lag)));
    for (++t; t < count; ++t) {
      if (t == count - 1) m_before = st;
      Step(st, t, c[t]);
    }
  }
  m_newest = st;
  m_live = true;
}

void CStudyPPO::Step(State& st, int32_t t, double close) {
  const uint16_t p1 = m_periods[0], p2 = m_periods[1], p3 = m_periods[2];
  const double a1 = 2.0 / (p1 + 1), a2 = 2.0 / (p2 + 1), a3 = 2.0 / (p3 + 1);
  // A pair exists where both averages have values.
  const int32_t first = std::max({1, p1 - 1, p2 - 1});
  st.bar = t;
  st.e1 = a1 * close + (1 - a1) * st.e1;
  st.e2 = a2 * close + (1 - a2) * st.e2;
  // A long average of 0 gives no value; later values keep their bars.
  if (t < first || st.e2 == 0.0) return;
  const double value = (st.e1 - st.e2) / st.e2 * 100;
  m_values[0].push_back({t, value});
  st.signal = st.values == 0 ? value : a3 * value + (1 - a3) * st.signal;
  if (st.values >= 1 && st.values >= p3 - 1) {
    m_values[1].push_back({t, st.signal});
    m_values[2].push_back({t, value - st.signal});
  }
  ++st.values;
}

void CStudyPPO::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t count = m_pSeries ? m_pSeries->GetBarCount() : 0;
  if (!m_live || position != count || m_newest.bar != count - 1) {
    // Too few bars so far (or out of step): the computation with the new
    // bar gives the lines the full computation after the append will.
    Compute(&bar);
  } else {
    m_before = m_newest;
    Step(m_newest, position, bar.GetClose());
  }
  CheckMinder();
}

void CStudyPPO::UpdateLastBar() {
  if (!m_pSeries) return;
  const int32_t newest = m_pSeries->GetBarCount() - 1;
  if (!m_live || newest < 1 || m_newest.bar != newest) {
    Compute(nullptr);
    return;
  }
  for (CStudyValueArray* line : {&m_values[0], &m_values[1], &m_values[2]})
    if (!line->empty() && line->back().bar == newest) line->pop_back();
  m_newest = m_before;
  Step(m_newest, newest, m_pSeries->PeekBar(newest)->GetClose());
}

// ---- legend ----

void CStudyPPO::DrawLegend(CChartDC& dc, int32_t bar, bool /*useBar*/, int32_t& x, int32_t y) {
  char params[64];
  std::snprintf(params, sizeof params, "(%d , %d , %d)", m_periods[0], m_periods[1], m_periods[2]);
  const std::string names[kLines] = {std::string("PPO") + params, "SIG", "DIF"};
  dc.Save();
  for (int k = 0; k < kLines; ++k) {
    if (GetLineType(k) == 5) continue;
    // The value at the bar under the cursor or, without one, at the bar the
    // chart names: the same either way.
    const std::string text = names[k] + boll::LegendNumber(GetValueAt(k, bar)) + "  ";
    dc.SetTextColor(GetLineColor(k));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  }
  dc.TextOut(x, y, "     ");
  dc.Restore();
}

// ---- parameters ----

std::unique_ptr<CStudyParamData> CStudyPPO::CreateParamData() {
  auto page = std::make_unique<CStdMACDParaData>(this, GetNameId(), false);
  page->SetParameters(&m_periods[0], &m_periods[1], &m_periods[2]);
  return page;
}

void CStudyPPO::FillDefaultParams(CStudyParamData& page) {
  if (auto* macd = dynamic_cast<CStdMACDParaData*>(&page)) {
    macd->m_period1 = kDefaultShort;
    macd->m_period2 = kDefaultLong;
    macd->m_smoothing = kDefaultSignal;
    return;
  }
  SetPeriods(kDefaultShort, kDefaultLong, kDefaultSignal);
}

// ---- archive ----

void CStudyPPO::Serialize(CArchive& ar) {
  CStudy::Serialize(ar);
  if (ar.IsStoring()) {
    for (size_t k = 0; k < 3; ++k) ar.WriteWord(m_periods[k]);
    for (int k = 0; k < 4; ++k) ar.WriteInt(0);
    return;
  }
  // Read whole before taking any: a truncated block changes nothing.
  uint16_t p[3];
  for (uint16_t& v : p) v = ar.ReadWord();
  for (int k = 0; k < 4; ++k) ar.ReadInt();
  SetPeriods(p[0], p[1], p[2]);
}
