// The drawing surface the chart elements, studies and the chart view paint
// on. The window layer implements it over a QPainter (screen picture,
// printer, PNG); tests implement it with a recorder. Texts are the chart's
// own bytes (Big5 for the Chinese interfaces); the surface converts them at
// the edge.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// A colour as the settings keep it: 0x00BBGGRR.
using ChartColor = uint32_t;
constexpr ChartColor ChartRgb(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<ChartColor>(r) | (static_cast<ChartColor>(g) << 8) | (static_cast<ChartColor>(b) << 16);
}
constexpr uint8_t ChartRed(ChartColor c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t ChartGreen(ChartColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t ChartBlue(ChartColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

struct CChartPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CChartPoint&) const = default;
};

struct CChartSize {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const CChartSize&) const = default;
};

// Right and bottom are outside the rectangle, as in every client rectangle.
struct CChartRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(CChartPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void Inflate(int32_t dx, int32_t dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
  }
  bool operator==(const CChartRect&) const = default;
};

enum class EChartPenStyle : uint8_t { kSolid, kDot, kDash, kDashDot, kNone };

// Where TextOut's point sits on the text: one horizontal and one vertical
// flag, or-ed.
enum EChartTextAlign : int {
  kTextLeft = 0,
  kTextRight = 2,
  kTextCenter = 6,
  kTextTop = 0,
  kTextBottom = 8,
  kTextBaseline = 24,
};

// What the chart asks of a font; the surface picks the installed family.
struct CChartFont {
  int32_t height = 15;  // pixels
  int32_t weight = 0;   // 0 normal, 700 bold
  bool italic = false;
  const char* face = "Arial";
  bool operator==(const CChartFont& o) const {
    return height == o.height && weight == o.weight && italic == o.italic && std::string_view(face) == o.face;
  }
};

class CChartDrawList;

// What a surface kept of a drawing it played, to put back the next time
// (CChartDC::PlayList); only a surface of the kind that made it reads it.
class CChartKeptPixels {
 public:
  virtual ~CChartKeptPixels() = default;
};

class CChartDC {
 public:
  virtual ~CChartDC() = default;

  // A printer (or a print preview) rather than the screen picture.
  virtual bool IsPrinting() const { return false; }

  // ---- state: kept until changed; Save/Restore nest ----
  virtual void SetPen(ChartColor color, int32_t width = 1, EChartPenStyle style = EChartPenStyle::kSolid) = 0;
  // Fill of rectangles and polygons; the null brush leaves them hollow.
  virtual void SetBrush(ChartColor color) = 0;
  virtual void SetNullBrush() = 0;
  virtual void SetTextColor(ChartColor color) = 0;
  // Text background: transparent unless a colour is set.
  virtual void SetTextBackground(ChartColor color) = 0;
  virtual void SetTransparentText() = 0;
  virtual void SetTextAlign(int align) = 0;
  virtual void SetFont(const CChartFont& font) = 0;
  virtual void Save() = 0;
  virtual void Restore() = 0;
  // Further drawing is clipped to the rectangle (until Restore).
  virtual void ClipRect(const CChartRect& rect) = 0;

  // ---- drawing with the current pen and brush ----
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = 0;
  // Pairs of points, each pair one segment; one call for many bars.
  virtual void DrawSegments(const CChartPoint* points, size_t count) = 0;
  virtual void Polyline(const CChartPoint* points, size_t count) = 0;
  virtual void Polygon(const CChartPoint* points, size_t count) = 0;
  // Framed with the pen, filled with the brush.
  virtual void Rectangle(const CChartRect& rect) = 0;
  // Filled with the colour, no frame, pen and brush unchanged.
  virtual void FillRect(const CChartRect& rect, ChartColor color) = 0;
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  virtual CChartSize GetTextExtent(std::string_view text) = 0;

  // ---- current point, for the move-to/line-to style of the chart code ----
  void MoveTo(int32_t x, int32_t y) { m_current = {x, y}; }
  void LineTo(int32_t x, int32_t y) {
    DrawLine(m_current.x, m_current.y, x, y);
    m_current = {x, y};
  }
  CChartPoint GetCurrentPosition() const { return m_current; }

  // ---- shapes and marks the studies draw ----
  // An ellipse inside the rectangle (right and bottom included, so a dot
  // from (x - 1, y - 1) to (x + 1, y + 1) is three pixels wide), framed with
  // the pen and filled with the brush. The default joins points on the
  // outline into a polygon.
  virtual void Ellipse(const CChartRect& rect);
  // Combines the colour into the rectangle by exclusive or, so doing it
  // twice restores the picture. A surface that cannot combine colours
  // (a printer) leaves the picture alone: the marks it serves are a
  // screen aid.
  virtual void InvertRect(const CChartRect& /*rect*/, ChartColor /*color*/) {}

  // ---- comment texts, which are UTF-8 whatever the interface language ----
  // Drawn in the box from its top-left corner, a line for each "\n".
  virtual void DrawUtf8Text(const CChartRect& box, std::string_view text) { TextOut(box.left, box.top, text); }
  virtual CChartSize GetUtf8TextExtent(std::string_view text) { return GetTextExtent(text); }

  // ---- page mapping, for a printout of the screen picture ----
  // Logical units from (0, 0) to `window` land stretched on device units
  // from (0, 0) to `viewport` until ResetMapping; a surface that cannot
  // stretch ignores it.
  virtual void SetMapping(CChartSize /*window*/, CChartSize /*viewport*/) {}
  virtual void ResetMapping() {}
  // Clips to a rectangle in device units, whatever mapping is in force.
  virtual void ClipDeviceRect(const CChartRect& rect) { ClipRect(rect); }

  // ---- drawing taken down first (chart_draw_list.h) ----
  // The extent of a text in a font, the state left as it is.
  virtual CChartSize GetTextExtentIn(const CChartFont& font, std::string_view text, bool utf8);
  // Plays the list here. A surface that can keeps what the list drew in
  // `kept`, and when the same list (or one that differs in a few of its
  // pieces) comes again over the same picture puts those pixels back,
  // drawing afresh only where the picture under them or the pieces
  // changed; the picture is the same either way.
  virtual void PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept);

 private:
  CChartPoint m_current;
};
