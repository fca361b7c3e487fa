// The chart view's live side without a window: in-place updates of the
// newest bar coalesced into one newest-bar paint per 400 ms tick, new bars
// extending the axis, the position map and the studies (one deferred full
// repaint per 500 ms tick), the keys new bars get, compare alignment, the
// quote fields, the transaction panel and the spread evaluation's worker;
// then a live chart fed by the loopback quote server over real TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_live.h"
#include "chart/chart_signal.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_loader.h"
#include "chart_test_util.h"
#include "history/managers/live_bars.h"
#include "link/e2e_fixture.h"
#include "load_test_util.h"
#include "loopback_test_util.h"
#include "panes_test_util.h"
#include "platform/textconv.h"
#include "recording_dc.h"
#include "settings/app_settings.h"
#include "stub_tool.h"
#include "support/chart_host_fake.h"
#include "support/chart_live_host_fake.h"
#include "support/chart_part_fakes.h"

namespace CV_TEST_NS {

using charttest::BarSpec;
using charttest::Keys;
using charttest::MakeSeries;

CTimeKey K(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return CTimeKey(y, mo, d, h, mi, s); }

// The no-value bar the live-bar builder sends after an in-place update.
CPriceBar NoValueBar() {
  CPriceBar bar;
  bar.SetOpen(kLiveNoValueMark);
  return bar;
}

CPriceBar Bar(const CTimeKey& key, double close, double cumVolume = 0) {
  return CPriceBar(key, close, close, close + 1, close - 1, cumVolume, 0, 0, 0, 0);
}

// A study that records the live bars it is given.
class LiveStudy : public panestest::TestStudy {
 public:
  explicit LiveStudy(int16_t seriesIndex) : TestStudy(500, 11, 9, seriesIndex) {}
  void AddBar(const CPriceBar& bar, int32_t position) override { added.emplace_back(bar.GetTime(), position); }
  std::vector<std::pair<CTimeKey, int32_t>> added;
};

class LiveUpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosts.Attach(view);
    hosts.startTimer = [this](int id, int ms) { timers[id] = ms; };
    hosts.stopTimer = [this](int id) { timers.erase(id); };
    hosts.paintLiveBar = [this](int slot) { paints.push_back(slot); };
    hosts.redraw = [this](int rescale) { redraws.push_back(rescale); };
    live.Attach(view);
    live.playTickSound = [this] { ++tickSounds; };
    live.playNewBarAlarm = [this] { ++alarms; };
    live.isInActiveTab = [this] { return activeTab; };
  }

  // Five-minute bars 10:00 .. 10:20 in slot n; the axis and the position
  // map from series 0, the newest position visible.
  void Load(int32_t type, int n = 0, int bars = 5) {
    if (n == 0) view.SetBarPeriod(CBarPeriod(type));
    std::vector<BarSpec> specs;
    for (int i = 0; i < bars; ++i)
      specs.push_back({K(2025, 3, 14, 10, 5 * i), 10.0 + i, 10.5 + i, 11.0 + i, 9.0 + i, 100.0 * (i + 1), 100});
    view.SetSeries(n, MakeSeries(type, specs));
    if (n == 0) {
      view.RebuildTimeAxis();
      view.SetVisibleRange(0, view.GetPositionCount() - 1);
    }
    redraws.clear();
  }
  LiveStudy* AddStudy(int pane, int16_t seriesIndex) {
    auto study = std::make_unique<LiveStudy>(seriesIndex);
    LiveStudy* raw = study.get();
    view.GetPaneStudies(pane).push_back(std::move(study));
    return raw;
  }
  // The builder's in-place road: the newest bar's new state, then the
  // no-value bar.
  void UpdateInPlace(int n, double close, double cumVolume) {
    CPriceBar state = *view.GetSeries(n)->PeekBar(view.GetSeries(n)->GetBarCount() - 1);
    state.SetClose(close);
    state.SetHigh(std::max(state.GetHigh(), close));
    state.SetCumVolume(cumVolume);
    view.OnCacheDone(static_cast<uint16_t>(n), 0, &state);
    const CPriceBar marker = NoValueBar();
    view.OnHistoryBars(static_cast<uint16_t>(n), 0, &marker, nullptr, nullptr);
  }
  void NewBar(int n, const CTimeKey& key, double close, int32_t liveState = 0) {
    CPriceBar bar = Bar(key, close);
    bar.SetLiveState(liveState);
    view.OnHistoryBars(static_cast<uint16_t>(n), 0, &bar, nullptr, nullptr);
  }

  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  testsupport::ChartLiveHostFake live;
  std::map<int, int> timers;
  std::vector<int> paints;
  std::vector<int> redraws;
  int tickSounds = 0;
  int alarms = 0;
  bool activeTab = true;
};

TEST_F(LiveUpdatesTest, InPlaceUpdatesPaintTheNewestBarOncePerTick) {
  Load(kPeriod5Minutes);
  const std::vector<CTimeKey> axis = view.GetTimeAxis();
  for (int i = 0; i < 20; ++i) UpdateInPlace(0, 15.0 + i * 0.1, 600.0 + i);
  const CPriceSeries& s = *view.GetSeries(0);
  // The series took the builder's state; no bar, key or position was added.
  ASSERT_EQ(s.GetBarCount(), 5);
  EXPECT_DOUBLE_EQ(s.PeekBar(4)->GetClose(), 16.9);
  EXPECT_DOUBLE_EQ(s.PeekBar(4)->GetHigh(), 16.9);
  EXPECT_DOUBLE_EQ(s.PeekBar(4)->GetCumVolume(), 619.0);
  EXPECT_EQ(view.GetTimeAxis(), axis);
  EXPECT_EQ(view.GetPositionCount(), 5);
  // Nothing painted yet: the record holds the last state for the timer.
  EXPECT_TRUE(paints.empty());
  EXPECT_TRUE(redraws.empty());
  EXPECT_EQ(tickSounds, 20);
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerIncremental], 2000);
  ASSERT_TRUE(view.IsLiveBarPending());
  EXPECT_DOUBLE_EQ(view.Live().repaint.reference.GetClose(), 16.9);
  EXPECT_TRUE(IsLiveNoValue(view.Live().repaint.bar.GetOpen()));

  view.OnTimer(CCorvantiViewChart::kTimerLiveBar);
  view.OnTimer(CCorvantiViewChart::kTimerLiveBar);
  EXPECT_EQ(paints, std::vector<int>{0});
  // A later burst on slot 1 is again one paint, of that slot.
  Load(kPeriod5Minutes, 1);
  for (int i = 0; i < 3; ++i) UpdateInPlace(1, 20.0 + i, 0);
  view.OnTimer(CCorvantiViewChart::kTimerLiveBar);
  EXPECT_EQ(paints, (std::vector<int>{0, 1}));
}

