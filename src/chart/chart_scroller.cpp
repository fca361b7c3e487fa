// The chart's scrolling and zooming of the time axis.
#include "chart/chart_scroller.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_view_layout.h"

namespace {

// Fewer bars than this are never zoomed in to.
constexpr int32_t kMinBarsOnScreen = 6;

}  // namespace

// Moves and zooms the visible stretch of bars by changing a few numbers in the shared layout and
// then letting CalcVisibleRange make them agree. A scroll or zoom sets the margin, the slot count
// or the last visible position, calls CalcVisibleRange, and redraws last, so the view paints
// settled numbers. CalcVisibleRange works back from the last visible position, which is why
// callers may pass a stale first one. The layout is held by reference and must outlive this
// object, while the range view is owned.
CChartScroller::CChartScroller(CChartViewLayout& layout, std::unique_ptr<IChartRangeView> view)
    : m_layout(layout), m_view(std::move(view)) {}

CChartScroller::~CChartScroller() = default;

void CChartScroller::ScrollBars(int32_t delta) {
  const int32_t positions = m_view->GetPositionCount();
  if (!m_view->HasTimeAxis() || positions == 0) return;
  const int32_t firstVisible = m_view->GetFirstVisibleBar();
  // At the newest bar the margin takes the move first. With margin 5, 50 slots and 100 positions
  // showing 55 to 99, a delta of -25 cuts the margin to 0 and puts the last position at 79: 5
  // slots come from the margin and 20 from the bars. A range starting at position 0 leaves the
  // margin alone.
  if (firstVisible != 0 && m_view->GetLastVisibleBar() == positions - 1) {
    const int64_t margin = static_cast<int64_t>(m_layout.rightMargin) + delta;
    m_layout.rightMargin = static_cast<int32_t>(std::clamp<int64_t>(margin, 0, m_layout.maxRightMargin));
  }
  // 64-bit: a scroll near the 32-bit positions must not wrap.
  const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(firstVisible) + delta);
  const int64_t last = std::min<int64_t>(first + m_layout.barsOnScreen - 1, positions - 1);
  m_view->SetVisibleRange(firstVisible, static_cast<int32_t>(std::max<int64_t>(last, 0)));
  // Only a move toward the newest bar ends the detached state: a Left
  // press that eats the margin stays at the newest bar, and clearing the
  // flag there would make every other Left press a dead one.
  if (m_view->GetLastVisibleBar() == positions - 1 && delta > 0) m_layout.detached = false;
  CalcVisibleRange(m_layout.plotWidth);
  m_view->Redraw(1);
}

// The factor 0.625 is the inverse of ZoomOut's 1.6, so 80 slots become 50 and ZoomOut returns them
// to 80. Rounding makes longer runs inexact: 50 goes to 31, then 19.
void CChartScroller::ZoomIn() {
  const double zoomed = std::round(static_cast<double>(m_layout.barsOnScreen) * 0.625);
  // From "every bar" of a very long chart the first step lands on the
  // largest real count.
  m_layout.barsOnScreen =
      std::clamp(static_cast<int32_t>(std::min<double>(zoomed, kChartAllBars - 1)), kMinBarsOnScreen, kChartAllBars);
  m_layout.requestedBarsOnScreen = m_layout.barsOnScreen;
  // CalcVisibleRange sets this flag again, but with no positions it returns before doing so, and
  // the value written here stays.
  m_layout.allShown = m_layout.barsOnScreen >= m_view->GetPositionCount();
  CalcVisibleRange(m_layout.plotWidth);
  m_view->Redraw(1);
}

void CChartScroller::ZoomOut() {
  const int32_t positions = m_view->GetPositionCount();
  // The full margin comes back only while the newest bar is in view; zooming out over older bars
  // keeps the margin as it is.
  if (positions != 0 && m_view->GetLastVisibleBar() == positions - 1) m_layout.rightMargin = m_layout.maxRightMargin;
  const double zoomed = std::round(static_cast<double>(m_layout.barsOnScreen) * 1.6);
  m_layout.barsOnScreen = static_cast<int32_t>(std::min<double>(kChartAllBars, zoomed));
  m_layout.requestedBarsOnScreen = m_layout.barsOnScreen;
  m_layout.allShown = m_layout.barsOnScreen >= positions;
  CalcVisibleRange(m_layout.plotWidth);
  m_view->Redraw(1);
}

