/*
 * Rewrites a text with uniform CR LF line ends and takes its second line as the caption, so
 * PopupCaption must be given what NormaliseLineBreaks returned.
 */
#include "shell/controls/text_popup_text.h"

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else if (c == '\r' || c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  out += "\r\n";
  return out;
}

std::string PopupCaption(std::string_view normalised) {
  constexpr size_t kMaxCaption = 511;
  // "a\nb" arrives as "a\r\nb\r\n", so first is 1 and the caption is "b"; for "a" alone nothing
  // follows the break and the caption is empty.
  const size_t first = normalised.find("\r\n");
  if (first == std::string_view::npos || first == 0) return {};
  std::string_view rest = normalised.substr(first + 2);
  const size_t end = rest.find_first_of("\r\n");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  if (rest.size() > kMaxCaption) rest = rest.substr(0, kMaxCaption);
  return std::string(rest);
}