TEST_F(LiveUpdatesTest, NewBarsExtendTheAxisAndRepaintOncePerTick) {
  Load(kPeriod5Minutes);
  LiveStudy* own = AddStudy(0, 0);
  LiveStudy* other = AddStudy(1, 1);
  for (int i = 0; i < 3; ++i) NewBar(0, K(2025, 3, 14, 10, 25 + 5 * i), 20.0 + i);
  const CPriceSeries& s = *view.GetSeries(0);
  ASSERT_EQ(s.GetBarCount(), 8);
  EXPECT_EQ(s.PeekBar(7)->GetTime(), K(2025, 3, 14, 10, 35));
  EXPECT_DOUBLE_EQ(s.PeekBar(7)->GetClose(), 22.0);
  ASSERT_EQ(view.GetTimeAxis().size(), 8u);
  EXPECT_EQ(view.GetTimeAxis().back(), K(2025, 3, 14, 10, 35));
  EXPECT_EQ(view.GetPositionMap(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(view.GetLastVisibleBar(), 7);
  EXPECT_EQ(view.GetLastVisibleKey(), K(2025, 3, 14, 10, 35));
  EXPECT_EQ(view.GetRightMargin(), view.GetMaxRightMargin());
  ASSERT_EQ(own->added.size(), 3u);
  EXPECT_EQ(own->added.back(), std::make_pair(K(2025, 3, 14, 10, 35), 7));
  EXPECT_TRUE(other->added.empty());
  EXPECT_EQ(tickSounds, 3);
  // Folded into one full repaint at the next 500 ms tick.
  EXPECT_TRUE(redraws.empty());
  view.OnTimer(CCorvantiViewChart::kTimerRepaint);
  view.OnTimer(CCorvantiViewChart::kTimerRepaint);
  EXPECT_EQ(redraws, std::vector<int>{1});

  // A bar the builder marks live repaints at once.
  NewBar(0, K(2025, 3, 14, 10, 40), 23.0, 1);
  EXPECT_EQ(redraws, (std::vector<int>{1, 1}));
}

TEST_F(LiveUpdatesTest, AScrolledBackChartKeepsItsPlaceAndAHiddenOneJumpsToTheNewest) {
  Load(kPeriod5Minutes);
  view.SetVisibleRange(0, 2);
  NewBar(0, K(2025, 3, 14, 10, 25), 20.0);
  EXPECT_EQ(view.GetTimeAxis().size(), 6u);
  EXPECT_EQ(view.GetPositionCount(), 5);
  EXPECT_EQ(view.GetLastVisibleBar(), 2);
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 6);
  EXPECT_FALSE(view.IsRepaintPending());
  EXPECT_EQ(tickSounds, 0);

  activeTab = false;
  NewBar(0, K(2025, 3, 14, 10, 30), 21.0);
  EXPECT_EQ(view.GetTimeAxis().size(), 7u);
  EXPECT_EQ(view.GetLastVisibleBar(), 6);
  EXPECT_EQ(view.GetLastVisibleKey(), K(2025, 3, 14, 10, 30));
}

TEST_F(LiveUpdatesTest, TheNewBarAlarmSoundsForNewBarsOnly) {
  Load(kPeriod5Minutes);
  NewBar(0, K(2025, 3, 14, 10, 25), 20.0);
  UpdateInPlace(0, 21.0, 700);
  EXPECT_EQ(alarms, 0);
  view.SetNewBarAlarm(true);
  UpdateInPlace(0, 22.0, 800);
  EXPECT_EQ(alarms, 0);
  NewBar(0, K(2025, 3, 14, 10, 30), 20.0);
  NewBar(0, K(2025, 3, 14, 10, 35), 20.0);
  EXPECT_EQ(alarms, 2);
}

// The key a new bar is stored under, from the newest bar's key and the
// key the builder gave it.
TEST_F(LiveUpdatesTest, NewBarKeysFollowSessionsWeekendsAndIndexWeeks) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t fully;
    CTimeKey newest;
    CTimeKey given;
    CTimeKey stored;
    const char* code = "";
  };
  const Case cases[] = {
      // The second session keeps the grid of the first: 09:30 + k x 60.
      {"fully 60 after the break", kPeriodFully60Minutes, 1, K(2025, 3, 14, 12, 0), K(2025, 3, 14, 14, 0),
       K(2025, 3, 14, 13, 30)},
      {"fully 60 inside a session", kPeriodFully60Minutes, 1, K(2025, 3, 14, 13, 30), K(2025, 3, 14, 14, 30),
       K(2025, 3, 14, 14, 30)},
      // Without the session flag the session's first bar end counts.
      {"hourly after the break", kPeriodHourly, 1, K(2025, 3, 14, 12, 0), K(2025, 3, 14, 14, 0),
       CalcBarEndTime(CBarPeriod(kPeriodHourly), K(2025, 3, 14, 13, 0), 1)},
      // The day's first bar takes the end of the session's first bar.
      {"first bar of the day", kPeriod15Minutes, 1, K(2025, 3, 13, 16, 0), K(2025, 3, 14, 10, 7),
       CalcBarEndTime(CBarPeriod(kPeriod15Minutes), K(2025, 3, 14, 9, 30), 1)},
      {"daily on a Saturday", kPeriodDaily, 1, K(2025, 3, 14, 0, 0), K(2025, 3, 15, 0, 0), K(2025, 3, 17, 0, 0)},
      {"daily on a Sunday", kPeriodDaily, 1, K(2025, 3, 14, 0, 0), K(2025, 3, 16, 0, 0), K(2025, 3, 17, 0, 0)},
      {"weekly index family", kPeriodWeekly, 1, K(2025, 3, 14, 0, 0), K(2025, 3, 20, 0, 0), K(2025, 3, 21, 0, 0),
       "AMCH5"},
      {"weekly other symbol", kPeriodWeekly, 1, K(2025, 3, 14, 0, 0), K(2025, 3, 20, 0, 0), K(2025, 3, 20, 0, 0),
       "00005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CCorvantiViewChart v;
    v.SetBarPeriod(CBarPeriod(c.type));
    v.Settings().fullyBySession = c.fully;
    // Daily and weekly bars carry no time of day: no session opens.
    if (c.type > kPeriodDaily)
      v.SetSessions({{K(0, 0, 0, 9, 30, 0), K(0, 0, 0, 12, 0, 0)}, {K(0, 0, 0, 13, 0, 0), K(0, 0, 0, 16, 0, 0)}});
    auto s = MakeSeries(c.type, {{c.newest, 1, 1, 1, 1}});
    s->SetDisplayCode(c.code);
    v.SetSeries(0, std::move(s));
    v.RebuildTimeAxis();
    v.SetVisibleRange(0, 0);
    CPriceBar bar = Bar(c.given, 2);
    v.OnHistoryBars(0, 0, &bar, nullptr, nullptr);
    ASSERT_EQ(v.GetSeries(0)->GetBarCount(), 2);
    EXPECT_EQ(v.GetSeries(0)->PeekBar(1)->GetTime(), c.stored) << v.GetSeries(0)->PeekBar(1)->GetTime().Format();
    EXPECT_EQ(v.GetTimeAxis().back(), c.stored);
  }
}

