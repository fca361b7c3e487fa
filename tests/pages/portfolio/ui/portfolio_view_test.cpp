/*
 * Drives the trade dialog and the portfolio page as real widgets, with scripted answers in place
 * of a user. TypedTrade installs a runner that the page calls when a trade is added; it fills in
 * the controls, accepts, and returns the dialog's result. RecordingPrompts collects messages and
 * questions and supplies the yes/no and file answers. Both are shared beyond a single test, so a
 * script has to be installed before the command that needs it and its answers put back afterwards.
 * Prices and symbol replies are fed straight into the page's handlers, with no connection behind
 * them.
 */
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/client/client_shell.h"
#include "pages/portfolio/ui/portfolio_view.h"
#include "pages/portfolio/ui/profit_loss_dlg.h"
#include "platform/archive.h"
#include "store/symbols/symbol_record.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// The cast yields null when the control is not a line edit, so a wrong id shows up as a crash in
// the calling test.
QLineEdit* EditOf(CProfitLossDlg& dialog, int id) { return qobject_cast<QLineEdit*>(dialog.Control(id)); }

// Answers the trade dialog with the values a user types, then OK.
struct TypedTrade {
  // The defaults are the 1,000 at 10 example with its usual charges, so its known results, 777.95
  // and 1776.9, turn up again in the grid.
  QString symbol, open = "10", quantity = "1000", target = "0", rate = "0.25", minimum = "100", stamp = "1",
                  levy = "0.005";
  int side = 0;
  void Install() const {
    // The runner captures a copy of the trade, so changing or destroying the TypedTrade later does
    // not affect it. A further Install replaces the previous runner.
    CCorvantiViewPortfolio::TradeDialogRunner() = [t = *this](CProfitLossDlg& dialog) {
      dialog.show();
      EditOf(dialog, CProfitLossDlg::kIdSymbol)->setText(t.symbol);
      EditOf(dialog, CProfitLossDlg::kIdOpenPrice)->setText(t.open);
      EditOf(dialog, CProfitLossDlg::kIdQuantity)->setText(t.quantity);
      EditOf(dialog, CProfitLossDlg::kIdTargetPrice)->setText(t.target);
      EditOf(dialog, CProfitLossDlg::kIdChargeRate)->setText(t.rate);
      EditOf(dialog, CProfitLossDlg::kIdMinCharge)->setText(t.minimum);
      EditOf(dialog, CProfitLossDlg::kIdStampDuty)->setText(t.stamp);
      EditOf(dialog, CProfitLossDlg::kIdLevy)->setText(t.levy);
      qobject_cast<QComboBox*>(dialog.Control(CProfitLossDlg::kIdTradeType))->setCurrentIndex(t.side);
      dialog.accept();
      // accept() can refuse and leave the dialog open, so the result is read back and not assumed
      // to be Accepted.
      return dialog.result();
    };
  }
};

struct RunnerReset {
  // The runner outlives the test that set it. Clearing it on destruction also covers the early
  // return of a failed ASSERT.
  ~RunnerReset() { CCorvantiViewPortfolio::TradeDialogRunner() = {}; }
};

