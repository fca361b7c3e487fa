#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/pinyin_initials.h"
#include "shell/search/symbol_search.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::TempHome;

// ---- search initials ----

struct InitialsCase {
  const char* what;
  std::string gb;
  std::string initials;
};

TEST(SymbolSearchInitials, TableOfNames) {
  const std::vector<InitialsCase> cases = {
      {"bank of china: the hang exception", "\xD6\xD0\xB9\xFA\xD2\xF8\xD0\xD0", "ZGYH"},
      {"first level-1 character", "\xB0\xA1", "A"},
      {"last code of the A run", "\xB0\xC4", "A"},
      {"first code of the B run", "\xB0\xC5", "B"},
      {"either side of the exception stay X", "\xD0\xCF\xD0\xD1", "XX"},
      {"first code of the Z run", "\xD4\xD1", "Z"},
      {"last level-1 character", "\xD7\xF9", "Z"},
      {"first level-2 character", "\xD8\xA1", "C"},
      {"last level-2 character", "\xF7\xFE", "Z"},
      {"chang he (level-1 polyphone by its run)", "\xB3\xA4\xBA\xCD", "CH"},
      {"ascii copied as it stands", "A1 b-", "A1 b-"},
      {"full-width space and letter add nothing", "\xA1\xA1X\xA3\xC1", "X"},
      {"empty rows of zone 55 add nothing", "\xD7\xFA\xD7\xFE", ""},
      {"gbk extension does not alias into level 1", "\xB0\x40\xB0\x80Q", "Q"},
      {"lone lead byte at the end adds nothing", std::string("AB\xB0", 3), "AB"},
      {"a lead byte takes the next byte with it",
       "\xB0"
       "AB",
       "B"},
      {"zero byte ends the field", std::string("A\0B", 3), "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeSearchInitials(c.gb), c.initials) << c.what;
}

TEST(SymbolSearchInitials, BoundedToTheField) {
  const std::string longName(200, 'N');
  EXPECT_EQ(MakeSearchInitials(longName).size(), SymbolSearchEntry::kInitialsSize);
  std::string hanzi;
  for (int i = 0; i < 60; ++i) hanzi += "\xB0\xA1";
  EXPECT_EQ(MakeSearchInitials(hanzi), std::string(60, 'A'));
  EXPECT_EQ(MakeSearchInitials(hanzi, 5), "AAAAA");
}

TEST(SymbolSearchInitials, LevelTwoTableIsGeneratedWhole) {
  const std::string_view table = PinyinLevel2Initials();
  ASSERT_EQ(table.size(), kPinyinLevel2Count);
  for (size_t i = 0; i < table.size(); ++i) ASSERT_TRUE(table[i] >= 'A' && table[i] <= 'Z') << "index " << i;
}

// The opening letters of the level-2 table as the terminal has always
// listed them. Nine of them are not a reading of their character; there
// the generated table keeps the character's real initial.
TEST(SymbolSearchInitials, LevelTwoOpeningLetters) {
  std::string listed = "CJWGNSPGCENEGYPBTWXZDXYKYGTPJNMJQMBSGZSCYJSYYFPGGBZGYDYWJKGALJSWKBJQHYJWPDZLSGMRYB";
  const struct {
    size_t index;
    char initial;  // listed letter -> the character's reading
  } kReadings[] = {
      {9, 'G'},   // 鬲 ge (listed E)
      {17, 'Y'},  // 夭 yao (listed W)
      {18, 'Y'},  // 爻 yao (listed X)
      {27, 'Z'},  // 丶 zhu (listed P)
      {48, 'K'},  // 匮 kui (listed G)
      {59, 'K'},  // 剀 kai (listed A)
      {65, 'P'},  // 剽 piao (listed B)
      {72, 'R'},  // 亻 ren (listed P)
      {81, 'P'},  // 仳 pi (listed B)
  };
  for (const auto& r : kReadings) listed[r.index] = r.initial;
  std::string got;
  for (size_t i = 0; i < listed.size(); ++i) {
    const char gb[2] = {static_cast<char>(0xD8 + i / 94), static_cast<char>(0xA1 + i % 94)};
    got += MakeSearchInitials(std::string_view(gb, 2));
  }
  EXPECT_EQ(got, listed);
}

// ---- small helpers ----

TEST(SymbolSearchText, CodeNumbersAndCharBoundaries) {
  EXPECT_EQ(SymbolCodeNumber("00700"), 700u);
  EXPECT_EQ(SymbolCodeNumber("600000.SH"), 600000u);
  EXPECT_EQ(SymbolCodeNumber("HSI"), 0u);
  EXPECT_EQ(SymbolCodeNumber(""), 0u);
  EXPECT_GT(SymbolCodeNumber(std::string(40, '9')), 0u);  // no overflow trap

  // 長和 in Big5 has 'M' as a trail byte; 中國 has A4 B0 across its two
  // characters. Neither is a match.
  EXPECT_FALSE(ContainsAtCharBoundary("\xAA\xF8\xA9\x4D", "M"));
  EXPECT_FALSE(ContainsAtCharBoundary("\xA4\xA4\xB0\xEA", "\xA4\xB0"));
  EXPECT_TRUE(ContainsAtCharBoundary("\xA4\xA4\xB0\xEA", "\xB0\xEA"));
  EXPECT_TRUE(
      ContainsAtCharBoundary("AB\xA4\xA4"
                             "C",
                             "C"));
  EXPECT_TRUE(ContainsAtCharBoundary("x", ""));
  EXPECT_FALSE(ContainsAtCharBoundary("\xA4", "\xA4\xA4"));
}

TEST(SymbolSearchText, LinesPlacesAndLayout) {
  SymbolSearchEntry e{"5", "HSBC", "\xB6\xD7\xC2\xD7", "HF"};
  EXPECT_EQ(FormatSymbolSearchLine(e, kSymbolSearchHongKong), "5     \xB6\xD7\xC2\xD7  HF");
  EXPECT_EQ(FormatSymbolSearchLine(e, kSymbolSearchMainland), "5         \xB6\xD7\xC2\xD7          HF");

  const CSymbolSearchPlace place = SymbolSearchPlace(10, 20, 1000, 700);
  EXPECT_EQ(place.x, 10 + 1000 - 202);
  EXPECT_EQ(place.y, 20 + 700 - 215);
  EXPECT_EQ(place.width, 200);
  EXPECT_EQ(place.height, 180);

  const auto hk = SymbolSearchLayout(kSymbolSearchHongKong, 200, 180);
  EXPECT_EQ(hk.list.height, 160);
  EXPECT_EQ(hk.edit.y, 158);
  EXPECT_EQ(hk.edit.width, 160);
  EXPECT_EQ(hk.closeButton.x, 160);
  EXPECT_EQ(hk.closeButton.width, 40);
  const auto ml = SymbolSearchLayout(kSymbolSearchMainland, 200, 180);
  EXPECT_EQ(ml.edit.width, 200);
  EXPECT_EQ(ml.closeButton.width, 0);
}

TEST(SymbolSearchText, WhichKeysOpenThePopup) {
  const std::vector<std::string> mainland = {"chart.cht", "Mainland.fpg"};
  const std::vector<std::string> hk = {"warrant.tab"};
  EXPECT_EQ(SymbolSearchModeForKey(true, false, false, mainland), kSymbolSearchMainland);
  EXPECT_EQ(SymbolSearchModeForKey(false, true, true, mainland), -1);
  EXPECT_EQ(SymbolSearchModeForKey(false, true, true, hk), kSymbolSearchHongKong);
  EXPECT_EQ(SymbolSearchModeForKey(false, true, false, hk), -1);  // pinyin input off
  EXPECT_EQ(SymbolSearchModeForKey(true, false, true, hk), -1);
  EXPECT_EQ(SymbolSearchModeForKey(false, true, true, {"hkexs.fpg"}), kSymbolSearchHongKong);
  EXPECT_EQ(SymbolSearchModeForKey(false, true, true, {"hkexw.fpg"}), kSymbolSearchHongKong);
}

// ---- name files ----

// A Hong Kong name file written by hand: Big5 names, CRLF and LF lines,
// comments, a warrant section, duplicate codes in either case, a line of
// separators, a line longer than the reader's buffer.
std::string HongKongFile() {
  std::string f;
  f += "# symbols of the day\r\n";
  f += "[Stocks]\r\n";
  f += "  00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1  \r\n";  // 匯豐控股
  f += "00700,,TENCENT==\xC4\xCB\xB0\x54\xB1\xB1\xAA\xD1,extra\r\n";    // 騰訊控股
  f += "\r\n";
  f += "03988=BANK OF CHINA,\xA4\xA4\xB0\xEA\xBB\xC8\xA6\xE6\n";  // 中國銀行
  f += "[Warrant HK]\r\n";
  f += "12345=SOME CALL,\xA4\xA4\xB0\xEA\r\n";
  f += "[Others]\r\n";
  f += "00005=DUPLICATE,\xA4\xA4\r\n";
  f += "abc1=LOWER,\r\n";
  f += "ABC1=UPPER AGAIN,\r\n";
  f += "====,,,\r\n";
  f += "00001=CKH HOLDINGS,\xAA\xF8\xA9\x4D\r\n";  // 長和
  f += "00388=" + std::string(300, 'N') + "\r\n";
  f += "TOOLONGCODE1234=X,\r\n";
  return f;
}

TEST(SymbolSearchNameFile, ReadsEntriesSectionsAndBadLines) {
  CSymbolSearchList list(kSymbolSearchHongKong);
  ASSERT_TRUE(list.LoadNameBytes(HongKongFile(), 0));
  ASSERT_EQ(list.GetCount(), 7u);

  EXPECT_EQ(list.GetEntry(0).code, "00005");
  EXPECT_EQ(list.GetEntry(0).name, "HSBC HOLDINGS");
  EXPECT_EQ(list.GetEntry(0).nameChinese, "\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1");  // kept in Big5
  EXPECT_EQ(list.GetEntry(0).initials, "HFKG");
  // consecutive separators count as one; fields beyond the third are ignored
  EXPECT_EQ(list.GetEntry(1).code, "00700");
  EXPECT_EQ(list.GetEntry(1).name, "TENCENT");
  EXPECT_EQ(list.GetEntry(1).initials, "TXKG");
  EXPECT_EQ(list.GetEntry(2).initials, "ZGYH");
  // the warrant section is skipped; duplicates are dropped whatever their case
  EXPECT_EQ(list.GetEntry(3).code, "abc1");
  EXPECT_EQ(list.GetEntry(3).initials, "");
  EXPECT_EQ(list.GetEntry(4).code, "00001");
  EXPECT_EQ(list.GetEntry(4).initials, "CH");
  // a long line is cut and its tail is not read as another line
  EXPECT_EQ(list.GetEntry(5).code, "00388");
  EXPECT_EQ(list.GetEntry(5).name, std::string(100, 'N'));
  EXPECT_EQ(list.GetEntry(6).code, "TOOLONGCOD");
  EXPECT_EQ(list.GetLine(0), "00005 \xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1  HFKG");
}

TEST(SymbolSearchNameFile, MainlandKeepsDuplicatesAndGbSystemsKeepGb) {
  CSymbolSearchList list(kSymbolSearchMainland);
  ASSERT_TRUE(list.LoadNameBytes(HongKongFile(), 2));
  EXPECT_EQ(list.GetCount(), 9u);
  EXPECT_EQ(list.GetEntry(2).nameChinese, "\xD6\xD0\xB9\xFA\xD2\xF8\xD0\xD0");  // 中国银行 in GB
  EXPECT_EQ(list.GetEntry(2).initials, "ZGYH");
}

TEST(SymbolSearchNameFile, MissingUnreadableAndCutNames) {
  TempHome home("cvsearch");
  CSymbolSearchList list(kSymbolSearchHongKong);
  EXPECT_TRUE(list.LoadNameFile(home.Path() / "nothing.hkse", 0));
  EXPECT_TRUE(list.IsEmpty());

  std::filesystem::create_directory(home.Path() / "folder.hkse");
  EXPECT_FALSE(list.LoadNameFile(home.Path() / "folder.hkse", 0));

  // A Chinese name longer than its field is cut between characters, so
  // its initials never see half a character.
  std::string name;
  for (int i = 0; i < 60; ++i) name += "\xA4\xA4";  // 中 x 60
  Put(home.Path() / "long.hkse", "1=X," + std::string("A") + name + "\n");
  ASSERT_TRUE(list.LoadNameFile(home.Path() / "long.hkse", 0));
  ASSERT_EQ(list.GetCount(), 1u);
  EXPECT_EQ(list.GetEntry(0).nameChinese.size(), 99u);
  EXPECT_EQ(list.GetEntry(0).initials, "A" + std::string(49, 'Z'));
}

// ---- the popup's rules ----

class SymbolSearchModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(home.Path() / "lssymbols.hkse", HongKongFile());
    Put(home.Path() / "lssymbols.shse.new", "[SH]\n600036=CMB,\xA4\xA4\xB0\xEA\n600000=PFB,\xAA\xF8\xA9\x4D\n");
    Put(home.Path() / "lssymbols.szse.new", "[SZ]\n000001=PAB,\xA4\xA4\n600000=AGAIN,\n");
    model.SetFolder(home.Path());
  }
  std::vector<std::string> Codes() {
    std::vector<std::string> codes;
    for (size_t i = 0; i < model.GetMatches().size(); ++i) codes.push_back(model.GetMatchEntry(i).code);
    return codes;
  }

  TempHome home{"cvsearch"};
  CSymbolSearchModel model;
};

