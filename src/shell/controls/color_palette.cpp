/*
 * Turns stored index numbers into colours, names and pen styles by looking them up in constant
 * tables. The two lookups that take the index by reference also repair it in the caller's
 * variable, so later calls with that variable stay inside the table. The name and pop-up lookups
 * leave the number alone and answer a bad one with an empty string or null. OffsetColor uses no
 * table and shifts the colour value it is given.
 */
#include "shell/controls/color_palette.h"

#include <algorithm>
#include <array>

namespace {

// A row's position in kPalette is the index that callers pass, so reordering rows would change
// what an existing index means.
struct CNamedColor {
  COLORREF color;
  const char* name;
};

// The "Lt" colours are the darker ones; the values are what every stored
// page was drawn with, so they stay as they are.
constexpr std::array<CNamedColor, kPaletteColorCount> kPalette = {{
    {MakeColorRef(0, 0, 0), "Black"},
    {MakeColorRef(0, 0, 160), "Lt Blue"},
    {MakeColorRef(0, 0, 255), "Blue"},
    {MakeColorRef(0, 160, 0), "Lt Green"},
    {MakeColorRef(0, 255, 255), "Cyan"},
    {MakeColorRef(50, 200, 50), "Green"},
    {MakeColorRef(111, 70, 70), "Salmon"},
    {MakeColorRef(112, 219, 219), "Turquoise"},
    {MakeColorRef(112, 250, 150), "Aquamarine"},
    {MakeColorRef(133, 94, 66), "Wood"},
    {MakeColorRef(133, 99, 99), "Rose"},
    {MakeColorRef(140, 120, 83), "Bronze"},
    {MakeColorRef(142, 35, 107), "Maroon"},
    {MakeColorRef(142, 107, 35), "Sienna"},
    {MakeColorRef(156, 156, 95), "Khaki"},
    {MakeColorRef(160, 0, 0), "Lt Red"},
    {MakeColorRef(160, 60, 0), "Brown"},
    {MakeColorRef(255, 255, 0), "Yellow"},
    {MakeColorRef(200, 0, 200), "Purple"},
    {MakeColorRef(208, 208, 208), "Grey"},
    {MakeColorRef(217, 217, 243), "Quartz"},
    {MakeColorRef(219, 112, 219), "Orchid"},
    {MakeColorRef(234, 173, 234), "Plum"},
    {MakeColorRef(255, 0, 0), "Red"},
    {MakeColorRef(255, 0, 255), "Magenta"},
    {MakeColorRef(255, 110, 199), "Pink"},
    {MakeColorRef(255, 127, 0), "Orange"},
    {MakeColorRef(255, 255, 255), "White"},
}};

// Indexes 0 to 5 equal the pen style's own number but 6 to 8 do not, so an index must go through
// this table and not be cast to EPenStyle.
constexpr std::array<EPenStyle, kLineStyleCount> kLineStyles = {
    kPenSolid, kPenDash, kPenDot, kPenDashDot, kPenDashDotDot, kPenNull, kPenSolid, kPenSolid, kPenSolid,
};

// Listed in cell order, 8 to a row: Orange is entry 9, so it lies in row 1, column 1, counting
// from 0. Moving an entry moves its cell.
constexpr std::array<CPopupColor, kPopupColorCount> kPopupColors = {{
    {MakeColorRef(0, 0, 0), "Black"},
    {MakeColorRef(165, 42, 0), "Brown"},
    {MakeColorRef(0, 64, 64), "Dark Olive Green"},
    {MakeColorRef(0, 85, 0), "Dark Green"},
    {MakeColorRef(0, 0, 94), "Dark Teal"},
    {MakeColorRef(0, 0, 139), "Dark blue"},
    {MakeColorRef(75, 0, 130), "Indigo"},
    {MakeColorRef(40, 40, 40), "Dark grey"},
    {MakeColorRef(139, 0, 0), "Dark red"},
    {MakeColorRef(255, 104, 32), "Orange"},
    {MakeColorRef(139, 139, 0), "Dark yellow"},
    {MakeColorRef(0, 147, 0), "Green"},
    {MakeColorRef(56, 142, 142), "Teal"},
    {MakeColorRef(0, 0, 255), "Blue"},
    {MakeColorRef(123, 123, 192), "Blue-grey"},
    {MakeColorRef(102, 102, 102), "Grey - 40"},
    {MakeColorRef(255, 0, 0), "Red"},
    {MakeColorRef(255, 173, 91), "Light orange"},
    {MakeColorRef(50, 205, 50), "Lime"},
    {MakeColorRef(60, 179, 113), "Sea green"},
    {MakeColorRef(127, 255, 212), "Aqua"},
    {MakeColorRef(125, 158, 192), "Light blue"},
    {MakeColorRef(128, 0, 128), "Violet"},
    {MakeColorRef(127, 127, 127), "Grey - 50"},
    {MakeColorRef(255, 192, 203), "Pink"},
    {MakeColorRef(255, 215, 0), "Gold"},
    {MakeColorRef(255, 255, 0), "Yellow"},
    {MakeColorRef(0, 255, 0), "Bright green"},
    {MakeColorRef(64, 224, 208), "Turquoise"},
    {MakeColorRef(192, 255, 255), "Skyblue"},
    {MakeColorRef(72, 0, 72), "Plum"},
    {MakeColorRef(192, 192, 192), "Light grey"},
    {MakeColorRef(255, 228, 225), "Rose"},
    {MakeColorRef(210, 180, 140), "Tan"},
    {MakeColorRef(255, 255, 224), "Light yellow"},
    {MakeColorRef(152, 251, 152), "Pale green "},
    {MakeColorRef(175, 238, 238), "Pale turquoise"},
    {MakeColorRef(104, 131, 139), "Pale blue"},
    {MakeColorRef(230, 230, 250), "Lavender"},
    {MakeColorRef(255, 255, 255), "White"},
}};

}  // namespace

