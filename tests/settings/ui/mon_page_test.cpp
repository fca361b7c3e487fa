// The grid colour page and the chart-opening page of the grid pages: what
// the colour page shows as it opens, the item list's mapping to the colour
// set, the colour dialog's answers, Default, Apply into the view's set and
// Cancel, the sheet's copy of the colours into the settings, the sample's
// picture, and the general page's choice in both languages.
#include "settings/ui/mon_page.h"

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QValidator>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <optional>
#include <vector>

#include "settings/settings_strings.h"
#include "settings_ui_fixture.h"

namespace CV_TEST_NS {

using settingsui::PageTest;

// Stands in for the grid view and counts how often it is told to take over the colours. The tests
// expect one call for an Apply or OK and none for a cancelled sheet.
struct FakeView : CGridStyleTarget {
  int applied = 0;
  void ApplyGridStyle() override { ++applied; }
};

GridColorSet Distinct() {
  GridColorSet set;
  // Each colour is a different multiple, so a mixed-up entry cannot pass by chance: entry 0 is
  // 0x00010203 and entry 2 is 0x00030609. The loop stops before the last entry.
  for (int i = 0; i < GridColorSet::kEntries - 1; ++i) set.values[i] = 0x00010203u * static_cast<uint32_t>(i + 1);
  // This entry is a number of rows, not a colour, so it gets a small value that the X edit can
  // show as "4".
  set.values[GridColorSet::kXRowEntry] = 4;
  return set;
}

class MonPageTest : public PageTest {
 protected:
  void TearDown() override {
    // The chooser is set on the class and its lambda holds this fixture's address, so it must be
    // removed before the fixture is destroyed.
    CMonPage::SetColorChooser(nullptr);
    PageTest::TearDown();
  }
  // The colour dialog answers `answer` and records what it was started at.
  void Answer(std::optional<uint32_t> answer) {
    // An empty answer stands for a cancelled dialog. Recording the initial colour lets a test
    // check where the dialog started and how often it was opened.
    CMonPage::SetColorChooser([this, answer](QWidget*, uint32_t initial) {
      started.push_back(initial);
      return answer;
    });
  }
  std::vector<uint32_t> started;
  FakeView view;
  GridColorSet colors = Distinct();
};

TEST_F(MonPageTest, OpensOnTheHeaderBackground) {
  CMonPage page(IDS_COLOR_PAGE);
  page.SetTarget(&colors, &view);
  ASSERT_EQ(page.ItemCombo()->count(), 15);
  EXPECT_EQ(page.ItemCombo()->itemText(0).toStdString(), "Header Background");
  EXPECT_EQ(page.ItemCombo()->itemText(14).toStdString(), "Cell Background(X row)");
  EXPECT_EQ(page.ItemCombo()->currentIndex(), 0);
  // The first item of the list belongs to entry 2, not entry 0; ItemsMapToTheirEntries holds the
  // whole mapping.
  EXPECT_EQ(page.Data().CurrentColor(), colors.values[2]);
  // The X row interval is shown for every item but can be edited only while the last item, the X
  // row background, is selected.
  EXPECT_FALSE(page.XEdit()->isEnabled());
  EXPECT_FALSE(page.XLabel()->isEnabled());
  EXPECT_EQ(page.XEdit()->text().toStdString(), "4");
  EXPECT_EQ(page.Caption().toStdString(), "&Color");
  EXPECT_EQ(page.ChangeColorButton()->text().toStdString(), "&Change Color");
  EXPECT_EQ(page.DefaultButton()->text().toStdString(), "&Default");

  // The sample is a field of the header colour.
  testsupport::GrabToPng(page, "settings_mon_page");
  const QImage sample = page.Sample()->grab().toImage();
  EXPECT_EQ(sample.pixelColor(70, 12), ColorOfRef(colors.values[2]));
}

TEST_F(MonPageTest, ItemsMapToTheirEntries) {
  CMonPage page;
  page.SetTarget(&colors, &view);
  // Only the first three items are out of step with the set: items 0, 1 and 2 use entries 2, 0 and
  // 1, and from item 3 on the two numbers agree.
  const int entries[15] = {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  for (int item = 0; item < 15; ++item) {
    page.ItemCombo()->setCurrentIndex(item);
    EXPECT_EQ(page.Data().CurrentColor(), colors.values[entries[item]]) << item;
    EXPECT_EQ(page.XEdit()->isEnabled(), item == 14) << item;
  }
  // A colour chosen for an item lands in that item's entry only.
  Answer(0x00123456);
  // Item 1 stands for entry 0, so the chosen colour has to appear in want.values[0].
  page.ItemCombo()->setCurrentIndex(1);
  page.OnChangeColor();
  // The expected set starts from the view's own colours, so comparing whole sets also catches a
  // change to a neighbouring entry.
  GridColorSet want = colors;
  want.values[0] = 0x00123456;
  EXPECT_EQ(page.Data().WorkingCopy(), want);
  EXPECT_EQ(colors, Distinct()) << "the view's set waits for Apply";
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], colors.values[0]);
}

