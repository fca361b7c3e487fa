// The page lists that a page command pops up (FullPage List and the like):
// the list takes the keyboard as it shows, so Escape closes it at once,
// without a click into it first.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "road_fixture.h"
#include "shell/frame/page_commands.h"
#include "shell/ui/popup/open_file_wnd.h"

namespace CV_TEST_NS {

class OpenFilePopupRoadTest : public roadtest::ProgramTest {
 protected:
  static COpenFileWnd* ShownPopup() {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wnd = qobject_cast<COpenFileWnd*>(top); wnd && wnd->isVisible()) return wnd;
    return nullptr;
  }
  // A key pressed and released as the keyboard delivers it: to the widget
  // that has the focus.
  static void PressKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    if (!target) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
  }
};

TEST_F(OpenFilePopupRoadTest, EscapeClosesTheFullPageListAsItShows) {
  testsupport::Put(home->Path() / "hk1.fpg", "99 1 Hang Seng\r\n88 HK Hong Kong\r\n");
  ASSERT_NO_FATAL_FAILURE(Start(false));
  // The function bar's FullPage button.
  QAction* command = ToolBarButton(ID_PAGE_FULLPAGE);
  ASSERT_NE(command, nullptr);
  command->trigger();
  COpenFileWnd* popup = ShownPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->windowTitle(), QStringLiteral("FullPage List"));
  // The full pages' tree holds the popup's keyboard focus from the moment it
  // shows (whether the desktop activates a tool window by itself or not).
  EXPECT_EQ(popup->focusWidget(), popup->Tree());
  EXPECT_TRUE(popup->Tree()->isVisible());
  EXPECT_FALSE(popup->ListBox()->isVisible());
  EXPECT_GT(popup->Tree()->topLevelItemCount(), 0);
  ASSERT_TRUE(Until([&] { return QApplication::focusWidget() != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(PressKey(Qt::Key_Escape));
  EXPECT_FALSE(popup->isVisible()) << "Escape went to "
                                   << (QApplication::focusWidget()
                                           ? QApplication::focusWidget()->metaObject()->className()
                                           : "nobody");
}

}  // namespace CV_TEST_NS
