// The portfolio and A/H roads: the Portfolio button lists the portfolio
// files and "New"; a chosen file opens its page and the holdings take live
// prices from the quote server; Add Trade of the page's menu adds a trade
// through the trade dialog. The A/H page, made by its class name as a
// workspace makes it, reads "AH.conf" and takes both sides' live prices.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStatusBar>

#include "link/ui/connection_log_window.h"
#include "pages/ahdiff/ui/ahdiff_view.h"
#include "pages/portfolio/portfolio_file.h"
#include "pages/portfolio/ui/portfolio_view.h"
#include "pages/portfolio/ui/profit_loss_dlg.h"
#include "platform/archive.h"
#include "road_fixture.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/popup/open_file_wnd.h"

namespace CV_TEST_NS {

class PortfolioRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kPortfolioCommand = 10539;

  void WritePortfolioFile(const std::string& name, const std::vector<std::pair<std::string, int>>& trades) {
    CPortfolioHoldings holdings;
    for (const auto& [symbol, side] : trades) {
      CTradeEntry entry = NewTradeEntry();
      entry.symbol = symbol;
      entry.tradeType = side;
      entry.quantity = 1000;
      entry.openPrice = 10;
      auto h = std::make_unique<CPortfolioHolding>();
      ApplyTradeEntry(entry, *h);
      holdings.push_back(std::move(h));
    }
    CArchive ar;
    WritePortfolio(ar, holdings, CPortfolioFileView{});
    testsupport::Put(home->Path() / name, ar.GetBuffer());
  }

  CCorvantiViewPortfolio* FindPortfolio() {
    const auto pages = Frame().findChildren<CCorvantiViewPortfolio*>();
    return pages.isEmpty() ? nullptr : pages.front();
  }
};

