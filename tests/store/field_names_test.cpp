#include "store/fields/field_names.h"

#include <gtest/gtest.h>

#include "platform/textconv.h"
#include "reference_fixture.h"

namespace CV_TEST_NS {

using reftest::ReferenceFixture;

class FieldNamesTest : public ReferenceFixture {
 protected:
  void TearDown() override {
    InstallBig5ToGBTable({});
    ReferenceFixture::TearDown();
  }
};

// Hand-written "MonitorDBItem.cfg": tab-separated code, Traditional name,
// second Traditional text, English name, extra text; Big5 bytes for Chinese.
//  - 300: all five fields, CRLF; the name 成交額 ends in the trail byte 'B'
//  - 301: leading tabs and a run of tabs count as one separator
//  - 142: a code below 256, never named from the file
//  - 302: no fifth field; the English name must not keep the line end
//  - 70000: a code that does not fit, skipped
//  - an overlong line, skipped as a whole (its tail is no record)
//  - 303: the last line, without a line end
std::string FieldFile() {
  return std::string("300\t\xA6\xA8\xA5\xE6\xC3\x42\t\xB6\x67\xC2\xE0\xB2\x76\tTurnover\tT1\r\n") +
         "\t\t301\t\t\xA6\x57\xBA\xD9\t\xBA\x62\xB1\xEC\tName 301\textra\tignored\r\n" +
         "142\tFileTrad\tX\tFile Name\tE\r\n" + "302\tTrad302\tSecond302\tEnglish No Extra\r\n" +
         "70000\tBig\tBig\tToo Big\tE\r\n" + "304\t" + std::string(300, 'z') + "\n305\tTail\tTail\tTail\n" +
         "303\tTrad303\tS303\tLast";
}

TEST_F(FieldNamesTest, ColumnIndexMapsToFieldIds) {
  const std::pair<int, int> cases[] = {{0, 128},  {5, 133},  {6, 139},  {9, 142},  {10, 144}, {14, 148}, {15, 151},
                                       {25, 161}, {26, 134}, {29, 137}, {30, 170}, {34, 174}, {35, 164}, {39, 168},
                                       {40, 190}, {58, 208}, {59, -1},  {75, -1},  {76, 210}, {77, 212}, {83, 218},
                                       {84, 177}, {85, 180}, {86, 181}, {87, 183}, {88, -1},  {-1, -1}};
  for (const auto& [column, id] : cases) EXPECT_EQ(ColumnIndexToFieldId(column), id) << column;
}

TEST_F(FieldNamesTest, BuiltInListNamesTheColumnFields) {
  CMonitorDBItemTable table;
  const auto& list = table.GetItemList(0);
  ASSERT_EQ(list.size(), 71u);
  EXPECT_EQ(list[0].code, 128);
  EXPECT_EQ(list[0].englishName, "GMT");
  EXPECT_EQ(list[6].code, 139);
  EXPECT_EQ(list[6].englishName, "+/- %");
  EXPECT_EQ(list[26].code, 134);
  EXPECT_EQ(list[26].englishName, "Last 1");
  EXPECT_EQ(list[70].code, 183);
  EXPECT_EQ(list[70].englishName, "52W High/Low");
  EXPECT_EQ(list[64].englishName, "Premium ");  // the caption ends in a blank

  AppSettings().m_nLanguage = 1;
  EXPECT_EQ(table.GetItemName(142), "Name");
  AppSettings().m_nLanguage = 2;
  EXPECT_EQ(table.GetItemName(142), "\xA6\x57\xBA\xD9");  // Big5
  AppSettings().m_nLanguage = 3;
  EXPECT_EQ(table.GetItemName(142), "\xC3\xFB\xB3\xC6");  // GB
  AppSettings().m_nLanguage = 7;                          // anything else is English
  EXPECT_EQ(table.GetItemName(142), "Name");
}

TEST_F(FieldNamesTest, ReadsTheFileList) {
  // 成交額 (Big5 A6A8 A5E6 C342) -> 成交额 (GB B3C9 BDBB B6EE) through the
  // built-in character table.
  WriteFile("MonitorDBItem.cfg", FieldFile());
  CMonitorDBItemTable table;
  const auto& list = table.GetItemList(1);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].code, 300);
  EXPECT_EQ(list[0].traditionalName, "\xA6\xA8\xA5\xE6\xC3\x42");
  EXPECT_EQ(list[0].simplifiedName, "\xB3\xC9\xBD\xBB\xB6\xEE");
  EXPECT_EQ(list[0].secondText, "\xB6\x67\xC2\xE0\xB2\x76");
  EXPECT_EQ(list[0].englishName, "Turnover");
  EXPECT_EQ(list[0].extraText, "T1");
  EXPECT_EQ(list[1].code, 301);
  EXPECT_EQ(list[1].traditionalName, "\xA6\x57\xBA\xD9");
  EXPECT_EQ(list[1].englishName, "Name 301");
  EXPECT_EQ(list[1].extraText, "extra");
  EXPECT_EQ(list[2].code, 142);
  EXPECT_EQ(list[3].code, 302);
  EXPECT_EQ(list[3].englishName, "English No Extra");
  EXPECT_EQ(list[3].extraText, "");
  EXPECT_EQ(list[4].code, 305);
  EXPECT_EQ(list[5].code, 303);
  EXPECT_EQ(list[5].englishName, "Last");

  AppSettings().m_nLanguage = 1;
  EXPECT_EQ(table.GetItemName(300), "Turnover");
  EXPECT_EQ(table.GetItemName(142), "Name");  // codes below 256: built-in list only
  EXPECT_EQ(table.GetItemName(999), "");
  EXPECT_EQ(table.FindCodeByName("English No Extra", 1), 302);
  EXPECT_EQ(table.FindCodeByName("turnover", 1), 0);  // byte for byte
  EXPECT_EQ(table.FindCodeByName("Name", 0), 142);
  AppSettings().m_nLanguage = 3;
  EXPECT_EQ(table.GetItemName(300), "\xB3\xC9\xBD\xBB\xB6\xEE");
  EXPECT_EQ(table.FindCodeByName("\xB3\xC9\xBD\xBB\xB6\xEE", 1), 300);

  uint16_t code = 0;
  std::string name;
  EXPECT_EQ(table.GetItemAt(0, 1, code, name), 1);
  EXPECT_EQ(code, 300);
  EXPECT_EQ(table.GetItemAt(6, 1, code, name), 0);  // outside the list
  EXPECT_EQ(table.GetItemAt(70, 0, code, name), 1);
  EXPECT_EQ(code, 183);
}

TEST_F(FieldNamesTest, ReloadReplacesTheListButABadFileKeepsIt) {
  WriteFile("MonitorDBItem.cfg", FieldFile());
  CMonitorDBItemTable table;
  ASSERT_EQ(table.GetItemList(1).size(), 6u);

  WriteFile("MonitorDBItem.cfg", "400\tA\tB\tOnly\tE\n");
  EXPECT_EQ(table.Load(), 1);
  ASSERT_EQ(table.GetItemList(1).size(), 1u);
  EXPECT_EQ(table.GetItemList(1)[0].code, 400);

  RemoveFile("MonitorDBItem.cfg");
  EXPECT_EQ(table.Load(), 0);
  ASSERT_EQ(table.GetItemList(1).size(), 1u);  // the good list stays
  EXPECT_EQ(table.GetItemList(0).size(), 71u);
}

TEST_F(FieldNamesTest, MissingFileLeavesTheFileListEmpty) {
  CMonitorDBItemTable table;
  EXPECT_TRUE(table.GetItemList(1).empty());
  EXPECT_EQ(table.GetItemName(300), "");
  EXPECT_EQ(table.FindCodeByName("", 1), 0);
}

}  // namespace CV_TEST_NS
