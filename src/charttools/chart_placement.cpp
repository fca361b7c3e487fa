/*
 * Holds the placement page's two choices, pane and scale side, as numeric codes and supplies the
 * texts of both lists. A pane pick writes the list position and the pane code together so that the
 * two agree, while a side has just its code, from which its list position is derived. Apply checks
 * the pane against the view and publishes the view as the target when the check passes.
 */
#include "charttools/chart_placement.h"

#include "chart/chart_tool_view.h"

namespace {

constexpr const char* kPaneTexts[CChartPlacementData::kPaneEntries] = {
    "Set chart at the main segment",   "Set chart at the second segment", "Set chart at the third segment",
    "Set chart at the fourth segment", "Set chart at the fifth segment",  "Set chart at the sixth segment"};
constexpr const char* kAxisTexts[CChartPlacementData::kAxisEntries] = {
    "Scale display on left", "Scale display on right", "Scale display on left and right"};

}  // namespace

void CChartPlacementData::SetChartPosition(int pane) {
  if (pane < 0 || pane >= kPaneEntries) pane = 0;
  m_paneSelection = static_cast<int16_t>(pane);
  m_paneCode = kPaneCodeBase + pane;
}

void CChartPlacementData::SetAxisPosition(int code) {
  if (code >= kAxisLeft && code <= kAxisBoth) m_axisCode = static_cast<int16_t>(code);
}

int CChartPlacementData::GetChartPosition() const {
  // The code is a public member, so it is range-checked here: 103 gives pane 3, while 99 or 106
  // gives the main pane.
  return m_paneCode >= kPaneCodeBase && m_paneCode < kPaneCodeBase + kPaneEntries ? m_paneCode - kPaneCodeBase : 0;
}

std::string CChartPlacementData::PaneEntryText(int index) {
  return index >= 0 && index < kPaneEntries ? kPaneTexts[index] : std::string();
}

std::string CChartPlacementData::AxisEntryText(int index) {
  return index >= 0 && index < kAxisEntries ? kAxisTexts[index] : std::string();
}

void CChartPlacementData::SelectPaneEntry(int index) {
  if (index < 0 || index >= kPaneEntries) return;
  m_paneSelection = static_cast<int16_t>(index);
  m_paneCode = PaneEntryData(index);
}

void CChartPlacementData::SelectAxisEntry(int index) {
  if (index >= 0 && index < kAxisEntries) m_axisCode = static_cast<int16_t>(AxisEntryData(index));
}

bool CChartPlacementData::Apply() {
  const int pane = GetChartPosition();
  // Panes 0 and 1 pass unchecked. Pane 3 needs a chart in pane 2, so sub-panes are filled without
  // gaps. With no view the check is skipped and the target becomes null.
  if (pane >= 2 && m_pView && m_pView->GetPaneChart(pane - 1) == nullptr) return false;
  m_pTargetView = m_pView;
  return true;
}
