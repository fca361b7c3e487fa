// Where the groups of the time axis' labels start: a new year, month, day
// or hour, a quarter hour, or every tenth bar of a tick chart. A chart
// zoomed out over millions of bars shows at most ten labels, but which ten
// depends on how many groups the visible bars hold: the group starts are
// noted once per time axis and counted by range at every redraw, so a
// redraw does not walk every bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "history/core/timekey.h"

enum class EChartAxisRule : uint8_t { kYear, kMonth, kDay, kHour, kQuarterHour, kTens };

class CChartAxisGroups {
 public:
  // The time axis or the position map was rewritten in place: the starts
  // are noted again at the next Sync.
  void Invalidate() { m_synced = false; }
  // Notes the group starts of the axis when the rule, the axis, the map
  // (their sizes or storage) changed or Invalidate was called since.
  void Sync(EChartAxisRule rule, const std::vector<CTimeKey>& axis, const std::vector<int32_t>& map);
  // The number of groups that start in positions first..last (first
  // always starts one); 0 when last < first.
  size_t Count(int32_t first, int32_t last) const;
  // The position where the k-th of them starts (k < Count).
  int32_t Start(int32_t first, int32_t last, size_t k) const;

  // Whether a position with time t, after the position with time
  // `previous`, starts a group (the tens rule counts from the first
  // visible bar instead, see Count).
  static bool StartsGroup(EChartAxisRule rule, const CTimeKey& t, const CTimeKey& previous);

 private:
  // The first index in m_starts of a start after position p.
  size_t After(int32_t p) const;

  bool m_synced = false;
  EChartAxisRule m_rule = EChartAxisRule::kTens;
  const CTimeKey* m_axisData = nullptr;
  size_t m_axisSize = 0;
  const int32_t* m_mapData = nullptr;
  size_t m_mapSize = 0;
  // Positions p >= 1 that start a group against position p - 1, ascending.
  std::vector<int32_t> m_starts;
};
