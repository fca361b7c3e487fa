// A racing page's board: the latest value of each item by its place in the
// page's list, the threshold the page's "percent" entry sets, and the best
// item (the smallest value among those above the threshold), which the
// highlights mark; and the 56 numbered racing slots ("D210" to "D265") of
// an object page's items.
#pragma once

#include <array>
#include <cfloat>
#include <map>
#include <optional>
#include <string>

class CRacingBoard {
 public:
  static constexpr int kSlots = 56;

  double Threshold() const { return m_threshold; }
  void SetThreshold(double threshold) { m_threshold = threshold; }
  int BestIndex() const { return m_bestIndex; }
  const std::map<int, double>& Values() const { return m_values; }
  // The item holds a value above the threshold.
  bool IsAbove(int index) const;

  // An item's first value: it is on the board (at 0) until it changes.
  void Hold(int index) { m_values.try_emplace(index, 0.0); }
  // "a|b" of a paired item: b is its value and a its claim to the best,
  // taken while b is above the threshold; a first value (kind 0) only
  // enters, an update (kind 2) replaces. An update that drops the best
  // below the threshold picks the best again from what `shownAt(index)`
  // gives (none for an item that is gone).
  template <class ShownAt>
  void TakePair(int index, int kind, const std::string& value, ShownAt shownAt);
  // An item's change of `size`: with `chosen` (its indicator was picked)
  // and below the best it is the best; without, the best that it was is
  // picked again.
  template <class ShownAt>
  void TakeChange(int index, double size, bool chosen, ShownAt shownAt);

  void SetSlot(int slot, double value) {
    if (slot >= 0 && slot < kSlots) m_slots[static_cast<size_t>(slot)] = value;
  }
  bool IsSlotAbove(int slot) const {
    return slot >= 0 && slot < kSlots && m_slots[static_cast<size_t>(slot)] > m_threshold;
  }

 private:
  void Claim(int index, double value) {
    if (value < m_bestValue) {
      m_bestValue = value;
      m_bestIndex = index;
    }
  }
  template <class ShownAt>
  void PickBestAgain(ShownAt shownAt);
  // The two numbers of "a|b"; none without the bar.
  static std::optional<std::pair<double, double>> SplitPair(const std::string& value);

  std::map<int, double> m_values;
  std::array<double, kSlots> m_slots{};
  double m_threshold = 0;
  double m_bestValue = DBL_MAX;
  int m_bestIndex = -1;
};

template <class ShownAt>
void CRacingBoard::PickBestAgain(ShownAt shownAt) {
  m_bestValue = DBL_MAX;
  m_bestIndex = -1;
  for (const auto& [at, v] : m_values) {
    if (v <= m_threshold) continue;
    if (const std::optional<double> shown = shownAt(at)) Claim(at, *shown);
  }
}

template <class ShownAt>
void CRacingBoard::TakePair(int index, int kind, const std::string& value, ShownAt shownAt) {
  const std::optional<std::pair<double, double>> pair = SplitPair(value);
  if (!pair) return;
  const auto [a, b] = *pair;
  const bool above = b > m_threshold;
  if (kind == 0) {
    if (above) Claim(index, a);
    m_values.try_emplace(index, b);
  } else if (kind == 2) {
    m_values[index] = b;
    if (above)
      Claim(index, a);
    else if (index == m_bestIndex)
      PickBestAgain(shownAt);
  }
}

template <class ShownAt>
void CRacingBoard::TakeChange(int index, double size, bool chosen, ShownAt shownAt) {
  m_values[index] = size;
  if (chosen && size < m_bestValue) {
    m_bestIndex = index;
    m_bestValue = size;
  } else if (!chosen && index == m_bestIndex) {
    PickBestAgain(shownAt);
  }
}
