// Keys, zoom, scroll and the timers of the chart view, without a window.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_scroller.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart_test_util.h"
#include "support/chart_host_fake.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::MakeSeries;

// Builds daily bars whose price base c cycles through 50 to 66, so bar 17 starts again at 50. The
// key is copied into the bar before the day advances, which gives bar 0 the key 1 January 2020. A
// count of 0 gives an empty vector.
std::vector<BarSpec> DailyBars(int count) {
  std::vector<BarSpec> bars;
  CTimeKey day(2020, 1, 1, 0, 0, 0);
  for (int i = 0; i < count; ++i) {
    const double c = 50.0 + (i % 17);
    bars.push_back({day, c - 0.5, c, c + 1, c - 1});
    day.AddDay();
  }
  return bars;
}

// Runs the chart view with fake host callbacks in place of a window. What the view asks for lands
// in counters and containers here, so a test presses a key or fires a timer by hand and then reads
// the effect. Timers do not run by themselves: the map records which ones the view started, and
// OnTimer is called directly.
struct KeysTest : ::testing::Test {
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  int redraws = 0;
  int rescales = 0;
  std::map<int, int> timers;  // id -> interval of the running timers
  std::vector<int> liveBars;

  void SetUp() override {
    hosts.Attach(view);
    // The flag is added as a number: redraws counts the requests, while rescales grows only for
    // those that also ask for new scales. Several tests use the difference to tell a plain repaint
    // from a rescaling one.
    hosts.redraw = [this](int rescale) {
      ++redraws;
      rescales += rescale;
    };
    // Starting an id that already runs replaces its interval, and stopping an unknown id does
    // nothing, because both work on a map keyed by timer id.
    hosts.startTimer = [this](int id, int ms) { timers[id] = ms; };
    hosts.stopTimer = [this](int id) { timers.erase(id); };
    hosts.paintLiveBar = [this](int slot) { liveBars.push_back(slot); };
  }
  // `count` bars, `onScreen` bar slots over a 1000-pixel plot, at the newest.
  void Load(int count, int32_t onScreen, int32_t margin = 5) {
    view.SetBarPeriod(CBarPeriod(kPeriodDaily));
    view.SetSeries(0, MakeSeries(kPeriodDaily, DailyBars(count)));
    view.AddSeriesToTimeAxis(0);
    view.SetVisibleRange(0, count - 1);
    view.SetRightMargin(margin);
    view.Scroller().SetBarsOnScreen(onScreen);
    // Comes after the series, time axis, margin and slot count because the visible range is worked
    // out from them. With 300 bars, 105 slots and a margin of 5, it leaves bars 200 to 299 on
    // screen.
    view.CalcVisibleRange(1000);
    // The setup calls may request redraws themselves. Clearing both counters last lets a test
    // compare against small absolute numbers such as 1.
    redraws = rescales = 0;
  }
};

TEST_F(KeysTest, VisibleRangeFitsBarsMarginAndWidth) {
  Load(300, 105);
  EXPECT_EQ(view.GetRightMargin(), 5);
  // The margin uses up slots: 105 slots less 5 leave 100 bars. With the newest bar at 299, the
  // first one shown is 299 - 100 + 1 = 200.
  EXPECT_EQ(view.Scroller().GetBarsShown(), 100);
  EXPECT_EQ(view.GetBarsOnScreen(), 105);
  EXPECT_EQ(view.GetLastVisibleBar(), 299);
  EXPECT_EQ(view.GetFirstVisibleBar(), 200);
  EXPECT_DOUBLE_EQ(view.GetBarSpacing(), 1000.0 / 105);
  EXPECT_EQ(view.GetLastVisibleKey(), view.GetTimeAxis()[299]);
  // Fewer bars than slots: every bar shows, the slots shrink to fit.
  Load(40, 200000);
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
  EXPECT_EQ(view.GetLastVisibleBar(), 39);
  // 40 bars plus the margin of 5 need 45 slots, so the huge request of 200000 is reduced to that.
  EXPECT_EQ(view.GetBarsOnScreen(), 45);
  EXPECT_TRUE(view.Scroller().IsAllShown());
  // A margin never takes every slot.
  Load(40, 3, 5);
  // Three slots cannot hold a margin of 5. One slot stays reserved for a bar, which leaves 2 for
  // the margin.
  EXPECT_EQ(view.GetRightMargin(), 2);
  EXPECT_EQ(view.Scroller().GetBarsShown(), 1);
}

