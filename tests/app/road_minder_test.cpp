// The limit minder's road: the Limit Minder button of the function bar
// opens the page; symbols typed into its rows get the quote server's live
// values, and limits those values cross raise hit lines and the notice
// window, until the notice's "Show on Next" is cleared. Two rows of one
// symbol keep their own values when one of them is deleted. A right click
// on a cell shows the page's menu and then the row's edit dialog; the
// menu's "DashBoard" shows the rows' bids and asks on the currency board.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "pages/forex/ui/currency_dlg.h"
#include "pages/minder/ui/mind_grid.h"
#include "pages/minder/ui/minder_edit_dlg.h"
#include "pages/minder/ui/minder_view.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/doc/minder_item.h"
#include "store/common/run_state.h"
#include "studies/framework/ui/minder_notice_wnd.h"
#include "support/modal_answer.h"

namespace CV_TEST_NS {

using AnswerEditDialog = testsupport::OnNextDialog<CMinderEditDlg>;

class MinderRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kMinderCommand = 10536;

  CCorvantiViewMinder* FindMinder() {
    const auto pages = Frame().findChildren<CCorvantiViewMinder*>();
    return pages.isEmpty() ? nullptr : pages.front();
  }

  CCorvantiViewMinder* OpenFromTheFunctionBar() {
    StartServer("2025-03-14T10:30:00");
    Start(true);
    if (!WaitOnline()) return nullptr;
    QAction* button = ToolBarButton(kMinderCommand);
    if (!button || !button->isEnabled()) return nullptr;
    button->trigger();
    CCorvantiViewMinder* minder = nullptr;
    if (!Until([&] { return (minder = FindMinder()) != nullptr && minder->isVisible(); })) return nullptr;
    return minder;
  }

  // Types a symbol into the row's symbol cell and presses Enter, as a user
  // does after a double click on it.
  static bool TypeSymbol(CCorvantiViewMinder& minder, int row, const QString& text) {
    CGridHeaderView& header = minder.Grid().RowHeader();
    if (!header.OpenRowEditor(row) || !header.RowEditor()) return false;
    QLineEdit* editor = header.RowEditor();
    editor->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &press);
    QCoreApplication::processEvents();
    return true;
  }

  // Types into a limit cell through the grid's editor.
  static void TypeLimit(CCorvantiViewMinder& minder, int row, int col, const QString& text) {
    minder.Grid().Model().setData(minder.Grid().IndexOf(row, col), text, Qt::EditRole);
    QCoreApplication::processEvents();
  }

  static std::string Cell(CCorvantiViewMinder& minder, int row, int col) {
    return minder.Grid().Core().Value(row, col);
  }
};

TEST_F(MinderRoadTest, LiveValuesCrossingTheLimitsRaiseHitsAndTheNotice) {
  CCorvantiViewMinder* minder = OpenFromTheFunctionBar();
  ASSERT_NE(minder, nullptr);
  minder->PopupBox().click();
  ASSERT_TRUE(minder->PopupFlag());

  ASSERT_TRUE(TypeSymbol(*minder, 1, QStringLiteral("00005")));
  ASSERT_TRUE(Until([&] { return Cell(*minder, 1, 0) == "00005"; }));
  ASSERT_TRUE(Until([&] { return !Cell(*minder, 1, 2).empty(); }, 10000)) << "no last price arrived";
  EXPECT_FALSE(Cell(*minder, 1, 1).empty());
  EXPECT_TRUE(minder->HitLines().empty());

  // A high limit every price of the symbol reaches: each value is a hit.
  TypeLimit(*minder, 1, 10, QStringLiteral("1"));
  ASSERT_TRUE(Until([&] { return minder->HitLines().size() >= 2; }, 20000)) << "no hits";
  const std::string line = minder->HitLines()[0];
  EXPECT_EQ(line.substr(0, 20), "00005               ");
  EXPECT_EQ(line.substr(40, 30), "Limit High(1)                 ");
  EXPECT_EQ(line.size(), 89u);
  for (const std::string& hit : minder->HitLines()) EXPECT_NE(hit.find("Limit High(1)"), std::string::npos) << hit;
  CMinderNoticeWnd& notice = minder->Notice();
  ASSERT_TRUE(Until([&] { return notice.IsVisible(); }));
  EXPECT_TRUE(notice.MessageLabel()->text().startsWith(QStringLiteral("Limit High:00005 (1) ")))
      << notice.MessageLabel()->text().toStdString();
  EXPECT_TRUE(notice.ShowOnNextBox()->isChecked());
  testsupport::GrabToPng(*minder, "road_minder_hits");
  testsupport::GrabToPng(*notice.Window(), "road_minder_notice");

  // "Show on Next" cleared: the page's box follows, the notice stays
  // hidden while the hits go on.
  notice.ShowOnNextBox()->click();
  EXPECT_FALSE(minder->PopupFlag());
  EXPECT_FALSE(minder->PopupBox().isChecked());
  notice.OkButton()->click();
  const size_t before = minder->HitLines().size();
  ASSERT_TRUE(Until([&] { return minder->HitLines().size() > before + 1; }, 20000));
  EXPECT_FALSE(notice.IsVisible());
}

