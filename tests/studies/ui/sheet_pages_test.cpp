// The study style pages as windows: what each shows for its study, the
// bar controls that come and go with the line type, and what Apply writes.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/style_combos.h"
#include "studies/framework/ui/style_pages.h"
#include "support/settings_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Drives the style pages directly, with no sheet around them. Each test hands a page the address
// of a study's styles or of plain local data, moves the page's widgets as a user would, and
// compares the data before and after Apply. A page keeps its edits to itself until Apply, so the
// checks look at both sides. The fixture ties the process-wide settings to its own store, because
// some values, such as the volume fill options, land there and not in the study.
class PageStudy : public CStudy {
 public:
  explicit PageStudy(int lines) { m_lineCount = static_cast<uint16_t>(lines); }
  void SaveDefaultStyles() override { ++saved; }
  int saved = 0;
};

struct SheetPagesTest : ::testing::Test, testsupport::SettingsHome {
  // The store belongs to the SettingsHome base, so it is already built when this body runs.
  SheetPagesTest() { AppSettings().SetRegistryStore(store.get()); }
  // This body runs before the base destroys the store; without the reset the global settings would
  // keep a dangling pointer.
  ~SheetPagesTest() override { AppSettings().SetRegistryStore(nullptr); }
};

TEST_F(SheetPagesTest, BarLineShowsTheUpColourAndFillOptions) {
  PageStudy study(1);
  // Colour boxes use the colour number as their index, so 6 shows as index 6; width boxes count
  // from zero, so width 2 shows as index 1.
  study.Style(0) = CStudyLineStyle{4, 2, kLineTypeBars, 6, kBarFillUp};
  CPropColorStyle page(&study);
  page.SetLineName("Volume", 0);
  page.SetLineStyles(&study.Style(0), 1);
  GrabToPng(page, "sheet_color_style_bars");
  EXPECT_EQ(page.LineList()->count(), 1);
  EXPECT_EQ(page.LineList()->itemText(0), "Volume");
  EXPECT_EQ(page.ColorLabel()->text(), "Down:");
  EXPECT_TRUE(page.SecondColorBox()->isVisible());
  EXPECT_EQ(page.SecondColorBox()->currentIndex(), 6);
  // Qt calls a widget visible only while its window is shown too, so these checks count on the
  // page being on screen by now.
  EXPECT_TRUE(page.FillUpBox()->isVisible());
  EXPECT_TRUE(page.FillUpBox()->isChecked());
  EXPECT_FALSE(page.FillDownBox()->isChecked());
  EXPECT_EQ(page.WidthBox()->currentIndex(), 1);

  // Following the main chart greys out both colours and both fill boxes but does not hide them.
  page.FollowMainBox()->click();
  EXPECT_FALSE(page.ColorBox()->isEnabled());
  EXPECT_FALSE(page.SecondColorBox()->isEnabled());
  EXPECT_FALSE(page.FillUpBox()->isEnabled());
  EXPECT_FALSE(page.FillDownBox()->isEnabled());
  EXPECT_TRUE(page.IsModified());
  GrabToPng(page, "sheet_color_style_follow_main");

  // Another line type hides the bar controls again.
  page.LineTypeBox()->setCurrentIndex(0);
  EXPECT_EQ(page.ColorLabel()->text(), "Color:");
  EXPECT_FALSE(page.SecondColorBox()->isVisible());
  EXPECT_FALSE(page.FollowMainBox()->isVisible());
  // The follow box is still ticked from before, yet the colour can be edited again: the option
  // counts for bars only.
  EXPECT_TRUE(page.ColorBox()->isEnabled());
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(study.GetStyle(0).lineType, 0);
  EXPECT_EQ(study.saved, 1);
}

TEST_F(SheetPagesTest, LinePicksKeepTheirChoicesUntilApply) {
  PageStudy study(3);
  // Colours 1, 2 and 3 differ so that the colour box tells which line the page is showing.
  for (int n = 0; n < 3; ++n) study.Style(n) = CStudyLineStyle{n + 1, 1, 0, 23, 0};
  CPropColorStyle page(&study);
  for (int n = 0; n < 3; ++n) page.SetLineName("Line " + std::to_string(n + 1), n);
  // One address and a count of 3 reach all the styles, which relies on them lying side by side in
  // the study.
  page.SetLineStyles(&study.Style(0), 3);
  GrabToPng(page, "sheet_color_style_lines");
  ASSERT_EQ(page.LineList()->count(), 3);
  EXPECT_EQ(page.ColorBox()->currentIndex(), 1);
  page.ColorBox()->setCurrentIndex(9);
  page.LineList()->setCurrentIndex(2);
  EXPECT_EQ(page.ColorBox()->currentIndex(), 3);
  page.WidthBox()->setCurrentIndex(3);
  EXPECT_EQ(study.GetStyle(0).color, 1) << "Apply writes, not the pick";
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(study.GetStyle(0).color, 9);
  EXPECT_EQ(study.GetStyle(2).width, 4);
  EXPECT_EQ(study.GetStyle(1).color, 2);
}

