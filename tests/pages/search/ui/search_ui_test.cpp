/*
 * Drives the search sheet's symbol, holiday and stock filter pages with made-up clicks, keys and
 * direct handler calls, and checks what they ask of the program. SetUp writes the menu, symbol and
 * holiday files to a temporary folder; a fake host points the pages there and records their
 * requests in one Calls struct. Prompts go to a shared recorder, whose lists SetUp empties before
 * each test. A test sets the canned answers first, then acts, then reads the record.
 */
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <fstream>

#include "pages/search/ui/search_sheet.h"
#include "platform/strings.h"
#include "shell/controls/ui/draw_combo_box.h"
#include "store/fields/field_names.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// The tests lean on these counts: HKSE has two sectors, so its sector box holds three entries with
// ALL, and ticking both sectors ticks the market. SetUp writes a symbols file for HKSE only.
constexpr const char* kMenu =
    "[Main]\r\nHKSE=Hong Kong Stocks,\xAD\xBB\xB4\xE4\r\nUS=United States\r\n"
    "[HKSE]\r\nSTOCK=Stocks,\xAA\xD1\xB2\xBC,STOCK.PAGE\r\nWARR=Warrants,\xC5v\xC3\xD2\r\n"
    "[US]\r\nNYSE=New York\r\n";

// What the pages asked of the program.
struct Calls {
  std::vector<std::string> charts;
  std::vector<std::pair<std::string, std::string>> pages;
  std::vector<std::vector<std::string>> monitors;
  // US is the second market, so a page that ignored the remembered key and opened on the first
  // would be caught.
  std::string remembered = "US";
  bool loggedIn = true;
  QString menuChoice;  // the action text the popup answers with
  int menus = 0;
};

class SearchSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language and the sort flag outlive a test, so they are set again here before anything is
    // built.
    SetUiLanguage(1);
    SearchSortFlag() = true;
    Write("lssymbols.menu", kMenu);
    // Two stocks and the warrants 10000 to 11199 make 1,202 symbols. The third token of the 700
    // line names a page of its own, which the "View &Fullpage" check expects back.
    std::string hkse = "[STOCK]\n00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\n700=TENCENT,\xBB\xB0\xB0T,OPTION.PAGE\n[WARR]\n";
    for (int i = 0; i < 1200; ++i) hkse += std::to_string(10000 + i) + "=WARRANT " + std::to_string(i) + "\n";
    Write("lssymbols.hkse", hkse);
    Write("Holidays.list",
          "[main]\nHK=\xAD\xBB\xB4\xE4,Hong Kong\n[HK]\n2024\n2024-12-25=x,Christmas Day\n2025\n"
          "2025-01-01=x,The first day of January\n2025-01-29=x,Lunar New Year's Day\n");
    fields.LoadBuiltInNames();
    RecordingPrompts::Current().messages.clear();
    RecordingPrompts::Current().questions.clear();
    RecordingPrompts::Current().fileQuestions.clear();
    RecordingPrompts::Current().fileAnswer.clear();
  }
  // Opening the stream replaces the whole file, so a test may write its own symbols over those of
  // SetUp, provided it does so before a page loads that market. Binary mode keeps the line ends as
  // the text has them.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(home.Path() / name, std::ios::binary) << text;
  }
  // The program as the pages reach it: the test's folder and fields, and
  // every call recorded in `calls`.
  class Host : public ISearchPageHost {
   public:
    explicit Host(SearchSheetTest& test) : m_test(test) {}
    std::filesystem::path ProgramFolder() override { return m_test.home.Path(); }
    std::string RememberedMarket() override { return m_test.calls.remembered; }
    void RememberMarket(const std::string& key) override { m_test.calls.remembered = key; }
    bool IsLoggedIn() override { return m_test.calls.loggedIn; }
    // A fixed year keeps the holiday test independent of the clock.
    int ServerYear() override { return 2025; }
    // The comma operator records the symbol first and then yields true, so the page is told that
    // the chart opened.
    bool OpenChart(const std::string& s) override { return m_test.calls.charts.push_back(s), true; }
    bool OpenPage(const std::string& p, const std::string& s) override {
      return m_test.calls.pages.emplace_back(p, s), true;
    }
    bool OpenMonitor(const std::vector<std::string>& s) override { return m_test.calls.monitors.push_back(s), true; }
    // Without a session no answer can arrive by itself; the stock filter test hands its answers to
    // OnSearchResult directly.
    CQuoteSession* Session() override { return nullptr; }
    const CMonitorDBItemTable* FieldTable() override { return &m_test.fields; }
    // Answers the popup without showing it. The match is on the full action text, "&" included;
    // without a match it returns null, as a real popup does when it is closed with no choice.
    QAction* ExecMenu(QMenu& menu, const QPoint&) override {
      ++m_test.calls.menus;
      for (QAction* a : menu.actions())
        if (a->text() == m_test.calls.menuChoice) return a;
      return nullptr;
    }

   private:
    SearchSheetTest& m_test;
  };
  ISearchPageHost& Hooks() { return m_host; }
  // Keeps the order of Results(), so one comparison checks both the content and the sorting.
  static std::vector<std::string> Codes(const CSearchPage& page) {
    std::vector<std::string> out;
    for (const CSearchData* n : page.Results()) out.push_back(n->m_strKey);
    return out;
  }
  // The sheet shown with its symbol page on the first market.
  static CSearchPage& ShowOnFirstMarket(CSearchSheet& sheet) {
    sheet.resize(460, 420);
    sheet.show();
    CSearchPage& page = *sheet.SymbolPage();
    page.MarketCombo()->setCurrentIndex(0);
    // The handler is called outright after the index is set, so the load does not depend on which
    // signal of the box the page listens to.
    page.OnMarketChange();
    return page;
  }
  // A right click on row `row` of a page's owner-data list.
  template <class Page>
  static void RightClickRow(Page& page, CCVListCtrl* list, int row) {
    // Two pixels below the row's upper edge is inside the row, as long as the list is not
    // scrolled.
    const QPoint at(10, row * list->OwnerRowHeight() + 2);
    testsupport::SendClick(list->viewport(), at, Qt::RightButton);
    (void)page;
  }

  testsupport::TempHome home{"cvsearchui"};
  CMonitorDBItemTable fields;
  Calls calls;
  // Declared last because it reaches home, fields and calls through the fixture: members are
  // destroyed in reverse order, so the host goes before what it hands out.
  Host m_host{*this};
};