// The expected numbers follow a factor of 5/8 inwards and 8/5 outwards, rounded and held between 6
// and 200000. For example 100 in gives 62.5 and so 63, 7 in gives 4.4 and is lifted to 6, and
// 150000 out would give 240000 and is cut to 200000.
TEST_F(KeysTest, ZoomStepsAndLimits) {
  struct Case {
    int32_t from;
    bool in;
    int32_t to;
  } cases[] = {
      {9, true, 6},
      {7, true, 6},
      {6, true, 6},
      {100, true, 63},
      {100, false, 160},
      {160, false, 256},
      {150000, false, 200000},
      {200000, false, 200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.in ? " in" : " out"));
    Load(1000, c.from, 0);
    // Load has already fitted the slots to the 1000 bars, which can reduce a large count. Setting
    // the count again makes the zoom start from exactly c.from.
    view.Scroller().SetBarsOnScreen(c.from);
    if (c.in)
      view.Scroller().ZoomIn();
    else
      view.Scroller().ZoomOut();
    EXPECT_EQ(view.Scroller().GetRequestedBarsOnScreen(), c.to);
    // Holds at the limits too: zooming in from 6 or out from 200000 leaves the count alone but
    // still asks for one rescaling redraw.
    EXPECT_EQ(rescales, 1);
  }
  // Zooming keeps the newest bar where it is and moves the first.
  Load(1000, 100, 0);
  view.Scroller().ZoomIn();
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  EXPECT_EQ(view.GetFirstVisibleBar(), 1000 - 63);
  EXPECT_FALSE(view.Scroller().IsAllShown());
}

TEST_F(KeysTest, ZoomOutAtTheNewestBarRestoresTheMargin) {
  Load(1000, 105, 5);
  // A scroll to the left at the newest bar is taken out of the margin first, 5 - 3 = 2, without
  // moving the bars. The zoom out that follows must bring the margin back to its maximum of 5.
  view.ScrollBars(-3);  // at the newest bar this eats the margin
  EXPECT_EQ(view.GetRightMargin(), 2);
  view.Scroller().ZoomOut();
  EXPECT_EQ(view.GetRightMargin(), 5);
}

// Uses more bars than the 200000 slots at which the stepwise zoom stops in the limits test.
// Showing the whole chart must therefore not be confused with that limit, or the first zoom in
// would start from the wrong count.
TEST_F(KeysTest, TheLargestCountShowsEveryBarOfAVeryLongChartAndZoomsBackIn) {
  auto series = std::make_unique<CPriceSeries>();
  series->SetPeriod(CBarPeriod(kPeriod1Minute));
  CTimeKey t(2020, 1, 2, 9, 30, 0);
  for (int i = 0; i < 250000; ++i) {
    series->AddBar(std::make_unique<CPriceBar>(t, 10.0, 10.5, 11.0, 9.5, 0.0, 0.0, 0.0, 0.0, 0.0));
    t.AddSeconds(60);
  }
  view.SetBarPeriod(CBarPeriod(kPeriod1Minute));
  // The view takes over the series here, so the local pointer is empty afterwards and the
  // remaining steps go through the view.
  view.SetSeries(0, std::move(series));
  view.AddSeriesToTimeAxis(0);
  view.SetVisibleRange(0, 249999);
  view.SetRightMargin(0);
  view.Scroller().SetBarsOnScreen(kChartAllBars);
  view.CalcVisibleRange(1000);
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
  EXPECT_EQ(view.Scroller().GetBarsShown(), 250000);
  EXPECT_TRUE(view.Scroller().IsAllShown());
  // Zooming in must leave "every bar" however long the chart is.
  view.Scroller().ZoomIn();
  // 250000 * 5/8 is 156250 and the next step gives 97656.25, rounded to 97656. On the way out,
  // 97656 * 8/5 rounds back to 156250 and then reaches 250000, so two steps out undo two steps in.
  EXPECT_EQ(view.Scroller().GetBarsShown(), 156250);
  EXPECT_EQ(view.GetLastVisibleBar(), 249999);
  EXPECT_FALSE(view.Scroller().IsAllShown());
  view.Scroller().ZoomIn();
  EXPECT_EQ(view.Scroller().GetBarsShown(), 97656);
  view.Scroller().ZoomOut();
  view.Scroller().ZoomOut();
  EXPECT_EQ(view.Scroller().GetBarsShown(), 250000);
}

