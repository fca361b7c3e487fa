#include "studies/indicators/study_aroon.h"

#include <bit>
#include <cstdio>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chart/chart_dc.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "studies/framework/param_period.h"
#include "studies/indicators/study_oneperiod.h"

// ---- Aroon ----

namespace {

constexpr int32_t kUpColor = 2;
constexpr int32_t kDownColor = 23;

// The positions (0 the newest) of the highest high and the lowest low of
// the n bars whose prices `high(k)` and `low(k)` give, k = 0 the newest;
// the newest of equal extremes wins.
template <class High, class Low>
void Extremes(int32_t n, High high, Low low, int32_t& up, int32_t& down) {
  double h = high(0), l = low(0);
  up = down = 0;
  for (int32_t k = 1; k < n; ++k) {
    const double hk = high(k), lk = low(k);
    if (hk > h) {
      h = hk;
      up = k;
    }
    if (lk < l) {
      l = lk;
      down = k;
    }
  }
}

}  // namespace

CStudyAO::CStudyAO() { Init(kDefaultPeriod); }

CStudyAO::CStudyAO(CChart* chart, CPriceSeries* series, int16_t seriesIndex, uint16_t n)
    : CStudyPeriodForm(chart, series, seriesIndex, n) {
  Init(n);
}

void CStudyAO::Init(uint16_t n) {
  m_type = 594;
  m_lineCount = 2;
  m_periods[0] = n;
  Style(0).color = kUpColor;
  Style(1).color = kDownColor;
  LoadDefaultStyles();
}

uint16_t CStudyAO::ValidPeriod() const {
  const uint16_t n = m_periods[0];
  return n >= 2 && n <= oneperiod::kMaxPeriod ? n : 0;
}

std::string CStudyAO::GetTitle() const { return oneperiod::Title(*this, "AO", m_periods[0]); }

namespace {

// The newest bar of v[from..to] holding its highest (Highest) or lowest
// value, and that value: the one a scan from `from` taking every bar at
// least as high (low) finds. The extreme is found several bars to an
// instruction, then the newest bar holding it; a window with a value no
// comparison orders (NaN) is scanned bar by bar.
template <bool Highest>
int32_t NewestExtreme(const double* v, int32_t from, int32_t to, double& extreme) {
#if defined(__SSE2__)
  const auto pick = [](__m128d a, __m128d b) { return Highest ? _mm_max_pd(a, b) : _mm_min_pd(a, b); };
  if (to - from >= 3) {
    __m128d a = _mm_loadu_pd(v + from), b = _mm_loadu_pd(v + from + 2);
    __m128d unordered = _mm_or_pd(_mm_cmpunord_pd(a, a), _mm_cmpunord_pd(b, b));
    int32_t j = from + 4;
    for (; j + 4 <= to + 1; j += 4) {
      const __m128d x = _mm_loadu_pd(v + j), y = _mm_loadu_pd(v + j + 2);
      unordered = _mm_or_pd(unordered, _mm_or_pd(_mm_cmpunord_pd(x, x), _mm_cmpunord_pd(y, y)));
      a = pick(a, x);
      b = pick(b, y);
    }
    for (; j <= to; ++j) {
      const __m128d x = _mm_set1_pd(v[j]);
      unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(x, x));
      a = pick(a, x);
    }
    // Without NaN the newest bar holding the extreme is the scan's.
    if (!_mm_movemask_pd(unordered)) {
      a = pick(a, b);
      a = pick(a, _mm_unpackhi_pd(a, a));
      const double best = _mm_cvtsd_f64(a);
      int32_t k = to;
      while (v[k] != best) --k;
      extreme = v[k];
      return k;
    }
  }
#endif
  int32_t at = from;
  extreme = v[from];
  for (int32_t j = from + 1; j <= to; ++j) {
    const bool take = Highest ? v[j] >= extreme : v[j] <= extreme;
    at = take ? j : at;
    extreme = take ? v[j] : extreme;
  }
  return at;
}

}  // namespace

