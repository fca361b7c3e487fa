// The run-mode mouse of an object page: presses, releases, double clicks
// and moves (client points) go to the shown object under the point, lists
// end their thumb drags, item objects show their tips, and a clicked symbol
// object becomes the page's entry.
#pragma once

#include <memory>

#include "pages/fullpage/gadget_types.h"

class CCorvantiView;
class CFullPageGadgetSite;
class CGadgetObj;
struct CFullPage;

class CFullPageRunMouse {
 public:
  // `view` takes the focus and shows the cursor; `site` maps points and
  // keeps the entry; `page` is read at each use (the view replaces it).
  CFullPageRunMouse(CCorvantiView& view, CFullPageGadgetSite& site, const std::unique_ptr<CFullPage>& page);
  CFullPageRunMouse(const CFullPageRunMouse&) = delete;
  CFullPageRunMouse& operator=(const CFullPageRunMouse&) = delete;

  void OnLButtonDown(unsigned flags, CGadgetPoint device);
  void OnLButtonUp(unsigned flags, CGadgetPoint device);
  void OnLButtonDblClk(unsigned flags, CGadgetPoint device);
  void OnMouseMove(unsigned flags, CGadgetPoint device);
  // Every list of the current list gets the release (ends thumb drags).
  void ReleaseLists(unsigned flags, CGadgetPoint page);
  // A new page: nothing is pressed or hot.
  void Forget() { m_pressed = m_hot = nullptr; }

 private:
  // Whether the object is in the current list (pressed and hot objects
  // are checked before use: the page may have changed since).
  bool IsCurrentObject(const CGadgetObj* object) const;

  CCorvantiView& m_view;
  CFullPageGadgetSite& m_site;
  const std::unique_ptr<CFullPage>& m_page;
  CGadgetObj* m_pressed = nullptr;
  CGadgetObj* m_hot = nullptr;
};
