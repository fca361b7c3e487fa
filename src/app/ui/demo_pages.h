// The demo's pages: scripts/run starts the terminal with "--demo-chart
// <code>", "--demo-monitor <codes>" and "--demo-page <name>", and the active
// workspace gets the demo chart, beside it the demo monitor page, and the
// served full page once it has arrived (demo_chart.h, demo_monitor.h,
// demo_fullpage.h).
#pragma once

#include <string>
#include <vector>

class CMainFrame;

// Opens the pages the arguments ask for, the chart first; the full page
// follows when its file is there.
void OpenDemoPages(CMainFrame& frame, const std::vector<std::string>& arguments);
