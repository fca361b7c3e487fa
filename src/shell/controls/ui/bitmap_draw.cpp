/*
 * Carries pictures between QImage and the packed bitmap block, and paints such a block. Reading
 * goes through a BMP file built in memory that Qt decodes, while writing copies the pixels row by
 * row into a block from MakePackedBitmap. DrawPackedBitmap decodes the block again on each call
 * and can recolour it through a palette such as MakeBitmapPalette fills. Colours in the bitmap's
 * table hold red in the low byte, unlike QRgb, so both directions rearrange them.
 */
#include "shell/controls/ui/bitmap_draw.h"

#include <QtGui/QPainter>
#include <algorithm>

QImage ImageFromPackedBitmap(std::span<const uint8_t> packed) {
  if (!IsValidPackedBitmap(packed)) return {};
  const std::string file = BitmapFileBytes(packed);
  QImage image;
  // A failed load leaves the image null, which DrawPackedBitmap tests for.
  image.loadFromData(reinterpret_cast<const uchar*>(file.data()), static_cast<int>(file.size()), "BMP");
  return image;
}

CPackedBitmap PackBitmap(const QImage& source) {
  if (source.isNull()) return {};
  const bool indexed = source.format() == QImage::Format_Indexed8 || source.format() == QImage::Format_Mono ||
                       source.format() == QImage::Format_MonoLSB;
  if (indexed) {
    // One-bit pictures are widened to a byte per pixel here, so that the copy below can treat each
    // byte as a table index.
    const QImage image = source.convertToFormat(QImage::Format_Indexed8);
    std::vector<uint32_t> colors;
    for (const QRgb rgb : image.colorTable())
      colors.push_back(static_cast<uint32_t>(qRed(rgb)) | static_cast<uint32_t>(qGreen(rgb)) << 8 |
                       static_cast<uint32_t>(qBlue(rgb)) << 16);
    CPackedBitmap packed = MakePackedBitmap(image.width(), image.height(), 8, colors);
    if (packed.empty()) return {};
    const size_t rowBytes = BitmapRowBytes(packed);
    uint8_t* pixels = packed.data() + BitmapPixelData(packed);
    for (int y = 0; y < image.height(); ++y) {
      // Rows are stored bottom-up.
      uint8_t* row = pixels + static_cast<size_t>(image.height() - 1 - y) * rowBytes;
      // Only width bytes are copied, since the rows on both sides may end in padding.
      std::copy_n(image.constScanLine(y), image.width(), row);
    }
    return packed;
  }
  const QImage image = source.convertToFormat(QImage::Format_RGB888);
  CPackedBitmap packed = MakePackedBitmap(image.width(), image.height(), 24);
  if (packed.empty()) return {};
  const size_t rowBytes = BitmapRowBytes(packed);
  uint8_t* pixels = packed.data() + BitmapPixelData(packed);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* in = image.constScanLine(y);
    // Bottom-up again: with a height of 3, y = 0 goes to stored row 2.
    uint8_t* row = pixels + static_cast<size_t>(image.height() - 1 - y) * rowBytes;
    for (int x = 0; x < image.width(); ++x) {
      // Blue, green, red.
      row[3 * x] = in[3 * x + 2];
      row[3 * x + 1] = in[3 * x + 1];
      row[3 * x + 2] = in[3 * x];
    }
  }
  return packed;
}

bool MakeBitmapPalette(std::span<const uint8_t> packed, QList<QRgb>& palette) {
  palette.clear();
  if (!IsValidPackedBitmap(packed)) return false;
  for (const uint32_t color : BitmapColorTable(packed))
    palette.push_back(qRgb(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                           static_cast<int>(color >> 16 & 0xFF)));
  return !palette.isEmpty();
}

void DrawPackedBitmap(QPainter& painter, const QRect& destination, std::span<const uint8_t> packed, const QRect& source,
                      const QList<QRgb>* palette) {
  if (packed.empty()) return;
  QImage image = ImageFromPackedBitmap(packed);
  if (image.isNull()) return;
  if (palette && image.colorCount() > 0) {
    // The reader may order the colours its own way: each colour takes the
    // palette entry of its place in the bitmap's own table.
    const std::vector<uint32_t> own = BitmapColorTable(packed);
    QList<QRgb> table = image.colorTable();
    // If the reader puts the bitmap's third colour first, the search finds it at index 2 and it
    // takes palette entry 2. A colour that is not found, or whose place lies beyond the end of a
    // short palette, stays as it is.
    for (QRgb& entry : table) {
      const uint32_t stored = static_cast<uint32_t>(qRed(entry)) | static_cast<uint32_t>(qGreen(entry)) << 8 |
                              static_cast<uint32_t>(qBlue(entry)) << 16;
      const auto at = std::find(own.begin(), own.end(), stored);
      const auto index = static_cast<qsizetype>(at - own.begin());
      if (at != own.end() && index < palette->size()) entry = (*palette)[index];
    }
    image.setColorTable(table);
  }
  if (destination.size() == source.size()) {
    painter.drawImage(destination.topLeft(), image, source);
  } else {
    painter.drawImage(destination, image, source);
  }
}
