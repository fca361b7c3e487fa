/*
 * Routes symbols from the quick bar to headline, monitor and intraday pages. WireQuickBar hands
 * the frame's quick tree one shared operations object, and each operation casts the view it is
 * given, doing nothing when the view is of another kind.
 */
#include "app/ui/quick_wiring.h"

#include "app/ui/view_kinds.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/monitor/ui/monitor_view.h"
#include "pages/news/ui/headline_view.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/quick/quick_nodes.h"

namespace {

class CProgramQuickViewOps final : public IQuickViewOps {
 public:
  void HeadlineRelated(CCorvantiView* view, bool on, const std::string& symbol) override {
    if (auto* page = qobject_cast<CCorvantiViewHeadLine*>(view)) page->SetRelatedSymbol(on, symbol);
  }
  int MonitorRowCount(CCorvantiView* view) override {
    CCorvantiViewMonitor* monitor = AsMonitor(view);
    // A view that is not a monitor page counts as 0 rows, the same answer as a monitor page whose
    // row count is 0.
    return monitor ? monitor->GetRowCount() : 0;
  }
  void MonitorEnterAtCurrentRow(CCorvantiView* view, const std::string& symbol) override {
    if (CCorvantiViewMonitor* monitor = AsMonitor(view)) monitor->SetCurrentRowSymbol(symbol);
  }
  void IntradaySetLinked(CCorvantiView* view, const std::string& symbol) override {
    if (CCorvantiViewIntraDay* page = AsIntraDay(view)) page->SetLinkedSymbol(symbol);
  }
};

}  // namespace

void WireQuickBar(CMainFrame& frame) {
  // Keeps nothing of a frame, so one serves every frame of every program.
  static CProgramQuickViewOps ops;
  frame.QuickTree().SetViewOps(ops);
}
