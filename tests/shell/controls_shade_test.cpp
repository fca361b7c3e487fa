// The palette bitmap and the shaded buttons' faces.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "shell/controls/dib_image.h"
#include "shell/controls/shade_faces.h"

namespace CV_TEST_NS {

// Checks CDibImage, a bitmap kept as one memory block of 40-byte header, palette and pixel rows,
// and BuildShadeFaces, which draws button faces into such bitmaps. The bitmap tests read the raw
// bytes of the block, so they pin the layout as well as what the accessors return. The face tests
// treat pixels as palette indexes and check them apart from the palette entries, because some
// faces differ only in their palette. The grain comes from generators with fixed seeds, so a run
// can be repeated.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Shadow, face, highlight, in the order of the palette ramp. The face's three channels differ, so
// a swapped channel would show up in the palette checks.
const CShadeColors kColors{{128, 128, 128}, {212, 208, 200}, {255, 255, 255}};

TEST(DibImage, HeaderLayoutAndRowPadding) {
  struct Case {
    int width, height, bitsAsked, bits, bytesPerRow, colors;
  };
  // Depths of 3 and 7 are rounded up to 4 and 8, and rows are padded to a multiple of 4 bytes: 33
  // pixels of 1 bit need 5 bytes and take 8. At 24 bits there is no palette.
  const Case cases[] = {
      {3, 2, 8, 8, 4, 256}, {5, 1, 24, 24, 16, 0}, {9, 3, 1, 1, 4, 2},
      {3, 1, 3, 4, 4, 16},  {5, 2, 7, 8, 8, 256},  {33, 1, 1, 1, 8, 2},
  };
  for (const Case& c : cases) {
    CDibImage dib;
    ASSERT_NE(dib.Allocate(c.width, c.height, c.bitsAsked), nullptr);
    EXPECT_EQ(dib.GetBitsPerPixel(), c.bits);
    EXPECT_EQ(dib.GetBytesPerRow(), c.bytesPerRow);
    EXPECT_EQ(dib.GetColorCount(), c.colors);
    const size_t image = static_cast<size_t>(c.bytesPerRow) * static_cast<size_t>(c.height);
    // For the first case this is 40 + 256 * 4 + 4 * 2 = 1072 bytes.
    EXPECT_EQ(dib.ByteSize(), 40 + static_cast<size_t>(c.colors) * 4 + image);
    const uint8_t* h = dib.Block();
    EXPECT_EQ(Le32(h), 40u);
    EXPECT_EQ(Le32(h + 4), static_cast<uint32_t>(c.width));
    EXPECT_EQ(Le32(h + 8), static_cast<uint32_t>(c.height));
    EXPECT_EQ(h[12] | h[13] << 8, 1);
    EXPECT_EQ(h[14] | h[15] << 8, c.bits);
    EXPECT_EQ(Le32(h + 16), 0u);
    EXPECT_EQ(Le32(h + 20), image);
    EXPECT_EQ(dib.PixelData(), dib.Block() + 40 + c.colors * 4);
  }
  CDibImage empty;
  EXPECT_EQ(empty.Allocate(0, 5, 8), nullptr);
  EXPECT_EQ(empty.Allocate(5, -1, 8), nullptr);
  EXPECT_EQ(empty.Allocate(CDibImage::kMaxSide + 1, 1, 8), nullptr);
  EXPECT_FALSE(empty.HasData());
  EXPECT_EQ(empty.PixelData(), nullptr);
}

TEST(DibImage, PixelsAreBottomUpAndOutOfRangeWritesIgnored) {
  CDibImage dib;
  ASSERT_TRUE(dib.Allocate(3, 2, 8));
  dib.SetPixel(0, 0, 7);   // top row: the last row in memory
  dib.SetPixel(2, 1, 9);   // bottom row: the first
  dib.SetPixel(3, 0, 1);   // outside
  dib.SetPixel(-1, 0, 1);  // outside
  dib.SetPixel(0, 2, 1);   // outside
  // Each row is 3 pixels and one padding byte. Pixel (2, 1) lands at offset 2 and (0, 0) at offset
  // 4; a write to (3, 0) that got through would show in the padding at offset 7.
  const uint8_t expected[8] = {0, 0, 9, 0, 7, 0, 0, 0};
  EXPECT_EQ(std::memcmp(dib.PixelData(), expected, 8), 0);
  EXPECT_EQ(dib.GetPixel(0, 0), 7);

  dib.SetPaletteEntry(7, 10, 20, 30);
  dib.SetPaletteEntry(256, 1, 1, 1);  // beyond the table: ignored
  const uint8_t* entry = dib.Block() + 40 + 7 * 4;
  EXPECT_EQ(entry[0], 30);  // blue, green, red, 0
  EXPECT_EQ(entry[1], 20);
  EXPECT_EQ(entry[2], 10);
  EXPECT_EQ(dib.GetColor(0, 0), (CDibImage::Rgb{10, 20, 30}));

  CDibImage mono;
  ASSERT_TRUE(mono.Allocate(10, 1, 1));
  mono.SetPixel(0, 0, 1);
  // The leftmost pixel is the highest bit of its byte, so pixel 9 is the second bit of byte 1:
  // 0x80 >> 1 = 0x40.
  mono.SetPixel(9, 0, 1);
  EXPECT_EQ(mono.PixelData()[0], 0x80);
  EXPECT_EQ(mono.PixelData()[1], 0x40);
  CDibImage nibble;
  ASSERT_TRUE(nibble.Allocate(2, 1, 4));
  nibble.SetPixel(0, 0, 0xA);
  nibble.SetPixel(1, 0, 0x5);
  EXPECT_EQ(nibble.PixelData()[0], 0xA5);
}

TEST(DibImage, TintCopyAndFill) {
  CDibImage dib;
  ASSERT_TRUE(dib.Allocate(2, 2, 8));
  dib.SetPaletteEntry(0, 100, 0, 200);
  CDibImage copy;
  ASSERT_TRUE(copy.CopyFrom(dib));
  // A 40 percent tint keeps 60 percent of the old colour: red 100 * 60 / 100 = 60, green 255 * 40
  // / 100 = 102, blue 200 * 60 / 100 = 120.
  dib.TintPalette({0, 255, 0}, 40);
  EXPECT_EQ(dib.GetPaletteEntry(0), (CDibImage::Rgb{60, 102, 120}));
  EXPECT_EQ(copy.GetPaletteEntry(0), (CDibImage::Rgb{100, 0, 200}));  // the copy is its own block
  copy.TintPalette({1, 2, 3}, 250);                                   // above 100 counts as 100
  EXPECT_EQ(copy.GetPaletteEntry(0), (CDibImage::Rgb{1, 2, 3}));
  copy.FillPixels(0x33);
  EXPECT_EQ(copy.GetPixel(1, 1), 0x33);
  EXPECT_EQ(dib.GetPixel(1, 1), 0);
  CDibImage none;
  // Copying from an empty image fails and also drops the image the target held before.
  EXPECT_FALSE(copy.CopyFrom(none));
  EXPECT_FALSE(copy.HasData());
}

TEST(DibImage, PaintsTheWholeImageOnlyWhenThereIsOne) {
  struct Device : IDibDevice {
    void SetDIBitsToDevice(int x, int y, const CDibImage& image) override {
      calls.push_back({x, y, image.GetWidth(), image.GetHeight()});
    }
    std::vector<std::array<int, 4>> calls;
  } device;
  CDibImage dib;
  EXPECT_FALSE(dib.PaintTo(device, 0, 0));
  ASSERT_TRUE(dib.Allocate(7, 3, 24));
  EXPECT_TRUE(dib.PaintTo(device, 5, 6));
  // One call in total shows that the PaintTo on the empty image never reached the device.
  ASSERT_EQ(device.calls.size(), 1u);
  EXPECT_EQ(device.calls[0], (std::array<int, 4>{5, 6, 7, 3}));
}

TEST(ShadeFaces, PaletteRunsFromShadowOverFaceToHighlight) {
  CDibImage dib;
  ASSERT_TRUE(dib.Allocate(1, 1, 8));
  SetShadePalette(dib, kColors);
  EXPECT_EQ(dib.GetPaletteEntry(0), (CDibImage::Rgb{128, 128, 128}));
  // Halfway up the lower ramp: 128 + (212 - 128) * 64 / 128 = 170 for red.
  EXPECT_EQ(dib.GetPaletteEntry(64), (CDibImage::Rgb{170, 168, 164}));
  EXPECT_EQ(dib.GetPaletteEntry(127), (CDibImage::Rgb{211, 207, 199}));
  // Entry 128 is the first of the upper ramp, one step past the face.
  EXPECT_EQ(dib.GetPaletteEntry(128), (CDibImage::Rgb{212, 208, 200}));
  EXPECT_EQ(dib.GetPaletteEntry(255), (CDibImage::Rgb{255, 255, 255}));
}

TEST(ShadeFaces, SmoothWithoutGrainAndInRangeWithIt) {
  std::mt19937 random(42);
  CShadeFaces faces;
  CShadeParams smooth;
  smooth.kind = kShadeHorizontal;
  smooth.granularity = 0;
  ASSERT_TRUE(BuildShadeFaces(faces, 40, 10, smooth, kColors, random));
  // Runs from 255 at x = 0 down to 255 * 1 / 40 = 6 at x = 39, the same in each row. The product
  // comes before the integer division; the other order would round differently.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_EQ(faces.normal.GetPixel(x, y), 255 * (40 - x) / 40) << x << ',' << y;

  CShadeParams grainy;
  grainy.kind = kShadeDiagonal;
  grainy.granularity = 38;
  grainy.highlightPercent = 20;
  grainy.colouringPercent = 5;
  grainy.colouring = {0, 255, 255};
  ASSERT_TRUE(BuildShadeFaces(faces, 60, 24, grainy, kColors, random));
  int lo = 255, hi = 0;
  bool grain = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 60; ++x) {
      const int v = faces.normal.GetPixel(x, y);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      const int fromBottom = 23 - y;
      // The gradient keeps 38 free at both ends for the grain: 255 - 2 * 38 = 179, half of it for
      // each direction. It spans 212 at (0, 0) to 39 at (59, 23), so grain of up to 38 either way
      // stays within 1 to 250.
      const int smoothValue = 38 + (179 / 2) * fromBottom / 24 + (179 / 2) * (60 - x) / 60;
      EXPECT_LE(std::abs(v - smoothValue), 38);
      grain |= v != smoothValue;
    }
  EXPECT_TRUE(grain);
  EXPECT_GE(lo, 0);
  EXPECT_LE(hi, 255);
  // Brightest toward the top-left, darkest toward the bottom-right.
  EXPECT_GT(faces.normal.GetPixel(0, 0), faces.normal.GetPixel(59, 23));

