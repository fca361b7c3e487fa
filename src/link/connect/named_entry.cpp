/*
 * Converts entry values to and from their private-profile form.
 */
#include "link/connect/named_entry.h"

std::string ToEntryIniValue(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  for (char c : value) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\0': out += "\\000"; break;
      default: out += c;
    }
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Two characters at least, or a lone quote would count as both ends of a pair. A value "a" with
  // its quotes goes out as ""a"", so only the added pair is lost.
  const bool quoted = out.size() >= 2 && (out.front() == '"' || out.front() == '\'') && out.back() == out.front();
  if (!out.empty() && (blank(out.front()) || blank(out.back()) || quoted)) out = "\"" + out + "\"";
  return out;
}

std::string FromEntryIniValue(std::string value, size_t bufferSize) {
  if (bufferSize > 0 && value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}
