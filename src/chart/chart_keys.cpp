// The chart view's keys, focus and timers: scrolling and zooming the time
// axis, the held value cursor, and the deferred repaints the timers pick up.
#include <algorithm>
#include <cmath>

#include "chart/chart_element.h"
#include "chart/chart_view.h"

namespace {

int32_t CursorStep(double spacing) {
  // At least one pixel, so a zoomed-out chart still moves the cursor.
  const double step = std::isfinite(spacing) ? std::round(spacing) : 1.0;
  return step < 1.0 ? 1 : (step > 1e6 ? 1000000 : static_cast<int32_t>(step));
}

}  // namespace

bool CCorvantiViewChart::OnKeyDown(int key) {
  switch (key) {
    case kKeySpace:
      if (m_layoutCurrent) return false;
      Redraw(0);
      return true;
    case kKeyLeft:
      if (m_valueCursor.on) {
        if (m_valueCursor.position > m_firstVisible) {
          --m_valueCursor.position;
          const CChartRect plot = GetPaneRect(0);
          m_valueCursor.x = std::max(m_valueCursor.x - CursorStep(m_barSpacing), plot.left);
        }
        if (m_keyHooks.refreshCursor) m_keyHooks.refreshCursor();
        return true;
      }
      // The first press on a chart that shows only its newest part holds
      // the view where it is; the next ones scroll.
      if (!m_detached && m_barsOnScreen != GetPositionCount()) {
        m_detached = true;
        Redraw(0);
        return true;
      }
      ScrollBars(-1);
      return true;
    case kKeyRight:
      if (m_valueCursor.on) {
        if (m_valueCursor.position < m_lastVisible) {
          ++m_valueCursor.position;
          const CChartRect plot = GetPaneRect(0);
          const int32_t right = plot.IsEmpty() ? m_valueCursor.x + CursorStep(m_barSpacing) : plot.right - 1;
          m_valueCursor.x = std::min(m_valueCursor.x + CursorStep(m_barSpacing), right);
        }
        if (m_keyHooks.refreshCursor) m_keyHooks.refreshCursor();
        return true;
      }
      ScrollBars(1);
      return true;
    case kKeyUp:
      if (m_valueCursor.on) {
        m_valueCursor.y = std::max(0, m_valueCursor.y - 1);
        if (m_keyHooks.refreshCursor) m_keyHooks.refreshCursor();
        return true;
      }
      ZoomIn();
      return true;
    case kKeyDown:
      if (m_valueCursor.on) {
        int32_t bottom = m_valueCursor.y + 1;
        for (int pane = 0; pane < kChartPanes; ++pane)
          if (!m_paneRects[pane].IsEmpty()) bottom = std::max(bottom, m_paneRects[pane].bottom - 1);
        m_valueCursor.y = std::min(m_valueCursor.y + 1, bottom);
        if (m_keyHooks.refreshCursor) m_keyHooks.refreshCursor();
        return true;
      }
      ZoomOut();
      return true;
    case kKeyHome:
      if (m_valueCursor.on) return false;
      ScrollToFirst();
      return true;
    case kKeyEnd:
      if (m_valueCursor.on) return false;
      ScrollToLast();
      return true;
    case kKeyDelete:
      if (m_keyHooks.deleteSelectedObject) m_keyHooks.deleteSelectedObject();
      if (m_keyHooks.deleteSelectedComment) m_keyHooks.deleteSelectedComment();
      if (m_keyHooks.deleteSelectedMark) m_keyHooks.deleteSelectedMark();
      return true;
    default: return false;
  }
}

bool CCorvantiViewChart::OnScrollCommand(int command) {
  if (command != kCmdScrollLeft10 && command != kCmdScrollRight10) return false;
  if (!m_valueCursor.on) ScrollBars(command == kCmdScrollLeft10 ? -10 : 10);
  return true;
}