TEST_F(MonPageTest, TextColoursShowTheSampleWord) {
  CMonPage page;
  page.SetTarget(&colors, &view);
  // The lowest byte of a colour value is red, so this is pure red.
  Answer(0x000000FF);
  page.ItemCombo()->setCurrentIndex(5);  // Update Foreground
  page.OnChangeColor();
  page.show();
  const QImage sample = page.Sample()->grab().toImage();
  // The background is taken from the sample's own palette, so the check holds under whatever style
  // the test runs with.
  const QColor face = page.Sample()->palette().color(QPalette::Base);
  EXPECT_EQ(sample.pixelColor(2, 2), face) << "left of the word is the face";
  int red = 0;
  for (int y = 0; y < sample.height(); ++y)
    for (int x = 0; x < sample.width(); ++x)
      if (const QColor c = sample.pixelColor(x, y); c.red() > 200 && c.green() < 90 && c.blue() < 90) {
        // The loose limits on red, green and blue also count pixels softened at the edges of the
        // letters.
        ++red;
        EXPECT_GE(x, 40) << "the word starts 40 pixels in";
      }
  EXPECT_GT(red, 0) << "the word is drawn in the chosen colour";
}

TEST_F(MonPageTest, ColourDialogCancelChangesNothing) {
  CMonPage page;
  page.SetTarget(&colors, &view);
  Answer(std::nullopt);
  page.OnChangeColor();
  EXPECT_FALSE(page.IsModified());
  EXPECT_EQ(page.Data().WorkingCopy(), colors);
  // The page opens on item 0, so the current colour is still entry 2.
  EXPECT_EQ(page.Data().CurrentColor(), colors.values[2]);
}

TEST_F(MonPageTest, XRowTypedIsAppliedWithoutAColourChange) {
  CMonitorPropertySheet sheet(EGridPageKind::kMonitor, colors, &view, settings);
  CMonPage* page = sheet.ColorPage();
  page->ItemCombo()->setCurrentIndex(14);
  EXPECT_TRUE(page->XEdit()->isEnabled());
  // A row interval is a whole number of rows, never negative.
  QString typed = QStringLiteral("-2");
  int at = 0;
  // The validator must call the text Invalid and not Intermediate, because a line edit still
  // accepts intermediate text while typing.
  EXPECT_EQ(page->XEdit()->validator()->validate(typed, at), QValidator::Invalid);
  page->XEdit()->setText(QStringLiteral("3"));
  // Ok applies the pages and then copies the colours into the settings. No colour was changed
  // here, so the typed interval alone must be enough for the page to be applied.
  sheet.Ok();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_EQ(colors.values[GridColorSet::kXRowEntry], 3u);
  EXPECT_EQ(view.applied, 1);
  // OK makes them the defaults of new pages.
  EXPECT_EQ(settings.m_nXRow, 3);
  EXPECT_EQ(settings.m_clrGrid[2], colors.values[2]);
  // Read back from the settings, the set equals the view's, so both the colours and the row
  // interval were copied.
  EXPECT_EQ(GridColorSetFromSettings(settings), colors);
}

TEST_F(MonPageTest, DefaultThenCancelLeavesTheViewAlone) {
  // A fresh settings object supplies the default grid colours for comparison once the sheet has
  // been cancelled.
  const CAppSettings before;
  CMonitorPropertySheet sheet(EGridPageKind::kMonitor, colors, &view, settings);
  sheet.ColorPage()->OnDefault();
  EXPECT_TRUE(sheet.ColorPage()->IsModified());
  EXPECT_TRUE(sheet.ApplyButton()->isEnabled());
  // Default fills only the page's working copy. The view's set and the settings stay as they were
  // until Apply or OK, so reject has nothing to undo in them.
  EXPECT_EQ(sheet.ColorPage()->Data().WorkingCopy(), DefaultGridColorSet());
  EXPECT_EQ(sheet.ColorPage()->XEdit()->text().toStdString(), "0");
  sheet.reject();
  EXPECT_EQ(colors, Distinct());
  EXPECT_EQ(view.applied, 0);
  EXPECT_EQ(settings.m_clrGrid, before.m_clrGrid);
}

TEST_F(MonPageTest, DefaultAppliedGivesTheDefaultColumn) {
  CMonitorPropertySheet sheet(EGridPageKind::kFutures, colors, &view, settings);
  sheet.ColorPage()->OnDefault();
  // ApplyAll applies the pages without closing the sheet, so the Apply button can be checked
  // afterwards and must be disabled again.
  sheet.ApplyAll();
  // Hand-written from the default column (red, green, blue).
  const uint32_t want[16] = {0xA0FFFF, 0xA0FFFF, 0xAFAFAF, 0,        0,        0x0000FF, 0xA0FFFF, 0,
                             0,        0x0000FF, 0xA0FFFF, 0x0000FF, 0xA0FFFF, 0x808080, 0xA0FFFF, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colors.values[i], want[i]) << i;
  EXPECT_EQ(view.applied, 1);
  EXPECT_FALSE(sheet.ApplyButton()->isEnabled());
}

