// Small text and clock helpers shared by the server's files.
#pragma once

#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace qs {

// Milliseconds of the monotonic clock.
inline std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Client texts reach the log only as printable ASCII, cut short.
inline std::string Printable(std::string_view s, std::size_t max = 80) {
  std::string out;
  for (unsigned char c : s.substr(0, max)) out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
  return out;
}

// 10 to the power of decimals.
inline std::int64_t PowerOfTen(int decimals) {
  std::int64_t p = 1;
  for (int i = 0; i < decimals; ++i) p *= 10;
  return p;
}

// The whole of s as an unsigned decimal (digits only, no sign or blanks) of
// at most largest; false and v untouched otherwise.
template <typename T>
bool ParseUnsigned(std::string_view s, T& v, std::uint64_t largest) {
  if (s.empty()) return false;
  std::uint64_t x = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  if (ec != std::errc() || ptr != s.data() + s.size() || x > largest) return false;
  v = static_cast<T>(x);
  return true;
}

// One hexadecimal digit (either case), or -1.
inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes written as pairs of hex digits ("ADBB" is 0xAD 0xBB): the Big5
// texts of the generated files, kept as plain ASCII in the sources.
inline std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]));
  return out;
}

// Undoes the script files' escapes: "\\" is a backslash, "\xHH" a byte.
// False for any other escape or a NUL byte, since records end at NUL.
inline bool Unescape(std::string_view in, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out.push_back(in[i]);
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '\\') {
      out.push_back('\\');
      ++i;
      continue;
    }
    if (i + 3 >= in.size() || in[i + 1] != 'x') return false;
    const int hi = HexDigit(in[i + 2]), lo = HexDigit(in[i + 3]);
    if (hi < 0 || lo < 0) return false;
    const char byte = static_cast<char>(hi * 16 + lo);
    if (byte == '\0') return false;
    out.push_back(byte);
    i += 3;
  }
  return true;
}

}  // namespace qs
