// Removing an inner pane and closing its gap, and the small helpers the
// commands, the drawing and the chart pages share.
#include <algorithm>

#include "chart/chart_element.h"
#include "chart/chart_live.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_loader.h"
#include "settings/app_settings.h"
#include "shell/controls/color_palette.h"
#include "shell/view/view_client.h"

void CCorvantiViewChart::CollapsePane(int n) {
  if (!IsChartPane(n)) return;
  CChartViewLayout& l = *m_layout;
  const int32_t h = l.paneRects[static_cast<size_t>(n)].Height();
  const float area = static_cast<float>(std::max(1, l.chartArea.Height()));
  for (int i = 0; i < n; ++i) {
    CChartRect& r = l.paneRects[static_cast<size_t>(i)];
    if (r.IsEmpty()) continue;
    // Pane 0 grows; the panes between shift down.
    r.bottom += h;
    if (i > 0) r.top += h;
    l.paneRatios[static_cast<size_t>(i)] = static_cast<float>(r.Height()) / area;
  }
  l.paneRects[static_cast<size_t>(n)] = {};
  l.paneRatios[static_cast<size_t>(n)] = 0.0F;
  if (GetPaneCount() <= 1) m_input->border = CChartBorderDrag{};
}

void CCorvantiViewChart::RemovePane(int n) {
  if (n <= 0 || n >= kChartPanes) return;
  CChartViewLayout& l = *m_layout;
  const float area = static_cast<float>(std::max(1, l.chartArea.Height()));
  l.paneStudies[static_cast<size_t>(n)].clear();
  RemovePaneTools(n);
  for (int i = n; i < kChartPanes - 1; ++i) {
    const size_t to = static_cast<size_t>(i);
    const size_t from = to + 1;
    l.paneRects[to] = l.paneRects[from];
    l.paneRatios[to] = l.paneRects[to].IsEmpty() ? 0.0F : static_cast<float>(l.paneRects[to].Height()) / area;
    l.paneCharts[to] = std::move(l.paneCharts[from]);
    l.paneKinds[to] = l.paneKinds[from];
    l.paneBorders[to] = l.paneBorders[from];
    for (std::unique_ptr<CChartStudy>& study : l.paneStudies[from]) l.paneStudies[to].push_back(std::move(study));
    l.paneStudies[from].clear();
    if (CChart* chart = l.paneCharts[to].get()) {
      chart->SetPaneIndex(i);
      chart->SetStudies(&l.paneStudies[to]);
    }
    l.paneRects[from] = {};
    l.paneRatios[from] = 0.0F;
    l.paneKinds[from] = kPaneEmpty;
    l.paneBorders[from] = {0, 0};
  }
  l.relayout = 1;
}

CChart* CCorvantiViewChart::GetPointFigureChart() const {
  return GetPaneKind(0) == kPanePointFigure ? GetPaneChart(0) : nullptr;
}

CChart* CCorvantiViewChart::GetRenkoChart() const { return GetPaneKind(0) == kPaneRenko ? GetPaneChart(0) : nullptr; }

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

void CCorvantiViewChart::ApplySettingsWhenLoaded() {
  // Without a timer the settings apply at once.
  if (HasPendingRequests() && Surface().StartTimer(kTimerApplyProperties, kApplyPropertiesTimerMs)) return;
  ApplyPendingSettings();
}

void CCorvantiViewChart::SetRelayout(bool on) { m_layout->relayout = on ? 1 : 0; }

ChartColor CCorvantiViewChart::GetSeriesTextColor(int n) const {
  if (n < 0 || n >= kChartSeriesSlots) return 0;
  const CAppSettings& s = AppSettings();
  const ChartSymbolStyle& style = s.m_chartSymbols[static_cast<size_t>(n)];
  int index = static_cast<int>(style.dwTextColor[m_backgroundMode ? kSchemeWhite : kSchemeBlack]);
  return ColorFromIndex(index);
}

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
