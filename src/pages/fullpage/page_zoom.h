// The zoom and font steps of a full page: window-gadget pages zoom their
// gadgets from 40 to 130 percent in steps of 5; object pages step from -5
// (50 percent) to 5 (150 percent); the font step runs from -5 to 5.
#pragma once

#include <cstdint>

#include "pages/fullpage/gadget_types.h"

inline constexpr int kGadgetZoomMin = 40;
inline constexpr int kGadgetZoomMax = 130;
inline constexpr int kGadgetZoomStep = 5;
inline constexpr int kObjectZoomSteps = 5;
inline constexpr int kFontSteps = 5;

inline int GadgetZoomIn(int percent) { return percent < kGadgetZoomMax ? percent + kGadgetZoomStep : percent; }
inline int GadgetZoomOut(int percent) { return percent > kGadgetZoomMin ? percent - kGadgetZoomStep : percent; }
// Zooming in on an object page lowers its step (the page's own order).
inline int ObjectZoomIn(int step) { return step > -kObjectZoomSteps ? step - 1 : step; }
inline int ObjectZoomOut(int step) { return step < kObjectZoomSteps ? step + 1 : step; }
inline int ObjectZoomPercent(int step) { return 100 + 10 * step; }
inline int FontStepUp(int step) { return step < kFontSteps ? step + 1 : step; }
inline int FontStepDown(int step) { return step >= -kFontSteps + 1 ? step - 1 : step; }

// Which own scroll bars a zoomed window-gadget page shows in a window
// (sizes in pixels) and their ranges: a bar is needed where the page is
// larger than the window; a shown bar takes its thickness from the other
// direction before that is compared, and from its range.
struct CGadgetScrollBars {
  bool vertical = false;
  bool horizontal = false;
  int verticalRange = 0;
  int horizontalRange = 0;
  bool operator==(const CGadgetScrollBars&) const = default;
};
inline CGadgetScrollBars ComputeGadgetScrollBars(int windowWidth, int windowHeight, int pageWidth, int pageHeight,
                                                 int barWidth, int barHeight) {
  CGadgetScrollBars bars;
  bars.vertical = pageHeight > windowHeight;
  bars.horizontal = pageWidth > windowWidth;
  if (bars.vertical && !bars.horizontal) bars.horizontal = pageWidth > windowWidth - barWidth;
  if (bars.horizontal && !bars.vertical) bars.vertical = pageHeight > windowHeight - barHeight;
  if (bars.vertical) bars.verticalRange = pageHeight - windowHeight + (bars.horizontal ? barHeight : 0);
  if (bars.horizontal) bars.horizontalRange = pageWidth - windowWidth + (bars.vertical ? barWidth : 0);
  return bars;
}

// How an object page maps its own coordinates to the window's. Zoomed, a
// page of zoom percent p is drawn at 96 / (p * 96 / 100) (so 50 percent
// shows it twice as large, 150 percent at two thirds) and scrolls; fitted,
// it is stretched to the window on each axis and does not scroll.
struct CObjectPageMapping {
  int64_t numX = 1, denX = 1, numY = 1, denY = 1;
  CGadgetPoint scroll;

  bool IsIdentity() const { return numX == denX && numY == denY && scroll.x == 0 && scroll.y == 0; }
  double ScaleX() const { return static_cast<double>(numX) / static_cast<double>(denX); }
  double ScaleY() const { return static_cast<double>(numY) / static_cast<double>(denY); }
  CGadgetPoint ToDevice(CGadgetPoint p) const {
    return {static_cast<int32_t>(Scale(p.x, numX, denX) - scroll.x),
            static_cast<int32_t>(Scale(p.y, numY, denY) - scroll.y)};
  }
  CGadgetPoint ToPage(CGadgetPoint p) const {
    return {static_cast<int32_t>(Scale(int64_t{p.x} + scroll.x, denX, numX)),
            static_cast<int32_t>(Scale(int64_t{p.y} + scroll.y, denY, numY))};
  }
  CGadgetRect ToDevice(const CGadgetRect& r) const {
    const CGadgetPoint a = ToDevice(CGadgetPoint{r.left, r.top});
    const CGadgetPoint b = ToDevice(CGadgetPoint{r.right, r.bottom});
    return CGadgetRect{a.x, a.y, b.x, b.y}.Normalized();
  }
  CGadgetRect ToPage(const CGadgetRect& r) const {
    const CGadgetPoint a = ToPage(CGadgetPoint{r.left, r.top});
    const CGadgetPoint b = ToPage(CGadgetPoint{r.right, r.bottom});
    return CGadgetRect{a.x, a.y, b.x, b.y}.Normalized();
  }
  // The page's size on the window (the scroll sizes of a zoomed page).
  CGadgetSize DeviceSize(CGadgetSize page) const {
    return {static_cast<int32_t>(Scale(page.cx, numX, denX)), static_cast<int32_t>(Scale(page.cy, numY, denY))};
  }

 private:
  // v * num / den rounded to the nearest, halves away from zero (both
  // factors are positive).
  static int64_t Scale(int64_t v, int64_t num, int64_t den) {
    if (num <= 0 || den <= 0) return v;
    const int64_t n = v * num;
    return n >= 0 ? (n + den / 2) / den : -((-n + den / 2) / den);
  }
};

// How far past an object's rectangle its drawing may reach on the window:
// outlines and pens reach two page units beyond it, stretched with the page.
inline int OutlineReach(const CObjectPageMapping& m) {
  const double scale = m.ScaleX() > m.ScaleY() ? m.ScaleX() : m.ScaleY();
  return 1 + static_cast<int>(2.0 * (scale > 1.0 ? scale : 1.0) + 0.999);
}

inline CObjectPageMapping ZoomedObjectPageMapping(int zoomPercent, CGadgetPoint scroll) {
  CObjectPageMapping m;
  const int64_t extent = int64_t{zoomPercent} * 96 / 100;
  if (extent > 0) {
    m.numX = m.numY = 96;
    m.denX = m.denY = extent;
  }
  m.scroll = scroll;
  return m;
}

// A page or window without size is shown as it is.
inline CObjectPageMapping FittedObjectPageMapping(CGadgetSize page, int clientWidth, int clientHeight) {
  CObjectPageMapping m;
  if (page.cx > 0 && page.cy > 0 && clientWidth > 0 && clientHeight > 0) {
    m.numX = clientWidth;
    m.denX = page.cx;
    m.numY = clientHeight;
    m.denY = page.cy;
  }
  return m;
}

// A scroll bar's position after the page's size on the window changed: the
// same share of the new range, 0 when nothing is left to scroll or nothing
// was before; an unchanged range keeps the position.
inline int RefitScrollPosition(int position, int oldRange, int newRange) {
  if (newRange <= 0 || oldRange <= 0 || position <= 0) return 0;
  if (newRange == oldRange) return position < newRange ? position : newRange;
  const int64_t moved = (int64_t{position} * newRange + oldRange / 2) / oldRange;
  return static_cast<int>(moved < newRange ? moved : newRange);
}
