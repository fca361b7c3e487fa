// Trims and small in-place edits of byte texts, shared by every layer. Each
// helper keeps the character set its callers rely on: the C library's white
// space (IsCSpace), the blanks of quote and record texts (blank, tab, CR,
// LF), the padding of quote-link fields (the same and NUL), or the blank
// alone. Bytes of double-byte characters are never white space here.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/format.h"

// Blank, tab, CR or LF.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text without leading, trailing or both leading and trailing white
// space as the C library sees it (IsCSpace).
inline std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsCSpace(s[i])) ++i;
  return s.substr(i);
}
inline std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && IsCSpace(s[n - 1])) --n;
  return s.substr(0, n);
}
inline std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

// The text without trailing blanks (codes arrive padded with them).
inline std::string TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The text without leading and trailing blanks, tabs, CR, LF and NUL.
inline std::string_view TrimQuoteText(std::string_view text) {
  auto trimmed = [](char c) { return IsBlank(c) || c == '\0'; };
  while (!text.empty() && trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && trimmed(text.back())) text.remove_suffix(1);
  return text;
}

// In place: the leading blanks, tabs, CRs and LFs removed.
inline void TrimLeadingBlanks(std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i) text.erase(0, i);
}

// In place: every comma removed.
inline void RemoveCommas(std::string& text) { text.erase(std::remove(text.begin(), text.end(), ','), text.end()); }

// ASCII letters compared without regard to case; every other byte (those of
// double-byte characters too) as it stands.
inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}
