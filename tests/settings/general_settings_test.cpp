// The "General" section: every key with its stored type and default, values
// that come back under their own keys, and hand-edited or damaged files.
#include <gtest/gtest.h>

#include "sections_fixture.h"
#include "settings/secret_store.h"

namespace CV_TEST_NS {

using namespace sections;

// Every key a save of a fresh object writes, with its default.
KeyTable GeneralDefaults() {
  // ExpectSectionHoldsDefaults compares the whole set of key names, so a key that SaveGeneral
  // starts or stops writing must be added or dropped here too. Row order decides nothing in that
  // check, but it does pick the values PutDistinct hands out. Numbers are given as unsigned
  // decimals, the form Stored() returns: -480 becomes 4294967296 - 480 = 4294966816, and
  // 0x00A0FFFF becomes 10551295.
  return {
      {"Modem Init", 'S', ""},
      {"Dial Dest", 'S', ""},
      {"Market Type", 'D', "0"},
      {"Host Port", 'D', "4200"},
      {"Type", 'B', "1"},
      {"Port", 'D', "1"},
      {"Speed", 'D', "38400"},
      {"Language", 'D', "1"},
      {"News Language", 'D', "0"},
      {"GMT", 'D', "4294966816"},  // -480
      {"Export Host", 'S', ""},
      {"Export Port", 'B', "4200"},
      {"Export Com", 'B', "1"},
      {"Export Speed", 'B', "38400"},
      {"Export Method", 'B', "4"},
      {"Export Format", 'B', "0"},
      {"Export Handshake", 'S', "Nkoz yxTgznlopdx."},
      {"Update Ticker", 'D', "0"},
      {"Auto Connect", 'D', "1"},
      {"Enable Auto Update", 'D', "1"},
      {"Use Cache System", 'D', "1"},
      {"Cache System Listening Port", 'D', "8400"},
      {"Alarm", 'D', "0"},
      {"Minder", 'D', "0"},
      {"Frequency", 'B', "1300"},
      {"Interval", 'B', "50"},
      {"Workspace", 'S', "corvanti.wsp"},
      {"Support Phone", 'S', ""},
      {"Alternate Support Phone", 'S', ""},
      {"Host Map Host", 'S', "www.larkspire.example"},
      {"Update Signing Key", 'S', ""},
      {"DialList", 'S', " == == "},
      {"ConnList", 'S', std::string(CAppSettings::kDefaultServer1) + "==" + CAppSettings::kDefaultServer2 + "== "},
      {"TickerSymbol0", 'S', ""},
      {"Bid/Ask", 'D', "1"},
      {"L.Trade", 'D', "0"},
      {"+/-$", 'D', "0"},
      {"+/-%", 'D', "0"},
      {"Grid Color", 'D', std::to_string(0x00A0FFFF)},
      {"Grid Color(Even Row)", 'D', std::to_string(0x00A0FFFF)},
      {"Grid Header Color", 'D', std::to_string(0x00AFAFAF)},
      {"Grid Font Color", 'D', "0"},
      {"Grid Header Font Color", 'D', "0"},
      {"Grid Update Color", 'D', "255"},
      {"Grid Back Update Color", 'D', std::to_string(0x00A0FFFF)},
      {"Grid Price Up Color", 'D', "0"},
      {"Grid Price Down Color", 'D', "0"},
      {"Grid Bid/Ask Up Font Color", 'D', "255"},
      {"Grid Bid/Ask Up Background Color", 'D', std::to_string(0x00A0FFFF)},
      {"Grid Bid/Ask Down Font Color", 'D', "255"},
      {"Grid Bid/Ask Down Background Color", 'D', std::to_string(0x00A0FFFF)},
      {"Grid Lines Color", 'D', std::to_string(0x00808080)},
      {"Grid Color(X Row)", 'D', std::to_string(0x00F9EAE6)},
      {"X Row", 'D', "0"},
      {"Open Related Chart(Monitor)", 'D', "1"},
      {"STO Show J ling flag", 'D', "0"},
      {"FSTO Show J ling flag", 'D', "0"},
      {"STO2 Show J ling flag", 'D', "0"},
      {"News Filter", 'S', ""},
      {"Splitter Bar Color", 'D', std::to_string(0x00F0F0F0)},
      {"Save Workspace", 'D', "1"},
      {"Dashbord Font Size", 'D', "15"},
  };
}

// Adds one thing to the shared fixture: each test starts with no secret store installed.
class GeneralTest : public SectionsTest {
 protected:
  // The secret store is set through a free function and outlives a single test, so it is cleared
  // here in case an earlier test left one behind. The base SetUp must still run, because it
  // creates `store` and attaches it to `settings`.
  void SetUp() override {
    SetSecretStore(nullptr);
    SectionsTest::SetUp();
  }
};

TEST_F(GeneralTest, FreshSaveWritesEveryKeyWithItsDefault) {
  // Nothing is loaded first, so the members still hold what the constructor gave them.
  EXPECT_TRUE(settings.SaveGeneral()) << settings.m_strSaveStatus;
  ExpectSectionHoldsDefaults(*store, "General", GeneralDefaults());
  // The company texts and web pages are never written.
  EXPECT_FALSE(store->HasValue("General", "Short English"));
  EXPECT_FALSE(store->HasValue("General", "Chinese website"));
}

TEST_F(GeneralTest, DistinctValuesComeBackUnderTheirOwnKeys) {
  // Keys whose loads correct or replace the value are checked on their own.
  KeyTable table;
  for (const Key& k : GeneralDefaults()) {
    // PutDistinct would give these numbers from 1000 upwards or texts like "v3,", which the load
    // does not hand back unchanged: a Market Type of 1002 would come back as 4 and any Type as 1.
    // OutOfRangeAndCorrectedValues covers the four numeric ones.
    if (k.name == "Market Type" || k.name == "Type" || k.name == "Language" || k.name == "News Language" ||
        k.name == "DialList" || k.name == "ConnList" || k.name == "TickerSymbol0")
      continue;
    table.push_back(k);
  }
  CRegistryStore in(home.Path() / "in.reg");
  // The index counts the filtered table, not GeneralDefaults(). Modem Init gets "v0,", Host Port
  // (third after filtering) 1002 and Export Port, a 'B' key at index 7, 107. 'B' values stay
  // within 100 to 249, so they cannot coincide with the 'D' values.
  for (size_t i = 0; i < table.size(); ++i) PutDistinct(in, "General", table[i], i);
  CAppSettings s;
  s.SetRegistryStore(&in);
  s.LoadGeneral();
  // Saving goes to a second, empty store. With the input store, a key that SaveGeneral skipped
  // would still show its old value and pass.
  CRegistryStore out(home.Path() / "out.reg");
  s.SetRegistryStore(&out);
  EXPECT_TRUE(s.SaveGeneral()) << s.m_strSaveStatus;
  // Compares by key and not by the full name set, since the save also writes the keys left out of
  // the table.
  for (const Key& k : table) EXPECT_EQ(Stored(out, "General", k.name), Stored(in, "General", k.name)) << k.name;
}

TEST_F(GeneralTest, OutOfRangeAndCorrectedValues) {
  struct Case {
    std::string body;
    uint32_t market;
    int32_t language, news;
  };
  // Market Type is capped at 4 as an unsigned number, so 4294967295 also gives 4. Language falls
  // back to 1 for 0, 4 and 4294967295, while News Language accepts 3 but turns 4 into 0.
  const std::vector<Case> cases = {
      {"D Market Type=7\nD Language=0\nD News Language=4\n", 4, 1, 0},
      {"D Market Type=4\nD Language=4\nD News Language=3\n", 4, 1, 3},
      {"D Market Type=4294967295\nD Language=4294967295\nD News Language=4294967295\n", 4, 1, 0},
      {"D Market Type=3\nD Language=2\nD News Language=1\n", 3, 2, 1},
      // A text where a number belongs reads as missing: the default.
      {"S Market Type=2\nS Language=3\nS News Language=2\n", 0, 1, 0},
  };
  for (const Case& c : cases) {
    WriteFile("[General]\nD Type=3\n" + c.body);
    // A fresh object per case keeps a value from the previous case from passing as a default.
    CAppSettings s;
    s.SetRegistryStore(store.get());
    s.LoadGeneral();
    EXPECT_EQ(s.m_dwMarketType, c.market) << c.body;
    EXPECT_EQ(s.m_nLanguage, c.language) << c.body;
    EXPECT_EQ(s.m_nNewsLanguage, c.news) << c.body;
    EXPECT_EQ(s.m_nType, 1) << c.body;
  }
  // The forced connection type is what the next save writes.
  CAppSettings s;
  // The store still holds the last case's file, where Type is 3, so reading 1 after the save
  // proves that the key was overwritten.
  s.SetRegistryStore(store.get());
  s.LoadGeneral();
  EXPECT_TRUE(s.SaveGeneral());
  EXPECT_EQ(store->GetDword("General", "Type"), 1u);
}

TEST_F(GeneralTest, HandEditedFileWithBadLinesLosesNothingElse) {
  // One line our file form cannot parse, one cut short at the end: the file
  // is moved aside, every good value is kept and the bad ones take defaults.
  ASSERT_EQ(WriteFile("[General]\n"
                      "D Language=zwei\n"
                      "D Host Port=443\n"
                      "S Workspace=mine.wsp\n"
                      "D Speed=9600\n"
                      "D Alarm=1\n"
                      "D Frequ"),
            CRegistryStore::LoadResult::kCorrupt);
  settings.LoadGeneral();
  // "zwei" is no number, and the cut "D Frequ" line has neither full name nor value, so both
  // members show their defaults, 1 and 1300.
  EXPECT_EQ(settings.m_nLanguage, 1);
  EXPECT_EQ(settings.m_nFrequency, 1300);
  EXPECT_EQ(settings.m_nHostPort, 443);
  EXPECT_EQ(settings.m_strWorkspace, "mine.wsp");
  EXPECT_EQ(settings.m_nSpeed, 9600);
  EXPECT_EQ(settings.m_bAlarm, 1);
  // The next save writes a clean file holding them.
  EXPECT_TRUE(settings.SaveGeneral());
  // Reads the file again through a new store, which shows that the save reached the disk and not
  // just the store in memory.
  Run next = NewRun();
  next.settings->LoadGeneral();
  EXPECT_EQ(next.settings->m_nHostPort, 443);
  EXPECT_EQ(next.settings->m_strWorkspace, "mine.wsp");
  EXPECT_EQ(next.settings->m_nSpeed, 9600);
}

TEST_F(GeneralTest, TickersWorkspaceAndExportMethod) {
  WriteFile(
      "[General]\n"
      "S TickerSymbol0=HSI\nS TickerSymbol1=0005\nS TickerSymbol2=0700\nS TickerSymbol3=\nS TickerSymbol4=STALE\n"
      "D Export Method=65535\nD Export Speed=57600\nD Export Port=70000\n");
  settings.LoadGeneral();
  // The list ends at the first empty symbol: TickerSymbol3 is empty, so "STALE" under
  // TickerSymbol4 is not picked up.
  EXPECT_EQ(settings.m_strTickerSymbols, (std::vector<std::string>{"HSI", "0005", "0700"}));
  EXPECT_EQ(settings.m_nExportMethod, 65535u);  // zero-extended
  // 57600 is above 32767; kept as a signed 16-bit value it would turn into -7936.
  EXPECT_EQ(settings.m_nExportSpeed, 57600);
  EXPECT_EQ(settings.m_nExportPort, 70000 - 65536);  // low 16 bits

  // One symbol fewer than was loaded. The save has to blank TickerSymbol2, or the next load would
  // read on and bring "0700" back.
  settings.m_strTickerSymbols = {"HSI", "0005"};
  settings.m_strWorkspace = "C:\\Corvanti\\pages\\trade.wsp";
  EXPECT_TRUE(settings.SaveGeneral());
  // SaveGeneral strips the directories from the member as well as from the stored value, so
  // callers see the short name after saving.
  EXPECT_EQ(settings.m_strWorkspace, "trade.wsp");
  EXPECT_EQ(store->GetString("General", "Workspace"), "trade.wsp");
  EXPECT_EQ(store->GetString("General", "TickerSymbol2"), "");
  EXPECT_EQ(store->GetDword("General", "Export Method"), 65535u);
  Run next = NewRun();
  next.settings->LoadGeneral();
  EXPECT_EQ(next.settings->m_strTickerSymbols, (std::vector<std::string>{"HSI", "0005"}));

  // Forward slashes count as separators too, and parent steps go with the rest of the path.
  settings.m_strWorkspace = "../../etc/evil.wsp";
  settings.SaveGeneral();
  EXPECT_EQ(settings.m_strWorkspace, "evil.wsp");
}

TEST_F(GeneralTest, CompanyTextsTakeTheirFixedDefaults) {
  WriteFile("[General]\nS Short English=Other Co\n");
  // Long English is missing from the file, so the load must replace this text with the
  // constructor's default instead of leaving the member alone.
  settings.m_strLongEnglish = "changed in memory";
  settings.LoadGeneral();
  EXPECT_EQ(settings.m_strShortEnglish, "Other Co");
  EXPECT_EQ(settings.m_strLongEnglish, CAppSettings().m_strLongEnglish);
  // Guards the comparison above, which two empty texts would also satisfy.
  EXPECT_FALSE(settings.m_strLongEnglish.empty());
}
}  // namespace CV_TEST_NS
