// Sections "Custom Chart", "FullpageSetting" and "ProxySetting".
#include <gtest/gtest.h>

#include "sections_fixture.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"

namespace CV_TEST_NS {

using sections::Key;
using sections::KeyTable;
using sections::SectionsTest;

// Checks how three groups of settings, chart, full page and proxy, travel between CAppSettings
// members and sections of a key-value file. The tables here list each section's expected keys,
// their kind letter and default text, and one looped test saves, reloads and saves again against
// them. The remaining tests load from missing, hand-written or damaged sections to show which
// members fall back to fixed values and which keep what they held. The order of the type names
// matters, since later tests use the same positions as indexes into a symbol's types.
const char* const kTypeNames[7] = {
    "Line(Normal)", "Line(Relative)",          "Line and Bar", "Candle Stick", "Point and Figure",
    "Renko",        "Heikin Ashi Candle Stick"};

// Builds the expected section in two parts: the general keys listed outright, then 40 keys for
// each of three symbols, five for each of seven chart types plus five for the symbol itself.
// Building the names in loops keeps the irregular spellings in one place.
KeyTable CustomChartTable() {
  KeyTable t = {
      {"Auto Update", 'D', "1"},
      {"Show Volume", 'D', "0"},
      {"Show Turnover", 'D', "0"},
      {"Chart Interval", 'D', "16"},
      {"Interval Minute", 'D', "2"},
      {"Chart Type", 'D', "0"},
      {"Item Count", 'D', "300"},
      {"Hide ScrollBar", 'D', "1"},
      {"Double Spacing", 'D', "0"},
      {"Fully interval chart Combine mode", 'D', "1"},
      {"Multiple Monitor Expand", 'D', "0"},
      {"Filter Record", 'D', "0"},
      {"Back Color&White", 'D', "0"},
      {"Back Color&Black", 'D', "27"},
      {"Grid Color&White", 'D', "23"},
      {"Grid Width&White", 'D', "1"},
      {"Grid Style&White", 'D', "2"},
      {"Grid Color&Black", 'D', "19"},
      {"Grid Width&Black", 'D', "1"},
      {"Grid Style&Black", 'D', "2"},
      {"Bid Color", 'D', "3"},
      {"Ask Color", 'D', "23"},
      {"Indicator Font Color", 'D', "23"},
      {"Indicator Back Color", 'D', "5"},
      {"Show Indicator Follow", 'D', "0"},
      {"Up Filled", 'D', "0"},
      {"Down Filled", 'D', "1"},
      {"Up Volume Filled", 'D', "0"},
      {"Down Volume Filled", 'D', "1"},
      {"X Margin", 'D', "5"},
      {"ChartDrawNewPriceHorizontalLine", 'D', "0"},
      {"ChartDrawMaxMinPriceLabel", 'D', "0"},
      {"ChartDrawNewPriceLabel", 'D', "0"},
  };
  for (int s = 0; s < 3; ++s) {
    // Symbol 1 has its own defaults for line colours, price colours and scale style, while symbols
    // 0 and 2 share one set.
    const bool second = s == 1;
    const std::string prefix = "Symbol " + std::to_string(s) + " - ";
    for (int type = 0; type < 7; ++type) {
      // The type name runs straight into its suffix, so symbol 0 with type 0 yields "Symbol 0 -
      // Line(Normal)Color(White&Up)".
      const std::string stem = prefix + kTypeNames[type];
      // Types 0 and 1 are the two plain line charts, the only ones whose up colour depends on the
      // symbol; the other five use 23 on both backgrounds.
      const bool line = type < 2;
      t.push_back({stem + "Color(White&Up)", 'D', line ? (second ? "5" : "2") : "23"});
      t.push_back({stem + "Color(White&Down)", 'D', "2"});
      t.push_back({stem + "Color(Black&Up)", 'D', line ? (second ? "26" : "5") : "23"});
      // The key ends without a closing parenthesis because that is the stored name; adding one
      // here would look for a different key.
      t.push_back({stem + "Color(Black&Down", 'D', "5"});
      t.push_back({stem + "Width", 'D', "1"});
    }
    t.push_back({prefix + "Text Color&White", 'D', "0"});
    t.push_back({prefix + "Text Color&Black", 'D', "23"});
    t.push_back({prefix + "Price Color&White", 'D', second ? "5" : "2"});
    t.push_back({prefix + "Price Color&Black", 'D', second ? "17" : "3"});
    t.push_back({prefix + "Y Scale Style", 'D', second ? "10" : "11"});
  }
  return t;
}

const KeyTable kFullpageTable = {
    {"time", 'F', "60.000000"},
    {"Default Symbol Color0", 'D', "16317440"},  // 0x00F8FC00
    {"Default Symbol Color1", 'D', "0"},
    {"Default Symbol Color2", 'D', "0"},
    {"Default Item Color0", 'D', "7895160"},  // 0x00787878
    {"Default Item Color1", 'D', "0"},
    {"Default Item Color2", 'D', "4210688"},     // 0x00404000
    {"Default Static Color0", 'D', "12632256"},  // 0x00C0C0C0
    {"Default Static Color1", 'D', "0"},
    {"Default Static Color2", 'D', "16711680"},  // 0x00FF0000
};

// Without a password the proxy section holds these keys (the password goes
// to the secret store, never into the file).
const KeyTable kProxyTable = {
    {"UseProxy", 'D', "0"},     {"ProxyPort", 'D', "8080"},
    {"ProxyAddress", 'S', ""},  {"ProxyNeedAuthorizaion", 'D', "0"},
    {"ProxyUserName", 'S', ""},
};

// Runs the same cycle for each section: save a new object, compare with the table, load into a
// second object, save that to another store and compare again.
TEST_F(SectionsTest, CustomChartFullpageAndProxyStoreEveryKeyWithItsDefault) {
  struct Case {
    const char* section;
    KeyTable table;
    // Save reports success while load returns nothing, so the result of a load can only be judged
    // by the members or by saving again.
    bool (CAppSettings::*save)();
    void (CAppSettings::*load)();
  } cases[] = {
      {"Custom Chart", CustomChartTable(), &CAppSettings::SaveCustomChart, &CAppSettings::LoadCustomChart},
      {"FullpageSetting", kFullpageTable, &CAppSettings::SaveFullpage, &CAppSettings::LoadFullpage},
      {"ProxySetting", kProxyTable, &CAppSettings::SaveProxy, &CAppSettings::LoadProxy},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.section);
    // Each section gets its own file, which lets the count of section names below show that a save
    // touches no section but its own.
    CRegistryStore fresh(home.Path() / (std::string(c.section) + ".reg"));
    CAppSettings s;
    s.SetRegistryStore(&fresh);
    EXPECT_TRUE((s.*c.save)()) << s.m_strSaveStatus;
    ExpectSectionHoldsDefaults(fresh, c.section, c.table);
    EXPECT_EQ(fresh.GetSectionNames().size(), 1u);

    // A second store object reads the same path, so the values must have reached the disk and not
    // just the first store's memory.
    CRegistryStore again(fresh.GetPath());
    ASSERT_EQ(again.Load(), CRegistryStore::LoadResult::kOk);
    CAppSettings t;
    t.SetRegistryStore(&again);
    (t.*c.load)();
    // Saving into an empty store proves what the loaded object holds; saving back to the first one
    // could pass on values left from the earlier save.
    CRegistryStore out(home.Path() / (std::string(c.section) + "-out.reg"));
    t.SetRegistryStore(&out);
    EXPECT_TRUE((t.*c.save)());
    ExpectSectionHoldsDefaults(out, c.section, c.table);

    // Defaults cannot expose two swapped keys that share a value, such as "Up Filled" and "Up
    // Volume Filled", both 0. Distinct values can.
    ExpectDistinctValuesRoundTrip(
        c.section, c.table, [&](CAppSettings& x) { (x.*c.load)(); }, [&](CAppSettings& x) { return (x.*c.save)(); });
  }
}

