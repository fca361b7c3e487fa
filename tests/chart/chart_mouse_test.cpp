// The chart view's mouse and commands without a window: zoom selection,
// border drags, hit tests of marks and comments, periods, removing panes
// and studies, and the small queries other windows use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_comment_editor.h"
#include "chart/chart_drawing.h"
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
#include "support/chart_host_fake.h"
#include "support/chart_part_fakes.h"

namespace CV_TEST_NS {

using charttest::RecordingDC;
using elemtest::RangeChart;

// Restores the global settings when the fixture is destroyed. Editing a comment or a mark writes
// its look into them as the new default, which would otherwise change the tests that follow.
struct SettingsGuard {
  CAppSettings saved = AppSettings();
  ~SettingsGuard() { AppSettings() = saved; }
};

// A daily chart of 40 bars in a 600 x 400 picture, with a price pane and
// optional lower panes.
struct MouseFixture : ::testing::Test {
  // Its loggedIn switch decides whether a period command is accepted, and its log lists the
  // requests the view makes.
  panestest::RecordingSource source;
  CCorvantiViewChart view;
  testsupport::ChartHostFake hosts;
  // Built with the view, so it must be declared after it: members are constructed in the order of
  // declaration.
  testsupport::ChartCommandHostFake commands{view};
  RecordingDC dc;
  SettingsGuard guard;
  // Texts the view wanted to show in a message box, in order. An empty list proves that it stayed
  // silent.
  std::vector<std::string> messages;
  const CChartRect client{0, 0, 600, 400};

  // Makes no pane. Each test adds the panes it needs and then calls Draw(), since positions on the
  // screen exist only after that.
  void SetUp() override {
    hosts.Attach(view);
    hosts.redraw = [](int) {};
    hosts.showMessage = [this](int, const std::string& text) { messages.push_back(text); };
    view.SetDataSource(&source);
    view.UpdateChartFont(dc);
    view.SetSeries(0, charttest::RisingDailySeries(40));
    view.AddSeriesToTimeAxis(0);
  }