TEST_F(LiveUpdatesTest, CompareAlignmentPadsTheMainSeriesOnly) {
  Load(kPeriod5Minutes);
  Load(kPeriod5Minutes, 1);
  Load(kPeriod5Minutes, 2);
  view.m_compareAlign = 1;
  LiveStudy* compare = AddStudy(0, 1);

  NewBar(1, K(2025, 3, 14, 10, 25), 30.0);
  EXPECT_EQ(Keys(*view.GetSeries(1)).back(), K(2025, 3, 14, 10, 25));
  // Series 0 is padded with its newest bar under the new key.
  ASSERT_EQ(view.GetSeries(0)->GetBarCount(), 6);
  EXPECT_EQ(view.GetSeries(0)->PeekBar(5)->GetTime(), K(2025, 3, 14, 10, 25));
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(5)->GetClose(), 14.5);
  EXPECT_EQ(view.GetTimeAxis().size(), 6u);
  EXPECT_EQ(view.GetLastVisibleBar(), 5);
  ASSERT_EQ(compare->added.size(), 1u);
  EXPECT_EQ(compare->added[0].second, 5);
  EXPECT_EQ(redraws, std::vector<int>{1});

  // Series 2 pads series 0, never series 1.
  NewBar(2, K(2025, 3, 14, 10, 30), 40.0);
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 7);
  EXPECT_EQ(view.GetSeries(1)->GetBarCount(), 6);
  EXPECT_EQ(view.GetSeries(2)->GetBarCount(), 6);

  // The same key again is the same bar: painted at once, nothing added.
  paints.clear();
  NewBar(2, K(2025, 3, 14, 10, 30), 41.0);
  EXPECT_EQ(view.GetSeries(2)->GetBarCount(), 6);
  EXPECT_EQ(paints, std::vector<int>{2});
}

// With an empty time axis the last visible position is -1: the new bar
// starts the axis instead of the first key being read.
TEST_F(LiveUpdatesTest, CompareAlignmentOnAnEmptyAxisStartsIt) {
  view.SetBarPeriod(CBarPeriod(kPeriod5Minutes));
  view.SetSeries(1, MakeSeries(kPeriod5Minutes, {{K(2025, 3, 14, 10, 0), 1, 1, 1, 1}}));
  view.m_compareAlign = 1;
  ASSERT_TRUE(view.GetTimeAxis().empty());
  ASSERT_EQ(view.GetLastVisibleBar(), -1);
  NewBar(1, K(2025, 3, 14, 10, 5), 2.0);
  EXPECT_EQ(view.GetTimeAxis(), std::vector<CTimeKey>{K(2025, 3, 14, 10, 5)});
  EXPECT_EQ(view.GetPositionMap(), std::vector<int32_t>{0});
  EXPECT_EQ(view.GetLastVisibleBar(), 0);
  EXPECT_EQ(view.GetSeries(1)->GetBarCount(), 2);
}

TEST_F(LiveUpdatesTest, ABarForAnEmptySlotOrANewerCacheBarTakeTheirRoads) {
  Load(kPeriod5Minutes);
  int cursorRefreshes = 0;
  hosts.refreshCursor = [&] { ++cursorRefreshes; };
  view.Interaction().SetValueCursor(true, {100, 100}, 2);
  // No series in slot 2: only the value cursor is drawn again.
  NewBar(2, K(2025, 3, 14, 10, 25), 1.0);
  EXPECT_EQ(cursorRefreshes, 1);
  const CPriceBar newer = Bar(K(2025, 3, 14, 10, 25), 30.0, 900);
  view.OnCacheDone(2, 0, &newer);
  EXPECT_EQ(view.GetTimeAxis().size(), 5u);
  EXPECT_EQ(cursorRefreshes, 1);
  // A newer key in place is a new bar.
  view.OnCacheDone(0, 0, &newer);
  ASSERT_EQ(view.GetSeries(0)->GetBarCount(), 6);
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(5)->GetClose(), 30.0);
  EXPECT_EQ(view.GetTimeAxis().size(), 6u);
  // A bar of the panel's tick series never reaches the chart's series.
  const CPriceBar panelBar = Bar(K(2025, 3, 14, 10, 30), 31.0);
  view.OnCacheDone(0, kChartPanelTag, &panelBar);
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 6);
}

