/*
 * Simulates a market whose prices move at random but lean towards a computed price path, and turns
 * its state into the texts sent to clients. Market holds one Instrument per seed symbol: Open lays
 * out the paths, then each Tick gives an instrument a random number and its path target. Steps and
 * requested trades both end in Deal, the one place where a price, the day's range, volume and
 * revision change together. Quotes, depth and broker rows are worked out from that state on
 * request. Prices are whole numbers in units of the symbol's last decimal.
 */
#include "market.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "civil_days.h"
#include "reference_files.h"
#include "text.h"
#include "wire.h"

namespace qs {
namespace {

// Zero bytes are cut only at the end, where they can pad a fixed-width field.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

}  // namespace

// The sign is written first because the whole part of a small negative value is 0 and would lose
// it: -5 with two decimals gives "-0.05", and 12345 gives "123.45".
std::string FormatUnits(std::int64_t units, int decimals) {
  std::string out;
  if (units < 0) {
    out.push_back('-');
    units = -units;
  }
  const std::int64_t scale = PowerOfTen(decimals);
  PutDecimal(out, units / scale);
  if (decimals > 0) {
    out.push_back('.');
    PutNumber(out, static_cast<std::uint64_t>(units % scale), static_cast<std::size_t>(decimals), '0');
  }
  return out;
}

std::string FormatGrouped(std::int64_t v) {
  std::string digits;
  PutDecimal(digits, v < 0 ? -v : v);
  std::string out = v < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left are a multiple of three: in 1234567 that is before
    // the 2 (six left) and before the 5 (three left).
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// Packs a position into two characters: 0 to 99 as digits, the next 260 with a capital letter in
// front, the next 260 with a small one. So 137 becomes "D7" and 365 becomes "a5"; anything above
// 619 is held at "z9".
std::string EncodeLayoutPosition(unsigned position) {
  std::string out(2, '0');
  if (position < 100) {
    out[0] = static_cast<char>('0' + position / 10);
    out[1] = static_cast<char>('0' + position % 10);
  } else if (position < 360) {
    out[0] = static_cast<char>('A' + (position - 100) / 10);
    out[1] = static_cast<char>('0' + (position - 100) % 10);
  } else {
    position = std::min(position, 619u);
    out[0] = static_cast<char>('a' + (position - 360) / 10);
    out[1] = static_cast<char>('0' + (position - 360) % 10);
  }
  return out;
}

Instrument::Instrument(SymbolSeed seed) : seed_(std::move(seed)) {
  last_ = seed_.price;
  high_ = std::max(seed_.open, last_);
  low_ = std::min(seed_.open, last_);
  volume_ = seed_.volume;
  turnover_ = seed_.turnover;
  last_lot_ = seed_.lot;
}

// Bid and ask are not stored but stand one tick either side of the last price, so they follow each
// deal by themselves.
std::int64_t Instrument::Bid() const { return std::max<std::int64_t>(0, last_ - seed_.tick); }
std::int64_t Instrument::Ask() const { return last_ + seed_.tick; }

std::int64_t Instrument::LevelPrice(bool bid, int level) const {
  // Level 1 is the bid or ask itself. With the last price 1000 and a tick of 5, bid level 3 is 995
  // - 10 = 985.
  const std::int64_t step = (level - 1) * seed_.tick;
  return bid ? std::max<std::int64_t>(0, Bid() - step) : Ask() + step;
}

std::int64_t Instrument::LevelVolume(bool bid, int level) const {
  // The volume is a function of revision, level and side, so repeated reads agree until the next
  // deal changes them. At revision 10, bid level 2 gives k = 24 and 1 + 24 % 9 = 7 lots; the ask
  // gives k = 27 and 1 lot.
  const std::uint64_t k = revision_ + static_cast<std::uint64_t>(level) * 7 + (bid ? 0 : 3);
  return seed_.lot * static_cast<std::int64_t>(1 + k % 9);
}

std::int64_t Instrument::LevelCount(bool bid, int level) const {
  const std::uint64_t k = revision_ + static_cast<std::uint64_t>(level) * 3 + (bid ? 1 : 0);
  return static_cast<std::int64_t>(1 + k % 8);
}

// Queue characters: 'A'/'B' bid counts and 'C'/'D' ask counts of levels 1
// and 2, '<'/'>' counts of levels 3-10, '!'/'@' level-1 volumes, 'a'-'h'
// prices and 'i'-'p' volumes of levels 2-5 (bid and ask alternate).
std::optional<std::string> Instrument::DepthValue(char c) const {
  auto count = [&](bool bid, int level) { return std::to_string(LevelCount(bid, level)); };
  switch (c) {
    case 'A': return count(true, 1);
    case 'B': return count(true, 2);
    case 'C': return count(false, 1);
    case 'D': return count(false, 2);
    case '!': return std::to_string(LevelVolume(true, 1));
    case '@': return std::to_string(LevelVolume(false, 1));
    case '<':
    case '>': {
      std::string out;
      for (int level = 3; level <= 10; ++level) {
        if (level > 3) out.push_back('/');
        out += count(c == '<', level);
      }
      return out;
    }
    default: break;
  }
  if (c >= 'a' && c <= 'h') {
    // Even offsets are bids and odd ones asks, two letters to a level: 'c' has k = 2 and is the
    // bid of level 3, 'h' has k = 7 and is the ask of level 5.
    const int k = c - 'a';
    return Price(LevelPrice(k % 2 == 0, 2 + k / 2));
  }
  if (c >= 'i' && c <= 'p') {
    const int k = c - 'i';
    return std::to_string(LevelVolume(k % 2 == 0, 2 + k / 2));
  }
  return std::nullopt;
}

// Returns 0 for an instrument without broker rows. Item ids of neighbouring stocks give blocks
// that start ten apart.
std::uint32_t Instrument::broker_item() const {
  const bool hongKongStock = seed_.market == "HKSE" && seed_.type == 'S' && seed_.moves;
  return hongKongStock && seed_.item_id > 0 && seed_.item_id < 10000 ? kBrokerItemBase + 10 * seed_.item_id : 0;
}

std::optional<std::string> Instrument::BrokerRow(std::uint32_t item_id) const {
  const std::uint32_t first = broker_item();
  if (first == 0 || item_id < first || item_id >= first + kBrokerRows) return std::nullopt;
  const std::uint32_t row = item_id - first;
  const std::vector<int>& numbers = BrokerNumbers();
  // One to four brokers queue at a level; who they are changes with the walk.
  const std::uint64_t h = Noise(CodeHash(seed_.code), static_cast<std::int64_t>(revision_ / 2), row);
  const int brokers = 1 + static_cast<int>(h % 4);
  std::string out;
  for (int k = 0; k < 4; ++k) {
    if (k < brokers) {
      // The count comes from the lowest bits of h and each broker from bits higher up, starting at
      // bit 8. The list of numbers must not be empty, and the same broker may turn up twice in a
      // row.
      PutNumber(out, static_cast<std::uint64_t>(numbers[(h >> (8 + 8 * k)) % numbers.size()]), 4, '0');
      out.push_back(' ');
    } else {
      // Blanks as wide as a four-digit number and its space, so the row keeps its length whatever
      // the number of brokers.
      out += "     ";
    }
  }
  return out;
}

std::optional<std::string> Instrument::MetalPrice(std::uint32_t item_id) const {
  if (!seed_.metal || seed_.item_id == 0) return std::nullopt;
  // The three-month price stands a fixed number of ticks over the cash.
  if (item_id == seed_.item_id + kCashItemOffset) return Price(last_);
  if (item_id == seed_.item_id + kThreeMonthItemOffset) return Price(last_ + 45 * seed_.tick);
  return std::nullopt;
}

std::string Instrument::TradeLine(std::int64_t now) const {
  // The second remainder brings times before 1970 into the day: -1 gives 86399, that is 23:59:59.
  const std::int64_t secs = ((now % 86400) + 86400) % 86400;
  std::string out;
  PutNumber(out, static_cast<std::uint64_t>(secs / 3600), 2, '0');
  out.push_back(':');
  PutNumber(out, static_cast<std::uint64_t>(secs / 60 % 60), 2, '0');
  out.push_back(':');
  PutNumber(out, static_cast<std::uint64_t>(secs % 60), 2, '0');
  out.push_back(' ');
  PutDecimal(out, last_lot_);
  out.push_back(' ');
  out += Price(last_);
  if (last_side_ != ' ') out.push_back(last_side_);
  return out;
}

// The order of the checks matters: a field the symbol does not carry has no value at all, a text
// fixed in the seed wins over live data, and depth letters are tried before the quote fields. A
// field that is carried but not known here gives an empty text, which differs from no value.
std::optional<std::string> Instrument::FeedValue(char c) const {
  if (seed_.fields.find(c) == std::string::npos) return std::nullopt;
  if (auto fixed = seed_.chars.find(c); fixed != seed_.chars.end()) return fixed->second;
  if (std::optional<std::string> depth = DepthValue(c)) return depth;
  const std::int64_t prev = seed_.prev_close;
  switch (c) {
    case '0': return Price(prev);
    case '1': return Price(Bid());
    case '2': return Price(Ask());
    case '3': return Price(last_);
    case '4': return Price(high_);
    case '5': return Price(low_);
    case '6': return FormatGrouped(volume_);
    case '7': return FormatGrouped(last_lot_);
    case '9': return Price(Bid()) + "/" + Price(Ask());
    case 'E': return FormatGrouped(turnover_);
    case 'I': return FormatGrouped(seed_.open_interest);
    case 'L': return FormatGrouped(last_lot_) + "/" + Price(last_);
    case 'M': return Price((Bid() + Ask()) / 2);
    case 'N': return FormatGrouped(volume_) + "/" + FormatGrouped(turnover_);
    case 'O': return Price(seed_.open);
    case 'P': return Price(prev) + "/" + Price(seed_.open);
    case 'V': return FormatGrouped(volume_) + "/" + FormatGrouped(seed_.open_interest);
    case 'X': return Price(prev) + "/" + FormatGrouped(seed_.open_interest);
    // Change in hundredths of a percent, printed with two decimals: from 10000 to 10150 is 150,
    // shown as "1.50". A previous close of 0 gives "0.00" rather than a division by zero.
    case 'Y': return FormatUnits(prev > 0 ? (last_ - prev) * 10000 / prev : 0, 2);
    case 'Z': return Price(last_ - prev);
    default: return std::string();
  }
}

std::optional<std::string> Instrument::NumberedValue(unsigned id) const {
  if (auto it = seed_.numbered.find(id); it != seed_.numbered.end()) return it->second;
  return std::nullopt;
}

// Values follow the order of seed_.fields, each written at the same width that FieldLayout uses to
// count positions; the two must change together.
std::string Instrument::WholeRecord() const {
  std::string out;
  for (char c : seed_.fields) PutText(out, FeedValue(c).value_or(std::string()), seed_.width);
  return out;
}

// Options get a position after every field letter, other symbols just the letters. Fields "12" at
// width 12 and no strikes give "00" + "100" + "212".
std::string Instrument::FieldLayout() const {
  if (!is_option()) return seed_.fields;
  // A chain's underlying code leads with its strike count.
  std::string out = seed_.strikes > 0 ? EncodeLayoutPosition(seed_.strikes) : "00";
  unsigned position = 0;
  for (char c : seed_.fields) {
    out.push_back(c);
    out += EncodeLayoutPosition(position);
    position += seed_.width;
  }
  return out;
}

// Has to run before the ticks for prices to follow the path. Symbols that do not move get a path
// too, but keep the high and low of the seed.
void Instrument::Open(std::int64_t now) {
  path_ = PricePath(seed_, now);
  if (!seed_.moves) return;
  // The anchor day's minutes up to the clock: the live high and low go on from theirs.
  std::array<PathMinute, kTradingMinutes> minutes;
  path_.Day(path_.anchor_day(), minutes);
  for (int k = 0; k < path_.anchor_minute(); ++k) {
    high_ = std::max(high_, minutes[static_cast<std::size_t>(k)].high);
    low_ = std::min(low_, minutes[static_cast<std::size_t>(k)].low);
  }
}

// Gives the path's price for the minute of `now`, or 0 when there is none, which Step takes as no
// pull in either direction.
std::int64_t Instrument::PathTarget(std::int64_t now) {
  if (!path_.ready() || !seed_.moves) return 0;
  std::int64_t day = FloorDiv(now, kSecondsPerDay);
  int minute = IsTradingDay(day) ? TradingMinuteAt(now - day * kSecondsPerDay) : 0;
  // The loop below goes back at least one day, since today has no finished session yet, then on
  // past closed days. From a Monday morning with the weekend closed it lands on Friday. The limit
  // of 60 ends the search if no trading day turns up.
  if (minute == 0) {
    // Before the open or on a closed day: the last session's close.
    for (int i = 0; i < 60 && (i == 0 || !IsTradingDay(day)); ++i) --day;
    minute = kTradingMinutes;
  }
  // Every tick asks for the target, so the summary is worked out only when the day or minute
  // changes.
  if (day != target_day_ || minute != target_minute_) {
    target_day_ = day;
    target_minute_ = minute;
    target_ = path_.Summary(day, minute).close;
  }
  return target_;
}

// Different bits of the one number r decide everything: whether to move (about two times in
// three), how far, which way and how many lots. With r = 13, step_max 3, tick 5 and no target, a
// price of 1000 moves up two ticks to 1010 in a deal of one lot. step_max must not be 0 for a
// symbol that moves.
bool Instrument::Step(std::uint32_t r, std::int64_t target) {
  if (!seed_.moves || r % 3 == 0) return false;
  const std::int64_t steps = 1 + static_cast<std::int64_t>((r >> 3) % seed_.step_max);
  const std::int64_t move = steps * seed_.tick;
  bool up = (r >> 2) & 1;
  // More than one tick away from the target, three moves in four go towards it; closer than that
  // the direction is even. The price thus wanders but does not drift far from the path.
  if (target > 0 && target - last_ > seed_.tick) up = (r >> 20) % 4 != 0;
  if (target > 0 && last_ - target > seed_.tick) up = (r >> 20) % 4 == 0;
  std::int64_t next = up ? last_ + move : last_ - move;
  if (next < seed_.tick) next = last_ + move;  // never at or below zero
  Deal(next, seed_.lot * (1 + static_cast<std::int64_t>((r >> 12) % 10)));
  return true;
}

bool Instrument::Trade(std::int64_t units) {
  if (units <= 0) return false;
  // A requested trade is one lot at exactly the given price, however far that is from the last
  // one.
  Deal(units, seed_.lot);
  return true;
}

void Instrument::Deal(std::int64_t price, std::int64_t lot) {
  // The side is read off the old price, so this must come before last_ is replaced. An unchanged
  // price counts as 'B'.
  last_side_ = price > last_ ? 'A' : 'B';
  last_lot_ = lot;
  last_ = price;
  high_ = std::max(high_, last_);
  low_ = std::min(low_, last_);
  volume_ += last_lot_;
  // Dividing by the scale turns price units into whole currency: 500 shares at 1010 with two
  // decimals add 5050. The fraction is dropped.
  turnover_ += last_lot_ * last_ / PowerOfTen(seed_.decimals);
  // Depth volumes, queue counts and broker rows are derived from the revision, so they change with
  // it.
  ++revision_;
}

Market::Market(const Seed& seed, std::uint32_t random_seed) : random_(random_seed) {
  instruments_.reserve(seed.symbols.size());
  for (const SymbolSeed& s : seed.symbols) instruments_.emplace_back(s);
  // Must come after the loop: the board keeps pointers to the instruments, so none may be added
  // later.
  large_trades_.Build(instruments_);
}

const Instrument* Market::FindCode(std::string_view code) const {
  code = TrimBlanks(code);
  if (code.empty()) return nullptr;
  for (const Instrument& i : instruments_)
    if (EqualNoCase(i.code(), code)) return &i;
  return nullptr;
}

const Instrument* Market::FindTradesItem(std::uint32_t item_id) const {
  if (item_id == 0) return nullptr;
  for (const Instrument& i : instruments_)
    if (i.trades_item() == item_id) return &i;
  return nullptr;
}

const Instrument* Market::FindBrokerItem(std::uint32_t item_id) const {
  // Ends the search early for ordinary items, as BrokerRow builds the whole row's text just to
  // tell whether an id matches.
  if (item_id < Instrument::kBrokerItemBase) return nullptr;
  for (const Instrument& i : instruments_)
    if (i.BrokerRow(item_id)) return &i;
  return nullptr;
}

const Instrument* Market::FindMetalItem(std::uint32_t item_id) const {
  for (const Instrument& i : instruments_)
    if (i.MetalPrice(item_id)) return &i;
  return nullptr;
}

const Instrument* Market::FindItem(std::uint32_t item_id) const {
  if (item_id == 0) return nullptr;
  // A chain's underlying code shares its item id with its first series.
  for (const Instrument& i : instruments_)
    if (i.seed().item_id == item_id && i.seed().strikes == 0) return &i;
  return nullptr;
}

bool Market::Trade(std::string_view code, std::string_view price) {
  code = TrimBlanks(code);
  price = TrimBlanks(price);
  Instrument* found = nullptr;
  for (Instrument& i : instruments_)
    if (!code.empty() && EqualNoCase(i.code(), code)) found = &i;
  if (!found || price.empty() || price.size() > 18) return false;
  const int decimals = found->seed().decimals;
  std::int64_t units = 0;
  int fraction = -1;  // digits after the point; -1 before it
  for (char c : price) {
    if (c == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    // Refuses signs, a second point and more decimals than the symbol has, rather than rounding
    // them.
    if (c < '0' || c > '9' || fraction >= decimals) return false;
    units = units * 10 + (c - '0');
    if (fraction >= 0) ++fraction;
  }
  // Fills up the missing decimals: "12.5" with two decimals reads as 125 with one digit after the
  // point, so one more zero makes it 1250.
  for (int d = std::max(fraction, 0); d < decimals; ++d) units *= 10;
  return found->Trade(units);
}

void Market::Open(std::int64_t now) {
  for (Instrument& i : instruments_) i.Open(now);
}

void Market::Tick(std::int64_t now) {
  // One number per instrument, moving or not (the large-trade page aside),
  // so the path of each depends only on the seed, the tick count and the clock.
  for (Instrument& i : instruments_)
    if (&i != large_trades_.page()) i.Step(static_cast<std::uint32_t>(random_()), now > 0 ? i.PathTarget(now) : 0);
  // The large-trade page draws no random number: the walks stay as they were.
  large_trades_.Tick();
}

ExchangeClock::ExchangeClock(std::int64_t start_exchange_seconds)
    : start_(start_exchange_seconds), started_at_steady_ms_(SteadyMs()) {}

ExchangeClock ExchangeClock::FromSystem() {
  return ExchangeClock(static_cast<std::int64_t>(std::time(nullptr)) + kUtcOffsetSeconds);
}

std::optional<ExchangeClock> ExchangeClock::FromText(std::string_view t) {
  // YYYY-MM-DDThh:mm:ss
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || (t[10] != 'T' && t[10] != ' ') || t[13] != ':' || t[16] != ':')
    return std::nullopt;
  // The length check above keeps these fixed positions inside the text.
  auto num = [&](std::size_t at, std::size_t n, unsigned& out) { return ParseUnsigned(t.substr(at, n), out, 9999); };
  unsigned y, mo, d, h, mi, s;
  if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || !num(17, 2, s))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  return ExchangeClock(DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s);
}

// Counts on the steady clock, so a change of the system time while the server runs does not shift
// the exchange time. Parts of a second are dropped.
std::int64_t ExchangeClock::Now() const { return start_ + (SteadyMs() - started_at_steady_ms_) / 1000; }

// Writes day, month, year, then the time, without separators: 9:30 on 5 March 2024 gives
// "05032024093000". The floor division keeps the seconds within the day for times before 1970 as
// well.
std::string ExchangeClock::FormatServerTime(std::int64_t t) {
  const std::int64_t days = FloorDiv(t, 86400);
  const std::int64_t secs = t - days * 86400;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  std::string out;
  PutNumber(out, d, 2, '0');
  PutNumber(out, m, 2, '0');
  PutNumber(out, static_cast<std::uint64_t>(y), 4, '0');
  PutNumber(out, static_cast<std::uint64_t>(secs / 3600), 2, '0');
  PutNumber(out, static_cast<std::uint64_t>(secs / 60 % 60), 2, '0');
  PutNumber(out, static_cast<std::uint64_t>(secs % 60), 2, '0');
  return out;
}

}  // namespace qs
