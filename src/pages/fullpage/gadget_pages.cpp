/*
 * Backs an apply from a property sheet: it tells whether a field was edited, turns typed text into
 * checked numbers or list rows, and carries colours over to later objects. The text checks hand
 * back an empty optional on refusal, so a caller can stop before any object is written.
 * RememberGadgetColours and ApplyRememberedColours meet only in the static records behind
 * LastGadgetColours, which last for the whole run.
 */
#include "pages/fullpage/gadget_pages.h"

#include <algorithm>
#include <cstring>

#include "pages/fullpage/page_objects.h"
#include "platform/trim.h"

bool GadgetFieldDiffers(const std::string& working, const std::string& reference, bool noCase) {
  return noCase ? !GadgetEqualNoCase(working, reference) : working != reference;
}

// The unnamed flag is ignored, so a face name that differs only in letter case still counts as a
// change.
bool GadgetFieldDiffers(const LogFont& a, const LogFont& b, bool) {
  return a.lfHeight != b.lfHeight || a.lfWidth != b.lfWidth || a.lfEscapement != b.lfEscapement ||
         a.lfOrientation != b.lfOrientation || a.lfWeight != b.lfWeight || a.lfItalic != b.lfItalic ||
         a.lfUnderline != b.lfUnderline || a.lfStrikeOut != b.lfStrikeOut || a.lfCharSet != b.lfCharSet ||
         a.lfOutPrecision != b.lfOutPrecision || a.lfClipPrecision != b.lfClipPrecision || a.lfQuality != b.lfQuality ||
         a.lfPitchAndFamily != b.lfPitchAndFamily || a.FaceName() != b.FaceName();
}

namespace {

// Digits with an optional sign and blanks around; nullopt otherwise.
std::optional<long> GadgetPagesInteger(std::string_view text, bool allowSign) {
  text = Trim(text);
  if (text.empty()) return std::nullopt;
  size_t at = 0;
  if (allowSign && (text[0] == '-' || text[0] == '+')) at = 1;
  // A lone sign is refused here. Ten digits are enough for 4294967295, and the cap keeps longer
  // runs away from the conversion; leading zeros count, so "00000000001" is refused.
  if (at == text.size() || text.size() - at > 10) return std::nullopt;
  for (size_t i = at; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  return GadgetTextToLong(text);
}

}  // namespace

CGadgetIntCheck CheckGadgetInt(std::string_view text, long low, long high) {
  const auto value = GadgetPagesInteger(text, true);
  if (!value) return {std::nullopt, "Please enter an integer."};
  if (*value < low || *value > high)
    return {std::nullopt,
            "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + "."};
  return {value, {}};
}

CGadgetIntCheck CheckGadgetUnsigned(std::string_view text) {
  const auto value = GadgetPagesInteger(text, false);
  // Any sign is refused, even in "+5", while 0 passes.
  if (!value || *value > 0xFFFFFFFFL) return {std::nullopt, "Please enter a positive integer."};
  return {value, {}};
}

std::optional<std::vector<std::string>> BuildListRows(std::string_view rowText) {
  std::vector<std::string> rows;
  rowText = Trim(rowText);
  if (rowText.empty()) return rows;
  // The number at `from` with leading blanks skipped (0 when none);
  // nullopt past 65,535.
  auto numberAt = [&](size_t from) -> std::optional<long> {
    while (from < rowText.size() && rowText[from] == ' ') ++from;
    long value = 0;
    for (; from < rowText.size() && rowText[from] >= '0' && rowText[from] <= '9'; ++from) {
      value = value * 10 + (rowText[from] - '0');
      // Testing after each digit keeps the value at 655,359 or less, so a long run of digits
      // cannot overflow.
      if (value > 0xFFFF) return std::nullopt;
    }
    return value;
  };
  auto add = [&](long n) {
    // Running out of rows refuses the whole text instead of cutting the list short; this also ends
    // a range such as "0-65535" early.
    if (rows.size() >= kMaxListRows) return false;
    rows.push_back("+" + std::to_string(n));
    return true;
  };
  size_t token = 0;
  char lastSeparator = 0;
  // A dash adds its whole range at once, so the comma or end that follows must not add the upper
  // number again; lastSeparator records that. In "1-3,5" the dash adds 1 to 3, the comma adds
  // nothing, and the 5 is added after the loop.
  for (size_t i = 0; i < rowText.size(); ++i) {
    if (rowText[i] == '-') {
      const auto a = numberAt(token), b = numberAt(i + 1);
      if (!a || !b) return std::nullopt;
      for (long n = std::min(*a, *b); n <= std::max(*a, *b); ++n)
        if (!add(n)) return std::nullopt;
      lastSeparator = '-';
      token = i + 1;
    } else if (rowText[i] == ',') {
      if (lastSeparator != '-') {
        const auto a = numberAt(token);
        if (!a || !add(*a)) return std::nullopt;
      }
      lastSeparator = ',';
      token = i + 1;
    }
  }
  // Adds the number after the last comma, or the only number. A closing comma leaves no digits
  // there, which reads as 0: "5," gives "+5" and "+0".
  if (lastSeparator != '-') {
    const auto a = numberAt(token);
    if (!a || !add(*a)) return std::nullopt;
  }
  return rows;
}

uint16_t StoredLogicalField(uint16_t field, int language) {
  return field == 118 && (language == 2 || language == 3) ? 119 : field;
}

CGadgetKindColours& LastGadgetColours(int kind) {
  static CGadgetKindColours symbol, item, text, none;
  switch (kind) {
    case kGadgetKindSymbol: return symbol;
    case kGadgetKindItem: return item;
    case kGadgetKindStatic: return text;
    // Cleared on every call, so whatever a caller writes through the reference for another kind is
    // gone at the next such call and `set` reads false.
    default: return none = {};
  }
}

void RememberGadgetColours(const CGadgetObj& primary) {
  int kind = 0;
  if (dynamic_cast<const CGadgetSymbolObj*>(&primary))
    kind = kGadgetKindSymbol;
  else if (dynamic_cast<const CGadgetItemObj*>(&primary))
    kind = kGadgetKindItem;
  else if (dynamic_cast<const CGadgetStaticObj*>(&primary))
    kind = kGadgetKindStatic;
  // 0 means that none of the three casts matched, and the remembered colours stay as they were.
  if (kind == 0) return;
  LastGadgetColours(kind) = {primary.m_clrBackground, primary.m_clrForeground, primary.m_clrLabel, true};
}

void ApplyRememberedColours(CGadgetObj& object) {
  const CGadgetKindColours& last = LastGadgetColours(object.GetKind());
  // Until colours of this kind have been remembered, the object keeps its own.
  if (!last.set) return;
  object.m_clrBackground = last.background;
  object.m_clrForeground = last.foreground;
  object.m_clrLabel = last.label;
}
