// The intraday detail sheet against a test host: what it asks of its owner
// (reload, filters, the timers of a close), its delayed copy and printing.
#include "pages/intraday/ui/intra_sheet.h"

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/ticks/tick_list.h"
#include "shell/ui/view/corvanti_view.h"
#include "support/local_time.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// A host view that notes what the sheet asks of it.
class TestHost : public CCorvantiView {
 public:
  // Reports whatever a test has put in className, so that one host can stand in for several view
  // classes; the closing test changes it before each close.
  const char* GetRunTimeClassName() const override { return className; }
  // Only notes the request, id first and then milliseconds. No timer is started, so nothing fires
  // later in a test.
  void StartViewTimer(int id, int ms) override { timers.push_back({id, ms}); }
  // The owner's operations as a host hands them to its sheet.
  std::unique_ptr<IIntraSheetOwner> Ops() {
    // Overrides the three operations these tests look at and inherits the null answers for the
    // others. It keeps a reference to the host and writes into its vectors, so the host must be
    // alive whenever the sheet calls it.
    struct Ops : CNullIntraSheetOwner {
      explicit Ops(TestHost& owner) : host(owner) {}
      void ReloadData(const CTimeKey& end) override { host.reloads.push_back(end); }
      void CanReload(const CTimeKey& end) override { host.canReloads.push_back(end); }
      void SetTradeFilter(int page, const CTradeFilter& f) override { host.filters.push_back({page, f}); }
      TestHost& host;
    };
    return std::make_unique<Ops>(*this);
  }

  const char* className = "CCorvantiViewChart";
  std::vector<CTimeKey> reloads;
  std::vector<CTimeKey> canReloads;
  std::vector<std::pair<int, CTradeFilter>> filters;
  std::vector<std::pair<int, int>> timers;
};

// Fixes the day to 14 March 2025, the same day that Load sets as the sheet's date.
std::time_t At(int hour, int minute, int second) { return testsupport::LocalTime(2025, 3, 14, hour, minute, second); }

std::unique_ptr<CTickList> Ticks() {
  auto list = std::make_unique<CTickList>("00005");
  // Four trades at three prices: 10.50 occurs twice, with 2000 on side B and 12000 without a side.
  // The distribution therefore has three rows, and the one for 10.50 adds up to 14000.
  const struct {
    int minute;
    double price, volume;
    char type;
  } ticks[] = {{0, 10.5, 2000, 'B'}, {1, 10.25, 500, 'A'}, {2, 10.5, 12000, ' '}, {3, 10.75, 800, 'B'}};
  for (const auto& t : ticks)
    list->AddTail(std::make_unique<CTickRecord>(t.price, t.volume, At(10, t.minute, 0), ' ', t.type));
  return list;
}

// The program as the sheet asks it: each answer a test sets, else the
// sheet's own.
struct SheetHost : CNullIntraSheetHost {
  // An empty function falls back to the null host's answer, so a test sets only the answers it
  // needs. The two overrides below work the same way.
  CCorvantiView* ActiveView() override { return activeView ? activeView() : CNullIntraSheetHost::ActiveView(); }
  std::optional<std::string> AskBlockVolume(QWidget* parent) override {
    return askBlockVolume ? askBlockVolume(parent) : CNullIntraSheetHost::AskBlockVolume(parent);
  }
  bool ChoosePrinter(QWidget* parent, QPrinter& printer) override {
    return choosePrinter ? choosePrinter(parent, printer) : CNullIntraSheetHost::ChoosePrinter(parent, printer);
  }
  std::function<CCorvantiView*()> activeView;
  std::function<std::optional<std::string>(QWidget* parent)> askBlockVolume;
  std::function<bool(QWidget* parent, QPrinter& printer)> choosePrinter;
};

