// The intraday page's output roads: the bar's Copy button puts the shown
// table on the clipboard, File > Print prints the visible list to a PDF,
// and a saved workspace brings the page back with its transactions.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QLineEdit>
#include <filesystem>
#include <fstream>
#include <string>

#include "pages/intraday/ui/intraday_bar.h"
#include "pages/intraday/ui/intraday_view.h"
#include "road_fixture.h"
#include "shell/controls/ui/icon_button.h"
#include "store/common/run_state.h"

namespace CV_TEST_NS {

// Drives the intraday page against the loopback server and compares each output with the data the
// page itself holds. OpenWithTrades brings the page to a settled state: server first, then the
// login, the server's clock, the page and the typed symbol, each step needing the one before it.
// The tests then take counts from the download source, the store or the price table and hold the
// clipboard text, the PDF or the reopened page against them. These exact counts work because no
// test here writes a trade to the server's trades file.
class IntradayOutputRoadTest : public roadtest::ProgramTest {
 protected:
  // Online against the server, the Function bar's Intraday Page open and a
  // local stock's day downloaded into it.
  CCorvantiViewIntraDay* OpenWithTrades() {
    // The file must exist before the server is started with its path; the inner braces close the
    // stream, so it is on disk by then.
    const std::string trades = (home->Path() / "trades.txt").string();
    { std::ofstream(trades) << ""; }
    StartServer("2025-03-14T10:30:00", {"--tick-ms", "0", "--trades", trades});
    Start(true);
    if (!WaitOnline()) return nullptr;
    // Being online is not enough: the clock arrives separately, and the symbol should be requested
    // for the server's day, not the computer's.
    if (!Until([&] { return GetServerClock().userTime.GetYear() == 2025; })) return nullptr;
    QAction* button = ToolBarButton(10535);
    if (!button) return nullptr;
    button->trigger();
    auto* page = qobject_cast<CCorvantiViewIntraDay*>(ActiveView());
    if (!page) return nullptr;
    QLineEdit* edit = page->Bar()->SymbolEdit();
    edit->setFocus();
    // The key code is 0 because the line edit inserts the event's text; only Return below needs a
    // real code.
    for (QChar c : QStringLiteral("03988")) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QCoreApplication::sendEvent(edit, &key);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    // All three conditions are needed, since the store can already hold entries while the download
    // is still receiving.
    if (!Until([&] { return page->Download().IsLiveShown() && !page->IsReceiving() && page->Store().EntryCount() > 0; },
               20000))
      return nullptr;
    return page;
  }

