/*
 * Builds the currency table from one ordered list of codes and turns codes into indexes and
 * picture ids into labels. The position in the list is what ties code, id and picture together.
 */
#include "pages/forex/currency_table.h"

#include <algorithm>

namespace {

// The order is fixed by the index constants: VND must stay at 42 and NONE last at 43, and moving
// an entry changes its id and picture.
constexpr std::array<std::string_view, CCurrencyTable::kCount> kCodes = {
    "USD", "DEM", "JPY", "GBP", "CHF", "AUD", "NZD", "CAD", "FRF", "HKD", "IRE", "BRA", "IND", "AUT", "ARG",
    "LIR", "KOR", "POR", "KUW", "MEX", "BAH", "KEN", "SIN", "DKR", "HFL", "VEN", "RTG", "GRE", "PTA", "TWD",
    "OMN", "UAE", "RP",  "RAD", "PHI", "SAD", "FIM", "RMB", "NKR", "SKR", "THB", "EUR", "VND", "NONE"};

}  // namespace

CCurrencyTable::CCurrencyTable() {
  for (int i = 0; i < kCount; ++i) {
    CCurrencyItem& item = m_items[static_cast<size_t>(i)];
    item.id = i + 1;
    item.bitmapId = kFirstBitmap + i;
    item.code = std::string(kCodes[static_cast<size_t>(i)]);
  }
}

const CCurrencyTable& GetCurrencyTable() {
  static const CCurrencyTable table;
  return table;
}

int CodeToFlagIndex(std::string_view code) {
  if (code == "BRM") code = "RTG";
  if (code == "BTHB") code = "THB";
  // "NONE" (the last entry) is no currency.
  const auto end = kCodes.begin() + CCurrencyTable::kNoneIndex;
  const auto it = std::find(kCodes.begin(), end, code);
  return it == end ? -1 : static_cast<int>(it - kCodes.begin());
}

std::string FlagLabelOfBitmap(int bitmapId) {
  const int index = bitmapId - CCurrencyTable::kFirstBitmap;
  if (index >= 0 && index < CCurrencyTable::kNoneIndex) return std::string(kCodes[static_cast<size_t>(index)]);
  // Picture 743 gets its label here, as does an id below 700.
  if (bitmapId <= 760) return "NONE";
  return {};
}

CFlagBands FlagBandsOf(int height) {
  CFlagBands bands;
  // The minimum holds up to height 39: 38 gives a band of 15 and a picture of 23, while 50 gives
  // 20 and 30.
  bands.bandHeight = std::max(2 * height / 5, 15);
  bands.pictureHeight = height - bands.bandHeight;
  return bands;
}
