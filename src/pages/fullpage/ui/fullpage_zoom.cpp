/*
 * Works out where a page lies on its window, from the view mode, the page's zoom percent and two
 * scroll bars. An object page gets a mapping computed anew on each request, so moving a bar needs
 * only a redraw, while window gadgets are told to fit or zoom themselves. Both kinds share the
 * bars, which are made on first need and whose value is the scroll position. Layout code sets the
 * bars with their signals blocked and then refreshes once itself; a user's scroll or a drag goes
 * through the bars' value signal.
 */
#include "pages/fullpage/ui/fullpage_zoom.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/page_file.h"
#include "shell/ui/view/corvanti_view.h"

CFullPageZoom::CFullPageZoom(CCorvantiView& view, CGadgetHost& host, const std::unique_ptr<CFullPage>& page)
    : m_view(view), m_host(host), m_page(page) {}

CObjectPageMapping CFullPageZoom::ObjectPageMapping() const {
  // Window-gadget pages place their gadgets themselves.
  if (!m_page->IsObjectPage()) return {};
  // View mode 0 fits the whole page to the window, so zoom percent and scroll position play no
  // part.
  if (m_view.GetViewMode() == 0) return FittedObjectPageMapping(m_host.GetPageSize(), m_view.width(), m_view.height());
  CGadgetPoint scroll;
  // isHidden asks only whether the bar itself was hidden, so the position still counts while the
  // view around it is not on screen. A hidden bar may keep an old value, hence the test.
  if (m_hBar != nullptr && !m_hBar->isHidden()) scroll.x = m_hBar->value();
  if (m_vBar != nullptr && !m_vBar->isHidden()) scroll.y = m_vBar->value();
  return ZoomedObjectPageMapping(m_page->zoomPercent, scroll);
}

// Unlike the mapping above, isVisible is also false while a parent is hidden, so this gives 0 for
// a view that is not on screen.
CGadgetPoint CFullPageZoom::GetScrollPosition() const {
  CGadgetPoint at;
  if (m_hBar && m_hBar->isVisible()) at.x = m_hBar->value();
  if (m_vBar && m_vBar->isVisible()) at.y = m_vBar->value();
  return at;
}

void CFullPageZoom::MakePageScrollBars() {
  auto make = [this](QScrollBar*& bar, Qt::Orientation orientation) {
    // Repeated calls keep the existing bar, so the signal is connected once per bar.
    if (bar) return;
    bar = new QScrollBar(orientation, &m_view);
    bar->hide();
    // The window content follows the bar: gadgets are placed again and the
    // page is drawn again at its new position.
    QObject::connect(bar, &QScrollBar::valueChanged, &m_view, [this] {
      ZoomGadgets();
      m_host.InvalidateView();
    });
  };
  make(m_vBar, Qt::Vertical);
  make(m_hBar, Qt::Horizontal);
}

void CFullPageZoom::FitScrollSizes() {
  if (!m_page->IsObjectPage()) return;
  MakePageScrollBars();
  const int width = m_view.width();
  const int height = m_view.height();
  const auto rangeOf = [](const QScrollBar* bar) { return bar->isHidden() ? 0 : bar->maximum(); };
  // Positions and ranges are read before setRange, which would clamp the values and lose the old
  // share.
  const int oldX = m_hBar->isHidden() ? 0 : m_hBar->value();
  const int oldY = m_vBar->isHidden() ? 0 : m_vBar->value();
  const int oldRangeX = rangeOf(m_hBar);
  const int oldRangeY = rangeOf(m_vBar);
  const CGadgetSize shown = ZoomedObjectPageMapping(m_page->zoomPercent, {}).DeviceSize(m_host.GetPageSize());
  const int barWidth = m_vBar->sizeHint().width();
  const int barHeight = m_hBar->sizeHint().height();
  const CGadgetScrollBars bars = ComputeGadgetScrollBars(width, height, shown.cx, shown.cy, barWidth, barHeight);
  {
    // Without the blockers each setRange or setValue could place the gadgets and redraw with only
    // one bar updated.
    const QSignalBlocker quietV(m_vBar);
    const QSignalBlocker quietH(m_hBar);
    const int innerWidth = std::max(1, width - (bars.vertical ? barWidth : 0));
    const int innerHeight = std::max(1, height - (bars.horizontal ? barHeight : 0));
    m_hBar->setRange(0, bars.horizontalRange);
    m_hBar->setPageStep(innerWidth);
    m_hBar->setSingleStep(20);
    m_vBar->setRange(0, bars.verticalRange);
    m_vBar->setPageStep(innerHeight);
    m_vBar->setSingleStep(20);
    m_vBar->setGeometry(width - barWidth, 0, barWidth, std::max(0, height - (bars.horizontal ? barHeight : 0)));
    m_hBar->setGeometry(0, height - barHeight, std::max(0, width - (bars.vertical ? barWidth : 0)), barHeight);
    m_hBar->setValue(RefitScrollPosition(oldX, oldRangeX, bars.horizontalRange));
    m_vBar->setValue(RefitScrollPosition(oldY, oldRangeY, bars.verticalRange));
    m_hBar->setVisible(bars.horizontal);
    m_vBar->setVisible(bars.vertical);
  }
  m_host.InvalidateView();
}

