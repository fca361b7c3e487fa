// The lists' look and their sorting of numbers with "K" and "M" suffixes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls/list_look.h"
#include "shell/controls/text_popup_text.h"

namespace CV_TEST_NS {

TEST(ListSortNumber, ReadsSuffixesBlanksAndNonNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  // Only the capitals K and M multiply, so "1.5k" stays 1.5. A number is read as far as it goes,
  // which gives 12 for "12abc", and text without one counts as 0, as do "nan" and "inf".
  const Case cases[] = {
      {"1.5M", 1500000.0}, {"900K", 900000.0}, {"2000", 2000.0}, {"2000  \t", 2000.0},
      {"12K ", 12000.0},   {"  3.25", 3.25},   {"-4K", -4000.0}, {"+7", 7.0},
      {"", 0.0},           {"abc", 0.0},       {"K", 0.0},       {"M", 0.0},
      {"12abc", 12.0},     {"1.5k", 1.5},      {"nan", 0.0},     {"inf", 0.0},
      {"1e3", 1000.0},     {"10M\r\n", 1e7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseSortNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(ListSortNumber, OrdersDescendingThenAscendingAndKeepsTies) {
  const std::vector<std::string> texts = {"2000", "900K", "1.5M", "n/a", "2K"};
  // Descending: 1.5M, 900K, 2000 and 2K (equal, original order), n/a (0).
  EXPECT_EQ(SortOrderByNumber(texts, true), (std::vector<int>{2, 1, 0, 4, 3}));
  // Each entry is the index of the text that belongs at that place. Ties keep their original order
  // here too, 0 before 4, so this is not the descending result read backwards, which would put 4
  // first.
  EXPECT_EQ(SortOrderByNumber(texts, false), (std::vector<int>{3, 0, 4, 1, 2}));
  EXPECT_TRUE(SortOrderByNumber({}, true).empty());
  // Texts that are no numbers never break the ordering.
  const std::vector<std::string> odd = {"nan", "inf", "-inf", "1", "nan"};
  // A real NaN compares false with everything and would break the strict ordering that a sort
  // needs. Read as 0, these four simply tie behind the 1.
  EXPECT_EQ(SortOrderByNumber(odd, true), (std::vector<int>{3, 0, 1, 2, 4}));
}

TEST(ListSortState, SameColumnReversesAnotherStartsDescending) {
  CListSortState s;
  EXPECT_EQ(s.GetSortColumn(), -1);
  s.OnColumnClick(2);
  EXPECT_EQ(s.GetSortColumn(), 2);
  EXPECT_TRUE(s.IsDescending());
  s.OnColumnClick(2);
  EXPECT_FALSE(s.IsDescending());
  // The direction was ascending at this point; a new column must not inherit it.
  s.OnColumnClick(1);
  EXPECT_EQ(s.GetSortColumn(), 1);
  EXPECT_TRUE(s.IsDescending());
}

TEST(ListLook, StripesAlternateAndTradeSideTints) {
  EXPECT_EQ(StripeColor(0), (CListRgb{246, 242, 238}));
  EXPECT_EQ(StripeColor(1), (CListRgb{244, 232, 223}));
  EXPECT_EQ(StripeColor(3), StripeColor(1));
  EXPECT_EQ(StripeColor(4), StripeColor(0));
  // Blanks around the letter are ignored, but what remains must be exactly one capital A or B;
  // otherwise there is no tint at all.
  EXPECT_EQ(TradeSideTint(" A "), (CListRgb{223, 255, 223}));
  EXPECT_EQ(TradeSideTint("B"), (CListRgb{255, 213, 216}));
  EXPECT_FALSE(TradeSideTint("AB"));
  EXPECT_FALSE(TradeSideTint(""));
  EXPECT_FALSE(TradeSideTint("a"));
}

TEST(TextPopupText, LoneLineBreaksBecomeCrLfAndTheSecondLineIsTheCaption) {
  struct Case {
    std::string in, body, caption;
  };
  // A final break is added even if the text already ends in one. An empty first line gives an
  // empty caption, as "\nsecond" shows.
  const Case cases[] = {
      {"Title\nCompany\nBody", "Title\r\nCompany\r\nBody\r\n", "Company"},
      {"a\r\nb\r\n", "a\r\nb\r\n\r\n", "b"},
      {"a\rb\n\nc", "a\r\nb\r\n\r\nc\r\n", "b"},
      {"\nsecond", "\r\nsecond\r\n", ""},
      {"one line", "one line\r\n", ""},
      {"", "\r\n", ""},
      {"x\n\r\ny", "x\r\n\r\ny\r\n", ""},
  };
  for (const Case& c : cases) {
    // The caption is taken from the normalised body, so PopupCaption is only given CR LF breaks
    // here.
    const std::string body = NormaliseLineBreaks(c.in);
    EXPECT_EQ(body, c.body) << c.in;
    EXPECT_EQ(PopupCaption(body), c.caption) << c.in;
  }
  const std::string longCaption = PopupCaption(NormaliseLineBreaks("t\n" + std::string(2000, 'x') + "\nrest"));
  // A caption is cut after 511 characters.
  EXPECT_EQ(longCaption, std::string(511, 'x'));
}

}  // namespace CV_TEST_NS
