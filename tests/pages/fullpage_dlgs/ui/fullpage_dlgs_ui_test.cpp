/*
 * Runs the odd-lot, auction and stock selection dialogs as real widgets owned by a stand-alone
 * page. Field updates or a signal file go in, and the tests read back list rows, control texts and
 * visibility. A dialog opened through ShowForGadget needs its window created, its enabled state on
 * and its own page as the argument, while loading a signal file or timing out shows the stock
 * dialog directly. The fixtures hold what the dialogs share: the application settings, the owner
 * window and a temporary home for the signal file.
 */
#include <gtest/gtest.h>

#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "pages/fullpage_dlgs/signal_file.h"
#include "pages/fullpage_dlgs/ui/session_dlgs.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// The full page as these dialogs meet it: their owner window.
class FullPageHost : public ::testing::Test {
 protected:
  // AppSettings() hands out one shared object. It is copied whole before the language changes and
  // put back in TearDown, so that no later test inherits the change.
  void SetUp() override {
    m_saved = AppSettings();
    AppSettings().m_nLanguage = 1;
    page.resize(600, 400);
    other.resize(100, 100);
  }
  void TearDown() override { AppSettings() = m_saved; }

  // topLevelItem returns null past the last row, so callers check the row count first.
  static QStringList Row(CCVListCtrl* list, int row) {
    QStringList out;
    for (int c = 0; c < 3; ++c) out << list->topLevelItem(row)->text(c);
    return out;
  }

  QWidget page;
  QWidget other;

 private:
  CAppSettings m_saved;
};

TEST_F(FullPageHost, OddLotsBufferedBeforeTheWindowAreShownWhenItIsMade) {
  COddLotDlg dlg(&page);
  // Values that arrive before Create must be kept: 129 ends up in the bid header and 256 in the
  // bid list once the window exists.
  dlg.OnFieldUpdate("62.50", 129, 0);
  dlg.OnFieldUpdate("62.50 3 1200, 62.45 120", 256, 0);
  dlg.ShowForGadget(&page);  // no window yet: nothing
  EXPECT_FALSE(dlg.isVisible());
  dlg.Create();
  dlg.setWindowTitle(QStringLiteral("Odd Lots - 00005"));
  dlg.Enable(true);
  dlg.ShowForGadget(&page);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.BidHeader()->text(), QStringLiteral("62.50"));
  // The two buffered entries take the place of the first blank rows, so the count stays at
  // kBlankRows. The live update further down leaves only its own row instead.
  ASSERT_EQ(dlg.BidList()->topLevelItemCount(), COddLotDlg::kBlankRows);
  EXPECT_EQ(Row(dlg.BidList(), 0), (QStringList{"62.50", "3", "1200"}));
  EXPECT_EQ(Row(dlg.BidList(), 1), (QStringList{"62.45", "  ", "120"}));
  EXPECT_EQ(Row(dlg.BidList(), 2), (QStringList{"  ", "  ", "  "}));

  // Live: an update replaces the side's rows; an empty one leaves none.
  dlg.OnFieldUpdate("62.55 2 800", 257, 2);
  ASSERT_EQ(dlg.AskList()->topLevelItemCount(), 1);
  EXPECT_EQ(Row(dlg.AskList(), 0), (QStringList{"62.55", "2", "800"}));
  GrabToPng(dlg, "odd_lot_dlg");
  dlg.OnFieldUpdate("", 256, 2);
  EXPECT_EQ(dlg.BidList()->topLevelItemCount(), 0);
  // Both sides return to blank rows, whether the side was empty like the bid list or still held a
  // row like the ask list.
  dlg.ResetLists();
  EXPECT_EQ(dlg.BidList()->topLevelItemCount(), COddLotDlg::kBlankRows);
  EXPECT_EQ(dlg.AskList()->topLevelItemCount(), COddLotDlg::kBlankRows);

  // Closed: hidden, and it stays hidden when the page is activated again.
  dlg.reject();
  EXPECT_FALSE(dlg.isVisible());
  dlg.ShowForGadget(&page);
  EXPECT_FALSE(dlg.isVisible());
  // Enabled again, so that only the foreign page can be what keeps the dialog hidden.
  dlg.Enable(true);
  dlg.ShowForGadget(&other);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(FullPageHost, AuctionFieldsFillTheirEditsAndClearingKeepsThePreOpening) {
  CAuctionSessionDlg dlg(&page);
  dlg.OnFieldUpdate("1", 303, 0);  // no window: nothing to fill
  dlg.Create();
  const std::pair<int, const char*> values[] = {{289, "62.40"}, {290, "12K"}, {295, "1.2M"}, {303, "Y"},
                                                {309, "CAS"},   {314, "B"},   {351, "POS"},  {356, "S"}};
  for (const auto& [field, value] : values) dlg.OnFieldUpdate(value, field, 2);
  // Field 320 belongs to none of the edits, and the update must pass without disturbing the values
  // set before it.
  dlg.OnFieldUpdate("ignored", 320, 2);
  EXPECT_EQ(dlg.Control(1742)->text(), QStringLiteral("62.40"));
  EXPECT_EQ(dlg.Control(1730)->text(), QStringLiteral("Y"));
  EXPECT_EQ(dlg.Control(1741)->text(), QStringLiteral("B"));
  EXPECT_EQ(dlg.Control(1835)->text(), QStringLiteral("S"));
  dlg.Enable(true);
  dlg.ShowForGadget(&page);
  GrabToPng(dlg, "auction_session_dlg");
  // Clearing is partial: 1730, 1736 and 1741 are emptied, while 1742, 1744 and 1830 keep their
  // texts.
  dlg.ClearFields();
  EXPECT_TRUE(dlg.Control(1730)->text().isEmpty());
  EXPECT_TRUE(dlg.Control(1736)->text().isEmpty());
  EXPECT_TRUE(dlg.Control(1741)->text().isEmpty());
  EXPECT_EQ(dlg.Control(1742)->text(), QStringLiteral("62.40"));
  EXPECT_EQ(dlg.Control(1744)->text(), QStringLiteral("1.2M"));
  EXPECT_EQ(dlg.Control(1830)->text(), QStringLiteral("POS"));
}

