// The intraday road: the Function bar's Intraday Page and a pane's New
// Intraday open the page, a local stock typed into its bar brings three
// days of transactions from the server, and live trades pushed during and
// after the download appear merged, newest first; the queue and the volume
// by period follow, and a Sunday steps back to the Friday before.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateTimeEdit>
#include <QtWidgets/QLineEdit>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pages/intraday/ui/intraday_bar.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/market_profile_wnd.h"
#include "pages/intraday/ui/price_volume_wnd.h"
#include "pages/intraday/ui/today_trades_wnd.h"
#include "price_path.h"
#include "road_fixture.h"
#include "shell/controls/ui/shade_button.h"
#include "shell/controls/ui/striped_lists.h"
#include "store/common/run_state.h"
#include "support/local_time.h"

namespace CV_TEST_NS {

class IntradayRoadTest : public roadtest::ProgramTest {
 protected:
  // The server at `clock` with still prices and a trades file, the program
  // online, and the page the Function bar's Intraday Page button opens.
  CCorvantiViewIntraDay* OpenIntraday(const std::string& clock) {
    trades = (home->Path() / "trades.txt").string();
    { std::ofstream(trades) << ""; }
    StartServer(clock, {"--tick-ms", "0", "--trades", trades});
    Start(true);
    if (!WaitOnline()) return nullptr;
    // The server's clock comes just after the login; a user types later.
    const int year = std::stoi(clock.substr(0, 4)), month = std::stoi(clock.substr(5, 2)),
              day = std::stoi(clock.substr(8, 2));
    if (!Until([&] {
          const CTimeKey& t = GetServerClock().userTime;
          return t.GetYear() == year && t.GetMonth() == month && t.GetDay() == day;
        }))
      return nullptr;
    QAction* button = ToolBarButton(10535);
    if (!button) return nullptr;
    button->trigger();
    if (!Until([&] { return qobject_cast<CCorvantiViewIntraDay*>(ActiveView()) != nullptr; })) return nullptr;
    return qobject_cast<CCorvantiViewIntraDay*>(ActiveView());
  }

  // Types the symbol into the page's bar and presses Enter.
  static void TypeSymbol(CCorvantiViewIntraDay& page, const QString& text) {
    QLineEdit* edit = page.Bar()->SymbolEdit();
    edit->setFocus();
    edit->clear();
    for (QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
  }

  // Picks the next entry of the bar's display chooser with the Down key.
  static void ChooseNextDisplay(CCorvantiViewIntraDay& page) {
    QComboBox* box = page.Bar()->ViewSelector();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &down);
  }

  bool WaitComplete(CCorvantiViewIntraDay& page) {
    return Until([&] { return page.Download().IsLiveShown() && !page.IsReceiving() && page.Store().EntryCount() > 0; },
                 20000);
  }

  void Trade(const std::string& price) { std::ofstream(trades, std::ios::app) << "03988 " << price << "\n"; }

  static std::set<int> DaysOf(const CIntraTickStore& store) {
    std::set<int> days;
    for (const CIntraTickEntry& e : store.Entries()) {
      std::tm parts{};
      localtime_r(&e.time, &parts);
      days.insert(parts.tm_mday);
    }
    return days;
  }

  // The exchange's clock text for 10:30 of a trading day of the loopback
  // exchange three or more days after today at UTC+8 on the computer's
  // clock, and that day of the month.
  static std::string TradingDayAfterTheComputersDate(int& day) {
    std::time_t t = std::time(nullptr) + 8 * 3600 + 3 * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    // A weekday is not enough: New Year's Day and the other holidays of
    // the loopback exchange are closed days it steps back from.
    while (!qs::IsTradingDay(static_cast<std::int64_t>(t / 86400))) {
      t += 86400;
      gmtime_r(&t, &tm);
    }
    day = tm.tm_mday;
    // Room for any value of the fields, so no build sees a truncation.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT10:30:00", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return text;
  }

