// The pictures of the grid's Picture cells: stylised national flags
// (128 x 64), in the order of the program's currency table (0 USD ... 42
// VND, 43 the plain "NONE" picture). A Picture cell draws its picture above
// a white band that holds the cell's text.
#pragma once

#include <QtGui/QImage>

class QPainter;
class QRect;
class QString;
class QFont;

constexpr int kGridPictureWidth = 128;
constexpr int kGridPictureHeight = 64;
constexpr int kGridPictureCount = 44;

// The picture of an id; ids outside the set give the plain picture.
const QImage& GridPicture(int id);
// A Picture cell: the picture stretched over the top of `rect`, the band
// (2h/5, at least 15 pixels) white with `label` centred in black.
void PaintPictureCell(QPainter& painter, const QRect& rect, int id, const QString& label, const QFont& font);
