// Shared helpers of the derived quote fields: number reading and formatting
// that does not depend on the process locale, and a small context object that
// reads and writes the items of one symbol in the quote item table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/items/quote_item_table.h"

namespace derived {

// Prices closer to zero than this count as zero when dividing.
inline constexpr double kEpsilon = 1e-7;
// Decimals taken from a price text are capped: beyond this a double carries
// no more digits, and an unbounded count would make unbounded texts.
inline constexpr int kMaxDecimals = 10;
inline constexpr int kListValues = 10;

// The leading number of a text as the standard text-to-double conversion reads
// it in the "C" locale (white space skipped, optional sign, decimal digits
// with point and exponent). Empty when the text does not start with a number,
// and also when the number is not finite: such a value counts as missing.
std::optional<double> LeadingNumber(std::string_view text);
// LeadingNumber, 0 when missing.
double Num(std::string_view text);
// The leading integer (optional sign and digits) in 64 bits; empty when the
// text has no digits or the integer does not fit.
std::optional<int64_t> LeadingInteger(std::string_view text);
// True when the text starts like a number whose value is not finite
// ("inf", "nan", "1e999"...).
bool HasNonFiniteNumber(std::string_view text);

std::string WithoutLeadingBlanks(std::string_view text);
std::string WithoutCommas(std::string_view text);
std::string WithoutCommasAndBlanks(std::string_view text);
std::string LastChars(std::string_view text, size_t count);

// Characters after the first '.' of a text (0 without one or when the text
// starts with it), at most kMaxDecimals.
int DecimalsOf(std::string_view text);

// "%.*f", "%+.*f", "%.2f%%" and "%d" in the C locale. A value that is not
// finite gives an empty text (nothing to show).
std::string FormatFixed(double value, int decimals);
std::string FormatSigned(double value, int decimals);
std::string FormatPercent(double value);
std::string FormatInteger(int64_t value);
// A signed change: two decimals when the reference price is 100 or more,
// else four.
std::string FormatChange(double change, double reference);
// FormatAmount (1.5K, 1.2M, 999); empty for a value that is not finite.
std::string FormatAmountText(double value);

// The mid price of a bid and an ask text, with the bid's decimals plus one
// more when the two prices in those decimals sum to an odd number.
std::string MidText(std::string_view bid, std::string_view ask);

// A symbol's record as the derived fields read it (CDerivedContext::Record).
// Declared outside the context: a class with member defaults nested in the
// class that holds it in a std::optional is not yet constructible there.
struct CDerivedRecordInfo {
  bool found = false;
  int marketId = -1;
  char typeLetter = 0;
  std::string fieldChars;
};

// Reads and writes the items of one symbol for one changed feed value.
class CDerivedContext {
 public:
  // value/previous: the changed item's current and previous value texts.
  // The symbol, the value and the previous text must outlive the context
  // (plain numbers are read in place, not copied).
  CDerivedContext(CQuoteItemTable& table, const std::string& symbol, int feedChar, int updateKind,
                  const std::string& value, const std::string& previous);

  const std::string& Sym() const { return m_symbol; }
  int Kind() const { return m_nKind; }
  // The value with leading blanks (and, except for '6' and 'E', commas)
  // removed; empty when its number is not finite.
  const std::string& V() const { return *m_pV; }
  // The value without commas and blanks.
  const std::string& VN() const { return *m_pVN; }
  // The previous value as it came, and without commas and blanks; both empty
  // when its number is not finite.
  const std::string& Old() const {
    PreparePrevious();
    return *m_pOld;
  }
  const std::string& OldN() const {
    PreparePrevious();
    return *m_pOldN;
  }

  // The table holds the feed item of this symbol and character.
  [[gnu::always_inline]] bool Has(char feedChar) const { return Exists(static_cast<unsigned char>(feedChar)); }
  // The table holds the item of this symbol and field id. Inline: a case
  // asks it often, for the same few ids.
  [[gnu::always_inline]] bool Exists(int fieldId) const {
    return m_pEntry && m_pEntry->Holds(CQuoteItemTable::ArrayOfField(fieldId), fieldId);
  }
  // Current text of a field (derived: with the record fields), empty when the
  // item does not exist.
  std::string T(int fieldId) const { return std::string(View(fieldId)); }
  // T() read in place, for a text only read: valid until the next View or
  // Store (a watcher called by a Store may change or purge the item).
  std::string_view View(int fieldId) const;
  // Value n of a feed text; a value whose number is not finite is missing.
  static std::string D(const std::string& text, int n);
  // D(V(), n) and D(Old(), n). The look the context took of the whole text
  // tells the delimiter and whether any part can hold a number that is not
  // finite, so no part needs a look of its own.
  std::string DV(int n) const { return std::string(PartOfV(n)); }
  std::string DOld(int n) const;
  // D(V(), n) in place: a view into V(), which stays while the context does.
  std::string_view PartOfV(int n) const;