  // The kind is a character: ',' is a price pane here, '3' and '4' are volume panes and '(' is a
  // study pane. The element has a fixed range of 90 to 150, and the view owns it.
  RangeChart& MakeChart(int pane, char kind) {
    view.SetPaneKind(pane, kind);
    CPriceSeries* series[3] = {view.GetSeries(0), view.GetSeries(1), view.GetSeries(2)};
    // The element points to the study list of its pane, so a pane that moves up must have this
    // pointer set anew.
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

  // An ASSERT in a helper leaves only the helper. The test itself goes on after a failed drawing,
  // with the failure recorded.
  void Draw() { ASSERT_TRUE(view.Drawing().DrawChart(dc, client, 1)); }

  // The x of a display position in pane 0. It depends on the visible range and the layout, so it
  // has to be asked again after either changes.
  int32_t XOf(int32_t position) {
    int32_t x = 0;
    view.BarToX(0, position, x);
    return x;
  }

  // A complete left-button drag: press, one move half way, one to the end, release. The step in
  // between makes the view see real dragging and not just a jump.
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
  // Must be above 0, otherwise the case past the last bar could not be told from the two without a
  // margin.
  const int32_t maxMargin = view.GetMaxRightMargin();
  ASSERT_GT(maxMargin, 0);
  const Case cases[] = {
      {"left to right", 10, 20, 10, 20, 0},
      {"right to left", 20, 10, 10, 20, 0},
      {"past the last bar", 25, 60, 25, 39, maxMargin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the full range of 40 bars, because the zoom of the previous one would
    // shift every x.
    view.ResetVisibleLimit();
    view.SetVisibleRange(0, 39);
    Draw();
    // The command is a toggle: given once it arms the selection, and it stays armed after the
    // drag.
    ASSERT_TRUE(view.OnChartCommand(10969));
    ASSERT_TRUE(view.IsChartCommandChecked(10969));
    // Positions from 40 up have no bar, so x = 590 stands for them, near the right edge of the 600
    // pixel picture and beyond the last bar.
    const int32_t from = c.from < 40 ? XOf(c.from) : 590;
    const int32_t to = c.to < 40 ? XOf(c.to) : 590;
    // The drag also goes 30 pixels down, which must not matter: only the x values choose the bars.
    Drag({from, y}, {to, y + 30});
    EXPECT_EQ(view.GetFirstVisibleBar(), c.first);
    EXPECT_EQ(view.GetLastVisibleBar(), c.last);
    EXPECT_EQ(view.GetRightMargin(), c.margin);
    // Armed until given again.
    EXPECT_TRUE(view.IsChartCommandChecked(10969));
    // The rubber band is gone once the button is released, although the command is still armed.
    EXPECT_FALSE(view.Interaction().dragOverlay.zoomBox);
    // Turns the toggle off, so that the command at the top of the next round arms it again.
    ASSERT_TRUE(view.OnChartCommand(10969));
  }
  // The ranges hold 11 and 15 bars, enough to be shown without the message about too few items.
  EXPECT_TRUE(messages.empty());
}

TEST_F(MouseFixture, ZoomSelectionOfTwoToFiveBarsSaysSoAndOneBarChangesNothing) {
  MakeChart(0, ',');
  Draw();
  const int32_t y = view.GetPaneRect(0).top + 50;
  view.OnChartCommand(10969);
  // Bars 10 to 13 are four bars: too few to zoom to, so there is a message and the range stays 0
  // to 39.
  Drag({XOf(10), y}, {XOf(13), y});
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "There is not enough item selected to display.");
  EXPECT_EQ(view.GetLastVisibleBar(), 39);
  // Press and release on one bar count as no selection at all, so no second message comes.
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
  // Kept to show that a pane not touching the dragged border keeps its share exactly.
  const float ratio2 = view.GetPaneHeightRatio(2);
  // The pair holds an x and the border's y. Going 40 pixels left of that x gives a point on the
  // line inside the panes.
  const auto border = view.GetPaneBorder(0);
  const CChartPoint on{border.first - 40, border.second};

  // The border of the last pane cannot be dragged: nothing lies below it.
  const auto last = view.GetPaneBorder(2);
  view.OnMouseMove(0, {last.first - 40, last.second});
  EXPECT_FALSE(view.Interaction().border.hover);

  // The hover has to come first: moving onto the border changes the cursor, and the press then
  // starts the drag.
  view.OnMouseMove(0, on);
  ASSERT_TRUE(view.Interaction().border.hover);
  EXPECT_EQ(view.Interaction().cursor, EChartCursor::kSize);
  view.OnLButtonDown(0, on);
  ASSERT_TRUE(view.Interaction().border.active);
  ASSERT_TRUE(view.Interaction().confined);
  // 35 pixels under pane 0's top, 30 above the lower pane's bottom.
  EXPECT_EQ(view.Interaction().confine.top, pane0.top + 35);
  EXPECT_EQ(view.Interaction().confine.bottom, pane1.bottom - 30);
  // While the button is down only the overlay line moves; the rectangles and ratios change on
  // release.
  view.OnMouseMove(0, {on.x, on.y + 20});
  EXPECT_TRUE(view.Interaction().dragOverlay.borderLine);
  EXPECT_EQ(view.Interaction().dragOverlay.borderY, on.y + 20);
  view.OnLButtonUp(0, {on.x, on.y + 20});
  EXPECT_FALSE(view.Interaction().border.active);
  EXPECT_FALSE(view.Interaction().confined);
  EXPECT_FALSE(view.Interaction().dragOverlay.borderLine);

  // A ratio is a pane's height divided by that of the chart area. With an area of 400, a pane of
  // 200 dragged down by 20 gets 220 / 400 = 0.55, and the one below loses the same 20.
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
  // The position in the list is the number the hit test returns: 0 for up, 1 for down, 2 for the
  // kind that cannot be hit.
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
  // The shape sits in the top byte of markWord. It is made unsigned before the shift, so that no
  // bit is moved into a sign.
  round.markWord = static_cast<uint32_t>(kCommentRound) << 24;
  CChartComment ellipse = box;
  // Read as 10 more on each side, the frame is 390 to 490 by 190 to 260 with its centre at (440,
  // 225). Then (395, 225) gives 45 / 50, inside, while (401, 201) gives about 0.61 + 0.47, more
  // than 1 and outside.
  ellipse.rect = {400, 200, 480, 250};  // widened by 10 and 10
  ellipse.markWord = static_cast<uint32_t>(kCommentEllipse) << 24;
  CChartComment overlap = box;
  overlap.rect = {50, 20, 150, 60};
  comments = {box, round, ellipse, overlap};
  // The round comment is a circle 100 across around (250, 220). The point (250, 180) is 40 away
  // and inside; (202, 172) is 48 off both ways, about 68 away, and outside the radius of 50.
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
  // Stands for the dialog that asks for the number of minutes. It reads answer by reference, so
  // changing that variable changes the next reply.
  commands.askPeriodCount = [&](int type, int count) {
    ++asked;
    EXPECT_EQ(type, kPeriodXMinutes);
    (void)count;
    return answer;
  };
  // Command 10218 asks for a count. A count of 15 has a period type of its own, so the view stores
  // that type and the checked item becomes 10216.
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
  // The same command is given offline and then online, which shows that only the login held it
  // back.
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
  // Taken from the list after the study was handed over. It must not be used once the delete
  // command has destroyed the study.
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
  // The last pane is left empty by the shift, in kind and in element, or it would still appear to
  // hold the volume chart.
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
  // Removing a pane takes three steps here: its element is deleted, the pane is collapsed so that
  // its height goes to the others, and the panes below are moved up into the gap.
  view.DeletePaneChart(2);
  view.CollapsePane(2);
  view.RemovePane(2);
  EXPECT_EQ(view.GetPaneChart(2), &fourth);
  EXPECT_EQ(view.GetPaneStudies(2).size(), 1u);
  // The studies moved from list 3 to list 2, so the element has to point to the new list; the old
  // one now belongs to an empty pane.
  EXPECT_EQ(fourth.GetStudies(), &view.GetPaneStudies(2));
  EXPECT_EQ(view.GetPaneKind(3), kPaneKindEmpty);
  EXPECT_TRUE(view.GetPaneRect(3).IsEmpty());
  // The panes above took the removed height: pane 1 moved down whole.
  EXPECT_GT(view.GetPaneRect(1).top, top1);
  EXPECT_EQ(view.GetPaneRect(2).bottom, bottom);
  // Sums the shares of all panes and compares them with the space they really cover. The 8 pixels
  // of tolerance are in picture height, not in ratios.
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
  // A copy, so the later drag does not change what is compared here.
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
  // A wrong bar with the right time imitates a reload that shifted the bars. The time is what
  // counts, so the mark returns to bar 20.
  mark.bar = 21;
  view.ReanchorObjects();
  EXPECT_EQ(view.GetMarks()[0].bar, 20);
  // A day that is not on the time axis, which leaves the mark without a bar.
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
  // The returned 1 reports that a bar was highlighted; the bar and series number are then kept in
  // the interaction state.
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
  // A double click reaches a window as a press and a release first, and the test sends them in
  // that order. The single click must not prevent the toggle.
  view.OnLButtonDown(0, p);
  view.OnLButtonUp(0, p);
  view.OnLButtonDblClk(0, p);
  ASSERT_TRUE(view.Interaction().valueCursor.on);
  view.OnMouseMove(0, {XOf(20), p.y});
  EXPECT_EQ(view.Interaction().valueCursor.position, 20);
  // With the cursor on, a single click freezes it, so the move to bar 30 leaves it at 20.
  view.OnLButtonDown(0, {XOf(20), p.y});
  view.OnLButtonUp(0, {XOf(20), p.y});
  view.OnMouseMove(0, {XOf(30), p.y});
  EXPECT_EQ(view.Interaction().valueCursor.position, 20) << "held where it was";
  // Switching off has to forget the freeze too; otherwise the cursor would come back stuck at bar
  // 20.
  view.OnChartCommand(10971);
  EXPECT_FALSE(view.Interaction().valueCursor.on);
  view.OnChartCommand(10971);
  view.OnMouseMove(0, {XOf(30), p.y});
  EXPECT_EQ(view.Interaction().valueCursor.position, 30) << "follows again after off and on";
}

TEST_F(MouseFixture, QueriesOfTimesAndPanes) {
  MakeChart(0, ',');
  Draw();
  EXPECT_EQ(view.GetTimeAtPosition(3), view.GetTimeAxis()[3]);
  // Position 400 is far beyond the 40 bars. The answer is a key with its fields at -1 instead of a
  // read past the end.
  const CTimeKey none = view.GetTimeAtPosition(400);
  EXPECT_EQ(none.year, -1);
  EXPECT_EQ(none.second, -1);
  CTimeKey key;
  // At the right edge there is no bar. The call returns false and also sets the key to -1, so no
  // old time is left in it.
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
  // Only pane 0 is in use at this point, so the first free one is pane 1.
  EXPECT_EQ(view.GetTargetPane(10850), 1);
  // With every pane taken there is no free one, and the answer falls back to pane 1 instead of an
  // index past the end.
  for (int p = 1; p < kChartPanes; ++p) MakeChart(p, '(');
  EXPECT_EQ(view.GetTargetPane(10850), 1);
  EXPECT_FALSE(view.HasPendingRequests());
}

TEST_F(MouseFixture, AutoUpdateOffAsksAndStopsTheLiveBars) {
  view.SetSeriesSymbol(0, "00005");
  // Starts with updating on, because the question is asked only on the way to switching it off.
  view.Settings().autoUpdate = 1;
  bool answer = false;
  int asked = 0;
  commands.askYesNo = [&](const std::string& text) {
    ++asked;
    EXPECT_EQ(text, "The chart will stop update data, do you sure?");
    return answer;
  };
  view.OnChartCommand(10966);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(view.IsAutoUpdate()) << "No keeps it on";
  // Cleared so that the log holds only what switching off sends: one live request for series 0 and
  // two recorder entries.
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
  // The literal is split after \xFF because c is a hex digit and would be read as part of the
  // escape. The expected text is split for the same reason.
  EXPECT_EQ(CleanCommentText("ab\xFF"
                             "c"),
            "ab\xEF\xBF\xBD"
            "c");
  // The first two bytes of a three-byte character: each byte without a valid character becomes a
  // replacement mark of its own, so two come out.
  EXPECT_EQ(CleanCommentText("\xE4\xB8"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(CleanCommentText("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
  // 4095 letters and a character of two units: it does not fit.
  // Appended, not added: GCC 12 takes the + for a write past the first
  // string's own buffer (a false -Warray-bounds at -O1).
  std::string text(4095, 'a');
  text += "\xF0\x9F\x98\x80";
  // The limit is 4096 units. 4095 letters and two units make 4097, so the last character is
  // dropped whole instead of being cut in half.
  EXPECT_EQ(CleanCommentText(text), std::string(4095, 'a'));
  EXPECT_EQ(CleanCommentText(std::string(5000, 'b')).size(), 4096u);
}

// ---- comments ----

// The in-place editor as the window gives it: 8 pixels a character, 18 a
// line, 4 pixels of margin.
struct FakeCommentEditor : CChartCommentEditor {
  std::string text;
  // The size before any text is fitted. MoveTo() keeps the width and height and changes only the
  // corner.
  CChartRect rect{0, 0, 60, 18};
  bool shown = false;
  bool allSelected = false;
  LogFont font;
  // Setting a text drops the selection, as a later SelectAll() must be seen to come from the view.
  void SetText(const std::string& t) override {
    text = t;
    allSelected = false;
  }
  std::string GetText() const override { return text; }
  void SelectAll() override { allSelected = true; }
  void SetFont(const LogFont& f) override { font = f; }
  void MoveTo(CChartPoint p) override { rect = {p.x, p.y, p.x + rect.Width(), p.y + rect.Height()}; }
  // Widens to 8 pixels a byte plus 4: "edited" gives 8 * 6 + 4 = 52. A character of several bytes
  // counts once for each byte, and the height stays as it is.
  void FitToText() override { rect.right = rect.left + 8 * static_cast<int32_t>(text.size()) + 4; }
  CChartRect GetRect() const override { return rect; }
  void Show(bool show) override { shown = show; }
  bool IsVisible() const override { return shown; }
};

struct CommentFixture : MouseFixture {
  FakeCommentEditor editor;
  int sheets = 0;
  // The base sets up the view and its data first. The pane is then drawn, so XOf() and YOf() can
  // be used from the first line of a test.
  void SetUp() override {
    MouseFixture::SetUp();
    view.SetCommentEditor(&editor);
    MakeChart(0, ',');
    Draw();
  }
  // The y of a price on the scale of pane 0, valid for the present layout only.
  int32_t YOf(double value) {
    int32_t y = 0;
    view.ValueToY(0, value, y);
    return y;
  }
  void Click(CChartPoint p) {
    view.OnLButtonDown(0, p);
    view.OnLButtonUp(0, p);
  }
};

TEST_F(CommentFixture, TheCommentToolOpensTheEditorAndAClickAwayAddsOnlyATypedText) {
  // The defaults are set before the comment is made, since a new comment takes its look from them.
  AppSettings().m_nCommentShape = kCommentEllipse;
  AppSettings().m_nCommentFillColor = 6;
  ASSERT_TRUE(view.OnChartCommand(10978));
  EXPECT_TRUE(view.IsChartCommandChecked(10978));
  // Far from any price: the editor opens empty at the click.
  const CChartPoint at{XOf(5), view.GetPaneRect(0).top + 20};
  Click(at);
  ASSERT_TRUE(editor.shown);
  EXPECT_EQ(editor.text, "");
  EXPECT_EQ(editor.rect.left, at.x);
  EXPECT_EQ(editor.rect.top, at.y);
  // Clicking away with nothing typed adds nothing and ends the tool.
  Click({XOf(30), at.y});
  EXPECT_FALSE(editor.shown);
  EXPECT_TRUE(view.GetComments().empty());
  EXPECT_FALSE(view.IsChartCommandChecked(10978));

  view.OnChartCommand(10978);
  Click(at);
  editor.text = "Buy \xE4\xB8\xAD";  // valid UTF-8 is kept as typed
  // Ends the edit directly, with the same rule as a click away: a comment is added because there
  // is text now.
  view.EndCommentEdit();
  ASSERT_EQ(view.GetComments().size(), 1u);
  const CChartComment& c = view.GetComments()[0];
  EXPECT_EQ(c.text, "Buy \xE4\xB8\xAD");
  EXPECT_EQ(c.GetShape(), kCommentEllipse) << "the look comes from the defaults";
  EXPECT_EQ(c.fillColorIndex, 6);
  EXPECT_FALSE(c.IsNumbered());
  EXPECT_EQ(c.bar, 5);
  EXPECT_EQ(c.time, view.GetBarTime(5));
  // The value of the new comment is the one at the clicked height, converted with the same scale
  // that draws it.
  double top = 0;
  view.YToValue(at.y, 0, top);
  EXPECT_DOUBLE_EQ(c.value, top);
}

TEST_F(CommentFixture, ADoubleClickInTheEmptyEditorAddsACommentAndOpensItsSheet) {
  int opened = 0;
  // Stands for the property sheet. Returning true accepts the changes; a text and a colour of -1
  // are set to show that both the comment and the defaults take them over.
  commands.editComment = [&](CChartComment& c) {
    ++opened;
    c.text = "edited";
    c.markWord |= static_cast<uint32_t>(kCommentRound) << 24;
    c.fillColorIndex = -1;
    return true;
  };
  view.OnChartCommand(10978);
  Click({XOf(8), view.GetPaneRect(0).top + 20});
  // The editor is still empty here. Unlike a click away, this path adds a comment all the same and
  // opens its sheet.
  view.OnCommentEditDone();
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(view.GetComments().size(), 1u);
  EXPECT_EQ(view.GetSelectedComment(), 0);
  const CChartComment& c = view.GetComments()[0];
  EXPECT_EQ(c.text, "edited");
  EXPECT_EQ(c.GetShape(), kCommentRound);
  EXPECT_EQ(c.rect.Width(), 8 * 6 + 4) << "the box fits the new text";
  // The sheet's look is the default of the next comment.
  EXPECT_EQ(AppSettings().m_nCommentShape, kCommentRound);
  // Cast to a signed type because the setting has to compare equal to the -1 given in the sheet.
  EXPECT_EQ(static_cast<int32_t>(AppSettings().m_nCommentFillColor), -1);
  // Without a sheet the command says so instead of doing nothing.
  commands.editComment = nullptr;
  view.EditComment();
  EXPECT_EQ(view.GetComments()[0].text, "edited");
}

TEST_F(CommentFixture, AClickNearAHighOrLowOffersThatPriceAboveOrBelow) {
  // Bar 10: high 111, low 109.
  const int32_t x = XOf(10);
  const int32_t high = YOf(111);
  const int32_t low = YOf(109);
  int32_t y = 0;
  // The height of 18 matters: a label above a high is raised by the box's height and 2 more
  // pixels, so a click at y = 100 puts it at 80.
  editor.rect = {0, 0, 40, 18};
  ASSERT_TRUE(view.PrepareValueLabel({x, high - 3}, 0, y));
  EXPECT_EQ(editor.text, "111");
  EXPECT_TRUE(editor.allSelected);
  EXPECT_EQ(y, high - 3 - 18 - 2) << "above the high";
  // Below a low the box hangs down from the click, so only the gap of 2 is added and the height
  // plays no part.
  ASSERT_TRUE(view.PrepareValueLabel({x, low + 2}, 0, y));
  EXPECT_EQ(editor.text, "109");
  EXPECT_EQ(y, low + 2 + 2) << "below the low";
  // Both outputs get known values first, because a refused offer must leave the text and y
  // untouched. Four pixels from the high is already too far.
  editor.text.clear();
  y = 7;
  EXPECT_FALSE(view.PrepareValueLabel({x, high - 4}, 0, y));
  EXPECT_EQ(y, 7);
  EXPECT_EQ(editor.text, "");
}

TEST_F(CommentFixture, NumberedCommentsCountFromOneAndAClickOnACommentDragsIt) {
  const int32_t top = view.GetPaneRect(0).top + 20;
  for (int i = 0; i < 2; ++i) {
    // The command has to be given again for every comment, since one click uses it up. The clicks
    // fall on bars 5 and 15.
    ASSERT_TRUE(view.OnChartCommand(33881));
    Click({XOf(5 + 10 * i), top});
  }
  ASSERT_EQ(view.GetComments().size(), 2u);
  EXPECT_EQ(view.GetComments()[0].text, "1");
  EXPECT_EQ(view.GetComments()[1].GetNumber(), 2);
  EXPECT_TRUE(view.GetComments()[1].IsNumbered());
  EXPECT_EQ(view.GetComments()[1].bar, 15);
  EXPECT_FALSE(view.IsChartCommandChecked(33881)) << "one placement per command";

  // A numbered comment placed on a comment is not made: the click drags.
  view.OnChartCommand(33881);
  const CChartRect r = view.GetComments()[0].rect;
  const CChartPoint grip{r.left + 2, r.top + 2};
  // Moves the comment right by the width of 15 bars and down by 30 pixels. Since the press hits an
  // existing comment, no third one is made although the tool is armed.
  Drag(grip, {grip.x + XOf(20) - XOf(5), grip.y + 30});
  ASSERT_EQ(view.GetComments().size(), 2u);
  const CChartComment& moved = view.GetComments()[0];
  int32_t middle = 0;
  // The bar under the middle of the box is the anchor, not the bar under its left edge or under
  // the mouse.
  view.XToBar(moved.rect.left + moved.rect.Width() / 2, middle);
  EXPECT_EQ(moved.bar, middle);
  EXPECT_EQ(moved.time, view.GetBarTime(moved.bar));
  // The size must not change, as a drag that moved only one edge would otherwise go unnoticed.
  EXPECT_EQ(moved.rect.Width(), r.Width());
  EXPECT_EQ(moved.rect.Height(), r.Height());
  EXPECT_EQ(moved.rect.top, YOf(moved.value)) << "snapped onto its anchor";

  // The tooltip tells the bar's day in English.
  view.OnMouseMove(0, {moved.rect.left + 2, moved.rect.top + 2});
  const std::string tip = view.Interaction().hoverTip.text;
  // The tip begins with the comment's own text and a line break, followed by the time of its bar.
  EXPECT_EQ(tip.substr(0, 3), "1\n\r");
  EXPECT_NE(tip.find(" Mar 2023 12:00:00 AM\n\r"), std::string::npos) << tip;

  view.DeleteAllComments();
  view.OnChartCommand(33881);
  Click({XOf(3), top});
  EXPECT_EQ(view.GetComments()[0].text, "1") << "deleting all starts at 1 again";
}

TEST_F(CommentFixture, EachCommentKeepsItsOwnAnchorFlag) {
  // The flag is copied into a comment when it is made. One comment is made with the default off
  // and one with it on.
  AppSettings().m_bCommentAnchorToData = 0;
  view.OnChartCommand(10978);
  const int32_t top = view.GetPaneRect(0).top + 20;
  Click({XOf(4), top});
  editor.text = "free";
  view.EndCommentEdit();
  AppSettings().m_bCommentAnchorToData = 1;
  view.OnChartCommand(10978);
  Click({XOf(20), top});
  editor.text = "anchored";
  view.EndCommentEdit();
  ASSERT_EQ(view.GetComments().size(), 2u);
  EXPECT_EQ(view.GetComments()[0].anchorToData, 0);
  EXPECT_EQ(view.GetComments()[1].anchorToData, 1);
  // Copies of both rectangles, since scrolling and drawing change the originals.
  const CChartRect free = view.GetComments()[0].rect;
  const CChartRect anchored = view.GetComments()[1].rect;

  // Scrolled by five bars: the anchored one follows its bar, the old one
  // stays where it was although the default is now on.
  view.ScrollBars(-5);
  // Forgets the calls of earlier pictures, so the texts found below come from the drawing after
  // the scroll.
  dc.Clear();
  Draw();
  EXPECT_EQ(view.GetComments()[0].rect, free);
  const CChartComment& a = view.GetComments()[1];
  // An anchored box is centred on its bar, half its width to the left of the bar's x, with its top
  // at its value.
  EXPECT_EQ(a.rect.left, XOf(a.bar) - anchored.Width() / 2);
  EXPECT_EQ(a.rect.top, YOf(a.value));
  EXPECT_NE(a.rect.left, anchored.left);
  const charttest::RecordedCall* drawn = dc.FindText("anchored");
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->textPoint, (CChartPoint{a.rect.left, a.rect.top}));
  EXPECT_NE(dc.FindText("free"), nullptr);
}

TEST_F(CommentFixture, ANumberedCommentsSheetTakesItsNumberAndDateAndReanchorsIt) {
  view.OnChartCommand(33881);
  Click({XOf(5), view.GetPaneRect(0).top + 20});
  commands.editComment = [&](CChartComment& c) {
    // The number is held in the low 16 bits. The mask keeps the upper bits, where the shape is,
    // and puts 7 in their place below.
    c.markWord = (c.markWord & 0xFFFF0000u) | 7;
    c.time = view.GetBarTime(12);
    return true;
  };
  // One pixel inside the box, so the click selects the comment and the double click then opens the
  // sheet for it.
  view.OnLButtonDown(0, {view.GetComments()[0].rect.left + 1, view.GetComments()[0].rect.top + 1});
  view.OnLButtonUp(0, {view.GetComments()[0].rect.left + 1, view.GetComments()[0].rect.top + 1});
  view.OnLButtonDblClk(0, {view.GetComments()[0].rect.left + 1, view.GetComments()[0].rect.top + 1});
  const CChartComment& c = view.GetComments()[0];
  EXPECT_EQ(c.GetNumber(), 7);
  // The sheet changed only the time; the bar has to be looked up from it afterwards.
  EXPECT_EQ(c.bar, 12);
  view.OnChartCommand(33881);
  Click({XOf(30), view.GetPaneRect(0).top + 60});
  // The next number follows the edited 7, not the count of comments, which would give 2.
  EXPECT_EQ(view.GetComments().back().text, "8") << "numbering goes on after the edited number";

  // Bars shifted by a reload: both find their days again; a day that is
  // gone gives -1.
  CChartComment& first = view.GetComments()[0];
  // A wrong bar again with the right time, here on a comment: the stored time leads it back to bar
  // 12.
  first.bar = 13;
  view.ReanchorObjects();
  EXPECT_EQ(view.GetComments()[0].bar, 12);
  first.time = CTimeKey(1999, 1, 4, 0, 0, 0);
  view.ReanchorObjects();
  EXPECT_EQ(view.GetComments()[0].bar, -1);
}

TEST_F(CommentFixture, EditingAnUpMarkChangesTheDefaultsOfUpMarksOnly) {
  // A full copy of the settings, to compare the values for down marks with after the edit.
  const CAppSettings before = AppSettings();
  const int32_t y = view.GetPaneRect(0).top + 80;
  view.OnChartCommand(33879);
  Click({XOf(10), y});
  // Gives every field a new value, so that a field not taken over would show. Returning true
  // accepts them.
  commands.editMark = [](CChartMark& m) {
    m.arrowLength = 20;
    m.arrowHeight = 9;
    m.arrowWidth = 6;
    m.borderIndex = 1;
    m.fillIndex = 2;
    m.anchored = false;
    m.kind = 2;  // the sheet cannot change the kind
    return true;
  };
  // The click inside the arrow selects the mark, five pixels below its tip; the double click that
  // follows opens its sheet.
  Click({XOf(10), y + 5});
  view.OnLButtonDblClk(0, {XOf(10), y + 5});
  const CChartMark& m = view.GetMarks()[0];
  EXPECT_EQ(m.kind, 1);
  EXPECT_EQ(m.arrowLength, 20);
  EXPECT_EQ(m.fillIndex, 2);
  EXPECT_FALSE(m.anchored);
  const CAppSettings& s = AppSettings();
  EXPECT_EQ(s.m_nMarkUpArrowLong, 20);
  EXPECT_EQ(s.m_nMarkUpArrowHeight, 9);
  EXPECT_EQ(s.m_nMarkUpFillColor, 2u);
  EXPECT_EQ(s.m_bMarkAnchor, 0);
  // Only the settings of the edited kind may change; those for down marks are still the ones saved
  // at the start.
  EXPECT_EQ(s.m_nMarkDownArrowLong, before.m_nMarkDownArrowLong);
  EXPECT_EQ(s.m_nMarkDownFillColor, before.m_nMarkDownFillColor);
}

TEST_F(CommentFixture, AFaceNameFillingItsWholeFieldIsNotReadPastIt) {
  CChartComment c;
  c.rect = {50, 50, 90, 70};
  // Without an anchor the box is used where it is, so no bar or price is needed to draw it.
  c.anchorToData = 0;
  c.text = "x";
  // Fills all 32 bytes of the field and leaves no terminating zero. Reading it as a plain C string
  // would run on into the memory behind it.
  std::memset(c.font.lfFaceName, 'A', LogFont::kFaceSize);
  view.GetComments().push_back(c);
  dc.Clear();
  view.DrawComments(dc);
  const charttest::RecordedCall* drawn = dc.FindText("x");
  ASSERT_NE(drawn, nullptr);
  // A name without an end is not used, and the text is drawn with the fallback face instead.
  EXPECT_STREQ(drawn->state.font.face, "Arial");
  // The record keeps its bytes as read.
  EXPECT_EQ(std::string(view.GetComments()[0].font.lfFaceName, LogFont::kFaceSize), std::string(32, 'A'));
}
}  // namespace CV_TEST_NS