TEST(ProfitLossDlgTest, OpensWithTheEntryAndChecksNumbers) {
  RecordingPrompts& prompts = RecordingPrompts::Current();
  // The recorder is shared, so messages left by earlier tests would spoil the counts below.
  prompts.messages.clear();
  CProfitLossDlg dialog;
  CTradeEntry entry = NewTradeEntry();
  entry.quantity = 12000;
  entry.commodity = true;
  dialog.SetEntry(entry);
  dialog.SetCaption(16564);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Trade"));
  EXPECT_EQ(dialog.GetTradeType(), 0);
  // Whole thousands are shown shortened. Reading accepts the same form in lower case with a
  // fraction: further down "1.5k" comes back as 1500.
  EXPECT_EQ(EditOf(dialog, CProfitLossDlg::kIdQuantity)->text(), QStringLiteral("12K"));
  EXPECT_EQ(EditOf(dialog, CProfitLossDlg::kIdExchangeRate)->text(), QStringLiteral("1.0"));
  auto* ratio = qobject_cast<QComboBox*>(dialog.Control(CProfitLossDlg::kIdRatio));
  EXPECT_EQ(ratio->currentText(), QStringLiteral("1"));
  EXPECT_EQ(ratio->itemText(1), QStringLiteral("1/X"));
  EXPECT_EQ(ratio->count(), 8);
  // A commodity trade opens with the charge rate still enabled.
  EXPECT_TRUE(dialog.Control(CProfitLossDlg::kIdChargeRate)->isEnabled());
  // The box starts ticked, so it takes two clicks to end ticked again. The charge rate is switched
  // off by the click, not by loading the entry.
  qobject_cast<QCheckBox*>(dialog.Control(CProfitLossDlg::kIdCommodity))->click();
  qobject_cast<QCheckBox*>(dialog.Control(CProfitLossDlg::kIdCommodity))->click();
  EXPECT_FALSE(dialog.Control(CProfitLossDlg::kIdChargeRate)->isEnabled());

  // Target price and amount exclude each other.
  EditOf(dialog, CProfitLossDlg::kIdTargetAmount)->setText("500");
  // The focus handlers are called directly, so the test does not depend on the window really
  // getting keyboard focus. Entering one target resets the other to 0 and locks it, which keeps
  // both from being set at once.
  dialog.OnTargetPriceFocus();
  EXPECT_EQ(EditOf(dialog, CProfitLossDlg::kIdTargetAmount)->text(), QStringLiteral("0"));
  EXPECT_TRUE(EditOf(dialog, CProfitLossDlg::kIdTargetAmount)->isReadOnly());
  EditOf(dialog, CProfitLossDlg::kIdTargetPrice)->setText("12");
  dialog.OnTargetAmountFocus();
  EXPECT_EQ(EditOf(dialog, CProfitLossDlg::kIdTargetPrice)->text(), QStringLiteral("0"));
  EXPECT_FALSE(GrabToPng(dialog, "portfolio_trade_dialog").empty());

  // Numbers that are no finite number keep the dialog open, whatever the locale.
  for (const char* bad : {"abc", "inf", "1,5", ""}) {
    prompts.messages.clear();
    EditOf(dialog, CProfitLossDlg::kIdOpenPrice)->setText(bad);
    dialog.accept();
    // A QDialog's result starts as Rejected, so finding it unchanged after accept() shows that the
    // dialog did not close. One message per attempt is expected.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << bad;
    EXPECT_EQ(prompts.messages.size(), 1u) << bad;
  }
  EditOf(dialog, CProfitLossDlg::kIdOpenPrice)->setText("10.5");
  EditOf(dialog, CProfitLossDlg::kIdQuantity)->setText("1.5k");
  ratio->setEditText("1/32");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(dialog.GetEntry().openPrice, 10.5);
  EXPECT_EQ(dialog.GetEntry().quantity, 1500);
  EXPECT_EQ(dialog.GetEntry().ratio, "1/32");
}

