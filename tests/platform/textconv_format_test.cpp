/*
 * Checks the conversions between Big5, GB, UTF-8 and UTF-16LE and the reading and writing of
 * numbers. The conversion tests compare fixed byte strings; the number tests use fixed cases, then
 * many generated values for which snprintf and strtod give the expected answer. Two states outlive
 * a single call: the process locale and the installed conversion tables. A test that changes
 * either must put it back, and the comparisons with the C library select the "C" locale first,
 * because snprintf and strtod follow it.
 */
#include <gtest/gtest.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/textconv.h"
#include "support/temp_home.h"

using testsupport::TempHome;

TEST(TextConv, Big5AndGBThroughTheBuiltInTables) {
  struct Case {
    const char* big5;
    const char* gb;
  };
  // Both directions: 中文, 香港, 國 -> 国, mixed with ASCII.
  const Case both[] = {
      {"\xa4\xa4\xa4\xe5", "\xd6\xd0\xce\xc4"},
      {"\xad\xbb\xb4\xe4", "\xcf\xe3\xb8\xdb"},
      {"\xb0\xea", "\xb9\xfa"},
      {"HSI 0005 \xa4\xa4", "HSI 0005 \xd6\xd0"},
      {"", ""},
  };
  // Every pair here has to be reversible, since each row is converted both ways.
  for (const Case& c : both) {
    EXPECT_EQ(Big5ToGB(c.big5, true), c.gb) << c.big5;
    EXPECT_EQ(GBToBig5(c.gb), c.big5) << c.gb;
  }
  // GB 汇 (BB E3) becomes Big5 匯 (B6 D7); the white lenticular brackets,
  // which Big5 lacks, become plain brackets with a blank outside.
  EXPECT_EQ(GBToBig5("\xbb\xe3"), "\xb6\xd7");
  // The literal is split because a hex escape takes in every hex digit that follows: "\xbcA" would
  // be one escape, not a byte and an 'A'. Each bracket becomes two bytes, so five bytes stay five.
  EXPECT_EQ(GBToBig5("\xa1\xbc"
                     "A\xa1\xbd"),
            " [A] ");
  // A supplement character that GB has too: 犇 (Big5 94 56, GBK A0 C4).
  EXPECT_EQ(Big5ToGB("\x94\x56"), "\xa0\xc4");
}

TEST(TextConv, TableConversionsKeepTheWholeText) {
  // News texts are long: nothing is cut, and the length stays.
  std::string big5, gb;
  // The unit is three bytes long, so the double-byte characters start at even and odd offsets in
  // turn, over 15000 bytes in all.
  for (int i = 0; i < 5000; ++i) {
    big5 +=
        "\xb0\xea"
        "a";
    gb +=
        "\xb9\xfa"
        "a";
  }
  EXPECT_EQ(Big5ToGB(big5), gb);
  EXPECT_EQ(GBToBig5(gb), big5);
}

TEST(TextConv, MalformedDoubleByteInput) {
  struct Case {
    // A std::string, not a char pointer, because one case holds a NUL in the middle and needs its
    // length of 4 spelled out.
    std::string in;
    std::string out;
    const char* what;
  };
  // What matters is where reading resumes after a bad code. For 88 A4 A4 A4 the first two bytes
  // are passed over together, and A4 A4 then gives D6 D0. Passing over 88 alone would pair the
  // wrong bytes and give 88 D6 D0 A4.
  const Case big5ToGb[] = {
      {"A\xa4", "A\xa4", "a lone lead byte at the end is copied"},
      {"\xa4\x30\xa4\xa4", "\xa4\x30\xd6\xd0", "a lead byte with a bad trail is copied, the next character converted"},
      {"\xa4\x7f\xa4\xa4", "\xa4\x7f\xd6\xd0", "0x7F is no trail"},
      {"A\xff"
       "B",
       "A\xff"
       "B",
       "a byte that leads nothing is copied"},
      // A supplement character outside the table stays whole: its trail
      // (A4) must not pair with the next byte.
      {"\x88\xa4\xa4\xa4", "\x88\xa4\xd6\xd0", "supplement character"},
      {std::string("\xa4\0\xa4\xa4", 4), std::string("\xa4\0\xd6\xd0", 4), "NUL after a lead byte"},
  };
  for (const Case& c : big5ToGb) EXPECT_EQ(Big5ToGB(c.in), c.out) << c.what;
  const Case gbToBig5[] = {
      {"A\xd6", "A\xd6", "a lone lead byte at the end is copied"},
      // Only a trail of A1-FE reaches the table: "B0 41" is not a character
      // of the table, and the 'A' must survive.
      {"\xb0\x41", "\xb0\x41", "GBK character outside the table"},
      {"\xd6\x30\xd6\xd0", "\xd6\x30\xa4\xa4", "a lead byte with a bad trail is copied"},
      {"\xff\xd6\xd0", "\xff\xa4\xa4", "a byte that leads nothing is copied"},
      {"\xa1", "\xa1", "one byte"},
  };
  for (const Case& c : gbToBig5) EXPECT_EQ(GBToBig5(c.in), c.out) << c.what;
  // Towards Unicode, bad bytes become replacement characters.
  EXPECT_EQ(ToUtf8FromBig5("a\xff"), "a\xEF\xBF\xBD");
  // Towards Big5 the replacement is a single '?', one for the stray FF here and also just one for
  // the whole four-byte character below.
  EXPECT_EQ(FromUtf8ToBig5("\xe4\xb8\xad\xff"), "\xa4\xa4?");
  // A character Big5 lacks, even with the Hong Kong supplement.
  EXPECT_EQ(FromUtf8ToBig5("\xf0\x9f\x98\x80"
                           "a"),
            "?a");
}

