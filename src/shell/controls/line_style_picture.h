// The pictures the line style box shows for the study line kinds that are
// not pen styles: strokes (style 6, a histogram), dots (style 7) and bars
// (style 8), as geometry inside one item rectangle.
#pragma once

#include <vector>

struct CStylePoint {
  int x = 0, y = 0;
  friend bool operator==(const CStylePoint&, const CStylePoint&) = default;
};

// Open polylines; a stroke has two points, a bar four.
using CStylePolyline = std::vector<CStylePoint>;

struct CStylePicture {
  std::vector<CStylePolyline> lines;
  std::vector<CStylePoint> dots;  // centres of 2 x 2 dots
};

// Style 6, 7 or 8 in the item rectangle (right and bottom outside); an
// empty picture for every other style.
CStylePicture LineStylePicture(int style, int left, int top, int right, int bottom);