TEST_F(SymbolSearchModelTest, ShowReadsOnceAndSortsByCodeNumber) {
  EXPECT_TRUE(model.Show(kSymbolSearchMainland).empty());
  const CSymbolSearchList& ml = model.GetCurrentList();
  ASSERT_EQ(ml.GetCount(), 4u);
  EXPECT_EQ(ml.GetEntry(0).code, "000001");
  EXPECT_EQ(ml.GetEntry(1).code, "600000");  // both files in one list, duplicates kept
  EXPECT_EQ(ml.GetEntry(2).code, "600000");
  EXPECT_EQ(ml.GetEntry(3).code, "600036");

  // read once: a changed file is not read again in this run
  Put(home.Path() / "lssymbols.shse.new", "1=X,\n");
  model.Show(kSymbolSearchMainland);
  EXPECT_EQ(model.GetCurrentList().GetCount(), 4u);

  model.Show(kSymbolSearchHongKong);
  EXPECT_EQ(model.GetCurrentList().GetEntry(0).code, "abc1");  // no digits: value 0
  EXPECT_EQ(model.GetCurrentList().GetEntry(1).code, "TOOLONGCOD");
  EXPECT_EQ(model.GetCurrentList().GetEntry(2).code, "00001");
}

TEST_F(SymbolSearchModelTest, ReportsFilesThatFailToRead) {
  std::filesystem::remove(home.Path() / "lssymbols.shse.new");
  std::filesystem::create_directory(home.Path() / "lssymbols.shse.new");
  EXPECT_EQ(model.Show(kSymbolSearchMainland), std::vector<std::string>{"lssymbols.shse.new"});
  EXPECT_EQ(model.GetCurrentList().GetCount(), 2u);  // the second file is still read
}

