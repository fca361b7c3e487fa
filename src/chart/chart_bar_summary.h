// A summary of a series' bars in blocks of 64 (the extremes of each price
// per block) and in groups of 64 blocks, so the extremes over a range of
// bars - the value range of a pane, the bars of one pixel column - cost the
// groups, the blocks at either end and the bars at either end of those
// instead of every bar.
#pragma once

#include <cstdint>
#include <vector>

class CPriceSeries;

class CBarSummary {
 public:
  enum EField { kOpen = 0, kHigh = 1, kLow = 2, kClose = 3 };
  static constexpr int32_t kBlock = 64;
  static constexpr int32_t kGroup = 64;  // blocks

  // Brings the summary up to date with the series: rebuilt when its bar
  // list changed (its bars version) since the last call, else kept.
  void Sync(const CPriceSeries& series);

  // The extremes of a price over bars a..b, exactly as the series' own
  // GetHighest.../GetLowest... give them (a below 0 from the first, b out
  // of range to the last; -DBL_MAX / DBL_MAX when there are none; NaN when
  // bar a's price is NaN). The series must be the one last synced.
  double Highest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const;
  double Lowest(const CPriceSeries& series, EField field, int32_t a, int32_t b) const;
  // The extremes of a price over bars a..b (both within the series, a <= b)
  // in one pass; false, with nothing set, when one of them has a NaN there.
  bool Range(const CPriceSeries& series, EField field, int32_t a, int32_t b, double& high, double& low) const;
  // True when one of bars a..b (clamped like the above) has a NaN price
  // in any field.
  bool HasNaN(const CPriceSeries& series, int32_t a, int32_t b) const;

  // The number of whole blocks summarised (the block holding the newest
  // bar never is: live updates rewrite that bar in place).
  int32_t GetBlockCount() const { return static_cast<int32_t>(m_blocks.size()); }

 private:
  struct CBlock {
    // First-occurring extreme of the block's non-NaN values; NaN when the
    // block has none.
    double high[4];
    double low[4];
    bool nan = false;
    bool fieldNaN[4] = {false, false, false, false};
  };
  template <bool kHighest>
  double Extreme(const CPriceSeries& series, EField field, int32_t a, int32_t b) const;
  // Visits bars i..b in order, whole groups and blocks where they lie
  // inside, single bars elsewhere; stops when a visitor returns false.
  template <class BarVisitor, class BlockVisitor>
  bool Walk(const CPriceSeries& series, int32_t i, int32_t b, BarVisitor&& bar, BlockVisitor&& block) const;

  uint64_t m_version = 0;
  int32_t m_count = -1;
  std::vector<CBlock> m_blocks;
  // Each of kGroup whole blocks, folded as the blocks are.
  std::vector<CBlock> m_groups;
};
