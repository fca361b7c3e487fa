/*
 * Keeps the undo and redo history of layout edits and carries out the reversals. One kind of
 * action adds or removes objects and passes their ownership between itself and the view; the other
 * exchanges rectangles. The stack only moves its position and hands out a pointer, so its caller
 * must run the action.
 */
#include "pages/fullpage/gadget_undo.h"

#include "pages/fullpage/gadget_editor.h"

// With added false the objects are already out of the view, and TakeRemoved has to supply them
// before Undo can put them back.
CGadgetListAction::CGadgetListAction(CGadgetEditor& view, CGadgetObj* object, bool added)
    : CGadgetUndoAction(view), m_added(added), m_ownsObjects(!added) {
  m_objects.push_back(object);
}

CGadgetListAction::CGadgetListAction(CGadgetEditor& view, const std::vector<CGadgetObj*>& objects, bool added)
    : CGadgetUndoAction(view), m_added(added), m_ownsObjects(!added) {
  m_objects = objects;
}

void CGadgetListAction::TakeRemoved(std::vector<std::unique_ptr<CGadgetObj>> removed) {
  for (auto& object : removed) m_owned.push_back(std::move(object));
}

void CGadgetListAction::Undo() {
  if (m_objects.empty()) return;
  m_view.SelectLayoutObject(nullptr, false);
  for (CGadgetObj* object : m_objects) {
    if (m_added) {
      m_view.InvalidateObject(*object);
      m_view.InvalidateSelection();
      if (auto taken = m_view.RemoveObject(object)) m_owned.push_back(std::move(taken));
      m_ownsObjects = true;
    } else {
      for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        if (it->get() != object) continue;
        m_view.AddObject(std::move(*it));
        // The erase invalidates the iterator, so the loop must end here.
        m_owned.erase(it);
        break;
      }
      m_view.SelectLayoutObject(object, true);
      m_ownsObjects = false;
    }
  }
}

void CGadgetListAction::Redo() {
  // Redoing an addition is undoing a removal, so the flag is turned round for one call and then
  // restored.
  m_added = !m_added;
  Undo();
  m_added = !m_added;
}

CGadgetRectAction::CGadgetRectAction(CGadgetEditor& view, CGadgetObj* object) : CGadgetUndoAction(view) {
  m_objects.push_back(object);
  m_rects.push_back(object->GetRect());
}

CGadgetRectAction::CGadgetRectAction(CGadgetEditor& view, const std::vector<CGadgetObj*>& objects)
    : CGadgetUndoAction(view) {
  m_objects = objects;
  for (CGadgetObj* object : objects) m_rects.push_back(object->GetRect());
}

void CGadgetRectAction::Undo() {
  if (m_objects.empty()) return;
  m_view.SelectLayoutObject(nullptr, false);
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CGadgetObj* object = m_objects[i];
    const CGadgetRect before = object->GetRect();
    object->SetRect(m_rects[i]);
    // Storing the replaced rectangle makes the action its own reverse: a second call puts the
    // object back.
    m_rects[i] = before;
    m_view.SelectLayoutObject(object, true);
  }
}

bool CGadgetUndoStack::Push(std::unique_ptr<CGadgetUndoAction> action) {
  // The first m_undo entries can be undone and the m_redo entries after them redone. With three
  // actions and two undone, a push keeps one, drops two and ends with m_undo at 2.
  m_actions.resize(m_undo);
  m_redo = 0;
  m_actions.push_back(std::move(action));
  ++m_undo;
  return true;
}

CGadgetUndoAction* CGadgetUndoStack::PopUndo() {
  if (m_undo == 0) return nullptr;
  --m_undo;
  ++m_redo;
  return m_actions[m_undo].get();
}

CGadgetUndoAction* CGadgetUndoStack::PopRedo() {
  if (m_redo == 0) return nullptr;
  CGadgetUndoAction* action = m_actions[m_undo].get();
  ++m_undo;
  --m_redo;
  return action;
}

void CGadgetUndoStack::DiscardLast() {
  if (m_undo == 0) return;
  // Erases the action without running it, so the caller must have reversed the edit itself. Redo
  // entries move down by one, in step with m_undo.
  m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(m_undo - 1));
  --m_undo;
}

void CGadgetUndoStack::Clear() {
  // Newest first: a later action may hold objects an earlier one refers to.
  while (!m_actions.empty()) m_actions.pop_back();
  m_undo = m_redo = 0;
}
