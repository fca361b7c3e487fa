// Volume Distribute: the volume-by-price table of the visible bars, its
// bars on the price pane, hit testing, the tool tip and the archive.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/series/price_series.h"
#include "platform/archive.h"
#include "studies/indicators/study_factory.h"
#include "studies/indicators/study_vd.h"
#include "studies/kit/study_kit.h"

namespace CV_TEST_NS {

using charttest::ERecordedKind;

using namespace studykit;

// (close, per-bar volume) of one bar.
using Trade = std::pair<double, double>;
using Table = std::map<double, double>;

// All four prices of a row equal the close, so a bar has one possible level whichever price is
// read, and the last field is volume times close. The live test also relies on open equalling
// close when it builds a provisional price from the open.
std::vector<Row> RowsOf(const std::vector<Trade>& trades) {
  std::vector<Row> rows;
  for (const auto& [close, volume] : trades) rows.push_back({close, close, close, close, volume, volume * close});
  return rows;
}

// A price pane 600 x 400 (quarter width 150), first bar at x = 10, price p
// at y = 400 - p; bars `first` to `last` visible (all when last < 0).
struct VdChart {
  // A negative `last` becomes the index of the final trade, so five trades with the defaults show
  // bars 0 to 4. The range is in bar indexes, both ends included.
  explicit VdChart(const std::vector<Trade>& trades, int32_t first = 0, int32_t last = -1)
      : chart(MakeSeries(RowsOf(trades))) {
    chart.view.AddSeriesToTimeAxis(0);
    chart.view.SetVisibleRange(first, last < 0 ? static_cast<int32_t>(trades.size()) - 1 : last);
  }
  // The study is built with neither view nor series and ownership passes to Attach. The returned
  // reference is used only while this VdChart lives. Nothing is computed here; each test calls
  // SetStudyData itself.
  CStudyVD& Add(int16_t placement) { return chart.Attach(std::make_unique<CStudyVD>(nullptr, nullptr, 0, placement)); }
  // Series 0, the view and the study on one side (10 left, 11 right).
  void SetSide(CStudyVD& study, int16_t side) {
    // The view, the series and the study have to agree on the side, because the fixed edge of the
    // bars differs between left and right scales. Changing one alone would invalidate the expected
    // rectangles.
    chart.view.SetViewScaleSide(side);
    chart.view.SetSeriesScaleSide(0, side);
    study.SetScaleSide(side);
  }
  StudyChart chart;
};

// Both maps are sorted by level, so they are walked in step instead of looked up by key. A rounded
// level may differ from the literal in its last bits, which a lookup would miss and
// EXPECT_DOUBLE_EQ tolerates. The size assertion keeps `g` from running past the end; it leaves
// only this helper, not the calling test.
void ExpectTable(const CStudyVD& study, const Table& expected, const std::string& what) {
  const Table& got = study.GetTable();
  ASSERT_EQ(got.size(), expected.size()) << what;
  auto g = got.begin();
  for (const auto& [level, volume] : expected) {
    EXPECT_DOUBLE_EQ(g->first, level) << what;
    EXPECT_DOUBLE_EQ(g->second, volume) << what << " at level " << level;
    ++g;
  }
}

// Rectangles come back in the order they were recorded, so comparing them with a list also checks
// the painting order.
std::vector<CChartRect> FilledRects(const charttest::RecordingDC& dc) {
  std::vector<CChartRect> rects;
  for (const auto* call : dc.Calls(ERecordedKind::kFillRect)) rects.push_back(call->rect);
  return rects;
}

TEST(StudyVD, VolumeIsSummedPerRoundedCloseOfTheVisibleBars) {
  struct Case {
    const char* what;
    std::vector<Trade> trades;
    int32_t first, last;
    Table expected;
    double largest;
  };
  // Levels keep six significant digits, not a fixed number of decimals: 100.0004 and 100.0001 both
  // become 100.000 and sum to 5 + 7 = 12, while 100.0006 becomes 100.001. In the last case price 8
  // wins with 5 + 6 = 11 although the biggest single bar, 9, is at price 7.
  const Case cases[] = {
      {"one price", {{100, 10}, {100, 20}, {100, 30}}, 0, -1, {{100, 60}}, 60},
      {"closes apart beyond the sixth digit share a level",
       {{100.0004, 5}, {100.0001, 7}, {100.0006, 1}},
       0,
       -1,
       {{100.0, 12}, {100.001, 1}},
       12},
      {"small prices keep six digits after the zeros", {{0.01234567, 2}, {0.01234572, 3}}, 0, -1, {{0.0123457, 5}}, 5},
      {"zero volume still makes its level", {{5, 0}, {6, 10}}, 0, -1, {{5, 0}, {6, 10}}, 10},
      {"only the visible bars count", {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, 1, 3, {{2, 2}, {3, 3}, {4, 4}}, 4},
      {"the largest is the biggest sum, not the biggest bar",
       {{7, 9}, {8, 5}, {8, 6}, {7, 1}},
       0,
       -1,
       {{7, 10}, {8, 11}},
       11},
  };
  for (const Case& c : cases) {
    VdChart chart(c.trades, c.first, c.last);
    CStudyVD& vd = chart.Add(CStudyVD::kPlacementRight);
    vd.SetStudyData();
    ExpectTable(vd, c.expected, c.what);
    EXPECT_DOUBLE_EQ(vd.GetLargestVolume(), c.largest) << c.what;
  }
}

TEST(StudyVD, NothingToCountLeavesAnEmptyTableAndDrawsNothing) {
  VdChart chart({{100, 10}, {101, 20}});
  CStudyVD& vd = chart.Add(CStudyVD::kPlacementRight);
  vd.SetStudyData();
  // Two levels must exist first, otherwise the empty table below would not show that recomputing
  // clears old results.
  ASSERT_EQ(vd.GetTable().size(), 2u);

  // A new symbol without bars: nothing of the old one stays.
  auto empty = MakeSeries({});
  vd.SetSeries(empty.get());
  vd.SetStudyData();
  EXPECT_TRUE(vd.GetTable().empty());
  EXPECT_EQ(vd.GetLargestVolume(), 0.0);
  vd.Draw(chart.chart.dc);
  EXPECT_EQ(chart.chart.dc.Count(ERecordedKind::kFillRect), 0u);
  EXPECT_TRUE(vd.GetBars().empty());

  // Without a chart view there is no visible range.
  auto series = MakeSeries(RowsOf({{1, 1}}));
  // The series does hold a bar here, so only the absent view can account for the empty table.
  CStudyVD unbound(nullptr, series.get(), 0, CStudyVD::kPlacementLeft);
  unbound.SetStudyData();
  EXPECT_TRUE(unbound.GetTable().empty());
}

TEST(StudyVD, BarsRunFromTheFixedEdgeToTheirVolume) {
  struct Case {
    const char* what;
    int16_t placement;
    int16_t side;
    std::vector<Trade> trades;
    double percent;
    // The order is by price even where the trades are not: the third case lists 150 before 100 and
    // still expects the bar at 100 first.
    std::vector<CChartRect> expected;  // ascending price
  };
  // Quarter = 150 px; half height 2 for a one-pixel bar; y = 400 - price.
  const Case cases[] = {
      {"right, scale right: the largest a quarter from the plot's right",
       CStudyVD::kPlacementRight,
       11,
       {{100, 60}},
       0,
       {{450, 298, 600, 302}}},
      {"right, scale left: edge 2 past the pane",
       CStudyVD::kPlacementRight,
       10,
       {{100, 60}, {150, 30}},
       0,
       {{450, 298, 602, 302}, {525, 248, 602, 252}}},
      {"left, scale right: edge 2 left of the pane",
       CStudyVD::kPlacementLeft,
       11,
       {{150, 30}, {100, 60}},
       0,
       {{-2, 298, 160, 302}, {-2, 248, 85, 252}}},
      {"left, scale left: edge one inside the plot",
       CStudyVD::kPlacementLeft,
       10,
       {{100, 60}, {150, 20}},
       0,
       {{1, 298, 160, 302}, {1, 248, 60, 252}}},
      {"zero volume beside volume: a bar of no length",
       CStudyVD::kPlacementRight,
       11,
       {{100, 60}, {120, 0}},
       0,
       {{450, 298, 600, 302}, {600, 278, 600, 282}}},
      {"every volume zero: no length, no fault", CStudyVD::kPlacementRight, 11, {{100, 0}}, 0, {{600, 298, 600, 302}}},
      {"the vertical percentage moves the level",
       CStudyVD::kPlacementRight,
       11,
       {{100, 60}},
       50,
       {{450, 248, 600, 252}}},
  };
  // Only the fixed edge shifts with the scale side; the free end keeps its origin. On the right,
  // volume 30 of 60 ends at 600 - 75 = 525 whether the edge is 600 or 602. On the left, lengths
  // count from the first bar's x of 10, so 30 of 60 ends at 85 even though the edge is -2. A
  // percentage of 50 lifts price 100 from y 300 to 250, where price 150 would lie.
  for (const Case& c : cases) {
    VdChart chart(c.trades);
    CStudyVD& vd = chart.Add(c.placement);
    chart.SetSide(vd, c.side);
    ASSERT_EQ(chart.chart.view.GetScaleSide(), c.side) << c.what;
    vd.SetDisplacement(0, c.percent);
    vd.SetStudyData();
    vd.Draw(chart.chart.dc);
    EXPECT_EQ(FilledRects(chart.chart.dc), c.expected) << c.what;
    for (const auto* call : chart.chart.dc.Calls(ERecordedKind::kFillRect))
      EXPECT_EQ(call->fill, vd.GetLineColor(0)) << c.what;
    // The bars the study keeps must match the painted ones, since hit testing and the tip follow
    // what was drawn.
    ASSERT_EQ(vd.GetBars().size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(vd.GetBars()[i].rect, c.expected[i]) << c.what;
  }
}

TEST(StudyVD, HitTestAndTipFollowTheDrawnBars) {
  VdChart chart({{100, 60}, {150, 30}});
  CStudyVD& vd = chart.Add(CStudyVD::kPlacementRight);
  chart.SetSide(vd, 11);
  vd.SetStudyData();
  // Nothing drawn yet: nothing to hit.
  EXPECT_FALSE(vd.HitTest({500, 300}, 0));
  vd.Draw(chart.chart.dc);

  struct Case {
    CChartPoint point;
    bool hit;
    const char* tip;
  };
  // The drawn bars are 450 to 600 by 298 to 302 for price 100, and 525 to 600 by 248 to 252 for
  // price 150. The misses at 520 and 449 lie 5 pixels and 1 pixel left of their bars.
  const Case cases[] = {
      {{500, 300}, true, "Price:100.00\nVolume:60.00"},
      {{599, 249}, true, "Price:150.00\nVolume:30.00"},
      {{500, 275}, false, ""},  // between the two bars
      {{520, 250}, false, ""},  // left of the shorter bar
      {{449, 300}, false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vd.HitTest(c.point, 0), c.hit) << c.point.x << "," << c.point.y;
    EXPECT_EQ(vd.GetTipText(c.point), c.tip) << c.point.x << "," << c.point.y;
  }
  CStudy* hit = nullptr;
  // The qualified name calls the base class's three-argument version directly, without virtual
  // dispatch.
  EXPECT_EQ(vd.CStudy::HitTest({500, 300}, 0, hit), 0) << "the line hit test finds no line points";
}

TEST(StudyVD, SelectionHandlesAtTheEndsAndTheMiddleLevel) {
  struct Case {
    const char* what;
    std::vector<Trade> trades;
    std::vector<CChartPoint> centres;
  };
  // Right placement, scale right: x = 600 - 150 * volume / largest.
  const Case cases[] = {
      {"one level", {{100, 60}}, {{450, 300}}},
      {"two levels", {{100, 60}, {200, 30}}, {{450, 300}, {525, 200}}},
      {"five levels: first, third, last",
       {{100, 60}, {110, 30}, {120, 15}, {130, 60}, {140, 6}},
       {{450, 300}, {563, 280}, {585, 260}}},
      {"a level above the plot has none", {{100, 60}, {200, 60}, {500, 30}}, {{450, 300}, {450, 200}}},
  };
  // With five levels the middle one is index 2, price 120: 600 - 150 * 15 / 60 = 562.5, rounded to
  // 563. Where first, middle and last coincide, a level gets one handle, not several. Price 500
  // would sit at y = -100, outside the plot.
  for (const Case& c : cases) {
    VdChart chart(c.trades);
    CStudyVD& vd = chart.Add(CStudyVD::kPlacementRight);
    chart.SetSide(vd, 11);
    vd.SetStudyData();
    // Draw is not called beforehand, so the handles must come from the table and not from bars
    // kept by an earlier paint.
    vd.DrawSelectionHandles(chart.chart.dc, 0);
    std::vector<CChartPoint> centres;
    // Taking centres makes the check independent of the handle size.
    for (const auto* call : chart.chart.dc.Calls(ERecordedKind::kInvertRect))
      centres.push_back({(call->rect.left + call->rect.right) / 2, (call->rect.top + call->rect.bottom) / 2});
    EXPECT_EQ(centres, c.centres) << c.what;
  }
}

TEST(StudyVD, LiveBarsGiveTheTableOfAFullComputation) {
  // Closes on a 0.5 grid, so levels repeat; volumes vary.
  std::vector<Trade> trades;
  // The fixed seed gives the same 40 bars on every run. Closes fall on nine levels from 100 to 104
  // and volumes are whole numbers from 0 to 499.
  XorShift32 random(5);
  for (int i = 0; i < 40; ++i)
    trades.push_back({100.0 + 0.5 * static_cast<double>(random.Next() % 9), static_cast<double>(random.Next() % 500)});
  struct Case {
    const char* what;
    int32_t firstVisible, lastVisible, firstBars;
  };
  const Case cases[] = {
      {"all visible", 0, 39, 3},
      {"visible range inside the walk", 5, 25, 1},
      {"from no bar", 0, 39, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VdChart chart(trades, c.firstVisible, c.lastVisible);
    const CPriceSeries& bars = *chart.chart.Series();
    // The live study reads its own growing copy while the view keeps the range of the full series.
    // The visible range may therefore reach past the bars that exist so far, and bars outside 5 to
    // 25 in the second case must not change the table.
    auto growing = CopyFirstBars(bars, c.firstBars);
    CStudyVD live(chart.chart.chart, growing.get(), 0, CStudyVD::kPlacementRight);
    live.SetStudyData();
    auto expectFresh = [&](const std::string& step) {
      CStudyVD fresh(chart.chart.chart, growing.get(), 0, CStudyVD::kPlacementRight);
      fresh.SetStudyData();
      ExpectTable(live, fresh.GetTable(), step);
      // Exact equality is reasonable because volumes are whole or half numbers, whose sums carry
      // no rounding error in any order.
      EXPECT_EQ(live.GetLargestVolume(), fresh.GetLargestVolume()) << step;
    };
    for (int32_t i = c.firstBars; i < bars.GetBarCount(); ++i) {
      CPriceBar tick(*bars.PeekBar(i));
      // A quarter above the open is off the 0.5 grid, so the provisional bar opens a level of its
      // own. A bar closing at 101 with volume 300 first puts 150 at 101.25; after the update
      // 101.25 must be gone and 101 must have gained 300.
      tick.SetClose(tick.GetOpen() + 0.25);
      tick.SetVolume(tick.GetVolume() / 2);
      // The study is told of the bar before the series holds it, so AddBar has to work from the
      // bar and index passed in.
      live.AddBar(tick, i);
      growing->AddBar(std::make_unique<CPriceBar>(tick));
      expectFresh("AddBar of bar " + std::to_string(i));
      *growing->GetLastBar() = *bars.PeekBar(i);
      // The series bar has already been overwritten in place, so the provisional close and volume
      // can no longer be read from it.
      live.UpdateLastBar();
      expectFresh("UpdateLastBar of bar " + std::to_string(i));
    }
  }
}

TEST(StudyVD, ArchiveCarriesThePlacementAsAWord) {
  CStudyVD source(nullptr, nullptr, 0, CStudyVD::kPlacementRight);
  EXPECT_EQ(RoundTrip(source)->GetPlacement(), CStudyVD::kPlacementRight);

  const std::string block = StoreBlock(source);
  // Without this guard a shorter block would make the unsigned size() - 2 wrap around.
  ASSERT_GT(block.size(), 2u);
  EXPECT_EQ(block.substr(block.size() - 2), Bytes({1, 0}));
  // Everything before the placement word is reused unchanged, so the cases differ in that word
  // alone.
  const std::string head = block.substr(0, block.size() - 2);
  struct Case {
    std::string word;
    int16_t expected;
  };
  // Anything but 1 grows the bars from the left.
  const Case cases[] = {{Bytes({1, 0}), 1}, {Bytes({0, 0}), 0}, {Bytes({7, 0}), 0}, {Bytes({1, 1}), 0}};
  // The bytes 1, 1 form the low-byte-first word 257 and load as 0, which shows that the whole word
  // is compared, not just its low byte. Each target starts on the right, so a result of 0 proves
  // that loading replaced the placement.
  for (const Case& c : cases) {
    CStudyVD loaded(nullptr, nullptr, 0, CStudyVD::kPlacementRight);
    EXPECT_EQ(LoadBlock(loaded, head + c.word), 0u);
    EXPECT_EQ(loaded.GetPlacement(), c.expected);
  }
}

TEST(StudyVD, FactoryPlacesOnTheRightAndAFileStudyOnTheLeft) {
  auto made = MakeStudy(564, 0, nullptr, nullptr);
  // The assertion must precede the cast, which dereferences the pointer; static_cast itself checks
  // nothing at run time.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<CStudyVD&>(*made).GetPlacement(), CStudyVD::kPlacementRight);
  auto empty = MakeEmptyStudy(564);
  ASSERT_NE(empty, nullptr);
  // An empty study starts on the left, unlike the factory's regular one, so the two creation paths
  // cannot share a default placement.
  EXPECT_EQ(static_cast<CStudyVD&>(*empty).GetPlacement(), CStudyVD::kPlacementLeft);
  EXPECT_EQ(empty->GetTitle(), "VD");
  EXPECT_EQ(empty->GetNameId(), 11625);

  // No legend text for this study.
  VdChart chart({{100, 10}});
  CStudyVD& vd = chart.Add(CStudyVD::kPlacementRight);
  // The table is filled before the legend is drawn, so the absence of text is not merely the
  // result of having no data.
  vd.SetStudyData();
  int32_t x = 0;
  vd.DrawLegend(chart.chart.dc, 0, false, x, 0);
  EXPECT_TRUE(chart.chart.dc.Texts().empty());
}
}  // namespace CV_TEST_NS
