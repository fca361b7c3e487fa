// The rules behind the chart sheets' pages: numbers typed into them, the
// record page's totals, the overlay rows and their styles, and the general
// page's apply in both of its modes.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "chart/chart_property.h"
#include "chart/chart_view.h"
#include "charttools/chart_record_data.h"
#include "charttools/chart_sheet_data.h"
#include "settings/app_settings.h"

namespace CV_TEST_NS {

// Surrounding blanks and a leading sign are accepted, but the whole remaining text must be plain
// decimal digits. The rows for 1e3, nan, inf and 12abc matter because a strtod-style parse would
// accept them in full or in part.
TEST(ChartSheetNumbers, TextsThatAreFiniteNumbersOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{"1.5", 1.5},          {" 2 ", 2.0},           {"+3", 3.0},           {"-0.25", -0.25},
               {"", std::nullopt},    {"1e3", std::nullopt},  {"1,5", std::nullopt}, {"nan", std::nullopt},
               {"inf", std::nullopt}, {"12abc", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParsePageNumber(c.text), c.value) << c.text;
}

TEST(ChartRecordPageData, TotalsAreTrimmedFourDecimalTexts) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{5900, "5900"},   {989.75, "989.75"},        {0.00004, "0"}, {-0.00004, "0"}, {1.23456, "1.2346"},
               {-12.5, "-12.5"}, {1e15, "1000000000000000"}};
  for (const auto& c : cases) EXPECT_EQ(CChartRecordPageData::FormatTotal(c.value), c.text) << c.value;
}

TEST(ChartRecordPageData, PartnersMoveByTheDifferenceBothWays) {
  using F = CChartRecordPageData;
  CChartRecordPageData data;
  data.m_fields[F::kVolume] = "1000";
  data.m_fields[F::kTotalVolume] = "5000";
  // The call compares the text still stored in the field with the new text passed in, so the field
  // must hold its old value at this point. The partner gains what the field loses: 5000 + (1000 -
  // 100) = 5900. The return value names the partner that was changed.
  EXPECT_EQ(data.OnAmountChanged(F::kVolume, "100"), F::kTotalVolume);
  EXPECT_EQ(data.m_fields[F::kTotalVolume], "5900");
  data.m_fields[F::kTotalTurnover] = "";
  data.m_fields[F::kTurnover] = "7";
  EXPECT_EQ(data.OnAmountChanged(F::kTotalTurnover, "x"), F::kTurnover);
  EXPECT_EQ(data.m_fields[F::kTurnover], "7") << "empty and no number both count as 0";
  // A field without a partner returns kFieldCount, which is no valid field index.
  EXPECT_EQ(data.OnAmountChanged(F::kOpen, "1"), F::kFieldCount);
}

// The right is the fifth character of the string: 00001 is just long enough, while 0000 is too
// short and counts as not granted. Mode 'A' is refused even with the right set.
TEST(ChartRecordPageData, ServerCheckNeedsTheRightAndNoAdd) {
  EXPECT_TRUE(CChartRecordPageData::ShowsServerCheck('M', "00001000"));
  EXPECT_TRUE(CChartRecordPageData::ShowsServerCheck('D', "00001"));
  EXPECT_FALSE(CChartRecordPageData::ShowsServerCheck('A', "00001000"));
  EXPECT_FALSE(CChartRecordPageData::ShowsServerCheck('M', "0000"));
  EXPECT_FALSE(CChartRecordPageData::ShowsServerCheck('M', "00000000"));
}

class OverlayData : public ::testing::Test {
 protected:
  // These globals outlive a single test, so they are reset to keep the results independent of the
  // order in which tests run.
  void SetUp() override {
    g_chartSheetSymbol.clear();
    g_chartSheetCompare = 0;
    g_chartSheetType = 0;
  }
  CAppSettings settings;
};

TEST_F(OverlayData, RowChangesStoreTheLeftRowAndLoadTheChosenOne) {
  CCorvantiViewChart view;
  CChartSpreadPropData data(0, &settings);
  data.SetView(&view);
  data.Open();
  data.m_upColour = 9;
  data.m_width = 2;
  // Grid rows count from 1 while m_chartSymbols counts from 0, so row 0 has no entry to load and
  // is refused.
  EXPECT_FALSE(data.OnGridRowChanged(0));
  EXPECT_FALSE(data.OnGridRowChanged(1)) << "the current row";
  EXPECT_TRUE(data.OnGridRowChanged(3));
  EXPECT_EQ(settings.m_chartSymbols[0].types[0].dwUpColor[0], 9u);
  // m_width is zero-based and the stored width is one higher, so 2 is saved as 3.
  EXPECT_EQ(settings.m_chartSymbols[0].types[0].nWidth, 3);
  EXPECT_EQ(settings.m_chartSymbols[0].dwTextColor[0], 9u);
  // Row 3 is current now, so this colour must land in entry 2 when the grid moves back to row 1,
  // and row 1 must reload its own 9.
  data.m_upColour = 4;
  EXPECT_TRUE(data.OnGridRowChanged(1));
  EXPECT_EQ(data.m_upColour, 9);
  EXPECT_EQ(settings.m_chartSymbols[2].types[0].dwUpColor[0], 4u);
  // A bar-like type on the general page uses the line's styles.
  g_chartSheetType = 3;
  EXPECT_EQ(data.Type(), 0u);
  g_chartSheetType = 1;
  EXPECT_EQ(data.Type(), 1u);
}