  // A granularity so large the gradient has no room: values above the
  // palette stay at its top instead of wrapping round to dark indexes.
  CShadeParams extreme = grainy;
  extreme.granularity = 200;
  ASSERT_TRUE(BuildShadeFaces(faces, 20, 20, extreme, kColors, random));
  int atTop = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) atTop += faces.normal.GetPixel(x, y) == 255;
  // The bound lies well below the expected count, so the check does not hang on the exact random
  // values.
  EXPECT_GT(atTop, 80);  // about a third of 400 pixels are 200 + grain > 255
}

TEST(ShadeFaces, DerivedFacesAndFocusLines) {
  std::mt19937 random(7);
  CShadeFaces faces;
  CShadeParams p;
  p.granularity = 8;
  p.highlightPercent = 10;
  p.colouringPercent = 5;
  p.colouring = {0, 255, 255};
  ASSERT_TRUE(BuildShadeFaces(faces, 30, 20, p, kColors, random));
  // Colouring tints only the normal face's palette (and what is copied from it).
  EXPECT_EQ(faces.normal.GetPaletteEntry(0), (CDibImage::Rgb{121, 134, 134}));
  EXPECT_EQ(faces.focusHorizontal.GetPaletteEntry(0), (CDibImage::Rgb{128, 128, 128}));
  EXPECT_EQ(std::memcmp(faces.disabled.Block(), faces.normal.Block(), faces.normal.ByteSize()), 0);
  // The hot face starts from the tinted palette and moves 10 percent toward 255: (121 * 90 + 255 *
  // 10) / 100 = 134.
  EXPECT_EQ(faces.hot.GetPaletteEntry(0), (CDibImage::Rgb{134, 146, 146}));
  EXPECT_EQ(std::memcmp(faces.pressed.Block(), faces.hot.Block(), faces.hot.ByteSize()), 0);
  // The highlight changes only the palette, so both faces share the same grain. A row of 30 pixels
  // takes 32 bytes.
  EXPECT_EQ(std::memcmp(faces.hot.PixelData(), faces.normal.PixelData(), 20 * 32), 0);

  ASSERT_EQ(faces.focusHorizontal.GetWidth(), 30 - 8 - 1);
  ASSERT_EQ(faces.focusVertical.GetHeight(), 20 - 8);
  // The dots alternate between the two ends of the palette, shadow first.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(faces.focusHorizontal.GetPixel(i, 0), i % 2 ? 255 : 0);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(faces.focusVertical.GetPixel(0, i), i % 2 ? 255 : 0);

  // Narrower than twice the inset: lines one pixel long.
  ASSERT_TRUE(BuildShadeFaces(faces, 9, 8, p, kColors, random));
  // 9 - 8 - 1 and 8 - 8 both give 0, which is raised to 1 because an image cannot have an empty
  // side.
  EXPECT_EQ(faces.focusHorizontal.GetWidth(), 1);
  EXPECT_EQ(faces.focusVertical.GetHeight(), 1);
  EXPECT_FALSE(BuildShadeFaces(faces, 0, 8, p, kColors, random));
  // A failed build leaves no face from the previous, successful one behind.
  EXPECT_FALSE(faces.normal.HasData());
}
}  // namespace CV_TEST_NS
