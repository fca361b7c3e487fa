// Tick-bar pages turned into transactions: the seams between pages, the
// day boundaries, the rules that end the paging, live bars and the replay of
// the recorded samples.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/core/timekey.h"
#include "history/managers/item_recorder.h"
#include "history/series/bar_period.h"
#include "history/series/price_series.h"
#include "pages/intraday/intraday_history.h"

namespace CV_TEST_NS {

struct BarSpec {
  int day;  // of March 2025
  int hour, minute, second;
  double close;
  double cum;
  char flag = ' ';
};

CTimeKey RealKey(int day, int hour, int minute, int second) { return CTimeKey(2025, 3, day, hour, minute, second); }

// A reply as the history manager hands it over: oldest bar first, keys in
// the shifted form of tick bars.
std::unique_ptr<CPriceSeries> Reply(const std::vector<BarSpec>& bars, const std::string& symbol = "00700") {
  auto s = std::make_unique<CPriceSeries>();
  s->SetSymbol(symbol);
  s->SetPeriod(CBarPeriod(kTickBarPeriodType, kTickBarPeriodKind));
  for (const BarSpec& b : bars) {
    auto bar = std::make_unique<CPriceBar>(ToWireKey(RealKey(b.day, b.hour, b.minute, b.second)), b.close, b.close,
                                           b.close, b.close, b.cum, 0.0, 0.0);
    bar->SetFlag(b.flag);
    s->AddBar(std::move(bar));
  }
  return s;
}

// `n` bars of one day, one every 10 seconds from hh:mm:00 on, the
// cumulative volume growing by 100 each.
std::vector<BarSpec> DayRun(int day, int hour, int minute, int n, double firstCum) {
  std::vector<BarSpec> out;
  for (int i = 0; i < n; ++i) {
    const int seconds = i * 10;
    out.push_back({day, hour, minute + seconds / 60, seconds % 60, 300.0 + i, firstCum + 100.0 * i});
  }
  return out;
}

CIntraHistoryContext Context(bool byDays, int days, const CTimeKey& start) {
  CIntraHistoryContext c;
  c.pageSymbol = "00700     ";
  c.alternateCode = "0700.HK";
  c.recordCode = "00700";
  c.symbolKnown = true;
  c.startKey = start;
  c.dayCount = days;
  c.byDays = byDays;
  c.sameTradingDay = [](const CTimeKey& a, const CTimeKey& b) { return a.day == b.day && a.month == b.month; };
  return c;
}

std::vector<double> Volumes(const CTickList& list) {
  std::vector<double> out;
  for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.PeekTick(i)->GetVolume());
  return out;
}

TEST(IntradayHistoryTest, PagesJoinAtTheirSeamWithOneTransactionPerBar) {
  // 150 bars of the 13th from 10:00:00, cumulative 1000, 1100, ...; served
  // as a first page of the newest 100 and a second page that either
  // repeats the seam bar (the server answers up to and with the end key)
  // or stops just before it.
  const std::vector<BarSpec> day = DayRun(13, 10, 0, 150, 1000);
  for (const bool overlap : {true, false}) {
    SCOPED_TRACE(overlap ? "pages overlap by the seam bar" : "pages meet at the seam");
    CIntraHistoryLoader loader;
    loader.Begin();
    CTickList source;
    const CIntraHistoryContext context = Context(true, 1, RealKey(13, 0, 0, 0));
    auto first = Reply(std::vector<BarSpec>(day.begin() + 50, day.end()));
    CIntraHistoryLoader::CPage page = loader.LoadPage(*first, context, source);
    EXPECT_TRUE(page.startedOver);
    EXPECT_TRUE(page.seriesMade);
    ASSERT_EQ(page.next, CIntraHistoryLoader::ENext::kMore);
    EXPECT_EQ(page.moreCount, -12);
    EXPECT_EQ(page.moreEnd.Compare(RealKey(13, 10, 8, 20)), 0) << "asked up to the page's oldest bar";
    // The oldest bar of the page waits for its older neighbour.
    EXPECT_EQ(page.ticks->GetCount(), 99);
    EXPECT_TRUE(loader.HasStoredBar());

    auto second = Reply(std::vector<BarSpec>(day.begin(), day.begin() + (overlap ? 51 : 50)));
    page = loader.LoadPage(*second, context, source);
    EXPECT_FALSE(page.startedOver);
    EXPECT_FALSE(page.seriesMade);
    ASSERT_EQ(page.next, CIntraHistoryLoader::ENext::kFinish);
    EXPECT_FALSE(page.stoppedEarly);
    CTickRecord oldest;
    ASSERT_TRUE(loader.TakeStoredBar(oldest));
    source.AddCopy(&oldest, 0);

    // Every bar once, in time order, each the growth of the cumulative volume
    // (the day's first bar: its own).
    ASSERT_EQ(source.GetCount(), 150);
    for (int i = 0; i < 150; ++i) {
      EXPECT_EQ(source.PeekTick(i)->GetTime(), RealKey(13, 10, (i * 10) / 60, (i * 10) % 60).GetTime(0)) << i;
      EXPECT_DOUBLE_EQ(source.PeekTick(i)->GetVolume(), i == 0 ? 1000.0 : 100.0) << i;
      EXPECT_DOUBLE_EQ(source.PeekTick(i)->GetPrice(), 300.0 + i) << i;
    }
  }
}

