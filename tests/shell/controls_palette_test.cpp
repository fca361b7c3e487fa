// The palette, line style and pop-up colour tables, the colour offset of the
// icon button and the pictures of the study line kinds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/controls/color_palette.h"
#include "shell/controls/line_style_picture.h"

namespace CV_TEST_NS {

TEST(ColorPaletteTest, EveryIndexHasItsColourAndName) {
  struct Row {
    int index;
    int r, g, b;
    const char* name;
  };
  // Every entry, so that a slip in any row is caught (the stored pages and
  // settings keep only the index).
  const Row rows[] = {
      {0, 0, 0, 0, "Black"},         {1, 0, 0, 160, "Lt Blue"},       {2, 0, 0, 255, "Blue"},
      {3, 0, 160, 0, "Lt Green"},    {4, 0, 255, 255, "Cyan"},        {5, 50, 200, 50, "Green"},
      {6, 111, 70, 70, "Salmon"},    {7, 112, 219, 219, "Turquoise"}, {8, 112, 250, 150, "Aquamarine"},
      {9, 133, 94, 66, "Wood"},      {10, 133, 99, 99, "Rose"},       {11, 140, 120, 83, "Bronze"},
      {12, 142, 35, 107, "Maroon"},  {13, 142, 107, 35, "Sienna"},    {14, 156, 156, 95, "Khaki"},
      {15, 160, 0, 0, "Lt Red"},     {16, 160, 60, 0, "Brown"},       {17, 255, 255, 0, "Yellow"},
      {18, 200, 0, 200, "Purple"},   {19, 208, 208, 208, "Grey"},     {20, 217, 217, 243, "Quartz"},
      {21, 219, 112, 219, "Orchid"}, {22, 234, 173, 234, "Plum"},     {23, 255, 0, 0, "Red"},
      {24, 255, 0, 255, "Magenta"},  {25, 255, 110, 199, "Pink"},     {26, 255, 127, 0, "Orange"},
      {27, 255, 255, 255, "White"},
  };
  for (const Row& row : rows) {
    int index = row.index;
    const COLORREF color = ColorFromIndex(index);
    EXPECT_EQ(index, row.index) << "a valid index stays";
    // Stored as 0x00BBGGRR.
    EXPECT_EQ(color, static_cast<COLORREF>(row.r | row.g << 8 | row.b << 16)) << row.name;
    EXPECT_EQ(ColorNameFromIndex(row.index), row.name);
  }
}

TEST(ColorPaletteTest, IndexesOutsideTheTableFallBack) {
  for (int bad : {-1, 28, 1000, -2147483647 - 1}) {
    int index = bad;
    EXPECT_EQ(ColorFromIndex(index), 0x000000FFu) << bad;  // red
    EXPECT_EQ(index, 23) << "the caller's index is mended";
    EXPECT_EQ(ColorNameFromIndex(bad), "");
  }
}

TEST(ColorPaletteTest, LineStylesAndTheirFallback) {
  const EPenStyle expected[] = {kPenSolid, kPenDash,  kPenDot,   kPenDashDot, kPenDashDotDot,
                                kPenNull,  kPenSolid, kPenSolid, kPenSolid};
  for (int i = 0; i < kLineStyleCount; ++i) {
    int index = i;
    EXPECT_EQ(LineStyleFromIndex(index), expected[i]) << i;
    EXPECT_EQ(index, i);
  }
  for (int bad : {9, -1, 255}) {
    int index = bad;
    EXPECT_EQ(LineStyleFromIndex(index), kPenSolid) << bad;
    EXPECT_EQ(index, 0);
  }
}

TEST(ColorPaletteTest, PopupCellsInOrder) {
  // Spot checks across the table, its ends and the name with its trailing
  // space (the tooltip shows it as it is).
  struct Row {
    int cell;
    int r, g, b;
    const char* name;
  };
  const Row rows[] = {{0, 0, 0, 0, "Black"},
                      {1, 165, 42, 0, "Brown"},
                      {7, 40, 40, 40, "Dark grey"},
                      {15, 102, 102, 102, "Grey - 40"},
                      {22, 128, 0, 128, "Violet"},
                      {30, 72, 0, 72, "Plum"},
                      {35, 152, 251, 152, "Pale green "},
                      {39, 255, 255, 255, "White"}};
  for (const Row& row : rows) {
    const CPopupColor* cell = PopupColor(row.cell);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->color, MakeColorRef(row.r, row.g, row.b)) << row.cell;
    EXPECT_STREQ(cell->name, row.name);
  }
  EXPECT_EQ(PopupColor(-1), nullptr);
  EXPECT_EQ(PopupColor(40), nullptr);
  // The automatic colour is in no cell, so it can never be mistaken for one.
  std::set<std::string> names;
  for (int i = 0; i < kPopupColorCount; ++i) {
    EXPECT_NE(PopupColor(i)->color, kAutomaticColor);
    names.insert(PopupColor(i)->name);
  }
  EXPECT_EQ(names.size(), 40u) << "every cell has its own tooltip";
}

