// The rules of the layout objects' property sheets, apart from their
// windows: how a page writes its fields to one object (Single mode) or to
// the selected objects of one class (Multi mode), the integer checks, the
// list rows of a rows text and the colours last applied per kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/fullpage/layout_object.h"

// Texts compared exactly, or, for the fields that say so, without regard
// to case (a change of letter case alone is then no change).
bool GadgetFieldDiffers(const std::string& working, const std::string& reference, bool noCase);
bool GadgetFieldDiffers(const LogFont& working, const LogFont& reference, bool noCase = false);
template <class T>
bool GadgetFieldDiffers(const T& working, const T& reference, bool = false) {
  return !(working == reference);
}

// Step 3 of an apply for one field: the primary's value is the reference;
// a working copy that differs is written to the primary (no list) or to
// every object of the list of the primary's class; one the user left as
// the primary had it is written nowhere.
template <class Obj, class T>
bool ApplyGadgetField(Obj& primary, const std::vector<CGadgetObj*>* list, T Obj::*member, const T& working,
                      bool noCase = false) {
  const T reference = primary.*member;
  if (!GadgetFieldDiffers(working, reference, noCase)) return false;
  if (list == nullptr) {
    primary.*member = working;
    return true;
  }
  for (CGadgetObj* object : *list)
    if (auto* same = dynamic_cast<Obj*>(object)) same->*member = working;
  return true;
}

// An integer field's text: the value, or the message that refuses it.
struct CGadgetIntCheck {
  std::optional<long> value;
  std::string message;
};
CGadgetIntCheck CheckGadgetInt(std::string_view text, long low, long high);
CGadgetIntCheck CheckGadgetUnsigned(std::string_view text);

// A list object's rows from its rows text: "1-3,5" gives "+1", "+2",
// "+3", "+5"; "7-5" gives "+5" to "+7". Numbers are 0 to 65,535 and at
// most 1,000 rows are made; nullopt refuses a text past either.
std::optional<std::vector<std::string>> BuildListRows(std::string_view rowText);
inline constexpr size_t kMaxListRows = 1000;

// The logical field a chosen name stores: 118 is stored as 119 in the
// Chinese interfaces (2 and 3).
uint16_t StoredLogicalField(uint16_t field, int language);

// The colours last applied by a Style page to an object of a kind (symbol,
// item, static); new objects of that kind take them once there are any.
struct CGadgetKindColours {
  GadgetColor background = 0;
  GadgetColor foreground = 0;
  GadgetColor label = 0;
  bool set = false;
};
CGadgetKindColours& LastGadgetColours(int kind);
// The primary's kind tested as symbol, then item, then static; other kinds
// keep none.
void RememberGadgetColours(const CGadgetObj& primary);
void ApplyRememberedColours(CGadgetObj& object);
