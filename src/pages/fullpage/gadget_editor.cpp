/*
 * Edits the objects of a page: it keeps the selection, carries out commands and has the touched
 * areas painted again. Mouse events pass through PassToTool to the current tool, and commands go
 * from RunCommand to the method that does the work. The list given to SetObjects owns the objects;
 * the selection and the brush source only point into it, so RemoveObject takes an object out of
 * both before handing it over. Page repaints go to the host, tracker and outline repaints to the
 * surface. Tools and undo work only after PrepareEditing, and EndEditing drops the history.
 */
#include "pages/fullpage/gadget_editor.h"

#include <algorithm>
#include <typeinfo>

#include "platform/archive.h"

namespace {

// Room for the tracker's handles around an object (left, top, right, bottom).
CGadgetRect EditorTrackerArea(const CGadgetRect& device) {
  // An object at 100,100,200,150 gives 96,95,205,154, so handles that stand out over its edges are
  // painted too.
  return {device.left - 4, device.top - 5, device.right + 5, device.bottom + 4};
}

CGadgetRect EditorUnion(const CGadgetRect& a, const CGadgetRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

}  // namespace

CGadgetEditor::CGadgetEditor(CGadgetHost& host, CGadgetEditSurface& surface) : m_host(host), m_surface(surface) {}

CGadgetEditor::~CGadgetEditor() {
  // Actions may own objects; they go before the list they refer to.
  m_undo.reset();
}

void CGadgetEditor::SetObjects(CGadgetObjList* objects) {
  if (objects == m_objects) return;
  // The old selection is repainted from its objects' rectangles, so the old list must still be
  // alive here.
  SelectLayoutObject(nullptr, false);
  m_objects = objects;
  m_brushSource = nullptr;
}

void CGadgetEditor::PrepareEditing() {
  if (!m_undo) m_undo = std::make_unique<CGadgetUndoStack>();
  if (!m_tools) m_tools = std::make_unique<CGadgetTool>();
  m_tools->CreateTools();
}

void CGadgetEditor::EndEditing() {
  SelectLayoutObject(nullptr, false);
  // Three is the number of Outline kinds; a new kind needs this bound and the size of m_outlines
  // raised.
  for (int kind = 0; kind < 3; ++kind) ClearOutlines(static_cast<Outline>(kind));
  m_undo.reset();
}

// ---- objects and selection ----

CGadgetPoint CGadgetEditor::DeviceToPagePoint(CGadgetPoint p) const {
  const CGadgetRect r = m_host.DeviceToPageRect({p.x, p.y, p.x, p.y});
  return {r.left, r.top};
}

// Takes ownership and puts the object at the tail, where it is drawn last. With no list set, the
// object is destroyed and null comes back.
CGadgetObj* CGadgetEditor::AddObject(std::unique_ptr<CGadgetObj> object) {
  if (!object || m_objects == nullptr) return nullptr;
  CGadgetObj* added = object.get();
  m_objects->push_back(std::move(object));
  added->SetOwner(&m_host);
  m_host.SetModified();
  InvalidateObject(*added);
  return added;
}

std::unique_ptr<CGadgetObj> CGadgetEditor::RemoveObject(CGadgetObj* object) {
  if (object == nullptr || m_objects == nullptr) return nullptr;
  DeselectObject(object);
  // A brush whose source leaves the page has nothing left to copy.
  if (m_brushSource == object) m_brushSource = nullptr;
  for (auto it = m_objects->begin(); it != m_objects->end(); ++it) {
    if (it->get() != object) continue;
    InvalidateObject(*object);
    // The pointer is moved out before the erase, which would otherwise destroy the object; the
    // caller owns it from here on.
    std::unique_ptr<CGadgetObj> taken = std::move(*it);
    m_objects->erase(it);
    m_host.SetModified();
    return taken;
  }
  return nullptr;
}

CGadgetObj* CGadgetEditor::ObjectAt(CGadgetPoint page) const {
  if (m_objects == nullptr) return nullptr;
  // The point is tested as a rectangle of one page unit. The search runs from the head, so of
  // overlapping objects the one earliest in the list is returned; hidden ones count only in edit
  // mode.
  const CGadgetRect unit{page.x, page.y, page.x + 1, page.y + 1};
  const bool editing = m_host.IsEditMode();
  for (const auto& object : *m_objects) {
    if (object->IsHidden() && !editing) continue;
    if (object->Intersects(unit)) return object.get();
  }
  return nullptr;
}

bool CGadgetEditor::IsObjectSelected(const CGadgetObj* object) const {
  return std::find(m_selection.begin(), m_selection.end(), object) != m_selection.end();
}

// A null object without add just empties the selection. An object already selected keeps its place
// under add, so changing the primary takes MakeObjectPrimary.
void CGadgetEditor::SelectLayoutObject(CGadgetObj* object, bool add) {
  if (!add) {
    InvalidateSelection();
    m_selection.clear();
  }
  if (object == nullptr || IsObjectSelected(object)) return;
  m_selection.push_back(object);
  // A new entry becomes the primary, so with several selected the trackers of all are painted
  // again, not just the new one.
  if (m_selection.size() > 1)
    InvalidateSelection();
  else
    m_surface.RepaintOverlay(EditorTrackerArea(PageToDeviceRect(object->GetRect())));
}

void CGadgetEditor::MakeObjectPrimary(CGadgetObj* object) {
  auto it = std::find(m_selection.begin(), m_selection.end(), object);
  if (it == m_selection.end()) return;
  m_selection.erase(it);
  m_selection.push_back(object);
  if (m_selection.size() >= 2) InvalidateSelection();
}

void CGadgetEditor::SelectWithinRect(const CGadgetRect& device, bool add) {
  if (!add) SelectLayoutObject(nullptr, false);
  if (m_objects == nullptr) return;
  // A band may be dragged up or left, so it is normalized before the conversion, and again after
  // it in case the edges come back swapped.
  const CGadgetRect page = m_host.DeviceToPageRect(device.Normalized()).Normalized();
  for (const auto& object : *m_objects)
    if (object->Intersects(page)) SelectLayoutObject(object.get(), true);
}

void CGadgetEditor::DeselectObject(CGadgetObj* object) {
  auto it = std::find(m_selection.begin(), m_selection.end(), object);
  if (it == m_selection.end()) return;
  m_selection.erase(it);
  // Its tracker is an outline over the page: it goes with the selection.
  m_surface.RepaintOverlay(EditorTrackerArea(PageToDeviceRect(object->GetRect())));
}

void CGadgetEditor::SelectAllObjects() {
  SelectLayoutObject(nullptr, false);
  if (m_objects == nullptr) return;
  // Pushing directly saves a search and a repaint per object; the clearing above rules out
  // duplicates.
  for (const auto& object : *m_objects) m_selection.push_back(object.get());
  InvalidateSelection();
}

// Goes to the host because the object itself has to be drawn again; InvalidateSelection asks the
// surface for the trackers alone.
void CGadgetEditor::InvalidateObject(const CGadgetObj& object) {
  m_host.InvalidateDeviceRect(EditorTrackerArea(PageToDeviceRect(object.GetRect())));
}

void CGadgetEditor::InvalidateSelection() {
  if (m_selection.empty()) return;
  CGadgetRect area = PageToDeviceRect(m_selection.front()->GetRect());
  for (const CGadgetObj* object : m_selection) area = EditorUnion(area, PageToDeviceRect(object->GetRect()));
  m_surface.RepaintOverlay(EditorTrackerArea(area));
}

// ---- undo ----

void CGadgetEditor::PushUndoAction(std::unique_ptr<CGadgetUndoAction> action) {
  // Without a history the action is destroyed here, along with any objects it took over.
  if (m_undo) m_undo->Push(std::move(action));
}

void CGadgetEditor::DiscardLastUndoAction() {
  if (m_undo) m_undo->DiscardLast();
}

void CGadgetEditor::OnEditUndo() {
  if (!CanUndo()) return;
  if (CGadgetUndoAction* action = m_undo->PopUndo()) action->Undo();
}

void CGadgetEditor::OnEditRedo() {
  if (!CanRedo()) return;
  if (CGadgetUndoAction* action = m_undo->PopRedo()) action->Redo();
}

// ---- arrangement ----

void CGadgetEditor::ArrangeSelection(int command) {
  if (m_selection.size() < 2) return;
  // The primary is the last entry, so the loop stops before it and it stays put as the reference.
  // Aligning right to an edge at 300 moves an object at 100..160 to 240..300, its width kept.
  const CGadgetRect ref = Primary()->GetRect();
  for (size_t i = 0; i + 1 < m_selection.size(); ++i) {
    CGadgetObj* object = m_selection[i];
    const CGadgetRect r = object->GetRect();
    CGadgetRect to = r;
    switch (command) {
      case kCmdAlignLeft: to = {ref.left, r.top, ref.left + r.Width(), r.bottom}; break;
      case kCmdAlignRight: to = {ref.right - r.Width(), r.top, ref.right, r.bottom}; break;
      case kCmdAlignTop: to = {r.left, ref.top, r.right, ref.top + r.Height()}; break;
      case kCmdAlignBottom: to = {r.left, ref.bottom - r.Height(), r.right, ref.bottom}; break;
      case kCmdSameWidth: to = {r.left, r.top, r.left + ref.Width(), r.bottom}; break;
      case kCmdSameHeight: to = {r.left, r.top, r.right, r.top + ref.Height()}; break;
      case kCmdSameSize: to = {r.left, r.top, r.left + ref.Width(), r.top + ref.Height()}; break;
      default: return;
    }
    object->SetRect(to);
  }
}

std::vector<CGadgetObj*> CGadgetEditor::SortSelection(bool across) const {
  auto edge = [across](const CGadgetObj* o) { return across ? o->GetRect().left : o->GetRect().top; };
  std::vector<CGadgetObj*> sorted;
  for (CGadgetObj* object : m_selection) {
    const int32_t own = edge(object);
    auto at = std::find_if(sorted.begin(), sorted.end(), [&](const CGadgetObj* o) { return edge(o) > own; });
    // An equal edge normally goes after those already there. At the tail it goes before the last
    // entry instead: A, B and C, selected in that order and all at 10, come out as B, C, A.
    if (at == sorted.end() && !sorted.empty() && edge(sorted.back()) == own) at = sorted.end() - 1;
    sorted.insert(at, object);
  }
  return sorted;
}

void CGadgetEditor::SpaceSelection(bool across) {
  if (m_selection.size() < 3) return;
  const std::vector<CGadgetObj*> sorted = SortSelection(across);
  // Overlaps count as negative space, so the common gap can come out below zero.
  int64_t free = 0;
  for (size_t i = 1; i < sorted.size(); ++i) {
    const CGadgetRect& prev = sorted[i - 1]->GetRect();
    const CGadgetRect& next = sorted[i]->GetRect();
    free += across ? next.left - prev.right : next.top - prev.bottom;
  }
  // The division drops the remainder, which ends up in the last gap: objects at 0..10, 15..25 and
  // 45..55 have 25 free, the gap is 12, the middle one moves to 22..32 and 13 remain after it.
  const auto gap = static_cast<int32_t>(free / static_cast<int64_t>(sorted.size() - 1));
  for (size_t i = 1; i + 1 < sorted.size(); ++i) {
    // Read again after the previous round moved it, so each position builds on the one before; the
    // two outermost objects stay where they are.
    const CGadgetRect prev = sorted[i - 1]->GetRect();
    const CGadgetRect r = sorted[i]->GetRect();
    if (across) {
      const int32_t left = prev.right + gap;
      sorted[i]->SetRect({left, r.top, left + r.Width(), r.bottom});
    } else {
      const int32_t top = prev.bottom + gap;
      sorted[i]->SetRect({r.left, top, r.right, top + r.Height()});
    }
  }
}

void CGadgetEditor::NudgeSelection(NudgeKey key, bool shift) {
  for (CGadgetObj* object : m_selection) {
    CGadgetRect r = object->GetRect();
    const int32_t d = (key == NudgeKey::kLeft || key == NudgeKey::kUp) ? -1 : 1;
    if (key == NudgeKey::kLeft || key == NudgeKey::kRight) {
      // Without Shift both edges move and the size stays: Left takes 10..20 to 9..19. With Shift
      // the result is 10..19.
      if (!shift) r.left += d;
      r.right += d;
    } else {
      if (!shift) r.top += d;
      r.bottom += d;
    }
    object->SetRect(r);
  }
}

void CGadgetEditor::DeleteSelection() {
  if (m_selection.empty()) return;
  InvalidateSelection();
  // A copy, because RemoveObject takes each object out of m_selection while the loop runs.
  const std::vector<CGadgetObj*> removed = m_selection;
  // The action is made while the objects are still in the list and gets ownership once they are
  // out. In between, taken keeps them alive, so the pointers handed to the action stay valid.
  auto action = std::make_unique<CGadgetListAction>(*this, removed, false);
  std::vector<std::unique_ptr<CGadgetObj>> taken;
  for (CGadgetObj* object : removed)
    if (auto owned = RemoveObject(object)) taken.push_back(std::move(owned));
  action->TakeRemoved(std::move(taken));
  PushUndoAction(std::move(action));
  m_selection.clear();
}

namespace {

constexpr int kToHead = -1000000;
constexpr int kToTail = 1000000;

// Moves the entry of `object` by `step` places toward the tail (drawn
// last), or to the head or the tail.
void EditorMoveInList(CGadgetObjList& list, CGadgetObj* object, int step) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.get() == object; });
  if (it == list.end()) return;
  const auto from = static_cast<std::ptrdiff_t>(it - list.begin());
  const auto last = static_cast<std::ptrdiff_t>(list.size()) - 1;
  std::ptrdiff_t to = from + step;
  if (step == kToHead) to = 0;
  if (step == kToTail) to = last;
  to = std::clamp<std::ptrdiff_t>(to, 0, last);
  if (to == from) return;
  // Held apart so the erase does not destroy the object. The target index then fits the shortened
  // list: in A B C D, moving B by 1 gives index 2, and inserting there into A C D yields A C B D.
  std::unique_ptr<CGadgetObj> held = std::move(*it);
  list.erase(it);
  list.insert(list.begin() + to, std::move(held));
}

}  // namespace

