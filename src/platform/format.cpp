#include "platform/format.h"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "platform/digits.h"

namespace {

locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches this thread to the "C" locale for its lifetime.
class CLocaleScope {
 public:
  CLocaleScope() : m_old(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(m_old); }

 private:
  locale_t m_old;
};

std::string VFormat(const char* format, va_list args) {
  CLocaleScope scope;
  char buf[256];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(buf, sizeof buf, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), format, args);
  return std::string(big.data(), static_cast<size_t>(n));
}

// "%.1f" of v with the trailing zero and then the point cut.
std::string OneDecimal(double v) {
  std::string s = FormatFixedC(v, 1);
  if (s.size() >= 2 && s.back() == '0' && s[s.size() - 2] == '.') s.resize(s.size() - 2);
  return s;
}

}  // namespace

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string s = VFormat(format, args);
  va_end(args);
  return s;
}

std::string FormatDouble(const char* format, double value) { return FormatC(format, value); }

namespace {

// The text of a value whose last place, scaled to an integer, lies clearly
// off a half: rounding the scaled value then gives the exact value's
// rounding, and an integer conversion is several times quicker than the
// general one (live grids print two rates a cell). Below 1e12 the scaled
// product is within 1.2e-4 of the exact one, so a fraction more than 1e-3
// from a half rounds the same way. 0 where that does not hold (or for
// negative values, whose "-0" the general path keeps).
size_t QuickFixedTo(char* out, size_t size, double value, int decimals) {
  static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals < 0 || decimals > 9 || std::signbit(value) || !(value * kScale[decimals] < 1e12)) return 0;
  const double scaled = value * kScale[decimals];
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) <= 1e-3) return 0;
  const auto units = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
  char digits[24];
  char* const end = std::to_chars(digits, digits + sizeof digits, units).ptr;
  // At least one digit before the point: 91 at 4 places is 0.0091.
  const int count = static_cast<int>(end - digits);
  const int lead = count > decimals ? count - decimals : 0;
  const size_t length = static_cast<size_t>(std::max(lead, 1) + (decimals > 0 ? 1 + decimals : 0));
  if (length > size) return 0;
  char* o = out;
  if (lead == 0) *o++ = '0';
  o = std::copy(digits, digits + lead, o);
  if (decimals > 0) {
    *o++ = '.';
    o = std::fill_n(o, std::max(0, decimals - count), '0');
    o = std::copy(digits + lead, end, o);
  }
  return length;
}

}  // namespace

size_t FormatFixedTo(char* out, size_t size, double value, int decimals) {
  if (const size_t quick = QuickFixedTo(out, size, value, decimals)) return quick;
  if (decimals >= 0 && decimals <= kMaxFastDecimals && std::isfinite(value)) {
    // The exact binary value rounded to the decimals as printf rounds it (to
    // nearest, ties to even): the same text without the locale switch.
    const auto [end, ec] = std::to_chars(out, out + size, value, std::chars_format::fixed, decimals);
    if (ec == std::errc()) return static_cast<size_t>(end - out);
  }
  CLocaleScope scope;
  const int n = std::snprintf(out, size, "%.*f", decimals, value);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

std::string FormatFixedC(double value, int decimals) {
  char buf[kFixedBuffer];
  const size_t n = FormatFixedTo(buf, sizeof buf, value, decimals);
  if (n < sizeof buf) return std::string(buf, n);
  return FormatC("%.*f", decimals, value);  // too long for the buffer
}

std::string FormatAmount(double value) {
  std::string rounded = FormatFixedC(value, 0);
  if (!std::isfinite(value)) return rounded;
  const double n = AtofC(rounded);
  if (std::fabs(n) >= 1000000.0) return OneDecimal(n / 1000000.0) + "M";
  if (std::fabs(n) >= 1000.0) return OneDecimal(n / 1000.0) + "K";
  return rounded;
}

bool ParseDouble(std::string_view text, double& value, size_t* consumed) {
  value = 0.0;
  if (consumed) *consumed = 0;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  // An exponent counts only when digits follow it.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  // The number just scanned, read without a copy and without the locale; the
  // C library reads it where the fast reader does not take all of it or the
  // value is out of range (overflow, underflow), so the results agree.
  const char* first = text.data() + start;
  const char* last = text.data() + i;
  if (*first == '+') ++first;
  double v = 0.0;
  const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
  if (ec != std::errc() || end != last) {
    const std::string number(text.substr(start, i - start));
    v = strtod_l(number.c_str(), nullptr, CLocale());
  }
  if (consumed) *consumed = i;
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseInt(std::string_view text, int32_t& value, size_t* consumed) {
  value = 0;
  if (consumed) *consumed = 0;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t firstDigit = i;
  int64_t v = 0;
  bool overflow = false;
  while (i < text.size() && IsDigit(text[i])) {
    if (!overflow) {
      v = v * 10 + (text[i] - '0');
      if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) overflow = true;
    }
    ++i;
  }
  if (i == firstDigit) return false;
  if (consumed) *consumed = i;
  if (negative) v = -v;
  if (overflow || v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) {
    value = negative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return false;
  }
  value = static_cast<int32_t>(v);
  return true;
}

double AtofC(std::string_view text) {
  double v = 0.0;
  ParseDouble(text, v);
  return v;
}

int32_t AtoiC(std::string_view text) {
  int32_t v = 0;
  ParseInt(text, v);  // clamped on overflow
  return v;
}
