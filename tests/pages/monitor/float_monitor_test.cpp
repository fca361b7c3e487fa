// The floating monitor windows' count, title and refusal text.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pages/monitor/float_monitor.h"

namespace CV_TEST_NS {

TEST(FloatMonitorSlotTest, FiveWindowsLiveAndASixthIsRefusedUntilOneGoes) {
  const int before = CFloatMonitorSlot::LiveCount();
  {
    std::array<CFloatMonitorSlot, 5> five;
    for (CFloatMonitorSlot& slot : five) EXPECT_TRUE(slot.Take());
    EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before + 5);
    {
      // A refused window still counts until it goes, so its maker can tell
      // the refusal from another failure.
      CFloatMonitorSlot sixth;
      EXPECT_FALSE(sixth.Take());
      EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before + 6);
      EXPECT_GT(CFloatMonitorSlot::LiveCount(), CFloatMonitorSlot::kMaxWindows - 1);
    }
    EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before + 5);
    // One of the five closes: another may open.
    five[2].Release();
    five[2].Release();  // a second release changes nothing
    EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before + 4);
    CFloatMonitorSlot again;
    EXPECT_TRUE(again.Take());
  }
  EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before);
  // A holder never taken gives nothing back.
  { CFloatMonitorSlot unused; }
  EXPECT_EQ(CFloatMonitorSlot::LiveCount(), before);
}

TEST(FloatMonitorTextTest, TitleAndRefusalTextsAreTheirBytes) {
  EXPECT_EQ(FloatMonitorTitle("Monitor", "HK Banks"), "Monitor:HK Banks");
  EXPECT_EQ(FloatMonitorTitle("Monitor", ""), "Monitor:");
  // The number follows the text in every language; unknown languages are English.
  struct Case {
    int language;
    std::string text;
  };
  const Case cases[] = {
      {1, "Float windows reach the maximum limit of 5"},
      {0, "Float windows reach the maximum limit of 5"},
      {2,
       "\xaf\x42\xb0\xca\xb5\xa1\xa4\x66\xbc\xc6\xb6\x71\xa4\x77\xb9\x46\xa8\xec\xb3\xcc\xa4\x6a\xad\xc8"
       "5"},
      {3,
       "\xb8\xa1\xb6\xaf\xb4\xb0\xbf\xda\xca\xfd\xc1\xbf\xd2\xd1\xb4\xef\xb5\xbd\xd7\xee\xb4\xf3\xd6\xb5"
       "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatMonitorLimitMessage(c.language), c.text) << c.language;
}

}  // namespace CV_TEST_NS
