/*
 * Option, cash, futures and series codes are built here by cutting a code at its last 'O' and
 * looking its month letter up in kOptionMonthLetters. The position found there is the month number
 * less one, and it also indexes the call and put series letters, so the three letter strings must
 * keep the same order. Nothing is stored between calls.
 */
#include "pages/option/option_codes.h"

#include <cstring>

#include "platform/digits.h"
#include "shell/view/view_client.h"

namespace {

std::string TrimmedRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

int MonthIndex(char letter) {
  // strchr also matches the terminator, so '\0' would otherwise come back as index 12, past the
  // last month.
  if (letter == '\0') return -1;
  const char* at = std::strchr(kOptionMonthLetters, letter);
  return at ? static_cast<int>(at - kOptionMonthLetters) : -1;
}

std::string Normalized(std::string code) {
  CViewDataClient::NormalizeSymbol(code);
  return code;
}

}  // namespace

void ShiftMonth(std::string& code, int step, int month, int year) {
  code = TrimmedRight(code);
  if (code.empty()) return;
  const size_t n = code.size();
  const int m = n >= 2 ? MonthIndex(code[n - 2]) : -1;
  if (n >= 2 && IsDigit(code[n - 1]) && m >= 0) {
    if (step == 0) return;
    int next = m + step;
    int digit = code[n - 1] - '0';
    // From "ABCOZ9" a step of 1 gives index 12, which wraps to 'F' and turns digit 9 into 0:
    // "ABCOF0". Adding 9 modulo 10 takes a year off without going negative.
    if (next < 0) {
      next = 11;
      digit = (digit + 9) % 10;
    } else if (next > 11) {
      next = 0;
      digit = (digit + 1) % 10;
    }
    code[n - 2] = kOptionMonthLetters[next];
    code[n - 1] = static_cast<char>('0' + digit);
    return;
  }
  if (month < 1 || month > 12) month = 1;
  // The second modulo keeps the digit in 0..9 for a negative year too.
  const int digit = ((year % 10) + 10) % 10;
  code += kOptionMonthLetters[month - 1];
  code += static_cast<char>('0' + digit);
}

bool DeriveUnderlyingCodes(const std::string& optionCode, std::string& cash, std::string& futures) {
  const std::string code = TrimmedRight(optionCode);
  // No month letter is an 'O', so the last one is the separator even when the underlying contains
  // an 'O' itself.
  const size_t o = code.rfind('O');
  if (o == std::string::npos) return false;
  cash = Normalized(code.substr(0, o));
  futures = code.substr(0, o) + code.substr(o + 1) + " ";
  return true;
}

bool DeriveWarrantCodes(const std::string& optionCode, std::string& cash, std::string& futures) {
  const std::string code = TrimmedRight(optionCode);
  const size_t o = code.rfind('O');
  // An 'O' at index 4 or later leaves at least one character before the 'W'. "12W34OZ9" has its
  // 'O' at 5 and 'W' at 2, giving "12" for the cash code and "12Z9 " for futures.
  if (o == std::string::npos || o < 4 || code[o - 3] != 'W') return false;
  cash = Normalized(code.substr(0, o - 3));
  futures = code.substr(0, o - 3) + code.substr(o + 1) + " ";
  return true;
}

std::string SeriesCode(const std::string& optionCode, const std::string& strike, bool put) {
  const std::string code = TrimmedRight(optionCode);
  const size_t o = code.rfind('O');
  // Rejecting index 0 keeps the underlying non-empty, which back() below relies on.
  if (o == std::string::npos || o == 0 || o + 2 >= code.size()) return {};
  const int m = MonthIndex(code[o + 1]);
  const char year = code[o + 2];
  if (m < 0 || !IsDigit(year)) return {};
  const std::string underlying = code.substr(0, o);
  const char letter = (put ? kPutSeriesLetters : kCallSeriesLetters)[m];
  std::string out = underlying;
  // The point keeps an underlying's last digit apart from the strike: "5OZ9" with strike "60"
  // gives "5.60L9" for the call and "5.60X9" for the put.
  if (IsDigit(underlying.back())) out += '.';
  out += strike;
  out += letter;
  out += year;
  return out;
}
