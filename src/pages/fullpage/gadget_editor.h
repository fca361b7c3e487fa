// The editing state of an object page in edit mode: the selection (its
// last entry is the primary object), the undo history, the tool set and
// the format brush, with the page operations the tools, the undo actions
// and the edit commands use. The full-page view owns one and forwards its
// mouse, keys and commands; tests drive it without a window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_tools.h"
#include "pages/fullpage/gadget_undo.h"
#include "pages/fullpage/layout_object.h"

// What the editor needs of the window that shows the page.
class CGadgetEditSurface {
 public:
  virtual ~CGadgetEditSurface() = default;
  virtual void SetCapture(bool on) = 0;
  virtual bool HasCapture() const = 0;
  virtual void SetCursor(GadgetCursor cursor) = 0;
  // The feedback outlines (trackers, rubber band, move and size outlines)
  // changed inside a device rectangle; the page under them did not.
  virtual void RepaintOverlay(const CGadgetRect& device) = 0;
  // Repaint of the whole page.
  virtual void RepaintPage() = 0;
  // The property sheet of `primary`: Single mode without a list, Multi mode
  // with the selected objects of its class.
  virtual void EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) = 0;
};

// Edit commands of the page.
enum : int {
  kCmdEditSelectGadget = 8000,
  kCmdEditSelectDrawTool = 8001,
  kCmdEditLanguage = 8002,
  kCmdEditLine = 8003,
  kCmdEditBox = 8004,
  kCmdEditSymbol = 8005,
  kCmdEditField = 8006,
  kCmdEditStatic = 8007,
  kCmdEditView = 8008,
  kCmdEditBitmap = 8009,
  kCmdEditGrid = 8010,
  kCmdEditFormatBrush = 8011,
  kCmdAlignLeft = 8012,
  kCmdAlignRight = 8013,
  kCmdAlignTop = 8014,
  kCmdAlignBottom = 8015,
  kCmdSpaceAcross = 8016,
  kCmdSpaceDown = 8017,
  kCmdSameWidth = 8018,
  kCmdSameHeight = 8019,
  kCmdSameSize = 8020,
  kCmdEditItem = 8021,
  kCmdEditButton = 8022,
  kCmdEditList = 8023,
  kCmdGadgetSettings = 8050,
  kCmdPageProperty = 8052,
  kCmdMoveToFront = 8059,
  kCmdMoveToBack = 8060,
  kCmdMoveForward = 8061,
  kCmdMoveBack = 8062,
  kCmdEditCopy = 8063,
  kCmdEditPaste = 8064,
  kCmdEditBrowse = 8065,
  kCmdEditDelete = 8066,
};

enum class NudgeKey { kLeft, kUp, kRight, kDown };

class CGadgetEditor {
 public:
  CGadgetEditor(CGadgetHost& host, CGadgetEditSurface& surface);
  ~CGadgetEditor();
  CGadgetEditor(const CGadgetEditor&) = delete;
  CGadgetEditor& operator=(const CGadgetEditor&) = delete;

  // The list being edited (the page's current layout); the selection is
  // emptied when it changes.
  void SetObjects(CGadgetObjList* objects);
  CGadgetObjList* GetObjects() const { return m_objects; }
  CGadgetHost& Host() const { return m_host; }
  CGadgetEditSurface& Surface() const { return m_surface; }

  // ---- edit mode ----
  // Makes the undo history and the tools when missing.
  void PrepareEditing();
  // Leaving edit mode: the selection is emptied and the history deleted.
  void EndEditing();
  CGadgetUndoStack* GetUndoStack() const { return m_undo.get(); }
  CGadgetTool* GetTools() const { return m_tools.get(); }

  // ---- objects and selection ----
  CGadgetObj* AddObject(std::unique_ptr<CGadgetObj> object);
  // Out of the selection and the list; null when it is not on the page.
  std::unique_ptr<CGadgetObj> RemoveObject(CGadgetObj* object);
  CGadgetObj* ObjectAt(CGadgetPoint page) const;
  bool IsObjectSelected(const CGadgetObj* object) const;
  void SelectLayoutObject(CGadgetObj* object, bool add);
  void MakeObjectPrimary(CGadgetObj* object);
  void SelectWithinRect(const CGadgetRect& device, bool add);
  void DeselectObject(CGadgetObj* object);
  void SelectAllObjects();
  const std::vector<CGadgetObj*>& Selection() const { return m_selection; }
  CGadgetObj* Primary() const { return m_selection.empty() ? nullptr : m_selection.back(); }
  // The object's area with room for its tracker.
  void InvalidateObject(const CGadgetObj& object);
  void InvalidateSelection();

