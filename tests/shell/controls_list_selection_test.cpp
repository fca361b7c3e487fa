// The selection rules of the owner-data lists: clicks, Shift ranges, Ctrl
// toggles, Ctrl+A and Shift+arrows, in multiple and single mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/controls/list_selection.h"

namespace CV_TEST_NS {

// One user action: 'c' left click, 'r' right click, 'k' a key moving the
// focus to the row, 't' Ctrl+Space, 'a' Ctrl+A, 'n' a new row count, 'o'
// the program selecting one row.
struct SelectionStep {
  char action;
  // For 'n' this holds the new row count; 't' and 'a' do not use it.
  int row = 0;
  // The two modifiers reach only 'c' and 'k'; the other actions ignore them.
  bool shift = false;
  bool ctrl = false;
};

struct SelectionCase {
  const char* name;
  bool multiple;
  std::vector<SelectionStep> steps;
  std::vector<int> selected;
  int focus;
  int anchor;
  // The focused row if it is selected, else the lowest selected row, else -1. After a Ctrl+click
  // drops row 3 the focus stays on 3, but the current row is 7.
  int current;  // GetCurrentSelected
};

// This must return void because FAIL() leaves the function with a plain return.
void ApplyStep(COwnerListSelection& s, const SelectionStep& step) {
  const COwnerListSelection::Keys keys{step.shift, step.ctrl};
  switch (step.action) {
    case 'c': s.Click(step.row, keys); break;
    case 'r': s.RightClick(step.row); break;
    case 'k': s.MoveFocus(step.row, keys); break;
    case 't': s.ToggleFocused(); break;
    case 'a': s.SelectAll(); break;
    case 'n': s.SetCount(step.row); break;
    case 'o': s.SelectOnly(step.row); break;
    default: FAIL() << step.action;
  }
}

TEST(OwnerListSelection, FollowsTheClickAndKeyRules) {
  // The names fill the shift and ctrl fields in that order, so a step with Ctrl alone needs N
  // first: {'c', 7, N, C}.
  constexpr bool S = true, C = true, N = false;
  // The anchor is the fixed end of a Shift range and stays put while the other end moves: from 4,
  // Shift to 5 gives 4 and 5, then Shift to 3 gives 3 and 4, and 5 is dropped. A Ctrl+click moves
  // the anchor even when it deselects the row. With Ctrl and Shift the range is added to the rest:
  // 1, then Ctrl on 5, then both on 7 give 1, 5, 6, 7. Cutting the list to 5 rows clears a focus
  // on row 8 but keeps an anchor on row 2.
  const SelectionCase cases[] = {
      {"click selects one", true, {{'c', 3}}, {3}, 3, 3, 3},
      {"a second click replaces it", true, {{'c', 3}, {'c', 5}}, {5}, 5, 5, 5},
      {"shift+click takes the range from the anchor", true, {{'c', 3}, {'c', 6, S}}, {3, 4, 5, 6}, 6, 3, 6},
      {"the range works upwards", true, {{'c', 6}, {'c', 2, S}}, {2, 3, 4, 5, 6}, 2, 6, 2},
      {"a new shift+click replaces the range, anchor kept",
       true,
       {{'c', 3}, {'c', 6, S}, {'c', 1, S}},
       {1, 2, 3},
       1,
       3,
       1},
      {"ctrl+click adds and moves the anchor", true, {{'c', 3}, {'c', 7, N, C}}, {3, 7}, 7, 7, 7},
      {"ctrl+click on a selected row drops it", true, {{'c', 3}, {'c', 7, N, C}, {'c', 3, N, C}}, {7}, 3, 3, 7},
      {"ctrl+shift+click adds a range to what is there",
       true,
       {{'c', 1}, {'c', 5, N, C}, {'c', 7, S, C}},
       {1, 5, 6, 7},
       7,
       5,
       7},
      {"shift+click without an anchor selects the row", true, {{'c', 4, S}}, {4}, 4, 4, 4},
      {"a plain click below the rows clears", true, {{'c', 3}, {'c', -1}}, {}, 3, 3, -1},
      {"a ctrl+click below the rows keeps", true, {{'c', 3}, {'c', 10, N, C}}, {3}, 3, 3, 3},
      {"ctrl+A selects every row", true, {{'c', 3}, {'a'}}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3, 3},
      {"shift+down twice from a click", true, {{'c', 4}, {'k', 5, S}, {'k', 6, S}}, {4, 5, 6}, 6, 4, 6},
      {"shift+up past the anchor turns the range", true, {{'c', 4}, {'k', 5, S}, {'k', 3, S}}, {3, 4}, 3, 4, 3},
      {"a plain arrow selects one again", true, {{'c', 4}, {'k', 6, S}, {'k', 7}}, {7}, 7, 7, 7},
      {"ctrl+arrow moves only the focus, ctrl+space toggles",
       true,
       {{'c', 2}, {'k', 3, N, C}, {'k', 4, N, C}, {'t'}},
       {2, 4},
       4,
       4,
       4},
      {"right click on a selected row keeps the selection",
       true,
       {{'c', 2}, {'c', 5, S}, {'r', 3}},
       {2, 3, 4, 5},
       3,
       2,
       3},
      {"right click elsewhere selects that row only", true, {{'c', 2}, {'c', 5, S}, {'r', 8}}, {8}, 8, 8, 8},
      {"right click below the rows changes nothing", true, {{'c', 2}, {'r', -1}}, {2}, 2, 2, 2},
      {"fewer rows drop the selection beyond them", true, {{'c', 2}, {'c', 8, S}, {'n', 5}}, {2, 3, 4}, -1, 2, 2},
      {"the program selecting one row", true, {{'a'}, {'o', 6}}, {6}, 6, 6, 6},
      {"the program selecting none", true, {{'c', 2}, {'o', -1}}, {}, -1, -1, -1},
      {"single mode: shift+click selects one", false, {{'c', 3}, {'c', 6, S}}, {6}, 6, 6, 6},
      {"single mode: ctrl+click selects one", false, {{'c', 3}, {'c', 6, N, C}}, {6}, 6, 6, 6},
      {"single mode: ctrl+A does nothing", false, {{'c', 3}, {'a'}}, {3}, 3, 3, 3},
      {"single mode: shift+arrow moves the one row", false, {{'c', 3}, {'k', 4, S}}, {4}, 4, 4, 4},
      {"single mode: a click below the rows keeps", false, {{'c', 3}, {'c', -1}}, {3}, 3, 3, 3},
  };
  for (const SelectionCase& c : cases) {
    COwnerListSelection s;
    s.SetMultiple(c.multiple);
    // Ten rows are numbered 0 to 9, so a step on row 10 falls below the rows, just as -1 does.
    s.SetCount(10);
    for (const SelectionStep& step : c.steps) ApplyStep(s, step);
    EXPECT_EQ(s.GetSelectedRows(), c.selected) << c.name;
    // The count must agree with the list of rows after every kind of step, including toggles and a
    // reduced row count.
    EXPECT_EQ(s.GetSelectedCount(), static_cast<int>(c.selected.size())) << c.name;
    EXPECT_EQ(s.GetFocus(), c.focus) << c.name;
    EXPECT_EQ(s.GetAnchor(), c.anchor) << c.name;
    EXPECT_EQ(s.GetCurrentSelected(), c.current) << c.name;
  }
}

TEST(OwnerListSelection, ManyRowsAndModeChanges) {
  COwnerListSelection s;
  s.SetMultiple(true);
  s.SetCount(20000);
  s.SelectAll();
  EXPECT_EQ(s.GetSelectedCount(), 20000);
  EXPECT_EQ(s.GetSelectedRows().size(), 20000u);
  // More rows leave the new ones unselected.
  s.SetCount(20005);
  EXPECT_EQ(s.GetSelectedCount(), 20000);
  // Row 20004 is the last of the new rows, while 20005 and -1 do not exist; a row outside the list
  // is reported as not selected.
  EXPECT_FALSE(s.IsSelected(20004));
  EXPECT_FALSE(s.IsSelected(20005));
  EXPECT_FALSE(s.IsSelected(-1));
  // Back to single mode: one row stays, the focused one when it is selected.
  s.Click(7, {false, false});
  // The Shift range covers rows 7 to 12 and leaves the focus on 12 and the anchor on 7, so the
  // check after the mode change can tell which of the two decides the row that stays.
  s.Click(12, {true, false});
  s.SetMultiple(false);
  EXPECT_EQ(s.GetSelectedRows(), (std::vector<int>{12}));
  // No rows at all: nothing is selected and clicks change nothing.
  s.SetCount(0);
  // With a count of 0 even row 0 is outside the list, so the click, the focus move and the toggle
  // must all cope with having no row to act on.
  s.Click(0, {false, false});
  s.MoveFocus(0, {});
  s.ToggleFocused();
  EXPECT_EQ(s.GetSelectedCount(), 0);
  // -1 stands for no row, so callers must test for it before using the result as an index.
  EXPECT_EQ(s.GetCurrentSelected(), -1);
}

}  // namespace CV_TEST_NS