// Loads with no section written, so the values come from defaults alone.
TEST_F(SectionsTest, NewChartWithoutCustomChartSection) {
  settings.LoadCustomChart();
  EXPECT_EQ(settings.m_bChartShowVolume, 0);
  EXPECT_EQ(settings.m_bChartShowTurnover, 0);
  EXPECT_EQ(settings.m_nChartItemCount, 300);
  EXPECT_EQ(settings.m_bChartHideScrollBar, 1);
  EXPECT_EQ(settings.m_nChartInterval, 16);
  // Symbol 1 stands out on line charts; the others share one look.
  EXPECT_EQ(settings.m_chartSymbols[1].types[0].dwUpColor[kSchemeWhite], 5u);
  // Index 1 is "Line(Relative)", where symbol 1 takes 26 on black and symbol 2 below takes 5.
  // Index 3 is a candle type and gives 23 whatever the symbol.
  EXPECT_EQ(settings.m_chartSymbols[1].types[1].dwUpColor[kSchemeBlack], 26u);
  EXPECT_EQ(settings.m_chartSymbols[0].types[0].dwUpColor[kSchemeWhite], 2u);
  EXPECT_EQ(settings.m_chartSymbols[2].types[1].dwUpColor[kSchemeBlack], 5u);
  EXPECT_EQ(settings.m_chartSymbols[2].types[3].dwUpColor[kSchemeBlack], 23u);
}

