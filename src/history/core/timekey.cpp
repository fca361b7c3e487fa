#include "history/core/timekey.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "history/core/civil_days.h"
#include "history/core/clock_config.h"
#include "platform/archive.h"

namespace {

constexpr int64_t kDaySeconds = 86400;

using civil::CivilFromDays;
using civil::DaysFromCivil;
using civil::FloorDiv;

// Civil seconds of the first and the last second of the years the
// arithmetic covers. Every date inside gives parts far from the 32-bit
// limits, and sums of two such values cannot overflow 64 bits.
int64_t FirstCalendarSecond() {
  static const int64_t s = DaysFromCivil(-CTimeKey::kMaxYear, 1, 1) * kDaySeconds;
  return s;
}
int64_t LastCalendarSecond() {
  static const int64_t s = DaysFromCivil(int64_t{CTimeKey::kMaxYear} + 1, 1, 1) * kDaySeconds - 1;
  return s;
}
bool InCalendar(int64_t s) { return s >= FirstCalendarSecond() && s <= LastCalendarSecond(); }

// The part character of value v ('A' + v, '*' for -1), wrapping like a byte:
// only 0..190 fit a character, and a hostile value must not overflow.
char EncodeValue(int64_t v) {
  if (v == CTimeKey::kWild) return '*';
  return static_cast<char>(static_cast<unsigned char>(v + 'A'));
}

}  // namespace

int64_t ExchangeSpanSeconds() { return ClockConfig().ExchangeSpanSeconds(); }

CTimeKey ToWireKey(const CTimeKey& userKey) {
  CTimeKey key = userKey;
  key.ToExchangeTime();
  key.hour = static_cast<int32_t>(std::min<int64_t>(int64_t{key.hour} + 2, INT32_MAX));
  key.minute = static_cast<int32_t>(std::min<int64_t>(int64_t{key.minute} + 6, INT32_MAX));
  return key;
}

CTimeKey::CTimeKey(std::string_view text) { Parse(text, *this); }

CTimeKey CTimeKey::FromTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return CTimeKey();
  return CTimeKey(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

int CTimeKey::Compare(const CTimeKey& o) const {
  const int32_t a[6] = {year, month, day, hour, minute, second};
  const int32_t b[6] = {o.year, o.month, o.day, o.hour, o.minute, o.second};
  for (int i = 0; i < 6; ++i) {
    if (a[i] < b[i]) return -1;
    if (a[i] > b[i]) return 1;
  }
  return 0;
}

bool CTimeKey::Matches(const CTimeKey& o) const {
  const int32_t a[6] = {year, month, day, hour, minute, second};
  const int32_t b[6] = {o.year, o.month, o.day, o.hour, o.minute, o.second};
  for (int i = 0; i < 6; ++i) {
    if (a[i] != b[i] && a[i] != kWild && b[i] != kWild) return false;
  }
  return true;
}

bool CTimeKey::Differs(const CTimeKey& o) const {
  return year != o.year || month != o.month || day != o.day || hour != o.hour || minute != o.minute ||
         second != o.second;
}

bool CTimeKey::IsEmpty() const {
  const int32_t a[6] = {year, month, day, hour, minute, second};
  for (int32_t v : a) {
    if (v != 0 && v != kWild) return false;
  }
  return true;
}

bool CTimeKey::PartsInRange() const {
  const int32_t parts[6] = {year, month, day, hour, minute, second};
  static const int32_t kHighest[6] = {kMaxYear, 12, 31, 23, 59, 60};
  for (int i = 0; i < 6; ++i) {
    if (parts[i] != kWild && (parts[i] < 0 || parts[i] > kHighest[i])) return false;
  }
  return true;
}

namespace {

// Civil seconds of six numeric parts; months outside 1..12 carry into the year.
// Parts up to a few times the 32-bit range stay far inside 64 bits (the
// result is below 2^58).
int64_t CivilSeconds(int64_t y, int64_t m, int64_t d, int64_t h, int64_t mi, int64_t s) {
  y += FloorDiv(m - 1, 12);
  m = (m - 1) - FloorDiv(m - 1, 12) * 12 + 1;
  return DaysFromCivil(y, m, 1) * kDaySeconds + (d - 1) * kDaySeconds + h * 3600 + mi * 60 + s;
}

}  // namespace

bool CTimeKey::ToCivilSeconds(int64_t& out) const {
  if (year == kWild) return false;
  const int64_t s = CivilSeconds(year, month == kWild ? 1 : month, day == kWild ? 1 : day, hour == kWild ? 0 : hour,
                                 minute == kWild ? 0 : minute, second == kWild ? 0 : second);
  if (!InCalendar(s)) return false;
  out = s;
  return true;
}

CTimeKey CTimeKey::FromCivilSeconds(int64_t seconds) {
  if (!InCalendar(seconds)) return CTimeKey();  // no date rather than a wrong one
  const int64_t days = FloorDiv(seconds, kDaySeconds);
  int64_t rest = seconds - days * kDaySeconds;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  const int64_t h = rest / 3600;
  rest -= h * 3600;
  const int64_t mi = rest / 60;
  const int64_t s = rest - mi * 60;
  return CTimeKey(static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d), static_cast<int32_t>(h),
                  static_cast<int32_t>(mi), static_cast<int32_t>(s));
}

