// The chart page's Record menu: commands routed to the model, the window's
// prompts answering the questions, the menu states and the filter setting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_wnd_hosts.h"
#include "chart/ui/chart_wnd_test_util.h"
#include "history/series/price_series.h"
#include "link/client/run_time.h"
#include "settings/app_settings.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using Cmd = CChartRecordCommands;

// Daily bars closing at 50, 51, ...; every third bar (0, 3, ...) is flat.
std::unique_ptr<CPriceSeries> Bars(int count) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriodDaily));
  series->SetSymbol("0005");
  CTimeKey day(2010, 1, 4, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const double c = 50 + i;
    const bool flat = i % 3 == 0;
    // Bar 0 is 50 throughout; bar 1 opens at 50.5, closes at 51 and ranges from 50 to 52.
    series->AddBar(std::make_unique<CPriceBar>(day, flat ? c : c - 0.5, c, flat ? c : c + 1, flat ? c : c - 1, 0.0, 0.0,
                                               1000.0, 0.0, 0.0));
    day.AddDay();
  }
  return series;
}

// Gives an empty list when the chart has no series 0. The tests compare closes because each bar's
// close differs, so the list shows which bars are left.
std::vector<double> Closes(const CCorvantiViewChart& chart) {
  std::vector<double> closes;
  const CPriceSeries* s = chart.GetSeries(0);
  for (int32_t i = 0; s && i < s->GetBarCount(); ++i) closes.push_back(s->PeekBar(i)->GetClose());
  return closes;
}

// Gives each test a new window with six bars in a line-bar pane. The prompts and the application
// settings are shared between tests, so their state is reset here. The recorded questions are
// cleared after the chart is loaded, so the counts in a test start from its own commands. The
// answer to questions is not reset: a test that expects a question sets it first.
struct ChartRecordMenu : ::testing::Test {
  void SetUp() override {
    auto& chart = wnd.GetChart();
    chartwnd::ShowDailySeries(chart, Bars(6));
    chart.CreatePaneChart(0, kPaneLineBar);
    chart.SetVisibleRange(0, 5);
    prompts.questions.clear();
    prompts.messages.clear();
    AppSettings().m_bChartFilterRecord = 0;
  }
  // The filter command writes to the shared settings, so the value is put back for the tests that
  // follow.
  void TearDown() override { AppSettings().m_bChartFilterRecord = 0; }

  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
  CChartViewWnd wnd;

  // The login's flags give the data-editing right; the rest is the window's.
  struct EditRightHost final : CChartWndRecordHost {
    using CChartWndRecordHost::CChartWndRecordHost;
    // The character at index 4 is the data-editing right; the four before it are off.
    std::string AccessFlags() const override { return "00001"; }
  };
  // The window takes ownership of the host, which replaces the one it had.
  void GiveEditRight() { wnd.SetRecordHost(std::make_unique<EditRightHost>(wnd)); }
};

TEST_F(ChartRecordMenu, MenuStatesFollowHighlightSeriesAndRight) {
  // Change and Remove need the highlight; Add and Clear Cache the right too.
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdChange));
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdRemove));
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdFilter));
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  // Marks bar 2 of series 0, which is enough for Change and Remove without any right.
  wnd.SetBarHighlight({true, 0, 2});
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdChange));
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdRemove));
  GiveEditRight();
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdClearCache));
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(10972));
  EXPECT_FALSE(wnd.OnViewCommand(10830));  // not ours, no handler installed
}

