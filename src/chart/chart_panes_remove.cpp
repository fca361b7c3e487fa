// The small helpers the commands, the drawing and the chart pages share:
// pane 0's point-and-figure and renko refreshes, the pending loads, the
// series' text colours and the gadget's linked symbols.
#include <algorithm>

#include "chart/chart_element.h"
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "shell/view/view_client.h"

CChart* CCorvantiViewChart::GetPointFigureChart() const {
  return GetPaneKind(0) == kPanePointFigure ? GetPaneChart(0) : nullptr;
}

CChart* CCorvantiViewChart::GetRenkoChart() const { return GetPaneKind(0) == kPaneRenko ? GetPaneChart(0) : nullptr; }

// Pane 0's point-and-figure columns or renko bricks are built again; with
// liftLimit (or a new count) the newest position is shown.
void CCorvantiViewChart::RefreshPointFigure(bool liftLimit) {
  if (!GetPointFigureChart()) return;
  const size_t before = m_positionMap.size();
  // The pane's kind picks the columns or the bricks.
  BuildRenkoPositions(0);
  ShowNewestAfterRebuild(liftLimit, before);
}

void CCorvantiViewChart::RefreshRenko(bool liftLimit) {
  if (!GetRenkoChart()) return;
  const size_t before = m_positionMap.size();
  BuildRenkoPositions(0);
  ShowNewestAfterRebuild(liftLimit, before);
}

void CCorvantiViewChart::ShowNewestAfterRebuild(bool liftLimit, size_t before) {
  if (m_positionMap.empty() || (!liftLimit && m_positionMap.size() == before)) return;
  if (liftLimit) m_layout->barsOnScreen = kChartAllBars;
  SetVisibleRange(m_firstVisible, GetPositionCount() - 1);
}

bool CCorvantiViewChart::HasPendingRequests() const { return !m_loader->loadQueue.empty(); }

bool CCorvantiViewChart::IsSeriesQueued(int n) const { return m_loader->IsSeriesQueued(n); }

// After the property sheet's OK: the staged settings apply now, or once
// the running load is done (timer 857) so it is not thrown away.
void CCorvantiViewChart::ApplySettingsWhenLoaded() {
  // Without a timer the settings apply at once.
  if (HasPendingRequests() && Surface().StartTimer(kTimerApplyProperties, kApplyPropertiesTimerMs)) return;
  ApplyPendingSettings();
}

void CChartInterfacesFace::SetRelayout(bool on) { View().m_layout->relayout = on ? 1 : 0; }

ChartColor CCorvantiViewChart::GetSeriesTextColor(int n) const {
  if (n < 0 || n >= kChartSeriesSlots) return 0;
  const CAppSettings& s = AppSettings();
  const ChartSymbolStyle& style = s.m_chartSymbols[static_cast<size_t>(n)];
  int index = static_cast<int>(style.dwTextColor[m_backgroundMode ? kSchemeWhite : kSchemeBlack]);
  return ColorFromIndex(index);
}

// The full-page chart gadget's symbols (a second one for compare).
void CCorvantiViewChart::LinkGadgetSymbols(const std::string& symbol, const std::string& second) {
  const std::string code = TrimUpper(symbol);
  if (code == m_linkSymbol || (m_linkSymbol.empty() && code == m_symbols[0])) return;
  if (!code.empty() && !IsUsableChartSymbol(code)) return;
  m_linkSymbol = code;
  if (HasPendingRequests()) return;
  if (m_pDataClient && !m_symbols[0].empty()) {
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldBid, 0, 0);
    m_pDataClient->UnsubscribeItem(m_symbols[0], kChartFieldAsk, 0, 0);
  }
  ReleaseSeries(0);
  ClearTimeAxis();
  DeleteAllPaneCharts();
  SetPaneKind(0, kPaneLine);
  SetPaneKind(1, code == "HSI" ? kPaneEmpty : kPanePlain);
  m_symbols[0] = m_linkSymbol;
  m_linkSymbol.clear();
  RequestSeriesData(0);
  const std::string code2 = TrimUpper(second);
  if (code2.empty() || !IsUsableChartSymbol(code2)) return;
  if (m_pDataClient && !m_symbols[1].empty()) {
    m_pDataClient->UnsubscribeItem(m_symbols[1], kChartFieldBid, 1, 0);
    m_pDataClient->UnsubscribeItem(m_symbols[1], kChartFieldAsk, 1, 0);
  }
  std::vector<int>& series0 = m_layout->paneSeries[0];
  series0.erase(std::remove_if(series0.begin(), series0.end(), [](int n) { return n == 0 || n == 1; }), series0.end());
  m_symbols[1] = code2;
  RequestSeriesData(1);
}