TEST_F(OverlayData, SymbolsAreTrimmedUpperCasedAndPackedInRowOrder) {
  CCorvantiViewChart view;
  CChartSpreadPropData data(1, &settings);
  data.SetView(&view);
  data.m_symbols = {" hsi ", "", "00005"};
  data.KillActive();
  EXPECT_EQ(g_chartSheetSymbol, "HSI");
  EXPECT_EQ(g_chartSheetCompare, 1);
  data.Apply();
  // The blank second row is closed up, so the symbol from the third row lands in series 1 and
  // series 2 stays empty.
  EXPECT_EQ(view.GetSeriesSymbol(0), "HSI");
  EXPECT_EQ(view.GetSeriesSymbol(1), "00005");
  EXPECT_EQ(view.GetSeriesSymbol(2), "");
  EXPECT_EQ(view.Settings().compare, 1);
}

// The lead is how many seconds the page's end lies before the chart's end. Both limits are
// inclusive: up to 120 the end still counts as current, and up to 600 auto update stays on.
TEST(ChartGeneralApply, RangeEndDecidesAutoUpdateAndCurrentFlag) {
  const struct {
    int64_t lead;
    int autoUpdate;
    int current;
  } cases[] = {{0, 1, 1}, {120, 1, 1}, {121, 1, 0}, {600, 1, 0}, {601, 0, 0}};
  for (const auto& c : cases) {
    CAppSettings settings;
    CCorvantiViewChart view;
    view.SetSeriesSymbol(0, "00005");
    view.SetPaneKind(0, kPaneCandle);
    view.Settings().autoUpdate = 1;
    CTimeKey end = CTimeKey::FromTime(1741919400);
    view.Settings().rangeEnd = end;
    CChartProperty page(0, &settings);
    page.SetView(&view);
    page.SetRangeEndKey(&end);
    page.LoadFromView();
    // Subtracting on the time value before splitting it into fields lets the borrow run through
    // minutes, hours and days.
    const CTimeKey earlier = CTimeKey::FromTime(static_cast<std::time_t>(1741919400 - c.lead));
    page.m_year = earlier.year;
    page.m_month = earlier.month;
    page.m_day = earlier.day;
    page.m_hour = earlier.hour;
    page.m_minute = earlier.minute;
    page.m_second = earlier.second;
    std::string message;
    ASSERT_EQ(page.ApplyPage(message), CChartProperty::kApplied) << message;
    EXPECT_EQ(view.PendingSettings().autoUpdate, c.autoUpdate) << c.lead;
    EXPECT_EQ(view.Settings().rangeEndIsCurrent, c.current) << c.lead;
    EXPECT_EQ(view.PendingSettings().paneKind, kPaneCandle);
  }
}

TEST(ChartGeneralApply, CustomMinutesAndEmptySymbolsKeepThePageOpen) {
  // The overlay tests write to these globals and this test has no fixture to reset them.
  g_chartSheetSymbol.clear();
  g_chartSheetCompare = 0;
  CAppSettings settings;
  CCorvantiViewChart view;
  CChartProperty page(1, &settings);
  page.SetView(&view);
  std::string message;
  page.m_symbol = "  ";
  EXPECT_EQ(page.ApplyPage(message), CChartProperty::kRefusedQuietly);
  EXPECT_TRUE(message.empty());
  page.m_symbol = "00005";
  page.m_period = kPeriodXMinutes;
  page.m_customMinutes = 60;
  EXPECT_EQ(page.ApplyPage(message), CChartProperty::kRefused);
  EXPECT_EQ(message, "Please enter an integer between 1 to 59 to period box");
  // The custom minutes are still 60 here, which shows that their range is checked only when the
  // custom minute period is chosen.
  page.m_period = kPeriodTickPeriod;
  EXPECT_EQ(page.ApplyPage(message), CChartProperty::kApplied);
  EXPECT_EQ(view.GetSymbol(), "00005");
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodTickPeriod);
}

}  // namespace CV_TEST_NS
