// The option page in the composed program: the child frame's and the
// quick bar's underlying, and the tab caption of a ".O" tab.
#include "app/ui/page_commands.h"

#include "pages/option/ui/option_view.h"

void SetOptionPageUnderlying(CCorvantiView* view, const std::string& symbol) {
  if (auto* page = qobject_cast<CCorvantiViewOption*>(view)) page->SetUnderlying(symbol);
}

bool SetOptionPageTabCaption(CCorvantiView* view) {
  auto* page = qobject_cast<CCorvantiViewOption*>(view);
  if (page) page->SetTabCaption(std::string());
  return page != nullptr;
}
