// How a full page's symbol entries turn what the user typed into the symbol
// they act on (the action mask), and back into the part the user typed; the
// futures completion with a month letter and a year digit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "store/fields/field_set.h"  // kFuturesMonthLetters

// A date the futures completion takes its month and year from.
struct CFuturesDate {
  int month = 1;  // 1..12
  int year = 2000;
};

// Window symbol gadgets and symbol objects follow slightly different rules.
enum class EEntryForm { kGadget, kObject };

// What the action-symbol rules read and write of one symbol entry.
struct CSymbolEntry {
  std::string mask = "*";
  std::string value;         // the confirmed text (a gadget's "Value", an object's text)
  std::string actionSymbol;  // the worked-out symbol
  bool autoFuture = false;
  int hideSymbol = 0;
  int retries = 0;  // futures rolls for one entered symbol
};

// The mask walk alone: builds the action text from `source`; `input` is what
// the vertical bar takes its first word from (gadgets only).
std::string WalkActionMask(EEntryForm form, std::string_view mask, std::string_view source, std::string_view input);

// The futures completion of a worked-out code; nullopt when only blanks were
// left (the entry keeps its action symbol).
std::optional<std::string> CompleteFuturesCode(EEntryForm form, std::string code, int hideSymbol, bool roll,
                                               const CFuturesDate& date);

// Works out and stores the entry's action symbol and returns it. An empty
// `input` takes the entry's value (an object with no text takes its action
// symbol, which becomes its text). `masterAction` is the master gadget's
// action symbol when the gadget follows one that exists (gadgets only).
// `date` is the server's date for gadgets and the local date for objects.
std::string ApplyActionMask(EEntryForm form, CSymbolEntry& entry, std::string input, bool roll,
                            const std::string* masterAction, const CFuturesDate& date);

// The part of the action symbol the user typed; `masterAction` as above.
std::string ExtractMaskedSymbol(EEntryForm form, const CSymbolEntry& entry, const std::string* masterAction);

// A decimal text as an int (the locale-free conversion of gadget values,
// clamped to the int range).
int ParseInteger(std::string_view text);