TEST_F(LiveUpdatesTest, QuoteFields) {
  view.OnItemUpdate(0, 0, "00005", kChartFieldBid, 2, " 61.20 ");
  view.OnItemUpdate(0, 0, "00005", kChartFieldAsk, 2, "61.25");
  view.OnItemUpdate(0, 0, "00005", kChartFieldBid, 2, "   ");
  EXPECT_EQ(view.GetBidText(), "61.20");
  EXPECT_EQ(view.GetAskText(), "61.25");
  view.OnItemUpdate(1, 0, "00700", kChartFieldQuoteName, 0, " tencent ");
  EXPECT_EQ(view.Live().quoteNames[1], "TENCENT");

  // The queue page takes its fields only while it is open.
  std::vector<std::pair<std::string, uint16_t>> queue;
  bool open = false;
  live.isQueuePageOpen = [&] { return open; };
  live.queueFieldUpdate = [&](const std::string& v, uint16_t f) { queue.emplace_back(v, f); };
  view.OnItemUpdate(kChartQueuePageTag, kChartQueuePageTag, "00005", 156, 2, "7");
  open = true;
  view.OnItemUpdate(kChartQueuePageTag, kChartQueuePageTag, "00005", 156, 2, "8");
  view.OnItemUpdate(kChartQueuePageTag, kChartQueuePageTag, "00005", 160, 2, "9");
  view.OnItemUpdate(kChartQueuePageTag, kChartQueuePageTag, "00005", kChartFieldBid, 2, "61.00");
  EXPECT_EQ(queue, (std::vector<std::pair<std::string, uint16_t>>{{"8", 156}, {"61.00", kChartFieldBid}}));
  // Queue fields are the page's: the title's bid stays.
  EXPECT_EQ(view.GetBidText(), "61.20");
}

class RecordingTickPage : public CChartTickPage {
 public:
  void AddTick(const CTickRecord& tick, int) override { volumes.push_back(tick.GetVolume()); }
  void RefreshList() override { ++refreshed; }
  void UpdateSummary() override { ++summaries; }
  // The live side never reloads or sorts the page.
  void ClearTicks() override { ADD_FAILURE() << "cleared"; }
  void LoadTicksNewestFirst(const CTickList&) override { ADD_FAILURE() << "reloaded"; }
  void SortTicks() override { ADD_FAILURE() << "sorted"; }
  std::vector<double> volumes;
  int refreshed = 0;
  int summaries = 0;
};

class RecordingVolDistPage : public CChartVolDistPage {
 public:
  void AddTick(const CTickRecord& tick, int) override { added.push_back(tick.GetVolume()); }
  void OnNewTick(CTickList& list, const CTickRecord& tick) override {
    listed.push_back(tick.GetVolume());
    listCount = list.GetCount();
  }
  void AlignPriceDecimals() override { ++aligned; }
  void Clear() override { ADD_FAILURE() << "cleared"; }
  void BuildFromTicks(const CTickList&) override { ADD_FAILURE() << "rebuilt"; }
  void SetTickSource(CTickList&) override { ADD_FAILURE() << "source changed"; }
  void UpdateTitle() override { ADD_FAILURE() << "title"; }
  std::vector<double> added;
  std::vector<double> listed;
  int32_t listCount = -1;
  int aligned = 0;
};

TEST_F(LiveUpdatesTest, TransactionLinesGoToTheLivePanelOrTheViewsOwnList) {
  view.OnItemUpdate(kChartTransactionLineTag, 0, "00005", 0, 2, "10:01:05 2000 61.20");
  view.OnItemUpdate(kChartTransactionLineTag, 0, "00005", 0, 0, "10:01:06 3000 61.25");
  view.OnItemUpdate(kChartTransactionLineTag, 0, "00005", 0, 2, "");
  EXPECT_EQ(view.Live().ownTicks.GetCount(), 1);

  RecordingTickPage data;
  RecordingVolDistPage dist;
  CChartTransactionPanel& panel = view.Live().panel;
  panel.live = 1;
  panel.windowOpen = true;
  panel.dataPage = &data;
  panel.volDistPage = &dist;
  panel.list = std::make_unique<CTickList>();
  panel.dataFilter = {1, 2500};
  view.OnItemUpdate(kChartTransactionLineTag, 0, "00005", 0, 2, "10:01:07 2000 61.20");
  view.OnItemUpdate(kChartTransactionLineTag, 0, "00005", 0, 1, "10:01:08 3000 61.30");
  EXPECT_EQ(data.volumes, std::vector<double>{3000});
  EXPECT_EQ(dist.added, (std::vector<double>{2000, 3000}));
  EXPECT_EQ(dist.aligned, 2);
  EXPECT_EQ(panel.list->GetCount(), 2);
  EXPECT_EQ(view.Live().ownTicks.GetCount(), 1);
}

TEST_F(LiveUpdatesTest, PanelTicksTakeTheVolumeSinceTheLastTick) {
  Load(kPeriod5Minutes);
  const CPriceBar first = Bar(K(2025, 3, 14, 10, 30, 1), 61.2, 5000);
  // Without the panel's list the tick is dropped.
  view.OnHistoryBars(0, kChartPanelTag, &first, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(view.m_lastTransactionVolume, 0);

  RecordingTickPage data;
  RecordingVolDistPage dist;
  CChartTransactionPanel& panel = view.Live().panel;
  panel.dataPage = &data;
  panel.volDistPage = &dist;
  panel.list = std::make_unique<CTickList>();
  panel.volDistFilter = {1, 1000};
  view.m_lastTransactionVolume = 4000;
  view.OnHistoryBars(0, kChartPanelTag, &first, nullptr, nullptr);
  const CPriceBar same = Bar(K(2025, 3, 14, 10, 30, 2), 61.3, 5000);
  view.OnHistoryBars(0, kChartPanelTag, &same, nullptr, nullptr);
  // A tick whose cumulative volume did not grow counts 1.
  EXPECT_EQ(data.volumes, (std::vector<double>{1000, 1}));
  EXPECT_EQ(data.refreshed, 2);
  EXPECT_EQ(data.summaries, 2);
  EXPECT_EQ(dist.listed, std::vector<double>{1000});
  EXPECT_EQ(dist.listCount, 0);  // the page sees the list before the tick joins it
  ASSERT_EQ(panel.list->GetCount(), 2);
  EXPECT_DOUBLE_EQ(panel.list->PeekTick(1)->GetPrice(), 61.3);
  EXPECT_DOUBLE_EQ(view.m_lastTransactionVolume, 5000);
  // The chart's own series is untouched.
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 5);
}

