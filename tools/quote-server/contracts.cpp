/*
 * Shifts the contract months of seeded symbols so that they fit a given clock, working on plain
 * month numbers that count twelve to a year. ParseContract turns a text such as "2025-12 call"
 * into a month number and a letter scheme. RollContractMonths rewrites codes, names and months in
 * place, while AddNearContractMonths appends copies for the current and the following month under
 * item ids not yet in use. Both derive the month from the same clock helper and rewrite codes and
 * names through the same move helpers, which recognise the old month at the end of a text before
 * replacing it.
 */
#include "contracts.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "civil_days.h"
#include "text.h"

namespace qs {
namespace {

// Indexed by month from January, so F is January and Z is December.
constexpr char kFuturesLetters[] = "FGHJKMNQUVXZ";
const char* const kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

int MonthOf(int number) { return ((number % 12) + 12) % 12; }  // 0 = January
// Taking the month off first makes the division exact, so numbers below zero round down too: -1 is
// month 11 of year -1.
int YearOf(int number) { return (number - MonthOf(number)) / 12; }

// December is L for a call, X for a put and Z for any other scheme.
char LetterOf(char letters, int number) {
  const int m = MonthOf(number);
  if (letters == 'C') return static_cast<char>('A' + m);
  if (letters == 'P') return static_cast<char>('M' + m);
  return kFuturesLetters[m];
}

// Only the last digit of the year survives, so 2015 and 2025 both give 5.
char YearDigit(int number) { return static_cast<char>('0' + ((YearOf(number) % 10) + 10) % 10); }

std::string MonthYearDigits(int number) {
  const int m = MonthOf(number) + 1;
  const int y = ((YearOf(number) % 100) + 100) % 100;
  return {static_cast<char>('0' + m / 10), static_cast<char>('0' + m % 10), static_cast<char>('0' + y / 10),
          static_cast<char>('0' + y % 10)};
}

// A code or alternate code moved from month `from` to month `to`.
void MoveCode(std::string& code, char letters, int from, int to) {
  // The letter and year digit are tried first, then four digits of month and year. From December
  // 2025 to January 2026, an ending Z5 becomes F6 and 1225 becomes 0126. A code with neither
  // ending stays as it is.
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
  // Only the three letters after the space are replaced, which relies on every month name being
  // three long.
  if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
    name.replace(name.size() - 3, 3, kMonthNames[MonthOf(to)]);
}

// No time zone is applied here: the seconds must already count days in the exchange's own time.
int ClockMonth(std::int64_t exchange_now) {
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(FloorDiv(exchange_now, 86400), y, m, d);
  return MonthNumber(static_cast<int>(y), m);
}

// A symbol of month `from` as the same contract of month `to`.
SymbolSeed MovedTo(SymbolSeed s, int to) {
  MoveCode(s.code, s.contract_letters, s.contract, to);
  MoveCode(s.alt, s.contract_letters, s.contract, to);
  MoveName(s.name, s.contract, to);
  // Set last, because the moves above need the old month to recognise the endings.
  s.contract = to;
  return s;
}

// The item ids the symbols use: their own, an option chain's series run,
// and the ids a metal (+1, +11) or a local stock's lines (+25) take behind
// their own.
std::set<std::uint32_t> UsedItems(const Seed& seed) {
  std::set<std::uint32_t> used;
  for (const SymbolSeed& s : seed.symbols) {
    used.insert(s.item_id);
    // A chain of 20 strikes takes 40 ids, its own and the 39 after it; with no strikes the loop
    // does not run.
    for (std::uint32_t i = 1; i < 2 * s.strikes; ++i) used.insert(s.item_id + i);
    for (std::uint32_t behind : {1u, 11u, 25u}) used.insert(s.item_id + behind);
  }
  return used;
}

// The first shift by whole hundreds under which `count` ids from `first`
// are all free.
std::uint32_t FreeShift(const std::set<std::uint32_t>& used, std::uint32_t first, std::uint32_t count) {
  for (std::uint32_t shift = 100;; shift += 100) {
    bool free = true;
    for (std::uint32_t i = 0; i < count && free; ++i) free = used.count(first + shift + i) == 0;
    if (free) return shift;
  }
}

// The family member whose month is nearest to `month` (the later one of two
// as near).
const SymbolSeed* Nearest(const std::vector<const SymbolSeed*>& family, int month) {
  // Stays null for an empty family, so callers must pass at least one member.
  const SymbolSeed* best = nullptr;
  for (const SymbolSeed* s : family) {
    const int distance = std::abs(s->contract - month), best_distance = best ? std::abs(best->contract - month) : 0;
    if (!best || distance < best_distance || (distance == best_distance && s->contract > best->contract)) best = s;
  }
  return best;
}

}  // namespace

// On failure neither output is written. Month 00 is refused, and anything after the month other
// than " call" or " put" fails.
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
  const int now = ClockMonth(exchange_now);

