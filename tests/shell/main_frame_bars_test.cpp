// The rules of the frame's bars and tooltip: the chevron's list of hidden
// buttons, menu images and mnemonics, and the tooltip's moves and placement.
#include <gtest/gtest.h>

#include "shell/frame_bars.h"

namespace CV_TEST_NS {

using namespace framebars;

TEST(MainFrameBars, ChevronListsOnlyTheButtonsCutOff) {
  // Four 23-pixel buttons with a separator after the second.
  const std::vector<BarButton> bar = {
      {10641, 0, 23}, {10642, 23, 46}, {0, 46, 52}, {10643, 52, 75, false}, {10644, 75, 98}};
  struct Case {
    int visible;
    std::vector<ChevronItem> expected;
  };
  const Case cases[] = {
      {98, {}},                               // everything shows: no drop-down
      {200, {}},                              //
      {80, {{10644, true}}},                  // the last one is partly cut
      {60, {{10643, false}, {10644, true}}},  // a leading separator is not listed
      {30, {{10642, true}, {0, true}, {10643, false}, {10644, true}}},
      {0, {{10641, true}, {10642, true}, {0, true}, {10643, false}, {10644, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.visible);
    EXPECT_EQ(ChevronItems(bar, c.visible), c.expected);
  }
  // A separator at the end is dropped.
  EXPECT_EQ(ChevronItems({{1, 0, 10}, {0, 10, 16}}, 5), (std::vector<ChevronItem>{{1, true}}));
}

TEST(MainFrameBars, MenuImagesCountButtonsAcrossBarsAndMnemonics) {
  const std::vector<std::vector<int>> bars = {{10640, 0, 0}, {10641, 10642, 0, 10644}, {10806}};
  EXPECT_EQ(ImageIndexOf(10640, bars), 0);
  EXPECT_EQ(ImageIndexOf(10642, bars), 2);
  EXPECT_EQ(ImageIndexOf(10644, bars), 3);
  EXPECT_EQ(ImageIndexOf(10806, bars), 4);
  EXPECT_EQ(ImageIndexOf(99, bars), -1);
  EXPECT_EQ(ImageIndexOf(0, bars), -1);

  EXPECT_EQ(MnemonicOf("&File"), 'F');
  EXPECT_EQ(MnemonicOf("Save &as..."), 'A');
  EXPECT_EQ(MnemonicOf("Fish && &chips"), 'C');
  EXPECT_EQ(MnemonicOf("No mnemonic"), 0);
  EXPECT_EQ(MnemonicOf("Trailing &"), 0);
}

TEST(MainFrameBars, ToolTipMovesOnlyToAnotherPoint) {
  CToolTipState tip;
  bool hide = false;
  ASSERT_TRUE(tip.Show({10, 10}, "Bid 62.00", false, false, hide));
  EXPECT_TRUE(hide);
  // The same point with another text changes nothing.
  EXPECT_FALSE(tip.Show({10, 10}, "Ask 62.05", true, false, hide));
  EXPECT_EQ(tip.GetText(), "Bid 62.00");
  EXPECT_FALSE(tip.IsBold());
  // Another point with the same text (any case) moves it without hiding.
  EXPECT_TRUE(tip.Show({40, 12}, "BID 62.00", false, true, hide));
  EXPECT_FALSE(hide);
  EXPECT_EQ(tip.GetAnchor(), (CToolTipState::Point{40, 12}));
  EXPECT_TRUE(tip.IsUtf8());
  // Another point with another text hides it first.
  EXPECT_TRUE(tip.Show({50, 12}, "Volume", true, false, hide));
  EXPECT_TRUE(hide);
  EXPECT_TRUE(tip.IsBold());
  EXPECT_TRUE(tip.Hide());
  EXPECT_FALSE(tip.Hide());
}

TEST(MainFrameBars, ToolTipPlacementStaysInsideTheClientArea) {
  CToolTipState tip;
  bool hide = false;
  struct Case {
    int x, y;
    int expectX, expectY;
  };
  // A 100 x 40 tip in a 400 x 300 client area.
  const Case cases[] = {
      {10, 10, 10, 40},      // right of and below the anchor
      {350, 10, 250, 40},    // would pass the right edge: left of it
      {10, 250, 10, 210},    // would pass the bottom: above it
      {300, 230, 300, 260},  // exactly at the edges still fits
      {301, 231, 201, 191},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    tip.Show({c.x, c.y}, "t", false, false, hide);
    EXPECT_EQ(tip.Place(100, 40, 400, 300), (CToolTipState::Point{c.expectX, c.expectY}));
  }
  EXPECT_EQ(CToolTipState::SplitLines("a\r\nbb\rccc\nd"), (std::vector<std::string>{"a", "bb", "ccc", "d"}));
  EXPECT_EQ(CToolTipState::SplitLines(""), (std::vector<std::string>{""}));
}

}  // namespace CV_TEST_NS
