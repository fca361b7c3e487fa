// Lines of many more points than pixel columns (a chart zoomed out): the
// points that share a column are reduced to what the column shows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chart/chart_dc.h"

// A polyline whose points that share a pixel column are reduced to a few of
// them that set the same pixels. In a column the line only runs up and down,
// and a run in one direction sets what its two ends set, so the points
// become the turns of the walk; of these a few stay: the first two and the
// last two (how the column is entered and left, which the joints to the
// next columns depend on), the highest and a lowest turn inside (the lowest
// pixel is set only where the walk turns on it), in that order.
// Where the painter bends lines (off the picture) the rules differ, so a
// column with a point outside the rows `top`..`bottom` (within the
// picture) keeps every point.
class CColumnPolyline {
 public:
  CColumnPolyline(int32_t top, int32_t bottom) : m_top(top), m_bottom(bottom) {}
  void Add(int32_t x, int32_t y) {
    if (!m_turns.empty() && x == m_x) {
      m_raw.push_back(y);
      m_outside = m_outside || y < m_top || y > m_bottom;
      Turn(y);
      return;
    }
    Flush();
    m_x = x;
    m_turns.push_back(y);
    m_raw.push_back(y);
    m_outside = y < m_top || y > m_bottom;
    m_dir = 0;
  }
  void Flush() {
    const size_t n = m_turns.size();
    if (n == 0) return;
    if (m_outside) {
      for (int32_t y : m_raw) Push({m_x, y});
    } else if (n <= 3) {
      for (int32_t y : m_turns) Push({m_x, y});
    } else {
      const auto [low, high] = std::minmax_element(m_turns.begin(), m_turns.end());
      // The lowest pixel is set where the walk turns on it inside the column.
      const bool turnsOnHigh = std::find(m_turns.begin() + 1, m_turns.end() - 1, *high) != m_turns.end() - 1;
      const int32_t kept[6] = {m_turns[0],     m_turns[1],    *low, turnsOnHigh ? *high : *low,
                               m_turns[n - 2], m_turns[n - 1]};
      m_turns.assign(1, kept[0]);
      m_dir = 0;
      for (size_t i = 1; i < 6; ++i) Turn(kept[i]);
      for (int32_t y : m_turns) Push({m_x, y});
    }
    m_turns.clear();
    m_raw.clear();
  }
  std::vector<CChartPoint>& Points() { return m_points; }
  bool HasLast() const { return !m_turns.empty() || !m_points.empty(); }
  CChartPoint Last() const { return !m_turns.empty() ? CChartPoint{m_x, m_turns.back()} : m_points.back(); }

 private:
  // The walk goes on to y: a turn, or further in the same direction.
  void Turn(int32_t y) {
    if (y == m_turns.back()) return;  // standing still sets nothing
    const int dir = y > m_turns.back() ? 1 : -1;
    if (m_turns.size() >= 2 && dir == m_dir)
      m_turns.back() = y;
    else
      m_turns.push_back(y);
    m_dir = dir;
  }
  void Push(CChartPoint p) {
    if (m_points.empty() || !(m_points.back() == p)) m_points.push_back(p);
  }
  std::vector<CChartPoint> m_points;
  int32_t m_top;
  int32_t m_bottom;
  std::vector<int32_t> m_turns;  // of the column being added
  std::vector<int32_t> m_raw;    // its points as they came
  bool m_outside = false;
  int32_t m_x = 0;
  int m_dir = 0;
};
