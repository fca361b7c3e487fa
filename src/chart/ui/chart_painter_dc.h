// The chart's drawing surface over a QPainter: the screen picture, a PNG or
// a printer page. Lines drawn one after another with one pen are collected
// and handed to the painter as one array, so a chart of many bars costs a
// few painter calls rather than one per bar. On a plain 32-bit picture,
// one-pixel solid lines and polylines are written into its memory directly
// (CChartLineRaster), with the pixels the painter would have set.
#pragma once

#include <QtCore/QLine>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QPen>
#include <QtGui/QStaticText>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/ui/chart_line_raster.h"

class QPainter;

QColor ToQColor(ChartColor color);
// A chart rectangle as a Qt one; a negative width or height becomes 0.
QRect ToQRect(const CChartRect& r);

// The texts a screen picture's surfaces laid out, kept by the picture's
// owner from one paint to the next: a redraw draws the same labels as the
// one before, and laying one out (shaping it) costs many times drawing it.
// By font, resolution and interface language; a bounded number.
class CChartKeptTexts {
 public:
  CChartKeptTexts();
  ~CChartKeptTexts();
  CChartKeptTexts(const CChartKeptTexts&) = delete;
  CChartKeptTexts& operator=(const CChartKeptTexts&) = delete;

 private:
  friend class CChartPainterDC;
  struct Font;
  std::vector<std::unique_ptr<Font>> m_fonts;
};

class CChartPainterDC : public CChartDC {
 public:
  // The painter stays the caller's; pending lines are flushed on
  // destruction at the latest. `kept`, the caller's, keeps the texts laid
  // out on a screen picture for the next surface over it.
  explicit CChartPainterDC(QPainter& painter, bool printing = false, CChartKeptTexts* kept = nullptr);
  ~CChartPainterDC() override;

  bool IsPrinting() const override { return m_printing; }

  void SetPen(ChartColor color, int32_t width = 1, EChartPenStyle style = EChartPenStyle::kSolid) override;
  void SetBrush(ChartColor color) override;
  void SetNullBrush() override;
  void SetTextColor(ChartColor color) override;
  void SetTextBackground(ChartColor color) override;
  void SetTransparentText() override;
  void SetTextAlign(int align) override;
  void SetFont(const CChartFont& font) override;
  void Save() override;
  void Restore() override;
  void ClipRect(const CChartRect& rect) override;

  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void DrawSegments(const CChartPoint* points, size_t count) override;
  void Polyline(const CChartPoint* points, size_t count) override;
  void Polygon(const CChartPoint* points, size_t count) override;
  void Rectangle(const CChartRect& rect) override;
  void FillRect(const CChartRect& rect, ChartColor color) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  CChartSize GetTextExtent(std::string_view text) override;
  void DrawUtf8Text(const CChartRect& box, std::string_view text) override;
  CChartSize GetUtf8TextExtent(std::string_view text) override;

  // Hands the collected lines to the painter now.
  void Flush();
  // How many times lines went to the painter (one drawLines each).
  int GetFlushCount() const { return m_flushCount; }
  // The quick ways (on by default): lines written into the picture
  // directly where it can be done, and texts laid out once per surface;
  // off, everything goes through the painter as it stands. How many line
  // batches and polylines went the direct way.
  void SetDirectLines(bool on) { m_directLines = on; }
  int GetDirectCount() const { return m_directCount; }

  // Shapes and marks of the studies.
  void Ellipse(const CChartRect& rect) override;
  void InvertRect(const CChartRect& rect, ChartColor color) override;

  CChartSize GetTextExtentIn(const CChartFont& font, std::string_view text, bool utf8) override;
  // On the screen picture, with the quick ways, a heavy list keeps the
  // pixels under it before and after; played again over a picture that
  // changed only in places, the kept pixels go back everywhere else and
  // the list is drawn again only in the rectangle round the changes.
  void PlayList(const CChartDrawList& list, std::unique_ptr<CChartKeptPixels>& kept) override;
  // Lists lighter than this are drawn again rather than kept: copying the
  // pixels would cost more.
  static constexpr size_t kKeptListWeight = 4000;
  // Nor is a list kept over more pixels than this (two stores of them):
  // a chart on a very large screen draws afresh rather than hold so much.
  static constexpr size_t kKeptPixelsLimit = size_t{2560} * 1600;
  // How many lists went back from kept pixels, and how many of those were
  // drawn again round changes of the picture under them.
  int GetPutBackCount() const { return m_putBackCount; }
  // How many lists kept their pixels for the next redraw.
  int GetKeptCount() const { return m_keptCount; }
  int GetRedrawnRoundChangesCount() const { return m_redrawnRoundChanges; }

