// "My Favorites": the page edits a copy; OK hands it back, Cancel does not.
#include <gtest/gtest.h>

#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>

#include "shell/ui/favourites/update_view_page.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Each test starts from a list of two files. The prompts object is one shared recorder, so the
// questions and the canned answer of an earlier test are cleared first.
class FavouritesPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts.fileQuestions.clear();
    prompts.fileAnswer.clear();
  }
  testsupport::TempHome home{"cvfav"};
  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
  std::vector<std::string> list{"/home/u/a.cht", "/home/u/b.mon"};
};

TEST_F(FavouritesPageTest, AddAndRemoveWorkOnTheCopyUntilApply) {
  CUpdateViewPage page;
  page.SetList(&list);
  page.OnInitDialog();
  ASSERT_EQ(page.List()->count(), 2);

  // The same file may be added twice.
  prompts.fileAnswer = {QStringLiteral("/home/u/a.cht")};
  // The canned answer stays in place and serves both calls, so each asks one question and adds one
  // row: 2 + 2 = 4.
  page.OnAdd();
  page.OnAdd();
  ASSERT_EQ(prompts.fileQuestions.size(), 2u);
  EXPECT_EQ(prompts.fileQuestions[0].kind, CFileQuestion::kOpen);
  EXPECT_EQ(prompts.fileQuestions[0].defaultSuffix, QStringLiteral("cht"));
  EXPECT_TRUE(prompts.fileQuestions[0].filters.contains(QStringLiteral("Tab (*.tab)")));
  EXPECT_EQ(page.List()->count(), 4);

  // A cancelled dialog adds nothing; Remove without a selection removes nothing.
  prompts.fileAnswer.clear();
  page.OnAdd();
  // Row -1 means that no row is current.
  page.List()->setCurrentRow(-1);
  page.OnRemove();
  EXPECT_EQ(page.WorkingCopy().size(), 4u);

  // Row 1 is b.mon. Taking it out leaves the original a.cht and the two added ones, so the row and
  // the copy must drop the same entry.
  page.List()->setCurrentRow(1);
  page.OnRemove();
  EXPECT_EQ(page.WorkingCopy(), (std::vector<std::string>{"/home/u/a.cht", "/home/u/a.cht", "/home/u/a.cht"}));
  EXPECT_EQ(page.List()->count(), 3);
  EXPECT_EQ(page.List()->item(1)->text(), QStringLiteral("/home/u/a.cht"));
  EXPECT_EQ(list.size(), 2u) << "the caller's list changes only on Apply";

  testsupport::GrabToPng(page, "favourites_page");
  page.OnApply();
  EXPECT_EQ(list, page.WorkingCopy());
}

TEST_F(FavouritesPageTest, ApplyWithoutACallersListChangesNothing) {
  CUpdateViewPage page;
  page.OnInitDialog();
  // SetList was not called, so the page starts empty and Apply has no list to write to. The added
  // file stays in the working copy.
  prompts.fileAnswer = {QStringLiteral("/x.fpg")};
  page.OnAdd();
  page.OnApply();
  EXPECT_EQ(page.WorkingCopy().size(), 1u);
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(FavouritesPageTest, TheSheetUpdatesTheListOnlyOnOk) {
  const std::vector<std::string> before = list;
  prompts.fileAnswer = {QStringLiteral("/y.tab")};
  // Builds the function that stands in for the user at the open sheet: it adds a file on the page,
  // then ends the sheet with the given result.
  auto addThen = [](int result) {
    return [result](QDialog& sheet) {
      auto* page = sheet.findChild<CUpdateViewPage*>();
      if (page) page->OnAdd();
      return result;
    };
  };
  // Both runs add the same file. It ends up in the list once, which shows that the cancelled run
  // left nothing behind.
  EXPECT_FALSE(RunFavouritesSheet(nullptr, list, addThen(QDialog::Rejected)));
  EXPECT_EQ(list, before);
  EXPECT_TRUE(RunFavouritesSheet(nullptr, list, addThen(QDialog::Accepted)));
  EXPECT_EQ(list, (std::vector<std::string>{"/home/u/a.cht", "/home/u/b.mon", "/y.tab"}));
}

}  // namespace CV_TEST_NS
