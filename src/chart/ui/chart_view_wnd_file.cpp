// The chart window's part of workspace and page files.
#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/archive.h"

void CChartViewWnd::Serialize(CArchive& ar) {
  CCorvantiViewChart& chart = *m_chart;
  if (ar.IsStoring()) {
    // The base view's settings travel inside the chart's block.
    chart.Settings().viewText = GetLayoutText();
    GetSizeRatios(chart.Settings().widthRatio, chart.Settings().heightRatio);
    chart.Settings().symbolLocked = IsSymbolLocked() ? 1 : 0;
    chart.Serialize(ar);
    return;
  }
  chart.Serialize(ar);
  SetLayoutText(chart.Settings().viewText);
  SetSizeRatios(chart.Settings().widthRatio, chart.Settings().heightRatio);
  SetSymbolLocked(chart.Settings().symbolLocked != 0);
  RequestRedraw(1);
}
