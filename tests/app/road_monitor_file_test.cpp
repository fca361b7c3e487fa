// The monitor page's file and event tracker roads: a page saved with the
// workspace comes back with its rows, sizes, colours and tracker; the page's
// Event Tracker command shows the tracker, its Setting dialog defines an
// event, and live updates from the quote server list it once per change.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "pages/monitor/ui/event_tracker_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"

namespace CV_TEST_NS {

class MonitorFileRoadTest : public roadtest::ProgramTest {
 protected:
  // Online, with a monitor page opened by New Monitor of a pane's context
  // menu and row 1 showing `symbol` live.
  CCorvantiViewMonitor* OpenMonitorWith(const QString& symbol) {
    StartServer("2025-03-14T10:30:00");
    Start(true);
    if (!WaitOnline()) return nullptr;
    CCorvantiViewMonitor* monitor = NewMonitorFromPaneMenu();
    if (!monitor) return nullptr;
    TypeIntoSymbolBox(symbol);
    const int last = ColumnOf(*monitor, 133);
    if (!Until([&] { return !monitor->Grid().GetValue(1, last).empty(); }, 10000)) return nullptr;
    return monitor;
  }

  CCorvantiViewMonitor* FindMonitor() {
    for (CCorvantiViewMonitor* view : Frame().findChildren<CCorvantiViewMonitor*>()) return view;
    return nullptr;
  }

  // Runs the tracker's Setting dialog: a retracement of `percent` from the
  // day's high, added and the dialog closed.
  static void AddRetracement(CEventTrackerDlg& tracker, const QString& percent) {
    bool added = false;
    QTimer::singleShot(50, [&] {
      auto* dialog = qobject_cast<CEventSettingDlg*>(QApplication::activeModalWidget());
      if (!dialog) return;
      dialog->RowCheck(CTrackerEvent::kRetracement).setChecked(true);
      dialog->RowEdit(CTrackerEvent::kRetracement)->setText(percent);
      dialog->RowAdd(CTrackerEvent::kRetracement).click();
      added = true;
      testsupport::GrabToPng(*dialog, "road_event_setting");
      dialog->reject();
    });
    tracker.SettingButton().click();
    EXPECT_TRUE(added) << "no setting dialog";
  }
};

TEST_F(MonitorFileRoadTest, LiveUpdatesListAnEventOncePerChange) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith(QStringLiteral("00005"));
  ASSERT_NE(monitor, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(monitor->Grid().viewport(), monitor->Grid().CellRect(1, 1).center(),
                                      QStringLiteral("Event Tracker")));
  CEventTrackerDlg* tracker = monitor->GetEventTracker();
  ASSERT_NE(tracker, nullptr);
  ASSERT_TRUE(Until([&] { return tracker->isVisible(); }));
  // Any last trade is within a thousand percent of the high: the first live
  // trade turns the event true, and it stays true.
  AddRetracement(*tracker, QStringLiteral("-1000"));
  ASSERT_EQ(tracker->Events().size(), 1u);
  EXPECT_EQ(tracker->Events()[0].name, "Price Retracement -1000% from High");

  CCVListCtrl& list = tracker->List();
  ASSERT_TRUE(Until([&] { return list.topLevelItemCount() > 0; }, 20000)) << "no event from live updates";
  EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("00005"));
  // The time of day of the exchange clock the server runs (10:30 on).
  EXPECT_TRUE(list.topLevelItem(0)->text(0).startsWith(QStringLiteral("10:3")))
      << list.topLevelItem(0)->text(0).toStdString();
  // More live trades: the condition stays true and nothing is listed again.
  CMonitorGrid& grid = monitor->Grid();
  const int last = ColumnOf(*monitor, 133);
  for (int i = 0; i < 3; ++i) {
    const std::string before = grid.GetValue(1, last);
    ASSERT_TRUE(Until([&] { return grid.GetValue(1, last) != before; }, 20000)) << "no live update";
  }
  EXPECT_EQ(list.topLevelItemCount(), 1);
  testsupport::GrabToPng(*tracker, "road_event_tracker");
}

TEST_F(MonitorFileRoadTest, APageSavedWithTheWorkspaceComesBackTheSame) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith(QStringLiteral("00005"));
  ASSERT_NE(monitor, nullptr);
  CMonitorPage& page = monitor->Page();
  page.SavedColumnWidths()[2] = 140;
  monitor->Grid().SetColWidth(2, 140);
  page.Colors().values[1] = 0x00224466;
  ASSERT_TRUE(monitor->OnCommand(CCorvantiViewMonitor::kCmdEventTracker));
  monitor->GetEventTracker()->Events() = {{6, 1234567, 0, "Bulk Trade 1234567", "Bulk Trade"}};
  const std::vector<uint16_t> columns = page.GetColumnFields();
  const int rows = page.GetRowCount();

  ResetPrompts();
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  ASSERT_TRUE(std::filesystem::exists(home->Path() / "corvanti.wsp"));
  Close();

  ASSERT_NO_FATAL_FAILURE(Start(false));
  CCorvantiViewMonitor* again = FindMonitor();
  ASSERT_NE(again, nullptr) << "the monitor page did not come back";
  ASSERT_TRUE(Until([&] { return again->Page().IsGridReady(); }));
  EXPECT_EQ(again->Page().GetColumnFields(), columns);
  EXPECT_EQ(again->Page().GetRowCount(), rows);
  EXPECT_EQ(again->Page().GetRowSymbol(1), "00005");
  EXPECT_EQ(again->Grid().GetValue(1, 0), "00005");
  EXPECT_EQ(again->Page().SavedColumnWidths()[2], 140);
  EXPECT_EQ(again->Page().Colors().values[1], 0x00224466u);
  ASSERT_NE(again->GetEventTracker(), nullptr);
  EXPECT_EQ(again->GetEventTracker()->Events(),
            (std::vector<CTrackerEvent>{{6, 1234567, 0, "Bulk Trade 1234567", "Bulk Trade"}}));
  testsupport::GrabToPng(Frame(), "road_monitor_workspace_reopened");
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(MonitorFileRoadTest, SaveViewWritesAPageFileThatOpensAsTheSamePage) {
  CCorvantiViewMonitor* monitor = OpenMonitorWith(QStringLiteral("00005"));
  ASSERT_NE(monitor, nullptr);
  monitor->Page().SavedColumnWidths()[3] = 150;
  const std::filesystem::path file = home->Path() / "mine.mon";
  ResetPrompts();
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  ASSERT_TRUE(monitor->SaveView());
  ASSERT_TRUE(std::filesystem::exists(file));

  ASSERT_TRUE(Child()->OpenPageFile("mine.mon", ""));
  CCorvantiViewMonitor* opened = nullptr;
  for (CCorvantiViewMonitor* view : Frame().findChildren<CCorvantiViewMonitor*>())
    if (view != monitor) opened = view;
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(Until([&] { return opened->Page().IsGridReady(); }));
  EXPECT_EQ(opened->Page().GetColumnFields(), monitor->Page().GetColumnFields());
  EXPECT_EQ(opened->Page().GetRowSymbol(1), "00005");
  EXPECT_EQ(opened->Page().SavedColumnWidths()[3], 150);
}

}  // namespace CV_TEST_NS