  // ---- undo ----
  void PushUndoAction(std::unique_ptr<CGadgetUndoAction> action);
  void DiscardLastUndoAction();
  bool CanUndo() const { return m_undo && m_undo->UndoCount() > 0; }
  bool CanRedo() const { return m_undo && m_undo->RedoCount() > 0; }
  void OnEditUndo();
  void OnEditRedo();

  // ---- commands ----
  // Align and equal sizes (8012-8015, 8018-8020) to the primary object.
  void ArrangeSelection(int command);
  // Even spacing across (8016) or down (8017).
  void SpaceSelection(bool across);
  // The selection ordered by left (across) or top edge.
  std::vector<CGadgetObj*> SortSelection(bool across) const;
  // Arrows move the selection by one unit; with Shift only the right or
  // bottom edge moves.
  void NudgeSelection(NudgeKey key, bool shift);
  void DeleteSelection();
  void BringToFront();
  void SendToBack();
  void BringForward();
  void SendBackward();
  // The gadget-settings sheet of the primary with the selected objects of
  // its class.
  void EditSelectionProperties();
  // The selection in the clipboard form; empty when nothing is selected.
  std::string CopySelection() const;
  // Adds the objects of a clipboard blob, each read whole, and selects
  // them; a broken object ends the reading and is never added. Returns
  // how many were added.
  size_t PasteObjects(const std::string& bytes);
  bool IsCommandEnabled(int command) const;
  bool IsCommandChecked(int command) const;
  // The edit commands the editor carries out itself (tools, brush,
  // arrangement, stacking, settings, delete); false for the others and
  // for a disabled one.
  bool RunCommand(int command);
  bool IsDrawToolActive() const { return m_drawToolActive; }

  // ---- the format brush ----
  void ToggleFormatBrush();
  bool IsFormatBrushOn() const { return m_brushOn; }
  CGadgetObj* GetBrushSource() const { return m_brushSource; }
  void SetFormatBrush(bool on, CGadgetObj* source) {
    m_brushOn = on;
    m_brushSource = source;
  }

  // ---- mouse (device points) ----
  void OnLButtonDown(unsigned flags, CGadgetPoint point);
  void OnLButtonUp(unsigned flags, CGadgetPoint point);
  void OnLButtonDblClk(unsigned flags, CGadgetPoint point);
  void OnMouseMove(unsigned flags, CGadgetPoint point);
  // Whether the page window is active: the tools get the mouse only then.
  void SetActive(bool active) { m_active = active; }

  // ---- feedback outlines (device rectangles) ----
  enum class Outline { kBand, kMove, kSize };
  void SetOutlines(Outline kind, std::vector<CGadgetRect> rects);
  void ClearOutlines(Outline kind) { SetOutlines(kind, {}); }
  const std::vector<CGadgetRect>& Outlines(Outline kind) const { return m_outlines[static_cast<int>(kind)]; }

  CGadgetPoint DeviceToPagePoint(CGadgetPoint p) const;
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const { return m_host.PageToDeviceRect(r).Normalized(); }

 private:
  void ChooseTool(int command);
  // The stacking-order commands act on the first selected object.
  void MoveFirstSelected(int step);
  // The mouse reaches the current tool only while the view is active.
  using ToolOperation = void (CGadgetTool::*)(CGadgetEditor&, unsigned, CGadgetPoint);
  void PassToTool(ToolOperation operation, unsigned flags, CGadgetPoint point);

  CGadgetHost& m_host;
  CGadgetEditSurface& m_surface;
  CGadgetObjList* m_objects = nullptr;
  std::vector<CGadgetObj*> m_selection;
  std::unique_ptr<CGadgetUndoStack> m_undo;
  std::unique_ptr<CGadgetTool> m_tools;
  bool m_brushOn = false;
  CGadgetObj* m_brushSource = nullptr;
  bool m_active = true;
  bool m_drawToolActive = false;
  std::vector<CGadgetRect> m_outlines[3];
};
