/*
 * Runs the trade page without a server: messages, prices and symbol replies are passed straight to
 * the view's handlers, and the result is read from its list, its bar, the recorded prompts or a
 * substitute link shell. Batches go through Deliver, live messages through OnNewsUpdate. The page
 * keeps its messages apart from the rows it shows, so several checks compare the two while a
 * symbol filter is set. Page files are tested by writing one view and loading another, including a
 * block of the wrong kind.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <cstdio>

#include "history/core/civil_days.h"
#include "link/client/client_shell.h"
#include "pages/news/ui/trade_bar.h"
#include "pages/news/ui/trade_view.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "store/symbols/symbol_record.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// A trade message of 2025-03-14 at an exchange hour and minute.
std::unique_ptr<CNewsRecord> TradeAt(int hour, int minute, const std::string& metal, int n,
                                     uint16_t group = CNewsRecord::kTradeGroup) {
  // Subtracting 8 turns exchange time into UTC, so hour 12 is stored as 04:00 UTC. The text line
  // repeats the same moment, and n sets lots, price and broker together: 4 gives "4 @ 8604.5" and
  // BRK4.
  auto r = std::make_unique<CNewsRecord>();
  r->m_nTime = static_cast<int32_t>(civil::DaysFromCivil(2025, 3, 14) * 86400 + (hour - 8) * 3600 + minute * 60);
  char line[96];
  std::snprintf(line, sizeof line, "25-03-14 %02d:%02d %s %d @ 86%02d.5 BRK%d Metal Broker %d", hour, minute,
                metal.c_str(), n, n, n, n);
  r->m_strHeadline = line;
  // The filter compares the start of the related codes or of the source text. QSNEWS begins with
  // neither CU nor AL, so the metal alone decides here.
  r->SetRelatedCodes(metal);
  r->SetSourceText("QSNEWS");
  r->m_nGroup = group;
  r->m_cLanguage = 'E';
  r->m_cFlag = 'N';
  return r;
}

class TradeViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppSettings().m_nLanguage = 1;
    // The prompt recorder is shared, so old messages would upset the count of one checked after
    // the failed load.
    testsupport::RecordingPrompts::Current().messages.clear();
  }
  static QStringList Row(CCorvantiViewTrade& view, int row) {
    QStringList out;
    const QTreeWidgetItem* item = view.List()->topLevelItem(row);
    // A row past the end gives an empty list, so a comparison fails instead of reading a null
    // item.
    if (item == nullptr) return out;
    for (int c = 0; c < 5; ++c) out << item->text(c);
    return out;
  }
  static void Deliver(CCorvantiViewTrade& view, std::vector<std::unique_ptr<CNewsRecord>> records,
                      const std::string& text) {
    // The list lives only for this call, so the view must have taken what it keeps before
    // OnRecordList returns.
    CNewsList list;
    for (auto& r : records) list.AddTail(std::move(r));
    view.OnRecordList(&list, text);
  }
  // Four trades, oldest first: AL at 09:00, CU at 10:00, AL at 11:00 and CU at 12:00, numbered 1
  // to 4. Either metal as filter therefore leaves two rows.
  static std::vector<std::unique_ptr<CNewsRecord>> Day() {
    std::vector<std::unique_ptr<CNewsRecord>> out;
    for (int h = 9; h <= 12; ++h) out.push_back(TradeAt(h, 0, h % 2 ? "AL" : "CU", h - 8));
    return out;
  }
  static int Rows(CCorvantiViewTrade& view) { return view.List()->topLevelItemCount(); }
};

TEST_F(TradeViewTest, BatchesListNewestFirstInFiveColumnsAndTheBarNarrowsToOneSymbol) {
  CCorvantiViewTrade view;
  view.resize(760, 300);
  view.show();
  // A batch that is not the last keeps the load open.
  auto day = Day();
  // The records are unique_ptrs, which an initializer list cannot move from, so they are pushed
  // one at a time.
  std::vector<std::unique_ptr<CNewsRecord>> first;
  first.push_back(std::move(day[0]));
  first.push_back(std::move(day[1]));
  Deliver(view, std::move(first), "BATCH");
  EXPECT_EQ(Rows(view), 2);
  std::vector<std::unique_ptr<CNewsRecord>> rest;
  rest.push_back(std::move(day[2]));
  rest.push_back(std::move(day[3]));
  Deliver(view, std::move(rest), "FINISH");
  // The second batch adds to the first instead of replacing it: 2 + 2 rows.
  ASSERT_EQ(Rows(view), 4);
  EXPECT_EQ(Row(view, 0), (QStringList{"03-14 12:00", "CU", "4 @ 8604.5", "BRK4", "Metal Broker 4"}));
  EXPECT_EQ(Row(view, 3).at(0), QStringLiteral("03-14 09:00"));
  EXPECT_FALSE(view.IsLoading());
  EXPECT_TRUE(view.Bar()->DatePicker()->isEnabled());
  testsupport::GrabToPng(view, "trade_page");

  CTradeBar& bar = *view.Bar();
  EXPECT_FALSE(bar.SymbolEdit()->isEnabled());
  bar.SymbolCheck()->click();
  ASSERT_TRUE(bar.SymbolEdit()->isEnabled());
  EXPECT_TRUE(bar.FindButton()->isEnabled());
  // A code with a blank is refused before any request: the list stays.
  bar.SymbolEdit()->setText(QStringLiteral("C U"));
  bar.FindButton()->click();
  EXPECT_EQ(view.GetSymbolFilter(), "");
  EXPECT_EQ(Rows(view), 4);
  // Blanks around the code are trimmed, unlike the one inside "C U", so this search goes through.
  bar.SymbolEdit()->setText(QStringLiteral(" CU "));
  bar.FindButton()->click();
  EXPECT_EQ(view.GetSymbolFilter(), "CU");
  ASSERT_EQ(Rows(view), 2);
  EXPECT_EQ(Row(view, 1).at(1), QStringLiteral("CU"));
  // Live messages: trades only, and only those passing the filter show;
  // every trade is kept for an unfiltered list.
  view.OnNewsUpdate(TradeAt(13, 5, "CU", 5).get());
  // The temporary record dies at the end of the statement, so the page has to copy what it keeps.
  view.OnNewsUpdate(TradeAt(13, 6, "AL", 6).get());
  view.OnNewsUpdate(TradeAt(13, 7, "CU", 7, 1).get());
  view.OnNewsUpdate(nullptr);
  // Only the 13:05 CU trade joins the two rows: AL fails the filter, group 1 is not the trade
  // group, and null is ignored.
  ASSERT_EQ(Rows(view), 3);
  EXPECT_EQ(Row(view, 0).at(0), QStringLiteral("03-14 13:05"));
  // Four loaded messages plus the two live trades, the hidden AL one included.
  EXPECT_EQ(view.GetRecordCount(), 6u);
  testsupport::GrabToPng(view, "trade_page_filtered");

  // Prices and name arrive by tag; unchecking clears them and the filter.
  view.OnItemUpdate(0, 0, "", 0, 0, "8650.5");
  view.OnItemUpdate(1, 0, "", 0, 0, "8695.5");
  // An empty text leaves the price as it was: the value below is still 8695.5.
  view.OnItemUpdate(1, 0, "", 0, 0, "");
  EXPECT_EQ(bar.CashValue()->text(), QStringLiteral("8650.5"));
  EXPECT_EQ(bar.ThreeMonthValue()->text(), QStringLiteral("8695.5"));
  EXPECT_TRUE(bar.Label(2)->isVisible());
  bar.SymbolCheck()->click();
  EXPECT_EQ(view.GetSymbolFilter(), "");
  EXPECT_EQ(Rows(view), 6);
  EXPECT_TRUE(bar.CashValue()->text().isEmpty());
  EXPECT_FALSE(bar.Label(1)->isVisible());
  EXPECT_FALSE(bar.SymbolEdit()->isEnabled());
}

TEST_F(TradeViewTest, PageFileKeepsTheMessagesButNotTheFilterAndAWrongKindChangesNothing) {
  CCorvantiViewTrade view;
  Deliver(view, Day(), "FINISH");
  // Set before saving, so the file is written while only two of the four messages show; the loaded
  // page must still list four.
  view.SetSymbolFilter("AL");
  ASSERT_EQ(Rows(view), 2);
  CArchive out;
  view.Serialize(out);

  CCorvantiViewTrade loaded;
  {
    CArchive in(out.GetBuffer());
    loaded.Serialize(in);
  }
  EXPECT_EQ(loaded.GetSymbolFilter(), "");
  ASSERT_EQ(Rows(loaded), 4);
  EXPECT_EQ(Row(loaded, 0), (QStringList{"03-14 12:00", "CU", "4 @ 8604.5", "BRK4", "Metal Broker 4"}));

  // Another page's block: the message, an archive error, the rows kept.
  CArchive other;
  // A page file begins with the base view's block, so a valid one goes first and the load gets as
  // far as the kind. The trade page's kind is 1669, and 1670 is refused.
  CCorvantiView base;
  base.Serialize(other);
  other.WriteInt(1670);
  other.WriteInt(1);
  CArchive wrong(other.GetBuffer());
  EXPECT_THROW(loaded.Serialize(wrong), CArchiveException);
  EXPECT_EQ(Rows(loaded), 4);
  ASSERT_EQ(testsupport::RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(testsupport::RecordingPrompts::Current().messages[0].text,
            QStringLiteral("Incorrect trade page file format. Can't Load."));

  // A file without records leaves the page's messages as they were.
  CCorvantiViewTrade empty;
  CArchive emptyOut;
  empty.Serialize(emptyOut);
  CArchive emptyIn(emptyOut.GetBuffer());
  loaded.Serialize(emptyIn);
  EXPECT_EQ(Rows(loaded), 4);
}

TEST_F(TradeViewTest, TheLastColumnReachesTheRightEdge) {
  CCorvantiViewTrade view;
  view.resize(500, 200);
  view.show();
  // Narrow: the fifth column keeps room for itself only when it has 30.
  EXPECT_EQ(view.List()->columnWidth(4), 150);
  view.resize(900, 200);
  // The width is 498 here against 150 before, so the resize alone must lay the columns out again.
  EXPECT_EQ(view.List()->columnWidth(4), 900 - 400 - 2);
  EXPECT_EQ(view.Bar()->geometry(), QRect(0, 0, 900, CTradeBar::kHeight));
}

// What the page tells the link shell: the lines of fresh connection logs.
struct LogLines : CLinkShell {
  std::vector<std::string> lines;
  void ShowConnectionLogLine(const std::string& line) override { lines.push_back(line); }
};

TEST_F(TradeViewTest, AMissingSymbolGoesToAFreshConnectionLogAndARefusedOneDoesNot) {
  LogLines shell;
  // The shell is a local object behind a global pointer, so the pointer is set back to null before
  // the test returns.
  SetLinkShell(&shell);
  CCorvantiViewTrade view;
  view.SetSymbolFilter("CU");
  struct Case {
    int complete, reason;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {0, 1, {}},                             // refused: the marquee and the status bar only
      {0, 2, {"Item CU is not available."}},  // not found
      {1, 7, {"Item CU is not available."}},  // any other fault
  };
  for (const Case& c : cases) {
    // Lines from the previous case would otherwise be compared with this one's.
    shell.lines.clear();
    // The item code is the filter with its LM. prefix, padded with blanks to ten characters; the
    // logged line names only CU.
    CSymbolRecord reply(std::string("LM.CU     "), c.complete, c.reason);
    view.OnItemRecord(0, 0, &reply);
    EXPECT_EQ(shell.lines, c.log) << c.complete << "/" << c.reason;
  }
  SetLinkShell(nullptr);
}

}  // namespace CV_TEST_NS
