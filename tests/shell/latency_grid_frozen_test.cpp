// Frozen rows and columns of the grid's cells: the counts the grid keeps,
// how they follow the grid's size, and that a change reaches the widget.
#include <gtest/gtest.h>

#include "shell/grid/grid_core.h"

namespace CV_TEST_NS {

struct CountingListener : IGridCoreListener {
  int cells = 0, layouts = 0, sizes = 0;
  void OnGridCellsChanged(const CGridRange&) override { ++cells; }
  void OnGridLayoutChanged() override { ++layouts; }
  void OnGridSizesChanged() override { ++sizes; }
};

TEST(GridFrozen, CountsFollowTheGridAndChangesAreReported) {
  CGridCore grid(10, 5);
  CountingListener listener;
  grid.SetListener(&listener);
  EXPECT_EQ(grid.FrozenRows(), 0);
  EXPECT_EQ(grid.FrozenCols(), 0);

  grid.SetFrozenRows(2);
  grid.SetFrozenCols(1);
  EXPECT_EQ(grid.FrozenRows(), 2);
  EXPECT_EQ(grid.FrozenCols(), 1);
  EXPECT_EQ(listener.sizes, 2);
  grid.SetFrozenRows(2);  // no change, no report
  EXPECT_EQ(listener.sizes, 2);

  // A count beyond the grid freezes what there is and holds for rows added later.
  grid.SetFrozenRows(4);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.FrozenRows(), 3);
  grid.SetRowCount(8);
  EXPECT_EQ(grid.FrozenRows(), 4);
  grid.RemoveCols(1, 5);
  EXPECT_EQ(grid.FrozenCols(), 0);

  grid.SetFrozenRows(-3);
  EXPECT_EQ(grid.FrozenRows(), 0);

  // The paint lock holds the report back to its end.
  const int before = listener.sizes;
  {
    CGridUpdateLock lock(grid);
    grid.SetFrozenRows(1);
    grid.SetFrozenRows(2);
    EXPECT_EQ(listener.sizes, before);
  }
  EXPECT_GT(listener.sizes + listener.layouts, before);
  EXPECT_EQ(grid.FrozenRows(), 2);
}

}  // namespace CV_TEST_NS
