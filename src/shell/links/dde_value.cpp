/*
 * Turns a quote value into the text a link shows. The item name is split at '@' into a field and a
 * part request, the part is cut out of the value and trimmed, and a closing letter is then dropped
 * or turned into a factor. The cut comes first, so the letter tested is the last one of the chosen
 * part, not of the whole value.
 */
#include "shell/links/dde_value.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/trim.h"

namespace {

// A number of one or two digits from 1 to 10, else 0.
int ReadSmallNumber(std::string_view text) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 10) return 0;
  return n;
}

std::string_view CutPart(std::string_view v, int p, int c) {
  if (p > c) return {};
  // Both delimiter searches start at index 1, so a leading '/' or '(' does not split. With a
  // slash, part 2 and above is everything after the first one.
  if (size_t slash = v.find('/', 1); slash != std::string_view::npos)
    return p < 2 ? v.substr(0, slash) : v.substr(slash + 1);
  if (size_t open = v.find('(', 1); open != std::string_view::npos) {
    if (p < 2) return v.substr(0, open);
    // Delimiters alternate '(' and ')'; part p lies between delimiters p-1 and p.
    std::vector<size_t> marks{open};
    // For "12(34)" and p = 2 the marks grow from {2} to {2, 5}, and the text between them is "34".
    while (static_cast<int>(marks.size()) < p) {
      const char want = marks.size() % 2 == 1 ? ')' : '(';
      const size_t next = v.find(want, marks.back() + 1);
      if (next == std::string_view::npos) break;
      marks.push_back(next);
    }
    if (static_cast<int>(marks.size()) < p) return {};
    const size_t from = marks[static_cast<size_t>(p) - 2] + 1;
    return v.substr(from, marks[static_cast<size_t>(p) - 1] - from);
  }
  // The division drops the remainder: 7 bytes in 3 pieces give 2 bytes each, and the seventh is in
  // no part.
  const size_t piece = v.size() / static_cast<size_t>(c);
  return v.substr(static_cast<size_t>(p - 1) * piece, piece);
}

}  // namespace

std::string FormatDdeValue(std::string_view item, std::string_view value) {
  const size_t at = item.find('@');
  const std::string_view field = item.substr(0, std::min(at, item.size()));
  int p = 1;
  int c = 1;
  if (at != std::string_view::npos) {
    const std::string_view partCount = item.substr(at + 1);
    const size_t colon = partCount.find(':');
    if (colon != std::string_view::npos) {
      // An unreadable part becomes 1; an unreadable count becomes 0, which leaves the value uncut.
      p = std::max(ReadSmallNumber(partCount.substr(0, colon)), 1);
      c = ReadSmallNumber(partCount.substr(colon + 1));
    }
  }
  std::string_view text = c > 1 ? CutPart(value, p, c) : value;
  text = Trim(text);
  // Names and times are texts: the Chinese names (L210, L211) too, whose
  // Big5 trail bytes can be 'A', 'B', 'K', 'M' or 'S'.
  for (const char* name : {"L161", "L142", "L141", "L210", "L211"})
    if (EqualNoCase(field, name)) return std::string(text);
  if (text.empty()) return std::string(text);
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(text.back())));
  if (last != 'A' && last != 'B' && last != 'S' && last != 'K' && last != 'M') return std::string(text);
  text.remove_suffix(1);
  double number = 0;
  // The longest leading decimal number; none reads as 0.
  size_t end = 0;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
  std::string_view digits = text.substr(0, end);
  // from_chars accepts a minus sign but no plus.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (last == 'K') number *= 1000.0;
  if (last == 'M') number *= 1000000.0;
  char buffer[64];
  // "1.5K" becomes "1500.000000"; a value without such a letter was returned above as it came.
  const auto [out, ec] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6);
  if (ec != std::errc()) return std::string(text);
  return std::string(buffer, out);
}
