// The main window against the loopback quote server: connect from the
// frame's own timers, reach the online state and show it (the quick bar's
// online image, the date and time panes on the server's clock), disconnect
// and close.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QAction>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>

#include "app/ui/install/install_steps.h"
#include "link/client/data_managers.h"
#include "link/client/run_time.h"
#include "link/connect/connection_controller.h"
#include "link/connect/connection_log.h"
#include "link/e2e_fixture.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "shell/ui/bars/bar_glyphs.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/loopback_fixture.h"
#include "shell/ui/main_frame.h"
#include "store/watchers/watcher.h"
#include "support/main_frame_services_fake.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Runs the event loop (and with it the frame's timers) until `done`.
template <class Done>
bool RunUntil(Done done) {
  return testsupport::RunEventsUntil(done, 20000);
}

class MainFrameEndToEndTest : public shelltest::LoopbackTest {
 protected:
  MainFrameEndToEndTest() : LoopbackTest("cvframe-e2e") {}
  unsigned StartServer() { return LoopbackTest::StartServer("2031-03-04T09:30:00"); }
};

TEST_F(MainFrameEndToEndTest, ConnectsFromItsTimersShowsOnlineAndDisconnects) {
  const unsigned port = StartServer();
  ASSERT_GT(port, 0u);
  AppSettings().m_strConnList[0] = "127.0.0.1:" + std::to_string(port);

  testsupport::MainFrameServicesFake services;
  auto frame = std::make_unique<CMainFrame>(services);
  InstallFrameParts(*frame);
  frame->resize(1000, 650);
  frame->show();
  EXPECT_EQ(frame->QuickBarImage(), CMainFrameLogic::kImageOffline);
  EXPECT_FALSE(frame->Timer(CMainFrameLogic::kTimerKeepAlive).isActive());
  for (int id : {CMainFrameLogic::kTimerPump, CMainFrameLogic::kTimerMarquee, CMainFrameLogic::kTimerStatusClock})
    EXPECT_TRUE(frame->Timer(id).isActive()) << id;

  // File > Connect shows the connect button's picture, offline and online
  // (the menu is made again at login: the entry is looked up each time).
  const auto fileConnectPicture = [&frame] {
    QAction* entry = frame->menuBar()->actions().value(0)->menu()->actions().value(0);
    EXPECT_EQ(entry->property(CCVToolBar::kCommandProperty).toInt(), CMainFrameLogic::kCmdConnect);
    return entry->icon().pixmap(16, 16).toImage();
  };
  const auto picture = [](bool online) { return ConnectGlyph(online).pixmap(16, 16).toImage(); };
  EXPECT_EQ(fileConnectPicture(), picture(false));

  frame->Connect();
  EXPECT_TRUE(frame->Timer(CMainFrameLogic::kTimerKeepAlive).isActive());
  EXPECT_NE(frame->LogWindow(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return frame->Logic().IsOnline() && frame->QuickBarImage() == 19; }))
      << (frame->Logic().GetConnectionLog() ? frame->Logic().GetConnectionLog()->GetText() : std::string("no log"));
  EXPECT_EQ(frame->Logic().GetController(), nullptr);
  EXPECT_EQ(frame->LogWindow(), nullptr);
  EXPECT_EQ(AppSettings().m_strConnectionStatus, "Ready");
  // Online the connect button says that a click disconnects.
  EXPECT_EQ(frame->QuickBar()->FindCommand(10640)->toolTip(), QStringLiteral("Disconnect"));
  EXPECT_EQ(fileConnectPicture(), picture(true));
  QMenu* fileMenu = frame->menuBar()->actions().value(0)->menu();
  fileMenu->popup(frame->mapToGlobal(QPoint(10, 30)));
  GrabToPng(*fileMenu, "main_frame_file_menu_online");
  fileMenu->hide();

  // The panes follow the server's clock (4 March 2031, 09:30 exchange time),
  // not the computer's.
  ASSERT_TRUE(RunUntil([] { return GetServerClock().userTime.GetYear() == 2031; }));
  frame->UpdateStatusClock();
  EXPECT_EQ(frame->Pane(CMainFrame::kDatePane)->text(), "04 Mar 31 ");
  const QString time = frame->Pane(CMainFrame::kTimePane)->text();
  EXPECT_TRUE(time.startsWith("09:3") && time.endsWith("AM ")) << time.toStdString();
  GrabToPng(*frame, "main_frame_online");

  std::vector<std::pair<int, int>> notices;
  services.marqueeNews = [&notices](int kind, int id) { notices.emplace_back(kind, id); };
  frame->Disconnect();
  EXPECT_FALSE(frame->Logic().IsOnline());
  EXPECT_EQ(frame->QuickBarImage(), CMainFrameLogic::kImageOffline);
  EXPECT_EQ(frame->QuickBar()->FindCommand(10640)->toolTip(), QStringLiteral("Connect or Disconnect"));
  EXPECT_EQ(fileConnectPicture(), picture(false));
  EXPECT_EQ(GetLinkPort(), nullptr);
  EXPECT_EQ(GetQuoteClient(), nullptr);
  EXPECT_FALSE(frame->Timer(CMainFrameLogic::kTimerKeepAlive).isActive());
  // The notice goes to the marquee, no longer to the status bar.
  EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{69, IDS_CONNECTION_LOST}}));
  // Offline the panes go back to the computer's clock.
  frame->UpdateStatusClock();
  EXPECT_NE(frame->Pane(CMainFrame::kDatePane)->text(), "04 Mar 31 ");
  GrabToPng(*frame, "main_frame_offline");

  // Closing runs the application's hook for the floating windows.
  int closedFloating = 0;
  services.closeAllFloatWnds = [&closedFloating] { ++closedFloating; };
  frame->close();
  EXPECT_EQ(closedFloating, 1);
  frame.reset();
}

TEST_F(MainFrameEndToEndTest, DestroyingTheFrameEndsAConnection) {
  const unsigned port = StartServer();
  ASSERT_GT(port, 0u);
  AppSettings().m_strConnList[0] = "127.0.0.1:" + std::to_string(port);
  auto frame = std::make_unique<CMainFrame>();
  frame->show();
  frame->SetConnected(true);
  ASSERT_TRUE(RunUntil([&] { return frame->Logic().IsOnline(); }));
  frame.reset();
  EXPECT_FALSE(AreDataManagersReady());
  EXPECT_EQ(GetLinkPort(), nullptr);
  EXPECT_EQ(GetQuoteClient(), nullptr);
}

}  // namespace CV_TEST_NS
