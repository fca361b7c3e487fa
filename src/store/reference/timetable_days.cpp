// Trading-day and trading-hours queries of the timetable.
#include <algorithm>

#include "store/reference/ref_text.h"
#include "store/reference/timetable.h"
#include "store/reference/timetable_data.h"
#include "store/symbols/symbol_record.h"

namespace {

// Equal rule: an empty name, or the given name ignoring case.
bool AppliesEqual(const CDayEntry& e, std::string_view name) {
  // An entry without a name covers the whole market; a named one has to match in full, so callers
  // trim the padding off the name first.
  return e.name.empty() || reftext::EqualsNoCase(e.name, name);
}
// Prefix rule: an empty name, or a prefix of the code ignoring case.
bool AppliesPrefix(const CDayEntry& e, std::string_view code) {
  return e.name.empty() || reftext::StartsWithNoCase(code, e.name);
}

// The two vectors run in parallel: days[i] is the day number of list[i]. The loop is bounded by
// days alone, so list must be at least as long.
template <typename Rule>
bool HasEntry(const std::vector<CDayEntry>& list, const std::vector<int64_t>& days, int64_t day, std::string_view name,
              Rule rule) {
  for (size_t i = 0; i < days.size(); ++i)
    if (days[i] == day && rule(list[i], name)) return true;
  return false;
}

// The weekday part shared by the day tests: holidays by the equal rule
// (none on market 14), reopened by a matching extra day.
int WeekdayTrading(const CMarketTimes* m, uint32_t market, int64_t day, std::string_view name) {
  // Extra days are not consulted on this path: they can only reopen a date that the holiday list
  // has closed.
  if (market == 14 || !m || m->holidays.empty()) return 1;
  if (!HasEntry(m->holidays, m->holidayDays, day, name, AppliesEqual)) return 1;
  return HasEntry(m->extraDays, m->extraDayNumbers, day, name, AppliesEqual) ? 1 : 0;
}

// The directory pads the code itself, so a trimmed code finds the same record as a padded one. The
// pointer is borrowed and takes no reference, so it is for immediate use. Null stands for no
// directory, an empty code or an unknown one.
const CSymbolRecord* FindRecord(std::string_view code) {
  const CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory || code.empty()) return nullptr;
  return directory->Find(std::string(code));
}

// Day span (open below close): the same date. Night span: the later time
// within 24 hours of the opening at or before the earlier time.
int SameSessionDay(int64_t ta, int64_t tb, uint16_t open, uint16_t close) {
  if (open < close) return ttime::DayOf(ta) == ttime::DayOf(tb) ? 1 : 0;
  const int64_t early = std::min(ta, tb);
  const int64_t late = std::max(ta, tb);
  // With open 1700 and an earlier time of Tuesday 02:00, s is first Tuesday 17:00 and then moves
  // back to Monday 17:00. A later time of Tuesday 16:59 gives 1, and 17:00 gives 0. The close
  // plays no part here.
  int64_t s = ttime::AtHHMM(ttime::DayStart(early), open);
  if (early < s) s -= ttime::kDay;
  return late - s < ttime::kDay ? 1 : 0;
}

}  // namespace

namespace ttime {

// Weekday numbers 0 and 6 are the weekend, except that 6 is an ordinary weekday on market 39. A
// weekend date trades only through a matching extra day, and the exemption of market 14 from
// holidays has no bearing on it.
int TradingDay(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view name) {
  const int wd = Weekday(t);
  const int64_t day = DayOf(t);
  if (wd != 0 && !(wd == 6 && market != 39)) return WeekdayTrading(m, market, day, name);
  if (!m) return 0;
  return HasEntry(m->extraDays, m->extraDayNumbers, day, name, AppliesEqual) ? 1 : 0;
}

int TradingDayAt(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view name) {
  const int wd = Weekday(t);
  if (wd == 0) return 0;
  // The small hours of day 6 still belong to the night session of the day before: 02:59 gives 1,
  // 03:00 gives 0. Neither the market nor its holiday lists are consulted.
  if (wd == 6) return HHMM(t) < 300 ? 1 : 0;
  return WeekdayTrading(m, market, DayOf(t), name);
}

// The reverse of TradingDay, 1 meaning closed, but entries match by prefix of the code instead of
// by equal name. The two can therefore disagree for the same date when an entry names only the
// start of a code.
int ClosedDay(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view code) {
  const int wd = Weekday(t);
  const int64_t day = DayOf(t);
  if (wd != 0 && !(wd == 6 && market != 39)) {
    if (market == 14 || !m || m->holidays.empty()) return 0;
    if (!HasEntry(m->holidays, m->holidayDays, day, code, AppliesPrefix)) return 0;
  }
  // Reached by weekend dates and by listed holidays alike; an extra day opens either. Without
  // market data a weekend date is closed.
  return (m && HasEntry(m->extraDays, m->extraDayNumbers, day, code, AppliesPrefix)) ? 0 : 1;
}

}  // namespace ttime

