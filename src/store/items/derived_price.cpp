// Derived price fields: every change of a feed item is turned into the values
// of the symbol's derived items (bid, ask, last trades, changes, high/low,
// volumes, reference values). The market-depth cases live in derived_depth.cpp.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/format.h"
#include "store/fields/field_ids.h"
#include "store/fields/field_set.h"
#include "store/items/derived_common.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"

namespace derived {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if ((text[i] | 0x20) != word[i]) return false;
  return true;
}

}  // namespace

namespace {

// Most prices and volumes the feed sends are plain decimals of a few digits.
// With at most 15 digits, the digits' integer and the power of ten of the
// decimals are both exact doubles, so their quotient is the correctly rounded
// value, the one the full reader gives. Empty for any other text.
std::optional<double> PlainDecimal(std::string_view text) {
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  constexpr int kMaxDigits = 15;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t digitsValue = 0;
  int digits = 0;
  int decimals = 0;
  for (; i < text.size() && isDigit(text[i]) && digits <= kMaxDigits; ++i, ++digits)
    digitsValue = digitsValue * 10 + static_cast<uint64_t>(text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && isDigit(text[i]) && digits <= kMaxDigits; ++i, ++digits, ++decimals)
      digitsValue = digitsValue * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (digits == 0 || digits > kMaxDigits) return std::nullopt;
  // An exponent (or more digits) is left to the full reader.
  if (i < text.size() && (isDigit(text[i]) || text[i] == 'e' || text[i] == 'E')) return std::nullopt;
  const double value = static_cast<double>(digitsValue) / kPowersOfTen[decimals];
  return negative ? -value : value;
}

}  // namespace

std::optional<double> LeadingNumber(std::string_view text) {
  if (const std::optional<double> plain = PlainDecimal(text)) return plain;
  double value = 0;
  if (!ParseDouble(text, value)) return std::nullopt;
  return value;
}

double Num(std::string_view text) { return LeadingNumber(text).value_or(0.0); }

std::optional<int64_t> LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint64_t magnitude = 0;
  auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), magnitude, 10);
  if (ec != std::errc()) return std::nullopt;
  const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (magnitude > limit + (negative ? 1 : 0)) return std::nullopt;
  if (negative) return magnitude == limit + 1 ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  return static_cast<int64_t>(magnitude);
}

namespace {

// What one look at a number text tells: whether it has commas or blanks to
// remove, and whether it surely holds no number past the range of a double
// (short, without an exponent or the letters of "inf"/"nan"), so that the
// full reading can be skipped.
struct TextLook {
  bool separators = false;
  bool surelyFinite = true;
  bool slash = false;  // the values of a list are cut at '/', else at blanks
};

// What each byte is to LookAt: a separator (comma, blank) or a letter of an
// exponent, "inf" or "nan" (either case). One table load a byte, as every
// value and previous value of a quote is looked at.
enum : uint8_t { kLookSeparator = 1, kLookLetter = 2, kLookSlash = 4 };
constexpr std::array<uint8_t, 256> kLookClass = [] {
  std::array<uint8_t, 256> t{};
  t[','] = t[' '] = kLookSeparator;
  t['/'] = kLookSlash;
  for (unsigned char c : {'e', 'E', 'i', 'I', 'n', 'N'}) t[c] = kLookLetter;
  return t;
}();

TextLook LookAt(std::string_view text) {
  uint8_t seen = 0;
  for (char c : text) seen |= kLookClass[static_cast<unsigned char>(c)];
  return {(seen & kLookSeparator) != 0, !(seen & kLookLetter) && text.size() <= 300, (seen & kLookSlash) != 0};
}

char DelimiterOf(const TextLook& look) { return look.slash ? '/' : ' '; }

bool SurelyFinite(std::string_view text) { return LookAt(text).surelyFinite; }

// HasNonFiniteNumber of the text without its commas and blanks. Removing
// them only shortens the text and keeps its letters, so the quick test holds
// for the text as it is.
bool HasNonFiniteNumberUnseparated(std::string_view text) {
  if (SurelyFinite(text)) return false;
  return HasNonFiniteNumber(WithoutCommasAndBlanks(text));
}

// Value n of a text, missing when its number is not finite; surelyFinite:
// the whole text was seen to hold no such number.
std::string_view DelimitedValue(std::string_view text, int n, char sep, bool surelyFinite) {
  const std::string_view value = DelimitedFieldView(text, n, sep);
  if (!surelyFinite && HasNonFiniteNumberUnseparated(value)) return {};
  return value;
}

}  // namespace

bool HasNonFiniteNumber(std::string_view text) {
  if (SurelyFinite(text)) return false;
  double value = 0;
  size_t consumed = 0;
  if (ParseDouble(text, value, &consumed)) return false;
  if (consumed > 0) return true;  // digits that overflow a double
  // The forms the C library reads as infinity or not-a-number.
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::string_view rest = text.substr(i);
  return StartsWithNoCase(rest, "inf") || StartsWithNoCase(rest, "nan");
}

std::string WithoutLeadingBlanks(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return std::string(text.substr(i));
}