TEST_F(KeysTest, FirstLeftDetachesSecondScrolls) {
  Load(1000, 100, 0);
  ASSERT_EQ(view.GetLastVisibleBar(), 999);
  // The first press changes the state, not the position: the view leaves the newest bar's follow
  // mode and repaints once, with bar 999 still last. The second press is the first to move, to 899
  // through 998.
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyLeft));
  EXPECT_TRUE(view.Scroller().IsDetached());
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyLeft));
  EXPECT_EQ(view.GetLastVisibleBar(), 998);
  EXPECT_EQ(view.GetFirstVisibleBar(), 899);
  // Ctrl+Left and Ctrl+Right go ten bars; coming back to the newest bar
  // ends the detached state.
  EXPECT_TRUE(view.Interaction().OnScrollCommand(CCorvantiViewChart::kCmdScrollLeft10));
  EXPECT_EQ(view.GetLastVisibleBar(), 988);
  EXPECT_TRUE(view.Interaction().OnScrollCommand(CCorvantiViewChart::kCmdScrollRight10));
  // Ten bars right from 988 gives 998, so one more press is needed to reach 999, where the
  // detached state ends.
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyRight));
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  EXPECT_FALSE(view.Scroller().IsDetached());
  // A command id the scroll handler does not know is reported as not handled.
  EXPECT_FALSE(view.Interaction().OnScrollCommand(10811));
}

TEST_F(KeysTest, EveryLeftPressAfterTheFirstScrollsAlsoWhileTheMarginShrinks) {
  Load(1000, 105, 5);
  for (int press = 0; press < 8; ++press) view.OnKeyDown(CCorvantiViewChart::kKeyLeft);
  // One press detached, five ate the margin, two moved the bars.
  EXPECT_TRUE(view.Scroller().IsDetached());
  EXPECT_EQ(view.GetRightMargin(), 0);
  EXPECT_EQ(view.GetLastVisibleBar(), 997);
}

TEST_F(KeysTest, ScrollingAtTheNewestBarMovesTheMarginWithinItsBounds) {
  Load(1000, 105, 5);
  // Right at the newest bar: the margin may not grow past its maximum.
  view.ScrollBars(1);
  EXPECT_EQ(view.GetRightMargin(), 5);
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  view.ScrollBars(-2);
  EXPECT_EQ(view.GetRightMargin(), 3);
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  // Slots freed by the margin go to bars. With 105 slots and a margin of 3, 102 bars are shown,
  // the extra two being older ones because the last bar stays at 999.
  EXPECT_EQ(view.Scroller().GetBarsShown(), 102);
  view.ScrollBars(1);
  EXPECT_EQ(view.GetRightMargin(), 4);
  // Part of the step is used up by the remaining margin of 4 and the rest moves the bars, so one
  // call can do both.
  view.ScrollBars(-50);
  EXPECT_EQ(view.GetRightMargin(), 0);
  EXPECT_LT(view.GetLastVisibleBar(), 999);
  // Far past either end stays within the positions.
  view.ScrollBars(-100000);
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
  // A step near the top of the 32-bit range must end at the newest bar, not run past it. Arriving
  // there also leaves the view attached.
  view.ScrollBars(2000000000);
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  EXPECT_FALSE(view.Scroller().IsDetached());
}

TEST_F(KeysTest, HomeAndEnd) {
  Load(1000, 105, 5);
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyHome));
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
  EXPECT_TRUE(view.Scroller().IsDetached());
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyEnd));
  EXPECT_EQ(view.GetLastVisibleBar(), 999);
  // End brings back both the newest bar and the margin, so it undoes Home completely.
  EXPECT_EQ(view.GetRightMargin(), 5);
  EXPECT_FALSE(view.Scroller().IsDetached());
}

TEST_F(KeysTest, NothingMovesWithoutBars) {
  view.Scroller().SetBarsOnScreen(50);
  view.ScrollBars(-1);
  view.OnKeyDown(CCorvantiViewChart::kKeyHome);
  view.OnKeyDown(CCorvantiViewChart::kKeyEnd);
  EXPECT_EQ(redraws, 0);
  // The redraw count is checked before this call because zooming, unlike scrolling, Home and End,
  // acts on an empty chart: 50 * 5/8 is 31.25, giving 31 slots.
  view.Scroller().ZoomIn();  // zoom still changes the slots of an empty chart
  EXPECT_EQ(view.GetBarsOnScreen(), 31);
}

