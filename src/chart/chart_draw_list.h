// Drawing taken down as the list of the surface calls it made, to be played
// on a surface afterwards. Two lists that hold the same calls draw the same
// pixels over the same picture, which lets a surface keep what a list drew
// and put it back instead of drawing it again (CChartDC::PlayList).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chart/chart_dc.h"

class CChartDrawList : public CChartDC {
 public:
  // Texts are measured on `measure`, the surface the list will be played
  // on, in the font in force at each call.
  explicit CChartDrawList(CChartDC& measure);
  ~CChartDrawList() override;
  CChartDrawList(const CChartDrawList&) = delete;
  CChartDrawList& operator=(const CChartDrawList&) = delete;

  bool IsPrinting() const override { return m_measure.IsPrinting(); }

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
  void Ellipse(const CChartRect& rect) override;
  void InvertRect(const CChartRect& rect, ChartColor color) override;
  void DrawUtf8Text(const CChartRect& box, std::string_view text) override;
  CChartSize GetUtf8TextExtent(std::string_view text) override;
  void SetMapping(CChartSize window, CChartSize viewport) override;
  void ResetMapping() override;
  void ClipDeviceRect(const CChartRect& rect) override;

  // Makes the calls on the surface, in order, and leaves its current point
  // where the drawing left it.
  void PlayOn(CChartDC& dc) const;
  bool Empty() const { return m_calls.ops.empty(); }
  // Calls and points: what playing the list costs, roughly.
  size_t Weight() const { return m_calls.ops.size() + m_calls.points.size(); }
  // A call that changes the surface's state outside every Save/Restore
  // pair (or a Restore of a Save made before the list): playing the list
  // leaves the surface otherwise than it found it.
  bool LeavesStateChanged() const { return m_leavesState; }
  // Every drawing call was made under a clip, and these bound them all
  // (the union of the clips in force); false when one was not, or was
  // clipped in device units.
  bool GetBounds(CChartRect& bounds) const {
    bounds = m_bounds;
    return !m_unbounded;
  }

  enum class EOp : uint8_t {
    kPen,
    kBrush,
    kNullBrush,
    kTextColor,
    kTextBackground,
    kTransparentText,
    kTextAlign,
    kFont,
    kSave,
    kRestore,
    kClip,
    kLine,
    kSegments,
    kPolyline,
    kPolygon,
    kRectangle,
    kFillRect,
    kText,
    kEllipse,
    kInvert,
    kUtf8Text,
    kMapping,
    kResetMapping,
    kClipDevice,
  };
  // Values by call: a rectangle or two points in v, a colour (or width,
  // style, alignment, font flags) in c, points or text bytes from `from`
  // for `count`.
  struct Op {
    EOp op;
    int32_t v[4];
    uint32_t c[3];
    size_t from;
    size_t count;
    bool operator==(const Op&) const = default;
  };
  // The calls with their values; equal calls draw equal pixels.
  struct Calls {
    std::vector<Op> ops;
    std::vector<CChartPoint> points;
    std::string text;   // texts and font faces, end to end
    CChartPoint start;  // the current point before and after
    CChartPoint end;
    // The calls between each outermost Save and its Restore (one tool's
    // drawing), and the box that holds every pixel they may set; an item
    // with a call of unknown reach is bounded by its clips alone, and one
    // drawn without a clip is not bounded.
    struct Item {
      size_t firstOp = 0;
      size_t endOp = 0;
      CChartRect bounds;
      bool drawn = false;
      bool bounded = true;
      bool operator==(const Item&) const = default;
    };
    std::vector<Item> items;
    bool operator==(const Calls&) const = default;
    // The items hold the same calls with the same points and texts, where
    // ever in their arrays those lie.
    bool SameItem(const Item& a, const Calls& other, const Item& b) const;
    // Every call lies in an item.
    bool AllInItems() const;
  };
  const Calls& GetCalls() const;
  // Plays only the items whose bounds meet the rectangle, each whole: the
  // others set no pixel in it and leave the state as they found it.
  void PlayItemsOn(CChartDC& dc, const CChartRect& within) const;
  void PlayItemOn(CChartDC& dc, const Calls::Item& item) const;

 private:
  void Add(EOp op, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, uint32_t c0 = 0, uint32_t c1 = 0,
           uint32_t c2 = 0);
  // A call that sets the state.
  void AddState(EOp op, int32_t a = 0, int32_t b = 0, ChartColor colour = 0);
  // A drawing call of a rectangle, `framed` by the pen.
  void AddShape(EOp op, const CChartRect& r, ChartColor colour, bool framed);
  void AddPoints(EOp op, const CChartPoint* points, size_t count);
  void AddText(EOp op, int32_t a, int32_t b, int32_t c, int32_t d, std::string_view text);
  void StateCall() {
    if (m_depth == 0) m_leavesState = true;
  }
  std::string_view TextOf(const Op& op) const { return std::string_view(m_calls.text).substr(op.from, op.count); }
  // A drawing call: its clip joins the bounds, and the box it may reach
  // within that clip joins its item's (no box: as far as the clip).
  void Drawn(const CChartRect* reach = nullptr);
  // The box a pen of the width in force reaches round the points; false
  // while the width is not known.
  bool PenReach(int32_t left, int32_t top, int32_t right, int32_t bottom, CChartRect& reach) const;
  void PlayOp(CChartDC& dc, const Op& op) const;

  CChartDC& m_measure;
  mutable Calls m_calls;
  int m_depth = 0;
  bool m_leavesState = false;
  // The clip in force by Save level (empty optional: none yet).
  struct ClipLevel {
    bool set = false;
    CChartRect rect;
  };
  std::vector<ClipLevel> m_clips;
  CChartRect m_bounds;
  bool m_anyDrawn = false;
  bool m_unbounded = false;
  // The font and pen width in force: the measuring surface's own until the
  // list sets one, then the one set, by Save level.
  struct StateLevel {
    bool set = false;
    CChartFont font;
    int32_t penWidth = -1;  // -1: the measuring surface's pen
  };
  std::vector<StateLevel> m_levels;
  Calls::Item m_item;  // the item being taken down (m_depth > 0)
};

// A face name kept for the life of the program: surfaces keep the font
// they were handed, so a font played from a list must not point into it.
const char* KeptFaceName(std::string_view face);
