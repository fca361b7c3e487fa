#include "app/ui/monitor_wiring.h"

#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/frame/frame_page_hooks.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/quick/quick_nodes.h"

CCorvantiViewMonitor* AsMonitor(CCorvantiView* view) { return qobject_cast<CCorvantiViewMonitor*>(view); }

void InstallMonitorPageHooks(CFramePageHooks& pages) {
  pages.monitorLoadSymbols = [](CCorvantiView* view, const std::vector<std::string>& symbols, size_t first) {
    CCorvantiViewMonitor* monitor = AsMonitor(view);
    return monitor ? monitor->LoadSymbolList(symbols, first) : size_t{0};
  };
  // A chart opened from a monitor row is the page's linked chart.
  pages.linkChartWithOwner = [](CCorvantiView* chart, CCorvantiView* owner) {
    if (CCorvantiViewMonitor* monitor = AsMonitor(owner)) monitor->SetLinkedChart(chart);
  };
}

void WireMonitorQuickBar(CMainFrame& frame) {
  CQuickViewOps& ops = frame.QuickTree().Ops();
  ops.monitorRowCount = [](CCorvantiView* view) {
    CCorvantiViewMonitor* monitor = AsMonitor(view);
    return monitor ? monitor->GetRowCount() : 0;
  };
  ops.monitorEnterAtCurrentRow = [](CCorvantiView* view, const std::string& symbol) {
    if (CCorvantiViewMonitor* monitor = AsMonitor(view)) monitor->SetCurrentRowSymbol(symbol);
  };
}
