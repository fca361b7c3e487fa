#include "shell/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/app_settings.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using testsupport::TempHome;

TEST(TextHelpers, PadSymbol) {
  struct Case {
    const char* in;
    bool padEmpty;
    std::string want;
  };
  const Case cases[] = {
      {"HSBC", false, "HSBC      "},
      {"0005  \t", false, "0005      "},  // trailing white space goes first
      {"ABCDEFGHIJ", false, "ABCDEFGHIJ"},
      {"ABCDEFGHIJKLMNO", false, "ABCDEFGHIJKLMNO     "},
      {"ABCDEFGHIJKLMNOPQRSTUVW", false, "ABCDEFGHIJKLMNOPQRST"},
      {"", true, "          "},
      {"", false, ""},
      {"   ", true, "          "},
  };
  for (const Case& c : cases) EXPECT_EQ(PadSymbol(c.in, c.padEmpty), c.want) << '"' << c.in << '"';
}

TEST(TextHelpers, TrimStringAndTrailingZeros) {
  std::string s = " \t 12 34 \r\n";
  TrimString(s);
  EXPECT_EQ(s, "12 34");

  const std::pair<const char*, const char*> cases[] = {
      {"012.3400", "12.34"}, {"0.500", "0.5"},  {"0.000", "0"}, {"100", "100"},    {"000", "0"},
      {"12.50  ", "12.5"},   {"-0.50", "-0.5"}, {"10.0", "10"}, {"00.05", "0.05"}, {"", ""},
  };
  for (auto [in, want] : cases) {
    std::string text = in;
    EXPECT_EQ(TrimTrailingZeros(text), std::string(want).size()) << in;
    EXPECT_EQ(text, want) << in;
  }
}

TEST(TextHelpers, ParseScaledNumber) {
  struct Case {
    const char* text;
    int mantissa;
    char code;
  };
  const Case cases[] = {
      {"12.50", 1250, '2'},
      {"-3", 3, 'a'},
      {"-1.5", 15, 'b'},
      {"42", 42, '0'},
      {"0.123456789", 123456789, '9'},
      {"1.12345678901", 0, '?'},  // more than 9 decimals
      {"5000000000", 5000000, 'T'},
      {"-5000000000", 5000000, 't'},
      {"5000000000000", 5000000, 'M'},
      {"5000000000000000000", 0, '?'},
      {"2147483647", 2147483647, '0'},
      // Within range, but the digits without the point do not fit 32 bits.
      {"214748364.75", 0, '?'},
  };
  for (const Case& c : cases) {
    char code = 'x';
    EXPECT_EQ(ParseScaledNumber(c.text, code), c.mantissa) << c.text;
    EXPECT_EQ(code, c.code) << c.text;
  }
}

TEST(TextHelpers, ScaleByDigitCode) {
  struct Case {
    int mantissa;
    char own;
    char target;
    int want;
  };
  const Case cases[] = {
      {25, '0', '3', 25000},    {5000, '0', 'T', 5},
      {7000000, '0', 'M', 7},   {7, '3', '0', -1},       // target below its own code
      {7, '0', '0', -1},                                 // same code
      {7, 'T', 'T', -1},                                 // own code not a digit
      {7, '0', 'a', -1},                                 // no such target
      {25, '1', '3', 2500},                              // 2.5 with three decimals
      {12345, '2', 'T', 0},                              // 123.45 in thousands
      {1234567, '1', 'T', 123}, {3000000, '0', '9', 0},  // does not fit: failure
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleByDigitCode(c.mantissa, c.own, c.target), c.want) << c.mantissa << ' ' << c.own << ' ' << c.target;
}

TEST(TextHelpers, AdaptTextToCodePage) {
  const std::string big5 = "\xad\xbb\xb4\xe4";  // 香港
  const std::string gb = "\xcf\xe3\xb8\xdb";
  struct Case {
    std::string in;
    int language;
    int kind;
    bool oldFamily;
    std::string want;
  };
  const Case cases[] = {
      {big5, 2, 2, false, gb},    // Traditional text on a GB system
      {gb, 3, 1, false, big5},    // Simplified text on a Big5 system
      {big5, 2, 1, false, big5},  // already the system's code page
      {big5, 2, 0, false, big5},  // neither Chinese code page
      {big5, 2, 2, true, big5},   // the old family is left alone
      {big5, 1, 2, false, big5},  // English
      {"", 2, 2, false, ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    AdaptTextToCodePage(text, c.language, c.kind, c.oldFamily);
    EXPECT_EQ(text, c.want) << c.language << ' ' << c.kind;
  }
  // The one-argument form reads the language setting and the system kind.
  const int oldLanguage = AppSettings().m_nLanguage;
  AppSettings().m_nLanguage = 2;
  SetSystemCodePageKind(2);
  std::string text = big5;
  AdaptTextToCodePage(text);
  EXPECT_EQ(text, gb);
  SetSystemCodePageKind(0);
  text = big5;
  AdaptTextToCodePage(text);
  EXPECT_EQ(text, big5);
  AppSettings().m_nLanguage = oldLanguage;
  EXPECT_EQ(FuturesMonthCodes, "FGHJKMNQUVXZ");
}

TEST(NewsGroupNames, ReadsBothSections) {
  CNewsGroupNames names;
  const std::string file =
      "12=Ignored before any header\r\n"
      "  [English]  \r\n"
      "12=Company News\r\n"
      "13 = Markets = Asia \r\n"  // the text after the first '=' as it stands (line trimmed)
      "no equals sign\r\n"
      "abc=not a number\r\n"
      "70000=too large\r\n"
      "[CHINESE]\n"
      "12=\xa4\xbd\xa5\x71\xb7\x73\xbb\x44\n"
      "[english]\n"
      "14=Last";  // no line end
  EXPECT_TRUE(names.LoadFromBytes(file));
  ASSERT_EQ(names.GetEnglish().size(), 3u);
  EXPECT_EQ(*names.Find(12, false), "Company News");
  EXPECT_EQ(*names.Find(13, false), " Markets = Asia");
  EXPECT_EQ(*names.Find(14, false), "Last");
  ASSERT_NE(names.Find(12, true), nullptr);
  EXPECT_EQ(*names.Find(12, true), "\xa4\xbd\xa5\x71\xb7\x73\xbb\x44");
  EXPECT_EQ(names.Find(13, true), nullptr);

  // Reloading empties both maps first; nothing stored is reported.
  EXPECT_FALSE(names.LoadFromBytes("12=before\n[Other]\n"));
  EXPECT_TRUE(names.GetEnglish().empty());
  EXPECT_TRUE(names.GetChinese().empty());
}

TEST(NewsGroupNames, LoadsTheFileOrNothing) {
  TempHome home;
  CNewsGroupNames names;
  testsupport::Put(home.Path() / "newsgroupname.txt", "[English]\n1=One\n");
  EXPECT_TRUE(names.Load(home.Path() / "newsgroupname.txt"));
  EXPECT_EQ(*names.Find(1, false), "One");
  EXPECT_FALSE(names.Load(home.Path() / "missing.txt"));
  EXPECT_TRUE(names.GetEnglish().empty());
  // An oversized file is refused as a whole.
  testsupport::Put(home.Path() / "big.txt", "[English]\n1=One\n" + std::string(CNewsGroupNames::kMaxFileBytes, 'x'));
  EXPECT_FALSE(names.Load(home.Path() / "big.txt"));
  EXPECT_EQ(names.Find(1, false), nullptr);
}

}  // namespace CV_TEST_NS