std::string WithoutCommas(std::string_view text) {
  std::string out(text);
  out.erase(std::remove(out.begin(), out.end(), ','), out.end());
  return out;
}

std::string WithoutCommasAndBlanks(std::string_view text) {
  std::string out(text);
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ',' || c == ' '; }), out.end());
  return out;
}

std::string LastChars(std::string_view text, size_t count) {
  return std::string(text.size() > count ? text.substr(text.size() - count) : text);
}

int DecimalsOf(std::string_view text) {
  size_t dot = text.find('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  return static_cast<int>(std::min<size_t>(text.size() - dot - 1, kMaxDecimals));
}

std::string FormatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  return FormatFixedC(value, std::clamp(decimals, 0, kMaxDecimals + 1));
}

std::string FormatSigned(double value, int decimals) {
  if (!std::isfinite(value)) return {};
  // "%+.*f": the sign of the fixed text, '+' where it has none (also +0).
  char buf[kFixedBuffer + 1];
  const size_t n = FormatFixedTo(buf + 1, kFixedBuffer, value, std::clamp(decimals, 0, kMaxDecimals + 1));
  if (n >= kFixedBuffer) return FormatC("%+.*f", std::clamp(decimals, 0, kMaxDecimals + 1), value);
  if (buf[1] == '-') return std::string(buf + 1, n);
  buf[0] = '+';
  return std::string(buf, n + 1);
}

std::string FormatPercent(double value) {
  if (!std::isfinite(value)) return {};
  char buf[kFixedBuffer + 1];
  const size_t n = FormatFixedTo(buf, kFixedBuffer, value, 2);
  if (n >= kFixedBuffer) return FormatC("%.2f%%", value);
  buf[n] = '%';
  return std::string(buf, n + 1);
}

std::string FormatInteger(int64_t value) {
  char buf[24];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);  // 20 characters at most
}

std::string FormatChange(double change, double reference) { return FormatSigned(change, reference >= 100 ? 2 : 4); }

std::string FormatAmountText(double value) {
  if (!std::isfinite(value)) return {};
  return FormatAmount(value);
}

