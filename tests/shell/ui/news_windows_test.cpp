// The news search dialog, the loading notice and the story window.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <memory>
#include <vector>

#include "controls_events.h"
#include "history/news/news_record.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/ui/news/news_windows.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Drives the news search dialog, the story window and the loading notice through their real
// widgets, with a recording owner in place of the application. A search leaves the dialog as
// criteria passed to the owner; the tests then play the sender by calling OnSearchResult with
// record lists, and stand in for the timer by calling OnTimerTick. Refusals show up as messages in
// the shared prompt recorder. The day is pinned to kDay, so expected dates and second counts are
// fixed.
class FakeOwner : public CNewsSearchOwner {
 public:
  bool IsConnected() const override { return connected; }
  void RequestNewsSearch(const CNewsSearchCriteria& c) override { searches.push_back(c); }
  // Copies the headline, so a test can compare it whatever later happens to the record.
  void OpenStory(const CNewsRecord& r) override { stories.push_back(r.m_strHeadline); }
  bool connected = true;
  std::vector<CNewsSearchCriteria> searches;
  std::vector<std::string> stories;
};

constexpr int32_t kDay = 1678809600;  // 2023-03-15 00:00 in Hong Kong

// Builds a list from (time, headline) pairs in the order given, without sorting, so a test can
// hand over records out of time order. Each record's ownership moves into the list.
std::unique_ptr<CNewsList> List(std::vector<std::pair<int32_t, std::string>> items) {
  auto l = std::make_unique<CNewsList>();
  for (auto& [t, h] : items) {
    auto r = std::make_unique<CNewsRecord>();
    r->m_nTime = t;
    r->m_strHeadline = h;
    r->m_cLanguage = 'E';
    l->AddTail(std::move(r));
  }
  return l;
}

class NewsWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is one shared object, so messages left by an earlier test would upset the
    // counts here.
    prompts.messages.clear();
    // The clock goes in before InitDialog, which fills the date fields from it.
    dlg.SetDayClock([] { return kDay; });
    dlg.InitDialog();
  }
  // Declared before the dialog, which holds a pointer to it, so it is built first and destroyed
  // last.
  FakeOwner owner;
  CNewsSearchDlg dlg{&owner, nullptr};
  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
};

TEST_F(NewsWindowsTest, OpensWithItsListsAndTheLastThirtyDays) {
  EXPECT_EQ(dlg.LogicBox()->count(), 3);
  EXPECT_EQ(dlg.LogicBox()->itemText(1), "AND");
  EXPECT_EQ(dlg.TargetBox()->itemText(2), "Related Symbols");
  EXPECT_EQ(dlg.LimitBox()->count(), 7);
  EXPECT_EQ(dlg.LimitBox()->currentText(), "10");
  EXPECT_EQ(dlg.ToDate()->date(), QDate(2023, 3, 15));
  // Thirty days back from 15 March: 15 days reach 28 February, 15 more reach 13 February.
  EXPECT_EQ(dlg.FromDate()->date(), QDate(2023, 2, 13));
  EXPECT_EQ(dlg.StatusLabel()->text(), "Ready");

  CNewsSearchDlg other(&owner, nullptr);
  other.SetDayClock([] { return kDay; });
  // The trailing blanks are trimmed from the keyword. The 2 gives a range of 60 days, 15 March
  // back to 14 January, and the 6 picks the last of the seven limits, "All".
  other.SetSearchDefaults("bank  ", 1, 2, 6);
  other.InitDialog();
  EXPECT_EQ(other.KeywordEdit()->text(), "bank");
  EXPECT_EQ(other.TargetBox()->currentIndex(), 1);
  EXPECT_EQ(other.LimitBox()->currentText(), "All");
  EXPECT_EQ(other.FromDate()->date(), QDate(2023, 1, 14));
}

