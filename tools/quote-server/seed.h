// Seed file of the quote server: the login values and the instruments it
// serves, with their names, feed field characters and starting values.
//
// Format: INI-like text, LF or CRLF. '#' or ';' starts a comment line.
//   [login]            host, tag, caps, extra, handler, version, loading,
//                      item_total, rpmc, rpmi, rpmo, delay, denied
//   [symbol CODE]      alt, name, name_tc, type, flag, market_id, market, item,
//                      fields, width, decimals, price, prev_close, open, tick,
//                      step_max, lot, volume, turnover, oi, moves, sides, aliases,
//                      description, contract (a contract's month, see contracts.h),
//                      char.X (fixed text of feed character X),
//                      value.N (fixed text of numbered field N)
// Values are ASCII; "\xHH" writes one byte (Big5 names) and "\\" a backslash.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct LoginSeed {
  std::string host = "QSDEV01";
  std::string tag = "0001";
  std::string caps = "11000000";
  std::string extra;
  std::string handler = "DEVQS";
  std::string version = "QS-1.0";
  unsigned loading = 0;
  unsigned item_total = 4096;
  unsigned rpmc = 0;
  unsigned rpmi = 0;
  unsigned rpmo = 0;
  // Market delay text, sent at the end of the login reply: six-character
  // entries, the market id in three digits and then the delay in three digits
  // of minutes ("001030" delays market 1 by 30 minutes). The client reads it
  // only when it begins with a digit.
  std::string delay;
  // Codes of markets this login has no rights to, comma-separated in the
  // seed: a request for one is refused as not allowed (kind 'S'); any other
  // code the server does not hold is refused as unknown (kind 'N').
  std::vector<std::string> denied;
};

struct SymbolSeed {
  std::string code;
  std::string alt;
  std::string name;     // English, up to 20 bytes
  std::string name_tc;  // traditional Chinese in Big5, up to 20 bytes
  char type = 'S';
  char flag = ' ';
  unsigned market_id = 0;
  std::string market;
  std::uint32_t item_id = 0;
  std::string fields;   // feed field characters, in layout order
  unsigned width = 16;  // width of each feed field inside the whole-record text
  // An option chain's underlying code: the number of strikes, whose series
  // records sit on the item ids from `item_id` on (calls even, puts odd).
  unsigned strikes = 0;
  int decimals = 2;
  // Prices in units of 10^-decimals.
  std::int64_t price = 0;
  std::int64_t prev_close = 0;
  std::int64_t open = 0;
  std::int64_t tick = 1;
  unsigned step_max = 1;
  std::int64_t lot = 1;
  std::int64_t volume = 0;
  std::int64_t turnover = -1;  // -1: volume x price
  std::int64_t open_interest = 0;
  bool moves = true;
  // Trades carry their side ('B' at the bid, 'A' at the ask, blank between)
  // and now and then a 'D' time suffix (a trade shown but not counted).
  bool sides = false;
  // A metal's futures record: its item id + 1 carries the cash price and
  // + 11 the three-month price.
  bool metal = false;
  std::string aliases;
  std::string description;
  // A futures or option contract: its month (MonthNumber) and the month
  // letters its codes use ('F' futures, 'C' calls, 'P' puts); -1 for none.
  int contract = -1;
  char contract_letters = 'F';
  std::map<char, std::string> chars;
  std::map<unsigned, std::string> numbered;
};

struct Seed {
  LoginSeed login;
  std::vector<SymbolSeed> symbols;
};

// A delay text the login reply can carry: printable ASCII, at most 600 bytes.
bool ValidDelayText(std::string_view text);
// An access-flag text: at most 8 characters, each '0' or '1'; a shorter
// text grants nothing at the positions it does not reach.
bool ValidAccessText(std::string_view text);

// Parses seed text; on failure returns false and names the line in error.
bool ParseSeed(std::string_view text, Seed& seed, std::string& error);
// Reads a seed file (at most 1 MiB).
bool LoadSeedFile(const std::string& path, Seed& seed, std::string& error);

// A decimal text such as "62.50" in units of 10^-decimals; false when it is
// not a plain non-negative decimal or has more decimals than allowed.
bool ParsePrice(std::string_view text, int decimals, std::int64_t& units);

}  // namespace qs
