// Bar and session helpers of the timetable: bar intervals and times against
// the sessions of a symbol's group, and session boundaries of a day.
#include <algorithm>
#include <array>

#include "store/reference/ref_text.h"
#include "store/reference/timetable.h"
#include "store/reference/timetable_data.h"

namespace {

// Starts and ends of at most five sessions of a group on one day, sorted.
struct Boundaries {
  // Each session adds two values, so the array holds ten. BuildBoundaries stops at the session
  // limit, which keeps Add within it.
  std::array<int64_t, 2 * ttime::kMaxBoundarySessions> values{};
  size_t count = 0;
  bool night = false;

  void Add(int64_t v) { values[count++] = v; }
  void Sort() { std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(count)); }
  int64_t operator[](size_t i) const { return values[i]; }
};

// Fills the boundary list of k's date; false when a session's day is not a
// trading day (a night session passes when its end or the day before is).
bool BuildBoundaries(const CMarketTimes& m, uint32_t market, const std::vector<CTradingSession>& group, int64_t day,
                     std::string_view name, Boundaries& out) {
  // Sessions beyond the limit are ignored: they neither add boundaries nor have their day tested.
  for (size_t i = 0; i < group.size() && i < ttime::kMaxBoundarySessions; ++i) {
    const CTradingSession& s = group[i];
    const int64_t start = day + s.StartMinutes() * int64_t{60};
    const int64_t end = day + s.EndMinutes() * int64_t{60};
    out.Add(start);
    out.Add(end);
    // Both times lie on the date of `day`, so a 21:00-02:30 session adds 02:30 and 21:00 of the
    // same date, not a continuous span. Callers must read the sorted list differently when `night`
    // is set.
    if (s.crossesMidnight) {
      out.night = true;
      if (!ttime::TradingDay(&m, market, end - ttime::kDay, name) && !ttime::TradingDay(&m, market, end, name))
        return false;
    } else if (!ttime::TradingDay(&m, market, end, name)) {
      // On false the list is part-filled and unsorted, so callers must drop it.
      return false;
    }
  }
  out.Sort();
  return true;
}

// The sessions of the code's group in the market's group map, or null.
const std::vector<CTradingSession>* MapGroup(const CMarketTimes* m, std::string_view code) {
  if (!m || !m->groups) return nullptr;
  const std::vector<CTradingSession>* group = m->groups->FindGroup(code);
  // An empty group counts as none, which lets callers use front() without a further check.
  return group && !group->empty() ? group : nullptr;
}

// Tries the sessions in list order on the date of ta. The first failed day test ends the whole
// check with -1, so sessions later in the list are not tried; 0 means every day test passed but no
// session fits.
template <typename DayTest>
int CheckBar(const CMarketTimes& m, int64_t ta, int64_t tb, std::string_view code, DayTest dayTest) {
  const int64_t day = ttime::DayStart(ta);
  bool hadSession = false;
  for (const CTradingSession& s : m.FindListGroup(code)) {
    hadSession = true;
    const int64_t start = day + s.StartMinutes() * int64_t{60};
    const int64_t end = day + s.EndMinutes() * int64_t{60};
    if (s.crossesMidnight) {
      // First as the session that began the day before, then as the one
      // that begins on the bar's day; both ends included.
      const int64_t prevStart = start - ttime::kDay;
      if (!dayTest(prevStart, true)) return -1;
      // With a 21:00-02:30 session, a bar 01:00-01:05 fits here, as yesterday's 21:00 to today's
      // 02:30. A bar 22:00-22:05 fails on tb and is caught below, where the end moves to tomorrow.
      if (ta >= prevStart && tb <= end) return 1;
      if (!dayTest(start, true)) return -1;
      if (ta >= start && tb <= end + ttime::kDay) return 1;
    } else {
      // A bar that only touches a session does not count: for 09:00-10:15, both 08:55-09:00 and
      // 10:15-10:20 fail.
      if (!dayTest(start, false)) return -1;
      if (tb > start && ta < end) return 1;  // overlap of the open intervals
    }
  }
  return hadSession ? 0 : -1;
}

