// The view, button and list objects of an object page on the window side:
// the views embedded in view objects, the button action, the lookups the
// objects ask of the page, and the run-mode mouse of object pages.
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/view_objects.h"
#include "platform/trim.h"
#include "shell/ui/news/news_windows.h"
#include "shell/ui/view/gadget_hosted_view.h"
#include "shell/ui/view/view_registry.h"
#include "store/common/run_state.h"

namespace {

bool ObjectMouseLoggedIn() { return GetRunTimeState().dataManagersReady; }

// The first shown object under a page point: the one the mouse acts on.
CGadgetObj* ShownObjectAt(const CGadgetObjList& objects, CGadgetPoint p) {
  for (const auto& o : objects)
    if (!o->IsHidden() && o->Intersects({p.x, p.y, p.x + 1, p.y + 1})) return o.get();
  return nullptr;
}

}  // namespace

// ---- lookups the objects ask of the page ----

bool CCorvantiViewFullpage::IsCurrentObject(const CGadgetObj* object) const {
  if (object == nullptr || !m_page->IsObjectPage()) return false;
  for (const auto& o : m_page->objects[CurrentLayout()])
    if (o.get() == object) return true;
  return false;
}

// ---- embedded views ----

void CCorvantiViewFullpage::ShowInViewObject(CGadgetViewObj& object, const std::string& symbol) {
  if (object.GetHostedView() == nullptr || object.IsHidden()) return;
  std::string text = symbol;
  if (text.empty()) {
    if (object.m_defaultSymbol.empty()) return;
    text = object.m_defaultSymbol;
  }
  const size_t comma = text.find(',');
  if (comma != std::string::npos && comma > 0 && comma + 1 < text.size())
    object.GetHostedView()->ShowSymbols(text.substr(0, comma), text.substr(comma + 1));
  else
    object.GetHostedView()->ShowSymbols(text, {});
}

void CCorvantiViewFullpage::MakeHostedViews() {
  if (!m_page->IsObjectPage() || m_bEditMode) return;
  for (auto& object : m_page->objects[CurrentLayout()])
    if (auto* view = AsViewObj(object.get())) view->CreateAfterLoad();
}

void CCorvantiViewFullpage::HideHostedViews() {
  if (!m_page->IsObjectPage()) return;
  for (int layout : {kLayoutEnglish, kLayoutChinese})
    for (auto& object : m_page->objects[layout])
      if (auto* view = AsViewObj(object.get())) view->HideHostedView();
}

void CCorvantiViewFullpage::ApplyHostedLanguage() {
  if (!m_page->IsObjectPage()) return;
  for (auto& object : m_page->objects[CurrentLayout()])
    if (auto* view = AsViewObj(object.get())) view->ApplyHostedLanguage(m_nLanguage);
}

// ---- the button action ----

void CCorvantiViewFullpage::OnButtonAction(CGadgetButtonObj& button) {
  auto& list = CurrentObjects();
  if (button.m_name.rfind("_cmd", 0) == 0) {
    for (auto& object : list) {
      auto* view = AsViewObj(object.get());
      if (view == nullptr || view->m_viewType != CGadgetViewObj::kTypeHeadline) continue;
      auto* owner = dynamic_cast<CNewsSearchOwner*>(HostedWindowOf(*view));
      if (owner == nullptr) continue;
      CNewsSearchDlg dialog(owner, this);
      dialog.SetSearchDefaults(std::string(Trim(m_strSymbol)), 2, 6, 3);
      dialog.exec();
    }
    return;
  }
  std::vector<CGadgetViewObj*> switched;
  for (auto& object : list)
    if (auto* view = AsViewObj(object.get()); view && GadgetEqualNoCase(view->m_switchButton, button.m_name))
      switched.push_back(view);
  if (!switched.empty()) {
    // The first decides for all of them.
    const bool show = switched.front()->IsHidden();
    for (CGadgetViewObj* view : switched) {
      view->SetHidden(!show);
      if (!show) {
        view->HideHostedView();
        m_site->InvalidateView();
        continue;
      }
      if (view->GetHostedView() == nullptr) view->ShowHostedView(false);
      if (!ObjectMouseLoggedIn()) continue;
      m_site->InvalidateView();
      if (!view->m_controlSymbol.empty()) {
        if (auto* symbol = dynamic_cast<CGadgetSymbolObj*>(FindObjectByName(view->m_controlSymbol)))
          ShowInViewObject(*view, symbol->m_actionSymbol);
      } else if (!view->m_defaultSymbol.empty()) {
        ShowInViewObject(*view, {});
      }
    }
  }
  m_site->InvalidateView();
  setFocus();
}

