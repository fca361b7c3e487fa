// The chart's display positions: times of positions (also past the newest
// bar), bar search by time, bar fields, and the label groups and entries
// of the time axis.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "chart/chart_bar_positions.h"

#include "chart/chart_axis_groups.h"
#include "chart/chart_calendar.h"
#include "chart/chart_element.h"
#include "chart/chart_view_layout.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"

namespace {

// A position far past the newest bar is extrapolated this many steps at
// most; a step that never lands in a session gives up after this many
// tries in all.
constexpr int32_t kMaxExtrapolatedSteps = 100000;
// Counts each call for a next bar time, including those that land outside a session. When it runs
// out, GetBarTime returns the key it has reached, so the result can lie short of the wanted
// position.
constexpr int64_t kMaxExtrapolationWork = 400000;

// Binary search of the bars' times for `key`: the index of the bar at it, or
// -1. `lastProbe` gets the last index looked at, a neighbour of `key` when
// no bar is at it.
int32_t SearchBarTime(const CPriceSeries& series, const CTimeKey& key, int32_t& lastProbe) {
  // The bars must be in ascending time order. An empty series makes hi -1, so the loop is skipped
  // and the result is -1 with lastProbe 0, an index that has no bar.
  int32_t lo = 0, hi = series.GetBarCount() - 1;
  lastProbe = 0;
  while (lo <= hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    lastProbe = mid;
    const CPriceBar* bar = series.PeekBar(mid);
    if (!bar) return -1;
    const int c = bar->GetTime().Compare(key);
    if (c > 0) {
      hi = mid - 1;
    } else if (c < 0) {
      lo = mid + 1;
    } else {
      return mid;
    }
  }
  return -1;
}

}  // namespace

const CChartCalendar& CChartBarPositions::Calendar() const {
  return m_view.calendar ? *m_view.calendar : TimetableCalendar();
}

// Inside the position map the time is looked up; beyond it the time is computed from the last
// entry of the time axis. Negative positions count as 0, and a map entry outside the time axis
// gives a default key.
CTimeKey CChartBarPositions::GetBarTime(int32_t position) const {
  if (position < 0) position = 0;
  const int32_t mapped = static_cast<int32_t>(m_view.positionMap.size());
  if (position < mapped) {
    const int32_t index = m_view.positionMap[static_cast<size_t>(position)];
    if (index >= 0 && index < static_cast<int32_t>(m_view.timeAxis.size()))
      return m_view.timeAxis[static_cast<size_t>(index)];
    return CTimeKey();
  }
  if (m_view.timeAxis.empty()) return CTimeKey();
  // Past the newest bar: step on by the period, counting only steps that
  // land in a trading session for daily down to one-minute bars.
  const CPriceSeries* main = Series(0);
  const CBarPeriod period = main ? main->GetPeriod() : m_view.period;
  const int32_t type = period.GetType();
  const bool sessionsOnly = type >= kPeriodDaily && type <= kPeriod1Minute;
  const uint32_t market = main ? static_cast<uint32_t>(main->GetMarketId()) : 0;
  const std::string code = main ? main->GetDisplayCode() : std::string();
  CTimeKey key = m_view.timeAxis.back();
  // The last mapped position is mapped - 1, so with 100 positions, position 102 is three steps
  // past it.
  const int32_t steps = std::min(position - (mapped - 1), kMaxExtrapolatedSteps);
  int64_t work = 0;
  for (int32_t step = 0; step < steps && work < kMaxExtrapolationWork; ++step) {
    // One step repeats until its time is in a session, so closed hours and days use up tries but
    // no positions. Periods outside the daily to one-minute range take a single try per step.
    do {
      const CTimeKey next = CalcBarEndTime(period, key, 1);
      ++work;
      if (next == key) return key;  // no later bar time (ticks, or the end of time keys)
      key = next;
    } while (sessionsOnly && work < kMaxExtrapolationWork && !Calendar().IsInSession(market, code, key));
  }
  return key;
}

