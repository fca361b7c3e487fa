/*
 * Takes the mouse and keyboard events of the page window ahead of the window's own handlers and
 * passes each to the part that should act on it. The layout editor comes first while layout
 * objects are being edited; otherwise events go to the run menu, the run mouse, the page drag or
 * the symbol entry. A handler returning true ends the event there, and false lets the window
 * handle it. Page and edit mode are read at each event, so a switch takes effect with the next
 * one.
 */
#include "pages/fullpage/ui/fullpage_input.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_editing.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_run_mouse.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/view_objects.h"
#include "shell/ui/view/corvanti_view.h"

CFullPageInput::CFullPageInput(CCorvantiView& view, IFullPageInputOwner& owner, CFullPageGadgetSite& site,
                               CFullPageEditing& editing, CFullPageMenu& menu, CFullPageRunMouse& runMouse,
                               const std::unique_ptr<CFullPage>& page, const bool& editMode)
    : m_view(view),
      m_owner(owner),
      m_site(site),
      m_editing(editing),
      m_menu(menu),
      m_runMouse(runMouse),
      m_page(page),
      m_editMode(editMode) {
  // Qt runs the newest filter first, so the site's PutItemMouseFirst has to be called after this
  // for the item areas to come before it.
  view.installEventFilter(this);
}

// The view is used here, so it must still exist when this object is destroyed.
CFullPageInput::~CFullPageInput() { m_view.removeEventFilter(this); }

