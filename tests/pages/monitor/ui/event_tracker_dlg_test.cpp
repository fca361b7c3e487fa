// The monitor page's record through the view, the event tracker window and
// its setting dialog, offline. Live events come in the user-road suite.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <fstream>
#include <map>

#include "pages/monitor/ui/event_tracker_dlg.h"
#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "platform/archive.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Gives each test a temporary home folder and a shown monitor view. The home is made before the
// view and removed after it, so the view never outlives its folder. The prompt recorder is reached
// through a static call and outlasts a single test, so its lists are emptied first; otherwise the
// counts of messages and file questions would include earlier ones.
class EventTrackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home = std::make_unique<testsupport::TempHome>("cvtracker");
    prompts().messages.clear();
    prompts().fileQuestions.clear();
    view = MakeView();
  }
  void TearDown() override {
    view.reset();
    home.reset();
  }
  static std::unique_ptr<CCorvantiViewMonitor> MakeView() {
    auto made = std::make_unique<CCorvantiViewMonitor>();
    made->resize(1000, 400);
    made->show();
    // The grid becomes ready only after the view is shown and events have run, and the tests use
    // its columns and cells at once. EXPECT is used because a gtest ASSERT cannot stand in a
    // function that returns a value.
    EXPECT_TRUE(testsupport::RunEventsUntil([&] { return made->Page().IsGridReady(); }, 2000));
    return made;
  }
  static testsupport::RecordingPrompts& prompts() { return testsupport::RecordingPrompts::Current(); }
  int ColumnOf(uint16_t field) const {
    for (int col = 1; col <= view->Page().GetColumnCount(); ++col)
      if (view->Page().GetColumnField(col) == field) return col;
    // Field columns start at 1, so 0 can mean that the page has no such column; Fill then skips
    // the cell.
    return 0;
  }
  // Row symbols and cells of the page's own columns.
  void Fill(int row, const std::string& symbol, const std::map<uint16_t, std::string>& cells) {
    std::vector<std::string> symbols = view->Page().GetRowSymbols();
    // Entry 0 is a spare, so row 3 needs four entries. The list only grows here, which keeps the
    // symbols of rows filled earlier.
    symbols.resize(static_cast<size_t>(std::max<int>(static_cast<int>(symbols.size()), row + 1)));
    symbols[static_cast<size_t>(row)] = symbol;
    view->Page().SetRowSymbols(symbols);
    // The page's symbol list and the grid's cell are separate, so both are set. Writing them
    // directly puts a symbol in its row without a look-up, as the tests run offline.
    view->Grid().SetValue(row, 0, symbol);
    for (const auto& [field, text] : cells)
      if (const int col = ColumnOf(field)) view->Grid().SetValue(row, col, text);
  }

  std::unique_ptr<testsupport::TempHome> home;
  std::unique_ptr<CCorvantiViewMonitor> view;
};

TEST_F(EventTrackerTest, APageIsStoredAndReadBackWithItsTracker) {
  CMonitorPage& page = view->Page();
  Fill(1, "5", {});
  Fill(3, "388", {});
  page.SavedColumnWidths()[2] = 133;
  page.SavedRowHeights()[1] = 31;
  page.Colors().values[1] = 0x00336699;
  view->OnViewCommand(CCorvantiViewMonitor::kCmdEventTracker);
  ASSERT_NE(view->GetEventTracker(), nullptr);
  // In the event, 3 is the limit in percent and 5 the colour index. The popup flag is switched off
  // below because a new tracker has it on, so a flag that was not stored would show.
  view->GetEventTracker()->Events() = {{2, 3, 5, "Price Up 3%", "Price Up"}};
  view->GetEventTracker()->SetPopup(false);

  CArchive out;
  view->Serialize(out);
  // The record goes through two views: hidden reads it and stores it again without being shown,
  // and read loads that second copy. What is checked at the end has therefore survived a page
  // whose grid was never set up.
  CArchive in(out.GetBuffer());
  CCorvantiViewMonitor hidden;
  hidden.Serialize(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(hidden.Page().IsGridReady());
  // A page read and never shown stores what it read.
  CArchive again;
  hidden.Serialize(again);
  CArchive in2(again.GetBuffer());
  CCorvantiViewMonitor read;
  read.Serialize(in2);
  EXPECT_TRUE(in2.AtEnd());
  read.resize(1000, 400);
  read.show();
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return read.Page().IsGridReady(); }, 2000));
  EXPECT_EQ(read.Page().GetColumnFields(), page.GetColumnFields());
  EXPECT_EQ(read.Page().GetRowCount(), page.GetRowCount());
  EXPECT_EQ(read.Grid().GetValue(3, 0), "388");
  // The width and height were put into the saved lists, not into the grid, so finding them here
  // shows that the set-up of the grid applies the lists read from the record.
  EXPECT_EQ(read.Grid().GetColWidth(2), 133);
  EXPECT_EQ(read.Grid().GetRowHeight(1), 31);
  EXPECT_EQ(read.Page().Colors().values[1], 0x00336699u);
  ASSERT_NE(read.GetEventTracker(), nullptr);
  EXPECT_FALSE(read.GetEventTracker()->isVisible());  // a loaded tracker waits for an event or the command
  EXPECT_FALSE(read.GetEventTracker()->Tracker().IsPopup());
  EXPECT_EQ(read.GetEventTracker()->Events(), view->GetEventTracker()->Events());

  // A refused record leaves a new page as it was made.
  std::string cut = out.GetBuffer();
  // Without its last 30 bytes the record still begins correctly and fails only near the end.
  // Reading must therefore change nothing in the view until the whole record has been read, or a
  // half-loaded page would remain.
  cut.resize(cut.size() - 30);
  CArchive bad(cut);
  CCorvantiViewMonitor untouched;
  EXPECT_THROW(untouched.Serialize(bad), CArchiveException);
  EXPECT_EQ(untouched.GetEventTracker(), nullptr);
  EXPECT_TRUE(untouched.Page().GetRowSymbols().empty());
}