// Members are destroyed in reverse order: the host goes first and takes its child sheet along,
// while sheetHost, which the sheet asks for its answers, is still alive. Declaring host before
// sheetHost would turn that round.
class IntraSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = new CIntraSheet(&host, sheetHost, host.Ops());
    // Reads blockAnswer at the time of the call, so a test can change or reset it between two
    // clicks without setting the function again.
    sheetHost.askBlockVolume = [this](QWidget*) { return blockAnswer; };
  }
  // The load a host runs for a symbol and a day.
  void Load(const CTickList& list) {
    sheet->SetTodayMode(false);
    sheet->ShowOnTop();
    // The pages are emptied before they are filled, so repeated loads on one sheet do not add up:
    // the closing test loads four times and counts four trades each time.
    sheet->TransactionPage().ClearTicks();
    sheet->VolDistPage().Clear();
    sheet->ResetQueue();
    sheet->SetDate(CTimeKey(2025, 3, 14, 23, 59, 0));
    sheet->SetSymbol("00005");
    sheet->TransactionPage().LoadTicksNewestFirst(list);
    sheet->TransactionPage().SortTicks();
    sheet->VolDistPage().BuildFromTicks(list);
  }

  SheetHost sheetHost;
  TestHost host;
  CIntraSheet* sheet = nullptr;  // the host's child
  // The text a user would type; the sheet turns "2.5k" into a minimum of 2500. An empty optional
  // stands for a cancelled prompt.
  std::optional<std::string> blockAnswer = std::string("2.5k");
};

TEST_F(IntraSheetTest, RequestReloadsTheOwnerOnlyForANewDateOrDayCount) {
  sheet->SetDayRange(5);
  sheet->SetDate(CTimeKey(2025, 3, 14, 23, 59, 0));
  EXPECT_EQ(sheet->DaySpin()->maximum(), 5);
  EXPECT_FALSE(sheet->RequestButton()->isEnabled());
  // Called directly, past the disabled button: with date and day count unchanged the command
  // itself must hold the reload back.
  sheet->OnRequestCommand();
  EXPECT_TRUE(host.reloads.empty());

  sheet->DatePicker()->setDate(QDate(2025, 3, 12));
  EXPECT_TRUE(sheet->RequestButton()->isEnabled());
  sheet->RequestButton()->click();
  ASSERT_EQ(host.reloads.size(), 1u);
  // The picker gives only a day; the request ends at 23:59 of it, the same form as the key passed
  // to SetDate. After the request this day is the new reference, so the button is disabled again.
  EXPECT_EQ(host.reloads[0], CTimeKey(2025, 3, 12, 23, 59, 0));
  EXPECT_FALSE(sheet->RequestButton()->isEnabled());

  // The date stays at 12 March here: a new day count alone is enough to allow a request.
  sheet->DaySpin()->setValue(3);
  EXPECT_TRUE(sheet->RequestButton()->isEnabled());
  EXPECT_EQ(sheet->GetDayCount(), 3);
  sheet->OnRequestCommand();
  EXPECT_EQ(host.reloads.size(), 2u);
  // Today mode asks whether it may reload instead.
  sheet->SetTodayMode(true);
  // The spin box was set to 3 above, but in today mode the count is 1 whatever was chosen before.
  EXPECT_EQ(sheet->GetDayCount(), 1);
  sheet->DatePicker()->setDate(QDate(2025, 3, 11));
  sheet->OnRequestCommand();
  EXPECT_EQ(host.reloads.size(), 2u);
  EXPECT_EQ(host.canReloads.size(), 1u);
}

