#include "history/series/bar_period.h"

#include <optional>

#include "history/core/floor_div.h"
#include "history/series/price_series.h"
#include "platform/archive.h"

namespace {

struct PeriodRow {
  int32_t kind;
  char letter;
  const char* suffix;
  bool built;
  const char* name;
};

// Indexed by type.
const PeriodRow kRows[kPeriodTypeCount] = {
    {20, 'O', "12", true, "Yearly"},
    {21, 'O', "3", true, "Quarterly"},
    {0, 'O', "", false, "Monthly"},
    {1, 'W', "", false, "Weekly"},
    {2, 'D', "", false, "Daily"},
    {3, 'H', "8", true, "8 Hours"},
    {4, 'H', "6", true, "6 Hours"},
    {5, 'H', "4", true, "4 Hours"},
    {6, 'H', "3", true, "3 Hours"},
    {7, 'H', "2", true, "2 Hours"},
    {22, 'Q', "8", true, "Fully 120 Minutes"},
    {8, 'Q', "6", true, "90 Minutes"},
    {9, 'H', "", false, "Hourly"},
    {10, 'Q', "4", true, "Fully 60 Minutes"},
    {11, 'F', "", false, "Half Hourly"},
    {12, 'Q', "2", true, "Fully 30 Minutes"},
    {13, 'Q', "", false, "15 Minutes"},
    {14, 'V', "", false, "5 Minute"},
    {15, 'V', "", true, "X Minutes"},
    {16, 'M', "", false, "1 Minute"},
    {17, 'T', "", false, "Per Change"},
    {18, 'R', "", false, "Per Tick"},
    {19, 'R', "", true, "Tick Period"},
};

bool ValidType(int32_t t) { return t >= 0 && t < kPeriodTypeCount; }

// {B3D6E7CD-1BB3-4FBB-87CC-41BBFF82BBA7}
const CGuid& PeriodTag() {
  static const CGuid tag =
      CGuid::FromFields(0xB3D6E7CD, 0x1BB3, 0x4FBB, {0x87, 0xCC, 0x41, 0xBB, 0xFF, 0x82, 0xBB, 0xA7});
  return tag;
}

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 86400;

using civil::FloorDiv;

// Civil seconds of 00:00 on a date whose month may lie outside 1..12; nothing
// when the date lies outside the years the time keys cover. The year and
// month come from a normalised key plus or minus a few, so they fit 32 bits.
std::optional<int64_t> DateSeconds(int32_t y, int32_t m, int32_t d) {
  int64_t s = 0;
  if (!CTimeKey(y, m, d, 0, 0, 0).ToCivilSeconds(s)) return std::nullopt;
  return s;
}

// 00:00 of the last day of month m (which may lie outside 1..12) of year y.
std::optional<int64_t> LastDayOfMonth(int32_t y, int32_t m) {
  // The day before the first of the next month.
  const std::optional<int64_t> next = DateSeconds(y, m + 1, 1);
  if (!next) return std::nullopt;
  return *next - kDay;
}

// A user key in exchange time with the seconds set to 0: its civil seconds,
// normalised parts and the starts of its day and hour.
struct ExchangeMinute {
  int64_t t = 0;
  CTimeKey parts;
  int64_t dayStart = 0;
  int64_t hourStart = 0;
};

// Nothing when the key has no year or lies outside the years time keys cover.
std::optional<ExchangeMinute> ExchangeStart(const CTimeKey& key) {
  CTimeKey k = key;
  if (!k.ToExchangeTime()) return std::nullopt;
  if (k.year == CTimeKey::kWild) return std::nullopt;
  k.second = 0;
  ExchangeMinute at;
  if (!k.ToCivilSeconds(at.t)) return std::nullopt;
  at.parts = CTimeKey::FromCivilSeconds(at.t);
  at.dayStart = at.t - (static_cast<int64_t>(at.parts.hour) * kHour + at.parts.minute * kMinute);
  at.hourStart = at.t - at.parts.minute * kMinute;
  return at;
}

// The user key of exchange time t; `key` itself when t or its user time lies
// outside the years time keys cover.
CTimeKey BackToUser(int64_t t, const CTimeKey& key) {
  CTimeKey r = CTimeKey::FromCivilSeconds(t);
  if (r.year == CTimeKey::kWild || !r.ToLocalTime()) return key;
  return r;
}

int32_t HourSpan(int32_t type) {
  switch (type) {
    case kPeriod8Hours: return 8;
    case kPeriod6Hours: return 6;
    case kPeriod4Hours: return 4;
    case kPeriod3Hours: return 3;
    case kPeriod2Hours: return 2;
    default: return 1;
  }
}

int64_t XMinutes(const CBarPeriod& p) {
  // A count below 1 would never move the boundary on.
  return p.GetCount() < 1 ? 1 : p.GetCount();
}

}  // namespace

CBarPeriod::CBarPeriod(int32_t type, int32_t count) : m_count(count), m_type(type), m_kind(KindOfType(type)) {
  m_multipleOf5 = (count % 5 == 0) ? 1 : 0;
}

