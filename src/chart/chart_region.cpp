/*
 * Keeps polygons in the order they were added or cut and tests a point against them one by one, so
 * a later part overrides an earlier one.
 */
#include "chart/chart_region.h"

void CChartRegion::Push(const CChartPoint* points, size_t count, bool add) {
  // Fewer than three corners enclose nothing.
  if (!points || count < 3) return;
  // The offset is taken before the corners are appended: after one quadrilateral, the next part
  // starts at 4.
  m_parts.push_back({m_points.size(), count, add});
  m_points.insert(m_points.end(), points, points + count);
}

bool CChartRegion::IsEmpty() const {
  for (const Part& part : m_parts)
    if (part.add) return false;
  return true;
}

bool CChartRegion::Contains(CChartPoint point) const {
  bool inside = false;
  for (const Part& part : m_parts) {
    const CChartPoint* polygon = m_points.data() + part.first;
    if (part.add) {
      if (!inside) inside = PolygonContains(polygon, part.count, point);
    } else if (inside) {
      inside = !PolygonContains(polygon, part.count, point);
    }
  }
  return inside;
}

bool CChartRegion::PolygonContains(const CChartPoint* polygon, size_t n, CChartPoint point) {
  // Sample the pixel's centre so that edges through pixel corners decide
  // consistently between neighbouring polygons.
  const double px = point.x + 0.5;
  const double py = point.y + 0.5;
  bool inside = false;
  if (n == 0) return false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[i].x, yi = polygon[i].y;
    const double xj = polygon[j].x, yj = polygon[j].y;
    // Passes only when the ends lie on different sides of py, so the division below never meets a
    // zero height.
    if ((yi > py) != (yj > py)) {
      const double cross = xj + (py - yj) * (xi - xj) / (yi - yj);
      if (px < cross) inside = !inside;
    }
  }
  return inside;
}