void CCorvantiViewChart::ScrollBars(int32_t delta) {
  if (m_timeAxis.empty() || m_positionMap.empty()) return;
  const int32_t positions = GetPositionCount();
  if (m_firstVisible != 0 && m_lastVisible == positions - 1) {
    const int64_t margin = static_cast<int64_t>(m_rightMargin) + delta;
    m_rightMargin = static_cast<int32_t>(std::clamp<int64_t>(margin, 0, m_maxRightMargin));
  }
  // 64-bit: a scroll near the 32-bit positions must not wrap.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(m_firstVisible) + delta);
  const int64_t last = std::min<int64_t>(first + m_barsOnScreen - 1, positions - 1);
  SetVisibleRange(m_firstVisible, static_cast<int32_t>(std::max<int64_t>(last, 0)));
  // Only a move toward the newest bar ends the detached state: a Left
  // press that eats the margin stays at the newest bar, and clearing the
  // flag there would make every other Left press a dead one.
  if (m_lastVisible == positions - 1 && delta > 0) m_detached = false;
  CalcVisibleRange(m_plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ZoomIn() {
  const double zoomed = std::round(static_cast<double>(m_barsOnScreen) * 0.625);
  // From "every bar" of a very long chart the first step lands on the
  // largest real count.
  m_barsOnScreen =
      std::clamp(static_cast<int32_t>(std::min<double>(zoomed, kChartAllBars - 1)), kMinBarsOnScreen, kChartAllBars);
  m_requestedBarsOnScreen = m_barsOnScreen;
  m_allShown = m_barsOnScreen >= GetPositionCount();
  CalcVisibleRange(m_plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ZoomOut() {
  if (!m_positionMap.empty() && m_lastVisible == GetPositionCount() - 1) m_rightMargin = m_maxRightMargin;
  const double zoomed = std::round(static_cast<double>(m_barsOnScreen) * 1.6);
  m_barsOnScreen = static_cast<int32_t>(std::min<double>(kChartAllBars, zoomed));
  m_requestedBarsOnScreen = m_barsOnScreen;
  m_allShown = m_barsOnScreen >= GetPositionCount();
  CalcVisibleRange(m_plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ScrollToFirst() {
  if (m_positionMap.empty()) return;
  const int32_t positions = GetPositionCount();
  const int32_t shown = std::max(1, std::min(m_dataBarsShown, positions));
  SetVisibleRange(0, shown - 1);
  m_detached = m_lastVisible != positions - 1;
  CalcVisibleRange(m_plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::ScrollToLast() {
  if (m_positionMap.empty()) return;
  m_rightMargin = m_maxRightMargin;
  SetVisibleRange(m_firstVisible, GetPositionCount() - 1);
  m_detached = false;
  CalcVisibleRange(m_plotWidth);
  Redraw(1);
}

void CCorvantiViewChart::CalcVisibleRange(int32_t plotWidth) {
  if (plotWidth > 0) m_plotWidth = plotWidth;
  const int32_t positions = GetPositionCount();
  m_barsOnScreen = std::max(m_barsOnScreen, 1);
  m_rightMargin = std::clamp(m_rightMargin, 0, std::min(m_maxRightMargin, m_barsOnScreen - 1));
  if (positions == 0) {
    m_dataBarsShown = 0;
    if (m_plotWidth > 0) SetBarSpacing(static_cast<double>(m_plotWidth) / m_barsOnScreen);
    return;
  }
  // The largest count means every bar, however many there are.
  m_dataBarsShown =
      m_barsOnScreen >= kChartAllBars ? positions : std::clamp(m_barsOnScreen - m_rightMargin, 1, positions);
  m_barsOnScreen = m_rightMargin + m_dataBarsShown;
  if (m_plotWidth > 0) SetBarSpacing(static_cast<double>(m_plotWidth) / m_barsOnScreen);
  int32_t last = std::clamp(m_lastVisible, 0, positions - 1);
  int32_t first = std::min(std::max(0, last - m_dataBarsShown + 1), positions - 1);
  if (last - first + 1 < m_dataBarsShown) last = std::min(first + m_dataBarsShown - 1, positions - 1);
  m_allShown = m_barsOnScreen >= positions;
  SetVisibleRange(first, last);
}

void CCorvantiViewChart::SetBarsOnScreen(int32_t count) {
  m_barsOnScreen = std::clamp(count, 1, kChartAllBars);
  m_requestedBarsOnScreen = m_barsOnScreen;
  m_allShown = m_barsOnScreen >= GetPositionCount();
}

void CCorvantiViewChart::SetValueCursor(bool on, CChartPoint point, int32_t bar) {
  m_valueCursor.on = on;
  m_valueCursor.x = point.x;
  m_valueCursor.y = point.y;
  m_valueCursor.position = bar;
}

void CCorvantiViewChart::StartTimers() {
  if (!m_keyHooks.startTimer) return;
  m_keyHooks.startTimer(kTimerRepaint, kRepaintTimerMs);
  m_keyHooks.startTimer(kTimerLiveBar, kLiveBarTimerMs);
}

void CCorvantiViewChart::StopTimers() {
  if (!m_keyHooks.stopTimer) return;
  for (int id : {kTimerLoad, kTimerIncremental, kTimerApplyProperties, kTimerRepaint, kTimerLiveBar, kTimerSpreadStart,
                 kTimerSpreadDone})
    m_keyHooks.stopTimer(id);
}

void CCorvantiViewChart::NoteLiveBar(int slot) {
  m_liveBarPending = true;
  m_liveBarSlot = slot >= 0 && slot < kChartSeriesSlots ? slot : 0;
}

bool CCorvantiViewChart::OnTimer(int id) {
  switch (id) {
    case kTimerLoad: OnLoadTimeout(); return true;
    case kTimerIncremental: {
      // One repaint per tick, however many panes hold elements.
      bool anyElement = false;
      for (int pane = 0; pane < kChartPanes; ++pane)
        anyElement = anyElement || (m_paneKinds[pane] != kPaneKindEmpty && m_paneCharts[pane]);
      if (anyElement && !m_paneBusy) Redraw(0);
      return false;
    }
    case kTimerApplyProperties:
      for (int n = 0; n < kChartSeriesSlots; ++n)
        if (m_series[n] && m_keyHooks.isSeriesLoading && m_keyHooks.isSeriesLoading(n)) return true;
      if (m_keyHooks.stopTimer) m_keyHooks.stopTimer(kTimerApplyProperties);
      if (m_keyHooks.applyPendingSettings) m_keyHooks.applyPendingSettings();
      return true;
    case kTimerRepaint:
      if (m_repaintPending) {
        m_repaintPending = false;
        Redraw(1);
      }
      return true;
    case kTimerLiveBar:
      if (m_liveBarPending) {
        m_liveBarPending = false;
        if (m_keyHooks.paintLiveBar) m_keyHooks.paintLiveBar(m_liveBarSlot);
      }
      return true;
    case kTimerSpreadStart:
      if (m_keyHooks.startSpreadBuild ? m_keyHooks.startSpreadBuild() : StartSpreadEvaluation()) {
        if (m_keyHooks.stopTimer) m_keyHooks.stopTimer(kTimerSpreadStart);
        if (m_keyHooks.startTimer) m_keyHooks.startTimer(kTimerSpreadDone, kSpreadDoneTimerMs);
      }
      return true;
    case kTimerSpreadDone:
      if (m_keyHooks.isSpreadBuilt ? m_keyHooks.isSpreadBuilt() : FinishSpreadEvaluation()) {
        if (m_keyHooks.stopTimer) m_keyHooks.stopTimer(kTimerSpreadDone);
        if (m_keyHooks.setStatusText) m_keyHooks.setStatusText(std::string());
        Redraw(1);
      }
      return true;
    default: return false;
  }
}

void CCorvantiViewChart::OnSetFocus() {
  if (m_keyHooks.onSetFocus) m_keyHooks.onSetFocus();
}
