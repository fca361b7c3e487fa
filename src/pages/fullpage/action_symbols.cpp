/*
 * Works out the symbol an entry acts on from typed text, and recovers the typed part from that
 * symbol. ApplyActionMask picks the source text, has WalkActionMask build the action from the
 * mask, passes it to CompleteFuturesCode when autoFuture is set, and stores the result in upper
 * case. ExtractMaskedSymbol walks the same mask against the stored symbol. No state is kept
 * between calls except in the CSymbolEntry the caller passes in.
 */
#include "pages/fullpage/action_symbols.h"

#include <algorithm>
#include <limits>

#include "pages/fullpage/gadget_types.h"
#include "platform/digits.h"

namespace {

// The month (1..12) of a letter, 0 when it is none.
int MonthOfLetter(char c) {
  const std::string_view letters(kFuturesMonthLetters);
  const size_t at = letters.find(c);
  return c == '\0' || at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Adding 12 before the modulo lets month 0 wrap to the twelfth letter.
char LetterOfMonth(int month) { return kFuturesMonthLetters[static_cast<size_t>((month - 1 + 12) % 12)]; }

char YearDigit(int year) { return static_cast<char>('0' + ((year % 10) + 10) % 10); }

bool EndsWithMonthCode(std::string_view code) {
  return code.size() >= 2 && MonthOfLetter(code[code.size() - 2]) != 0 && IsDigit(code.back());
}

}  // namespace

std::string WalkActionMask(EEntryForm form, std::string_view mask, std::string_view source, std::string_view input) {
  std::string out;
  size_t at = 0;
  for (char m : mask) {
    if (m == '*') {
      // The star takes all that is left, so source-reading mask characters after it add nothing:
      // mask #^* on ABCD gives A, drops B and then copies CD.
      if (at < source.size()) out.append(source.substr(at));
      at = source.size();
    } else if (m == '#') {
      if (at < source.size()) out.push_back(source[at++]);
    } else if (m == '@') {
      while (at < source.size() && IsDigit(source[at])) out.push_back(source[at++]);
    } else if (m == '^') {
      if (at < source.size()) ++at;
    } else if (m == '|' && form == EEntryForm::kGadget) {
      // Without a blank, substr gets npos and takes the whole input.
      const size_t blank = input.find(' ');
      out += GadgetUpper(input.substr(0, blank));
    } else {
      out.push_back(m);
    }
  }
  return out;
}

std::optional<std::string> CompleteFuturesCode(EEntryForm form, std::string code, int hideSymbol, bool roll,
                                               const CFuturesDate& date) {
  while (!code.empty() && code.back() == ' ') code.pop_back();
  if (code.empty()) return std::nullopt;
  const bool gadget = form == EEntryForm::kGadget;
  // An object's code needs at least one character before the letter and digit; for a gadget the
  // bare pair is enough.
  const bool looks = gadget ? EndsWithMonthCode(code) : code.size() > 2 && EndsWithMonthCode(code);
  auto appendDate = [&] {
    code.push_back(LetterOfMonth(date.month));
    code.push_back(YearDigit(date.year));
  };
  if (!looks) {
    appendDate();
    return code;
  }
  // A gadget code with a leading dot gets the date even though it already ends in a month code,
  // unless it is being rolled or hideSymbol is set.
  if (gadget && code.front() == '.' && !roll && hideSymbol == 0) {
    appendDate();
    return code;
  }
  const bool rolls = roll || (gadget ? hideSymbol != 0 : hideSymbol == 1);
  if (rolls) {
    int month = MonthOfLetter(code[code.size() - 2]) + 1;
    int year = code.back() - '0';
    // Month 12 with year digit 9 rolls to month 1 with digit 0, since only one digit is kept.
    if (month > 12) {
      month = 1;
      year = (year + 1) % 10;
    }
    code[code.size() - 2] = LetterOfMonth(month);
    code.back() = static_cast<char>('0' + year);
  }
  return code;
}

std::string ApplyActionMask(EEntryForm form, CSymbolEntry& entry, std::string input, bool roll,
                            const std::string* masterAction, const CFuturesDate& date) {
  const bool gadget = form == EEntryForm::kGadget;
  if (input.empty()) {
    input = entry.value;
    if (!gadget && input.empty()) {
      input = entry.actionSymbol;
      entry.value = input;
    }
  }
  std::string source = input;
  if (gadget && masterAction != nullptr) source = *masterAction;
  std::string action = WalkActionMask(form, entry.mask, source, input);
  if (!action.empty() && entry.autoFuture) {
    std::optional<std::string> completed = CompleteFuturesCode(form, action, entry.hideSymbol, roll, date);
    // Only blanks were left: the entry's symbol and retries stay as they were.
    if (!completed) return entry.actionSymbol;
    action = std::move(*completed);
    if (!roll) entry.retries = 0;
  }
  if (!gadget && !roll) entry.retries = 0;
  entry.actionSymbol = GadgetUpper(action);
  return entry.actionSymbol;
}

std::string ExtractMaskedSymbol(EEntryForm form, const CSymbolEntry& entry, const std::string* masterAction) {
  const std::string& source = entry.actionSymbol;
  const std::string_view master =
      form == EEntryForm::kGadget && masterAction != nullptr ? std::string_view(*masterAction) : std::string_view();
  const std::string& mask = entry.mask;
  std::string out;
  size_t at = 0;
  for (size_t k = 0; k < mask.size(); ++k) {
    const char m = mask[k];
    if (m == '#') {
      if (at < source.size()) out.push_back(source[at++]);
    } else if (m == '*' && !master.empty()) {
      size_t common = 0;
      // With a master, the start that matches its symbol is skipped rather than copied, up to the
      // first difference or blank.
      while (at < source.size() && common < master.size() && source[at] == master[common] && source[at] != ' ') {
        ++at;
        ++common;
      }
    } else if (m == '*') {
      const char stop = k + 1 < mask.size() ? mask[k + 1] : '\0';
      while (at < source.size() && source[at] != ' ' && (stop == '\0' || source[at] != stop))
        out.push_back(source[at++]);
      break;
    } else if (m == '^') {
      if (at < source.size()) ++at;
    } else if (at < source.size()) {
      // A matching literal is dropped, so mask .* turns .IBM into IBM; a differing character is
      // kept as typed.
      if (source[at] != m) out.push_back(source[at]);
      ++at;
    }
  }
  // More than two characters are required so that cutting the letter and digit leaves some text.
  if (entry.autoFuture && out.size() > 2 && EndsWithMonthCode(out)) out.resize(out.size() - 2);
  return out;
}

int ParseInteger(std::string_view text) {
  const long value = GadgetTextToLong(text);
  return static_cast<int>(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
