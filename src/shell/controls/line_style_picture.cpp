/*
 * Turns a style number and an item rectangle into line and dot coordinates; the two wave styles
 * share one height function, and all steps and units are whole-number divisions of the item's
 * size.
 */
#include "shell/controls/line_style_picture.h"

#include <array>
#include <cstddef>

namespace {

// A wave of strokes that rises, falls below the line and rises again.
constexpr std::array<int, 6> kWave = {1, 2, 3, 2, 1, 0};
constexpr std::array<int, 9> kBars = {1, 2, 3, 4, 5, 4, 3, 2, 1};

// The table holds one half wave of six steps, and the middle six of the 18 go below the line: i =
// 7 gives kWave[1] = 2, so the result is middle + 2 units.
int WaveY(int i, int middle, int unit) {
  const int h = kWave[static_cast<size_t>(i % 6)] * unit;
  return i >= 6 && i < 12 ? middle + h : middle - h;
}

}  // namespace

CStylePicture LineStylePicture(int style, int left, int top, int right, int bottom) {
  CStylePicture picture;
  const int width = right - left, height = bottom - top;
  const int middle = top + height / 2;
  if (style == 6 || style == 7) {
    const int unit = (height - 2) / 6;
    // Eighteen strokes have 17 gaps, with 5 pixels kept free on each side.
    const int step = (width - 10) / 17;
    if (style == 6) {
      for (int i = 0; i < 18; ++i) {
        const int x = left + 5 + i * step;
        picture.lines.push_back({{x, middle}, {x, WaveY(i, middle, unit)}});
      }
    } else {
      for (int i = 0; i < 17; ++i) picture.dots.push_back({left + 4 + i * step, WaveY(i, middle, unit)});
    }
  } else if (style == 8) {
    // The tallest bar is five units, so at least two pixels stay free above it.
    const int unit = (height - 2) / 5;
    const int step = width / 9;
    for (int i = 0; i < 9; ++i) {
      const int x = left + 6 + i * step;
      const int y = bottom - kBars[static_cast<size_t>(i)] * unit;
      picture.lines.push_back({{x - 2, bottom}, {x - 2, y}, {x, y}, {x, bottom}});
    }
  }
  return picture;
}
