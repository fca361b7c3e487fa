// The terminal as a user starts it: the application object with the real
// main window, in a temporary program folder whose settings point at the
// loopback quote server. It asks to connect, connects from the frame's
// timers, shows the online state, and disconnects and shuts down.
#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

#include "app/ui/install/install_steps.h"
#include "link/client/data_managers.h"
#include "link/client/run_time.h"
#include "link/connect/connection_log.h"
#include "link/e2e_fixture.h"
#include "shell/frame_logic.h"
#include "shell/ui/app_fixture.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "store/common/run_state.h"

namespace apptest {
namespace CV_TEST_NS {

using testsupport::GrabToPng;

class AppEndToEndTest : public AppTest {
 protected:
  void TearDown() override {
    AppTest::TearDown();
    server.Stop();
  }
  clienttest::ServerProcess server;
};

TEST_F(AppEndToEndTest, StartsConnectsShowsOnlineAndShutsDown) {
  const unsigned port =
      server.Start({"--port", "0", "--seed", QS_SEED, "--max-seconds", "60", "--clock", "2031-03-04T09:30:00"}, "",
                   (Home() / "server.log").string());
  ASSERT_GT(port, 0u);
  const std::string at = "127.0.0.1:" + std::to_string(port);
  SetGeneral("ConnList", (at + "==" + at + "==" + at).c_str());
  SetGeneral("Host Port", port);
  SetGeneral("Save Workspace", 0u);
  SaveSettings();
  Prompts().answerYes = true;

  CMainFrame* frame = nullptr;
  auto app = std::make_unique<CCorvantiApp>(HostFor(
      [&frame] {
        auto made = std::make_unique<CMainFrame>();
        InstallFrameParts(*made);
        frame = made.get();
        return std::unique_ptr<CMainFrameHost>(std::move(made));
      },
      QuietHooks()));
  app->SetRuntimeFolder(QString::fromStdString(Home().string()));
  app->SetShowSplash(false);
  ASSERT_TRUE(app->InitInstance());
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Prompts().questions.size(), 1u) << "start-up asks before connecting";
  // The application made the run-time objects a connection needs.
  ASSERT_NE(GetLinkRunTime(), nullptr);

  ASSERT_TRUE(Until([&] { return frame->Logic().IsOnline() && frame->QuickBarImage() == 19; }, 20000))
      << (frame->Logic().GetConnectionLog() ? frame->Logic().GetConnectionLog()->GetText() : std::string("no log"));
  ASSERT_TRUE(Until([] { return GetServerClock().userTime.GetYear() == 2031; }, 10000));
  frame->UpdateStatusClock();
  EXPECT_EQ(frame->Pane(CMainFrame::kDatePane)->text(), "04 Mar 31 ");
  EXPECT_TRUE(frame->Pane(CMainFrame::kTimePane)->text().endsWith("AM "));
  GrabToPng(*frame, "app_online");
  // The login's rights hold for the connection; the workspace list the
  // pages offer is the main window's own.
  EXPECT_EQ(GetLoginAccessFlags(), AppSettings().m_strCapabilities);
  EXPECT_EQ(GetLoginAccessFlags().size(), 8u);
  EXPECT_EQ(frame->PageHost().WorkspaceList(), frame->WorkspaceList());

  // Closing the window with the connection up: the connection ends, the
  // settings are saved, nothing is left behind.
  frame->close();
  EXPECT_EQ(app->ExitInstance(), 0);
  app.reset();
  EXPECT_FALSE(AreDataManagersReady());
  EXPECT_EQ(GetLoginAccessFlags(), "");
  EXPECT_EQ(GetLinkRunTime(), nullptr);
  EXPECT_EQ(GetLinkPort(), nullptr);
}

}  // namespace CV_TEST_NS
}  // namespace apptest
