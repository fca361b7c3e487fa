// The monitor page in the composed program: the frame's symbol lists, the
// quick bar and the charts it opens reach the page's own operations.
#pragma once

#include "app/ui/detail_sheet_wiring.h"
#include "app/ui/view_kinds.h"
#include "pages/monitor/ui/monitor_view.h"

class CChartViewWnd;
class CCorvantiView;
class CCorvantiViewMonitor;
struct CFramePageHooks;

// The child frame's page commands for monitor pages: symbol lists fill
// rows, and a chart opened for a page links back to it.
void InstallMonitorPageHooks(CFramePageHooks& pages);

// A chart's related-monitor commands (next and previous row symbol, go to
// the page; 0 asks whether one is linked) reach the page that last opened
// a row in it. False when no page is linked.
bool RunChartRelatedMonitor(CChartViewWnd& wnd, int command);

// The monitor page's windows of its own: the floating copy of a page and
// the intraday detail sheet of its current row; the desktop's printer.
CCorvantiViewMonitor::IHost& ProgramMonitorHost();
// The page's detail side reaches its sheet and the page's data client.
void WireMonitorDetailSheet(CCorvantiViewMonitor& page);
