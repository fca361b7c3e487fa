// Contract months of the seed's futures and options, rolled to the exchange
// clock so that the contracts a client derives from today exist.
//
// A symbol whose seed entry has `contract = YYYY-MM` (with " call" or " put"
// after it for an option series) is a contract of that month. The futures
// (type C) are one family, the options (type O) another. The seed's window
// runs from its earliest contract month to each family's last: while the
// clock's month lies in it, the family stays as the seed writes it (the
// tests' days). Outside it every contract of the family moves by whole months
// so that the family's first month is the clock's month; the months between
// them, and the gaps, stay as the seed has them.
//
// What moves with the month: the code's and the alternate code's month
// letter before their last digit (futures letters FGHJKMNQUVXZ, calls A-L,
// puts M-X) and that year digit, or their four last digits when they are the
// month and year "MMYY", and a three-letter English month ending the name.
// Item ids, prices and the walk do not change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "seed.h"

namespace qs {

// Months since year 0 (year * 12 + month - 1).
inline int MonthNumber(int year, unsigned month) { return year * 12 + static_cast<int>(month) - 1; }

// Parses "YYYY-MM", optionally followed by " call" or " put".
bool ParseContract(std::string_view text, int& month, char& letters);

// `exchange_now`: the exchange clock's seconds since 1970 (read as UTC).
void RollContractMonths(Seed& seed, std::int64_t exchange_now);

// The contracts of the clock's month and the next one, where the (rolled)
// seed has none: a client derives today's futures and option chain from the
// date, whatever the seed's months. A missing futures month is a copy of the
// family's nearest contract; a missing option month is a copy of the
// nearest chain of the same underlying with all its series (the symbols of
// its month on the chain's item ids), moved to the month as above. Copies
// take item ids no symbol uses (a chain keeps its series' layout from its
// own id) and are listed after every seed symbol, so the walks of the
// others do not change.
void AddNearContractMonths(Seed& seed, std::int64_t exchange_now);

}  // namespace qs
