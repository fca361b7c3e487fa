// The placement page as a window: its lists, the scale side it opens on,
// the hidden axis list, and the sheet kept open below an empty pane.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

#include "chart/chart_view.h"
#include "charttools/ui/chart_placement_page.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// Apply always succeeds here, so when the sheet refuses to close, the refusal can only come from
// the placement page beside it.
class OtherPage : public CSettingsPage {
 public:
  using CSettingsPage::CSettingsPage;
  QString Caption() const override { return QStringLiteral("Other"); }
  bool Apply() override { return true; }
};

TEST(PlacementPage, OpensOnTheMainPaneAndTheRightScale) {
  CChartPlacementPage page;
  GrabToPng(page, "placement_page");
  EXPECT_EQ(page.Caption(), "Placement");
  ASSERT_EQ(page.PaneList()->count(), 6);
  ASSERT_EQ(page.AxisList()->count(), 3);
  EXPECT_EQ(page.PaneList()->currentText(), "Set chart at the main segment");
  EXPECT_EQ(page.PaneList()->itemData(5).toInt(), 105);
  EXPECT_EQ(page.AxisList()->currentText(), "Scale display on right");
  EXPECT_EQ(page.AxisList()->itemData(2).toInt(), 12);

  // The two setters count differently: a pane position is the row itself, while a scale position
  // is the row's item data. So 12 selects row 2, and row 0 reads back as 10.
  page.SetChartPosition(3);
  page.SetAxisPosition(12);
  EXPECT_EQ(page.PaneList()->currentIndex(), 3);
  EXPECT_EQ(page.AxisList()->currentIndex(), 2);
  page.PaneList()->setCurrentIndex(1);
  page.AxisList()->setCurrentIndex(0);
  EXPECT_EQ(page.GetChartPosition(), 1);
  EXPECT_EQ(page.GetAxisPosition(), 10);
  EXPECT_TRUE(page.IsModified());

  page.ShowAxisList(false);
  EXPECT_FALSE(page.AxisList()->isVisible());
  GrabToPng(page, "placement_page_no_axis");
}

TEST(PlacementPage, SheetStaysOpenBelowAnEmptyPaneAndOpensOnThePage) {
  // Declared first, so it is destroyed last, after the view and the sheet.
  testsupport::TempHome home("cvplace");
  CCorvantiViewChart view;
  // Only pane 0 gets a chart, which makes row 1 the first empty pane; row 3 would leave pane 2
  // empty above the new chart.
  view.CreatePaneChart(0, kPaneCandle);
  CSettingsSheet sheet(QStringLiteral("SMA"));
  // The sheet, as the Qt parent, deletes the page, so the test must not.
  auto* page = new CChartPlacementPage(&sheet);
  page->SetView(&view);
  sheet.AddPage(page);
  sheet.AddPage(new OtherPage(&sheet));
  GrabToPng(sheet, "placement_sheet");
  EXPECT_EQ(sheet.Tabs()->currentIndex(), 0);

  page->PaneList()->setCurrentIndex(3);  // the fourth; the third is empty
  sheet.Ok();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_NE(sheet.result(), QDialog::Accepted);
  // Neither row leaves a gap: 0 holds the chart and 1 comes right below it.
  for (int pane : {0, 1}) {
    page->PaneList()->setCurrentIndex(pane);
    EXPECT_TRUE(sheet.ApplyAll()) << pane;
    EXPECT_EQ(page->Data().m_pTargetView, &view);
  }
  page->PaneList()->setCurrentIndex(1);
  sheet.Ok();
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

}  // namespace CV_TEST_NS