TEST(PortfolioViewTest, TradesTotalsSortingAndRemoval) {
  RunnerReset reset;
  RecordingPrompts& prompts = RecordingPrompts::Current();
  prompts.messages.clear();
  CCorvantiViewPortfolio page;
  page.resize(1000, 300);
  EXPECT_EQ(page.GetPageKind(), 1669);
  // Grid row 0 holds the captions, so holding i of the list is shown in grid row i + 1.
  EXPECT_EQ(page.Grid()->Core().Value(0, 10), "Profit");
  // Empty: three parts, total cost 0.
  EXPECT_EQ(page.TotalsLine()->text(),
            QStringLiteral("Total Cost : 0.00 ; Total Market Value : 0.00 ; Total Profit : 0.00"));

  TypedTrade empty;
  empty.symbol = "  ";
  empty.Install();
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdAddTrade);
  // The dialog itself closes normally here; the page then turns down the blank symbol, reports it
  // once and adds no holding.
  EXPECT_TRUE(page.Holdings().empty());
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Symbol can't be empty"));

  TypedTrade buy;
  buy.symbol = "5";
  buy.target = "12";
  buy.Install();
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdAddTrade);
  // Copied from the buy and then altered; the runner already installed keeps its own values.
  TypedTrade sell = buy;
  sell.symbol = "700";
  sell.side = 1;
  sell.quantity = "100";
  sell.open = "300";
  sell.target = "0";
  sell.Install();
  // A new trade lands after the current row (at the top without one).
  page.Grid()->setCurrentIndex(page.Grid()->IndexOf(1, 3));
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdAddTrade);
  ASSERT_EQ(page.Holdings().size(), 2u);
  const CGridCore& grid = page.Grid()->Core();
  EXPECT_EQ(grid.Value(1, 0), "5");
  EXPECT_EQ(grid.Value(1, 2), "Buy");
  // The target amount needs no live price. It comes from the entered target: 12000 - 10000 - 110.5
  // - 112.6.
  EXPECT_EQ(grid.Value(1, 5), "1776.9");
  EXPECT_EQ(grid.Value(2, 2), "Sell");
  // A sell is priced from field 130, while the buy above uses 133. This decides which updates
  // reach the holding.
  EXPECT_EQ(page.Holdings()[1]->m_nPriceField, 130);

  // Prices as the live path gives them (bound holdings).
  const_cast<CPortfolioHolding&>(*page.Holdings()[0]).m_strItemCode = "5";
  const_cast<CPortfolioHolding&>(*page.Holdings()[1]).m_strItemCode = "700";
  page.OnFieldValue("5", 133, 1, "11");
  page.OnFieldValue("700", 130, 1, "310.5");
  page.OnFieldValue("700", 133, 1, "999");  // not its field
  EXPECT_EQ(grid.Value(1, 7), "11");
  EXPECT_EQ(grid.Value(1, 10), "777.95");
  EXPECT_EQ(grid.Look(1, 10).textColor, (CGridColor{0, 0, 255}));
  // The 999 for field 133 was ignored, because this holding takes its price from 130.
  EXPECT_EQ(grid.Value(2, 7), "310.5");
  // The short sale opened at 30,000 and would cost 31,050 to close, so with 131.5 and 133.5525 in
  // charges it loses 1315.0525 and is shown in red. The buy's gain above is blue.
  EXPECT_EQ(grid.Look(2, 10).textColor, (CGridColor{255, 0, 0}));
  // The totals follow the prices a moment later, once for the burst.
  const QString before = page.TotalsLine()->text();
  EXPECT_TRUE(page.TotalsPending());
  // The totals are refreshed from the event loop, so the line keeps its old text until events run;
  // 2000 is the longest wait.
  EXPECT_TRUE(testsupport::RunEventsUntil([&] { return !page.TotalsPending(); }, 2000));
  EXPECT_NE(page.TotalsLine()->text(), before);
  EXPECT_TRUE(page.TotalsLine()->text().contains(QStringLiteral("Total Profit Ratio")));
  EXPECT_FALSE(GrabToPng(page, "portfolio_page").empty());

  // A header click sorts descending, the next ascending.
  page.Grid()->OnHeaderClick(10);
  // Descending by profit puts 777.95 above the loss of 1315.0525; the second click turns that
  // round.
  EXPECT_EQ(grid.Value(1, 0), "5");
  page.Grid()->OnHeaderClick(10);
  EXPECT_EQ(grid.Value(1, 0), "700");

  // Removing asks first; "No" keeps the trade.
  page.Grid()->setCurrentIndex(page.Grid()->IndexOf(1, 3));
  prompts.answerYes = false;
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdRemoveTrade);
  EXPECT_EQ(page.Holdings().size(), 2u);
  // The question names the row as currently sorted, where 700 now stands first, so removal has to
  // map the grid row to the reordered list.
  EXPECT_EQ(prompts.questions.back(), QStringLiteral("Remove trade 700 at row 1?"));
  prompts.answerYes = true;
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdRemoveTrade);
  // Put back at once, as the recorder is shared and later questions would otherwise be answered
  // with yes.
  prompts.answerYes = false;
  ASSERT_EQ(page.Holdings().size(), 1u);
  EXPECT_EQ(grid.Value(1, 0), "5");

  // A symbol typed into the symbol cell replaces the holding's.
  page.Grid()->Model().EditCell(1, 0, QStringLiteral(" hsbc "));
  EXPECT_EQ(page.Holdings()[0]->m_strSymbol, "HSBC");
  EXPECT_EQ(grid.Value(1, 0), "HSBC");
  // The old item code must go with the old symbol. If it stayed, prices for item 5 would still be
  // taken for HSBC.
  EXPECT_TRUE(page.Holdings()[0]->m_strItemCode.empty());
  page.Grid()->Model().EditCell(1, 12, QStringLiteral("long term"));
  EXPECT_EQ(page.Holdings()[0]->m_strRemark, "long term");
}

