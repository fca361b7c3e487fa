// The value mapping behind the general page and the grid colour page: the
// time-zone offset both ways, numbers typed into edits, comma-terminated
// lists, and the colour set's defaults and place in the settings object.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "settings/general_page_data.h"
#include "settings/grid_color_set.h"

namespace CV_TEST_NS {

// Pins down the conversions between what a user types or sees on two settings pages and the values
// kept in the settings. The first tests run tables of text through free functions for time-zone
// offsets, edit numbers and lists, with stress on malformed and oversized input. The later ones
// follow a colour set into the settings object and back, then through a page that edits a working
// copy and writes it out on Apply.
TEST(GeneralPageData, OffsetText) {
  struct Case {
    int32_t gmt;
    const char* text;
  };
  // Minus the hours east of UTC times 60: -480 is UTC+8.
  for (const Case& c : std::vector<Case>{{-480, "+08"},
                                         {330, "-5.5"},
                                         {-330, "+5.5"},
                                         {180, "-03"},
                                         {0, "+00"},
                                         {-720, "+12"},
                                         {-1, "+0.0"},
                                         {1, "-0.0"},
                                         {-6000, "+100"}}) {
    // Whole hours print with a sign and at least two digits, others with one decimal and no
    // padding. The sign follows the offset before rounding, so a single minute gives "-0.0" or
    // "+0.0"; zero itself takes a plus.
    EXPECT_EQ(FormatGmtOffset(c.gmt), c.text) << c.gmt;
  }
}

// Parsing skips leading blanks, takes one optional sign and stops at the first character that does
// not fit, giving 0 if no digit was read. Exponents are not understood, so "1e30" is 1.
TEST(GeneralPageData, OffsetHoursFromText) {
  struct Case {
    const char* text;
    float hours;
    int32_t gmt;
  };
  for (const Case& c : std::vector<Case>{{"+08", 8.0f, -480},
                                         {"-5.5", -5.5f, 330},
                                         {"5.5", 5.5f, -330},
                                         {"  -3", -3.0f, 180},
                                         {"+9.75", 9.75f, -585},
                                         {"8x", 8.0f, -480},
                                         {"abc", 0.0f, 0},
                                         {"", 0.0f, 0},
                                         {"-", 0.0f, 0},
                                         {"--3", 0.0f, 0},
                                         {".5", 0.5f, -30},
                                         {"1e30", 1.0f, -60}}) {
    EXPECT_EQ(ParseOffsetHours(c.text), c.hours) << c.text;
    // Converting to minutes flips the sign: 9.75 hours times -60 is -585.
    EXPECT_EQ(GmtFromHours(ParseOffsetHours(c.text)), c.gmt) << c.text;
  }
  // Truncated toward zero, never past the 32-bit range.
  EXPECT_EQ(GmtFromHours(0.01f), 0);
  // -0.02 times -60 is 1.2, cut to 1.
  EXPECT_EQ(GmtFromHours(-0.02f), 1);
  // The flipped sign sends a huge positive offset to the lower limit and a huge negative one to
  // the upper.
  EXPECT_EQ(GmtFromHours(1e30f), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(GmtFromHours(-1e30f), std::numeric_limits<int32_t>::max());
  // Infinity gives 0 and is not clamped like the large finite values above.
  EXPECT_EQ(GmtFromHours(std::numeric_limits<float>::infinity()), 0);
}

TEST(GeneralPageData, EditNumbers) {
  struct Case {
    const char* text;
    int32_t value;
  };
  for (const Case& c : std::vector<Case>{{"1300", 1300},
                                         {" 50", 50},
                                         {"-7", -7},
                                         {"+12", 12},
                                         {"12ab", 12},
                                         {"", 0},
                                         {"x", 0},
                                         {"99999999999", std::numeric_limits<int32_t>::max()},
                                         {"-99999999999", std::numeric_limits<int32_t>::min()}}) {
    // Numbers beyond 32 bits stop at the nearest limit instead of wrapping, and trailing letters
    // are ignored.
    EXPECT_EQ(ParseEditNumber(c.text), c.value) << c.text;
  }
}

// A comma ends an item rather than separating two, so text after the last comma is dropped and an
// empty item between commas is kept.
TEST(GeneralPageData, CommaTerminatedLists) {
  EXPECT_EQ(SplitCommaList("Hong Kong,Singapore,Kuala Lumpur,Shenzhen,Shanghai,"),
            (std::vector<std::string>{"Hong Kong", "Singapore", "Kuala Lumpur", "Shenzhen", "Shanghai"}));
  EXPECT_EQ(SplitCommaList("a,b,rest"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(SplitCommaList("a,,b,"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(SplitCommaList("no comma").empty());
  EXPECT_TRUE(SplitCommaList("").empty());
}

TEST(GridColorSet, SettingsCopyBothWaysSkipsTheChartOption) {
  CAppSettings settings;
  settings.m_bOpenRelatedChart = 1;
  GridColorSet set;
  // Every entry gets a different value, so a copy shifted by one place would be noticed; entry 15
  // becomes 0x0010000F.
  for (int i = 0; i < GridColorSet::kEntries; ++i) set.values[i] = 0x00100000u + static_cast<uint32_t>(i);
  CopyGridColorsToSettings(set, settings);
  for (int i = 0; i < CAppSettings::kGridColors; ++i) EXPECT_EQ(settings.m_clrGrid[i], set.values[i]) << i;
  // Entry 15 is not a colour: it carries the X row number and goes to its own member.
  EXPECT_EQ(settings.m_nXRow, 0x0010000F);
  EXPECT_EQ(settings.m_bOpenRelatedChart, 1);
  EXPECT_EQ(GridColorSetFromSettings(settings), set);

  // A first start's defaults: the settings' own, which differ from the
  // Default button's in the X-row background.
  const GridColorSet first = GridColorSetFromSettings(CAppSettings());
  GridColorSet want = DefaultGridColorSet();
  want.values[14] = 0x00F9EAE6;
  EXPECT_EQ(first, want);
}

TEST(GridColorSet, ColourPageData) {
  // Counts the calls, so the test can tell that Apply notifies the view exactly once.
  struct View : CGridStyleTarget {
    int applied = 0;
    void ApplyGridStyle() override { ++applied; }
  } view;
  GridColorSet colors = DefaultGridColorSet();
  colors.values[2] = 0x00ABCDEF;
  CMonPageData data;
  data.SetTarget(&colors, &view);
  data.OnInitDialog();
  EXPECT_EQ(data.SelectedItem(), 0);
  // List positions are not entry numbers throughout: item 0 shows entry 2, which was given its own
  // colour above for this check.
  EXPECT_EQ(data.CurrentColor(), 0x00ABCDEFu);
  EXPECT_FALSE(data.XEditEnabled());

  data.SelectItem(15);  // no such item
  data.SelectItem(-1);
  EXPECT_EQ(data.SelectedItem(), 0);

  // The colour dialog's answer keeps the top byte clear.
  data.SelectItem(13);
  data.ChangeColor(0xFF102030u);
  EXPECT_EQ(data.WorkingCopy().values[13], 0x00102030u);
  EXPECT_TRUE(data.IsModified());
  // The caller's set still has its old colour, since changes stay in the working copy until Apply.
  EXPECT_EQ(colors.values[13], 0x00808080u);

  // The argument is the X row, which Apply stores as entry 15 along with the edited colours.
  data.OnApply(6);
  EXPECT_EQ(colors.values[13], 0x00102030u);
  EXPECT_EQ(colors.values[15], 6u);
  EXPECT_EQ(view.applied, 1);
  EXPECT_FALSE(data.IsModified());

  // Without a view or a set, Apply has nothing to write and nothing fails.
  CMonPageData alone;
  alone.SetTarget(nullptr, nullptr);
  alone.OnInitDialog();
  alone.OnApply(2);
  EXPECT_EQ(alone.XRow(), 2);
}

}  // namespace CV_TEST_NS