TEST_F(KeysTest, HeldValueCursorTakesTheArrows) {
  Load(1000, 100, 0);
  view.SetPaneRect(0, {0, 0, 1002, 400});
  const int32_t last = view.GetLastVisibleBar();
  const int32_t first = view.GetFirstVisibleBar();
  int refreshed = 0;
  hosts.refreshCursor = [&] { ++refreshed; };
  // Starts the cursor one bar after the first visible one, so one Left press is allowed and a
  // second one meets the limit. At y 0, the Up press likewise meets the upper edge.
  view.Interaction().SetValueCursor(true, {500, 0}, first + 1);
  const int32_t barsOnScreen = view.GetBarsOnScreen();
  view.OnKeyDown(CCorvantiViewChart::kKeyUp);  // not below 0
  EXPECT_EQ(view.Interaction().valueCursor.y, 0);
  view.OnKeyDown(CCorvantiViewChart::kKeyDown);
  view.OnKeyDown(CCorvantiViewChart::kKeyDown);
  EXPECT_EQ(view.Interaction().valueCursor.y, 2);
  view.OnKeyDown(CCorvantiViewChart::kKeyLeft);
  EXPECT_EQ(view.Interaction().valueCursor.position, first);
  // 1000 pixels over 100 slots make a bar 10 pixels wide, so one bar to the left takes x from 500
  // to 490.
  EXPECT_EQ(view.Interaction().valueCursor.x, 490);  // spacing 10
  view.OnKeyDown(CCorvantiViewChart::kKeyLeft);      // not before the first visible bar
  EXPECT_EQ(view.Interaction().valueCursor.position, first);
  view.OnKeyDown(CCorvantiViewChart::kKeyRight);
  EXPECT_EQ(view.Interaction().valueCursor.x, 500);
  // Six presses give six refreshes, including the Up and the second Left that moved nothing.
  EXPECT_EQ(refreshed, 6);
  // No scroll, zoom or detach happened.
  EXPECT_TRUE(view.Interaction().OnScrollCommand(CCorvantiViewChart::kCmdScrollLeft10));
  EXPECT_EQ(view.GetLastVisibleBar(), last);
  EXPECT_EQ(view.GetBarsOnScreen(), barsOnScreen);
  EXPECT_FALSE(view.Scroller().IsDetached());
  EXPECT_EQ(redraws, 0);
}

TEST_F(KeysTest, SpaceRepaintsOnlyAStalePicture) {
  Load(100, 50);
  view.SetLayoutCurrent(true);
  // A false result means the key had no use: the layout is current, so no redraw is requested.
  // With a stale layout the same key repaints but keeps the scales.
  EXPECT_FALSE(view.OnKeyDown(CCorvantiViewChart::kKeySpace));
  EXPECT_EQ(redraws, 0);
  view.SetLayoutCurrent(false);
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeySpace));
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(rescales, 0);
}

TEST_F(KeysTest, DeleteAsksToolsThenCommentThenMark) {
  // The callbacks return nothing, so one that deleted something cannot stop the next. The test
  // fixes that all three are called, in this order.
  std::vector<std::string> order;
  hosts.deleteSelectedObject = [&] { order.push_back("object"); };
  hosts.deleteSelectedComment = [&] { order.push_back("comment"); };
  hosts.deleteSelectedMark = [&] { order.push_back("mark"); };
  EXPECT_TRUE(view.OnKeyDown(CCorvantiViewChart::kKeyDelete));
  EXPECT_EQ(order, (std::vector<std::string>{"object", "comment", "mark"}));
}

TEST_F(KeysTest, RepaintAndLiveBarTimersCoalesceBursts) {
  view.StartTimers();
  // Indexing the map inserts 0 for a timer that was not started, so a missing timer fails here as
  // 0 against 500.
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerRepaint], 500);
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerLiveBar], 400);
  for (int i = 0; i < 50; ++i) {
    view.NoteLiveBar(1);
    view.SetRepaintPending();
  }
  EXPECT_TRUE(view.OnTimer(CCorvantiViewChart::kTimerLiveBar));
  EXPECT_TRUE(view.OnTimer(CCorvantiViewChart::kTimerLiveBar));
  // Fifty notes for slot 1 lead to one paint on the first tick. The second tick finds nothing
  // pending, and the repaint timer below works the same way.
  EXPECT_EQ(liveBars, std::vector<int>{1});
  EXPECT_TRUE(view.OnTimer(CCorvantiViewChart::kTimerRepaint));
  EXPECT_TRUE(view.OnTimer(CCorvantiViewChart::kTimerRepaint));
  EXPECT_EQ(rescales, 1);
  // A slot outside the three is taken as the main series.
  view.NoteLiveBar(7);
  view.OnTimer(CCorvantiViewChart::kTimerLiveBar);
  EXPECT_EQ(liveBars.back(), 0);
  view.StopTimers();
  EXPECT_TRUE(timers.empty());
}

