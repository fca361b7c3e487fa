// The demo's chart: scripts/run starts the terminal on its demo program
// folder with "--demo-chart <code>", and the first workspace gets a chart
// page of that loopback instrument with a volume pane and a moving average,
// loaded and following live updates once the program is online. A later
// start finds the chart in the workspace and gives it the moving average if
// it lacks one (a first run that ended before the chart was ever shown).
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

// Puts the demo's moving average over the chart's prices once they are
// loaded, unless the price pane has a study by then (a chart restored from
// the workspace with its own).
void AddDemoAverageOnceLoaded(CChartViewWnd& wnd);
