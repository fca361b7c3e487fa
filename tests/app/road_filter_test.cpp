// The large-trade filter page's road: a workspace that holds the page comes
// back with it, the page collects the loopback server's large trades live
// from "HX784" and its conditions narrow the list.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <filesystem>

#include "pages/filter/ui/condition_dlg.h"
#include "pages/filter/ui/filter_view.h"
#include "road_fixture.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class FilterRoadTest : public roadtest::ProgramTest {
 protected:
  CCorvantiViewFilter* FindFilter() {
    const auto pages = Frame().findChildren<CCorvantiViewFilter*>();
    return pages.isEmpty() ? nullptr : pages.front();
  }
};

TEST_F(FilterRoadTest, AWorkspacePageCollectsLargeTradesLive) {
  StartServer("2025-03-14T10:30:00");
  // The user's workspace: a tab with the filter page, saved from the File menu.
  ASSERT_NO_FATAL_FAILURE(Start(false));
  ASSERT_NE(Child(), nullptr);
  ASSERT_NE(Child()->ShowViewOfClass(CCorvantiViewFilter::kClassName, false), nullptr);
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  Close();
  CLargeTradeBook::ResetLastTag();

  // Composed again and connected: the page is back and fills live.
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  CCorvantiViewFilter* filter = nullptr;
  ASSERT_TRUE(Until([&] { return (filter = FindFilter()) != nullptr; }));
  // The day shown and collected is the exchange's, not the computer's.
  ASSERT_TRUE(Until([&] { return filter->GetDate() == QDate(2025, 3, 14); }))
      << filter->GetDate().toString().toStdString();
  Child()->ActivatePageView(filter);
  ASSERT_TRUE(Until([&] { return filter->Book().DayCount() >= 2; }, 20000))
      << "snapshot " << filter->Book().SnapshotCount() << " shown " << filter->Book().ShownCount();
  EXPECT_GE(filter->Book().SnapshotCount(), 2u);  // the rows the page held when it was asked for
  CFilterConditionDlg& dlg = filter->Dialog();
  ASSERT_EQ(dlg.List().GetItemCount(), static_cast<int>(filter->Book().ShownCount()));
  EXPECT_FALSE(filter->Book().Shown(0).stock.empty());
  testsupport::GrabToPng(Frame(), "road_filter_live");

  // A turnover minimum above every trade empties the list; unticking it brings them back.
  dlg.TurnoverBox().click();
  dlg.TurnoverEdit().setText(QStringLiteral("900M"));
  dlg.Apply();
  EXPECT_EQ(dlg.List().GetItemCount(), 0);
  dlg.TurnoverBox().click();
  EXPECT_EQ(dlg.List().GetItemCount(), static_cast<int>(filter->Book().DayCount()));
  // Today's trades as the day file will hold them.
  CLargeTradeBook copy;
  EXPECT_EQ(copy.LoadDayBytes(filter->Book().DayFileBytes()).trades, filter->Book().DayCount());
}

}  // namespace CV_TEST_NS