void CChartScroller::ScrollToFirst() {
  const int32_t positions = m_view->GetPositionCount();
  if (positions == 0) return;
  // Uses the bar count from the last CalcVisibleRange, at least 1. With 100 positions and 40 shown
  // the range becomes 0 to 39 and counts as detached; with only 40 positions it ends at the newest
  // bar and does not.
  const int32_t shown = std::max(1, std::min(m_layout.dataBarsShown, positions));
  m_view->SetVisibleRange(0, shown - 1);
  m_layout.detached = m_view->GetLastVisibleBar() != positions - 1;
  CalcVisibleRange(m_layout.plotWidth);
  m_view->Redraw(1);
}

void CChartScroller::ScrollToLast() {
  const int32_t positions = m_view->GetPositionCount();
  if (positions == 0) return;
  m_layout.rightMargin = m_layout.maxRightMargin;
  m_view->SetVisibleRange(m_view->GetFirstVisibleBar(), positions - 1);
  m_layout.detached = false;
  CalcVisibleRange(m_layout.plotWidth);
  m_view->Redraw(1);
}

void CChartScroller::CalcVisibleRange(int32_t plotWidth) {
  CChartViewLayout& l = m_layout;
  if (plotWidth > 0) l.plotWidth = plotWidth;
  const int32_t positions = m_view->GetPositionCount();
  l.barsOnScreen = std::max(l.barsOnScreen, 1);
  // Leaves at least one slot for data. The slot count must be raised to 1 first, or the upper
  // bound of the clamp could fall below 0.
  l.rightMargin = std::clamp(l.rightMargin, 0, std::min(l.maxRightMargin, l.barsOnScreen - 1));
  if (positions == 0) {
    l.dataBarsShown = 0;
    if (l.plotWidth > 0) l.SetBarSpacing(static_cast<double>(l.plotWidth) / l.barsOnScreen);
    return;
  }
  // The largest count means every bar, however many there are.
  l.dataBarsShown =
      l.barsOnScreen >= kChartAllBars ? positions : std::clamp(l.barsOnScreen - l.rightMargin, 1, positions);
  // Slots that neither the margin nor a bar fills are dropped, so a short series spreads over the
  // width. With 50 slots, margin 10, 20 positions and 600 pixels, 30 slots remain at a spacing of
  // 20. The requested count is kept apart and is not reduced.
  l.barsOnScreen = l.rightMargin + l.dataBarsShown;
  if (l.plotWidth > 0) l.SetBarSpacing(static_cast<double>(l.plotWidth) / l.barsOnScreen);
  int32_t last = std::clamp(m_view->GetLastVisibleBar(), 0, positions - 1);
  int32_t first = std::min(std::max(0, last - l.dataBarsShown + 1), positions - 1);
  // Near the start the range grows to the right instead: a last position of 10 with 40 bars to
  // show gives 0 to 39.
  if (last - first + 1 < l.dataBarsShown) last = std::min(first + l.dataBarsShown - 1, positions - 1);
  l.allShown = l.barsOnScreen >= positions;
  m_view->SetVisibleRange(first, last);
}

// Only stores the count; the range and spacing follow at the next CalcVisibleRange. Counts down to
// 1 are accepted, below the limit ZoomIn keeps.
void CChartScroller::SetBarsOnScreen(int32_t count) {
  m_layout.barsOnScreen = std::clamp(count, 1, kChartAllBars);
  m_layout.requestedBarsOnScreen = m_layout.barsOnScreen;
  m_layout.allShown = m_layout.barsOnScreen >= m_view->GetPositionCount();
}

int32_t CChartScroller::OnHScroll(int code, int32_t position) {
  int32_t bars = 0;
  switch (code) {
    case 0: bars = -25; break;
    case 1: bars = 25; break;
    case 2: bars = -35; break;
    case 3: bars = 35; break;
    case 4:
    // The thumb gives a target for the first visible bar, so position 45 with bar 60 first is a
    // move of -15. The value returned is the move asked for, even where ScrollBars stops at an
    // end.
    case 5: bars = position - m_view->GetFirstVisibleBar(); break;
    case 6: bars = -5; break;
    case 7: bars = 5; break;
    default: return 0;
  }
  ScrollBars(bars);
  return bars;
}

int32_t CChartScroller::GetBarsShown() const { return m_layout.dataBarsShown; }
int32_t CChartScroller::GetRequestedBarsOnScreen() const { return m_layout.requestedBarsOnScreen; }
bool CChartScroller::IsAllShown() const { return m_layout.allShown; }
bool CChartScroller::IsDetached() const { return m_layout.detached; }
