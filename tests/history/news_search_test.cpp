/*
 * Checks how the news search dialog's inputs become search criteria, how the search state words
 * its status line, and how story text is prepared for display. Most cases sit in tables of input
 * and expected result; the status test instead depends on call order, as each Tick moves the dots
 * on.
 */
#include "history/news/news_search.h"

#include <gtest/gtest.h>

namespace CV_TEST_NS {

using ECheck = CNewsSearchState::ECheck;

TEST(NewsSearchCriteria, LimitTargetLogicAndTimesAreReadAsTheDialogShowsThem) {
  struct Case {
    const char* limit;
    ECheck check;
    int16_t value;
  } cases[] = {{"All", ECheck::kOk, 0},
               {"10", ECheck::kOk, 10},
               {"999", ECheck::kOk, 999},
               {"1000", ECheck::kLimitTooLarge, 0},
               {"-5", ECheck::kOk, 0},
               {" 50 items", ECheck::kOk, 50},
               {"99999999999999", ECheck::kLimitTooLarge, 0}};
  for (const Case& c : cases) {
    CNewsSearchCriteria out;
    // A text that does not start with a number, and a negative number, both give limit 0; trailing
    // words are ignored, so " 50 items" gives 50.
    EXPECT_EQ(CNewsSearchState::MakeCriteria(true, "bank", 0, 0, c.limit, 1, 2, out), c.check) << c.limit;
    if (c.check == ECheck::kOk) {
      EXPECT_EQ(out.limit, c.value) << c.limit;
    }
  }
  CNewsSearchCriteria out;
  EXPECT_EQ(CNewsSearchState::MakeCriteria(false, "bank", 0, 0, "10", 1, 2, out), ECheck::kOffline);
  EXPECT_EQ(CNewsSearchState::MakeCriteria(true, " \t ", 0, 0, "10", 1, 2, out), ECheck::kNoKeyword);
  // Blanks around the keyword are cut, index 1 selects target 'B' and index 2 logic 'O', and the
  // reversed times 500 and 100 come out in ascending order.
  ASSERT_EQ(CNewsSearchState::MakeCriteria(true, " oil ", 1, 2, "20", 500, 100, out), ECheck::kOk);
  EXPECT_EQ(out.keyword, "oil");
  EXPECT_EQ(out.target, 'B');
  EXPECT_EQ(out.logic, 'O');
  EXPECT_EQ(out.fromTime, 100);
  EXPECT_EQ(out.toTime, 500);
}

TEST(NewsSearchState, StatusDotsCycleWhileSearching) {
  CNewsSearchState s;
  EXPECT_EQ(s.Tick(), "Ready");
  s.Begin();
  EXPECT_EQ(s.Tick(), "Searching");
  EXPECT_EQ(s.Tick(), "Searching.");
  EXPECT_EQ(s.Tick(), "Searching..");
  // The fourth tick wraps back to no dots.
  EXPECT_EQ(s.Tick(), "Searching");
  CNewsList empty;
  EXPECT_TRUE(s.OnSearchResult(&empty, "SN_FINISH"));
  EXPECT_EQ(s.Tick(), "0 news be found");
}

TEST(StoryText, LineBreaksAreMadeWholeAndTheTextIndented) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\nb", "    a\r\nb\r\n"},
      {"a\rb", "    a\r\nb\r\n"},
      {"a\r\nb", "    a\r\nb\r\n"},
      {"a\n\r\nb\r", "    a\r\n\r\nb\r\n\r\n"},
      {"", "    \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareStoryText(c.in), c.out) << c.in;
}

TEST(StoryText, CodePageFollowsTheStoryAndInterfaceLanguage) {
  struct Case {
    char lang;
    int ui;
    int page;
    int conversion;
  } cases[] = {{'C', 1, 950, 0}, {'C', 2, 950, 0}, {'C', 3, 936, 1}, {'E', 2, 1252, 0},
               {'S', 2, 936, 2}, {'S', 3, 936, 0}, {'X', 1, 0, 0}};
  for (const Case& c : cases) {
    // Starting at -1 proves that the call writes the conversion, even when it is 0.
    int conv = -1;
    EXPECT_EQ(StoryCodePage(c.lang, c.ui, &conv), c.page) << c.lang << c.ui;
    EXPECT_EQ(conv, c.conversion) << c.lang << c.ui;
  }
}

}  // namespace CV_TEST_NS