TEST_F(EventTrackerTest, EventsAreListedNewestFirstInTheirColours) {
  Fill(1, "5", {{142, "HSBC"}, {133, "60.5"}, {139, "+2.0"}});
  Fill(2, "11", {{142, "HANG SENG"}, {133, "30"}, {139, "+1.0"}});
  view->OnViewCommand(CCorvantiViewMonitor::kCmdEventTracker);
  CEventTrackerDlg& tracker = *view->GetEventTracker();
  EXPECT_TRUE(tracker.isVisible());
  tracker.Events() = {{2, 3, 5, "Price Up 3%", "Price Up"}, {3, 4, 23, "Price Down 4%", "Price Down"}};
  // Row 1 passes its limit with 3.1 against 3 and row 2 with -4.5 against a fall of 4, so each
  // adds one event. An event is listed when the limit is crossed, not for each value beyond it, so
  // 3.4 adds none.
  tracker.OnFieldValue(1, 139, 3.1);
  tracker.OnFieldValue(2, 139, -4.5);
  tracker.OnFieldValue(1, 139, 3.4);  // still up: not again
  CCVListCtrl& list = tracker.List();
  ASSERT_EQ(list.topLevelItemCount(), 2);
  EXPECT_EQ(list.topLevelItem(0)->text(1), QStringLiteral("11"));
  EXPECT_EQ(list.topLevelItem(0)->text(4), QStringLiteral("Price Down 4%"));
  // The call passes only a row, a field and a value; the name and the price in the list are those
  // filled into the page's row.
  EXPECT_EQ(list.topLevelItem(1)->text(2), QStringLiteral("HSBC"));
  EXPECT_EQ(list.topLevelItem(1)->text(3), QStringLiteral("60.5"));
  int green = 5, red = 23;
  // A COLORREF keeps red in its lowest byte, while the list stores red in the highest of the
  // three, so the bytes are put in the other order: 0x000088 becomes 0x880000.
  const auto rgb = [](COLORREF c) { return RedOf(c) << 16 | GreenOf(c) << 8 | BlueOf(c); };
  EXPECT_EQ(list.topLevelItem(1)->data(0, CStripedReportList::kParamRole).toUInt(),
            static_cast<uint32_t>(rgb(ColorFromIndex(green))));
  EXPECT_EQ(list.topLevelItem(0)->data(0, CStripedReportList::kParamRole).toUInt(),
            static_cast<uint32_t>(rgb(ColorFromIndex(red))));
  testsupport::GrabToPng(tracker, "event_tracker_list");

  // Closed, it keeps its list; the command shows the same list again.
  tracker.close();
  EXPECT_TRUE(tracker.IsClosed());
  EXPECT_FALSE(tracker.isVisible());
  view->OnViewCommand(CCorvantiViewMonitor::kCmdEventTracker);
  EXPECT_EQ(view->GetEventTracker(), &tracker);
  EXPECT_TRUE(tracker.isVisible());
  EXPECT_EQ(list.topLevelItemCount(), 2);

  // Without the popup flag an event is listed and the window stays hidden.
  tracker.hide();
  tracker.PopupBox().click();
  EXPECT_FALSE(tracker.Tracker().IsPopup());
  // Row 1 was last at 3.4, so it has to fall below the limit before it can report again. The 3.0
  // that follows equals the limit and counts as reaching it, which makes the third entry.
  tracker.OnFieldValue(1, 139, 1.0);
  tracker.OnFieldValue(1, 139, 3.0);
  EXPECT_EQ(list.topLevelItemCount(), 3);
  EXPECT_FALSE(tracker.isVisible());

  // A double click selects the symbol's row.
  tracker.OnListDblClk(0);
  // Entry 0 is the newest event, the one for symbol 5, and that symbol is in row 1.
  int row = 0, col = 0;
  ASSERT_TRUE(view->Grid().GetCurrentCell(row, col));
  EXPECT_EQ(row, 1);
}

