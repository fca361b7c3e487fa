// The monitor page in the composed program: the frame's symbol lists, the
// quick bar and the charts it opens reach the page's own operations.
#pragma once

#include "pages/monitor/ui/monitor_view.h"

class CChartViewWnd;
class CCorvantiView;
class CCorvantiViewMonitor;
class CMainFrame;
struct CFramePageHooks;

// The monitor page of a page view, null when it is another kind.
CCorvantiViewMonitor* AsMonitor(CCorvantiView* view);

// The child frame's page commands for monitor pages: symbol lists fill
// rows, and a chart opened for a page links back to it.
void InstallMonitorPageHooks(CFramePageHooks& pages);

// Every chart's related-monitor commands (next and previous row symbol,
// go to the page) reach the page that last opened a row in it.
void WireChartRelatedMonitor(CChartViewWnd& wnd);

// The monitor page's windows of its own: the floating copy of a page and
// the intraday detail sheet of its current row; the desktop's printer.
CCorvantiViewMonitor::IHost& ProgramMonitorHost();
// The page's detail side reaches its sheet and the page's data client.
void WireMonitorDetailSheet(CCorvantiViewMonitor& page);
// The tags a view's intraday loader asks under: the per-tick history and
// its recorder, the live transaction ticker, the queue fields.
struct CDetailSheetTags {
  uint16_t history = 0;
  uint16_t ticker = 0;
  uint16_t queue = 0;
};
// A view's intraday loader reaches its sheet (made beside the view on first
// use) and the view's data client.
void WireDetailSheet(CCorvantiView& view, CMonitorDetailTicks& detail, const CDetailSheetTags& tags);

// The quick bar's symbols go into the current row of a monitor page.
void WireMonitorQuickBar(CMainFrame& frame);