void CStudyAO::SetStudyData() {
  ClearValues();
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < n) return;
  const double* h = m_pSeries->GetColumn(kColumnHigh).data();
  const double* l = m_pSeries->GetColumn(kColumnLow).data();
  // The points by how many bars back the extreme lies, made once.
  m_percents.resize(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) m_percents[static_cast<size_t>(k)] = Percent(n, k);
  const double* percent = m_percents.data();
  const size_t points = static_cast<size_t>(count - n + 1);
  double* up = m_values[0].Run(n - 1, points);
  double* down = m_values[1].Run(n - 1, points);
  if (n <= kRescanPeriod) {
    // The newest of the window's highest (lowest) bars is kept until it
    // leaves the window, then the window is searched again: on prices that
    // wander, a new extreme or a search is seldom, so the loop seldom
    // branches the wrong way. A short window bounds the search.
    int32_t hi = 0, lo = 0;
    double high = h[0], low = l[0];
    for (int32_t t = 0; t < count; ++t) {
      // A bar at least as high (low) as the extreme is the newest extreme;
      // chosen without a branch, so prices that wander cost no misses.
      const bool higher = h[t] >= high;
      hi = higher ? t : hi;
      high = higher ? h[t] : high;
      const bool lower = l[t] <= low;
      lo = lower ? t : lo;
      low = lower ? l[t] : low;
      const int32_t oldest = t - n + 1;
      if (hi < oldest) [[unlikely]]
        hi = NewestExtreme<true>(h, oldest, t, high);
      if (lo < oldest) [[unlikely]]
        lo = NewestExtreme<false>(l, oldest, t, low);
      if (t < n - 1) continue;
      up[t - (n - 1)] = percent[t - hi];
      down[t - (n - 1)] = percent[t - lo];
    }
    return;
  }
  // Bars in the window that may still become its highest (lowest) bar, by
  // falling highs (rising lows): a bar leaves when a newer one is at least
  // as high (low), so the front is the newest of the window's extremes.
  // A queue holds at most the n + 1 bars from t - n to t.
  CPositionQueue& upQueue = m_upQueue;
  CPositionQueue& downQueue = m_downQueue;
  upQueue.Reset(static_cast<size_t>(n) + 1);
  downQueue.Reset(static_cast<size_t>(n) + 1);
  for (int32_t t = 0; t < count; ++t) {
    while (!upQueue.empty() && h[upQueue.back()] <= h[t]) upQueue.pop_back();
    upQueue.push_back(t);
    while (!downQueue.empty() && l[downQueue.back()] >= l[t]) downQueue.pop_back();
    downQueue.push_back(t);
    if (t < n - 1) continue;
    const int32_t oldest = t - n + 1;
    if (upQueue.front() < oldest) upQueue.pop_front();
    if (downQueue.front() < oldest) downQueue.pop_front();
    up[t - (n - 1)] = percent[t - upQueue.front()];
    down[t - (n - 1)] = percent[t - downQueue.front()];
  }
}

void CStudyAO::AddBar(const CPriceBar& bar, int32_t position) {
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  // With the new bar the first window may be complete.
  if (count + 1 < n) return;
  // The new bar, then the newest n - 1 bars of the series.
  const auto at = [this, &bar, count](int32_t k) -> const CPriceBar& {
    return k == 0 ? bar : *m_pSeries->PeekBar(count - k);
  };
  int32_t a = 0, z = 0;
  Extremes(
      n, [&at](int32_t k) { return at(k).GetHigh(); }, [&at](int32_t k) { return at(k).GetLow(); }, a, z);
  m_values[0].push_back({position, Percent(n, a)});
  m_values[1].push_back({position, Percent(n, z)});
}

void CStudyAO::UpdateLastBar() {
  const int32_t n = ValidPeriod();
  if (!m_pSeries || n == 0) return;
  const int32_t count = m_pSeries->GetBarCount();
  if (count < n) return;
  const int32_t newest = count - 1;
  if (m_values[0].empty() || m_values[0].back().bar != newest || m_values[1].empty()) {
    SetStudyData();
    return;
  }
  int32_t a = 0, z = 0;
  Extremes(
      n, [this, newest](int32_t k) { return m_pSeries->PeekBar(newest - k)->GetHigh(); },
      [this, newest](int32_t k) { return m_pSeries->PeekBar(newest - k)->GetLow(); }, a, z);
  m_values[0].back().value = Percent(n, a);
  m_values[1].back().value = Percent(n, z);
}

std::unique_ptr<CStudyParamData> CStudyAO::CreateParamData() {
  return oneperiod::MakePage(*this, m_periods[0], m_scratchFactor);
}

void CStudyAO::FillDefaultParams(CStudyParamData& page) { oneperiod::FillDefault(page, m_periods[0], kDefaultPeriod); }
