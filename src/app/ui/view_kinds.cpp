#include "app/ui/view_kinds.h"

#include "chart/ui/chart_view_wnd.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/app.h"
#include "shell/ui/main_frame.h"

CMainFrame* ProgramMainFrame() {
  CCorvantiApp* app = CCorvantiApp::Instance();
  CMainFrameHost* host = app ? app->GetMainFrame() : nullptr;
  return host ? qobject_cast<CMainFrame*>(host->Window()) : nullptr;
}

CChartViewWnd* AsChartWindow(CCorvantiView* view) { return qobject_cast<CChartViewWnd*>(view); }

CCorvantiViewMonitor* AsMonitor(CCorvantiView* view) { return qobject_cast<CCorvantiViewMonitor*>(view); }
