/*
 * Checks rules behind the main frame's commands as plain function calls, with no window involved.
 * Most tests feed a command id, index or text to a function and compare the answer, with attention
 * to the values just outside the accepted range. The receiving tests instead drive one state
 * object through a sequence of calls, where each expected result depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "shell/frame_commands.h"

namespace CV_TEST_NS {

using namespace framecmd;

TEST(CmdsFavourites, ImageComesFromTheLastSuffixOfTheFileName) {
  const struct {
    const char* path;
    // 5 is the image for a suffix that is not known, -1 the answer when the file name has no
    // suffix at all.
    int image;
  } cases[] = {
      {"/home/a/pages/hk.frx", 0},
      {"/home/a/m.mon", 1},
      {"c.CHT", 2},
      {"/p/full.fpg", 3},
      {"/p/one.tab", 4},
      {"/p/note.txt", 5},
      // a dot in a folder must not decide the kind, nor leave a blank
      {"/home/a.tab/page", -1},
      {"/home/v1.2/page.cht", 2},
      // the last suffix wins over an earlier one
      {"/p/backup.tab.fpg", 3},
      {"noext", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FavouriteImage(c.path), c.image) << c.path;
  EXPECT_EQ(FavouriteSuffix("/x.y/z.Tab"), "tab");
}

TEST(CmdsFavourites, CommandIndexIsBoundedByTheList) {
  EXPECT_EQ(FavouriteIndex(6500, 3), 0u);
  EXPECT_EQ(FavouriteIndex(6502, 3), 2u);
  EXPECT_FALSE(FavouriteIndex(6503, 3));
  EXPECT_FALSE(FavouriteIndex(6499, 3));
  // Index 1001 would lie within a list of 2000, so the command range sets a limit of its own
  // besides the list's length.
  EXPECT_FALSE(FavouriteIndex(7501, 2000));
  EXPECT_FALSE(FavouriteIndex(6500, 0));
}

TEST(CmdsToolbars, CommandsPickTheirBands) {
  // Indexed by the command's offset from 33160. Menu order and band order differ from the fourth
  // on: 33163 is band 8.
  const int expected[] = {0, 1, 2, 8, 4, 6, 5, 7, 3};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ToolbarBandForCommand(33160 + i), expected[i]) << i;
  EXPECT_EQ(ToolbarBandForCommand(33159), -1);
  EXPECT_EQ(ToolbarBandForCommand(33169), -1);
}

TEST(CmdsFullpageBar, ButtonsMapToMarkets) {
  EXPECT_EQ(FullpageMarketCode(0), "HK");
  EXPECT_EQ(FullpageMarketCode(3), "KL");
  EXPECT_EQ(FullpageMarketCode(7), "MJC");
  EXPECT_FALSE(FullpageMarketCode(8));
  EXPECT_FALSE(FullpageMarketCode(-1));
}

TEST(CmdsHelp, OnlyPlainWebAddressesAreOpened) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://help.example.com/corvanti/", true},
      {"HTTP://example.com", true},
      {"http://example.com:8080/a?b#c", true},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"http://user:pw@example.com/", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n--flag", false},
      {"", false},
      {"mailto:a@b.c", false},
  };
  // A scheme alone is not enough: a host must follow, and user data, blanks and control characters
  // are refused.
  for (const auto& c : cases) EXPECT_EQ(IsWebAddress(c.url), c.ok) << c.url;
}

TEST(CmdsReceiving, AViewIsListedOnceAndTheDisplayEndsWithTheLast) {
  CReceivingState state;
  int a = 0, b = 0;
  EXPECT_TRUE(state.Begin(&a));
  // The second Begin adds nothing, so the single End below is enough to take the view out.
  EXPECT_FALSE(state.Begin(&a));
  EXPECT_TRUE(state.Begin(&b));
  EXPECT_FALSE(state.End(&a));
  EXPECT_FALSE(state.Empty());
  EXPECT_TRUE(state.End(&b));
  EXPECT_FALSE(state.End(&b));  // a second end of an empty display is no new end
}

TEST(CmdsReceiving, ProgressRangeGrowsAndSaturates) {
  CReceivingState state;
  EXPECT_EQ(state.Range(), 10);
  EXPECT_EQ(state.AddRange(3), 40);
  // The range starts at 10; a count of 3 added 30, and this negative count adds 50 instead of
  // shrinking it.
  EXPECT_EQ(state.AddRange(-7), 90);
  // The sum stops at the type's maximum instead of overflowing.
  EXPECT_EQ(state.AddRange(std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

}  // namespace CV_TEST_NS
