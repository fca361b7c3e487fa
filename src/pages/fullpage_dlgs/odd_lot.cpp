/*
 * Turns one odd-lot feed value into entries and maps auction-session field numbers to the edit
 * controls that show them.
 */
#include "pages/fullpage_dlgs/odd_lot.h"

#include "platform/trim.h"

std::vector<COddLotEntry> ParseOddLots(std::string_view value, uint16_t fieldId, int32_t kind) {
  std::vector<COddLotEntry> out;
  std::string text(value);
  // With a closing comma the last entry ends like the others, so the loop needs no extra step
  // after it.
  text.push_back(',');
  size_t start = 0;
  for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
    std::string_view rest = Trim(std::string_view(text).substr(start, comma - start));
    start = comma + 1;
    if (rest.empty()) continue;  // an empty value leaves the list empty
    // A word ends at a space at an index above 0; what follows goes on.
    auto take = [&rest]() {
      // "388.2 5 1200" gives price 388.2, orders 5 and shares 1200. A lone "1200" has no space, so
      // price and orders become blanks and the word stays as shares.
      const size_t space = rest.size() > 1 ? rest.find(' ', 1) : std::string_view::npos;
      if (space == std::string_view::npos) return std::string(kOddLotBlank);
      std::string word(rest.substr(0, space));
      rest = TrimLeft(rest.substr(space + 1));
      return word;
    };
    COddLotEntry entry;
    entry.fieldId = fieldId;
    entry.kind = kind;
    entry.price = take();
    entry.orders = take();
    entry.shares = rest.empty() ? std::string(kOddLotBlank) : std::string(rest);
    out.push_back(std::move(entry));
  }
  return out;
}

int AuctionControlOf(int fieldId) {
  switch (fieldId) {
    case 289: return 1742;
    case 290: return 1743;
    case 295: return 1744;
    default: break;
  }
  // Fixed offsets: 303 to 314 give 1730 to 1741, and 351 to 356 give 1830 to 1835.
  if (fieldId >= 303 && fieldId <= 314) return fieldId + 1427;
  if (fieldId >= 351 && fieldId <= 356) return fieldId + 1479;
  return -1;
}
