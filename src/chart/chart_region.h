// A hit region built from polygons added to it or cut out of it, in order.
// The chart's hit areas are a handful of thin quadrilaterals along lines, so
// the region keeps the operations and answers Contains by replaying them
// rather than computing the polygon algebra.
#pragma once

#include <cstddef>
#include <vector>

#include "chart/chart_dc.h"

class CChartRegion {
 public:
  // Unites the polygon with the region.
  void Add(const CChartPoint* points, size_t count) { Push(points, count, true); }
  void Add(const std::vector<CChartPoint>& polygon) { Push(polygon.data(), polygon.size(), true); }
  // Cuts the polygon out of the region.
  void Subtract(const CChartPoint* points, size_t count) { Push(points, count, false); }
  void Subtract(const std::vector<CChartPoint>& polygon) { Push(polygon.data(), polygon.size(), false); }
  // Room for the polygons and their corners about to be added.
  void Reserve(size_t polygons, size_t corners) {
    m_parts.reserve(m_parts.size() + polygons);
    m_points.reserve(m_points.size() + corners);
  }
  void Clear() {
    m_parts.clear();
    m_points.clear();
  }
  bool IsEmpty() const;
  bool Contains(CChartPoint point) const;
  // Inside a polygon by the even-odd rule; a point on its left or top edge
  // counts as inside, one on its right or bottom edge as outside, as pixels
  // of a filled polygon.
  static bool PolygonContains(const std::vector<CChartPoint>& polygon, CChartPoint point) {
    return PolygonContains(polygon.data(), polygon.size(), point);
  }
  static bool PolygonContains(const CChartPoint* polygon, size_t count, CChartPoint point);

 private:
  // The corners of every part lie in one array, so that a tool rebuilding
  // its region at each repaint reuses the memory of the last one.
  struct Part {
    size_t first = 0;
    size_t count = 0;
    bool add = true;
  };
  void Push(const CChartPoint* points, size_t count, bool add);
  std::vector<CChartPoint> m_points;
  std::vector<Part> m_parts;
};
