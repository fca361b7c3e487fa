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
