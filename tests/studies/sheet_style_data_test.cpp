// The style pages' rules without windows: the colour/style page's line
// list and bar options, the horizontal lines, and the two volume pages with
// their shared fill settings. Nothing reaches the study before Apply.
#include <gtest/gtest.h>

#include <array>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "studies/framework/style_page_data.h"
#include "support/settings_home.h"

namespace CV_TEST_NS {

// A study that counts how often it was asked to save its style defaults.
class CountingStudy : public CStudy {
 public:
  // Replaces the saving itself and does not call the base, so Apply can be counted without any
  // defaults being written.
  void SaveDefaultStyles() override { ++saved; }
  int saved = 0;
};

// The program-wide settings object writes into a store of the test's own.
struct SheetVolumePages : ::testing::Test, testsupport::SettingsHome {
  // The base class has already built the store when this body runs, and the destructor below
  // detaches it before the base destroys it.
  SheetVolumePages() { AppSettings().SetRegistryStore(store.get()); }
  ~SheetVolumePages() override { AppSettings().SetRegistryStore(nullptr); }
  // Reads the file back through a second store and a second settings object, so a value is found
  // only if it was written to disk and not merely changed in memory.
  CAppSettings Reloaded() const {
    CRegistryStore fresh(home.Path() / "settings.reg");
    fresh.Load();
    CAppSettings other;
    other.SetRegistryStore(&fresh);
    other.LoadCustomChart();
    other.LoadChart();
    // The store is a local and dies on return, so the returned settings must not keep a pointer to
    // it.
    other.SetRegistryStore(nullptr);
    return other;
  }
};

// The width here is the real line width. The pages show it as a list entry one lower, so width 3
// is entry 2.
CStudyLineStyle Style(int32_t color, int16_t width, int32_t type, int32_t color2 = 23, uint32_t flags = 0) {
  return CStudyLineStyle{color, width, type, color2, flags};
}

// ---- colour/style ----

TEST(SheetColorStyle, ListSkipsUnnamedLinesAndEachEntryEditsItsOwnLine) {
  std::array<CStudyLineStyle, 3> source = {Style(1, 1, 0), Style(2, 2, 1), Style(3, 3, 2)};
  CColorStyleData data;
  data.SetLineName(0, "K");
  data.SetLineName(2, "J");
  data.SetLineName(1, "");  // ignored: line 1 has no name
  // The page keeps the address of these styles and Apply writes back through it, so the array must
  // outlive the page's last Apply.
  data.SetLineStyles(source.data(), 3);
  ASSERT_EQ(data.ListEntries(), (std::vector<std::string>{"K", "J"}));
  data.Init();
  EXPECT_EQ(data.CurrentLine(), 0);
  data.SelectEntry(1);
  EXPECT_EQ(data.CurrentLine(), 2);
  EXPECT_EQ(data.m_color, 3);
  EXPECT_EQ(data.m_widthEntry, 2);
  data.m_color = 9;
  data.Apply();
  EXPECT_EQ(source[2].color, 9);
  EXPECT_EQ(source[1].color, 2) << "the unnamed line is not touched";
}

TEST(SheetColorStyle, MoreLinesThanTheStudyHasAreCutAtTwelve) {
  std::array<CStudyLineStyle, 20> source{};
  CColorStyleData data;
  // The result is a size in bytes, not a number of lines: twenty lines are cut to twelve.
  EXPECT_EQ(data.SetLineStyles(source.data(), 20), 12 * sizeof(CStudyLineStyle));
  EXPECT_EQ(data.LineCount(), 12);
  // A negative count and a null pointer both give zero bytes.
  EXPECT_EQ(data.SetLineStyles(source.data(), -3), 0u);
  EXPECT_EQ(data.SetLineStyles(nullptr, 4), 0u);
  data.Apply();  // nothing to write to
}

TEST(SheetColorStyle, ChoicesForOneLineSurviveTheSelectionOfAnother) {
  std::array<CStudyLineStyle, 2> source = {Style(1, 1, 0), Style(2, 1, 0)};
  CColorStyleData data;
  data.SetLineName(0, "A");
  data.SetLineName(1, "B");
  data.SetLineStyles(source.data(), 2);
  data.Init();
  data.m_color = 7;
  data.m_widthEntry = 3;
  data.m_lineType = 2;
  data.SelectEntry(1);
  data.m_color = 11;
  EXPECT_EQ(source[0].color, 1) << "nothing reaches the study before Apply";
  data.Apply();
  EXPECT_EQ(source[0].color, 7);
  // Entry 3 is written back as width 4.
  EXPECT_EQ(source[0].width, 4);
  EXPECT_EQ(source[0].lineType, 2);
  EXPECT_EQ(source[1].color, 11);
}

TEST(SheetColorStyle, FollowMainChartOnlyOnBarLinesAndStoredAtOnce) {
  std::array<CStudyLineStyle, 1> source = {Style(4, 1, 0)};
  CColorStyleData data;
  data.SetLineName(0, "Bars");
  data.SetLineStyles(source.data(), 1);
  data.Init();
  // The line has type 0 at this point, so the click changes neither the flag nor the colour boxes.
  data.SetFollowMainChart(true);
  EXPECT_FALSE(data.m_followMain) << "a line of another type ignores the click";
  EXPECT_TRUE(data.ColorBoxesEnabled());

  // The type has to become bars first; only then do the two setters below take effect.
  data.SetLineType(kLineTypeBars);
  data.SetFollowMainChart(true);
  data.SetByTrend(true);
  EXPECT_FALSE(data.ColorBoxesEnabled());
  // Both flags are in the working style before Apply. The fill choice below is a plain member and
  // joins them only when Apply runs.
  EXPECT_EQ(data.WorkingStyle(0).barFlags, kBarFollowMain | kBarByTrend);
  data.m_fillUp = true;
  data.Apply();
  EXPECT_EQ(source[0].lineType, kLineTypeBars);
  EXPECT_EQ(source[0].barFlags, kBarFollowMain | kBarByTrend | kBarFillUp);
}

TEST(SheetColorStyle, WidthOutsideTheBoxShowsTheNearestAndApplySavesTheStudysDefaults) {
  CountingStudy study;
  study.Style(0) = Style(5, 9, 0);
  CColorStyleData data(&study);
  data.SetLineName(0, "X");
  // The page points straight into the study, so Apply changes the study's own style, and the study
  // passed above is asked to save its defaults.
  data.SetLineStyles(&study.Style(0), 1);
  data.Init();
  // The box ends at entry 3. Width 9 is shown there and Apply writes it back as 4, so the old
  // width is lost even if the user touched nothing.
  EXPECT_EQ(data.m_widthEntry, 3);
  data.Apply();
  EXPECT_EQ(study.GetStyle(0).width, 4);
  EXPECT_EQ(study.saved, 1);
}

// ---- horizontal lines ----

TEST(SheetHorizonLines, AddedValuesAreRoundedAndListedOnce) {
  std::vector<CHorizonLine> source;
  CHorizonLineData data;
  data.SetHorizonLines(&source);
  const struct {
    const char* text;
    bool added;
  } cases[] = {
      {"70", true},     {"70.0004", false}, {" -0.5 ", true}, {"abc", false},     {"", false},
      {"12abc", false}, {"1e999", false},   {"nan", false},   {"+3.14159", true},
  };
  // The order matters for duplicates: 70.0004 rounds to 70.000, which the first case has already
  // added. Blanks around a number are accepted, but trailing letters, overflow and nan are
  // refused.
  for (const auto& c : cases) EXPECT_EQ(data.Add(c.text), c.added) << c.text;
  EXPECT_EQ(data.ListEntries(), (std::vector<std::string>{"+70.000", "-0.500", "+3.142"}));
  // The stored number is rounded as well, not just its text: 3.14159 becomes 3.142.
  EXPECT_DOUBLE_EQ(data.Working()[2].value, 3.142);
  EXPECT_TRUE(source.empty()) << "nothing reaches the study before Apply";
}

TEST(SheetHorizonLines, NewLineTakesTheBoxesAndApplyWithoutSelectionKeepsStyles) {
  std::vector<CHorizonLine> source = {CHorizonLine{30.0, 5, 2, 1}};
  CHorizonLineData data;
  data.SetHorizonLines(&source);
  ASSERT_TRUE(data.Add("80"));
  // Nothing is selected, so the new line takes the boxes' starting values: colour 0, pen style 0
  // and width entry 0, which is width 1.
  EXPECT_EQ(data.Working()[1].color, 0);
  EXPECT_EQ(data.Working()[1].penStyle, 0);
  EXPECT_EQ(data.Working()[1].width, 1);
  data.m_color = 9;
  data.m_widthEntry = 2;
  // The boxes were changed with no line selected, so Apply copies the list and leaves the styles
  // of both lines alone.
  data.Apply();
  ASSERT_EQ(source.size(), 2u);
  EXPECT_EQ(source[0].color, 5);
  EXPECT_EQ(source[0].width, 2);
  EXPECT_EQ(source[0].penStyle, 1);
}

TEST(SheetHorizonLines, SelectedLineTakesTheBoxesDeleteAndDefaultsEmpty) {
  std::vector<CHorizonLine> source = {CHorizonLine{20.0, 5, 2, 1}, CHorizonLine{80.0, 6, 1, 0}};
  CHorizonLineData data;
  data.SetHorizonLines(&source);
  // Selecting loads the boxes from the line; width 1 appears as entry 0.
  data.Select(1);
  EXPECT_EQ(data.m_color, 6);
  EXPECT_EQ(data.m_widthEntry, 0);
  data.m_penStyle = 3;
  data.Apply();
  EXPECT_EQ(source[1].penStyle, 3);
  EXPECT_EQ(source[0].penStyle, 1);

  // Two lines exist, so index 5 clears the selection, and Delete then has nothing to remove.
  data.Select(5);
  EXPECT_EQ(data.Selected(), -1);
  EXPECT_FALSE(data.Delete());
  data.Select(0);
  EXPECT_TRUE(data.Delete());
  EXPECT_EQ(data.ListEntries(), (std::vector<std::string>{"+80.000"}));
  // Delete works on the page's copy, so the study still holds two lines while the list shows one.
  EXPECT_EQ(source.size(), 2u);

  data.Defaults();
  EXPECT_TRUE(data.ListEntries().empty());
  data.Apply();
  EXPECT_TRUE(source.empty());
}

// ---- volume pages ----

TEST_F(SheetVolumePages, VolumePageWritesColoursAndTheSharedFillSettings) {
  CountingStudy study;
  study.Style(0) = Style(5, 2, 6);
  study.Style(1) = Style(2, 1, 0);
  // The fill choices live in the program-wide settings and not in the study, so they are set and
  // read back separately.
  AppSettings().m_bUpVolumeFilled = 0;
  AppSettings().m_bDownVolumeFilled = 1;
  CColorVolumeData data(&study);
  data.SetStyleData(&study.Style(0));
  data.Load(AppSettings());
  EXPECT_EQ(data.m_upColor, 5);
  EXPECT_EQ(data.m_downColor, 2);
  EXPECT_EQ(data.m_widthEntry, 1);
  // Type 6 has no bar controls; they appear once the type is changed to bars below.
  EXPECT_FALSE(data.ShowsBarControls());
  EXPECT_TRUE(data.m_fillDown);
  EXPECT_FALSE(data.m_fillUp);

  data.m_lineType = kLineTypeBars;
  EXPECT_TRUE(data.ShowsBarControls());
  data.m_upColor = 7;
  data.m_downColor = 8;
  data.m_fillUp = true;
  data.m_fillDown = false;
  data.Apply(AppSettings());
  EXPECT_EQ(study.GetStyle(0).color, 7);
  EXPECT_EQ(study.GetStyle(0).lineType, kLineTypeBars);
  EXPECT_EQ(study.GetStyle(1).color, 8);
  EXPECT_EQ(study.saved, 1);
  const CAppSettings reloaded = Reloaded();
  EXPECT_EQ(reloaded.m_bUpVolumeFilled, 1);
  EXPECT_EQ(reloaded.m_bDownVolumeFilled, 0);
}

TEST_F(SheetVolumePages, VolumeAveragePageDefaultsAndPeriodRange) {
  StudyLineStyles styles{};
  int32_t down = 4;
  uint16_t period = 20;
  CColorVolumeAverageData data;
  // The styles, the down colour and the period are three separate places, and the page writes to
  // all of them on Apply.
  data.SetStudyData(styles.data(), &down, &period);
  data.Load(AppSettings());
  EXPECT_EQ(data.m_period, 20);
  EXPECT_EQ(data.m_downColor, 4);

  data.Defaults();
  EXPECT_EQ(data.m_volumeType, 6);
  EXPECT_EQ(data.m_upColor, 5);
  EXPECT_EQ(data.m_downColor, 2);
  EXPECT_EQ(data.m_averageColor, 23);
  EXPECT_EQ(data.m_period, 10);

  // A period outside the range stops the whole Apply. The page already holds down colour 2 from
  // the defaults, so a half-finished write would show as 2 instead of 4.
  for (int bad : {0, 30001, -5}) {
    data.m_period = bad;
    EXPECT_FALSE(data.Apply(AppSettings())) << bad;
    EXPECT_EQ(period, 20) << bad;
    EXPECT_EQ(down, 4) << bad;
  }
  // The largest period accepted; 30001 was refused above.
  data.m_period = 30000;
  data.m_averageWidthEntry = 1;
  ASSERT_TRUE(data.Apply(AppSettings()));
  EXPECT_EQ(period, 30000);
  EXPECT_EQ(down, 2);
  EXPECT_EQ(styles[0].lineType, 6);
  EXPECT_EQ(styles[0].color, 5);
  EXPECT_EQ(styles[1].color, 23);
  // Width entry 1 becomes width 2.
  EXPECT_EQ(styles[1].width, 2);
}

}  // namespace CV_TEST_NS