  struct Span {
    int first = 0, last = 0;
    bool any = false;
  };
  std::map<char, Span> families;
  // The window opens at the earliest month of all types together, whereas its end is taken per
  // type.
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
    // The whole type moves by one distance, which keeps the gaps between its months: with months
    // 10 and 12 and the clock at 15, they become 15 and 17.
    const int to = s.contract + (now - f.first);
    MoveCode(s.code, s.contract_letters, s.contract, to);
    MoveCode(s.alt, s.contract_letters, s.contract, to);
    MoveName(s.name, s.contract, to);
    s.contract = to;
  }
}

void AddNearContractMonths(Seed& seed, std::int64_t exchange_now) {
  const int now = ClockMonth(exchange_now);
  // Copies are collected apart because the family lists hold pointers into seed.symbols, which
  // growing that vector could invalidate.
  std::vector<SymbolSeed> added;
  std::set<std::uint32_t> used = UsedItems(seed);
  auto underlying = [](const SymbolSeed& s) { return s.code.substr(0, s.code.size() >= 2 ? s.code.size() - 2 : 0); };
  // The futures families and the option chains, by the code before the
  // month: "HSI" for HSIZ5, "HSIO" for HSIOZ5.
  std::map<std::string, std::vector<const SymbolSeed*>> futures, chains;
  for (const SymbolSeed& s : seed.symbols) {
    if (s.contract < 0) continue;
    // Type C here marks futures and is unrelated to the letter scheme C, which marks calls.
    if (s.type == 'C') futures[underlying(s)].push_back(&s);
    if (s.type == 'O' && s.strikes > 0) chains[underlying(s)].push_back(&s);
  }
  auto has = [](const std::vector<const SymbolSeed*>& family, int month) {
    return std::any_of(family.begin(), family.end(), [&](const SymbolSeed* s) { return s->contract == month; });
  };
  for (int month : {now, now + 1}) {
    for (const auto& [code, family] : futures) {
      if (has(family, month)) continue;
      SymbolSeed copy = MovedTo(*Nearest(family, month), month);
      copy.item_id += FreeShift(used, copy.item_id, 1);
      // Reserved at once so that a later copy cannot be given the same id.
      used.insert(copy.item_id);
      added.push_back(std::move(copy));
    }
    for (const auto& [code, family] : chains) {
      if (has(family, month)) continue;
      const SymbolSeed& chain = *Nearest(family, month);
      const std::uint32_t run = std::max(1u, 2 * chain.strikes);
      const std::uint32_t shift = FreeShift(used, chain.item_id, run);
      for (const SymbolSeed& s : seed.symbols) {
        // The month must match as well as the id range, and one shift for the whole run keeps each
        // series at its distance from the chain: 5000 to 5039 could become 5100 to 5139.
        const bool series = &s == &chain || (s.type == 'O' && s.contract == chain.contract &&
                                             s.item_id >= chain.item_id && s.item_id < chain.item_id + run);
        if (!series) continue;
        SymbolSeed copy = MovedTo(s, month);
        copy.item_id += shift;
        added.push_back(std::move(copy));
      }
      // The full run is reserved, including ids for which no series symbol was copied.
      for (std::uint32_t i = 0; i < run; ++i) used.insert(chain.item_id + shift + i);
    }
  }
  for (SymbolSeed& s : added) seed.symbols.push_back(std::move(s));
}

}  // namespace qs
