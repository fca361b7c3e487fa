/*
 * Checks the stock filter's data side without a window. Menu text becomes a tree of markets and
 * sectors, ticks on that tree become a market text, and condition inputs become request tokens
 * kept beside padded display lines; the two texts then join in a query. Further tests take
 * conditions through a file and back, then split and sort the codes of an answer. Each test builds
 * its own objects, so none relies on another having run.
 */
#include "pages/search/stock_filter.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace CV_TEST_NS {

// Serves as the field-name lookup that Load takes as a function pointer. An unknown code gives an
// empty name, which is why the line for #999 starts with twenty blanks: the logic column and the
// name column.
std::string Name(uint16_t code) {
  switch (code) {
    case 3: return "Last";
    case 4: return "High";
    case 6: return "Volume";
    default: return "";
  }
}

// A valueCode wins over the value argument: its name becomes the value text, so Input(0, 3, "<=",
// "", 4) carries "High" and compares two fields.
CConditionInput Input(int logic, std::optional<uint16_t> item, const char* compare, const char* value,
                      std::optional<uint16_t> valueCode = std::nullopt) {
  CConditionInput in;
  in.logicIndex = logic;
  in.logicText = logic == 0 ? "AND" : "OR";
  in.itemCode = item;
  in.itemName = item ? Name(*item) : "";
  in.compare = compare;
  in.valueText = value;
  in.valueCode = valueCode;
  if (valueCode) in.valueText = Name(*valueCode);
  return in;
}

TEST(StockFilterTest, MenuTreeByItsOwnGrammar) {
  const CFilterMarkets m = LoadFilterMenu(
      "[main]\nXX=Ignored\n[Main]\nHKSE=Hong Kong,\xAD\xBB\xB4\xE4\nUS=,,United States\n[HKSE]\nSTOCK=Stocks\n"
      "WARR=Warrants,\xC5v\xC3\xD2,extra\n[hkse]\nLOST=Lost\n");
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0]->m_strKey, "HKSE");
  // Tokens count by position: the first is the English name, the second the Chinese one. The third
  // token of WARR does not disturb the second.
  EXPECT_EQ(m[0]->m_strChineseName, "\xAD\xBB\xB4\xE4");
  EXPECT_EQ(m[1]->m_strEnglishName, "United States");  // empty tokens dropped
  ASSERT_EQ(m[0]->m_mapChildrenByIndex.size(), 2u);    // the section name's case counts
  EXPECT_EQ(m[0]->m_mapChildrenByIndex[1]->m_strChineseName, "\xC5v\xC3\xD2");
}

TEST(StockFilterTest, TicksAndTheMarketText) {
  const CFilterMarkets m = LoadFilterMenu("[Main]\nHKSE=HK\nUS=US\n[HKSE]\nA=a\nB=b\n[US]\nN=n\n");
  CFilterTicks ticks(m);
  // No ticks give a text that is present but empty, which is not the same as the empty optional
  // for a refused key.
  EXPECT_EQ(BuildMarketText(m, ticks), "");
  // The arguments are the market's index and the sector's; -1 as the sector means the market
  // itself.
  ticks.Toggle(0, 0);
  EXPECT_EQ(BuildMarketText(m, ticks), "HKSE[A]");
  ticks.Toggle(0, 1);  // every sector ticked: the market alone
  EXPECT_TRUE(ticks.IsTicked(0, -1));
  EXPECT_EQ(BuildMarketText(m, ticks), "HKSE");
  ticks.Toggle(1, -1);
  EXPECT_EQ(BuildMarketText(m, ticks), "HKSE,US");
  ticks.Toggle(0, 1);  // unticking a sector unticks its market
  EXPECT_EQ(BuildMarketText(m, ticks), "HKSE[A],US");
  ticks.Toggle(1, -1);
  EXPECT_FALSE(ticks.IsTicked(1, 0));
}

