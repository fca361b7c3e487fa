// Layout arithmetic of the splitter grid: sizes, bars, drags, deletes,
// zoom and the free-standing bar's drag.
#include "shell/split/split_layout.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace CV_TEST_NS {

// Collects the heights now in effect, top to bottom, so that a whole layout can be compared in one
// expectation. The minimums are read only because the call returns both.
std::vector<int> RowSizes(const CSplitLayout& layout) {
  std::vector<int> sizes;
  for (int r = 0; r < layout.RowCount(); ++r) {
    int current = 0, minimum = 0;
    layout.GetRowInfo(r, current, minimum);
    sizes.push_back(current);
  }
  return sizes;
}

std::vector<int> ColumnSizes(const CSplitLayout& layout) {
  std::vector<int> sizes;
  for (int c = 0; c < layout.ColumnCount(); ++c) {
    int current = 0, minimum = 0;
    layout.GetColumnInfo(c, current, minimum);
    sizes.push_back(current);
  }
  return sizes;
}

// The rows plus the bars laid between them fill the height exactly.
int RowsAndBars(const CSplitLayout& layout) {
  // The last row has no bar after it and a bar that found no room has no height, so both add 0 to
  // the sum. For 400 pixels: 100 + 5 + 100 + 5 + 190.
  int total = 0;
  for (int r = 0; r < layout.RowCount(); ++r) {
    int current = 0, minimum = 0;
    layout.GetRowInfo(r, current, minimum);
    total += current + layout.RowBarRect(r).height;
  }
  return total;
}

// Builds a one-column grid, already laid out, 100 wide. Minimums left off the end of the list
// count as 0. The shape is checked with EXPECT because the ASSERT macros need a function that
// returns void.
CSplitLayout Rows(const std::vector<int>& ideals, const std::vector<int>& minimums, int height) {
  CSplitLayout layout;
  EXPECT_TRUE(layout.CreateStatic(static_cast<int>(ideals.size()), 1));
  for (size_t i = 0; i < ideals.size(); ++i)
    layout.SetRowInfo(static_cast<int>(i), ideals[i], i < minimums.size() ? minimums[i] : 0);
  layout.Layout(100, height);
  return layout;
}

// Rows are served from the top, each followed by its bar, and the last one gets what is left: 400
// - 100 - 5 - 100 - 5 = 190. At height 208, row 1 would leave 3 pixels, too few for a bar of 5, so
// it takes them and becomes 103. At 150 with a minimum of 60, only 45 are left for row 1, so it is
// hidden and row 0 also takes the bar's room.
TEST(SplitLayout, RowsTakeIdealSizesAndTheLastTakesTheRest) {
  struct Case {
    const char* what;
    std::vector<int> ideals, minimums;
    int height;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"room for all", {100, 100, 0}, {}, 400, {100, 100, 190}},
      {"last is squeezed out", {100, 100, 0}, {}, 150, {100, 45, 0}},
      {"no room for the second bar", {100, 100, 0}, {}, 208, {100, 103, 0}},
      {"below its minimum: hidden, room to the one before", {100, 100, 0}, {0, 60, 0}, 150, {150, 0, 0}},
      {"ideal below its own minimum counts as 0", {10, 100, 0}, {20, 0, 0}, 300, {0, 100, 190}},
      {"the first row keeps what room there is", {100, 0}, {50, 0}, 30, {30, 0}},
      {"negative height lays out nothing", {100, 0}, {}, -5, {0, 0}},
      {"one row takes everything", {7}, {}, 321, {321}},
  };
  for (const Case& c : cases) {
    const CSplitLayout layout = Rows(c.ideals, c.minimums, c.height);
    EXPECT_EQ(RowSizes(layout), c.expected) << c.what;
    // The sum must hold in the squeezed cases too, where a bar left standing or a lost pixel would
    // show. A negative height counts as 0.
    EXPECT_EQ(RowsAndBars(layout), std::max(0, c.height)) << c.what;
  }
}

