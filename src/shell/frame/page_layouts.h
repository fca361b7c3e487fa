// The split layouts of the Tab menu: a tab of R rows and C columns of empty
// panes, made of nested splitters of two panes each.
#pragma once

#include <memory>
#include <string>

#include "shell/split/split_layout.h"

enum : int {
  ID_SPLIT_2X1 = 33190,
  ID_SPLIT_3X1 = 33191,
  ID_SPLIT_4X1 = 33192,
  ID_SPLIT_1X2 = 33193,
  ID_SPLIT_1X3 = 33194,
  ID_SPLIT_1X4 = 33195,
  ID_SPLIT_2X2 = 33196,
  ID_SPLIT_3X3 = 33197,
  ID_SPLIT_4X4 = 33198,
};

struct CSplitLayoutCommand {
  int id;
  int rows;
  int columns;
  const char* menuText;
};
// The layout of a command id; null for any other id.
const CSplitLayoutCommand* FindSplitLayoutCommand(int id);

// The room a bar between two panes takes when the pane sizes are worked out:
// the splitter's own bar, so that every pane of a layout gets the same share.
inline constexpr int kSplitLayoutBar = kSplitterBarSize;
// The largest layout made: one row and one column fewer than the nesting a
// splitter tree may have.
inline constexpr int kMaxSplitLayoutSide = 8;

// One node of a layout: a view, or a splitter of two panes stacked (rows) or
// side by side (columns) whose first pane is `firstSize` high or wide.
struct CSplitPlanNode {
  enum Kind { kView, kRows, kColumns };
  Kind kind = kView;
  int firstSize = 0;
  std::unique_ptr<CSplitPlanNode> first;
  std::unique_ptr<CSplitPlanNode> second;
};

struct CSplitPlan {
  int rows = 0;
  int columns = 0;
  int paneWidth = 0;
  int paneHeight = 0;
  std::unique_ptr<CSplitPlanNode> root;
};

// The plan of a layout for a tree of the given client size; an empty plan
// (no root) for rows or columns outside 1..kMaxSplitLayoutSide. Pane sizes
// never fall below 1, however small the client area.
CSplitPlan MakeSplitPlan(int rows, int columns, int clientWidth, int clientHeight);

// The tab name of a layout: "%dX%d" of rows and columns.
std::string SplitLayoutTabName(int rows, int columns);
