// The page commands' tables: tab captions, page kinds, page file names and
// the web pages the Functions menu opens. What each page command does is
// tried on a real frame (ui/frame_page_commands_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "platform/strings.h"
#include "platform/textconv.h"
#include "shell/frame/page_captions.h"
#include "shell/frame/page_commands.h"
#include "shell/frame/page_kinds.h"

namespace CV_TEST_NS {

// Several classes may share one caption: the full page pair both give 16571 and the two chart
// classes 16570. A name that is not in the table gives 16585, the EMPTY caption, rather than an
// error, and so does the empty name.
TEST(FramePageCaptions, EveryPageClassHasItsCaptionAndOthersAreEmpty) {
  const struct {
    const char* className;
    int id;
  } cases[] = {
      {"CCorvantiViewMonitor", 16569},
      {"CCorvantiViewFullpage", 16571},
      {"CCorvantiViewFpage", 16571},
      {"CCorvantiViewForex", 16568},
      {"CCorvantiViewChart", 16570},
      {"CCorvantiViewChartViewer", 16570},
      {"CCorvantiViewMessage", 16575},
      {"CCorvantiViewPortfolio", 16584},
      {"CCorvantiViewHeadLine", 16593},
      {"CCorvantiViewIntraDay", 16572},
      {"CCorvantiViewOption", 16558},
      {"CCorvantiViewTrade", 16600},
      {"CCorvantiViewBrowser", 16610},
      {"CCorvantiViewFilter", 16608},
      {"CCorvantiViewMinder", 16609},
      {"CCorvantiViewAHDiff", 16611},
      {"CCorvantiViewFuture", 16612},
      {"CCorvantiViewText", 16613},
      // Class names compare exactly: a differently cased name is no page class.
      {"CCorvantiView", 16585},
      {"ccorvantiviewchart", 16585},
      {"CCorvantiViewNews", 16585},
      {"", 16585},
  };
  for (const auto& c : cases) EXPECT_EQ(GetPageClassCaptionId(c.className), c.id) << c.className;
}

TEST(FramePageCaptions, TextsInTheThreeLanguagesAreInTheirCodePages) {
  // The texts are looked up by id, so they have to be registered before the first LoadResString
  // call.
  RegisterPageStrings();
  // The Chinese texts are checked through the encoders, not byte for byte:
  // a table typed in the wrong code page shows here as other characters.
  const struct {
    int id;
    const char* english;
    const char* traditional;  // UTF-8
    const char* simplified;   // UTF-8
  } cases[] = {
      {16568, "Forex", "外匯頁", "外汇页"},
      {16570, "Chart", "即市圖", "即市图"},
      {16571, "FullPage", "資訊全頁", "资讯全页"},
      {16584, "PORTFOLIO", "盈虧試算表", "盈亏试算表"},
      {16593, "Headline", "新聞", "新闻"},
      {16608, "Stock Filter", "成交異動個股", "成交异动个股"},
      {16600, "Maker", "Maker", "Maker"},
      {16613, "Text", "Text", "文本"},
      {16585, "EMPTY", "(無)", "(无)"},
      {10344, "File not found ! ! !", "File not found ! ! !", "File not found ! ! !"},
  };
  for (const auto& c : cases) {
    // Language 1 is compared as it is. Language 2 is stored in Big5 and language 3 in GB, so each
    // goes through its own converter before it is compared with the UTF-8 text in the table.
    EXPECT_EQ(LoadResString(c.id, 1), c.english) << c.id;
    EXPECT_EQ(ToUtf8FromBig5(LoadResString(c.id, 2)), c.traditional) << c.id;
    EXPECT_EQ(ToUtf8FromGB(LoadResString(c.id, 3)), c.simplified) << c.id;
  }
}

// The kinds are matched one by one, not as ranges: 12038 and 12040 are full pages while 12039
// between them is nothing, and 1658 is no view although 1657 is. Unknown kinds give a null
// pointer, which callers have to test for.
TEST(FramePageKinds, KindWordsNameTheirViewClassOnly) {
  const struct {
    int kind;
    const char* className;  // null: no view
  } cases[] = {
      {1656, "CCorvantiViewChart"},
      {1657, "CCorvantiViewForex"},
      {1664, "CCorvantiViewMonitor"},
      {1669, "CCorvantiViewTrade"},
      {1670, "CCorvantiViewHeadLine"},
      {1671, "CCorvantiViewIntraDay"},
      {1672, "CCorvantiViewOption"},
      {1673, "CCorvantiViewText"},
      {12038, "CCorvantiViewFullpage"},
      {12040, "CCorvantiViewFullpage"},
      {0, nullptr},
      {1658, nullptr},
      {1674, nullptr},
      {12039, nullptr},
      {-1656, nullptr},
      {65535, nullptr},
  };
  for (const auto& c : cases) {
    const char* got = GetPageKindClass(c.kind);
    // Null needs a branch of its own. EXPECT_EQ on two char pointers compares addresses, which is
    // right for null, while the names have to be compared by their characters.
    if (c.className == nullptr)
      EXPECT_EQ(got, nullptr) << c.kind;
    else
      EXPECT_STREQ(got, c.className) << c.kind;
  }
}

TEST(FramePageKinds, FileFormIsChosenByTheLastExtensionInAnyCase) {
  EXPECT_EQ(GetPageFileForm("data.prn"), EPageFileForm::kChartImport);
  EXPECT_EQ(GetPageFileForm("/home/u/DATA.PRN"), EPageFileForm::kChartImport);
  EXPECT_EQ(GetPageFileForm("mine.Pfl"), EPageFileForm::kPortfolio);
  // Only the last extension counts, so this is a .txt file. The next name has no dot and therefore
  // no extension at all.
  EXPECT_EQ(GetPageFileForm("a.prn.txt"), EPageFileForm::kByKind);
  EXPECT_EQ(GetPageFileForm("prn"), EPageFileForm::kByKind);
  EXPECT_EQ(GetPageFileForm("hkexs.fpg"), EPageFileForm::kByKind);
}

TEST(FramePageKinds, PageFileTabNames) {
  // The tab shows the part after the last slash, extension included; a name without a folder stays
  // as it is.
  EXPECT_EQ(PageFileTabName("/home/u/pages/hkexs.fpg"), "hkexs.fpg");
  EXPECT_EQ(PageFileTabName("mine.mon"), "mine.mon");
}

TEST(FramePageKinds, OnlyTheOptionPseudoPageNameGoesToTheOptionChain) {
  // Case and trailing blanks or tabs are ignored. A leading blank is not, nor is a name that is
  // longer or shorter by a letter.
  for (const char* yes : {"OPTION.PAGE", "option.page", "Option.Page   ", "OPTION.PAGE\t"})
    EXPECT_TRUE(IsOptionChainPageName(yes)) << yes;
  for (const char* no : {" OPTION.PAGE", "OPTION.PAGES", "option.pag", "", "option.fpg"})
    EXPECT_FALSE(IsOptionChainPageName(no)) << no;
}

TEST(FramePageCommands, FileFiltersBecomeDialogFilterLines) {
  // A filter alternates names and patterns separated by bars, and each pair becomes one line of
  // the dialog's filter text. A name that already shows its pattern is not given it twice.
  EXPECT_EQ(FileFilterToDialogFilters(kOpenViewFilter), "Full page Files (*.fpg)");
  RegisterPageStrings();
  const std::string open = FileFilterToDialogFilters(LoadResString(IDS_OPEN_FILE_FILTER, 1));
  EXPECT_EQ(open,
            "Chart Files (*.cht)\nForex Rates(*.frx)\nFullpage Files(*.fpg)\nMonitor Files(*.mon)\n"
            "Intraday Files(*.ind)\nOption Files(*.opt)\nPortfolio Files(*.pfl)\nText file(*.txt)\n"
            "Import Data(*.prn)\nAll Files(*.*)");
  // A name without its pattern in parentheses gets it; a dangling name is dropped.
  EXPECT_EQ(FileFilterToDialogFilters("Pages|*.fpg;*.tab|Dangling"), "Pages (*.fpg *.tab)");
  EXPECT_EQ(FileFilterToDialogFilters(""), "");
}

// The popup starts 5 left of and 20 below the mouse. If it would cross the right or bottom edge,
// that start is moved back by the popup's own size: 1900 - 5 - 200 = 1695 and 1000 + 20 - 150 =
// 870. What is then still negative becomes 0, as with 2 - 5 = -3.
TEST(FramePageCommands, OpenFilePopupStaysOnTheScreen) {
  const struct {
    int mx, my, w, h;
    int x, y;
  } cases[] = {
      {100, 100, 200, 150, 95, 120},                                // below and left of the mouse
      {1900, 100, 200, 150, 1695, 120},                             // past the right edge: to the left of the mouse
      {100, 1000, 200, 150, 95, 870},                               // past the bottom: above
      {1900, 1000, 200, 150, 1695, 870}, {2, 10, 200, 150, 0, 30},  // negative x becomes 0
      {100, 30, 200, 1200, 95, 0},                                  // taller than the room above: y becomes 0
  };
  for (const auto& c : cases) {
    const CPopupPlace place = PlacePopupNearMouse(c.mx, c.my, c.w, c.h, 1920, 1080);
    EXPECT_EQ(place.x, c.x) << c.mx << "," << c.my;
    EXPECT_EQ(place.y, c.y) << c.mx << "," << c.my;
  }
}

// The page name is appended to the base as it stands, so the base brings its own closing slash.
// The scheme is recognised in any case and keeps its spelling.
TEST(FramePageCommands, WebPagesOpenOnlyFromWebAddresses) {
  EXPECT_EQ(MakeWebPageAddress("https://www.net.example/en/", "announcement"),
            "https://www.net.example/en/announcement");
  EXPECT_EQ(MakeWebPageAddress("HTTP://net.example/", "news"), "HTTP://net.example/news");
  // These give an empty address: no scheme, a scheme other than the two web ones, no host after
  // the scheme, or a blank or line break inside the address.
  for (const char* bad : {"", "http://", "ftp://net.example/", "file:///etc/passwd", "javascript:alert(1)",
                          "http://net.example/ -x", "https://net.example/\n", "/usr/bin/browser"})
    EXPECT_EQ(MakeWebPageAddress(bad, "news"), "") << bad;
  // Language 1 takes the first base address, and both Chinese languages share the second.
  EXPECT_EQ(AnnouncementAddress(1, "https://e.example/", "https://c.example/"), "https://e.example/announcement");
  EXPECT_EQ(AnnouncementAddress(2, "https://e.example/", "https://c.example/"), "https://c.example/announcement");
  EXPECT_EQ(AnnouncementAddress(3, "https://e.example/", "https://c.example/"), "https://c.example/announcement");
  // Here a flag makes the choice instead of a language number: true takes the first base, false
  // the second.
  EXPECT_EQ(NewsPageAddress(true, "https://e.example/", "https://c.example/"), "https://e.example/news");
  EXPECT_EQ(NewsPageAddress(false, "https://e.example/", "https://c.example/"), "https://c.example/news");
}

// The rank is the position in a fixed order, 0 to 3, with case ignored. The whole name must match,
// so a known name with something added gives -1, the value for a page outside the order.
TEST(FramePageCommands, ExchangePagesRankInTheirOrder) {
  EXPECT_EQ(ExchangePageRank("hkexs.fpg"), 0);
  EXPECT_EQ(ExchangePageRank("MAINLAND.FPG"), 1);
  EXPECT_EQ(ExchangePageRank("hkexw.fpg"), 2);
  EXPECT_EQ(ExchangePageRank("Warrant.tab"), 3);
  EXPECT_EQ(ExchangePageRank("hkexs.fpg.bak"), -1);
  EXPECT_EQ(ExchangePageRank(""), -1);
}

}  // namespace CV_TEST_NS
