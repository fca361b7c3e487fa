// The forex page's roads: the Forex button of the function bar opens it,
// the cross rates fill from the quote server's live dollar prices; a row
// header's right-button menu adds and removes a currency, its flag list
// swaps one, and DashBoard opens the currency board.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <cstdlib>
#include <filesystem>

#include "pages/forex/ui/currency_dlg.h"
#include "pages/forex/ui/flag_list.h"
#include "pages/forex/ui/forex_view.h"
#include "road_fixture.h"
#include "shell/ui/grid/grid_widget.h"

namespace CV_TEST_NS {

class ForexRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kForexCommand = 10530;

  CCorvantiViewForex* FindForex() {
    const auto pages = Frame().findChildren<CCorvantiViewForex*>();
    return pages.isEmpty() ? nullptr : pages.front();
  }

  CCorvantiViewForex* OpenFromTheFunctionBar() {
    StartServer("2025-03-14T10:30:00");
    Start(true);
    if (!WaitOnline()) return nullptr;
    QAction* button = ToolBarButton(kForexCommand);
    if (!button || !button->isEnabled()) return nullptr;
    button->trigger();
    CCorvantiViewForex* forex = nullptr;
    if (!Until([&] { return (forex = FindForex()) != nullptr; })) return nullptr;
    return forex;
  }

  // A press of `button` on the row header section of grid row `row`.
  static void PressRowHeader(CCorvantiViewForex& forex, int row, Qt::MouseButton button) {
    CGridHeaderView& header = forex.GridWnd().RowHeader();
    const QPoint at(header.width() / 2, header.sectionViewportPosition(row - 1) + header.sectionSize(row - 1) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, header.viewport()->mapToGlobal(at), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(header.viewport(), &press);
  }

  // Right-clicks row header `row` and chooses `text` from the page's menu.
  bool ChooseFromRowMenu(CCorvantiViewForex& forex, int row, const QString& text) {
    PressRowHeader(forex, row, Qt::RightButton);
    QMenu* menu = nullptr;
    if (!Until([&] {
          for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("forexCellMenu") && w->isVisible()) menu = qobject_cast<QMenu*>(w);
          return menu != nullptr;
        }))
      return false;
    QAction* action = ActionByText(menu, text);
    const bool enabled = action && action->isEnabled();
    if (enabled) action->trigger();
    menu->close();
    return enabled;
  }

  static std::string Cell(CCorvantiViewForex& forex, int row, int col) {
    return forex.GridWnd().Core().Value(row, col);
  }
  // Whether the cell's first line (the bid) lies within 2 % of `rate`; the
  // server's prices walk a few ticks around their seed.
  static bool BidNear(CCorvantiViewForex& forex, int row, int col, double rate) {
    const std::string text = Cell(forex, row, col);
    if (text.empty()) return false;
    const double bid = std::atof(text.c_str());
    return bid > rate * 0.98 && bid < rate * 1.02;
  }
};

TEST_F(ForexRoadTest, RatesFillLiveAndCurrenciesAreAddedSwappedAndRemoved) {
  CCorvantiViewForex* forex = OpenFromTheFunctionBar();
  ASSERT_NE(forex, nullptr);
  ASSERT_EQ(forex->Grid().Currencies().size(), 10u);
  // DEM per USD and USD per pound (quoted inversely) arrive from the feed.
  ASSERT_TRUE(Until([&] { return BidNear(*forex, 2, 1, 1.6); }, 20000)) << Cell(*forex, 2, 1);
  ASSERT_TRUE(Until([&] { return BidNear(*forex, 4, 1, 0.8); }, 20000)) << Cell(*forex, 4, 1);
  ASSERT_TRUE(Until([&] { return !Cell(*forex, 9, 3).empty(); }, 20000));
  testsupport::GrabToPng(*forex, "road_forex_page");

  // Add a row before DEM: a new currency with the VND flag until chosen.
  ASSERT_TRUE(ChooseFromRowMenu(*forex, 2, QStringLiteral("Add Row")));
  ASSERT_EQ(forex->Grid().RowCount(), 10);
  EXPECT_EQ(forex->Grid().Currencies()[3], "DEM");
  EXPECT_EQ(forex->GridWnd().Core().Look(2, 0).picture, 42);

  // Its flag list: HKD is row 10.
  PressRowHeader(*forex, 2, Qt::LeftButton);
  ASSERT_TRUE(Until([&] { return forex->OpenList() != nullptr && forex->OpenList()->isVisible(); }));
  testsupport::GrabToPng(*forex->OpenList(), "road_forex_flag_list");
  forex->OpenList()->Pick(10);
  EXPECT_EQ(forex->Grid().Currencies()[2], "HKD");
  ASSERT_TRUE(Until([&] { return BidNear(*forex, 2, 1, 7.8); }, 20000)) << Cell(*forex, 2, 1);
  ASSERT_TRUE(Until([&] { return BidNear(*forex, 3, 1, 1.6); }, 20000)) << Cell(*forex, 3, 1);

  // The board lists the page's other currencies in the row's currency.
  ASSERT_TRUE(ChooseFromRowMenu(*forex, 2, QStringLiteral("DashBoard")));
  CCurrencyDlg* board = CCurrencyDlg::Current();
  ASSERT_NE(board, nullptr);
  EXPECT_TRUE(board->isVisible());
  EXPECT_EQ(board->BaseCode(), "HKD");
  EXPECT_EQ(board->Grid().Core().RowCount(), 9);
  EXPECT_EQ(board->Grid().Core().Value(1, 0), "USD");
  testsupport::GrabToPng(*board, "road_forex_board");
  board->close();

  // Remove it again: DEM moves back to row 2 and keeps getting prices.
  ASSERT_TRUE(ChooseFromRowMenu(*forex, 2, QStringLiteral("Delete Row")));
  ASSERT_EQ(forex->Grid().RowCount(), 9);
  EXPECT_EQ(forex->Grid().Currencies()[2], "DEM");
  const std::string before = Cell(*forex, 2, 1);
  ASSERT_TRUE(Until([&] { return Cell(*forex, 2, 1) != before && !Cell(*forex, 2, 1).empty(); }, 20000));
}

TEST_F(ForexRoadTest, FilePrintWritesTheRatePagesToPdf) {
  CCorvantiViewForex* forex = OpenFromTheFunctionBar();
  ASSERT_NE(forex, nullptr);
  ASSERT_TRUE(Until([&] { return BidNear(*forex, 2, 1, 1.6); }, 20000)) << Cell(*forex, 2, 1);
  const std::filesystem::path pdf = home->Path() / "forex.pdf";
  PrintToPdf(pdf.string());
  QAction* print = ToolBarButton(CCorvantiViewForex::kCmdFilePrint);
  ASSERT_NE(print, nullptr);
  print->trigger();
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_TRUE(Prompts().messages.empty());
  const CForexPrintLayout& layout = forex->GetLastPrintLayout();
  EXPECT_GE(layout.pages, 1);
  EXPECT_EQ(testsupport::PdfPageCount(pdf.string()), layout.pages);
}

}  // namespace CV_TEST_NS
