// The mouse-and-keys part and the keys: the arrows move the held value
// cursor, or else scroll and zoom the time axis; Space repaints a picture
// that is out of date; Delete takes the selection away.
#include "chart/chart_view_input.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_scroller.h"
#include "chart/chart_view_layout.h"

namespace {

int32_t CursorStep(double spacing) {
  // At least one pixel, so a zoomed-out chart still moves the cursor.
  const double step = std::isfinite(spacing) ? std::round(spacing) : 1.0;
  return step < 1.0 ? 1 : (step > 1e6 ? 1000000 : static_cast<int32_t>(step));
}

}  // namespace

bool CChartViewInput::OnKeyDown(int key) {
  switch (key) {
    case kChartKeySpace:
      if (layoutCurrent) return false;
      m_view->Redraw(0);
      return true;
    case kChartKeyLeft:
      if (valueCursor.on) {
        if (valueCursor.position > m_view->GetFirstVisibleBar()) {
          --valueCursor.position;
          const CChartRect plot = m_layout.GetPaneRect(0);
          valueCursor.x = std::max(valueCursor.x - CursorStep(m_layout.barSpacing), plot.left);
        }
        m_view->RefreshCursor();
        return true;
      }
      // The first press on a chart that shows only its newest part holds
      // the view where it is; the next ones scroll.
      if (!m_layout.detached && m_layout.barsOnScreen != m_view->GetPositionCount()) {
        m_layout.detached = true;
        m_view->Redraw(0);
        return true;
      }
      m_scroller.ScrollBars(-1);
      return true;
    case kChartKeyRight:
      if (valueCursor.on) {
        if (valueCursor.position < m_view->GetLastVisibleBar()) {
          ++valueCursor.position;
          const CChartRect plot = m_layout.GetPaneRect(0);
          const int32_t right = plot.IsEmpty() ? valueCursor.x + CursorStep(m_layout.barSpacing) : plot.right - 1;
          valueCursor.x = std::min(valueCursor.x + CursorStep(m_layout.barSpacing), right);
        }
        m_view->RefreshCursor();
        return true;
      }
      m_scroller.ScrollBars(1);
      return true;
    case kChartKeyUp:
      if (valueCursor.on) {
        valueCursor.y = std::max(0, valueCursor.y - 1);
        m_view->RefreshCursor();
        return true;
      }
      m_scroller.ZoomIn();
      return true;
    case kChartKeyDown:
      if (valueCursor.on) {
        int32_t bottom = valueCursor.y + 1;
        for (int pane = 0; pane < kChartPanes; ++pane)
          if (!m_layout.paneRects[pane].IsEmpty()) bottom = std::max(bottom, m_layout.paneRects[pane].bottom - 1);
        valueCursor.y = std::min(valueCursor.y + 1, bottom);
        m_view->RefreshCursor();
        return true;
      }
      m_scroller.ZoomOut();
      return true;
    case kChartKeyHome:
      if (valueCursor.on) return false;
      m_scroller.ScrollToFirst();
      return true;
    case kChartKeyEnd:
      if (valueCursor.on) return false;
      m_scroller.ScrollToLast();
      return true;
    case kChartKeyDelete: m_view->DeleteSelection(); return true;
    default: return false;
  }
}

bool CChartViewInput::OnScrollCommand(int command) {
  if (command != kChartCmdScrollLeft10 && command != kChartCmdScrollRight10) return false;
  if (!valueCursor.on) m_scroller.ScrollBars(command == kChartCmdScrollLeft10 ? -10 : 10);
  return true;
}

void CChartViewInput::SetValueCursor(bool on, CChartPoint point, int32_t bar) {
  valueCursor.on = on;
  valueCursor.x = point.x;
  valueCursor.y = point.y;
  valueCursor.position = bar;
}
