// Number texts of grid cells drawn quickly. A grid of live rates repaints
// hundreds of number texts many times a second, and laying each one out
// through the text engine (itemizing and shaping every line) was most of
// its drawing cost. Texts made only of digits and their signs and
// separators need no shaping: their glyphs and advances are looked up in a
// table per font and drawn as one glyph run, which gives the text engine's
// pixels.
#pragma once

#include <QtCore/Qt>

class QFont;
class QPainter;
class QRect;
class QString;

// Draws `text` in `rect` as QPainter::drawText(rect, align | Qt::TextWordWrap,
// text) would, with the painter's font `font` (already set) and pen, when
// every line of the text (lines end at '\n') is a number that fits the
// rectangle's width on a raster device; otherwise draws nothing and returns
// false. With `elide`, a number of one line too wide for the rectangle is
// drawn as drawText(rect, align, QFontMetrics(font).elidedText(text,
// Qt::ElideRight, rect.width())) draws it.
bool DrawNumberText(QPainter& painter, const QFont& font, const QRect& rect, Qt::Alignment align, const QString& text,
                    bool elide = false);
