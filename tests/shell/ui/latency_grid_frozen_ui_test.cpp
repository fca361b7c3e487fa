// Frozen rows and columns of the grid widget, headless: the frozen views
// stay in place and show the first rows and columns while the grid
// scrolls, a current cell is scrolled clear of them, a size dragged in a
// frozen header reaches every view and the core, and unfreezing hides them.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <string>

#include "shell/ui/grid/grid_widget.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Builds a grid of 40 rows and 12 columns with two frozen rows and one frozen column, then drives
// it through scroll bars, headers and core and compares what each view shows. Three more table
// views lie over the grid: one for the frozen rows, one for the frozen column and one for the
// corner they share. The core counts cells from 1 and keeps row 0 and column 0 for headings, while
// the Qt model and header sections count from 0, so core cell (1, 1) is index (0, 0). Events are
// processed after a change before the views are read.
class GridFrozenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGridCore& core = grid.Core();
    for (int c = 1; c <= core.ColCount(); ++c) core.SetValue(0, c, "C" + std::to_string(c));
    for (int r = 1; r <= core.RowCount(); ++r) {
      core.SetValue(r, 0, std::to_string(r));
      for (int c = 1; c <= core.ColCount(); ++c) core.SetValue(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    CGridStyle frozen;
    frozen.interior = CGridColor{255, 255, 192};
    // Ranges are given as top, left, bottom, right: first rows 1 to 2 over the full width, then
    // column 1 over the full height.
    core.SetRangeStyle({1, 1, 2, core.ColCount()}, frozen);
    core.SetRangeStyle({1, 1, core.RowCount(), 1}, frozen);
    // The check of the frozen rows view's geometry counts on these 30 pixels of row headings.
    core.SetColWidth(0, 30);
    grid.setFixedSize(360, 220);
    core.SetFrozenRows(2);
    core.SetFrozenCols(1);
    grid.show();
    QCoreApplication::processEvents();
  }

  CGridWidget grid{nullptr, 40, 12};
};

TEST_F(GridFrozenTest, FrozenPartsStayWhileTheRestScrolls) {
  ASSERT_NE(grid.FrozenRowsView(), nullptr);
  ASSERT_NE(grid.FrozenColsView(), nullptr);
  ASSERT_NE(grid.FrozenCornerView(), nullptr);
  EXPECT_EQ(grid.FrozenHeight(), 2 * CGridCore::kDefaultRowHeight);
  EXPECT_EQ(grid.FrozenWidth(), CGridCore::kDefaultColWidth);
  const QRect vp = grid.viewport()->geometry();
  // The rows view carries the row headings itself, so it starts 30 pixels left of the viewport and
  // is 30 wider.
  EXPECT_EQ(grid.FrozenRowsView()->geometry(), QRect(vp.left() - 30, vp.top(), vp.width() + 30, grid.FrozenHeight()));
  EXPECT_EQ(grid.FrozenColsView()->geometry().left(), vp.left());
  EXPECT_EQ(grid.FrozenColsView()->geometry().width(), grid.FrozenWidth());
  EXPECT_FALSE(testsupport::GrabToPng(grid, "latency_grid_frozen_top").empty());

  grid.verticalScrollBar()->setValue(10);
  grid.horizontalScrollBar()->setValue(4);
  QCoreApplication::processEvents();
  EXPECT_FALSE(testsupport::GrabToPng(grid, "latency_grid_frozen_scrolled").empty());

  // Across the top: data rows 1 and 2 with the columns scrolled into view.
  QTableView* top = grid.FrozenRowsView();
  // Five pixels past the frozen column, since the corner view takes the width before it.
  const int x = grid.FrozenWidth() + 5;
  const QModelIndex topLeft = top->indexAt(QPoint(x, 5));
  EXPECT_EQ(topLeft.row(), 0);
  EXPECT_EQ(topLeft.column(), grid.columnAt(x));
  // Agreeing with the grid would also hold if neither had scrolled; model column 4 or higher, core
  // column 5 or higher, shows that both moved.
  EXPECT_GT(topLeft.column(), 3);
  EXPECT_EQ(top->indexAt(QPoint(x, CGridCore::kDefaultRowHeight + 5)).row(), 1);
  // Down the side: column 1 with the rows scrolled into view.
  QTableView* side = grid.FrozenColsView();
  const QModelIndex sideCell = side->indexAt(QPoint(5, grid.FrozenHeight() + 5));
  EXPECT_EQ(sideCell.column(), 0);
  EXPECT_EQ(sideCell.row(), grid.rowAt(grid.FrozenHeight() + 5));
  EXPECT_GT(sideCell.row(), 9);
  // The corner does not move.
  QTableView* corner = grid.FrozenCornerView();
  EXPECT_EQ(corner->indexAt(QPoint(5, 5)), grid.Model().index(0, 0));
  EXPECT_EQ(corner->verticalScrollBar()->value(), 0);
  EXPECT_EQ(corner->horizontalScrollBar()->value(), 0);
  // The frozen views' headers name what they show.
  EXPECT_EQ(side->horizontalHeader()->logicalIndexAt(5), 0);
  EXPECT_EQ(top->verticalHeader()->logicalIndexAt(5), 0);
}

