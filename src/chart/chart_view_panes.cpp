// The pane side of the chart view: rectangles, study lists, series lists,
// scale sides and the colours the pane elements draw with.
#include <cmath>

#include "chart/chart_element.h"
#include "chart/chart_view.h"

namespace {

bool IsPane(int pane) { return pane >= 0 && pane < kChartPanes; }

// Folds one side code into a running common code: 0 none yet, 12 mixed.
int16_t MergeSide(int16_t common, int16_t code) {
  if (code < 10 || code > 12) return common;
  if (common == 0) return code;
  return common == code ? common : int16_t{12};
}

int32_t ScaleCoord(int32_t v, double factor) { return ClampPixel(std::trunc(v * factor)); }

}  // namespace

CChartRect CCorvantiViewChart::GetPaneRect(int pane) const { return IsPane(pane) ? m_paneRects[pane] : CChartRect{}; }

void CCorvantiViewChart::SetPaneRect(int pane, const CChartRect& rect) {
  if (IsPane(pane)) m_paneRects[pane] = rect;
}

CChartStudyList& CCorvantiViewChart::GetPaneStudies(int pane) { return m_paneStudies[IsPane(pane) ? pane : 0]; }

bool CCorvantiViewChart::PaneHasSeries(int pane, int n) const {
  if (!IsPane(pane)) return false;
  const std::vector<int>& list = m_paneSeries[pane];
  return std::find(list.begin(), list.end(), n) != list.end();
}

int16_t CCorvantiViewChart::GetScaleSide() const {
  if (m_viewScaleSide == 12) return 12;
  for (int p = 0; p < kChartPanes; ++p) {
    const int16_t code = GetPaneSideCode(p);
    if (code != 0 && code != m_viewScaleSide) return 12;
  }
  return m_viewScaleSide;
}

int16_t CCorvantiViewChart::GetPaneSideCode(int pane) const {
  if (!IsPane(pane)) return 0;
  int16_t common = 0;
  for (int n : m_paneSeries[pane]) common = MergeSide(common, GetSeriesScaleSide(n));
  return MergeSide(common, GetPaneStudyScaleSide(pane));
}

int16_t CCorvantiViewChart::GetPaneStudyScaleSide(int pane) const {
  if (!IsPane(pane)) return 0;
  int16_t common = 0;
  for (const auto& study : m_paneStudies[pane])
    if (study) common = MergeSide(common, study->GetScaleSide());
  return common;
}

int32_t CCorvantiViewChart::GetSeriesFirstVisibleBar(int n) const {
  if (!GetSeries(n)) return -1;
  return std::max<int32_t>(0, m_firstVisible);
}

int32_t CCorvantiViewChart::GetSeriesLastVisibleBar(int n) const {
  if (!GetSeries(n) || m_positionMap.empty()) return -1;
  return std::min<int32_t>(m_lastVisible, static_cast<int32_t>(m_positionMap.size()) - 1);
}

int32_t CCorvantiViewChart::GetLastMappedBar() const { return m_positionMap.empty() ? 0 : m_positionMap.back(); }

CChartRect CCorvantiViewChart::ScaleRect(const CChartRect& rect) const {
  return {ScaleCoord(rect.left, m_printScaleX), ScaleCoord(rect.top, m_printScaleY),
          ScaleCoord(rect.right, m_printScaleX), ScaleCoord(rect.bottom, m_printScaleY)};
}

void CCorvantiViewChart::Redraw(int rescale) {
  if (m_hooks.redraw) m_hooks.redraw(rescale);
}

ChartColor CCorvantiViewChart::GetBackColor() const {
  return m_backgroundMode ? ChartRgb(255, 255, 255) : ChartRgb(0, 0, 0);
}

ChartColor CCorvantiViewChart::GetTextColor() const {
  return m_backgroundMode ? ChartRgb(0, 0, 0) : ChartRgb(255, 255, 255);
}