// ---- run-mode mouse of an object page ----

CGadgetPoint CCorvantiViewFullpage::DeviceToPagePoint(CGadgetPoint device) const {
  const CGadgetRect r = DeviceToPageRect({device.x, device.y, device.x, device.y});
  return {r.left, r.top};
}

void CCorvantiViewFullpage::OnRunLButtonDown(unsigned flags, CGadgetPoint device) {
  if (!IsCurrentObject(m_pHotObject)) m_pHotObject = nullptr;
  const CGadgetPoint p = DeviceToPagePoint(device);
  CGadgetObj* object = ShownObjectAt(CurrentObjects(), p);
  m_pPressedObject = object;
  if (object == nullptr) {
    if (m_pHotObject) m_pHotObject->SetFocusState(false);
    return;
  }
  if (object->GetKind() != kGadgetKindView && FindCoveringView(*object) != nullptr) return;
  switch (object->GetKind()) {
    case kGadgetKindItem:
      if (ObjectMouseLoggedIn()) object->OnLButtonDown(flags, p.x, p.y);
      break;
    case kGadgetKindButton:
    case kGadgetKindList: object->OnLButtonDown(flags, p.x, p.y); break;
    case kGadgetKindSymbol: {
      auto* symbol = static_cast<CGadgetSymbolObj*>(object);
      if (m_pEntryObject && m_pEntryObject != symbol && IsCurrentObject(m_pEntryObject))
        m_pEntryObject->SetActive(false);
      setFocus();
      m_pEntryObject = symbol;
      symbol->SetActive(true);
      break;
    }
    default: break;
  }
  if (m_pHotObject && m_pHotObject != object) m_pHotObject->SetFocusState(false);
  m_pHotObject = object;
  object->SetFocusState(true);
}

void CCorvantiViewFullpage::OnRunLButtonUp(unsigned flags, CGadgetPoint device) {
  const CGadgetPoint p = DeviceToPagePoint(device);
  if (IsCurrentObject(m_pHotObject) && IsCurrentObject(m_pPressedObject))
    if (CGadgetObj* object = ShownObjectAt(CurrentObjects(), p); object == m_pPressedObject)
      object->OnLButtonUp(flags, p.x, p.y);
  m_pPressedObject = nullptr;
  ReleaseLists(flags, p);
}

void CCorvantiViewFullpage::ReleaseLists(unsigned flags, CGadgetPoint page) {
  // A list ends its thumb drag even when the mouse left it.
  for (const auto& o : CurrentObjects())
    if (o->GetKind() == kGadgetKindList) o->OnLButtonUp(flags, page.x, page.y);
}

void CCorvantiViewFullpage::OnRunLButtonDblClk(unsigned flags, CGadgetPoint device) {
  const CGadgetPoint p = DeviceToPagePoint(device);
  if (CGadgetObj* object = ShownObjectAt(CurrentObjects(), p); object && object->GetKind() == kGadgetKindList)
    static_cast<CGadgetListObj*>(object)->OnLButtonDblClk(flags, p.x, p.y);
}

void CCorvantiViewFullpage::OnRunMouseMove(unsigned flags, CGadgetPoint device) {
  setCursor(Qt::ArrowCursor);
  if (ObjectMouseLoggedIn()) {
    const CGadgetPoint p = DeviceToPagePoint(device);
    CGadgetObj* object = ShownObjectAt(CurrentObjects(), p);
    if (object != nullptr && object->GetKind() == kGadgetKindItem && FindCoveringView(*object) == nullptr) {
      static_cast<CGadgetItemObj*>(object)->ShowItemTip(flags, p.x, p.y);
    } else if (m_site->HasGadgetTip()) {
      m_site->ClearGadgetTip();
      HideToolTip();
    }
  }
  if (!IsCurrentObject(m_pHotObject)) {
    m_pHotObject = nullptr;
    return;
  }
  if (m_pHotObject->GetKind() == kGadgetKindList) {
    const CGadgetPoint p = DeviceToPagePoint(device);
    static_cast<CGadgetListObj*>(m_pHotObject)->OnMouseMove(flags, p.x, p.y);
  }
}
