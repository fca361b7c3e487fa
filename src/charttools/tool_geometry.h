// Pixel geometry the drawing tools share: the hit band along a segment,
// the line through two points, the handle squares and the pen of a style.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_region.h"

namespace charttools {

// The band 3 pixels to each side of a segment: above and below it while
// its slope stays under 1.732, else left and right of it.
void AddBand(CChartRegion& region, CChartPoint a, CChartPoint b);

// The y of the line through a and b at x (truncated); the points' y for a
// vertical line. Inline, as a Gann grid asks for thousands.
inline int32_t LineYAt(CChartPoint a, CChartPoint b, int32_t x) {
  if (a.x == b.x) return a.y;
  const double y =
      a.y + static_cast<double>(b.y - a.y) * (static_cast<double>(x) - a.x) / static_cast<double>(b.x - a.x);
  return static_cast<int32_t>(std::clamp(y, -1e9, 1e9));
}
// The x at y; none for a horizontal line.
inline std::optional<int32_t> LineXAt(CChartPoint a, CChartPoint b, int32_t y) {
  if (a.y == b.y) return std::nullopt;
  if (a.x == b.x) return a.x;
  const double x =
      a.x + static_cast<double>(b.x - a.x) * (static_cast<double>(y) - a.y) / static_cast<double>(b.y - a.y);
  return static_cast<int32_t>(std::clamp(x, -1e9, 1e9));
}

// The square reaching 3 pixels to each side of a point (hit test), and the
// 6 x 6 selection mark whose top-left lies 3 pixels left of and above it.
CChartRect HandleSquare(CChartPoint p);
void InvertHandle(CChartDC& dc, CChartPoint p);

// An ellipse inside the box as a polygon, for hit regions.
std::vector<CChartPoint> EllipsePolygon(const CChartRect& box);

// The pen of a tool's colour index, style index and width; bad indexes are
// repaired in the caller's fields (colour 23, style 0).
void SelectToolPen(CChartDC& dc, int32_t& colorIndex, int32_t& styleIndex, int32_t width);
ChartColor ToolColor(int32_t& colorIndex);

// Values that reach pixel arithmetic must be finite.
inline bool IsUsable(double v) { return v == v && v < 1e300 && v > -1e300; }

}  // namespace charttools
