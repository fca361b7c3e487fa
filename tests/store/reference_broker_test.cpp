#include "store/reference/broker_table.h"

#include <gtest/gtest.h>

#include "reference_fixture.h"

namespace CV_TEST_NS {

using reftest::ReferenceFixture;

class BrokerTableTest : public ReferenceFixture {};

// Big5 names: 大福證券 (8 bytes), 新鴻基證券 (10 bytes), 金利豐 (6 bytes),
// 中銀 (4 bytes).
#define DAFU "\xA4\x6A\xBA\xD6\xC3\xD2\xA8\xE9"
#define SHK "\xB7\x73\xC2\x45\xB0\xF2\xC3\xD2\xA8\xE9"
#define KINGLEY "\xAA\xF7\xA7\x51\xC2\xD7"
#define BOC "\xA4\xA4\xBB\xC8"

const char kChinese[] = "1234 5678 " DAFU
                        "\r\n"  // two numbers, one name
                        "2001 " SHK
                        "\r\n"      // one number
                        "3001\r\n"  // one word: nothing
                        "0400/3 " KINGLEY
                        "\r\n"  // 400..403
                        "0405/1 " BOC
                        "\r\n"  // an empty run
                        "2002 A" DAFU
                        "\r\n"        // 9 bytes: the cut must not split a character
                        "2003 " BOC;  // last line without a line end

const char kEnglish[] =
    "1234 5678 Alpha Securities Limited Company\r\n"
    "2001 Beta Capital\r\n"
    "3121 3122 31 Group\r\n"  // the name's first word also stands inside 3121
    "7001X X Brokers\r\n"     // the name's first word also stands inside 7001X
    "9001 9002\r\n"           // two numbers and no name
    "70000 Too Big\r\n"       // no 16-bit number
    "Name 1111\r\n"           // no leading number
    "8001 Final Broker";      // last line without a line end

TEST_F(BrokerTableTest, ChineseNamesAreFixedWidthAndCutOnCharacters) {
  WriteFile("broker_c.txt", kChinese);
  CBrokerTable table;
  struct Case {
    uint16_t number;
    std::string text;
  };
  const Case cases[] = {
      {1234, DAFU},
      {5678, DAFU},
      {2001, "\xB7\x73\xC2\x45\xB0\xF2\xC3\xD2"},  // 10 bytes cut to 8, 4 characters
      {3001, "3001    "},
      {400, KINGLEY "  "},
      {403, KINGLEY "  "},
      {404, "0404    "},
      {405, "0405    "},
      {2002, "A\xA4\x6A\xBA\xD6\xC3\xD2 "},  // 7 bytes and a blank, no half character
      {2003, BOC "    "},
      {123, "0123    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.GetBrokerText(c.number, 1), c.text) << c.number;
    EXPECT_EQ(table.GetBrokerText(c.number, 2), c.text) << c.number;  // any non-zero flag is Chinese
  }
}

TEST_F(BrokerTableTest, EnglishNamesAreTakenFromTheirWordPosition) {
  WriteFile("broker_e.txt", kEnglish);
  CBrokerTable table;
  const std::string blanks19(19, ' ');
  struct Case {
    uint16_t number;
    std::string text;
  };
  const Case cases[] = {
      {1234, "Alpha Securities Li"},  // cut to 19
      {5678, "Alpha Securities Li"}, {2001, "Beta Capital       "}, {3121, "31 Group           "},
      {3122, "31 Group           "}, {7001, "X Brokers          "}, {9001, "9001" + blanks19},
      {4464, "4464" + blanks19},  // 70000 must not wrap round to 4464
      {1111, "1111" + blanks19},     {8001, "Final Broker       "}, {123, "0123" + blanks19},
  };
  for (const Case& c : cases) EXPECT_EQ(table.GetBrokerText(c.number, 0), c.text) << c.number;
  EXPECT_EQ(table.GetCount(0), 7u);
  EXPECT_TRUE(LogMentions("broker_e.txt"));
}

TEST_F(BrokerTableTest, ReloadMergesAndABadFileChangesNothing) {
  WriteFile("broker_c.txt", kChinese);
  WriteFile("broker_e.txt", kEnglish);
  CBrokerTable table;
  WriteFile("broker_e.txt", "2001 New Beta\n");
  RemoveFile("broker_c.txt");
  table.Load();
  EXPECT_EQ(table.GetBrokerText(2001, 0), "New Beta           ");
  EXPECT_EQ(table.GetBrokerText(1234, 0), "Alpha Securities Li");  // dropped numbers keep their names
  EXPECT_EQ(table.GetBrokerText(1234, 1), DAFU);                   // missing file: map unchanged

  // An overlong line is skipped as a whole; its tail is not read as a line.
  WriteFile("broker_e.txt", "2001 " + std::string(300, 'y') + " 5555 Tail\n6001 Six\n");
  table.Load();
  EXPECT_EQ(table.GetBrokerText(2001, 0), "New Beta           ");
  EXPECT_EQ(table.GetBrokerText(5555, 0), "5555" + std::string(19, ' '));
  EXPECT_EQ(table.GetBrokerText(6001, 0), "Six                ");
}

TEST_F(BrokerTableTest, AddEntryRuns) {
  CBrokerTable table;
  table.AddEntry("1230/5", "Run", 0);
  table.AddEntry("1249/4", "Backwards", 0);  // '4' below '9': no run
  table.AddEntry("65534/9", "Edge", 0);      // stops at the last 16-bit number
  table.AddEntry("/5", "NoStart", 0);
  table.AddEntry("17/", "NoEnd", 0);
  EXPECT_EQ(table.GetBrokerText(1230, 0), "Run                ");
  EXPECT_EQ(table.GetBrokerText(1235, 0), "Run                ");
  EXPECT_EQ(table.GetBrokerText(1236, 0), "1236" + std::string(19, ' '));
  EXPECT_EQ(table.GetBrokerText(1249, 0), "1249" + std::string(19, ' '));
  EXPECT_EQ(table.GetBrokerText(65535, 0), "Edge               ");
  EXPECT_EQ(table.GetBrokerText(0, 0), "0000" + std::string(19, ' '));
  EXPECT_EQ(table.GetBrokerText(17, 0), "0017" + std::string(19, ' '));
}

}  // namespace CV_TEST_NS

#undef DAFU
#undef SHK
#undef KINGLEY
#undef BOC