TEST(IntradayHistoryTest, TheFirstBarAfterADayBoundaryCarriesItsOwnVolume) {
  // The 12th closes at cumulative 5000; the 13th opens at 40 and grows.
  std::vector<BarSpec> bars = {{12, 15, 59, 50, 299, 4900, 'A'}, {12, 15, 59, 59, 300, 5000, 'B'}};
  for (const BarSpec& b : DayRun(13, 9, 30, 3, 40)) bars.push_back(b);
  CIntraHistoryLoader loader;
  loader.Begin();
  CTickList source;
  auto reply = Reply(bars);
  const CIntraHistoryLoader::CPage page = loader.LoadPage(*reply, Context(true, 2, RealKey(12, 0, 0, 0)), source);
  EXPECT_EQ(page.next, CIntraHistoryLoader::ENext::kFinish) << "a page of fewer than 100 bars is the last";
  // Newest first: 13th 240-140, 140-40, its first bar's own 40, then the
  // 12th's last bar measured against the bar before it.
  EXPECT_EQ(Volumes(*page.ticks), (std::vector<double>{100, 100, 40, 100}));
  EXPECT_EQ(page.ticks->PeekTick(3)->GetType(), 'B') << "the bar's flag is the transaction's side";
  CTickRecord oldest;
  ASSERT_TRUE(loader.TakeStoredBar(oldest));
  EXPECT_DOUBLE_EQ(oldest.GetVolume(), 4900) << "the oldest bar on its own: its cumulative volume";
  EXPECT_EQ(oldest.GetType(), 'A');
  EXPECT_FALSE(loader.TakeStoredBar(oldest)) << "once";
}

TEST(IntradayHistoryTest, PagingStopsAtThePageThatCompletesTheDaysAsked) {
  // One page of 100 bars over four days: 30 of the 13th, 30 of the 12th,
  // 30 of the 11th and 10 of the 10th. Three days asked: the walk stops
  // at the third boundary, the 10th's bars make nothing and nothing more is
  // asked for, although the start key lies further back.
  std::vector<BarSpec> bars;
  for (int day : {10, 11, 12, 13})
    for (const BarSpec& b : DayRun(day, 10, 0, day == 10 ? 10 : 30, 10)) bars.push_back(b);
  ASSERT_EQ(bars.size(), 100u);
  CIntraHistoryLoader loader;
  loader.Begin();
  CTickList source;
  auto reply = Reply(bars);
  const CIntraHistoryLoader::CPage page = loader.LoadPage(*reply, Context(true, 3, RealKey(3, 0, 0, 0)), source);
  EXPECT_EQ(page.next, CIntraHistoryLoader::ENext::kFinish);
  EXPECT_FALSE(page.stoppedEarly);
  EXPECT_EQ(page.ticks->GetCount(), 90);
  EXPECT_EQ(source.PeekTick(0)->GetTime(), RealKey(11, 10, 0, 0).GetTime(0));
  EXPECT_FALSE(loader.HasStoredBar());
}

