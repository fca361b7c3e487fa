#include <gtest/gtest.h>

#include "pages/fullpage/page_zoom.h"

namespace CV_TEST_NS {

TEST(ObjectPageZoom, ZoomedMappingScalesByNinetySixOverTheZoomedExtentLessTheScroll) {
  struct Case {
    int percent;
    CGadgetPoint scroll;
    CGadgetPoint page;
    CGadgetPoint device;
  };
  const Case cases[] = {
      {100, {0, 0}, {100, 50}, {100, 50}},      // 96 / 96: as drawn
      {50, {0, 0}, {100, 50}, {200, 100}},      // 96 / 48: twice the size
      {150, {0, 0}, {300, 150}, {200, 100}},    // 96 / 144: two thirds
      {110, {0, 0}, {1016, 602}, {929, 550}},   // 96 / 105 (105.6 cut), rounded
      {50, {30, 20}, {100, 50}, {170, 80}},     // less the scroll position
      {150, {0, 0}, {-30, -3}, {-20, -2}},      // left of and above the page
      {100, {400, 0}, {1016, 602}, {616, 602}}  // scrolled at 100 percent
  };
  for (const Case& c : cases) {
    const CObjectPageMapping m = ZoomedObjectPageMapping(c.percent, c.scroll);
    EXPECT_EQ(m.ToDevice(c.page), c.device) << c.percent << "% " << c.page.x << "," << c.page.y;
  }
  // Back to the page: exact where the scale is a whole number, within a
  // unit where it is not.
  const CObjectPageMapping twice = ZoomedObjectPageMapping(50, {30, 20});
  EXPECT_EQ(twice.ToPage(CGadgetPoint{170, 80}), (CGadgetPoint{100, 50}));
  EXPECT_EQ(twice.ToPage(CGadgetRect{170, 80, 70, 60}), (CGadgetRect{50, 40, 100, 50})) << "normalised";
  const CObjectPageMapping smaller = ZoomedObjectPageMapping(110, {});
  for (int x : {0, 1, 7, 333, 1015}) EXPECT_NEAR(smaller.ToPage(smaller.ToDevice(CGadgetPoint{x, x})).x, x, 1);
  EXPECT_EQ(ZoomedObjectPageMapping(100, {}).DeviceSize({1016, 602}), (CGadgetSize{1016, 602}));
  EXPECT_EQ(ZoomedObjectPageMapping(50, {}).DeviceSize({1016, 602}), (CGadgetSize{2032, 1204}));
  EXPECT_TRUE(ZoomedObjectPageMapping(100, {}).IsIdentity());
  EXPECT_FALSE(ZoomedObjectPageMapping(100, {0, 1}).IsIdentity());
  // A zoom whose extent is 0 (never stored by the program, but read from
  // a file) draws the page as it is instead of dividing by 0.
  EXPECT_TRUE(ZoomedObjectPageMapping(1, {}).IsIdentity());
}

TEST(ObjectPageZoom, FittedMappingStretchesEachAxisAndAnEmptyPageOrWindowIsLeftAlone) {
  const CObjectPageMapping half = FittedObjectPageMapping({1016, 602}, 508, 903);
  EXPECT_EQ(half.ToDevice(CGadgetPoint{1016, 602}), (CGadgetPoint{508, 903}));
  EXPECT_EQ(half.ToPage(CGadgetPoint{254, 0}), (CGadgetPoint{508, 0}));
  EXPECT_TRUE(FittedObjectPageMapping({0, 602}, 508, 903).IsIdentity());
  EXPECT_TRUE(FittedObjectPageMapping({1016, 602}, 0, 903).IsIdentity());
}

TEST(ObjectPageZoom, RepaintsReachAsFarAsAStretchedOutline) {
  // Outlines reach two page units past an object: as drawn, on the larger
  // axis, never less than at the page's own size.
  EXPECT_EQ(OutlineReach(CObjectPageMapping()), 3);
  EXPECT_EQ(OutlineReach(FittedObjectPageMapping({1016, 602}, 508, 301)), 3);
  EXPECT_EQ(OutlineReach(FittedObjectPageMapping({1016, 602}, 2032, 903)), 5);
  EXPECT_EQ(OutlineReach(FittedObjectPageMapping({1016, 602}, 1016, 1505)), 6) << "2.5 times as tall";
  EXPECT_EQ(OutlineReach(ZoomedObjectPageMapping(50, {})), 5);
}

TEST(ObjectPageZoom, ScrollPositionsKeepTheirShareOfTheRange) {
  struct Case {
    int position, oldRange, newRange, expected;
  };
  const Case cases[] = {
      {100, 200, 400, 200},  // half way stays half way
      {1, 3, 100, 33},       // rounded
      {0, 200, 400, 0},      // at the start stays there
      {50, 100, 0, 0},       // the page fits the window now
      {50, 0, 300, 0},       // nothing to scroll before
      {80, 100, 100, 80},    // unchanged range: unchanged position
      {100, 100, 50, 50},    // at the end stays at the end
      {120, 100, 100, 100},  // never past the range
  };
  for (const Case& c : cases)
    EXPECT_EQ(RefitScrollPosition(c.position, c.oldRange, c.newRange), c.expected)
        << c.position << " of " << c.oldRange << " to " << c.newRange;
}

}  // namespace CV_TEST_NS