TEST(StockFilterTest, KeysThatWouldSplitTheRequestAreRefused) {
  const CFilterMarkets m = LoadFilterMenu("[Main]\nHK*SE=HK\nUS=US\n[US]\nN[1]=n\nM=m\n");
  CFilterTicks ticks(m);
  ticks.Toggle(0, -1);
  EXPECT_FALSE(BuildMarketText(m, ticks).has_value());
  CFilterTicks us(m);
  us.Toggle(1, 0);  // the sector key holds "[" and "]"
  EXPECT_FALSE(BuildMarketText(m, us).has_value());
  // MakeFilterQuery takes the optional just as BuildMarketText returns it, so a refusal there
  // carries through to the query.
  EXPECT_FALSE(MakeFilterQuery(BuildMarketText(m, us), "#3>1").has_value());
  EXPECT_FALSE(MakeFilterQuery(std::string("HKSE"), "#3>1*x").has_value());
  EXPECT_FALSE(MakeFilterQuery(std::string("HKSE"), "#3>1\n").has_value());
  EXPECT_FALSE(MakeFilterQuery(std::string(""), "#3>1").has_value());
  EXPECT_FALSE(MakeFilterQuery(std::string("HKSE"), "").has_value());
  // Length is no ground for refusal: 300 characters are cut to 255, and 1100 to 1024.
  const auto q = MakeFilterQuery(std::string(300, 'M'), std::string(1100, '1'));
  ASSERT_TRUE(q.has_value());
  EXPECT_EQ(q->market.size(), 255u);
  EXPECT_EQ(q->condition.size(), 1024u);
}

TEST(StockFilterTest, BuildingConditions) {
  struct Case {
    CConditionInput in;
    std::string condition;
  };
  // The cases share one list and must run in this order, because a token depends on its place: the
  // first drops its logic character, later ones start with & or |. M scales by a million and K by
  // a thousand, so "1.5K" becomes 1500.
  const Case cases[] = {
      {Input(0, 3, ">", "10"), "#3>10"},
      {Input(0, 6, ">=", "2M"), "&#6>=2e+06"},
      {Input(1, 3, "<", "1.5K"), "|#3<1500"},
      {Input(0, 3, "<=", "", 4), "&#3<=#4"},
      {Input(0, std::nullopt, "=", "0.125"), "&=0.125"},
  };
  CFilterConditions list;
  for (const Case& c : cases) {
    ASSERT_TRUE(list.Add(c.in));
    EXPECT_EQ(list.m_conditions.back(), c.condition);
  }
  // A line is four columns of ten characters. It keeps the value as typed, "2M", while the token
  // holds the scaled 2e+06.
  EXPECT_EQ(list.m_lines[0], "          Last      >         10        ");
  EXPECT_EQ(list.m_lines[1], "AND       Volume    >=        2M        ");
  EXPECT_EQ(list.m_lines[3], "AND       Last      <=        High      ");
  EXPECT_FALSE(list.Add(Input(0, 3, ">", "")));        // no value: nothing added
  // 1e308 fits in a double, but a million times as much does not.
  EXPECT_FALSE(list.Add(Input(0, 3, ">", "1e308M")));  // no finite number
  EXPECT_EQ(list.m_lines.size(), 5u);
  EXPECT_EQ(list.ConditionText(), "#3>10&#6>=2e+06|#3<1500&#3<=#4&=0.125");

  // Changing the first line never adds a logic character.
  ASSERT_TRUE(list.Modify(0, Input(1, 4, "=", "7")));
  EXPECT_EQ(list.m_conditions[0], "#4=7");
  EXPECT_FALSE(list.Modify(0, Input(1, 4, "=", "")));
  EXPECT_FALSE(list.Modify(9, Input(1, 4, "=", "1")));

  // Removing the first line makes the next one first, without its logic.
  list.Remove(0);
  EXPECT_EQ(list.m_conditions[0], "#6>=2e+06");
  // The first column is six blanks here, not the ten of a line that was added first: the line has
  // become four characters shorter at its front.
  EXPECT_EQ(list.m_lines[0], "      Volume    >=        2M        ");
  // Index 1 is now the old |#3<1500, since the removal above moved the later entries up by one.
  list.Remove(1);
  EXPECT_EQ(list.ConditionText(), "#6>=2e+06&#3<=#4&=0.125");
}