TEST_F(SectionsTest, CustomChartPerSymbolKeysAreFoundUnderTheirStoredNames) {
  // Written by hand with the stored names: no blank between the type name
  // and its suffix, and the black-down colour without a closing parenthesis.
  WriteFile(
      "[Custom Chart]\n"
      "D Symbol 0 - Candle StickColor(Black&Down=9\n"
      "D Symbol 2 - Heikin Ashi Candle StickWidth=3\n"
      "D Symbol 1 - Y Scale Style=4\n"
      "D Symbol 1 - Price Color&Black=8\n"
      "D Chart Type=3\n");
  settings.LoadCustomChart();
  // Index 3 is "Candle Stick" and index 6 below is "Heikin Ashi Candle Stick". One name ends with
  // the other, so a key has to match with its whole prefix.
  EXPECT_EQ(settings.m_chartSymbols[0].types[3].dwDownColor[kSchemeBlack], 9u);
  EXPECT_EQ(settings.m_chartSymbols[2].types[6].nWidth, 3);
  EXPECT_EQ(settings.m_chartSymbols[1].nYScaleStyle, 4);
  EXPECT_EQ(settings.m_chartSymbols[1].dwPriceColor[kSchemeBlack], 8u);
  EXPECT_EQ(settings.m_nChartType, 3);
  EXPECT_EQ(settings.m_chartSymbols[0].types[3].dwDownColor[kSchemeWhite], 2u);  // not in the file
}

// Loading over a used object is therefore no full reset: the item count returns to 300, but a bid
// colour of 11 stays 11 although a new object would save 3.
TEST_F(SectionsTest, CustomChartFixedAndMemberDefaults) {
  // The general keys and the three drawing flags fall back to fixed values;
  // the colours and scales to what the member holds.
  settings.m_nChartItemCount = 50;
  settings.m_bDrawNewPriceLabel = 1;
  settings.m_nXMargin = 9;
  settings.m_nChartBidColor = 11;
  settings.m_chartSymbols[0].nYScaleStyle = 2;
  settings.LoadCustomChart();
  EXPECT_EQ(settings.m_nChartItemCount, 300);
  EXPECT_EQ(settings.m_bDrawNewPriceLabel, 0);
  EXPECT_EQ(settings.m_nXMargin, 9);
  EXPECT_EQ(settings.m_nChartBidColor, 11u);
  EXPECT_EQ(settings.m_chartSymbols[0].nYScaleStyle, 2);
}