class SignalHost : public FullPageHost {
 protected:
  // The scrambling works in place, hence the copy. The dialog's loader is given no scramble byte,
  // so the file has to be written with the default one.
  void Write(const std::string& text) {
    std::string bytes = text;
    ScrambleSignalText(bytes, kSignalScrambleDefault);
    testsupport::Put(home.Path() / "hkse_signal.dat", bytes);
  }
  testsupport::TempHome home{"cvsignaldlg"};
};

TEST_F(SignalHost, AFileLoadsIntoBothListsAndShowsTheDialog) {
  Write("D:2025-03-14\r\nB:5 HSBC HOLDINGS\r\nB:939 CCB\r\nS:700 TENCENT\r\n");
  CStockSelectionDlg dlg(&page);
  dlg.Create();
  dlg.m_nDisclaimerMode = 2;
  // The timer is started so that the test can see a successful load stop it. The load also enables
  // and shows the dialog, with no call to Enable or ShowForGadget.
  dlg.StartDownloadTimer();
  EXPECT_EQ(dlg.LoadSignalFile("hkse_signal.dat"), ESignalLoad::kLoaded);
  EXPECT_FALSE(dlg.IsDownloadTimerActive());
  EXPECT_TRUE(dlg.IsEnabled());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Control(1819)->text(), QStringLiteral("2025-03-14"));
  EXPECT_FALSE(dlg.Control(1821)->isVisible());  // only in English mode
  ASSERT_EQ(dlg.UpList()->topLevelItemCount(), 2);
  EXPECT_EQ(dlg.UpList()->topLevelItem(1)->text(1), QStringLiteral("CCB"));
  ASSERT_EQ(dlg.DownList()->topLevelItemCount(), 1);
  // The file is loaded again after the mode changes, because the test expects control 1821 to
  // follow the mode at a load: hidden with 2, visible with 1.
  dlg.m_nDisclaimerMode = 1;
  dlg.LoadSignalFile("hkse_signal.dat");
  EXPECT_TRUE(dlg.Control(1821)->isVisible());
  GrabToPng(dlg, "stock_selection_dlg");
  EXPECT_EQ(dlg.LoadSignalFile("../hkse_signal.dat"), ESignalLoad::kNotABareName);
}

