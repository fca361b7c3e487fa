// The trade list page's road: New Trade of a pane's menu opens the page,
// which lists the trade messages of the exchange's today and the day
// before, newest first, and keeps taking live ones; the bar's symbol box
// narrows the list to copper and shows copper's name and its cash and
// three-month prices.
#include <gtest/gtest.h>

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include "pages/news/ui/trade_bar.h"
#include "pages/news/ui/trade_view.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class TradePageRoadTest : public roadtest::ProgramTest {
 protected:
  static QString Cell(CCorvantiViewTrade& page, int row, int column) {
    const QTreeWidgetItem* item = page.List()->topLevelItem(row);
    return item ? item->text(column) : QString();
  }
  // The server at `clock`, the program online, and New Trade of the empty
  // pane's context menu chosen: the page it opened.
  void OpenNewTrade(const std::string& clock, CCorvantiViewTrade*& page) {
    StartServer(clock);
    Start(true);
    ASSERT_TRUE(WaitOnline());
    ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Trade")));
    ASSERT_TRUE(Until([&] { return qobject_cast<CCorvantiViewTrade*>(ActiveView()) != nullptr; }));
    page = qobject_cast<CCorvantiViewTrade*>(ActiveView());
  }
};

TEST_F(TradePageRoadTest, NewTradeListsTheDaysTradesTakesLiveOnesAndNarrowsToCopperWithItsPrices) {
  CCorvantiViewTrade* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenNewTrade("2025-03-14T10:30:00", page));
  QTreeWidget* rows = page->List();
  // 10:30 at the exchange: eight trades the day before, two today.
  ASSERT_TRUE(Until([&] { return !page->IsLoading() && rows->topLevelItemCount() >= 10; }, 20000))
      << rows->topLevelItemCount() << " loading " << page->IsLoading() << " day " << page->GetRequestDay().GetDay()
      << " first " << Cell(*page, 0, 0).toStdString() << " last "
      << Cell(*page, rows->topLevelItemCount() - 1, 0).toStdString();
  EXPECT_EQ(Cell(*page, 0, 0), QStringLiteral("03-14 10:00"));
  EXPECT_EQ(Cell(*page, 0, 1), QStringLiteral("AL"));
  EXPECT_EQ(Cell(*page, 0, 3), QStringLiteral("BRK2"));
  EXPECT_EQ(Cell(*page, 0, 4), QStringLiteral("Metal Broker 2"));
  EXPECT_EQ(Cell(*page, 9, 0), QStringLiteral("03-13 09:00"));
  EXPECT_TRUE(page->Bar()->DatePicker()->isEnabled());
  testsupport::GrabToPng(Frame(), "road_trade_page");

  // Today's page keeps growing with live trade messages.
  ASSERT_TRUE(page->IsWatchingLive());
  const int before = rows->topLevelItemCount();
  ASSERT_TRUE(Until([&] { return rows->topLevelItemCount() > before; }, 30000)) << "no live trade arrived";
  EXPECT_TRUE(Cell(*page, 0, 3).startsWith(QStringLiteral("BRK10"))) << Cell(*page, 0, 3).toStdString();

  // Narrowed to copper: copper's rows, its name and both prices.
  CTradeBar& bar = *page->Bar();
  bar.SymbolCheck()->click();
  bar.SymbolEdit()->setText(QStringLiteral("CU"));
  bar.FindButton()->click();
  ASSERT_TRUE(Until([&] { return rows->topLevelItemCount() > 0; }));
  for (int i = 0; i < rows->topLevelItemCount(); ++i) EXPECT_EQ(Cell(*page, i, 1), QStringLiteral("CU")) << i;
  EXPECT_LT(rows->topLevelItemCount(), before);
  ASSERT_TRUE(Until([&] { return !bar.NameValue()->text().isEmpty(); }, 15000)) << "no copper record";
  EXPECT_EQ(bar.NameValue()->text(), QStringLiteral("COPPER CASH"));
  ASSERT_TRUE(
      Until([&] { return !bar.CashValue()->text().isEmpty() && !bar.ThreeMonthValue()->text().isEmpty(); }, 15000))
      << "no copper prices";
  EXPECT_GT(bar.ThreeMonthValue()->text().toDouble(), bar.CashValue()->text().toDouble());
  testsupport::GrabToPng(Frame(), "road_trade_page_copper");
}

// Before the day's first trade (09:00) today's page is still empty: the
// page shows the day before's eight trades once, and the link and the live
// trades go on.
TEST_F(TradePageRoadTest, NewTradeBeforeTheDaysFirstTradeShowsTheDayBeforeAndStaysOnline) {
  CCorvantiViewTrade* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenNewTrade("2025-03-14T08:30:00", page));
  QTreeWidget* rows = page->List();
  ASSERT_TRUE(Until([&] { return !page->IsLoading() && page->IsWatchingLive(); }, 20000))
      << rows->topLevelItemCount() << " rows, loading " << page->IsLoading();
  ASSERT_EQ(rows->topLevelItemCount(), 8);
  EXPECT_EQ(Cell(*page, 0, 0), QStringLiteral("03-13 16:00"));
  EXPECT_EQ(Cell(*page, 0, 1), QStringLiteral("AL"));
  EXPECT_EQ(Cell(*page, 0, 3), QStringLiteral("BRK8"));
  EXPECT_EQ(Cell(*page, 7, 0), QStringLiteral("03-13 09:00"));
  EXPECT_EQ(Cell(*page, 7, 1), QStringLiteral("CU"));
  EXPECT_TRUE(Frame().Logic().IsOnline());

  // The server still answers: live trade messages keep arriving.
  ASSERT_TRUE(Until([&] { return rows->topLevelItemCount() > 8; }, 30000)) << "no live trade arrived";
  EXPECT_TRUE(Cell(*page, 0, 3).startsWith(QStringLiteral("BRK10"))) << Cell(*page, 0, 3).toStdString();
  EXPECT_TRUE(Frame().Logic().IsOnline());
  testsupport::GrabToPng(Frame(), "road_trade_page_early");
}

}  // namespace CV_TEST_NS
