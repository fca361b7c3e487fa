// Page files: the kind table, the bytes of a page file per kind (portfolio
// pages have no kind word), names and paths, and deleting old files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/strings.h"
#include "shell/view/page_file.h"
#include "shell/view/view_strings.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

TEST(ViewPageFile, KindTable) {
  struct Case {
    const char* className;
    int index;
    const char* ext;
    bool saveView, saveAs;
  } cases[] = {
      {"CCorvantiViewChart", 1, "cht", true, true},     {"CCorvantiViewForex", 2, "frx", true, true},
      {"CCorvantiViewFullpage", 3, "fpg", true, true},  {"CCorvantiViewMonitor", 4, "mon", true, true},
      {"CCorvantiViewIntraDay", 5, "ind", true, true},  {"CCorvantiViewOption", 6, "opt", true, true},
      {"CCorvantiViewPortfolio", 7, "pfl", true, true}, {"CCorvantiViewText", 8, "txt", true, false},
  };
  RegisterViewStrings();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    const CPageFileKind* kind = FindPageFileKind(c.className);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->filterIndex, c.index);
    EXPECT_STREQ(kind->extension, c.ext);
    EXPECT_EQ(kind->saveView, c.saveView);
    EXPECT_EQ(kind->saveAsView, c.saveAs);
    // The filter list of every language names the same extension at the
    // kind's index.
    for (int language = 1; language <= 3; ++language)
      EXPECT_EQ(FilterExtension(LoadResString(IDS_PAGE_FILE_FILTER, language), kind->filterIndex),
                std::string(".") + c.ext);
  }
  EXPECT_EQ(FindPageFileKind("CCorvantiView"), nullptr);
  EXPECT_EQ(FindPageFileKind("CCorvantiViewMessage"), nullptr);
  EXPECT_EQ(FindPageFileKind("ccorvantiviewchart"), nullptr);
}

TEST(ViewPageFile, BytesPerKind) {
  const std::string archive("\x03\x00\xAA", 3);
  // Chart kind 1656 (0x0678) in front of the archive, little-endian.
  EXPECT_EQ(BuildPageFile(1656, "CCorvantiViewChart", archive), std::string("\x78\x06\x03\x00\xAA", 5));
  // Full page kind 12040 (0x2F08).
  EXPECT_EQ(BuildPageFile(12040, "CCorvantiViewFullpage", archive), std::string("\x08\x2F\x03\x00\xAA", 5));
  // A negative kind keeps its 16 bits.
  EXPECT_EQ(BuildPageFile(-2, "CCorvantiViewMonitor", ""), std::string("\xFE\xFF", 2));
  // Portfolio pages begin with their archive, whatever kind the view holds.
  EXPECT_EQ(BuildPageFile(1664, "CCorvantiViewPortfolio", archive), archive);
  EXPECT_FALSE(PageFileHasKindWord("CCorvantiViewPortfolio"));
  EXPECT_TRUE(PageFileHasKindWord("CCorvantiViewText"));
}

TEST(ViewPageFile, FilterExtensionEdges) {
  const std::string filter = "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|";
  EXPECT_EQ(FilterExtension(filter, 1), ".cht");
  EXPECT_EQ(FilterExtension(filter, 2), ".frx");
  EXPECT_EQ(FilterExtension(filter, 3), "");
  EXPECT_EQ(FilterExtension(filter, 0), "");
  EXPECT_EQ(FilterExtension("ab)", 1), "");
}

TEST(ViewPageFile, TitlesAndTabRenaming) {
  EXPECT_EQ(PageFileTitle("/home/u/pages/mypage.mon"), "mypage.mon");
  EXPECT_EQ(PageFileTitle("C:\\CV32\\old.cht"), "old.cht");
  EXPECT_EQ(PageFileTitle("bare.fpg"), "bare.fpg");
  EXPECT_FALSE(RenamesTabOnSave(".cht"));
  EXPECT_FALSE(RenamesTabOnSave("CHT"));
  EXPECT_TRUE(RenamesTabOnSave(".mon"));
  EXPECT_TRUE(RenamesTabOnSave(".pfl"));
}

// A full path counts only as the user chose it; one that a page or list
// names stays inside the program folder, whatever it says.
TEST(ViewPageFile, ResolvePagePathKeepsFullPathsOnlyWhenChosen) {
  const std::filesystem::path folder = "/data/cv";
  struct Case {
    std::string name;
    const char* chosen;  // "" when refused
    const char* named;
  };
  const Case cases[] = {
      {"a.mon", "/data/cv/a.mon", "/data/cv/a.mon"},
      // Case is kept: on Linux another case is another file.
      {"/home/u/My Pages/Mine.FPG", "/home/u/My Pages/Mine.FPG", "/data/cv/Mine.FPG"},
      {"/a/b/../c.mon", "/a/c.mon", "/data/cv/c.mon"},
      {"/etc/cron.d/corvanti", "/etc/cron.d/corvanti", "/data/cv/corvanti"},
      {"/", "/", ""},
      {"/etc/..", "/", ""},
      {"/tmp/", "/tmp/", ""},
      {"../a.mon", "", ""},
      {"sub/a.mon", "", ""},
      {"..\\x.fpg", "", ""},
      {"C:x.fpg", "", ""},
      {".", "", ""},
      {"..", "", ""},
      {"", "", ""},
      {std::string("/tmp/a\nb.mon"), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePagePath(folder, c.name, EPageName::kChosen).value_or(""), std::filesystem::path(c.chosen))
        << c.name;
    EXPECT_EQ(ResolvePagePath(folder, c.name, EPageName::kNamedByFile).value_or(""), std::filesystem::path(c.named))
        << c.name;
  }
}

TEST(ViewPageFile, WriteKeepsTheOldFileOnFailureAndDeleteReportsEachFailure) {
  testsupport::TempHome home;
  const std::filesystem::path folder = GetProgramFolder();
  const auto page = folder / "a.mon";
  ASSERT_TRUE(WritePageFile(page, "old"));
  ASSERT_TRUE(WritePageFile(page, "new"));
  std::string error;
  EXPECT_FALSE(WritePageFile(folder / "missing" / "b.mon", "x", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFileBounded(page, 100).value_or(""), "new");

  std::ofstream(folder / "b.cht") << "b";
  const std::vector<std::string> failed =
      DeleteFiles({page.string(), (folder / "gone.cht").string(), (folder / "b.cht").string()});
  EXPECT_EQ(failed, std::vector<std::string>{(folder / "gone.cht").string()});
  EXPECT_FALSE(std::filesystem::exists(page));
  EXPECT_FALSE(std::filesystem::exists(folder / "b.cht"));
}

}  // namespace CV_TEST_NS
