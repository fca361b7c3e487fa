// The Fibonacci levels page: what it shows for each tool type, OK giving
// the tool and the defaults its levels, the built-in defaults, and values
// it refuses.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include "charttools/fibonacci.h"
#include "charttools/ui/fibo_property.h"
#include "settings/app_settings.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

// Checks the levels page against a real tool and the application settings, both of which a
// successful Apply changes. The page shows ratios as percents and stores them back as ratios, so
// 70 in an edit becomes 0.7 in the tool and in the defaults of that tool's type. The settings are
// global: the fixture copies them when it is constructed, before a test touches them, and puts the
// copy back in TearDown.
struct FiboPageTest : ::testing::Test {
  CAppSettings saved = AppSettings();
  void SetUp() override { RecordingPrompts::Current().messages.clear(); }
  void TearDown() override { AppSettings() = saved; }
  static CFibonacci Tool(int kind, std::vector<double> levels) {
    CFibonacci tool;
    tool.Init(nullptr, kind, 0);
    EXPECT_TRUE(tool.SetLevels(levels.data(), static_cast<int>(levels.size())));
    return tool;
  }
  static QStringList Shown(const CFiboProperty& page) {
    QStringList texts;
    // Reads all nine edits whatever the tool, so a type with three levels gives six empty strings
    // at the end.
    for (int i = 0; i < 9; ++i) texts << page.Edit(i)->text();
    return texts;
  }
};

TEST_F(FiboPageTest, ARetracementShowsItsNineLevelsAndOkMakesThemTheDefaults) {
  CFibonacci tool = Tool(1, {0, 0.236, 0.382, 0.5, 0.618, 1.0, 1.618, 2.618, 4.236});
  // Values unlike the built-in arc levels, so that the check after Apply can tell an untouched
  // array from one reset to its defaults.
  AppSettings().m_dArcRatios = {0.3, 0.4, 0.6};
  CFiboProperty page;
  page.SetTool(&tool);
  page.show();
  EXPECT_EQ(Shown(page), (QStringList{"0", "23.6", "38.2", "50", "61.8", "100", "161.8", "261.8", "423.6"}));
  for (int t = 0; t < 3; ++t) EXPECT_FALSE(page.TypeButton(t)->isEnabled()) << "the type follows the tool";
  EXPECT_TRUE(page.TypeButton(0)->isChecked());
  EXPECT_EQ(page.Edit(0)->objectName(), QStringLiteral("990"));
  EXPECT_EQ(page.Edit(8)->objectName(), QStringLiteral("1420"));
  testsupport::GrabToPng(page, "fibo_levels_page");

  page.Edit(4)->setText(QStringLiteral("70"));
  // Tests two things at once: spaces around the number are ignored, and 500 is the highest percent
  // accepted, stored as 5.0.
  page.Edit(8)->setText(QStringLiteral(" 500 "));
  ASSERT_TRUE(page.Apply());
  EXPECT_DOUBLE_EQ(tool.GetLevels()[4], 0.7);
  EXPECT_DOUBLE_EQ(tool.GetLevels()[8], 5.0);
  EXPECT_DOUBLE_EQ(AppSettings().m_dRetracementRatios[4], 0.7);
  EXPECT_DOUBLE_EQ(AppSettings().m_dRetracementRatios[8], 5.0);
  EXPECT_EQ(AppSettings().m_dArcRatios, (std::array<double, 3>{0.3, 0.4, 0.6})) << "written back unchanged";
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());
}

TEST_F(FiboPageTest, AnArcsToolShowsThreeValuesAndDefaultsGiveTheBuiltInLevels) {
  CFibonacci tool = Tool(4, {0.25, 0.5, 0.75});
  AppSettings().m_dArcRatios = {0.25, 0.5, 0.75};
  CFiboProperty page;
  page.SetTool(&tool);
  page.show();
  EXPECT_TRUE(page.TypeButton(1)->isChecked());
  EXPECT_EQ(Shown(page), (QStringList{"25", "50", "75", "", "", "", "", "", ""}));
  for (int i = 3; i < 9; ++i) EXPECT_FALSE(page.Edit(i)->isEnabled()) << i;
  testsupport::GrabToPng(page, "fibo_levels_page_arcs");
  // Changes the edits first; the tool and the settings are checked after Apply, where 38.2 has
  // become 0.382.
  page.DefaultsButton()->click();
  EXPECT_EQ(Shown(page).mid(0, 3), (QStringList{"38.2", "50", "61.8"}));
  ASSERT_TRUE(page.Apply());
  EXPECT_DOUBLE_EQ(tool.GetLevels()[0], 0.382);
  EXPECT_DOUBLE_EQ(tool.GetLevels()[2], 0.618);
  EXPECT_DOUBLE_EQ(AppSettings().m_dArcRatios[0], 0.382);
  EXPECT_DOUBLE_EQ(AppSettings().m_dArcRatios[2], 0.618);
}

TEST_F(FiboPageTest, ValuesThatAreNotPercentsOfZeroToFiveHundredAreRefused) {
  // In turn: above the limit, below zero, no number, a decimal comma, a number too large for a
  // double, and an empty edit.
  for (const char* bad : {"500.5", "-1", "abc", "12,5", "1e999", ""}) {
    SCOPED_TRACE(bad);
    RecordingPrompts::Current().messages.clear();
    CFibonacci tool = Tool(5, {0.382, 0.5, 0.618});
    CFiboProperty page;
    page.SetTool(&tool);
    page.show();
    page.Edit(1)->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(RecordingPrompts::Current().messages.size(), 1u);
    EXPECT_DOUBLE_EQ(tool.GetLevels()[1], 0.5) << "the tool keeps its levels";
    // A refused Apply must leave the settings alone too, so the default still equals the fixture's
    // copy.
    EXPECT_DOUBLE_EQ(AppSettings().m_dFanRatios[1], saved.m_dFanRatios[1]);
  }
}

}  // namespace CV_TEST_NS