void CGadgetEditor::MoveFirstSelected(int step) {
  if (m_selection.empty() || m_objects == nullptr) return;
  EditorMoveInList(*m_objects, m_selection.front(), step);
  InvalidateObject(*m_selection.front());
}

// Later entries are drawn over earlier ones, so the front of the page is the tail of the list.
void CGadgetEditor::BringToFront() { MoveFirstSelected(kToTail); }
void CGadgetEditor::SendToBack() { MoveFirstSelected(kToHead); }
void CGadgetEditor::BringForward() { MoveFirstSelected(1); }
void CGadgetEditor::SendBackward() { MoveFirstSelected(-1); }

void CGadgetEditor::EditSelectionProperties() {
  CGadgetObj* primary = Primary();
  if (primary == nullptr) return;
  InvalidateSelection();
  std::vector<CGadgetObj*> same;
  // The exact dynamic type has to match, so a derived class counts as different. Objects of other
  // classes leave the selection for good, and their trackers are painted away.
  for (CGadgetObj* object : m_selection)
    if (typeid(*object) == typeid(*primary))
      same.push_back(object);
    else
      m_surface.RepaintOverlay(EditorTrackerArea(PageToDeviceRect(object->GetRect())));
  m_selection = same;
  m_surface.EditProperties(*primary, &same);
  for (CGadgetObj* object : m_selection) InvalidateObject(*object);
}

