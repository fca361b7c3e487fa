/*
 * Answers highest, lowest, range and NaN questions over spans of bars without reading every bar.
 * Sync folds full blocks of bars into extremes and NaN flags for each field, then full blocks into
 * groups. Walk covers a span with the largest stored pieces that fit and reads the remaining bars
 * from the series. The queries do not check that the stored blocks are current, so Sync must run
 * after the bars change and before the next query.
 */
#include "chart/chart_bar_summary.h"

#include <cfloat>
#include <cmath>

#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace {

// Takes an int so that the loops over the four fields can pass their counter; anything but the
// three named fields gives the close.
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

// Rebuilds everything when the version or the bar count differs, and otherwise returns at once.
void CBarSummary::Sync(const CPriceSeries& series) {
  const int32_t count = series.GetBarCount();
  if (series.GetBarsVersion() == m_version && count == m_count) return;
  m_version = series.GetBarsVersion();
  m_count = count;
  // Subtracting 1 keeps the newest bar out of the blocks: kBlock bars give none and kBlock + 1
  // give one. Walk therefore reads that bar from the series each time.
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
          // A NaN is flagged but kept out of the extremes: 5, NaN, 7 gives high 7 and low 5 with
          // both flags set.
          block.nan = true;
          block.fieldNaN[f] = true;
          continue;
        }
        if (std::isnan(block.high[f]) || v > block.high[f]) block.high[f] = v;
        if (std::isnan(block.low[f]) || v < block.low[f]) block.low[f] = v;
      }
    }
  }
  // Blocks left over after the last full group stay reachable as single blocks.
  m_groups.assign(static_cast<size_t>(blocks / kGroup), CBlock{});
  for (size_t g = 0; g < m_groups.size(); ++g) {
    CBlock& group = m_groups[g];
    for (int f = 0; f < 4; ++f) group.high[f] = group.low[f] = NAN;
    for (size_t k = g * kGroup; k < (g + 1) * kGroup; ++k) {
      const CBlock& block = m_blocks[k];
      group.nan = group.nan || block.nan;
      for (int f = 0; f < 4; ++f) {
        group.fieldNaN[f] = group.fieldNaN[f] || block.fieldNaN[f];
        // A block of NaN values only has NaN extremes, which never win.
        if (std::isnan(group.high[f]) || block.high[f] > group.high[f]) group.high[f] = block.high[f];
        if (std::isnan(group.low[f]) || block.low[f] < group.low[f]) group.low[f] = block.low[f];
      }
    }
  }
}

// Visits positions i to b in order and returns false as soon as a visitor does; an empty span
// gives true. Both ends must lie inside the series. Were kBlock and kGroup both 10, bars 95 to 215
// of a long series would be five bars, the group from 100, the block from 200 and six bars.
template <class BarVisitor, class BlockVisitor>
bool CBarSummary::Walk(const CPriceSeries& series, int32_t i, int32_t b, BarVisitor&& bar, BlockVisitor&& block) const {
  constexpr int32_t kGroupBars = kBlock * kGroup;
  const int32_t blocks = static_cast<int32_t>(m_blocks.size());
  const int32_t groups = static_cast<int32_t>(m_groups.size());
  while (i <= b) {
    if (i % kBlock == 0) {
      const int32_t k = i / kBlock;
      if (k % kGroup == 0 && k / kGroup < groups && b - i >= kGroupBars - 1) {
        if (!block(m_groups[static_cast<size_t>(k / kGroup)])) return false;
        i += kGroupBars;
        continue;
      }
      if (k < blocks && b - i >= kBlock - 1) {
        if (!block(m_blocks[static_cast<size_t>(k)])) return false;
        i += kBlock;
        continue;
      }
    }
    if (!bar(*series.PeekBar(i))) return false;
    ++i;
  }
  return true;
}

// A b outside the series means the newest bar and a negative a means the first. An empty span
// returns the value that loses every comparison. The first bar seeds the result, so a NaN there
// stays, while later ones are passed over.
template <bool kHighest>
double CBarSummary::Extreme(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  const int32_t count = series.GetBarCount();
  if (b < 0 || b >= count) b = count - 1;
  if (a < 0) a = 0;
  if (a > b) return kHighest ? -DBL_MAX : DBL_MAX;
  double best = FieldOf(*series.PeekBar(a), field);
  Walk(
      series, a + 1, b,
      [&](const CPriceBar& bar) {
        Take<kHighest>(best, FieldOf(bar, field));
        return true;
      },
      [&](const CBlock& block) {
        Take<kHighest>(best, kHighest ? block.high[field] : block.low[field]);
        return true;
      });
  return best;
}

double CBarSummary::Highest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  return Extreme<true>(series, field, a, b);
}

double CBarSummary::Lowest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const {
  return Extreme<false>(series, field, a, b);
}

// Unlike Extreme it does not clamp: a and b must be valid positions. It returns false on any NaN
// in the field and leaves high and low untouched, since they are written only after a complete
// walk.
bool CBarSummary::Range(const CPriceSeries& series, EField field, int32_t a, int32_t b, double& high,
                        double& low) const {
  double hi = FieldOf(*series.PeekBar(a), field);
  if (std::isnan(hi)) return false;
  double lo = hi;
  const bool whole = Walk(
      series, a + 1, b,
      [&](const CPriceBar& bar) {
        const double v = FieldOf(bar, field);
        if (std::isnan(v)) return false;
        Take<true>(hi, v);
        Take<false>(lo, v);
        return true;
      },
      [&](const CBlock& block) {
        // Tests the asked field alone, so a NaN in another field does not spoil the range.
        if (block.fieldNaN[field]) return false;
        Take<true>(hi, block.high[field]);
        Take<false>(lo, block.low[field]);
        return true;
      });
  if (!whole) return false;
  high = hi;
  low = lo;
  return true;
}

// Looks at all four fields and clamps the span as Extreme does; an empty span has no NaN.
bool CBarSummary::HasNaN(const CPriceSeries& series, int32_t a, int32_t b) const {
  const int32_t count = series.GetBarCount();
  if (b < 0 || b >= count) b = count - 1;
  if (a < 0) a = 0;
  // The walk stops at the first NaN it meets.
  return !Walk(
      series, a, b,
      [](const CPriceBar& bar) {
        for (int f = 0; f < 4; ++f)
          if (std::isnan(FieldOf(bar, f))) return false;
        return true;
      },
      [](const CBlock& block) { return !block.nan; });
}
