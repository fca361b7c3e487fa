#include "store/symbols/symbol_names.h"

#include <gtest/gtest.h>

#include "reference_fixture.h"

namespace CV_TEST_NS {

using reftest::ReferenceFixture;

class SymbolNamesTest : public ReferenceFixture {};

// CRLF lines, comments, a header, a line without '=', a Big5 name whose
// second byte is a backslash (0xA5 0x5C), and a last line without line end.
const char kHkse[] =
    "[HKSE]\r\n"
    "# comment\r\n"
    "0005=Alpha Bank,Beta\r\n"
    "0006=Alpha\r\n"
    "0007 =Gamma\r\n"
    "0008=  Delta Co ,  \xA5\x5C\xAF\xE0 , ignored\r\n"
    "no equals sign\r\n"
    "\r\n"
    "0005=Second Alpha,Second Beta\r\n"
    "  0009=Last,\xA4\xA4";

TEST_F(SymbolNamesTest, ReadsNamesFromTheDefaultFile) {
  WriteFile("lssymbols.hkse", kHkse);
  CSymbolNameList list;

  struct Case {
    const char* code;
    char language;
    std::string name;
  };
  const Case cases[] = {
      {"0005", 'E', "Alpha Bank"},
      {"0005", 'C', "Beta"},   // the first line for a key stays
      {"0006", 'E', "Alpha"},  // no ',': both maps
      {"0006", 'c', "Alpha"},
      {"0008", 'E', "Delta Co "},          // blanks before ',' stay
      {"0008", 'C', "\xA5\x5C\xAF\xE0 "},  // up to the next ','
      {"  0009\t", 'x', "Last"},           // the code is trimmed; any other letter is English
      {"0009", 'C', "\xA4\xA4"},           // last line without a line end
      {"0007", 'E', ""},                   // stored as "0007 ", never found
      {"", 'E', ""},
      {"9999", 'E', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(list.GetName(c.code, c.language), c.name) << c.code << " " << c.language;
}

TEST_F(SymbolNamesTest, LaterFilesAddOnlyMissingCodes) {
  WriteFile("lssymbols.hkse", "0005=Alpha,A\n");
  WriteFile("lssymbols.shse.new", "0005=Other,O\n600000=Pudong,P\n");
  CSymbolNameList list;
  EXPECT_TRUE(list.LoadFile("lssymbols.shse.new"));
  EXPECT_EQ(list.GetName("0005", 'E'), "Alpha");
  EXPECT_EQ(list.GetName("600000", 'C'), "P");
  // Loading the first file again changes nothing.
  WriteFile("lssymbols.hkse", "0005=Changed,C\n");
  EXPECT_TRUE(list.Load());
  EXPECT_EQ(list.GetName("0005", 'E'), "Alpha");
}

TEST_F(SymbolNamesTest, UnreadableFilesAddNothingAndKeepNames) {
  WriteFile("lssymbols.hkse", "0005=Alpha\n");
  CSymbolNameList list;
  EXPECT_FALSE(list.LoadFile("lssymbols.missing"));
  // Names from the server are bare names inside the program folder.
  EXPECT_FALSE(list.LoadFile("../lssymbols.hkse"));
  EXPECT_FALSE(list.LoadFile("/etc/passwd"));
  EXPECT_EQ(list.GetName("0005", 'E'), "Alpha");
  EXPECT_EQ(list.GetCount(), 1u);
}

TEST_F(SymbolNamesTest, OverlongLineIsSkippedNotSplit) {
  // The tail of an overlong line must not come back as a record of its own.
  std::string longLine = "0001=" + std::string(5000, 'x') + "0002=Bogus";
  WriteFile("lssymbols.hkse", longLine + "\n0003=Kept\n");
  CSymbolNameList list;
  EXPECT_EQ(list.GetName("0001", 'E'), "");
  EXPECT_EQ(list.GetName("0003", 'E'), "Kept");
  EXPECT_EQ(list.GetCount(), 1u);
  EXPECT_TRUE(LogMentions("lssymbols.hkse"));
}

}  // namespace CV_TEST_NS
