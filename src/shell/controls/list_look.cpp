/*
 * Turns list cell texts into tints and sort keys and keeps the state of the sort column.
 * SortOrderByNumber parses each text once through ParseSortNumber, which strips the suffix and
 * leaves the digits to LeadingNumber, and then sorts row indexes instead of the texts. The sort
 * state is separate, so a caller passes the direction in.
 */
#include "shell/controls/list_look.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "platform/trim.h"

namespace {

// The leading decimal number of `s` after leading blanks and an optional
// sign; 0 when there is none.
double LeadingNumber(std::string_view s) {
  s = TrimLeft(s);
  bool negative = false;
  // std::from_chars accepts no plus sign, so the sign is taken off here and applied at the end.
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  double value = 0;
  // Parsing stops at the first character that does not fit, so "12abc" gives 12; a value out of
  // range sets an error and counts as 0.
  const auto result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // "inf" and "nan" are no numbers here; a NaN would also break the sort's ordering.
  if (result.ec != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

}  // namespace

std::optional<CListRgb> TradeSideTint(std::string_view side) {
  side = Trim(side);
  if (side == "A") return listlook::kTintBuy;
  if (side == "B") return listlook::kTintSell;
  return std::nullopt;
}

double ParseSortNumber(std::string_view text) {
  text = TrimRight(text);
  // "1.5K" gives 1.5 * 1000 = 1500, and "K" alone gives 0.
  if (!text.empty() && text.back() == 'K') return LeadingNumber(text.substr(0, text.size() - 1)) * 1000.0;
  if (!text.empty() && text.back() == 'M') return LeadingNumber(text.substr(0, text.size() - 1)) * 1000000.0;
  return LeadingNumber(text);
}

void CListSortState::OnColumnClick(int column) {
  if (column == m_nSortColumn) {
    m_bDescending = !m_bDescending;
  } else {
    m_nSortColumn = column;
    m_bDescending = true;
  }
}

std::vector<int> SortOrderByNumber(const std::vector<std::string>& texts, bool descending) {
  std::vector<double> keys(texts.size());
  std::transform(texts.begin(), texts.end(), keys.begin(), [](const std::string& t) { return ParseSortNumber(t); });
  std::vector<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  // Strict comparisons in both directions let stable_sort keep equal rows in order; reversing an
  // ascending result would not.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return descending ? keys[static_cast<size_t>(a)] > keys[static_cast<size_t>(b)]
                      : keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
  return order;
}
