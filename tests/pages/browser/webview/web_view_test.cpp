// The browser page with the real web view: a page served by the test's own
// loopback HTTP server loads and its title arrives; its script dialog does
// not stop it, and a script's jump to a local file is refused.
#include <gtest/gtest.h>

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTextEdit>
#include <csignal>
#include <cstdlib>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/registry.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Answers every request with one small page.
class LoopbackPage : public QObject {
 public:
  LoopbackPage() {
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
          m_request += socket->readAll();
          if (!m_request.contains("\r\n\r\n")) return;
          m_request.clear();
          ++requests;
          const QByteArray body =
              "<html><head><title>Corvanti loopback page</title></head><body>"
              "<script>alert('hello'); setTimeout(function(){ location.href = 'file:///etc/hostname'; }, 50);"
              "</script><p>served here</p></body></html>";
          socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body);
          socket->disconnectFromHost();
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }
  std::string Address() const { return "http://127.0.0.1:" + std::to_string(m_server.serverPort()) + "/start"; }
  bool IsListening() const { return m_server.isListening(); }
  int requests = 0;

 private:
  QTcpServer m_server;
  QByteArray m_request;
};

TEST(BrowserWebViewTest, ALoopbackPageLoadsAndItsTitleArrives) {
  // Chromium's sandbox cannot start as root (CI); this process only.
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  ASSERT_TRUE(CWebBrowserCtrl::HasWebView());
  // No page of the outside world: the home page is the blank page.
  GetRegistry().SetString(CBrowserHomePages::kSection, CBrowserHomePages::kEnglishKey, "about:blank");
  LoopbackPage server;
  ASSERT_TRUE(server.IsListening());

  CCorvantiViewBrowser page;
  page.resize(800, 500);
  page.show();
  ASSERT_TRUE(page.Browser()->IsWebView());
  page.Navigate(server.Address());
  EXPECT_TRUE(
      testsupport::RunEventsUntil([&] { return page.Browser()->GetLocationName() == "Corvanti loopback page"; }, 60000))
      << "title: " << page.Browser()->GetLocationName();
  EXPECT_GE(server.requests, 1);
  // The script's jump to a local file is refused: the page stays.
  testsupport::RunEventsUntil([] { return false; }, 500);
  EXPECT_EQ(page.Browser()->GetLocationURL(), server.Address());
  EXPECT_TRUE(testsupport::RecordingPrompts::Current().messages.empty());
  testsupport::GrabToPng(page, "browser_web_view");
}

// The page's process ends under it: the desktop takes over, the page says
// why, and the page that was shown opens there.
TEST(BrowserWebViewTest, WhenThePageProcessEndsTheDesktopTakesOverAndThePageSaysWhy) {
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  GetRegistry().SetString(CBrowserHomePages::kSection, CBrowserHomePages::kEnglishKey, "about:blank");
  LoopbackPage server;
  ASSERT_TRUE(server.IsListening());
  std::vector<std::string> opened;
  testsupport::ViewHostFake viewHost;
  viewHost.openUrl = [&](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  };

  CCorvantiViewBrowser page;
  page.SetViewHost(viewHost);
  page.resize(800, 500);
  page.show();
  ASSERT_TRUE(page.Browser()->IsWebView());
  page.Navigate(server.Address());
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return page.Browser()->GetLocationName() == "Corvanti loopback page"; },
                                          60000));
  auto* view = page.Browser()->findChild<QWebEngineView*>();
  ASSERT_NE(view, nullptr);
  const qint64 pid = view->page()->renderProcessPid();
  ASSERT_GT(pid, 0);
  ::kill(static_cast<pid_t>(pid), SIGKILL);

  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !page.Browser()->IsWebView(); }, 20000));
  EXPECT_TRUE(page.Browser()->WhyNoWebView().contains(QStringLiteral("page process")))
      << page.Browser()->WhyNoWebView().toStdString();
  auto* note = page.Browser()->findChild<QLabel*>();
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_TRUE(note->text().contains(QStringLiteral("The web view is not available"))) << note->text().toStdString();
  EXPECT_EQ(opened, std::vector<std::string>{server.Address()});
  testsupport::GrabToPng(page, "browser_web_view_stopped");
}

}  // namespace CV_TEST_NS
