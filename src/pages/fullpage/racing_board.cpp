/*
 * Tells whether an item's value exceeds the threshold, an item not on the board counting as not
 * above, and splits paired text at its first bar.
 */
#include "pages/fullpage/racing_board.h"

#include "pages/fullpage/gadget_types.h"

bool CRacingBoard::IsAbove(int index) const {
  const auto it = m_values.find(index);
  return it != m_values.end() && it->second > m_threshold;
}

std::optional<std::pair<double, double>> CRacingBoard::SplitPair(const std::string& value) {
  const size_t bar = value.find('|');
  if (bar == std::string::npos) return std::nullopt;
  return std::pair(GadgetTextToDouble(std::string_view(value).substr(0, bar)),
                   GadgetTextToDouble(std::string_view(value).substr(bar + 1)));
}