TEST_F(SignalHost, TheTimeOutSaysSoAndLeavesTheDialogDisabled) {
  CStockSelectionDlg dlg(&page);
  dlg.Create();
  dlg.StartDownloadTimer();
  EXPECT_TRUE(dlg.IsDownloadTimerActive());
  // The handler is called directly, so the test need not wait for the timer to run out.
  dlg.OnDownloadTimeOut();
  EXPECT_FALSE(dlg.IsDownloadTimerActive());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_TRUE(dlg.Control(1818)->text().isEmpty());
  EXPECT_EQ(dlg.Control(1821)->text(), QStringLiteral("Download trend signal file failed, time out."));
  EXPECT_FALSE(dlg.IsEnabled());
  // The time-out message was shown although the dialog is disabled. The next activation of the
  // page goes by the enabled state and hides it.
  dlg.ShowForGadget(&page);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SignalHost, RowMenusNeedARowAndAddToMonitorAsksOverTheLimit) {
  std::string text = "D:2025-03-14\n";
  // Makes 10000 buy rows with the codes 0 to 9999, one row more than can be added without a
  // question.
  for (int i = 0; i < CStockSelectionDlg::kMaxMonitorRows + 1; ++i) text += "B:" + std::to_string(i) + " N\n";
  Write(text);
  CStockSelectionDlg dlg(&page);
  bool online = true;
  // Captured by reference, so the test can go offline later by changing the variable alone.
  dlg.isOnline = [&] { return online; };
  ASSERT_EQ(dlg.LoadSignalFile("hkse_signal.dat"), ESignalLoad::kLoaded);
  CCVListCtrl* up = dlg.UpList();
  EXPECT_EQ(dlg.OpenRowMenu(up, -1), nullptr);
  QMenu* menu = dlg.OpenRowMenu(up, 0);
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* a : menu->actions()) items << a->text();
  EXPECT_EQ(items, (QStringList{"View &Chart", "View &Fullpage", "Add to &Monitor"}));
  // The menu is handed to the caller, who has to delete it.
  delete menu;

  auto& prompts = testsupport::RecordingPrompts::Current();
  // The recorder is reached through a shared accessor, so questions left from earlier are dropped
  // before counting.
  prompts.questions.clear();
  // Exactly 9999 selected: no question.
  auto selectRows = [up](int count) {
    const QModelIndex first = up->model()->index(0, 0);
    const QModelIndex last = up->model()->index(count - 1, 0);
    // The range includes both ends, so a count of 9999 selects rows 0 to 9998. ClearAndSelect
    // drops the previous selection, otherwise the counts would mix.
    up->selectionModel()->select(QItemSelection(first, last),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  };
  selectRows(CStockSelectionDlg::kMaxMonitorRows);
  dlg.OnCommand(CStockSelectionDlg::kCmdAddToMonitor);
  EXPECT_TRUE(prompts.questions.empty());
  // 10000: asked; No cancels.
  selectRows(CStockSelectionDlg::kMaxMonitorRows + 1);
  // Set before the command, since the question is answered while OnCommand runs.
  prompts.answerYes = false;
  dlg.OnCommand(CStockSelectionDlg::kCmdAddToMonitor);
  ASSERT_EQ(prompts.questions.size(), 1u);
  EXPECT_TRUE(prompts.questions[0].contains(QStringLiteral("should not exceed  9999!")));
  // Offline: the commands do nothing.
  online = false;
  // The 10000 rows are still selected, so only the offline state can explain why no second
  // question comes.
  dlg.OnCommand(CStockSelectionDlg::kCmdAddToMonitor);
  EXPECT_EQ(prompts.questions.size(), 1u);
}

}  // namespace CV_TEST_NS