// Works on the time of day alone, in whole minutes, and leaves the date to dayTest. A closed day
// therefore gives 0 here, whereas CheckBar answers -1.
template <typename DayTest>
int InSession(const CMarketTimes* m, int64_t t, std::string_view code, DayTest dayTest) {
  if (!m || m->sessions.empty()) return -1;
  const std::vector<CTradingSession>& group = m->FindListGroup(code);
  if (group.empty()) return -1;
  const int hhmm = ttime::HHMM(t);
  for (const CTradingSession& s : group) {
    const int start = s.startHour * 100 + s.startMinute;
    const int end = s.endHour * 100 + s.endMinute;
    // The start minute is inside and the end minute is outside. For 21:00-02:30 the values are
    // 2100 and 230, so 2200 passes the first test, 100 the second, and 230 neither. Equal start
    // and end cover the whole day.
    const bool in = start < end ? (start <= hhmm && hhmm < end) : (hhmm >= start || hhmm < end);
    if (in && dayTest()) return 1;
  }
  return 0;
}

}  // namespace

int CTimetable::CheckBarInSession(const CTimeKey& a, const CTimeKey& b, uint32_t market, std::string_view code) const {
  int64_t ta, tb;
  const CMarketTimes* m = m_data->Find(market);
  if (!ttime::ToSec(a, ta) || !ttime::ToSec(b, tb) || !m || m->sessions.empty()) return -1;
  const std::string_view name = reftext::TrimRight(code);
  // Minutes beyond a full hour are dropped toward zero: a setting of 90 gives 9 hours, -90 gives
  // 7.
  const int64_t wholeHours = ttime::ExchangeSpanWholeHours();
  return CheckBar(*m, ta, tb, code, [&](int64_t start, bool night) {
    // A night session's day is judged in exchange time.
    return ttime::TradingDay(m, market, night ? start + wholeHours : start, name) != 0;
  });
}

int CTimetable::CheckBarInSessionAt(const CTimeKey& a, const CTimeKey& b, uint32_t market,
                                    std::string_view code) const {
  int64_t ta, tb;
  const CMarketTimes* m = m_data->Find(market);
  if (!ttime::ToSec(a, ta) || !ttime::ToSec(b, tb)) return -1;
  // A market without sessions gives 0 here, while CheckBarInSession gives -1.
  if (!m || m->sessions.empty()) return 0;
  const std::string_view name = reftext::TrimRight(code);
  // Every session is judged by the bar end's day in exchange time.
  const bool open = ttime::TradingDayAt(m, market, tb + ttime::ExchangeSpanWholeHours(), name) != 0;
  const int result = CheckBar(*m, ta, tb, code, [&](int64_t, bool) { return open; });
  // CheckBar returns -1 both for an empty group and for a closed day. Only the empty group is
  // turned into 0; the closed day stays -1.
  return result < 0 && m->FindListGroup(code).empty() ? 0 : result;
}

int CTimetable::IsInSession(const CTimeKey* k, uint32_t market, std::string_view code) const {
  int64_t t;
  if (!k || !ttime::ToSec(*k, t)) return -1;
  const CMarketTimes* m = m_data->Find(market);
  const std::string_view name = reftext::TrimRight(code);
  // The lambda runs only after InSession has ruled out a null market and an empty group.
  return InSession(m, t, code, [&] { return ttime::TradingDay(m, market, t, name) != 0; });
}

int CTimetable::IsInSessionAt(const CTimeKey* k, uint32_t market, std::string_view code) const {
  int64_t t;
  if (!k || !ttime::ToSec(*k, t)) return -1;
  const CMarketTimes* m = m_data->Find(market);
  const std::string_view name = reftext::TrimRight(code);
  return InSession(m, t, code,
                   [&] { return ttime::TradingDayAt(m, market, t + ttime::ExchangeSpanWholeHours(), name) != 0; });
}

