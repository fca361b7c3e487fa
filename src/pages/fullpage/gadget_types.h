// Small shared pieces of the full page's layout objects and window gadgets:
// rectangles and points in page or device pixels, the drawing surface they
// paint on (the page's cached picture or a printer, supplied by the window
// layer), the 60-byte font record and locale-independent decimal texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "settings/chart_settings.h"  // LogFont

class CArchive;

struct CGadgetPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CGadgetPoint&) const = default;
};

struct CGadgetSize {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const CGadgetSize&) const = default;
};

struct CGadgetRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Left <= right and top <= bottom.
  CGadgetRect Normalized() const;
  // Each side moved inwards by d (outwards when negative).
  CGadgetRect Deflated(int32_t d) const { return {left + d, top + d, right - d, bottom - d}; }
  // Left and top inclusive, right and bottom exclusive.
  bool Contains(CGadgetPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const CGadgetRect&) const = default;
};

// COLORREF: 0x00BBGGRR.
using GadgetColor = uint32_t;

// The surface objects and gadgets draw on. Texts are bytes (Big5 or GB by
// the interface language); the window layer converts them at its edge.
class CGadgetDC {
 public:
  enum class Align { kLeft, kCentre, kRight };

  virtual ~CGadgetDC() = default;
  virtual bool IsPrinting() const = 0;
  // Solid fill of the rectangle (right and bottom exclusive).
  virtual void FillRect(const CGadgetRect& rect, GadgetColor color) = 0;
  // Pen for outlines: a width below 1 draws nothing.
  virtual void SetPen(int width, GadgetColor color) = 0;
  virtual void DrawPolyline(const CGadgetPoint* points, size_t count) = 0;
  virtual void FillPolygon(const CGadgetPoint* points, size_t count, GadgetColor color) = 0;
  // Rectangle outlined with the current pen and filled with `fill`.
  virtual void DrawFrame(const CGadgetRect& rect, GadgetColor fill) = 0;
  virtual void SetFont(const LogFont& font) = 0;
  // Extent of the text in the current font.
  virtual CGadgetSize MeasureText(std::string_view text) = 0;
  // One line at (x, y) (y is the top of the line), clipped to `clip`. When
  // `opaque`, the clip rectangle is filled with `background` first.
  virtual void DrawText(int32_t x, int32_t y, std::string_view text, Align align, GadgetColor color,
                        const CGadgetRect& clip, bool opaque = false, GadgetColor background = 0) = 0;
  // A line in a pen style (0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
  // 5 none). Surfaces without styles draw it solid.
  virtual void DrawStyledLine(CGadgetPoint from, CGadgetPoint to, int penStyle, int width, GadgetColor color) {
    if (penStyle == 5) return;
    SetPen(width, color);
    const CGadgetPoint points[] = {from, to};
    DrawPolyline(points, 2);
  }
  // A 1-pixel frame in `pen` over a fill: solid for a hatch below 0, else
  // hatch lines of that style (0 horizontal .. 5 diagonal cross) in `fill`
  // over what is there; a corner size above 0 rounds the corners.
  virtual void DrawBox(const CGadgetRect& rect, GadgetColor pen, GadgetColor fill, int hatch, int corner) {
    (void)hatch;
    (void)corner;
    SetPen(1, pen);
    DrawFrame(rect, fill);
  }
  // The `source` part of a packed bitmap (as bitmap_file.h checks it),
  // stretched into `dest` when the sizes differ.
  virtual void DrawPackedBitmap(const CGadgetRect& dest, const std::vector<uint8_t>& packed,
                                const CGadgetRect& source) {
    (void)dest;
    (void)packed;
    (void)source;
  }
};

// The font record as files hold it (60 bytes).
inline constexpr size_t kGadgetFontBytes = 60;
// Every field zero, character set 1.
LogFont ZeroGadgetFont();
void WriteGadgetFont(CArchive& ar, const LogFont& font);
// Reads a block of `length` bytes: the first 60 (zero-filled when shorter)
// become the font; the whole block is consumed.
LogFont ReadGadgetFontBlock(CArchive& ar, size_t length);
// The 16-bit form of older files: 5 words, 8 bytes, the face name up to its
// first zero byte; the whole block of `length` bytes is consumed.
LogFont ReadGadgetFont16Block(CArchive& ar, size_t length);

// Decimal texts of property values and typed codes, the same under every
// locale: leading blanks, an optional sign, digits; 0 when there are none;
// values beyond the type's range are clamped.
long GadgetTextToLong(std::string_view text);
// The same with a fraction and an exponent; non-finite results give 0.
double GadgetTextToDouble(std::string_view text);
std::string GadgetLongToText(long value);

// Byte-wise ASCII case folding (texts are Big5/GB bytes).
std::string GadgetUpper(std::string_view text);
bool GadgetEqualNoCase(std::string_view a, std::string_view b);