int32_t CChartBarPositions::FindBar(int n, const CTimeKey& key) const {
  const CPriceSeries* series = Series(n);
  if (!series) return -1;
  int32_t lastProbe = 0;
  return SearchBarTime(*series, key, lastProbe);
}

// Unlike FindBar, this accepts a time between two bars. Times before the first or after the last
// bar still give -1, which also keeps the last probe next to the key.
int32_t CChartBarPositions::FindNearestBar(int n, const CTimeKey& key) const {
  const CPriceSeries* series = Series(n);
  if (!series || series->GetBarCount() == 0) return -1;
  if (key > series->PeekBar(series->GetBarCount() - 1)->GetTime() || key < series->PeekBar(0)->GetTime()) return -1;
  int32_t last = 0;
  const int32_t found = SearchBarTime(*series, key, last);
  // The last probe may be on either side and need not be the closer one. With bars at 10, 20, 30
  // and 40, key 21 probes 20 and then 30, and so returns the bar at 30.
  return found >= 0 ? found : last;
}

double CChartBarPositions::GetBarValue(int n, int code, int32_t position) const {
  const CPriceSeries* series = Series(n);
  if (!series) return 0.0;
  int32_t index = position;
  // Pane 0's chart decides how the position is translated, even when series n is drawn elsewhere.
  const CChart* first = m_view.layout.GetPaneChart(0);
  const int16_t kind = m_view.layout.paneKinds[0];
  // On point-and-figure and renko charts a position is the column or brick
  // under it, whichever series is asked for.
  if (first && kind == '-') {
    index = first->GetColumnBar(position);
  } else if (first && kind == '.') {
    index = first->GetBrickBar(position);
  }
  const CPriceBar* bar = series->PeekBar(index);
  if (!bar) return 0.0;
  // The first bar has no predecessor, so both change fields are 0 there.
  const CPriceBar* previous = index > 0 ? series->PeekBar(index - 1) : nullptr;
  switch (code) {
    case kChartFieldOpen: return bar->GetOpen();
    case kChartFieldClose: return bar->GetClose();
    case kChartFieldHigh: return bar->GetHigh();
    case kChartFieldLow: return bar->GetLow();
    case kChartFieldChange: return previous ? bar->GetClose() - previous->GetClose() : 0.0;
    case kChartFieldChangeRatio:
      // A previous close of 0 has no ratio.
      if (!previous || previous->GetClose() == 0) return 0.0;
      // Dividing by the absolute value keeps the sign of the move when prices are negative: from
      // -10 to -5 gives 0.5, not -0.5.
      return (bar->GetClose() - previous->GetClose()) / std::fabs(previous->GetClose());
    case kChartFieldVolume: return bar->GetVolume();
    case kChartFieldTurnover: return bar->GetTurnover();
    case kChartFieldInterest: return bar->GetCumInterest();
    default: return 0.0;
  }
}

// ---- the time axis' label groups ----
bool CChartAxisGroups::StartsGroup(EChartAxisRule rule, const CTimeKey& t, const CTimeKey& previous) {
  switch (rule) {
    case EChartAxisRule::kYear: return t.year != previous.year;
    case EChartAxisRule::kMonth: return t.year != previous.year || t.month != previous.month;
    case EChartAxisRule::kDay: return t.year != previous.year || t.month != previous.month || t.day != previous.day;
    case EChartAxisRule::kHour:
      return t.year != previous.year || t.month != previous.month || t.day != previous.day || t.hour != previous.hour;
    // This rule looks at the time alone and ignores the previous one. The check for a negative
    // minute is needed because -15 % 15 is also 0.
    case EChartAxisRule::kQuarterHour: return t.minute >= 0 && t.minute % 15 == 0;
    case EChartAxisRule::kTens: break;
  }
  return false;
}

