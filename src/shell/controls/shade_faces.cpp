/*
 * Computes button faces as 8-bit images whose pixels are shade numbers, so colour comes in only
 * through the palette. BuildShadeFaces allocates first, fills the palettes, writes a noisy
 * gradient into the normal face and copies that face to make the others. The order of copies and
 * tints decides which face carries which tint.
 */
#include "shell/controls/shade_faces.h"

#include <algorithm>

void SetShadePalette(CDibImage& image, const CShadeColors& colors) {
  const auto ramp = [](int from, int to, int i) { return static_cast<uint8_t>(from + i * (to - from) / 128); };
  for (int i = 0; i <= 128; ++i)
    image.SetPaletteEntry(i, ramp(colors.shadow.r, colors.face.r, i), ramp(colors.shadow.g, colors.face.g, i),
                          ramp(colors.shadow.b, colors.face.b, i));
  const auto blend = [](int face, int high, int i) {
    return static_cast<uint8_t>((face * (128 - i) + high * i) / 128);
  };
  // Entry 128 is written a second time here, as the face colour moved 1/128 toward the highlight;
  // i = 128 fills entry 255 with the full highlight.
  for (int i = 1; i <= 128; ++i)
    image.SetPaletteEntry(127 + i, blend(colors.face.r, colors.highlight.r, i),
                          blend(colors.face.g, colors.highlight.g, i), blend(colors.face.b, colors.highlight.b, i));
}

namespace {

// A dotted line: indexes 0 and 255 alternating, starting with 0.
void DotLine(CDibImage& line) {
  const int w = line.GetWidth(), h = line.GetHeight();
  // A line wider than one pixel runs across, any other runs down.
  for (int i = 0; i < std::max(w, h); ++i) line.SetPixel(w > 1 ? i : 0, w > 1 ? 0 : i, i % 2 == 0 ? 0 : 255);
}

}  // namespace

bool BuildShadeFaces(CShadeFaces& faces, int width, int height, const CShadeParams& params, const CShadeColors& colors,
                     std::mt19937& random) {
  faces = CShadeFaces{};
  if (!faces.normal.Allocate(width, height, 8)) return false;
  const int inset = params.focusInset;
  const int lineWidth = width - 2 * inset - 1;
  const int lineHeight = height - 2 * inset;
  faces.focusHorizontal.Allocate(lineWidth > 0 ? lineWidth : 1, 1, 8);
  faces.focusVertical.Allocate(1, lineHeight > 0 ? lineHeight : 1, 8);
  SetShadePalette(faces.normal, colors);
  SetShadePalette(faces.focusHorizontal, colors);
  SetShadePalette(faces.focusVertical, colors);
  // Tinted before the copies below, so the disabled, hot and pressed faces start from the same
  // colouring.
  faces.normal.TintPalette(params.colouring, params.colouringPercent);
  DotLine(faces.focusHorizontal);
  DotLine(faces.focusVertical);

  const int v = std::clamp(params.granularity, 0, 255);
  // The grain is uniform over -v..v; a large granularity leaves less room
  // for the gradient, and the sum is kept inside the palette.
  std::uniform_int_distribution<int> noise(-v, v);
  // With v = 8 the gradient spans c = 239: the left column of a horizontal face is 8 + 239 = 247
  // plus noise, so 239 to 255, still inside the palette. From v = 128 on c is 0 and the clamp
  // below cuts the excess.
  const int c = std::max(255 - 2 * v, 0);
  for (int y = 0; y < height; ++y) {
    const int fromBottom = height - 1 - y;
    for (int x = 0; x < width; ++x) {
      int value;
      if (params.kind == kShadeDiagonal)
        value = v + (c / 2) * fromBottom / height + (c / 2) * (width - x) / width + noise(random);
      else
        value = v + c * (width - x) / width + noise(random);
      faces.normal.SetPixel(x, y, static_cast<uint8_t>(std::clamp(value, 0, 255)));
    }
  }
  faces.disabled.CopyFrom(faces.normal);
  faces.hot.CopyFrom(faces.normal);
  faces.hot.TintPalette(colors.highlight, params.highlightPercent);
  faces.pressed.CopyFrom(faces.hot);
  return true;
}
