// The browser page with the desktop standing in for the web view: its bar,
// address box history, favourites, page file and docking.
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "pages/browser/browser_page.h"
#include "pages/browser/ui/browser_address_bar.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/browser/ui/web_browser_ctrl.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/icon_button.h"
#include "support/temp_home.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

namespace fs = std::filesystem;

class BrowserViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CWebBrowserCtrl::SetWebViewEnabled(false);
    AppSettings().m_nLanguage = 1;
    m_viewHost.openUrl = [this](const QUrl& url) {
      opened.push_back(url.toString().toStdString());
      return true;
    };
    folder = fs::path(home.Path()) / "Favorites";
    CCorvantiViewBrowser::SetFavoritesFolder(folder);
    auto& prompts = testsupport::RecordingPrompts::Current();
    prompts.messages.clear();
    prompts.questions.clear();
    CBrowserAddressBar::SetNameQuestion([this](QWidget*, const QString&, QString& name) {
      ++nameQuestions;
      if (nameConfirmed) name = nameAnswer;
      return nameConfirmed;
    });
  }
  void TearDown() override {
    CCorvantiViewBrowser::SetFavoritesFolder({});
    CWebBrowserCtrl::SetWebViewEnabled(true);
    CBrowserAddressBar::SetNameQuestion(nullptr);
    testsupport::RecordingPrompts::Current().answerYes = false;
  }
  static std::vector<std::string> BoxEntries(CCorvantiViewBrowser& page) {
    std::vector<std::string> out;
    QComboBox* box = page.Bar()->AddressBox();
    for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
    return out;
  }
  static void Type(CCorvantiViewBrowser& page, const QString& text) {
    QLineEdit* edit = page.Bar()->AddressBox()->lineEdit();
    edit->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
  }
  static QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }

  testsupport::TempHome home{"cvbrowserui"};
  fs::path folder;
  std::vector<std::string> opened;
  // The name question's answers.
  int nameQuestions = 0;
  bool nameConfirmed = false;
  QString nameAnswer;
  // The pages hand web addresses to the desktop through their host.
  testsupport::ViewHostFake m_viewHost;
};

TEST_F(BrowserViewTest, ANewPageListsItsHomePageAndTypedAddressesGoOnTopNormalised) {
  CCorvantiViewBrowser page;
  page.SetViewHost(m_viewHost);
  page.resize(640, 300);
  page.show();
  ASSERT_NE(page.Bar(), nullptr);
  ASSERT_NE(page.Browser(), nullptr);
  EXPECT_FALSE(page.Browser()->IsWebView());
  EXPECT_EQ(BoxEntries(page), (std::vector<std::string>{CBrowserHomePages::kEnglishDefault}));
  EXPECT_EQ(opened, (std::vector<std::string>{CBrowserHomePages::kEnglishDefault}));
  // Bar: 34 high across the page; the control fills the rest; the desktop
  // keeps its own history, so only favourites stays enabled.
  EXPECT_EQ(page.Bar()->geometry(), QRect(0, 0, 640, CBrowserAddressBar::kHeight));
  EXPECT_EQ(page.Browser()->geometry(), QRect(0, 34, 640, 266));
  EXPECT_EQ(page.Bar()->AddressBox()->geometry().left(), 114);
  EXPECT_EQ(page.Bar()->AddressBox()->width(), 640 - 114 - 10);
  EXPECT_EQ(page.Bar()->Button(CBrowserAddressBar::kCmdBack)->geometry(), QRect(2, 2, 20, 30));
  EXPECT_EQ(page.Bar()->Button(CBrowserAddressBar::kCmdBack)->TipText(), QStringLiteral("Backward"));
  EXPECT_FALSE(page.Bar()->Button(CBrowserAddressBar::kCmdBack)->isEnabled());
  EXPECT_TRUE(page.Bar()->Button(CBrowserAddressBar::kCmdFavorites)->isEnabled());

  // The first connection goes to entry 0 again, once.
  opened.clear();
  page.OnAfterOnline();
  page.OnAfterOnline();
  EXPECT_EQ(opened, (std::vector<std::string>{CBrowserHomePages::kEnglishDefault}));

  opened.clear();
  Type(page, QStringLiteral("  HTTP://News.Example/Today  "));
  Type(page, QStringLiteral("http://news.example/today/"));  // its slash-toggled form is listed
  EXPECT_EQ(BoxEntries(page),
            (std::vector<std::string>{"http://news.example/today", CBrowserHomePages::kEnglishDefault}));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://news.example/today", "http://news.example/today/"}));
  EXPECT_EQ(page.Browser()->GetLocationURL(), "http://news.example/today/");
  // Anything but a web page is refused: nothing opens, nothing is lost.
  opened.clear();
  Type(page, QStringLiteral("file:///etc/passwd"));
  Type(page, QStringLiteral("javascript:alert(1)"));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(page.Browser()->GetLocationURL(), "http://news.example/today/");
  // Choosing from the history navigates to the entry.
  page.Bar()->OnHistorySelected(1);
  EXPECT_EQ(opened, (std::vector<std::string>{CBrowserHomePages::kEnglishDefault}));
  testsupport::GrabToPng(page, "browser_page");

  // A page narrower than 134 pixels hides the address box.
  page.resize(133, 200);
  EXPECT_FALSE(page.Bar()->AddressBox()->isVisible());
  page.resize(134, 200);
  EXPECT_TRUE(page.Bar()->AddressBox()->isVisible());
}

