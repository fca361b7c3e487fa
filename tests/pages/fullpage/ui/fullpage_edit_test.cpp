/*
 * Drives the page editor without a user and compares the page's objects with exact expected
 * values. The fixture loads a sample page and switches the view to edit mode; the tests then send
 * it mouse and key events, run view commands or call the editor directly. Property sheets are
 * modal, so a test sets up an OnNextSheet before the call that opens one, and its timer fills in
 * the sheet while that call is still waiting. The chosen tool, the prompt service and the last
 * applied colours outlive a single test, so they are reset or restored around their use.
 */
#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/gadget_pages.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_edit.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "pages/monitor/monitor_columns.h"
#include "shell/controls/ui/color_picker.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;
using testsupport::SamplePageFile;

// Delivers one mouse event straight to the widget. sendEvent returns only after the event was
// handled, so the result can be checked on the next line and the event may live on the stack.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
  // Qt wants both the button that caused the event and the buttons down after it. A release leaves
  // none held; a move is caused by no button but still carries the held one, which marks it as a
  // drag.
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                    modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

// Two moves are sent, one at the midpoint and one at the end, so the receiver sees a drag in
// progress and not a single jump. From (120,40) to (140,70) the first move lands on (130,55).
void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(widget, QEvent::MouseButtonPress, from, modifiers);
  SendMouse(widget, QEvent::MouseMove, (from + to) / 2, modifiers);
  SendMouse(widget, QEvent::MouseMove, to, modifiers);
  SendMouse(widget, QEvent::MouseButtonRelease, to, modifiers);
}

// Sends the press alone, with no release and no text, so a handler has to go by key code and
// modifiers.
void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(widget, &event);
}

// While it lives, runs `fill` on the next property sheet that opens; the
// sheet is then accepted (OK) unless `fill` closed it.
class OnNextSheet {
 public:
  // The modal sheet runs its own event loop inside the call that opens it, and the timer polls
  // from there every 10 ms. The lambda holds this, so the object must stay alive until the sheet
  // has closed.
  explicit OnNextSheet(std::function<void(CGadgetPropertySheet&)> fill) {
    QObject::connect(&m_timer, &QTimer::timeout, [this, fill] {
      if (auto* sheet = qobject_cast<CGadgetPropertySheet*>(QApplication::activeModalWidget())) {
        // Stopped before fill runs, since a nested event loop in there could otherwise start fill
        // a second time on the same sheet.
        m_timer.stop();
        title = sheet->windowTitle().toStdString();
        fill(*sheet);
        if (sheet->isVisible()) sheet->accept();
        // A sheet that refuses its entries is still visible after accept. Cancelling it lets the
        // waiting call return, where the test would otherwise hang; the refused rows of the item
        // page test rely on this.
        if (sheet->isVisible()) sheet->reject();
      }
    });
    m_timer.start(10);
  }
  // Caption of the sheet, read before fill can close it. It stays empty if no sheet opened.
  std::string title;

 private:
  QTimer m_timer;
};

template <class W>
W* Control(QWidget& sheet, int id) {
  // Controls are found by object name, so id 355 looks for "c355". A miss is recorded with EXPECT
  // because ASSERT cannot be used in a function that returns a value.
  W* control = sheet.findChild<W*>(QStringLiteral("c%1").arg(id));
  EXPECT_NE(control, nullptr) << "control " << id;
  return control;
}

class FullPageEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The current tool is set through the class and not through a view, so a tool picked by an
    // earlier test could still be active here.
    CGadgetTool::CurrentToolCode(kToolSelect);
    ASSERT_TRUE(view.LoadObjectPageBytes(SamplePageFile(40, "Edit"), "edit.fpg", ""));
    view.resize(1100, 700);
    // The command is a toggle: this first call enters edit mode, and a second one would leave it
    // again.
    view.OnCommandEditMode();
    ASSERT_TRUE(view.IsPageEditMode());
    ASSERT_NE(view.Editing().Editor(), nullptr);
  }
  CGadgetObjList& Objects() {
    return const_cast<CGadgetObjList&>(view.Page().objects[view.GadgetSite().CurrentLayout()]);
  }
  // The index is a place in the current list and shifts when an earlier object is deleted, so
  // tests that delete or reorder should take the pointer first.
  CGadgetObj* Obj(size_t i) { return Objects()[i].get(); }
  CGadgetEditor& Editor() { return *view.Editing().Editor(); }
  // A page point on the window.
  QPoint At(int x, int y) const { return testsupport::PageToWindow(view, x, y); }

  CCorvantiViewFullpage view;
};

TEST_F(FullPageEditTest, EditModeHandsTheMouseToTheToolsAndKeysUndoAndRedo) {
  EXPECT_TRUE(view.HasEditingLayoutObjects());
  CGadgetObj* item = Obj(22);  // (108,32,154,52)
  const CGadgetRect start = item->GetRect();
  // The press lies inside the object and the drag moves it by (20,30): 108+20=128, 32+30=62,
  // 154+20=174, 52+30=82.
  Drag(&view, At(120, 40), At(140, 70));
  EXPECT_EQ(item->GetRect(), (CGadgetRect{128, 62, 174, 82}));
  EXPECT_EQ(Editor().Selection(), std::vector<CGadgetObj*>{item});
  // One undo has to take back the whole drag, although it arrived as two moves.
  SendKey(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(item->GetRect(), start);
  SendKey(&view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(item->GetRect(), (CGadgetRect{128, 62, 174, 82}));
  // Arrows nudge; Shift+Right widens by one and keeps the left edge.
  SendKey(&view, Qt::Key_Left);
  // The left nudge gives 127 to 173; widening then moves only the right edge, from 173 to 174.
  SendKey(&view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(item->GetRect(), (CGadgetRect{127, 62, 174, 82}));
  // Delete, then Undo puts it back.
  const size_t count = Objects().size();
  // The item pointer is read again further down, so the undo has to bring back the same object and
  // not a copy of it.
  SendKey(&view, Qt::Key_Delete);
  EXPECT_EQ(Objects().size(), count - 1);
  SendKey(&view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Objects().size(), count);

  // Leaving edit mode ends the history and gives the mouse back to the page.
  view.OnCommandEditMode();
  EXPECT_FALSE(view.IsPageEditMode());
  // This drag starts inside the object, so it would move it if the editor still received the
  // mouse.
  Drag(&view, At(140, 70), At(300, 300));
  EXPECT_EQ(item->GetRect(), (CGadgetRect{127, 62, 174, 82}));
  view.OnCommandEditMode();
  EXPECT_FALSE(Editor().CanUndo());
}

TEST_F(FullPageEditTest, TrackersAndTheRubberBandAreDrawnOverThePage) {
  // The object added last becomes the primary, here 22. The handle colours checked below depend on
  // this order.
  Editor().SelectLayoutObject(Obj(21), false);
  Editor().SelectLayoutObject(Obj(22), true);
  // A rubber band under way from an empty spot.
  const QPoint from = At(600, 300), to = At(700, 380);
  // Control is held so that the two objects stay selected while a band is drawn over an empty
  // area; the count after the release checks this.
  SendMouse(&view, QEvent::MouseButtonPress, from, Qt::ControlModifier);
  SendMouse(&view, QEvent::MouseMove, to, Qt::ControlModifier);
  // Grabbed while the button is still down, so the handles and the band are in the same picture.
  const std::string png = GrabToPng(view, "fullpage_edit_trackers");
  ASSERT_FALSE(png.empty());
  const QImage shot(QString::fromStdString(png));
  // The primary's handles are dark red, the other's dark blue.
  const QRect primary = testsupport::PageRectToWindow(view, Obj(22)->GetRect());
  // The corner handle reaches past the object's rectangle, so the pixel one up and one left of the
  // corner shows the handle and not the object's own drawing.
  EXPECT_EQ(shot.pixel(primary.left() - 1, primary.top() - 1), 0xFF980000u);
  const QRect other = testsupport::PageRectToWindow(view, Obj(21)->GetRect());
  EXPECT_EQ(shot.pixel(other.left() - 1, other.top() - 1), 0xFF000088u);
  // The band's dotted outline runs along its top edge.
  int dark = 0;
  // A dotted line has gaps, so black pixels are counted along the edge instead of being expected
  // at fixed places.
  for (int x = from.x(); x < to.x(); ++x) dark += shot.pixel(x, from.y()) == 0xFF000000u ? 1 : 0;
  EXPECT_GT(dark, 30);
  SendMouse(&view, QEvent::MouseButtonRelease, to, Qt::ControlModifier);
  EXPECT_EQ(Editor().Selection().size(), 2u) << "nothing under the band";
}

TEST_F(FullPageEditTest, EditMenuSelectsTheObjectUnderTheMouseAndRunsTheChosenCommand) {
  std::vector<std::string> offered;
  auto host = std::make_unique<testsupport::ViewHostFake>();
  // Takes the place of showing the menu, which would wait for a user. It notes each entry with its
  // state and returns the action that the view should treat as chosen.
  host->execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* chosen = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      offered.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
      if (action->text() == QStringLiteral("Delete")) chosen = action;
    }
    return chosen;
  };
  view.SetViewHost(*host);
  CGadgetObj* target = Obj(24);
  const size_t count = Objects().size();
  // The press alone opens the menu and runs the choice, so the deletion is done when SendMouse
  // returns.
  SendMouse(&view, QEvent::MouseButtonPress, At(220, 40), Qt::NoModifier, Qt::RightButton);
  // The view outlives the local host, so it is given another one before this host is destroyed.
  view.SetViewHost(NullViewHost());
  host.reset();
  EXPECT_EQ(offered,
            (std::vector<std::string>{"Gadget Settings", "Grid Settings", "Page Property", "Colours (off)",
                                      "Fonts (off)", "Properties (off)", "Move To Front", "Move To Back",
                                      "Move Forward", "Move Back", "Copy", "Paste (off)", "Browse", "Delete"}));
  EXPECT_EQ(Objects().size(), count - 1);
  // The target is compared by address only and not dereferenced, as it has left the list.
  for (const auto& o : Objects()) EXPECT_NE(o.get(), target);
}

TEST_F(FullPageEditTest, CopyAndPasteGoThroughTheClipboardAndABrokenBlobAddsNothing) {
  // Emptied first, so that the format found below can only come from this copy.
  QGuiApplication::clipboard()->clear();
  Editor().SelectLayoutObject(Obj(21), false);
  Editor().SelectLayoutObject(Obj(22), true);
  SendKey(&view, Qt::Key_C, Qt::ControlModifier);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasFormat(QString::fromLatin1(kGadgetClipboardType)));

  CCorvantiViewFullpage other;
  ASSERT_TRUE(other.LoadObjectPageBytes(SamplePageFile(2, "Other"), "other.fpg", ""));
  other.OnCommandEditMode();
  ASSERT_TRUE(other.IsViewCommandEnabled(kCmdEditPaste));
  SendKey(&other, Qt::Key_V, Qt::ControlModifier);
  const CGadgetObjList& pasted = other.Page().objects[other.GadgetSite().CurrentLayout()];
  // Two objects of its own plus the two pasted ones. These are appended in the order they had on
  // the first page, so they sit at places 2 and 3.
  ASSERT_EQ(pasted.size(), 4u);
  EXPECT_EQ(pasted[2]->GetRect(), Obj(21)->GetRect());
  EXPECT_EQ(pasted[3]->GetKind(), kGadgetKindItem);
  EXPECT_EQ(other.Editing().Editor()->Selection().size(), 2u);

  // Another program's broken blob: the object cut short is not added.
  const QByteArray whole = data->data(QString::fromLatin1(kGadgetClipboardType));
  auto* broken = new QMimeData;
  // Half the blob plus 40 bytes ends inside the second object, so the first can still be read
  // whole and four objects become five.
  broken->setData(QString::fromLatin1(kGadgetClipboardType), whole.left(whole.size() / 2 + 40));
  // The clipboard takes ownership of the new data, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(broken);
  other.PasteObjects();
  EXPECT_EQ(other.Page().objects[other.GadgetSite().CurrentLayout()].size(), 5u) << "only the first, read whole";
}

