#include "app/ui/option_wiring.h"

#include "pages/option/ui/option_view.h"
#include "shell/ui/frame/frame_page_hooks.h"

void InstallOptionPageHooks(CFramePageHooks& pages) {
  pages.optionSetUnderlying = [](CCorvantiView* view, const std::string& symbol) {
    if (auto* page = qobject_cast<CCorvantiViewOption*>(view)) page->SetUnderlying(symbol);
  };
  pages.setTabCaption = [next = pages.setTabCaption](CCorvantiView* view) {
    if (auto* page = qobject_cast<CCorvantiViewOption*>(view)) {
      page->SetTabCaption(std::string());
      return;
    }
    if (next) next(view);
  };
}