// Looks at the weekday alone, never at holidays or extra days. A time that cannot be converted
// counts as not trading.
int IsTradingWeekday(const CTimeKey& t, uint32_t market) {
  int64_t ts;
  if (!ttime::ToSec(t, ts)) return 0;
  const int wd = ttime::Weekday(ts);
  if (wd == 0) return 0;
  if (wd == 6 && market != 39) return 0;
  return 1;
}

int CTimetable::IsTradingDay(const CTimeKey& t, uint32_t market, std::string_view name) const {
  int64_t ts;
  if (!ttime::ToSec(t, ts)) return 0;
  return ttime::TradingDay(m_data->Find(market), market, ts, reftext::TrimRight(name));
}

int CTimetable::IsTradingDayAt(const CTimeKey& t, uint32_t market, std::string_view name) const {
  int64_t ts;
  if (!ttime::ToSec(t, ts)) return 0;
  return ttime::TradingDayAt(m_data->Find(market), market, ts, reftext::TrimRight(name));
}

// An unknown code or a bad time also gives 0, so 0 does not prove that the market is open.
int CTimetable::IsClosedDay(std::string_view code, const CTimeKey& t) const {
  code = reftext::Trim(code);
  const CSymbolRecord* record = FindRecord(code);
  int64_t ts;
  if (!record || !ttime::ToSec(t, ts)) return 0;
  const uint32_t market = record->GetMarketId();
  return ttime::ClosedDay(m_data->Find(market), market, ts, code);
}

// The first named item that is a prefix of the code wins, not the longest one, so the order of
// spanItems matters. The first unnamed item is only remembered, because a named match may still
// follow. The result is 1 in each case; with no item out stays 0.
int CTimetable::GetOpenTime(uint32_t market, std::string_view code, uint16_t& out) const {
  code = reftext::Trim(code);
  out = 0;
  const CMarketTimes* m = m_data->Find(market);
  if (!m) return 1;
  const CSpanItem* plain = nullptr;
  for (const CSpanItem& item : m->spanItems) {
    if (!item.named) {
      if (!plain) plain = &item;
    } else if (reftext::StartsWithNoCase(code, item.name)) {
      out = item.open;
      return 1;
    }
  }
  if (plain) out = plain->open;
  return 1;
}

// Walks the items backwards so that the last matching span supplies the close. With spans 930-1200
// and 1300-1600 under one name, GetOpenTime gives 930 and this gives 1600. The defaults 0 and 2359
// together form a day span.
int CTimetable::GetCloseTime(uint32_t market, std::string_view code, uint16_t& out) const {
  code = reftext::Trim(code);
  out = 2359;
  const CMarketTimes* m = m_data->Find(market);
  if (!m) return 1;
  const CSpanItem* plain = nullptr;
  for (auto it = m->spanItems.rbegin(); it != m->spanItems.rend(); ++it) {
    if (!it->named) {
      if (!plain) plain = &*it;
    } else if (reftext::StartsWithNoCase(code, it->name)) {
      out = it->close;
      return 1;
    }
  }
  if (plain) out = plain->close;
  return 1;
}

// Returns 1 only for a named match. A 0 may still have written the first item's number to out, or
// may have left out untouched when the market has no items, so callers must test the result before
// using out.
int CTimetable::GetDayStartOffset(uint32_t market, std::string_view code, int32_t& out) const {
  code = reftext::Trim(code);
  const CMarketTimes* m = m_data->Find(market);
  if (!m || m->offsetItems.empty()) return 0;
  for (const COffsetItem& item : m->offsetItems) {
    if (item.named && reftext::StartsWithNoCase(code, item.name)) {
      out = item.number;
      return 1;
    }
  }
  out = m->offsetItems.front().number;
  return 0;
}

