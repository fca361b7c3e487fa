#include "contracts.h"

#include <algorithm>
#include <map>

#include "civil_days.h"
#include "text.h"

namespace qs {
namespace {

constexpr char kFuturesLetters[] = "FGHJKMNQUVXZ";
const char* const kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int MonthOf(int number) { return ((number % 12) + 12) % 12; }  // 0 = January
int YearOf(int number) { return (number - MonthOf(number)) / 12; }

char LetterOf(char letters, int number) {
  const int m = MonthOf(number);
  if (letters == 'C') return static_cast<char>('A' + m);
  if (letters == 'P') return static_cast<char>('M' + m);
  return kFuturesLetters[m];
}

char YearDigit(int number) { return static_cast<char>('0' + ((YearOf(number) % 10) + 10) % 10); }

std::string MonthYearDigits(int number) {
  const int m = MonthOf(number) + 1;
  const int y = ((YearOf(number) % 100) + 100) % 100;
  return {static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), static_cast<char>('0' + y / 10),
          static_cast<char>('0' + y % 10)};
}

// A code or alternate code moved from month `from` to month `to`.
void MoveCode(std::string& code, char letters, int from, int to) {
  const std::size_t n = code.size();
  if (n >= 2 && code[n - 2] == LetterOf(letters, from) && code[n - 1] == YearDigit(from)) {
    code[n - 2] = LetterOf(letters, to);
    code[n - 1] = YearDigit(to);
  } else if (n >= 4 && code.compare(n - 4, 4, MonthYearDigits(from)) == 0) {
    code.replace(n - 4, 4, MonthYearDigits(to));
  }
}

void MoveName(std::string& name, int from, int to) {
  const std::string ending = std::string(" ") + kMonthNames[MonthOf(from)];
  if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
    name.replace(name.size() - 3, 3, kMonthNames[MonthOf(to)]);
}

}  // namespace

bool ParseContract(std::string_view text, int& month, char& letters) {
  unsigned y = 0, m = 0;
  if (text.size() < 7 || text[4] != '-' || !ParseUnsigned(text.substr(0, 4), y, 9999) ||
      !ParseUnsigned(text.substr(5, 2), m, 12) || m < 1)
    return false;
  const std::string_view rest = text.substr(7);
  if (rest.empty())
    letters = 'F';
  else if (rest == " call")
    letters = 'C';
  else if (rest == " put")
    letters = 'P';
  else
    return false;
  month = MonthNumber(static_cast<int>(y), m);
  return true;
}

void RollContractMonths(Seed& seed, std::int64_t exchange_now) {
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(FloorDiv(exchange_now, 86400), y, m, d);
  const int now = MonthNumber(static_cast<int>(y), m);

  struct Span {
    int first = 0, last = 0;
    bool any = false;
  };
  std::map<char, Span> families;
  int window_start = 0;
  bool any = false;
  for (const SymbolSeed& s : seed.symbols) {
    if (s.contract < 0) continue;
    Span& f = families[s.type];
    f.first = f.any ? std::min(f.first, s.contract) : s.contract;
    f.last = f.any ? std::max(f.last, s.contract) : s.contract;
    f.any = true;
    window_start = any ? std::min(window_start, s.contract) : s.contract;
    any = true;
  }
  for (SymbolSeed& s : seed.symbols) {
    if (s.contract < 0) continue;
    const Span& f = families[s.type];
    if (now >= window_start && now <= f.last) continue;
    const int to = s.contract + (now - f.first);
    MoveCode(s.code, s.contract_letters, s.contract, to);
    MoveCode(s.alt, s.contract_letters, s.contract, to);
    MoveName(s.name, s.contract, to);
    s.contract = to;
  }
}

}  // namespace qs
