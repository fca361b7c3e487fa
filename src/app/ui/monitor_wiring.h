// The monitor page in the composed program: the frame's symbol lists, the
// quick bar and the charts it opens reach the page's own operations.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/view_kinds.h"
#include "pages/monitor/ui/monitor_view.h"

class CChartViewWnd;
class CCorvantiView;
class CCorvantiViewMonitor;
class CProgramFrameRef;
class IIntraSheetHost;

// A chart's related-monitor commands (next and previous row symbol, go to
// the page; 0 asks whether one is linked) reach the page that last opened
// a row in it. False when no page is linked.
bool RunChartRelatedMonitor(CChartViewWnd& wnd, int command);

// The monitor page's windows of its own: the floating copy of a page and
// the intraday detail sheet of its current row; the desktop's printer.
// Its connection question reaches `frame`'s connection; its detail sheet
// asks `sheets`. Both outlive the host.
std::unique_ptr<CCorvantiViewMonitor::IHost> MakeProgramMonitorHost(const CProgramFrameRef& frame,
                                                                    IIntraSheetHost& sheets);
