/*
 * Turns mouse input on an object page into selecting, moving, copying, sizing and creating layout
 * objects. FindCurrentTool picks the tool for one global tool code. A press takes the mouse
 * capture and sets a drag mode, moves update only outlines and cursor, and the release changes the
 * objects and records undo actions. The creation tool adds an object of no size on the press and
 * leaves the rest of the drag to the select tool, so both rely on the same static points.
 */
#include "pages/fullpage/gadget_tools.h"

#include <algorithm>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/gadget_pages.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/view_objects.h"

namespace {

int g_toolCode = kToolSelect;

// The smallest size a handle leaves an object.
constexpr int32_t kToolMinSize = 10;

CGadgetRect ToolRectOf(CGadgetPoint a, CGadgetPoint b) { return CGadgetRect{a.x, a.y, b.x, b.y}.Normalized(); }

CGadgetRect ToolOffset(const CGadgetRect& r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The feedback rectangle of a handle drag (page units).
CGadgetRect ToolSizedRect(const CGadgetRect& r, int handle, CGadgetPoint p) {
  // Handles run clockwise from the top left corner: odd numbers are corners, even ones the sides
  // between them. A dragged side stops 10 units short of the opposite one, so {10, 10, 60, 40}
  // with handle 5 at (12, 100) becomes {10, 10, 20, 100}.
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom;
  const int32_t x = p.x, y = p.y;
  switch (handle) {
    case 1:
      // An object still below the minimum, such as one just created, lets handle 1 go anywhere,
      // even past the opposite corner. A press at (50, 50) dragged to (120, 90) gives {120, 90,
      // 50, 50}, with its sides reversed; clamping would allow growth only up and to the left.
      if (r.Width() >= kToolMinSize && r.Height() >= kToolMinSize)
        return {std::min(x, R - kToolMinSize), std::min(y, B - kToolMinSize), R, B};
      return {x, y, R, B};
    case 2: return {L, std::min(y, B - kToolMinSize), R, B};
    case 3: return {L, std::min(y, B - kToolMinSize), std::max(x, L + kToolMinSize), B};
    case 4: return {L, T, std::max(x, L + kToolMinSize), B};
    case 5: return {L, T, std::max(x, L + kToolMinSize), std::max(y, T + kToolMinSize)};
    case 6: return {L, T, R, std::max(y, T + kToolMinSize)};
    case 7: return {std::min(x, R - kToolMinSize), T, R, std::max(y, T + kToolMinSize)};
    case 8: return {std::min(x, R - kToolMinSize), T, R, B};
    default: return r;
  }
}

}  // namespace

CGadgetPoint CGadgetTool::s_downPoint;
CGadgetPoint CGadgetTool::s_lastPoint;
CGadgetRect CGadgetTool::s_sizeRect;

CGadgetTool::~CGadgetTool() {
  if (m_created) DestroyTools();
}

int CGadgetTool::CurrentToolCode(int code) {
  if (code != 0) g_toolCode = code;
  return g_toolCode;
}

void CGadgetTool::CreateTools() {
  if (m_created) return;
  auto select = std::make_unique<CGadgetSelectTool>();
  m_selectTool = select.get();
  // FindCurrentTool relies on this order: the select tool at index 0, the creation tool at 1.
  m_tools.push_back(std::move(select));
  m_tools.push_back(std::make_unique<CGadgetCreateTool>(m_selectTool));
  // The code is global, so creating one page's tools puts the other pages back to the select tool
  // too.
  CurrentToolCode(kToolSelect);
  m_created = true;
}

void CGadgetTool::DestroyTools() {
  m_created = false;
  m_selectTool = nullptr;
  m_tools.clear();
}

CGadgetTool* CGadgetTool::FindCurrentTool() const {
  if (m_tools.size() < 2) return nullptr;
  switch (g_toolCode) {
    case kToolSelect: return m_tools[0].get();
    case kToolSymbol:
    case kToolItem:
    case kToolView:
    case kToolButton:
    case kToolList:
    case kToolStatic: return m_tools[1].get();
    default: return nullptr;
  }
}

void CGadgetTool::OnLButtonDown(CGadgetEditor& view, unsigned, CGadgetPoint point) {
  // The select tool also takes the capture as its sign that a drag is running; without it, moves
  // only set the cursor and a release is ignored.
  view.Surface().SetCapture(true);
  s_downPoint = s_lastPoint = point;
}

void CGadgetTool::OnLButtonDblClk(CGadgetEditor&, unsigned, CGadgetPoint) {}

void CGadgetTool::OnLButtonUp(CGadgetEditor& view, unsigned, CGadgetPoint point) {
  view.Surface().SetCapture(false);
  // A click without movement returns to the select tool. After a real drag the code stays, so
  // another object of the same kind can be drawn at once.
  if (point == s_downPoint) CurrentToolCode(kToolSelect);
}

void CGadgetTool::OnMouseMove(CGadgetEditor& view, unsigned, CGadgetPoint point) {
  s_lastPoint = point;
  view.Surface().SetCursor(GadgetCursor::kArrow);
}

// ---- the select tool ----

void CGadgetSelectTool::StartSizing(CGadgetPoint pagePoint) {
  // On creation the press has not gone through this tool's OnLButtonDown, so the drag state is set
  // up here. Handle 1 follows the mouse while the press point stays as the opposite corner.
  m_mode = kSize;
  m_handle = 1;
  m_lastPagePoint = pagePoint;
  s_sizeRect = {};
}

void CGadgetSelectTool::OnLButtonDown(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  CGadgetTool::OnLButtonDown(view, flags, point);
  const CGadgetPoint p = view.DeviceToPagePoint(point);
  const bool ctrl = (flags & kGadgetKeyCtrl) != 0;
  m_mode = kNone;
  m_tracks.clear();
  const auto& selection = view.Selection();
  // Handles count only for a single selection and are tested before ObjectAt, so a handle lying
  // over another object still sizes the selected one.
  if (selection.size() == 1) {
    const int handle = selection.front()->HitTest(p.x, p.y, true);
    if (handle >= 1 && handle <= 8) {
      m_mode = kSize;
      m_handle = handle;
      s_sizeRect = {};
    }
  }
  if (m_mode == kNone) {
    if (CGadgetObj* object = view.ObjectAt(p)) {
      if (view.IsFormatBrushOn()) {
        // With the brush on, the first object pressed becomes the source; a later one receives its
        // attributes and the brush goes off.
        if (view.GetBrushSource() == nullptr) {
          view.SetFormatBrush(true, object);
          view.SelectLayoutObject(object, false);
        } else {
          view.GetBrushSource()->CopyAttributesTo(*object);
          view.InvalidateObject(*object);
          view.SetFormatBrush(false, nullptr);
        }
      }
      m_mode = kMove;
      // Pressing an object that is already selected keeps the whole selection, so a group can be
      // dragged by one of its members.
      if (!view.IsObjectSelected(object))
        view.SelectLayoutObject(object, ctrl);
      else if (view.Selection().size() > 1 && ctrl)
        view.MakeObjectPrimary(object);
    } else {
      if (!ctrl) view.SelectLayoutObject(nullptr, false);
      m_mode = kNetSelect;
      view.SetOutlines(CGadgetEditor::Outline::kBand, {ToolRectOf(point, point)});
    }
  }
  m_lastPagePoint = p;
}

// Measures from the press point, not the previous move: m_lastPagePoint stays put in this mode and
// the objects keep their rectangles until the release. After a press at (100, 50), a move to (130,
// 45) offsets by (30, -5) and sends {10, 10, 60, 40} to {40, 5, 90, 35}. The tracks follow the
// order of the selection, which the release depends on.
void CGadgetSelectTool::TrackMove(CGadgetEditor& view, CGadgetPoint p) {
  const int32_t dx = p.x - m_lastPagePoint.x;
  const int32_t dy = p.y - m_lastPagePoint.y;
  if (dx == 0 && dy == 0) return;
  m_tracks.clear();
  std::vector<CGadgetRect> outlines;
  for (CGadgetObj* object : view.Selection()) {
    m_tracks.push_back(ToolOffset(object->GetRect(), dx, dy));
    outlines.push_back(view.PageToDeviceRect(m_tracks.back()));
  }
  view.SetOutlines(CGadgetEditor::Outline::kMove, std::move(outlines));
}

void CGadgetSelectTool::OnMouseMove(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  const CGadgetPoint p = view.DeviceToPagePoint(point);
  const bool selectCode = CurrentToolCode(0) == kToolSelect;
  if (!view.Surface().HasCapture()) {
    if (!selectCode) return;
    if (view.Selection().size() == 1) {
      const CGadgetObj& object = *view.Selection().front();
      const int hit = object.HitTest(p.x, p.y, true);
      view.Surface().SetCursor(hit != 0 ? object.GetHandleCursor(hit) : GadgetCursor::kArrow);
    } else {
      CGadgetTool::OnMouseMove(view, flags, point);
    }
    return;
  }
  switch (m_mode) {
    case kNetSelect: view.SetOutlines(CGadgetEditor::Outline::kBand, {ToolRectOf(s_downPoint, point)}); break;
    case kMove: TrackMove(view, p); break;
    case kSize:
      if (!view.Selection().empty()) {
        const CGadgetObj& object = *view.Selection().front();
        const CGadgetRect sized = ToolSizedRect(object.GetRect(), m_handle, p);
        s_sizeRect = view.PageToDeviceRect(sized);
        view.SetOutlines(CGadgetEditor::Outline::kSize, {s_sizeRect});
        m_lastPagePoint = p;
        if (selectCode) view.Surface().SetCursor(object.GetHandleCursor(m_handle));
      }
      break;
    case kNone: break;
  }
  s_lastPoint = point;
  // Sizing keeps its handle cursor, and under a creation code the cross stays; the base call would
  // replace either with the arrow.
  if (selectCode && m_mode != kSize) CGadgetTool::OnMouseMove(view, flags, point);
}

void CGadgetSelectTool::OnLButtonUp(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  if (!view.Surface().HasCapture()) return;
  switch (m_mode) {
    case kNetSelect: {
      // The band ends at the last move seen, in device points; ToolRectOf orders its sides, so it
      // may be drawn in any direction.
      const CGadgetRect band = ToolRectOf(s_downPoint, s_lastPoint);
      view.ClearOutlines(CGadgetEditor::Outline::kBand);
      view.SelectWithinRect(band, true);
      if (view.IsFormatBrushOn() && view.GetBrushSource() != nullptr) {
        CGadgetObj* source = view.GetBrushSource();
        for (CGadgetObj* object : view.Selection()) {
          source->CopyAttributesTo(*object);
          view.InvalidateObject(*object);
        }
        view.SetFormatBrush(false, nullptr);
      }
      break;
    }
    case kMove:
      if (point != s_downPoint) {
        // A release without a move seen at its point lands where the
        // mouse was let go, never on an empty tracking rectangle.
        if (m_tracks.size() != view.Selection().size()) TrackMove(view, view.DeviceToPagePoint(point));
        // A copy of the list, so that its indices keep matching m_tracks whatever the calls below
        // do to the view's selection.
        const std::vector<CGadgetObj*> selection = view.Selection();
        if (m_tracks.size() == selection.size()) {
          if ((flags & kGadgetKeyShift) == 0) {
            // The action reads the old rectangles in its constructor, so it has to be made before
            // SetRect.
            view.PushUndoAction(std::make_unique<CGadgetRectAction>(view, selection));
            for (size_t i = 0; i < selection.size(); ++i) selection[i]->SetRect(m_tracks[i]);
          } else {
            std::vector<CGadgetObj*> copies;
            for (size_t i = 0; i < selection.size(); ++i) {
              std::unique_ptr<CGadgetObj> copy = selection[i]->Clone();
              // An object that gives no clone is left out; i counts the originals, so the tracks
              // still match.
              if (!copy) continue;
              copy->m_rect = m_tracks[i];
              copies.push_back(view.AddObject(std::move(copy)));
            }
            view.SelectLayoutObject(nullptr, false);
            if (!copies.empty()) view.PushUndoAction(std::make_unique<CGadgetListAction>(view, copies, true));
            for (CGadgetObj* copy : copies) view.SelectLayoutObject(copy, true);
          }
        }
      }
      view.ClearOutlines(CGadgetEditor::Outline::kMove);
      m_tracks.clear();
      break;
    case kSize:
      if (!view.Selection().empty()) {
        CGadgetObj* object = view.Selection().front();
        view.PushUndoAction(std::make_unique<CGadgetRectAction>(view, object));
        // The handle goes to the last tracked point, or to the press point when no move was seen.
        object->MoveHandleTo(m_handle, m_lastPagePoint.x, m_lastPagePoint.y);
      }
      s_sizeRect = {};
      view.ClearOutlines(CGadgetEditor::Outline::kSize);
      break;
    case kNone: break;
  }
  m_mode = kNone;
  CGadgetTool::OnLButtonUp(view, flags, point);
}

void CGadgetSelectTool::OnLButtonDblClk(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  const CGadgetPoint p = view.DeviceToPagePoint(point);
  if ((flags & kGadgetKeyCtrl) != 0) {
    if (CGadgetObj* object = view.ObjectAt(p)) view.DeselectObject(object);
  } else if (view.Selection().size() == 1) {
    view.Surface().EditProperties(*view.Selection().front(), nullptr);
  }
}

// ---- the creation tool ----

std::unique_ptr<CGadgetObj> MakeGadgetObjForTool(int code, const CGadgetRect& rect) {
  std::unique_ptr<CGadgetObj> object;
  switch (code) {
    case kToolSymbol: object = std::make_unique<CGadgetSymbolObj>(rect); break;
    case kToolItem: object = std::make_unique<CGadgetItemObj>(rect); break;
    case kToolStatic: object = std::make_unique<CGadgetStaticObj>(rect); break;
    case kToolView: object = std::make_unique<CGadgetViewObj>(rect, CGadgetViewObj::kTypeChart); break;
    case kToolButton: object = std::make_unique<CGadgetButtonObj>(rect); break;
    case kToolList: object = std::make_unique<CGadgetListObj>(rect); break;
    default: return nullptr;
  }
  ApplyRememberedColours(*object);
  return object;
}

void CGadgetCreateTool::OnLButtonDown(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  CGadgetTool::OnLButtonDown(view, flags, point);
  const CGadgetPoint p = view.DeviceToPagePoint(point);
  m_created = nullptr;
  std::unique_ptr<CGadgetObj> object = MakeGadgetObjForTool(CurrentToolCode(0), {p.x, p.y, p.x, p.y});
  if (!object) return;
  CGadgetObj* created = object.get();
  // Marked as added, the action holds only a pointer, so it can be pushed before the view owns the
  // object.
  view.PushUndoAction(std::make_unique<CGadgetListAction>(view, created, true));
  view.AddObject(std::move(object));
  // Sizing works on the front of the selection, so the new object must be selected before the drag
  // starts.
  view.SelectLayoutObject(created, false);
  m_created = created;
  m_selectTool->StartSizing(p);
}

void CGadgetCreateTool::OnMouseMove(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  view.Surface().SetCursor(GadgetCursor::kCross);
  m_selectTool->OnMouseMove(view, flags, point);
}

void CGadgetCreateTool::OnLButtonUp(CGadgetEditor& view, unsigned flags, CGadgetPoint point) {
  if (point == s_downPoint && m_created != nullptr) {
    // A click without a drag makes nothing: it acts as the select tool's.
    std::unique_ptr<CGadgetObj> dropped = view.RemoveObject(m_created);
    view.Surface().RepaintPage();
    // The creation must still be the newest action here. Left in the stack, it would keep a
    // pointer to an object that is freed at the end of this block.
    view.DiscardLastUndoAction();
    m_created = nullptr;
    // Repeats the press for the select tool, so the click acts on what lies at the point; the
    // release below then sets the code back to select.
    m_selectTool->OnLButtonDown(view, flags, point);
  }
  m_created = nullptr;
  m_selectTool->OnLButtonUp(view, flags, point);
}