TEST_F(SectionsTest, HandEditedCustomChartAndFullpageValues) {
  // Mixes good and bad lines across four sections to show that damage costs only the lines it
  // touches.
  const auto result = WriteFile(
      "[Custom Chart]\n"
      "S Item Count=500\n"     // a text where a number is kept
      "D Chart Interval=-1\n"  // not a DWORD: the line is dropped
      "D Show Volume=1\n"
      "D Symbol 0 - RenkoWidth=2\n"
      "[FullpageSetting]\n"
      "S time=soon\n"  // no number
      "D Default Item Color1=255\n"
      "D Default Static Color0=0x10\n"  // not a decimal: dropped
      "[General]\n"
      "D Port=3\n"
      "S Modem Init=AT&F\n"
      "[ProxySetting]\n"
      "S ProxyPort=3128\n"  // a text where a number is kept
      "S ProxyAddress=proxy.example\n"
      "D UseProxy=1\n"
      "D ProxyNeedAuthoriza");  // cut short
  // The corrupt result does not stop the loads below: readable lines are still served, so a caller
  // must not take it to mean an empty store.
  EXPECT_EQ(result, CRegistryStore::LoadResult::kCorrupt);
  // A value other than 60 makes the later check meaningful: the unusable text must lead to the
  // fixed default, not leave the member as it was.
  settings.m_dFullpageTime = 5.0;
  settings.LoadCustomChart();
  settings.LoadFullpage();
  settings.LoadProxy();
  settings.LoadGeneral();
  // A text entry under a numeric key counts as missing even when it spells a number, so 500 is
  // ignored here and 3128 for the proxy port below.
  EXPECT_EQ(settings.m_nChartItemCount, 300);
  EXPECT_EQ(settings.m_nChartInterval, 16);
  EXPECT_EQ(settings.m_bChartShowVolume, 1);
  EXPECT_EQ(settings.m_chartSymbols[0].types[5].nWidth, 2);
  EXPECT_EQ(settings.m_dFullpageTime, 60.0);
  EXPECT_EQ(settings.m_clrDefaultItem[1], 255u);
  EXPECT_EQ(settings.m_clrDefaultStatic[0], 0x00C0C0C0u);
  EXPECT_EQ(settings.m_dwProxyPort, 8080u);
  EXPECT_EQ(settings.m_strProxyAddress, "proxy.example");
  EXPECT_EQ(settings.m_bUseProxy, 1);
  // The last line breaks off inside the key name, before any value, so the flag reads 0 while the
  // complete proxy lines above it still count.
  EXPECT_EQ(settings.m_bProxyNeedAuth, 0);
  // Nothing of the other sections is lost.
  EXPECT_EQ(settings.m_nPort, 3);
  EXPECT_EQ(settings.m_strModemInit, "AT&F");
}

// Each fill switch is stored once but kept in the histogram style of both backgrounds, so loading
// has to copy it to each.
TEST_F(SectionsTest, VolumeFillSwitchesReachTheHistogramsOfBothBackgrounds) {
  WriteFile(
      "[Custom Chart]\n"
      "D Up Volume Filled=1\n"
      "D Down Volume Filled=0\n");
  // A marker colour shows whether loading replaces the whole style or just its two fill flags.
  settings.m_chartHistogram[kSchemeBlack].clrUp = 0x123456;
  settings.LoadCustomChart();
  for (const ChartHistogramStyle& h : settings.m_chartHistogram) {
    EXPECT_EQ(h.bUpFilled, 1);
    EXPECT_EQ(h.bDownFilled, 0);
  }
  // The colours are not stored: loading leaves them.
  EXPECT_EQ(settings.m_chartHistogram[kSchemeBlack].clrUp, 0x123456u);
  // The default is 1, so the 0 seen in the loop above can only have come from the file.
  EXPECT_EQ(DefaultChartHistogramStyles()[kSchemeWhite].bDownFilled, 1);
}

