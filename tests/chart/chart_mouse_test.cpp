// The chart view's mouse and commands without a window: zoom selection,
// border drags, hit tests of marks and comments, periods, removing panes
// and studies, and the small queries other windows use.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/chart_element.h"
#include "chart/chart_study.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "chart_test_util.h"
#include "elem_fixture.h"
#include "panes_test_util.h"
#include "recording_dc.h"
#include "settings/app_settings.h"

using charttest::RecordingDC;
using elemtest::RangeChart;

namespace {

struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

// A daily chart of 40 bars in a 600 x 400 picture, with a price pane and
// optional lower panes.
struct MouseFixture : ::testing::Test {
  panestest::RecordingSource source;
  CCorvantiViewChart view;
  RecordingDC dc;
  SettingsGuard guard;
  std::vector<std::string> messages;
  const CChartRect client{0, 0, 600, 400};

  void SetUp() override {
    view.Hooks().redraw = [](int) {};
    view.Hooks().showMessage = [this](int, const std::string& text) { messages.push_back(text); };
    view.SetDataSource(&source);
    view.UpdateChartFont(dc);
    std::vector<charttest::BarSpec> specs;
    CTimeKey day(2023, 3, 1, 0, 0, 0);
    for (int i = 0; i < 40; ++i) {
      const double c = 100 + i;
      specs.push_back({day, c - 0.5, c, c + 1, c - 1, 0, 1000.0 * (i + 1), 0, 0});
      day.AddDay();
    }
    view.SetSeries(0, charttest::MakeSeries(kPeriodDaily, specs));
    view.AddSeriesToTimeAxis(0);
  }

  RangeChart& MakeChart(int pane, char kind) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    auto element = std::make_unique<RangeChart>(&view, series, &view.GetPaneStudies(pane));
    element->SetPaneIndex(pane);
    for (int s = 0; s < 2; ++s) {
      element->hasRange[s] = true;
      element->lo[s] = 90;
      element->hi[s] = 150;
    }
    RangeChart& raw = *element;
    view.SetPaneChart(pane, std::move(element));
    view.AddPaneSeries(pane, 0);
    return raw;
  }

  void Draw() { ASSERT_TRUE(view.DrawChart(dc, client, 1)); }

  int32_t XOf(int32_t position) {
    int32_t x = 0;
    view.BarToX(0, position, x);
    return x;
  }