// A hit is stamped with the exchange clock (14 March 2025), not the
// computer's.
TEST_F(MinderRoadTest, AHitIsStampedWithTheExchangeClock) {
  CCorvantiViewMinder* minder = OpenFromTheFunctionBar();
  ASSERT_NE(minder, nullptr);
  ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == 2025; }));
  ASSERT_TRUE(TypeSymbol(*minder, 1, QStringLiteral("00005")));
  ASSERT_TRUE(Until([&] { return !Cell(*minder, 1, 2).empty(); }, 10000)) << "no last price arrived";
  TypeLimit(*minder, 1, 10, QStringLiteral("1"));
  ASSERT_TRUE(Until([&] { return !minder->HitLines().empty(); }, 20000)) << "no hit";
  const std::string line = minder->HitLines()[0];
  ASSERT_EQ(line.size(), 89u);
  EXPECT_EQ(line.substr(70, 14), "2025-03-14 10:") << line;
}

TEST_F(MinderRoadTest, TwoRowsOfOneSymbolKeepTheirValuesWhenOneGoes) {
  CCorvantiViewMinder* minder = OpenFromTheFunctionBar();
  ASSERT_NE(minder, nullptr);
  ASSERT_TRUE(TypeSymbol(*minder, 1, QStringLiteral("00700")));
  ASSERT_TRUE(TypeSymbol(*minder, 2, QStringLiteral("00700")));
  ASSERT_TRUE(Until([&] { return !Cell(*minder, 1, 2).empty() && !Cell(*minder, 2, 2).empty(); }, 10000));
  ASSERT_EQ(minder->Items().size(), 2u);
  EXPECT_NE(minder->Items()[0]->m_nTag, minder->Items()[1]->m_nTag);

  // Row 1 goes through the page's menu.
  minder->SetCurrentCell(1, 2);
  ASSERT_TRUE(ChooseFromContextMenu(minder->HitList().viewport(), QStringLiteral("Delete")));
  ASSERT_TRUE(Until([&] { return minder->Items().size() == 1u; }));
  EXPECT_EQ(Cell(*minder, 1, 0), "");
  // Row 2 keeps receiving its live prices.
  minder->Grid().Core().SetValue(2, 2, "");
  EXPECT_TRUE(Until([&] { return !Cell(*minder, 2, 2).empty(); }, 20000)) << "row 2 lost its subscription";
}