bool CFullPageInput::eventFilter(QObject* watched, QEvent* event) {
  // A disabled window takes no input, as its own handlers would not see it.
  if (watched != &m_view || !m_view.isEnabled()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: return OnMousePress(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease: return OnMouseRelease(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseMove: return OnMouseMove(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonDblClick: return OnMouseDoubleClick(static_cast<QMouseEvent&>(*event));
    case QEvent::KeyPress: {
      auto& key = static_cast<QKeyEvent&>(*event);
      // Tab and Backtab move the focus first (the window does that before
      // its key handler); the page has no use for them.
      const bool focusKey = (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab) &&
                            !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
      // False hands a plain Tab to the window for its focus change; with Ctrl or Alt held it is
      // treated like other keys.
      return !focusKey && OnKeyPress(key);
    }
    case QEvent::KeyRelease: return OnKeyRelease(static_cast<QKeyEvent&>(*event));
    default: return false;
  }
}

bool CFullPageInput::IsRunningObjectPage() const { return m_page->IsObjectPage() && !m_editMode; }

bool CFullPageInput::OnMousePress(QMouseEvent& event) {
  // Done for every button before the press is routed, so that later keys arrive at this window.
  m_view.setFocus();
  const QPoint at = event.position().toPoint();
  if (m_view.HasEditingLayoutObjects() && m_editing.Editor()) {
    if (event.button() == Qt::LeftButton)
      m_editing.Editor()->OnLButtonDown(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    else if (event.button() == Qt::RightButton)
      m_editing.ShowEditMenu(at, event.globalPosition().toPoint());
    event.accept();
    // While editing, other buttons are swallowed as well, so no press reaches the run menu or the
    // window.
    return true;
  }
  if (event.button() == Qt::RightButton && !m_editMode) {
    m_menu.ShowRunMenu(at, event.globalPosition().toPoint());
    event.accept();
    return true;
  }
  if (IsRunningObjectPage() && event.button() == Qt::LeftButton) {
    m_runMouse.OnLButtonDown(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    m_site.InvalidateView();
    event.accept();
    return true;
  }
  return false;
}

bool CFullPageInput::OnMouseRelease(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (m_view.HasEditingLayoutObjects() && m_editing.Editor() && event.button() == Qt::LeftButton) {
    m_editing.Editor()->OnLButtonUp(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    // The lists take page coordinates while the editor takes device ones, hence the conversion.
    m_runMouse.ReleaseLists(GadgetMouseFlags(event.modifiers()), m_site.DeviceToPagePoint({at.x(), at.y()}));
    event.accept();
    // Comes after the editor has handled the release, so the bar is refreshed from the state it
    // leaves.
    m_editing.RefreshEditBar();
    return true;
  }
  if (IsRunningObjectPage() && event.button() == Qt::LeftButton) {
    m_runMouse.OnLButtonUp(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    event.accept();
    return true;
  }
  return false;
}

bool CFullPageInput::OnMouseMove(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (m_view.HasEditingLayoutObjects() && m_editing.Editor()) {
    m_editing.Editor()->OnMouseMove(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    event.accept();
    return true;
  }
  if (IsRunningObjectPage()) {
    // A move event has no button of its own, so the held state comes from buttons().
    const unsigned held = (event.buttons() & Qt::LeftButton) ? CGadgetListObj::kLeftButton : 0u;
    m_runMouse.OnMouseMove(GadgetMouseFlags(event.modifiers()) | held, {at.x(), at.y()});
  } else if (!m_page->IsObjectPage()) {
    // Also called with the button up, because OnMouseRelease does not tell the zoom that a drag
    // ended.
    m_site.Zoom().DragZoomedPage((event.buttons() & Qt::LeftButton) != 0, {at.x(), at.y()});
  }
  // The window still sees the move.
  return false;
}

// Qt sends a double click in place of the second press, so OnMousePress does not see that one; its
// release still arrives in OnMouseRelease.
bool CFullPageInput::OnMouseDoubleClick(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if (m_view.HasEditingLayoutObjects() && m_editing.Editor() && event.button() == Qt::LeftButton) {
    m_editing.Editor()->OnLButtonDblClk(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    event.accept();
    return true;
  }
  if (IsRunningObjectPage() && event.button() == Qt::LeftButton) {
    m_runMouse.OnLButtonDblClk(GadgetMouseFlags(event.modifiers()), {at.x(), at.y()});
    event.accept();
    return true;
  }
  return false;
}

// The order decides who gets a key: the edit mode switch, the page's menu keys, the editor's keys,
// then the symbol entry. The switch comes first so that it works in both modes, and its modifiers
// must match exactly, so adding Shift does not trigger it.
bool CFullPageInput::OnKeyPress(QKeyEvent& event) {
  if (event.key() == Qt::Key_E && event.modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
    m_owner.OnCommandEditMode();
    return true;
  }
  if (m_menu.OnPageKey(&event)) return true;
  if (m_view.HasEditingLayoutObjects() && m_editing.OnEditKey(&event)) return true;
  if (!IsRunningObjectPage()) return false;
  CGadgetSymbolObj* entry = m_site.FindSymbolObject();
  if (entry == nullptr) return false;
  const int key = GadgetVirtualKey(event.key());
  const QByteArray text = event.text().toLatin1();
  // Codes 13 and 8 go in as characters although they are non-zero; other non-zero codes are key
  // presses. A key without a code is sent as its single Latin-1 character from 0x20 up, and the
  // unsigned cast keeps 0xE9 at 233 instead of a negative number.
  if (key == 13 || key == 8) {
    entry->OnChar(key);
  } else if (key != 0) {
    entry->OnKeyDown(key);
  } else if (text.size() == 1 && static_cast<unsigned char>(text[0]) >= 0x20) {
    entry->OnChar(static_cast<unsigned char>(text[0]));
  } else {
    return false;
  }
  m_site.InvalidateView();
  return true;
}

bool CFullPageInput::OnKeyRelease(QKeyEvent& event) {
  // Works on both kinds of page, but not in edit mode. Page Up passes true and Page Down false.
  if (m_editMode || (event.key() != Qt::Key_PageUp && event.key() != Qt::Key_PageDown)) return false;
  m_owner.PageHistoryLists(event.key() == Qt::Key_PageUp);
  return true;
}
