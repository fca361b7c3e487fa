// The delete-files command's logic: the file types offered, and deletions
// that stay inside the program folder and go on past a failure.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/strings.h"
#include "shell/tabs/delete_files.h"
#include "shell/tabs/tab_strings.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

namespace fs = std::filesystem;
using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

// The helpers run against throwaway folders. A filter string becomes a list of texts with
// patterns, a chosen path is reduced to a bare name or refused, and a list of bare names is
// deleted with one outcome reported for each. The deletion tests compare the outcomes with what is
// left on disk, so a wrong report and a wrong deletion both fail.
TEST(TabsDeleteFilter, PairsTextsWithPatterns) {
  RegisterTabStrings();
  const std::vector<CFileFilterEntry> entries = ParseFileFilter(LoadResString(IDS_DELETE_FILTER, 1));
  ASSERT_EQ(entries.size(), 11u);
  EXPECT_EQ(entries.front().description, "Chart Files (*.cht)");
  EXPECT_EQ(entries.front().patterns, std::vector<std::string>{"*.cht"});
  EXPECT_EQ(entries[9].description, "Tab Files(*.tab)");
  EXPECT_EQ(entries.back().patterns, std::vector<std::string>{"*.*"});

  // Several patterns, a text left without patterns, and what follows the end.
  const std::vector<CFileFilterEntry> odd = ParseFileFilter("Pages|*.cht; *.mon|Lonely||After|*.x|");
  // Texts and patterns alternate between the bars. "Pages" gets two patterns, split at the
  // semicolon with the space dropped. "Lonely" meets an empty pattern field, which ends the list,
  // so "After" yields no entry.
  ASSERT_EQ(odd.size(), 1u);
  EXPECT_EQ(odd[0].patterns, (std::vector<std::string>{"*.cht", "*.mon"}));
  EXPECT_TRUE(ParseFileFilter("").empty());
  EXPECT_TRUE(ParseFileFilter("Text only").empty());
}

TEST(TabsDeleteFiles, DeletesEachFileAndGoesOnPastOneThatIsKept) {
  TempHome home("cvtabs");
  const fs::path folder = home.Path();
  for (const char* name : {"a.cht", "b.mon", "c.tab"}) Put(folder / name, "page");
  // On POSIX systems removing a file needs write permission on its folder, not on the file, so
  // kReadOnly has to come from a look at the file's own mode.
  fs::permissions(folder / "b.mon", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const std::vector<CDeleteResult> results = DeleteProgramFiles(folder, {"a.cht", "b.mon", "c.tab"});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].outcome, EDeleteOutcome::kDeleted);
  EXPECT_EQ(results[1].outcome, EDeleteOutcome::kReadOnly);
  EXPECT_EQ(results[2].outcome, EDeleteOutcome::kDeleted);
  EXPECT_FALSE(fs::exists(folder / "a.cht"));
  EXPECT_TRUE(fs::exists(folder / "b.mon"));
  EXPECT_FALSE(fs::exists(folder / "c.tab"));
}

TEST(TabsDeleteFiles, NeverReachesOutsideTheFolder) {
  TempHome home("cvtabs");
  const fs::path folder = home.Path() / "program";
  fs::create_directories(folder / "sub");
  Put(home.Path() / "outside.wsp", "keep");
  Put(folder / "sub" / "inner.cht", "keep");
  fs::create_symlink(home.Path() / "outside.wsp", folder / "link.wsp");

  // Names that carry a path are refused for their form: sub/inner.cht exists and still gives
  // kBadName, while "sub" and "missing.cht" are judged by what is on disk. The backslash is
  // refused even where the system allows it in a file name.
  const struct {
    std::string name;
    EDeleteOutcome outcome;
  } cases[] = {
      {"../outside.wsp", EDeleteOutcome::kBadName},
      {(home.Path() / "outside.wsp").string(), EDeleteOutcome::kBadName},
      {"sub/inner.cht", EDeleteOutcome::kBadName},
      {"sub\\inner.cht", EDeleteOutcome::kBadName},
      {"..", EDeleteOutcome::kBadName},
      {"", EDeleteOutcome::kBadName},
      {"sub", EDeleteOutcome::kNotAFile},
      {"missing.cht", EDeleteOutcome::kMissing},
      // The link goes, the file it points at stays.
      {"link.wsp", EDeleteOutcome::kDeleted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<CDeleteResult> results = DeleteProgramFiles(folder, {c.name});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, c.outcome);
  }
  EXPECT_EQ(Slurp(home.Path() / "outside.wsp"), "keep");
  EXPECT_EQ(Slurp(folder / "sub" / "inner.cht"), "keep");
  // symlink_status looks at the link itself; a plain exists would follow it and answer for the
  // target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "link.wsp")));
}

TEST(TabsDeleteFiles, ChosenPathsMustLieDirectlyInTheFolder) {
  TempHome home("cvtabs");
  const fs::path folder = home.Path();
  fs::create_directories(folder / "sub");
  EXPECT_EQ(BareNameInFolder(folder, folder / "a.cht"), "a.cht");
  // The sub/.. pair cancels out before the parent is compared. No a.cht is created here, so a path
  // need not exist to be accepted.
  EXPECT_EQ(BareNameInFolder(folder, folder / "sub" / ".." / "a.cht"), "a.cht");
  EXPECT_EQ(BareNameInFolder(folder, folder / "sub" / "a.cht"), std::nullopt);
  EXPECT_EQ(BareNameInFolder(folder, folder.parent_path() / "a.cht"), std::nullopt);
  EXPECT_EQ(BareNameInFolder(folder, folder / ".."), std::nullopt);
}

}  // namespace CV_TEST_NS
