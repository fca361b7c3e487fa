// Laying out a full page in the running program: Ctrl+Alt+E shows the
// child frame's drawing tool bar, the mouse creates and moves objects,
// Ctrl+Z takes a move back, a double click opens the object's property
// sheet, and the saved workspace brings the edited page back.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <fstream>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_sheets.h"
#include "platform/archive.h"
#include "road_fixture.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "support/fullpage_points.h"
#include "support/fullpage_sample.h"

namespace CV_TEST_NS {

// Sends synthesized mouse and key events to a full page view in the running program and checks the
// page's object list as it goes. One drawn object is followed through creation, a move, an undo, a
// rename in its property sheet and a program restart. The editing shortcut is a toggle, pressed
// once before the drawing and once before the save, and the page's serialized bytes are compared
// across the restart.
class FullPageEditRoadTest : public roadtest::ProgramTest {
 protected:
  CCorvantiViewFullpage* ActivePage() { return dynamic_cast<CCorvantiViewFullpage*>(ActiveView()); }

  // The child frame's Ctrl+Alt+E.
  bool PressAllowEditing() {
    // Emits the shortcut's signal directly, so the result does not depend on keyboard focus; false
    // means no shortcut under the child frame has this key.
    for (QShortcut* shortcut : Child()->findChildren<QShortcut*>())
      if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E)) {
        emit shortcut->activated();
        return true;
      }
    return false;
  }

  void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Qt reports the button that caused an event apart from those held: a press has the left
    // button in both, a move has no cause but left held, and a release has left as its cause and
    // none held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      mods);
    QCoreApplication::sendEvent(w, &event);
  }
  static QPoint At(const CCorvantiViewFullpage& page, int x, int y) { return testsupport::PageToWindow(page, x, y); }
  void Drag(QWidget* w, QPoint from, QPoint to) {
    Mouse(w, QEvent::MouseButtonPress, from);
    Mouse(w, QEvent::MouseMove, to);
    Mouse(w, QEvent::MouseButtonRelease, to);
  }

  static std::string PageSection(CCorvantiViewFullpage& page) {
    CArchive ar;
    WriteObjectPageBody(ar, page.Page(), testsupport::SamplePageContext());
    return ar.TakeBuffer();
  }
};

TEST_F(FullPageEditRoadTest, CtrlAltEEditsThePageAndTheWorkspaceKeepsTheEdit) {
  std::ofstream(home->Path() / "layout.fpg", std::ios::binary) << testsupport::SamplePageFile(6, "Layout");
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Child()->OpenPageFile("layout.fpg", ""));
  CCorvantiViewFullpage* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = ActivePage()) != nullptr; }));
  ASSERT_FALSE(Child()->EditBar()->isVisible());

  ASSERT_TRUE(PressAllowEditing());
  ASSERT_TRUE(page->IsPageEditMode());
  EXPECT_TRUE(Child()->EditBar()->isVisible());
  EXPECT_TRUE(Child()->IsEditMode());
  // A reference into the page's own list, so the size and last object read below follow the edits.
  CGadgetObjList& objects = const_cast<CGadgetObjList&>(page->Page().objects[page->GadgetSite().CurrentLayout()]);
  const size_t count = objects.size();

  // Draw, then Static on the tool bar; a drag on the page makes a caption.
  QAction* draw = Child()->EditBar()->FindCommand(kCmdEditSelectDrawTool);
  QAction* caption = Child()->EditBar()->FindCommand(kCmdEditStatic);
  ASSERT_TRUE(draw && caption);
  EXPECT_FALSE(caption->isEnabled()) << "until a drawing tool is chosen";
  draw->trigger();
  ASSERT_TRUE(caption->isEnabled());
  caption->trigger();
  Drag(page, At(*page, 400, 200), At(*page, 520, 240));
  ASSERT_EQ(objects.size(), count + 1);
  // Borrowed from the list, where the new object is expected last. The checks after the move, the
  // undo and the sheet read through this pointer, so they need the object itself to stay alive.
  CGadgetObj* made = objects.back().get();
  EXPECT_EQ(made->GetRect(), (CGadgetRect{400, 200, 520, 240}));

  // The select tool moves it; Ctrl+Z takes the move back.
  Child()->EditBar()->FindCommand(kCmdEditSelectGadget)->trigger();
  // Starts inside the caption and moves by 20 and 40: left 400 becomes 420, top 200 becomes 240,
  // and the 120 by 40 size stays.
  Drag(page, At(*page, 450, 220), At(*page, 470, 260));
  EXPECT_EQ(made->GetRect(), (CGadgetRect{420, 240, 540, 280}));
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QCoreApplication::sendEvent(page, &undo);
  EXPECT_EQ(made->GetRect(), (CGadgetRect{400, 200, 520, 240}));
  testsupport::GrabToPng(*Child(), "road_fullpage_edit");

  // A double click opens its sheet; the name typed there is kept.
  QTimer answer;
  // The double click below is expected to block while the modal sheet is open, so this timer
  // answers from inside the sheet's event loop. It polls because the sheet may not exist at the
  // first tick, and stops before accepting so that it answers once.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* sheet = qobject_cast<CGadgetPropertySheet*>(QApplication::activeModalWidget())) {
      answer.stop();
      if (auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("c355"))) name->setText(QStringLiteral("Made"));
      sheet->accept();
    }
  });
  answer.start(10);
  const QPoint on = At(*page, 450, 220);
  Mouse(page, QEvent::MouseButtonPress, on);
  Mouse(page, QEvent::MouseButtonRelease, on);
  Mouse(page, QEvent::MouseButtonDblClick, on);
  EXPECT_EQ(made->m_name, "Made");

  ASSERT_TRUE(PressAllowEditing());
  EXPECT_FALSE(page->IsPageEditMode());
  EXPECT_FALSE(Child()->EditBar()->isVisible());
  // Taken before the restart, since `page`, `made` and `objects` belong to the run that is about
  // to end.
  const std::string section = PageSection(*page);

  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
  CCorvantiViewFullpage* restored = nullptr;
  // Searches the whole frame by file name, so the restored page need not be the active view.
  ASSERT_TRUE(Until([&] {
    for (auto* view : Frame().findChildren<CCorvantiViewFullpage*>())
      if (view->GetPageFileName() == "layout.fpg") restored = view;
    return restored != nullptr;
  }));
  const CGadgetObjList& back = restored->Page().objects[restored->GadgetSite().CurrentLayout()];
  ASSERT_EQ(back.size(), count + 1);
  EXPECT_EQ(back.back()->m_name, "Made");
  EXPECT_EQ(back.back()->GetRect(), (CGadgetRect{400, 200, 520, 240}));
  EXPECT_EQ(PageSection(*restored), section) << "the page's section reads back byte for byte";
}

}  // namespace CV_TEST_NS