namespace {

// MidText from the two prices read as doubles: any text the reader takes.
std::string MidTextOfNumbers(std::string_view bid, std::string_view ask) {
  const double b = Num(bid);
  const double a = Num(ask);
  const double mid = (b + a) / 2;
  int decimals = DecimalsOf(bid);
  // Whether the two prices, in the bid's decimals, sum to an odd number; kept
  // in doubles so that no size of input can overflow an integer conversion.
  double sum;
  if (decimals > 0) {
    // 10^decimals, exact (DecimalsOf gives at most kMaxDecimals): no pow per quote.
    static constexpr double kScales[kMaxDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    static_assert(kMaxDecimals == 10, "one scale per count of decimals");
    const double scale = kScales[decimals];
    sum = std::trunc(b * scale + 0.5) + std::trunc(a * scale + 0.5);
  } else {
    sum = std::trunc(b) + std::trunc(a);
  }
  // sum is a whole number: below 2^53 its parity is that of the integer.
  bool odd = false;
  if (sum > 0 && sum < 9007199254740992.0)
    odd = (static_cast<int64_t>(sum) & 1) != 0;
  else if (sum > 0 && std::isfinite(sum))
    odd = std::fmod(sum, 2.0) == 1.0;
  if (odd) ++decimals;
  return FormatFixed(mid, decimals);
}

// A price in the form the feed usually sends: digits, optionally a '.' and
// more digits, nothing else (no blanks, sign, exponent or trailing text).
struct PlainPrice {
  uint64_t digits = 0;  // all its digits as one integer: the price times 10^decimals
  int integerDigits = 0;
  int decimals = 0;
};

// The integer mid takes prices of at most this many digits, each counted
// with the bid's d decimals. The bid and the ask in those decimals are integers
// B and A below 10^14 (exact in 64 bits and in doubles), and the doubles read
// from the texts are within a relative 2^-53 of the prices. The double mid,
// one more rounding of their sum, is within 2^-52 * 10^14 * 10^-d, under
// 0.03 * 10^-d, of the exact mid (B+A)/2/10^d, which has d decimals, or d+1
// when B+A is odd: nearer than half a unit of its last decimal, so "%.*f" of
// the double prints the exact mid. Likewise a double price times 10^d plus
// 0.5 stays within 0.05 of B+0.5 (A+0.5), so the parity rule sees B+A.
constexpr int kMaxPlainPriceDigits = 14;

bool ReadPlainPrice(std::string_view text, PlainPrice& price) {
  const size_t n = text.size();
  if (n == 0 || n > kMaxPlainPriceDigits + 1) return false;
  uint64_t digits = 0;
  size_t point = n;  // none
  for (size_t i = 0; i < n; ++i) {
    const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
    if (digit < 10)
      digits = digits * 10 + digit;
    else if (text[i] == '.' && point == n && i > 0)  // ".5" has no decimals to DecimalsOf
      point = i;
    else
      return false;
  }
  price.digits = digits;
  price.integerDigits = static_cast<int>(point);
  price.decimals = point == n ? 0 : static_cast<int>(n - point - 1);
  return true;
}

}  // namespace

std::string MidText(std::string_view bid, std::string_view ask) {
  // Plain prices whose ask has no more decimals than the bid: the mid in
  // integers, exactly the text the doubles give (see kMaxPlainPriceDigits).
  PlainPrice b, a;
  if (!ReadPlainPrice(bid, b) || !ReadPlainPrice(ask, a) || b.decimals > kMaxDecimals || a.decimals > b.decimals ||
      b.integerDigits + b.decimals > kMaxPlainPriceDigits || a.integerDigits + b.decimals > kMaxPlainPriceDigits)
    return MidTextOfNumbers(bid, ask);
  static constexpr uint64_t kScales[kMaxDecimals + 1] = {1,       10,       100,       1000,       10000,      100000,
                                                         1000000, 10000000, 100000000, 1000000000, 10000000000};
  const uint64_t sum = b.digits + a.digits * kScales[b.decimals - a.decimals];
  // An odd sum needs one more decimal: the mid's last digit is a 5.
  const bool odd = (sum & 1) != 0;
  uint64_t scaled = odd ? sum * 5 : sum / 2;
  const int decimals = b.decimals + (odd ? 1 : 0);
  char buf[24];  // below 10^15: 15 digits, the point and a leading zero at most
  char* p = buf + sizeof buf;
  for (int i = 0; i < decimals; ++i, scaled /= 10) *--p = static_cast<char>('0' + scaled % 10);
  if (decimals > 0) *--p = '.';
  do {
    *--p = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled != 0);
  return std::string(p, buf + sizeof buf);
}

// ---------------------------------------------------------------------------

namespace {
// What a value or previous value that is not finite reads as.
const std::string kNoText;
}  // namespace

CDerivedContext::CDerivedContext(CQuoteItemTable& table, const std::string& symbol, int feedChar, int updateKind,
                                 const std::string& value, const std::string& previous)
    : m_table(table),
      m_symbol(symbol),
      m_nKind(updateKind),
      m_pV(&value),  // the usual plain number: nothing to remove
      m_pVN(&value),
      m_previous(previous),
      m_pEntry(table.GetSymbolEntry(symbol)) {
  const TextLook look = LookAt(value);
  m_valueDelimiter = DelimiterOf(look);
  m_bValueSurelyFinite = look.surelyFinite;
  if (look.separators) {
    m_pVN = &m_vn.emplace(WithoutCommasAndBlanks(value));
    std::string v = WithoutLeadingBlanks(value);
    if (feedChar != '6' && feedChar != 'E') v = WithoutCommas(v);
    m_pV = &m_v.emplace(std::move(v));
  }
  // A number that is not finite is no value at all. The fixed-width ';' text
  // and the free 52-week text are not numbers as a whole and are kept.
  if (feedChar != ';' && feedChar != 't' && !look.surelyFinite && HasNonFiniteNumber(*m_pVN)) {
    m_pV = &kNoText;
    m_pVN = &kNoText;
  }
}

// The previous value is read by few cases: prepared when first asked for.
void CDerivedContext::PreparePrevious() const {
  if (m_bPreviousReady) return;
  m_bPreviousReady = true;
  const TextLook look = LookAt(m_previous);
  m_oldDelimiter = DelimiterOf(look);
  m_bOldSurelyFinite = look.surelyFinite;
  m_pOld = &m_previous;
  m_pOldN = &m_previous;
  if (look.separators) m_pOldN = &m_oldn.emplace(WithoutCommasAndBlanks(m_previous));
  if (!look.surelyFinite && HasNonFiniteNumber(*m_pOldN)) {
    m_pOld = &kNoText;
    m_pOldN = &kNoText;
  }
}

std::string_view CDerivedContext::View(int fieldId) const {
  const int index = SlotOf(fieldId);
  if (index < 0) return {};
  const int a = CQuoteItemTable::ArrayOfField(fieldId);
  if (a == CQuoteItemTable::kDerivedArray && !CQuoteItemTable::TextIsStoredValue(fieldId)) {
    return m_made.emplace(m_table.GetFieldItemText(index));
  }
  const CQuoteItem* item = m_table.GetItem(a, index);
  return item ? std::string_view(item->GetValue()) : std::string_view();
}

std::string CDerivedContext::D(const std::string& text, int n) {
  const TextLook look = LookAt(text);
  return std::string(DelimitedValue(text, n, DelimiterOf(look), look.surelyFinite));
}

// V() and Old() lose no '/' and gain no letters against the texts looked at
// (commas and blanks removed, or emptied), and a part is shorter still.
std::string_view CDerivedContext::PartOfV(int n) const {
  return DelimitedValue(V(), n, m_valueDelimiter, m_bValueSurelyFinite);
}

std::string CDerivedContext::DOld(int n) const {
  const std::string& old = Old();  // looks at the previous text first
  return std::string(DelimitedValue(old, n, m_oldDelimiter, m_bOldSurelyFinite));
}

void CDerivedContext::Store(int fieldId, const std::string& text) { Store(fieldId, text, m_nKind); }

bool CDerivedContext::StoreQuietly(int fieldId, const std::string& text) {
  const int index = DerivedByteSlot(fieldId);
  return index >= 0 && m_table.SetDerivedSlotValueQuietly(index, text);
}

void CDerivedContext::Store(int fieldId, const std::string& text, int updateKind) {
  // Most stores give an unwatched derived item a price of the length it had:
  // no call, so no frame of its own.
  if (const int index = DerivedByteSlot(fieldId); index >= 0) {
    if (!m_table.SetDerivedSlotValueQuietly(index, text)) m_table.SetDerivedSlotValue(index, text, updateKind);
    return;
  }
  StoreMissing(fieldId, text, updateKind);
}

// Store of a field Store did not find: a missing derived item of the byte
// range is made at once, anything else takes the table's general way.
void CDerivedContext::StoreMissing(int fieldId, const std::string& text, int updateKind) {
  if (IsDerivedByteField(fieldId) && m_pEntry)
    m_table.SetNewDerivedValue(m_symbol, fieldId, text);
  else
    m_table.SetDerivedValue(m_symbol, fieldId, text, updateKind);
}

void CDerivedContext::StoreMovedAlong(const int* fields, int count, int updateKind) {
  m_table.MoveDerivedValues(m_symbol, fields, count, updateKind);
}

void CDerivedContext::StoreComputed(int fieldId, const std::string& text) {
  if (!text.empty()) Store(fieldId, text);
}

void CDerivedContext::SetIfExists(int fieldId, const std::string& text) {
  if (text.empty()) return;  // a result that is not finite
  const int index = SlotOf(fieldId);
  if (index < 0) return;
  if (CQuoteItem* item = m_table.GetItem(CQuoteItemTable::ArrayOfField(fieldId), index)) item->SetValue(text, m_nKind);
}

const CDerivedContext::RecordInfo& CDerivedContext::Record() {
  if (!m_record) {
    RecordInfo& info = m_record.emplace();
    if (CSymbolDirectory* directory = m_table.GetDirectory()) {
      if (CSymbolRecord* record = directory->Find(m_symbol)) {
        info.found = true;
        info.marketId = record->GetMarketId();
        info.typeLetter = record->GetTypeLetter();
        info.fieldChars = record->GetFieldChars();
      }
    }
  }
  return *m_record;
}

bool CDerivedContext::UsesSettlement() {
  if (!Has('X')) return false;
  const RecordInfo& record = Record();
  if (!record.found) return false;
  switch (record.marketId) {
    case 5:
    case 6:
    case 7:
    case 13:
    case 18:
    case 26:
    case 28: return false;
    default: return true;
  }
}

std::string CDerivedContext::SettlementBase() {
  return UsesSettlement() ? T(kFieldSettlement) : T(kFieldPreviousClose);
}

void CDerivedContext::WriteDepthColumn(int fieldId, const std::string& x, int column, int textFlag) {
  std::string layout = T(fieldId);
  CQuoteItemTable::FormatVolumeColumns(layout, x, column, textFlag);
  Store(fieldId, layout);
}

std::string CDerivedContext::ReplaceListValue(const std::string& list, int k, const std::string& value) {
  std::string values[kListValues];
  for (int i = 0; i < kListValues; ++i) values[i] = i == k ? value : D(list, i);
  return JoinList(values, kListValues);
}

std::string CDerivedContext::JoinList(const std::string* values, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i) out.push_back('/');
    const std::string& v = values[i];
    out.append(v, 0, v.find('/'));
  }
  return out;
}

}  // namespace derived