  static void ChooseDisplay(CCorvantiViewIntraDay& page, int mode) {
    page.Bar()->SetViewMode(mode);
    page.Bar()->OnViewModeChange();
  }
};

TEST_F(IntradayOutputRoadTest, CopyButtonOffersTheShownTableAndRendersItWhenAsked) {
  CCorvantiViewIntraDay* page = OpenWithTrades();
  ASSERT_NE(page, nullptr);
  const int n = page->Download().Source()->GetCount();
  ASSERT_GT(n, 0);
  page->Bar()->CopyButton()->click();
  const QString ticks = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(ticks.startsWith(QStringLiteral("Time               Volume     Price          Type \r\n")));
  // A line per transaction, two blank ones and the summary.
  const QStringList lines = ticks.split(QStringLiteral("\r\n"));
  // Header, n transactions, two blanks and the summary: n = 3 gives 7 pieces, with blanks at 4 and
  // 5 and the summary at 6. A line break after the summary would add an eighth.
  ASSERT_EQ(lines.size(), n + 4);
  EXPECT_EQ(lines[n + 1].trimmed(), QString());
  EXPECT_EQ(lines[n + 2].trimmed(), QString());
  EXPECT_EQ(lines[n + 3], page->StatusText().left(83));
  const CIntraTickEntry& newest = page->Store().Entries().front();
  EXPECT_TRUE(lines[1].startsWith(QString::fromStdString(newest.timeText).left(15)));

  ChooseDisplay(*page, CCorvantiViewIntraDay::kModeVolumeAtPrice);
  ASSERT_TRUE(page->Bar()->CopyButton()->isEnabled());
  page->Bar()->CopyButton()->click();
  const QStringList rows = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
  EXPECT_EQ(rows.size(), static_cast<int>(page->Table().GetRows().size()) + 2);
  EXPECT_EQ(rows[0], QStringLiteral("Price       Volume      Bid Volume  Ask Volume  X Volume    "));

  // Copy is off where there is no table to copy.
  ChooseDisplay(*page, CCorvantiViewIntraDay::kModeQueue);
  EXPECT_FALSE(page->Bar()->CopyButton()->isEnabled());
}

TEST_F(IntradayOutputRoadTest, FilePrintWritesTheTransactionPagesAndAFailedPrinterIsTold) {
  CCorvantiViewIntraDay* page = OpenWithTrades();
  ASSERT_NE(page, nullptr);
  const std::filesystem::path pdf = home->Path() / "intraday.pdf";
  std::string target = pdf.string();
  // The target is captured by reference, so assigning a new path later redirects the next print
  // without setting the hook again.
  ViewHost().choosePrinter = [&target](QWidget*, QPrinter& printer) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(target));
    return true;
  };
  QAction* print = ToolBarButton(57607);
  ASSERT_NE(print, nullptr);
  print->trigger();
  // Checked without Until, so printing has to finish inside trigger().
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_GT(std::filesystem::file_size(pdf), 0u);
  EXPECT_GE(page->GetPrintPageCount(), 1);
  EXPECT_TRUE(Prompts().messages.empty());
  // The PDF's page objects: one per page of transactions.
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  // The search text also matches the page tree's "/Type /Pages", which the 12-character comparison
  // leaves out: three pages under one tree node give four matches and a count of 3.
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  EXPECT_EQ(pages, page->GetPrintPageCount());

  // The folder does not exist, so the PDF cannot be created. The first print left no message, so
  // the single one expected belongs to this attempt.
  target = (home->Path() / "no-such-folder" / "intraday.pdf").string();
  print->trigger();
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text, QStringLiteral("The printer could not be used."));
}

TEST_F(IntradayOutputRoadTest, ASavedWorkspaceBringsThePageBackWithItsTransactionsAndDisplay) {
  CCorvantiViewIntraDay* page = OpenWithTrades();
  ASSERT_NE(page, nullptr);
  // Taken before Close(), as the old page must not be used after it.
  const int n = page->Download().Source()->GetCount();
  ChooseDisplay(*page, CCorvantiViewIntraDay::kModeVolumeByTime);
  QAction* save = ActionByText(MenuBarMenu(QStringLiteral("File")), QStringLiteral("Save Current WorkSpace"));
  ASSERT_NE(save, nullptr);
  save->trigger();
  Close();

  // No symbol is typed after this start, so the code, transactions and display checked below have
  // to come back with the workspace.
  ASSERT_NO_FATAL_FAILURE(Start(false));
  CCorvantiViewIntraDay* again = nullptr;
  ASSERT_TRUE(Until([&] {
    again = qobject_cast<CCorvantiViewIntraDay*>(ActiveView());
    return again != nullptr;
  }));
  EXPECT_EQ(again->GetSymbol().find("03988") != std::string::npos, true) << again->GetSymbol();
  ASSERT_NE(again->Download().Source(), nullptr);
  EXPECT_EQ(again->Download().Source()->GetCount(), n);
  EXPECT_EQ(again->Store().EntryCount(), n);
  EXPECT_EQ(again->GetDisplayMode(), CCorvantiViewIntraDay::kModeVolumeByTime);
  EXPECT_EQ(again->Bar()->GetViewMode(), CCorvantiViewIntraDay::kModeVolumeByTime);
  EXPECT_FALSE(again->StatusText().isEmpty());
  testsupport::GrabToPng(*again, "intraday_page_from_workspace");
}

}  // namespace CV_TEST_NS
