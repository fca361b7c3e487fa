// The full page's keys and mouse, taken from its window before the window's
// own handlers: while an object page is edited they go to the editor, while
// it runs to the run-mode mouse and the symbol entry, and a right click
// shows the run menu. What is not taken goes on to the window as before.
#pragma once

#include <QObject>

#include <memory>

class CCorvantiView;
class CFullPageEditing;
class CFullPageGadgetSite;
class CFullPageMenu;
class CFullPageRunMouse;
struct CFullPage;
class QKeyEvent;
class QMouseEvent;

// What the keys ask of the rest of the page.
class IFullPageInputOwner {
 public:
  virtual ~IFullPageInputOwner() = default;
  // Ctrl+Alt+E: edit mode on or off.
  virtual void OnCommandEditMode() = 0;
  // Page Up and Page Down step the item history lists.
  virtual void PageHistoryLists(bool pageUp) = 0;
};

class CFullPageInput : public QObject {
 public:
  // Watches `view`'s events from now on; `page` and `editMode` are the
  // view's, read at each event.
  CFullPageInput(CCorvantiView& view, IFullPageInputOwner& owner, CFullPageGadgetSite& site, CFullPageEditing& editing,
                 CFullPageMenu& menu, CFullPageRunMouse& runMouse, const std::unique_ptr<CFullPage>& page,
                 const bool& editMode);
  ~CFullPageInput() override;
  CFullPageInput(const CFullPageInput&) = delete;
  CFullPageInput& operator=(const CFullPageInput&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Each is true when the event was taken (the window's handler is skipped).
  bool OnMousePress(QMouseEvent& event);
  bool OnMouseRelease(QMouseEvent& event);
  bool OnMouseMove(QMouseEvent& event);
  bool OnMouseDoubleClick(QMouseEvent& event);
  bool OnKeyPress(QKeyEvent& event);
  bool OnKeyRelease(QKeyEvent& event);
  bool IsRunningObjectPage() const;

  CCorvantiView& m_view;
  IFullPageInputOwner& m_owner;
  CFullPageGadgetSite& m_site;
  CFullPageEditing& m_editing;
  CFullPageMenu& m_menu;
  CFullPageRunMouse& m_runMouse;
  const std::unique_ptr<CFullPage>& m_page;
  const bool& m_editMode;
};
