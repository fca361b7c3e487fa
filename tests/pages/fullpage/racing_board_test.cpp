#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "pages/fullpage/racing_board.h"

namespace CV_TEST_NS {

// What the page shows at each place (none: nothing there).
struct ShownValues {
  std::map<int, double> shown;
  std::optional<double> operator()(int at) const {
    const auto it = shown.find(at);
    return it == shown.end() ? std::nullopt : std::optional<double>(it->second);
  }
};

// Paired items ("claim|value"): the smallest claim among values above the
// threshold is the best; a first value only enters, an update replaces.
TEST(RacingBoard, PairsClaimTheBestOnlyAboveTheThreshold) {
  CRacingBoard board;
  board.SetThreshold(5);
  ShownValues page{{{0, 3.0}, {1, 2.5}, {2, 9.0}}};
  board.TakePair(0, 0, "3.0|8", page);
  board.TakePair(1, 0, "2.5|4", page);  // at or under the threshold: no claim
  board.TakePair(2, 0, "9.0|7", page);
  EXPECT_EQ(board.BestIndex(), 0);
  // A first value again claims with its new value but does not replace
  // the old one.
  board.TakePair(1, 0, "1.0|9", page);
  EXPECT_EQ(board.BestIndex(), 1);
  EXPECT_EQ(board.Values().at(1), 4);
  board.TakePair(2, 2, "0.5|6", page);
  EXPECT_EQ(board.BestIndex(), 2);
  EXPECT_TRUE(board.IsAbove(2));
  EXPECT_FALSE(board.IsAbove(1));
  // The best falls under the threshold: the best is picked again from
  // what the page shows of the items still above it (item 2 is out now,
  // item 7 is not on the page).
  page.shown[2] = 1.5;
  board.TakePair(7, 0, "0.1|20", ShownValues{});
  EXPECT_EQ(board.BestIndex(), 7);
  board.TakePair(7, 2, "0.1|2", page);
  EXPECT_EQ(board.BestIndex(), 2) << "item 2 shows 1.5, item 0 shows 3.0";
  board.TakePair(2, 2, "1.5|1", page);
  EXPECT_EQ(board.BestIndex(), 0);
  // Without the bar the value is no pair: nothing changes.
  board.TakePair(0, 2, "3.0", page);
  EXPECT_EQ(board.Values().at(0), 8);
}

// Gadget changes: a change whose indicator was picked claims the best when
// smaller; one without an indicator that was the best gives it up.
TEST(RacingBoard, ChangesWithAnIndicatorClaimTheBest) {
  CRacingBoard board;
  board.SetThreshold(1);
  ShownValues page{{{0, 4.0}, {1, 2.0}}};
  board.Hold(3);
  EXPECT_EQ(board.Values().at(3), 0);
  board.TakeChange(0, 4.0, true, page);
  board.TakeChange(1, 6.0, true, page);
  EXPECT_EQ(board.BestIndex(), 0) << "6 is no smaller than 4";
  board.TakeChange(0, 4.0, false, page);
  EXPECT_EQ(board.BestIndex(), 1) << "picked again: item 1 shows 2.0";
  board.TakeChange(1, 0.5, false, ShownValues{});
  EXPECT_EQ(board.BestIndex(), -1) << "nothing shown above the threshold";
}

TEST(RacingBoard, SlotsAreNumberedFromZeroTo55AndCompareWithTheThreshold) {
  CRacingBoard board;
  board.SetThreshold(2);
  board.SetSlot(0, 3);
  board.SetSlot(55, 1);
  board.SetSlot(56, 9);
  board.SetSlot(-1, 9);
  EXPECT_TRUE(board.IsSlotAbove(0));
  EXPECT_FALSE(board.IsSlotAbove(55));
  EXPECT_FALSE(board.IsSlotAbove(56));
  EXPECT_FALSE(board.IsSlotAbove(-1));
}

}  // namespace CV_TEST_NS