TEST_F(IntraSheetTest, BlockButtonFiltersThePageShownAndFollowsIt) {
  sheet->SetActivePage(CChartIntraSheet::kTransactionPage);
  // One click runs the whole path: the sheet asks for the block volume, parses the answer, and
  // hands the owner a filter with the index of the page shown.
  sheet->BlockButton()->click();
  ASSERT_EQ(host.filters.size(), 1u);
  EXPECT_EQ(host.filters[0].first, 0);
  EXPECT_EQ(host.filters[0].second.enabled, 1);
  EXPECT_EQ(host.filters[0].second.minimum, 2500);

  // The distribution page has its own filter, off so far.
  sheet->SetActivePage(CChartIntraSheet::kVolDistPage);
  EXPECT_FALSE(sheet->BlockButton()->isChecked());
  blockAnswer.reset();  // cancelled: nothing goes to the owner
  sheet->BlockButton()->click();
  // The click had checked the button, so a cancelled prompt must uncheck it again; otherwise it
  // would show a filter that the owner never received.
  EXPECT_FALSE(sheet->BlockButton()->isChecked());
  EXPECT_EQ(host.filters.size(), 1u);
  blockAnswer = "1M";
  sheet->BlockButton()->click();
  ASSERT_EQ(host.filters.size(), 2u);
  EXPECT_EQ(host.filters[1].first, 1);
  EXPECT_EQ(host.filters[1].second.minimum, 1000000);

  // The queue has none; back on the transactions the button is checked.
  sheet->SetActivePage(CChartIntraSheet::kQueuePage);
  EXPECT_FALSE(sheet->BlockButton()->isEnabled());
  sheet->SetActivePage(CChartIntraSheet::kTransactionPage);
  EXPECT_TRUE(sheet->BlockButton()->isEnabled());
  EXPECT_TRUE(sheet->BlockButton()->isChecked());
  // Clicking the checked button takes the filter off. The owner is told this as well, with enabled
  // 0 and cleared 1.
  sheet->BlockButton()->click();
  ASSERT_EQ(host.filters.size(), 3u);
  EXPECT_EQ(host.filters[2].second.enabled, 0);
  EXPECT_EQ(host.filters[2].second.cleared, 1);
}

TEST_F(IntraSheetTest, ClosingHidesTellsTheOwnerByItsClassAndEmptiesTheTransactions) {
  // Expected timers as id and milliseconds, compared in order: the chart view must start 761
  // before 760. A class name the sheet does not know gets none.
  struct Case {
    const char* className;
    std::vector<std::pair<int, int>> timers;
  } cases[] = {{"CCorvantiViewChart", {{761, 50}, {760, 50}}},
               {"CCorvantiViewMonitor", {{761, 50}}},
               {"CCorvantiViewFullpage", {{761, 50}}},
               {"CCorvantiViewSomething", {}}};
  auto list = Ticks();
  for (const Case& c : cases) {
    host.className = c.className;
    host.timers.clear();
    Load(*list);
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_EQ(sheet->DataPage()->Data().Count(), 4);
    // Closing must hide the sheet and not delete it, because the next case loads and shows the
    // same object again.
    sheet->close();
    EXPECT_FALSE(sheet->isVisible()) << c.className;
    EXPECT_EQ(host.timers, c.timers) << c.className;
    EXPECT_EQ(sheet->DataPage()->Data().Count(), 0) << c.className;
  }
}

TEST_F(IntraSheetTest, AnotherActiveViewHidesTheSheet) {
  TestHost other;
  CCorvantiView* active = &host;
  // Captures the variable by reference, so assigning to active below changes the answer the sheet
  // gets on its next tick.
  sheetHost.activeView = [&active] { return active; };
  sheet->ShowOnTop();
  // The tick is called by hand, so the test neither waits for a real timer nor depends on its
  // period.
  sheet->OnTimer();
  EXPECT_TRUE(sheet->isVisible());
  active = &other;
  sheet->OnTimer();
  EXPECT_FALSE(sheet->isVisible());
}

