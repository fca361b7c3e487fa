/*
 * Checks the helper functions behind the currency board: which flag a code gets, which rows are
 * shown, how stored buy and sell differences are read, and how font size and row height are worked
 * out. Apart from the font counter they are plain calls whose results depend on their arguments.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pages/forex/currency_board.h"
#include "pages/forex/currency_table.h"
#include "pages/forex/forex_grid.h"

namespace CV_TEST_NS {

TEST(CurrencyBoard, MapsBoardCodesToFlags) {
  struct Case {
    const char* code;
    const char* flagOf;  // table code, or "" for no flag
  } cases[] = {{"RM", "RTG"},  {"RMX", "RTG"},  {"RMB", "RMB"}, {"CNY", "RMB"}, {"RP", "RP"}, {"RPH", "RP"},
               {"HKD", "HKD"}, {"HKDX", "HKD"}, {"XYZ", ""},    {"BTHB", ""},   {"usd", ""},  {"", ""}};
  for (const Case& c : cases) {
    const int expected = *c.flagOf ? CodeToFlagIndex(c.flagOf) : -1;
    EXPECT_EQ(BoardFlagIndex(c.code), expected) << c.code;
  }
}

TEST(CurrencyBoard, GivesEachCodeOneRowFromItsFirstOccurrence) {
  const std::vector<std::string> codes = {"USD", "HKD", "JPY", "XYZ", "HKD", "CNY", "EUR"};
  // Three inputs drop out: JPY as the base currency, XYZ for having no flag, and the second HKD.
  // The source stays the position in the input, so CNY is row 2 but source 5.
  const std::vector<CBoardRow> rows = BoardRows("JPY", codes);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].code, "USD");
  EXPECT_EQ(rows[1].code, "HKD");
  EXPECT_EQ(rows[1].source, 1);
  EXPECT_EQ(rows[2].code, "CNY");
  EXPECT_EQ(rows[2].source, 5);
  EXPECT_EQ(rows[2].flag, CodeToFlagIndex("RMB"));
  EXPECT_EQ(rows[3].code, "EUR");
  EXPECT_TRUE(BoardRows("", {"XYZ"}).empty());
}

TEST(CurrencyBoard, AddsStoredDifferencesToTheRates) {
  const std::map<std::string, std::string> stored = {
      {"HKD", "0.05|-0.02"}, {"JPY", "|"}, {"EUR", "abc|1.5x"}, {"GBP", "0.5"}};
  const CBoardDifference hkd = BoardDifferenceOf(stored, "HKD");
  EXPECT_EQ(FormatRate(7.75 + hkd.buy), " 7.8000");
  EXPECT_EQ(FormatRate(7.80 + hkd.sell), " 7.7800");
  EXPECT_EQ(BoardDifferenceOf(stored, "JPY").buy, 0.0);
  EXPECT_EQ(BoardDifferenceOf(stored, "EUR").buy, 0.0);
  // Parsing stops at the first character that is not part of a number: "1.5x" gives 1.5 and "abc"
  // gives 0.
  EXPECT_EQ(BoardDifferenceOf(stored, "EUR").sell, 1.5);
  EXPECT_EQ(BoardDifferenceOf(stored, "GBP").buy, 0.0);  // no '|'
  EXPECT_EQ(BoardDifferenceOf(stored, "CAD").sell, 0.0);
  EXPECT_EQ(BoardDifferenceTexts(stored, "HKD"), (std::pair<std::string, std::string>{"0.05", "-0.02"}));
  EXPECT_EQ(JoinBoardDifference("", ""), "|");
}

TEST(CurrencyBoard, FontCounterStartsAtTheDefaultAndNeverGoesBelowOne) {
  CBoardFontCounter counter;
  EXPECT_EQ(counter.PointSize(9), 9);
  counter.Increase();
  // The first increase leaves the default behind and starts at 1; it does not go from 9 to 10.
  EXPECT_EQ(counter.PointSize(9), 1);
  for (int i = 0; i < 5; ++i) counter.Decrease();
  EXPECT_EQ(counter.Value(), 1);
  counter.Increase();
  EXPECT_EQ(counter.PointSize(9), 2);
  EXPECT_EQ(BoardRowHeight(190, 2), 70);
  EXPECT_EQ(BoardRowHeight(190, 0), 0);
}

}  // namespace CV_TEST_NS
