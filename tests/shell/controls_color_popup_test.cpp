// The colour pop-up's rules without a window: the starting cell, the
// layout and hit testing, arrow keys and the colours it reports.
#include <gtest/gtest.h>

#include "shell/controls/color_popup_model.h"

namespace CV_TEST_NS {

using Model = CColorPopupModel;
// The colour cells are numbered 0 to 39; the two boxes and "no cell" have values of their own, and
// the tables below mix them freely with cell numbers.
constexpr int kAuto = Model::kAutomaticBox;
constexpr int kCustom = Model::kCustomBox;
constexpr int kNone = Model::kNoCell;

// The starting colour is looked for in order: the automatic colour takes its own box if there is
// one, another colour takes the cell that holds it, and what is left goes to the custom box or,
// without that box, to no cell.
TEST(ColorPopupModelTest, StartingCell) {
  struct Row {
    COLORREF initial;
    bool automatic, custom;
    int chosen;
  };
  const Row rows[] = {
      {kAutomaticColor, true, true, kAuto},
      {kAutomaticColor, false, true, kCustom},  // no automatic box: not in any cell either
      {kAutomaticColor, false, false, kNone},
      {MakeColorRef(0, 0, 255), true, true, 13},  // "Blue"
      {MakeColorRef(255, 255, 255), false, false, 39},
      {MakeColorRef(1, 2, 3), true, true, kCustom},  // in none of the cells
      {MakeColorRef(1, 2, 3), true, false, kNone},
  };
  for (const Row& row : rows) {
    const Model model(row.initial, row.automatic, row.custom);
    EXPECT_EQ(model.ChosenCell(), row.chosen) << std::hex << row.initial << " " << row.automatic << row.custom;
    // The chosen cell is only remembered. Nothing is highlighted until a key or the mouse calls
    // for it, which is what FirstKeyLandsOnTheStartingColour relies on.
    EXPECT_EQ(model.HotCell(), kNone);
    EXPECT_EQ(model.CurrentColor(), row.initial);
  }
}

TEST(ColorPopupModelTest, CellSizeShrinksOnlyForWideEdges) {
  EXPECT_EQ(Model::CellSizeForEdge(2), 18);
  EXPECT_EQ(Model::CellSizeForEdge(5), 18);  // 6 pixels of colour left
  EXPECT_EQ(Model::CellSizeForEdge(6), 19);  // 4 left: 2 x 6 + 7
  // An edge of 7 would leave 18 - 2 x 7 - 2 = 2 pixels of colour in a cell of 18, so the size
  // becomes 2 x 7 + 7 = 21.
  EXPECT_EQ(Model::CellSizeForEdge(7), 21);
}

TEST(ColorPopupModelTest, LayoutWithBothBoxes) {
  Model model(kAutomaticColor, true, true);
  const CPopupRect screen{0, 0, 1920, 1080};
  // The cell size and the edge come first, then the text sizes of the two boxes, the wanted window
  // position, the screen and the top of the button. Only the window rectangle is in screen
  // coordinates; the boxes and cells count from the window's own corner.
  model.Layout(18, 2, {60, 13}, {80, 13}, 100, 200, screen, 180);
  // Box: 13 + 4 x 2 + 2 = 23 high. Cells: 8 x 18 + 4 = 148 wide, 5 x 18 + 4 = 94 high.
  EXPECT_EQ(model.AutomaticBoxRect(), (CPopupRect{2, 2, 146, 27}));
  EXPECT_EQ(model.CellRect(0), (CPopupRect{2, 31, 20, 49}));  // below the box: 2 + 23 + 3 x 2
  // Cell 39 is column 7 of row 4, eight cells to a row: left 2 + 7 x 18 = 128, top 31 + 4 x 18 =
  // 103.
  EXPECT_EQ(model.CellRect(39), (CPopupRect{128, 103, 146, 121}));
  EXPECT_EQ(model.CustomBoxRect(), (CPopupRect{2, 123, 146, 148}));
  // The custom box ends at 148, and two margins of 2 below it make the window 152 high, so its
  // bottom is 200 + 152 = 352.
  EXPECT_EQ(model.WindowRect(), (CPopupRect{100, 200, 248, 352}));

  // Without boxes the window is just the cells.
  Model plain(0, false, false);
  plain.Layout(18, 2, {60, 13}, {80, 13}, 100, 200, screen, 180);
  // Only the 94 pixels of the cells count here: the text sizes are passed in but have no effect
  // when the model has no boxes.
  EXPECT_EQ(plain.WindowRect(), (CPopupRect{100, 200, 248, 294}));
  EXPECT_EQ(plain.CellRect(0), (CPopupRect{2, 2, 20, 20}));

  // A long box text widens the window and both boxes.
  Model wide(0, true, true);
  wide.Layout(18, 2, {60, 13}, {200, 13}, 0, 0, screen, 0);
  // The text's 200 pixels plus 4 exceed the 148 of the cells, so the text sets the width. The
  // boxes then end 2 pixels short of the window's right edge.
  EXPECT_EQ(wide.WindowRect().Width(), 204);
  EXPECT_EQ(wide.AutomaticBoxRect().right, 202);
  EXPECT_EQ(wide.CustomBoxRect().right, 202);
}

TEST(ColorPopupModelTest, LayoutStaysOnTheScreen) {
  const CPopupRect screen{0, 0, 1920, 1080};
  struct Row {
    int x, y, buttonTop;
    CPopupRect window;
  };
  // The window is 148 x 94 here. From x 1850 it would end at 1998, so its left moves to 1920 - 148
  // = 1772. From y 1000 it would end at 1094, so its bottom goes to the button's top and its top
  // to 980 - 94 = 886; moving it up just enough to fit would cover the button.
  const Row rows[] = {
      {1850, 100, 80, {1772, 100, 1920, 194}},  // past the right edge: shifted left
      {-30, 100, 80, {0, 100, 148, 194}},       // past the left edge: shifted right
      {100, 1000, 980, {100, 886, 248, 980}},   // past the bottom: above the button
  };
  for (const Row& row : rows) {
    Model model(0, false, false);
    model.Layout(18, 2, {}, {}, row.x, row.y, screen, row.buttonTop);
    EXPECT_EQ(model.WindowRect(), row.window) << row.x << "," << row.y;
  }
  // A second screen to the right is its own bounds.
  Model model(0, false, false);
  // At x 3800 the window would end at 3948, so it is pulled back to 3840. Bounds that began at 0
  // or took only a width would go wrong on this screen.
  model.Layout(18, 2, {}, {}, 3800, 100, CPopupRect{1920, 0, 3840, 1080}, 80);
  EXPECT_EQ(model.WindowRect().right, 3840);
}

TEST(ColorPopupModelTest, HitTestFindsWhatWasLaidOut) {
  Model model(0, true, true);
  model.Layout(18, 2, {60, 13}, {80, 13}, 0, 0, CPopupRect{0, 0, 1920, 1080}, 0);
  for (int cell = 0; cell < Model::kCellCount; ++cell) {
    const CPopupRect r = model.CellRect(cell);
    EXPECT_EQ(model.HitTest(r.left, r.top), cell);
    // Right and bottom edges are exclusive. Cell 0 ends at x 20, where cell 1 begins, so the last
    // pixel of a cell is right - 1 and neighbours share none.
    EXPECT_EQ(model.HitTest(r.right - 1, r.bottom - 1), cell);
  }
  EXPECT_EQ(model.HitTest(50, 10), kAuto);
  EXPECT_EQ(model.HitTest(50, 130), kCustom);
  EXPECT_EQ(model.HitTest(0, 50), kNone);    // left margin
  // The cells end at x 146 and the window at 148. The height of 50 falls within a row of cells, so
  // only the margin can cause the miss.
  EXPECT_EQ(model.HitTest(147, 50), kNone);  // right margin
  EXPECT_EQ(model.HitTest(50, 28), kNone);   // between the automatic box and the cells
  EXPECT_EQ(model.HitTest(-5, -5), kNone);
}

TEST(ColorPopupModelTest, ArrowKeys) {
  using K = Model::EKey;
  struct Row {
    bool automatic, custom;
    int from;
    K key;
    int to;
  };
  // Left and Right walk one ring: automatic box, cells 0 to 39, custom box and round again,
  // skipping a box that is absent. Up and Down move by 8, and a step that leaves the grid goes to
  // the next stop of the ring without keeping its column: Down from 35 would be 43, so it goes to
  // the custom box, else to the automatic box, else to cell 0.
  const Row rows[] = {
      // Down
      {true, true, kAuto, K::kDown, 0},
      {true, true, kCustom, K::kDown, kAuto},
      {false, true, kCustom, K::kDown, 0},
      {true, true, 3, K::kDown, 11},
      {true, true, 35, K::kDown, kCustom},
      {true, false, 35, K::kDown, kAuto},
      {false, false, 35, K::kDown, 0},
      // Up
      {true, true, kAuto, K::kUp, kCustom},
      {true, false, kAuto, K::kUp, 39},
      {true, true, kCustom, K::kUp, 39},
      {true, true, 11, K::kUp, 3},
      {true, true, 3, K::kUp, kAuto},
      {false, true, 3, K::kUp, kCustom},
      {false, false, 3, K::kUp, 39},
      // Right
      {true, true, kAuto, K::kRight, 0},
      {true, true, kCustom, K::kRight, kAuto},
      {false, true, kCustom, K::kRight, 0},
      {true, true, 7, K::kRight, 8},  // wraps to the next row
      {true, true, 39, K::kRight, kCustom},
      {true, false, 39, K::kRight, kAuto},
      {false, false, 39, K::kRight, 0},
      // Left
      {true, true, kAuto, K::kLeft, kCustom},
      {true, false, kAuto, K::kLeft, 39},
      {true, true, kCustom, K::kLeft, 39},
      {true, true, 8, K::kLeft, 7},
      {true, true, 0, K::kLeft, kAuto},
      {false, true, 0, K::kLeft, kCustom},
      {false, false, 0, K::kLeft, 39},
  };
  for (const Row& row : rows) {
    Model model(MakeColorRef(1, 2, 3), row.automatic, row.custom);
    // Without this the key would count as the first one and land on the starting cell. SetHot
    // refuses a box the model lacks, so a row may only start from a box it switches on.
    ASSERT_TRUE(model.SetHot(row.from, nullptr));
    EXPECT_EQ(model.CellAfterKey(row.key), row.to)
        << "from " << row.from << " key " << static_cast<int>(row.key) << " boxes " << row.automatic << row.custom;
  }
}

TEST(ColorPopupModelTest, FirstKeyLandsOnTheStartingColour) {
  Model blue(MakeColorRef(0, 0, 255), true, true);
  // With nothing highlighted yet, the key's direction is ignored and the starting cell itself is
  // the answer, not its neighbour 12.
  EXPECT_EQ(blue.CellAfterKey(Model::EKey::kLeft), 13);
  Model nothing(MakeColorRef(1, 2, 3), false, false);
  // With no starting cell either, the direction decides the end at which the grid is entered: Down
  // at the first cell, Up at the last.
  EXPECT_EQ(nothing.CellAfterKey(Model::EKey::kDown), 0);
  EXPECT_EQ(nothing.CellAfterKey(Model::EKey::kUp), 39);
}

TEST(ColorPopupModelTest, HighlightReportsAndKeepsColours) {
  const COLORREF start = MakeColorRef(1, 2, 3);
  Model model(start, true, true);
  COLORREF hovered = 0;
  ASSERT_TRUE(model.SetHot(13, &hovered));
  EXPECT_EQ(hovered, MakeColorRef(0, 0, 255));
  EXPECT_EQ(model.CurrentColor(), MakeColorRef(0, 0, 255));
  // The false result lets a caller skip work while the mouse moves about within one cell.
  EXPECT_FALSE(model.SetHot(13, &hovered)) << "the same cell again reports nothing";

  ASSERT_TRUE(model.SetHot(kCustom, &hovered));
  EXPECT_EQ(hovered, start) << "the custom box reports the starting colour";
  EXPECT_EQ(model.CurrentColor(), MakeColorRef(0, 0, 255)) << "and leaves the current one";

  ASSERT_TRUE(model.SetHot(kAuto, &hovered));
  EXPECT_EQ(hovered, kAutomaticColor);
  EXPECT_EQ(model.CurrentColor(), kAutomaticColor);

  // Numbers above 39 are folded into the custom box, so HotCell gives back kCustom and not the 57
  // that was passed.
  ASSERT_TRUE(model.SetHot(57, &hovered)) << "past the last cell is the custom box";
  EXPECT_EQ(model.HotCell(), kCustom);

  model.RevertToInitial();
  EXPECT_EQ(model.CurrentColor(), start);

  Model noBoxes(start, false, false);
  EXPECT_FALSE(noBoxes.SetHot(kAuto, &hovered));
  EXPECT_FALSE(noBoxes.SetHot(kCustom, &hovered));
  // 41 is folded into the custom box as well, and as this model has none, the call is refused and
  // the highlight stays as it was.
  EXPECT_FALSE(noBoxes.SetHot(41, &hovered));
  EXPECT_EQ(noBoxes.HotCell(), kNone);
}

}  // namespace CV_TEST_NS
