// The demo's chart: scripts/run starts the terminal on its demo program
// folder with "--demo-chart <code>", and the first workspace gets a chart
// page of that loopback instrument with a volume pane and a moving average,
// loaded and following live updates once the program is online. (Chart
// pages are not kept in workspace files yet, so the demo makes it at each
// start.)
#pragma once

#include <optional>
#include <string>
#include <vector>

class CChartViewWnd;
class CMainFrame;

// The code after "--demo-chart" on the command line, if any.
std::optional<std::string> DemoChartCode(const std::vector<std::string>& arguments);

// Opens the chart in the active workspace; null when there is none or the
// code is not one a chart can take.
CChartViewWnd* OpenDemoChart(CMainFrame& frame, const std::string& code);
