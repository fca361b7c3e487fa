// Cell texts of the grids drawn quickly. A grid with live prices repaints
// hundreds of number texts many times a second, and laying each one out
// through the text engine (shaping it twice, to elide and to draw) was most
// of its cost. Texts made only of digits and their signs and separators
// need no shaping: their glyphs and advances are looked up in a table per
// font and drawn as one glyph run, which gives the text engine's pixels.
#pragma once

#include <QtCore/Qt>

class QFont;
class QPainter;
class QRect;
class QString;

// Draws `text` in `rect` as QPainter::drawText(rect, align, text) would,
// with the painter's font `font` (already set) and pen, when the text is a
// number that fits the rectangle on a raster device; otherwise draws
// nothing and returns false.
bool DrawNumberText(QPainter& painter, const QFont& font, const QRect& rect, Qt::Alignment align, const QString& text);

// The characters DrawNumberText takes: digits, '.', ',', '+', '-' and '%'
// (letters and blanks may be kerned or trimmed by the text engine).
bool IsNumberText(const QString& text);
