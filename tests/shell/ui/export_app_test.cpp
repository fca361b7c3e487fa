// The application object's export link and alert centre: made with the main
// window, writing into the program folder, failures shown in a window.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QtWidgets/QPlainTextEdit>

#include "app_fixture.h"
#include "link/ui/connection_log_window.h"
#include "shell/alerts/alert_sink.h"
#include "shell/export/export_link.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "support/loopback_listeners.h"

namespace CV_TEST_NS {

using apptest::AppTest;

// Runs the real application object against the process-wide settings. The export method, format,
// host and port that a test changes are put back to fixed values afterwards, so a test that stops
// at an ASSERT does not pass its export target on to the next one.
class ExportAppTest : public AppTest {
 protected:
  void TearDown() override {
    AppSettings().m_nExportMethod = 4;
    AppSettings().m_nExportFormat = 0;
    AppSettings().m_strExportHost.clear();
    AppSettings().m_nExportPort = 4200;
    AppTest::TearDown();
  }
};

TEST_F(ExportAppTest, FileFeedGoesToTheProgramFolder) {
  CCorvantiApp& app = MakeApp(QuietHooks());
  ASSERT_TRUE(app.InitInstance());
  CExportLink* link = app.GetExportLink();
  ASSERT_NE(link, nullptr);
  AppSettings().m_nExportMethod = 2;
  AppSettings().m_nExportFormat = 0;
  link->OpenExportLink();
  EXPECT_TRUE(link->IsExportOpen());
  link->ExportItem("0005.HK", 133, "12.50", 2);
  // The whole file is compared, so exactly one record was written. The line ends with line feed
  // first, then carriage return.
  EXPECT_EQ(testsupport::Slurp(Home() / "cvexport.dat"), "I 0005.HK 133 12.50\n\r");
  link->CloseExportLink();
  EXPECT_FALSE(link->IsExportOpen());

  // The alert centre exists, hidden, and takes the studies' notices.
  ASSERT_NE(app.GetAlertCenter(), nullptr);
  EXPECT_TRUE(app.GetAlertCenter()->IsCreated());
  EXPECT_TRUE(app.GetAlertCenter()->isHidden());
  ASSERT_EQ(GetAlertSink(), app.GetAlertCenter());
  EXPECT_TRUE(GetAlertSink()->AddAlert("0005.HK", "RSI", "above 70", 0));
}

TEST_F(ExportAppTest, AFailureIsShownInALogWindowReplacedByTheNext) {
  // A port that refuses: bound, never listening.
  const int sock = testsupport::BoundLoopbackSocket();
  // The socket stays open over both attempts, so no other program can take the port and start to
  // answer on it.
  ASSERT_GE(sock, 0);
  const int port = testsupport::LoopbackPort(sock);
  ASSERT_GT(port, 0);

  CCorvantiApp& app = MakeApp(QuietHooks());
  ASSERT_TRUE(app.InitInstance());
  CExportLink* link = app.GetExportLink();
  ASSERT_NE(link, nullptr);
  AppSettings().m_nExportMethod = 1;
  AppSettings().m_strExportHost = "127.0.0.1";
  // The setting is a signed 16-bit number: port 40000 is stored as -25536. The log text checked
  // below must still show 40000.
  AppSettings().m_nExportPort = static_cast<int16_t>(port);
  const auto windows = [this] { return Host().window.findChildren<ConnectionLogWindow*>(); };
  for (int attempt = 0; attempt < 2; ++attempt) {
    link->OpenExportLink();
    // The main frame's pump finishes the connect.
    EXPECT_TRUE(Until([&] {
      // Pumping stops as soon as the failed connect has closed the link, and that also ends the
      // wait.
      if (link->IsExportOpen()) link->PumpExportLink();
      return !link->IsExportOpen();
    }));
    // Windows waiting to be deleted go first, or the second round could still count the window it
    // replaced.
    DeleteLaterNow();
    ASSERT_EQ(windows().size(), 1u) << "attempt " << attempt;
    EXPECT_TRUE(windows()[0]->LogView()->toPlainText().endsWith(
        QStringLiteral("Failed to export data 127.0.0.1:%1").arg(port)));
  }
  ::close(sock);
}

}  // namespace CV_TEST_NS
