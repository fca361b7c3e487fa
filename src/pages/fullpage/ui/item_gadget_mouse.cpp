// The item gadgets' mouse areas, and what the full-page view gives the
// gadget's mouse: tips, names, the neighbouring gadgets, the item context
// menu and the browsing dialogs of an edited page.
#include "pages/fullpage/ui/item_gadget_mouse.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QWidget>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/layout_object.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "platform/files.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "store/common/run_state.h"
#include "store/reference/broker_table.h"
#include "store/symbols/symbol_names.h"

// ---- the mouse areas ----

void CItemGadgetWindow::Create(const CGadgetRect& rect) {
  if (m_made || Router() == nullptr) return;
  m_made = true;
  MoveWindow(rect);
}

void CItemGadgetWindow::MoveWindow(const CGadgetRect& rect) {
  if (m_made) m_rect = QRect(rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
}

void CItemGadgetWindow::Show() {
  if (!m_made || m_shown) return;
  if (CItemMouseAreas* router = Router()) {
    m_shown = true;
    router->Shown(*this);
  }
}

void CItemGadgetWindow::Invalidate(bool) {
  if (!m_made) return;
  if (CItemMouseAreas* router = Router()) router->Repaint(m_rect);
}

bool CItemGadgetWindow::Destroy() {
  if (!m_made) return false;
  m_made = false;
  // A click can replace the page (and its gadgets) while the router is
  // still handing it on: the router forgets the area at once, so nothing
  // later reaches the gone gadget.
  if (m_shown) {
    m_shown = false;
    if (CItemMouseAreas* router = Router()) router->Hidden(*this);
  }
  return true;
}

void CItemGadgetWindow::SetHandCursor(bool hand) {
  if (!m_made) return;
  m_cursor = hand ? Qt::PointingHandCursor : Qt::ArrowCursor;
  if (CItemMouseAreas* router = Router()) router->CursorChanged(*this);
}

CItemMouseAreas::CItemMouseAreas(QWidget& view) : m_view(view), m_self(std::make_shared<CItemMouseAreas*>(this)) {
  view.installEventFilter(this);
  for (QObject* child : view.children())
    if (child->isWidgetType()) child->installEventFilter(this);
}

CItemMouseAreas::~CItemMouseAreas() { *m_self = nullptr; }

bool CItemMouseAreas::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &m_view) {
    // Into a child window of the view: no area is under the mouse.
    if (event->type() == QEvent::Enter && m_held == nullptr) Hover(nullptr);
    return false;
  }
  switch (event->type()) {
    case QEvent::MouseMove: return OnMouseMove(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonPress: return OnMousePress(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonDblClick: return OnMouseDoubleClick(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease: return OnMouseRelease(static_cast<QMouseEvent&>(*event));
    case QEvent::Leave:
      if (m_held == nullptr) Hover(nullptr);
      return false;
    case QEvent::ChildAdded:
      if (QObject* child = static_cast<QChildEvent&>(*event).child(); child != nullptr && child->isWidgetType())
        child->installEventFilter(this);
      return false;
    default: return false;
  }
}

std::unique_ptr<CGadgetWindow> CItemMouseAreas::MakeWindow(CItemGadget& gadget) {
  return std::make_unique<CItemGadgetWindow>(m_self, gadget, m_nextOrder++);
}

void CItemMouseAreas::Shown(CItemGadgetWindow& area) { m_shown.push_back(&area); }

void CItemMouseAreas::Hidden(CItemGadgetWindow& area) {
  std::erase(m_shown, &area);
  if (m_held == &area) m_held = nullptr;
  if (m_hovered == &area) {
    m_hovered = nullptr;
    ShowCursor();
  }
}

void CItemMouseAreas::CursorChanged(CItemGadgetWindow& area) {
  if (&area == m_hovered) ShowCursor();
}

void CItemMouseAreas::Repaint(const QRect& rect) { m_view.update(rect); }

CItemGadgetWindow* CItemMouseAreas::AreaAt(QPoint at) const {
  CItemGadgetWindow* top = nullptr;
  for (CItemGadgetWindow* area : m_shown)
    if (area->Rect().contains(at) && (top == nullptr || area->Order() > top->Order())) top = area;
  return top;
}

void CItemMouseAreas::ShowCursor() {
  const std::optional<Qt::CursorShape> own = m_hovered != nullptr ? m_hovered->Cursor() : std::nullopt;
  if (own) {
    if (!m_cursorTaken) {
      m_viewCursor = m_view.testAttribute(Qt::WA_SetCursor) ? std::optional<QCursor>(m_view.cursor()) : std::nullopt;
      m_cursorTaken = true;
    }
    m_view.setCursor(*own);
    return;
  }
  if (!m_cursorTaken) return;
  m_cursorTaken = false;
  if (m_viewCursor)
    m_view.setCursor(*m_viewCursor);
  else
    m_view.unsetCursor();
}

void CItemMouseAreas::Hover(CItemGadgetWindow* area) {
  if (area == m_hovered) return;
  m_hovered = area;
  ShowCursor();
}

void CItemMouseAreas::Press(CItemGadgetWindow& area, const QMouseEvent& event) {
  CItemGadget& gadget = area.Gadget();
  const QPoint at = event.position().toPoint() - area.Rect().topLeft();
  // The gadget may replace the page, and this area with it: nothing of the
  // area is used after the call.
  if (event.button() == Qt::LeftButton)
    gadget.OnLButtonDown(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
  else if (event.button() == Qt::RightButton)
    gadget.OnRButtonDown(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
}

bool CItemMouseAreas::OnMousePress(const QMouseEvent& event) {
  CItemGadgetWindow* area = m_held != nullptr ? m_held : AreaAt(event.position().toPoint());
  if (area == nullptr) return false;
  m_held = area;
  Hover(area);
  Press(*area, event);
  return true;
}

bool CItemMouseAreas::OnMouseDoubleClick(const QMouseEvent& event) {
  // A window without double clicks of its own takes one as another press.
  return OnMousePress(event);
}

bool CItemMouseAreas::OnMouseMove(const QMouseEvent& event) {
  const QPoint point = event.position().toPoint();
  CItemGadgetWindow* area = m_held != nullptr ? m_held : AreaAt(point);
  Hover(area);
  if (area == nullptr) return false;
  const QPoint at = point - area->Rect().topLeft();
  area->Gadget().OnMouseMove(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
  return true;
}

bool CItemMouseAreas::OnMouseRelease(const QMouseEvent& event) {
  // The gadget has no use for releases: the view gets them as before.
  if (m_held != nullptr && event.buttons() == Qt::NoButton) {
    m_held = nullptr;
    Hover(AreaAt(event.position().toPoint()));
  }
  return false;
}
