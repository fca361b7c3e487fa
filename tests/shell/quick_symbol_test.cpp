/*
 * Checks the text rules behind the quick symbol bar: recognising racing codes and naming their
 * series, completing a symbol with its market prefix, and keeping the history of entries. The
 * functions work on plain text, so input and result stand side by side in tables, while the
 * history is one object followed through a sequence of calls.
 */
#include "shell/quick/quick_symbol.h"

#include <gtest/gtest.h>

namespace CV_TEST_NS {

TEST(QuickSymbol, RacingCodesAreRecognisedAfterTrimCaseAndOneLeadingM) {
  struct Case {
    const char* text;
    bool winPlace;
    bool quinella;
    int horse;
  };
  // Only one leading M is removed, so "MMR1W" fails. Win and place codes go up to race 12,
  // quinella codes up to race 6 and horse 14, and a blank inside a code spoils it.
  const Case cases[] = {
      {"  r3w ", true, false, -1}, {"R12P", true, false, -1},  {"MR1W", true, false, -1},  {"mr1w", true, false, -1},
      {"MMR1W", false, false, -1}, {"R13W", false, false, -1}, {"R0W", false, false, -1},  {"R2Q5", false, true, 5},
      {"r6q14", false, true, 14},  {"MR1Q1", false, true, 1},  {"R7Q1", false, false, -1}, {"R1Q15", false, false, -1},
      {"R1Q0", false, false, -1},  {"", false, false, -1},     {"M", false, false, -1},    {"R1 W", false, false, -1},
  };
  for (const Case& c : cases) {
    // Starts at a value that is never expected, which proves that a failed match writes -1 and
    // doesn't leave the variable as it was.
    int horse = 99;
    EXPECT_EQ(IsWinPlaceCode(c.text), c.winPlace) << c.text;
    EXPECT_EQ(IsQuinellaCode(c.text, horse), c.quinella) << c.text;
    EXPECT_EQ(horse, c.horse) << c.text;
  }
}

// The 24 codes are 12 races for W followed by 12 for P. The 84 are 6 races of 14 horses, with the
// horse running fastest, so index 14 starts race 2.
TEST(QuickSymbol, TablesHoldTheirCodesInOrder) {
  ASSERT_EQ(WinPlaceCodes().size(), 24u);
  EXPECT_EQ(WinPlaceCodes()[0], "R1W");
  EXPECT_EQ(WinPlaceCodes()[11], "R12W");
  EXPECT_EQ(WinPlaceCodes()[12], "R1P");
  ASSERT_EQ(QuinellaCodes().size(), 84u);
  EXPECT_EQ(QuinellaCodes()[13], "R1Q14");
  EXPECT_EQ(QuinellaCodes()[14], "R2Q1");
  EXPECT_EQ(QuinellaCodes()[83], "R6Q14");
}

TEST(QuickSymbol, RacingSeriesKeepTheCodeAsTypedAndSkipTheQuinellaHorse) {
  EXPECT_EQ(RacingSeriesName("MR1W", 14), "MR1W.14");
  EXPECT_EQ(RacingHorses(false, -1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(RacingHorses(true, 5), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  EXPECT_EQ(RacingHorses(true, 14).size(), 13u);
}

// The result is padded to a multiple of ten: the 12 characters of "HABCDEFGHIJK" grow to 20. Blank
// input stays empty and gets no prefix.
TEST(QuickSymbol, EmptyViewPrefixesTheMarketOnlyAtTheStart) {
  struct Case {
    const char* text;
    int market;
    const char* expected;
  };
  const Case cases[] = {
      {" 5 ", 0, "H5        "},
      {"h5", 0, "H5        "},    // already carries the prefix
      {"0HK1", 0, "H0HK1     "},  // "H" inside the code is no prefix
      {"ABCS", 4, "SABCS     "},  // likewise "S"
      {"SIBM", 1, "SIBM      "},
      {"600000", 3, "SZ600000  "},
      {"1155", 2, "KL1155    "},
      {"7", 9, "H7        "},  // an unknown market counts as "H"
      {"ABCDEFGHIJK", 0, "HABCDEFGHIJK        "},
      {"   ", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EmptyViewSymbol(c.text, c.market), c.expected) << c.text;
}

TEST(QuickSymbol, HistoryKeepsOneEntryPerSymbolMostRecentFirstAndAtMostThirty) {
  CQuickHistory history;
  history.SetSymbol("");
  EXPECT_TRUE(history.Entries().empty());
  history.SetSymbol("5");
  history.SetSymbol("700");
  // Entering a known symbol again moves it to the front and adds no second entry.
  history.SetSymbol("5");
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"5", "700"}));
  history.SetSymbol("700 ");  // the bar normalises; the history compares exactly
  EXPECT_EQ(history.Entries().size(), 3u);
  // Forty new symbols push out all the older entries and the first ten of their own, S0 to S9.
  for (int i = 0; i < 40; ++i) history.SetSymbol("S" + std::to_string(i));
  ASSERT_EQ(history.Entries().size(), 30u);
  EXPECT_EQ(history.Entries().front(), "S39");
  EXPECT_EQ(history.Entries().back(), "S10");
  EXPECT_TRUE(history.Remove("S20"));
  EXPECT_FALSE(history.Remove("S20"));
  EXPECT_EQ(history.Entries().size(), 29u);
}

}  // namespace CV_TEST_NS
