// The layout objects' and gadgets' drawing surface on a QPainter: the
// page's cached picture, a gadget's own window or a printer.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CQtGadgetDC : public CGadgetDC {
 public:
  // `language` chooses how text bytes are decoded (3: GB, else Big5).
  CQtGadgetDC(QPainter& painter, int language, bool printing = false);

  bool IsPrinting() const override { return m_printing; }
  void FillRect(const CGadgetRect& rect, GadgetColor color) override;
  void SetPen(int width, GadgetColor color) override;
  void DrawPolyline(const CGadgetPoint* points, size_t count) override;
  void FillPolygon(const CGadgetPoint* points, size_t count, GadgetColor color) override;
  void DrawFrame(const CGadgetRect& rect, GadgetColor fill) override;
  void SetFont(const LogFont& font) override;
  CGadgetSize MeasureText(std::string_view text) override;
  void DrawText(int32_t x, int32_t y, std::string_view text, Align align, GadgetColor color, const CGadgetRect& clip,
                bool opaque, GadgetColor background) override;
  void DrawStyledLine(CGadgetPoint from, CGadgetPoint to, int penStyle, int width, GadgetColor color) override;
  void DrawBox(const CGadgetRect& rect, GadgetColor pen, GadgetColor fill, int hatch, int corner) override;
  void DrawPackedBitmap(const CGadgetRect& dest, const std::vector<uint8_t>& packed,
                        const CGadgetRect& source) override;

  static QColor ToQColor(GadgetColor color);
  // The font record as a QFont (faces through the program's substitution).
  static QFont ToQFont(const LogFont& font);

 private:
  QString Decode(std::string_view text) const;
  // The width of the text in the current font; a page measures one text
  // several times (fitting, centring, aligning) before it draws it.
  int Advance(std::string_view text, const QString* shown);

  QPainter& m_painter;
  int m_language;
  bool m_printing;
  int m_penWidth = 0;
  GadgetColor m_penColor = 0;
  QFont m_font;
  // The fonts made so far: objects of a page share a few, and a font made
  // once keeps the face Qt found for it.
  struct MadeFont {
    LogFont record;
    QFont font;
  };
  std::vector<MadeFont> m_fonts;
  int m_fontIndex = -1;  // of m_font in m_fonts; -1 for the painter's own
  QFontMetrics m_metrics;
  // The last texts measured, each with the font it was measured in.
  struct Measured {
    int font = -1;
    std::string text;
    int width = 0;
  };
  std::array<Measured, 4> m_measured;
  size_t m_nextMeasured = 0;
};