TEST_F(SymbolSearchModelTest, MatchesCodeNameAndInitials) {
  model.Show(kSymbolSearchHongKong);
  struct Case {
    const char* text;
    int language;
    std::vector<std::string> codes;
  } cases[] = {
      {"0070", 2, {"00700"}},              // part of a code
      {"5", 2, {"00005"}},                 // anywhere in the code
      {"ZGY", 2, {"03988"}},               // initials
      {"KG", 2, {"00005", "00700"}},       // initials, in list order
      {"TENC", 1, {"00700"}},              // English name under English
      {"TENC", 2, {}},                     // ... not under Chinese
      {"\xBB\xC8\xA6\xE6", 2, {"03988"}},  // Chinese name under Chinese
      {"M", 2, {}},                        // a Big5 trail byte is no match
      {"M", 1, {}},                        // case-sensitive: no upper-case M anywhere
      {"NNNN", 1, {"00388"}},              //
      {"abc", 2, {"abc1"}},                // the text is taken as typed
      {"QQ", 2, {}},                       //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.OnEditChange(c.text, c.language), CSymbolSearchModel::EEditAction::kRefilled) << c.text;
    EXPECT_EQ(Codes(), c.codes) << c.text;
    EXPECT_EQ(model.GetSelection(), c.codes.empty() ? -1 : 0) << c.text;
  }
}

