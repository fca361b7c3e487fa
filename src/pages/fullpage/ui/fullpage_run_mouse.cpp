/*
 * Turns client points into page points and hands each mouse event to an object in the list of the
 * current language. A press records the pressed object and, unless a view covers it, makes it the
 * hot one with the focus state; the release goes back to the pressed object only if the pointer is
 * still over it. Moves show item tips and feed a hot list. Both remembered objects are bare
 * pointers into a page that may be replaced, so they are looked up in the current list before they
 * are used.
 */
#include "pages/fullpage/ui/fullpage_run_mouse.h"

#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/view_objects.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/common/run_state.h"

namespace {

// Item presses and item tips wait for this; buttons, lists and symbols answer without it.
bool ObjectMouseLoggedIn() { return GetRunTimeState().dataManagersReady; }

// The first shown object under a page point: the one the mouse acts on.
CGadgetObj* ShownObjectAt(const CGadgetObjList& objects, CGadgetPoint p) {
  // The search runs from the front of the list, so the earlier of two overlapping objects wins.
  // The point is tested as a rectangle one unit wide and high: (40, 25) becomes {40, 25, 41, 26}.
  for (const auto& o : objects)
    if (!o->IsHidden() && o->Intersects({p.x, p.y, p.x + 1, p.y + 1})) return o.get();
  return nullptr;
}

}  // namespace

CFullPageRunMouse::CFullPageRunMouse(CCorvantiView& view, CFullPageGadgetSite& site,
                                     const std::unique_ptr<CFullPage>& page)
    : m_view(view), m_site(site), m_page(page) {}

// Compares addresses without reading through `object`, so a pointer left over from a replaced page
// can be tested. Null, or a page that is no object page, gives false.
bool CFullPageRunMouse::IsCurrentObject(const CGadgetObj* object) const {
  if (object == nullptr || !m_page->IsObjectPage()) return false;
  for (const auto& o : m_page->objects[LayoutOfLanguage(m_site.GetLanguage())])
    if (o.get() == object) return true;
  return false;
}

void CFullPageRunMouse::OnLButtonDown(unsigned flags, CGadgetPoint device) {
  if (!IsCurrentObject(m_hot)) m_hot = nullptr;
  const CGadgetPoint p = m_site.DeviceToPagePoint(device);
  const CGadgetObjList& objects = m_page->objects[LayoutOfLanguage(m_site.GetLanguage())];
  CGadgetObj* object = ShownObjectAt(objects, p);
  // Recorded before the tests below, whereas `m_hot` changes only after them.
  m_pressed = object;
  if (object == nullptr) {
    if (m_hot) m_hot->SetFocusState(false);
    return;
  }
  // An object covered by a view object gets no press and no focus. View objects themselves are
  // exempt from this test.
  if (object->GetKind() != kGadgetKindView && m_site.FindCoveringView(*object) != nullptr) return;
  switch (object->GetKind()) {
    case kGadgetKindItem:
      if (ObjectMouseLoggedIn()) object->OnLButtonDown(flags, p.x, p.y);
      break;
    case kGadgetKindButton:
    case kGadgetKindList: object->OnLButtonDown(flags, p.x, p.y); break;
    case kGadgetKindSymbol: {
      auto* symbol = static_cast<CGadgetSymbolObj*>(object);
      CGadgetSymbolObj* entry = m_site.EntryObject();
      // The former entry is deactivated only while it is in the current list, since its page or
      // language may have changed since.
      if (entry && entry != symbol && IsCurrentObject(entry)) entry->SetActive(false);
      m_view.setFocus();
      m_site.SetEntryObject(symbol);
      symbol->SetActive(true);
      break;
    }
    default: break;
  }
  // The former hot object loses the focus state before the new one takes it. Kinds without a press
  // action above get here too.
  if (m_hot && m_hot != object) m_hot->SetFocusState(false);
  m_hot = object;
  object->SetFocusState(true);
}

void CFullPageRunMouse::OnLButtonUp(unsigned flags, CGadgetPoint device) {
  const CGadgetPoint p = m_site.DeviceToPagePoint(device);
  const CGadgetObjList& objects = m_page->objects[LayoutOfLanguage(m_site.GetLanguage())];
  // A null or outdated pointer fails IsCurrentObject, so a release without a matching press
  // reaches no object here.
  if (IsCurrentObject(m_hot) && IsCurrentObject(m_pressed))
    if (CGadgetObj* object = ShownObjectAt(objects, p); object == m_pressed) object->OnLButtonUp(flags, p.x, p.y);
  m_pressed = nullptr;
  ReleaseLists(flags, p);
}

void CFullPageRunMouse::ReleaseLists(unsigned flags, CGadgetPoint page) {
  // A list ends its thumb drag even when the mouse left it.
  for (const auto& o : m_page->objects[LayoutOfLanguage(m_site.GetLanguage())])
    if (o->GetKind() == kGadgetKindList) o->OnLButtonUp(flags, page.x, page.y);
}

void CFullPageRunMouse::OnLButtonDblClk(unsigned flags, CGadgetPoint device) {
  const CGadgetPoint p = m_site.DeviceToPagePoint(device);
  const CGadgetObjList& objects = m_page->objects[LayoutOfLanguage(m_site.GetLanguage())];
  if (CGadgetObj* object = ShownObjectAt(objects, p); object && object->GetKind() == kGadgetKindList)
    static_cast<CGadgetListObj*>(object)->OnLButtonDblClk(flags, p.x, p.y);
}

void CFullPageRunMouse::OnMouseMove(unsigned flags, CGadgetPoint device) {
  m_view.setCursor(Qt::ArrowCursor);
  if (ObjectMouseLoggedIn()) {
    const CGadgetPoint p = m_site.DeviceToPagePoint(device);
    CGadgetObj* object = ShownObjectAt(m_page->objects[LayoutOfLanguage(m_site.GetLanguage())], p);
    if (object != nullptr && object->GetKind() == kGadgetKindItem && m_site.FindCoveringView(*object) == nullptr) {
      static_cast<CGadgetItemObj*>(object)->ShowItemTip(flags, p.x, p.y);
    } else if (m_site.HasGadgetTip()) {
      // Reached when the pointer is over no item, or over one covered by a view, while a tip is
      // still up.
      m_site.ClearGadgetTip();
      m_view.HideToolTip();
    }
  }
  if (!IsCurrentObject(m_hot)) {
    m_hot = nullptr;
    return;
  }
  // A hot list gets the moves wherever the pointer is, so a thumb drag goes on outside its bounds.
  if (m_hot->GetKind() == kGadgetKindList) {
    const CGadgetPoint p = m_site.DeviceToPagePoint(device);
    static_cast<CGadgetListObj*>(m_hot)->OnMouseMove(flags, p.x, p.y);
  }
}
