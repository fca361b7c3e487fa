// Inside of the timetable: the per-market tables, the texts parsed once at
// load, and the civil date-time helpers the queries share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/core/civil_days.h"
#include "store/reference/timetable.h"

namespace ttime {

constexpr int64_t kDay = 86400;

using civil::FloorDiv;

// A key with a date becomes civil seconds; a key without one is unusable.
// Unset time parts count as 0.
inline bool ToSec(const CTimeKey& k, int64_t& out) {
  if (k.year < 1 || k.month < 1 || k.day < 1) return false;
  if (k.month > 12 || k.day > 31 || k.hour > 23 || k.minute > 59 || k.second > 59) {
    return k.ToCivilSeconds(out);  // parts out of range carry over
  }
  // Per tick and per bar: the days-from-civil count inline, with constant
  // divisors on non-negative values (through CTimeKey::ToCivilSeconds, out
  // of line and for any sign, the trading-day queries run at half the speed).
  const int64_t days = civil::DaysFromCivilUnsigned(static_cast<uint32_t>(k.year), static_cast<uint32_t>(k.month),
                                                    static_cast<uint32_t>(k.day));
  out = days * 86400 + (k.hour < 0 ? 0 : k.hour) * 3600 + (k.minute < 0 ? 0 : k.minute) * 60 +
        (k.second < 0 ? 0 : k.second);
  return true;
}
inline CTimeKey ToKey(int64_t t) { return CTimeKey::FromCivilSeconds(t); }
inline int64_t DayOf(int64_t t) { return FloorDiv(t, kDay); }
inline int64_t DayStart(int64_t t) { return DayOf(t) * kDay; }
// 0 Sunday .. 6 Saturday (1970-01-01 was a Thursday).
inline int Weekday(int64_t t) { return static_cast<int>(((DayOf(t) % 7) + 11) % 7); }
inline int SecondOfDay(int64_t t) { return static_cast<int>(t - DayStart(t)); }
inline int HHMM(int64_t t) {
  const int s = SecondOfDay(t);
  return (s / 3600) * 100 + (s % 3600) / 60;
}
inline int64_t AtHHMM(int64_t dayStart, int hhmm) { return dayStart + (hhmm / 100) * 3600 + (hhmm % 100) * 60; }

// The "GMT" setting, minutes, as the clock configuration holds it.
int32_t TimeZoneMinutes();
// Exchange time - user's time as ExchangeSpanSeconds, but with the setting
// taken in whole hours (truncated), as the session day tests of the bar
// helpers use it.
inline int64_t ExchangeSpanWholeHours() { return (8 + TimeZoneMinutes() / 60) * int64_t{3600}; }

// The server clock as received and on the user's clock; the computer's
// clock stands in until a server time has arrived.
void ServerNow(int64_t& server, int64_t& user);

// Walks over closed days stop after this many days: a table that never
// opens cannot hold the program.
constexpr int kMaxDayWalk = 400;
// At most this many sessions of a group take part in the boundary helpers.
constexpr size_t kMaxBoundarySessions = 5;

}  // namespace ttime

// One item of a market's session text: "HHMM-HHMM" plain, or with a name.
struct CSpanItem {
  bool named = false;
  std::string name;
  uint16_t open = 0;   // exchange HHMM
  uint16_t close = 0;  // exchange HHMM
};

// One item of a market's day-start text: a signed number and maybe a name.
struct COffsetItem {
  bool named = false;
  std::string name;
  int32_t number = 0;
};

struct CListGroup {
  std::string name;
  std::vector<CTradingSession> sessions;
};

struct CMarketTimes {
  std::vector<CTradingSession> sessions;
  std::unique_ptr<CSessionGroupMap> groups;
  bool hasSessionText = false;
  std::string sessionText;
  std::vector<CDayEntry> holidays;
  bool hasDayStartText = false;
  std::string dayStartText;
  std::vector<CDayEntry> extraDays;

  // Parsed once at load.
  std::vector<CSpanItem> spanItems;
  std::vector<COffsetItem> offsetItems;
  std::vector<CListGroup> namedGroups;  // in order of first appearance
  std::vector<CTradingSession> plainSessions;
  std::vector<int64_t> holidayDays;      // day numbers of the holidays, same order
  std::vector<int64_t> extraDayNumbers;  // day numbers of the extra days, same order

  void BuildCaches();
  // The sessions of the first named group whose name is a prefix of the
  // code (case-sensitive), else the plain sessions.
  const std::vector<CTradingSession>& FindListGroup(std::string_view code) const;
  bool IsEmpty() const {
    return sessions.empty() && !groups && !hasSessionText && holidays.empty() && !hasDayStartText && extraDays.empty();
  }
};

struct CTimetable::Data {
  std::unordered_map<uint32_t, CMarketTimes> markets;

  const CMarketTimes* Find(uint32_t market) const {
    const auto it = markets.find(market);
    return it == markets.end() ? nullptr : &it->second;
  }
};

namespace ttime {
// Trading-day tests over one market's tables (m may be null).
int TradingDay(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view name);
int TradingDayAt(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view name);
int ClosedDay(const CMarketTimes* m, uint32_t market, int64_t t, std::string_view code);
}  // namespace ttime
