// Row sorting of the shared grid: the comparison types the pages ask for,
// including the automatic type that looks at a column's keys and picks
// dates, numbers or text for it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EGridSortType {
  Numeric = 0,  // keys compared as numbers; an empty or unreadable key counts 0
  Text = 1,     // keys compared as text (case-insensitive unless asked)
  Date = 2,     // keys compared as dates/times; keys that are no date sort last
  Auto = 3,     // dates when every non-empty key reads as one, else numbers when
                // every non-empty key is a digit string, else text
};

struct CGridSortKey {
  int column = 1;
  bool descending = false;
  bool caseSensitive = false;
  EGridSortType type = EGridSortType::Auto;
};

// The key text of a cell; the default is the cell's value. Pages with their
// own key rules (suffixes such as "K", trade flags) supply one.
using GridSortKeyFn = std::function<std::string(int row, int column)>;

// Reads a date, a date and time, or a time of day: "YYYY/MM/DD",
// "YYYY-MM-DD", "MM/DD/YYYY", "MM-DD-YYYY", each optionally followed by
// " HH:MM" or " HH:MM:SS", or "HH:MM[:SS]" alone. Blanks around it are
// ignored. The result orders the way the moments do; no value when the
// text is not one of these or names an impossible date or time.
std::optional<int64_t> ParseGridDate(std::string_view text);

// True when the text is a digit string in the automatic type's sense: only
// digits, ',', '.', '-', 'e' and blanks, '-' only as the first character
// (after leading blanks), and at least one digit.
bool IsGridDigitString(std::string_view text);

// The number a digit string shows, with ',' and blanks removed; 0 when it
// does not read as a number. Locale-independent.
double GridNumberValue(std::string_view text);

// The type the automatic sort picks for these keys (Date, Numeric or Text).
EGridSortType DetectGridSortType(const std::vector<std::string>& keys);

// Stable order of `keys.size()` rows by one or more columns: keys[i][k] is
// row i's key for sortKeys[k]. Returns the row indices in their new order.
// Empty keys go last in both directions except for the Numeric type, where
// they count 0. Ties keep their order.
std::vector<int> GridSortOrder(const std::vector<std::vector<std::string_view>>& keys,
                               const std::vector<CGridSortKey>& sortKeys);
