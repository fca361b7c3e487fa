// The text a spreadsheet link shows: parts of a value and the K/M suffixes.
#include <gtest/gtest.h>

#include "shell/links/dde_value.h"

namespace CV_TEST_NS {

TEST(DdeValueTest, PartsAndSuffixes) {
  struct Case {
    const char* item;
    const char* value;
    const char* text;
  } cases[] = {
      {"L133@1:1", " 98.50 ", "98.50"},
      {"L133@2:3", "10.5/11.0", "11.0"},
      {"L133@1:2", "10.5/11.0", "10.5"},
      {"L133@2:3", "12(3)45", "3"},
      {"L133@3:3", "12(3)45(6)", "45"},
      {"L133@1:3", "12(3)45", "12"},
      // Past the delimiters found: nothing.
      {"L133@3:3", "12(3", ""},
      {"L133@2:2", "abcdef", "def"},
      {"L133@2:3", "abcdefgh", "cd"},
      // Count 10 is read as ten, not as its last digit.
      {"L133@10:10", "0123456789", "9"},
      {"L133@2:10", "0123456789", "1"},
      // A part above the count is empty.
      {"L133@4:3", "abcdef", ""},
      {"L133@1:1", "1.5K", "1500.000000"},
      {"L133@1:1", "2M", "2000000.000000"},
      {"L133@1:1", "2m", "2000000.000000"},
      // Double precision: a float would print 16777217 as ...216.
      {"L147@1:1", "16777.217K", "16777217.000000"},
      {"L133@1:1", "12.5B", "12.500000"},
      {"L133@1:1", "XS", "0.000000"},
      {"l142@1:1", "HSBC HOLDINGS", "HSBC HOLDINGS"},
      {"L161@1:1", "10:30M", "10:30M"},
      // A Chinese name whose last Big5 character ends in 'S' (0xA4 0x53).
      {"L211@1:1", "\xa4\xa4\xa4\x53", "\xa4\xa4\xa4\x53"},
      {"L210@1:1", "\xa4\xa4\xa4\x4b", "\xa4\xa4\xa4\x4b"},
      {"L133", "5K", "5000.000000"},
      {"L133@1:1", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDdeValue(c.item, c.value), c.text) << c.item << " " << c.value;
}

}  // namespace CV_TEST_NS
