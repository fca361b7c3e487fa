// The shared look of the program's lists (striped rows, the selected row,
// the trade-side tint) and their column sorting of numbers that may carry a
// "K" (thousand) or "M" (million) suffix.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CListRgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const CListRgb&, const CListRgb&) = default;
};

namespace listlook {
inline constexpr CListRgb kEvenRow{246, 242, 238};
inline constexpr CListRgb kOddRow{244, 232, 223};
// Selected row background of the list controls, the list view and the combo box.
inline constexpr CListRgb kSelectedBack{240, 233, 159};
// The striped list box has its own, slightly different, yellow.
inline constexpr CListRgb kListBoxSelectedBack{240, 239, 159};
inline constexpr CListRgb kSelectedText{255, 0, 0};
inline constexpr CListRgb kFocusFrame{0, 0, 255};
inline constexpr CListRgb kGrid{255, 255, 255};
inline constexpr CListRgb kTintBuy{223, 255, 223};   // column 3 reads "A"
inline constexpr CListRgb kTintSell{255, 213, 216};  // column 3 reads "B"
inline constexpr CListRgb kRichTextBack{212, 208, 200};
}  // namespace listlook

// Stripe of a row; rows below the last one continue the alternation.
constexpr CListRgb StripeColor(int row) { return row % 2 == 0 ? listlook::kEvenRow : listlook::kOddRow; }

// Tint of column 2 for a row whose column 3 holds `side` (blanks around it
// ignored): "A" green, "B" pink, anything else none.
std::optional<CListRgb> TradeSideTint(std::string_view side);

// The number a sort column shows: trailing white space removed, a final "K"
// multiplies by 1000 and a final "M" by 1,000,000; otherwise the leading
// decimal number of the text (a text without one counts as 0). Independent
// of the locale.
double ParseSortNumber(std::string_view text);

// Which column a list sorts by and in which direction. A click on the sort
// column reverses the direction; a click on another column sorts by it,
// largest first.
class CListSortState {
 public:
  void OnColumnClick(int column);
  int GetSortColumn() const { return m_nSortColumn; }
  bool IsDescending() const { return m_bDescending; }

 private:
  int m_nSortColumn = -1;
  bool m_bDescending = true;
};

// The order of rows sorted by the numbers of their sort-column texts: the
// original indexes, rows of equal numbers keeping their order.
std::vector<int> SortOrderByNumber(const std::vector<std::string>& texts, bool descending);