int32_t CBarPeriod::KindOfType(int32_t type) { return ValidType(type) ? kRows[type].kind : -1; }

int32_t CBarPeriod::TypeOfKind(int32_t kind) {
  for (int32_t t = 0; t < kPeriodTypeCount; ++t) {
    if (kRows[t].kind == kind) return t;
  }
  return -1;
}

bool CBarPeriod::FromKind(int32_t kind, int32_t count, CBarPeriod& out) {
  const int32_t type = TypeOfKind(kind);
  if (type < 0) return false;
  out = CBarPeriod(type, count);
  return true;
}

bool CBarPeriod::IsEqual(const CBarPeriod& o) const {
  if (m_type != o.m_type) return false;
  if (m_type == kPeriodXMinutes || m_type == kPeriodTickPeriod) return m_count == o.m_count;
  return true;
}

void CBarPeriod::Normalize() {
  if (m_type == kPeriodXMinutes) {
    switch (m_count) {
      case 1: m_type = kPeriod1Minute; return;
      case 5: m_type = kPeriod5Minutes; return;
      case 15: m_type = kPeriod15Minutes; return;
      case 30: m_type = kPeriodFully30Minutes; return;
      case 60: m_type = kPeriodFully60Minutes; return;
      default: m_multipleOf5 = (m_count % 5 == 0) ? 1 : 0; return;
    }
  }
  if (m_type == kPeriodTickPeriod && m_count == 1) m_type = kPeriodPerTick;
}

char CBarPeriod::GetCode() const {
  if (!ValidType(m_type)) return '?';
  if (m_type == kPeriodXMinutes) return m_multipleOf5 ? 'V' : 'M';
  return kRows[m_type].letter;
}

std::string CBarPeriod::GetSuffix() const {
  if (!ValidType(m_type)) return std::string();
  if (m_type == kPeriodXMinutes || m_type == kPeriodTickPeriod) return std::to_string(m_count);
  return kRows[m_type].suffix;
}

std::string CBarPeriod::Format() const {
  std::string s(1, GetCode());
  s += GetSuffix();
  return s;
}

bool CBarPeriod::IsMultiple() const { return ValidType(m_type) && kRows[m_type].built; }

const char* CBarPeriod::TypeName(int32_t type) { return ValidType(type) ? kRows[type].name : ""; }

void CBarPeriod::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteWord(static_cast<uint16_t>(m_kind));
    ar.WriteGuid(PeriodTag());
    ar.WriteInt(m_count);
    return;
  }
  int32_t kind = ar.ReadWord();
  if (!ar.ReadGuidTag(PeriodTag())) {
    // Written before kind 10 existed: later kinds move up by one.
    if (kind > 9) ++kind;
  }
  const int32_t type = TypeOfKind(kind);
  if (type < 0) {
    throw CArchiveException(CArchiveException::kGeneric, "bar period: unknown period kind " + std::to_string(kind));
  }
  const int32_t count = ar.ReadInt();
  if (count < 0 || count > kMaxPeriodCount) {
    throw CArchiveException(CArchiveException::kGeneric,
                            "bar period: count " + std::to_string(count) + " out of range");
  }
  m_kind = kind;
  m_type = type;
  m_count = count;
  m_multipleOf5 = (count % 5 <= 0) ? 1 : 0;
}

CTimeKey CalcBarEndTime(const CBarPeriod& period, const CTimeKey& key, int flag) {
  const std::optional<ExchangeMinute> start = ExchangeStart(key);
  if (!start) return key;
  auto [t, p, dayStart, hourStart] = *start;
  const int32_t minute = p.minute;
  const int32_t type = period.GetType();
  std::optional<int64_t> date;  // a calendar boundary, when the period has one
  switch (type) {
    case kPeriodYearly: date = DateSeconds(p.year + (flag ? 1 : 0), 1, 1); break;
    case kPeriodQuarterly: date = DateSeconds(p.year, p.month + (flag ? 3 : 0), 1); break;
    case kPeriodMonthly:
      if (!flag) {
        date = LastDayOfMonth(p.year, p.month - 1);
      } else {
        // Month ends are marked by 00:00 of the last day; the next mark
        // strictly after the key.
        date = LastDayOfMonth(p.year, p.month);
        if (date && *date <= t) date = LastDayOfMonth(p.year, p.month + 1);
      }
      break;
    case kPeriodWeekly: t = dayStart + (flag ? 7 * kDay : 0); break;
    case kPeriodDaily: t = dayStart + (flag ? kDay : 0); break;
    case kPeriod8Hours:
    case kPeriod6Hours:
    case kPeriod4Hours:
    case kPeriod3Hours:
    case kPeriod2Hours: {
      const int32_t n = HourSpan(type);
      const int32_t r = p.hour % n;
      t = hourStart + (r != 0 ? n - r : n) * kHour;
      break;
    }
    case kPeriodFully120Minutes: t = (flag ? t : hourStart) + 2 * kHour; break;
    case kPeriod90Minutes: {
      const int32_t r = (60 * p.hour + minute) % 90;
      t += (r != 0 ? 90 - r : 90) * kMinute;
      break;
    }
    case kPeriodHourly: t = hourStart + kHour; break;
    case kPeriodFully60Minutes: t = (flag ? t : hourStart) + kHour; break;
    case kPeriodHalfHourly: t += (minute % 30 != 0 ? 30 - minute % 30 : 30) * kMinute; break;
    case kPeriodFully30Minutes: t += ((flag || minute % 30 == 0) ? 30 : 30 - minute % 30) * kMinute; break;
    case kPeriod15Minutes: t += (minute % 15 != 0 ? 15 - minute % 15 : 15) * kMinute; break;
    case kPeriod5Minutes: t += (minute % 5 != 0 ? 5 - minute % 5 : 5) * kMinute; break;
    case kPeriodXMinutes: t += XMinutes(period) * kMinute; break;
    case kPeriod1Minute: t += kMinute; break;
    default: break;
  }
  if (type >= kPeriodYearly && type <= kPeriodMonthly) {
    if (!date) return key;
    t = *date;
  }
  return BackToUser(t, key);
}