// A formula that doubles the closes of series 0 and notes which series it
// was given.
class DoublingFormula : public CChartSpreadFormula {
 public:
  void SetLiveLegBar(int, const CPriceBar&) override {}
  const CPriceBar* ComputeLiveBar() override { return nullptr; }
  CPriceBar& GetLiveBar() override { return m_live; }
  void SetLegBar(int leg, const CPriceBar& bar) override { legs[leg] = bar; }
  const CPriceBar* GetLegBar(int leg) const override {
    auto it = legs.find(leg);
    return it == legs.end() ? nullptr : &it->second;
  }
  const CPriceBar* ComputeBar() override { return nullptr; }
  bool IsResultReady() const override { return ready; }
  void SetResultReady(bool r) override { ready = r; }
  int GetLegCount() const override { return 2; }
  bool IsBusy() const override { return busy; }
  void ComputeSeries(CPriceSeries* const* series, int count) override {
    for (int i = 0; i < count; ++i) given[i] = series[i];
    if (series[0])
      for (int32_t i = 0; i < series[0]->GetBarCount(); ++i)
        series[0]->PeekBar(i)->SetClose(2 * series[0]->PeekBar(i)->GetClose());
  }
  std::map<int, CPriceBar> legs;
  std::atomic<bool> ready{false};
  bool busy = false;
  CPriceSeries* given[3] = {};

 private:
  CPriceBar m_live;
};

TEST_F(LiveUpdatesTest, TheSpreadWorkerComputesOnCopiesAndTheResultIsTakenOnTheTimer) {
  Load(kPeriod5Minutes);
  Load(kPeriod5Minutes, 1);
  DoublingFormula formula;
  hosts.hasSpreadFormula = [] { return true; };
  view.SetSpreadFormula(&formula);
  view.Settings().itemCount = 10;
  // Legs short of the bar count by more than 3 wait.
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
  view.Settings().itemCount = 8;
  formula.busy = true;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
  formula.busy = false;
  timers[CCorvantiViewChart::kTimerSpreadStart] = 500;
  view.OnTimer(CCorvantiViewChart::kTimerSpreadStart);
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadStart), 0u);
  EXPECT_EQ(timers[CCorvantiViewChart::kTimerSpreadDone], 500);
  // A live bar reaches series 0 while the worker runs.
  NewBar(0, K(2025, 3, 14, 10, 25), 50.0);
  view.Live().spreadWorker.Join();
  EXPECT_NE(formula.given[0], nullptr);
  EXPECT_NE(formula.given[0], view.GetSeries(0));
  EXPECT_NE(formula.given[1], view.GetSeries(1));
  EXPECT_EQ(formula.given[2], nullptr);
  // The user-interface thread's series is untouched until the timer.
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(0)->GetClose(), 10.5);
  redraws.clear();
  view.OnTimer(CCorvantiViewChart::kTimerSpreadDone);
  EXPECT_TRUE(formula.IsResultReady());
  EXPECT_EQ(timers.count(CCorvantiViewChart::kTimerSpreadDone), 0u);
  EXPECT_EQ(redraws, std::vector<int>{1});
  const CPriceSeries& s0 = *view.GetSeries(0);
  for (int32_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(s0.PeekBar(i)->GetClose(), 2 * (10.5 + i)) << i;
  // The bar added meanwhile keeps its own values.
  EXPECT_DOUBLE_EQ(s0.PeekBar(5)->GetClose(), 50.0);
  // One evaluation per load.
  EXPECT_FALSE(view.StartSpreadEvaluation());
  view.SetSpreadFormula(nullptr);
}

// A formula whose live result is a fixed bar once a price came for it.
class LiveFormula : public DoublingFormula {
 public:
  void SetLiveLegBar(int leg, const CPriceBar& bar) override { liveLegs[leg] = bar; }
  const CPriceBar* ComputeLiveBar() override { return priced ? &result : nullptr; }
  CPriceBar& GetLiveBar() override { return working; }
  const CPriceBar* ComputeBar() override { return priced ? &result : nullptr; }
  std::map<int, CPriceBar> liveLegs;
  CPriceBar result{K(2000, 1, 1), 7, 7.5, 8, 6, 0, 0, 0};
  CPriceBar working;
  bool priced = true;
};

TEST_F(LiveUpdatesTest, SpreadLegsMakeTheResultBarsOfSeriesZero) {
  Load(kPeriod5Minutes);
  Load(kPeriod5Minutes, 1);
  LiveFormula formula;
  hosts.hasSpreadFormula = [] { return true; };
  view.SetSpreadFormula(&formula);
  view.m_compareAlign = 1;

  // A leg's bar of the newest key: the result is repainted in place.
  CPriceBar leg = Bar(K(2025, 3, 14, 10, 20), 30.0);
  leg.SetOpen(0);  // not set: the working bar keeps it
  view.OnHistoryBars(1, 0, &leg, nullptr, nullptr);
  EXPECT_EQ(view.m_compareAlign, 0);
  EXPECT_DOUBLE_EQ(formula.liveLegs[1].GetClose(), 30.0);
  ASSERT_TRUE(view.IsLiveBarPending());
  EXPECT_EQ(view.GetLiveBarSlot(), 0);
  EXPECT_EQ(view.Live().repaint.bar.GetTime(), K(2025, 3, 14, 10, 20));
  EXPECT_DOUBLE_EQ(formula.working.GetClose(), 7.5);
  EXPECT_DOUBLE_EQ(formula.working.GetHigh(), 8);
  EXPECT_DOUBLE_EQ(formula.working.GetOpen(), 0);
  EXPECT_EQ(view.GetSeries(1)->GetBarCount(), 5);
  EXPECT_EQ(view.GetTimeAxis().size(), 5u);

  // A leg opens a new bar: the leg takes it and series 0 shows the result.
  NewBar(1, K(2025, 3, 14, 10, 25), 31.0);
  ASSERT_EQ(view.GetSeries(1)->GetBarCount(), 6);
  ASSERT_EQ(view.GetSeries(0)->GetBarCount(), 6);
  EXPECT_EQ(view.GetSeries(0)->PeekBar(5)->GetTime(), K(2025, 3, 14, 10, 25));
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(5)->GetClose(), 7.5);
  EXPECT_EQ(view.GetTimeAxis().back(), K(2025, 3, 14, 10, 25));
  EXPECT_EQ(view.GetLastVisibleBar(), 5);
  EXPECT_DOUBLE_EQ(formula.legs[1].GetClose(), 31.0);

  // Without a price for every leg the bar is an ordinary one of its slot.
  formula.priced = false;
  NewBar(0, K(2025, 3, 14, 10, 30), 40.0);
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(6)->GetClose(), 40.0);
  EXPECT_DOUBLE_EQ(formula.legs[0].GetClose(), 40.0);

  // In place, once the series result is ready: series 0's newest bar takes
  // the formula's bar.
  formula.priced = true;
  const CPriceBar state = *view.GetSeries(1)->PeekBar(5);
  view.OnCacheDone(1, 0, &state);
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(6)->GetClose(), 40.0);  // not ready: nothing
  formula.ready = true;
  view.OnCacheDone(1, 0, &state);
  EXPECT_DOUBLE_EQ(view.GetSeries(0)->PeekBar(6)->GetClose(), 7.5);
  view.SetSpreadFormula(nullptr);
}

