// Bytes written as hexadecimal pairs, for the hand-made fixtures of file and
// wire layouts; anything that is not a hex digit (spaces, line breaks)
// separates nothing and is skipped.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

inline std::string Hex(std::string_view hex) {
  std::string out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(static_cast<char>(high << 4 | v));
      high = -1;
    }
  }
  return out;
}

}  // namespace testsupport
