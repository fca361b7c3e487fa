// The floating monitor window from a live monitor page: the page's menu
// copies it into a top-level window that follows its symbols, the Window
// menu lists it, and a sixth copy is refused.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <vector>

#include "pages/monitor/ui/float_monitor_wnd.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"
#include "shell/ui/app.h"

namespace CV_TEST_NS {

// Picks the copy command from a monitor page's context menu in the running program and finds the
// resulting windows by scanning the application's top-level widgets. One test carries the same
// page and its first window through live values, the limit, a freed place, the page's end and the
// program's end. The steps depend on their order, because each count includes the windows that
// earlier steps left open.
class FloatMonitorRoadTest : public roadtest::ProgramTest {
 protected:
  static std::vector<CFloatMonitorWnd*> FloatingMonitors() {
    std::vector<CFloatMonitorWnd*> out;
    // A window that is closing can stay among the top-level widgets until it is destroyed, so it
    // is skipped here and not counted as open.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* wnd = qobject_cast<CFloatMonitorWnd*>(top); wnd && !wnd->IsClosing()) out.push_back(wnd);
    return out;
  }
};

TEST_F(FloatMonitorRoadTest, APageCopiedToFloatingWindowsFollowsItsSymbolsAndASixthIsRefused) {
  // Floating windows need their right (access flag 8).
  StartServerWithAccess("00000001");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
  ASSERT_NE(monitor, nullptr);
  monitor->LoadSymbolList({"00005", "00700"});
  const int lastTrade = ColumnOf(*monitor, 133);
  ASSERT_GT(lastTrade, 0);
  // Row 2 is 00700, the second symbol loaded; a value there shows that the feed is running before
  // the copy is made.
  ASSERT_TRUE(Until([&] { return !monitor->Grid().GetValue(2, lastTrade).empty(); }, 10000));
  const QPoint cell = monitor->Grid().CellRect(1, lastTrade).center();

  ResetPrompts();
  ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), cell, QStringLiteral("Copy To New Float Window")));
  ASSERT_EQ(FloatingMonitors().size(), 1u);
  CFloatMonitorWnd* floating = FloatingMonitors().front();
  EXPECT_EQ(floating->objectName(), QStringLiteral("cvFloatMonitorWindow"));
  EXPECT_TRUE(floating->isVisible());
  EXPECT_NE(floating->GetId(), 0);
  EXPECT_EQ(floating->GetTitle(), QStringLiteral("Monitor:") + QString::fromStdString(monitor->GetTabTitle()));
  ASSERT_GE(floating->Grid().GetRowCount(), 2);
  EXPECT_EQ(floating->Grid().GetValue(1, 0), "00005");
  EXPECT_EQ(floating->Grid().GetValue(2, 0), "00700");
  // Its cells fill from its own subscriptions and keep moving.
  ASSERT_TRUE(Until([&] { return !floating->Grid().GetValue(1, lastTrade).empty(); }, 10000)) << "no values";
  const std::string first = floating->Grid().GetValue(1, lastTrade);
  EXPECT_TRUE(Until([&] { return floating->Grid().GetValue(1, lastTrade) != first; }, 20000)) << "not live";
  testsupport::GrabToPng(*floating, "road_float_monitor");

  // The Window menu's entry brings it up.
  CCorvantiApp* app = CCorvantiApp::Instance();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->GetFloatWnd(floating->GetId()), floating);

  // Counts from 1 because the first window is already open; with a limit of 5 this adds four.
  for (int i = 1; i < CFloatMonitorSlot::kMaxWindows; ++i)
    ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), cell, QStringLiteral("Copy To New Float Window")));
  ASSERT_EQ(FloatingMonitors().size(), static_cast<size_t>(CFloatMonitorSlot::kMaxWindows));
  EXPECT_TRUE(Prompts().messages.empty());
  ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), cell, QStringLiteral("Copy To New Float Window")));
  EXPECT_EQ(FloatingMonitors().size(), static_cast<size_t>(CFloatMonitorSlot::kMaxWindows));
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text, QStringLiteral("Float windows reach the maximum limit of 5"));

  // One closed makes room for another.
  for (CFloatMonitorWnd* other : FloatingMonitors())
    if (other != floating) {
      // `floating` is spared because later checks still use it. The loop runs over a returned list
      // of pointers, which the close does not change, and stops after one window.
      other->close();
      break;
    }
  // Asking for this event type explicitly runs pending deleteLater calls now, without waiting for
  // control to return to an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), cell, QStringLiteral("Copy To New Float Window")));
  EXPECT_EQ(FloatingMonitors().size(), static_cast<size_t>(CFloatMonitorSlot::kMaxWindows));
  EXPECT_EQ(Prompts().messages.size(), 1u);

  // Closing the page leaves its windows running; the program's close ends them.
  ASSERT_EQ(ActiveView(), monitor);
  Child()->RemoveTabAt(Child()->GetCurrentTab());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Read after the page is gone, so a later change cannot have come through the page.
  const std::string before = floating->Grid().GetValue(2, lastTrade);
  EXPECT_TRUE(Until([&] { return floating->Grid().GetValue(2, lastTrade) != before; }, 20000)) << "stopped";
  Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(FloatingMonitors().empty());
  // The scan also leaves out windows that are merely closing, so the live count is checked as
  // well.
  EXPECT_EQ(CFloatMonitorWnd::GetLiveCount(), 0);
}

}  // namespace CV_TEST_NS