TEST_F(EventTrackerTest, TheSettingDialogAddsRemovesAndKeepsTemplates) {
  std::vector<CTrackerEvent> events;
  const std::vector<uint16_t> columns = {133, 139, 144};
  CEventSettingDlg dialog;
  // The dialog works on the caller's lists through these pointers, so changes show in events at
  // once. Both vectors are declared before the dialog and so outlive it.
  dialog.SetEventList(&events);
  dialog.SetColumnFields(&columns);
  dialog.OnInitDialog();
  EXPECT_EQ(dialog.RowEdit(CTrackerEvent::kBulkTrade)->text(), QStringLiteral("5000"));
  EXPECT_EQ(dialog.RowColor(CTrackerEvent::kLow).currentIndex(), 23);

  dialog.RowAdd(CTrackerEvent::kHigh).click();  // unchecked: nothing
  EXPECT_TRUE(events.empty());
  dialog.RowCheck(CTrackerEvent::kHigh).setChecked(true);
  dialog.RowAdd(CTrackerEvent::kHigh).click();
  dialog.RowCheck(CTrackerEvent::kPriceUp).setChecked(true);
  dialog.OnSpin(CTrackerEvent::kPriceUp, true);
  EXPECT_EQ(dialog.RowEdit(CTrackerEvent::kPriceUp)->text(), QStringLiteral("4"));
  dialog.RowAdd(CTrackerEvent::kPriceUp).click();
  dialog.RowCheck(CTrackerEvent::kBulkTrade).setChecked(true);
  dialog.OnSpin(CTrackerEvent::kBulkTrade, true);
  EXPECT_EQ(dialog.RowEdit(CTrackerEvent::kBulkTrade)->text(), QStringLiteral("6000"));
  // A bulk trade event needs the volume column, which is not among the three fields given. The
  // dialog asks for it and adds nothing, so events stays at two although the row is checked.
  dialog.RowAdd(CTrackerEvent::kBulkTrade).click();  // no volume column
  ASSERT_EQ(prompts().messages.size(), 1u);
  EXPECT_EQ(prompts().messages[0].text, QStringLiteral("Please add column with the Traded Volume !"));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "New High - Day");
  // The name is made from the value in the edit at the time of adding, so the step up to 4 shows
  // both here and in the tree's text.
  EXPECT_EQ(events[1].name, "Price Up 4%");
  ASSERT_EQ(dialog.Tree().topLevelItemCount(), 2);
  EXPECT_TRUE(dialog.Tree().topLevelItem(1)->text(0).startsWith(QStringLiteral("Price Up - 4% - ")));
  testsupport::GrabToPng(dialog, "event_setting_dialog");

  // Saved, removed, loaded back.
  const std::filesystem::path file = home->Path() / "mine.et";
  // The prepared answer stands in for the file dialog and serves both the saving and the loading,
  // so the template is read back from the file just written.
  prompts().fileAnswer = {QString::fromStdString(file.string())};
  dialog.OnSaveTemplate();
  ASSERT_EQ(prompts().fileQuestions.size(), 1u);
  EXPECT_EQ(prompts().fileQuestions[0].fileName, QStringLiteral("default.et"));
  dialog.OnRemove();  // nothing checked
  EXPECT_EQ(events.size(), 2u);
  // The tree lists the events in the order of the vector, so checking item 0 removes the day's new
  // high and leaves the price event.
  dialog.Tree().topLevelItem(0)->setCheckState(0, Qt::Checked);
  dialog.OnRemove();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "Price Up 4%");
  dialog.OnLoadTemplate();
  // Loading replaces the list: one event was left and the file holds two, so adding them would
  // have given three.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(dialog.Tree().topLevelItemCount(), 2);
  EXPECT_EQ(events[0].name, "New High - Day");
}

}  // namespace CV_TEST_NS