void CChartAxisGroups::Sync(EChartAxisRule rule, const std::vector<CTimeKey>& axis, const std::vector<int32_t>& map) {
  // The cache recognises its input by address and size, not by content. Whoever changes the axis
  // or the map in place must call Invalidate, or the old starts stay in use.
  if (m_synced && rule == m_rule && axis.data() == m_axisData && axis.size() == m_axisSize && map.data() == m_mapData &&
      map.size() == m_mapSize)
    return;
  m_synced = true;
  m_rule = rule;
  m_axisData = axis.data();
  m_axisSize = axis.size();
  m_mapData = map.data();
  m_mapSize = map.size();
  m_starts.clear();
  // Groups of ten are counted from the first visible position, so Count and Start compute them
  // without a list.
  if (rule == EChartAxisRule::kTens) return;
  const CTimeKey none;
  auto timeOf = [&](size_t position) -> const CTimeKey& {
    const int32_t index = map[position];
    return index >= 0 && static_cast<size_t>(index) < axis.size() ? axis[static_cast<size_t>(index)] : none;
  };
  // Position 0 has no predecessor and is not listed. Start returns the first visible position as
  // group 0 anyway.
  for (size_t p = 1; p < map.size(); ++p)
    if (StartsGroup(rule, timeOf(p), timeOf(p - 1))) m_starts.push_back(static_cast<int32_t>(p));
  m_starts.shrink_to_fit();
}

size_t CChartAxisGroups::After(int32_t p) const {
  // The result is the number of starts at or before p, and equally the index of the first start
  // after it.
  return static_cast<size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), p) - m_starts.begin());
}

size_t CChartAxisGroups::Count(int32_t first, int32_t last) const {
  if (last < first) return 0;
  if (m_rule == EChartAxisRule::kTens) return static_cast<size_t>((last - first) / 10) + 1;
  // The first visible position opens a group even in mid-period; each start after it up to last
  // adds one. With starts 5, 12 and 20, the range 5 to 15 has 2 groups.
  return 1 + After(last) - After(first);
}

int32_t CChartAxisGroups::Start(int32_t first, int32_t /*last*/, size_t k) const {
  if (k == 0) return first;
  if (m_rule == EChartAxisRule::kTens) return first + static_cast<int32_t>(k) * 10;
  // Valid only for k below Count. With starts 5, 12 and 20 and first 5, After gives 1, so k = 1
  // reads m_starts[1], which is 12.
  return m_starts[After(first) + k - 1];
}

void CChartBarPositions::BuildAxisEntries() {
  if (m_view.positionMap.empty()) return;
  const int32_t mapped = static_cast<int32_t>(m_view.positionMap.size());
  const int32_t first = std::clamp(m_view.firstVisible, 0, mapped - 1);
  // A negative lastVisible means up to the last position. Clamping to first keeps the range at one
  // position or more.
  const int32_t last = std::clamp(m_view.lastVisible < 0 ? mapped - 1 : m_view.lastVisible, first, mapped - 1);
  const int32_t type = m_view.period.GetType();
  EChartAxisRule rule = EChartAxisRule::kTens;
  // The tests rely on the numeric order of the period types, and each one assumes the earlier ones
  // failed. A type that matches none keeps groups of ten.
  if (type <= kPeriodMonthly) {
    rule = EChartAxisRule::kYear;
  } else if (type <= kPeriodDaily) {
    rule = EChartAxisRule::kMonth;
  } else if (type <= kPeriodFully30Minutes) {
    rule = EChartAxisRule::kDay;
  } else if (type == kPeriodXMinutes) {
    rule = m_view.period.GetCount() > 30 ? EChartAxisRule::kDay : EChartAxisRule::kHour;
  } else if (type <= kPeriod5Minutes) {
    rule = EChartAxisRule::kHour;
  } else if (type == kPeriod1Minute) {
    rule = EChartAxisRule::kQuarterHour;
  }
  auto timeOf = [this](int32_t position) {
    const int32_t index = m_view.positionMap[static_cast<size_t>(position)];
    return index >= 0 && index < static_cast<int32_t>(m_view.timeAxis.size())
               ? m_view.timeAxis[static_cast<size_t>(index)]
               : CTimeKey();
  };
  CChartAxisGroups& groups = m_view.layout.axisGroups;
  // Must come before Count and Start, which read the rule and the starts stored here.
  groups.Sync(rule, m_view.timeAxis, m_view.positionMap);
  // At most ten labels: every s-th group starts a merged one, which runs
  // to the next merged one (the last to the last visible bar).
  const size_t a = groups.Count(first, last);
  // Rounds up so that the limit holds: 23 groups give step 3 and 8 labels, 11 groups give step 2
  // and 6 labels.
  const size_t step = a < 10 ? 1 : (a + 9) / 10;
  std::vector<CChartAxisEntry> thinned;
  thinned.reserve(a / step + 1);
  for (size_t g = 0; g < a; g += step) {
    const int32_t p = groups.Start(first, last, g);
    // The last entry ends at last + 1, so the counts add up to the number of visible positions.
    const int32_t next = g + step < a ? groups.Start(first, last, g + step) : last + 1;
    thinned.push_back(CChartAxisEntry{timeOf(p), p, next - p});
  }
  m_view.layout.axisEntries = std::move(thinned);
}

