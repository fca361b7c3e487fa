#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/grid/grid_core.h"

namespace CV_TEST_NS {

constexpr CGridColor kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGrey{175, 175, 175};

// Records what the core reports.
struct Recorder : IGridCoreListener {
  std::vector<CGridRange> cells;
  int layouts = 0;
  int sizes = 0;
  void OnGridCellsChanged(const CGridRange& c) override { cells.push_back(c); }
  void OnGridLayoutChanged() override { ++layouts; }
  void OnGridSizesChanged() override { ++sizes; }
};

// A grid whose cell (r, c) reads "r,c".
void Fill(CGridCore& grid) {
  for (int r = 0; r <= grid.RowCount(); ++r)
    for (int c = 0; c <= grid.ColCount(); ++c) grid.SetValue(r, c, std::to_string(r) + "," + std::to_string(c));
}

std::string Column(const CGridCore& grid, int col) {
  std::string out;
  for (int r = 1; r <= grid.RowCount(); ++r) out += grid.Value(r, col) + ";";
  return out;
}

TEST(GridCoreTest, StylesComposeFromStandardThroughHeaderColumnRowToCell) {
  CGridCore grid(3, 3);
  CGridStyle standard;
  standard.interior = kRed;
  standard.control = EGridControl::Static;
  standard.hAlign = EGridHAlign::Right;
  grid.SetStandardStyle(standard);
  CGridStyle header;
  header.interior = kGrey;
  header.frame = EGridFrame::Raised;
  grid.SetColumnHeaderStyle(header);
  CGridStyle column;
  column.interior = kGreen;
  column.hAlign = EGridHAlign::Left;
  grid.SetColumnStyle(2, column);
  CGridStyle row;
  row.interior = kBlue;
  grid.SetRowStyle(3, row);
  CGridStyle cell;
  cell.control = EGridControl::Edit;
  grid.SetCellStyle(3, 2, cell);
  CGridStyle more;
  more.readOnly = true;
  grid.SetCellStyle(3, 2, more);  // merged with what the cell has

  EXPECT_EQ(grid.Look(1, 1).interior, kRed);
  EXPECT_EQ(grid.Look(1, 1).hAlign, EGridHAlign::Right);
  EXPECT_EQ(grid.Look(0, 1).interior, kGrey);
  EXPECT_EQ(grid.Look(0, 1).frame, EGridFrame::Raised);
  EXPECT_EQ(grid.Look(1, 0).frame, EGridFrame::None);  // row headers have their own base
  EXPECT_EQ(grid.Look(0, 2).interior, kGrey);          // column and row styles leave the headers alone
  EXPECT_EQ(grid.Look(1, 2).hAlign, EGridHAlign::Left);
  const CGridLook look = grid.Look(3, 2);
  EXPECT_EQ(look.interior, kBlue);  // row over column
  EXPECT_EQ(look.control, EGridControl::Edit);
  EXPECT_TRUE(look.readOnly);
  EXPECT_FALSE(look.Editable());
  EXPECT_EQ(look.hAlign, EGridHAlign::Left);

  // Without merge the cell's style is replaced.
  CGridStyle only;
  only.textColor = kRed;
  grid.SetCellStyle(3, 2, only, false);
  EXPECT_EQ(grid.Look(3, 2).control, EGridControl::Static);
  EXPECT_EQ(grid.Look(3, 2).textColor, kRed);

  // Arrow cells take typing only where the grid allows it; read-only wins.
  CGridStyle arrow;
  arrow.control = EGridControl::ArrowEdit;
  grid.SetCellStyle(1, 1, arrow);
  arrow.readOnly = true;
  grid.SetCellStyle(1, 2, arrow);
  EXPECT_FALSE(grid.Look(1, 1).Editable());
  grid.SetArrowEditsWritable(true);
  EXPECT_TRUE(grid.Look(1, 1).Editable());
  EXPECT_FALSE(grid.Look(1, 2).Editable());
  EXPECT_FALSE(grid.Look(2, 1).Editable());  // a static cell stays static
}

TEST(GridCoreTest, OutOfRangeCallsAreHarmless) {
  CGridCore grid(2, 2);
  EXPECT_FALSE(grid.SetValue(3, 1, "x"));
  EXPECT_FALSE(grid.SetValue(-1, 1, "x"));
  EXPECT_EQ(grid.Value(9, 9), "");
  EXPECT_FALSE(grid.SetCellStyle(1, 3, CGridStyle{}));
  EXPECT_FALSE(grid.InsertRows(4));
  EXPECT_FALSE(grid.RemoveRows(0, 1));  // the header row stays
  EXPECT_FALSE(grid.RemoveCols(2, 3));
  EXPECT_FALSE(grid.MoveRows(1, 3, 1));
  EXPECT_EQ(grid.RowHeight(7), 0);
  EXPECT_TRUE(grid.SortRows({{5, false, false, EGridSortType::Auto}}).size() == 2);  // empty keys: order kept
  EXPECT_EQ(grid.CopyText({-1, 0, 5}, {9}), "\n");
  EXPECT_EQ(grid.RowCount(), 2);
}

TEST(GridCoreTest, CoversAreRefusedReplacedAndFollowStructuralEdits) {
  CGridCore grid(6, 4);
  EXPECT_FALSE(grid.SetCovered({1, 1, 1, 1}));  // a single cell
  EXPECT_FALSE(grid.SetCovered({5, 1, 7, 2}));  // outside
  EXPECT_FALSE(grid.SetCovered({3, 2, 2, 2}));  // inverted
  ASSERT_TRUE(grid.SetCovered({2, 1, 3, 2}));
  ASSERT_TRUE(grid.SetCovered({5, 3, 6, 4}));
  EXPECT_EQ(grid.CoveringRange(3, 2), (CGridRange{2, 1, 3, 2}));
  EXPECT_FALSE(grid.CoveringRange(4, 1));

  // An overlapping cover replaces the old one.
  ASSERT_TRUE(grid.SetCovered({3, 2, 4, 3}));
  EXPECT_FALSE(grid.CoveringRange(2, 1));
  EXPECT_EQ(grid.CoveredRanges().size(), 2u);

  // Rows inserted inside a cover grow it; above it move it.
  grid.InsertRows(4, 2);  // cover {3..4} -> {3..6}; {5..6} -> {7..8}
  EXPECT_EQ(grid.CoveringRange(3, 2), (CGridRange{3, 2, 6, 3}));
  EXPECT_EQ(grid.CoveringRange(8, 4), (CGridRange{7, 3, 8, 4}));
  // Removing rows shrinks a cover and drops one reduced to a single cell.
  grid.RemoveRows(4, 5);
  EXPECT_EQ(grid.CoveringRange(3, 2), (CGridRange{3, 2, 4, 3}));
  grid.RemoveRows(6, 6);  // {5..6} x {3..4} keeps row 5: still two cells wide
  EXPECT_EQ(grid.CoveringRange(5, 4), (CGridRange{5, 3, 5, 4}));
  grid.RemoveCols(4, 4);  // now a single cell: gone
  EXPECT_FALSE(grid.CoveringRange(5, 3));
  EXPECT_TRUE(grid.RemoveCovered(3, 2));
  EXPECT_FALSE(grid.RemoveCovered(3, 2));
  EXPECT_TRUE(grid.CoveredRanges().empty());
}

TEST(GridCoreTest, InsertAndRemoveKeepCellsWithTheirNeighbours) {
  CGridCore grid(3, 3);
  Fill(grid);
  CGridStyle red;
  red.interior = kRed;
  grid.SetCellStyle(2, 2, red);
  ASSERT_TRUE(grid.InsertCols(2));
  EXPECT_EQ(grid.ColCount(), 4);
  EXPECT_EQ(grid.Value(2, 3), "2,2");
  EXPECT_EQ(grid.Value(2, 2), "");
  EXPECT_EQ(grid.Look(2, 3).interior, kRed);
  ASSERT_TRUE(grid.InsertRows(1));
  EXPECT_EQ(grid.Value(3, 3), "2,2");
  EXPECT_EQ(grid.Value(0, 3), "0,2");  // the header row does not move
  ASSERT_TRUE(grid.RemoveRows(1, 2));
  ASSERT_TRUE(grid.RemoveCols(2, 2));
  EXPECT_EQ(grid.Value(1, 2), "2,2");
  EXPECT_EQ(grid.RowCount(), 2);
  grid.SetRowCount(5);
  EXPECT_EQ(grid.Value(5, 3), "");
}

TEST(GridCoreTest, MovingRowsTakesValuesStylesAndHeights) {
  struct Case {
    int first, last, dest;
    bool moved;
    const char* column;
  };
  const Case cases[] = {
      {2, 3, 1, true, "2,1;3,1;1,1;4,1;5,1;"},   // up to the top
      {1, 2, 5, true, "3,1;4,1;1,1;2,1;5,1;"},   // down, before row 5
      {4, 4, 6, true, "1,1;2,1;3,1;5,1;4,1;"},   // to the end
      {2, 3, 2, false, "1,1;2,1;3,1;4,1;5,1;"},  // onto itself
      {2, 3, 4, false, "1,1;2,1;3,1;4,1;5,1;"},  // just below itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "-" + std::to_string(c.last) + " to " + std::to_string(c.dest));
    CGridCore grid(5, 1);
    Fill(grid);
    grid.SetRowHeight(1, 33);
    CGridStyle blue;
    blue.interior = kBlue;
    grid.SetRowStyle(1, blue);
    EXPECT_EQ(grid.MoveRows(c.first, c.last, c.dest), c.moved);
    EXPECT_EQ(Column(grid, 1), c.column);
    for (int r = 1; r <= 5; ++r) {
      const bool wasRowOne = grid.Value(r, 1) == "1,1";
      EXPECT_EQ(grid.RowHeight(r), wasRowOne ? 33 : CGridCore::kDefaultRowHeight);
      EXPECT_EQ(grid.Look(r, 1).interior == kBlue, wasRowOne);
    }
  }
}

TEST(GridCoreTest, SortReturnsTheOldRowsAndStylesTravel) {
  CGridCore grid(3, 2);
  grid.SetValue(1, 1, "30");
  grid.SetValue(2, 1, "10");
  grid.SetValue(3, 1, "20");
  CGridStyle green;
  green.textColor = kGreen;
  grid.SetCellStyle(2, 2, green);
  grid.SetRowHidden(3, true);
  const std::vector<int> order = grid.SortRows({{1, false, false, EGridSortType::Auto}});
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(Column(grid, 1), "10;20;30;");
  EXPECT_EQ(grid.Look(1, 2).textColor, kGreen);
  EXPECT_TRUE(grid.IsRowHidden(2));
}

TEST(GridCoreTest, CopyWritesRowsAndColumnsInTheAskedFormat) {
  CGridCore grid(3, 3);
  Fill(grid);
  EXPECT_EQ(grid.CopyText(CGridRange{1, 1, 2, 2}), "1,1\t1,2\n2,1\t2,2\n");
  // The option chain's format: every cell followed by a comma.
  CGridCopyFormat csv;
  csv.cellSeparator = ",";
  csv.separatorAfterEveryCell = true;
  grid.SetValue(1, 1, "a");
  grid.SetValue(1, 3, "b");
  EXPECT_EQ(grid.CopyText({1}, {1, 3}, csv), "a,b,\n");
  // Hidden rows are skipped; a covered cell shows nothing, its top-left the value.
  grid.SetRowHidden(2, true);
  grid.SetCovered({1, 2, 3, 3});
  EXPECT_EQ(grid.CopyText(CGridRange{0, 1, 3, 3}), "0,1\t0,2\t0,3\na\t1,2\t\n3,1\t\t\n");
}

// A row and a column rewritten cell by cell under the lock (one currency's
// cross rates) come back as the blocks they fill, not cell by cell.
TEST(GridCoreTest, CellsContinuingAWaitingBlockJoinIt) {
  CGridCore grid(12, 12);
  Recorder rec;
  grid.SetListener(&rec);
  {
    CGridUpdateLock lock(grid);
    for (int i = 1; i <= 10; ++i) {
      if (i == 5) continue;
      grid.SetValue(5, i, "r");
      grid.SetValue(i, 5, "c");
    }
    grid.SetValue(5, 2, "again");  // inside a waiting block
  }
  EXPECT_EQ(rec.cells, (std::vector<CGridRange>{{5, 1, 5, 4}, {1, 5, 4, 5}, {5, 6, 5, 10}, {6, 5, 10, 5}}));
}

TEST(GridCoreTest, ReportsExactlyTheChangedCellAndBatchesUnderTheLock) {
  CGridCore grid(500, 20);
  Recorder rec;
  grid.SetListener(&rec);
  grid.SetValue(250, 7, "12.5");
  ASSERT_EQ(rec.cells.size(), 1u);
  EXPECT_EQ(rec.cells[0], (CGridRange{250, 7, 250, 7}));
  grid.SetValue(250, 7, "12.5");  // same text: nothing to repaint
  EXPECT_EQ(rec.cells.size(), 1u);

  rec.cells.clear();
  {
    CGridUpdateLock lock(grid);
    grid.SetValue(1, 1, "a");
    grid.SetValue(2, 2, "b");
    EXPECT_TRUE(rec.cells.empty());
  }
  EXPECT_EQ(rec.cells, (std::vector<CGridRange>{{1, 1, 1, 1}, {2, 2, 2, 2}}));

  // Many changes under the lock come back as their bounding block.
  rec.cells.clear();
  grid.BeginUpdate();
  for (int r = 1; r <= 400; ++r) grid.SetValue(r, 3 + r % 5, "x");
  grid.EndUpdate();
  ASSERT_LE(rec.cells.size(), 256u);
  CGridRange all = rec.cells[0];
  for (const CGridRange& c : rec.cells) {
    all.top = std::min(all.top, c.top);
    all.bottom = std::max(all.bottom, c.bottom);
  }
  EXPECT_EQ(all.top, 1);
  EXPECT_EQ(all.bottom, 400);

  // A structural edit under the lock gives one layout report and no cells.
  rec.cells.clear();
  grid.BeginUpdate();
  grid.BeginUpdate();
  grid.SetValue(1, 1, "b");
  grid.InsertRows(1);
  grid.RemoveRows(1, 1);
  grid.EndUpdate();
  EXPECT_EQ(rec.layouts, 0);
  grid.EndUpdate();
  EXPECT_EQ(rec.layouts, 1);
  EXPECT_TRUE(rec.cells.empty());
  grid.EndUpdate();  // unbalanced: ignored
  // Sizes are their own report.
  grid.SetColWidth(2, 80);
  EXPECT_EQ(rec.sizes, 1);
  EXPECT_EQ(grid.ColWidth(2), 80);
  EXPECT_EQ(grid.ColWidth(3), CGridCore::kDefaultColWidth);
  grid.SetListener(nullptr);
}

TEST(GridCoreTest, ChoiceListsSplitOnLineEnds) {
  EXPECT_EQ(SplitGridChoices("Bid\nAsk\r\n\nL.Trade\n"), (std::vector<std::string>{"Bid", "Ask", "L.Trade"}));
  EXPECT_TRUE(SplitGridChoices("").empty());
}

}  // namespace CV_TEST_NS
