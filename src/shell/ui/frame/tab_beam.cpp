/*
 * Paints a strip of tabs, each in its own colour, and turns mouse input into signals for its
 * owner. The colours live in the tabs' data, so they travel with a tab that moves. A left press
 * stores the tab under the pointer; later moves and the release read that index to set the drag
 * cursor and to report a drop, which is not carried out here.
 */
#include "shell/ui/frame/tab_beam.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyleOptionTab>
#include <QtWidgets/QStylePainter>

#include "shell/controls/ui/qt_color.h"

CGXTabBeamEx::CGXTabBeamEx(QWidget* parent) : QTabBar(parent) {
  setDrawBase(true);
  setExpanding(false);
  setMouseTracking(true);
}

void CGXTabBeamEx::SetTabColor(int index, uint32_t colorRef) {
  if (index < 0 || index >= count()) return;
  // Storing tab data does not repaint the strip, hence the update. A tab whose data was never set
  // stays invalid and gets the caller's fallback in GetTabColor, while a stored 0 counts as a
  // colour.
  setTabData(index, QVariant::fromValue<quint32>(colorRef));
  update();
}

uint32_t CGXTabBeamEx::GetTabColor(int index, uint32_t fallback) const {
  if (index < 0 || index >= count()) return fallback;
  const QVariant data = tabData(index);
  return data.isValid() ? data.value<quint32>() : fallback;
}

void CGXTabBeamEx::mousePressEvent(QMouseEvent* event) {
  const int hit = tabAt(event->position().toPoint());
  if (event->button() == Qt::RightButton && hit >= 0) {
    // Acts on the current tab: a right click never changes it.
    emit ContextMenuRequested(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  // Read before the base class handles the press and may switch tabs, so the comparison at the end
  // stays silent for a click on the current tab.
  const int before = currentIndex();
  if (event->button() == Qt::RightButton) {
    // Over no tab (or the scroll buttons): like a left click.
    QMouseEvent left(event->type(), event->position(), event->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                     event->modifiers());
    QTabBar::mousePressEvent(&left);
  } else {
    QTabBar::mousePressEvent(event);
  }
  if (event->button() == Qt::LeftButton && hit >= 0) {
    m_nDragTab = hit;
  }
  if (currentIndex() != before) emit TabActivated(before);
}

void CGXTabBeamEx::mouseMoveEvent(QMouseEvent* event) {
  if (m_nDragTab >= 0) {
    const int over = tabAt(event->position().toPoint());
    setCursor(over >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
  }
  QTabBar::mouseMoveEvent(event);
}

void CGXTabBeamEx::mouseReleaseEvent(QMouseEvent* event) {
  QTabBar::mouseReleaseEvent(event);
  if (m_nDragTab < 0) return;
  const int from = m_nDragTab;
  // Cleared before the signal, so receivers already see no dragged tab. A press on tab 2 released
  // over tab 0 emits TabDropped(2, 0).
  m_nDragTab = -1;
  unsetCursor();
  // Only a drop inside the strip, on another tab, moves anything.
  if (!rect().contains(event->position().toPoint())) return;
  const int to = tabAt(event->position().toPoint());
  if (to >= 0 && to != from) emit TabDropped(from, to);
}

void CGXTabBeamEx::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) == currentIndex() &&
      currentIndex() >= 0) {
    emit RenameRequested();
    event->accept();
    return;
  }
  QTabBar::mouseDoubleClickEvent(event);
}

void CGXTabBeamEx::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QStyleOptionTab option;
    initStyleOption(&option, i);
    if (!option.rect.intersects(rect())) continue;
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    // The tab's own colour inside its outline; the current tab a little
    // lighter so it stands out whatever the colours.
    QColor color = QColorFromRef(GetTabColor(i, ColorRefFromQColor(palette().color(QPalette::Button))));
    if (i == currentIndex()) color = color.lighter(112);
    // Filled after the shape and before the label, which it would otherwise cover. The current
    // tab's fill runs down to the bottom edge; the others stop one pixel short.
    painter.fillRect(option.rect.adjusted(2, 2, -2, i == currentIndex() ? 0 : -1), color);
    option.palette.setColor(QPalette::WindowText, color.lightness() < 110 ? Qt::white : Qt::black);
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
  }
}

CGXTabWnd::CGXTabWnd(QWidget* parent) : QTabWidget(parent), m_pBeam(new CGXTabBeamEx(this)) {
  // Qt wants the bar replaced before the first tab is added.
  setTabBar(m_pBeam);
  setDocumentMode(false);
  setTabPosition(QTabWidget::South);
}
