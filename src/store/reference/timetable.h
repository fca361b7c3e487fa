// The trading-session timetable: per market the trading sessions of a day,
// the holidays and the extra trading days of the current year, read from the
// reference file "timetable.conf" of the program folder, and the queries the
// views and the live-bar builder ask of it.
//
// Clocks: session hours are kept on the user's clock (the computer's local
// time); the file and the open/close texts are exchange time, which is the
// user's time + 8 hours + the "GMT" setting in minutes. All day and hour
// arithmetic is done on civil date-times (no daylight-saving shift).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "history/core/timekey.h"

// One trading session (hours on the user's clock).
class CTradingSession {
 public:
  CTradingSession() = default;
  // From a session token of the file: "HHMM-HHMM" in exchange time, then
  // optionally a group name that begins with a letter.
  explicit CTradingSession(std::string_view token);

  const std::string& GetName() const { return name; }
  // The session's start and end on the calendar day of `t`; with `force`, or
  // when t is before the start, both are moved by the day shift.
  void GetBounds(const CTimeKey& t, CTimeKey& start, CTimeKey& end, int force) const;

  int32_t StartMinutes() const { return startHour * 60 + startMinute; }
  int32_t EndMinutes() const { return endHour * 60 + endMinute; }

  int32_t startHour = 0;
  int32_t startMinute = 0;
  int32_t endHour = 0;
  int32_t endMinute = 0;
  int32_t crossesMidnight = 0;  // 1 when the start is later than the end
  std::string name;             // group name; empty for a plain session
  int32_t dayShift = 0;         // -1, 0, +1: calendar day relative to the trading day
  int32_t dayStartOffset = 0;   // minutes, from the group's day-start entry
};

// A dated holiday or extra trading day; a non-empty name restricts it to
// symbols.
struct CDayEntry {
  CTimeKey date;  // the day at 00:00:00, user's clock
  std::string name;
};

// The sessions of one market grouped by name (the empty name holds the plain
// sessions); groups keep the order in which they were first met.
class CSessionGroupMap {
 public:
  using SessionList = std::vector<CTradingSession>;

  // Builds a session from the token and appends it to its group.
  void AddSession(std::string_view token);
  void AddSession(const CTradingSession& session);
  // The group whose non-empty name is a prefix of `name` (first group in
  // order), else the plain group, else null.
  const SessionList* FindGroup(std::string_view name) const;
  // A day-start entry: gives the group found for `name` the offset and day
  // shifts and reorders it by shifted start. Offset 0 changes nothing.
  void ApplyDayStart(std::string_view name, int32_t offset);

  size_t GetGroupCount() const { return m_groups.size(); }
  // The group of exactly this name, or null.
  const SessionList* GetGroup(std::string_view exactName) const;

 private:
  SessionList* FindGroupMutable(std::string_view name);
  std::vector<std::pair<std::string, SessionList>> m_groups;
};

class CTimetable {
 public:
  static constexpr const char* kFileName = "timetable.conf";

  CTimetable();
  ~CTimetable();
  CTimetable(const CTimetable&) = delete;
  CTimetable& operator=(const CTimetable&) = delete;

  // Reads "timetable.conf" of the program folder into new tables and puts
  // them in place of the old ones. A file that cannot be read (missing,
  // oversized, or without any section header) leaves the old tables as they
  // were and returns false; unreadable lines are skipped and logged.
  bool Load();
  void Clear();

  // ---- tables (null when the market has no entry) ----
  const std::vector<CTradingSession>* GetSessions(uint32_t market) const;
  const CSessionGroupMap* GetSessionGroups(uint32_t market) const;
  const std::string* GetSessionText(uint32_t market) const;
  const std::vector<CDayEntry>* GetHolidays(uint32_t market) const;
  const std::string* GetDayStartText(uint32_t market) const;
  const std::vector<CDayEntry>* GetExtraDays(uint32_t market) const;
  size_t GetMarketCount() const;