TEST_F(SearchSheetTest, SymbolPageStartsOnTheRememberedMarketAndSearches) {
  CSearchSheet sheet(Hooks(), nullptr);
  CSearchPage& page = *sheet.SymbolPage();
  EXPECT_EQ(page.MarketCombo()->currentText(), QStringLiteral("United States"));
  page.MarketCombo()->setCurrentIndex(0);
  page.OnMarketChange();
  EXPECT_EQ(calls.remembered, "HKSE");
  ASSERT_EQ(page.Results().size(), 1202u);
  EXPECT_EQ(Codes(page)[0], "00005");  // ascending codes: 5 before 700
  EXPECT_EQ(Codes(page)[1], "700");
  EXPECT_EQ(page.SectorCombo()->count(), 3);  // ALL and two sectors
  EXPECT_EQ(page.ResultList()->GetItemCount(), 1202);

  // No handler call follows: changing the text is enough to run the search, and the lower-case
  // "tenc" still finds TENCENT.
  page.SearchEdit()->setText(QStringLiteral("tenc"));
  EXPECT_EQ(Codes(page), (std::vector<std::string>{"700"}));
  page.SearchByCombo()->setCurrentIndex(1);  // by whole symbol
  // Many warrant codes contain a 7, such as 10007, but only 700 begins with one, so a match here
  // counts from the start of the code.
  page.SearchEdit()->setText(QStringLiteral("7"));
  page.OnSearchTextChange();
  EXPECT_EQ(Codes(page), (std::vector<std::string>{"700"}));
  // Blanks only: the whole sector again.
  page.SearchEdit()->setText(QStringLiteral("   "));
  EXPECT_EQ(page.Results().size(), 1202u);
  // Entry 0 is ALL, so 1 is the STOCK sector with its two symbols.
  page.SectorCombo()->setCurrentIndex(1);
  page.OnSectorChange();
  EXPECT_EQ(Codes(page), (std::vector<std::string>{"00005", "700"}));
  sheet.resize(460, 420);
  GrabToPng(sheet, "search_sheet_symbol");
}

