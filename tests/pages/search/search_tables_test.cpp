/*
 * Checks how menu and symbol texts become a tree of markets, sectors and symbols, and how that
 * tree is searched and sorted. CSearchTables owns the nodes, and result lists are plain pointers
 * into it, so the tables must outlive the results taken from them. The menu is loaded before the
 * symbol texts, because it creates the sectors their sections refer to. The constructor flag
 * selects between the symbol menu and the holiday grammar. Header sorting uses one shared
 * direction flag, which the search fixture resets before its tests.
 */
#include "pages/search/search_tables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace CV_TEST_NS {

// A menu with two markets, one key that must never become a file name, and
// the grammar's odd lines.
constexpr const char* kMenu =
    "# comment\r\n"
    "[MAIN]\r\n"
    "HKSE=Hong Kong,\xAD\xBB\xB4\xE4\r\n"
    "US=United States\r\n"
    "../x=Escape,Escape\r\n"
    "[HKSE]\r\n"
    "STOCK=Stocks,\xAA\xD1\xB2\xBC,STOCK.PAGE\r\n"
    "WARR=Warrants & CBBC\r\n"
    "=no key\r\n"
    "[US]\r\n"
    "NYSE=New York,\xAF\xC3\r\n"
    "[NOWHERE]\r\n"
    "X=Lost,Lost\r\n";

// Contains the awkward cases: a code repeated within a sector, 700 present in two sectors, and a
// section the menu does not know. In \xB0T the letter T is the second byte of a Big5 character,
// which matters for searches that ignore case.
constexpr const char* kHkse =
    "[STOCK]\n"
    "00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1\n"
    "700=TENCENT, \xBB\xB0\xB0T,OPTION.PAGE\n"
    "00005=DUPLICATE,DUP\n"
    "00001=CKH HOLDINGS\n"
    "HSI=HANG SENG INDEX,\xAB\xEC\xA5\xCD\xAB\xFC\xBC\xC6\n"
    "[WARR]\n"
    "700=TENCENT AGAIN,X\n"
    "12345=HS-BULL A&B,\xA4\xFB\n"
    "[NOSUCH]\n"
    "99999=nowhere\n";

struct Folder {
  testsupport::TempHome home{"cvsearch"};
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends as given, so the menu's \r\n reaches the reader unchanged on
    // every platform.
    std::ofstream(home.Path() / name, std::ios::binary) << text;
  }
};

TEST(SearchTablesTest, MenuGrammarMakesMarketsAndSectors) {
  CSearchTables t(false);
  t.LoadMenuFile(kMenu);
  // The key ../x is kept as a market; the check on keys comes later, when a file name is built
  // from one.
  EXPECT_EQ(t.MarketKeys(), (std::vector<std::string>{"HKSE", "US", "../x"}));
  const CSearchData* hk = t.FindMarket("HKSE");
  ASSERT_NE(hk, nullptr);
  EXPECT_EQ(hk->m_strEnglishName, "Hong Kong");
  EXPECT_EQ(hk->m_strChineseName, "\xAD\xBB\xB4\xE4");
  EXPECT_EQ(t.FindMarket("US")->m_strChineseName, "United States");  // no comma: both names
  // The line with nothing before its equals sign adds no sector.
  EXPECT_EQ(hk->m_arrChildKeys, (std::vector<std::string>{"STOCK", "WARR"}));
  EXPECT_EQ(hk->Child("STOCK")->m_strPageName, "STOCK.PAGE");
  // A sector line without a comma has no names; with one comma no Chinese name.
  EXPECT_EQ(hk->Child("WARR")->m_strEnglishName, "");
  EXPECT_EQ(t.FindMarket("US")->Child("NYSE")->m_strEnglishName, "New York");
  EXPECT_EQ(t.FindMarket("US")->Child("NYSE")->m_strChineseName, "");
}

