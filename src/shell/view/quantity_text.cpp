#include "shell/view/quantity_text.h"

#include <cmath>
#include <limits>

#include "history/core/civil_days.h"
#include "history/core/timekey.h"
#include "platform/format.h"
#include "platform/trim.h"
#include "shell/text_helpers.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

std::string TrimUpper(std::string_view text) {
  std::string s(Trim(text));
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

int64_t SaturatingMul(int64_t value, int64_t factor) {
  int64_t out = 0;
  if (__builtin_mul_overflow(value, factor, &out)) return value < 0 ? kMin : kMax;
  return out;
}

// The leading integer of the text (white space, sign, digits), saturated.
int64_t LeadingInteger(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i] - '0';
    if (value > (kMax - digit) / 10) return negative ? kMin : kMax;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

int64_t ClampToInt64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2233720368547758e18) return kMax;
  if (v <= -9.2233720368547758e18) return kMin;
  return static_cast<int64_t>(v);
}

// "%.2f" of the text with its trailing zeros and then its point removed.
std::string TwoDecimals(const std::string& number) {
  std::string text = FormatFixedC(AtofC(number), 2);
  TrimTrailingZeros(text);
  return text;
}

int64_t Ticks(const CSystemTime& t) {
  const int64_t days = civil::DaysFromCivil(t.wYear, t.wMonth, t.wDay) - civil::DaysFromCivil(1601, 1, 1);
  const int64_t ms = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000 + t.wMilliseconds;
  return ms * 10000;
}

}  // namespace

int64_t ParseQuantity(std::string_view text) {
  const std::string s = TrimUpper(text);
  const size_t point = s.find('.');
  const char last = s.empty() ? '\0' : s.back();
  const int64_t factor = last == 'K' ? 1000 : last == 'M' ? 1000000 : 1;
  if (point == std::string::npos || point == 0) return SaturatingMul(LeadingInteger(s), factor);
  // Scale the decimals that matter up to an integer before the suffix
  // multiplies, so that 1.5K is exactly 1500. A point at the very end has
  // no decimals to scale (it would otherwise scale by a tenth and give 0).
  const int64_t digits = static_cast<int64_t>(s.size()) - static_cast<int64_t>(point) - 2;
  const int scale = static_cast<int>(digits < 0 ? 0 : digits > 18 ? 18 : digits);
  int64_t power = 1;
  for (int i = 0; i < scale; ++i) power *= 10;
  const double scaled = AtofC(s) * static_cast<double>(power);
  // Rounded half away from zero, so a negative quantity mirrors a positive one.
  const int64_t units = ClampToInt64(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
  int64_t total = 0;
  if (__builtin_mul_overflow(units, factor, &total)) return units < 0 ? kMin : kMax;
  return total / power;
}

double ParseNumber(std::string_view text) {
  const std::string s = TrimUpper(text);
  double value = AtofC(s);
  if (!s.empty() && s.back() == 'K') value *= 1000.0;
  if (!s.empty() && s.back() == 'M') value *= 1000000.0;
  return value;
}

std::string FormatQuantity(int64_t value) {
  std::string digits = FormatC("%lld", static_cast<long long>(value));
  if (value > -1000 && value < 1000) return digits;
  const bool millions = value <= -1000000 || value >= 1000000;
  digits.insert(digits.size() - (millions ? 6 : 3), 1, '.');
  return TwoDecimals(digits) + (millions ? "M" : "K");
}

bool IsValidSystemTime(const CSystemTime& t) {
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1) return false;
  return t.wDay <= CTimeKey::DaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
         t.wMilliseconds < 1000;
}

int64_t SystemTimeDiff(const CSystemTime& a, const CSystemTime& b) {
  if (!IsValidSystemTime(a) || !IsValidSystemTime(b)) return 0;
  return Ticks(b) - Ticks(a);
}
