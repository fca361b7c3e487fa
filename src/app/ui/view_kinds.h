// What the subsystems' install steps share: the page kinds a view may be
// (the running program's main window reaches each step through the
// composition's CProgramFrameRef).
// Each install step includes this instead of another subsystem's wiring.
#pragma once

class CChartViewWnd;
class CCorvantiView;
class CCorvantiViewMonitor;
class CCorvantiViewIntraDay;
// The chart window of a page view, null when it is another kind.
CChartViewWnd* AsChartWindow(CCorvantiView* view);
// The monitor page of a page view, null when it is another kind.
CCorvantiViewMonitor* AsMonitor(CCorvantiView* view);
// The intraday page of a page view, null when it is another kind.
CCorvantiViewIntraDay* AsIntraDay(CCorvantiView* view);