TEST_F(NewsWindowsTest, SearchSendsTheCriteriaAndRefusesBadOnes) {
  // Each row breaks one condition and keeps the other two inputs valid, so the message shows which
  // check refused the search.
  struct Case {
    bool connected;
    const char* keyword;
    const char* limit;
    const char* message;  // null: the search starts
  } cases[] = {
      {false, "bank", "10", "Please online first ! ! !"},
      {true, "   ", "10", "Please input search keyword!"},
      {true, "bank", "1000", "The Max Result can't lager than 999!"},
  };
  for (const Case& c : cases) {
    prompts.messages.clear();
    owner.connected = c.connected;
    dlg.KeywordEdit()->setText(c.keyword);
    dlg.LimitBox()->setEditText(c.limit);
    dlg.OnSearch();
    ASSERT_EQ(prompts.messages.size(), 1u) << c.keyword;
    EXPECT_EQ(prompts.messages[0].text, c.message);
    EXPECT_TRUE(owner.searches.empty());
    // A refused search must leave the button usable, or the user could not correct the input and
    // try again.
    EXPECT_TRUE(dlg.SearchButton()->isEnabled());
  }
  owner.connected = true;
  dlg.KeywordEdit()->setText("  bank rally ");
  dlg.LimitBox()->setCurrentIndex(6);  // "All"
  dlg.TargetBox()->setCurrentIndex(2);
  dlg.LogicBox()->setCurrentIndex(1);
  // A from-date after the to-date is swapped.
  dlg.FromDate()->setDate(QDate(2023, 3, 15));
  dlg.ToDate()->setDate(QDate(2023, 3, 1));
  dlg.OnSearch();
  ASSERT_EQ(owner.searches.size(), 1u);
  const CNewsSearchCriteria& s = owner.searches[0];
  EXPECT_EQ(s.keyword, "bank rally");
  // "All" travels as 0, and the chosen list entries as letters: "Related Symbols" as 'S', "AND" as
  // 'A'.
  EXPECT_EQ(s.limit, 0);
  EXPECT_EQ(s.target, 'S');
  EXPECT_EQ(s.logic, 'A');
  // After the swap the range starts at 1 March 00:00, 14 days before kDay, and ends at the last
  // second of 15 March, 86399 seconds after its midnight.
  EXPECT_EQ(s.fromTime, kDay - 14 * 86400);
  EXPECT_EQ(s.toTime, kDay + 86399);  // the whole to-day
  EXPECT_EQ(dlg.FromDate()->date(), QDate(2023, 3, 1));
  EXPECT_FALSE(dlg.SearchButton()->isEnabled());
  EXPECT_TRUE(dlg.Timer().isActive());
}

TEST_F(NewsWindowsTest, ResultsStandNewestFirstAndOpenTheirStory) {
  dlg.KeywordEdit()->setText("bank");
  dlg.OnSearch();
  // The first tick shows the bare word and the next adds a dot.
  dlg.OnTimerTick();
  EXPECT_EQ(dlg.StatusLabel()->text(), "Searching");
  dlg.OnTimerTick();
  EXPECT_EQ(dlg.StatusLabel()->text(), "Searching.");
  auto first = List({{kDay + 100, "09:00 middle"}, {kDay + 300, "09:10 newest"}});
  // A batch adds rows and leaves the search open; SN_FINISH below closes it and the status gives
  // the total of both lists, 2 + 1 = 3.
  dlg.OnSearchResult(first.get(), "SN_BATCH");
  first.reset();  // the sender's list goes; the dialog kept copies
  auto second = List({{kDay + 50, "08:50 oldest"}});
  dlg.OnSearchResult(second.get(), "SN_FINISH");
  ASSERT_EQ(dlg.ResultList()->count(), 3);
  EXPECT_EQ(dlg.ResultList()->item(0)->text(), "09:10 newest");
  EXPECT_EQ(dlg.ResultList()->item(1)->text(), "09:00 middle");
  EXPECT_EQ(dlg.ResultList()->item(2)->text(), "08:50 oldest");
  EXPECT_EQ(dlg.StatusLabel()->text(), "3 news be found");
  // The timer stops and the button comes back on the tick after the final result.
  dlg.OnTimerTick();
  EXPECT_FALSE(dlg.Timer().isActive());
  EXPECT_TRUE(dlg.SearchButton()->isEnabled());
  testsupport::GrabToPng(dlg, "news_search_dialog");

  QListWidgetItem* item = dlg.ResultList()->item(1);
  emit dlg.ResultList()->itemDoubleClicked(item);
  EXPECT_EQ(owner.stories, std::vector<std::string>{"09:00 middle"});

  // A failure ends the next search with its own text.
  dlg.OnSearch();
  // A null list must be accepted here, and the three rows of the previous search must be gone.
  dlg.OnSearchResult(nullptr, "SN_error");
  EXPECT_EQ(dlg.StatusLabel()->text(), "No news be found");
  EXPECT_EQ(dlg.ResultList()->count(), 0);
}

