// Synthetic market of the quote server: instruments built from the seed whose
// prices follow a random walk with a fixed seed, and the texts the quote
// network sends for them (feed field values, whole records, field layouts).
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "large_trades.h"
#include "price_path.h"
#include "seed.h"

namespace qs {

// Fixed-point units as text: FormatUnits(6250, 2) is "62.50", -5 gives "-0.05".
std::string FormatUnits(std::int64_t units, int decimals);
// Whole number with thousands separators: 12345600 gives "12,345,600".
std::string FormatGrouped(std::int64_t v);
// Start position in an option's field layout: two digits below 100, then an
// upper-case letter and a digit up to 359, a lower-case letter and a digit up to 619.
std::string EncodeLayoutPosition(unsigned position);

class Instrument {
 public:
  explicit Instrument(SymbolSeed seed);

  const SymbolSeed& seed() const { return seed_; }
  const std::string& code() const { return seed_.code; }
  bool is_option() const { return seed_.type == 'O'; }
  // Grows by one with every change of a value.
  std::uint64_t revision() const { return revision_; }

  // The value text of one feed field character; nothing when the instrument
  // does not carry the character.
  std::optional<std::string> FeedValue(char c) const;
  // The value text of a numbered field (256 and up) given in the seed.
  std::optional<std::string> NumberedValue(unsigned id) const;
  // The whole record of the instrument's item id: every feed field in layout
  // order, each blank-padded to the field width.
  std::string WholeRecord() const;
  // The field layout of the symbol record: the feed characters, or for an
  // option two leading characters and (character, start position) triples.
  std::string FieldLayout() const;

  // The transaction line of the last trade at `now` (exchange seconds):
  // "HH:MM:SS volume price" and the side letter ('B' when the price went
  // down to the bid, 'A' when it went up to the ask). The live transaction
  // item (item id + 25) of an instrument with sides carries it.
  std::string TradeLine(std::int64_t now) const;
  // The item id of the live transaction lines; 0 for an instrument without sides.
  std::uint32_t trades_item() const { return seed_.sides && seed_.item_id ? seed_.item_id + kTradesItemOffset : 0; }
  static constexpr std::uint32_t kTradesItemOffset = 25;
  static constexpr std::uint32_t kCashItemOffset = 1;
  static constexpr std::uint32_t kThreeMonthItemOffset = 11;
  // A metal's price item (cash or three-month) at `item_id`; nothing for
  // any other item.
  std::optional<std::string> MetalPrice(std::uint32_t item_id) const;

  // Lays the price path for the server's clock `now` and takes the day's
  // high and low so far from it: the live walk goes on from the path's
  // value at the clock, which is the seed's price.
  void Open(std::int64_t now);
  // Empty (not ready) until Open.
  const PricePath& path() const { return path_; }

  // The broker queue of a Hong Kong stock: one row per level, the bid
  // levels 1-5 on broker_item() + 0..4 and the ask levels on + 5..9, each
  // row four 5-character cells (a broker number and a blank, or blanks).
  static constexpr std::uint32_t kBrokerItemBase = 500000;  // + 10 x item id
  static constexpr std::uint32_t kBrokerRows = 10;
  std::uint32_t broker_item() const;
  std::optional<std::string> BrokerRow(std::uint32_t item_id) const;

  // One step of the walk from a random number; false when nothing traded.
  // With a target price (units; 0 for none) three steps in four go its way
  // once the last price is more than a tick off it.
  bool Step(std::uint32_t r, std::int64_t target = 0);
  // What the walk heads for at `now`: the price path's close of the minute
  // under way (of the last session when none is), so live prices stay with
  // the history the server gives for the same minutes. 0 before Open.
  std::int64_t PathTarget(std::int64_t now);
  // One trade of a lot at a price given in units; false for a price of
  // zero or less.
  bool Trade(std::int64_t units);

 private:
  std::string Price(std::int64_t units) const { return FormatUnits(units, seed_.decimals); }
  // A trade of `lot` at `price` (units): last, high, low, volume, turnover.
  void Deal(std::int64_t price, std::int64_t lot);
  std::int64_t Bid() const;
  std::int64_t Ask() const;
  // Five-level queue: prices, volumes and order counts of level 1-10 (depth
  // moves with the walk's revision so updates show).
  std::int64_t LevelPrice(bool bid, int level) const;
  std::int64_t LevelVolume(bool bid, int level) const;
  std::int64_t LevelCount(bool bid, int level) const;
  std::optional<std::string> DepthValue(char c) const;

  SymbolSeed seed_;
  PricePath path_;
  std::int64_t target_day_ = 0;  // the minute whose close target_ is
  int target_minute_ = -1;
  std::int64_t target_ = 0;
  std::int64_t last_ = 0;
  std::int64_t high_ = 0;
  std::int64_t low_ = 0;
  std::int64_t volume_ = 0;
  std::int64_t turnover_ = 0;
  std::int64_t last_lot_ = 0;
  char last_side_ = ' ';
  std::uint64_t revision_ = 0;
};

class Market {
 public:
  Market(const Seed& seed, std::uint32_t random_seed);
  // The large-trade page points into the instruments.
  Market(const Market&) = delete;
  Market& operator=(const Market&) = delete;

  // The instrument whose live transaction item is `item_id`, or null.
  const Instrument* FindTradesItem(std::uint32_t item_id) const;
  // The Hong Kong stock whose broker queue row is `item_id`, or null.
  const Instrument* FindBrokerItem(std::uint32_t item_id) const;
  // The metal whose cash or three-month price item is `item_id`, or null.
  const Instrument* FindMetalItem(std::uint32_t item_id) const;
  // Case-insensitive match of the code without surrounding blanks.
  const Instrument* FindCode(std::string_view code) const;
  const Instrument* FindItem(std::uint32_t item_id) const;
  const std::vector<Instrument>& instruments() const { return instruments_; }
  // The large-trade page "HX784" and its segment items.
  const LargeTradeBoard& large_trades() const { return large_trades_; }

  // Lays every instrument's price path for the server's clock (exchange seconds).
  void Open(std::int64_t now);
  // Advances every moving instrument by one step of the walk; with the
  // exchange time (0: none) the walks keep to their price paths.
  void Tick(std::int64_t now);
  // A trade of `code` at the price text (decimal, at most the instrument's
  // decimals); false for an unknown code or a price that does not read.
  bool Trade(std::string_view code, std::string_view price);

 private:
  std::vector<Instrument> instruments_;
  LargeTradeBoard large_trades_;
  std::mt19937 random_;
};

// Exchange clock: the exchange time at start-up plus the seconds since.
class ExchangeClock {
 public:
  // The exchange's wall clock runs this far ahead of UTC.
  static constexpr std::int64_t kUtcOffsetSeconds = 8 * 3600;

  // start: seconds since 1970 of the exchange's wall clock, read as UTC.
  explicit ExchangeClock(std::int64_t start_exchange_seconds);
  // The exchange time now (UTC+8) when no start is given.
  static ExchangeClock FromSystem();
  // Parses "YYYY-MM-DDThh:mm:ss".
  static std::optional<ExchangeClock> FromText(std::string_view text);

  std::int64_t Now() const;
  // The same moment in UTC: the clock the server time message carries (the
  // client puts the user's time-zone setting on top of it).
  std::int64_t UtcNow() const { return Now() - kUtcOffsetSeconds; }
  // Fourteen digits: day, month, four-digit year, hour, minute, second.
  static std::string FormatServerTime(std::int64_t seconds);

 private:
  std::int64_t start_;
  std::int64_t started_at_steady_ms_;
};

}  // namespace qs