TEST(StockFilterTest, LoadingAConditionLine) {
  struct Case {
    std::string line;
    std::vector<std::string> conditions;
    std::vector<std::string> lines;
  };
  // After the junk token the loading stops, so #4>2 never arrives and there is one condition more
  // than there are lines. A loaded line shows 2e+06, as the "2M" once typed is not part of the
  // text.
  const Case cases[] = {
      {"#3>10&#6>=2e+06|#3<#4",
       {"#3>10", "&#6>=2e+06", "|#3<#4"},
       {"          Last      >         10        ", "AND       Volume    >=        2e+06     ",
        "OR        Last      <         High      "}},
      // A token that is not a condition is kept as text, without a line.
      {"#3=1&junk&#4>2", {"#3=1", "&junk"}, {"          Last      =         1         "}},
      // Empty and over-long tokens end the loading.
      {"#3>1&&#4>2", {"#3>1"}, {"          Last      >         1         "}},
      {"#3>1|#4>" + std::string(100, '9'), {"#3>1"}, {"          Last      >         1         "}},
      {"#999<5", {"#999<5"}, {"                    <         5         "}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    CFilterConditions list;
    // A leftover line shows that Load empties the list first, even when the text is empty.
    list.m_lines.push_back("old");
    list.Load(c.line, &Name, "OR");
    EXPECT_EQ(list.m_conditions, c.conditions) << c.line;
    EXPECT_EQ(list.m_lines, c.lines) << c.line;
  }
}

TEST(StockFilterTest, SsfFileFixtureAndSave) {
  testsupport::TempHome home("cvssf");
  const auto path = home.Path() / "mine.ssf";
  // Written by hand: the line, a CR LF and a second line that is never read.
  std::ofstream(path, std::ios::binary) << "#3>10&#6>=2e+06\r\n#4<1";
  // The temporary stream above was closed at the end of its statement, so the bytes are in the
  // file before this read.
  const auto text = ReadFilterFile(path);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "#3>10&#6>=2e+06");

  // Only the first 1,023 bytes are read.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(5000, '#');
  EXPECT_EQ(ReadFilterFile(path)->size(), kMaxFilterFileRead);

  CFilterConditions list;
  list.Load("#3>10|#4<=5", &Name, "OR");
  std::string error;
  ASSERT_TRUE(SaveFilterFile(path, list, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "#3>10|#4<=5");  // no line end
  EXPECT_FALSE(SaveFilterFile(home.Path() / "no" / "such.ssf", list, &error));
  EXPECT_FALSE(ReadFilterFile(home.Path() / "missing.ssf", &error).has_value());
  EXPECT_FALSE(ReadFilterFile(home.Path(), &error).has_value());  // a folder
}

TEST(StockFilterTest, AnswerCodesAndTheirOrder) {
  EXPECT_EQ(SplitAnswerCodes(",700,,00005,HSI,"), (std::vector<std::string>{"700", "00005", "HSI"}));
  std::vector<std::string> codes{"hsi", "700", "00005", "B1", "a2", "", "5", "HSI"};
  std::sort(codes.begin(), codes.end(), &CompareResultCodes);
  // std::sort is not stable, so the comparison must settle ties itself. 00005 and 5 are equal as
  // numbers, HSI and hsi are equal without case, and both pairs still come out in a fixed order
  // although hsi went in first.
  EXPECT_EQ(codes, (std::vector<std::string>{"", "00005", "5", "700", "a2", "B1", "HSI", "hsi"}));
  // One code of digits against one of letters: by text without case.
  EXPECT_TRUE(CompareResultCodes("700", "ABC"));
  EXPECT_FALSE(CompareResultCodes("abc", "700"));
}

TEST(StockFilterTest, ValueNumbersIgnoreTheLocale) {
  EXPECT_EQ(ConditionNumber("2M"), "2e+06");
  EXPECT_EQ(ConditionNumber(" 1.5k "), "1500");
  EXPECT_EQ(ConditionNumber("12.25"), "12.25");
  // Text without a number gives 0 and no error, unlike the empty value that Add turns down.
  EXPECT_EQ(ConditionNumber("abc"), "0");
}

}  // namespace CV_TEST_NS