TEST_F(FullPageEditTest, CommandsOfTheEditBarFollowTheSelection) {
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdAlignLeft));
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditLine));
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditSymbol)) << "until a drawing tool is chosen";
  EXPECT_TRUE(view.OnViewCommand(kCmdEditSelectDrawTool));
  EXPECT_TRUE(view.IsViewCommandEnabled(kCmdEditSymbol));
  EXPECT_TRUE(view.OnViewCommand(kCmdEditStatic));
  EXPECT_TRUE(view.IsViewCommandChecked(kCmdEditStatic));
  // With the static tool chosen, a drag over an empty spot creates an object between the press and
  // release points. It goes to the end of the list, so the indexes 21 and 23 stay valid.
  Drag(&view, At(600, 400), At(680, 430));
  ASSERT_EQ(Objects().back()->GetKind(), kGadgetKindStatic);
  EXPECT_EQ(Objects().back()->GetRect(), (CGadgetRect{600, 400, 680, 430}));
  Editor().SelectLayoutObject(Obj(21), true);
  // The new static is still selected, so this makes three objects. 23 is added last and is
  // therefore the one whose top edge the others take.
  Editor().SelectLayoutObject(Obj(23), true);
  EXPECT_TRUE(view.IsViewCommandEnabled(kCmdSpaceAcross));
  EXPECT_TRUE(view.OnViewCommand(kCmdAlignTop));
  EXPECT_EQ(Objects().back()->GetRect().top, Obj(23)->GetRect().top);
  EXPECT_TRUE(view.OnViewCommand(kCmdEditGrid));
  EXPECT_TRUE(view.IsViewCommandChecked(kCmdEditGrid));
}