TEST_F(SearchSheetTest, RowActionsGoThroughTheHooks) {
  CSearchSheet sheet(Hooks(), nullptr);
  CSearchPage& page = ShowOnFirstMarket(sheet);
  page.SectorCombo()->setCurrentIndex(1);
  page.OnSectorChange();
  CCVListCtrl* list = page.ResultList();

  calls.menuChoice = QStringLiteral("View &Chart");
  RightClickRow(page, list, 1);
  EXPECT_EQ(calls.charts, (std::vector<std::string>{"700"}));
  // The row noted for the menu is let go once the menu is done, so a later action cannot fall on a
  // row from an earlier click.
  EXPECT_EQ(page.Actions().m_pRightClicked, nullptr);

  calls.menuChoice = QStringLiteral("View &Fullpage");
  RightClickRow(page, list, 1);
  ASSERT_EQ(calls.pages.size(), 1u);
  EXPECT_EQ(calls.pages[0], std::make_pair(std::string("OPTION.PAGE"), std::string("700")));

  calls.menuChoice = QStringLiteral("Add to &Monitor");
  RightClickRow(page, list, 0);
  ASSERT_EQ(calls.monitors.size(), 1u);
  EXPECT_EQ(calls.monitors[0], (std::vector<std::string>{"00005"}));

  // Not logged in: no menu, nothing opens.
  calls.loggedIn = false;
  // The clicks above have already raised the counter, so the check compares it with its value now
  // rather than with zero.
  const int menus = calls.menus;
  RightClickRow(page, list, 0);
  EXPECT_EQ(calls.menus, menus);
}

