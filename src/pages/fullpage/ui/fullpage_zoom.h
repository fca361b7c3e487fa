// Object pages zoomed or fitted, and window-gadget pages zoomed: the page
// is drawn through one mapping that painting, hit tests, invalidation, the
// editor and the embedded views share. Zoomed, a page larger than its
// window scrolls with the view's own bars; fitted, it is stretched to the
// window.
#pragma once

#include <memory>

#include "pages/fullpage/gadget_types.h"
#include "pages/fullpage/page_zoom.h"

class CCorvantiView;
class CGadgetHost;
struct CFullPage;
class QScrollBar;

class CFullPageZoom {
 public:
  // `view` holds the bars and says the view mode; `host` gives the page's
  // size and repaints it; `page` is read at each use (the view replaces it).
  CFullPageZoom(CCorvantiView& view, CGadgetHost& host, const std::unique_ptr<CFullPage>& page);
  CFullPageZoom(const CFullPageZoom&) = delete;
  CFullPageZoom& operator=(const CFullPageZoom&) = delete;

  // Page to window coordinates of an object page: zoomed, at 96 / (zoom
  // percent x 96 / 100) less the scroll position; fitted, stretched to the
  // window on each axis. Identity for window-gadget pages.
  CObjectPageMapping ObjectPageMapping() const;
  // A zoomed window-gadget page's scroll position.
  CGadgetPoint GetScrollPosition() const;

  // Object pages: the bars follow the page's size at its zoom; each keeps
  // its share of the range.
  void FitScrollSizes();
  void HideObjectPageScrollBars();
  // Window-gadget pages: the bars for the page at its zoom, and the gadgets
  // placed at it (false when the bars are being placed already).
  bool PlaceGadgetScrollBars();
  // The gadgets fitted to the window, without bars.
  void FitGadgets();
  // The gadgets at the page's zoom percent.
  void ZoomGadgets();
  // A zoomed window-gadget page scrolls with the mouse dragged over it
  // (client points).
  void DragZoomedPage(bool leftHeld, CGadgetPoint at);
  // Null until first needed; hidden when not needed.
  QScrollBar* GetPageScrollBar(bool vertical) const { return vertical ? m_vBar : m_hBar; }

 private:
  void MakePageScrollBars();

  CCorvantiView& m_view;
  CGadgetHost& m_host;
  const std::unique_ptr<CFullPage>& m_page;
  // Children of the view: they go with it.
  QScrollBar* m_vBar = nullptr;
  QScrollBar* m_hBar = nullptr;
  // Zoomed display is not entered again while it lays the bars out.
  bool m_placingBars = false;
  // Where the mouse was last over a window-gadget page.
  CGadgetPoint m_dragPoint;
};