// ---- the clipboard form ----

std::string CGadgetEditor::CopySelection() const {
  if (m_selection.empty()) return {};
  CArchive ar;
  // PasteObjects reads this layout back: a count, then the objects in selection order, so the
  // primary comes last again.
  ar.WriteCount(static_cast<uint32_t>(m_selection.size()));
  for (CGadgetObj* object : m_selection) ar.WriteObject(object);
  return ar.TakeBuffer();
}

size_t CGadgetEditor::PasteObjects(const std::string& bytes) {
  SelectLayoutObject(nullptr, false);
  if (bytes.empty() || m_objects == nullptr) return 0;
  RegisterGadgetObjClasses();
  CGadgetObjList loaded;
  try {
    CArchive ar(bytes);
    // The count is not trusted: every object is read against the bytes
    // that are there, and the first that does not fit ends the reading.
    const uint32_t count = ar.ReadCount(1);
    for (uint32_t i = 0; i < count; ++i) {
      std::unique_ptr<CGadgetObj> object = ar.ReadObjectAs<CGadgetObj>();
      if (!object) break;
      loaded.push_back(std::move(object));
    }
  } catch (const std::exception&) {
    // What was read whole is kept; the broken object is not.
  }
  for (auto& object : loaded) SelectLayoutObject(AddObject(std::move(object)), true);
  // Moving the objects out leaves the emptied entries in place, so the size is still the number
  // added.
  return loaded.size();
}