int CTimetable::SnapToSessionStart(const CTimeKey& k, uint32_t market, std::string_view code, CTimeKey& out,
                                   int flag) const {
  int64_t t;
  const CMarketTimes* m = m_data->Find(market);
  if (!ttime::ToSec(k, t) || !m || m->sessions.empty()) return 0;
  const int64_t day = ttime::DayStart(t);
  Boundaries b;
  if (!BuildBoundaries(*m, market, m->FindListGroup(code), day, reftext::TrimRight(code), b)) return 0;
  // Seconds are cut off first, so i becomes the first boundary at or after the current minute.
  const int64_t tk = ttime::FloorDiv(t, 60) * 60;
  size_t i = 0;
  while (i < b.count && b[i] < tk) ++i;
  // Past the day's last boundary there is nothing to snap to; the next day's sessions are not
  // looked up.
  if (i == b.count) return 0;
  // Strictly nearer to the next boundary than to the previous one; the exact middle does not
  // count. The test on i must come first, as there is no boundary before index 0.
  const bool laterHalf = i > 0 && tk - b[i - 1] > b[i] - tk;
  // A night session swaps the meaning of odd and even. With 02:30, 09:00, 15:00, 21:00 (night
  // 21:00-02:30, day 09:00-15:00), the odd indexes 1 and 3 are starts that follow a pause. The
  // flag has no effect here.
  if (b.night) {
    if (i % 2 == 1 && laterHalf) {
      out = ttime::ToKey(b[i]);
      return 1;
    }
    return 0;
  }
  if (i % 2 == 1) return 0;  // inside a session
  // With 09:00-11:30 and 13:00-15:00, 12:30 snaps to 13:00 (60 minutes gone, 30 left), but 12:00
  // does so only with the flag. Before the first session the snap needs neither condition.
  if (i == 0 || (flag ? b[i] > tk : laterHalf)) {
    out = ttime::ToKey(b[i]);
    return 1;
  }
  return 0;
}

int CTimetable::GetTradingDayPhase(const CTimeKey& k, uint32_t market, std::string_view code) const {
  int64_t t;
  const CMarketTimes* m = m_data->Find(market);
  if (!ttime::ToSec(k, t) || !m || m->sessions.empty()) return 0;
  const int64_t day = ttime::DayStart(t);
  const std::string_view name = reftext::TrimRight(code);
  Boundaries b;
  if (!BuildBoundaries(*m, market, m->FindListGroup(code), day, name, b)) return -1;
  if (b.count == 0) return 0;
  int64_t server, user;
  ttime::ServerNow(server, user);
  // Only the date comes from k; the time of day is the server's, on the user's clock and cut to
  // the minute.
  const int64_t now = day + (ttime::SecondOfDay(user) / 60) * 60;
  const bool trading = ttime::TradingDay(m, market, now, name) != 0;
  if (!b.night) {
    if (!trading) return 0;
    return now >= b[0] ? 1 : -1;
  }
  // The day opens at the end of the longer of the first and the last gap.
  const bool first = b[1] - b[0] > b[b.count - 1] - b[b.count - 2];
  // Boundaries come in pairs, so a night list has at least two and these indexes exist.
  const int64_t lo = first ? b[0] : b[b.count - 2];
  const int64_t hi = first ? b[1] : b[b.count - 1];
  if (!trading) return 0;
  if (now >= hi) return 1;
  // For a gap 02:30-09:00 the middle is 05:45: 05:00 still belongs to the old day and gives 0,
  // 06:00 gives -1, and from 09:00 on the result is 1.
  if (hi - now > now - lo) return 0;
  return -1;
}

int CTimetable::GetSessionByIndex(int index, const CTimeKey& k, CTimeKey& start, CTimeKey& end, uint32_t market,
                                  std::string_view code) const {
  const std::vector<CTradingSession>* group = MapGroup(m_data->Find(market), code);
  int64_t t;
  if (!group || !ttime::ToSec(k, t)) return 0;
  // The index follows the group's current order, which ApplyDayStart may have changed.
  const size_t n = std::min(group->size(), ttime::kMaxBoundarySessions);
  if (index < 0 || static_cast<size_t>(index) >= n) return 0;
  (*group)[static_cast<size_t>(index)].GetBounds(ttime::ToKey(t + ExchangeSpanSeconds()), start, end, 0);
  return 1;
}