TEST(SearchTablesTest, HolidayGrammarKeepsRowsInFileOrder) {
  CSearchTables t(true);
  t.LoadMenuFile(
      "[main]\nHK=\xAD\xBB\xB4\xE4,Hong Kong\n[HK]\n2025\n2025-01-01=\xA4\xB8\xA5\xF7,New Year's Day\n"
      "2025-04-18=\xA8\xAF,Good Friday & Easter\n");
  const CSearchData* hk = t.FindMarket("HK");
  ASSERT_NE(hk, nullptr);
  // Holiday lines give the Chinese name first and the English one second, the reverse of the
  // symbol menu.
  EXPECT_EQ(hk->m_strEnglishName, "Hong Kong");
  ASSERT_EQ(hk->m_listChildren.size(), 3u);
  // A line without an equals sign becomes a row with an empty key and the whole line as its name.
  // These rows serve as the year headings that FindYearRow looks for.
  EXPECT_EQ(hk->m_listChildren[0]->m_strKey, "");
  EXPECT_EQ(hk->m_listChildren[0]->m_strEnglishName, "2025");
  EXPECT_EQ(hk->m_listChildren[2]->m_strEnglishName, "Good Friday && Easter");
  CSearchResults rows;
  for (auto& r : hk->m_listChildren) rows.push_back(r.get());
  EXPECT_EQ(FindYearRow(rows, 2025, 1), 0);
  EXPECT_EQ(FindYearRow(rows, 2026, 1), -1);
}

TEST(SearchTablesTest, SymbolFilesLoadFromTheFolderWithoutCaseAndSkipBadKeys) {
  Folder f;
  f.Write("lssymbols.menu", kMenu);  // the session's spelling
  f.Write("lssymbols.hkse", kHkse);
  f.Write("LSSymbols.US", "[NYSE]\nIBM=IBM CORP\n");
  CSearchTables t(false);
  // The files differ from each other in case, and the keys HKSE and US must still find theirs.
  t.LoadFromFolder(f.home.Path());
  const CSearchData* stock = t.FindMarket("HKSE")->Child("STOCK");
  // Codes stay in file order here, with the repeated 00005 listed once.
  EXPECT_EQ(stock->m_arrChildKeys, (std::vector<std::string>{"00005", "700", "00001", "HSI"}));
  EXPECT_EQ(stock->Child("00005")->m_strEnglishName, "HSBC HOLDINGS");  // the first line for a code wins
  const CSearchData* tencent = stock->Child("700");
  EXPECT_EQ(tencent->m_strChineseName, "\xBB\xB0\xB0T");  // trimmed on the left
  EXPECT_EQ(tencent->m_strPageName, "OPTION.PAGE");
  EXPECT_EQ(stock->Child("00001")->m_strChineseName, "CKH HOLDINGS");  // one part: both names
  // A symbol line without a page of its own takes the sector's; 700 above names one and keeps it.
  EXPECT_EQ(stock->Child("00001")->m_strPageName, "STOCK.PAGE");       // the sector's page
  EXPECT_EQ(t.FindMarket("HKSE")->Child("WARR")->Child("12345")->m_strEnglishName, "HS-BULL A&&B");
  EXPECT_NE(t.FindSymbolByCode("IBM"), nullptr);
  EXPECT_EQ(t.FindSymbolByCode("ibm"), nullptr);  // case counts
  // The first symbol in market and sector order.
  EXPECT_EQ(t.FindSymbolByCode("700"), tencent);
  // Its section matches no sector in the menu, so the symbol was dropped on loading.
  EXPECT_EQ(t.FindSymbolByCode("99999"), nullptr);
}

TEST(SearchTablesTest, UnsafeKeysNeverNameAFile) {
  for (const char* key : {"../x", "a/b", "..", ".", "", "a\\b", "a b", "c:"}) EXPECT_FALSE(IsSafeMarketKey(key)) << key;
  EXPECT_TRUE(IsSafeMarketKey("HKSE"));
  Folder f;
  // A refused key and a file that does not exist give the same empty result, so the caller cannot
  // tell them apart.
  EXPECT_FALSE(ReadReferenceFile(f.home.Path(), "../etc").has_value());
  EXPECT_FALSE(ReadReferenceFile(f.home.Path(), "missing").has_value());
}

