// The chart view's commands on a selected Fibonacci tool: its levels sheet,
// extend right and the coordinate adjustment of its pane's scale.
#include "chart/chart_element.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_tools.h"

namespace {

constexpr int kCmdFiboParameter = 15200;
constexpr int kCmdExtendRight = 33425;
constexpr int kCmdAdjustCoordinate = 33485;

bool IsFibonacciCommand(int id) {
  return id == kCmdFiboParameter || id == kCmdExtendRight || id == kCmdAdjustCoordinate;
}

}  // namespace

bool CCorvantiViewChart::OnFibonacciCommand(int id) {
  if (!IsFibonacciCommand(id)) return false;
  CChartTool* tool = m_tools->drawing.FindSelected(m_input->selected, {kToolFamilyFibonacci});
  if (!tool) return false;
  if (id == kCmdFiboParameter) {
    IChartCommandHost& h = CommandHost();
    // Time zones and latitude projections have no levels page; their line
    // and style pages are still to come.
    const int kind = tool->GetKind();
    if (!h.Serves(EChartCommandCall::kEditFibonacci) || kind == 3 || kind == 6) {
      SayCommand(id, "not available in this version");
    } else if (h.EditFibonacci(*tool)) {
      Redraw(1);
    }
    return true;
  }
  if (!tool->ToggleOption(id)) {
    // Time zones, arcs and fans have neither option.
    SayCommand(id, "not for this kind of Fibonacci tool");
    return true;
  }
  if (id == kCmdAdjustCoordinate && tool->GetOption(id) == 0) {
    // Switched off: the pane's scale follows its data again.
    if (CChart* chart = GetPaneChart(tool->GetChartIndex())) {
      chart->SetManualScale(false);
      chart->CalcScale();
    }
  }
  Redraw(id == kCmdAdjustCoordinate ? 1 : 0);
  return true;
}

int CCorvantiViewChart::GetFibonacciCommandCheck(int id) const {
  if (id != kCmdExtendRight && id != kCmdAdjustCoordinate) return -1;
  const CChartTool* tool = m_tools->drawing.FindSelected(m_input->selected, {kToolFamilyFibonacci});
  return tool ? tool->GetOption(id) : -1;
}