CTimeKey CalcPrevBarEndTime(const CBarPeriod& period, const CTimeKey& endKey, int flag) {
  const std::optional<ExchangeMinute> start = ExchangeStart(endKey);
  if (!start) return endKey;
  // Plain locals, not a structured binding: the lambda below captures t.
  int64_t t = start->t;
  const CTimeKey& p = start->parts;
  const int64_t dayStart = start->dayStart;
  const int64_t hourStart = start->hourStart;
  const int32_t type = period.GetType();
  // Moves t back to the grid point at or before it, then one step further.
  auto gridBack = [&](int64_t origin, int64_t step) {
    const int64_t floor = origin + FloorDiv(t - origin, step) * step;
    t = floor - step;
  };
  std::optional<int64_t> date;  // a calendar boundary, when the period has one
  switch (type) {
    case kPeriodYearly: date = DateSeconds(p.year - 1, 1, 1); break;
    case kPeriodQuarterly: date = DateSeconds(p.year, p.month - 3, 1); break;
    case kPeriodMonthly: {
      // The month-end mark at or before the key, then the one before it.
      int32_t m = p.month;
      const std::optional<int64_t> end = LastDayOfMonth(p.year, m);
      if (!end) return endKey;
      if (*end > t) --m;
      date = LastDayOfMonth(p.year, m - 1);
      break;
    }
    case kPeriodWeekly: t = dayStart - 7 * kDay; break;
    case kPeriodDaily: t = dayStart - kDay; break;
    case kPeriod8Hours:
    case kPeriod6Hours:
    case kPeriod4Hours:
    case kPeriod3Hours:
    case kPeriod2Hours: gridBack(dayStart, HourSpan(type) * kHour); break;
    case kPeriodFully120Minutes: t = (flag ? t : hourStart) - 2 * kHour; break;
    case kPeriod90Minutes: gridBack(dayStart, 90 * kMinute); break;
    case kPeriodHourly: gridBack(dayStart, kHour); break;
    case kPeriodFully60Minutes: t = (flag ? t : hourStart) - kHour; break;
    case kPeriodHalfHourly: gridBack(dayStart, 30 * kMinute); break;
    case kPeriodFully30Minutes:
      if (flag) {
        t -= 30 * kMinute;
      } else {
        gridBack(dayStart, 30 * kMinute);
      }
      break;
    case kPeriod15Minutes: gridBack(dayStart, 15 * kMinute); break;
    case kPeriod5Minutes: gridBack(dayStart, 5 * kMinute); break;
    case kPeriodXMinutes: t -= XMinutes(period) * kMinute; break;
    case kPeriod1Minute: t -= kMinute; break;
    default: break;
  }
  if (type >= kPeriodYearly && type <= kPeriodMonthly) {
    if (!date) return endKey;
    t = *date;
  }
  return BackToUser(t, endKey);
}

CTimeKey CalcBarEndTime(const CPriceSeries& series, const CTimeKey& key, int flag) {
  return CalcBarEndTime(series.GetPeriod(), key, flag);
}

void CalcBarEndTime(CTimeKey& out, const CPriceSeries& series, const CTimeKey& key, int flag) {
  out = CalcBarEndTime(series.GetPeriod(), key, flag);
}

CTimeKey CalcPrevBarEndTime(const CPriceSeries& series, const CTimeKey& endKey, int flag) {
  return CalcPrevBarEndTime(series.GetPeriod(), endKey, flag);
}

bool CalendarPeriodRolledOver(int32_t type, const CTimeKey& newest, const CTimeKey& now) {
  switch (type) {
    case kPeriodYearly: return newest.year != now.year;
    case kPeriodQuarterly:
      return newest.year != now.year || (int64_t{newest.month} - 1) / 3 != (int64_t{now.month} - 1) / 3;
    case kPeriodMonthly: return newest.year != now.year || newest.month != now.month;
    default: return false;
  }
}
