// Where an item gadget takes the mouse on the full-page view, and the
// view's router that hands it the mouse.
#pragma once

#include <QCursor>
#include <QObject>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "pages/fullpage/item_gadget.h"

class CItemMouseAreas;
class QMouseEvent;
class QWidget;

// The item gadget's mouse area: the place on the view over the gadget
// where it takes the mouse. It is no window of its own (a page holds a
// thousand items); the view hands it the mouse through CItemMouseAreas.
// It takes the mouse only while shown, and the gadget shows it only for
// values the mouse acts on.
class CItemGadgetWindow : public CGadgetWindow {
 public:
  // `router` names the view's router while it lasts (null once it went).
  CItemGadgetWindow(std::shared_ptr<CItemMouseAreas*> router, CItemGadget& gadget, uint64_t order)
      : m_router(std::move(router)), m_gadget(gadget), m_order(order) {}
  ~CItemGadgetWindow() override { Destroy(); }

  void Create(const CGadgetRect& rect) override;
  bool Exists() const override { return m_made; }
  void MoveWindow(const CGadgetRect& rect) override;
  void Show() override;
  void Invalidate(bool erase) override;
  void TakeFocus() override {}
  bool Destroy() override;
  void SetHandCursor(bool hand) override;

  bool IsShown() const { return m_shown; }
  // View client coordinates.
  QRect Rect() const { return m_rect; }
  CItemGadget& Gadget() const { return m_gadget; }
  // Areas made later lie over earlier ones, as child windows do.
  uint64_t Order() const { return m_order; }
  // The cursor the gadget asked for; none until it first did.
  std::optional<Qt::CursorShape> Cursor() const { return m_cursor; }

 private:
  CItemMouseAreas* Router() const { return m_router ? *m_router : nullptr; }

  std::shared_ptr<CItemMouseAreas*> m_router;
  CItemGadget& m_gadget;
  uint64_t m_order;
  QRect m_rect;
  bool m_made = false;
  bool m_shown = false;
  std::optional<Qt::CursorShape> m_cursor;
};

// The view's router of the mouse to its item gadgets' shown areas: the
// topmost area under the point gets moves and presses in its own
// coordinates, and a press holds the mouse for it until the last button
// is released (the release itself goes on to the view). While the mouse
// is over an area the view shows the area's cursor, and its own again
// once the mouse leaves.
//
// It hears the view's mouse before the view does (an event filter), and
// the mouse entering a child window of the view (the entries), which the
// view itself is not told of.
class CItemMouseAreas : public QObject {
  Q_OBJECT
 public:
  explicit CItemMouseAreas(QWidget& view);
  ~CItemMouseAreas() override;

  std::unique_ptr<CGadgetWindow> MakeWindow(CItemGadget& gadget);

  // The view's mouse events (view client coordinates): true when a gadget
  // took the event and the view is to do nothing more with it.
  bool OnMousePress(const QMouseEvent& event);
  bool OnMouseDoubleClick(const QMouseEvent& event);
  bool OnMouseMove(const QMouseEvent& event);
  bool OnMouseRelease(const QMouseEvent& event);

  // From the areas.
  void Shown(CItemGadgetWindow& area);
  void Hidden(CItemGadgetWindow& area);
  void CursorChanged(CItemGadgetWindow& area);
  void Repaint(const QRect& rect);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CItemGadgetWindow* AreaAt(QPoint at) const;
  // A press (or the press a double click stands for) on `area`.
  void Press(CItemGadgetWindow& area, const QMouseEvent& event);
  // The mouse is now over `area` (none: over the view itself).
  void Hover(CItemGadgetWindow* area);
  void ShowCursor();

  QWidget& m_view;
  // What the areas hold of the router: emptied when it goes, so an area
  // that outlives the view tells nobody.
  std::shared_ptr<CItemMouseAreas*> m_self;
  std::vector<CItemGadgetWindow*> m_shown;
  uint64_t m_nextOrder = 0;
  CItemGadgetWindow* m_hovered = nullptr;
  CItemGadgetWindow* m_held = nullptr;
  // The view's own cursor, kept while an area shows its own (none: the
  // view had set none).
  std::optional<QCursor> m_viewCursor;
  bool m_cursorTaken = false;
};