 public:
  // What the calls so far have set.
  struct State {
    ChartColor pen = 0;
    int32_t penWidth = 1;
    EChartPenStyle penStyle = EChartPenStyle::kSolid;
    bool nullBrush = true;
    ChartColor brush = 0;
    ChartColor text = 0;
    bool opaqueText = false;
    ChartColor textBack = 0xFFFFFF;
    int align = kTextLeft | kTextTop;
    CChartFont font;
    // The clip in pixels, right and bottom outside (see m_clipKnown).
    CChartRect clip;
    bool operator==(const State&) const = default;
  };

 private:
  void ApplyPen();
  // Texts are drawn with a pen of their colour, which the painter keeps
  // until it next draws with the state's pen: labels in a row then change
  // no pen.
  bool m_penStale = false;
  void EnsurePen() {
    if (m_penStale) ApplyPen();
  }
  void ApplyBrush();
  void ApplyFont();
  struct FontEntry;
  // The entry of a font, made on first use.
  FontEntry& FontFor(const CChartFont& font);
  // The kept texts of a font on a picture of the resolution, made on first use.
  static std::unordered_map<std::string, QStaticText>* KeptTextsFor(CChartKeptTexts& kept, const CChartFont& font,
                                                                    int dpiX, int dpiY);
  // The picture this surface paints, when it is a plain 32-bit one drawn
  // without transform, opacity or other composition; else null.
  QImage* PlainPicture() const;
  friend class CPainterKeptPixels;
  // True when lines with the current pen may go into the picture directly
  // (the picture, transform, clip and modes are checked once per clip).
  bool CanDrawDirect();
  // The batch's raster (begun in the current pen), set to the current clip.
  CChartLineRaster& BatchRaster();
  // Before the pen changes or the state is saved, restored or clipped: the
  // lines drawn since go into the batch's raster with the current clip
  // when they can go into the picture directly in the batch's colour, and
  // everything is flushed otherwise. A batch then spans many tools drawn
  // with one colour, however each saves and clips around its lines.
  void CloseRun();
  // One drawLines call with the painter's pen and clip.
  void DrawLinesByPainter(const CChartPoint* points, size_t count);
  // Before the painter draws what sets pixels only to `colour` (a frame
  // or fill of the pen's colour) or blends `colour` over them (text): the
  // lines of the current run join the batch, which stays open when it is
  // of that colour - its lines may then be written after this drawing, as
  // a pixel of one colour is that colour whatever is drawn over it in the
  // same colour - and everything is flushed otherwise. Tools drawn in one
  // colour then share one batch, their labels and arcs in between.
  void BeforeDrawIn(ChartColor colour);
  // The pen and the brush set pixels to one colour only: the pen's.
  bool DrawsInPenColour() const { return m_state.nullBrush || m_state.brush == m_state.pen; }
  // With the quick ways: true when nothing drawn within the box (right and
  // bottom outside) can reach the clip, so the drawing may be left out.
  // Tools far off the plot cost the painter a walk round every outline and
  // a layout of every label, only to set no pixel.
  bool MissesClip(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
  // The box a pen of the current width may mark around the points.
  bool PenMissesClip(const CChartPoint* points, size_t count) const;
  // On the screen a solid line that leaves the picture is cut to it (a
  // pixel outside it, half the pen more) before it is drawn, its ends
  // rounded to whole pixels: the painter walks, pixel by pixel, the whole
  // stretch of a line it has to bend at the picture's edge, where a line
  // kept within the picture is written into it directly. The tools' rays
  // and extended lines reach far beyond it. False: the line misses the
  // picture and is left out.
  bool CutToPicture(CChartPoint& a, CChartPoint& b) const;
  // The clip lies wholly in the hole of an ellipse's outline (inside the
  // rectangle, right and bottom included).
  bool ClipInsideRing(const CChartRect& rect) const;
  // Where a text of the width starts and where its baseline lies, by the
  // alignment.
  QPoint TextOrigin(int32_t x, int32_t y, int width) const;

  QPainter& m_painter;
  bool m_printing = false;
  State m_state;
  std::vector<State> m_saved;
  std::vector<CChartPoint> m_lines;  // pairs of end points
  std::vector<uint64_t> m_mask;      // the line raster's marks, kept clear
  // Lines of runs since closed (drawn under a state since saved, restored
  // or clipped), all of one colour, written or held by this raster until
  // the next other drawing, other colour or flush. The lines in m_lines
  // are drawn with the current pen and clip.
  std::unique_ptr<CChartLineRaster> m_batch;
  ChartColor m_batchPen = 0;
  std::vector<QLine> m_qlines;
  std::vector<QPoint> m_points;
  // The fonts this surface has used, each with its metrics and the widths
  // of the texts measured in it: a chart of many tools switches between a
  // few fonts and measures the same labels at every tool. On the screen
  // the widths are kept from paint to paint, on a printer by the surface.
  struct FontEntry {
    CChartFont font;
    std::string face;  // the font's own copy of its face name
    QFont qfont;
    QFontMetrics metrics;
    // Its metrics asked once: every label asks for them.
    int ascent = 0;
    int descent = 0;
    int height = 0;
    std::unordered_map<std::string, int> ownWidths;
    std::unordered_map<std::string, int>* widths = nullptr;  // ownWidths or the kept ones
    // Texts laid out once and drawn from their glyphs at every redraw:
    // ownTexts or the kept ones.
    std::unordered_map<std::string, QStaticText> ownTexts;
    std::unordered_map<std::string, QStaticText>* texts = nullptr;
  };
  CChartKeptTexts* m_keptTexts = nullptr;
  int m_laidOutCount = 0;

 public:
  // How many texts this surface laid out (the others came laid out).
  int GetLaidOutCount() const { return m_laidOutCount; }

 private:
  // Places a text of the width by the alignment, fills its background
  // when the text is opaque and draws it in the text colour: `draw` gets
  // the baseline's left end.
  template <class Draw>
  void DrawTextAt(int32_t x, int32_t y, int width, Draw&& draw);
  // The width of the text (in the interface's encoding) in the current font.
  int TextWidth(std::string_view text, const QString& converted);
  static int TextWidthIn(FontEntry& font, std::string_view text, const QString& converted);

  std::vector<std::unique_ptr<FontEntry>> m_fonts;
  FontEntry* m_font = nullptr;  // the one the painter holds
  bool m_fontApplied = false;
  int m_flushCount = 0;

  bool m_directLines = true;
  // The clip is a rectangle this surface knows without asking the painter:
  // the screen picture's clip at the start met with every ClipRect since.
  // A printer page (or a clip of another shape) is left to the painter.
  bool m_clipKnown = false;
  int32_t m_deviceWidth = 0;  // the picture's size, while the clip is known
  int32_t m_deviceHeight = 0;
  // With the clip known and the quick ways, Save, Restore and ClipRect
  // change this surface's state alone, not the painter's, which costs a
  // copy of its whole state each time: the painter takes the clip when it
  // next draws. Decided at the outermost Save.
  bool m_clipInState = false;
  bool m_painterClipSet = false;  // the painter holds m_painterClip
  CChartRect m_painterClip;
  bool m_startClipped = false;  // the painter's clip when it was handed over
  CChartRect m_startClip;
  // Before the painter draws: it takes the surface's clip. `always` even
  // where the painter clips by itself, when it was handed another clip.
  void SyncClip(bool always = false);
  bool m_directChecked = false;
  bool m_directOk = false;  // picture, transform, clip and modes allow it
  uint32_t* m_directPixels = nullptr;
  int32_t m_directStride = 0;
  int32_t m_directWidth = 0;
  int32_t m_directHeight = 0;
  CChartRect m_directClip;
  int m_directCount = 0;
  int m_putBackCount = 0;
  int m_keptCount = 0;
  int m_redrawnRoundChanges = 0;
};
