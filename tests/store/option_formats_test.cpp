// Value formats of the option record decoder: two-character positions,
// changes and mid prices, depth level texts and the update-time fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "option_fixture.h"
#include "store/options/two_char_number.h"
#include "store/options/value_formats.h"

namespace CV_TEST_NS {

using optiontest::OptionFixture;
using storetest::RecordingWatcher;

struct TwoCharCase {
  const char* text;
  bool ok;
  int value;
};

TEST(ParseTwoCharNumber, ReadsDigitsAndLetterForms) {
  const TwoCharCase cases[] = {
      {"00", true, 0},
      {"05", true, 5},
      {"99", true, 99},
      {"A0", true, 100},
      {"B7", true, 117},
      {"Z9", true, 359},
      {"a0", true, 360},
      {"c5", true, 385},
      {"z9", true, 619},
      {"12xyz", true, 12},
      {"", false, -1},
      {"7", false, -1},
      {"A", false, -1},
      {"0A", false, -1},
      {"AA", false, -1},
      {"#1", false, -1},
      {" 1", false, -1},
      {"-1", false, -1},
      {"\xff"
       "1",
       false, -1},
  };
  for (const auto& c : cases) {
    int value = 1234;
    EXPECT_EQ(ParseTwoCharNumber(c.text, value), c.ok) << "[" << c.text << "]";
    EXPECT_EQ(value, c.value) << "[" << c.text << "]";
  }
}

TEST(ParseTwoCharNumber, ReadsOnlyTheGivenCharacters) {
  // A view of one character must not read the byte after it.
  const std::string text = "12";
  int value = 0;
  EXPECT_FALSE(ParseTwoCharNumber(std::string_view(text).substr(0, 1), value));
  EXPECT_EQ(value, -1);
}

struct PairCase {
  const char* a;
  const char* b;
  const char* expected;
};

TEST(OptionValueFormats, PercentChange) {
  const PairCase cases[] = {
      {"110", "100", "+10.00"},
      {"90", "100", "-10.00"},
      {"100", "0", ""},
      {"", "100", ""},
      {"100", "", ""},
      {"105", "105", "+0.00"},
      {" 105", "100", "+5.00"},
      {"abc", "100", "-100.00"},
      {"100", "abc", ""},
      {"inf", "100", "-100.00"},  // "inf" is no number: 0      {"100", "nan", ""}, {"1e999",
                                  // "100", ""},
      {"1e308", "-1e-308", ""},   // the quotient is not finite
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPercentChange(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(OptionValueFormats, NetChange) {
  const PairCase cases[] = {
      {"10.5", "10.25", "+0.2500"},
      {"105", "100", "+5.0000"},
      {"100", "105", "-5.0000"},
      {"105", "105", "+0.0000"},
      {"100", "0", ""},
      {"", "1", ""},
      {"1", "inf", ""},
      {"1e308", "-1e308", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNetChange(c.a, c.b), c.expected) << c.a << " - " << c.b;
}

TEST(OptionValueFormats, MidPrice) {
  const PairCase cases[] = {
      {"10.2", "10.3", "10.2500"}, {"12", "13", "12.5000"}, {"0", "0", "0.0000"}, {"", "1", ""}, {"1", "", ""},
      {"1e999", "1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMidPrice(c.a, c.b), c.expected) << c.a << " ~ " << c.b;
}

TEST(OptionValueFormats, NumbersReadAsTheCLibraryDoes) {
  using option_values::ReadNumber;
  EXPECT_EQ(ReadNumber("  12.5/13.0"), 12.5);
  EXPECT_EQ(ReadNumber("-3e2x"), -300.0);
  EXPECT_EQ(ReadNumber("abc"), 0.0);
  EXPECT_EQ(ReadNumber(""), 0.0);
  EXPECT_EQ(ReadNumber("0x10"), 0.0);  // no hexadecimal form
  EXPECT_FALSE(ReadNumber("1e999").has_value());
  EXPECT_EQ(ReadNumber("inf"), 0.0);  // not a number at all here
  EXPECT_EQ(option_values::FormatFinite("%.2f", std::numeric_limits<double>::infinity()), "");
  EXPECT_EQ(option_values::FormatFinite("%.2f", std::nan("")), "");
}

// --- depth level texts ---------------------------------------------------

class DepthTextTest : public OptionFixture {
 protected:
  void SetUp() override {
    OptionFixture::SetUp();
    AddOption("PLAIN1", {{'(', 10}}, 501, 1);
    AddOption("THOUS3", {{'(', 10}}, 502, 3);
  }
  std::string Level(const std::string& code, const std::string& value, int slot, std::string start = "") {
    opt->FormatDepthText(code, start, value, slot);
    return start;
  }
};

struct DepthCase {
  const char* value;
  const char* expected;  // the 21-character level text
};

TEST_F(DepthTextTest, PlainVolumes) {
  const DepthCase cases[] = {
      {"500", " 500(   )      (   ) "},
      {"0.5", "0.50(   )      (   ) "},
      {"25000", " 25K(   )      (   ) "},
      {"5000000", "5.0M(   )      (   ) "},
      {"0", "    (   )      (   ) "},
      {"", "    (   )      (   ) "},
      {"7", "   7(   )      (   ) "},
      {"9950", "9950(   )      (   ) "},
      {"150000", "150K(   )      (   ) "},
      {"20000000", " 20M(   )      (   ) "},
      // Texts of five characters are fitted to the four places of the part.
      {"25500", " 26K(   )      (   ) "},
      {"9951", "9951(   )      (   ) "},
      {"999999999999", "1.0T(   )      (   ) "},
  };
  for (const auto& c : cases) EXPECT_EQ(Level("PLAIN1", c.value, 1), c.expected) << c.value;
  EXPECT_EQ(Level("PLAIN1", "1e300", 1).substr(0, 5), "****(");
  EXPECT_EQ(Level("PLAIN1", "-3", 1).substr(0, 5), "  -3(");
}

TEST_F(DepthTextTest, ThousandsVolumesOfMarket3) {
  const DepthCase cases[] = {
      {"0.5", " 500(   )      (   ) "}, {"2.5", "2.5K(   )      (   ) "},  {"2.0", "  2K(   )      (   ) "},
      {"250", "250K(   )      (   ) "}, {"2500", "2.5M(   )      (   ) "}, {"20000", " 20M(   )      (   ) "},
  };
  for (const auto& c : cases) EXPECT_EQ(Level("THOUS3", c.value, 1), c.expected) << c.value;
  // Slot 3 writes the ask volume from position 11, '(' at 15.
  EXPECT_EQ(Level("THOUS3", "2.5", 3), "    (   )  2.5K(   ) ");
}

TEST_F(DepthTextTest, OrderCounts) {
  EXPECT_EQ(Level("PLAIN1", "12", 2), "    ( 12)      (   ) ");
  EXPECT_EQ(Level("PLAIN1", "1200", 2), "    (1200)     (   ) ");
  EXPECT_EQ(Level("PLAIN1", "7", 4), "    (   )      (  7) ");
  EXPECT_EQ(Level("PLAIN1", "1200", 4), "    (   )      (1200)");
  // A count of 1000 and then a small one: ')' goes back to its place.
  EXPECT_EQ(Level("PLAIN1", "3", 2, "    (1200)     (   ) "), "    (  3)      (   ) ");
  EXPECT_EQ(Level("PLAIN1", "0", 2, "    ( 12)      (   ) "), "    (   )      (   ) ");
  // Counts of five digits are fitted; the other parts keep their places.
  EXPECT_EQ(Level("PLAIN1", "12345", 2), "    ( 12K)     (   ) ");
  EXPECT_EQ(Level("PLAIN1", "12345", 4), "    (   )      ( 12K)");
}

TEST_F(DepthTextTest, OddLevelTextsAndSlots) {
  // Other slots write nothing; the text keeps 21 characters.
  EXPECT_EQ(Level("PLAIN1", "5", 0), "    (   )      (   ) ");
  EXPECT_EQ(Level("PLAIN1", "5", 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "ABCDEFGHIJKLMNOPQRSTU");
  // A short text is completed from the template before the part is written.
  EXPECT_EQ(Level("PLAIN1", "9", 4, "  1"), "  1 (   )      (  9) ");
  // An unknown code uses the plain form.
  EXPECT_EQ(Level("NOSUCH", "2.5", 1), "   2(   )      (   ) ");
}

// --- update times ----------------------------------------------------------

class UpdateTimesTest : public OptionFixture {
 protected:
  void SetUp() override {
    OptionFixture::SetUp();
    AddOption("OPTM5", {{'1', 8}}, 601, 5);
    log = storetest::NewLog();
    ASSERT_TRUE(Subscribe("OPTM5", 128, 1, log));
    ASSERT_TRUE(Subscribe("OPTM5", 161, 1, log));
    log->values.clear();
  }
  std::shared_ptr<RecordingWatcher::Log> log;
};

TEST_F(UpdateTimesTest, KindZeroWritesNothingOtherKindsWriteBoth) {
  opt->SetUpdateTimes("OPTM5", 0);
  EXPECT_TRUE(log->values.empty());
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(ValuesOf(*log, 128), std::vector<std::string>{"10:20:30"});
  EXPECT_EQ(ValuesOf(*log, 161), std::vector<std::string>{"10:20:30"});
  EXPECT_EQ(CallsOf(*log, 128)[0].kind, 1);
  opt->SetUpdateTimes("OPTM5", 2);
  EXPECT_EQ(CallsOf(*log, 161).back().kind, 2);
}

TEST_F(UpdateTimesTest, ServerAndUserTimesAreKeptApart) {
  runTime.serverClock.userTime = CTimeKey(2025, 3, 10, 2, 20, 30);
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:20:30");
  EXPECT_EQ(LastOf(*log, 161), "02:20:30");
}

TEST_F(UpdateTimesTest, MarketDelayMovesBothTimesBack) {
  // The entry of market 5: "#005", one further character, three digits.
  runTime.marketDelay = "#001:000#005:015#006:030";
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:05:30");
  EXPECT_EQ(LastOf(*log, 161), "10:05:30");

  runTime.marketDelay = "#005:000";
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:20:30");
}

TEST_F(UpdateTimesTest, DelayCrossesMidnightOnTheCalendar) {
  // 00:10 less 15 minutes is 23:55 of the day before, with no daylight-saving
  // rule of the computer involved.
  runTime.serverClock.serverTime = CTimeKey(2025, 3, 1, 0, 10, 0);
  runTime.serverClock.userTime = CTimeKey(2025, 3, 1, 0, 10, 0);
  runTime.marketDelay = "#005 015";
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "23:55:30");
  EXPECT_EQ(LastOf(*log, 161), "23:55:30");
}

TEST_F(UpdateTimesTest, DelayTextCutShortOrNotDigits) {
  // Missing and non-digit characters count as 0 in their place.
  runTime.marketDelay = "#005:0";
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:20:30");
  runTime.marketDelay = "#005:1x";  // 1, 0, 0 -> 100 minutes
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "08:40:30");
  runTime.marketDelay = "#005";
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:20:30");
}

// The table reads the delay text as the item table does: six-character
// entries when the text holds no '#', matched only where an entry starts.
TEST_F(UpdateTimesTest, DelayTextWithoutMarkersIsReadAsTheItemTableReadsIt) {
  AddOption("OPTM1", {{'1', 8}}, 602, 1);
  ASSERT_TRUE(Subscribe("OPTM1", 128, 1, log));
  const std::pair<const char*, const char*> cases[] = {
      {"005015", "10:05:30"},
      {"001030005015", "10:05:30"},
      {"500015001030", "10:20:30"},    // "005" inside market 500's entry is not market 5's
      {"005015#005:045", "09:35:30"},  // a marked text is read by its markers alone
  };
  for (const auto& [text, expected] : cases) {
    runTime.marketDelay = text;
    opt->SetUpdateTimes("OPTM5", 1);
    EXPECT_EQ(LastOf(*log, 128), expected) << text;
  }
  runTime.marketDelay = "100015001030";
  opt->SetUpdateTimes("OPTM1", 1);
  EXPECT_EQ(LastOf(*log, 128), "09:50:30");
}

TEST_F(UpdateTimesTest, SecondsAdvanceWithTheLocalClockUpTo59) {
  runTime.serverClock.serverSecond = 30;
  runTime.serverClock.receiptTick = GetTickCountMs() - 70000;
  runTime.serverClock.localReceipt = std::time(nullptr) - 70;
  opt->SetUpdateTimes("OPTM5", 1);
  EXPECT_EQ(LastOf(*log, 128), "10:20:59");

  runTime.serverClock.serverSecond = 10;
  runTime.serverClock.receiptTick = GetTickCountMs() - 5500;
  runTime.serverClock.localReceipt = std::time(nullptr) - 5;
  opt->SetUpdateTimes("OPTM5", 1);
  const std::string seconds = LastOf(*log, 128).substr(6);
  EXPECT_TRUE(seconds == "15" || seconds == "16") << seconds;
}

}  // namespace CV_TEST_NS