// The legs of a spread chart pair by position from the newest bar: once
// the last leg has come, every leg keeps only as many of its newest bars as
// the shortest one holds, and the time axis follows the first leg.
TEST_F(LiveUpdatesTest, SpreadLegsAreCutToTheShortestOnceTheLastHasCome) {
  bool spread = false;
  hosts.hasSpreadFormula = [&spread] { return spread; };
  Load(kPeriod5Minutes, 0, 8);
  Load(kPeriod5Minutes, 1, 5);
  Load(kPeriod5Minutes, 2, 6);
  const auto counts = [this] {
    return std::vector<int32_t>{view.GetSeries(0)->GetBarCount(), view.GetSeries(1)->GetBarCount(),
                                view.GetSeries(2)->GetBarCount()};
  };
  // Not a spread chart: compare series keep their own lengths.
  view.AlignSpreadSeries(0);
  EXPECT_EQ(counts(), (std::vector<int32_t>{8, 5, 6}));

  spread = true;
  view.SetSeriesSymbol(2, "00001");
  // A leg still waiting for its history: the last arrival does the work.
  view.GetSeries(2)->AddPendingRequest();
  view.AlignSpreadSeries(1);
  EXPECT_EQ(counts(), (std::vector<int32_t>{8, 5, 6}));
  view.GetSeries(2)->ReleasePendingRequest();
  // A leg named but not loaded yet waits as well.
  std::unique_ptr<CPriceSeries> third = view.TakeSeries(2);
  view.AlignSpreadSeries(2);
  EXPECT_EQ(view.GetSeries(0)->GetBarCount(), 8);
  view.SetSeries(2, std::move(third));

  redraws.clear();
  view.AlignSpreadSeries(2);
  EXPECT_EQ(counts(), (std::vector<int32_t>{5, 5, 5}));
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(view.GetSeries(n)->PeekBar(4)->GetTime(), K(2025, 3, 14, 10, 5 * (n == 0 ? 7 : n == 1 ? 4 : 5))) << n;
  EXPECT_EQ(view.GetSeries(0)->PeekBar(0)->GetTime(), K(2025, 3, 14, 10, 15));
  ASSERT_EQ(view.GetTimeAxis().size(), 5u);
  EXPECT_EQ(view.GetTimeAxis().front(), K(2025, 3, 14, 10, 15));
  EXPECT_EQ(view.GetLastMappedBar(), 4);
  EXPECT_EQ(view.GetEndTime(), K(2025, 3, 14, 10, 35));
  EXPECT_EQ(redraws, std::vector<int>{1});

  // A leg without bars does not count; a first leg without bars cuts nothing.
  view.GetSeries(1)->RemoveAllBars(1);
  view.AlignSpreadSeries(0);
  EXPECT_EQ(counts(), (std::vector<int32_t>{5, 0, 5}));
  view.GetSeries(0)->RemoveAllBars(1);
  view.AlignSpreadSeries(0);
  EXPECT_EQ(counts(), (std::vector<int32_t>{0, 0, 5}));
}

// Every reload sets a spread's legs again. Drawing tools made on those legs
// stay; a leg that changes is another chart and takes them away. The second
// leg makes no compare chart, a second symbol without a spread does.
TEST_F(LiveUpdatesTest, ASpreadReloadKeepsTheToolsAndIsNoCompareChart) {
  bool spread = true;
  hosts.hasSpreadFormula = [&spread] { return spread; };
  std::vector<std::string> legs = {"00005", "00700", "00001"};
  testsupport::ChartSpreadViewFake spreadView(view);
  spreadView.spreadLegSymbol = [&legs](int leg) { return legs[static_cast<size_t>(leg)]; };
  view.ReloadAll();
  ASSERT_EQ(view.GetSeriesSymbol(2), "00001");
  EXPECT_EQ(view.Settings().compare, 0);
  view.GetDrawingTools().trendLines[0].push_back(std::make_unique<charttest::StubTool>(1, 1));

  view.ReloadAll();
  EXPECT_TRUE(view.HasDrawingTools()) << "a reload of the same legs deleted the tools";
  EXPECT_EQ(view.Settings().compare, 0);

  legs[1] = "00011";
  view.ReloadAll();
  EXPECT_EQ(view.GetSeriesSymbol(1), "00011");
  EXPECT_FALSE(view.HasDrawingTools());

  spread = false;
  view.SetSeriesSymbol(1, "00700");
  EXPECT_EQ(view.Settings().compare, 1);
  view.SetSeriesSymbol(1, "");
  EXPECT_EQ(view.Settings().compare, 0);
}

// A trade signal that notes the bars it is refreshed with.
class RefreshedSignal : public CTradeSignal {
 public:
  explicit RefreshedSignal(std::vector<int32_t>* bars) : m_bars(bars) {}
  void Refresh(int32_t bar, const CPriceBar*, const std::string&) override { m_bars->push_back(bar); }

 private:
  std::vector<int32_t>* m_bars;
};

TEST_F(LiveUpdatesTest, NewBarsRefreshSignalsAndRenkoRepaintsAtOnce) {
  Load(kPeriod5Minutes);
  view.AddPaneSeries(0, 0);
  view.CreatePaneChart(0, kPaneCandle);
  ASSERT_NE(view.GetPaneChart(0), nullptr);
  std::vector<int32_t> refreshed;
  view.GetPaneChart(0)->AttachSignal(std::make_unique<RefreshedSignal>(&refreshed));
  redraws.clear();
  NewBar(0, K(2025, 3, 14, 10, 25), 20.0);
  EXPECT_EQ(refreshed, std::vector<int32_t>{5});
  // Scrolled back the signals still see the new bar, at the visible end.
  view.SetVisibleRange(0, 3);
  NewBar(0, K(2025, 3, 14, 10, 30), 21.0);
  EXPECT_EQ(refreshed, (std::vector<int32_t>{5, 3}));
  EXPECT_TRUE(redraws.empty());

  view.SetPaneKind(0, kPaneRenko);
  view.SetVisibleRange(0, view.GetPositionCount() - 1);
  redraws.clear();
  NewBar(0, K(2025, 3, 14, 10, 35), 22.0);
  EXPECT_EQ(redraws, std::vector<int>{0});
}