TEST_F(MonPageTest, ForexShowsTheColourPageAloneAndKeepsTheDefaults) {
  const CAppSettings before;
  CMonitorPropertySheet sheet(EGridPageKind::kForex, colors, &view, settings);
  EXPECT_EQ(sheet.PageCount(), 1);
  EXPECT_EQ(sheet.GeneralPage(), nullptr);
  // With a single page the sheet takes that page's caption as its title, where the monitor sheet
  // is called "Property".
  EXPECT_EQ(sheet.windowTitle(), sheet.ColorPage()->Caption());
  Answer(0x00445566);
  sheet.ColorPage()->OnChangeColor();
  sheet.Ok();
  EXPECT_EQ(colors.values[2], 0x00445566u);
  EXPECT_EQ(view.applied, 1);
  // OK on this kind of sheet changes the view alone. On the monitor sheet the same step also
  // rewrites the default colours in the settings.
  EXPECT_EQ(settings.m_clrGrid, before.m_clrGrid);
  testsupport::GrabToPng(sheet, "settings_forex_color_sheet");
}

TEST_F(MonPageTest, MonitorSheetShowsBothPages) {
  CMonitorPropertySheet sheet(EGridPageKind::kMonitor, colors, &view, settings);
  EXPECT_EQ(sheet.windowTitle().toStdString(), "Property");
  ASSERT_EQ(sheet.PageCount(), 2);
  EXPECT_EQ(sheet.Page(0), sheet.GeneralPage());
  EXPECT_EQ(sheet.Page(1), sheet.ColorPage());
  EXPECT_EQ(sheet.Tabs()->tabText(0).toStdString(), "General");
  EXPECT_EQ(sheet.Tabs()->tabText(1).toStdString(), "&Color");
  testsupport::GrabToPng(sheet, "settings_monitor_sheet_general");
  // The second page has to be brought to the front, or the picture would show the general page
  // again.
  sheet.Tabs()->setCurrentIndex(1);
  testsupport::GrabToPng(sheet, "settings_monitor_sheet_color");
}

TEST_F(MonPageTest, ChartOpeningChoice) {
  settings.m_bOpenRelatedChart = 1;
  CMonitorGeneralProp page(settings);
  EXPECT_EQ(page.Label()->text().toStdString(), "When view chart:");
  ASSERT_EQ(page.ChartCombo()->count(), 2);
  EXPECT_EQ(page.ChartCombo()->itemText(0).toStdString(), "create a new chart ");
  EXPECT_EQ(page.ChartCombo()->itemText(1).toStdString(), "open the related chart");
  EXPECT_EQ(page.ChartCombo()->currentIndex(), 1);

  page.ChartCombo()->setCurrentIndex(0);
  EXPECT_TRUE(page.IsModified());
  // Unlike the market on the general page, this choice reaches the settings only on Apply, so
  // Cancel just puts the combo back to the stored 1.
  page.Cancel();
  EXPECT_EQ(settings.m_bOpenRelatedChart, 1);
  EXPECT_EQ(page.ChartCombo()->currentIndex(), 1);

  page.ChartCombo()->setCurrentIndex(0);
  page.Apply();
  EXPECT_EQ(settings.m_bOpenRelatedChart, 0);

  // A hand-edited value other than 0 and 1 opens the related chart.
  settings.m_bOpenRelatedChart = 7;
  CMonitorGeneralProp odd(settings);
  EXPECT_EQ(odd.ChartCombo()->currentIndex(), 1);
  // Apply writes the row of the combo, so the odd 7 becomes 1 even though nothing was edited.
  odd.Apply();
  EXPECT_EQ(settings.m_bOpenRelatedChart, 1);
}

TEST_F(MonPageTest, ChartOpeningChoiceInChinese) {
  struct Case {
    int language;
    const char* label;
    const char* first;
    const char* second;
  };
  for (const Case& c : {Case{2, "當看圖表時:", "創建新的圖表", "打開關聯圖表"},
                        Case{3, "当看图表时:", "创建新的图表", "打开关联图表"}}) {
    // The language is set before the page is built, so the label and both rows are expected in it
    // from the start. The fixture returns to English after the test.
    SetUiLanguage(c.language);
    settings.m_bOpenRelatedChart = 0;
    CMonitorGeneralProp page(settings);
    EXPECT_EQ(page.Label()->text().toStdString(), c.label);
    EXPECT_EQ(page.ChartCombo()->itemText(0).toStdString(), c.first);
    EXPECT_EQ(page.ChartCombo()->itemText(1).toStdString(), c.second);
    EXPECT_EQ(page.ChartCombo()->currentIndex(), 0);
    if (c.language == 2) testsupport::GrabToPng(page, "settings_monitor_general_traditional");
  }
}

}  // namespace CV_TEST_NS