bool CGadgetEditor::IsCommandEnabled(int command) const {
  const size_t n = m_selection.size();
  switch (command) {
    case kCmdEditLine:
    case kCmdEditBox:
    case kCmdEditBitmap:
    case kCmdEditBrowse: return false;
    case kCmdEditSymbol:
    case kCmdEditItem:
    case kCmdEditStatic:
    case kCmdEditView:
    case kCmdEditButton:
    // Object tools can be chosen only in draw mode, which kCmdEditSelectDrawTool has to switch on
    // first.
    case kCmdEditList: return m_drawToolActive;
    case kCmdAlignLeft:
    case kCmdAlignRight:
    case kCmdAlignTop:
    case kCmdAlignBottom:
    case kCmdSameWidth:
    case kCmdSameHeight:
    case kCmdSameSize: return n > 1;
    case kCmdSpaceAcross:
    case kCmdSpaceDown: return n > 2;
    case kCmdMoveToFront:
    case kCmdMoveToBack:
    case kCmdMoveForward:
    case kCmdMoveBack: return n == 1;
    case kCmdGadgetSettings:
    case kCmdEditCopy:
    case kCmdEditDelete: return n > 0;
    default: return true;
  }
}

// The tool code is kept by CGadgetTool and not by this editor, while m_drawToolActive belongs to
// the editor; a case that sets one has to set the other.
void CGadgetEditor::ChooseTool(int command) {
  switch (command) {
    case kCmdEditSelectGadget:
      CGadgetTool::CurrentToolCode(kToolSelect);
      m_drawToolActive = false;
      break;
    case kCmdEditSelectDrawTool:
      CGadgetTool::CurrentToolCode(kToolSelect);
      m_drawToolActive = true;
      break;
    case kCmdEditSymbol: CGadgetTool::CurrentToolCode(kToolSymbol), m_drawToolActive = true; break;
    case kCmdEditItem: CGadgetTool::CurrentToolCode(kToolItem), m_drawToolActive = true; break;
    case kCmdEditStatic: CGadgetTool::CurrentToolCode(kToolStatic), m_drawToolActive = true; break;
    case kCmdEditView: CGadgetTool::CurrentToolCode(kToolView), m_drawToolActive = true; break;
    case kCmdEditButton: CGadgetTool::CurrentToolCode(kToolButton), m_drawToolActive = true; break;
    case kCmdEditList: CGadgetTool::CurrentToolCode(kToolList), m_drawToolActive = true; break;
    default: break;
  }
}