// A study that notes the newest close of its series at each update of its
// newest value, and a system that counts its updates of the newest bar.
class NewestCloseStudy : public panestest::TestStudy {
 public:
  NewestCloseStudy(CPriceSeries* series, std::vector<double>* closes) : TestStudy(500, 11), m_closes(closes) {
    SetSeries(series);
    m_needRecalc = 0;
  }
  void UpdateLastBar() override { m_closes->push_back(m_pSeries->PeekBar(m_pSeries->GetBarCount() - 1)->GetClose()); }

 private:
  std::vector<double>* m_closes;
};

class NewestSignal : public CTradeSignal {
 public:
  explicit NewestSignal(int* updates) : m_updates(updates) {}
  void UpdateLast() override { ++*m_updates; }

 private:
  int* m_updates;
};

TEST_F(LiveUpdatesTest, InPlaceUpdatesReachTheStudiesAndSystemsWhenTheyArriveOnceEach) {
  Load(kPeriod5Minutes);
  view.AddPaneSeries(0, 0);
  view.CreatePaneChart(0, kPaneCandle);
  view.CreatePaneChart(1, kPaneVolumeBars);
  ASSERT_NE(view.GetPaneChart(0), nullptr);
  ASSERT_NE(view.GetPaneChart(1), nullptr);
  std::vector<double> price, volume;
  view.GetPaneStudies(0).push_back(std::make_unique<NewestCloseStudy>(view.GetSeries(0), &price));
  view.GetPaneStudies(1).push_back(std::make_unique<NewestCloseStudy>(view.GetSeries(0), &volume));
  int systemUpdates = 0;
  view.GetPaneChart(0)->AttachSignal(std::make_unique<NewestSignal>(&systemUpdates));
  systemUpdates = 0;

  // The window paints nothing (it redraws instead, or is hidden): the
  // studies and the system have each update all the same, in its order.
  for (double close : {15.0, 15.5, 14.5}) UpdateInPlace(0, close, 700);
  EXPECT_EQ(price, (std::vector<double>{15.0, 15.5, 14.5}));
  EXPECT_EQ(volume, price);
  EXPECT_EQ(systemUpdates, 3);
  // The timer's paint of the newest bar, and the live paint itself, update
  // nothing again.
  view.OnTimer(CCorvantiViewChart::kTimerLiveBar);
  EXPECT_EQ(paints, std::vector<int>{0});
  charttest::RecordingDC dc;
  std::vector<CChartRect> regions;
  view.PaintLiveBar(dc, 4, 0, CCorvantiViewChart::kLiveHigh, false, regions);
  EXPECT_EQ(price.size(), 3u);
  EXPECT_EQ(volume.size(), 3u);
  EXPECT_EQ(systemUpdates, 3);
}

TEST_F(LiveUpdatesTest, QuoteNamesAreConvertedForTheSimplifiedInterfaceOnly) {
  // One Big5 character and its GB counterpart.
  InstallBig5ToGBTable({{0xB6D7, 0xBBE3}});
  for (int language : {1, 2, 3}) {
    SCOPED_TRACE(language);
    view.SetLanguage(language);
    view.OnItemUpdate(0, 0, "00005", kChartFieldQuoteName, 2, "\xB6\xD7 hsbc");
    EXPECT_EQ(view.Live().quoteNames[0], language == 3 ? "\xBB\xE3 HSBC" : "\xB6\xD7 HSBC");
  }
  InstallBig5ToGBTable({});
}

// Intraday mode before the day's first trade: the first 'U' update of the
// last price reloads the view.
class FirstTradeTest : public loadtest::ManagersFixture {};

TEST_F(FirstTradeTest, TheFirstTradeReloadsTheView) {
  AddSymbol("00005");
  CCorvantiViewChart chart;
  loadtest::ChartClient client(&chart);
  chart.SetDataClient(&client);
  chart.SetBarPeriod(CBarPeriod(kPeriod5Minutes));
  chart.Settings().intraday = 1;
  chart.SetSeriesSymbol(0, "00005");
  int resets = 0;
  testsupport::ChartHostFake chartHosts(chart);
  chartHosts.resetDisplay = [&] { ++resets; };
  chart.RequestSeriesData(0);
  // The day has no bars yet.
  chart.OnHistoryData(0, 0, nullptr);
  ASSERT_TRUE(chart.Loading().IsWaitingForFirstTrade());
  // Not the first trade: a first value ('L'), an empty one, other tags.
  chart.OnItemUpdate(kChartFirstTradeTag, kChartFirstTradeTag, "00005", kChartFieldLast, 0, "62.50");
  chart.OnItemUpdate(kChartFirstTradeTag, kChartFirstTradeTag, "00005", kChartFieldLast, 2, "");
  chart.OnItemUpdate(0, 0, "00005", kChartFieldLast, 2, "62.55");
  EXPECT_TRUE(chart.Loading().IsWaitingForFirstTrade());
  EXPECT_EQ(resets, 0);
  chart.OnItemUpdate(kChartFirstTradeTag, kChartFirstTradeTag, "00005", kChartFieldLast, 2, "62.55");
  EXPECT_FALSE(chart.Loading().IsWaitingForFirstTrade());
  EXPECT_EQ(resets, 1);
  // Only once.
  chart.OnItemUpdate(kChartFirstTradeTag, kChartFirstTradeTag, "00005", kChartFieldLast, 2, "62.60");
  EXPECT_EQ(resets, 1);
  client.Close();
}

// A change of the interface language: the names come from the symbol
// directory again and the chart repaints in full.
class LanguageTest : public loadtest::ManagersFixture {};

TEST_F(LanguageTest, ANewLanguageTakesTheDirectorysNamesAndRepaints) {
  directory->StoreRecord(std::make_unique<CSymbolRecord>("00005", "", "", "HSBC HOLDINGS", "\xB6\xD7\xC2\xD7",
                                                         "0123456EO9", 1, "HKSE", 'S', ' ', "", 0));
  CCorvantiViewChart chart;
  chart.SetSeriesSymbol(0, "00005");
  chart.SetSeriesName(0, 1, "stale");
  std::vector<int> redraws;
  testsupport::ChartHostFake chartHosts(chart);
  chartHosts.redraw = [&](int full) { redraws.push_back(full); };
  chart.ApplyLanguage(2);
  EXPECT_EQ(chart.GetLanguage(), 2);
  EXPECT_EQ(chart.GetSeriesName(0, 1), "HSBC HOLDINGS");
  EXPECT_EQ(chart.GetSeriesName(0, 2), "\xB6\xD7\xC2\xD7");
  // A slot without a symbol keeps its (empty) names.
  EXPECT_EQ(chart.GetSeriesName(1, 1), "");
  EXPECT_EQ(redraws, std::vector<int>{1});
}