TEST_F(SearchSheetTest, AddToMonitorTakesEverySelectedRowInIndexOrder) {
  // Ten thousand and two symbols under "ALL": more than a monitor takes.
  std::string hkse = "[STOCK]\n00005=HSBC HOLDINGS\n700=TENCENT\n[WARR]\n";
  for (int i = 0; i < 10000; ++i) hkse += std::to_string(10000 + i) + "=WARRANT\n";
  Write("lssymbols.hkse", hkse);
  CSearchSheet sheet(Hooks(), nullptr);
  CSearchPage& page = ShowOnFirstMarket(sheet);
  ASSERT_EQ(page.Results().size(), 10002u);
  CCVListCtrl* list = page.ResultList();
  calls.menuChoice = QStringLiteral("Add to &Monitor");

  // Row 3, Shift+click row 1, Ctrl+click row 5: the menu over row 2 (one
  // of them) adds all four, top to bottom.
  const auto rowAt = [list](int row) { return QPoint(10, row * list->OwnerRowHeight() + 2); };
  // Sends a press without a release, so both the selecting and the menu must answer to the press
  // itself.
  const auto click = [&](int row, Qt::KeyboardModifiers mods, Qt::MouseButton button = Qt::LeftButton) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(rowAt(row)), QPointF(list->viewport()->mapToGlobal(rowAt(row))),
                      button, button, mods);
    QCoreApplication::sendEvent(list->viewport(), &press);
  };
  click(3, Qt::NoModifier);
  click(1, Qt::ShiftModifier);
  click(5, Qt::ControlModifier);
  click(2, Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(calls.monitors.size(), 1u);
  // From row 2 on, row r holds code 9998 + r. Rows 1, 2, 3 and 5 are therefore 700, 10000, 10001
  // and 10003: the Shift range 1 to 3 with the Ctrl row added.
  EXPECT_EQ(calls.monitors[0], (std::vector<std::string>{"700", "10000", "10001", "10003"}));
  GrabToPng(sheet, "search_sheet_many_selected");

  // A right click outside the selection takes that row alone.
  click(7, Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(calls.monitors.size(), 2u);
  EXPECT_EQ(calls.monitors[1], (std::vector<std::string>{"10005"}));

  // Ctrl+A: more than 9999 rows ask first; No adds nothing, Yes the first 9999.
  QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
  // Keys go to the list itself, while the mouse presses above go to its viewport, the widget that
  // receives them in a Qt scroll area.
  QCoreApplication::sendEvent(list, &all);
  EXPECT_EQ(list->GetSelectedCount(), 10002);
  RecordingPrompts::Current().answerYes = false;
  // Row 0 is part of the selection, so this right click keeps all 10,002 rows and brings up the
  // question.
  click(0, Qt::NoModifier, Qt::RightButton);
  ASSERT_EQ(RecordingPrompts::Current().questions.size(), 1u);
  EXPECT_TRUE(RecordingPrompts::Current().questions[0].contains(QStringLiteral("should not exceed  9999!")));
  EXPECT_EQ(calls.monitors.size(), 2u);
  RecordingPrompts::Current().answerYes = true;
  click(0, Qt::NoModifier, Qt::RightButton);
  // Put back by hand: SetUp clears the recorded lists and the file answer, but not this flag.
  RecordingPrompts::Current().answerYes = false;
  ASSERT_EQ(calls.monitors.size(), 3u);
  ASSERT_EQ(calls.monitors[2].size(), 9999u);
  EXPECT_EQ(calls.monitors[2].front(), "00005");
  // The first 9,999 rows are 0 to 9998, and row 9998 holds 9998 + 9998 = 19996.
  EXPECT_EQ(calls.monitors[2].back(), "19996");

  // A new search clears the selection.
  page.SearchEdit()->setText(QStringLiteral("tencent"));
  // Row numbers mean other symbols after a search, so a selection kept from before would add the
  // wrong ones.
  EXPECT_EQ(list->GetSelectedCount(), 0);
}

TEST_F(SearchSheetTest, HolidayPageSelectsTheServerYear) {
  CSearchSheet sheet(Hooks(), nullptr);
  CSearchPage& page = *sheet.HolidayPage();
  EXPECT_TRUE(page.IsHoliday());
  EXPECT_EQ(calls.remembered, "US");  // the symbol page's market stays
  page.MarketCombo()->setCurrentIndex(0);
  page.OnMarketChange();
  // Both pages remember through the same hook, so a change on the holiday page replaces the symbol
  // page's key with its own.
  EXPECT_EQ(calls.remembered, "HK");
  ASSERT_EQ(page.Results().size(), 5u);
  // Year lines are rows too: 0 is 2024, 1 its single day, and 2 is 2025, the year that ServerYear
  // gives.
  EXPECT_EQ(page.ResultList()->GetSelectedRow(), 2);
  EXPECT_EQ(page.ResultList()->model()->columnCount(), 2);
  sheet.Tabs()->setCurrentIndex(1);
  sheet.resize(460, 420);
  GrabToPng(sheet, "search_sheet_holiday");
}

TEST_F(SearchSheetTest, StockFilterRefusesAndFillsItsAnswerInSteps) {
  // Held by pointer so that the test can destroy the sheet in the middle of a fill at the end.
  auto sheet = std::make_unique<CSearchSheet>(Hooks(), nullptr);
  CStockSearchPage& page = *sheet->StockPage();
  // The page is the registered receiver of answers while it lives; once the sheet is gone the hook
  // must be null again, or an answer would reach a dead page.
  EXPECT_EQ(GetStockSearchHook(), &page);
  ASSERT_EQ(page.MarketTree()->topLevelItemCount(), 2);
  EXPECT_GT(page.ItemCombo()->count(), 0);

  // Nothing ticked: refused with the query-condition message.
  page.ValueCombo()->setEditText(QStringLiteral("10"));
  page.OnAddCondition();
  ASSERT_EQ(page.Conditions().m_conditions.size(), 1u);
  page.OnSearch();
  ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().messages[0].text, QStringLiteral("Please select the query condition!"));
  // There is still no market ticked, so this also fixes the order of the checks: being offline is
  // reported before the missing choice.
  calls.loggedIn = false;
  page.OnSearch();
  EXPECT_EQ(RecordingPrompts::Current().messages.back().text, QStringLiteral("Please online first ! ! !"));

  // Ticking both sectors ticks the market.
  QTreeWidgetItem* hk = page.MarketTree()->topLevelItem(0);
  hk->child(0)->setCheckState(0, Qt::Checked);
  // One sector of two leaves the market plainly unchecked, not partially checked.
  EXPECT_EQ(hk->checkState(0), Qt::Unchecked);
  hk->child(1)->setCheckState(0, Qt::Checked);
  EXPECT_EQ(hk->checkState(0), Qt::Checked);

  std::string answer = "700,HSI,00005";
  // The codes run down from 20000 to 18501, so the sorted rows cannot come from the order of the
  // answer.
  for (int i = 0; i < 1500; ++i) answer += "," + std::to_string(20000 - i);
  page.OnSearchResult(answer, 1, 0);
  EXPECT_TRUE(page.IsFilling());
  // The call must return before all 1,503 rows are in; the rest follow from the event loop, which
  // keeps the window alive during a long answer.
  EXPECT_LT(page.Rows().size(), 1503u);
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return !page.IsFilling(); }, 5000));
  ASSERT_EQ(page.Rows().size(), 1503u);
  EXPECT_EQ(page.Rows()[0].first, "00005");
  EXPECT_EQ(page.Rows()[0].second, "HSBC HOLDINGS");
  EXPECT_EQ(page.Rows()[1].first, "700");
  EXPECT_EQ(page.Rows().back().first, "HSI");
  // HSI is in no symbols file of this test, so its row stays with an empty name rather than being
  // dropped.
  EXPECT_EQ(page.Rows().back().second, "");

  page.OnSearchResult("", 1, 0);
  ASSERT_EQ(page.Rows().size(), 1u);
  EXPECT_EQ(page.Rows()[0].second, "No Result");
  // The last argument tells a refusal (1) from an answer (0); with a refusal the text is not split
  // into codes.
  page.OnSearchResult("refused", 1, 1);
  EXPECT_EQ(page.Rows()[0].second, "Permission denied");

  // A long answer still filling when the sheet goes: its timer goes with it.
  page.OnSearchResult(answer, 1, 0);
  sheet.reset();
  EXPECT_EQ(GetStockSearchHook(), nullptr);
  // Gives a timer that had outlived the page the chance to fire here, where the test would notice.
  QCoreApplication::processEvents();
}

