/*
 * Checks how pair settings are parsed and how the related helpers turn the stored strings into
 * headers, fixed decimals, differences and sort texts. Parse fills parallel lists in which one
 * index stands for one pair, and the expectations read them directly. Each test builds its own
 * objects, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "pages/ahdiff/ah_config.h"

namespace CV_TEST_NS {

TEST(AHConfigTest, ReadsSectionsAndIgnoresBadIndices) {
  CAHConfig c;
  // Number sets how many slots exist: with 2, Map0 and Map1 are kept while Map2, Map-1 and the
  // close at index 5 are dropped. Section and key names match in either case.
  c.Parse(
      "; a comment before any section\r\n"
      "[Mapping]\n"
      "Map0=999999,99999\n"  // before Number=: ignored
      "[general]\r\n"
      "RMB=110\r\n"
      "number=2\n"
      "[Mapping]\n"
      "Map0=600028,00386\n"
      "Map1=601857,00857\n"
      "Map2=000001,00001\n"
      "Map-1=000002,00002\n"
      "[APClose]\n"
      "0=10.00\n"
      "1=8.5\n"
      "[HPClose]\n"
      "0=10.50\n"
      "5=1.0\n"
      "[Other]\n"
      "0=77\n"
      "[HIGH]\n"
      "0=1.23456\n"
      "[SMA250]\n"
      "1=0.5\n");
  EXPECT_DOUBLE_EQ(c.rate, 110.0);
  ASSERT_EQ(c.count, 2);
  EXPECT_EQ(c.aCodes, (std::vector<std::string>{"600028", "601857"}));
  EXPECT_EQ(c.hCodes, (std::vector<std::string>{"00386", "00857"}));
  EXPECT_EQ(c.aCloses, (std::vector<std::string>{"10.00", "8.5"}));
  EXPECT_EQ(c.hCloses, (std::vector<std::string>{"10.50", ""}));
  EXPECT_EQ(c.highs[0], "1.23456");
  EXPECT_EQ(c.sma250[1], "0.5");
  EXPECT_EQ(AHRowHeader(c.hCodes[0], c.aCodes[0]), "00386-600028");
  EXPECT_EQ(AHFixed(c.highs[0], 3), "1.235");
  EXPECT_EQ(AHFixed(c.aCloses[1], 2), "8.50");
  EXPECT_EQ(AHFixed("", 2), "");
}

TEST(AHConfigTest, PairCountIsBoundedAndLongLinesContinue) {
  CAHConfig c;
  c.Parse("[General]\nNumber=99999999\n");
  EXPECT_EQ(c.count, CAHConfig::kMaxPairs);
  CAHConfig n;
  n.Parse("[General]\nNumber=-4\n");
  EXPECT_EQ(n.count, 0);
  // A line of 300 characters: the rest after 254 is read as a line of its own.
  CAHConfig l;
  l.Parse("[General]\nNumber=1\n[APClose]\n" + std::string(254, ' ') + "0=4.5\n");
  EXPECT_EQ(l.aCloses[0], "4.5");
}

TEST(AHConfigTest, DifferenceTable) {
  const struct {
    double a, h, rate;
    const char* diff;
    const char* percent;
  } cases[] = {
      {10.00, 10.50, 110, "0.50", "4.76%"},
      {10.00, 12.00, 110, "-1.00", "-8.33%"},
      {10.00, 0.0, 110, "11.00", ""},
      {10.00, -1.0, 110, "12.00", ""},
  };
  // First row: 10.00 x 110 / 100 = 11.00, less 10.50 gives 0.50, and 0.50 / 10.50 gives 4.76%. An
  // H price of zero or below still yields a difference but no percent.
  for (const auto& c : cases) {
    const CAHDifference d = ComputeAHDifference(c.a, c.h, c.rate);
    EXPECT_EQ(d.diff, c.diff) << c.a << " " << c.h;
    EXPECT_EQ(d.percent, c.percent) << c.a << " " << c.h;
  }
}

TEST(AHConfigTest, CodesAndSortTexts) {
  EXPECT_EQ(HCodeRequestText("00386"), "386");
  EXPECT_EQ(HCodeRequestText("00000"), "0");
  std::string h, a;
  SplitAHRowHeader("00386-600028", h, a);
  EXPECT_EQ(h, "386");
  EXPECT_EQ(a, "600028");
  EXPECT_EQ(AHSortText(7, "4.76%%"), "4.76");
  EXPECT_EQ(AHSortText(4, "10.5AB"), "10.5A");
  // A trailing A goes first, then a trailing B, so "10.5BA" loses both letters while "10.5AB"
  // loses just the B.
  EXPECT_EQ(AHSortText(4, "10.5BA"), "10.5");
  EXPECT_EQ(AHSortText(6, "0.50%"), "0.50%");
  EXPECT_FALSE(AHNumber("abc"));
  EXPECT_FALSE(AHNumber("inf"));
  EXPECT_DOUBLE_EQ(*AHNumber(" 10.5 "), 10.5);
}

}  // namespace CV_TEST_NS
