// What the subsystems' install steps share: the running program's main
// window and the page kinds a view may be. Each install step includes this
// instead of another subsystem's wiring.
#pragma once

class CChartViewWnd;
class CCorvantiView;
class CCorvantiViewMonitor;
class CMainFrame;

// The main window of the running program (null before it is made or after
// it went).
CMainFrame* ProgramMainFrame();

// The chart window of a page view, null when it is another kind.
CChartViewWnd* AsChartWindow(CCorvantiView* view);
// The monitor page of a page view, null when it is another kind.
CCorvantiViewMonitor* AsMonitor(CCorvantiView* view);
