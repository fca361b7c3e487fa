/*
 * Drives the symbol search popup with key events over small name files in a temporary folder, and
 * checks the rows shown, the row selected and the codes chosen. The fixture writes the files and
 * sets the folder and the hook before it creates the window. A test then calls Show with a mode
 * and a first key, which already starts a search, and chosen codes come back through the hook into
 * `entered`. The Hong Kong popup stays open after a choice or a loss of focus, while the Mainland
 * one hides. The last test checks the helper that makes and places the popup.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <filesystem>
#include <string>
#include <vector>

#include "controls_events.h"
#include "settings/app_settings.h"
#include "shell/ui/search/symbol_search_wnd.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Key;
using testsupport::Put;

// The language is a program-wide setting, so it is fixed for the test and put back in TearDown;
// otherwise the captions checked here would depend on which test ran before.
class SymbolSearchWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::RecordingPrompts::Current().messages.clear();
    m_oldLanguage = AppSettings().m_nLanguage;
    AppSettings().m_nLanguage = 2;
    // The entry under [Warrant] has a name that would match the search for 中 below, yet it is
    // missing from the expected rows: the search covers the stocks.
    Put(home.Path() / "lssymbols.hkse",
        "[Stocks]\r\n"
        "00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1\r\n"  // 匯豐控股
        "00700=TENCENT,\xC4\xCB\xB0\x54\xB1\xB1\xAA\xD1\r\n"        // 騰訊控股
        "03988=BANK OF CHINA,\xA4\xA4\xB0\xEA\xBB\xC8\xA6\xE6\r\n"  // 中國銀行
        "02388=BOC HONG KONG,\xA4\xA4\xBB\xC8\xAD\xBB\xB4\xE4\r\n"  // 中銀香港
        "00001=CKH HOLDINGS,\xAA\xF8\xA9\x4D\r\n"                   // 長和
        "12345678=LONG CODE,\xA4\xA4\xB0\xEA\xA5\xAD\xA6\x77\r\n"   // 中國平安, code fills the column
        "[Warrant]\r\n"
        "11111=A WARRANT,\xA4\xA4\xB0\xEA\r\n");
    // The Mainland files have no section headings and end their lines with \n alone.
    Put(home.Path() / "lssymbols.shse.new",
        "600036=CMB,\xA4\xA4\xB0\xEA\n601988=BOC,\xA4\xA4\xB0\xEA\xBB\xC8\xA6\xE6\n");
    Put(home.Path() / "lssymbols.szse.new", "000001=PAB,\xA5\xAD\xA6\x77\xBB\xC8\xA6\xE6\n");  // 平安銀行
    wnd.SetFolder(home.Path());
    wnd.SetEnterSymbolHook([this](const std::string& code) { entered.push_back(code); });
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a window that
    // was not created.
    ASSERT_TRUE(wnd.Create(nullptr));
    wnd.resize(200, 180);
  }
  void TearDown() override { AppSettings().m_nLanguage = m_oldLanguage; }

  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    auto* model = wnd.ListBox()->model();
    for (int r = 0; r < model->rowCount(); ++r) rows.push_back(model->index(r, 0).data().toString().toStdString());
    return rows;
  }
  int Selected() {
    const QModelIndexList rows = wnd.ListBox()->selectionModel()->selectedRows();
    // -1 stands for no selected row and also for more than one.
    return rows.size() == 1 ? rows.front().row() : -1;
  }
  void Type(const QString& text) {
    // One key event for each character, so the search runs step by step as in real typing. The key
    // code is 0 and the text carries the character, which lets Chinese ones through as well.
    for (QChar c : text) Key(wnd.Edit(), 0, QString(c));
  }

  testsupport::TempHome home{"cvsearchui"};
  CSymbolSearchWnd wnd;
  std::vector<std::string> entered;
  int m_oldLanguage = 1;
};

TEST_F(SymbolSearchWndTest, HongKongTypingMatchesAndChoosing) {
  wnd.Show(kSymbolSearchHongKong, QStringLiteral("z"));
  EXPECT_TRUE(wnd.isVisible());
  EXPECT_EQ(wnd.Edit()->text(), QStringLiteral("Z"));  // the first key went in, upper-cased
  EXPECT_TRUE(wnd.CloseButton()->isVisible());
  EXPECT_EQ(wnd.CloseButton()->width(), 40);
  // The field gets what the button leaves of the window's width: 200 - 40 = 160.
  EXPECT_EQ(wnd.Edit()->width(), 160);
  EXPECT_EQ(wnd.CloseButton()->text(), QStringLiteral("C&lose"));

  Type(QStringLiteral("gy"));  // initials ZGY: bank of china, sorted by code
  EXPECT_EQ(Shown(), (std::vector<std::string>{"03988 中國銀行  ZGYH"}));
  EXPECT_EQ(Selected(), 0);

  wnd.Edit()->clear();
  Type(QStringLiteral("中"));  // Chinese name, typed as Unicode
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"02388 中銀香港  ZYXG", "03988 中國銀行  ZGYH", "12345678中國平安  ZGPA"}));
  // The search has selected row 0, so two presses reach row 2, the last of three, and the third
  // must not move or wrap.
  Key(wnd.Edit(), Qt::Key_Down);
  Key(wnd.Edit(), Qt::Key_Down);
  Key(wnd.Edit(), Qt::Key_Down);  // stops at the last line
  EXPECT_EQ(Selected(), 2);
  Key(wnd.Edit(), Qt::Key_Return);
  EXPECT_EQ(entered, std::vector<std::string>{"12345678"});  // the whole code, though no blank follows it
  EXPECT_TRUE(wnd.isVisible());                              // the Hong Kong popup stays

  // The choice has left row 2 selected. Up in the field gives row 1, Up in the list gives row 0,
  // so the keys work from either widget.
  Key(wnd.Edit(), Qt::Key_Up);
  Key(wnd.ListBox(), Qt::Key_Up);
  Key(wnd.ListBox(), Qt::Key_Up);  // stops at the first line
  EXPECT_EQ(Selected(), 0);
  // The list's own signal is raised by hand, which checks that a double click is connected to the
  // hook.
  emit wnd.ListBox()->doubleClicked(wnd.ListBox()->model()->index(0, 0));
  EXPECT_EQ(entered.back(), "02388");

  wnd.OnKillFocus(nullptr);
  EXPECT_TRUE(wnd.isVisible());  // focus loss keeps the Hong Kong popup
  Key(wnd.Edit(), Qt::Key_Escape);
  EXPECT_FALSE(wnd.isVisible());
}

TEST_F(SymbolSearchWndTest, MainlandHidesOnChoiceAndFocusLoss) {
  wnd.Show(kSymbolSearchMainland, QStringLiteral("6"));
  EXPECT_FALSE(wnd.CloseButton()->isVisible());
  EXPECT_EQ(wnd.Edit()->width(), 200);
  // The code takes 10 columns and the name 14, with a Chinese character counted as two: 中國 is 4
  // plus 10 blanks, 中國銀行 is 8 plus 6.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"600036    中國          ZG", "601988    中國銀行      ZGYH"}));
  Key(wnd.Edit(), Qt::Key_Down);
  // The keypad's Enter, where the Hong Kong test uses Return; both must choose.
  Key(wnd.Edit(), Qt::Key_Enter);
  EXPECT_EQ(entered, std::vector<std::string>{"601988"});
  EXPECT_FALSE(wnd.isVisible());

  // both files make one list; a new show starts from an empty list
  wnd.Show(kSymbolSearchMainland, QStringLiteral("Y"));
  // Y is the third initial in PAYH and in ZGYH, so a match need not begin at the first one.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"000001    平安銀行      PAYH", "601988    中國銀行      ZGYH"}));
  QWidget elsewhere;
  wnd.OnKillFocus(&elsewhere);
  EXPECT_FALSE(wnd.isVisible());
}

TEST_F(SymbolSearchWndTest, EmptyListKeysAndNoSelection) {
  // No code or initials in the file contain a Q.
  wnd.Show(kSymbolSearchHongKong, QStringLiteral("Q"));
  EXPECT_TRUE(Shown().empty());
  Key(wnd.Edit(), Qt::Key_Down);  // goes on to the field: nothing to move
  Key(wnd.Edit(), Qt::Key_Return);
  EXPECT_TRUE(entered.empty());
  EXPECT_TRUE(wnd.isVisible());
}

TEST_F(SymbolSearchWndTest, UnreadableNameFileIsReported) {
  std::filesystem::remove(home.Path() / "lssymbols.hkse");
  // A folder under the file's name exists but cannot be read as a file. SetUp has already created
  // the window, so the message shows that the names are read at Show and not at Create.
  std::filesystem::create_directory(home.Path() / "lssymbols.hkse");
  wnd.Show(kSymbolSearchHongKong, QStringLiteral("0"));
  // A reference to the live list, so the count checked at the end includes messages that come
  // later.
  const auto& messages = testsupport::RecordingPrompts::Current().messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, QStringLiteral("Read name file error!"));
  EXPECT_TRUE(Shown().empty());

  // 1 for a file that was read, 0 for one that was not. The good file adds no message, the bad one
  // adds the second.
  EXPECT_EQ(wnd.LoadNameFile(home.Path() / "lssymbols.shse.new"), 1);
  EXPECT_EQ(wnd.LoadNameFile(home.Path() / "lssymbols.hkse"), 0);
  EXPECT_EQ(messages.size(), 2u);
}

TEST_F(SymbolSearchWndTest, PictureOfBothModes) {
  wnd.Show(kSymbolSearchHongKong, QStringLiteral("0"));
  EXPECT_FALSE(testsupport::GrabToPng(wnd, "search_symbol_popup_hongkong").empty());
  wnd.Show(kSymbolSearchMainland, QStringLiteral("Z"));
  EXPECT_FALSE(testsupport::GrabToPng(wnd, "search_symbol_popup_mainland").empty());
}

TEST(SymbolSearchPopup, MadeOnceAndPlacedAtTheClientAreasCorner) {
  testsupport::TempHome home("cvsearchui");
  QWidget frame;
  frame.setGeometry(100, 100, 800, 600);
  QWidget* client = new QWidget(&frame);
  // The client area starts 30 below the frame's top, so a popup placed by the frame's corner would
  // miss the expected position.
  client->setGeometry(0, 30, 800, 550);
  frame.show();
  CSymbolSearchWnd* popup = nullptr;
  // The pointer goes in by reference: null makes the helper create the popup, and a later call
  // uses the same one again. The frame is its parent and deletes it.
  ASSERT_TRUE(ShowSymbolSearchPopup(popup, &frame, client, kSymbolSearchHongKong, QStringLiteral("1")));
  CSymbolSearchWnd* first = popup;
  const QPoint origin = client->mapToGlobal(QPoint(0, 0));
  // The right edge lies 202 - 200 = 2 inside the client area, the lower edge 215 - 180 = 35 above
  // its bottom.
  EXPECT_EQ(popup->geometry(), QRect(origin.x() + 800 - 202, origin.y() + 550 - 215, 200, 180));
  EXPECT_EQ(popup->parentWidget(), &frame);
  ShowSymbolSearchPopup(popup, &frame, client, kSymbolSearchMainland, QStringLiteral("1"));
  EXPECT_EQ(popup, first);
  EXPECT_EQ(popup->GetMode(), kSymbolSearchMainland);
}

}  // namespace CV_TEST_NS
