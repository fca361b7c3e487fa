// The news pages' road: New HeadLine of a pane's menu opens the headline
// page, which fills with the day's headlines from the server and keeps
// taking live ones; its own menu hides the bar and locks the symbol, after
// which a code typed into the symbol box shows its related news; New Text
// opens a note page that the workspace keeps.
#include <gtest/gtest.h>

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QToolButton>
#include <filesystem>
#include <set>

#include "shell/controls/ui/rich_text_box.h"

#include "pages/news/ui/headline_bar.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "platform/ui/ui_text.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class NewsPagesRoadTest : public roadtest::ProgramTest {
 protected:
  template <typename T>
  T* OpenFromPaneMenu(const QString& item) {
    if (!ChooseFromContextMenu(ActiveView(), item)) return nullptr;
    if (!Until([&] { return qobject_cast<T*>(ActiveView()) != nullptr; })) return nullptr;
    return qobject_cast<T*>(ActiveView());
  }
  static QString Row(CCorvantiViewHeadLine& page, int row) {
    return page.List()->model()->index(row, 0).data().toString();
  }
};

TEST_F(NewsPagesRoadTest, NewHeadlineShowsTheDayAndLiveHeadlinesAndTheLockedSymbolsRelatedNews) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  auto* page = OpenFromPaneMenu<CCorvantiViewHeadLine>(QStringLiteral("New HeadLine"));
  ASSERT_NE(page, nullptr);
  QAbstractItemModel* rows = page->List()->model();
  ASSERT_TRUE(Until([&] { return !page->Page().IsLoading() && rows->rowCount() > 0; }, 15000));
  // 10:30 at the exchange: the overnight summary and the headlines from 08:00.
  EXPECT_TRUE(Row(*page, 0).startsWith(QStringLiteral("10:20"))) << Row(*page, 0).toStdString();
  EXPECT_TRUE(Row(*page, rows->rowCount() - 1).contains(QStringLiteral("Overnight")));
  EXPECT_TRUE(page->Bar()->DatePicker()->isVisible());
  testsupport::GrabToPng(Frame(), "road_headline_page");

  const int before = rows->rowCount();
  ASSERT_TRUE(Until([&] { return rows->rowCount() > before; }, 30000)) << "no live headline arrived";
  EXPECT_TRUE(Row(*page, 0).contains(QStringLiteral("Flash"))) << Row(*page, 0).toStdString();

  // The page's own menu: the bar goes, and the symbol lock lets the quick
  // bar's code in.
  ASSERT_TRUE(ChooseFromContextMenu(page->List()->viewport(), QStringLiteral("Hide Toolbar")));
  EXPECT_FALSE(page->Bar()->isVisible());
  ASSERT_TRUE(ChooseFromContextMenu(page->List()->viewport(), QStringLiteral("Symbol Lock")));
  ASSERT_TRUE(static_cast<CCorvantiView*>(page)->IsSymbolLocked());
  TypeIntoSymbolBox(QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return page->Page().GetCodeMode() == 1; }));
  ASSERT_TRUE(Until([&] { return rows->rowCount() > 0; }, 15000)) << "no related news";
  const CNewsRecord* first = page->Page().GetRowRecord(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->GetRelatedCodes().find("00700"), std::string::npos) << first->GetRelatedCodes();
  testsupport::GrabToPng(Frame(), "road_headline_related");
}

// The news groups' names arrive with the first login's files: the headline
// bar names its group buttons by them at once, not only after a restart.
TEST_F(NewsPagesRoadTest, TheFirstLoginsGroupNamesCaptionTheHeadlineBarsGroupButtons) {
  ASSERT_FALSE(std::filesystem::exists(home->Path() / "newsgroupname.txt"));
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "newsgroupname.txt"); }, 15000));
  auto* page = OpenFromPaneMenu<CCorvantiViewHeadLine>(QStringLiteral("New HeadLine"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return !page->Page().IsLoading() && page->List()->model()->rowCount() > 0; }, 15000));
  CHeadLineBar& bar = *page->Bar();
  ASSERT_GT(bar.GroupButtonCount(), 0);
  std::set<QString> captions;
  for (int slot = 0; slot < bar.GroupButtonCount(); ++slot) captions.insert(bar.GroupButton(slot)->text());
  // The server's groups, in the page's language.
  const std::set<QString> english{"Market News", "Company News", "Economic News", "Metal Trades"};
  const std::set<QString> chinese{
      UiText(std::string("\xA5\xAB\xB3\xF5\xB7\x73\xBB\x44")), UiText(std::string("\xA4\xBD\xA5\x71\xB7\x73\xBB\x44")),
      UiText(std::string("\xB8\x67\xC0\xD9\xB7\x73\xBB\x44")), UiText(std::string("\xAA\xF7\xC4\xDD\xA5\xE6\xA9\xF6"))};
  for (const QString& caption : captions)
    EXPECT_TRUE(english.count(caption) || chinese.count(caption)) << caption.toStdString();
}

TEST_F(NewsPagesRoadTest, AHeadlinesStoryOpensOnEnter) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  auto* page = OpenFromPaneMenu<CCorvantiViewHeadLine>(QStringLiteral("New HeadLine"));
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return page->List()->model()->rowCount() > 0 && !page->Page().IsLoading(); }, 15000));
  page->List()->setCurrentIndex(page->List()->model()->index(0, 0));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(page->List(), &enter);
  ASSERT_TRUE(Until([&] { return page->StoryWindow()->isVisible(); }, 10000));
  EXPECT_TRUE(page->StoryWindow()->TextBox()->toPlainText().contains(QStringLiteral("Story of group")));
}

TEST_F(NewsPagesRoadTest, NewTextOpensANotePage) {
  StartServer();
  Start(false);
  auto* page = OpenFromPaneMenu<CCorvantiViewText>(QStringLiteral("New Text"));
  ASSERT_NE(page, nullptr);
  page->Edit()->setPlainText(QStringLiteral("Buy low"));
  EXPECT_TRUE(page->Edit()->isVisible());
  // Its own menu: "Selete All" selects the whole note.
  ASSERT_TRUE(ChooseFromContextMenu(page->Edit()->viewport(), QStringLiteral("Selete All")));
  EXPECT_EQ(page->Edit()->textCursor().selectedText(), QStringLiteral("Buy low"));
  testsupport::GrabToPng(Frame(), "road_text_page");
}

}  // namespace CV_TEST_NS