// ---- property sheets ----

TEST_F(FullPageEditTest, SingleModeSheetRefusesABadBorderThenWritesTheChangedFields) {
  RecordingPrompts prompts;
  CPromptService* previous = &GetPromptService();
  SetPromptService(&prompts);
  auto* caption = dynamic_cast<CGadgetStaticObj*>(Obj(21));
  ASSERT_NE(caption, nullptr);
  Editor().SelectLayoutObject(caption, false);
  int rounds = 0;
  OnNextSheet answer([&](CGadgetPropertySheet& sheet) {
    Control<QLineEdit>(sheet, 355)->setText(QStringLiteral("Title"));
    Control<QLineEdit>(sheet, 1590)->setText(QStringLiteral("11"));
    // 11 is just above the limit of 10, so this accept is refused with one message. OnNextSheet
    // accepts again after the 3 has been entered.
    sheet.accept();
    ++rounds;
    EXPECT_TRUE(sheet.isVisible()) << "refused: the sheet stays open";
    Control<QLineEdit>(sheet, 1590)->setText(QStringLiteral("3"));
  });
  const QPoint on = At(70, 40);
  // Returns only once the sheet has closed. After that the recorder, a local object, is taken out
  // of service again.
  Editor().OnLButtonDblClk(0, {on.x(), on.y()});
  SetPromptService(previous);
  EXPECT_EQ(answer.title, "Single Static Properties");
  EXPECT_EQ(rounds, 1);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text.toStdString(), "Please enter an integer between 0 and 10.");
  EXPECT_EQ(caption->m_name, "Title");
  EXPECT_EQ(caption->m_borderWidth, 3);
}

