// The undo history of layout-object edits: what an edit added, removed,
// moved or resized, kept without a limit until edit mode ends.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CGadgetObj;
class CGadgetEditor;

class CGadgetUndoAction {
 public:
  virtual ~CGadgetUndoAction() = default;
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  const std::vector<CGadgetObj*>& Objects() const { return m_objects; }

 protected:
  explicit CGadgetUndoAction(CGadgetEditor& view) : m_view(view) {}
  CGadgetEditor& m_view;
  std::vector<CGadgetObj*> m_objects;
};

// Objects added to the page (created, copied) or removed from it. While
// they are off the page the action owns them and frees them with itself.
class CGadgetListAction : public CGadgetUndoAction {
 public:
  CGadgetListAction(CGadgetEditor& view, CGadgetObj* object, bool added);
  CGadgetListAction(CGadgetEditor& view, const std::vector<CGadgetObj*>& objects, bool added);
  // Objects that were removed from the page and handed over with the action
  // (a deletion): the action keeps them alive.
  void TakeRemoved(std::vector<std::unique_ptr<CGadgetObj>> removed);
  void Undo() override;
  void Redo() override;
  bool OwnsObjects() const { return m_ownsObjects; }
  bool IsAddition() const { return m_added; }

 private:
  bool m_added;
  bool m_ownsObjects;
  std::vector<std::unique_ptr<CGadgetObj>> m_owned;
};

// The rectangles objects had before a move or resize; undo and redo swap
// them with the current ones.
class CGadgetRectAction : public CGadgetUndoAction {
 public:
  CGadgetRectAction(CGadgetEditor& view, CGadgetObj* object);
  CGadgetRectAction(CGadgetEditor& view, const std::vector<CGadgetObj*>& objects);
  void Undo() override;
  void Redo() override { Undo(); }
  const std::vector<CGadgetRect>& SavedRects() const { return m_rects; }

 private:
  std::vector<CGadgetRect> m_rects;
};

class CGadgetUndoStack {
 public:
  ~CGadgetUndoStack() { Clear(); }
  // Drops every redoable action, then appends.
  bool Push(std::unique_ptr<CGadgetUndoAction> action);
  // The next action to undo (it stays in the history), or null.
  CGadgetUndoAction* PopUndo();
  CGadgetUndoAction* PopRedo();
  // Takes back the action just pushed.
  void DiscardLast();
  void Clear();
  size_t UndoCount() const { return m_undo; }
  size_t RedoCount() const { return m_redo; }

 private:
  // Oldest first.
  std::vector<std::unique_ptr<CGadgetUndoAction>> m_actions;
  size_t m_undo = 0;
  size_t m_redo = 0;
};
