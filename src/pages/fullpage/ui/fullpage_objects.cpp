// The view and button objects of an object page on the window side: the
// symbols shown by embedded views and the button action.
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/view_objects.h"
#include "platform/trim.h"
#include "shell/ui/news/news_windows.h"
#include "store/common/run_state.h"

// ---- embedded views ----

void CCorvantiViewFullpage::ShowInViewObject(CGadgetViewObj& object, const std::string& symbol) {
  if (object.GetHostedView() == nullptr || object.IsHidden()) return;
  std::string text = symbol;
  if (text.empty()) {
    // With neither a symbol nor a default the hosted view keeps what it shows.
    if (object.m_defaultSymbol.empty()) return;
    text = object.m_defaultSymbol;
  }
  const size_t comma = text.find(',');
  // Split only when both sides have text: "700,5" gives "700" and "5", while "700," or ",5" goes
  // through whole.
  if (comma != std::string::npos && comma > 0 && comma + 1 < text.size())
    object.GetHostedView()->ShowSymbols(text.substr(0, comma), text.substr(comma + 1));
  else
    object.GetHostedView()->ShowSymbols(text, {});
}

// ---- the button action ----

void CCorvantiViewFullpage::OnButtonAction(CGadgetButtonObj& button) {
  auto& list = m_site->CurrentObjects();
  // A name starting with "_cmd" opens the search dialog, one after another, for each headline view
  // whose window supports it, and never switches views.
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
  // If the first view is hidden and the second shown, both end up shown.
  if (!switched.empty()) {
    // The first decides for all of them.
    const bool show = switched.front()->IsHidden();
    for (CGadgetViewObj* view : switched) {
      // Must precede ShowInViewObject, which ignores hidden views.
      view->SetHidden(!show);
      if (!show) {
        view->HideHostedView();
        m_site->InvalidateView();
        continue;
      }
      // Without a hosted view ShowInViewObject would return at once.
      if (view->GetHostedView() == nullptr) view->ShowHostedView(false);
      // Until the data managers are ready the view appears without being given a symbol.
      if (!AreDataManagersReady()) continue;
      m_site->InvalidateView();
      // A control symbol takes precedence; the default then serves only when that object's action
      // symbol is empty.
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