TEST_F(KeysTest, IncrementalTimerRepaintsOncePerTickUnlessBusy) {
  // Without an element in any pane nothing repaints.
  EXPECT_FALSE(view.OnTimer(CCorvantiViewChart::kTimerIncremental));
  EXPECT_EQ(redraws, 0);
  for (int pane : {0, 1, 2}) {
    view.SetPaneChart(pane, std::make_unique<CChart>());
    view.SetPaneKind(pane, kPaneKindLine);
  }
  view.OnTimer(CCorvantiViewChart::kTimerIncremental);
  EXPECT_EQ(redraws, 1);
  view.SetPaneBusy(true);
  view.OnTimer(CCorvantiViewChart::kTimerIncremental);
  EXPECT_EQ(redraws, 1);
  view.SetPaneBusy(false);
  // A left press holds the repaints off until its release.
  view.OnLButtonDown(0, {5, 5});
  EXPECT_EQ(view.IsDragging(), 1);
  // The press may redraw by itself, so the count is taken after it. For the same reason the last
  // check asks for more redraws than before instead of an exact number, since the release may add
  // its own.
  const int pressed = redraws;
  view.OnTimer(CCorvantiViewChart::kTimerIncremental);
  EXPECT_EQ(redraws, pressed);
  view.OnLButtonUp(0, {5, 5});
  EXPECT_EQ(view.IsDragging(), 0);
  view.OnTimer(CCorvantiViewChart::kTimerIncremental);
  EXPECT_GT(redraws, pressed);
}

TEST_F(KeysTest, PropertyTimerWaitsForLoadingSeries) {
  bool loading = true;
  int applied = 0;
  view.SetSeries(0, MakeSeries(kPeriodDaily, DailyBars(3)));
  hosts.isSeriesLoading = [&](int slot) { return slot == 0 && loading; };
  hosts.applyPendingSettings = [&] { ++applied; };
  // Enters the timer as running by hand, which makes it visible whether the view stops it. While
  // slot 0 loads it must stay running and apply nothing; the first tick after loading applies the
  // settings once and stops it.
  timers[CCorvantiViewChart::kTimerApplyProperties] = 100;
  view.OnTimer(CCorvantiViewChart::kTimerApplyProperties);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerApplyProperties), 1u);
  loading = false;
  view.OnTimer(CCorvantiViewChart::kTimerApplyProperties);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerApplyProperties), 0u);
}

TEST_F(KeysTest, SpreadTimersStartTheBuildThenPollIt) {
  bool ready = false, built = false;
  int starts = 0;
  std::string status = "building";
  // Counts an attempt only once ready is true, because && skips the increment before that. A
  // refused start returns false and must not start the polling timer.
  hosts.startSpreadBuild = [&] { return ready && ++starts > 0; };
  hosts.isSpreadBuilt = [&] { return built; };
  hosts.setWindowStatusText = [&](const std::string& text) { status = text; };
  timers[CCorvantiViewChart::kTimerSpreadStart] = 500;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
  ready = true;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadStart), 0u);
  // A successful start swaps the timers: the start timer stops and the polling timer takes over at
  // 500. Polling changes nothing until the build is done, then it rescales, clears the status text
  // and stops itself.
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerSpreadDone], 500);
  view.OnTimer(CCorvantiViewChart::kTimerSpreadDone);
  EXPECT_EQ(rescales, 0);
  built = true;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadDone);
  EXPECT_EQ(rescales, 1);
  EXPECT_EQ(status, "");
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
}

TEST_F(KeysTest, OtherTimersGoToTheBaseView) {
  // The load timeout is the loading side's own (its tests show what it does).
  EXPECT_TRUE(view.OnTimer(CCorvantiViewChart::kTimerLoad));
  EXPECT_FALSE(view.OnTimer(CCorvantiViewChart::kTimerSymbol));
  EXPECT_FALSE(view.OnTimer(1234));
}

TEST_F(KeysTest, RightMarginFollowsItsMaximum) {
  Load(1000, 105, 5);
  // The call sets the maximum and returns the value kept. The current margin follows only when it
  // stood at the old maximum: 5 goes to 10, but after scrolling to 6 a maximum of 20 leaves it at
  // 6. A lower maximum of 3 pulls it down, and a negative one becomes 0.
  EXPECT_EQ(view.SetRightMargin(10), 10);
  EXPECT_EQ(view.GetRightMargin(), 10);  // it was at the old maximum
  view.ScrollBars(-4);
  EXPECT_EQ(view.GetRightMargin(), 6);
  view.SetRightMargin(20);
  EXPECT_EQ(view.GetRightMargin(), 6);  // not at the maximum: stays
  view.SetRightMargin(3);
  EXPECT_EQ(view.GetRightMargin(), 3);  // never above the maximum
  EXPECT_EQ(view.SetRightMargin(-4), 0);
}

}  // namespace CV_TEST_NS
