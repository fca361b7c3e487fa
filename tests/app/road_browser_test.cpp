// The web browser page's road: the Web Browser button of the function bar
// opens the page at its home page; a typed address is listed and opened,
// and a favourite added from the page appears in its favourites menu. The
// roads run with the desktop standing in for the web view (the web view's
// own test loads a real page); where the web view cannot start (as root, or
// its engine missing) the page says why and the desktop stands in.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <cstdlib>
#include <optional>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/browser_address_bar.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/files.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

// Every road of this suite (the action sweep too) meets the browser page
// with the desktop in place of the web view, but the two that check what
// keeps the web view from starting: the web view itself is tried in a test
// process of its own, which turns the engine's sandbox off for itself.
const bool kDesktopInPlaceOfWebView = [] {
  CWebBrowserCtrl::SetWebViewEnabled(false);
  return true;
}();

class BrowserRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kWebBrowserCommand = 10529;
  void TearDown() override {
    CBrowserAddressBar::SetNameQuestion(nullptr);
    roadtest::ProgramTest::TearDown();
  }
  // What the page handed to the desktop (the hook outlives the program).
  std::vector<std::string> opened;

  // The Web Browser button pressed with the web view allowed (as the
  // program runs for a user); the page it opened, null when none came.
  CCorvantiViewBrowser* OpenWithWebViewAllowed() {
    // Web pages the page shows and the frame opens are recorded, never
    // handed to the desktop.
    auto record = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
    ViewHost().openUrl = record;
    QAction* button = ToolBarButton(kWebBrowserCommand);
    if (!button || !button->isEnabled()) return nullptr;
    CWebBrowserCtrl::SetWebViewEnabled(true);
    button->trigger();
    CWebBrowserCtrl::SetWebViewEnabled(false);
    CCorvantiViewBrowser* page = nullptr;
    if (!Until([&] { return (page = qobject_cast<CCorvantiViewBrowser*>(ActiveView())) != nullptr; })) return nullptr;
    return page;
  }
  // The program online, the Web Browser button pressed with the web view
  // allowed: the page opened with the desktop in place of the web view,
  // which took the home page; `shown` is what the page says instead.
  void OpenThroughTheDesktop(QString& shown) {
    StartServer("2025-03-14T10:30:00");
    Start(true);
    ASSERT_TRUE(WaitOnline());
    CCorvantiViewBrowser* page = OpenWithWebViewAllowed();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->Browser()->IsWebView());
    ASSERT_TRUE(Until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened.front(), CBrowserHomePages::kEnglishDefault);
    auto* label = page->Browser()->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisibleTo(page));
    shown = label->text();
  }
};

// An environment variable set or unset for one test, put back after it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST_F(BrowserRoadTest, TheFunctionBarOpensThePageAtItsHomePageAndFavouritesAreAdded) {
  StartServer("2025-03-14T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(kDesktopInPlaceOfWebView);
  // Web pages the page shows and the frame opens are recorded, never
  // handed to the desktop.
  auto record = [this](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  };
  ViewHost().openUrl = record;
  QAction* button = ToolBarButton(kWebBrowserCommand);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());
  button->trigger();
  CCorvantiViewBrowser* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = qobject_cast<CCorvantiViewBrowser*>(ActiveView())) != nullptr; }));
  ASSERT_TRUE(Until([&] { return page->Bar() != nullptr && !opened.empty(); }));
  EXPECT_EQ(opened.front(), CBrowserHomePages::kEnglishDefault);

  // A typed address, upper case and blanks and all.
  QLineEdit* edit = page->Bar()->AddressBox()->lineEdit();
  edit->setText(QStringLiteral(" HTTPS://Quotes.Example/Metals "));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &enter);
  EXPECT_EQ(opened.back(), "https://quotes.example/metals");
  EXPECT_EQ(page->Bar()->AddressBox()->itemText(0), QStringLiteral("https://quotes.example/metals"));

  // Add to Favorite... names the page; the menu then offers it.
  int asked = 0;
  CBrowserAddressBar::SetNameQuestion([&](QWidget*, const QString&, QString& name) {
    ++asked;
    name = QStringLiteral("Metals");
    return true;
  });
  QMenu* menu = page->Bar()->FavoritesMenu();
  ASSERT_NE(ActionByText(menu, QStringLiteral("Add to Favorite...")), nullptr);
  ActionByText(menu, QStringLiteral("Add to Favorite..."))->trigger();
  CBrowserAddressBar::SetNameQuestion(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CFavorites::ReadShortcutAddress(GetProgramFolder() / "Favorites" / "Metals.url"),
            "https://quotes.example/metals");
  QAction* favourite = ActionByText(menu, QStringLiteral("Metals"));
  ASSERT_NE(favourite, nullptr);
  opened.clear();
  favourite->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://quotes.example/metals"}));
  testsupport::GrabToPng(Frame(), "road_browser_page");
}

// Whatever keeps the web view from starting, the page opens with the desktop
// in its place and says why; the program goes on, and nobody switches the
// engine's sandbox off. Here the engine's helper program is missing.
TEST_F(BrowserRoadTest, WithoutTheWebEnginesHelperTheWebBrowserButtonOpensThePageThroughTheDesktop) {
  const ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
  const ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", nullptr);
  const ScopedEnv helper("QTWEBENGINEPROCESS_PATH", (home->Path() / "no-such-helper").c_str());
  QString shown;
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheDesktop(shown));
  if (CWebBrowserCtrl::HasWebView()) {
    EXPECT_TRUE(shown.contains(QStringLiteral("helper program"))) << shown.toStdString();
  }
  EXPECT_TRUE(shown.contains(QStringLiteral("Opened in the desktop's web browser"))) << shown.toStdString();
  EXPECT_TRUE(Frame().Logic().IsOnline());
  testsupport::GrabToPng(Frame(), "road_browser_no_web_engine");
}

// As root the web engine refuses to start without its sandbox (CI runs as
// root): the page says so and opens its addresses through the desktop.
TEST_F(BrowserRoadTest, AsRootTheWebBrowserButtonOpensThePageThroughTheDesktopAndSaysWhy) {
  if (::geteuid() != 0 || !CWebBrowserCtrl::HasWebView()) {
    GTEST_SKIP() << "runs as root with the web view built";
  }
  const ScopedEnv sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
  const ScopedEnv flags("QTWEBENGINE_CHROMIUM_FLAGS", nullptr);
  QString shown;
  ASSERT_NO_FATAL_FAILURE(OpenThroughTheDesktop(shown));
  EXPECT_TRUE(shown.contains(QStringLiteral("as root"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("Opened in the desktop's web browser"))) << shown.toStdString();
  // The sandbox stays as the user left it.
  EXPECT_EQ(std::getenv("QTWEBENGINE_DISABLE_SANDBOX"), nullptr);
  EXPECT_EQ(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), nullptr);
  EXPECT_TRUE(Frame().Logic().IsOnline());
  testsupport::GrabToPng(Frame(), "road_browser_as_root");
}

}  // namespace CV_TEST_NS
