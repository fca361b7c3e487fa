// The period of the bars of a price series (yearly down to one minute, per
// change, per tick, a number of ticks) and the bar boundary functions.
#pragma once

#include <cstdint>
#include <string>

#include "history/core/timekey.h"

class CArchive;
class CPriceSeries;

// Period type numbers: computations use these; archives store the kind.
enum EBarPeriodType : int32_t {
  kPeriodYearly = 0,
  kPeriodQuarterly = 1,
  kPeriodMonthly = 2,
  kPeriodWeekly = 3,
  kPeriodDaily = 4,
  kPeriod8Hours = 5,
  kPeriod6Hours = 6,
  kPeriod4Hours = 7,
  kPeriod3Hours = 8,
  kPeriod2Hours = 9,
  kPeriodFully120Minutes = 10,
  kPeriod90Minutes = 11,
  kPeriodHourly = 12,
  kPeriodFully60Minutes = 13,
  kPeriodHalfHourly = 14,
  kPeriodFully30Minutes = 15,
  kPeriod15Minutes = 16,
  kPeriod5Minutes = 17,
  kPeriodXMinutes = 18,
  kPeriod1Minute = 19,
  kPeriodPerChange = 20,
  kPeriodPerTick = 21,
  kPeriodTickPeriod = 22,
};

// The periods a chart lays on a grid of whole minutes from the first
// session's start: the "fully" periods and 90 minutes.
inline bool IsSessionGridPeriod(int32_t type) {
  return type == kPeriodFully120Minutes || type == kPeriod90Minutes || type == kPeriodFully60Minutes ||
         type == kPeriodFully30Minutes;
}

constexpr int32_t kPeriodTypeCount = 23;
// Most minutes (X minutes) or ticks (tick period) a period counts; a stored
// count outside 0..kMaxPeriodCount is damage.
constexpr int32_t kMaxPeriodCount = 1000000;

class CBarPeriod {
 public:
  // Monthly (type 2, kind 0), count 0.
  CBarPeriod() = default;
  // From a period type; the kind follows the type. The count is the number of
  // minutes (type 18) or ticks (type 22).
  explicit CBarPeriod(int32_t type, int32_t count = 0);
  // From a persistent kind code; false for an unknown kind.
  static bool FromKind(int32_t kind, int32_t count, CBarPeriod& out);
  static int32_t KindOfType(int32_t type);  // -1 for an unknown type
  static int32_t TypeOfKind(int32_t kind);  // -1 for an unknown kind

  int32_t GetType() const { return m_type; }
  int32_t GetKind() const { return m_kind; }
  int32_t GetCount() const { return m_count; }
  bool IsMultipleOf5() const { return m_multipleOf5 != 0; }
  void SetType(int32_t type) { m_type = type; }
  void SetKind(int32_t kind) { m_kind = kind; }
  void SetCount(int32_t count) { m_count = count; }

  // Same type and, for types 18 and 22, the same count.
  bool IsEqual(const CBarPeriod& other) const;
  bool operator==(const CBarPeriod& other) const { return IsEqual(other); }
  bool operator!=(const CBarPeriod& other) const { return !IsEqual(other); }

  // Standard counts of X minutes become their own types; one-tick periods
  // become per tick.
  void Normalize();

  char GetCode() const;  // the period letter, '?' for an unknown type
  std::string GetSuffix() const;
  std::string Format() const;  // letter + suffix: the period part of a series key
  bool IsMultiple() const;     // merged from bars of a finer period
  bool IsIntraday() const { return m_type > kPeriodDaily && m_type < kPeriodPerChange; }
  bool IsTickBased() const { return m_type >= kPeriodPerChange; }

  // English label of the type ("Daily", "X Minutes", ...).
  static const char* TypeName(int32_t type);

  // Kind (16 bits), the section tag, the count (32 bits). Archives written
  // before the tag existed are renumbered (kinds above 9 move up by one).
  // Throws CArchiveException, leaving the period as it was, for a kind that
  // names no period or a count outside 0..kMaxPeriodCount.
  void Serialize(CArchive& ar);

 private:
  int32_t m_count = 0;
  int32_t m_multipleOf5 = 0;
  int32_t m_type = kPeriodMonthly;
  int32_t m_kind = 0;
};

// The end key of the bar of the period that holds `key`, both in the user's
// time (the work is done in exchange time). For the calendar periods the flag
// chooses the boundary after the key (set) or at or before it (clear); for
// the fully periods a set flag measures a whole period from the key itself.
// With the flag set the result is later than the key for every time period
// (types 0 to 19), so callers may step from boundary to boundary. Types 20 to
// 22 give the key itself with the seconds dropped. A key without a year, or
// one whose boundary lies outside the years time keys cover, is returned
// unchanged.
CTimeKey CalcBarEndTime(const CBarPeriod& period, const CTimeKey& key, int wholePeriod);
CTimeKey CalcBarEndTime(const CPriceSeries& series, const CTimeKey& key, int wholePeriod);
void CalcBarEndTime(CTimeKey& out, const CPriceSeries& series, const CTimeKey& key, int wholePeriod);

// The end key of the bar before the bar that ends at `endKey`: for a key on a
// boundary, the boundary one period earlier. A key inside a bar is first
// moved back to the boundary at or before it (the clock grid of the period),
// then one period is subtracted; the fully periods with the flag set and X
// minutes have no grid and subtract one period from the key itself.
CTimeKey CalcPrevBarEndTime(const CBarPeriod& period, const CTimeKey& endKey, int wholePeriod);
CTimeKey CalcPrevBarEndTime(const CPriceSeries& series, const CTimeKey& endKey, int wholePeriod);

// Whether a calendar period rolled over between the newest bar's time and
// `now`: yearly by year, quarterly by year and quarter, monthly by year and
// month. False for other types.
bool CalendarPeriodRolledOver(int32_t type, const CTimeKey& newest, const CTimeKey& now);
