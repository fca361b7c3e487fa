// The chart view's face of its pane elements: what the elements read beyond
// the layout, and the commands that change the panes of the whole view.
#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "chart/chart_volume.h"

// ---- what the pane elements read beyond the layout (chart_element_view.h) ----

CChartElementLook CCorvantiViewChart::GetElementLook() const {
  return {m_renderMode, m_fourStyle != 0, m_horzGrid != 0, m_vertGrid != 0, m_twoLineTimeAxis != 0};
}

void CCorvantiViewChart::BuildRenkoPositions(int pane) { BuildMovePositions(*this, pane); }

bool RunVolumeChartTypeCommand(CCorvantiViewChart& view, int command) {
  const int kind = VolumeKindOfCommand(command);
  if (kind == 0) return false;
  const int pane = FindVolumeFamilyPane(view);
  if (pane < 0) return false;
  const auto code = static_cast<int16_t>(kind);
  // A pane that was empty changes the pane count: the heights are shared out
  // again even when the user has placed the borders.
  if (view.GetPaneKind(pane) == kPaneEmpty) view.RequestRelayout();
  view.CreatePaneChart(pane, code);
  view.SetPaneKind(pane, code);
  view.AddPaneSeries(pane, 0);
  view.Surface().RefillDataList();
  view.Redraw(1);
  return true;
}
