// Bytes as hexadecimal text (two lower-case digits a byte) and back, for the
// binary values of the settings files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One hexadecimal digit (either case), or -1.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

// The last `digits` hexadecimal digits of v (lower case, leading zeros).
inline void AppendHexNumber(std::string& out, uint32_t v, int digits) {
  for (int d = digits - 1; d >= 0; --d) out.push_back(kLowerHexDigits[(v >> (4 * d)) & 0xF]);
}

inline std::string ToHex(std::string_view bytes) {
  const char* digits = kLowerHexDigits;
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// False (and `out` unusable) for an odd length or a non-digit.
inline bool FromHex(std::string_view text, std::string& out) {
  if (text.size() % 2) return false;
  out.clear();
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}