// On entry *end names the requested day; both keys are written only on success.
int CTimetable::GetSessionBounds(uint32_t market, std::string_view code, CTimeKey* start, CTimeKey* end) const {
  if (!start || !end) return 0;
  int64_t endKey;
  if (!ttime::ToSec(*end, endKey)) return 0;
  int32_t offset = 0;
  if (GetDayStartOffset(market, code, offset) != 1) offset = 0;
  uint16_t open = 0, close = 2359;
  GetOpenTime(market, code, open);
  GetCloseTime(market, code, close);

  int64_t server, user;
  ttime::ServerNow(server, user);
  const int64_t nowEx = server + 8 * 3600;
  const int nowHHMM = ttime::HHMM(nowEx);
  const int64_t dayGap = ttime::DayOf(user) - ttime::DayOf(endKey);
  const bool same = dayGap == 0;
  // The day after the exchange date, moved back to the requested day.
  const int64_t base = ttime::DayStart(nowEx) + ttime::kDay - dayGap * ttime::kDay + offset * int64_t{60};
  // An offset of 0 makes base the midnight after the exchange date, one day too far, which is
  // taken off below. An offset of -420 minutes makes it 17:00 on the exchange date, so DayStart
  // already yields that date.
  int64_t s = ttime::AtHHMM(ttime::DayStart(base), open);
  int64_t e = ttime::AtHHMM(ttime::DayStart(base), close);
  // A negative offset means the session starts on the evening before its date. Only for the
  // current day, and once the opening time has passed, does the new session count as begun.
  const bool openedEarly = offset < 0 && same && nowHHMM >= open;
  // Night example with open 1700, close 300 and offset 0: s and e start out on tomorrow's date,
  // and s goes back a day, giving today 17:00 to tomorrow 03:00. When opened early both are on
  // today's date, so e moves forward instead.
  if (open < close) {
    if (!openedEarly) {
      s -= ttime::kDay;
      e -= ttime::kDay;
    }
  } else if (openedEarly) {
    e += ttime::kDay;
  } else {
    s -= ttime::kDay;
  }
  const CMarketTimes* m = m_data->Find(market);
  const std::string_view name = reftext::TrimRight(code);
  // Only the start moves back over closed days; the end keeps its date. The step limit ends the
  // walk for a calendar with no trading day in reach.
  for (int n = 0; n < ttime::kMaxDayWalk && !ttime::TradingDay(m, market, s, name); ++n) s -= ttime::kDay;
  // Exchange time to the user's clock.
  const int64_t span = ExchangeSpanSeconds();
  *start = ttime::ToKey(s - span);
  *end = ttime::ToKey(e - span);
  const CSymbolRecord* record = FindRecord(reftext::Trim(code));
  // Type 'O' gets whole calendar days: the dates found above stay, and only the clock times are
  // overwritten, after the conversion to the user's clock.
  if (record && record->GetTypeLetter() == 'O') {
    start->hour = 0;
    start->minute = 0;
    end->hour = 23;
    end->minute = 59;
  }
  return 1;
}

// Gives 1 for the same trading day, 0 for different ones and -1 when it cannot tell: a missing or
// bad time, an unknown code, or a time outside trading hours. Equal minutes give 1 before the code
// is even looked up.
int CTimetable::IsSameTradingDay(const CTimeKey* a, const CTimeKey* b, std::string_view code) const {
  int64_t ta, tb;
  if (!a || !b || !ttime::ToSec(*a, ta) || !ttime::ToSec(*b, tb)) return -1;
  if (a->year == b->year && a->month == b->month && a->day == b->day && a->hour == b->hour && a->minute == b->minute)
    return 1;
  const CSymbolRecord* record = FindRecord(code);
  if (!record) return -1;
  const uint32_t market = record->GetMarketId();
  uint16_t open, close;
  GetOpenTime(market, code, open);
  GetCloseTime(market, code, close);
  if (open < close) {
    const int ha = ttime::HHMM(ta), hb = ttime::HHMM(tb);
    if (ha < open || ha > close || hb < open || hb > close) return -1;
    return ttime::DayOf(ta) == ttime::DayOf(tb) ? 1 : 0;
  }
  // Night span: the trading day that starts at an opening and runs to the
  // next closing, stretched over closed days.
  const CMarketTimes* m = m_data->Find(market);
  const std::string_view trimmed = reftext::Trim(code);
  auto walk = [&](int64_t t, int64_t step) {
    for (int n = 0; n < ttime::kMaxDayWalk && ttime::ClosedDay(m, market, t, trimmed); ++n) t += step;
    return t;
  };
  // Tries the span opening on the date of x, then the one opening the day before. With open 1700
  // and close 300, Tuesday 18:00 and Wednesday 02:00 both yield Tuesday 17:00, while Wednesday
  // 10:00 fits neither. Over a closed weekend starts walk back and ends forward, so Saturday noon
  // belongs to Friday 17:00.
  auto dayStartOf = [&](int64_t x, int64_t& startOut) {
    const int64_t day = ttime::DayStart(x);
    const int64_t s1 = walk(ttime::AtHHMM(day, open), -ttime::kDay);
    const int64_t e1 = walk(ttime::AtHHMM(day, close) + ttime::kDay, ttime::kDay);
    if (s1 <= x && x <= e1) {
      startOut = s1;
      return true;
    }
    const int64_t s0 = walk(ttime::AtHHMM(day, open) - ttime::kDay, -ttime::kDay);
    const int64_t e0 = walk(ttime::AtHHMM(day, close), ttime::kDay);
    if (s0 <= x && x <= e0) {
      startOut = s0;
      return true;
    }
    return false;
  };
  int64_t sa, sb;
  if (!dayStartOf(ta, sa) || !dayStartOf(tb, sb)) return -1;
  return sa == sb ? 1 : 0;
}

