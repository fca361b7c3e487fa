// The shared trims and digit readers: each keeps its own character set, and
// the digit readers refuse rather than half read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/digits.h"
#include "platform/trim.h"

namespace CV_TEST_NS {

using namespace std::string_view_literals;

TEST(ItemText, TrimAndCommas) {
  std::string s = "  \t 1,234,5 ";
  TrimLeadingBlanks(s);
  EXPECT_EQ(s, "1,234,5 ");
  RemoveCommas(s);
  EXPECT_EQ(s, "12345 ");
  s = "\v1";  // a vertical tab is not a blank
  TrimLeadingBlanks(s);
  EXPECT_EQ(s, "\v1");
}

TEST(Trim, EachHelperKeepsItsCharacterSet) {
  const std::string_view padded = " \t\0\v0005\f\r\n \0"sv;
  struct Case {
    const char* name;
    std::string got;
    std::string_view want;
  } cases[] = {
      // C-library white space: NUL stops it, \v and \f do not.
      {"TrimLeft", std::string(TrimLeft(" \t\v\f\r\nA \n"sv)), "A \n"},
      {"TrimRight", std::string(TrimRight(" A\t\v\f\r\n "sv)), " A"},
      {"Trim", std::string(Trim(padded)), "\0\v0005\f\r\n \0"sv},
      {"Trim blank", std::string(Trim(" \t "sv)), ""},
      // Quote-link padding: blanks, tabs, CR, LF and NUL, not \v or \f.
      {"TrimQuoteText", std::string(TrimQuoteText(padded)), "\v0005\f"},
      {"TrimQuoteText empty", std::string(TrimQuoteText("\0 \0"sv)), ""},
      // Code padding: the blank alone.
      {"TrimTrailingBlanks", TrimTrailingBlanks("0005  \t  "sv), "0005  \t"},
      {"TrimTrailingBlanks leading kept", TrimTrailingBlanks("  0005"sv), "  0005"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, std::string(c.want)) << c.name;
  // A lead byte of a double-byte character is never white space.
  EXPECT_EQ(TrimRight("\xA4\xA4 "sv), "\xA4\xA4"sv);
  EXPECT_FALSE(IsBlank('\0'));
}

TEST(Digits, DecimalAndHexReadWholeFieldsOnly) {
  struct DecimalCase {
    std::string_view text;
    bool ok;
    int64_t value;
  } decimals[] = {
      {"", true, 0},
      {"0042", true, 42},
      {"999999999999999999", true, 999999999999999999},  // 18 digits: the most
      {"1000000000000000000", false, 0},                 // 19: could overflow
      {" 1", false, 0},
      {"1 ", false, 0},
      {"-1", false, 0},
      {"1.5", false, 0},
  };
  for (const DecimalCase& c : decimals) {
    int64_t v = -7;
    EXPECT_EQ(ReadDecimalDigits(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -7) << c.text;  // untouched on refusal
  }
  struct HexCase {
    std::string_view text;
    bool ok;
    uint32_t value;
  } hexes[] = {
      {"", true, 0},
      {"ff", true, 0xFF},
      {"FFFFFFFF", true, 0xFFFFFFFF},
      {"DeadBeef", true, 0xDEADBEEF},
      {"100000000", false, 0},
      {"0x1", false, 0},
      {"g", false, 0},
  };
  for (const HexCase& c : hexes) {
    uint32_t v = 7;
    EXPECT_EQ(ReadHexDigits(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 7u) << c.text;
  }
}

}  // namespace CV_TEST_NS
