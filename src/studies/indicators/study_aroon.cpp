#include "studies/indicators/study_aroon.h"

#include <cstdint>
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

// The Aroon lines of every full window of n bars (n <= kBlockPeriod) over
// blocks of n bars: a window that is not one block is the end of one and the
// start of the next, so its newest highest (lowest) bar is the newest of the
// later part's, or the earlier part's where that is strictly higher
// (lower). The later part's comes of a forward scan of its block, the
// earlier part's of a backward scan of the block before, kept for the n
// windows that reach into it: each bar is compared twice, and no window is
// searched again when its extreme leaves it. The comparisons choose the
// same bars as a search of each window would.
// a where `take`, else b, chosen without a branch: new extremes come in no
// order a branch could foresee.
int32_t Pick(bool take, int32_t a, int32_t b) {
  const int32_t mask = -static_cast<int32_t>(take);
  return (a & mask) | (b & ~mask);
}
// x where it is beyond the extreme, else the extreme (equal values alike):
// one instruction that keeps the chain of extremes short.
double Higher(double x, double extreme) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(extreme)));
#else
  return x > extreme ? x : extreme;
#endif
}
double Lower(double x, double extreme) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(extreme)));
#else
  return x < extreme ? x : extreme;
#endif
}

void NewestExtremesByBlocks(const double* h, const double* l, int32_t count, int32_t n, const double* percent,
                            double* up, double* down) {
  double tailHigh[CStudyAO::kBlockPeriod], tailLow[CStudyAO::kBlockPeriod];
  int32_t tailHi[CStudyAO::kBlockPeriod], tailLo[CStudyAO::kBlockPeriod];
  for (int32_t b0 = 0; b0 < count; b0 += n) {
    const int32_t before = b0 - n;
    if (b0 > 0) {
      // The block before, newest bar first: a bar only strictly beyond the
      // newer ones' extreme takes its place.
      double high = h[b0 - 1], low = l[b0 - 1];
      int32_t hi = b0 - 1, lo = b0 - 1;
      for (int32_t i = b0 - 1; i >= before; --i) {
        const bool higher = h[i] > high;
        hi = Pick(higher, i, hi);
        high = Higher(h[i], high);
        const bool lower = l[i] < low;
        lo = Pick(lower, i, lo);
        low = Lower(l[i], low);
        tailHigh[i - before] = high;
        tailHi[i - before] = hi;
        tailLow[i - before] = low;
        tailLo[i - before] = lo;
      }
    }
    const int32_t b1 = count - b0 < n ? count : b0 + n;
    double high = h[b0], low = l[b0];
    int32_t hi = b0, lo = b0;
    for (int32_t t = b0; t < b1; ++t) {
      // A bar at least as high (low) as the extreme is the newest extreme.
      const bool higher = h[t] >= high;
      hi = Pick(higher, t, hi);
      high = Higher(h[t], high);
      const bool lower = l[t] <= low;
      lo = Pick(lower, t, lo);
      low = Lower(l[t], low);
      const int32_t oldest = t - n + 1;
      if (oldest < 0) continue;
      int32_t top = hi, bottom = lo;
      if (oldest != b0) {
        const int32_t k = oldest - before;
        top = Pick(tailHigh[k] > high, tailHi[k], hi);
        bottom = Pick(tailLow[k] < low, tailLo[k], lo);
      }
      up[oldest] = percent[t - top];
      down[oldest] = percent[t - bottom];
    }
  }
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
  if (n <= kBlockPeriod) {
    NewestExtremesByBlocks(h, l, count, n, percent, up, down);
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