TEST(SearchTablesTest, CodeOrderIsNumericForDigitsAndBytesOtherwise) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  // Digit codes compare by value, so 5 comes before 700, and equal values fall back to bytes,
  // which puts 00005 before 5. Digits sort ahead of letters and bytes count as unsigned, so \xA4
  // follows Z. The 23-digit code is too long for a 64-bit integer and must still compare
  // correctly.
  const Case cases[] = {
      {"00005", "700", true}, {"700", "00005", false}, {"5", "00005", false}, {"00005", "5", true},
      {"700", "7000", true},  {"HSI", "00005", false}, {"0", "A", true},      {"", "0", true},
      {"700A", "700B", true}, {"700", "700", false},   {"\xA4", "Z", false},  {"99999999999999999999999", "1", false},
  };
  for (const Case& c : cases) {
    CSearchData a, b;
    a.m_strKey = c.a;
    b.m_strKey = c.b;
    EXPECT_EQ(CompareSymbolCodes(&a, &b, true), c.less) << c.a << " < " << c.b;
    // Descending order is the same test with the arguments swapped. Equal keys have to give false
    // both ways.
    EXPECT_EQ(CompareSymbolCodes(&b, &a, false), c.less) << c.a << " desc";
  }
}

TEST(SearchTablesTest, CodeOrderIsAStrictWeakOrderingOverMixedKeys) {
  const char* keys[] = {"00005", "5", "700", "0700", "HSI", "", "A1", "9", "09", "~", " 1", "\xA4\x40", "007a"};
  std::vector<CSearchData> nodes(std::size(keys));
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i].m_strKey = keys[i];
  const auto less = [](const CSearchData& a, const CSearchData& b) { return CompareSymbolCodes(&a, &b, true); };
  for (auto& a : nodes) {
    EXPECT_FALSE(less(a, a));
    for (auto& b : nodes) {
      if (less(a, b)) {
        EXPECT_FALSE(less(b, a));
      }
      // Mixing two kinds of comparison can form a circle: 9 < 700 by value, but 700 < 8x and 8x <
      // 9 by bytes. Trying all triples of the mixed keys guards against that, since sorting relies
      // on a consistent order.
      for (auto& c : nodes)
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c)) << a.m_strKey << " " << b.m_strKey << " " << c.m_strKey;
        }
    }
  }
}

class SymbolSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is shared by all searches and a header click changes it, so without this the
    // outcome would depend on which test ran before.
    SearchSortFlag() = true;
    tables.LoadMenuFile(kMenu);
    std::string sector;
    tables.LoadSymbolFile("HKSE", kHkse, sector);
    market = tables.FindMarket("HKSE");
  }
  static std::vector<std::string> Keys(const CSearchResults& r) {
    std::vector<std::string> out;
    for (auto* n : r) out.push_back(n->m_strKey);
    return out;
  }
  CSearchTables tables{false};
  const CSearchData* market = nullptr;
};

TEST_F(SymbolSearchTest, AllListsEveryCodeOnceInAscendingCodeOrder) {
  // 700 lies in both sectors but appears once. By value it comes before 12345, and the letters of
  // HSI put it last.
  EXPECT_EQ(Keys(AllMarketSymbols(*market)), (std::vector<std::string>{"00001", "00005", "700", "12345", "HSI"}));
}

