#include "app/ui/demo_monitor.h"

#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"

std::optional<std::vector<std::string>> DemoMonitorCodes(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] != "--demo-monitor") continue;
    std::vector<std::string> codes;
    const std::string& list = arguments[i + 1];
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      std::string code = list.substr(start, comma - start);
      CViewDataClient::TrimUpperString(code);
      if (!code.empty()) codes.push_back(code);
      start = comma + 1;
    }
    return codes;
  }
  return std::nullopt;
}

CCorvantiViewMonitor* OpenDemoMonitor(CMainFrame& frame, const std::vector<std::string>& codes) {
  CCorvantiFrame* child = frame.ActiveChildFrame();
  if (!child || codes.empty()) return nullptr;
  // The frame's symbol list road: a new monitor tab filled with the codes.
  if (!child->OpenMonitor(codes)) return nullptr;
  auto* monitor = qobject_cast<CCorvantiViewMonitor*>(child->GetActiveView());
  if (!monitor) return nullptr;
  // A code typed into the symbol box goes into the current row: the first
  // empty one, so the listed rows stay.
  CMonitorPage& page = monitor->Page();
  int row = 1;
  while (row <= page.GetRowCount() && !page.GetRowSymbol(row).empty()) ++row;
  if (row > page.GetRowCount()) {
    monitor->Grid().SetCurrentCell(page.GetRowCount(), 0);
    page.AddRow();
  }
  monitor->Grid().SetCurrentCell(row, 0);
  return monitor;
}
