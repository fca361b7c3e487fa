/*
 * Checks how a CChartProperty page turns saved defaults, a symbol and an optional binary template
 * into a new chart's period, panes and colours. The table and check tests call the page's lookups
 * and range checks without a view. The fixture tests prepare the settings and, where needed, a
 * template file, then build a page wired to the view, set its symbol and apply it. Results are
 * read from the view and from the same settings object, because applying a page also writes the
 * defaults back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "chart/chart_commands.h"
#include "chart/chart_property.h"
#include "chart/chart_view.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

// Spaces are skipped only where a byte would begin, so every group needs an even number of digits:
// "0200 05" gives the bytes 02, 00, 05. A single digit left at the end is dropped by the loop
// condition, and a pair that does not start as a number makes std::stoi throw.
std::string Hex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

// A template's leading fields, little-endian: magic, chart type 3, period
// kind 23, the custom-minutes tag, minutes 7, scheme 0, two series, back
// colour 5, then up/down/width of each series.
const char* const kTemplateHex =
    "efcdab97 03000000 17000000"
    " 8dc1d1f3 9ec8 114c 80d918c02c7b905c 07000000"
    " 00000000 0200 05000000"
    " 03000000 17000000 01000000"
    " 02000000 1e000000 09000000";

// The page made by NewPage keeps working on this fixture's settings, view and rangeEnd through
// pointers, so a test can look at them after the page has been applied.
struct ChartPropertyTest : ::testing::Test {
  CAppSettings settings;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  CTimeKey rangeEnd;
  std::filesystem::path path;
  std::string title;
  void SetUp() override {
    path = GetProgramFolder() / "test-default.tpl";
    // The template name is fixed, so a file left by an interrupted run would otherwise turn up in
    // the tests that expect none.
    std::filesystem::remove(path);
    // The compare flag is a global and outlives a test, so each test starts by clearing it.
    g_chartSheetCompare = 0;
    hosts.Attach(view);
    hosts.isSinglePane = [] { return true; };
    // A fixed server time lets the auto-update range end be compared to the second.
    hosts.serverTime = [] { return CTimeKey(2026, 12, 17, 4, 13, 24); };
    hosts.setTabTitle = [this](const std::string& t) { title = t; };
  }
  void TearDown() override { std::filesystem::remove(path); }
  void WriteTemplate(const std::string& bytes) {
    // Binary mode matters because text mode on Windows would expand a 0a byte to 0d 0a and shift
    // every later field. Opening also truncates, so a second call replaces the earlier template,
    // and the stream's destructor closes the file before a page reads it.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  CChartProperty NewPage() {
    CChartProperty page(1, &settings);
    page.SetView(&view);
    page.SetRangeEndKey(&rangeEnd);
    page.SetTemplatePath(path);
    return page;
  }
};

// Positions and kinds are separate numberings: position 0 is kind 20 and position 10 is kind 22. A
// position of -1 gives kind 18, and the unknown kinds 23 and -5 give the per-tick period, so bad
// input still ends in a usable entry. Type 7 has an empty name, not a null one, since EXPECT_STREQ
// tells the two apart.
TEST(ChartPropertyTables, PeriodPositionsAndKindsRoundTrip) {
  EXPECT_EQ(CChartProperty::KindOfPosition(0), 20);
  EXPECT_EQ(CChartProperty::KindOfPosition(2), 0);
  EXPECT_EQ(CChartProperty::KindOfPosition(10), 22);
  EXPECT_EQ(CChartProperty::KindOfPosition(11), 8);
  EXPECT_EQ(CChartProperty::KindOfPosition(22), 19);
  EXPECT_EQ(CChartProperty::KindOfPosition(23), 18);
  EXPECT_EQ(CChartProperty::KindOfPosition(-1), 18);
  for (int32_t p = 0; p < kPeriodPositions; ++p) {
    EXPECT_EQ(CChartProperty::PositionOfKind(CChartProperty::KindOfPosition(p)), p);
    // The page's kinds are the bar period's own.
    EXPECT_EQ(CBarPeriod::KindOfType(p), CChartProperty::KindOfPosition(p)) << p;
  }
  EXPECT_EQ(CChartProperty::PositionOfKind(23), kPeriodPerTick);
  EXPECT_EQ(CChartProperty::PositionOfKind(-5), kPeriodPerTick);
  EXPECT_STREQ(CChartProperty::PeriodName(17), "5 Minute");
  EXPECT_STREQ(CChartProperty::ChartTypeName(6), "Heikin Ashi Candle Stick");
  EXPECT_STREQ(CChartProperty::ChartTypeName(7), "");
  EXPECT_EQ(CChartProperty::ChartTypesForPeriod(kPeriodPerTick), 2);
  EXPECT_EQ(CChartProperty::ChartTypesForPeriod(kPeriodDaily), 7);
  // A chart type the new period cannot show falls back to 0. Types 2 to 5 do so on per-tick bars
  // while 1 stays, and 9 does so even on hourly bars because it lies beyond the seven types.
  for (int32_t type = 2; type <= 5; ++type) EXPECT_EQ(CChartProperty::ChartTypeAfterPeriod(type, kPeriodPerTick), 0);
  EXPECT_EQ(CChartProperty::ChartTypeAfterPeriod(6, kPeriodPerChange), 6);
  EXPECT_EQ(CChartProperty::ChartTypeAfterPeriod(1, kPeriodPerTick), 1);
  EXPECT_EQ(CChartProperty::ChartTypeAfterPeriod(3, kPeriodHourly), 3);
  EXPECT_EQ(CChartProperty::ChartTypeAfterPeriod(9, kPeriodHourly), 0);
}

// 1900 and 2000 cover both sides of the century rule: only a century divisible by 400 has a 29
// February. The last item count breaks the pattern of the others, as position 4 gives 500 but
// position 5 gives 6000, not 600.
TEST(ChartPropertyTables, ListsOfDaysAndItemCounts) {
  EXPECT_EQ(CChartProperty::DaysOfListMonth(2024, 2), 29);
  EXPECT_EQ(CChartProperty::DaysOfListMonth(2023, 2), 28);
  EXPECT_EQ(CChartProperty::DaysOfListMonth(1900, 2), 28);
  EXPECT_EQ(CChartProperty::DaysOfListMonth(2000, 2), 29);
  EXPECT_EQ(CChartProperty::DaysOfListMonth(2023, 4), 30);
  EXPECT_EQ(CChartProperty::DaysOfListMonth(2023, 12), 31);
  EXPECT_EQ(CChartProperty::ItemCountOfPosition(0), 100);
  EXPECT_EQ(CChartProperty::ItemCountOfPosition(4), 500);
  EXPECT_EQ(CChartProperty::ItemCountOfPosition(5), 6000);
}

// An empty text means the minutes are accepted. The limits depend on the period: 60 is too many
// for X minutes but allowed for the tick period, which refuses 1. Daily bars ignore the field, so
// even 0 passes.
TEST(ChartPropertyChecks, CustomMinutesRangeByPeriod) {
  CAppSettings settings;
  CChartProperty page(1, &settings);
  struct Case {
    int32_t period, minutes;
    bool ok;
  } cases[] = {{kPeriodXMinutes, 60, false},  {kPeriodXMinutes, 59, true},   {kPeriodXMinutes, 0, false},
               {kPeriodTickPeriod, 60, true}, {kPeriodTickPeriod, 1, false}, {kPeriodTickPeriod, 61, false},
               {kPeriodDaily, 0, true}};
  for (const Case& c : cases) {
    page.m_period = c.period;
    page.m_customMinutes = c.minutes;
    EXPECT_EQ(page.CheckCustomMinutes().empty(), c.ok) << c.period << " " << c.minutes;
  }
  page.m_period = kPeriodXMinutes;
  page.m_customMinutes = 60;
  EXPECT_EQ(page.CheckCustomMinutes(), "Please enter an integer between 1 to 59 to period box");
}

// Both answers come from how far the time in the page's fields lies before the end key, 12:00:00
// here. 11:50:00 is 600 seconds ahead and still allows auto update, while 11:49:59 is 601 and does
// not. The end counts as current from 11:58:00, 120 seconds ahead, but not at 11:57:59.
TEST(ChartPropertyChecks, RangeEndLeadDecidesAutoUpdate) {
  CAppSettings settings;
  CChartProperty page(0, &settings);
  CTimeKey end(2023, 3, 14, 12, 0, 0);
  page.SetRangeEndKey(&end);
  struct Case {
    int minute, second;
    bool allowed, current;
  } cases[] = {{50, 0, true, false},  {49, 59, false, false}, {50, 1, true, false},
               {57, 59, true, false}, {58, 0, true, true},    {59, 59, true, true}};
  for (const Case& c : cases) {
    page.m_year = 2023, page.m_month = 3, page.m_day = 14, page.m_hour = 11;
    page.m_minute = c.minute, page.m_second = c.second;
    EXPECT_EQ(page.AutoUpdateAllowed(), c.allowed) << c.minute << ":" << c.second;
    EXPECT_EQ(page.RangeEndIsCurrent(), c.current) << c.minute << ":" << c.second;
  }
}

TEST_F(ChartPropertyTest, ItemCountBeyondTheListIsSavedAsTheDefault300) {
  CChartProperty page = NewPage();
  // 600 is not a count the list offers, since its entries go from 500 to 6000.
  page.m_itemCount = 600;
  page.m_period = kPeriodHourly;
  page.m_chartType = 3;
  EXPECT_TRUE(page.ApplyTemplateAndSaveDefaults(false));
  EXPECT_EQ(settings.m_nChartItemCount, 300);
  EXPECT_EQ(settings.m_nChartInterval, kPeriodHourly);
  EXPECT_EQ(settings.m_nChartType, 3);
  // What was saved is what the next new chart starts with.
  CAppSettings reloaded;
  // This object shares nothing with the fixture's settings, so equal values can only have come
  // through the saved defaults.
  reloaded.LoadCustomChart();
  EXPECT_EQ(reloaded.m_nChartInterval, kPeriodHourly);
  EXPECT_EQ(reloaded.m_nChartItemCount, 300);
}

TEST_F(ChartPropertyTest, NewChartFromTheSettingsDefaults) {
  settings.m_nChartInterval = kPeriodXMinutes;
  settings.m_nChartIntervalMinute = 20;
  settings.m_nChartType = 3;
  settings.m_bChartShowVolume = 1;
  settings.m_bChartShowTurnover = 1;
  settings.m_nChartItemCount = 450;
  settings.m_nChartCombineMode = 0;
  CChartProperty page = NewPage();
  // The blanks around the symbol must be gone from both the series and the tab title.
  page.SetSymbol("  0005 ");
  page.ApplyToNewChart();
  EXPECT_EQ(view.GetSeriesSymbol(0), "0005");
  EXPECT_EQ(title, "0005");
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodXMinutes);
  EXPECT_EQ(view.GetBarPeriod().GetCount(), 20);
  EXPECT_EQ(view.GetPaneKind(0), ',');  // candle stick
  EXPECT_EQ(view.GetPaneKind(1), kPaneKindVolume);
  EXPECT_EQ(view.GetPaneKind(2), kPaneKindTurnover);
  EXPECT_EQ(view.GetPaneKind(3), kPaneKindEmpty);
  // Series 0 is assigned to every pane, including those whose kind is empty.
  for (int pane = 0; pane < kChartPanes; ++pane) EXPECT_EQ(view.GetPaneSeries(pane), std::vector<int>{0});
  // The command follows the chart type: 10814 for type 3 lies 3 above the 10811 that the compare
  // test expects for a line chart.
  EXPECT_EQ(view.Commands().lastChartTypeCommand, 10814);
  EXPECT_EQ(view.Settings().itemCount, 450);
  EXPECT_EQ(view.Settings().fullyBySession, 0);
  EXPECT_TRUE(view.IsAutoUpdate());
  EXPECT_GT(rangeEnd.year, 2000);
  // Auto update moves the end to the server time's last second.
  EXPECT_EQ(view.Settings().rangeEnd, CTimeKey(2026, 12, 17, 4, 13, 59));
}

// 30 minutes has a period type of its own and is converted to it, whereas the 20 minutes of the
// test above stay an X-minutes period with a count of 20.
TEST_F(ChartPropertyTest, StandardMinuteCountsBecomeTheirOwnPeriods) {
  settings.m_nChartInterval = kPeriodXMinutes;
  settings.m_nChartIntervalMinute = 30;
  CChartProperty page = NewPage();
  page.SetSymbol("5");
  page.ApplyToNewChart();
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodFully30Minutes);
}

// The symbol is trimmed before it is tested, so blanks alone count as empty and the page returns
// without touching panes, command or title.
TEST_F(ChartPropertyTest, EmptySymbolSetsNothingUp) {
  CChartProperty page = NewPage();
  page.SetSymbol("   ");
  page.ApplyToNewChart();
  EXPECT_EQ(view.GetPaneKind(0), kPaneCandle);  // a new view's pane, untouched
  EXPECT_EQ(view.Commands().lastChartTypeCommand, 0);
  EXPECT_TRUE(title.empty());
}

// The compare flag outranks the saved type 3, which would otherwise give a candle chart.
TEST_F(ChartPropertyTest, CompareSeriesMakeALineChart) {
  settings.m_nChartType = 3;
  g_chartSheetCompare = 1;
  CChartProperty page = NewPage();
  page.SetSymbol("5");
  page.ApplyToNewChart();
  EXPECT_EQ(view.GetPaneKind(0), kPaneKindLine);
  EXPECT_EQ(view.Commands().lastChartTypeCommand, 10811);
  g_chartSheetCompare = 0;
}

TEST_F(ChartPropertyTest, TemplateGivesPeriodTypeSchemeAndColours) {
  WriteTemplate(Hex(kTemplateHex));
  // These two values are not in the template, so they show whether reading it overwrites unrelated
  // defaults.
  settings.m_bChartShowVolume = 1;
  settings.m_nChartItemCount = 450;
  CChartProperty page = NewPage();
  page.m_applyTemplate = 1;
  struct CColoursTaken final : IChartTemplateColourPage {
    CChartTemplateColours handed;
    int calls = 0;
    void TakeTemplateColours(const CChartTemplateColours& c) override {
      handed = c;
      ++calls;
    }
  } taken;
  page.colourPage = &taken;
  const CChartTemplateColours& handed = taken.handed;
  const int& calls = taken.calls;
  page.SetSymbol("hsi");
  page.ApplyToNewChart();
  EXPECT_TRUE(page.m_templateError.empty()) << page.m_templateError;
  EXPECT_EQ(view.Settings().applyTemplate, 1);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodPerTick);  // kind 23 is beyond the table
  EXPECT_EQ(settings.m_nChartInterval, kPeriodPerTick);
  EXPECT_EQ(settings.m_nChartType, 3);
  EXPECT_EQ(view.Settings().colorScheme, 0);
  EXPECT_EQ(view.GetPaneKind(1), kPaneKindEmpty);  // the template decides the panes
  // Defaults the template does not hold survive its read.
  EXPECT_EQ(settings.m_bChartShowVolume, 1);
  EXPECT_EQ(settings.m_nChartItemCount, 450);
  EXPECT_EQ(view.Settings().itemCount, 450);
  // The background is stored under the scheme's own number, 0, while the series colours below go
  // to the opposite block, 1.
  EXPECT_EQ(settings.m_nChartBackColor[0], 5u);
  // Scheme 0 fills colour block 1; an out-of-palette index becomes 23, a
  // width position beyond the list the first width.
  const ChartTypeStyle& first = settings.m_chartSymbols[0].types[3];
  EXPECT_EQ(first.dwUpColor[1], 3u);
  EXPECT_EQ(first.dwDownColor[1], 23u);
  EXPECT_EQ(first.nWidth, 2);
  const ChartTypeStyle& second = settings.m_chartSymbols[1].types[3];
  EXPECT_EQ(second.dwUpColor[1], 2u);
  EXPECT_EQ(second.dwDownColor[1], 23u);
  EXPECT_EQ(second.nWidth, 1);
  // Stops here if the colour page was not called, as the handed values would then mean nothing.
  // The page receives the list position 1, whereas the settings hold the width 2 found there.
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(handed.upColour, 3);
  EXPECT_EQ(handed.widthPosition, 1);
  EXPECT_EQ(handed.colourScheme, 0);
}

TEST_F(ChartPropertyTest, TemplateWithoutTheTagStillGivesItsColours) {
  // No custom-minutes section: the 16 bytes after the kind are the scheme,
  // count and colour, handed back and read again.
  WriteTemplate(Hex("efcdab97 01000000 02000000 01000000 0100 04000000 05000000 06000000 02000000"));
  // Scheme, count and back colour take only 4 + 2 + 4 = 10 bytes, so a 16-byte tag read also
  // swallows the first series' up colour and half its down colour. Reading must resume right after
  // the kind, or up colour 5 would be lost.
  CChartProperty page = NewPage();
  page.m_applyTemplate = 1;
  page.m_customMinutes = 9;
  EXPECT_TRUE(page.ApplyTemplateAndSaveDefaults(true));
  EXPECT_EQ(page.m_period, kPeriodDaily);  // kind 2
  EXPECT_EQ(page.m_customMinutes, 9);
  EXPECT_EQ(page.m_colourScheme, 1);
  EXPECT_EQ(settings.m_nChartBackColor[1], 4u);
  // Scheme 1 mirrors the scheme 0 case: background in slot 1, series colours in block 0. Width
  // position 2 gives width 3.
  EXPECT_EQ(settings.m_chartSymbols[0].types[1].dwUpColor[0], 5u);
  EXPECT_EQ(settings.m_chartSymbols[0].types[1].nWidth, 3);
}

// SetUp has removed the file, so the page finds no template. That is treated as "no template
// wanted": the flag is cleared and the volume pane comes from the defaults, unlike a damaged file,
// which leaves the flag at 1.
TEST_F(ChartPropertyTest, MissingTemplateClearsTheFlagAndAddsThePanes) {
  settings.m_bChartShowVolume = 1;
  CChartProperty page = NewPage();
  page.m_applyTemplate = 1;
  page.SetSymbol("5");
  page.ApplyToNewChart();
  EXPECT_EQ(page.m_applyTemplate, 0);
  EXPECT_EQ(view.Settings().applyTemplate, 0);
  EXPECT_EQ(view.GetPaneKind(1), kPaneKindVolume);
  EXPECT_EQ(settings.m_bChartShowVolume, 1);
}

// The third file promises two series but ends after the first up colour, with a complete back
// colour already behind it. Colours must therefore not be stored until the whole file has been
// read and accepted.
TEST_F(ChartPropertyTest, BadOrDamagedTemplatesChangeNoColourButSaveDefaults) {
  const std::string bad[] = {
      Hex("efbeadde 03000000 17000000 00000000 0100 05000000 03000000 17000000 01000000"),  // wrong header
      Hex("efcdab97 03000000 17000000 00000000 0900 05000000"),                             // nine series
      Hex("efcdab97 03000000 17000000 00000000 0200 05000000 03000000"),                    // cut short
      Hex("efcd"),
  };
  const ChartTypeStyle before = settings.m_chartSymbols[0].types[3];
  const uint32_t backBefore = settings.m_nChartBackColor[0];
  for (const std::string& bytes : bad) {
    WriteTemplate(bytes);
    CChartProperty page = NewPage();
    page.m_applyTemplate = 1;
    page.m_chartType = 3;
    page.m_period = kPeriodHourly;
    // Reset on each pass, so that an interval saved for the previous file cannot satisfy the check
    // below.
    settings.m_nChartInterval = 0;
    EXPECT_FALSE(page.ApplyTemplateAndSaveDefaults(true));
    EXPECT_FALSE(page.m_templateError.empty());
    EXPECT_EQ(page.m_applyTemplate, 1);
    EXPECT_EQ(settings.m_chartSymbols[0].types[3].dwUpColor, before.dwUpColor);
    EXPECT_EQ(settings.m_chartSymbols[0].types[3].nWidth, before.nWidth);
    EXPECT_EQ(settings.m_nChartBackColor[1], 27u);
    // Hourly is the page's own choice; kind 23 in the rejected files must not replace it.
    EXPECT_EQ(settings.m_nChartInterval, kPeriodHourly);  // the defaults are still saved
  }
  EXPECT_EQ(settings.m_nChartBackColor[0], backBefore);
}

}  // namespace CV_TEST_NS
