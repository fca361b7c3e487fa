// The chart view's scrolling and zooming of the time axis (the keys reach
// them through the mouse-and-keys part), focus, and the deferred repaints
// the timers pick up.
#include <algorithm>
#include <cmath>

#include "chart/chart_data_wnd.h"
#include "chart/chart_element.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"

void CCorvantiViewChart::ScrollBars(int32_t delta) {
  if (m_timeAxis.empty() || m_positionMap.empty()) return;
  const int32_t positions = GetPositionCount();
  if (m_firstVisible != 0 && m_lastVisible == positions - 1) {
    const int64_t margin = static_cast<int64_t>(m_layout->rightMargin) + delta;
    m_layout->rightMargin = static_cast<int32_t>(std::clamp<int64_t>(margin, 0, m_layout->maxRightMargin));
  }
  // 64-bit: a scroll near the 32-bit positions must not wrap.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(m_firstVisible) + delta);
  const int64_t last = std::min<int64_t>(first + m_layout->barsOnScreen - 1, positions - 1);
  SetVisibleRange(m_firstVisible, static_cast<int32_t>(std::max<int64_t>(last, 0)));
  // Only a move toward the newest bar ends the detached state: a Left
  // press that eats the margin stays at the newest bar, and clearing the
  // flag there would make every other Left press a dead one.
  if (m_lastVisible == positions - 1 && delta > 0) m_layout->detached = false;
  CalcVisibleRange(m_layout->plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ZoomIn() {
  const double zoomed = std::round(static_cast<double>(m_layout->barsOnScreen) * 0.625);
  // From "every bar" of a very long chart the first step lands on the
  // largest real count.
  m_layout->barsOnScreen =
      std::clamp(static_cast<int32_t>(std::min<double>(zoomed, kChartAllBars - 1)), kMinBarsOnScreen, kChartAllBars);
  m_layout->requestedBarsOnScreen = m_layout->barsOnScreen;
  m_layout->allShown = m_layout->barsOnScreen >= GetPositionCount();
  CalcVisibleRange(m_layout->plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ZoomOut() {
  if (!m_positionMap.empty() && m_lastVisible == GetPositionCount() - 1)
    m_layout->rightMargin = m_layout->maxRightMargin;
  const double zoomed = std::round(static_cast<double>(m_layout->barsOnScreen) * 1.6);
  m_layout->barsOnScreen = static_cast<int32_t>(std::min<double>(kChartAllBars, zoomed));
  m_layout->requestedBarsOnScreen = m_layout->barsOnScreen;
  m_layout->allShown = m_layout->barsOnScreen >= GetPositionCount();
  CalcVisibleRange(m_layout->plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ScrollToFirst() {
  if (m_positionMap.empty()) return;
  const int32_t positions = GetPositionCount();
  const int32_t shown = std::max(1, std::min(m_layout->dataBarsShown, positions));
  SetVisibleRange(0, shown - 1);
  m_layout->detached = m_lastVisible != positions - 1;
  CalcVisibleRange(m_layout->plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ScrollToLast() {
  if (m_positionMap.empty()) return;
  m_layout->rightMargin = m_layout->maxRightMargin;
  SetVisibleRange(m_firstVisible, GetPositionCount() - 1);
  m_layout->detached = false;
  CalcVisibleRange(m_layout->plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::CalcVisibleRange(int32_t plotWidth) {
  if (plotWidth > 0) m_layout->plotWidth = plotWidth;
  const int32_t positions = GetPositionCount();
  m_layout->barsOnScreen = std::max(m_layout->barsOnScreen, 1);
  m_layout->rightMargin =
      std::clamp(m_layout->rightMargin, 0, std::min(m_layout->maxRightMargin, m_layout->barsOnScreen - 1));
  if (positions == 0) {
    m_layout->dataBarsShown = 0;
    if (m_layout->plotWidth > 0) SetBarSpacing(static_cast<double>(m_layout->plotWidth) / m_layout->barsOnScreen);
    return;
  }
  // The largest count means every bar, however many there are.
  m_layout->dataBarsShown = m_layout->barsOnScreen >= kChartAllBars
                                ? positions
                                : std::clamp(m_layout->barsOnScreen - m_layout->rightMargin, 1, positions);
  m_layout->barsOnScreen = m_layout->rightMargin + m_layout->dataBarsShown;
  if (m_layout->plotWidth > 0) SetBarSpacing(static_cast<double>(m_layout->plotWidth) / m_layout->barsOnScreen);
  int32_t last = std::clamp(m_lastVisible, 0, positions - 1);
  int32_t first = std::min(std::max(0, last - m_layout->dataBarsShown + 1), positions - 1);
  if (last - first + 1 < m_layout->dataBarsShown) last = std::min(first + m_layout->dataBarsShown - 1, positions - 1);
  m_layout->allShown = m_layout->barsOnScreen >= positions;
  SetVisibleRange(first, last);
}

void CCorvantiViewChart::SetBarsOnScreen(int32_t count) {
  m_layout->barsOnScreen = std::clamp(count, 1, kChartAllBars);
  m_layout->requestedBarsOnScreen = m_layout->barsOnScreen;
  m_layout->allShown = m_layout->barsOnScreen >= GetPositionCount();
}

void CCorvantiViewChart::StartTimers() {
  Surface().StartTimer(kTimerRepaint, kRepaintTimerMs);
  Surface().StartTimer(kTimerLiveBar, kLiveBarTimerMs);
}

void CCorvantiViewChart::StopTimers() {
  for (int id : {kTimerLoad, kTimerIncremental, kTimerApplyProperties, kTimerRepaint, kTimerLiveBar, kTimerSpreadStart,
                 kTimerSpreadDone})
    Surface().StopTimer(id);
}

void CCorvantiViewChart::NoteLiveBar(int slot) {
  m_input->liveBarPending = true;
  m_input->liveBarSlot = slot >= 0 && slot < kChartSeriesSlots ? slot : 0;
}

bool CCorvantiViewChart::OnTimer(int id) {
  switch (id) {
    case kTimerLoad: OnLoadTimeout(); return true;
    case kTimerIncremental: {
      // One repaint per tick, however many panes hold elements.
      bool anyElement = false;
      for (int pane = 0; pane < kChartPanes; ++pane)
        anyElement = anyElement || (m_layout->paneKinds[pane] != kPaneKindEmpty && m_layout->paneCharts[pane]);
      if (anyElement && !m_input->paneBusy) Redraw(0);
      return false;
    }
    case kTimerApplyProperties:
      for (int n = 0; n < kChartSeriesSlots; ++n)
        if (m_series[n] && Surface().IsSeriesLoading(n)) return true;
      Surface().StopTimer(kTimerApplyProperties);
      Surface().ApplyPendingSettings();
      return true;
    case kTimerRepaint:
      if (m_input->repaintPending) {
        m_input->repaintPending = false;
        Redraw(1);
      }
      return true;
    case kTimerLiveBar:
      if (m_input->liveBarPending) {
        m_input->liveBarPending = false;
        Surface().PaintLiveBar(m_input->liveBarSlot);
      }
      return true;
    case kTimerSpreadStart:
      if (const std::optional<bool> started = m_spreadSource ? m_spreadSource->StartSpreadBuild() : std::nullopt;
          started ? *started : StartSpreadEvaluation()) {
        Surface().StopTimer(kTimerSpreadStart);
        Surface().StartTimer(kTimerSpreadDone, kSpreadDoneTimerMs);
      }
      return true;
    case kTimerSpreadDone:
      if (const std::optional<bool> built = m_spreadSource ? m_spreadSource->TakeSpreadBuild() : std::nullopt;
          built ? *built : FinishSpreadEvaluation()) {
        Surface().StopTimer(kTimerSpreadDone);
        Surface().SetWindowStatusText(std::string());
        // Series 0 now holds the spread: its studies were computed over
        // the first leg's own prices.
        RecalcAllStudies(true);
        Redraw(1);
      }
      return true;
    default: return false;
  }
}

// The main frame's one data table and one data list show the chart that
// has the focus, when that chart has them switched on.
void CCorvantiViewChart::OnSetFocus() {
  if (m_settings.dataTableShown) {
    if (CChartDataWnd* wnd = GetChartDataWnd()) {
      wnd->SetChart(this);
      wnd->Clear();
      ShowDataTable();
    }
  }
  if (m_dataListShown) {
    CChartDataListWnd* list = GetChartDataListWnd();
    if (list && list->GetChart() == this)
      UpdateDataList();
    else
      BuildDataList();
  }
}