  std::string trades;
};

// The exchange's today is days after the computer's: the page shows it,
// asks for it and lists its trades (nothing is held back to the computer's
// date).
TEST_F(IntradayRoadTest, TheExchangesTodayIsShownAndRequestedWhateverTheComputersDate) {
  int day = 0;
  const std::string clock = TradingDayAfterTheComputersDate(day);
  CCorvantiViewIntraDay* page = OpenIntraday(clock);
  ASSERT_NE(page, nullptr);
  const QDate today = QDate::fromString(QString::fromStdString(clock.substr(0, 10)), Qt::ISODate);
  EXPECT_EQ(page->Bar()->Picker(2)->date(), today);
  TypeSymbol(*page, QStringLiteral("03988"));
  ASSERT_TRUE(WaitComplete(*page)) << page->StatusText().toStdString();
  EXPECT_EQ(page->Bar()->Picker(2)->date(), today);
  EXPECT_EQ(DaysOf(page->Store()), (std::set<int>{day}));
  EXPECT_TRUE(page->IsToday());
  EXPECT_EQ(page->TickList()->GetItemCount(), page->Store().EntryCount());
}

TEST_F(IntradayRoadTest, ThreeDaysOfALocalStockArriveAndLiveTradesAreMergedAfterThem) {
  CCorvantiViewIntraDay* page = OpenIntraday("2025-03-14T10:30:00");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTabTitle(), ".I");
  page->Bar()->DaysBox()->setCurrentIndex(2);
  TypeSymbol(*page, QStringLiteral("03988"));
  ASSERT_TRUE(WaitComplete(*page)) << page->StatusText().toStdString();
  EXPECT_EQ(page->GetTabTitle(), "03988.I");
  EXPECT_EQ(DaysOf(page->Store()), (std::set<int>{12, 13, 14}));
  EXPECT_EQ(page->GetStartTime(), testsupport::LocalTime(2025, 3, 12, 0, 0, 0));
  EXPECT_TRUE(page->IsToday());
  EXPECT_FALSE(page->Bar()->RequestButton()->isEnabled());
  for (size_t i = 1; i < page->Store().Entries().size(); ++i)
    ASSERT_GE(page->Store().Entries()[i - 1].time, page->Store().Entries()[i].time) << i;
  // The queue fields and the live trades are watched together; once the
  // queue shows, a trade reaches the page.
  ASSERT_TRUE(Until([&] { return page->QueueList()->topLevelItem(4)->text(0) == QStringLiteral("9000"); }));
  const int before = page->Store().EntryCount();
  Trade("3.95");
  ASSERT_TRUE(Until([&] { return page->Store().EntryCount() == before + 1; }));
  EXPECT_NE(page->Store().Entries().front().priceText.find("3.95"), std::string::npos);
  EXPECT_EQ(page->Store().Entries().front().timeText.substr(0, 6), "14/03 ");
  EXPECT_EQ(page->Download().Source()->GetCount(), before + 1);
  EXPECT_EQ(page->TickList()->GetItemCount(), before + 1);
  EXPECT_FALSE(page->StatusText().isEmpty());
  testsupport::GrabToPng(*page, "intraday_page_transactions");

  // The volume-at-price table and its bars: one row per traded price.
  ChooseNextDisplay(*page);
  EXPECT_EQ(page->GetDisplayMode(), CCorvantiViewIntraDay::kModeVolumeAtPrice);
  EXPECT_TRUE(page->PriceList()->isVisible());
  EXPECT_TRUE(page->PriceBars()->isVisible());
  EXPECT_FALSE(page->TickList()->isVisible());
  ASSERT_TRUE(page->Table().HasRows());
  EXPECT_EQ(page->PriceList()->GetItemCount(), static_cast<int>(page->Table().GetRows().size()));
  EXPECT_EQ(page->PriceBars()->Rows().size(), page->Table().GetRows().size());
  double total = 0;
  for (const CPriceVolumeRow& row : page->Table().GetRows()) total += row.Total();
  EXPECT_GT(total, 0);
  testsupport::GrabToPng(*page, "intraday_page_volume_at_price");