// ---------------------------------------------------------------------------

using derived::CDerivedContext;
using derived::FormatChange;
using derived::FormatSigned;
using derived::kEpsilon;
using derived::Num;

namespace {

// Num of a text without its commas; most texts have none.
double NumWithoutCommas(std::string_view text) {
  return text.find(',') == std::string_view::npos ? Num(text) : Num(derived::WithoutCommas(text));
}

// Appends WithoutCommas(WithoutLeadingBlanks(text)), without the two
// strings between.
void AppendWithoutLeadingBlanksAndCommas(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  for (; i < text.size(); ++i) {
    if (text[i] != ',') continue;
    out.append(text.substr(start, i - start));
    start = i + 1;
  }
  out.append(text.substr(start));
}

// The nine last trade prices, Last 1 the newest: everything moves down one.
void ShiftOlderTrades(CDerivedContext& c) {
  static const int kChain[] = {kFieldLast9, kFieldLast8, kFieldLast7, kFieldLast6, kFieldLast5,
                               kFieldLast4, kFieldLast3, kFieldLast2, kFieldLast1};
  c.StoreMovedAlong(kChain, static_cast<int>(std::size(kChain)), 2);
}

void ShiftHistory(CDerivedContext& c, const std::string& price) {
  ShiftOlderTrades(c);
  c.Store(kFieldLast1, price, 2);
}

// Change and percentage change of a price against a base; a feed that sends
// them itself ('Y', 'Z') wins over the computed values.
void StoreChange(CDerivedContext& c, double price, const std::string& base, double reference, bool skipPercent) {
  if (base.empty()) return;
  const double b = Num(base);
  if (std::fabs(b) <= kEpsilon || std::fabs(price) <= kEpsilon) return;
  if (!skipPercent && !c.Has('Y')) c.StoreComputed(kFieldPercentChange, FormatSigned((price - b) / b * 100, 2));
  if (!c.Has('Z')) c.StoreComputed(kFieldChange, FormatChange(price - b, reference));
}

// Change against a reference value (previous close or settlement) that just
// arrived. With percentFromChange, a 140 that the feed sends gives 139.
void StoreChangeAgainst(CDerivedContext& c, double base, bool percentFromChange) {
  const std::string last = c.T(kFieldLast);
  if (last.empty()) return;
  const double x = Num(last);
  if (std::fabs(x) <= kEpsilon || std::fabs(base) <= kEpsilon) return;
  if (!c.Has('Y')) {
    if (percentFromChange && c.Has('Z')) {
      const std::string change = c.T(kFieldChange);
      if (!change.empty()) c.StoreComputed(kFieldPercentChange, FormatSigned(Num(change) / base * 100, 2));
    } else {
      c.StoreComputed(kFieldPercentChange, FormatSigned((x - base) / base * 100, 2));
    }
  }
  if (!c.Has('Z')) c.StoreComputed(kFieldChange, FormatChange(x - base, x));
}

// Day range in per cent of a base price; only for a watched 299.
void StoreRangePercent(CDerivedContext& c, double high, double low, double base) {
  if (high > 0 && low > 0 && base > 0)
    c.SetIfExists(kFieldDayRangePercent, derived::FormatPercent((high - low) / base * 100));
}

void OnBid(CDerivedContext& c) {
  const std::string& v = c.V();
  c.Store(kFieldBid, v);
  c.Store(kFieldBidOrLast, v);
  const std::string ask = c.T(kFieldAsk);
  if (!ask.empty()) {
    c.Store(kFieldBidAsk, v + "/" + derived::LastChars(ask, 3));
    c.StoreComputed(kFieldMid, derived::MidText(v, ask));
  } else {
    c.Store(kFieldBidAsk, v);
    c.Store(kFieldMid, v);
  }
  const std::string old = derived::WithoutLeadingBlanks(c.Old());
  if (c.Kind() == 2 && !old.empty() && Num(old) > 0 && old != c.T(kFieldLast1)) ShiftHistory(c, old);
  const bool hasTrade = c.Has('3');
  if (!hasTrade) {
    c.Store(kFieldBidOrLast, v);
    if (!v.empty() && v != "0") c.Store(kFieldLast, v);
  }
  if ((c.Has('0') || c.Has('P')) && !hasTrade) {
    const std::string base = c.SettlementBase();
    StoreChange(c, Num(c.VN()), base, Num(base), c.Has('X'));
  }
  if (!c.Has('<')) c.WriteDepthColumn(kFieldDepth1, v, 2, 1);
}

void OnAsk(CDerivedContext& c) {
  const std::string& v = c.V();
  c.Store(kFieldAsk, v);
  const std::string bid = c.T(kFieldBid);
  c.Store(kFieldBidAsk, bid + "/" + derived::LastChars(v, 3));
  if (!bid.empty()) c.StoreComputed(kFieldMid, derived::MidText(bid, v));
  if (!c.Has('<')) c.WriteDepthColumn(kFieldDepth1, v, 4, 1);
}

// Whether a pair's value is exactly its two values joined by '/' (as most
// pairs come), so that it is the bid/ask text itself. The values are views
// into the value.
bool IsBareSlashPair(std::string_view value, std::string_view first, std::string_view second) {
  const size_t n = first.size();
  return first.data() == value.data() && n < value.size() && value[n] == '/' && second.data() == value.data() + n + 1 &&
         n + 1 + second.size() == value.size();
}

void OnBidAskPair(CDerivedContext& c) {
  const std::string_view bidPart = c.PartOfV(0);
  const std::string_view askPart = c.PartOfV(1);
  const std::string bid(bidPart);
  const std::string ask(askPart);
  c.Store(kFieldBid, bid);
  c.Store(kFieldAsk, ask);
  if (IsBareSlashPair(c.V(), bidPart, askPart))
    c.Store(kFieldBidAsk, c.V());
  else
    c.Store(kFieldBidAsk, bid + "/" + ask);
  c.StoreComputed(kFieldMid, derived::MidText(bid, ask));
  // The previous bid only matters for the history of a symbol without trades.
  if (c.Exists(kFieldLast) || c.Kind() != 2) return;
  const std::string p0 = derived::WithoutLeadingBlanks(c.DOld(0));
  if (!p0.empty() && Num(p0) > 0) ShiftHistory(c, p0);
}

// A trade moves the previous last trade to Last 1.
void ShiftOnTrade(CDerivedContext& c) {
  ShiftOlderTrades(c);
  const std::string last = c.T(kFieldLast);
  if (!last.empty()) c.Store(kFieldLast1, last, 2);
}

void OnTrade(CDerivedContext& c) {
  const std::string& v = c.V();
  const double vn = Num(c.VN());
  if (c.Kind() == 2 && !v.empty() && vn > 0) ShiftOnTrade(c);
  if (!v.empty() && v != "0") c.Store(kFieldLast, v);
  if (c.Exists(kFieldShares))
    c.SetIfExists(kFieldShareValue, derived::FormatAmountText(Num(c.View(kFieldShares)) * Num(v)));
  c.Store(kFieldBidOrLast, v);
  c.Store(kFieldAskOrLast, v);
  if (c.Kind() != 1 && !v.empty() && Num(c.OldN()) != vn) {
    c.Store(kFieldNominal2, c.T(kFieldNominal1));
    c.Store(kFieldNominal1, v);
  }
  if (!c.Has('0') && !c.Has('P') && !c.Has('X')) {
    // No reference price: derive one of 139/140 from the other the feed sends.
    if (!c.Has('Y') && c.Has('Z')) {
      const std::string_view change = c.View(kFieldChange);
      if (!change.empty()) {
        const double ch = Num(change);
        if (vn - ch > kEpsilon && std::fabs(vn) > kEpsilon)
          c.StoreComputed(kFieldPercentChange, FormatSigned(ch / (vn - ch) * 100, 2));
      }
    }
    if (!c.Has('Z') && c.Has('Y')) {
      const std::string_view percent = c.View(kFieldPercentChange);
      if (!percent.empty()) {
        const double q = Num(percent) * 0.01;
        if (q > -1) c.StoreComputed(kFieldChange, FormatChange(vn * q / (q + 1), Num(c.View(kFieldLast))));
      }
    }
    return;
  }
  const std::string base = c.SettlementBase();
  const double b = Num(base);
  if (base.empty() || std::fabs(b) <= kEpsilon || std::fabs(vn) <= kEpsilon) return;
  if (!c.Has('Y')) {
    if (!c.Has('Z')) {
      c.StoreComputed(kFieldPercentChange, FormatSigned((vn - b) / b * 100, 2));
    } else {
      const std::string change = derived::WithoutCommasAndBlanks(c.View(kFieldChange));
      if (!change.empty()) c.StoreComputed(kFieldPercentChange, FormatSigned(Num(change) / b * 100, 2));
    }
  }
  if (!c.Has('Z')) c.StoreComputed(kFieldChange, FormatChange(vn - b, b));
}

void OnLastPair(CDerivedContext& c) {
  if (c.Kind() == 2 && !c.V().empty() && Num(c.VN()) > 0) ShiftOnTrade(c);
  const std::string last = c.DV(1);
  c.Store(kFieldLast, last);
  c.Store(kFieldBidOrLast, last);
  c.Store(kFieldAskOrLast, last);
}

void OnPreviousClose(CDerivedContext& c) {
  const std::string& v = c.V();
  const double close = Num(c.VN());
  c.Store(kFieldPreviousClose, v);
  std::string base = v;
  bool havePrice = true;
  std::string price;
  if (c.Has('3')) {
    price = c.T(kFieldLast);
  } else if (c.Has('1')) {
    price = c.T(kFieldBid);
  } else {
    havePrice = false;
  }
  if (havePrice) {
    if (c.UsesSettlement()) {
      const std::string settle = c.T(kFieldSettlement);
      if (!settle.empty() && Num(settle) != 0) base = settle;
    }
    const double x = Num(price);
    if (!base.empty() && !price.empty() && std::fabs(x) > kEpsilon && std::fabs(close) > kEpsilon) {
      if (!c.Has('Y') && !c.Has('X')) c.StoreComputed(kFieldPercentChange, FormatSigned((x - close) / close * 100, 2));
      if (!c.Has('Z')) c.StoreComputed(kFieldChange, FormatChange(x - close, x));
    }
  }
  if (c.Has('4') && c.Has('5') && c.Exists(kFieldDayRangePercent))
    StoreRangePercent(c, NumWithoutCommas(c.View('4')), NumWithoutCommas(c.View('5')), Num(base));
}

// The first value of a pair, as a number. A blank-separated pair would run
// together once its blanks are removed, so the value is cut out first.
double FirstOfPair(const CDerivedContext& c) { return Num(derived::WithoutCommasAndBlanks(c.PartOfV(0))); }

void OnCloseOpenPair(CDerivedContext& c) {
  c.Store(kFieldPreviousClose, c.DV(0));
  c.Store(kFieldOpen, c.DV(1));
  if (c.Has('3') || c.Has('1')) StoreChangeAgainst(c, FirstOfPair(c), false);
}

void OnSettlementPair(CDerivedContext& c) {
  c.Store(kFieldSettlement, c.DV(0));
  c.Store(kFieldOpenInterest, c.DV(1));
  if ((c.Has('3') || c.Has('1')) && c.UsesSettlement()) StoreChangeAgainst(c, FirstOfPair(c), true);
}

void OnPercentChange(CDerivedContext& c) {
  c.Store(kFieldPercentChange, c.V());
  if (c.Has('Z') || !c.Has('3')) return;
  const std::string last = c.T(kFieldLast);
  if (last.empty()) return;
  const double q = Num(c.VN()) * 0.01;
  if (q > -1) c.StoreComputed(kFieldChange, FormatChange(Num(last) * q / (q + 1), Num(last)));
}

void OnChange(CDerivedContext& c) {
  c.Store(kFieldChange, c.V());
  if (c.Has('Y') || !c.Has('3')) return;
  const std::string last = c.T(kFieldLast);
  if (last.empty()) return;
  const double ch = Num(c.VN());
  const double x = Num(last);
  if (std::fabs(x - ch) > kEpsilon) c.StoreComputed(kFieldPercentChange, FormatSigned(ch / (x - ch) * 100, 2));
}

// A new high or low; 146, 298 and 299 need both. The other one is read from
// its feed item, with its leading blanks and then its commas removed.
void StoreHighLow(CDerivedContext& c, bool highChanged) {
  const std::string& changed = c.V();
  const std::string_view other = c.View(highChanged ? '5' : '4');
  // 146: high/low, or the high alone when a new high finds no low text.
  std::string text;
  text.reserve(changed.size() + 1 + other.size());
  size_t slash;
  if (highChanged) {
    text = changed;
    slash = text.size();
    text.push_back('/');
    AppendWithoutLeadingBlanksAndCommas(text, other);
    if (text.size() == slash + 1) text.pop_back();
  } else {
    AppendWithoutLeadingBlanksAndCommas(text, other);
    slash = text.size();
    text.push_back('/');
    text += changed;
  }
  c.Store(kFieldHighLow, text);
  // The two texts as they sit in 146's text, which no watcher can change.
  const std::string_view high = std::string_view(text).substr(0, slash);
  const std::string_view low = slash < text.size() ? std::string_view(text).substr(slash + 1) : std::string_view();
  // The range fields are made only for their watchers: skip the texts when
  // they have no item.
  if (c.Exists(kFieldDayRange))
    c.SetIfExists(kFieldDayRange, derived::FormatFixed(Num(high) - Num(low), derived::DecimalsOf(changed)));
  if (c.Has('0') && c.Exists(kFieldDayRangePercent)) {
    const double close = NumWithoutCommas(c.View('0'));
    if (close > 0) c.SetIfExists(kFieldDayRangePercent, derived::FormatPercent((Num(high) - Num(low)) / close * 100));
  }
}

void OnHigh(CDerivedContext& c) {
  c.Store(kFieldHigh, c.V());
  if (c.Has('5')) StoreHighLow(c, true);
}

void OnLow(CDerivedContext& c) {
  c.Store(kFieldLow, c.V());
  if (c.Has('4')) StoreHighLow(c, false);
}

// Total volume: the volume traded since the last total, unless the feed
// sends the traded volume itself.
void OnTotalVolume(CDerivedContext& c) {
  const auto& record = c.Record();
  if (record.found && record.fieldChars.find_first_of("7;") == std::string::npos) {
    const std::string total = c.T(kFieldCumVolume);
    if (!total.empty()) {
      // 64 bits: totals of busy instruments pass the 32-bit range. A total
      // that is no number gives no traded volume.
      auto now = derived::LeadingInteger(c.VN());
      auto before = derived::LeadingInteger(derived::WithoutCommas(total));
      int64_t traded = 0;
      if (now && before && !__builtin_sub_overflow(*now, *before, &traded))
        c.Store(kFieldTradedVolume, derived::FormatInteger(traded));
    }
  }
  c.Store(kFieldCumVolume, c.V());
}

void OnTradedVolumeText(CDerivedContext& c) {
  // Fixed-width text: the traded volume sits in characters 9 to 13.
  const std::string& v = c.V();
  std::string volume = v.size() >= 15 ? v.substr(9, 5) : std::string();
  if (derived::HasNonFiniteNumber(derived::WithoutCommasAndBlanks(volume))) volume.clear();
  c.Store(kFieldTradedVolume, volume);
}

bool IsOptionLike(char type, bool withFunds) {
  return type == 'C' || type == 'P' || type == 'W' || (withFunds && type == 'F');
}

void OnTypedValue(CDerivedContext& c, char feedChar) {
  const char type = c.Record().found ? c.Record().typeLetter : 0;
  const std::string& v = c.V();
  switch (feedChar) {
    case 'q':
      if (IsOptionLike(type, true)) {
        c.Store(kFieldExpiryDate, v);
      } else {
        c.Store(kFieldShares, v);
        if (c.Exists(kFieldLast))
          c.SetIfExists(kFieldShareValue, derived::FormatAmountText(Num(c.View(kFieldLast)) * Num(v)));
      }
      break;
    case 'r':
      if (IsOptionLike(type, false)) {
        const std::string gearing = c.DV(1);
        c.Store(kFieldPremiumGearing, v);
        c.Store(kFieldPremium, c.DV(0));
        c.Store(kFieldGearing, gearing);
        if (c.Exists(kFieldGearingFactor))
          c.SetIfExists(kFieldEffectiveGearing,
                        derived::FormatFixed(std::fabs(Num(c.View(kFieldGearingFactor))) * Num(gearing) * 0.01, 2));
      } else {
        c.Store(kFieldEpsPair, v);
        c.Store(kFieldEps, c.DV(0));
        c.Store(kFieldEpsSecond, c.DV(1));
      }
      break;
    case 's':
      if (IsOptionLike(type, false)) {
        c.Store(kFieldStrikeConversion, v);
        c.Store(kFieldStrikePrice, c.DV(0));
        c.Store(kFieldConversionRatio, c.DV(1));
      } else {
        c.Store(kFieldPeYieldPair, v);
        c.Store(kFieldPeRatio, c.DV(0));
        c.Store(kFieldYield, c.DV(1));
      }
      break;
  }
}

// Feed characters whose single value is a derived field as it comes.
int PlainFieldOf(char feedChar) {
  switch (feedChar) {
    case '"': return kFieldSettlement;
    case '$': return kFieldDollarValue;
    case 'I': return kFieldOpenInterest;
    case 'J': return kFieldJValue;
    case 'K': return kFieldKValue;
    case 'O': return kFieldOpen;
    case 'S': return kFieldStrikePrice;
    case 't': return kField52WeekHighLow;
    case '^': return kFieldCaretValue;
    case '_': return kFieldUnderscoreValue;
    case '`': return kFieldBacktickValue;
    case 'v': return kFieldSpread;
    case 'w': return kFieldSpreadText;
    default: return 0;
  }
}

bool IsDepthChar(int feedChar) {
  switch (feedChar) {
    case '!':
    case '@':
    case '|':
    case '(':
    case ')':
    case '[':
    case ']':
    case '<':
    case '>':
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'U':
    case '{':
    case '}': return true;
    default: return feedChar >= 'a' && feedChar <= 'p';
  }
}

}  // namespace