// One code can become more than one code point: 88 62 gives U+00CA followed by the combining
// U+0304, so characters cannot be counted from codes.
TEST(TextConv, WidgetEdge) {
  EXPECT_EQ(ToUtf8FromBig5("\xa4\xa4\xa4\xe5"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(ToUtf8FromGB("\xd6\xd0\xce\xc4"), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(FromUtf8ToGB("\xe4\xb8\xad\xe6\x96\x87"), "\xd6\xd0\xce\xc4");
  EXPECT_EQ(ToUtf8FromBig5("\xa3\xe1"), "\xe2\x82\xac");  // euro of code page 950
  // A Hong Kong supplement character is still shown.
  EXPECT_EQ(ToUtf8FromBig5("\x88\x62"), "\xc3\x8a\xcc\x84");
  // Low byte first: 2D 4E is U+4E2D and 41 00 is 'A'. The length is given because the text ends in
  // a NUL byte, which a plain literal would lose.
  EXPECT_EQ(Utf16LeToBig5(std::string("\x2d\x4e\x41\x00", 4)),
            "\xa4\xa4"
            "A");
}

// An installed table replaces the built-in one as a whole and is not merged with it: A4 A4 stays
// unconverted here although the built-in table knows it. The keys and values hold the lead byte in
// the high half, so B0 EA is 0xB0EA.
TEST(TextConv, InstalledTablesStandInForTheBuiltInOnes) {
  // 國 B0EA -> 国 B9FA; a code the installed table lacks stays as it is.
  InstallBig5ToGBTable({{0xB0EA, 0xB9FA}});
  InstallGBToBig5Table({{0xB9FA, 0xB0EA}});
  EXPECT_EQ(Big5ToGB("\xa4\xa4\xb0\xea"
                     "x"),
            "\xa4\xa4\xb9\xfa"
            "x");
  EXPECT_EQ(GBToBig5("\xb9\xfa\xd6\xd0"), "\xb0\xea\xd6\xd0");
  // An empty table brings the built-in one back. Without this, later conversions in the same
  // process would still use the one-entry tables.
  InstallBig5ToGBTable({});
  InstallGBToBig5Table({});
  EXPECT_EQ(Big5ToGB("\xa4\xa4"), "\xd6\xd0");
  EXPECT_EQ(GBToBig5("\xd6\xd0"), "\xa4\xa4");
}

TEST(Format, FormatAmount) {
  // One decimal is kept and a zero decimal dropped: 1049 is 1.049K, rounds to 1.0 and shows as 1K.
  // Rounding lifts 999.6 into the next unit, but 999999 stays in thousands and shows as 1000K.
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1.5K"},   {1000, "1K"},      {1234567, "1.2M"}, {999, "999"},      {0, "0"},
      {999.4, "999"},   {999.6, "1K"},     {-1500, "-1.5K"},  {1000000, "1M"},   {2500000, "2.5M"},
      {12345, "12.3K"}, {-2000000, "-2M"}, {1049, "1K"},      {999999, "1000K"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAmount(c.value), c.text) << c.value;
}

TEST(Format, ParseDoubleLikeTheCLibrary) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    // Counts the bytes read, leading blanks included: two blanks and "-2e3" make 6. An exponent
    // without digits is given back, so "1e+" counts 1.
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
      {"1e999", false, 0, 5},  // overflow: not finite
      {"inf", false, 0, 0},
      {"nan", false, 0, 0},
      {"0x10", true, 0, 1},  // no hexadecimal form
      {"99999999.9", true, 99999999.9, 10},
  };
  for (const auto& c : cases) {
    // No case expects -1 or 99, so these starting values show that a refusal also writes both
    // results.
    double v = -1;
    size_t n = 99;
    EXPECT_EQ(ParseDouble(c.text, v, &n), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(n, c.consumed) << c.text;
  }
  EXPECT_EQ(AtofC("12.25abc"), 12.25);
  // Overflow reads as zero, not as infinity.
  EXPECT_EQ(AtofC("1e400"), 0.0);
}

TEST(Format, ParseIntAndAtoi) {
  int32_t v = 0;
  size_t n = 0;
  EXPECT_TRUE(ParseInt(" -42x", v, &n));
  EXPECT_EQ(v, -42);
  EXPECT_EQ(n, 4u);
  EXPECT_FALSE(ParseInt("x", v, &n));
  // The count held 4 from the call before, so a refusal must reset it.
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(ParseInt("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_FALSE(ParseInt("2147483648", v));
  // Out of range, AtoiC clamps to the nearest limit where ParseInt refuses.
  EXPECT_EQ(AtoiC("99999999999"), INT32_MAX);
  EXPECT_EQ(AtoiC("-99999999999"), INT32_MIN);
  EXPECT_EQ(AtoiC("30001"), 30001);
}

TEST(Format, IndependentOfTheProcessLocale) {
  // Any installed locale with a decimal comma shows the point is kept.
  const char* candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* used = nullptr;
  // setlocale returns null and changes nothing for a locale that is not installed, so the first
  // one that succeeds stays in force.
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
    // localedef can exit with a non-zero status after mere warnings and still have written the
    // locale, so the presence of its LC_NUMERIC file counts as success too.
    if (std::system(cmd.c_str()) == 0 || std::filesystem::exists(home.Path() / "de_DE.UTF-8" / "LC_NUMERIC")) {
      ::setenv("LOCPATH", dir.c_str(), 1);
      // The C library searches LOCPATH for locales, so it has to be set before this call.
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
  // Reading stops at the comma even though the process locale would accept it, leaving ",5"
  // unread.
  EXPECT_TRUE(ParseDouble("2,5", v, &n));
  EXPECT_EQ(v, 2.0);  // the comma is not a decimal point here
  EXPECT_EQ(n, 1u);
  // The locale belongs to the whole process; left as it is, it would put commas into the output of
  // later tests.
  setlocale(LC_ALL, "C");
  ::unsetenv("LOCPATH");
}

namespace CV_TEST_NS {

// What the C library gives in the "C" locale, as the reference.
std::string SnprintfFixed(double value, int decimals) {
  // Large enough for the longest text asked for: 309 digits before the point, a sign, the point
  // and 17 decimals make 328 characters.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Values that round exactly halfway in binary, just beside it, large,
// tiny, negative and zero of both signs, and a sweep of price-like values.
std::vector<double> FixedProbeValues() {
  // Exact halves go to the even digit: with two decimals 0.125 gives 0.12 and 0.375 gives 0.38. A
  // value such as 1.005 is stored slightly below its decimal form and gives 1.00, so rounding must
  // work on the stored value, not on the text as typed.
  std::vector<double> values = {0.0,
                                -0.0,
                                0.5,
                                1.5,
                                2.5,
                                -0.5,
                                -2.5,
                                0.125,
                                0.375,
                                -0.125,
                                1.005,
                                2.675,
                                0.045,
                                1.0049999,
                                0.0049,
                                -0.004,
                                9.995,
                                99.995,
                                999999.5,
                                1e15,
                                -1e15,
                                1e16,
                                123456789012345678.0,
                                1e22,
                                1e-7,
                                5e-324,
                                1.7976931348623157e308,
                                0.1,
                                0.2,
                                0.3,
                                1.0 / 3,
                                2.0 / 3,
                                -2.0 / 3,
                                4503599627370496.5,
                                9007199254740993.0,
                                0.05,
                                0.15,
                                0.25,
                                0.35,
                                12.345,
                                -12.345};
  for (int i = -20000; i <= 20000; i += 7) values.push_back(i / 1000.0);
  for (int i = 0; i < 2000; ++i) values.push_back(i * 0.005);         // halves of the second decimal
  for (int i = 0; i < 2000; ++i) values.push_back((i + 0.5) * 1e-4);  // halves of the fourth decimal
  // The seed is fixed, so each run tests the same values and a failure can be repeated.
  uint64_t x = 88172645463325252ull;  // xorshift: scattered bit patterns of finite values
  for (int i = 0; i < 5000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    double d;
    uint64_t bits = x;
    std::memcpy(&d, &bits, sizeof d);
    // A pattern whose exponent bits are all ones is an infinity or a NaN and is left out here.
    if (std::isfinite(d)) values.push_back(d);
    // Raw bit patterns are mostly huge or tiny; this adds a value within about 100301 of zero for
    // each of them.
    values.push_back(static_cast<double>(static_cast<int64_t>(x % 200000000) - 100000000) / 997.0);
  }
  return values;
}

TEST(Format, FixedTextsAreThoseOfPrintf) {
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  for (double v : FixedProbeValues()) {
    for (int decimals : {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 17}) {
      const std::string want = SnprintfFixed(v, decimals);
      ASSERT_EQ(FormatFixedC(v, decimals), want) << v << " %." << decimals << "f";
      char buf[kFixedBuffer];
      const size_t n = FormatFixedTo(buf, sizeof buf, v, decimals);
      // FormatFixedTo is called for every value, but its result is compared only when the text is
      // shorter than the buffer. The text is taken by the returned length, not up to a NUL.
      if (want.size() < sizeof buf) {
        ASSERT_EQ(std::string(buf, n), want) << v;
      }
    }
  }
  // Precisions past the fast range and texts longer than the buffer.
  EXPECT_EQ(FormatFixedC(1.0 / 3, 20), SnprintfFixed(1.0 / 3, 20));
  EXPECT_EQ(FormatFixedC(1e300, 2), SnprintfFixed(1e300, 2));
  EXPECT_EQ(FormatFixedC(-1e300, 0), SnprintfFixed(-1e300, 0));
  // printf treats a negative precision as if none were given, so this means six decimals:
  // 2.000000.
  EXPECT_EQ(FormatFixedC(2.0, -1), SnprintfFixed(2.0, -1));
  EXPECT_EQ(FormatFixedC(INFINITY, 2), SnprintfFixed(INFINITY, 2));
  EXPECT_EQ(FormatFixedC(-NAN, 2), SnprintfFixed(-NAN, 2));
}

TEST(Format, ParseDoubleAgreesWithStrtod) {
  // Needed twice over: snprintf writes the generated texts and strtod reads them, both with the
  // decimal point of the locale.
  ASSERT_NE(setlocale(LC_ALL, "C"), nullptr);
  // Underflow is not a failure: 2e-324 is finite and reads as 0, and -1e-400 as negative zero,
  // while 1.7976931348623159e308 overflows and must be refused. 9007199254740993 lies halfway
  // between two doubles and goes to the even one, 9007199254740992. Forms that strtod accepts and
  // ParseDouble does not, such as "inf" or "0x10", must stay out of this list.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+0.0",
                                    "1.005",
                                    "2.675",
                                    "0.1",
                                    "123456789012345678901234567890",
                                    "1.7976931348623157e308",
                                    "1.7976931348623159e308",
                                    "4.9e-324",
                                    "2e-324",
                                    "1e-400",
                                    "-1e-400",
                                    "2.2250738585072011e-308",
                                    "9007199254740993",
                                    "9007199254740992.5000000001",
                                    "0.000000000000000000000000000001",
                                    "7.e2",
                                    ".5e-1",
                                    "1.2.3",
                                    "00012.50",
                                    "1e+0010",
                                    "  \t12.5/13",
                                    "12,5",
                                    "-.75e"};
  uint64_t x = 2463534242ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    char buf[64];
    // Four shapes in turn: price-like numbers, exponents from -350 to 349 that pass both ends of
    // the double range, texts of up to 17 significant digits, and negative numbers that can have
    // more digits than a double holds.
    switch (i % 4) {
      case 0: std::snprintf(buf, sizeof buf, "%.*f", static_cast<int>(x % 6), (x % 10000000) / 100.0); break;
      case 1:
        std::snprintf(buf, sizeof buf, "%llu.%llue%d", static_cast<unsigned long long>(x % 100000),
                      static_cast<unsigned long long>((x >> 20) % 1000000), static_cast<int>(x % 700) - 350);
        break;
      case 2: std::snprintf(buf, sizeof buf, "%.17g", static_cast<double>(x) / 3.0e9); break;
      default:
        std::snprintf(buf, sizeof buf, "-%llu%llu.%llu", static_cast<unsigned long long>(x % 1000000000),
                      static_cast<unsigned long long>((x >> 30) % 1000000000),
                      static_cast<unsigned long long>(x >> 50));
    }
    texts.push_back(buf);
  }
  for (const std::string& t : texts) {
    double v = -1;
    size_t n = 99;
    const bool ok = ParseDouble(t, v, &n);
    char* end = nullptr;
    const double want = std::strtod(t.c_str(), &end);
    // An end that has not moved means strtod found no number; an infinite result means overflow.
    // ParseDouble must refuse both and set the value to zero.
    if (std::isfinite(want) && end != t.c_str()) {
      ASSERT_TRUE(ok) << t;
      ASSERT_EQ(std::memcmp(&v, &want, sizeof v), 0) << t << " " << v << " " << want;  // bits, sign of zero too
      ASSERT_EQ(n, static_cast<size_t>(end - t.c_str())) << t;
    } else {
      ASSERT_FALSE(ok) << t;
      ASSERT_EQ(v, 0.0) << t;
    }
  }
}
}  // namespace CV_TEST_NS