TEST_F(SheetPagesTest, HorizontalLinesAddDeleteAndDefaults) {
  std::vector<CHorizonLine> lines = {CHorizonLine{30.0, 5, 2, 1}};
  CPropHorizonLine page;
  page.SetHorizonLines(&lines);
  // Add needs text in the value field and Delete needs a chosen row; at the start there is
  // neither.
  EXPECT_FALSE(page.AddButton()->isEnabled());
  EXPECT_FALSE(page.DeleteButton()->isEnabled());
  page.ValueEdit()->setText("70");
  EXPECT_TRUE(page.AddButton()->isEnabled());
  page.AddButton()->click();
  // At three decimals this is 70.000 again, so it is refused as a duplicate: 30, 70 and -0.5 make
  // three rows, not four.
  page.ValueEdit()->setText("70.0004");
  page.AddButton()->click();
  page.ValueEdit()->setText("-0.5");
  page.AddButton()->click();
  EXPECT_FALSE(page.AddButton()->isEnabled());
  EXPECT_TRUE(page.ValueEdit()->text().isEmpty());
  ASSERT_EQ(page.ValueList()->count(), 3);
  // Rows stay in the order they were added, without sorting, and carry a sign and three decimals.
  EXPECT_EQ(page.ValueList()->item(0)->text(), "+30.000");
  EXPECT_EQ(page.ValueList()->item(1)->text(), "+70.000");
  EXPECT_EQ(page.ValueList()->item(2)->text(), "-0.500");
  GrabToPng(page, "sheet_horizontal_lines");

  page.ValueList()->setCurrentRow(0);
  EXPECT_TRUE(page.DeleteButton()->isEnabled());
  EXPECT_EQ(page.ColorBox()->currentIndex(), 5);
  EXPECT_EQ(page.WidthBox()->currentIndex(), 1);
  EXPECT_EQ(page.PenStyleBox()->currentIndex(), 1);
  page.DeleteButton()->click();
  EXPECT_EQ(page.ValueList()->count(), 2);
  EXPECT_EQ(lines.size(), 1u) << "nothing reaches the study before Apply";
  ASSERT_TRUE(page.Apply());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0].value, 70.0);
  EXPECT_DOUBLE_EQ(lines[1].value, -0.5);

  // Defaults empties only the page's list; the two lines in the vector go with the Apply that
  // follows.
  page.DefaultsButton()->click();
  EXPECT_EQ(page.ValueList()->count(), 0);
  ASSERT_TRUE(page.Apply());
  EXPECT_TRUE(lines.empty());
}

TEST_F(SheetPagesTest, VolumePageOffersTheUpColourOnlyForBars) {
  PageStudy study(2);
  study.Style(0) = CStudyLineStyle{5, 1, 6, 23, 0};
  study.Style(1) = CStudyLineStyle{2, 1, 0, 23, 0};
  CPropColorVolume page(&study);
  page.SetStyleData(&study.Style(0));
  GrabToPng(page, "sheet_volume_histogram");
  EXPECT_FALSE(page.UpColorBox()->isVisible());
  EXPECT_TRUE(page.DownColorBox()->isVisible());
  // This is the second style's colour 2, not the first style's 5.
  EXPECT_EQ(page.DownColorBox()->currentIndex(), 2);
  page.LineTypeBox()->setCurrentIndex(kLineTypeBars);
  EXPECT_TRUE(page.UpColorBox()->isVisible());
  EXPECT_TRUE(page.FillUpBox()->isVisible());
  EXPECT_TRUE(page.IsModified());
  GrabToPng(page, "sheet_volume_bars");
  page.FillUpBox()->setChecked(true);
  page.FillDownBox()->setChecked(false);
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(study.GetStyle(0).lineType, kLineTypeBars);
  // The fill options are every volume study's.
  EXPECT_EQ(AppSettings().m_bUpVolumeFilled, 1);
  EXPECT_EQ(AppSettings().m_bDownVolumeFilled, 0);
  // This page has no study and nothing is loaded into it by hand, so its flags can only come from
  // the shared settings.
  CPropColorVolume other(nullptr);
  EXPECT_TRUE(other.Data().m_fillUp);
  EXPECT_FALSE(other.Data().m_fillDown);
}

TEST_F(SheetPagesTest, VolumeAveragePageDefaultsAndRefusedPeriods) {
  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
  // The recorder may already hold messages, so only the growth is checked.
  const size_t before = prompts.messages.size();
  StudyLineStyles styles{};
  styles[0] = CStudyLineStyle{1, 3, kLineTypeBars, 23, 0};
  int32_t down = 7;
  uint16_t period = 25;
  CPropColorVolumeAverage page(nullptr);
  // The page writes through these three pointers, so the variables are declared before it and
  // outlive it.
  page.SetStudyData(styles.data(), &down, &period);
  EXPECT_EQ(page.PeriodEdit()->text(), "25");
  page.DefaultsButton()->click();
  GrabToPng(page, "sheet_volume_average_defaults");
  EXPECT_FALSE(page.UpColorBox()->isVisible());
  EXPECT_EQ(page.VolumeTypeBox()->currentIndex(), 6);
  EXPECT_EQ(page.UpColorBox()->currentIndex(), 5);
  EXPECT_EQ(page.DownColorBox()->currentIndex(), 2);
  EXPECT_EQ(page.AverageColorBox()->currentIndex(), 23);
  EXPECT_EQ(page.PeriodEdit()->text(), "10");

  // 0 and 30001 are out of range and "x" is no number; each refusal brings one prompt, three in
  // all, and leaves the period at 25.
  for (const char* bad : {"0", "30001", "x"}) {
    page.PeriodEdit()->setText(bad);
    EXPECT_FALSE(page.Apply()) << bad;
    EXPECT_EQ(period, 25) << bad;
  }
  EXPECT_EQ(prompts.messages.size(), before + 3);
  page.PeriodEdit()->setText("12");
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(period, 12);
  // The defaults chosen earlier arrive only with this Apply: the down colour goes from 7 to 2 and
  // the line type from bars to 6.
  EXPECT_EQ(down, 2);
  EXPECT_EQ(styles[0].lineType, 6);
}

}  // namespace CV_TEST_NS
