// Object pages zoomed or fitted: the page is drawn through one mapping that
// painting, hit tests, invalidation, the editor and the embedded views
// share. Zoomed, it scrolls with the view's own bars when it is larger than
// the window; fitted, it is stretched to the window.
#include <QScrollBar>
#include <algorithm>

#include "pages/fullpage/page_zoom.h"
#include "pages/fullpage/ui/fullpage_view.h"

CObjectPageMapping CCorvantiViewFullpage::ObjectPageMapping() const {
  // Window-gadget pages place their gadgets themselves.
  if (!m_page->IsObjectPage()) return {};
  if (GetViewMode() == 0) return FittedObjectPageMapping(m_site->GetPageSize(), width(), height());
  CGadgetPoint scroll;
  if (m_hBar != nullptr && !m_hBar->isHidden()) scroll.x = m_hBar->value();
  if (m_vBar != nullptr && !m_vBar->isHidden()) scroll.y = m_vBar->value();
  return ZoomedObjectPageMapping(m_page->zoomPercent, scroll);
}

void CCorvantiViewFullpage::MakePageScrollBars() {
  auto make = [this](QScrollBar*& bar, Qt::Orientation orientation) {
    if (bar) return;
    bar = new QScrollBar(orientation, this);
    bar->hide();
    // The window content follows the bar: gadgets are placed again and the
    // page is drawn again at its new position.
    connect(bar, &QScrollBar::valueChanged, this, [this] {
      ZoomGadgets();
      m_site->InvalidateView();
    });
  };
  make(m_vBar, Qt::Vertical);
  make(m_hBar, Qt::Horizontal);
}

void CCorvantiViewFullpage::FitScrollSizes() {
  if (!m_page->IsObjectPage()) return;
  MakePageScrollBars();
  const auto rangeOf = [](const QScrollBar* bar) { return bar->isHidden() ? 0 : bar->maximum(); };
  const int oldX = m_hBar->isHidden() ? 0 : m_hBar->value();
  const int oldY = m_vBar->isHidden() ? 0 : m_vBar->value();
  const int oldRangeX = rangeOf(m_hBar);
  const int oldRangeY = rangeOf(m_vBar);
  const CGadgetSize shown = ZoomedObjectPageMapping(m_page->zoomPercent, {}).DeviceSize(m_site->GetPageSize());
  const int barWidth = m_vBar->sizeHint().width();
  const int barHeight = m_hBar->sizeHint().height();
  const CGadgetScrollBars bars = ComputeGadgetScrollBars(width(), height(), shown.cx, shown.cy, barWidth, barHeight);
  {
    const QSignalBlocker quietV(m_vBar);
    const QSignalBlocker quietH(m_hBar);
    const int innerWidth = std::max(1, width() - (bars.vertical ? barWidth : 0));
    const int innerHeight = std::max(1, height() - (bars.horizontal ? barHeight : 0));
    m_hBar->setRange(0, bars.horizontalRange);
    m_hBar->setPageStep(innerWidth);
    m_hBar->setSingleStep(20);
    m_vBar->setRange(0, bars.verticalRange);
    m_vBar->setPageStep(innerHeight);
    m_vBar->setSingleStep(20);
    m_vBar->setGeometry(width() - barWidth, 0, barWidth, std::max(0, height() - (bars.horizontal ? barHeight : 0)));
    m_hBar->setGeometry(0, height() - barHeight, std::max(0, width() - (bars.vertical ? barWidth : 0)), barHeight);
    m_hBar->setValue(RefitScrollPosition(oldX, oldRangeX, bars.horizontalRange));
    m_vBar->setValue(RefitScrollPosition(oldY, oldRangeY, bars.verticalRange));
    m_hBar->setVisible(bars.horizontal);
    m_vBar->setVisible(bars.vertical);
  }
  m_site->InvalidateView();
}

void CCorvantiViewFullpage::HideObjectPageScrollBars() {
  if (m_hBar != nullptr) m_hBar->hide();
  if (m_vBar != nullptr) m_vBar->hide();
  m_site->InvalidateView();
}
