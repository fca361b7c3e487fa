// History and tick requests of the quote server: the synthetic bars of every
// period and the transactions of every instrument, read off its price path
// (price_path.h: the seed and the clock the server started on) for the
// request alone (the same request always gets the same answer), and the
// reply texts that carry them.
//
// A request (record class 9, after its four-character id) reads
//   history: "DR" + two id bytes (base 95: id / 95 + 32, id % 95 + 32) + " " +
//            symbol + " " + period letter + " #" + count + " " + end key
//            (or " @" + start key + " " + end key) + " " + field set
//   ticks:   "DR" + id as two digits + " " + symbol + " ; #" + count + " " + key
// Keys are the compact form, one byte 'A' + value per part (year from 1980,
// month and day from 1), seconds as two digits when present. History keys
// come as exchange time with the hour raised by 2 and the minute by 6
// (for the letter 'Q' the minute byte is 'C' + minute / 15); tick keys as
// they are.
//
// Replies (record class 109, after the request's four-character id):
//   "DS" + id bytes + "+ " + number of bars     bars follow
//   "DT" + id bytes + "+ " + records            records "R" + key + " " + tokens, blank-separated
//   "DT" + id bytes + "-"                       end of the data
//   "DS" + id bytes + "- 0"                     unknown symbol
//   "??" + id bytes + "-"                       a request the server cannot read
// Reply keys use the shifted form the client undoes for the period: daily,
// weekly and monthly bars carry the date (hour and minute 'A'); 'H' bars the
// hour + 2; 'F' bars at HH:00 the hour + 1 and minute byte 'B', at HH:30 the
// hour + 2 and 'A'; 'Q' bars the hour + 2 and 'A' + minute / 15 + 2; 'V' and
// 'M' bars the hour + 2 and minute + 6; transactions and 'T'/'R' bars also the
// seconds.
// Per-tick ('R') bars carry the day's cumulative volume up to the bar and,
// when the field set asks for 'F' and the symbol's trades have sides, the
// side ("FB", "FA"); a range ("@") of them is answered a page of 100 bars at
// a time, the newest of the range first, so a client pages back by asking
// again up to the oldest bar it got (that bar comes again as the newest).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "market.h"

namespace qs {

inline constexpr int kMaxBarsPerRequest = 2000;
inline constexpr int kMaxTicksPerRequest = 500;
inline constexpr int kBarsPerBlock = 100;  // records per "DT" reply of a history request
inline constexpr int kTicksPerBlock = 60;  // more than the 50 after which a client hands a batch on

struct HistoryAnswer {
  std::vector<std::string> texts;  // reply texts in order
  std::string note;                // one line for the log
  bool refused = false;            // unknown symbol or unreadable request
};

// Answers one request text at the exchange time `now` (seconds since 1970
// of the exchange's wall clock).
HistoryAnswer AnswerHistoryRequest(std::string_view text, const Market& market, std::int64_t now);

}  // namespace qs
