/*
 * Looks up a split command's rows and columns and builds the tree of two-pane splitters for such a
 * grid. The plan is a chain of rows whose leaves are themselves chains of columns. Nothing here
 * touches a window; the caller gets an owned tree.
 */
#include "shell/frame/page_layouts.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<CSplitLayoutCommand, 9> kLayouts = {{
    {ID_SPLIT_2X1, 2, 1, " 2 X 1"},
    {ID_SPLIT_3X1, 3, 1, " 3 X 1"},
    {ID_SPLIT_4X1, 4, 1, " 4 X 1"},
    {ID_SPLIT_1X2, 1, 2, " 1 X 2"},
    {ID_SPLIT_1X3, 1, 3, " 1 X 3"},
    {ID_SPLIT_1X4, 1, 4, " 1 X 4"},
    {ID_SPLIT_2X2, 2, 2, " 2 X 2"},
    {ID_SPLIT_3X3, 3, 3, " 3 X 3"},
    {ID_SPLIT_4X4, 4, 4, " 4 X 4"},
}};

// A chain of `count` panes of one kind: each splitter's first pane is a
// `leaf()` and its second the rest of the chain.
template <typename Leaf>
std::unique_ptr<CSplitPlanNode> MakeChain(CSplitPlanNode::Kind kind, int count, int size, Leaf leaf) {
  if (count <= 1) return leaf();
  auto node = std::make_unique<CSplitPlanNode>();
  node->kind = kind;
  node->firstSize = size;
  node->first = leaf();
  node->second = MakeChain(kind, count - 1, size, leaf);
  return node;
}

}  // namespace

const CSplitLayoutCommand* FindSplitLayoutCommand(int id) {
  for (const auto& layout : kLayouts)
    if (layout.id == id) return &layout;
  return nullptr;
}

CSplitPlan MakeSplitPlan(int rows, int columns, int clientWidth, int clientHeight) {
  CSplitPlan plan;
  // Runs before any field is set, so a refused plan keeps its zeros and null root.
  if (rows < 1 || columns < 1 || rows > kMaxSplitLayoutSide || columns > kMaxSplitLayoutSide) return plan;
  plan.rows = rows;
  plan.columns = columns;
  // The bars come off before the division: three columns lose two bars, then split the rest by
  // three.
  plan.paneWidth = std::max(1, (clientWidth - kSplitLayoutBar * (columns - 1)) / columns);
  plan.paneHeight = std::max(1, (clientHeight - kSplitLayoutBar * (rows - 1)) / rows);
  auto view = [] { return std::make_unique<CSplitPlanNode>(); };
  // Called once per row, as a unique_ptr subtree cannot be shared. A 2 by 3 plan has six views and
  // five splitters.
  auto row = [&] { return MakeChain(CSplitPlanNode::kColumns, columns, plan.paneWidth, view); };
  plan.root = MakeChain(CSplitPlanNode::kRows, rows, plan.paneHeight, row);
  return plan;
}

std::string SplitLayoutTabName(int rows, int columns) { return std::to_string(rows) + "X" + std::to_string(columns); }