TEST_F(MinderRoadTest, ARightClickOnACellShowsTheMenuAndThenTheRowsEditDialog) {
  CCorvantiViewMinder* minder = OpenFromTheFunctionBar();
  ASSERT_NE(minder, nullptr);
  CMindGrid& grid = minder->Grid();
  const QPoint cell = grid.visualRect(grid.IndexOf(3, 2)).center();

  AnswerEditDialog answer([](CMinderEditDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Limit Minder"));
    EXPECT_TRUE(dialog.Edit(CMinderEditDlg::kIdSymbol)->text().isEmpty());
    dialog.Edit(CMinderEditDlg::kIdSymbol)->setText(QStringLiteral("00005"));
    dialog.Edit(CMinderEditDlg::kIdLimitHigh)->setText(QStringLiteral("1"));
    dialog.RemarkEdit()->setPlainText(QStringLiteral("road"));
    testsupport::GrabToPng(dialog, "road_minder_edit_dialog");
    dialog.accept();
  });
  const std::vector<QString> items = ContextMenuItems(grid.viewport(), cell);
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("Delete")), items.end());
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("DashBoard")), items.end());
  ASSERT_TRUE(Until([&] { return answer.Answered(); })) << "no edit dialog after the menu";
  ASSERT_TRUE(Until([&] { return minder->Items().size() == 1u; }));
  const CMinderItem& item = *minder->Items()[0];
  EXPECT_EQ(item.m_strSymbol, "00005");
  EXPECT_EQ(item.m_nRow, 3);
  EXPECT_DOUBLE_EQ(item.m_dLimitHigh, 1);
  EXPECT_EQ(Cell(*minder, 3, 17), "road");
  // The item is watched: live values arrive in its row and cross its limit.
  ASSERT_TRUE(Until([&] { return !Cell(*minder, 3, 4).empty() && !Cell(*minder, 3, 5).empty(); }, 20000));
  ASSERT_TRUE(Until([&] { return !minder->HitLines().empty(); }, 20000)) << "no hit";

  // The symbol column opens the dialog with the item's texts; the dialog's
  // Cancel changes nothing.
  AnswerEditDialog second([](CMinderEditDlg& dialog) {
    EXPECT_EQ(dialog.Edit(CMinderEditDlg::kIdSymbol)->text(), QStringLiteral("00005"));
    EXPECT_EQ(dialog.Edit(CMinderEditDlg::kIdLimitHigh)->text(), QStringLiteral("1"));
    dialog.Edit(CMinderEditDlg::kIdSymbol)->clear();
    dialog.reject();
  });
  CGridHeaderView& header = minder->Grid().RowHeader();
  const QPoint symbolCell(header.width() / 2, header.sectionViewportPosition(2) + header.sectionSize(2) / 2);
  ContextMenuItems(header.viewport(), symbolCell);
  ASSERT_TRUE(Until([&] { return second.Answered(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(minder->Items().size(), 1u);

  // "DashBoard" of the hit list's menu: the board lists the rows whose
  // symbols are currencies with their names, bids and asks.
  ASSERT_TRUE(TypeSymbol(*minder, 4, QStringLiteral("JPY")));
  ASSERT_TRUE(Until([&] { return !Cell(*minder, 4, 4).empty() && !Cell(*minder, 4, 5).empty(); }, 20000));
  ASSERT_TRUE(ChooseFromContextMenu(minder->HitList().viewport(), QStringLiteral("DashBoard")));
  CCurrencyDlg* board = CCurrencyDlg::Current();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isVisible());
  ASSERT_EQ(board->Grid().Core().RowCount(), 1);
  EXPECT_EQ(board->Grid().Core().Value(1, 0), "JPY");
  EXPECT_EQ(board->Grid().Core().Value(1, 1), Cell(*minder, 4, 1));
  EXPECT_NEAR(std::atof(board->Grid().Core().Value(1, 2).c_str()), std::atof(Cell(*minder, 4, 4).c_str()), 2.0);
  EXPECT_NEAR(std::atof(board->Grid().Core().Value(1, 3).c_str()), std::atof(Cell(*minder, 4, 5).c_str()), 2.0);
  testsupport::GrabToPng(*board, "road_minder_dashboard");
  board->close();
}

}  // namespace CV_TEST_NS