// True means the command was passed on, not that something changed. Copy with a selection and
// paste get past the enabled check but still come back false, which leaves them to the caller.
bool CGadgetEditor::RunCommand(int command) {
  if (!IsCommandEnabled(command)) return false;
  switch (command) {
    case kCmdEditSelectGadget:
    case kCmdEditSelectDrawTool:
    case kCmdEditSymbol:
    case kCmdEditItem:
    case kCmdEditStatic:
    case kCmdEditView:
    case kCmdEditButton:
    case kCmdEditList: ChooseTool(command); return true;
    case kCmdEditFormatBrush: ToggleFormatBrush(); return true;
    case kCmdAlignLeft:
    case kCmdAlignRight:
    case kCmdAlignTop:
    case kCmdAlignBottom:
    case kCmdSameWidth:
    case kCmdSameHeight:
    case kCmdSameSize: ArrangeSelection(command); return true;
    case kCmdSpaceAcross: SpaceSelection(true); return true;
    case kCmdSpaceDown: SpaceSelection(false); return true;
    case kCmdMoveToFront: BringToFront(); return true;
    case kCmdMoveToBack: SendToBack(); return true;
    case kCmdMoveForward: BringForward(); return true;
    case kCmdMoveBack: SendBackward(); return true;
    case kCmdGadgetSettings: EditSelectionProperties(); return true;
    case kCmdEditDelete: DeleteSelection(); return true;
    default: return false;
  }
}

