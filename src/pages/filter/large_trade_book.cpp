/*
 * Trades come in two ways: OnSegment pieces them together from numbered feed segments and leaves
 * storing them to AddTrade, while LoadDayBytes appends a day file's trades itself. m_day and
 * m_snapshot own the trades; m_shown holds plain pointers to those that passed the filter, so its
 * entries must not outlive them. The symbol lists decide what the hide flags drop. The remaining
 * functions write the day file and read and write the page's settings.
 */
#include "pages/filter/large_trade_book.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/archive.h"
#include "platform/trim.h"
#include "shell/view/quantity_text.h"

namespace {

// One value for the whole program: every open page judges the order of the
// feed's updates by the tag that came last to any of them.
uint16_t g_lastTag = 0;
// Tells "no tag yet" from tag 0, so that the first tag is compared with itself and counts as in
// order.
bool g_lastTagSet = false;

// The tag of the page file section that holds the two hide flags.
const CGuid kHideFlagsTag{
    {0x29, 0x4D, 0xAF, 0xDB, 0x2A, 0xE5, 0x2D, 0x44, 0x87, 0xD6, 0x81, 0xD4, 0xE4, 0x78, 0x73, 0xBB}};

// A day file trade takes at least its string length byte and three 32-bit values.
constexpr size_t kMinTradeBytes = 13;

// A space at an index above 0, or npos.
size_t InnerSpace(std::string_view s) { return s.size() > 1 ? s.find(' ', 1) : std::string_view::npos; }

bool StartsWithDigit(std::string_view s) { return !s.empty() && s[0] >= '0' && s[0] <= '9'; }

// The leading number of a text (blanks skipped), 0 when none or not finite.
float ReadPrice(std::string_view text) {
  text = TrimLeft(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)end;
  if (ec != std::errc() || !std::isfinite(value) || std::fabs(value) > 1e9) return 0;
  return static_cast<float>(value);
}

// Saturates instead of wrapping: -5 gives 0 and 5,000,000,000 gives 4,294,967,295.
uint32_t ClampVolume(int64_t v) {
  if (v <= 0) return 0;
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

bool EqualPrefixNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// The price is rounded to whole thousandths first, so float noise does not reach the product:
// 12.345 with a volume of 2000 gives 12345 * 2000 / 1000 = 24690. The division drops any fraction.
uint64_t TradeTurnover(float price, uint32_t volume) {
  const double thousandths = static_cast<double>(price) * 1000.0 + 0.5;
  // The negated test also catches NaN, and the upper limit keeps the cast to an integer defined.
  if (!(thousandths > 0) || thousandths > 1e15) return 0;
  const auto units = static_cast<uint64_t>(thousandths);
  return units * volume / 1000;
}

// The code is right-aligned to four places after one blank: code "5" and name "ABC" give "    5
// ABC". PassesFilter relies on this, taking the code back from the first six characters.
std::string FormatStockText(std::string_view code, std::string_view name) {
  std::string text = " ";
  if (code.size() < 4) text.append(4 - code.size(), ' ');
  text.append(code);
  text.push_back(' ');
  text.append(name);
  return text;
}

// ---------------------------------------------------------------- rules

bool CLargeTradeBook::NotInOtherCodes(const std::string& code) const {
  return !code.empty() && m_otherCodes.count(code) == 0;
}

// With hideWarrants a coded trade stays only if its code is in m_otherCodes, so an unlisted code
// is dropped like a warrant; hideStocks keeps the codes outside that list. With both on, nothing
// passes. An empty code counts as listed.
bool CLargeTradeBook::PassesFilter(const CFilterTrade& trade) const {
  bool pass = !m_cond.volumeOn || trade.volume >= m_cond.minVolume;
  if (m_cond.turnoverOn) pass = pass && trade.turnover >= m_cond.minTurnover;
  const std::string code(Trim(std::string_view(trade.stock).substr(0, 6)));
  if (m_cond.hideWarrants) pass = pass && !NotInOtherCodes(code);
  if (m_cond.hideStocks) pass = pass && NotInOtherCodes(code);
  return pass;
}

// Goes through m_day alone, so snapshot trades leave the shown list.
void CLargeTradeBook::Refilter() {
  m_shown.clear();
  for (const auto& trade : m_day)
    if (PassesFilter(*trade)) m_shown.push_back(trade.get());
}

bool CLargeTradeBook::AddTrade(const CFilterTrade& trade, bool live) {
  auto& list = live ? m_day : m_snapshot;
  list.push_back(std::make_unique<CFilterTrade>(trade));
  if (!PassesFilter(trade)) return false;
  // Points at the trade on the heap, which stays put when the list grows.
  m_shown.push_back(list.back().get());
  return true;
}

void CLargeTradeBook::Clear() {
  m_shown.clear();
  m_day.clear();
  m_snapshot.clear();
}

// Starts at `start` and wraps: with 5 rows and start 3 the order is 3, 4, 0, 1, 2. `typed` is
// compared with the stock text from its first character, leading blanks included.
int CLargeTradeBook::FindShown(std::string_view typed, int start) const {
  const int count = static_cast<int>(m_shown.size());
  if (count == 0) return -1;
  if (start < 0 || start >= count) start = 0;
  for (int k = 0; k < count; ++k) {
    const int i = (start + k) % count;
    if (EqualPrefixNoCase(Shown(static_cast<size_t>(i)).stock, typed)) return i;
  }
  return -1;
}

// ---------------------------------------------------------------- the feed

void CLargeTradeBook::ResetLastTag() {
  g_lastTag = 0;
  g_lastTagSet = false;
}

// A tag from 48 to 68 or 94 to 114 triggers the parse of its row from the segments kept so far. If
// the last tag was 60, tag 50 is stored without a trade, and a 51 after it can yield one. A blank
// value keeps the old segment but still moves g_lastTag.
std::optional<CFilterTrade> CLargeTradeBook::OnSegment(uint16_t tag, std::string_view value) {
  if (tag >= kSegments) return std::nullopt;
  if (!g_lastTagSet) {
    g_lastTag = tag;
    g_lastTagSet = true;
  }
  const std::string_view trimmed = Trim(value);
  std::optional<CFilterTrade> trade;
  if (!trimmed.empty()) {
    m_segments[tag] = std::string(trimmed);
    if (tag >= g_lastTag) {
      if (tag >= 48 && tag <= 68)
        trade = ParseTradeA(tag);
      else if (tag >= 94 && tag <= 114)
        trade = ParseTradeB(tag);
    }
  }
  g_lastTag = tag;
  if (trade && trade->turnover < kMinTurnover) trade.reset();
  return trade;
}

// A name or price may run on into the next segment, so the pieces are joined. For tag 48 the first
// segment is 2: "5 ABC" gives the code and the start of the name, "DEF 12" the rest of the name
// and the start of the price, and ".50 2000 7" the end of the price and the volume. The result is
// ABCDEF at 12.50, volume 2000.
std::optional<CFilterTrade> CLargeTradeBook::ParseTradeA(int tag) {
  const int row = tag - 46;
  std::string code, name, price, volume;
  const std::string& first = m_segments[static_cast<size_t>(row)];
  if (size_t at = InnerSpace(first); at != std::string::npos) {
    code = first.substr(0, at);
    name = TrimTrailingBlanks(std::string_view(first).substr(at + 1));
  }
  const std::string& second = m_segments[static_cast<size_t>(row + kColumnStride)];
  if (size_t at = InnerSpace(second); at != std::string::npos) {
    name += second.substr(0, at);
    price = std::string(TrimLeft(std::string_view(second).substr(at + 1)));
  } else {
    price = second;
  }
  std::string& own = m_segments[static_cast<size_t>(tag)];
  if (size_t at = InnerSpace(own); at != std::string::npos) {
    if (!StartsWithDigit(own)) {
      price += own.substr(0, at);
      // The stored segment itself is shortened, in that example to "2000 7"; ParseTradeB reads
      // this same segment for its code.
      own = std::string(TrimLeft(std::string_view(own).substr(at + 1)));
    }
    const size_t space = own.find(' ');
    if (space != std::string::npos) volume = own.substr(0, space);
  }
  CFilterTrade trade;
  trade.stock = FormatStockText(code, name);
  trade.price = ReadPrice(price);
  trade.volume = ClampVolume(ParseQuantity(volume));
  trade.turnover = TradeTurnover(trade.price, trade.volume);
  return trade;
}

// Tag 94 shares segment 48 with ParseTradeA, where this trade's code follows the other's volume.
// "2000 7" gives code 7, and an own segment of "3.20 10000" gives the price and the volume, for a
// turnover of 32000.
std::optional<CFilterTrade> CLargeTradeBook::ParseTradeB(int tag) {
  std::string code, price, volume;
  std::string_view shared = m_segments[static_cast<size_t>(tag - 46)];
  if (InnerSpace(shared) != std::string_view::npos) {
    // If ParseTradeA has not shortened the segment, the end of its price is still in front and is
    // passed over here.
    if (!StartsWithDigit(shared)) shared = TrimLeft(shared.substr(InnerSpace(shared) + 1));
    const size_t space = shared.find(' ');
    code = std::string(space == std::string_view::npos ? shared : TrimLeft(shared.substr(space + 1)));
  }
  const std::string name = TrimTrailingBlanks(m_segments[static_cast<size_t>(tag - kColumnStride)]);
  const std::string& own = m_segments[static_cast<size_t>(tag)];
  if (size_t at = InnerSpace(own); at != std::string::npos) {
    price = own.substr(0, at);
    volume = std::string(TrimLeft(std::string_view(own).substr(at + 1)));
  }
  CFilterTrade trade;
  trade.stock = FormatStockText(code, name);
  trade.price = ReadPrice(price);
  trade.volume = ClampVolume(ParseQuantity(volume));
  trade.turnover = TradeTurnover(trade.price, trade.volume);
  return trade;
}

// ---------------------------------------------------------------- symbol lists

void CLargeTradeBook::ReadSymbolLists(std::string_view menuText, std::string_view symbolText) {
  m_warrantCodes.clear();
  m_otherCodes.clear();
  auto eachLine = [](std::string_view text, auto&& take) {
    while (!text.empty()) {
      const size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!take(line)) return;
      if (end == std::string_view::npos) break;
      text.remove_prefix(end + 1);
    }
  };
  std::vector<std::string> names;
  bool inside = false;
  // Collects the keys of the [HKSE] section whose lines name HKEXW.FPG: "ABC=HKEXW.FPG" gives ABC.
  // The next line with a '[' ends the search.
  eachLine(menuText, [&](std::string_view line) {
    if (!inside) {
      inside = line.find("[HKSE]") != std::string_view::npos;
      return true;
    }
    if (line.find('[') != std::string_view::npos) return false;
    const size_t equals = line.find('=', 1);
    if (line.find("HKEXW.FPG", 1) != std::string_view::npos && equals != std::string_view::npos)
      names.emplace_back(line.substr(0, equals));
    return true;
  });
  if (names.empty()) return;
  enum { kNone, kWarrant, kOther } section = kNone;
  eachLine(symbolText, [&](std::string_view line) {
    line = Trim(line.substr(0, 255));
    if (line.empty()) return true;
    if (line[0] == '[') {
      const bool warrant = std::any_of(names.begin(), names.end(),
                                       [&](const std::string& n) { return line.find(n) != std::string_view::npos; });
      section = warrant ? kWarrant : kOther;
      return true;
    }
    if (section == kNone || line[0] == '#') return true;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return true;
    // An '=' at position 20 or later stores an empty code, which NotInOtherCodes never looks up.
    const std::string code = equals < 20 ? std::string(line.substr(0, equals)) : std::string();
    (section == kWarrant ? m_warrantCodes : m_otherCodes).insert(code);
    return true;
  });
}

// ---------------------------------------------------------------- day files

CDayLoadResult CLargeTradeBook::LoadDayBytes(const std::string& bytes) {
  CDayLoadResult result;
  try {
    CArchive ar(bytes);
    const int32_t stored = ar.ReadInt();
    // A count the bytes left cannot hold is a damaged file: read what is there.
    const size_t possible = ar.GetRemaining() / kMinTradeBytes;
    size_t count = stored > 0 ? static_cast<size_t>(stored) : 0;
    if (stored < 0 || count > possible) result.damaged = true;
    // With 130 bytes left, at most 130 / 13 = 10 trades are tried, so a stored count of 1000 does
    // not drive the reserve below.
    count = std::min(count, possible);
    m_day.reserve(m_day.size() + count);
    for (size_t i = 0; i < count; ++i) {
      auto trade = std::make_unique<CFilterTrade>();
      trade->stock = ar.ReadString();
      if (trade->stock.size() > kMaxStockText) {
        result.damaged = true;
        break;
      }
      trade->price = ar.ReadFloat();
      if (!std::isfinite(trade->price)) trade->price = 0;
      trade->volume = ar.ReadDword();
      (void)ar.ReadDword();  // the stored turnover: computed again below
      trade->turnover = TradeTurnover(trade->price, trade->volume);
      m_day.push_back(std::move(trade));
      if (PassesFilter(*m_day.back())) m_shown.push_back(m_day.back().get());
      ++result.trades;
    }
  } catch (const CArchiveException&) {
    result.damaged = true;
  }
  return result;
}

// The field order must stay that of LoadDayBytes. m_day is written whole, hidden trades included,
// and the snapshot is left out.
std::string CLargeTradeBook::DayFileBytes() const {
  CArchive ar;
  ar.Reserve(4 + m_day.size() * 40);
  ar.WriteInt(static_cast<int32_t>(std::min<size_t>(m_day.size(), std::numeric_limits<int32_t>::max())));
  for (const auto& trade : m_day) {
    ar.WriteString(trade->stock);
    ar.WriteFloat(trade->price);
    ar.WriteDword(trade->volume);
    // Readers of the file take 32 bits; the page computes it again on load.
    ar.WriteDword(static_cast<uint32_t>(trade->turnover));
  }
  return ar.TakeBuffer();
}

// 2024, 3, 7 gives 20240307.flt; the zero padding makes such names sort by date.
std::string DayFileName(int year, int month, int day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d%02d%02d.flt", year, month, day);
  return name;
}

// ---------------------------------------------------------------- page file

void WriteFilterPageRecord(CArchive& ar, const CFilterPageRecord& record) {
  // Four zero words fill a list that ReadFilterPageRecord skips by its count, here 4 * 2 = 8
  // bytes.
  ar.WriteCount(4);
  for (int i = 0; i < 4; ++i) ar.WriteWord(0);
  ar.WriteInt(record.volumeOn);
  ar.WriteInt(record.turnoverOn);
  ar.WriteInt(record.minVolume);
  ar.WriteInt(record.minTurnover);
  ar.WriteInt(record.date);
  ar.WriteGuid(kHideFlagsTag);
  ar.WriteInt(record.hideWarrants);
  ar.WriteInt(record.hideStocks);
}

void ReadFilterPageRecord(CArchive& ar, CFilterPageRecord& record) {
  const uint32_t words = ar.ReadCount(2);
  ar.Skip(static_cast<size_t>(words) * 2);
  record.volumeOn = ar.ReadInt();
  record.turnoverOn = ar.ReadInt();
  record.minVolume = ar.ReadInt();
  record.minTurnover = ar.ReadInt();
  record.date = ar.ReadInt();
  // Without the tag the two hide fields of `record` keep the values they came in with.
  record.hasHideFlags = ar.ReadGuidTag(kHideFlagsTag);
  if (record.hasHideFlags) {
    record.hideWarrants = ar.ReadInt();
    record.hideStocks = ar.ReadInt();
  }
}
