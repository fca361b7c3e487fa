// The chart view's face of its pane elements and data windows: what the
// elements read beyond the layout, the commands that change the panes of
// the whole view, and the forwards to the data windows' part.
#include "chart/chart_data_table.h"
#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_volume.h"

// ---- what the pane elements read beyond the layout (chart_element_view.h) ----

CChartElementLook CCorvantiViewChart::GetElementLook() const {
  return {m_settings.renderMode, m_settings.fourStyle != 0, m_settings.horzGrid != 0, m_settings.vertGrid != 0,
          m_twoLineTimeAxis != 0};
}

// Re-lays the renko bricks of the pane and refills the position map.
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

// ---- the data windows ----

std::unique_ptr<CChartDataTables> MakeChartDataTables(CCorvantiViewChart& view) {
  return std::make_unique<CChartDataTables>(view, view.Settings().dataTableShown, view.m_dataListShown,
                                            view.Loading().receivingDisplay);
}

void CCorvantiViewChart::ShowDataTable() { m_dataTables->ShowDataTable(); }
void CCorvantiViewChart::HideDataTable(int unbind) { m_dataTables->HideDataTable(unbind); }
void CCorvantiViewChart::OnDataTableCommand() { m_dataTables->OnDataTableCommand(); }
void CCorvantiViewChart::UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) {
  m_dataTables->UpdateDataTableLastRow(n, bar, newBar);
}
void CCorvantiViewChart::BuildDataList() { m_dataTables->BuildDataList(); }
void CCorvantiViewChart::UpdateDataList() { m_dataTables->UpdateDataList(); }
void CCorvantiViewChart::OnDataListClosed() { m_dataTables->OnDataListClosed(); }
void CCorvantiViewChart::OnDataListCommand() { m_dataTables->OnDataListCommand(); }
void CCorvantiViewChart::ReleaseDataWindows() { m_dataTables->ReleaseDataWindows(); }
void CCorvantiViewChart::UpdateDataListValues(int32_t position, const std::string& target) {
  m_dataTables->UpdateDataListValues(position, target);
}
void CCorvantiViewChart::UpdateValueReadout(CChartPoint point) { m_dataTables->UpdateValueReadout(point); }