int CTimetable::IsSameSessionDay(const CTimeKey* a, const CTimeKey* b, std::string_view code) const {
  int64_t ta, tb;
  if (!a || !b || code.empty() || !ttime::ToSec(*a, ta) || !ttime::ToSec(*b, tb)) return -1;
  // Tested before the record lookup so that two times in one minute need no known code.
  if (ttime::FloorDiv(ta, 60) == ttime::FloorDiv(tb, 60)) return 1;
  const CSymbolRecord* record = FindRecord(code);
  if (!record) return -1;
  return IsSameSessionDay(a, b, record->GetMarketId(), code);
}

int CTimetable::IsSameSessionDay(const CTimeKey* a, const CTimeKey* b, uint32_t market, std::string_view code) const {
  int64_t ta, tb;
  if (!a || !b || !ttime::ToSec(*a, ta) || !ttime::ToSec(*b, tb)) return -1;
  if (ttime::FloorDiv(ta, 60) == ttime::FloorDiv(tb, 60)) return 1;
  // A market without hours of its own trades within the calendar day.
  uint16_t open, close;
  GetOpenTime(market, code, open);
  GetCloseTime(market, code, close);
  return SameSessionDay(ta, tb, open, close);
}

// Gives -1 for bad input or a market without sessions, 0 for times on different session days,
// otherwise the minutes of trading between the two, in either order.
int CTimetable::GetTradingMinutes(uint32_t market, const CTimeKey* a, const CTimeKey* b, std::string_view code) const {
  int64_t ta, tb;
  if (!a || !b || !ttime::ToSec(*a, ta) || !ttime::ToSec(*b, tb)) return -1;
  if (ttime::FloorDiv(ta, 60) == ttime::FloorDiv(tb, 60)) return 1;
  const CMarketTimes* m = m_data->Find(market);
  if (!m || m->sessions.empty()) return -1;
  uint16_t open, close;
  GetOpenTime(market, code, open);
  GetCloseTime(market, code, close);
  if (!SameSessionDay(ta, tb, open, close)) return 0;
  const int64_t early = std::min(ta, tb);
  const int64_t late = std::max(ta, tb);
  int64_t seconds = 0;
  for (const CTradingSession& s : m->FindListGroup(reftext::Trim(code))) {
    // Sessions are laid on the day before, the day of and the day after the earlier time, since a
    // night session may have opened the evening before. For 570-720 and 780-960 minutes, 11:50 to
    // 13:10 counts 10 + 10 = 20.
    for (int64_t d = -1; d <= 1; ++d) {
      const int64_t day = ttime::DayStart(early) + d * ttime::kDay;
      const int64_t from = day + s.StartMinutes() * int64_t{60};
      const int64_t to = day + s.EndMinutes() * int64_t{60} + (s.crossesMidnight ? ttime::kDay : 0);
      const int64_t lo = std::max(from, early), hi = std::min(to, late);
      if (hi > lo) seconds += hi - lo;
    }
  }
  // At least 1, so that 0 keeps its meaning of different session days.
  return static_cast<int>(std::max<int64_t>(1, seconds / 60));
}
