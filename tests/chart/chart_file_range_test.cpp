// A chart page block read back without a connection shows the range of bars
// that was saved.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart_test_util.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

// Builds a chart of consecutive calendar days from 1 January 2020 whose prices climb by 1 a bar:
// bar 0 closes at 10.5, bar 299 at 309.5. The series is put in before the time axis and the panes
// are built from it.
std::unique_ptr<CCorvantiViewChart> DailyChart(int bars) {
  auto view = std::make_unique<CCorvantiViewChart>();
  view->SetBarPeriod(CBarPeriod(kPeriodDaily));
  view->SetSeriesSymbol(0, "00005");
  std::vector<charttest::BarSpec> specs;
  CTimeKey day(2020, 1, 1, 0, 0, 0);
  for (int i = 0; i < bars; ++i) {
    specs.push_back({day, 10.0 + i, 10.5 + i, 11.0 + i, 9.5 + i, 100.0 * (i + 1), 100});
    day.AddDay();
  }
  view->SetSeries(0, charttest::MakeSeries(kPeriodDaily, specs));
  view->AddSeriesToTimeAxis(0);
  view->AddPaneSeries(0, 0);
  view->SetPaneKind(0, kPaneCandle);
  view->RebuildPanes();
  return view;
}

TEST(ChartFileRange, AReadBackChartShowsTheBarsItWasSavedWith) {
  auto saved = DailyChart(300);
  saved->SetVisibleRange(0, 299);
  saved->Scroller().SetBarsOnScreen(120);
  // The range is read only after this calculation, which has to bring 120 bars a screen and 300
  // bars together.
  saved->CalcVisibleRange(800);
  const int32_t first = saved->GetFirstVisibleBar(), last = saved->GetLastVisibleBar();
  ASSERT_EQ(last, 299);
  CArchive out;
  saved->Serialize(out);
  const std::string bytes = out.TakeBuffer();

  CCorvantiViewChart again;
  CArchive in(bytes);
  again.Serialize(in);
  ASSERT_NE(again.GetSeries(0), nullptr);
  EXPECT_EQ(again.GetSeries(0)->GetBarCount(), 300);
  // The width must be the 800 used before saving, or the two ranges would not be comparable.
  again.CalcVisibleRange(800);
  EXPECT_EQ(again.GetLastVisibleBar(), last);
  EXPECT_EQ(again.GetFirstVisibleBar(), first);
}

}  // namespace CV_TEST_NS
