#include "history/core/timekey.h"

#include <cstdio>

#include "history/core/civil_days.h"
#include "history/core/clock_config.h"
#include "platform/archive.h"

namespace {

constexpr int64_t kDaySeconds = 86400;

using civil::CivilFromDays;
using civil::DaysFromCivil;
using civil::FloorDiv;

int32_t Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int64_t ExchangeSpanSeconds() { return ClockConfig().ExchangeSpanSeconds(); }

CTimeKey ToWireKey(const CTimeKey& userKey) {
  CTimeKey key = userKey;
  key.ToExchangeTime();
  key.hour += 2;
  key.minute += 6;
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

namespace {

// Civil seconds of six numeric parts; months outside 1..12 carry into the year.
int64_t CivilSeconds(int64_t y, int64_t m, int64_t d, int64_t h, int64_t mi, int64_t s) {
  y += FloorDiv(m - 1, 12);
  m = (m - 1) - FloorDiv(m - 1, 12) * 12 + 1;
  return DaysFromCivil(y, m, 1) * kDaySeconds + (d - 1) * kDaySeconds + h * 3600 + mi * 60 + s;
}

}  // namespace

bool CTimeKey::ToCivilSeconds(int64_t& out) const {
  if (year == kWild) return false;
  out = CivilSeconds(year, month == kWild ? 1 : month, day == kWild ? 1 : day, hour == kWild ? 0 : hour,
                     minute == kWild ? 0 : minute, second == kWild ? 0 : second);
  return true;
}

CTimeKey CTimeKey::FromCivilSeconds(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, kDaySeconds);
  int64_t rest = seconds - days * kDaySeconds;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  const int64_t h = rest / 3600;
  rest -= h * 3600;
  const int64_t mi = rest / 60;
  const int64_t s = rest - mi * 60;
  return CTimeKey(Clamp32(y), static_cast<int32_t>(m), static_cast<int32_t>(d), static_cast<int32_t>(h),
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

void CTimeKey::AddSeconds(int64_t delta) {
  int64_t s;
  if (!ToCivilSeconds(s)) return;  // no date to move
  const CTimeKey before = *this;
  *this = FromCivilSeconds(s + delta);
  // A wildcard part that the move cannot change stays a wildcard: seconds
  // under whole-minute moves, the time of day under whole-day moves.
  if (before.second == kWild && delta % 60 == 0) second = kWild;
  if (delta % kDaySeconds == 0) {
    if (before.hour == kWild) hour = kWild;
    if (before.minute == kWild) minute = kWild;
  }
}

void CTimeKey::AddDay() { AddSeconds(kDaySeconds); }

void CTimeKey::SubtractDays(int32_t n) {
  const int64_t limit = 365LL * year + 30LL * month + day;
  if (limit <= n) return;
  AddSeconds(-static_cast<int64_t>(n) * kDaySeconds);
}

void CTimeKey::ToLocalTime() { AddSeconds(-ExchangeSpanSeconds()); }

void CTimeKey::ToExchangeTime() {
  if (IsEmpty()) return;
  AddSeconds(ExchangeSpanSeconds());
}

void CTimeKey::AdjustForPeriod(int type) {
  if (year < 1) year = 1;
  if (month < 1) month = 1;
  if (day < 1) day = 1;
  if (hour < 0) hour = 0;
  if (minute < 0) minute = 0;
  if (second < 0) second = 0;
  const int32_t m = minute;
  switch (type) {
    case 5: case 6: case 7: case 8: case 9: case 12:
      hour -= 2;
      break;
    case 10: case 11: case 13: case 15: case 16:
      hour -= 2;
      minute = 15 * m - 30;
      break;
    case 14:
      if (m == 1) {
        hour -= 1;
        minute = 0;
      } else {
        hour -= 2;
        minute = m == 0 ? 30 : 30 * m;
      }
      break;
    case 17: case 18: case 19: case 20: case 21: case 22:
      hour -= 2;
      minute = m - 6;
      break;
    default:
      break;
  }
  if (type > 4) {
    // The shifted parts are plain numbers here (an hour of -1 is the hour
    // before midnight, not a wildcard): normalise them while converting.
    *this = FromCivilSeconds(CivilSeconds(year, month, day, hour, minute, second) - ExchangeSpanSeconds());
  }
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

char CTimeKey::EncodePart(int32_t value) {
  if (value == kWild) return '*';
  return static_cast<char>(static_cast<unsigned char>('A' + value));
}

int32_t CTimeKey::DecodePart(char c) {
  if (c == '*') return kWild;
  return static_cast<int32_t>(static_cast<unsigned char>(c)) - 'A';
}

std::string CTimeKey::Format(char mode) const {
  std::string out;
  out.reserve(7);
  out.push_back(year == kWild ? '*' : EncodePart(year - 1980));
  out.push_back(EncodePart(month - 1));
  out.push_back(EncodePart(day - 1));
  out.push_back(EncodePart(hour));
  if (mode == 'Q') {
    out.push_back(static_cast<char>(static_cast<unsigned char>('C' + (minute - 6) / 15)));
  } else {
    out.push_back(EncodePart(minute));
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
    *this = k;  // all six or nothing when the data is cut short
  }
}
