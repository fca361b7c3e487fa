// The zoom and font steps of a full page: window-gadget pages zoom their
// gadgets from 40 to 130 percent in steps of 5; object pages step from -5
// (50 percent) to 5 (150 percent); the font step runs from -5 to 5.
#pragma once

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
