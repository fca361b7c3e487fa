// The web browser page's road: the Web Browser button of the function bar
// opens the page at its home page; a typed address is listed and opened,
// and a favourite added from the page appears in its favourites menu. The
// road runs with the desktop standing in for the web view (the web view's
// own test loads a real page).
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/browser_address_bar.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/files.h"
#include "road_fixture.h"
#include "shell/ui/frame/frame_page_hooks.h"

namespace CV_TEST_NS {

// Every road of this suite (the action sweep too) meets the browser page
// with the desktop in place of the web view: the web view would need
// Chromium's sandbox turned off in this process (CI runs as root), which
// only the web view's own test does.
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
};

TEST_F(BrowserRoadTest, TheFunctionBarOpensThePageAtItsHomePageAndFavouritesAreAdded) {
  StartServer("2025-03-14T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(kDesktopInPlaceOfWebView);
  GetFramePageHooks().openUrl = [this](const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return true;
  };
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

}  // namespace CV_TEST_NS
