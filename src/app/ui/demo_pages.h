// The demo's pages: scripts/run starts the terminal with "--demo-chart
// <code>" and "--demo-monitor <codes>", and the active workspace gets the
// demo chart and, beside it, the demo monitor page (demo_chart.h,
// demo_monitor.h).
#pragma once

#include <string>
#include <vector>

class CMainFrame;

// Opens the pages the arguments ask for, the chart first.
void OpenDemoPages(CMainFrame& frame, const std::vector<std::string>& arguments);
