// The layout objects' and gadgets' drawing surface on a QPainter: the
// page's cached picture, a gadget's own window or a printer.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/fullpage/gadget_types.h"

// The fonts made and the texts decoded and measured, kept between the
// paints of one page: a repaint of an unchanged page makes no font and
// converts and measures no text again. Bounded: past its room it starts
// afresh.
class CGadgetTextCache {
 public:
  void Clear() {
    fonts.clear();
    texts.clear();
  }

 private:
  friend class CQtGadgetDC;
  struct MadeFont {
    LogFont record;
    QFont font;
    QFontMetrics metrics;
  };
  struct Text {
    QString shown;
    int width = -1;  // -1 until measured
  };
  int language = -1;  // the texts' decoding
  std::vector<MadeFont> fonts;
  // Keys compared as (font, bytes), so a text is looked up by a view of its
  // bytes: a repaint makes no copy of a text to find it.
  struct KeyLess {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      if (a.first != b.first) return a.first < b.first;
      return std::string_view(a.second) < std::string_view(b.second);
    }
  };
  // By font (index in `fonts`, -1 for the painter's own) and text bytes.
  std::map<std::pair<int, std::string>, Text, KeyLess> texts;
};

class CQtGadgetDC : public CGadgetDC {
 public:
  // `language` chooses how text bytes are decoded (3: GB, else Big5).
  CQtGadgetDC(QPainter& painter, int language, bool printing = false);
  // As above, with fonts and texts kept in `cache` between paints.
  CQtGadgetDC(QPainter& painter, int language, CGadgetTextCache& cache);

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
  // The text's entry in the current font, decoded.
  CGadgetTextCache::Text& Entry(std::string_view text);
  // The width of the text in the current font; a page measures one text
  // several times (fitting, centring, aligning) before it draws it.
  int Advance(CGadgetTextCache::Text& entry);

  QPainter& m_painter;
  int m_language;
  bool m_printing;
  int m_penWidth = 0;
  GadgetColor m_penColor = 0;
  QFont m_font;
  // A DC drawing once (a print, a gadget's window) keeps its own.
  CGadgetTextCache m_ownCache;
  CGadgetTextCache& m_cache;
  int m_fontIndex = -1;  // of m_font in the cache's fonts; -1 for the painter's own
  QFontMetrics m_metrics;
};