TEST(IntradayHistoryTest, PagingEndsByTheRules) {
  const CTimeKey start = RealKey(13, 9, 30, 0);
  struct Case {
    const char* name;
    bool byDays;
    CTimeKey start;
    int bars;         // of the 13th from 10:00 (or `firstMinute`)
    int firstMinute;  // 10:mm of the oldest bar
    CIntraHistoryLoader::ENext next;
    int32_t count;
  } cases[] = {
      {"a full page inside the range asks for the previous", true, start, 100, 0, CIntraHistoryLoader::ENext::kMore,
       -12},
      {"a short page is the last", true, start, 99, 0, CIntraHistoryLoader::ENext::kFinish, 0},
      {"a page reaching before the start is the last", true, RealKey(13, 10, 5, 0), 100, 0,
       CIntraHistoryLoader::ENext::kFinish, 0},
      {"a date range asks for the previous page alike", false, start, 100, 0, CIntraHistoryLoader::ENext::kMore, -12},
      {"a short page of a range asks for the bars before it", false, start, 20, 0, CIntraHistoryLoader::ENext::kMore,
       10},
      {"a range page reaching before the start is the last", false, RealKey(13, 10, 5, 0), 100, 0,
       CIntraHistoryLoader::ENext::kFinish, 0},
      {"without a start, fewer than 300 transactions ask for more", true, CTimeKey(), 50, 0,
       CIntraHistoryLoader::ENext::kMore, -11},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CIntraHistoryLoader loader;
    loader.Begin();
    CTickList source;
    auto reply = Reply(DayRun(13, 10, k.firstMinute, k.bars, 100));
    const CIntraHistoryLoader::CPage page = loader.LoadPage(*reply, Context(k.byDays, 1, k.start), source);
    EXPECT_EQ(page.next, k.next);
    if (k.next != CIntraHistoryLoader::ENext::kMore) continue;
    EXPECT_EQ(page.moreCount, k.count);
    if (k.count == 10) {
      CTimeKey dayBefore = k.start;
      dayBefore.SubtractDays(1);
      EXPECT_EQ(page.moreStart.Compare(dayBefore), 0);
      EXPECT_EQ(page.moreEnd.Compare(k.start), 0);
    } else {
      EXPECT_EQ(page.moreEnd.Compare(RealKey(13, 10, 0, 0)), 0);
    }
  }
}

TEST(IntradayHistoryTest, AServerThatNeverGoesBackIsNotAskedForever) {
  const CIntraHistoryContext context = Context(false, 1, RealKey(1, 0, 0, 0));
  {
    // The same full page again: nothing older came, so the download ends.
    CIntraHistoryLoader loader;
    loader.Begin();
    CTickList source;
    auto once = Reply(DayRun(13, 10, 0, 100, 100));
    ASSERT_EQ(loader.LoadPage(*once, context, source).next, CIntraHistoryLoader::ENext::kMore);
    auto again = Reply(DayRun(13, 10, 0, 100, 100));
    const CIntraHistoryLoader::CPage page = loader.LoadPage(*again, context, source);
    EXPECT_EQ(page.next, CIntraHistoryLoader::ENext::kFinish);
    EXPECT_TRUE(page.stoppedEarly);
  }
  {
    // Every page a little older, for ever: the 1000th reply ends it.
    CIntraHistoryLoader loader;
    loader.Begin();
    CTickList source;
    int asked = 0;
    CIntraHistoryLoader::CPage page;
    for (int i = 0; i < 1100; ++i) {
      // 100 bars a second apart, each page a second older than the last.
      std::vector<BarSpec> bars;
      for (int b = 0; b < 100; ++b) {
        const int t = 20000 - i + b;
        bars.push_back({13, 10 + t / 3600, (t / 60) % 60, t % 60, 300, 1000.0 + b});
      }
      auto reply = Reply(bars);
      page = loader.LoadPage(*reply, context, source);
      if (page.next != CIntraHistoryLoader::ENext::kMore) break;
      ++asked;
    }
    EXPECT_EQ(page.next, CIntraHistoryLoader::ENext::kFinish);
    EXPECT_TRUE(page.stoppedEarly);
    EXPECT_EQ(loader.GetRequestCount(), CIntraHistoryLoader::kMaxRequests);
    EXPECT_EQ(asked, CIntraHistoryLoader::kMaxRequests - 1) << "the first request and 999 more";
  }
}

TEST(IntradayHistoryTest, RepliesOfAnotherSymbolAndEmptyRepliesChangeNothing) {
  CIntraHistoryLoader loader;
  loader.Begin();
  CTickList source;
  const CIntraHistoryContext context = Context(true, 1, RealKey(13, 0, 0, 0));
  auto other = Reply(DayRun(13, 10, 0, 5, 100), "00005");
  EXPECT_EQ(loader.LoadPage(*other, context, source).next, CIntraHistoryLoader::ENext::kIgnored);
  EXPECT_EQ(source.GetCount(), 0);
  EXPECT_EQ(loader.GetRequestCount(), 0);
  auto byAlternate = Reply(DayRun(13, 10, 0, 5, 100), "0700.hk");
  EXPECT_EQ(loader.LoadPage(*byAlternate, context, source).next, CIntraHistoryLoader::ENext::kFinish)
      << "the alternate code names the symbol too, in any case";
  auto empty = Reply({});
  EXPECT_EQ(loader.LoadPage(*empty, context, source).next, CIntraHistoryLoader::ENext::kEmpty);
  EXPECT_EQ(source.GetCount(), 4);
}

