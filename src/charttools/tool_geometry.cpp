/*
 * Builds the pixel shapes and pens that drawing tools use for painting and hit tests. AddBand gets
 * its corners from BandCorners and adds them to the caller's region as one polygon. SelectToolPen
 * calls ToolColor for the colour, so both write a checked palette index back into the caller's
 * field.
 */
#include "charttools/tool_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "shell/controls/color_palette.h"

namespace charttools {

namespace {

// The band's four corners, without a heap array: a grid adds thousands.
std::array<CChartPoint, 4> BandCorners(CChartPoint a, CChartPoint b) {
  // Equal x is tested first, so a vertical segment never divides by zero. From (0,0) to (10,17)
  // the slope is 1.7 and the band lies above and below; to (10,18) it is 1.8 and the band lies
  // left and right.
  const bool flat = a.x != b.x && std::fabs(static_cast<double>(b.y - a.y) / static_cast<double>(b.x - a.x)) < 1.732;
  if (flat) return {{{a.x, a.y - 3}, {b.x, b.y - 3}, {b.x, b.y + 3}, {a.x, a.y + 3}}};
  return {{{a.x - 3, a.y}, {b.x - 3, b.y}, {b.x + 3, b.y}, {a.x + 3, a.y}}};
}

}  // namespace

void AddBand(CChartRegion& region, CChartPoint a, CChartPoint b) {
  const std::array<CChartPoint, 4> corners = BandCorners(a, b);
  region.Add(corners.data(), corners.size());
}

CChartRect HandleSquare(CChartPoint p) { return {p.x - 3, p.y - 3, p.x + 3, p.y + 3}; }

void InvertHandle(CChartDC& dc, CChartPoint p) {
  dc.InvertRect({p.x - 3, p.y - 3, p.x + 3, p.y + 3}, ChartRgb(128, 128, 128));
}

std::vector<CChartPoint> EllipsePolygon(const CChartRect& box) {
  const double cx = (box.left + box.right) / 2.0;
  const double cy = (box.top + box.bottom) / 2.0;
  const double rx = (box.right - box.left) / 2.0;
  const double ry = (box.bottom - box.top) / 2.0;
  std::vector<CChartPoint> points;
  constexpr int kSteps = 48;
  points.reserve(kSteps);
  for (int i = 0; i < kSteps; ++i) {
    const double a = 2.0 * 3.14159265358979323846 * i / kSteps;
    // Rounding to the nearest pixel keeps the polygon symmetric about the centre, where truncating
    // would pull it to one side.
    points.push_back({static_cast<int32_t>(std::lround(cx + rx * std::cos(a))),
                      static_cast<int32_t>(std::lround(cy + ry * std::sin(a)))});
  }
  return points;
}

ChartColor ToolColor(int32_t& colorIndex) {
  int index = colorIndex;
  const ChartColor color = ColorFromIndex(index);
  colorIndex = index;
  return color;
}

void SelectToolPen(CChartDC& dc, int32_t& colorIndex, int32_t& styleIndex, int32_t width) {
  int style = styleIndex;
  EChartPenStyle pen = EChartPenStyle::kSolid;
  switch (LineStyleFromIndex(style)) {
    case kPenDash: pen = EChartPenStyle::kDash; break;
    case kPenDot: pen = EChartPenStyle::kDot; break;
    case kPenDashDot:
    case kPenDashDotDot: pen = EChartPenStyle::kDashDot; break;
    case kPenNull: pen = EChartPenStyle::kNone; break;
    default: break;
  }
  styleIndex = style;
  // The width is limited for the pen alone; the caller's field has no part in it and keeps its
  // value.
  dc.SetPen(ToolColor(colorIndex), std::clamp<int32_t>(width, 1, 8), pen);
}

}  // namespace charttools