// An index of 40 is overwritten with 23 before the lookup, so ColorNameFromIndex called afterwards
// with the same variable gives "Red" and not an empty string.
COLORREF ColorFromIndex(int& index) {
  if (index < 0 || index >= kPaletteColorCount) index = kPaletteFallbackIndex;
  return kPalette[static_cast<size_t>(index)].color;
}

std::string ColorNameFromIndex(int index) {
  if (index < 0 || index >= kPaletteColorCount) return {};
  return kPalette[static_cast<size_t>(index)].name;
}

// Index 7 gives the solid pen but stays 7 in the caller's variable, so the caller can still tell
// it from index 0.
EPenStyle LineStyleFromIndex(int& index) {
  if (index < 0 || index >= kLineStyleCount) index = 0;
  return kLineStyles[static_cast<size_t>(index)];
}

// The pointer leads into a constant table: it stays valid for the whole run and is not the
// caller's to free.
const CPopupColor* PopupColor(int cell) {
  if (cell < 0 || cell >= kPopupColorCount) return nullptr;
  return &kPopupColors[static_cast<size_t>(cell)];
}

// Offset 80 on (200, 100, 50) is cut to 55, the room above the largest part, and gives (255, 155,
// 105). Offset -80 is cut to -50 by the smallest part and gives (150, 50, 0). The casts below rely
// on these limits.
COLORREF OffsetColor(COLORREF color, int offset) {
  const int red = RedOf(color), green = GreenOf(color), blue = BlueOf(color);
  int amount = 0;
  if (offset > 0) {
    amount = std::min(offset, 255 - std::max({red, green, blue}));
  } else if (offset < 0) {
    amount = std::max(offset, -std::min({red, green, blue}));
  }
  // The high byte (a flag, not a colour part) is kept.
  return (color & 0xFF000000u) | MakeColorRef(static_cast<uint8_t>(red + amount), static_cast<uint8_t>(green + amount),
                                              static_cast<uint8_t>(blue + amount));
}