TEST_F(FullPageEditTest, MultiModeWritesOnlyWhatChangedFromThePrimary) {
  auto* a = dynamic_cast<CGadgetItemObj*>(Obj(22));
  auto* b = dynamic_cast<CGadgetItemObj*>(Obj(24));
  auto* c = dynamic_cast<CGadgetItemObj*>(Obj(26));
  ASSERT_TRUE(a && b && c);
  // Three different heights show whether an untouched field gets written: if the sheet copied the
  // primary's font to all, a and b would end up with -15.
  a->m_font.lfHeight = -11;
  b->m_font.lfHeight = -13;
  c->m_font.lfHeight = -15;
  a->m_name = "first";
  b->m_name = "second";
  c->m_name = "Price";
  c->m_controlSymbol = "Entry";
  Editor().SelectLayoutObject(a, false);
  Editor().SelectLayoutObject(Obj(21), true);  // a static: left out of the sheet
  Editor().SelectLayoutObject(b, true);
  // Added last, c is the primary whose values the sheet starts from and compares with.
  Editor().SelectLayoutObject(c, true);
  OnNextSheet answer([&](CGadgetPropertySheet& sheet) {
    // Case only: no change. The Style page is shown and only its
    // background changes.
    Control<QLineEdit>(sheet, 355)->setText(QStringLiteral("PRICE"));
    Control<QLineEdit>(sheet, 374)->setText(QStringLiteral("ENTRY"));
    Control<QCheckBox>(sheet, 1546)->setChecked(true);
    sheet.Tabs()->setCurrentIndex(1);
    Control<CColorPickerButton>(sheet, 1528)->SetColor(0x00336699);
  });
  ASSERT_TRUE(view.OnViewCommand(kCmdGadgetSettings));
  EXPECT_EQ(answer.title, "Multi Item Properties");
  for (auto* item : {a, b, c}) {
    EXPECT_EQ(item->m_clrBackground, 0x00336699u);
    EXPECT_EQ(item->m_multiLine, 1);
  }
  EXPECT_EQ(a->m_font.lfHeight, -11);
  EXPECT_EQ(b->m_font.lfHeight, -13);
  EXPECT_EQ(c->m_font.lfHeight, -15);
  EXPECT_EQ(a->m_name, "first") << "the name was the primary's but for case";
  EXPECT_EQ(c->m_name, "Price");
  EXPECT_EQ(c->m_controlSymbol, "Entry");
  // Four objects were selected before, so running the sheet also drops the static from the
  // selection.
  EXPECT_EQ(Editor().Selection().size(), 3u);
  // A new object of the kind takes the colours applied last.
  EXPECT_EQ(MakeGadgetObjForTool(kToolItem, {})->m_clrBackground, 0x00336699u);
  // The remembered colours outlast the test and would otherwise turn up in items made later.
  LastGadgetColours(kGadgetKindItem) = {};
}