TEST(ColorPaletteTest, OffsetKeepsTheShade) {
  struct Row {
    COLORREF color;
    int offset;
    COLORREF expected;
  };
  const Row rows[] = {
      {MakeColorRef(212, 208, 200), 30, MakeColorRef(242, 238, 230)},  // button face brightened
      {MakeColorRef(240, 250, 230), 30, MakeColorRef(245, 255, 235)},  // green stops at 255
      {MakeColorRef(255, 255, 255), 30, MakeColorRef(255, 255, 255)},  // white cannot brighten
      {MakeColorRef(10, 20, 30), -30, MakeColorRef(0, 10, 20)},        // red stops at 0
      {MakeColorRef(100, 100, 100), -255, MakeColorRef(0, 0, 0)},
      {MakeColorRef(0, 50, 0), -1, MakeColorRef(0, 50, 0)},  // black part blocks darkening
      {MakeColorRef(1, 2, 3), 0, MakeColorRef(1, 2, 3)},
  };
  for (const Row& row : rows) EXPECT_EQ(OffsetColor(row.color, row.offset), row.expected) << row.offset;
}

TEST(LineStylePictureTest, StrokesRiseFallAndRiseAgain) {
  // An item 0..180 wide, 0..20 high: unit (20 - 2) / 6 = 3, step 170 / 17 = 10.
  const CStylePicture strokes = LineStylePicture(6, 0, 0, 180, 20);
  ASSERT_EQ(strokes.lines.size(), 18u);
  const int middle = 10;
  const int heights[18] = {3, 6, 9, 6, 3, 0, -3, -6, -9, -6, -3, 0, 3, 6, 9, 6, 3, 0};  // up is positive
  for (int i = 0; i < 18; ++i) {
    const CStylePolyline& line = strokes.lines[static_cast<size_t>(i)];
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0], (CStylePoint{5 + i * 10, middle}));
    EXPECT_EQ(line[1], (CStylePoint{5 + i * 10, middle - heights[i]})) << i;
  }

  const CStylePicture dots = LineStylePicture(7, 0, 0, 180, 20);
  ASSERT_EQ(dots.dots.size(), 17u);
  EXPECT_TRUE(dots.lines.empty());
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(dots.dots[static_cast<size_t>(i)], (CStylePoint{4 + i * 10, middle - heights[i]}));

  // Bars stand on the bottom edge: unit (20 - 2) / 5 = 3, column step 180 / 9 = 20.
  const CStylePicture bars = LineStylePicture(8, 0, 0, 180, 20);
  ASSERT_EQ(bars.lines.size(), 9u);
  const int amplitude[9] = {1, 2, 3, 4, 5, 4, 3, 2, 1};
  for (int i = 0; i < 9; ++i) {
    const int x = 6 + i * 20, y = 20 - amplitude[i] * 3;
    EXPECT_EQ(bars.lines[static_cast<size_t>(i)], (CStylePolyline{{x - 2, 20}, {x - 2, y}, {x, y}, {x, 20}})) << i;
  }

  for (int other : {0, 5, 9}) {
    const CStylePicture none = LineStylePicture(other, 0, 0, 180, 20);
    EXPECT_TRUE(none.lines.empty() && none.dots.empty()) << other;
  }
}

}  // namespace CV_TEST_NS