TEST_F(SymbolSearchTest, TheFourModes) {
  struct Case {
    const char* query;
    ESearchBy by;
    const char* sector;  // null: ALL
    std::vector<std::string> keys;
  };
  // Whole symbol and whole name match from the start of the text, so "seng" misses HANG SENG
  // INDEX, while part of name finds it in the middle. Fuzzy looks inside both codes and names.
  // Blanks around the query and the case of plain letters do not count.
  const Case cases[] = {
      {"7", ESearchBy::kWholeSymbol, nullptr, {"700"}},  // not 00005 or 12345
      {"000", ESearchBy::kWholeSymbol, nullptr, {"00001", "00005"}},
      {"hs", ESearchBy::kWholeSymbol, nullptr, {"HSI"}},
      {"  HoLdInGs ", ESearchBy::kFuzzy, nullptr, {"00001", "00005"}},
      {"0", ESearchBy::kFuzzy, "STOCK", {"00005", "700", "00001"}},  // a sector keeps its order
      {"hs", ESearchBy::kWholeName, nullptr, {"00005", "12345"}},
      {"hang", ESearchBy::kWholeName, nullptr, {"HSI"}},
      {"seng", ESearchBy::kWholeName, nullptr, {}},
      {"seng", ESearchBy::kPartOfName, nullptr, {"HSI"}},
      {"\xB6\xD7\xC2\xD7", ESearchBy::kFuzzy, nullptr, {"00005"}},
      {"\xB6\xD7\xC2\xD7", ESearchBy::kWholeName, nullptr, {"00005"}},
      {"\xB0t", ESearchBy::kPartOfName, nullptr, {}},  // a Big5 trail byte is not lower-cased
      {"\xB0T", ESearchBy::kPartOfName, "STOCK", {"700"}},
  };
  for (const Case& c : cases) {
    const CSearchData* sector = c.sector ? market->Child(c.sector) : nullptr;
    EXPECT_EQ(Keys(SearchSymbols(*market, sector, c.query, c.by)), c.keys) << c.query << " " << static_cast<int>(c.by);
  }
}

TEST_F(SymbolSearchTest, HeaderClicksFlipTheSharedDirection) {
  CSearchResults r = AllMarketSymbols(*market);
  SortResults(r, 0, 1);  // the first click sorts codes descending
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"HSI", "12345", "700", "00005", "00001"}));
  SortResults(r, 1, 1);  // then names descending
  // Names run from TENCENT down to CKH. Two clicks have brought the flag back to true, so the same
  // flag value means ascending for codes and descending for names.
  EXPECT_EQ(Keys(r), (std::vector<std::string>{"700", "00005", "12345", "HSI", "00001"}));
  SortResults(r, 5, 1);  // only flips
  // Three calls turn the initial true into false, which shows that a column without a sort still
  // flips the flag.
  EXPECT_FALSE(SearchSortFlag());
}

TEST_F(SymbolSearchTest, ChineseNamesAreNoticed) {
  EXPECT_TRUE(HasChineseNames(AllMarketSymbols(*market)));
  CSearchResults plain{market->Child("STOCK")->Child("00001")};
  // This symbol had a single name that was copied into both fields, and such a copy does not count
  // as Chinese.
  EXPECT_FALSE(HasChineseNames(plain));
}

TEST(SearchTablesTest, MonitorKeysAskOverTheLimit) {
  std::vector<std::string> many(kMaxMonitorKeys + 1, "1");
  int asked = 0;
  // The comma operator counts the question and then returns the answer. No gives an empty list,
  // and yes cuts the list to the limit.
  EXPECT_TRUE(TakeMonitorKeys(many, [&] { return ++asked, false; }).empty());
  EXPECT_EQ(TakeMonitorKeys(many, [&] { return ++asked, true; }).size(), kMaxMonitorKeys);
  EXPECT_EQ(TakeMonitorKeys(std::vector<std::string>(kMaxMonitorKeys, "1"), [&] { return ++asked, false; }).size(),
            kMaxMonitorKeys);
  // Exactly the limit passes without a question, so the third call leaves the count at two.
  EXPECT_EQ(asked, 2);
  EXPECT_NE(MonitorLimitQuestion().find("exceed  9999!"), std::string::npos);
}

}  // namespace CV_TEST_NS