// The same bar is removed twice, first answered with no and then with yes, so a refusal is shown
// to leave the series whole.
TEST_F(ChartRecordMenu, RemoveAsksThroughThePromptsThenRemovesTheBar) {
  wnd.SetBarHighlight({true, 0, 1});
  prompts.answerYes = false;
  EXPECT_TRUE(wnd.OnViewCommand(Cmd::kCmdRemove));
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].startsWith("Remove the record?"));
  // Bar 1 closes at 50 + 1 = 51, and the prompt shows it with three decimals.
  EXPECT_TRUE(prompts.questions[0].contains("Close: 51.000"));
  EXPECT_EQ(Closes(wnd.GetChart()).size(), 6u);
  EXPECT_FALSE(wnd.GetBarHighlight().valid);  // every command ends it

  // The refused command ended the highlight too, so it must be set again before the second try.
  wnd.SetBarHighlight({true, 0, 1});
  prompts.answerYes = true;
  EXPECT_TRUE(wnd.OnViewCommand(Cmd::kCmdRemove));
  EXPECT_EQ(Closes(wnd.GetChart()), (std::vector<double>{50, 52, 53, 54, 55}));
  // The bar leaves the time axis along with the series; otherwise the two would no longer match in
  // length.
  EXPECT_EQ(wnd.GetChart().GetTimeAxis().size(), 5u);
  EXPECT_FALSE(wnd.GetBarHighlight().valid);
}

TEST_F(ChartRecordMenu, FilterHidesFlatBarsAndSetsTheGeneralSetting) {
  EXPECT_TRUE(wnd.OnViewCommand(Cmd::kCmdFilter));
  // Bars 0 and 3 are flat, so the closes 50 and 53 drop out.
  EXPECT_EQ(Closes(wnd.GetChart()), (std::vector<double>{51, 52, 54, 55}));
  // The filter's state shows in three places that must agree: the menu's check mark, the shared
  // setting and the chart's own flat-bar mode.
  EXPECT_TRUE(wnd.IsRecordCommandChecked(Cmd::kCmdFilter));
  EXPECT_EQ(AppSettings().m_bChartFilterRecord, 1);
  EXPECT_EQ(wnd.GetChart().Settings().flatBarMode, 1);

  EXPECT_TRUE(wnd.OnViewCommand(Cmd::kCmdFilter));
  // All six bars come back, so the filter hides bars and does not delete them.
  EXPECT_EQ(Closes(wnd.GetChart()).size(), 6u);
  EXPECT_FALSE(wnd.IsRecordCommandChecked(Cmd::kCmdFilter));
  EXPECT_EQ(AppSettings().m_bChartFilterRecord, 0);
  EXPECT_EQ(wnd.GetChart().Settings().flatBarMode, 0);
}

TEST_F(ChartRecordMenu, ServerCommandsNeedTheLogin) {
  // With the right but no login the question is asked and nothing is sent
  // (no quote client either): no error message either.
  GiveEditRight();
  wnd.SetBarHighlight({true, 0, 0});
  prompts.answerYes = true;
  EXPECT_TRUE(wnd.OnViewCommand(Cmd::kCmdClearCache));
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].contains("Clear System Historical Cache of 0005"));
  EXPECT_TRUE(prompts.messages.empty());
}

// The window keeps its own record host here. The run time is not handed to the window, yet its
// access flags decide the menu states, so the rights are looked up when asked and not stored at
// the start.
TEST_F(ChartRecordMenu, TheLoginsRightsHoldUntilTheDisconnect) {
  CLinkRunTime runTime;
  CDataServices& services = runTime.Services();
  wnd.SetBarHighlight({true, 0, 2});
  // The highlight is already set, so the missing right is what keeps Add disabled.
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  EXPECT_FALSE(wnd.GetChart().OnUpdateExportData());

  services.SetReady(true);
  services.SetAccessFlags("00011000");  // export (3) and data editing (4)
  EXPECT_TRUE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  EXPECT_TRUE(wnd.GetChart().OnUpdateExportData());
  // Dropping index 4 alone takes editing away and leaves export, which shows that the two rights
  // are read separately.
  services.SetAccessFlags("00010000");
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  EXPECT_TRUE(wnd.GetChart().OnUpdateExportData());

  // The disconnect takes every right with it.
  services.SetAccessFlags("11111111");
  services.Clear();
  EXPECT_FALSE(wnd.IsRecordCommandEnabled(Cmd::kCmdAdd));
  EXPECT_FALSE(wnd.GetChart().OnUpdateExportData());
}

}  // namespace CV_TEST_NS