  // The market profile of the three days, with its own controls in the bar.
  ChooseNextDisplay(*page);
  EXPECT_EQ(page->GetDisplayMode(), CCorvantiViewIntraDay::kModeProfile);
  EXPECT_TRUE(page->ProfileWindow()->isVisible());
  EXPECT_FALSE(page->PriceList()->isVisible());
  EXPECT_FALSE(page->ProfileWindow()->Profile().Prices().empty());
  EXPECT_TRUE(page->Bar()->BracketBox()->isVisible());
  EXPECT_FALSE(page->Bar()->ByDaysButton()->isVisible());
  EXPECT_FALSE(page->Bar()->BlockButton()->isEnabled());
  testsupport::GrabToPng(*page, "intraday_page_market_profile");

  // The queue display shows the five levels of the stock.
  ChooseNextDisplay(*page);
  EXPECT_EQ(page->GetDisplayMode(), CCorvantiViewIntraDay::kModeQueue);
  EXPECT_TRUE(page->QueueList()->isVisible());
  EXPECT_FALSE(page->TickList()->isVisible());
  // The levels follow the trade at 3.95: the best bid a tick under it.
  EXPECT_TRUE(Until([&] { return page->QueueList()->topLevelItem(0)->text(1) == QStringLiteral("3.94"); }));
  EXPECT_EQ(page->QueueList()->topLevelItem(4)->text(4), QStringLiteral("4.00"));
  testsupport::GrabToPng(*page, "intraday_page_queue");

  // Volume by period: one row for each 15 minutes that traded.
  ChooseNextDisplay(*page);
  EXPECT_EQ(page->GetDisplayMode(), CCorvantiViewIntraDay::kModeVolumeByTime);
  EXPECT_TRUE(page->BucketList()->isVisible());
  EXPECT_EQ(page->BucketList()->GetItemCount(), page->Store().BucketCount());
  EXPECT_GT(page->Store().BucketCount(), 3);
  testsupport::GrabToPng(*page, "intraday_page_volume_by_time");
}

TEST_F(IntradayRoadTest, TheBlockFilterKeepsOnlyLargeTradesUntilItIsCleared) {
  CCorvantiViewIntraDay* page = OpenIntraday("2025-03-14T10:30:00");
  ASSERT_NE(page, nullptr);
  TypeSymbol(*page, QStringLiteral("03988"));
  ASSERT_TRUE(WaitComplete(*page));
  const int all = page->Store().EntryCount();
  {
    // The dialog is answered as a user would: a volume with "K".
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<CBlockVolumeDlg*>(QApplication::activeModalWidget())) {
        dialog->Edit()->setText(QStringLiteral("20k"));
        dialog->accept();
      }
    });
    answer.start(20);
    page->Bar()->BlockButton()->click();
  }
  EXPECT_EQ(page->GetBlockFilter(0)->enabled, 1);
  EXPECT_EQ(page->GetBlockFilter(0)->minimum, 20000);
  ASSERT_LT(page->Store().EntryCount(), all);
  for (const CIntraTickEntry& e : page->Store().Entries()) ASSERT_GE(EntryVolume(e.volumeText), 20000) << e.volumeText;
  EXPECT_EQ(page->TickList()->GetItemCount(), page->Store().EntryCount());
  // Cleared: every transaction again.
  page->Bar()->BlockButton()->click();
  EXPECT_EQ(page->GetBlockFilter(0)->enabled, 0);
  EXPECT_EQ(page->Store().EntryCount(), all);
}

