#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/format.h"
#include "platform/temp_home.h"
#include "platform/textconv.h"

TEST(TextConv, Big5AndGB) {
  // 中文: Big5 A4A4 A4E5, GB D6D0 CEC4.
  EXPECT_EQ(Big5ToGB("\xa4\xa4\xa4\xe5"), "\xd6\xd0\xce\xc4");
  EXPECT_EQ(GBToBig5("\xd6\xd0\xce\xc4"), "\xa4\xa4\xa4\xe5");
  EXPECT_EQ(Big5ToGB("HSI 0005 \xa4\xa4", true), "HSI 0005 \xd6\xd0");
  // Without a character table a traditional character keeps its form, in GB
  // code: 國 Big5 B0EA -> GBK 87F8.
  EXPECT_EQ(Big5ToGB("\xb0\xea"), "\x87\xf8");
  EXPECT_EQ(Big5ToGB(""), "");
  EXPECT_EQ(GBToBig5(""), "");
}

TEST(TextConv, BadBytesNeverFail) {
  EXPECT_EQ(Big5ToGB("A\xff" "B"), "A?B");
  EXPECT_EQ(Big5ToGB("A\xa4"), "A?");          // lead byte cut off at the end
  EXPECT_EQ(Big5ToGB("\xa4\x30"), "?0");        // lead byte with an invalid trail keeps the ASCII
  EXPECT_EQ(GBToBig5("\xff\xd6\xd0"), "?\xa4\xa4");
  EXPECT_EQ(ToUtf8FromBig5("a\xff"), "a\xEF\xBF\xBD");
  EXPECT_EQ(FromUtf8ToBig5("\xe4\xb8\xad\xff"), "\xa4\xa4?");
  // A character Big5 lacks, even with the Hong Kong supplement.
  EXPECT_EQ(FromUtf8ToBig5("\xf0\x9f\x98\x80" "a"), "?a");
}

TEST(TextConv, WidgetEdge) {
  EXPECT_EQ(ToUtf8FromBig5("\xa4\xa4\xa4\xe5"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(ToUtf8FromGB("\xd6\xd0\xce\xc4"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(FromUtf8ToGB("\xe4\xb8\xad\xe6\x96\x87"), "\xd6\xd0\xce\xc4");
  EXPECT_EQ(ToUtf8FromBig5("\xa3\xe1"), "\xe2\x82\xac");  // euro of code page 950
  // A Hong Kong supplement character is still shown.
  EXPECT_EQ(ToUtf8FromBig5("\x88\x62"), "\xc3\x8a\xcc\x84");
  EXPECT_EQ(Utf16LeToBig5(std::string("\x2d\x4e\x41\x00", 4)), "\xa4\xa4" "A");
}

TEST(TextConv, InstalledTablesMapCharacters) {
  // 國 B0EA -> 国 B9FA; the rest still through the encodings.
  InstallBig5ToGBTable({{0xB0EA, 0xB9FA}});
  InstallGBToBig5Table({{0xB9FA, 0xB0EA}});
  EXPECT_EQ(Big5ToGB("\xa4\xa4\xb0\xea" "x"), "\xd6\xd0\xb9\xfa" "x");
  EXPECT_EQ(GBToBig5("\xb9\xfa\xd6\xd0"), "\xb0\xea\xa4\xa4");
  InstallBig5ToGBTable({});
  InstallGBToBig5Table({});
  EXPECT_EQ(Big5ToGB("\xb0\xea"), "\x87\xf8");
}

TEST(Format, FormatAmount) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1.5K"},   {1000, "1K"},      {1234567, "1.2M"}, {999, "999"},     {0, "0"},
      {999.4, "999"},   {999.6, "1K"},     {-1500, "-1.5K"},  {1000000, "1M"},  {2500000, "2.5M"},
      {12345, "12.3K"}, {-2000000, "-2M"}, {1049, "1K"},      {999999, "1000K"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAmount(c.value), c.text) << c.value;
}

TEST(Format, ParseDoubleLikeTheCLibrary) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    size_t consumed;
  } cases[] = {
      {"1.5", true, 1.5, 3},
      {"  -2e3xyz", true, -2000, 6},
      {"+3", true, 3, 2},
      {".5", true, 0.5, 2},
      {"7.", true, 7, 2},
      {"1e", true, 1, 1},
      {"1e+", true, 1, 1},
      {"abc", false, 0, 0},
      {".", false, 0, 0},
      {"", false, 0, 0},
      {"-", false, 0, 0},
      {"1e999", false, 0, 5},   // overflow: not finite
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"0x10", true, 0, 1},     // no hexadecimal form
      {"99999999.9", true, 99999999.9, 10},
  };
  for (const auto& c : cases) {
    double v = -1;
    size_t n = 99;
    EXPECT_EQ(ParseDouble(c.text, v, &n), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(n, c.consumed) << c.text;
  }
  EXPECT_EQ(AtofC("12.25abc"), 12.25);
  EXPECT_EQ(AtofC("1e400"), 0.0);
}

TEST(Format, ParseIntAndAtoi) {
  int32_t v = 0;
  size_t n = 0;
  EXPECT_TRUE(ParseInt(" -42x", v, &n));
  EXPECT_EQ(v, -42);
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(ParseInt("x", v, &n));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(ParseInt("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(ParseInt("2147483648", v));
  EXPECT_EQ(AtoiC("99999999999"), INT32_MAX);
  EXPECT_EQ(AtoiC("-99999999999"), INT32_MIN);
  EXPECT_EQ(AtoiC("30001"), 30001);
}

TEST(Format, IndependentOfTheProcessLocale) {
  // Any installed locale with a decimal comma shows the point is kept.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* used = nullptr;
  for (const char* c : candidates)
    if (setlocale(LC_ALL, c)) {
      used = c;
      break;
    }
  TempHome home;
  if (!used && std::filesystem::exists("/usr/bin/localedef")) {
    // Build one for the test when none is installed.
    const std::string dir = home.Path().string();
    const std::string cmd = "/usr/bin/localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0 || std::filesystem::exists(home.Path() / "de_DE.UTF-8" / "LC_NUMERIC")) {
      ::setenv("LOCPATH", dir.c_str(), 1);
      if (setlocale(LC_ALL, "de_DE.UTF-8")) used = "de_DE.UTF-8";
    }
  }
  if (!used) GTEST_SKIP() << "no locale with a decimal comma available";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the process locale really has a comma
  EXPECT_EQ(FormatDouble("%.2f", 1.5), "1.50");
  EXPECT_EQ(FormatC("%f|%d", 0.382, 7), "0.382000|7");
  EXPECT_EQ(AtofC("1.25"), 1.25);
  EXPECT_EQ(FormatAmount(1500), "1.5K");
  double v = 0;
  size_t n = 0;
  EXPECT_TRUE(ParseDouble("2,5", v, &n));
  EXPECT_EQ(v, 2.0);  // the comma is not a decimal point here
  EXPECT_EQ(n, 1u);
  setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}