int CTimeKey::DayOfWeek() const {
  int64_t s;
  if (!ToCivilSeconds(s)) return -1;
  const int64_t days = FloorDiv(s, kDaySeconds);
  return static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

int CTimeKey::DaysInMonth(int32_t y, int32_t m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

bool CTimeKey::AddSeconds(int64_t delta) {
  int64_t s;
  if (!ToCivilSeconds(s)) return false;  // no date to move
  // s lies inside the calendar, so neither difference can overflow.
  if (delta > LastCalendarSecond() - s || delta < FirstCalendarSecond() - s) return false;
  const CTimeKey before = *this;
  *this = FromCivilSeconds(s + delta);
  // A wildcard part that the move cannot change stays a wildcard: seconds
  // under whole-minute moves, the time of day under whole-day moves.
  if (before.second == kWild && delta % 60 == 0) second = kWild;
  if (delta % kDaySeconds == 0) {
    if (before.hour == kWild) hour = kWild;
    if (before.minute == kWild) minute = kWild;
  }
  return true;
}

bool CTimeKey::AddDay() { return AddSeconds(kDaySeconds); }

bool CTimeKey::SubtractDays(int32_t n) {
  const int64_t limit = 365LL * year + 30LL * month + day;
  if (limit <= n) return false;
  return AddSeconds(-static_cast<int64_t>(n) * kDaySeconds);
}

bool CTimeKey::ToLocalTime() { return AddSeconds(-ExchangeSpanSeconds()); }

bool CTimeKey::ToExchangeTime() {
  if (IsEmpty()) return true;
  return AddSeconds(ExchangeSpanSeconds());
}

bool CTimeKey::AdjustForPeriod(int type) {
  CTimeKey k = *this;
  if (k.year < 1) k.year = 1;
  if (k.month < 1) k.month = 1;
  if (k.day < 1) k.day = 1;
  if (k.hour < 0) k.hour = 0;
  if (k.minute < 0) k.minute = 0;
  if (k.second < 0) k.second = 0;
  if (type <= 4) {  // dates: only the clamping
    *this = k;
    return true;
  }
  // 64-bit: a hostile minute part times 15 or 30 must not overflow.
  const int64_t m = k.minute;
  int64_t hour64 = k.hour, minute64 = m;
  switch (type) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 12: hour64 -= 2; break;
    case 10:
    case 11:
    case 13:
    case 15:
    case 16:
      hour64 -= 2;
      minute64 = 15 * m - 30;
      break;
    case 14:
      if (m == 1) {
        hour64 -= 1;
        minute64 = 0;
      } else {
        hour64 -= 2;
        minute64 = m == 0 ? 30 : 30 * m;
      }
      break;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
      hour64 -= 2;
      minute64 = m - 6;
      break;
    default: break;
  }
  // The shifted parts are plain numbers here (an hour of -1 is the hour
  // before midnight, not a wildcard): normalise them while converting.
  const int64_t s = CivilSeconds(k.year, k.month, k.day, hour64, minute64, k.second) - ExchangeSpanSeconds();
  if (!InCalendar(s)) return false;
  *this = FromCivilSeconds(s);
  return true;
}

std::time_t CTimeKey::GetTime(int mode) const {
  if (mode != 0 && mode != 1) return 0;
  int64_t s;
  if (!ToCivilSeconds(s)) return 0;
  CTimeKey n = FromCivilSeconds(s);  // normalised parts
  std::tm tm{};
  tm.tm_year = n.year - 1900;
  tm.tm_mon = n.month - 1;
  tm.tm_mday = n.day;
  tm.tm_hour = mode == 0 ? n.hour : 0;
  tm.tm_min = mode == 0 ? n.minute : 0;
  tm.tm_sec = mode == 0 ? n.second : 0;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  return t == static_cast<std::time_t>(-1) ? 0 : t;
}

char CTimeKey::EncodePart(int32_t value) { return EncodeValue(value); }

int32_t CTimeKey::DecodePart(char c) {
  if (c == '*') return kWild;
  return static_cast<int32_t>(static_cast<unsigned char>(c)) - 'A';
}

std::string CTimeKey::Format(char mode) const {
  std::string out;
  out.reserve(7);
  // 64-bit differences: a key with hostile parts formats without overflow.
  out.push_back(year == kWild ? '*' : EncodeValue(int64_t{year} - 1980));
  out.push_back(EncodeValue(int64_t{month} - 1));
  out.push_back(EncodeValue(int64_t{day} - 1));
  out.push_back(EncodeValue(hour));
  if (mode == 'Q') {
    const int64_t quarter = (int64_t{minute} - 6) / 15;
    out.push_back(static_cast<char>(static_cast<unsigned char>('C' + quarter)));
  } else {
    out.push_back(EncodeValue(minute));
  }
  if (second >= 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", static_cast<int>(second));
    out += buf;
  }
  return out;
}

bool CTimeKey::Parse(std::string_view text, CTimeKey& out) {
  if (text.size() != 5 && text.size() != 7) return false;
  int32_t sec = kWild;
  if (text.size() == 7) {
    const char a = text[5], b = text[6];
    if (a < '0' || a > '9' || b < '0' || b > '9') return false;
    sec = (a - '0') * 10 + (b - '0');
  }
  out.year = text[0] == '*' ? kWild : DecodePart(text[0]) + 1980;
  out.month = DecodePart(text[1]) + 1;
  out.day = DecodePart(text[2]) + 1;
  out.hour = DecodePart(text[3]);
  out.minute = DecodePart(text[4]);
  out.second = sec;
  return true;
}

void CTimeKey::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << year << month << day << hour << minute << second;
  } else {
    CTimeKey k;
    ar >> k.year >> k.month >> k.day >> k.hour >> k.minute >> k.second;
    if (!k.PartsInRange()) {
      char parts[96];
      std::snprintf(parts, sizeof parts, "%d-%d-%d %d:%d:%d", static_cast<int>(k.year), static_cast<int>(k.month),
                    static_cast<int>(k.day), static_cast<int>(k.hour), static_cast<int>(k.minute),
                    static_cast<int>(k.second));
      throw CArchiveException(CArchiveException::kGeneric, std::string("time key: part out of range (") + parts + ")");
    }
    *this = k;  // all six or nothing when the data is cut short or damaged
  }
}
