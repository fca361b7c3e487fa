// The split layouts of the Tab menu as plans of nested two-pane splitters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/frame/page_layouts.h"

namespace CV_TEST_NS {

// The plan read back as a grid: the views of each row, in order. Fails the
// test when the plan is not the expected chain shape (rows outside, columns
// inside, chains nesting in their second pane).
std::vector<int> RowsOf(const CSplitPlanNode* node, int paneWidth, int paneHeight) {
  std::vector<int> rows;
  auto columnsOf = [&](const CSplitPlanNode* row) {
    int count = 1;
    while (row->kind == CSplitPlanNode::kColumns) {
      EXPECT_EQ(row->firstSize, paneWidth);
      EXPECT_EQ(row->first->kind, CSplitPlanNode::kView);
      row = row->second.get();
      ++count;
    }
    EXPECT_EQ(row->kind, CSplitPlanNode::kView);
    return count;
  };
  while (node->kind == CSplitPlanNode::kRows) {
    EXPECT_EQ(node->firstSize, paneHeight);
    EXPECT_NE(node->first->kind, CSplitPlanNode::kRows);
    rows.push_back(columnsOf(node->first.get()));
    node = node->second.get();
  }
  rows.push_back(columnsOf(node));
  return rows;
}

int Depth(const CSplitPlanNode* node) {
  if (node->kind == CSplitPlanNode::kView) return 0;
  return 1 + std::max(Depth(node->first.get()), Depth(node->second.get()));
}

TEST(FramePageLayouts, EveryCommandMakesItsGridOfEmptyPanes) {
  const struct {
    int id;
    int rows, columns;
    const char* menu;
    const char* tabName;
  } cases[] = {
      {33190, 2, 1, " 2 X 1", "2X1"}, {33191, 3, 1, " 3 X 1", "3X1"}, {33192, 4, 1, " 4 X 1", "4X1"},
      {33193, 1, 2, " 1 X 2", "1X2"}, {33194, 1, 3, " 1 X 3", "1X3"}, {33195, 1, 4, " 1 X 4", "1X4"},
      {33196, 2, 2, " 2 X 2", "2X2"}, {33197, 3, 3, " 3 X 3", "3X3"}, {33198, 4, 4, " 4 X 4", "4X4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const CSplitLayoutCommand* command = FindSplitLayoutCommand(c.id);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->rows, c.rows);
    EXPECT_EQ(command->columns, c.columns);
    EXPECT_STREQ(command->menuText, c.menu);
    EXPECT_EQ(SplitLayoutTabName(command->rows, command->columns), c.tabName);

    const CSplitPlan plan = MakeSplitPlan(command->rows, command->columns, 800, 600);
    ASSERT_NE(plan.root, nullptr);
    EXPECT_EQ(plan.paneWidth, (800 - kSplitterBarSize * (c.columns - 1)) / c.columns);
    EXPECT_EQ(plan.paneHeight, (600 - kSplitterBarSize * (c.rows - 1)) / c.rows);
    EXPECT_EQ(RowsOf(plan.root.get(), plan.paneWidth, plan.paneHeight), std::vector<int>(c.rows, c.columns));
    // A chain of binary splitters: rows - 1 levels, then columns - 1 in each row.
    EXPECT_EQ(Depth(plan.root.get()), c.rows - 1 + c.columns - 1);
  }
  EXPECT_EQ(FindSplitLayoutCommand(33189), nullptr);
  EXPECT_EQ(FindSplitLayoutCommand(33199), nullptr);
}

TEST(FramePageLayouts, SizesAndBounds) {
  // 2x2 in 405x305 with 5-pixel bars: two panes of 200 by 150.
  static_assert(kSplitterBarSize == 5);
  CSplitPlan plan = MakeSplitPlan(2, 2, 405, 305);
  EXPECT_EQ(plan.paneWidth, 200);
  EXPECT_EQ(plan.paneHeight, 150);
  // A tree with no room yet (a hidden tab) still gets panes of at least 1.
  plan = MakeSplitPlan(4, 4, 0, 10);
  EXPECT_EQ(plan.paneWidth, 1);
  EXPECT_EQ(plan.paneHeight, 1);
  // One pane is a view with no splitter in the plan.
  plan = MakeSplitPlan(1, 1, 100, 100);
  ASSERT_NE(plan.root, nullptr);
  EXPECT_EQ(plan.root->kind, CSplitPlanNode::kView);
  // Shapes the splitter tree could not nest give no plan.
  for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {-2, 2}, {kMaxSplitLayoutSide + 1, 1}, {1, 50}})
    EXPECT_EQ(MakeSplitPlan(r, c, 800, 600).root, nullptr) << r << "x" << c;
  EXPECT_NE(MakeSplitPlan(kMaxSplitLayoutSide, kMaxSplitLayoutSide, 800, 600).root, nullptr);
}

}  // namespace CV_TEST_NS
