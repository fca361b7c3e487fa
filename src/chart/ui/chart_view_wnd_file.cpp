// The chart window's part of workspace and page files.
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/archive.h"

void CChartViewWnd::Serialize(CArchive& ar) {
  CCorvantiViewChart& chart = *m_chart;
  if (ar.IsStoring()) {
    // The base view's settings travel inside the chart's block.
    chart.m_viewText = GetLayoutText();
    GetSizeRatios(chart.m_widthRatio, chart.m_heightRatio);
    chart.m_symbolLocked = IsSymbolLocked() ? 1 : 0;
    chart.Serialize(ar);
    return;
  }
  chart.Serialize(ar);
  SetLayoutText(chart.m_viewText);
  SetSizeRatios(chart.m_widthRatio, chart.m_heightRatio);
  SetSymbolLocked(chart.m_symbolLocked != 0);
  RequestRedraw(1);
}