TEST_F(NewsWindowsTest, EscapeLeavesItOpenAndEnterInTheKeywordSearches) {
  dlg.show();
  // A plain QDialog closes on Escape, so staying visible depends on the dialog handling the key
  // itself.
  controls_test::Key(&dlg, Qt::Key_Escape);
  EXPECT_TRUE(dlg.isVisible());
  dlg.KeywordEdit()->setText("oil");
  dlg.KeywordEdit()->setFocus();
  controls_test::Key(dlg.KeywordEdit(), Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(owner.searches.size(), 1u);
  EXPECT_TRUE(dlg.isVisible());
  dlg.LimitBox()->setFocus();
  dlg.OnSearchResult(nullptr, "SN_x");
  // Were the search still running, the count below could stay at 1 merely because the button is
  // disabled.
  dlg.OnTimerTick();
  controls_test::Key(&dlg, Qt::Key_Return, QStringLiteral("\r"));  // swallowed elsewhere
  EXPECT_EQ(owner.searches.size(), 1u);
  EXPECT_TRUE(dlg.isVisible());
}

TEST(NewsStoryWnd, ShowsTheStoryAsPlainIndentedTextWithWebLinksOnly) {
  std::vector<QUrl> opened;
  // The opener is static, shared by all text boxes, and this one refers to the local vector, so it
  // has to be removed before the test returns.
  CRichTextBox::SetLinkOpener([&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  QWidget owner;
  owner.resize(600, 400);
  // Declared after its parent, so it is destroyed first and the parent never tries to delete a
  // stack object.
  CNewsStoryWnd wnd(&owner, &owner);
  // Both "\n" and "\r" come out as line breaks, and only the first line gets the four-space
  // indent.
  wnd.SetStoryText("First line\nSecond <b>line</b>\rSee https://example.invalid/a and file:///etc/passwd", 'E');
  const QString shown = wnd.TextBox()->toPlainText();
  EXPECT_TRUE(shown.startsWith("    First line\nSecond <b>line</b>\nSee https://example.invalid/a"))
      << shown.toStdString();
  // Markup in the story is text, and only the web address is a link.
  EXPECT_TRUE(wnd.TextBox()->OnLinkClicked(QUrl("https://example.invalid/a")));
  // The refused address must not reach the opener either, which is why the count stays at 1.
  EXPECT_FALSE(wnd.TextBox()->OnLinkClicked(QUrl("file:///etc/passwd")));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(wnd.TextBox()->isReadOnly());
  testsupport::GrabToPng(wnd, "news_story_window");
  // The text box fills the window as it is resized.
  wnd.resize(300, 200);
  // Lets pending resize events run before the geometry is compared.
  QCoreApplication::processEvents();
  EXPECT_EQ(wnd.TextBox()->geometry(), wnd.rect());
  CRichTextBox::SetLinkOpener(nullptr);

  CNewsLoadingDlg loading(nullptr);
  EXPECT_EQ(loading.windowTitle(), "HeadLine");
  EXPECT_EQ(loading.TextLabel()->text(), "Please wait, news is loading...");
  testsupport::GrabToPng(loading, "news_loading_notice");
}

}  // namespace CV_TEST_NS