  // ---- trading days and hours ----
  // 1 trading day, 0 closed. Weekends close (Saturday trades on market 39);
  // a holiday applies when its name is empty or equals `name` (no case);
  // market 14 has no holidays; an extra day of the same rule reopens.
  int IsTradingDay(const CTimeKey& t, uint32_t market, std::string_view name) const;
  // For times after midnight of a night session: Sunday closed, Saturday
  // open before 03:00 only, other days as IsTradingDay.
  int IsTradingDayAt(const CTimeKey& t, uint32_t market, std::string_view name) const;
  // 1 closed, 0 open or unknown symbol; holiday and extra-day names apply
  // as prefixes of the code.
  int IsClosedDay(std::string_view code, const CTimeKey& t) const;
  int HasSessionGroups(uint32_t market) const;
  // Exchange HHMM of the market's first open / last close for the code
  // (0 / 2359 without session times). Always 1.
  int GetOpenTime(uint32_t market, std::string_view code, uint16_t& out) const;
  int GetCloseTime(uint32_t market, std::string_view code, uint16_t& out) const;
  // Day-start offset in minutes: 1 when an entry for the code was found; 0
  // otherwise (out is then the list's first number, or unchanged).
  int GetDayStartOffset(uint32_t market, std::string_view code, int32_t& out) const;
  // The span from first open to last close of the trading day that holds
  // the end key's day, on the user's clock. 0 when a key is missing.
  int GetSessionBounds(uint32_t market, std::string_view code, CTimeKey* start, CTimeKey* end) const;
  // 1 same trading day, 0 different, -1 undetermined.
  int IsSameTradingDay(const CTimeKey* a, const CTimeKey* b, std::string_view code) const;
  int IsSameSessionDay(const CTimeKey* a, const CTimeKey* b, std::string_view code) const;
  // The same by market, for callers that hold a series' market but not its
  // code; an empty code takes the market's own hours.
  int IsSameSessionDay(const CTimeKey* a, const CTimeKey* b, uint32_t market, std::string_view code) const;
  // Trading minutes between two times of one trading day of the market (at
  // least 1; 1 for the same minute), 0 for different trading days, -1 when
  // a key is missing or the market has no sessions.
  int GetTradingMinutes(uint32_t market, const CTimeKey* a, const CTimeKey* b, std::string_view code = {}) const;

  // ---- bars and sessions ----
  // 1 when the bar a..b lies in a session of the code, 0 not, -1 no
  // sessions or a closed day.
  int CheckBarInSession(const CTimeKey& a, const CTimeKey& b, uint32_t market, std::string_view code) const;
  int CheckBarInSessionAt(const CTimeKey& a, const CTimeKey& b, uint32_t market, std::string_view code) const;
  // 1 in a session of a trading day, 0 not, -1 no key or no sessions.
  int IsInSession(const CTimeKey* k, uint32_t market, std::string_view code) const;
  int IsInSessionAt(const CTimeKey* k, uint32_t market, std::string_view code) const;
  // 1 with `out` set to the session start that k waits for.
  int SnapToSessionStart(const CTimeKey& k, uint32_t market, std::string_view code, CTimeKey& out, int flag) const;
  // Whether the trading day of k's date has begun at the server's time of
  // day: 1 begun, -1 not yet (or a bar opens with the next price), 0 no.
  int GetTradingDayPhase(const CTimeKey& k, uint32_t market, std::string_view code) const;
  // Session `index` (from 0) of the code's group on the day of k.
  int GetSessionByIndex(int index, const CTimeKey& k, CTimeKey& start, CTimeKey& end, uint32_t market,
                        std::string_view code) const;
  int IsAfterDayStart(const CTimeKey& k, uint32_t market, std::string_view code) const;
  // `start` holds the time of interest on entry; 0 with both keys all-zero
  // when the code has no group.
  int GetGroupSessionSpan(CTimeKey& start, CTimeKey& end, uint32_t market, std::string_view code, int force) const;
  // Seconds of the day where one trading day ends and the next begins.
  int GetDaySplitTime(uint32_t market, std::string_view code, int32_t& out) const;

  struct Data;

 private:
  std::unique_ptr<Data> m_data;
};

// Sunday closed; Saturday open only for market 39.
int IsTradingWeekday(const CTimeKey& t, uint32_t market);

// The application's timetable (null until the application registers it).
CTimetable* GetTimetable();
void SetTimetable(CTimetable* timetable);