using namespace std::chrono_literals;

// The chart's data side as the window has it: live bars, in-place updates
// and quote fields go to the model.
class LiveChartClient : public loadtest::ChartClient {
 public:
  using ChartClient::ChartClient;
  void OnHistoryBars(uint16_t n, uint16_t tag2, CPriceBar* bar, int32_t, int32_t) override {
    ++liveBars;
    if (chart) chart->OnHistoryBars(n, tag2, bar, nullptr, nullptr);
  }
  void OnCacheDone(uint16_t n, uint16_t tag2, CPriceBar* bar) override {
    if (chart) chart->OnCacheDone(n, tag2, bar);
  }
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t field, int kind,
                    const std::string& value) override {
    if (chart) chart->OnItemUpdate(tag1, tag2, symbol, field, kind, value);
  }
  int liveBars = 0;
};

class LiveLoopbackTest : public loadtest::LoopbackChartTest {
 protected:
  void TearDown() override {
    if (client) client->Close();
    client.reset();
    chart.reset();
    LoopbackChartTest::TearDown();
  }

  // A market that moves every 20 ms, without market delays, so the live
  // bars follow the server's clock.
  void Connect(const std::string& clock) {
    ASSERT_NO_FATAL_FAILURE(StartAndAwaitClock({"--tick-ms", "20", "--delay", "", "--clock", clock}));
  }

  // A chart of 00005 that updates live, loaded.
  void Load(int32_t type, int bars) {
    chart = std::make_unique<CCorvantiViewChart>();
    client = std::make_unique<LiveChartClient>(chart.get());
    chart->SetDataClient(client.get());
    chartHosts.Attach(*chart);
    chartHosts.paintLiveBar = [this](int slot) { paints.push_back(slot); };
    chart->SetBarPeriod(CBarPeriod(type));
    chart->SetSeriesSymbol(0, "00005");
    chart->SetAutoUpdate(true, false);
    chart->Settings().itemCount = bars;
    chart->RequestSeriesData(0);
    ASSERT_TRUE(PumpUntil([&] { return chart->GetLoadQueue().empty() && chart->GetSeries(0); }, 10000ms));
    ASSERT_GT(chart->GetSeries(0)->GetBarCount(), 1);
  }

  // The main frame's timer: messages, the live bars' publication and their
  // rollover check against the server's clock.
  bool PumpLive(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return PumpUntil(
        [&] {
          if (CLiveBarManager* live = GetLiveBarManager()) {
            live->OnServerTime();
            live->OnTimer();
          }
          return done();
        },
        limit);
  }

  size_t Served(const std::string& what) const {
    const std::string log = ServerLogText();
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  const CPriceBar& Newest() const { return *chart->GetSeries(0)->PeekBar(chart->GetSeries(0)->GetBarCount() - 1); }

  std::unique_ptr<CCorvantiViewChart> chart;
  testsupport::ChartHostFake chartHosts;
  std::unique_ptr<LiveChartClient> client;
  std::vector<int> paints;
};

TEST_F(LiveLoopbackTest, TheNewestDailyBarFollowsTheMarket) {
  Connect("2025-03-14T10:30:00");
  Load(kPeriodDaily, 60);
  const int32_t count = chart->GetSeries(0)->GetBarCount();
  const size_t axis = chart->GetTimeAxis().size();
  const CPriceBar before = Newest();
  ASSERT_TRUE(PumpLive(
      [&] { return Newest().GetClose() != before.GetClose() && Newest().GetCumVolume() != before.GetCumVolume(); },
      10000ms))
      << "close " << before.GetClose() << " volume " << before.GetCumVolume();
  // In place: the same bar under the same key, no new key on the axis.
  EXPECT_EQ(chart->GetSeries(0)->GetBarCount(), count);
  EXPECT_EQ(chart->GetTimeAxis().size(), axis);
  EXPECT_EQ(Newest().GetTime(), before.GetTime());
  EXPECT_GE(Newest().GetHigh(), Newest().GetClose());
  // However many updates came, the 400 ms tick paints the newest bar once.
  ASSERT_TRUE(chart->IsLiveBarPending());
  chart->OnTimer(CCorvantiViewChart::kTimerLiveBar);
  chart->OnTimer(CCorvantiViewChart::kTimerLiveBar);
  EXPECT_EQ(paints, std::vector<int>{0});
  EXPECT_TRUE(ServerComplaints().empty()) << ::testing::PrintToString(ServerComplaints());
}

TEST_F(LiveLoopbackTest, AMinuteRolloverAppendsABarAndAnAxisKey) {
  // Five seconds before the minute ends.
  Connect("2025-03-14T10:30:55");
  Load(kPeriod1Minute, 30);
  const int32_t count = chart->GetSeries(0)->GetBarCount();
  const size_t axis = chart->GetTimeAxis().size();
  const CTimeKey newest = Newest().GetTime();
  // A slow load may already have brought the 10:31 bar: then the minute
  // after it ends within another 60 seconds.
  ASSERT_TRUE(PumpLive([&] { return chart->GetSeries(0)->GetBarCount() > count; }, 75000ms))
      << "newest " << newest.Format() << " live bars " << client->liveBars;
  // The builder's new bar, not a reload.
  EXPECT_GT(client->liveBars, 0);
  EXPECT_EQ(Served("history of 00005"), 1u);
  EXPECT_LT(newest, Newest().GetTime());
  EXPECT_EQ(chart->GetTimeAxis().size(), axis + static_cast<size_t>(chart->GetSeries(0)->GetBarCount() - count));
  EXPECT_EQ(chart->GetTimeAxis().back(), Newest().GetTime());
  EXPECT_EQ(chart->GetLastVisibleBar(), chart->GetPositionCount() - 1);
  // The new bar waits for the 500 ms repaint.
  EXPECT_TRUE(chart->IsRepaintPending());
}

}  // namespace CV_TEST_NS