TEST_F(IntraSheetTest, CopyIsRenderedWhenPastedAndKeptWhenTheSheetGoes) {
  auto list = Ticks();
  Load(*list);
  sheet->SetActivePage(CChartIntraSheet::kTransactionPage);
  sheet->OnCopyCommand();
  // A live trade after the copy is in the pasted text.
  const CTickRecord live(11.0, 300, At(10, 5, 0), ' ', 'A');
  sheet->TransactionPage().AddTick(live, 1);
  sheet->TransactionPage().RefreshList();
  // Asking for the text is what renders it, which is why the trade added after the copy command is
  // included.
  const QString pasted = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(pasted.startsWith(QStringLiteral("Time               Volume     Price          Type \r\n")));
  EXPECT_TRUE(pasted.contains(QStringLiteral("14/03 10:05:00        300     11.00          A    \r\n")));
  // A trade row is 52 characters long with its line end. The four loaded trades and the live one
  // make 260; the other 239 include the heading line, also 52.
  EXPECT_EQ(pasted.size(), 52 * 5 + 239);

  // The distribution, copied, then the sheet goes: the text stays.
  sheet->SetActivePage(CChartIntraSheet::kVolDistPage);
  sheet->OnCopyCommand();
  // Deleting a child removes it from its parent, so the host does not delete it again at the end.
  // Nothing has asked for the distribution text yet, so it has to be rendered before the page's
  // data goes.
  delete sheet;
  sheet = nullptr;
  const QString kept = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(kept.startsWith(QStringLiteral("Price       Volume      Ask Volume  Bid Volume  X Volume    \r\n")));
  // The two trades at 10.50 make 2000 + 12000 = 14.00K. The B trade counts as ask volume and the
  // one without a side as X; 2000 is written in full, 12000 shortened.
  EXPECT_TRUE(kept.contains(QStringLiteral("10.50       14.00K      2000        0           12.00K      \r\n")));
  QGuiApplication::clipboard()->clear();
}

TEST_F(IntraSheetTest, QueuePageTakesLiveFieldsAndEachLoadBlanksIt) {
  sheet->QueuePage()->OnFieldUpdate("1000/2000", 158);
  sheet->QueuePage()->OnFieldUpdate("10.50", 129);
  // The id carries an extra bit, 0x10000, above the field number 130; the value must still reach
  // its cell.
  sheet->QueuePage()->OnFieldUpdate("10.60", 0x10000 | 130);
  EXPECT_EQ(sheet->QueuePage()->List()->topLevelItem(1)->text(0), QStringLiteral("2000"));
  EXPECT_EQ(sheet->QueuePage()->List()->topLevelItem(0)->text(4), QStringLiteral("10.60"));
  auto list = Ticks();
  Load(*list);
  // ResetQueue within Load blanks the cell to two spaces, not to an empty text.
  EXPECT_EQ(sheet->QueuePage()->List()->topLevelItem(0)->text(1), QStringLiteral("  "));
}

TEST_F(IntraSheetTest, PagesPrintToPdfAndShowTheirData) {
  auto list = Ticks();
  Load(*list);
  sheet->QueuePage()->OnFieldUpdate("1000/2000/3000/4000/5000", 158);
  sheet->QueuePage()->OnFieldUpdate("10.50", 129);
  sheet->resize(420, 460);
  // Removes the printed files with itself when the test ends.
  QTemporaryDir dir;
  for (int page : {0, 1, 2}) {
    sheet->SetActivePage(page);
    testsupport::GrabToPng(*sheet, "intra_sheet_page_" + std::to_string(page));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("page%1.pdf").arg(page));
    printer.setOutputFileName(path);
    sheetHost.choosePrinter = [](QWidget*, QPrinter&) { return true; };
    sheet->OnCopyCommand();  // names the page, as print does
    EXPECT_TRUE(sheet->PrintTo(printer)) << page;
    // The size is read only after PrintTo has returned, when the page has been written to the
    // file.
    EXPECT_GT(QFileInfo(path).size(), 0) << page;
  }
  EXPECT_EQ(sheet->DistPage()->Data().Rows().size(), 3u);
  EXPECT_TRUE(sheet->DataPage()->Status()->text().contains(QStringLiteral("VWAP:")));
  QGuiApplication::clipboard()->clear();
}

}  // namespace CV_TEST_NS