TEST(IntradayHistoryTest, LiveBarsAreMeasuredAgainstTheLastCumulativeVolume) {
  CIntraHistoryLoader loader;
  loader.Begin();
  CTickList source;
  CPriceBar bar;
  CTickRecord tick;
  EXPECT_FALSE(loader.LiveBarTick(bar, RealKey(13, 0, 0, 0), tick)) << "no series yet";
  // One bar of the 12th: the series holds one bar before the start of the
  // 13th.
  auto reply = Reply({{12, 15, 59, 59, 300, 5000}});
  loader.LoadPage(*reply, Context(true, 1, RealKey(13, 0, 0, 0)), source);
  ASSERT_TRUE(loader.TakeLiveStart());
  EXPECT_FALSE(loader.TakeLiveStart()) << "live bars start once";
  EXPECT_DOUBLE_EQ(loader.GetLastCumVolume(), 5000);
  struct Step {
    double cum;
    double volume;
  } steps[] = {
      {40, 40},  // a new day: the volume measure starts at 0
      {140, 100},
      {140, 1},  // no growth: one lot all the same
      {150, 10},
  };
  for (const Step& s : steps) {
    bar = CPriceBar(RealKey(13, 9, 30, 1), 301, 301, 301, 301, s.cum, 0.0, 0.0);
    bar.SetFlag('B');
    ASSERT_TRUE(loader.LiveBarTick(bar, RealKey(13, 0, 0, 0), tick));
    EXPECT_DOUBLE_EQ(tick.GetVolume(), s.volume) << s.cum;
    EXPECT_EQ(tick.GetType(), 'B');
  }
  CPriceBar noNewBar;
  noNewBar.SetOpen(kLiveNoValueMark);
  EXPECT_FALSE(loader.LiveBarTick(noNewBar, RealKey(13, 0, 0, 0), tick));
}

// ---- the recorded samples ----

CItemSample Sample(int ms, uint16_t field, const std::string& value) {
  CItemSample s;
  s.time = CSampleTime::FromKey(RealKey(13, 10, 0, ms / 1000), ms % 1000);
  s.fieldId = field;
  s.value = value;
  return s;
}

TEST(IntradayHistoryTest, RecordedSamplesReplayAsTransactions) {
  struct Expected {
    int second;
    double price;
    double volume;
    char suffix;
    char type;
  };
  struct Case {
    const char* name;
    std::vector<CItemSample> samples;
    std::vector<Expected> ticks;
    double lastCum;
  } cases[] = {
      {"a price and its volume 0.1 s later: one trade at the volume's time",
       {Sample(1000, 133, "301.5B"), Sample(1100, 147, "5300")},
       {{1, 301.5, 300, ' ', 'B'}},
       5300},
      {"a volume 0.3 s after the price: the price goes out at once, marked '#'",
       {Sample(1000, 133, "301.5"), Sample(1300, 147, "5300")},
       {{1, 301.5, 1, '#', ' '}},
       5300},
      {"two prices apart: each one a trade at the last price",
       {Sample(1000, 133, "301"), Sample(3000, 129, "302A")},
       {{1, 301, 1, ' ', ' '}, {3, 302, 1, ' ', 'A'}},
       5000},
      {"time markers alone replay nothing", {Sample(1000, 0, ""), Sample(2000, 0, "")}, {}, 5000},
      {"a volume alone is a trade at the newest price",
       {Sample(0, 0, ""), Sample(2000, 147, "5200")},
       {{2, 300, 200, ' ', ' '}},
       5200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CItemSampleArray samples;
    for (const CItemSample& s : k.samples) samples.Add(s);
    double last = 5000;
    std::vector<CTickRecord> out;
    const int n = ReplayRecordedSamples(samples, 300, last, [&](const CTickRecord& t) { out.push_back(t); });
    EXPECT_EQ(n, static_cast<int>(out.size()));
    ASSERT_EQ(out.size(), k.ticks.size());
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].GetTime(), RealKey(13, 10, 0, k.ticks[i].second).GetTime(0)) << i;
      EXPECT_DOUBLE_EQ(out[i].GetPrice(), k.ticks[i].price) << i;
      EXPECT_DOUBLE_EQ(out[i].GetVolume(), k.ticks[i].volume) << i;
      EXPECT_EQ(out[i].GetSuffix(), k.ticks[i].suffix) << i;
      EXPECT_EQ(out[i].GetType(), k.ticks[i].type) << i;
    }
    EXPECT_DOUBLE_EQ(last, k.lastCum);
  }
}

}  // namespace CV_TEST_NS