TEST_F(SymbolSearchModelTest, TypingOnFindsWhatAFreshSearchFinds) {
  model.Show(kSymbolSearchHongKong);
  const struct {
    const char* text;
    int language;
  } steps[] = {{"0", 2},
               {"00", 2},
               {"003", 2},
               {"0038", 2},
               {"00", 2},
               {"00", 1},
               {"H", 1},
               {"HO", 1},
               {"HOL", 1},
               {"T", 2},
               {"TX", 2},
               {"\xA4\xA4", 2},
               {"\xA4\xA4\xB0\xEA", 2},
               {"\xA4\xA4\xB0\xEA\xBB\xC8", 2},
               {"K", 2},
               {"KG", 2}};
  const CSymbolSearchList& list = model.GetCurrentList();
  for (const auto& step : steps) {
    model.OnEditChange(step.text, step.language);
    std::vector<uint32_t> fresh;
    list.FindMatches(step.text, step.language, fresh);
    EXPECT_EQ(model.GetMatches(), fresh) << step.text;
  }
}

TEST_F(SymbolSearchModelTest, EditSelectionAndChoice) {
  model.Show(kSymbolSearchHongKong);
  EXPECT_FALSE(model.GetChosenCode());
  EXPECT_FALSE(model.MoveSelection(1));  // empty list: the key goes on

  ASSERT_EQ(model.OnEditChange("0", 2), CSymbolSearchModel::EEditAction::kRefilled);
  const size_t n = model.GetMatches().size();
  ASSERT_GE(n, 3u);
  EXPECT_EQ(model.GetChosenCode(), model.GetMatchEntry(0).code);
  EXPECT_TRUE(model.MoveSelection(-1));
  EXPECT_EQ(model.GetSelection(), 0);  // stops at the first line
  for (size_t i = 0; i < n + 3; ++i) EXPECT_TRUE(model.MoveSelection(1));
  EXPECT_EQ(model.GetSelection(), static_cast<int>(n) - 1);  // and at the last

  // an empty text changes nothing; a line feed asks for the choice
  EXPECT_EQ(model.OnEditChange("", 2), CSymbolSearchModel::EEditAction::kNone);
  EXPECT_EQ(model.GetMatches().size(), n);
  EXPECT_EQ(model.OnEditChange("0\n", 2), CSymbolSearchModel::EEditAction::kChoose);

  // a code that fills its column still comes back whole (the list line has
  // no blank after it)
  model.OnEditChange("TOOLONG", 2);
  ASSERT_EQ(model.GetMatches().size(), 1u);
  EXPECT_EQ(model.GetMatchLine(0).substr(0, 10), "TOOLONGCOD");
  EXPECT_EQ(model.GetChosenCode(), "TOOLONGCOD");

  // a new show starts with no matches
  model.Show(kSymbolSearchMainland);
  EXPECT_TRUE(model.GetMatches().empty());
  EXPECT_FALSE(model.GetChosenCode());
  EXPECT_TRUE(model.HidesOnChoice());
  model.Show(kSymbolSearchHongKong);
  EXPECT_FALSE(model.HidesOnFocusLoss());
}

TEST_F(SymbolSearchModelTest, TypedTextIsBounded) {
  model.Show(kSymbolSearchHongKong);
  // 99 bytes are read; a line feed beyond them is not seen
  std::string text(99, '0');
  EXPECT_EQ(model.OnEditChange(text + "\n", 2), CSymbolSearchModel::EEditAction::kRefilled);
  EXPECT_TRUE(model.GetMatches().empty());
}

}  // namespace CV_TEST_NS