void CChartBarPositions::FreePositionMap() {
  m_view.positionMap.clear();
  // Clearing a vector keeps its buffer, so a map refilled to the same size could look unchanged to
  // Sync. Invalidating forces the starts to be found again.
  m_view.layout.axisGroups.Invalidate();
}

void CChartBarPositions::AddPosition(int32_t index) {
  if (index >= 0) m_view.positionMap.push_back(index);
}

int32_t CChartBarPositions::GetAxisEntryOffset(int i) {
  if (m_view.layout.axisEntries.empty()) BuildAxisEntries();
  int32_t offset = 0;
  // Entry i's own count is included, so this is where the entry ends: counts 5, 7 and 6 give 12
  // for i = 1. A negative i gives 0, and one past the end gives the total.
  for (int k = 0; k <= i && k < static_cast<int>(m_view.layout.axisEntries.size()); ++k)
    offset += m_view.layout.axisEntries[k].count;
  return offset;
}

void CChartBarPositions::GetAxisLabelText(int i, std::string& text1, std::string& text2) const {
  text1.clear();
  text2.clear();
  if (i < 0 || i >= static_cast<int>(m_view.layout.axisEntries.size())) return;
  const CTimeKey& t = m_view.layout.axisEntries[static_cast<size_t>(i)].time;
  // The second line is compared with the previous label, not the previous bar. Monthly labels from
  // November 2023 read 11, 12, 1, with 2023 under the first and 2024 under the third.
  const CTimeKey* before = i > 0 ? &m_view.layout.axisEntries[static_cast<size_t>(i - 1)].time : nullptr;
  const int32_t type = m_view.period.GetType();
  char buf[64];
  if (type <= kPeriodMonthly) {
    std::snprintf(buf, sizeof buf, "%d", t.year);
    text1 = buf;
  } else if (type <= kPeriodDaily) {
    std::snprintf(buf, sizeof buf, "%d", t.month);
    text1 = buf;
    if (!before || before->year != t.year) {
      std::snprintf(buf, sizeof buf, "%d", t.year);
      text2 = buf;
    }
  } else if (type <= kPeriodFully30Minutes) {
    std::snprintf(buf, sizeof buf, "%d", t.day);
    text1 = buf;
    if (!before || before->month != t.month) {
      std::snprintf(buf, sizeof buf, "%d/%d", t.month, t.year);
      text2 = buf;
    }
  } else {
    char minute[16];
    std::snprintf(minute, sizeof minute, "%.2d ", t.minute);  // two digits and a blank
    std::snprintf(buf, sizeof buf, "%d:%s", t.hour, minute);
    text1 = buf;
    if (!before || before->day != t.day) {
      std::snprintf(buf, sizeof buf, "%d/%d", t.day, t.month);
      text2 = buf;
    }
  }
}
