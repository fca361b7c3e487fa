/*
 * Pins down how grid rows are ordered: which type a column of texts is given, how dates and
 * numbers are read from cell text, and where empty and equal keys end up. SortColumn puts values
 * into a one-column CGridCore, sorts it by one key and reads the cells back, so the type and
 * empty-key tests see the grid's own result. The parsing helpers are also called directly, for
 * limits a sorted column would not show. The last two tests sort whole rows, by two keys and by a
 * caller's key function over part of the grid.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/grid/grid_core.h"
#include "shell/grid/grid_sort.h"

namespace CV_TEST_NS {

// A one-column grid filled with `values`; returns the column after sorting.
std::vector<std::string> SortColumn(const std::vector<std::string>& values, bool descending,
                                    EGridSortType type = EGridSortType::Auto) {
  CGridCore grid(static_cast<int>(values.size()), 1);
  // Row 0 is the header, so the first value goes to row 1.
  for (size_t i = 0; i < values.size(); ++i) grid.SetValue(static_cast<int>(i) + 1, 1, values[i]);
  CGridSortKey key;
  key.column = 1;
  key.descending = descending;
  key.type = type;
  grid.SortRows({key});
  std::vector<std::string> out;
  for (int r = 1; r <= grid.RowCount(); ++r) out.push_back(grid.Value(r, 1));
  return out;
}

using Column = std::vector<std::string>;

TEST(GridSortTest, AutomaticTypePicksDatesDigitStringsOrText) {
  struct Case {
    const char* name;
    Column keys;
    EGridSortType detected;
    Column ascending;
  };
  // Sorting moves the cell texts unchanged; only their keys are converted. " 150 " comes back with
  // its blanks, ahead of "1 000" as 1000 and "2e3" as 2000.
  const Case cases[] = {
      {"digit strings compare as numbers, not as text", {"10", "9", "100"}, EGridSortType::Numeric, {"9", "10", "100"}},
      {"thousands separators and a leading minus",
       {"1,200", "950", "-5", "3.5"},
       EGridSortType::Numeric,
       {"-5", "3.5", "950", "1,200"}},
      {"exponent and blanks", {"2e3", " 150 ", "1 000"}, EGridSortType::Numeric, {" 150 ", "1 000", "2e3"}},
      {"one text among numbers makes the column text",
       {"120", "Connect timeout", "35"},
       EGridSortType::Text,
       {"120", "35", "Connect timeout"}},
      {"a minus after the first character is no digit string", {"5-3", "12"}, EGridSortType::Text, {"12", "5-3"}},
      {"dates year first",
       {"2023/12/01", "2023/01/15", "2022/12/31"},
       EGridSortType::Date,
       {"2022/12/31", "2023/01/15", "2023/12/01"}},
      {"dates month first and with times",
       {"12/01/2023 09:30", "01/15/2024", "12/01/2023 10:05"},
       EGridSortType::Date,
       {"12/01/2023 09:30", "12/01/2023 10:05", "01/15/2024"}},
      {"times of day compare as moments",
       {"10:15", "9:30", "14:00:05"},
       EGridSortType::Date,
       {"9:30", "10:15", "14:00:05"}},
      {"an impossible date is text", {"2023/02/30", "2023/02/28"}, EGridSortType::Text, {"2023/02/28", "2023/02/30"}},
      {"text ignores case", {"abc", "ABD", "Abb"}, EGridSortType::Text, {"Abb", "abc", "ABD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DetectGridSortType(c.keys), c.detected);
    EXPECT_EQ(SortColumn(c.keys, false), c.ascending);
    // The exact reverse is right only while no case holds equal or empty keys: equal ones keep
    // their order in both directions and empty ones stay at the bottom.
    Column descending(c.ascending.rbegin(), c.ascending.rend());
    EXPECT_EQ(SortColumn(c.keys, true), descending);
  }
}

// Under Auto, empty cells do not spoil the detection: 5, 7, 12 is number order, where text would
// put 12 first. Asking for Numeric outright treats the empty cells differently from a column
// merely detected as numeric.
TEST(GridSortTest, EmptyKeysStayAtTheBottomUnlessTheTypeIsNumeric) {
  EXPECT_EQ(SortColumn({"5", "", "12", "", "7"}, false), (Column{"5", "7", "12", "", ""}));
  EXPECT_EQ(SortColumn({"5", "", "12", "", "7"}, true), (Column{"12", "7", "5", "", ""}));
  EXPECT_EQ(SortColumn({"b", "", "a"}, true), (Column{"b", "a", ""}));
  // The numeric type counts an empty key as 0, as the change columns expect.
  EXPECT_EQ(SortColumn({"1.5", "", "-2"}, false, EGridSortType::Numeric), (Column{"-2", "", "1.5"}));
  // A text that is no number counts 0 too, without failing the sort.
  EXPECT_EQ(SortColumn({"3", "n/a", "-1"}, false, EGridSortType::Numeric), (Column{"-1", "n/a", "3"}));
}

TEST(GridSortTest, ParsesDatesStrictly) {
  EXPECT_TRUE(ParseGridDate("2024/02/29"));   // leap year
  EXPECT_FALSE(ParseGridDate("2023/02/29"));  // not one
  EXPECT_FALSE(ParseGridDate("2023/13/01"));
  EXPECT_FALSE(ParseGridDate("2023/12-01"));  // mixed separators
  EXPECT_FALSE(ParseGridDate("24:00"));
  EXPECT_FALSE(ParseGridDate("12/01/23"));  // two-digit year at the end
  EXPECT_FALSE(ParseGridDate("2023/12/01 9"));
  EXPECT_FALSE(ParseGridDate(""));
  // A bare time of day ranks below a full date, even one in year 1.
  EXPECT_LT(*ParseGridDate("23:59:59"), *ParseGridDate("0001/01/01"));
  // Blanks around the date are dropped, and both spellings mean the same day because the form with
  // the year last puts the month first.
  EXPECT_EQ(ParseGridDate(" 2023-12-01 "), ParseGridDate("12-01-2023"));
}

TEST(GridSortTest, DigitStringsAndTheirValues) {
  EXPECT_TRUE(IsGridDigitString("-1,234.5"));
  EXPECT_TRUE(IsGridDigitString("  -7"));
  EXPECT_FALSE(IsGridDigitString("1-"));
  EXPECT_FALSE(IsGridDigitString("."));  // no digit at all
  EXPECT_FALSE(IsGridDigitString("12K"));
  EXPECT_DOUBLE_EQ(GridNumberValue("-1,234.5"), -1234.5);
  EXPECT_DOUBLE_EQ(GridNumberValue("1 000"), 1000);
  EXPECT_DOUBLE_EQ(GridNumberValue("1e400"), 0);  // not finite: counts 0
  // Two hundred nines are about 1e200, which a double can hold, so this zero is not a matter of
  // overflow.
  EXPECT_DOUBLE_EQ(GridNumberValue(std::string(200, '9')), 0);
}

TEST(GridSortTest, EqualKeysKeepTheirOrderAndASecondKeyBreaksTies) {
  // Strike, volume, row tag.
  CGridCore grid(5, 3);
  const char* rows[][3] = {
      {"10.5", "300", "a"}, {"10.0", "100", "b"}, {"10.5", "100", "c"}, {"11.0", "50", "d"}, {"10.5", "100", "e"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 3; ++c) grid.SetValue(r + 1, c + 1, rows[r][c]);
  const std::vector<int> order =
      grid.SortRows({{1, false, false, EGridSortType::Auto}, {2, false, false, EGridSortType::Auto}});
  std::string tags;
  for (int r = 1; r <= 5; ++r) tags += grid.Value(r, 3);
  // Strike 10.0 puts b first. The three rows at 10.5 go by volume: c and e with 100 each, in their
  // old order, then a with 300. Strike 11.0 leaves d last.
  EXPECT_EQ(tags, "bcead");
  // Entry i is the old number of the row now at i + 1: row 2 came first, then 3, 5, 1 and 4.
  EXPECT_EQ(order, (std::vector<int>{2, 3, 5, 1, 4}));
}

TEST(GridSortTest, KeyFunctionAndRowRangeAreHonoured) {
  CGridCore grid(4, 1);
  const char* values[] = {"keep", "2K", "500", "1M"};
  for (int r = 0; r < 4; ++r) grid.SetValue(r + 1, 1, values[r]);
  // A page key that reads K and M suffixes; row 1 stays out of the sort.
  auto key = [&](int row, int col) {
    // The key is built from the cell's text, so 2K sorts as 2000 and 1M as 1000000. Without it the
    // suffixes would make the column text.
    std::string v = grid.Value(row, col);
    if (v.ends_with("K")) return v.substr(0, v.size() - 1) + "000";
    if (v.ends_with("M")) return v.substr(0, v.size() - 1) + "000000";
    return v;
  };
  // The last two arguments are the first and last row to sort, both included; the first flag of
  // the key asks for descending order.
  grid.SortRows({{1, true, false, EGridSortType::Auto}}, key, 2, 4);
  EXPECT_EQ(grid.Value(1, 1), "keep");
  EXPECT_EQ(grid.Value(2, 1), "1M");
  EXPECT_EQ(grid.Value(3, 1), "2K");
  EXPECT_EQ(grid.Value(4, 1), "500");
}

}  // namespace CV_TEST_NS