TEST_F(SectionsTest, FullpageTimeHasAFixedDefault) {
  settings.m_dFullpageTime = 15.0;
  settings.LoadFullpage();
  EXPECT_EQ(settings.m_dFullpageTime, 60.0);  // missing: 60 whatever the member held
  settings.m_dFullpageTime = 2.5;
  ASSERT_TRUE(settings.SaveFullpage());
  // The time is stored as text with six decimals, under kind S and not as a number of kind D, so
  // the fraction survives.
  EXPECT_EQ(Stored(*store, "FullpageSetting", "time"), "S 2.500000");
  // Reading through another settings object shows that 2.5 came from storage and not from the
  // member set above.
  Run run = NewRun();
  run.settings->LoadFullpage();
  EXPECT_EQ(run.settings->m_dFullpageTime, 2.5);
}

// Unlike the chart colours, proxy members are all overwritten on load, so values from earlier use,
// the password included, do not linger.
TEST_F(SectionsTest, ProxyKeysTakeFixedDefaultsAndThePasswordStaysOutOfTheFile) {
  settings.m_dwProxyPort = 1;
  settings.m_bUseProxy = 1;
  settings.m_strProxyAddress = "x";
  settings.m_strProxyUserName = "y";
  settings.m_strProxyPassword = "z";
  settings.LoadProxy();
  EXPECT_EQ(settings.m_dwProxyPort, 8080u);
  EXPECT_EQ(settings.m_bUseProxy, 0);
  EXPECT_EQ(settings.m_strProxyAddress, "");
  EXPECT_EQ(settings.m_strProxyUserName, "");
  EXPECT_EQ(settings.m_strProxyPassword, "");

  auto secrets = std::make_shared<testsupport::FakeSecrets>();
  SetSecretStore(secrets);
  settings.m_strProxyAddress = "proxy.example";
  settings.m_dwProxyPort = 3128;
  settings.m_bProxyNeedAuth = 1;
  settings.m_strProxyUserName = "alice";
  // The blank, equals sign and percent sign would show up any splitting or escaping on the way to
  // the secret store and back.
  settings.m_strProxyPassword = "pa ss=%word";
  const bool saved = settings.SaveProxy();
  // The secret store is set globally, and a failing ASSERT_TRUE leaves the test at once. Keeping
  // the result and resetting first stops the fake from reaching later tests.
  SetSecretStore(nullptr);
  ASSERT_TRUE(saved) << settings.m_strSaveStatus;
  const std::string raw = testsupport::Slurp(file);
  EXPECT_EQ(raw.find("pa ss"), std::string::npos);
  // Searching for the tail as well catches a password written with its blank or signs escaped,
  // which the first search would miss.
  EXPECT_EQ(raw.find("word"), std::string::npos);
  ExpectSectionHoldsDefaults(*store, "ProxySetting",
                             {{"UseProxy", 'D', "0"},
                              {"ProxyPort", 'D', "3128"},
                              {"ProxyAddress", 'S', "proxy.example"},
                              {"ProxyNeedAuthorizaion", 'D', "1"},
                              {"ProxyUserName", 'S', "alice"}});

  // The same fake must be in place again before loading, because the file holds no password to
  // read.
  SetSecretStore(secrets);
  Run run = NewRun();
  run.settings->LoadProxy();
  SetSecretStore(nullptr);
  EXPECT_EQ(run.settings->m_strProxyPassword, "pa ss=%word");
  EXPECT_EQ(run.settings->m_dwProxyPort, 3128u);
  EXPECT_EQ(run.settings->m_bProxyNeedAuth, 1);
}
}  // namespace CV_TEST_NS