  void Drag(CChartPoint from, CChartPoint to) {
    view.OnLButtonDown(0, from);
    view.OnMouseMove(0, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    view.OnMouseMove(0, to);
    view.OnLButtonUp(0, to);
  }
};

TEST_F(MouseFixture, ZoomSelectionGivesOneRangeEitherWayAndKeepsTheMarginOnlyPastTheLastBar) {
  MakeChart(0, ',');
  Draw();
  const int32_t y = view.GetPaneRect(0).top + 50;
  struct Case {
    const char* name;
    int32_t from, to;  // display positions, 60 = past the last bar
    int32_t first, last, margin;
  };
  const int32_t maxMargin = view.GetMaxRightMargin();
  ASSERT_GT(maxMargin, 0);
  const Case cases[] = {
      {"left to right", 10, 20, 10, 20, 0},
      {"right to left", 20, 10, 10, 20, 0},
      {"past the last bar", 25, 60, 25, 39, maxMargin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.ResetVisibleLimit();
    view.SetVisibleRange(0, 39);
    Draw();
    ASSERT_TRUE(view.OnChartCommand(10969));
    ASSERT_TRUE(view.IsChartCommandChecked(10969));
    const int32_t from = c.from < 40 ? XOf(c.from) : 590;
    const int32_t to = c.to < 40 ? XOf(c.to) : 590;
    Drag({from, y}, {to, y + 30});
    EXPECT_EQ(view.GetFirstVisibleBar(), c.first);
    EXPECT_EQ(view.GetLastVisibleBar(), c.last);
    EXPECT_EQ(view.GetRightMargin(), c.margin);
    // Armed until given again.
    EXPECT_TRUE(view.IsChartCommandChecked(10969));
    EXPECT_FALSE(view.Interaction().dragOverlay.zoomBox);
    ASSERT_TRUE(view.OnChartCommand(10969));
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(MouseFixture, ZoomSelectionOfTwoToFiveBarsSaysSoAndOneBarChangesNothing) {
  MakeChart(0, ',');
  Draw();
  const int32_t y = view.GetPaneRect(0).top + 50;
  view.OnChartCommand(10969);
  Drag({XOf(10), y}, {XOf(13), y});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "There is not enough item selected to display.");
  EXPECT_EQ(view.GetLastVisibleBar(), 39);
  Drag({XOf(12), y}, {XOf(12), y});
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(view.GetFirstVisibleBar(), 0);
}

TEST_F(MouseFixture, ABorderDragMovesOnlyTheTwoRatiosAroundItWithinItsConfinement) {
  MakeChart(0, ',');
  MakeChart(1, '3');
  MakeChart(2, '(');
  Draw();
  const CChartRect pane0 = view.GetPaneRect(0);
  const CChartRect pane1 = view.GetPaneRect(1);
  const CChartRect pane2 = view.GetPaneRect(2);
  const float ratio2 = view.GetPaneHeightRatio(2);
  const auto border = view.GetPaneBorder(0);
  const CChartPoint on{border.first - 40, border.second};

  // The border of the last pane cannot be dragged: nothing lies below it.
  const auto last = view.GetPaneBorder(2);
  view.OnMouseMove(0, {last.first - 40, last.second});
  EXPECT_FALSE(view.Interaction().border.hover);

  view.OnMouseMove(0, on);
  ASSERT_TRUE(view.Interaction().border.hover);
  EXPECT_EQ(view.Interaction().cursor, EChartCursor::kSize);
  view.OnLButtonDown(0, on);
  ASSERT_TRUE(view.Interaction().border.active);
  ASSERT_TRUE(view.Interaction().confined);
  // 35 pixels under pane 0's top, 30 above the lower pane's bottom.
  EXPECT_EQ(view.Interaction().confine.top, pane0.top + 35);
  EXPECT_EQ(view.Interaction().confine.bottom, pane1.bottom - 30);
  view.OnMouseMove(0, {on.x, on.y + 20});
  EXPECT_TRUE(view.Interaction().dragOverlay.borderLine);
  EXPECT_EQ(view.Interaction().dragOverlay.borderY, on.y + 20);
  view.OnLButtonUp(0, {on.x, on.y + 20});
  EXPECT_FALSE(view.Interaction().border.active);
  EXPECT_FALSE(view.Interaction().confined);
  EXPECT_FALSE(view.Interaction().dragOverlay.borderLine);

  const float area = static_cast<float>(view.GetChartArea().Height());
  EXPECT_EQ(view.GetPaneRect(0).bottom, pane0.bottom + 20);
  EXPECT_EQ(view.GetPaneRect(1).top, pane1.top + 20);
  EXPECT_FLOAT_EQ(view.GetPaneHeightRatio(0), static_cast<float>(pane0.Height() + 20) / area);
  EXPECT_FLOAT_EQ(view.GetPaneHeightRatio(1), static_cast<float>(pane1.Height() - 20) / area);
  EXPECT_EQ(view.GetPaneRect(2), pane2);
  EXPECT_FLOAT_EQ(view.GetPaneHeightRatio(2), ratio2);
  // The next picture keeps the dragged layout.
  Draw();
  EXPECT_EQ(view.GetPaneRect(0).bottom, pane0.bottom + 20);
}

TEST_F(MouseFixture, MarksHitTheLaterOfTwoAndCommentsTheEarlierInTheirShapes) {
  std::vector<CChartMark>& marks = view.GetMarks();
  CChartMark up;
  up.kind = 1;
  up.point = {100, 100};  // head size 12: g = 6, tail 7 high and 4 wide
  CChartMark down = up;
  down.kind = 2;
  down.point = {200, 100};
  CChartMark other = up;
  other.kind = 3;
  other.point = {300, 100};
  marks = {up, down, other};
  struct Case {
    CChartPoint p;
    int mark;
  };
  const Case markCases[] = {
      {{100, 101}, 0},   // just under the tip of the up arrow
      {{100, 110}, 0},   // in its tail
      {{96, 111}, -1},   // beside the tail
      {{100, 98}, -1},   // above the tip
      {{200, 99}, 1},    // the down arrow points down from its tip
      {{200, 90}, 1},    // its tail is above
      {{200, 102}, -1},  // under its tip
      {{300, 103}, -1},  // kinds other than up and down never hit
  };
  for (const Case& c : markCases) EXPECT_EQ(view.HitTestMark(c.p), c.mark) << c.p.x << "," << c.p.y;
  // Overlapping marks: the later one is hit.
  marks.push_back(up);
  EXPECT_EQ(view.HitTestMark({100, 104}), 3);

  std::vector<CChartComment>& comments = view.GetComments();
  CChartComment box;
  box.rect = {10, 10, 110, 50};  // 100 x 40
  CChartComment round = box;
  round.rect = {200, 200, 300, 240};
  round.markWord = static_cast<uint32_t>(kCommentRound) << 24;
  CChartComment ellipse = box;
  ellipse.rect = {400, 200, 480, 250};  // widened by 10 and 10
  ellipse.markWord = static_cast<uint32_t>(kCommentEllipse) << 24;
  CChartComment overlap = box;
  overlap.rect = {50, 20, 150, 60};
  comments = {box, round, ellipse, overlap};
  const Case commentCases[] = {
      {{10, 10}, 0},     // left and top edges are inside
      {{110, 30}, 3},    // the right edge is outside the first, inside the overlap
      {{60, 30}, 0},     // both hold it: the earlier one
      {{250, 180}, 1},   // the round frame is the square around the box
      {{202, 172}, -1},  // a corner of the square is outside the circle
      {{395, 225}, 2},   // the ellipse reaches past the box's left edge
      {{401, 201}, -1},  // not its corner
      {{500, 300}, -1},
  };
  for (const Case& c : commentCases) EXPECT_EQ(view.HitTestComment(c.p), c.mark) << c.p.x << "," << c.p.y;
}

TEST_F(MouseFixture, PeriodCommandsTakeTheCountAndNormaliseIt) {
  int asked = 0;
  int answer = 15;
  view.CommandHooks().askPeriodCount = [&](int type, int count) {
    ++asked;
    EXPECT_EQ(type, kPeriodXMinutes);
    (void)count;
    return answer;
  };
  ASSERT_TRUE(view.OnChartCommand(10218));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriod15Minutes);
  EXPECT_TRUE(view.IsChartCommandChecked(10216));
  EXPECT_TRUE(view.GetTimeAxis().empty()) << "a new period reloads";
  // 7 minutes stays an X Minutes period of 7.
  answer = 7;
  view.OnChartCommand(10218);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodXMinutes);
  EXPECT_EQ(view.GetBarPeriod().GetCount(), 7);
  // Cancel keeps the period; offline nothing changes.
  answer = 0;
  view.OnChartCommand(10218);
  EXPECT_EQ(view.GetBarPeriod().GetCount(), 7);
  source.loggedIn = false;
  view.OnChartCommand(10204);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodXMinutes);
  source.loggedIn = true;
  view.OnChartCommand(10204);
  EXPECT_EQ(view.GetBarPeriod().GetType(), kPeriodDaily);
  EXPECT_EQ(view.GetBarPeriod().GetKind(), 2);
}

