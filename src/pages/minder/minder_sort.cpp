/*
 * Orders item pointers by one column's key and then writes the new positions into the items.
 * CompareBy gives a three-way result per column, and SortItems turns it into ascending or
 * descending order. HasSortKey decides beforehand which columns may sort, so it and the switch in
 * CompareBy must list the same columns.
 */
#include "pages/minder/minder_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "pages/minder/minder_rules.h"
#include "shell/doc/minder_item.h"

namespace minder {

namespace {

double Number(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }

// -1, 0 or 1.
int CompareNumbers(double a, double b) {
  if (std::fabs(a - b) <= 1e-6) return 0;
  return a < b ? -1 : 1;
}

int CompareTexts(const std::string& a, const std::string& b) {
  // Compares bytes, so upper case sorts before lower case.
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareBy(const CMinderItem& a, const CMinderItem& b, int column) {
  switch (column) {
    case 0: return CompareTexts(a.m_strSymbol, b.m_strSymbol);
    case 1: return CompareTexts(a.m_strName, b.m_strName);
    case 2: return CompareNumbers(ReadPriceText(a.m_strLast), ReadPriceText(b.m_strLast));
    // Uses the quantity StoreValue parsed, since a text such as "1.5K" would read as 1.5.
    case 3: return CompareNumbers(a.m_dVolume, b.m_dVolume);
    // High and low are prices: compared as numbers, so "9.5" comes before "10.2".
    case 6: return CompareNumbers(ReadPriceText(a.m_strHigh), ReadPriceText(b.m_strHigh));
    case 7: return CompareNumbers(ReadPriceText(a.m_strLow), ReadPriceText(b.m_strLow));
    case 8: return CompareNumbers(SignedText(a.m_strChange), SignedText(b.m_strChange));
    case 9: return CompareNumbers(SignedText(a.m_strChangePercent), SignedText(b.m_strChangePercent));
    // Unset limits are negative, so they come first in ascending order.
    case 10: return CompareNumbers(a.m_dLimitHigh, b.m_dLimitHigh);
    case 11: return CompareNumbers(a.m_dLimitLow, b.m_dLimitLow);
    case 12: return CompareNumbers(a.m_dVolumeLimit, b.m_dVolumeLimit);
    default: return 0;
  }
}

}  // namespace

double SignedText(std::string_view text) {
  // strtod gives 0 when a blank follows the sign, so the sign is applied by hand and reading
  // starts after the blank.
  if (text.size() >= 2 && text[0] == '-' && text[1] == ' ') return -Number(text.substr(2));
  if (text.size() >= 2 && text[0] == '+' && text[1] == ' ') return Number(text.substr(2));
  return Number(text);
}

bool HasSortKey(int column) { return (column >= 0 && column <= 3) || (column >= 6 && column <= 12); }

bool SortItems(std::vector<CMinderItem*>& items, int column, bool descending) {
  if (!HasSortKey(column)) return false;
  std::stable_sort(items.begin(), items.end(), [&](const CMinderItem* a, const CMinderItem* b) {
    const int c = CompareBy(*a, *b, column);
    // Equal keys yield false in both directions, as stable_sort requires; negating the ascending
    // test would break that.
    return descending ? c > 0 : c < 0;
  });
  // Rows count from 1, so the item at index 0 gets row 1.
  for (size_t i = 0; i < items.size(); ++i) items[i]->m_nRow = static_cast<int32_t>(i + 1);
  return true;
}

}  // namespace minder
