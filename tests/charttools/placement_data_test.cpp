// Where a study goes: pane and scale-side codes, and the check that a
// study is not put below an empty pane.
#include <gtest/gtest.h>

#include "chart/chart_view.h"
#include "charttools/chart_placement.h"

namespace CV_TEST_NS {

TEST(PlacementData, StartsOnTheMainPaneWithTheRightScale) {
  CChartPlacementData data;
  EXPECT_EQ(data.GetChartPosition(), 0);
  EXPECT_EQ(data.GetAxisPosition(), 11);
  // The list entry is the scale code less 10: codes 10, 11 and 12 are entries 0, 1 and 2.
  EXPECT_EQ(data.AxisSelection(), 1);
  EXPECT_EQ(CChartPlacementData::PaneEntryText(0), "Set chart at the main segment");
  EXPECT_EQ(CChartPlacementData::PaneEntryText(5), "Set chart at the sixth segment");
  EXPECT_EQ(CChartPlacementData::AxisEntryText(2), "Scale display on left and right");
  EXPECT_EQ(CChartPlacementData::PaneEntryText(6), "");
}

TEST(PlacementData, PositionsInAndOutOfRange) {
  // Panes 0 to 5 are kept. Any other number tried, 6 and -1 just outside included, falls back to
  // the main pane.
  const struct {
    int pane;
    int position;
    int selection;
  } panes[] = {{0, 0, 0}, {3, 3, 3}, {5, 5, 5}, {6, 0, 0}, {-1, 0, 0}, {105, 0, 0}};
  for (const auto& c : panes) {
    CChartPlacementData data;
    data.SetChartPosition(c.pane);
    EXPECT_EQ(data.GetChartPosition(), c.position) << c.pane;
    EXPECT_EQ(data.PaneSelection(), c.selection) << c.pane;
  }
  // A code outside 10 to 12 becomes the default 11, not the nearest valid code: 9 gives 11, not
  // 10.
  const struct {
    int code;
    int kept;
  } axes[] = {{10, 10}, {12, 12}, {9, 11}, {13, 11}, {0, 11}};
  for (const auto& c : axes) {
    CChartPlacementData data;
    data.SetAxisPosition(c.code);
    EXPECT_EQ(data.GetAxisPosition(), c.kept) << c.code;
    EXPECT_GE(data.AxisSelection(), 0);
    EXPECT_LT(data.AxisSelection(), CChartPlacementData::kAxisEntries);
  }
  // A pane code written from outside the list reads as the main pane.
  CChartPlacementData data;
  // Written past the setter. Reading it gives 0 but does not repair the field, which still holds
  // 130 below.
  data.m_paneCode = 130;
  EXPECT_EQ(data.GetChartPosition(), 0);
  data.SelectPaneEntry(7);
  EXPECT_EQ(data.m_paneCode, 130) << "a pick outside the list changes nothing";
  data.SelectAxisEntry(0);
  EXPECT_EQ(data.GetAxisPosition(), 10);
}

TEST(PlacementData, APaneBelowAnEmptyPaneIsRefused) {
  CCorvantiViewChart view;
  // Only pane 0 is in use. Pane 1 lies directly below it and is accepted; pane 2 would lie below
  // the empty pane 1.
  view.CreatePaneChart(0, kPaneCandle);
  const struct {
    int pane;
    bool accepted;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
  for (const auto& c : cases) {
    CChartPlacementData data;
    data.m_pView = &view;
    data.SetChartPosition(c.pane);
    EXPECT_EQ(data.Apply(), c.accepted) << c.pane;
    // The target view is set only on success, so it stays null after a refusal.
    EXPECT_EQ(data.m_pTargetView, c.accepted ? &view : nullptr) << c.pane;
  }
  view.CreatePaneChart(1, kPanePlain);
  view.CreatePaneChart(2, kPanePlain);
  CChartPlacementData data;
  data.m_pView = &view;
  data.SetChartPosition(3);
  // Panes 0 to 2 are now in use, so 3 is the next free one, while 4 would leave 3 empty.
  EXPECT_TRUE(data.Apply());
  data.SetChartPosition(4);
  EXPECT_FALSE(data.Apply());
}

}  // namespace CV_TEST_NS