// A study that stands for itself in a pane.
class PlainStudy : public CChartStudy {};

TEST_F(MouseFixture, RemovingTheLastStudyOfAStudyPaneRemovesThePane) {
  MakeChart(0, ',');
  MakeChart(1, '(');
  RangeChart& volume = MakeChart(2, '3');
  view.GetPaneStudies(1).push_back(std::make_unique<PlainStudy>());
  CChartStudy* study = view.GetPaneStudies(1).back().get();
  Draw();
  view.SetSelectedObject(study);
  EXPECT_TRUE(view.IsChartCommandEnabled(11000));
  view.OnChartCommand(11000);
  EXPECT_EQ(view.GetSelectedObject(), nullptr);
  // The volume pane moved up into the gap with its element.
  EXPECT_EQ(view.GetPaneChart(1), &volume);
  EXPECT_EQ(volume.GetPaneIndex(), 1);
  EXPECT_EQ(view.GetPaneKind(1), '3');
  EXPECT_EQ(view.GetPaneKind(2), kPaneKindEmpty);
  EXPECT_EQ(view.GetPaneChart(2), nullptr);
  EXPECT_EQ(view.GetPaneCount(), 2);
}

TEST_F(MouseFixture, RemovingPaneTwoOfFourClosesTheGapAndKeepsTheHeightsFilled) {
  MakeChart(0, ',');
  MakeChart(1, '3');
  MakeChart(2, '(');
  RangeChart& fourth = MakeChart(3, '(');
  view.GetPaneStudies(3).push_back(std::make_unique<PlainStudy>());
  Draw();
  const int32_t bottom = view.GetPaneRect(3).bottom;
  const int32_t top1 = view.GetPaneRect(1).top;
  view.DeletePaneChart(2);
  view.CollapsePane(2);
  view.RemovePane(2);
  EXPECT_EQ(view.GetPaneChart(2), &fourth);
  EXPECT_EQ(view.GetPaneStudies(2).size(), 1u);
  EXPECT_EQ(fourth.GetStudies(), &view.GetPaneStudies(2));
  EXPECT_EQ(view.GetPaneKind(3), kPaneKindEmpty);
  EXPECT_TRUE(view.GetPaneRect(3).IsEmpty());
  // The panes above took the removed height: pane 1 moved down whole.
  EXPECT_GT(view.GetPaneRect(1).top, top1);
  EXPECT_EQ(view.GetPaneRect(2).bottom, bottom);
  float sum = 0;
  for (int p = 0; p < kChartPanes; ++p) sum += view.GetPaneHeightRatio(p);
  EXPECT_NEAR(sum * view.GetChartArea().Height(), view.GetPaneRect(2).bottom - view.GetPaneRect(0).top, 8.0);
}