TEST_F(IntradayRoadTest, ASundayStepsBackToFridayAndFollowsNothingLive) {
  CCorvantiViewIntraDay* page = OpenIntraday("2025-03-16T10:30:00");
  ASSERT_NE(page, nullptr);
  TypeSymbol(*page, QStringLiteral("03988"));
  ASSERT_TRUE(WaitComplete(*page)) << page->StatusText().toStdString();
  EXPECT_EQ(DaysOf(page->Store()), (std::set<int>{14}));
  EXPECT_EQ(page->GetEndTime(), testsupport::LocalTime(2025, 3, 14, 23, 59, 0));
  EXPECT_FALSE(page->IsToday());
}

// The holidays come with the first login's timetable: on New Year's Day the
// page steps back to the last trading day of the year before, as on a
// Sunday, instead of asking for a closed day and never completing.
TEST_F(IntradayRoadTest, NewYearsDayAtTheFirstLoginStepsBackToTheLastTradingDayBefore) {
  ASSERT_FALSE(std::filesystem::exists(home->Path() / "timetable.conf"));
  CCorvantiViewIntraDay* page = OpenIntraday("2026-01-01T10:30:00");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "timetable.conf"); }));
  TypeSymbol(*page, QStringLiteral("03988"));
  ASSERT_TRUE(WaitComplete(*page)) << page->StatusText().toStdString();
  EXPECT_EQ(DaysOf(page->Store()), (std::set<int>{31}));
  EXPECT_EQ(page->GetEndTime(), testsupport::LocalTime(2025, 12, 31, 23, 59, 0));
  EXPECT_FALSE(page->IsToday());
}

TEST_F(IntradayRoadTest, NewIntradayOfAPaneMenuOpensThePageAndAnUnknownCodeIsTold) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  // The main frame made the today's-trades window, hidden.
  auto* trades = Frame().findChild<CTodayTradesWnd*>(QStringLiteral("TodayTradesWnd"));
  ASSERT_NE(trades, nullptr);
  EXPECT_FALSE(trades->isVisible());
  ASSERT_TRUE(ChooseFromContextMenu(ActiveView(), QStringLiteral("New Intraday")));
  ASSERT_TRUE(Until([&] { return qobject_cast<CCorvantiViewIntraDay*>(ActiveView()) != nullptr; }));
  auto* page = qobject_cast<CCorvantiViewIntraDay*>(ActiveView());
  TypeSymbol(*page, QStringLiteral("NOSUCH"));
  ASSERT_TRUE(Until([&] { return page->StatusText().contains(QStringLiteral("not available")); }, 10000))
      << page->StatusText().toStdString();
  EXPECT_FALSE(page->IsReceiving());
  // A blank inside a code never reaches a request.
  Prompts().messages.clear();
  TypeSymbol(*page, QStringLiteral("03 988"));
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_TRUE(Prompts().messages[0].text.contains(QStringLiteral("blanks")));
  // A right click on the transaction list offers Symbol Lock and the
  // Split Window entries, and Symbol Lock locks the page.
  QWidget* list = page->TickList()->viewport();
  const std::vector<QString> items = ContextMenuItems(list, QPoint(20, 20));
  const std::vector<QString> expected = {
      QStringLiteral("Symbol Lock"),         QStringLiteral("Add Right"), QStringLiteral("Add Left"),
      QStringLiteral("Add Bottom"),          QStringLiteral("Add Top"),   QStringLiteral("Delete"),
      QStringLiteral("Zoom Splitter Window")};
  ASSERT_EQ(items.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(items[i].startsWith(expected[i])) << items[i].toStdString();
  EXPECT_FALSE(page->IsSymbolLocked());
  ASSERT_TRUE(ChooseFromContextMenuAt(list, QPoint(20, 20), QStringLiteral("Symbol Lock")));
  EXPECT_TRUE(page->IsSymbolLocked());
}

}  // namespace CV_TEST_NS

