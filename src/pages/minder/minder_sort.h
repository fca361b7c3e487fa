// Sorting the minder page's items by a grid column.
#pragma once

#include <string_view>
#include <vector>

class CMinderItem;

namespace minder {

// A change text as a number: "- 2" is -2, "+ 1.5" is 1.5, anything else
// the whole text read as a number ("-2" too).
double SignedText(std::string_view text);

// Whether a column has a sort key: the symbol, name, last, volume, high,
// low, both changes and the three first limits.
bool HasSortKey(int column);

// Orders the items by the column's key (numbers equal within 1e-6; equal
// keys keep their order) and numbers their rows by their new positions.
// Columns without a key leave everything as it is; false then.
bool SortItems(std::vector<CMinderItem*>& items, int column, bool descending);

}  // namespace minder