TEST_F(BrowserViewTest, FavouritesOpenFromTheMenuAndAddingWritesAShortcut) {
  fs::create_directories(folder / "Markets");
  testsupport::Put(folder / "Quotes.url", "[InternetShortcut]\r\nURL=https://quotes.example/\r\n");
  testsupport::Put(folder / "Markets" / "Metals.url", "[InternetShortcut]\r\nURL=https://metals.example\r\n");
  CCorvantiViewBrowser page;
  page.SetViewHost(m_viewHost);
  page.resize(640, 300);
  page.show();
  QMenu* menu = page.Bar()->FavoritesMenu();
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Add to Favorite..."));
  EXPECT_TRUE(actions[1]->isSeparator());
  ASSERT_NE(actions[2]->menu(), nullptr);  // the subfolder above the shortcuts
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Markets"));
  EXPECT_EQ(actions[3]->text(), QStringLiteral("Quotes"));

  opened.clear();
  MenuAction(actions[2]->menu(), QStringLiteral("Metals"))->trigger();
  actions[3]->trigger();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://metals.example", "https://quotes.example/"}));
  EXPECT_EQ(BoxEntries(page), (std::vector<std::string>{"https://quotes.example/", "https://metals.example",
                                                        CBrowserHomePages::kEnglishDefault}));

  // The favourites button opens the menu under itself.
  page.Bar()->Button(CBrowserAddressBar::kCmdFavorites)->click();
  EXPECT_TRUE(menu->isVisible());
  testsupport::GrabToPng(*menu, "browser_favorites_menu");
  menu->close();

  // "Add to Favorite..." asks a name; a cancel writes nothing.
  auto& prompts = testsupport::RecordingPrompts::Current();
  nameConfirmed = false;
  actions[0]->trigger();
  EXPECT_EQ(nameQuestions, 1);
  EXPECT_FALSE(fs::exists(folder / "Daily.url"));
  nameConfirmed = true;
  nameAnswer = QStringLiteral("Daily");
  actions[0]->trigger();
  EXPECT_EQ(testsupport::Slurp(folder / "Daily.url"), "[InternetShortcut]\r\nURL=https://quotes.example/\r\n");
  ASSERT_NE(MenuAction(menu, QStringLiteral("Daily")), nullptr);  // the menu was rebuilt
  // A name that is no bare name is refused with a message.
  nameAnswer = QStringLiteral("../Escape");
  menu->actions().at(0)->trigger();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, EPromptIcon::kWarning);
  EXPECT_FALSE(fs::exists(home.Path() / "Escape.url"));
  // An existing name is replaced only when the user agrees.
  nameAnswer = QStringLiteral("Quotes");
  page.Browser()->Navigate("https://other.example/");
  prompts.answerYes = false;
  menu->actions().at(0)->trigger();
  EXPECT_EQ(prompts.questions.size(), 1u);
  EXPECT_EQ(CFavorites::ReadShortcutAddress(folder / "Quotes.url"), "https://quotes.example/");
  prompts.answerYes = true;
  menu->actions().at(0)->trigger();
  EXPECT_EQ(CFavorites::ReadShortcutAddress(folder / "Quotes.url"), "https://other.example/");
}

TEST_F(BrowserViewTest, PageFileKeepsTheFirstTenEntriesAndALoadedPageStartsFromThem) {
  // The base view's part, then ten archive strings.
  CCorvantiViewBrowser source;
  source.SetViewHost(m_viewHost);
  CArchive base;
  source.CCorvantiView::Serialize(base);
  std::string bytes = base.GetBuffer();
  bytes += std::string("\x13https://saved.test/") + "\x12http://second.test";
  bytes += std::string(8, '\0');

  CCorvantiViewBrowser page;

  page.SetViewHost(m_viewHost);
  CArchive in(bytes);
  page.Serialize(in);
  ASSERT_NE(page.Bar(), nullptr);
  EXPECT_EQ(BoxEntries(page), (std::vector<std::string>{"https://saved.test/", "http://second.test"}));
  EXPECT_EQ(page.Bar()->AddressBox()->currentText(), QStringLiteral("https://saved.test/"));
  CArchive out;
  page.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
  // Shown, it still goes to its home page, listed on top.
  page.show();
  EXPECT_EQ(BoxEntries(page).front(), CBrowserHomePages::kEnglishDefault);
  EXPECT_EQ(BoxEntries(page).size(), 3u);
  // An empty box has "about:blank" in its edit field.
  CCorvantiViewBrowser empty;
  empty.SetViewHost(m_viewHost);
  CArchive none(base.GetBuffer() + std::string(10, '\0'));
  empty.Serialize(none);
  EXPECT_EQ(empty.Bar()->AddressBox()->currentText(), QStringLiteral("about:blank"));
  EXPECT_EQ(empty.Bar()->GetHistoryEntry(0), "about:blank");
}

TEST_F(BrowserViewTest, ADockedWindowTakesThePlaceOfTheBarAndIsFittedAfterAResize) {
  CCorvantiViewBrowser page;
  page.SetViewHost(m_viewHost);
  page.resize(500, 300);
  page.show();
  auto* other = new QWindow;
  other->resize(200, 100);
  page.DockWindow(other);
  ASSERT_NE(page.DockedWindow(), nullptr);
  EXPECT_FALSE(page.Bar()->isVisible());
  EXPECT_FALSE(page.Browser()->isVisible());
  EXPECT_EQ(page.DockedWindow()->geometry(), QRect(0, 0, 500, 300));
  page.resize(600, 350);
  // Fitted on the next one-second tick, not at once.
  EXPECT_EQ(page.DockedWindow()->geometry(), QRect(0, 0, 500, 300));
  EXPECT_TRUE(
      testsupport::RunEventsUntil([&] { return page.DockedWindow()->geometry() == QRect(0, 0, 600, 350); }, 3000));
}

}  // namespace CV_TEST_NS
