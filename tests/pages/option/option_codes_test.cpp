/*
 * Pins down the string rules for option codes with small input tables. One group steps a code's
 * month and derives the cash and futures codes from it, another builds series codes, and the last
 * parses two-character numbers. The cases also fix what a refused input does to the outputs.
 */
#include <gtest/gtest.h>

#include "pages/option/option_codes.h"
#include "store/options/two_char_number.h"

namespace CV_TEST_NS {

// A code that already has its month ignores the server's month and year. Stepping follows the
// month letters, not the alphabet, so Z4 goes back to X4, and the year digit wraps between 0 and
// 9.
TEST(OptionCodesTest, ShiftMonthCompletesAndWraps) {
  const struct {
    const char* code;
    int step;
    int month;
    int year;
    const char* expected;
  } cases[] = {
      {"HSIO", 0, 1, 2025, "HSIOF5"},
      {"HSIO  ", 0, 12, 2029, "HSIOZ9"},
      {"HSIOF5", 0, 7, 2030, "HSIOF5"},
      {"HSIOF5", 1, 1, 2025, "HSIOG5"},
      {"HSIOF0", -1, 1, 2025, "HSIOZ9"},
      {"HSIOZ9", 1, 1, 2025, "HSIOF0"},
      {"HSIOZ4", -1, 1, 2025, "HSIOX4"},
      // No valid server month yet: January stays within the letters.
      {"HSIO", 0, 0, 2026, "HSIOF6"},
      {"", 1, 3, 2025, ""},
  };
  for (const auto& c : cases) {
    std::string code = c.code;
    ShiftMonth(code, c.step, c.month, c.year);
    EXPECT_EQ(code, c.expected) << c.code << " " << c.step;
  }
}

// A refusal leaves both outputs untouched. On success the cash code is padded to 10 characters and
// the futures code to 6.
TEST(OptionCodesTest, CashAndFuturesCodes) {
  std::string cash = "KEEP", futures = "KEEP";
  EXPECT_FALSE(DeriveUnderlyingCodes("HSI", cash, futures));
  EXPECT_EQ(cash, "KEEP");
  EXPECT_EQ(futures, "KEEP");
  ASSERT_TRUE(DeriveUnderlyingCodes("HSIOF5", cash, futures));
  EXPECT_EQ(cash, "HSI       ");
  EXPECT_EQ(futures, "HSIF5 ");

  EXPECT_FALSE(DeriveWarrantCodes("HSIOF5", cash, futures));
  ASSERT_TRUE(DeriveWarrantCodes("ABCWXYOF5", cash, futures));
  EXPECT_EQ(cash, "ABC       ");
  EXPECT_EQ(futures, "ABCF5 ");
}

// Calls count months from A and puts from M: F, the first month, gives A or M, and Z, the twelfth,
// gives X for a put.
TEST(OptionCodesTest, SeriesCodeForms) {
  const struct {
    const char* code;
    const char* strike;
    bool put;
    const char* expected;
  } cases[] = {
      {"HSIOF5", "22000", false, "HSI22000A5"},
      {"HSIOF5", "22000", true, "HSI22000M5"},
      {"HSIOZ6", "21800", true, "HSI21800X6"},
      {"700OG5", "380", false, "700.380B5"},
      {"OF5", "1", false, ""},     // no underlying
      {"HSIOY5", "1", false, ""},  // no month letter
      {"HSIO", "1", false, ""},    // no month and year
  };
  for (const auto& c : cases) EXPECT_EQ(SeriesCode(c.code, c.strike, c.put), c.expected) << c.code;
}

TEST(OptionCodesTest, TwoCharacterNumbers) {
  const struct {
    const char* text;
    bool ok;
    int value;
  } cases[] = {{"05", true, 5},   {"A0", true, 100}, {"Z9", true, 359}, {"a0", true, 360}, {"z9", true, 619},
               {"123", true, 12}, {"0A", false, -1}, {"-1", false, -1}, {"", false, -1},   {"7", false, -1}};
  for (const auto& c : cases) {
    // Starts at a value no case expects, so a failed parse must really store -1. A leading letter
    // counts tens from A = 10: Z9 is 359, a0 is 360.
    int value = 77;
    EXPECT_EQ(ParseTwoCharNumber(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

}  // namespace CV_TEST_NS
