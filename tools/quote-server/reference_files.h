// The reference files a login downloads, made from the instruments the
// server holds and its calendar, so a client of this server alone has every
// list it reads: the symbol lists and their menu, the broker names, the news
// group names, the trading timetable, the holiday list, the names of the
// numbered quote fields, the A/H pairs and the stock-selection signals.
// Text files end their lines with CR LF; Chinese texts are Big5 bytes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "market.h"

namespace qs {

// The holidays of a year on which the market is shut although it is a
// weekday, as days since 1970, in date order, with their names (English,
// Big5). The same list keeps the history generator from trading on them.
struct Holiday {
  std::int64_t day = 0;
  std::string english;
  std::string chinese;
};
std::vector<Holiday> HolidaysOf(std::int64_t year);
bool IsHoliday(std::int64_t day);

// The broker numbers the broker tables name, in order.
const std::vector<int>& BrokerNumbers();

// Every generated file by its name, for the market as it stands and the
// exchange date of `now` (seconds since 1970 of the exchange's wall clock).
std::map<std::string, std::string> MakeReferenceFiles(const Market& market, std::int64_t now);

}  // namespace qs
