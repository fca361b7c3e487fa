// The candidates for a sliding window's extreme: positions whose value no
// later one beats, oldest first, so each position is pushed and popped once.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// A queue of positions round a ring of a power-of-two size. Kept by a study
// between computations, so a computation does not allocate it again.
class CPositionQueue {
 public:
  // Empty, with room for `most` positions at once.
  void Reset(size_t most) {
    const size_t size = std::bit_ceil(most);
    if (m_slots.size() < size) m_slots.resize(size);
    m_mask = size - 1;
    m_head = m_end = 0;
  }
  bool empty() const { return m_head == m_end; }
  int32_t front() const { return m_slots[m_head & m_mask]; }
  int32_t back() const { return m_slots[(m_end - 1) & m_mask]; }
  void push_back(int32_t position) { m_slots[m_end++ & m_mask] = position; }
  void pop_back() { --m_end; }
  void pop_front() { ++m_head; }

 private:
  std::vector<int32_t> m_slots;
  size_t m_mask = 0;
  size_t m_head = 0;
  size_t m_end = 0;
};
