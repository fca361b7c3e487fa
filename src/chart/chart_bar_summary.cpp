#include "chart/chart_bar_summary.h"

#include <cfloat>
#include <cmath>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace {

double FieldOf(const CPriceBar& bar, int field) {
  switch (field) {
    case CBarSummary::kOpen: return bar.GetOpen();
    case CBarSummary::kHigh: return bar.GetHigh();
    case CBarSummary::kLow: return bar.GetLow();
    default: return bar.GetClose();
  }
}

// The series' fold: the first value, then every value strictly better. A NaN
// later on never wins a comparison; a NaN first is never beaten.
template <bool kHighest>
inline void Take(double& best, double v) {
  if (kHighest ? v > best : v < best) best = v;
}

}  // namespace

void CBarSummary::Sync(const CPriceSeries& series) {
  const int32_t count = series.GetBarCount();
  if (series.GetBarsVersion() == m_version && count == m_count) return;
  m_version = series.GetBarsVersion();
  m_count = count;
  const int32_t blocks = count > 0 ? (count - 1) / kBlock : 0;
  m_blocks.assign(static_cast<size_t>(blocks), CBlock{});
  for (int32_t k = 0; k < blocks; ++k) {
    CBlock& block = m_blocks[static_cast<size_t>(k)];
    for (int f = 0; f < 4; ++f) block.high[f] = block.low[f] = NAN;
    for (int32_t i = k * kBlock; i < (k + 1) * kBlock; ++i) {
      const CPriceBar& bar = *series.PeekBar(i);
      for (int f = 0; f < 4; ++f) {
        const double v = FieldOf(bar, f);
        if (std::isnan(v)) {
          block.nan = true;
          block.fieldNaN[f] = true;
          continue;
        }
        if (std::isnan(block.high[f]) || v > block.high[f]) block.high[f] = v;
        if (std::isnan(block.low[f]) || v < block.low[f]) block.low[f] = v;
      }
    }
  }
}

template <bool kHighest>
double CBarSummary::Extreme(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  const int32_t count = series.GetBarCount();
  if (b < 0 || b >= count) b = count - 1;
  if (a < 0) a = 0;
  if (a > b) return kHighest ? -DBL_MAX : DBL_MAX;
  double best = FieldOf(*series.PeekBar(a), field);
  const int32_t blocks = static_cast<int32_t>(m_blocks.size());
  int32_t i = a + 1;
  while (i <= b) {
    const int32_t k = i / kBlock;
    if (i % kBlock == 0 && k < blocks && i + kBlock - 1 <= b) {
      const CBlock& block = m_blocks[static_cast<size_t>(k)];
      Take<kHighest>(best, kHighest ? block.high[field] : block.low[field]);
      i += kBlock;
      continue;
    }
    Take<kHighest>(best, FieldOf(*series.PeekBar(i), field));
    ++i;
  }
  return best;
}

double CBarSummary::Highest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  return Extreme<true>(series, field, a, b);
}

double CBarSummary::Lowest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  return Extreme<false>(series, field, a, b);
}

bool CBarSummary::Range(const CPriceSeries& series, EField field, int32_t a, int32_t b, double& high,
                        double& low) const {
  double hi = FieldOf(*series.PeekBar(a), field);
  if (std::isnan(hi)) return false;
  double lo = hi;
  const int32_t blocks = static_cast<int32_t>(m_blocks.size());
  int32_t i = a + 1;
  while (i <= b) {
    const int32_t k = i / kBlock;
    if (i % kBlock == 0 && k < blocks && i + kBlock - 1 <= b) {
      const CBlock& block = m_blocks[static_cast<size_t>(k)];
      if (block.fieldNaN[field]) return false;
      Take<true>(hi, block.high[field]);
      Take<false>(lo, block.low[field]);
      i += kBlock;
      continue;
    }
    const double v = FieldOf(*series.PeekBar(i), field);
    if (std::isnan(v)) return false;
    Take<true>(hi, v);
    Take<false>(lo, v);
    ++i;
  }
  high = hi;
  low = lo;
  return true;
}

bool CBarSummary::HasNaN(const CPriceSeries& series, int32_t a, int32_t b) const {
  const int32_t count = series.GetBarCount();
  if (b < 0 || b >= count) b = count - 1;
  if (a < 0) a = 0;
  const int32_t blocks = static_cast<int32_t>(m_blocks.size());
  int32_t i = a;
  while (i <= b) {
    const int32_t k = i / kBlock;
    if (i % kBlock == 0 && k < blocks && i + kBlock - 1 <= b) {
      if (m_blocks[static_cast<size_t>(k)].nan) return true;
      i += kBlock;
      continue;
    }
    const CPriceBar& bar = *series.PeekBar(i);
    for (int f = 0; f < 4; ++f)
      if (std::isnan(FieldOf(bar, f))) return true;
    ++i;
  }
  return false;
}