TEST_F(FullPageEditTest, ItemPageStoresLogicalFieldsAndRefusesBadEntries) {
  auto* item = dynamic_cast<CGadgetItemObj*>(Obj(22));
  ASSERT_NE(item, nullptr);
  Editor().SelectLayoutObject(item, false);
  // A row without a message must be accepted and store its code; a row with one must be refused
  // and leave the starting code L1. Codes begin with L for a logical field and P for a physical
  // number.
  const struct {
    const char* what;
    int language;
    std::function<void(CGadgetPropertySheet&)> fill;
    std::string code;
    std::string message;
  } cases[] = {
      {"a typed number with blanks", 1,
       [](CGadgetPropertySheet& s) { Control<QComboBox>(s, 375)->setEditText(QStringLiteral(" 42 ")); }, "L42", ""},
      {"field 118 in English", 1,
       [](CGadgetPropertySheet& s) { Control<QComboBox>(s, 375)->setEditText(QStringLiteral("118")); }, "L118", ""},
      {"field 118 in Chinese is stored as 119", 2,
       [](CGadgetPropertySheet& s) { Control<QComboBox>(s, 375)->setEditText(QStringLiteral("118")); }, "L119", ""},
      {"a chosen field name stores its field", 1,
       [](CGadgetPropertySheet& s) {
         // Looked up by its data, since the row of an entry in the list need not equal its
         // position number.
         auto* names = Control<QComboBox>(s, 375);
         names->setCurrentIndex(names->findData(5));  // position 5: field 133
       },
       "L133", ""},
      {"a typed letter", 1,
       [](CGadgetPropertySheet& s) { Control<QComboBox>(s, 375)->setEditText(QStringLiteral("4x")); }, "L1",
       "Invalid unified type, please input again!"},
      {"a physical number", 1,
       [](CGadgetPropertySheet& s) {
         // click() also emits clicked, as a user's click does; setChecked() would emit only
         // toggled.
         Control<QRadioButton>(s, 377)->click();
         Control<QLineEdit>(s, 1053)->setText(QStringLiteral("12"));
       },
       "P12", ""},
      {"history without a symbol", 1,
       [](CGadgetPropertySheet& s) {
         Control<QCheckBox>(s, 1651)->setChecked(true);
         Control<QLineEdit>(s, 1652)->setText(QStringLiteral("  "));
       },
       "L1", "Invalid symbol of historical!"},
  };
  for (const auto& c : cases) {
    // Earlier rows have stored other codes. Starting from L1 each time lets a refused row show
    // that nothing was written.
    item->m_itemCode = "L1";
    RecordingPrompts prompts;
    CPromptService* previous = &GetPromptService();
    SetPromptService(&prompts);
    OnNextSheet answer(c.fill);
    // The result is true when the sheet was accepted. In a refused row it stays open, OnNextSheet
    // cancels it and false comes back.
    EXPECT_EQ(RunGadgetPropertySheet(&view, *item, nullptr, c.language), c.message.empty()) << c.what;
    SetPromptService(previous);
    EXPECT_EQ(item->m_itemCode, c.code) << c.what;
    if (c.message.empty()) {
      EXPECT_TRUE(prompts.messages.empty()) << c.what;
    } else {
      ASSERT_EQ(prompts.messages.size(), 1u) << c.what;
      EXPECT_EQ(prompts.messages[0].text.toStdString(), c.message) << c.what;
    }
  }
}

TEST_F(FullPageEditTest, PagePropertyPresetsFixTheSizeAndOkStoresIt) {
  OnNextSheet answer([](CGadgetPropertySheet& sheet) {
    // Entry 3 is a fixed preset of 390 by 210 with its size locked. Entry 4 is Custom, which
    // unlocks the size and starts from the same numbers.
    Control<QComboBox>(sheet, 1529)->setCurrentIndex(3);
    EXPECT_EQ(Control<QLineEdit>(sheet, 1325)->text(), QStringLiteral("390"));
    EXPECT_FALSE(Control<QLineEdit>(sheet, 1325)->isEnabled());
    Control<QComboBox>(sheet, 1529)->setCurrentIndex(4);
    EXPECT_TRUE(Control<QLineEdit>(sheet, 1326)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(sheet, 1326)->text(), QStringLiteral("210")) << "Custom keeps the last size";
    Control<QLineEdit>(sheet, 1324)->setText(QStringLiteral("Renamed"));
  });
  ASSERT_TRUE(view.OnViewCommand(kCmdPageProperty));
  EXPECT_EQ(answer.title, "Page Property");
  EXPECT_EQ(view.Page().texts[view.GadgetSite().CurrentLayout()].title, "Renamed");
  EXPECT_EQ(view.GadgetSite().GetPageSize(), (CGadgetSize{390, 210}));
  // The size still equals that of preset 3, yet 4 is stored: the choice is kept for itself and not
  // worked out from the size.
  EXPECT_EQ(view.Page().sizePreset[view.GadgetSite().CurrentLayout()], 4);
}

}  // namespace CV_TEST_NS