TEST_F(SearchSheetTest, FilterFilesSaveAndLoadThroughThePrompts) {
  CSearchSheet sheet(Hooks(), nullptr);
  CStockSearchPage& page = *sheet.StockPage();
  page.ItemCombo()->setCurrentIndex(1);
  page.CompareCombo()->setCurrentIndex(3);
  page.ValueCombo()->setEditText(QStringLiteral("2M"));
  page.OnAddCondition();
  // Only the logic and the value change for the second condition; the item and the comparison stay
  // as chosen above.
  page.LogicCombo()->setCurrentIndex(1);
  page.ValueCombo()->setEditText(QStringLiteral("1.5K"));
  page.OnAddCondition();
  ASSERT_EQ(page.Conditions().m_conditions.size(), 2u);
  const std::string text = page.Conditions().ConditionText();
  // Compares only the middle of the text, because the field numbers depend on which item stands
  // second in the box.
  EXPECT_NE(text.find(">2e+06|#"), std::string::npos) << text;

  const QString path = QString::fromStdString((home.Path() / "mine.ssf").string());
  RecordingPrompts::Current().fileAnswer = {path};
  page.OnSaveFilter();
  ASSERT_EQ(RecordingPrompts::Current().fileQuestions.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().fileQuestions[0].defaultSuffix, QStringLiteral("ssf"));
  page.OnRemoveCondition();  // nothing selected: nothing removed
  page.ConditionList()->setCurrentRow(0);
  page.OnRemoveCondition();
  EXPECT_EQ(page.Conditions().m_conditions.size(), 1u);
  // The file answer still names mine.ssf, so this reads back what was saved and replaces the one
  // condition that is left.
  page.OnLoadFilter();
  EXPECT_EQ(page.Conditions().ConditionText(), text);
  EXPECT_EQ(page.ConditionList()->count(), 2);

  // Taking a line back into the controls.
  page.OnConditionDoubleClick(1);
  EXPECT_EQ(page.LogicCombo()->currentIndex(), 1);
  EXPECT_EQ(page.CompareCombo()->currentText(), QStringLiteral(">"));

  RecordingPrompts::Current().fileAnswer = {QString::fromStdString((home.Path() / "none.ssf").string())};
  page.OnLoadFilter();
  EXPECT_EQ(page.Conditions().ConditionText(), text);  // a failed load changes nothing
  EXPECT_FALSE(RecordingPrompts::Current().messages.empty());
  sheet.Tabs()->setCurrentIndex(2);
  sheet.resize(600, 640);
  GrabToPng(sheet, "search_sheet_stock_filter");
}

// Closing hides the sheet and leaves it fit to be shown again, as the second show() proves.
// Return, sent straight to the sheet, does not even hide it.
TEST_F(SearchSheetTest, CloseAndEnterOnlyHide) {
  CSearchSheet sheet(Hooks(), nullptr);
  sheet.show();
  sheet.close();
  EXPECT_FALSE(sheet.isVisible());
  sheet.show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(&sheet, &enter);
  EXPECT_TRUE(sheet.isVisible());
}

}  // namespace CV_TEST_NS