  // Finds or makes the derived item and sets its value (watchers called).
  void Store(int fieldId, const std::string& text);
  void Store(int fieldId, const std::string& text, int updateKind);
  // Store where it calls nobody (an unwatched derived item whose short text
  // keeps its length); false, with nothing stored, for any other.
  bool StoreQuietly(int fieldId, const std::string& text);
  // Values moved down the trade history: fields[i] takes the value of
  // fields[i + 1] (the chain looked up once). A field without an item reads
  // as empty and nothing tests these fields for existence, so an empty text
  // moved into one makes no item: between trades of a busy table most of the
  // history has been purged, and remaking it empty would only feed the next
  // purge.
  void StoreMovedAlong(const int* fields, int count, int updateKind);
  // Store of a computed number; an empty text (a result that is not finite)
  // stores nothing.
  void StoreComputed(int fieldId, const std::string& text);
  // Sets the value only when the item exists; never makes one.
  void SetIfExists(int fieldId, const std::string& text);

  // What the derived fields read of the symbol's record; copied once, so a
  // watcher that changes the directory while being called cannot leave us
  // with a stale record.
  using RecordInfo = CDerivedRecordInfo;
  const RecordInfo& Record();
  // Has 'X' and its market is not one that settles on the previous close.
  bool UsesSettlement();
  // T(160) when the symbol uses its settlement, else T(153).
  std::string SettlementBase();

  // Writes x into one column of a depth text and stores the text.
  void WriteDepthColumn(int fieldId, const std::string& x, int column, int textFlag);
  // The ten values of a level list with value k replaced.
  static std::string ReplaceListValue(const std::string& list, int k, const std::string& value);
  // Values joined into a '/' list. A value is cut at its own first '/', so a
  // malformed feed value cannot shift the other levels of the list.
  static std::string JoinList(const std::string* values, int count);

 private:
  void PreparePrevious() const;
  // The slot of this symbol's item of a derived field of the byte range, -1
  // when it has none (or the field is outside the range).
  [[gnu::always_inline]] int DerivedByteSlot(int fieldId) const {
    return IsDerivedByteField(fieldId) && m_pEntry ? m_pEntry->FindOwn(fieldId) : -1;
  }
  // The slot of this symbol's item of a field, or -1.
  [[gnu::always_inline]] int SlotOf(int fieldId) const {
    return m_pEntry ? m_pEntry->Find(CQuoteItemTable::ArrayOfField(fieldId), fieldId) : -1;
  }
  void StoreMissing(int fieldId, const std::string& text, int updateKind);

  CQuoteItemTable& m_table;
  const std::string& m_symbol;
  int m_nKind;
  // V() and VN(): the value itself, or the texts made from it (or an empty
  // text). The texts are made only for a value with separators: most have
  // none, and a context is made for every quote.
  const std::string* m_pV;
  const std::string* m_pVN;
  std::optional<std::string> m_v, m_vn;
  // What the look at the value (and the previous text) found: its values'
  // delimiter, and that no part holds a number past a double's range.
  char m_valueDelimiter;
  bool m_bValueSurelyFinite;
  mutable char m_oldDelimiter = ' ';
  mutable bool m_bOldSurelyFinite = true;
  const std::string& m_previous;
  mutable bool m_bPreviousReady = false;
  // Old() and OldN(): the previous text itself, m_oldn or an empty text.
  mutable const std::string* m_pOld = nullptr;
  mutable const std::string* m_pOldN = nullptr;
  mutable std::optional<std::string> m_oldn;
  mutable std::optional<std::string> m_made;  // a View() text made from the record
  // The symbol's index entry. It stays the symbol's while the context lives:
  // the changed item, one of the symbol's, is pinned by the walk its caller
  // runs, so the symbol keeps an item and its entry (which never moves).
  // Items made or ended meanwhile change only what the entry holds, and that
  // is read afresh at each lookup.
  const CSymbolItemIndex::Entry* m_pEntry;
  std::optional<RecordInfo> m_record;  // looked up when first asked for
};

}  // namespace derived
