// Stored colours (0x00BBGGRR) to and from the widgets' colour type.
#pragma once

#include <QtGui/QColor>

#include "shell/controls/color_palette.h"

// The high byte (the automatic colour's flag) is not a colour part and is
// dropped; callers that honour "automatic" test for it first.
inline QColor QColorFromRef(COLORREF color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
inline COLORREF ColorRefFromQColor(const QColor& color) {
  return MakeColorRef(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                      static_cast<uint8_t>(color.blue()));
}