TEST(SplitLayout, ColumnWidthsAreSharedAcrossRowsAndDragsMoveWholeColumns) {
  CSplitLayout layout;
  ASSERT_TRUE(layout.CreateStatic(2, 3));
  layout.SetRowInfo(0, 100, 0);
  layout.SetColumnInfo(0, 100, 0);
  layout.SetColumnInfo(1, 100, 0);
  // Columns come to 100 + 5 + 100 + 5 + 190 = 400 and rows to 100 + 5 + 195 = 300. The expected
  // rectangles below follow from these sums; the last pane, for example, starts at x = 210 and y =
  // 105.
  layout.Layout(400, 300);
  EXPECT_EQ(ColumnSizes(layout), (std::vector<int>{100, 100, 190}));
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(layout.PaneRect(0, c).x, layout.PaneRect(1, c).x);
    EXPECT_EQ(layout.PaneRect(0, c).width, layout.PaneRect(1, c).width);
  }
  EXPECT_EQ(layout.PaneRect(1, 2), (SplitRect{210, 105, 190, 195}));
  // A bar runs through the whole grid, across the bars of the other direction, which is why a
  // point can lie on two bars at once.
  EXPECT_EQ(layout.ColumnBarRect(0), (SplitRect{100, 0, 5, 300}));
  EXPECT_EQ(layout.RowBarRect(0), (SplitRect{0, 100, 400, 5}));

  EXPECT_EQ(layout.HitTest(102, 50).kind, SplitHit::kColumnBar);
  EXPECT_EQ(layout.HitTest(50, 102).kind, SplitHit::kRowBar);
  // The point is in the second column bar (205 to 209) and in the row bar (100 to 104). A crossing
  // reports the indices of both bars, each bar having the number of the row or column before it.
  const SplitHit cross = layout.HitTest(207, 102);
  EXPECT_EQ(cross.kind, SplitHit::kCross);
  EXPECT_EQ(cross.row, 0);
  EXPECT_EQ(cross.column, 1);
  const SplitHit pane = layout.HitTest(300, 200);
  EXPECT_EQ(pane.kind, SplitHit::kPane);
  EXPECT_EQ(pane.row, 1);
  EXPECT_EQ(pane.column, 2);

  // The bar between columns 0 and 1 moves 30 to the right: column 0 grows,
  // column 1 gives the room, column 2 keeps its width, in both rows.
  ASSERT_TRUE(layout.DragColumnBar(0, 130));
  // The argument is the new left edge of the bar, not a distance. The two columns beside it share
  // 200 pixels, so 130 for the first leaves 70, and column 1 now starts at 130 + 5 = 135.
  EXPECT_EQ(ColumnSizes(layout), (std::vector<int>{130, 70, 190}));
  EXPECT_EQ(layout.PaneRect(1, 1), (SplitRect{135, 105, 70, 195}));
}

TEST(SplitLayout, BarDragsStopAtTheirLimitsAndHideAPaneBelowItsMinimum) {
  struct Case {
    const char* what;
    // The position is the top edge wanted for the bar, counted from the top of the grid. Bar 1 at
    // 250 gives row 1, which starts at 105, a height of 145, and the last row keeps 290 - 145 =
    // 145.
    int bar, position;
    std::vector<int> expected;
  };
  // Rows 100, 100, 190 in 400 pixels; row 1 has a minimum of 30.
  const Case cases[] = {
      {"inside the limits", 0, 60, {60, 140, 190}},
      {"above the top of the row", 0, -50, {0, 200, 190}},
      {"past the bottom of the next row", 0, 900, {200, 0, 190}},
      {"leaves the next row below its minimum", 0, 180, {200, 0, 190}},
      {"last bar moves into the last row", 1, 250, {100, 145, 145}},
      {"the last row squeezed to nothing", 1, 1000, {100, 290, 0}},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh layout, since a drag changes the sizes that the next one would start
    // from. Rows 0 and 1 share 200 pixels: a bar at 180 leaves row 1 only 20, under its minimum of
    // 30, so it drops to 0 and row 0 takes all 200.
    CSplitLayout layout = Rows({100, 100, 0}, {0, 30, 0}, 400);
    int low = 0, high = 0;
    layout.RowBarLimits(c.bar, low, high);
    EXPECT_LT(low, high) << c.what;
    ASSERT_TRUE(layout.DragRowBar(c.bar, c.position)) << c.what;
    EXPECT_EQ(RowSizes(layout), c.expected) << c.what;
    // A drag only moves room between the two rows beside the bar, so the total stays the same even
    // when the position was far outside the limits.
    EXPECT_EQ(RowsAndBars(layout), 400) << c.what;
    EXPECT_EQ(layout.RowBarRect(c.bar).height, kSplitterBarSize) << c.what << ": the bar stays to drag it back";
  }
  CSplitLayout layout = Rows({100, 100, 0}, {}, 400);
  // Three rows have bars 0 and 1 only. An index without a bar is refused by the return value.
  EXPECT_FALSE(layout.DragRowBar(2, 10)) << "no bar after the last row";
  EXPECT_FALSE(layout.DragRowBar(-1, 10));
  EXPECT_FALSE(layout.DragColumnBar(0, 10)) << "a single column has no bar";
}