namespace CV_TEST_NS {

TEST_F(IntradayRoadTest, ASymbolOfAnotherMarketComesFromTickBarsPageByPageAndFollowsLiveBars) {
  // 00700 trades on another market than the local one: its transactions
  // are the server's tick bars, a page of 100 at a time, two days of them.
  CCorvantiViewIntraDay* page = OpenIntraday("2025-03-14T10:30:00");
  ASSERT_NE(page, nullptr);
  page->Bar()->DaysBox()->setCurrentIndex(1);
  TypeSymbol(*page, QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return !page->IsReceiving() && page->Store().EntryCount() > 0; }, 30000))
      << page->StatusText().toStdString();
  EXPECT_EQ(page->GetTabTitle(), "00700.I");
  EXPECT_TRUE(page->IsToday());
  EXPECT_EQ(DaysOf(page->Store()), (std::set<int>{13, 14}));
  EXPECT_GT(page->History().GetRequestCount(), 5) << "a full day takes several pages";
  const std::vector<CIntraTickEntry> entries(page->Store().Entries().begin(), page->Store().Entries().end());
  for (size_t i = 1; i < entries.size(); ++i) {
    ASSERT_GE(entries[i - 1].time, entries[i].time) << i;
    // One transaction for each bar: no seam repeats one.
    ASSERT_FALSE(entries[i - 1].time == entries[i].time && entries[i - 1].volumeText == entries[i].volumeText &&
                 entries[i - 1].priceText == entries[i].priceText)
        << i;
  }
  EXPECT_EQ(page->Download().Source()->GetCount(), page->Store().EntryCount());
  EXPECT_EQ(page->TickList()->GetItemCount(), page->Store().EntryCount());
  testsupport::GrabToPng(*page, "intraday_page_tick_bars");

  // A trade at a new price reaches the page as a live bar.
  const int before = page->Store().EntryCount();
  std::ofstream(trades, std::ios::app) << "00700 401.4\n";
  ASSERT_TRUE(Until([&] { return page->Store().EntryCount() > before; }, 10000));
  EXPECT_NE(page->Store().Entries().front().priceText.find("401.4"), std::string::npos)
      << page->Store().Entries().front().priceText;
  EXPECT_EQ(page->Download().Source()->GetCount(), page->Store().EntryCount());
}

TEST_F(IntradayRoadTest, ADateRangeOfAnotherMarketsSymbolComesFromTickBarsOfThatRangeOnly) {
  CCorvantiViewIntraDay* page = OpenIntraday("2025-03-14T10:30:00");
  ASSERT_NE(page, nullptr);
  // By Days off: the range of the four pickers, the 13th from 14:00 to 16:00.
  if (page->Bar()->IsByDays()) page->Bar()->ByDaysButton()->click();
  ASSERT_FALSE(page->Bar()->IsByDays());
  const QDate day(2025, 3, 13);
  page->Bar()->Picker(0)->setDate(day);
  page->Bar()->Picker(1)->setTime(QTime(14, 0, 0));
  page->Bar()->Picker(2)->setDate(day);
  page->Bar()->Picker(3)->setTime(QTime(16, 0, 0));
  TypeSymbol(*page, QStringLiteral("00700"));
  ASSERT_TRUE(Until([&] { return !page->IsReceiving() && page->Store().EntryCount() > 0; }, 30000))
      << page->StatusText().toStdString();
  EXPECT_FALSE(page->IsToday());
  EXPECT_GT(page->History().GetRequestCount(), 3);
  const std::time_t from = testsupport::LocalTime(2025, 3, 13, 14, 0, 0);
  const std::time_t to = testsupport::LocalTime(2025, 3, 13, 16, 0, 0);
  for (const CIntraTickEntry& e : page->Store().Entries()) {
    ASSERT_GE(e.time, from) << e.timeText;
    ASSERT_LE(e.time, to) << e.timeText;
  }
  // Two hours of a bar in three of every four 15-second slots.
  EXPECT_GT(page->Store().EntryCount(), 300);
  EXPECT_EQ(page->Download().Source()->GetCount(), page->Store().EntryCount());
}

}  // namespace CV_TEST_NS
