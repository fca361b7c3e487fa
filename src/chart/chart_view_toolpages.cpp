// The commands on the selected drawing tool: the colour and values of a
// line tool (33365), the properties of a Gann or Raff tool (33504) and the
// extend-right option (33425). The sheets are the window layer's; the
// tools part finds the tool, hands it over and repaints.
#include "chart/chart_tool.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"

namespace {

constexpr int kCmdLineColor = 33365;
constexpr int kCmdLineProperty = 33504;

}  // namespace

bool CChartViewTools::OnToolPageCommand(int id, std::string& why) {
  if (id != kCmdLineColor && id != kCmdLineProperty && id != CChartTool::kOptionExtendRight) return false;
  CChartToolArrays& tools = drawing;
  CChartTool* tool = tools.FindSelected(m_input.selected);
  if (id == CChartTool::kOptionExtendRight) {
    if (!tool) return false;
    if (tool->GetFamily() != kToolFamilyFibonacci && tool->ToggleOption(id)) {
      m_site.Redraw(0);
      return true;
    }
    // Other families answer for their own tools.
    if (tool->GetFamily() == kToolFamilyFibonacci) return false;
    why = "the selected tool has no extension";
    return true;
  }
  const int family = id == kCmdLineColor ? kToolFamilyLines : kToolFamilyCVLines;
  if (!tool || tool->GetFamily() != family) {
    why = id == kCmdLineColor ? "no line tool is selected" : "no Gann or Raff tool is selected";
    return true;
  }
  if (!tools.sheets) {
    why = "not available in this version";
    return true;
  }
  if (tools.sheets->EditTool(*tool, id)) m_site.Redraw(0);
  return true;
}

bool IsExtendRightChecked(CChartToolArrays& tools, const void* selected) {
  const CChartTool* tool = tools.FindSelected(selected);
  return tool && tool->GetOption(CChartTool::kOptionExtendRight) > 0;
}
