// Packed bitmaps (see shell/controls/bitmap_file.h) to and from pictures,
// and painting one with its palette.
#pragma once

#include <QtGui/QImage>
#include <QtGui/QRgb>
#include <span>

#include "shell/controls/bitmap_file.h"

class QPainter;
class QRect;

// A null image for a block that is not a valid packed bitmap.
QImage ImageFromPackedBitmap(std::span<const uint8_t> packed);
// 8 bits with a colour table for an indexed picture, else 24 bits (any
// alpha is dropped). Empty for a null picture or one too large.
CPackedBitmap PackBitmap(const QImage& image);
// The bitmap's colour table as a palette; false (palette left empty) when
// it has none, as a 24-bit bitmap without used colours.
bool MakeBitmapPalette(std::span<const uint8_t> packed, QList<QRgb>& palette);
// Paints the `source` part of the bitmap (top-down co-ordinates) into
// `destination`, stretched when the sizes differ. A palette replaces the
// colour table of an indexed bitmap. An empty or invalid block paints
// nothing.
void DrawPackedBitmap(QPainter& painter, const QRect& destination, std::span<const uint8_t> packed, const QRect& source,
                      const QList<QRgb>* palette = nullptr);
