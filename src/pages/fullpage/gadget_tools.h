// The editing tools of an object page: the select tool (select, move,
// Shift-copy, resize by the handles, rubber band, format brush) and the
// creation tool, which makes an object of the kind chosen on the tool bar
// and lets the select tool size it.
#pragma once

#include <memory>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CGadgetEditor;
class CGadgetObj;

// Mouse-message flags.
inline constexpr unsigned kGadgetKeyShift = 0x0004;
inline constexpr unsigned kGadgetKeyCtrl = 0x0008;

// Tool codes of the tool bar.
enum : int {
  kToolSelect = 1,
  kToolLine = 2,
  kToolBox = 3,
  kToolSymbol = 4,
  kToolItem = 5,
  kToolView = 6,
  kToolButton = 7,
  kToolList = 8,
  kToolBitmap = 9,
  kToolStatic = 10,
};

class CGadgetSelectTool;

// Base of the tools, and the tool set a view owns.
class CGadgetTool {
 public:
  static constexpr int kKindSelect = 0;
  static constexpr int kKindCreate = 2;

  CGadgetTool() = default;
  virtual ~CGadgetTool();
  CGadgetTool(const CGadgetTool&) = delete;
  CGadgetTool& operator=(const CGadgetTool&) = delete;

  virtual void OnLButtonDown(CGadgetEditor& view, unsigned flags, CGadgetPoint point);
  virtual void OnLButtonDblClk(CGadgetEditor& view, unsigned flags, CGadgetPoint point);
  virtual void OnLButtonUp(CGadgetEditor& view, unsigned flags, CGadgetPoint point);
  virtual void OnMouseMove(CGadgetEditor& view, unsigned flags, CGadgetPoint point);
  int GetKind() const { return m_kind; }

  // ---- the tool set ----
  void CreateTools();
  void DestroyTools();
  bool IsCreated() const { return m_created; }
  // The tool of the current code: the select tool, the creation tool or null.
  CGadgetTool* FindCurrentTool() const;
  // 0 asks; any other code becomes current. Shared by every page.
  static int CurrentToolCode(int code);

  // Where the button went down and the mouse was last (device points), and
  // the size feedback rectangle; shared by every tool.
  static CGadgetPoint s_downPoint;
  static CGadgetPoint s_lastPoint;
  static CGadgetRect s_sizeRect;

 protected:
  explicit CGadgetTool(int kind) : m_kind(kind) {}
  int m_kind = kKindSelect;
  CGadgetSelectTool* m_selectTool = nullptr;

 private:
  std::vector<std::unique_ptr<CGadgetTool>> m_tools;
  bool m_created = false;
};

class CGadgetSelectTool : public CGadgetTool {
 public:
  enum DragMode { kNone = 0, kNetSelect = 1, kMove = 2, kSize = 3 };

  CGadgetSelectTool() : CGadgetTool(kKindSelect) {}
  void OnLButtonDown(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;
  void OnLButtonDblClk(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;
  void OnLButtonUp(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;
  void OnMouseMove(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;

  // The creation tool hands over a new object for sizing by handle 1.
  void StartSizing(CGadgetPoint pagePoint);
  DragMode GetDragMode() const { return m_mode; }
  int GetDragHandle() const { return m_handle; }

 private:
  // The selection's outlines follow the page point of a move.
  void TrackMove(CGadgetEditor& view, CGadgetPoint pagePoint);

  DragMode m_mode = kNone;
  int m_handle = 0;
  CGadgetPoint m_lastPagePoint;
  // Where each selected object goes when a move ends (page units).
  std::vector<CGadgetRect> m_tracks;
};

class CGadgetCreateTool : public CGadgetTool {
 public:
  explicit CGadgetCreateTool(CGadgetSelectTool* select) : CGadgetTool(kKindCreate) { m_selectTool = select; }
  void OnLButtonDown(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;
  void OnLButtonDblClk(CGadgetEditor&, unsigned, CGadgetPoint) override {}
  void OnLButtonUp(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;
  void OnMouseMove(CGadgetEditor& view, unsigned flags, CGadgetPoint point) override;

 private:
  // The object made by the last press (null when the code makes none).
  CGadgetObj* m_created = nullptr;
};

// A new layout object of a creation tool's code with the rectangle (null
// for codes that make nothing).
std::unique_ptr<CGadgetObj> MakeGadgetObjForTool(int code, const CGadgetRect& rect);
