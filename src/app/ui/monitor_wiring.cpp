#include "app/ui/monitor_wiring.h"

#include <QtCore/QPointer>

#include "app/ui/chart_wiring.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_hooks.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/quick/quick_nodes.h"

namespace {
// The chart's related-monitor commands.
constexpr int kCmdMonitorNextSymbol = 33834;
constexpr int kCmdMonitorGotoPage = 33836;
}  // namespace

CCorvantiViewMonitor* AsMonitor(CCorvantiView* view) { return qobject_cast<CCorvantiViewMonitor*>(view); }

void InstallMonitorPageHooks(CFramePageHooks& pages) {
  pages.monitorLoadSymbols = [](CCorvantiView* view, const std::vector<std::string>& symbols, size_t first) {
    CCorvantiViewMonitor* monitor = AsMonitor(view);
    return monitor ? monitor->LoadSymbolList(symbols, first) : size_t{0};
  };
  // A chart opened from a monitor row is the page's linked chart.
  pages.linkChartWithOwner = [](CCorvantiView* chart, CCorvantiView* owner) {
    CCorvantiViewMonitor* monitor = AsMonitor(owner);
    if (!monitor) return;
    monitor->SetLinkedChart(chart);
    CChartViewWnd* wnd = AsChartWindow(chart);
    if (!wnd) return;
    // The chart's related-monitor commands walk the page's rows, or go to it.
    wnd->GetChart().CommandHooks().relatedMonitor = [page = QPointer<CCorvantiViewMonitor>(monitor),
                                                     self = QPointer<CChartViewWnd>(wnd)](int command) {
      if (!page || !self || page->GetLinkedChart() != self.data()) return false;
      if (command == kCmdMonitorGotoPage) {
        auto* frame = qobject_cast<CCorvantiFrame*>(page->window());
        for (QWidget* w = page->parentWidget(); !frame && w; w = w->parentWidget())
          frame = qobject_cast<CCorvantiFrame*>(w);
        if (!frame) return false;
        frame->ActivatePageView(page.data());
        return true;
      }
      const std::string symbol = command == kCmdMonitorNextSymbol ? page->NextRowSymbol() : page->PreviousRowSymbol();
      if (symbol.empty()) return false;
      self->GetChart().LinkSymbol(0, symbol, false);
      return true;
    };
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
