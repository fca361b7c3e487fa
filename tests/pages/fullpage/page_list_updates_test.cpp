/*
 * Runs CPageListUpdates against small files on disk: a list of page names with versions, and the
 * page files whose versions and descriptions it reads. Each test gets its own folder, fills it
 * through Write and only then builds the list, because the constructor already reads
 * UpdatePagelist.txt. The answers depend on the list alone in the first two tests, and on the list
 * together with the folder's page files in the third.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pages/fullpage/page_list_updates.h"

namespace CV_TEST_NS {

namespace fs = std::filesystem;

class PageListFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() /
            ("cv_pagelist_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // A run that was cut short leaves its folder behind, and a stale page file there would change
    // which pages count as missing.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  void Write(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" as written on every platform; the temporary stream closes the file
    // at the end of the statement, so it is complete before anything reads it.
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  fs::path m_dir;
};

TEST_F(PageListFolder, ListAnswersWhetherAPageIsOutOfDate) {
  Write("UpdatePagelist.txt",
        "quote.fpg 12\r\n"
        "lonely\n"
        "dup.fpg 3\n"
        "dup.fpg 7\n"
        "bad.fpg abc\n" +
            std::string(52, 'x') +
            ".fpg 9\n"
            "  spaced.fpg   4   extra\n");
  CPageListUpdates list(m_dir);
  struct Case {
    const char* name;
    int version;
    bool newer;
  } cases[] = {
      {"QUOTE.FPG", 11, true}, {"quote.fpg", 12, false}, {"quote.fpg", 0, true}, {"missing.fpg", 0, false},
      {"dup.fpg", 5, true},    {"dup.fpg", 7, false},    {"bad.fpg", -1, true},  {"bad.fpg", 0, false},
      {"spaced.fpg", 3, true}, {"", 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(list.IsNewerListed(c.name, c.version), c.newer) << c.name << " " << c.version;
  EXPECT_FALSE(list.IsNewerListed(std::string(52, 'x') + ".fpg", 0)) << "words over 51 bytes are skipped";
}

TEST_F(PageListFolder, MissingListKeepsWhatWasRead) {
  Write("UpdatePagelist.txt", "quote.fpg 12\n");
  CPageListUpdates list(m_dir);
  fs::remove(m_dir / "UpdatePagelist.txt");
  EXPECT_FALSE(list.Read());
  EXPECT_TRUE(list.IsNewerListed("quote.fpg", 1));
  CPageListUpdates empty(m_dir / "none");
  EXPECT_EQ(empty.Count(), 0u);
}

// The pages to fetch keep the list's spelling: the server's files and the
// program folder tell case apart.
TEST_F(PageListFolder, PagesToFetchAreTheMissingAndOlderOnesAsListed) {
  Write("UpdatePagelist.txt", "Warrant.tab 1\nCurrent.fpg 4\nOlder.fpg 4\n../up.fpg 1\n");
  Write("Current.fpg", "!@#$&*FullPage\n99 4        Current\n");
  Write("Older.fpg", "!@#$&*FullPage\n99 3        Older\n");
  CPageListUpdates list(m_dir);
  // Current.fpg has the listed version 4, Older.fpg has 3, and Warrant.tab has no file. The name
  // with "../" is left out although it is missing too, and the result is not in the list's order.
  EXPECT_EQ(list.PagesToFetch(1), (std::vector<std::string>{"Older.fpg", "Warrant.tab"}));
}

TEST_F(PageListFolder, DescriptionFollowsTheMarkerAndTheLanguage) {
  // Record 99: version from column 4, text from column 13; record 1099:
  // version from column 6, text from column 15.
  Write("both.fpg",
        "!@#$^*FullPage\n"
        "short\n"
        "1099 17 xxxxxxChinese text\n"
        "99 15 xxxxxxEnglish text\n");
  // The fifth character of the first line differs: with '&' record 99 is used even for language 2,
  // although a 1099 record stands before it.
  Write("english.fpg",
        "!@#$&*FullPage\n"
        "1099 17 xxxxxxChinese text\n"
        "99 5  xxxxxxOnly English\n");
  Write("none.fpg", "!@#$^*FullPage\n99 ab\n");
  Write("binary.fpg", std::string("\x08\x2f\x09\x00", 4));
  int version = -1;
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "both.fpg", version, 1), "English text ");
  EXPECT_EQ(version, 15);
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "both.fpg", version, 3), "Chinese text ");
  EXPECT_EQ(version, 17);
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "english.fpg", version, 2), "Only English ");
  EXPECT_EQ(version, 5);
  // version still holds 5 here, so the 0 checked below must come from these calls.
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "none.fpg", version, 1), "");
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "binary.fpg", version, 1), "");
  EXPECT_EQ(version, 0);
  // A file that cannot be found gives the single byte 2, which sets it apart from a page without a
  // description.
  EXPECT_EQ(CPageListUpdates::ReadPageDescription(m_dir / "gone.fpg", version, 1), std::string(1, '\x02'));
}

}  // namespace CV_TEST_NS
