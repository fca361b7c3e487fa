// The program's fixed colour palette, line styles and widths, and the
// colours of the colour pop-up. Colours are kept as the program stores them
// in settings and page files: 32-bit 0x00BBGGRR values; the widgets turn
// them into their own colour type at the edge.
#pragma once

#include <cstdint>
#include <string>

using COLORREF = uint32_t;

// No colour chosen: the owner's default applies (the pop-up's "Automatic").
inline constexpr COLORREF kAutomaticColor = 0xFF000000u;

constexpr COLORREF MakeColorRef(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}
constexpr uint8_t RedOf(COLORREF color) { return static_cast<uint8_t>(color & 0xFF); }
constexpr uint8_t GreenOf(COLORREF color) { return static_cast<uint8_t>(color >> 8 & 0xFF); }
constexpr uint8_t BlueOf(COLORREF color) { return static_cast<uint8_t>(color >> 16 & 0xFF); }

// The 28 named colours that line and text colour indexes address.
inline constexpr int kPaletteColorCount = 28;
inline constexpr int kPaletteFallbackIndex = 23;  // "Red"

// The colour of `index`; an index outside 0-27 becomes 23 in the caller's
// variable, and red is returned.
COLORREF ColorFromIndex(int& index);
// The palette name of `index` ("Lt Blue"); empty outside 0-27.
std::string ColorNameFromIndex(int index);

// Pen styles of the line style indexes. Indexes 6-8 are the study lines'
// pictures (strokes, dots, bars) and draw with the solid pen.
enum EPenStyle : int {
  kPenSolid = 0,
  kPenDash = 1,
  kPenDot = 2,
  kPenDashDot = 3,
  kPenDashDotDot = 4,
  kPenNull = 5,
};
inline constexpr int kLineStyleCount = 9;
// The pen style of `index`; an index outside 0-8 becomes 0 in the caller's
// variable, and the solid style is returned.
EPenStyle LineStyleFromIndex(int& index);

// The line widths a width box offers.
inline constexpr int kLineWidthCount = 4;  // pen widths 1-4

// The colour pop-up's 40 cells: 5 rows of 8, each with its tooltip name.
struct CPopupColor {
  COLORREF color;
  const char* name;
};
inline constexpr int kPopupColorCount = 40;
inline constexpr int kPopupColumns = 8;
// Cell `cell` (0-39); null outside.
const CPopupColor* PopupColor(int cell);

// The active or idle colours of the icon button, brightened or darkened:
// one amount is added to red, green and blue alike, the largest (by
// magnitude) up to `offset` that keeps all three inside 0-255, so the
// shade keeps its hue and a part already at its limit stops the change.
COLORREF OffsetColor(COLORREF color, int offset);