bool CGadgetEditor::IsCommandChecked(int command) const {
  const int code = CGadgetTool::CurrentToolCode(0);
  switch (command) {
    case kCmdEditSelectGadget: return !m_drawToolActive;
    case kCmdEditSelectDrawTool: return m_drawToolActive;
    case kCmdEditSymbol: return code == kToolSymbol;
    case kCmdEditItem: return code == kToolItem;
    case kCmdEditStatic: return code == kToolStatic;
    case kCmdEditView: return code == kToolView;
    case kCmdEditButton: return code == kToolButton;
    case kCmdEditList: return code == kToolList;
    case kCmdEditFormatBrush: return m_brushOn;
    default: return false;
  }
}

void CGadgetEditor::ToggleFormatBrush() {
  m_brushOn = !m_brushOn;
  // The first selected object is taken, not the primary, and only when no source is held.
  // Switching off keeps the source, so the next switch on uses it again.
  if (m_brushOn && !m_selection.empty() && m_brushSource == nullptr) m_brushSource = m_selection.front();
}

// ---- mouse ----

void CGadgetEditor::PassToTool(ToolOperation operation, unsigned flags, CGadgetPoint point) {
  if (!m_active || !m_tools) return;
  if (CGadgetTool* tool = m_tools->FindCurrentTool()) (tool->*operation)(*this, flags, point);
}

// Points go on in device units; a tool can convert them with DeviceToPagePoint of the editor it is
// given.
void CGadgetEditor::OnLButtonDown(unsigned flags, CGadgetPoint point) {
  PassToTool(&CGadgetTool::OnLButtonDown, flags, point);
}
void CGadgetEditor::OnLButtonUp(unsigned flags, CGadgetPoint point) {
  PassToTool(&CGadgetTool::OnLButtonUp, flags, point);
}
void CGadgetEditor::OnLButtonDblClk(unsigned flags, CGadgetPoint point) {
  PassToTool(&CGadgetTool::OnLButtonDblClk, flags, point);
}
void CGadgetEditor::OnMouseMove(unsigned flags, CGadgetPoint point) {
  PassToTool(&CGadgetTool::OnMouseMove, flags, point);
}

// ---- outlines ----

void CGadgetEditor::SetOutlines(Outline kind, std::vector<CGadgetRect> rects) {
  std::vector<CGadgetRect>& held = m_outlines[static_cast<int>(kind)];
  if (held.empty() && rects.empty()) return;
  // One repaint of the area the old and new outlines cover.
  bool any = false;
  // The old outlines have to be covered as well, or they would stay on the screen after a move.
  // The first rectangle starts the union, so the default one does not widen it.
  CGadgetRect area;
  for (const auto* list : {&held, &rects})
    for (const CGadgetRect& r : *list) {
      area = any ? EditorUnion(area, r) : r;
      any = true;
    }
  // Stored before the repaint is asked for, so painting finds the new outlines.
  held = std::move(rects);
  if (any) m_surface.RepaintOverlay({area.left - 1, area.top - 1, area.right + 2, area.bottom + 2});
}
