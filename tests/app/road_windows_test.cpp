// The program's windows as a user meets them: the main window comes back
// where the last run left it.
#include <gtest/gtest.h>

#include <QtGui/QScreen>

#include "road_fixture.h"

namespace CV_TEST_NS {

class WindowsRoadTest : public roadtest::ProgramTest {
 protected:
  static std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
  }
  // What the desktop adds around the main window's client area.
  QMargins FrameMargins() {
    const QRect client = Frame().geometry();
    const QRect outer = Frame().frameGeometry();
    return {client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
            outer.bottom() - client.bottom()};
  }
};

TEST_F(WindowsRoadTest, TheMainWindowComesBackWhereItWasSaved) {
  StartServer();
  Start(false);
  const QRect area = Frame().screen()->availableGeometry();
  const QMargins frame = FrameMargins();
  struct Case {
    const char* what;
    QRect client;
  };
  const Case cases[] = {
      // As tall as the free area allows, its frame included: the status bar
      // sits on the area's bottom edge.
      {"full height", QRect(area.left() + 100 + frame.left(), area.top() + frame.top(), area.width() / 2,
                            area.height() - frame.top() - frame.bottom())},
      {"part way down", QRect(area.left() + 40, area.top() + 60, area.width() / 2, area.height() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame().showNormal();
    Frame().setGeometry(c.client);
    ASSERT_EQ(Text(Frame().geometry()), Text(c.client));
    ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
    EXPECT_FALSE(Frame().isMaximized());
    EXPECT_EQ(Text(Frame().geometry()), Text(c.client));
    EXPECT_TRUE(area.contains(Frame().frameGeometry())) << "the status bar or the caption is off the screen";
  }

  // A maximised window comes back maximised, and leaving that gives the
  // place it had before.
  const QRect normal(area.left() + 40, area.top() + 60, area.width() / 2, area.height() / 2);
  Frame().showNormal();
  Frame().setGeometry(normal);
  Frame().showMaximized();
  ASSERT_TRUE(Frame().isMaximized());
  ASSERT_NO_FATAL_FAILURE(SaveWorkspaceAndRestart(false));
  EXPECT_TRUE(Frame().isMaximized());
  Frame().showNormal();
  EXPECT_EQ(Text(Frame().geometry()), Text(normal));
}

}  // namespace CV_TEST_NS