TEST_F(GridFrozenTest, ACurrentCellIsScrolledClearOfTheFrozenParts) {
  grid.verticalScrollBar()->setValue(12);
  grid.horizontalScrollBar()->setValue(6);
  QCoreApplication::processEvents();
  // Each cell starts from where the one before left the grid. (3, 2) is the first cell outside the
  // frozen parts and (40, 12) the last of the grid.
  const struct { int row, col; } cells[] = {{6, 6}, {14, 8}, {3, 2}, {40, 12}};
  for (const auto& c : cells) {
    const QModelIndex index = grid.IndexOf(c.row, c.col);
    grid.setCurrentIndex(index);
    grid.scrollTo(index);
    const QRect rect = grid.visualRect(index);
    // Rectangles are in viewport pixels, and the frozen views cover the first FrozenHeight() and
    // FrozenWidth() of them, so a cell inside the viewport could still lie beneath them.
    EXPECT_GE(rect.top(), grid.FrozenHeight()) << c.row << "," << c.col;
    EXPECT_GE(rect.left(), grid.FrozenWidth()) << c.row << "," << c.col;
    EXPECT_LE(rect.bottom(), grid.viewport()->height()) << c.row << "," << c.col;
  }
}

TEST_F(GridFrozenTest, SizesDraggedInAFrozenHeaderReachEveryView) {
  std::vector<std::pair<int, int>> stored;
  QObject::connect(&grid, &CGridWidget::sectionSizeStored, [&](Qt::Orientation o, int index, int px) {
    // Rows are stored with a negated index, so one list keeps both kinds in order: column 1 at 90
    // gives {1, 90}, row 2 at 30 gives {-2, 30}.
    stored.push_back({o == Qt::Horizontal ? index : -index, px});
  });
  grid.FrozenCornerView()->horizontalHeader()->resizeSection(0, 90);
  grid.FrozenRowsView()->verticalHeader()->resizeSection(1, 30);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid.Core().ColWidth(1), 90);
  EXPECT_EQ(grid.Core().RowHeight(2), 30);
  // One report per drag: passing the size on to the other views must not raise more.
  EXPECT_EQ((stored), (std::vector<std::pair<int, int>>{{1, 90}, {-2, 30}}));
  EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 90);
  EXPECT_EQ(grid.FrozenColsView()->horizontalHeader()->sectionSize(0), 90);
  EXPECT_EQ(grid.verticalHeader()->sectionSize(1), 30);
  EXPECT_EQ(grid.FrozenColsView()->verticalHeader()->sectionSize(1), 30);
  EXPECT_EQ(grid.FrozenColsView()->width(), 90);
  EXPECT_EQ(grid.FrozenRowsView()->height(), CGridCore::kDefaultRowHeight + 30);

  // Sizes and hidden rows set on the core reach the frozen views too.
  grid.Core().SetRowHidden(1, true);
  QCoreApplication::processEvents();
  EXPECT_TRUE(grid.FrozenRowsView()->verticalHeader()->isSectionHidden(0));
  // Row 1 is hidden and adds nothing, which leaves the 30 pixels of row 2.
  EXPECT_EQ(grid.FrozenRowsView()->height(), 30);
}

TEST_F(GridFrozenTest, UnfreezingHidesTheViews) {
  grid.Core().SetFrozenRows(0);
  QCoreApplication::processEvents();
  // The corner needs frozen rows as well as frozen columns, so it goes with the rows view while
  // the columns view stays.
  EXPECT_FALSE(grid.FrozenRowsView()->isVisible());
  EXPECT_FALSE(grid.FrozenCornerView()->isVisible());
  EXPECT_TRUE(grid.FrozenColsView()->isVisible());
  // The column view now shows every row from the top.
  EXPECT_EQ(grid.FrozenHeight(), 0);
  grid.Core().SetFrozenCols(0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(grid.FrozenColsView()->isVisible());
}

TEST_F(GridFrozenTest, FrozenCellsAreEditedInTheViewThatShowsThem) {
  CGridStyle edit;
  edit.control = EGridControl::Edit;
  grid.Core().SetStandardStyle(edit);
  grid.horizontalScrollBar()->setValue(3);
  grid.verticalScrollBar()->setValue(5);
  QCoreApplication::processEvents();
  // One cell for each view: frozen by row, by column, by both, by neither. No view occurs twice,
  // so an editor left from an earlier cell cannot pass for the new one.
  const struct {
    int row, col;
    QTableView* view;
  } cells[] = {
      {1, 6, grid.FrozenRowsView()}, {12, 1, grid.FrozenColsView()}, {2, 1, grid.FrozenCornerView()}, {12, 6, &grid}};
  for (const auto& c : cells) {
    const QModelIndex index = grid.IndexOf(c.row, c.col);
    grid.setCurrentIndex(index);
    grid.edit(index);
    QCoreApplication::processEvents();
    // Qt makes an item editor a child of the viewport of the view that opened it, so this search
    // tells which view took the edit, although edit() was called on the grid.
    auto* editor = c.view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << c.row << "," << c.col;
    EXPECT_TRUE(editor->isVisible()) << c.row << "," << c.col;
  }
}

}  // namespace CV_TEST_NS
