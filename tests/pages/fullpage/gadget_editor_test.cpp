/*
 * Drives CGadgetEditor through mouse events, commands, key nudges and clipboard bytes, and checks
 * the object list, selection and undo history that result. A fixture holds a fake page, a fake
 * edit surface and the object list that test and editor share, so results are read straight from
 * that list. Mouse gestures and arrangement commands run from tables; the rest have tests of their
 * own. The current tool is static state, not part of an editor, so a tool set in one test is still
 * set in the next unless something changes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_page.h"
#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_objects.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;

// Stands in for the view the editor works through. It keeps the latest capture, cursor and
// property request, and counts repaints.
class FakeEditSurface : public CGadgetEditSurface {
 public:
  void SetCapture(bool on) override { capture = on; }
  bool HasCapture() const override { return capture; }
  void SetCursor(GadgetCursor c) override { cursor = c; }
  void RepaintOverlay(const CGadgetRect&) override { ++overlayRepaints; }
  void RepaintPage() override { ++pageRepaints; }
  // A null list means single mode, a list (even an empty one) multi mode. The list is copied
  // because it belongs to the caller.
  void EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) override {
    edited = &primary;
    editedList = list ? *list : std::vector<CGadgetObj*>{};
    multi = list != nullptr;
  }
  bool capture = false;
  GadgetCursor cursor = GadgetCursor::kArrow;
  int overlayRepaints = 0;
  int pageRepaints = 0;
  CGadgetObj* edited = nullptr;
  std::vector<CGadgetObj*> editedList;
  bool multi = false;
};

// An object page in edit mode with three static objects:
//   0 (10,10,110,60)   1 (200,10,260,40)   2 (10,200,60,230)
class GadgetEditorTest : public ::testing::Test {
 protected:
  // Owners are set before the editor sees the objects, and PrepareEditing follows SetObjects, so a
  // test begins in edit mode with nothing selected and nothing to undo.
  void SetUp() override {
    page.editMode = true;
    for (CGadgetRect r : {CGadgetRect{10, 10, 110, 60}, CGadgetRect{200, 10, 260, 40}, CGadgetRect{10, 200, 60, 230}}) {
      objects.push_back(std::make_unique<CGadgetStaticObj>(r));
      objects.back()->SetOwner(&page);
    }
    editor.SetObjects(&objects);
    editor.PrepareEditing();
  }

  // Looks up the present list, so the same index can mean another object after a delete or a
  // reorder; tests that follow one object keep its pointer.
  CGadgetObj* Obj(size_t i) { return objects[i].get(); }
  std::vector<CGadgetObj*> Raw() {
    std::vector<CGadgetObj*> out;
    for (auto& o : objects) out.push_back(o.get());
    return out;
  }
  // Kinds and rectangles of the page, in list order.
  std::vector<std::pair<int, CGadgetRect>> Layout() const {
    std::vector<std::pair<int, CGadgetRect>> out;
    for (const auto& o : objects) out.emplace_back(o->GetKind(), o->GetRect());
    return out;
  }
  // Gives list indexes in selection order, where the last is the primary object. A selected object
  // that is no longer in the list adds no index.
  std::vector<size_t> SelectedIndexes() {
    std::vector<size_t> out;
    for (CGadgetObj* s : editor.Selection())
      for (size_t i = 0; i < objects.size(); ++i)
        if (objects[i].get() == s) out.push_back(i);
    return out;
  }

  FakePage page;
  FakeEditSurface surface;
  CGadgetObjList objects;
  // Declared last, so it is built after the page, surface and list, and destroyed before them.
  CGadgetEditor editor{page, surface};
};

// One mouse event. The flags tell which of Shift and Ctrl is held at that moment, so the scripts
// repeat them through a drag.
struct MouseStep {
  enum Kind { kDown, kMove, kUp, kDbl } kind;
  int x, y;
  unsigned flags = 0;
};

struct MouseScript {
  // Becomes the test's name with other characters turned into _, so two names must still differ
  // after that.
  const char* name;
  int tool;
  // Selected in this order before the tool is set; the last one is primary.
  std::vector<size_t> preselected;
  bool brush;
  std::vector<MouseStep> steps;
  // After the script.
  std::vector<std::pair<int, CGadgetRect>> layout;
  // In selection order, so {2, 0, 1} differs from {0, 1, 2}.
  std::vector<size_t> selected;
  // The whole history the script may leave: the test undoes this many actions and then expects
  // nothing more to undo.
  size_t undoActions;
  int toolAfter;
};

using S = MouseStep;
// The rectangles SetUp gives the three objects; change both together. The 6 beside them in the
// expected layouts is the kind of a static object.
const CGadgetRect kR0{10, 10, 110, 60}, kR1{200, 10, 260, 40}, kR2{10, 200, 60, 230};

// Moves add the distance from press to release: (50,30) to (70,50) shifts both objects by 20 and
// 20. A handle drag moves its own edges and keeps 10 units: the right edge dragged to 0 stops at
// 10 + 10 = 20, and the top-left corner stops at (110 - 10, 60 - 10) = (100, 50). The rubber band
// takes objects it touches: it ends at y 50, yet selects object 0, which reaches down to 60. A
// creating drag records two actions, the new object and its size.
const MouseScript kMouseScripts[] = {
    {"drag with the symbol tool creates and sizes one object, two actions",
     kToolSymbol,
     {},
     false,
     {{S::kDown, 300, 300}, {S::kMove, 340, 320}, {S::kMove, 350, 330}, {S::kUp, 350, 330}},
     {{6, kR0}, {6, kR1}, {6, kR2}, {kGadgetKindSymbol, {300, 300, 350, 330}}},
     {3},
     2,
     kToolSymbol},
    {"drag up and left with the static tool normalises the new rectangle",
     kToolStatic,
     {},
     false,
     {{S::kDown, 400, 400}, {S::kMove, 350, 380}, {S::kUp, 350, 380}},
     {{6, kR0}, {6, kR1}, {6, kR2}, {6, {350, 380, 400, 400}}},
     {3},
     2,
     kToolStatic},
    {"a click with the item tool makes nothing and returns to the select tool",
     kToolItem,
     {0},
     false,
     {{S::kDown, 300, 300}, {S::kUp, 300, 300}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {},
     0,
     kToolSelect},
    {"a click with the item tool on an object selects it",
     kToolItem,
     {},
     false,
     {{S::kDown, 220, 20}, {S::kUp, 220, 20}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {1},
     0,
     kToolSelect},
    {"dragging a selected object moves the whole selection",
     kToolSelect,
     {0, 1},
     false,
     {{S::kDown, 50, 30}, {S::kMove, 60, 35}, {S::kMove, 70, 50}, {S::kUp, 70, 50}},
     {{6, {30, 30, 130, 80}}, {6, {220, 30, 280, 60}}, {6, kR2}},
     {0, 1},
     1,
     kToolSelect},
    {"a release without a move event lands at the release point",
     kToolSelect,
     {},
     false,
     {{S::kDown, 20, 210}, {S::kUp, 25, 215}},
     {{6, kR0}, {6, kR1}, {6, {15, 205, 65, 235}}},
     {2},
     1,
     kToolSelect},
    {"Shift-drag copies the selection and selects the copies",
     kToolSelect,
     {0, 1},
     false,
     {{S::kDown, 50, 30, kGadgetKeyShift}, {S::kMove, 50, 330, kGadgetKeyShift}, {S::kUp, 50, 330, kGadgetKeyShift}},
     {{6, kR0}, {6, kR1}, {6, kR2}, {6, {10, 310, 110, 360}}, {6, {200, 310, 260, 340}}},
     {3, 4},
     1,
     kToolSelect},
    {"the right handle dragged past the left edge stops 10 to its right",
     kToolSelect,
     {0},
     false,
     {{S::kDown, 110, 35}, {S::kMove, 0, 35}, {S::kUp, 0, 35}},
     {{6, {10, 10, 20, 60}}, {6, kR1}, {6, kR2}},
     {0},
     1,
     kToolSelect},
    {"the top-left handle dragged past the far corner keeps 10 units",
     kToolSelect,
     {0},
     false,
     {{S::kDown, 10, 10}, {S::kMove, 500, 500}, {S::kUp, 500, 500}},
     {{6, {100, 50, 110, 60}}, {6, kR1}, {6, kR2}},
     {0},
     1,
     kToolSelect},
    {"the bottom handle grows the object down",
     kToolSelect,
     {1},
     false,
     {{S::kDown, 230, 40}, {S::kMove, 230, 90}, {S::kUp, 230, 90}},
     {{6, kR0}, {6, {200, 10, 260, 90}}, {6, kR2}},
     {1},
     1,
     kToolSelect},
    {"a rubber band without Ctrl replaces the selection",
     kToolSelect,
     {2},
     false,
     {{S::kDown, 0, 0}, {S::kMove, 300, 50}, {S::kUp, 300, 50}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {0, 1},
     0,
     kToolSelect},
    {"a rubber band with Ctrl adds to the selection",
     kToolSelect,
     {2},
     false,
     {{S::kDown, 0, 0, kGadgetKeyCtrl}, {S::kMove, 300, 50, kGadgetKeyCtrl}, {S::kUp, 300, 50, kGadgetKeyCtrl}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {2, 0, 1},
     0,
     kToolSelect},
    {"Ctrl-click on an unselected object adds it",
     kToolSelect,
     {0},
     false,
     {{S::kDown, 220, 20, kGadgetKeyCtrl}, {S::kUp, 220, 20, kGadgetKeyCtrl}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {0, 1},
     0,
     kToolSelect},
    {"Ctrl-click on one of several selected makes it primary",
     kToolSelect,
     {0, 1, 2},
     false,
     {{S::kDown, 20, 210, kGadgetKeyCtrl}, {S::kUp, 20, 210, kGadgetKeyCtrl}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {0, 1, 2},
     0,
     kToolSelect},
    {"Ctrl-click on the middle of three selected moves it to the end",
     kToolSelect,
     {0, 1, 2},
     false,
     {{S::kDown, 220, 20, kGadgetKeyCtrl}, {S::kUp, 220, 20, kGadgetKeyCtrl}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {0, 2, 1},
     0,
     kToolSelect},
    {"a click on empty page empties the selection",
     kToolSelect,
     {0, 1},
     false,
     {{S::kDown, 600, 500}, {S::kUp, 600, 500}},
     {{6, kR0}, {6, kR1}, {6, kR2}},
     {},
     0,
     kToolSelect},
};

class MouseScriptTest : public GadgetEditorTest, public ::testing::WithParamInterface<MouseScript> {};

// Runs the script, then walks the history to its start and back, so an action that restores a
// wrong place, kind or list order fails here even if the gesture itself was right.
TEST_P(MouseScriptTest, GivesItsLayoutAndUndoRedoWalkBetweenBeforeAndAfter) {
  const MouseScript& script = GetParam();
  for (size_t i : script.preselected) editor.SelectLayoutObject(Obj(i), true);
  // Comes after the preselection, because the brush takes a selected object as its source when
  // there is one.
  if (script.brush) editor.ToggleFormatBrush();
  // Set for each script because the code outlives the fixture; the 0 passed further down reads the
  // code without changing it.
  CGadgetTool::CurrentToolCode(script.tool);
  const auto before = Layout();
  for (const MouseStep& step : script.steps) {
    const CGadgetPoint p{step.x, step.y};
    switch (step.kind) {
      case S::kDown: editor.OnLButtonDown(step.flags, p); break;
      case S::kMove: editor.OnMouseMove(step.flags, p); break;
      case S::kUp: editor.OnLButtonUp(step.flags, p); break;
      case S::kDbl: editor.OnLButtonDblClk(step.flags, p); break;
    }
  }
  EXPECT_EQ(Layout(), script.layout);
  EXPECT_EQ(SelectedIndexes(), script.selected);
  EXPECT_EQ(editor.GetUndoStack()->UndoCount(), script.undoActions);
  EXPECT_EQ(CGadgetTool::CurrentToolCode(0), script.toolAfter);
  EXPECT_FALSE(surface.capture) << "the mouse is released";
  for (auto kind : {CGadgetEditor::Outline::kBand, CGadgetEditor::Outline::kMove, CGadgetEditor::Outline::kSize})
    EXPECT_TRUE(editor.Outlines(kind).empty()) << "no outline is left on the page";

  for (size_t i = 0; i < script.undoActions; ++i) editor.OnEditUndo();
  EXPECT_EQ(Layout(), before) << "undone";
  EXPECT_FALSE(editor.CanUndo());
  for (size_t i = 0; i < script.undoActions; ++i) editor.OnEditRedo();
  EXPECT_EQ(Layout(), script.layout) << "redone";
  EXPECT_FALSE(editor.CanRedo());
  // Objects taken off the list by an undo and put back by a redo must still belong to the page.
  for (const auto& o : objects) EXPECT_EQ(o->GetOwner(), &page);
}

INSTANTIATE_TEST_SUITE_P(Scripts, MouseScriptTest, ::testing::ValuesIn(kMouseScripts),
                         [](const ::testing::TestParamInfo<MouseScript>& info) {
                           // gtest accepts letters, digits and _ in these names, so spaces, commas
                           // and hyphens have to go.
                           std::string name;
                           // The cast to unsigned char is needed because isalnum is undefined for
                           // negative char values.
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Follows the two actions of a creating drag one at a time: the first undo takes back the size,
// the second the object itself.
TEST_F(GadgetEditorTest, CreatedObjectIsGivenItsEmptyRectThenRemovedByTwoUndos) {
  CGadgetTool::CurrentToolCode(kToolSymbol);
  editor.OnLButtonDown(0, {300, 300});
  editor.OnMouseMove(0, {350, 330});
  EXPECT_EQ(surface.cursor, GadgetCursor::kCross);
  // Until the release the drag is shown as one outline with the rectangle it would give.
  ASSERT_EQ(editor.Outlines(CGadgetEditor::Outline::kSize).size(), 1u);
  EXPECT_EQ(editor.Outlines(CGadgetEditor::Outline::kSize)[0], (CGadgetRect{300, 300, 350, 330}));
  editor.OnLButtonUp(0, {350, 330});
  ASSERT_EQ(objects.size(), 4u);
  CGadgetObj* made = Obj(3);
  editor.OnEditUndo();
  ASSERT_EQ(objects.size(), 4u);
  // Back to the point pressed: a rectangle with no width or height, on an object that is still in
  // the list.
  EXPECT_EQ(made->GetRect(), (CGadgetRect{300, 300, 300, 300}));
  editor.OnEditUndo();
  EXPECT_EQ(objects.size(), 3u);
  // A new edit drops both redoable actions; the creation's, owning the
  // object, frees it (the sanitizer run sees a leak or a double free).
  editor.SelectLayoutObject(Obj(0), false);
  editor.NudgeSelection(NudgeKey::kRight, false);
  editor.DeleteSelection();
  EXPECT_EQ(editor.GetUndoStack()->RedoCount(), 0u);
  // The nudge adds no action; the one counted here is the delete.
  EXPECT_EQ(editor.GetUndoStack()->UndoCount(), 1u);
}

// The deleted objects live on in the undo action, so a and c stay valid pointers through undo and
// redo; after EndEditing they must not be used.
TEST_F(GadgetEditorTest, DeleteUndoRedoAndTheHistoryEndsWithEditMode) {
  editor.SelectLayoutObject(Obj(0), false);
  editor.SelectLayoutObject(Obj(2), true);
  CGadgetObj* a = Obj(0);
  CGadgetObj* c = Obj(2);
  editor.DeleteSelection();
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_TRUE(editor.Selection().empty());
  // The objects do not get their old places back: 0, 1, 2 becomes 1, 0, 2 in the old numbering,
  // and both are selected again.
  editor.OnEditUndo();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[1].get(), a) << "put back at the end of the list";
  EXPECT_EQ(objects[2].get(), c);
  EXPECT_EQ(editor.Selection(), (std::vector<CGadgetObj*>{a, c}));
  editor.OnEditRedo();
  EXPECT_EQ(objects.size(), 1u);
  // Leaving edit mode drops the history with the deleted objects in it.
  editor.EndEditing();
  EXPECT_FALSE(editor.CanUndo());
  editor.PrepareEditing();
  // A new editing session starts with an empty history, so this undo has nothing to do and the
  // deleted pair stays gone.
  editor.OnEditUndo();
  EXPECT_EQ(objects.size(), 1u);
}

// With nothing selected the brush waits for a click to choose its source; the next click copies
// colours and font and switches the brush off. With an object selected, that one is the source at
// once.
TEST_F(GadgetEditorTest, FormatBrushTakesTheFirstClickAsSourceAndGivesItsLookToTheSecond) {
  Obj(0)->m_clrBackground = 0x112233;
  Obj(0)->m_clrForeground = 0x445566;
  Obj(0)->m_font.lfHeight = -20;
  editor.ToggleFormatBrush();
  EXPECT_EQ(editor.GetBrushSource(), nullptr) << "nothing selected: no source yet";
  editor.OnLButtonDown(0, {20, 20});
  editor.OnLButtonUp(0, {20, 20});
  EXPECT_EQ(editor.GetBrushSource(), Obj(0));
  EXPECT_TRUE(editor.IsFormatBrushOn());
  editor.OnLButtonDown(0, {220, 20});
  editor.OnLButtonUp(0, {220, 20});
  EXPECT_EQ(Obj(1)->m_clrBackground, 0x112233u);
  EXPECT_EQ(Obj(1)->m_clrForeground, 0x445566u);
  EXPECT_EQ(Obj(1)->m_font.lfHeight, -20);
  EXPECT_FALSE(editor.IsFormatBrushOn());
  EXPECT_FALSE(editor.CanUndo()) << "the brush records no undo";
  // A brush source that is deleted is forgotten, not copied from later.
  editor.SelectLayoutObject(Obj(2), false);
  editor.ToggleFormatBrush();
  EXPECT_EQ(editor.GetBrushSource(), Obj(2));
  editor.DeleteSelection();
  EXPECT_EQ(editor.GetBrushSource(), nullptr);
}

// A plain double click asks for the properties of that object, with no list. With Ctrl it takes
// the object out of the selection, so 1, 0 becomes 0.
TEST_F(GadgetEditorTest, DoubleClickOpensSingleModeAndCtrlDoubleClickDeselects) {
  editor.SelectLayoutObject(Obj(1), false);
  editor.OnLButtonDblClk(0, {220, 20});
  EXPECT_EQ(surface.edited, Obj(1));
  EXPECT_FALSE(surface.multi);
  editor.SelectLayoutObject(Obj(0), true);
  editor.OnLButtonDblClk(kGadgetKeyCtrl, {220, 20});
  EXPECT_EQ(editor.Selection(), (std::vector<CGadgetObj*>{Obj(0)}));
}

// The primary is the last selected. With the order 3, 0, 1 that is a static object, so symbol
// object 3 drops out of both the list passed on and the selection.
TEST_F(GadgetEditorTest, GadgetSettingsKeepsOnlyThePrimarysClassForMultiMode) {
  objects.push_back(std::make_unique<CGadgetSymbolObj>(CGadgetRect{400, 10, 450, 30}));
  editor.SelectLayoutObject(Obj(3), false);
  editor.SelectLayoutObject(Obj(0), true);
  editor.SelectLayoutObject(Obj(1), true);
  ASSERT_TRUE(editor.RunCommand(kCmdGadgetSettings));
  EXPECT_EQ(surface.edited, Obj(1));
  EXPECT_TRUE(surface.multi);
  EXPECT_EQ(surface.editedList, (std::vector<CGadgetObj*>{Obj(0), Obj(1)}));
  EXPECT_EQ(editor.Selection(), (std::vector<CGadgetObj*>{Obj(0), Obj(1)}));
}

// The press lands on object 0, yet with these tools it must not select, create or capture the
// mouse.
TEST_F(GadgetEditorTest, LineBoxAndBitmapToolsLeaveThePageAlone) {
  for (int code : {kToolLine, kToolBox, kToolBitmap}) {
    CGadgetTool::CurrentToolCode(code);
    editor.OnLButtonDown(0, {20, 20});
    editor.OnMouseMove(0, {80, 80});
    editor.OnLButtonUp(0, {80, 80});
    EXPECT_EQ(objects.size(), 3u);
    EXPECT_TRUE(editor.Selection().empty());
    EXPECT_FALSE(surface.capture);
  }
  for (int cmd : {kCmdEditLine, kCmdEditBox, kCmdEditBitmap}) EXPECT_FALSE(editor.IsCommandEnabled(cmd));
  // Back to the select tool, as the code is shared with later tests.
  CGadgetTool::CurrentToolCode(kToolSelect);
}

// Object 0 lies under the click and would be selected if the view were active.
TEST_F(GadgetEditorTest, AnInactiveViewDropsTheMouse) {
  editor.SetActive(false);
  editor.OnLButtonDown(0, {20, 20});
  editor.OnLButtonUp(0, {20, 20});
  EXPECT_TRUE(editor.Selection().empty());
}

// Half way down the right edge of object 0, at (110, 35), is a sizing handle; (50, 30) is inside
// the object, where a drag moves it; (500, 500) is empty page.
TEST_F(GadgetEditorTest, HoverOverASelectedObjectsHandleShowsItsCursor) {
  CGadgetTool::CurrentToolCode(kToolSelect);
  editor.SelectLayoutObject(Obj(0), false);
  editor.OnMouseMove(0, {110, 35});
  EXPECT_EQ(surface.cursor, GadgetCursor::kSizeWE);
  editor.OnMouseMove(0, {50, 30});
  EXPECT_EQ(surface.cursor, GadgetCursor::kSizeAll);
  editor.OnMouseMove(0, {500, 500});
  EXPECT_EQ(surface.cursor, GadgetCursor::kArrow);
}

// ---- arrangement ----

struct ArrangeCase {
  const char* name;
  int command;
  std::vector<CGadgetRect> rects;  // selected in this order, the last is primary
  std::vector<CGadgetRect> after;
};

// The primary is the model and stays put when aligning or resizing: align right gives 90 - 30 = 60
// as the new left edge. Spacing keeps the two outer objects and shares the free space: 350 - 150 =
// 200 over two gaps is 100, so the middle starts at 50 + 100. Division rounds down and the last
// gap takes the rest. In the space down case object 2 starts at 10 + 86 = 96 and ends at 116, so
// object 1 starts at 116 + 86 = 202.
const ArrangeCase kArrangeCases[] = {
    {"align left to the primary at 40 keeps widths",
     kCmdAlignLeft,
     {{0, 0, 30, 10}, {100, 50, 150, 70}, {40, 200, 90, 220}},
     {{40, 0, 70, 10}, {40, 50, 90, 70}, {40, 200, 90, 220}}},
    {"align right", kCmdAlignRight, {{0, 0, 30, 10}, {40, 200, 90, 220}}, {{60, 0, 90, 10}, {40, 200, 90, 220}}},
    {"align top", kCmdAlignTop, {{0, 0, 30, 10}, {40, 200, 90, 220}}, {{0, 200, 30, 210}, {40, 200, 90, 220}}},
    {"align bottom", kCmdAlignBottom, {{0, 0, 30, 10}, {40, 200, 90, 220}}, {{0, 210, 30, 220}, {40, 200, 90, 220}}},
    {"same width makes the first two as wide as the last and keeps left edges",
     kCmdSameWidth,
     {{0, 0, 30, 10}, {100, 50, 110, 70}, {40, 200, 90, 220}},
     {{0, 0, 50, 10}, {100, 50, 150, 70}, {40, 200, 90, 220}}},
    {"same height", kCmdSameHeight, {{0, 0, 30, 10}, {40, 200, 90, 240}}, {{0, 0, 30, 40}, {40, 200, 90, 240}}},
    {"same size", kCmdSameSize, {{5, 5, 30, 10}, {40, 200, 90, 240}}, {{5, 5, 55, 45}, {40, 200, 90, 240}}},
    {"space across: 0, 100, 300 with widths 50 puts the middle at 150",
     kCmdSpaceAcross,
     {{300, 0, 350, 10}, {0, 0, 50, 10}, {100, 0, 150, 10}},
     {{300, 0, 350, 10}, {0, 0, 50, 10}, {150, 0, 200, 10}}},
    {"space across: free space 10 over three gaps gives 3, 3 and a last gap of 4",
     kCmdSpaceAcross,
     {{0, 0, 10, 5}, {12, 0, 22, 5}, {22, 0, 32, 5}, {40, 0, 50, 5}},
     {{0, 0, 10, 5}, {13, 0, 23, 5}, {26, 0, 36, 5}, {40, 0, 50, 5}}},
    // Sorted 0, 2, 1, 3 (an equal top goes before the last entry); gap
    // (90 - 20 + 190) / 3 = 86.
    {"space down puts an equal top before the last sorted entry",
     kCmdSpaceDown,
     {{0, 0, 10, 10}, {20, 100, 30, 110}, {40, 100, 50, 120}, {60, 300, 70, 310}},
     {{0, 0, 10, 10}, {20, 202, 30, 212}, {40, 96, 50, 116}, {60, 300, 70, 310}}},
    {"space with two objects does nothing",
     kCmdSpaceAcross,
     {{0, 0, 10, 5}, {40, 0, 50, 5}},
     {{0, 0, 10, 5}, {40, 0, 50, 5}}},
    {"align with one object changes nothing", kCmdAlignLeft, {{7, 7, 30, 30}}, {{7, 7, 30, 30}}},
};

class ArrangeTest : public GadgetEditorTest, public ::testing::WithParamInterface<ArrangeCase> {};

TEST_P(ArrangeTest, MovesTheSelectionAndRecordsNoUndo) {
  const ArrangeCase& c = GetParam();
  // Destroys the fixture's three objects, then detaches the editor and hands it the emptied list,
  // so the case's objects are the ones it arranges.
  objects.clear();
  editor.SetObjects(nullptr);
  editor.SetObjects(&objects);
  for (const CGadgetRect& r : c.rects) {
    objects.push_back(std::make_unique<CGadgetStaticObj>(r));
    objects.back()->SetOwner(&page);
    editor.SelectLayoutObject(objects.back().get(), true);
  }
  editor.RunCommand(c.command);
  // In list order, which here is also selection order, so it lines up with the rectangles of the
  // case.
  std::vector<CGadgetRect> after;
  for (const auto& o : objects) after.push_back(o->GetRect());
  EXPECT_EQ(after, c.after);
  EXPECT_FALSE(editor.CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrangeTest, ::testing::ValuesIn(kArrangeCases),
                         [](const ::testing::TestParamInfo<ArrangeCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// The steps build on each other, and the eight together lead back to the start. Without Shift the
// object moves by 1; with Shift its right or bottom edge moves by 1 while left and top stay.
TEST_F(GadgetEditorTest, ArrowsNudgeAndShiftArrowsResize) {
  editor.SelectLayoutObject(Obj(0), false);
  editor.SelectLayoutObject(Obj(1), true);
  const struct {
    NudgeKey key;
    bool shift;
    CGadgetRect first;
  } cases[] = {
      {NudgeKey::kRight, false, {11, 10, 111, 60}}, {NudgeKey::kDown, false, {11, 11, 111, 61}},
      {NudgeKey::kLeft, false, {10, 11, 110, 61}},  {NudgeKey::kUp, false, {10, 10, 110, 60}},
      {NudgeKey::kRight, true, {10, 10, 111, 60}},  {NudgeKey::kDown, true, {10, 10, 111, 61}},
      {NudgeKey::kLeft, true, {10, 10, 110, 61}},   {NudgeKey::kUp, true, {10, 10, 110, 60}},
  };
  for (const auto& c : cases) {
    editor.NudgeSelection(c.key, c.shift);
    EXPECT_EQ(Obj(0)->GetRect(), c.first);
  }
  EXPECT_EQ(Obj(1)->GetRect(), kR1) << "the second object went and came back";
}

// List position is stacking order, with the front at the end. The object goes through places 1, 2,
// 2, 1 and 0, so one step finds it already in front and changes nothing.
TEST_F(GadgetEditorTest, StackingOrderMovesTheFirstSelected) {
  CGadgetObj* a = Obj(0);
  editor.SelectLayoutObject(a, false);
  editor.RunCommand(kCmdMoveForward);
  EXPECT_EQ(Obj(1), a);
  editor.RunCommand(kCmdMoveToFront);
  EXPECT_EQ(Obj(2), a);
  editor.RunCommand(kCmdMoveForward);
  EXPECT_EQ(Obj(2), a) << "already last";
  editor.RunCommand(kCmdMoveBack);
  EXPECT_EQ(Obj(1), a);
  editor.RunCommand(kCmdMoveToBack);
  EXPECT_EQ(Obj(0), a);
  editor.SelectLayoutObject(Obj(1), true);
  EXPECT_FALSE(editor.IsCommandEnabled(kCmdMoveToFront)) << "only with one object selected";
}

// ---- clipboard ----

TEST_F(GadgetEditorTest, CopyAndPasteBetweenTwoPagesAddsAndSelectsTheObjects) {
  // A field besides the rectangle, to show that the copied bytes carry it too.
  Obj(0)->m_name = "Price";
  editor.SelectLayoutObject(Obj(0), false);
  editor.SelectLayoutObject(Obj(1), true);
  const std::string blob = editor.CopySelection();
  ASSERT_FALSE(blob.empty());

  // A second page with an editor and list of its own: the pasted objects must belong to it, not to
  // the page copied from.
  FakePage otherPage;
  otherPage.editMode = true;
  FakeEditSurface otherSurface;
  CGadgetObjList other;
  CGadgetEditor second(otherPage, otherSurface);
  second.SetObjects(&other);
  EXPECT_EQ(second.PasteObjects(blob), 2u);
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0]->m_name, "Price");
  EXPECT_EQ(other[0]->GetRect(), kR0);
  EXPECT_EQ(other[1]->GetRect(), kR1);
  EXPECT_EQ(other[0]->GetOwner(), &otherPage);
  EXPECT_EQ(second.Selection().size(), 2u);
}

// Objects are taken one by one until the bytes fail. Those read whole are kept, a half-read one is
// not, and the return value counts what was added.
TEST_F(GadgetEditorTest, ABrokenClipboardBlobAddsOnlyTheObjectsReadWhole) {
  editor.SelectLayoutObject(Obj(0), false);
  const std::string one = editor.CopySelection();
  editor.SelectLayoutObject(Obj(1), true);
  // Holds objects 0 and 1, where one holds object 0. Its first one.size() bytes therefore cover
  // object 0 whole, and 30 more cut into object 1.
  const std::string two = editor.CopySelection();
  ASSERT_GT(two.size(), one.size());
  // A blob starts with a two-byte count, so substr(2) keeps the object and lets another count be
  // put in front. std::string is given the lengths because the zero bytes inside would otherwise
  // end the text.
  const struct {
    const char* what;
    std::string bytes;
    size_t added;
  } cases[] = {
      {"the second object cut short", two.substr(0, one.size() + 30), 1},
      {"only the count", two.substr(0, 4), 0},
      {"a count of five over one object", std::string("\x05\x00", 2) + one.substr(2), 1},
      {"a count beyond the bytes", std::string("\xFF\xFF\x00\x00\x00\x10", 6) + one.substr(2), 0},
      {"an unknown class", std::string("\x01\x00\xFF\xFF\x00\x00\x04\x00XObj", 12) + std::string(120, '\0'), 0},
      {"nothing", std::string(), 0},
  };
  for (const auto& c : cases) {
    // A new list and editor per case, so objects added by one do not count in the next.
    CGadgetObjList list;
    FakeEditSurface s;
    CGadgetEditor target(page, s);
    target.SetObjects(&list);
    EXPECT_EQ(target.PasteObjects(c.bytes), c.added) << c.what;
    EXPECT_EQ(list.size(), c.added) << c.what;
    // What is kept is the first object, at its own place whatever bytes follow it.
    for (const auto& o : list) EXPECT_EQ(o->GetRect(), kR0) << c.what;
  }
}

}  // namespace CV_TEST_NS