TEST(SplitLayout, ResizingTheWholeKeepsIdealSizesAndGivesTheRestToTheLast) {
  CSplitLayout layout = Rows({120, 80, 0}, {}, 400);
  // The last row absorbs the change: 600 - 120 - 5 - 80 - 5 = 390. Shrinking to 150 leaves 150 -
  // 120 - 5 = 25 for row 1 and nothing for the last.
  layout.Layout(100, 600);
  EXPECT_EQ(RowSizes(layout), (std::vector<int>{120, 80, 390}));
  layout.Layout(100, 150);
  EXPECT_EQ(RowSizes(layout), (std::vector<int>{120, 25, 0}));
  // Growing back is the real check. If the cramped layout had stored 25 as the ideal size of row
  // 1, it would not return to 80 here.
  layout.Layout(100, 400);
  EXPECT_EQ(RowSizes(layout), (std::vector<int>{120, 80, 190}));
}

TEST(SplitLayout, ShapesOutsideTheLimitsAreRefused) {
  CSplitLayout layout;
  // Fifty rows and fifty columns is the largest shape accepted, and both counts must be at least
  // 1.
  EXPECT_TRUE(layout.CreateStatic(50, 50));
  EXPECT_FALSE(layout.CreateStatic(51, 1));
  EXPECT_FALSE(layout.CreateStatic(1, 51));
  EXPECT_FALSE(layout.CreateStatic(0, 2));
  EXPECT_FALSE(layout.CreateStatic(-3, 2));
  EXPECT_EQ(layout.RowCount(), 50) << "a refused shape keeps the old one";
  // The nesting depth is checked along with the shape and has to lie between 1 and kMaxSplitDepth,
  // both included.
  EXPECT_TRUE(IsValidSplitShape(2, 2, kMaxSplitDepth));
  EXPECT_FALSE(IsValidSplitShape(2, 2, kMaxSplitDepth + 1));
  EXPECT_FALSE(IsValidSplitShape(2, 2, 0));
  // Sizes for rows that do not exist are ignored, never written past the end.
  layout.SetRowInfo(50, 10, 0);
  layout.SetRowInfo(-1, 10, 0);
  int current = 0, minimum = 0;
  // Rows 0 to 49 exist at this point, so 50 is the first index past the end. The getters report a
  // bad index by returning false, while the setters above just do nothing.
  EXPECT_FALSE(layout.GetRowInfo(50, current, minimum));
  EXPECT_FALSE(layout.GetSavedColumnInfo(-1, current, minimum));
}

// Deleting needs the active index passed in and out, because removing a row shifts the numbers of
// those below it. A refused delete must leave both the index and the row count as they were.
TEST(SplitLayout, DeletingTheActiveRowMovesToTheNextWrapping) {
  struct Case {
    int rows, deleted, active;
    bool ok;
    int newActive;
  };
  const Case cases[] = {
      {3, 1, 1, true, 1},   // the next row slides into its place
      {3, 2, 2, true, 0},   // the last row wraps to the first
      {3, 0, 2, true, 1},   // an active row below moves up with its row
      {3, 2, 0, true, 0},   // an active row above stays
      {1, 0, 0, false, 0},  // the only row is never deleted
      {3, 3, 0, false, 0},
  };
  for (const Case& c : cases) {
    CSplitLayout layout = Rows(std::vector<int>(static_cast<size_t>(c.rows), 50), {}, 300);
    // The last row gets an ideal size of 0 and so simply takes the rest: three rows in 300 pixels
    // are 50, 50 and 190.
    layout.SetRowInfo(c.rows - 1, 0, 0);
    int active = c.active;
    EXPECT_EQ(layout.DeleteRow(c.deleted, active), c.ok) << c.deleted;
    EXPECT_EQ(active, c.newActive) << c.deleted;
    EXPECT_EQ(layout.RowCount(), c.ok ? c.rows - 1 : c.rows);
    // No Layout call comes between the delete and this check, so DeleteRow has to lay out the
    // remaining rows itself. Two rows are then 50 + 5 + 245.
    EXPECT_EQ(RowsAndBars(layout), 300);
  }
  CSplitLayout columns;
  ASSERT_TRUE(columns.CreateStatic(1, 2));
  columns.Layout(200, 100);
  int active = 1;
  EXPECT_TRUE(columns.DeleteColumn(1, active));
  EXPECT_EQ(active, 0);
  // The freed column and its bar both go to the one that stays, which fills the full 200.
  EXPECT_EQ(ColumnSizes(columns), (std::vector<int>{200}));
}