int CTimetable::IsAfterDayStart(const CTimeKey& k, uint32_t market, std::string_view code) const {
  const CMarketTimes* m = m_data->Find(market);
  const std::vector<CTradingSession>* group = MapGroup(m, code);
  int64_t t;
  if (!group || group->front().dayStartOffset == 0 || !ttime::ToSec(k, t)) return 0;
  CTimeKey startKey, endKey;
  group->front().GetBounds(k, startKey, endKey, 0);
  int64_t s;
  if (!ttime::ToSec(startKey, s)) return 0;
  const std::string_view name = reftext::TrimRight(code);
  // Moves the start back to the latest trading day, keeping its time of day and giving up after
  // the walk limit.
  for (int n = 0; n < ttime::kMaxDayWalk && !ttime::TradingDay(m, market, s, name); ++n) s -= ttime::kDay;
  const CTimeKey sk = ttime::ToKey(s);
  // If the walk had to step back from k's date, the day of the month normally differs, so a closed
  // day gives 0.
  return (k.day == sk.day && t >= s) ? 1 : 0;
}

int CTimetable::GetGroupSessionSpan(CTimeKey& start, CTimeKey& end, uint32_t market, std::string_view code,
                                    int force) const {
  const CMarketTimes* m = m_data->Find(market);
  const std::vector<CTradingSession>* group = MapGroup(m, code);
  int64_t t0;
  // `start` is read as input before anything is written to it, so it must hold a valid date on
  // entry.
  if (!group || !ttime::ToSec(start, t0)) {
    start.Set(0, 0, 0, 0, 0, 0);
    end.Set(0, 0, 0, 0, 0, 0);
    return 0;
  }
  const int64_t t = t0 + ExchangeSpanSeconds();
  const CTimeKey tk = ttime::ToKey(t);
  CTimeKey s0, e0, s, e;
  bool night = false;
  for (size_t i = 0; i < group->size() && i < ttime::kMaxBoundarySessions; ++i) {
    (*group)[i].GetBounds(tk, s, e, force);
    if (i == 0) {
      s0 = s;
      e0 = e;
    }
    night = (*group)[i].crossesMidnight != 0;
  }
  int64_t vs, ve;
  ttime::ToSec(s0, vs);
  ttime::ToSec(e0, ve);
  if (night) {
    // With bounds 21:00 and 02:30 on one date, 01:00 belongs to the session begun yesterday, so
    // the start moves back; at 22:00 the end moves forward instead.
    if (t < ve) {
      vs -= ttime::kDay;
    } else {
      ve += ttime::kDay;
    }
  }
  const std::string_view name = reftext::TrimRight(code);
  // Both ends move together, which keeps the length of the span. Only the start's date is tested,
  // and after the walk limit the last dates are returned as they are.
  for (int n = 0; n < ttime::kMaxDayWalk && !ttime::TradingDay(m, market, vs, name); ++n) {
    vs -= ttime::kDay;
    ve -= ttime::kDay;
  }
  start = ttime::ToKey(vs);
  end = ttime::ToKey(ve);
  return 1;
}

int CTimetable::GetDaySplitTime(uint32_t market, std::string_view code, int32_t& out) const {
  // Set first, so every failing return leaves 0 in `out`.
  out = 0;
  const CMarketTimes* m = m_data->Find(market);
  if (!m || m->sessions.empty()) return 0;
  const std::vector<CTradingSession>& group = m->FindListGroup(code);
  std::array<int32_t, 2 * ttime::kMaxBoundarySessions> v{};
  size_t n = 0;
  bool night = false;
  for (size_t i = 0; i < group.size() && i < ttime::kMaxBoundarySessions; ++i) {
    v[n++] = group[i].StartMinutes() * 60;
    v[n++] = group[i].EndMinutes() * 60;
    night = night || group[i].crossesMidnight != 0;
  }
  if (n == 0) return 0;
  std::sort(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(n));
  // At night the split is the middle of the last gap: 15:00 and 21:00 give 18:00 (64800).
  // Otherwise it lies half a day from the middle of the trading hours: 09:15 to 15:15 has its
  // middle at 12:15, and 44100 + 43200 wraps to 900, or 00:15.
  out = night ? (v[n - 2] + v[n - 1]) / 2 : ((v[0] + v[n - 1]) / 2 + 43200) % 86400;
  return 1;
}
