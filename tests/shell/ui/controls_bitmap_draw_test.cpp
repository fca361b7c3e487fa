// Packed bitmaps as pictures: hand-written files read into the right
// pixels, pictures packed and saved and read back, palettes and painting.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QPainter>

#include "shell/controls/ui/bitmap_draw.h"
#include "shell/controls_bitmap_fixtures.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using bitmaptest::k24Bit;
using bitmaptest::kCore1Bit;
using testsupport::Hex;

// Compares the pixels of packed bitmaps with expected colours, reading them through a QImage. The
// blocks come from hex decoded by Load or from pictures packed with PackBitmap, and the latter
// also travel through a file in a temporary home. Load records a failed decode and then hands back
// an empty block, so the calling test goes on and fails at its own checks. Painting is checked by
// reading back a 4 x 4 target image.
CPackedBitmap Load(const char* hex) {
  auto packed = LoadBitmapBytes(Hex(hex));
  EXPECT_TRUE(packed);
  return packed.value_or(CPackedBitmap{});
}

TEST(BitmapDrawTest, HandWrittenFilesGiveTheirPixels) {
  const QImage image = ImageFromPackedBitmap(Load(k24Bit));
  ASSERT_EQ(image.size(), QSize(2, 2));
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red)) << "the last row in the file is the top";
  EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::blue));
  EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::green));

  const QImage core = ImageFromPackedBitmap(Load(kCore1Bit));
  ASSERT_EQ(core.size(), QSize(3, 1));
  EXPECT_EQ(core.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(core.pixelColor(1, 0), QColor(Qt::blue));
  EXPECT_EQ(core.pixelColor(2, 0), QColor(Qt::red));

  CPackedBitmap damaged = Load(k24Bit);
  // One missing byte is enough for refusal: the result is a null image, not a picture with a
  // damaged last row.
  damaged.resize(damaged.size() - 1);
  EXPECT_TRUE(ImageFromPackedBitmap(damaged).isNull());
}

TEST(BitmapDrawTest, PalettesOnlyForBitmapsWithAColourTable) {
  // Starts empty, so the check after the refused call shows that nothing was put into it.
  QList<QRgb> palette;
  EXPECT_FALSE(MakeBitmapPalette(Load(k24Bit), palette)) << "24 bits without used colours";
  EXPECT_TRUE(palette.isEmpty());
  ASSERT_TRUE(MakeBitmapPalette(Load(kCore1Bit), palette));
  // Entry 0 is blue and entry 1 red, so the red, blue, red row of this bitmap holds the indexes 1,
  // 0, 1.
  EXPECT_EQ(palette, (QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 0, 0)}));
}

TEST(BitmapDrawTest, PackedPicturesSurviveSaveAndLoad) {
  testsupport::TempHome home;
  // A row takes 15 bytes and is padded to 16, the next multiple of four; a reader that missed the
  // padding would shift rows. Red and green step with x and y, so no two pixels are equal and a
  // shift shows.
  QImage rgb(5, 3, QImage::Format_RGB32);  // 5 x 3 bytes: rows need padding
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rgb.setPixelColor(x, y, QColor(x * 50, y * 100, 255 - x * 40));
  QImage indexed(3, 2, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 0), qRgb(0, 0, 0)});
  // The indexes are 0, 1, 2 in row 0 and 1, 2, 0 in row 1, so each table entry is used.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) indexed.setPixel(x, y, static_cast<uint>((x + y) % 3));

  for (const QImage& picture : {rgb, indexed}) {
    const CPackedBitmap packed = PackBitmap(picture);
    ASSERT_FALSE(packed.empty());
    // RGB32 keeps four bytes a pixel in memory but is packed as 24 bits; an indexed picture keeps
    // its 8 bits.
    EXPECT_EQ(BitmapBitCount(packed), picture.format() == QImage::Format_Indexed8 ? 8 : 24);
    // Both passes use the same name, so the second save has to replace the file left by the first.
    const auto path = home.Path() / "gadget.bmp";
    std::string error;
    ASSERT_TRUE(SaveBitmapFile(path, packed, &error)) << error;
    const auto again = LoadBitmapFile(path, &error);
    ASSERT_TRUE(again) << error;
    const QImage back = ImageFromPackedBitmap(*again);
    ASSERT_EQ(back.size(), picture.size());
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        EXPECT_EQ(back.pixelColor(x, y), picture.pixelColor(x, y)) << x << "," << y;
  }
  EXPECT_TRUE(PackBitmap(QImage()).empty());
}

TEST(BitmapDrawTest, DrawsTheSourcePartAtSizeOrStretched) {
  const CPackedBitmap packed = Load(k24Bit);
  QImage target(4, 4, QImage::Format_RGB32);

  target.fill(Qt::black);
  {
    // The inner scope ends the painter before target is read and filled again.
    QPainter painter(&target);
    DrawPackedBitmap(painter, QRect(1, 1, 1, 1), packed, QRect(1, 0, 1, 1));
  }
  EXPECT_EQ(target.pixelColor(1, 1), QColor(Qt::white)) << "the source's top-right pixel";
  EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::black));

  target.fill(Qt::black);
  {
    QPainter painter(&target);
    // Each source pixel covers a 2 x 2 block of the target, so the four corners show the four
    // source pixels.
    DrawPackedBitmap(painter, QRect(0, 0, 4, 4), packed, QRect(0, 0, 2, 2));
  }
  EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(3, 0), QColor(Qt::white));
  EXPECT_EQ(target.pixelColor(0, 3), QColor(Qt::blue));
  EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::green));
  // QImage::save creates no directories, so the folder has to exist before the enlarged picture is
  // written.
  QDir().mkpath(QStringLiteral(CV_TEST_OUTPUT_DIR));
  target.scaled(64, 64).save(QStringLiteral(CV_TEST_OUTPUT_DIR "/controls_bitmap_stretched.png"));

  // A palette replaces an indexed bitmap's colours; nothing draws for an
  // empty or damaged block.
  const CPackedBitmap core = Load(kCore1Bit);
  // With the indexes 1, 0, 1 the row becomes yellow, green, yellow instead of red, blue, red.
  const QList<QRgb> swapped = {qRgb(0, 255, 0), qRgb(255, 255, 0)};
  target.fill(Qt::black);
  {
    QPainter painter(&target);
    DrawPackedBitmap(painter, QRect(0, 0, 3, 1), core, QRect(0, 0, 3, 1), &swapped);
    DrawPackedBitmap(painter, QRect(0, 2, 2, 2), CPackedBitmap{}, QRect(0, 0, 2, 2));
    CPackedBitmap damaged = packed;
    // Offset 4 follows the four-byte header size and holds the low byte of the width; the width is
    // 2, so clearing this byte leaves 0.
    damaged[4] = 0;  // width 0
    DrawPackedBitmap(painter, QRect(2, 2, 2, 2), damaged, QRect(0, 0, 2, 2));
  }
  EXPECT_EQ(target.pixelColor(0, 0), QColor(Qt::yellow));
  EXPECT_EQ(target.pixelColor(1, 0), QColor(Qt::green));
  // This pixel and the next lie inside the two refused target rectangles, so both keep the black
  // of the fill.
  EXPECT_EQ(target.pixelColor(0, 2), QColor(Qt::black));
  EXPECT_EQ(target.pixelColor(3, 3), QColor(Qt::black));
}

}  // namespace CV_TEST_NS