// An outer 1x2 splitter whose right pane holds a nested splitter of six
// rows, the pane zoomed sitting in row 5 of it.
struct ZoomTree {
  CSplitLayout outer, inner;
  // The outer grid is laid out first, because the inner one takes its size from the right pane:
  // 600 - 150 - 5 = 445 wide and 400 high.
  ZoomTree() {
    EXPECT_TRUE(outer.CreateStatic(1, 2));
    outer.SetColumnInfo(0, 150, 20);
    outer.Layout(600, 400);
    EXPECT_TRUE(inner.CreateStatic(6, 1));
    // The five heights, 40 to 44, all differ, so a size put back into the wrong row would be
    // caught. Row 5 is left unset and gets 400 - 210 - 25 = 165.
    for (int r = 0; r < 5; ++r) inner.SetRowInfo(r, 40 + r, 10);
    LayInner();
  }
  void LayInner() {
    const SplitRect pane = outer.PaneRect(0, 1);
    inner.Layout(pane.width, pane.height);
  }
};

TEST(SplitLayout, ZoomGivesThePaneTheWholeTreeAndZoomOutRestoresEveryRowAndColumn) {
  ZoomTree tree;
  // Both snapshots must be taken before the zoom, as they are the reference for the saved sizes
  // and for the state after zooming out.
  const SplitSizes outerBefore = tree.outer.SaveSizes();
  const SplitSizes innerBefore = tree.inner.SaveSizes();
  ASSERT_EQ(innerBefore.rowCurrent.size(), 6u);

  CSplitZoomStack zoom;
  // The chain runs from the innermost splitter outwards, each link naming a splitter and the row
  // and column of the pane to enlarge in it. Pane 0, 1 of the outer grid is the one that holds the
  // inner grid.
  ASSERT_TRUE(zoom.ZoomIn({{&tree.inner, 5, 0}, {&tree.outer, 0, 1}}));
  EXPECT_TRUE(tree.outer.IsZoomed());
  EXPECT_TRUE(tree.inner.IsZoomed());
  // Only the bar before it is left: the pane covers the rest of the tab.
  const SplitRect outerPane = tree.outer.PaneRect(0, 1);
  EXPECT_EQ(outerPane.width, 600 - kSplitterBarSize);
  EXPECT_EQ(outerPane.height, 400);
  // The test does not lay out the inner grid again, so ZoomIn has to pass the larger size down.
  // All five bars keep their 5 pixels: 400 - 25 = 375.
  EXPECT_EQ(tree.inner.PaneRect(5, 0).height, 400 - 5 * kSplitterBarSize);
  EXPECT_TRUE(tree.inner.PaneRect(2, 0).height == 0);

  // What a workspace saved now records: the sizes from before the zoom,
  // also after a second change while zoomed.
  tree.inner.SetRowInfo(3, 7, 0);
  for (int r = 0; r < 6; ++r) {
    // Starting the minimum at -1 proves that the call writes it. While zoomed the saved minimum
    // reads 0, although these rows were given 10.
    int current = 0, minimum = -1;
    ASSERT_TRUE(tree.inner.GetSavedRowInfo(r, current, minimum));
    EXPECT_EQ(current, innerBefore.rowCurrent[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(minimum, 0);
  }
  int current = 0, minimum = 0;
  tree.outer.GetSavedColumnInfo(0, current, minimum);
  EXPECT_EQ(current, 150);

  // Zooming out puts back the sizes held since ZoomIn, so the height of 7 set on row 3 in between
  // is lost on purpose in the comparison below.
  zoom.ZoomOut();
  EXPECT_FALSE(tree.outer.IsZoomed());
  EXPECT_FALSE(tree.inner.IsZoomed());
  EXPECT_EQ(tree.outer.SaveSizes(), outerBefore);
  EXPECT_EQ(tree.inner.SaveSizes(), innerBefore) << "rows past the fourth keep their sizes too";
  tree.outer.GetSavedColumnInfo(0, current, minimum);
  EXPECT_EQ(minimum, 20) << "out of zoom the real minimum is reported again";
}

TEST(SplitLayout, ZoomRefusesABrokenChain) {
  ZoomTree tree;
  CSplitZoomStack zoom;
  EXPECT_FALSE(zoom.ZoomIn({}));
  EXPECT_FALSE(zoom.ZoomIn({{nullptr, 0, 0}}));
  // Row 6 is one past the last inner row. The link to the outer grid is good, but one bad link
  // refuses the whole chain, and the inner grid must not be left zoomed.
  EXPECT_FALSE(zoom.ZoomIn({{&tree.inner, 6, 0}, {&tree.outer, 0, 1}}));
  EXPECT_FALSE(zoom.IsZoomed());
  EXPECT_FALSE(tree.inner.IsZoomed());
}

TEST(SplitterBarTrack, OrientationThicknessAndDragLimits) {
  CSplitterBarTrack bar;
  // The longer side decides the direction: 20 by 200 is vertical. The thickness asked for is
  // replaced by 5, and the other three values stay.
  const SplitRect vertical = bar.Create({100, 10, 20, 200});
  EXPECT_EQ(bar.Orientation(), CSplitterBarTrack::kVertical);
  EXPECT_EQ(vertical, (SplitRect{100, 10, 5, 200}));
  // Until limits are set, the bar stays where it is.
  bar.BeginDrag(102);
  EXPECT_EQ(bar.Track(300), 102);
  EXPECT_EQ(bar.EndDrag(), 0);

  // The first two numbers are the room before and after the bar, measured from its middle at 100 +
  // 2 = 102. That gives limits of 102 - 40 = 62 and 102 + 60 = 162.
  bar.MoveBar(40, 60, -1, vertical);
  EXPECT_EQ(bar.LowerLimit(), 62);
  EXPECT_EQ(bar.UpperLimit(), 162);
  bar.BeginDrag(102);
  EXPECT_EQ(bar.Track(130), 130);
  EXPECT_EQ(bar.Track(500), 162);
  EXPECT_EQ(bar.Track(0), 62);
  // EndDrag returns the distance from the start to the last position tracked, after limiting: 62 -
  // 102 = -40. The earlier stops at 130 and 162 do not count.
  EXPECT_EQ(bar.EndDrag(), -40);
  EXPECT_FALSE(bar.IsTracking());

  CSplitterBarTrack horizontal;
  // Wider than high makes a horizontal bar, and here it is the height that becomes 5.
  EXPECT_EQ(horizontal.Create({0, 50, 300, 12}), (SplitRect{0, 50, 300, 5}));
  EXPECT_EQ(horizontal.Orientation(), CSplitterBarTrack::kHorizontal);
  EXPECT_EQ(horizontal.SetStyle(CSplitterBarTrack::kVertical), CSplitterBarTrack::kHorizontal);

  // A bar that was never created has no limits and cannot move either.
  CSplitterBarTrack unset;
  unset.BeginDrag(40);
  EXPECT_EQ(unset.Track(-500), 40);
  EXPECT_EQ(unset.EndDrag(), 0);
}

TEST(SplitterBarTrack, NeighbourWindowsFollowTheBar) {
  const SplitRect window{10, 20, 100, 50};
  // The third argument picks the edge that follows the bar. With 3 the bottom edge moves and the
  // height becomes 50 + 15 = 65. With 4 the top edge moves and the bottom stays at 70: up 15 gives
  // y = 5 and height 65, down 15 gives y = 35 and height 35. With 1 the rectangle comes back
  // unchanged.
  EXPECT_EQ(MoveNeighbourRect(window, 15, 3), (SplitRect{10, 20, 100, 65}));
  EXPECT_EQ(MoveNeighbourRect(window, 15, 4), (SplitRect{10, 5, 100, 65}));
  EXPECT_EQ(MoveNeighbourRect(window, -15, 4), (SplitRect{10, 35, 100, 35}));
  EXPECT_EQ(MoveNeighbourRect(window, 15, 1), window);
}

}  // namespace CV_TEST_NS
