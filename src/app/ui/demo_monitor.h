// The demo's monitor page: scripts/run starts the terminal with
// "--demo-monitor <code>,<code>,...", and the first workspace gets a monitor
// page listing those loopback instruments, which fill with live prices once
// the program is online. It opens after the demo chart, so it is the page a
// new user sees first; a code typed into the symbol box fills its current
// row.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CCorvantiViewMonitor;
class CMainFrame;

// The codes after "--demo-monitor" (comma-separated), if the option is there.
std::optional<std::vector<std::string>> DemoMonitorCodes(const std::vector<std::string>& arguments);

// Opens the page in a new tab of the active workspace; null when there is
// no workspace or no code.
CCorvantiViewMonitor* OpenDemoMonitor(CMainFrame& frame, const std::vector<std::string>& codes);
