/*
 * Reads a text's first two characters as one number, the first choosing the base and tens, the
 * second, a digit, giving the units.
 */
#include "store/options/two_char_number.h"

bool ParseTwoCharNumber(std::string_view text, int& value) {
  value = -1;
  if (text.size() < 2) return false;
  const char first = text[0];
  const char second = text[1];
  if (second < '0' || second > '9') return false;
  const int digit = second - '0';
  if (first >= '0' && first <= '9') {
    value = (first - '0') * 10 + digit;
  } else if (first >= 'A' && first <= 'Z') {
    // 'C7' gives 100 + 20 + 7, so 127.
    value = 100 + 10 * (first - 'A') + digit;
  } else if (first >= 'a' && first <= 'z') {
    value = 360 + 10 * (first - 'a') + digit;
  } else {
    return false;
  }
  return true;
}
