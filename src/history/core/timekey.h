// Date-time of six integer parts in which -1 is a wildcard: one type serves
// for a full time stamp, a date, a month or a pattern. It has a compact text
// form of one character per part (the time format of the history request and
// reply texts) and converts between the user's time and exchange time.
//
// Time arithmetic is done on a plain day-number basis (the six parts read as
// a civil date and time, no time zone, no daylight-saving shift), so that a
// key moved by a day or by the exchange span keeps its wall-clock meaning on
// every computer.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

class CArchive;

class CTimeKey {
 public:
  // The value of an unset part.
  static constexpr int32_t kWild = -1;
  // The arithmetic works on dates of the years -kMaxYear to kMaxYear; a move
  // whose result would leave them is refused and the key stays as it was. A
  // stored key's year is a wildcard or 0 to kMaxYear.
  static constexpr int32_t kMaxYear = 9999;

  CTimeKey() = default;
  CTimeKey(const CTimeKey&) = default;
  CTimeKey& operator=(const CTimeKey&) = default;
  // From the compact text form; a text that is not a well-formed key (see
  // Parse) gives the all-wildcard key.
  explicit CTimeKey(std::string_view text);
  explicit CTimeKey(int32_t y) { Set(y, kWild, kWild, kWild, kWild, kWild); }
  CTimeKey(int32_t y, int32_t mo, int32_t d) { Set(y, mo, d, kWild, kWild, kWild); }
  CTimeKey(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) { Set(y, mo, d, h, mi, s); }

  // The six parts of the computer's local broken-down time of `t`.
  static CTimeKey FromTime(std::time_t t);

  void Set(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s) {
    year = y;
    month = mo;
    day = d;
    hour = h;
    minute = mi;
    second = s;
  }
  int32_t GetYear() const { return year; }
  int32_t GetMonth() const { return month; }
  int32_t GetDay() const { return day; }
  int32_t GetHour() const { return hour; }
  int32_t GetMinute() const { return minute; }
  int32_t GetSecond() const { return second; }

  // -1, 0 or 1: parts compared as signed integers, year first (a wildcard
  // therefore sorts before every set value).
  int Compare(const CTimeKey& other) const;
  bool operator>(const CTimeKey& other) const { return Compare(other) == 1; }
  bool operator>=(const CTimeKey& other) const { return Compare(other) >= 0; }
  bool operator<(const CTimeKey& other) const { return Compare(other) == -1; }
  bool operator<=(const CTimeKey& other) const { return Compare(other) <= 0; }
  // Equality with wildcards: every part equal or either side -1.
  bool Matches(const CTimeKey& other) const;
  // Any part differs, compared exactly.
  bool Differs(const CTimeKey& other) const;
  bool operator==(const CTimeKey& other) const { return !Differs(other); }
  bool operator!=(const CTimeKey& other) const { return Differs(other); }

  // True when every part is 0 or -1 (the key names no time at all).
  bool IsEmpty() const;
  // True when every part is a wildcard or within the range a stored key can
  // hold: year 0..9999, month 0..12, day 0..31 (0 for the "no time" key and
  // the month a text '*' gives), hour 0..23, minute 0..59, second 0..60 (a
  // leap second). Wire keys exceed these on purpose and are never stored.
  bool PartsInRange() const;

  // Arithmetic below reads a -1 part as a wildcard: it counts as the part's
  // lowest value, and a wildcard that the move cannot change stays a
  // wildcard (seconds under whole-minute moves, hour and minute under
  // whole-day moves). A key without a year, or one whose date or result lies
  // outside the years -kMaxYear..kMaxYear, is left unchanged and the move
  // returns false.
  //
  // One day later / n days earlier, in place. SubtractDays does nothing (and
  // returns false) unless 365 x year + 30 x month + day is greater than n.
  bool AddDay();
  bool SubtractDays(int32_t n);
  // Moves the key by a number of seconds, in place (wall-clock arithmetic).
  bool AddSeconds(int64_t seconds);

  // Exchange time <-> the user's time, in place. The span is 8 hours plus the
  // time-zone setting (minutes). ToExchangeTime leaves a key whose parts are
  // all 0 or -1 unchanged (and returns true).
  bool ToLocalTime();
  bool ToExchangeTime();

  // Turns a key read from a history reply record into the bar's time in the
  // user's time for the given period type (0 yearly ... 22 tick period).
  // Parts are clamped first, so nothing here is a wildcard: an hour that the
  // shift takes below 0 is the previous day's. False, with the key left as it
  // was, when the result lies outside the years the arithmetic covers.
  bool AdjustForPeriod(int periodType);

  // The key as a C time value of the computer's local time: mode 0 date and
  // time, mode 1 the date at 00:00:00; any other mode (and a key without a
  // date) gives 0.
  std::time_t GetTime(int mode) const;

  // The compact text form (bytes; the minute of a wire key may exceed 0x7F).
  // Only the mode 'Q' (quarter hours) changes the result.
  std::string Format(char mode = ' ') const;
  static char EncodePart(int32_t value);
  static int32_t DecodePart(char c);

  // Reads the compact text form: exactly five characters, or seven when two
  // decimal digits of seconds follow. Anything else is refused (false, `out`
  // untouched).
  static bool Parse(std::string_view text, CTimeKey& out);

  // Seconds since 1970-01-01 00:00:00 of the parts read as a civil date and
  // time (no time zone). Wildcard month or day count as 1, wildcard time parts
  // as 0; parts out of range carry over (month 13 is January of the next
  // year). False when the year is a wildcard or the date lies outside the
  // years -kMaxYear..kMaxYear.
  bool ToCivilSeconds(int64_t& out) const;
  // The six parts of a civil-seconds value; the all-wildcard key (no date)
  // for a value outside the years -kMaxYear..kMaxYear.
  static CTimeKey FromCivilSeconds(int64_t seconds);
  // Day of the week of the date, 0 Sunday .. 6 Saturday; -1 without a date.
  int DayOfWeek() const;
  // Days in a month (month 1..12; 0 for any other).
  static int DaysInMonth(int32_t year, int32_t month);

  // Six 32-bit signed integers, year first; no tag or version. Loading
  // throws CArchiveException, leaving the key as it was, when a part is out
  // of range (see PartsInRange).
  void Serialize(CArchive& ar);

  int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
};

// Span between the user's time and exchange time in seconds:
// 28800 + 60 x the time-zone setting of the clock configuration
// (history/core/clock_config.h).
int64_t ExchangeSpanSeconds();

// The wire form of a request key: the user's time moved to exchange time,
// then 2 added to the hour part and 6 to the minute part (plain part
// addition, no carry, held at INT32_MAX), as history and transaction
// requests carry it.
CTimeKey ToWireKey(const CTimeKey& userKey);