void CFullPageZoom::HideObjectPageScrollBars() {
  if (m_hBar != nullptr) m_hBar->hide();
  if (m_vBar != nullptr) m_vBar->hide();
  m_host.InvalidateView();
}

bool CFullPageZoom::PlaceGadgetScrollBars() {
  // A call arriving while the bars are being placed returns false and changes nothing.
  if (std::exchange(m_placingBars, true)) return false;
  const int b = CCorvantiView::GetFrameBorder();
  const CGadgetSize size = m_host.GetPageSize();
  // Widened to 64 bits so the product cannot overflow; the division drops the fraction: 333 at 50
  // percent gives 166.
  const int pageWidth = static_cast<int>(static_cast<int64_t>(size.cx) * m_page->zoomPercent / 100);
  const int pageHeight = static_cast<int>(static_cast<int64_t>(size.cy) * m_page->zoomPercent / 100);
  MakePageScrollBars();
  const int barWidth = m_vBar->sizeHint().width();
  const int barHeight = m_hBar->sizeHint().height();
  const int innerWidth = m_view.width() - 2 * b;
  const int innerHeight = m_view.height() - 2 * b;
  const CGadgetScrollBars bars =
      ComputeGadgetScrollBars(innerWidth, innerHeight, pageWidth, pageHeight, barWidth, barHeight);
  {
    const QSignalBlocker quietV(m_vBar);
    const QSignalBlocker quietH(m_hBar);
    m_vBar->setRange(0, bars.verticalRange);
    m_vBar->setPageStep(std::max(1, innerHeight));
    m_vBar->setSingleStep(20);
    m_hBar->setRange(0, bars.horizontalRange);
    m_hBar->setPageStep(std::max(1, innerWidth));
    m_hBar->setSingleStep(20);
    // Bars sit inside the frame border: with width 800, border 2 and bar width 16, the bar spans
    // 782 to 798.
    m_vBar->setGeometry(m_view.width() - b - barWidth, b, barWidth,
                        std::max(0, innerHeight - (bars.horizontal ? barHeight : 0)));
    m_hBar->setGeometry(b, m_view.height() - b - barHeight, std::max(0, innerWidth - (bars.vertical ? barWidth : 0)),
                        barHeight);
    m_vBar->setVisible(bars.vertical);
    m_hBar->setVisible(bars.horizontal);
  }
  // The blocked signals did not reach the gadgets, so they are placed here, after setRange has
  // clamped the positions.
  ZoomGadgets();
  m_placingBars = false;
  return true;
}

void CFullPageZoom::FitGadgets() {
  if (m_vBar) m_vBar->hide();
  if (m_hBar) m_hBar->hide();
  for (auto& gadget : m_page->ShownGadgets(m_host.GetLanguage())) gadget->FitToView();
}

void CFullPageZoom::ZoomGadgets() {
  for (auto& gadget : m_page->ShownGadgets(m_host.GetLanguage())) {
    gadget->SetZoomPercent(m_page->zoomPercent);
    gadget->ApplyZoom();
  }
}

// The page follows the pointer: moving from x 300 to 280 scrolls 20 to the right. The last point
// is stored even with no button held, giving the next drag its start; a stored (0,0) counts as no
// start.
void CFullPageZoom::DragZoomedPage(bool leftHeld, CGadgetPoint at) {
  if (leftHeld && m_view.GetViewMode() == 1 && m_view.IsActive() && !(m_dragPoint == CGadgetPoint{})) {
    auto scroll = [](QScrollBar* bar, int d) {
      if (bar == nullptr || bar->isHidden()) return;
      const int h = bar->value();
      // At 0 a backward move is skipped; from 10, a move of -30 stops at 0. The bar itself limits
      // the upper end.
      if (d > 0 || (d < 0 && h != 0)) bar->setValue(std::max(h + d, 0));
    };
    scroll(m_hBar, m_dragPoint.x - at.x);
    scroll(m_vBar, m_dragPoint.y - at.y);
  }
  m_dragPoint = at;
}
