#include "app/ui/intraday_wiring.h"

#include "app/ui/page_commands.h"
#include "app/ui/view_kinds.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/today_trades_wnd.h"
#include "shell/ui/main_frame.h"

void SetIntradayPageTabCaption(CCorvantiView* view) {
  if (CCorvantiViewIntraDay* page = AsIntraDay(view)) page->SetTabCaption(std::string());
}

void CreateTodayTradesWindow(CMainFrame& frame) {
  // Owned by the main frame's window; a full page finds it by its name.
  auto* window = new CTodayTradesWnd();
  if (!window->Create(&frame)) delete window;
}
