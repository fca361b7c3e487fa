// The system description, the operating-system text, and the tips file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/registry.h"
#include "shell/system_description.h"
#include "shell/tip_file.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Two lookups meet here: a locale name becomes a numeric language id, and the id becomes the
// letter that starts the system description. The test checks each step from its own table, so a
// failure shows which half went wrong.
TEST(SystemDescription, LanguageLettersAndLocales) {
  struct Case {
    int id;
    char letter;
  };
  // The English ids share the same low ten bits (11273 = 11 * 1024 + 9, 1033 = 1024 + 9), so
  // regional variants still give 'E'. The 'C' ids cannot be matched that way: 5124 = 5 * 1024 + 4
  // has the low bits of 1028 and 2052, yet must give 'U'. An id of 0 also ends as 'U'.
  const Case letters[] = {{1028, 'C'},  {3076, 'C'}, {4100, 'C'}, {2052, 'J'}, {1033, 'E'}, {2057, 'E'},
                          {11273, 'E'}, {9225, 'E'}, {5124, 'U'}, {1041, 'U'}, {0, 'U'}};
  for (const Case& c : letters) EXPECT_EQ(SystemLanguageLetter(c.id), c.letter) << c.id;
  struct Locale {
    const char* name;
    int id;
  };
  // The encoding after the dot and the modifier after '@' must not affect the result. An empty
  // name, "C" and "POSIX" count as 1033, and so does the English region en_IN, while a language
  // nobody knows gives 0 and not English.
  const Locale locales[] = {{"zh_TW.UTF-8", 1028},  {"zh_HK.Big5-HKSCS", 3076},
                            {"zh_CN.GB2312", 2052}, {"en_US.UTF-8", 1033},
                            {"en_GB", 2057},        {"C", 1033},
                            {"POSIX", 1033},        {"", 1033},
                            {"C.UTF-8", 1033},      {"en_IN", 1033},
                            {"de_DE@euro", 1031},   {"xx_YY", 0}};
  for (const Locale& l : locales) EXPECT_EQ(LanguageIdFromLocale(l.name), l.id) << l.name;
}

TEST(SystemDescription, FormatsOfBothTexts) {
  CSystemFacts f;
  f.known = true;
  f.languageId = 1033;
  f.name = "";
  f.major = 10;
  f.minor = 0;
  // Megabytes here are millions of bytes, and the division cuts instead of rounding: 16999999999
  // gives 16999. Dividing by 1048576 would give 16212, and rounding would give 17000.
  f.memoryBytes = 16999999999ull;
  // A newer system has an empty name: the letter is followed directly by "v".
  EXPECT_EQ(FormatSystemDescription(f), "Ev10.0sp0.0 16999M");
  EXPECT_EQ(FormatOSVersionText(f)[0], 'e');

  f.languageId = 1028;
  f.name = "XP";
  f.major = 5;
  f.minor = 1;
  f.servicePackMajor = 3;
  f.servicePackMinor = 0;
  // This text runs the version digits together, 5 and 1 as "V51" and 3 and 0 as "S30", where the
  // description keeps the dots. Its language letter is lower case.
  EXPECT_EQ(FormatOSVersionText(f), "cXP V51S30");
  EXPECT_EQ(FormatSystemDescription(f), "CXPv5.1sp3.0 16999M");
  f.languageId = 2052;
  // The two texts do not share one alphabet: id 2052 is 'J' in the description but 's' here, so
  // one cannot be made by changing the case of the other.
  EXPECT_EQ(FormatOSVersionText(f).substr(0, 1), "s");
  // Unknown facts drop the letter from the description but not from the version text, which still
  // takes its 's' from the language id set above.
  f.known = false;
  EXPECT_EQ(FormatSystemDescription(f), "UnKnown");
  EXPECT_EQ(FormatOSVersionText(f), "sUnknown OS");
}

TEST(SystemDescription, ThisMachineIsNotTheOldFamily) {
  const std::string d = GetSystemDescription();
  // The fatal form is needed because the lines below index the second character and call back().
  ASSERT_GE(d.size(), 3u);
  EXPECT_NE(d, "UnKnown");
  // The tests run under LC_ALL=C: the system's language is English.
  if (std::string(std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "") == "C") {
    EXPECT_EQ(d[0], 'E');
    EXPECT_EQ(GetOSVersionText()[0], 'e');
  }
  // The shell reads the second character as the old-family mark.
  EXPECT_NE(d[1], '9');
  EXPECT_NE(d[1], 'M');
  EXPECT_NE(d.find("Linuxv"), std::string::npos) << d;
  EXPECT_EQ(d.back(), 'M');
  EXPECT_GT(PhysicalMemoryBytes(), 0u);
  EXPECT_TRUE(FreeDiskBytes("/").has_value());
  // A folder that does not exist yields no value at all, so callers can tell it from a full disk
  // with 0 bytes free.
  EXPECT_FALSE(FreeDiskBytes("/no/such/folder/here").has_value());
}

class TipFileTest : public ::testing::Test {
 protected:
  // Members are initialised in the order declared, so home has to stay first: the other two build
  // their paths from it.
  testsupport::TempHome home{"cvtips"};
  CRegistryStore profile{home.Path() / "settings.reg"};
  std::filesystem::path file = home.Path() / "tips.txt";
};

