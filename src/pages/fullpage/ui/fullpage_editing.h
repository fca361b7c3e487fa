// Editing an object page in place: the editor and its undo history, what
// the editor needs of the window (capture, cursor, outlines over the page),
// the Edit menu in the main menu bar, the edit-mode keys and menu, the
// clipboard and the page's properties.
#pragma once

#include <QPoint>
#include <QRegion>

#include <memory>

#include "pages/fullpage/gadget_editor.h"

class CCorvantiView;
class CFullPageGadgetSite;
class QKeyEvent;
class QMenu;
class QPainter;
struct CFullPage;

class CFullPageEditing : public CGadgetEditSurface {
 public:
  // The Edit menu's commands while a page is edited.
  static constexpr int kCmdMenuCopy = 57634;
  static constexpr int kCmdMenuCut = 57635;
  static constexpr int kCmdMenuPaste = 57637;
  static constexpr int kCmdMenuUndo = 57643;
  static constexpr int kCmdMenuRedo = 57644;

  // `view` is edited on (its menus, cursor and repaints); `page` and
  // `editMode` are the view's, read at each use.
  CFullPageEditing(CCorvantiView& view, CFullPageGadgetSite& site, const std::unique_ptr<CFullPage>& page,
                   const bool& editMode);
  ~CFullPageEditing() override;
  CFullPageEditing(const CFullPageEditing&) = delete;
  CFullPageEditing& operator=(const CFullPageEditing&) = delete;

  // ---- what the editor needs of the window ----
  void SetCapture(bool on) override { m_capture = on; }
  bool HasCapture() const override { return m_capture; }
  void SetCursor(GadgetCursor cursor) override;
  void RepaintOverlay(const CGadgetRect& device) override;
  void RepaintPage() override;
  void EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) override;

  // ---- editing ----
  // Makes the undo history and the editing tools when missing.
  void PrepareEditing();
  // The editing state (null before the page was first edited).
  CGadgetEditor* Editor() const { return m_editor.get(); }
  // Puts the Edit menu in the main menu bar, or takes it out.
  void ShowMainEditMenu(bool show);
  // The Edit menu inserted while editing (null otherwise).
  QMenu* GetEditMenu() const { return m_editMenu; }
  // The frame's drawing tool bar follows the selection and the tool.
  void RefreshEditBar();
  // Trackers of the selection and the tools' outlines over the page.
  void DrawEditOverlay(QPainter& painter);
  // Edit-mode keys (arrows, Delete, undo, redo, copy, paste); false when
  // the key is not one of them.
  bool OnEditKey(QKeyEvent* event);
  // The edit-mode right click: the object under the point becomes the
  // selection unless selected, then the edit menu.
  void ShowEditMenu(const QPoint& client, const QPoint& global);
  // Page Property: the page's title, texts, size and colour.
  void EditPageProperties();
  // The clipboard in the object-list form.
  void CopySelection();
  void PasteObjects();
  void SetShowGrid(bool on);
  // Browse (8065): the edited page's gadgets or layout objects.
  bool IsBrowseEnabled() const;
  void ShowObjectBrowser();
  // Only outlines changed since the page was last drawn: the picture is put
  // back as it is.
  const QRegion& OverlayRegion() const { return m_overlayRegion; }
  void ClearOverlayRegion() { m_overlayRegion = QRegion(); }

 private:
  int CurrentLayout() const;

  CCorvantiView& m_view;
  CFullPageGadgetSite& m_site;
  const std::unique_ptr<CFullPage>& m_page;
  const bool& m_editMode;
  std::unique_ptr<CGadgetEditor> m_editor;
  bool m_capture = false;
  // The main window's menu bar holds it while the page is edited.
  QMenu* m_editMenu = nullptr;
  QRegion m_overlayRegion;
};