TEST(PortfolioViewTest, StoredFormExportAndPrinting) {
  testsupport::TempHome home("cvportfolio");
  RunnerReset reset;
  RecordingPrompts& prompts = RecordingPrompts::Current();
  CCorvantiViewPortfolio page;
  page.resize(900, 300);
  TypedTrade buy;
  buy.symbol = "5";
  buy.Install();
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdAddTrade);
  page.Grid()->Model().EditCell(1, 12, QStringLiteral("note"));

  // The page file has no base block: it starts with the holding count.
  const std::string bytes = page.BuildPageFileBytes();
  ASSERT_GE(bytes.size(), 5u);
  // Four bytes of little-endian count, then the length byte of the symbol "5". The explicit length
  // 5 is needed because the literal contains zero bytes.
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x00\x00\x00\x01", 5));
  CCorvantiViewPortfolio loaded;
  CArchive in(bytes);
  loaded.Serialize(in);
  ASSERT_EQ(loaded.Holdings().size(), 1u);
  EXPECT_EQ(loaded.Holdings()[0]->m_strRemark, "note");
  EXPECT_EQ(loaded.Grid()->Core().Value(1, 0), "5");
  // A truncated file throws and the page stays as it was.
  CArchive cut(bytes.substr(0, 40));
  EXPECT_THROW(loaded.Serialize(cut), CArchiveException);
  // Loading must finish reading before it replaces the page's holdings, or the failed read would
  // have lost the trade already shown.
  EXPECT_EQ(loaded.Holdings().size(), 1u);

  // CSV: refused for another extension, written for ".csv".
  const auto txt = home.Path() / "out.txt";
  prompts.messages.clear();
  // Stands in for the name chosen in the file dialog. The page checks the extension before it
  // writes, so no empty file is left behind.
  prompts.fileAnswer = {QString::fromStdString(txt.string())};
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdExportData);
  EXPECT_FALSE(std::filesystem::exists(txt));
  EXPECT_EQ(prompts.messages.size(), 1u);
  const auto csv = home.Path() / "out.CSV";
  prompts.fileAnswer = {QString::fromStdString(csv.string())};
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdExportData);
  // Cleared so that a later file prompt does not pick up this path from the shared recorder.
  prompts.fileAnswer.clear();
  std::ifstream file(csv);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_EQ(text.str().substr(0, 20), "Symbol,Name,Trade,Si");
  // The name is empty because no symbol reply has arrived, which leaves two commas in a row after
  // the symbol.
  EXPECT_NE(text.str().find("\n5,,Buy,1000,10,"), std::string::npos);
  EXPECT_NE(text.str().find(",note,\n"), std::string::npos);

  // Printing: landscape pages into a PDF.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const auto pdf = home.Path() / "portfolio.pdf";
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  // The printer was not set to landscape here, so the orientation checked next has to come from
  // PrintPages.
  ASSERT_TRUE(page.PrintPages(printer));
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  EXPECT_GT(std::filesystem::file_size(pdf), 500u);
}

struct PortfolioLogLines : CLinkShell {
  std::vector<std::string> lines;
  void ShowConnectionLogLine(const std::string& line) override { lines.push_back(line); }
};

TEST(PortfolioViewTest, AMissingSymbolGoesToAFreshConnectionLogAndARefusedOneDoesNot) {
  RunnerReset reset;
  PortfolioLogLines shell;
  // Registers a plain pointer to a local object, so it has to be withdrawn before the shell goes
  // out of scope, as the last line of the test does.
  SetLinkShell(&shell);
  CCorvantiViewPortfolio page;
  TypedTrade trade;
  trade.symbol = "NOSUCH";
  trade.Install();
  page.OnViewCommand(CCorvantiViewPortfolio::kCmdAddTrade);
  ASSERT_EQ(page.Holdings().size(), 1u);
  struct Case {
    int reason;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {1, {}},                                 // refused: marquee and status bar only
      {2, {"Item NOSUCH is not found."}},      // not found
      {7, {"Item NOSUCH is not available."}},  // any other fault
  };
  for (const Case& c : cases) {
    shell.lines.clear();
    // The key in the reply is padded with blanks to ten characters, while the page is asked about
    // the bare symbol.
    CSymbolRecord reply(std::string("NOSUCH    "), 0, c.reason);
    page.OnSymbolRecord(&reply, "NOSUCH");
    EXPECT_EQ(shell.lines, c.log) << c.reason;
    // The name becomes N/A for all three reasons; only the line in the connection log differs.
    EXPECT_EQ(page.Holdings()[0]->m_strName, "N/A") << c.reason;
  }
  SetLinkShell(nullptr);
}

}  // namespace CV_TEST_NS