TEST_F(MouseFixture, MarksArePlacedDraggedAndReanchoredOnTheirBars) {
  MakeChart(0, ',');
  Draw();
  const int32_t y = view.GetPaneRect(0).top + 80;
  ASSERT_TRUE(view.OnChartCommand(33879));
  EXPECT_TRUE(view.IsChartCommandChecked(33879));
  view.OnLButtonDown(0, {XOf(10), y});
  view.OnLButtonUp(0, {XOf(10), y});
  ASSERT_EQ(view.GetMarks().size(), 1u);
  EXPECT_FALSE(view.IsChartCommandChecked(33879)) << "one placement per command";
  const CChartMark placed = view.GetMarks()[0];
  EXPECT_EQ(placed.kind, 1);
  EXPECT_EQ(placed.bar, 10);
  EXPECT_EQ(placed.time, view.GetBarTime(10));

  // Dragged by its arrow to bar 20.
  const CChartPoint grip{XOf(10), y + 5};
  ASSERT_EQ(view.HitTestMark(grip), 0);
  Drag(grip, {XOf(20), y + 5});
  EXPECT_EQ(view.GetMarks()[0].bar, 20);
  EXPECT_EQ(view.GetMarks()[0].time, view.GetBarTime(20));

  // Bars reloaded one day later: the mark finds its day again; a day that
  // is gone gives -1.
  CChartMark& mark = view.GetMarks()[0];
  const CTimeKey day = mark.time;
  mark.bar = 21;
  view.ReanchorObjects();
  EXPECT_EQ(view.GetMarks()[0].bar, 20);
  mark.time = CTimeKey(1999, 1, 4, 0, 0, 0);
  view.ReanchorObjects();
  EXPECT_EQ(view.GetMarks()[0].bar, -1);
  mark.time = day;

  // Delete all: enabled while anything is there.
  EXPECT_TRUE(view.IsChartCommandEnabled(11001));
  view.OnChartCommand(11001);
  EXPECT_TRUE(view.GetMarks().empty());
  EXPECT_FALSE(view.IsChartCommandEnabled(11001));
}

TEST_F(MouseFixture, TheRightClickHighlightsTheBarOfPriceAndVolumePanes) {
  MakeChart(0, ',');
  MakeChart(1, '4');
  MakeChart(2, '(');
  Draw();
  ASSERT_EQ(view.HighlightBarAt({XOf(12), view.GetPaneRect(0).top + 100}), 1);
  EXPECT_TRUE(view.Interaction().highlight.valid);
  EXPECT_EQ(view.Interaction().highlight.bar, 12);
  EXPECT_EQ(view.Interaction().highlight.series, 0);
  // A study pane highlights nothing.
  view.HighlightBarAt({XOf(12), view.GetPaneRect(2).top + 10});
  EXPECT_FALSE(view.Interaction().highlight.valid);
  view.ClearBarHighlight();
  EXPECT_EQ(view.Interaction().highlight.series, -1);
}

