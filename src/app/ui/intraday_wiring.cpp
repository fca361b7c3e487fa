#include "app/ui/intraday_wiring.h"

#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/today_trades_wnd.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/quick/quick_nodes.h"

CCorvantiViewIntraDay* AsIntraDay(CCorvantiView* view) { return qobject_cast<CCorvantiViewIntraDay*>(view); }

void SetIntradayPageTabCaption(CCorvantiView* view) {
  if (CCorvantiViewIntraDay* page = AsIntraDay(view)) page->SetTabCaption(std::string());
}

void WireIntradayQuickBar(CMainFrame& frame) {
  frame.QuickTree().Ops().intradaySetLinked = [](CCorvantiView* view, const std::string& symbol) {
    if (CCorvantiViewIntraDay* page = AsIntraDay(view)) page->SetLinkedSymbol(symbol);
  };
}

void CreateTodayTradesWindow(CMainFrame& frame) {
  // Owned by the main frame's window; a full page finds it by its name.
  auto* window = new CTodayTradesWnd();
  if (!window->Create(&frame)) delete window;
}