TEST_F(PortfolioRoadTest, PortfolioFileOpensFromTheButtonAndTradesValueLive) {
  WritePortfolioFile("mine.pfl", {{"00005", 0}, {"00700", 1}, {"06030", 0}, {"NOSUCH", 0}});
  StartServer("2025-03-14T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  QAction* button = ToolBarButton(kPortfolioCommand);
  ASSERT_NE(button, nullptr);
  button->trigger();
  COpenFileWnd* popup = ShownPopup();
  ASSERT_NE(popup, nullptr) << "the portfolio files are listed";
  QListWidgetItem* line = nullptr;
  for (int i = 0; i < popup->ListBox()->count(); ++i)
    if (popup->ListBox()->item(i)->text().contains(QStringLiteral("mine"))) line = popup->ListBox()->item(i);
  ASSERT_NE(line, nullptr);
  popup->OnListSelChange(line);

  CCorvantiViewPortfolio* page = nullptr;
  ASSERT_TRUE(Until([&] { return (page = FindPortfolio()) != nullptr; }));
  ASSERT_EQ(page->Holdings().size(), 4u);
  EXPECT_NE(page->AttachedTable(), nullptr);
  const CGridCore& grid = page->Grid()->Core();
  // Live prices: the last price where the symbol has one, the bid for the
  // purchase of a symbol quoted on bid and ask only; an unknown symbol is "N/A".
  ASSERT_TRUE(Until(
      [&] {
        return page->Holdings()[0]->m_dCurrentPrice > 0 && page->Holdings()[1]->m_dCurrentPrice > 0 &&
               page->Holdings()[2]->m_dCurrentPrice > 0 && page->Holdings()[3]->m_strName == "N/A";
      },
      20000));
  // The unknown symbol is also the line of a fresh connection log window.
  EXPECT_TRUE(Until([&] {
    return Frame().LogWindow() && Frame().LogWindow()->LogView()->toPlainText().contains(QStringLiteral("NOSUCH"));
  })) << "no connection log line";
  // The document's title names the workspace and the page file.
  ASSERT_NE(page->GetDocument(), nullptr);
  EXPECT_EQ(page->GetDocument()->GetTitle(), Child()->GetWorkspacePath() + "\\mine.pfl");
  // The totals follow the prices a moment later.
  ASSERT_TRUE(Until([&] { return !page->TotalsPending(); }));
  EXPECT_EQ(page->Holdings()[0]->m_nPriceField, 133);
  EXPECT_EQ(page->Holdings()[1]->m_nPriceField, 133);
  EXPECT_EQ(page->Holdings()[2]->m_nPriceField, 129);
  EXPECT_EQ(page->Holdings()[0]->m_strName, "HSBC HOLDINGS");
  EXPECT_NE(grid.Value(1, 8), "0");
  EXPECT_TRUE(page->TotalsLine()->text().contains(QStringLiteral("Total Profit Ratio")));
  EXPECT_TRUE(Frame().statusBar()->currentMessage().startsWith(QStringLiteral("Total Trade Profit($)")) ||
              Frame().statusBar()->currentMessage().contains(QStringLiteral("NOSUCH")));
  // The prices keep moving.
  const double first = page->Holdings()[0]->m_dCurrentPrice;
  EXPECT_TRUE(Until([&] { return page->Holdings()[0]->m_dCurrentPrice != first; }, 20000));

  // Add Trade from the page's menu: the dialog takes "700", OK.
  QTimer filler;
  int filled = 0;
  QObject::connect(&filler, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CProfitLossDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++filled;
    qobject_cast<QLineEdit*>(dialog->Control(CProfitLossDlg::kIdSymbol))->setText(QStringLiteral("00700"));
    qobject_cast<QLineEdit*>(dialog->Control(CProfitLossDlg::kIdQuantity))->setText(QStringLiteral("2K"));
    qobject_cast<QLineEdit*>(dialog->Control(CProfitLossDlg::kIdOpenPrice))->setText(QStringLiteral("350"));
    dialog->accept();
  });
  filler.start(20);
  ASSERT_TRUE(ChooseFromContextMenu(page->Grid()->viewport(), QStringLiteral("Add Trade")));
  filler.stop();
  EXPECT_EQ(filled, 1);
  ASSERT_EQ(page->Holdings().size(), 5u);
  const CPortfolioHolding* added = nullptr;
  for (const auto& h : page->Holdings())
    if (h->m_nQuantity == 2000) added = h.get();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->m_strSymbol, "00700");
  ASSERT_TRUE(Until([&] { return added->m_dCurrentPrice > 0; }, 20000)) << "the new trade takes a live price";
  EXPECT_EQ(added->m_nPriceField, 133);
  EXPECT_FALSE(testsupport::GrabToPng(*page, "road_portfolio").empty());
}

TEST_F(PortfolioRoadTest, AHPageComparesLivePrices) {
  testsupport::Put(home->Path() / "AH.conf",
                   "[General]\r\nRMB=110\r\nNumber=2\r\n[Mapping]\r\nMap0=600028,00386\r\nMap1=601857,00857\r\n"
                   "[APClose]\r\n0=5.75\r\n1=8.32\r\n[HPClose]\r\n0=4.45\r\n1=6.15\r\n");
  StartServer("2025-03-14T10:30:00");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_NE(Child(), nullptr);
  CCorvantiView* view = Child()->ShowViewOfClass(CCorvantiViewAHDiff::kClassName, false);
  auto* page = qobject_cast<CCorvantiViewAHDiff*>(view);
  ASSERT_NE(page, nullptr);
  const CGridCore& grid = page->Grid()->Core();
  ASSERT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Value(1, 0), "00386-600028");
  // 5.75 x 110 x 0.01 - 4.45 = 1.875.
  EXPECT_EQ(grid.Value(1, 6), "1.88");
  ASSERT_TRUE(Until(
      [&] {
        return grid.Value(0, 2) == "A Price" && grid.Value(0, 4) == "H Price" && grid.Value(1, 1) == "SINOPEC CORP" &&
               !grid.Value(2, 3).empty() && grid.Value(2, 3).back() == '%';
      },
      20000));
  EXPECT_FALSE(grid.Value(1, 7).empty());
  EXPECT_FALSE(testsupport::GrabToPng(*page, "road_ahdiff").empty());
}

}  // namespace CV_TEST_NS