TEST_F(MouseFixture, TheValueCursorTogglesOnADoubleClickAndFreezesOnAClick) {
  MakeChart(0, ',');
  Draw();
  const CChartPoint p{XOf(15), view.GetPaneRect(0).top + 60};
  view.OnLButtonDown(0, p);
  view.OnLButtonUp(0, p);
  view.OnLButtonDblClk(0, p);
  ASSERT_TRUE(view.IsValueCursorOn());
  view.OnMouseMove(0, {XOf(20), p.y});
  EXPECT_EQ(view.GetCursorBar(), 20);
  view.OnLButtonDown(0, {XOf(20), p.y});
  view.OnLButtonUp(0, {XOf(20), p.y});
  view.OnMouseMove(0, {XOf(30), p.y});
  EXPECT_EQ(view.GetCursorBar(), 20) << "held where it was";
  view.OnChartCommand(10971);
  EXPECT_FALSE(view.IsValueCursorOn());
  view.OnChartCommand(10971);
  view.OnMouseMove(0, {XOf(30), p.y});
  EXPECT_EQ(view.GetCursorBar(), 30) << "follows again after off and on";
}

TEST_F(MouseFixture, QueriesOfTimesAndPanes) {
  MakeChart(0, ',');
  Draw();
  EXPECT_EQ(view.GetTimeAtPosition(3), view.GetTimeAxis()[3]);
  const CTimeKey none = view.GetTimeAtPosition(400);
  EXPECT_EQ(none.year, -1);
  EXPECT_EQ(none.second, -1);
  CTimeKey key;
  EXPECT_FALSE(view.GetTimeAtX(599, key));
  EXPECT_EQ(key.day, -1);
  ASSERT_TRUE(view.GetTimeAtX(XOf(5), key));
  EXPECT_EQ(key, view.GetTimeAxis()[5]);
  CTimeKey first, last;
  ASSERT_TRUE(view.GetFirstVisibleTime(first));
  ASSERT_TRUE(view.GetLastVisibleTime(last));
  EXPECT_EQ(first, view.GetTimeAxis().front());
  EXPECT_EQ(last, view.GetTimeAxis().back());
  // Studies over prices go to pane 0, others to the first free pane.
  EXPECT_EQ(view.GetTargetPane(10830), 0);
  EXPECT_EQ(view.GetTargetPane(10811), 0);
  EXPECT_EQ(view.GetTargetPane(10850), 1);
  for (int p = 1; p < kChartPanes; ++p) MakeChart(p, '(');
  EXPECT_EQ(view.GetTargetPane(10850), 1);
  EXPECT_FALSE(view.HasPendingRequests());
}

TEST_F(MouseFixture, AutoUpdateOffAsksAndStopsTheLiveBars) {
  view.SetSeriesSymbol(0, "00005");
  view.m_autoUpdate = 1;
  bool answer = false;
  int asked = 0;
  view.CommandHooks().askYesNo = [&](const std::string& text) {
    ++asked;
    EXPECT_EQ(text, "The chart will stop update data, do you sure?");
    return answer;
  };
  view.OnChartCommand(10966);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(view.IsAutoUpdate()) << "No keeps it on";
  source.log.clear();
  answer = true;
  view.OnChartCommand(10966);
  EXPECT_FALSE(view.IsAutoUpdate());
  EXPECT_EQ(source.log, (std::vector<std::string>{"live 0 00005", "recorder 0/0", "recorder 0/1"}));
  // The alarm and the second background are toggles.
  view.OnChartCommand(10808);
  EXPECT_TRUE(view.IsChartCommandChecked(10808));
  const int mode = view.GetBackgroundMode();
  view.OnChartCommand(23000);
  EXPECT_NE(view.GetBackgroundMode(), mode);
}

TEST(ChartCommentText, InvalidBytesAreReplacedAndLongTextsCutAtACharacter) {
  EXPECT_EQ(CleanCommentText("ab\xFF"
                             "c"),
            "ab\xEF\xBF\xBD"
            "c");
  EXPECT_EQ(CleanCommentText("\xE4\xB8"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(CleanCommentText("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
  // 4095 letters and a character of two units: it does not fit.
  const std::string text = std::string(4095, 'a') + "\xF0\x9F\x98\x80";
  EXPECT_EQ(CleanCommentText(text), std::string(4095, 'a'));
  EXPECT_EQ(CleanCommentText(std::string(5000, 'b')).size(), 4096u);
}

}  // namespace
