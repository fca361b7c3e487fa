/*
 * Checks the rules behind a page's commands as plain functions: strings, numbers or a filled
 * caption struct go in, and a grant, symbol, caption, size or file name comes out. Nothing is
 * shared between the tests, so they can run in any order. The case tables sit on the edges of each
 * rule, where a changed comparison shows first.
 */
#include "pages/fullpage/page_commands.h"
#include "platform/textconv.h"

#include <gtest/gtest.h>

namespace CV_TEST_NS {

// The eighth character alone decides float copy: a seven-character string is too short to grant
// it, and a 2 there is no grant, only a 1. Position 0 grants nothing, even when the string starts
// with 1.
TEST(PageCommandRules, TheServiceStringGrantsByPosition) {
  struct Case {
    const char* service;
    size_t position;
    bool granted;
  } cases[] = {
      {"01000000", kServiceDataExport, true}, {"00000000", kServiceDataExport, false},
      {"0", kServiceDataExport, false},       {"", kServiceDataExport, false},
      {"00000001", kServiceFloatCopy, true},  {"0100000", kServiceFloatCopy, false},
      {"11111112", kServiceFloatCopy, false}, {"1", 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ServiceGrants(c.service, c.position), c.granted) << c.service << " @" << c.position;
}

TEST(PageCommandRules, ARightClickedNumberBecomesAHongKongCode) {
  // A leading number above zero is enough for the prefix, so "12AB" becomes "H12AB", while "0" and
  // "-3" stay as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"5", "H5"}, {"700", "H700"}, {"ABC", "ABC"}, {"0", "0"}, {"-3", "-3"}, {"", ""}, {"12AB", "H12AB"},
  };
  for (const auto& [context, symbol] : cases) EXPECT_EQ(ContextMenuSymbol(context), symbol) << context;
}

TEST(PageCommandRules, RelatedEntriesSplitAtTheFirstTilde) {
  EXPECT_EQ(RelatedPageTitle("Banks~banks.fpg"), "Banks");
  EXPECT_EQ(RelatedPageFile("Banks~banks.fpg"), "banks.fpg");
  EXPECT_EQ(RelatedPageTitle("plain.fpg"), "plain.fpg");
  EXPECT_EQ(RelatedPageFile("plain.fpg"), "plain.fpg");
  EXPECT_EQ(RelatedPageFile("A~b~c.fpg"), "b~c.fpg");
}

TEST(PageCommandRules, TheTabTitleFollowsTheLanguageOnlyWhileItNamesThePage) {
  struct Case {
    const char* tab;
    const char* symbol;
    int language;
    const char* title;
  } cases[] = {
      // The tab shows one of the page's own names: the title of the language.
      {"quote.fpg", "", 1, "Quote"},
      {"Quote", "", 2, "\xA6\xE6"},
      {"\xA6\xE6", "", 1, "Quote"},
      // Something else: the current symbol without trailing blanks, else as is.
      {"Mine", "00005     ", 1, "00005"},
      {"Mine", "", 1, "Mine"},
      {"", "", 1, ""},
  };
  for (const Case& c : cases) {
    CPageCaptionInput in;
    in.tabTitle = c.tab;
    in.pageFileName = "quote.fpg";
    in.englishTitle = "Quote";
    in.chineseTitle = "\xA6\xE6";
    in.currentSymbol = c.symbol;
    in.uiLanguage = c.language;
    EXPECT_EQ(PageCaptionFor(in), c.title) << c.tab << " / " << c.symbol;
  }
}

TEST(PageCommandRules, APageWithoutTitlesKeepsAnEmptyTabItsSymbol) {
  CPageCaptionInput in;
  in.pageFileName = "x.fpg";
  in.currentSymbol = "HSI  ";
  EXPECT_EQ(PageCaptionFor(in), "HSI") << "empty names never match an empty tab";
}

// The tab holds the page's file name, which would otherwise give the title "Quote"; the warrant
// flag has to win over that match.
TEST(PageCommandRules, AWarrantPageIsNamedAsTheWarrantLayoutWhateverItShows) {
  CPageCaptionInput in;
  in.tabTitle = "quote.fpg";
  in.pageFileName = "quote.fpg";
  in.englishTitle = "Quote";
  in.currentSymbol = "00005";
  in.warrantPage = true;
  EXPECT_EQ(PageCaptionFor(in), "WT");
  in.uiLanguage = 2;
  EXPECT_EQ(PageCaptionFor(in), "\xBB{\xAA\xD1\xC3\xD2");
  in.gbSystem = true;
  EXPECT_EQ(PageCaptionFor(in), Big5ToGB("\xBB{\xAA\xD1\xC3\xD2"));
  // Proves that the conversion changes these bytes; without it the check above would also pass if
  // the GB flag were ignored.
  EXPECT_NE(PageCaptionFor(in), "\xBB{\xAA\xD1\xC3\xD2");
}

// The widths are bands, not minimums: 1000 to 1024 and 700 to 800 have their own sizes, and 1025
// drops to 640 by 480 instead of taking the largest.
TEST(PageCommandRules, PrintedPagesMapOntoThreeLogicalSizes) {
  const std::pair<int, CGadgetSize> cases[] = {
      {1024, {1024, 768}}, {1000, {1024, 768}}, {1025, {640, 480}}, {999, {640, 480}}, {900, {640, 480}},
      {800, {800, 600}},   {700, {800, 600}},   {699, {640, 480}},  {0, {640, 480}},
  };
  for (const auto& [width, size] : cases) EXPECT_EQ(PrintLogicalSize(width), size) << width;
}

// The whole market code must match, in either case: "kl" finds its file, but "HKG" does not pass
// as "HK".
TEST(PageCommandRules, OnlyHongKongAndKualaLumpurHaveSignalFiles) {
  EXPECT_EQ(SignalFileForMarket("HK"), "hkse_signal.dat");
  EXPECT_EQ(SignalFileForMarket("kl"), "klse_signal.dat");
  EXPECT_EQ(SignalFileForMarket("LME"), "");
  EXPECT_EQ(SignalFileForMarket("HKG"), "");
  EXPECT_FALSE(HasStockSelection(""));
}

}  // namespace CV_TEST_NS