TEST_F(TipFileTest, MissingFileAndCommentsOnly) {
  {
    // The block ends the reader's life before the profile is checked, so a position written by its
    // destructor would be noticed as well.
    CTipFile tips(profile);
    EXPECT_EQ(tips.Open(file), CTipFile::EState::kNoFile);
    EXPECT_FALSE(tips.NextTip());
    EXPECT_TRUE(tips.GetShowAtStartup());
  }
  // Nothing was open: no read position is written.
  EXPECT_FALSE(profile.HasValue(CTipFile::kSection, "FilePos"));

  // Lines that start with a semicolon, a tab or a blank are skipped, as are empty ones, with or
  // without a carriage return. Opening still succeeds, with an empty tip.
  testsupport::Put(file, "; comment\n\tindented\n leading blank\n\n\r\n;last");
  CTipFile tips(profile);
  EXPECT_EQ(tips.Open(file), CTipFile::EState::kOk);
  EXPECT_EQ(tips.GetTip(), "");
  EXPECT_FALSE(tips.NextTip());  // ends instead of reading round and round
}

TEST_F(TipFileTest, OneTipAmongCommentsAlwaysShowsAndPositionsPersist) {
  testsupport::Put(file, ";c1\r\nOnly tip\r\n;c2\r\n");
  {
    CTipFile tips(profile);
    ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
    EXPECT_EQ(tips.GetTip(), "Only tip");
    // Each call has to pass the second comment, wrap at the end of the file and pass the first
    // comment to reach the same tip again.
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(tips.NextTip());
      EXPECT_EQ(tips.GetTip(), "Only tip");
    }
  }
  testsupport::Put(file, "one\ntwo\nthree\n");
  // The stored stamp must match the file, or the stored position would be dropped and the file
  // read from the top.
  profile.SetString(CTipFile::kSection, "TimeStamp", CTipFile::FileTimeStamp(file));
  profile.SetDword(CTipFile::kSection, "FilePos", 0);
  {
    CTipFile tips(profile);
    ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
    EXPECT_EQ(tips.GetTip(), "one");
    tips.NextTip();
    EXPECT_EQ(tips.GetTip(), "two");
  }
  // The position is a byte offset just past the last tip read: "one\n" and "two\n" take 4 bytes
  // each, hence 8.
  EXPECT_EQ(profile.GetDword(CTipFile::kSection, "FilePos", 0), 8u);
  {
    // The next time starts after the last tip shown, and wraps at the end.
    CTipFile tips(profile);
    ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
    EXPECT_EQ(tips.GetTip(), "three");
    tips.NextTip();
    EXPECT_EQ(tips.GetTip(), "one");
  }
  // Saved with the profile.
  CRegistryStore reread(home.Path() / "settings.reg");
  ASSERT_EQ(reread.Load(), CRegistryStore::LoadResult::kOk);
  // After the wrap "one" was shown last, so the offset is 4. The default of 99 makes a missing
  // value fail.
  EXPECT_EQ(reread.GetDword(CTipFile::kSection, "FilePos", 99), 4u);
}

TEST_F(TipFileTest, AnotherTimeStampStartsFromTheTop) {
  testsupport::Put(file, "one\ntwo\n");
  profile.SetString(CTipFile::kSection, "TimeStamp", "Mon Jan  1 00:00:00 2001");
  // Offset 4 is the start of "two", so getting "one" proves that the position was ignored because
  // of the stamp.
  profile.SetDword(CTipFile::kSection, "FilePos", 4);
  CTipFile tips(profile);
  ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
  EXPECT_EQ(tips.GetTip(), "one");
  const std::string stamp = profile.GetString(CTipFile::kSection, "TimeStamp", "");
  EXPECT_EQ(stamp, CTipFile::FileTimeStamp(file));
  EXPECT_EQ(stamp.size(), 24u);
}

TEST_F(TipFileTest, BadPositionsAndVeryLongLines) {
  const std::string longLine(5000, 'x');
  // The line break sits at offset 5000, so "short" begins at 5001. Offset 3 lies inside the long
  // line and moves on to the next one, while 5001 is already a line start and must not skip
  // anything.
  testsupport::Put(file, longLine + "\nshort\n");
  const std::string stamp = CTipFile::FileTimeStamp(file);
  struct Case {
    uint32_t pos;
    const char* expected;
  };
  // Past the end: from the top; inside a line: from the next line.
  const Case cases[] = {{1u << 30, nullptr}, {3, "short"}, {0, nullptr}, {5001, "short"}};
  for (const Case& c : cases) {
    // Both values are set again in each round because the reader of the round before may have
    // stored its own position.
    profile.SetString(CTipFile::kSection, "TimeStamp", stamp);
    profile.SetDword(CTipFile::kSection, "FilePos", c.pos);
    CTipFile tips(profile);
    ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
    if (c.expected)
      EXPECT_EQ(tips.GetTip(), c.expected) << c.pos;
    else
      EXPECT_EQ(tips.GetTip(), std::string(CTipFile::kMaxLine, 'x')) << c.pos;
  }
  // A long line is one tip, cut, never several.
  profile.SetDword(CTipFile::kSection, "FilePos", 0);
  CTipFile tips(profile);
  ASSERT_EQ(tips.Open(file), CTipFile::EState::kOk);
  tips.NextTip();
  EXPECT_EQ(tips.GetTip(), "short");
}

TEST_F(TipFileTest, StartUpFlagIsTheInverse) {
  testsupport::Put(file, "tip\n");
  // The stored value means "do not show": 1 turns the tips off. The setter writes through at once,
  // while the reader is still alive.
  profile.SetDword(CTipFile::kSection, "StartUp", 1);
  CTipFile tips(profile);
  tips.Open(file);
  EXPECT_FALSE(tips.GetShowAtStartup());
  tips.SetShowAtStartup(true);
  EXPECT_EQ(profile.GetDword(CTipFile::kSection, "StartUp", 9), 0u);
  tips.SetShowAtStartup(false);
  EXPECT_EQ(profile.GetDword(CTipFile::kSection, "StartUp", 9), 1u);
}

}  // namespace CV_TEST_NS
