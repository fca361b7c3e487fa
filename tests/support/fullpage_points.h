// Where a point or object of a full page is on its view's window, through
// the view's own mapping (an object page's zoom, scroll position or
// stretch to the window), so clicks and pixel checks written in page units
// hold at any window size.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include "pages/fullpage/gadget_types.h"
#include "pages/fullpage/ui/fullpage_view.h"

namespace testsupport {

inline QPoint PageToWindow(const CCorvantiViewFullpage& view, int x, int y) {
  const CGadgetPoint p = view.PageToDevicePoint({x, y});
  return {p.x, p.y};
}

inline QRect PageRectToWindow(const CCorvantiViewFullpage& view, const CGadgetRect& page) {
  const CGadgetRect r = view.PageToDeviceRect(page.Normalized());
  return {r.left, r.top, r.Width(), r.Height()};
}

// The middle of a page rectangle as shown (a click there hits the object).
inline QPoint CentreOnWindow(const CCorvantiViewFullpage& view, const CGadgetRect& page) {
  const CGadgetRect r = view.PageToDeviceRect(page.Normalized());
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace testsupport
