#include "chart/chart_dc.h"

#include <array>
#include <cmath>

void CChartDC::Ellipse(const CChartRect& rect) {
  const double cx = (rect.left + rect.right) / 2.0;
  const double cy = (rect.top + rect.bottom) / 2.0;
  const double rx = (rect.right - rect.left) / 2.0;
  const double ry = (rect.bottom - rect.top) / 2.0;
  // Sixteen points are round enough for the dots and marks drawn this way.
  constexpr size_t kSteps = 16;
  std::array<CChartPoint, kSteps> points;
  for (size_t i = 0; i < kSteps; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / kSteps;
    points[i] = {static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                 static_cast<int32_t>(std::lround(cy + ry * std::sin(a)))};
  }
  Polygon(points.data(), points.size());
}
