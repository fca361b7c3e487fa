// Bounded readers of the fixed-width number fields in reply records and
// login lists. They accept digits only (no blanks, signs or points), so a
// field that is not wholly a number is refused rather than half read.
#pragma once

#include <cstdint>
#include <string_view>

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number a text begins with (0 when it begins with no digit),
// saturating at UINT64_MAX; the text after the digits is ignored.
inline uint64_t LeadingDecimalValue(std::string_view s) {
  uint64_t v = 0;
  for (char c : s) {
    if (!IsDigit(c)) break;
    const uint64_t next = v * 10 + static_cast<uint64_t>(c - '0');
    v = next / 10 == v ? next : UINT64_MAX;
  }
  return v;
}

// Decimal digits, at most 18 (so the value cannot overflow). An empty text
// reads as 0.
inline bool ReadDecimalDigits(std::string_view digits, int64_t& out) {
  if (digits.size() > 18) return false;
  int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

// Hexadecimal digits (either case), at most 8: one 32-bit value. An empty
// text reads as 0.
inline bool ReadHexDigits(std::string_view digits, uint32_t& out) {
  if (digits.size() > 8) return false;
  uint32_t v = 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    v = (v << 4) | d;
  }
  out = v;
  return true;
}