void CQuoteItemTable::ComputeDerivedItems(int index, int updateKind, const std::string& previous) {
  CQuoteItem* item = GetItem(kRecordArray, index);
  if (!item) return;
  const int fieldId = item->GetFieldId();
  // The caller pins the item (a walk runs on it), so its text stays; its
  // value may change under a watcher called from a Store, so that is copied.
  const std::string& symbol = item->GetKey();
  const std::string value = item->GetValue();
  if (fieldId == kFieldGearingFactor) {
    CDerivedContext c(*this, symbol, fieldId, updateKind, value, previous);
    if (c.Exists(kFieldGearing))
      c.SetIfExists(kFieldEffectiveGearing,
                    derived::FormatFixed(std::fabs(Num(c.V())) * Num(c.View(kFieldGearing)) * 0.01, 2));
    return;
  }
  if (!FeedsDerivedFields(fieldId)) return;
  if (IsDepthChar(fieldId))
    ComputeDepthFields(symbol, fieldId, updateKind, value, previous);
  else
    ComputePriceFields(symbol, fieldId, updateKind, value, previous);
}

void CQuoteItemTable::ComputePriceFields(const std::string& symbol, int feedChar, int updateKind,
                                         const std::string& value, const std::string& previous) {
  CDerivedContext c(*this, symbol, feedChar, updateKind, value, previous);
  const char ch = static_cast<char>(feedChar);
  switch (ch) {
    case '1':
      StampUpdateTimes(symbol, updateKind, &c);
      OnBid(c);
      return;
    case '2':
      StampUpdateTimes(symbol, updateKind, &c);
      OnAsk(c);
      return;
    case '9':
      StampUpdateTimes(symbol, updateKind, &c);
      OnBidAskPair(c);
      return;
    case '3':
      StampUpdateTimes(symbol, updateKind, &c);
      OnTrade(c);
      return;
    case 'L':
      StampUpdateTimes(symbol, updateKind, &c);
      OnLastPair(c);
      return;
    case 'M':
      StampUpdateTimes(symbol, updateKind, &c);
      c.Store(kFieldMid, c.V());
      return;
    case '0': OnPreviousClose(c); return;
    case 'P': OnCloseOpenPair(c); return;
    case 'X': OnSettlementPair(c); return;
    case 'Y': OnPercentChange(c); return;
    case 'Z': OnChange(c); return;
    case '4': OnHigh(c); return;
    case '5': OnLow(c); return;
    case '6': OnTotalVolume(c); return;
    case '7': c.Store(kFieldTradedVolume, c.V()); return;
    case ';': OnTradedVolumeText(c); return;
    case 'N':
      c.Store(kFieldCumVolume, c.DV(0));
      c.Store(kFieldCumTurnover, c.DV(1));
      return;
    case 'V':
      c.Store(kFieldCumVolume, c.DV(0));
      c.Store(kFieldOpenInterest, c.DV(1));
      return;
    case 'E': c.Store(kFieldCumTurnover, c.V()); return;
    case 'q':
    case 'r':
    case 's': OnTypedValue(c, ch); return;
    default:
      if (int id = PlainFieldOf(ch)) c.Store(id, c.V());
      return;
  }
}
