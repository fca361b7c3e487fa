#include "app/ui/demo_pages.h"

#include <algorithm>

#include "app/ui/demo_chart.h"
#include "app/ui/demo_fullpage.h"
#include "app/ui/demo_monitor.h"
#include "chart/chart_view_types.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"

namespace {

// The demo runs with the same arguments at every start and the workspace
// it saved comes back first: a page the workspace already holds is not
// made again.
CChartViewWnd* FindChartOf(CCorvantiFrame& child, const std::string& code) {
  const std::string wanted = TrimUpper(code);
  for (CChartViewWnd* wnd : child.findChildren<CChartViewWnd*>())
    if (TrimUpper(wnd->GetSeriesSymbol(0)) == wanted) return wnd;
  return nullptr;
}

// The codes a monitor page lists: its grid's once it is set up, else the
// rows its page file gave.
std::vector<std::string> ListedCodes(CCorvantiViewMonitor& monitor) {
  CMonitorPage& page = monitor.Page();
  std::vector<std::string> codes;
  if (page.IsGridReady()) {
    for (int row = 1; row <= page.GetRowCount(); ++row) codes.push_back(TrimUpper(monitor.Grid().GetValue(row, 0)));
  } else {
    for (const std::string& code : page.GetRowSymbols()) codes.push_back(TrimUpper(code));
  }
  return codes;
}

CCorvantiViewMonitor* FindMonitorOf(CCorvantiFrame& child, const std::vector<std::string>& codes) {
  for (CCorvantiViewMonitor* monitor : child.findChildren<CCorvantiViewMonitor*>()) {
    const std::vector<std::string> listed = ListedCodes(*monitor);
    if (std::all_of(codes.begin(), codes.end(), [&](const std::string& code) {
          return std::find(listed.begin(), listed.end(), TrimUpper(code)) != listed.end();
        }))
      return monitor;
  }
  return nullptr;
}

}  // namespace

void OpenDemoPages(CMainFrame& frame, const std::vector<std::string>& arguments) {
  CCorvantiFrame* child = frame.ActiveChildFrame();
  if (!child) return;
  if (const std::optional<std::string> code = DemoChartCode(arguments)) {
    if (CChartViewWnd* chart = FindChartOf(*child, *code))
      AddDemoAverageOnceLoaded(*chart);
    else
      OpenDemoChart(frame, *code);
  }
  if (const auto codes = DemoMonitorCodes(arguments)) {
    // The monitor is the page the demo shows first, made or found.
    if (CCorvantiViewMonitor* monitor = FindMonitorOf(*child, *codes))
      child->ActivatePageView(monitor);
    else
      OpenDemoMonitor(frame, *codes);
  }
  // The full page comes with the login's downloads, in a tab of its own.
  if (const auto page = DemoPageName(arguments)) OpenDemoFullPageWhenThere(frame, *page);
}
