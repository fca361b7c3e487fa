// The chart view's face of its pane elements and data windows: what the
// elements read beyond the layout, the commands that change the panes of
// the whole view, and the forwards to the data windows' part.
#include "chart/chart_data_table.h"
#include "chart/chart_data_table_face.h"
#include "chart/chart_pnf.h"
#include "chart/chart_view.h"
#include "chart/chart_view_loader.h"
#include "chart/chart_volume.h"

// ---- what the pane elements read beyond the layout (chart_element_view.h) ----

CChartElementLook CChartInterfacesFace::GetElementLook() const {
  return {View().m_settings.renderMode, View().m_settings.fourStyle != 0, View().m_settings.horzGrid != 0,
          View().m_settings.vertGrid != 0, View().m_twoLineTimeAxis != 0};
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

void CChartDataTableFace::ShowDataTable() { View().m_dataTables->ShowDataTable(); }
void CChartInterfacesFace::HideDataTable(int unbind) { View().m_dataTables->HideDataTable(unbind); }
void CChartDataTableFace::OnDataTableCommand() { View().m_dataTables->OnDataTableCommand(); }
void CChartDataTableFace::UpdateDataTableLastRow(int n, const CPriceBar& bar, int newBar) {
  View().m_dataTables->UpdateDataTableLastRow(n, bar, newBar);
}
void CChartDataTableFace::BuildDataList() { View().m_dataTables->BuildDataList(); }
void CChartInterfacesFace::UpdateDataList() { View().m_dataTables->UpdateDataList(); }
void CChartInterfacesFace::OnDataListClosed() { View().m_dataTables->OnDataListClosed(); }
void CChartDataTableFace::OnDataListCommand() { View().m_dataTables->OnDataListCommand(); }
void CChartDataTableFace::ReleaseDataWindows() { View().m_dataTables->ReleaseDataWindows(); }
void CChartDataTableFace::UpdateDataListValues(int32_t position, const std::string& target) {
  View().m_dataTables->UpdateDataListValues(position, target);
}
void CChartDataTableFace::UpdateValueReadout(CChartPoint point) { View().m_dataTables->UpdateValueReadout(point); }
