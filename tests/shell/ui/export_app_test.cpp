// The application object's export link and alert centre: made with the main
// window, writing into the program folder, failures shown in a window.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtWidgets/QPlainTextEdit>

#include "app_fixture.h"
#include "link/ui/connection_log_window.h"
#include "shell/alerts/alert_sink.h"
#include "shell/export/export_link.h"
#include "shell/ui/alerts/alert_center_wnd.h"

namespace {

using apptest::AppTest;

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
  ASSERT_NE(app.GetExportLink(), nullptr);
  AppSettings().m_nExportMethod = 2;
  AppSettings().m_nExportFormat = 0;
  app.OpenExportLink();
  EXPECT_TRUE(app.IsExportOpen());
  app.ExportItem("0005.HK", 133, "12.50", 2);
  EXPECT_EQ(testsupport::Slurp(Home() / "cvexport.dat"), "I 0005.HK 133 12.50\n\r");
  app.CloseExportLink();
  EXPECT_FALSE(app.IsExportOpen());

  // The alert centre exists, hidden, and takes the studies' notices.
  ASSERT_NE(app.GetAlertCenter(), nullptr);
  EXPECT_TRUE(app.GetAlertCenter()->IsCreated());
  EXPECT_TRUE(app.GetAlertCenter()->isHidden());
  ASSERT_EQ(GetAlertSink(), app.GetAlertCenter());
  EXPECT_TRUE(GetAlertSink()->AddAlert("0005.HK", "RSI", "above 70", 0));
}

TEST_F(ExportAppTest, AFailureIsShownInALogWindowReplacedByTheNext) {
  // A port that refuses: bound, never listening.
  const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len), 0);

  CCorvantiApp& app = MakeApp(QuietHooks());
  ASSERT_TRUE(app.InitInstance());
  AppSettings().m_nExportMethod = 1;
  AppSettings().m_strExportHost = "127.0.0.1";
  AppSettings().m_nExportPort = static_cast<int16_t>(ntohs(addr.sin_port));
  const auto windows = [this] { return Host().window.findChildren<ConnectionLogWindow*>(); };
  for (int attempt = 0; attempt < 2; ++attempt) {
    app.OpenExportLink();
    // The main frame's pump finishes the connect.
    EXPECT_TRUE(Until([&] {
      if (app.IsExportOpen()) app.GetExportLink()->PumpExportLink();
      return !app.IsExportOpen();
    }));
    DeleteLaterNow();
    ASSERT_EQ(windows().size(), 1u) << "attempt " << attempt;
    EXPECT_TRUE(windows()[0]->LogView()->toPlainText().endsWith(
        QStringLiteral("Failed to export data 127.0.0.1:%1").arg(ntohs(addr.sin_port))));
  }
  ::close(sock);
}

}  // namespace
