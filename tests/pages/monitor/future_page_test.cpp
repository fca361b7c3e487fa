#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitor_fakes.h"
#include "pages/monitor/future_page.h"
#include "platform/trim.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// A futures page of `rows` rows whose server date is March 2025, and a
// server that answers the page's look-ups from a list of known codes.
struct CTestFuturePage {
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CFakeClock clock;
  std::unique_ptr<CMonitorPage> page;
  std::unique_ptr<CFuturePage> future;
  int year = 2025, month = 3;
  bool dateKnown = true;
  size_t answered = 0;
  // Codes the server refuses as not permitted (status 1) or otherwise
  // unavailable (status 3); any other unknown code is status 2.
  std::set<std::string> denied, unavailable;

  explicit CTestFuturePage(int rows) {
    page = std::make_unique<CMonitorPage>(grid, source, host, nullptr, TestColors(), &clock);
    future = std::make_unique<CFuturePage>(*page, grid, source, host, [this](int& y, int& m) {
      y = year;
      m = month;
      return dateKnown;
    });
    future->LoadColumns();
    page->SetRowHeight(CFuturePage::kRowHeight);
    page->SetInitialCounts(rows, CFuturePage::kColumnCount);
    page->InitGrid(1000, CMonitorPage::kHeaderRowHeight + CFuturePage::kRowHeight * rows, true);
  }

  // A contract the server knows, with every field of the page's columns.
  void Know(const std::string& code) { source.AddSymbol(code, page->GetColumnFields()); }

  // The server answers every look-up, those the answers bring included.
  void Serve() {
    while (answered < source.requests.size()) {
      const auto [symbol, tag1, tag2] = source.requests[answered++];
      const std::string code(Trim(symbol));
      MonitorSymbolInfo info;
      if (const auto known = source.FindSymbol(CMonitorPage::GetSymbolKey(code))) info = *known;
      info.code = code;
      if (!info.complete) info.status = denied.count(code) ? 1 : unavailable.count(code) ? 3 : 2;
      future->OnItemRecord(tag1, tag2, &info);
    }
  }

  bool Enter(const std::string& text) {
    std::string cleaned;
    return future->EnterCode(text, cleaned);
  }

  // The codes the rows' headers show, from row 1 to the last.
  std::vector<std::string> Headers() const {
    std::vector<std::string> out;
    for (int r = 1; r <= grid.GetRowCount(); ++r) out.push_back(grid.GetValue(r, 0));
    return out;
  }
  // The codes asked for, in order, with their row.
  std::vector<std::pair<std::string, int>> Requests() const {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& [symbol, tag1, tag2] : source.requests) out.emplace_back(std::string(Trim(symbol)), tag1);
    return out;
  }
};

TEST(FuturePage, NextContractCode) {
  struct Case {
    const char* code;
    int year, month;
    const char* next;
  };
  const Case cases[] = {
      {"ABC", 2023, 12, "ABCZ3"},    // a product: the current month
      {"ABCZ3", 2023, 12, "ABCF4"},  // December rolls to January of the next year digit
      {"ABCF4", 2023, 12, "ABCG4"},
      {"HSIZ9", 2025, 3, "HSIF0"},  // the year digit wraps
      {"HSIH5", 2025, 3, "HSIJ5"},
      {"HSI  ", 2025, 3, "HSIH5"},    // trailing blanks are cut
      {"Z3", 2025, 3, "Z3H5"},        // two characters are always a product
      {"HSIA5", 2025, 3, "HSIA5H5"},  // A is no month letter
      {"ABCZ", 2025, 10, "ABCZV5"},   // a month letter without its digit
      {"", 2025, 3, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CFuturePage::NextContractCode(c.code, c.year, c.month), c.next) << c.code;
}

TEST(FuturePage, TheFourteenColumnsAndTheRowsThatFit) {
  CTestFuturePage t(3);
  EXPECT_EQ(t.page->GetColumnFields(),
            (std::vector<uint16_t>{142, 140, 139, 133, 129, 151, 152, 130, 147, 154, 144, 145, 160, 155}));
  EXPECT_EQ(t.page->GetColumnTitles().front(), "Name");
  EXPECT_EQ(t.page->GetColumnTitles().back(), "O.Int");
  // (height - 23) / 19, at least 22.
  EXPECT_EQ(CFuturePage::RowCountFor(23 + 19 * 30 + 18), 30);
  EXPECT_EQ(CFuturePage::RowCountFor(100), CFuturePage::kMinRows);
}

// The chain fills the rows one month after the other, skips a month the
// server does not know, and subscribes every column of each contract.
TEST(FuturePage, TheChainFillsConsecutiveMonthsAndSkipsAMissingOne) {
  CTestFuturePage t(4);
  for (const char* code : {"HSIH5", "HSIJ5", "HSIM5", "HSIN5"}) t.Know(code);
  ASSERT_TRUE(t.Enter(" hsi\r\n"));
  EXPECT_EQ(t.future->GetProductCode(), "HSI");
  t.Serve();
  EXPECT_EQ(t.Headers(), (std::vector<std::string>{"HSIH5", "HSIJ5", "HSIM5", "HSIN5"}));
  EXPECT_EQ(t.Requests(), (std::vector<std::pair<std::string, int>>{
                              {"HSI", 0}, {"HSIH5", 1}, {"HSIJ5", 2}, {"HSIK5", 3}, {"HSIM5", 3}, {"HSIN5", 4}}));
  EXPECT_EQ(t.page->GetRowSymbol(3), "HSIM5");
  EXPECT_EQ(t.future->GetRetryCount(), 0);
  EXPECT_TRUE(t.host.notices.empty());
  // Every column of row 3 under tags (3, column index).
  std::set<std::pair<uint16_t, uint16_t>> expected;
  for (uint16_t j = 0; j < CFuturePage::kColumnCount; ++j) expected.emplace(t.page->GetColumnFields()[j], j);
  EXPECT_EQ(t.source.RowSubscriptions("HSIM5", 3), expected);
}

// Five unknown months in a row are skipped silently; the sixth ends the
// chain with a notice, and the row is left empty.
TEST(FuturePage, TheSixthMissingMonthEndsTheChainWithANotice) {
  CTestFuturePage t(6);
  t.Know("HSIH5");
  ASSERT_TRUE(t.Enter("HSI"));
  t.Serve();
  // Row 2 asks for April, May, June, July, August and September.
  EXPECT_EQ(t.Requests().back(), (std::pair<std::string, int>{"HSIU5", 2}));
  EXPECT_EQ(t.Requests().size(), 1u + 1u + 6u);  // the cash, row 1, six months for row 2
  EXPECT_EQ(t.host.notices, (std::vector<std::string>{"Item HSIU5 is not found."}));
  EXPECT_EQ(t.page->GetRowSymbol(2), "");
  EXPECT_EQ(t.grid.GetValue(2, 0), "");
  EXPECT_EQ(t.future->GetRetryCount(), 0);
}

// A refused or unavailable contract ends the chain at once, each with its
// own notice.
TEST(FuturePage, ARefusedContractEndsTheChainAtOnce) {
  struct Case {
    const char* list;
    const char* notice;
  };
  for (const Case& c :
       {Case{"denied", "Item HSIJ5 is not available to you."}, Case{"unavailable", "Item HSIJ5 is not available."}}) {
    SCOPED_TRACE(c.list);
    CTestFuturePage t(4);
    t.Know("HSIH5");
    (std::string(c.list) == "denied" ? t.denied : t.unavailable).insert("HSIJ5");
    ASSERT_TRUE(t.Enter("HSI"));
    t.Serve();
    EXPECT_EQ(t.Requests().back(), (std::pair<std::string, int>{"HSIJ5", 2}));
    EXPECT_EQ(t.host.notices, (std::vector<std::string>{c.notice}));
    EXPECT_EQ(t.Headers(), (std::vector<std::string>{"HSIH5", "", "", ""}));
  }
}

// A chain longer than the page stops at its last row: nothing is asked for
// a row the page does not have, and the per-row lists keep their size.
TEST(FuturePage, TheChainStopsAtTheLastRow) {
  CTestFuturePage t(3);
  for (const char* code : {"HSIH5", "HSIJ5", "HSIK5", "HSIM5", "HSIN5"}) t.Know(code);
  ASSERT_TRUE(t.Enter("HSI"));
  t.Serve();
  EXPECT_EQ(t.Headers(), (std::vector<std::string>{"HSIH5", "HSIJ5", "HSIK5"}));
  for (const auto& [code, row] : t.Requests()) EXPECT_LE(row, 3) << code;
  EXPECT_EQ(t.page->GetRowSymbols().size(), 4u);
  // A stray answer for a row past the page changes nothing.
  MonitorSymbolInfo stray;
  stray.code = "HSIM5";
  stray.complete = true;
  t.future->OnItemRecord(4, 0, &stray);
  EXPECT_EQ(t.page->GetRowSymbols().size(), 4u);
  EXPECT_TRUE(t.source.RowSubscriptions("HSIM5", 4).empty());
}

// Answers still on their way for a code entered before are not the new
// chain's: they neither subscribe nor fill a row.
TEST(FuturePage, AnswersForAnEarlierCodeAreDropped) {
  CTestFuturePage t(3);
  t.Know("HSIH5");
  t.Know("MHIH5");
  ASSERT_TRUE(t.Enter("HSI"));
  ASSERT_TRUE(t.Enter("MHI"));
  t.Serve();
  EXPECT_EQ(t.Headers()[0], "MHIH5");
  EXPECT_TRUE(t.source.RowSubscriptions("HSIH5", 1).empty());
}

// The cash instrument: the code's own, none for KPO, KCOM for KLI. Its
// record brings the names and the eight summary subscriptions.
TEST(FuturePage, TheCashInstrumentFollowsTheMarketTable) {
  struct Case {
    const char* code;
    const char* cash;  // "" none
  };
  for (const Case& c : {Case{"HSI", "HSI"}, Case{"kpo", ""}, Case{"KLI", "KCOM"}}) {
    SCOPED_TRACE(c.code);
    CTestFuturePage t(2);
    ASSERT_TRUE(t.Enter(c.code));
    std::vector<std::string> cash;
    for (const auto& [code, row] : t.Requests())
      if (row == 0) cash.push_back(code);
    EXPECT_EQ(cash, std::string(c.cash).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.cash});
    EXPECT_EQ(FutureCashCode(c.code), c.cash);
  }

  CTestFuturePage t(2);
  ASSERT_TRUE(t.Enter("KLI"));
  MonitorSymbolInfo record;
  record.code = "KCOM";
  record.complete = true;
  record.nameEnglish = "KL COMPOSITE";
  record.nameChinese = "\xA6\x4E\xB0\xA8";
  t.future->OnItemRecord(0, 0, &record);
  EXPECT_EQ(t.future->GetProductName(1), "KL COMPOSITE");
  EXPECT_EQ(t.future->GetProductName(2), "\xA6\x4E\xB0\xA8");
  const std::string key = CMonitorPage::GetSymbolKey("KCOM");
  EXPECT_EQ(t.source.live, (std::set<BaseSub>{{key, 154, 0, 1},
                                              {key, 144, 0, 2},
                                              {key, 145, 0, 3},
                                              {key, 133, 0, 4},
                                              {key, 147, 0, 5},
                                              {key, 153, 0, 6},
                                              {key, 140, 0, 7},
                                              {key, 139, 0, 8}}));
  // Its values go to the summary cells as they come; no row changes.
  EXPECT_FALSE(t.future->OnItemUpdate(0, 4, key, 133, CMonitorPage::kLive, "1,530.25"));
  EXPECT_EQ(t.future->GetSummaryValue(4), "1,530.25");
  EXPECT_EQ(t.grid.GetValue(1, 4), "");
}

// Offline the code is only cleaned; the same code again does nothing; a
// new code drops every subscription and starts again.
TEST(FuturePage, CodeEntry) {
  CTestFuturePage t(2);
  t.Know("HSIH5");
  t.source.online = false;
  std::string cleaned;
  EXPECT_FALSE(t.future->EnterCode("  hsi \r\n", cleaned));
  EXPECT_EQ(cleaned, "HSI");
  EXPECT_TRUE(t.source.requests.empty());
  EXPECT_FALSE(t.future->EnterCode("   ", cleaned));
  EXPECT_EQ(cleaned, "");

  t.source.online = true;
  ASSERT_TRUE(t.Enter("HSI"));
  t.Serve();
  const size_t asked = t.source.requests.size();
  EXPECT_FALSE(t.Enter("HSI"));
  EXPECT_EQ(t.source.requests.size(), asked);
  EXPECT_FALSE(t.source.live.empty());

  ASSERT_TRUE(t.Enter("MHI"));
  EXPECT_EQ(t.source.unsubscribeAllCalls, 2);
  EXPECT_EQ(t.Headers(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(t.grid.GetValue(1, 4), "");
}

// Going online asks again for the code kept, once until the page goes
// offline.
TEST(FuturePage, GoingOnlineRestartsTheChainOfTheKeptCode) {
  CTestFuturePage t(2);
  t.future->SetProductCode("hsi");
  t.future->OnOnline();
  t.future->OnOnline();
  EXPECT_EQ(t.Requests(), (std::vector<std::pair<std::string, int>>{{"HSI", 0}, {"HSIH5", 1}}));
  t.future->OnOffline();
  t.future->OnOnline();
  EXPECT_EQ(t.Requests().size(), 4u);
  // Before the server has told its date the front contract waits: the
  // computer's month may not be the exchange's.
  CTestFuturePage early(2);
  early.dateKnown = false;
  ASSERT_TRUE(early.Enter("HSI"));
  EXPECT_EQ(early.Requests(), (std::vector<std::pair<std::string, int>>{{"HSI", 0}}));
  EXPECT_TRUE(early.future->IsFrontContractPending());
  early.future->OnTimer();
  EXPECT_EQ(early.Requests().size(), 1u);
  early.dateKnown = true;
  early.future->OnTimer();
  EXPECT_EQ(early.Requests().back(), (std::pair<std::string, int>{"HSIH5", 1}));
  EXPECT_FALSE(early.future->IsFrontContractPending());
  // Without a code nothing is asked for.
  CTestFuturePage empty(2);
  empty.future->OnOnline();
  EXPECT_TRUE(empty.source.requests.empty());
  EXPECT_TRUE(empty.future->IsStarted());
}

// The totals add the Volume and O.Int columns over every contract row, the
// last included; a text without a number counts 0.
TEST(FuturePage, TotalsAddTheColumnsOverEveryRow) {
  CTestFuturePage t(3);
  for (const char* code : {"HSIH5", "HSIJ5", "HSIK5"}) t.Know(code);
  ASSERT_TRUE(t.Enter("HSI"));
  t.Serve();
  const auto update = [&](const char* code, uint16_t field, const char* value) {
    return t.future->OnItemUpdate(1, 0, CMonitorPage::GetSymbolKey(code), field, CMonitorPage::kLoad, value);
  };
  EXPECT_TRUE(update("HSIH5", 147, "98,765"));
  EXPECT_TRUE(update("HSIJ5", 147, "4,321"));
  EXPECT_TRUE(update("HSIK5", 147, "4,000,000,000"));
  EXPECT_EQ(t.future->GetTotalVolume(), 98765u + 4321u + 4000000000u);
  EXPECT_TRUE(update("HSIJ5", 147, "N/A"));
  EXPECT_EQ(t.future->GetTotalVolume(), 98765u + 4000000000u);
  EXPECT_TRUE(update("HSIK5", 155, "1,234"));
  EXPECT_EQ(t.future->GetTotalOpenInterest(), 1234u);
  EXPECT_FALSE(update("HSIH5", 133, "17510"));

  // Resetting the rows (as saving does) empties the lists and the totals.
  t.future->ResetContractRows();
  EXPECT_EQ(t.future->GetTotalVolume(), 0u);
  EXPECT_EQ(t.page->GetRowSymbols(), (std::vector<std::string>(4)));
  EXPECT_EQ(t.page->GetRowHighLimit(3), CMonitorPage::kNoHighLimit);
}

// ---- the page file ----

// A monitor page record of the first layout (no optional block), written
// by hand, then the product code.
const std::string kBareRecord =
    "80 06 00 00  02 00 00 00  ff ff ff 00  00 00 00 00"   // kind 1664, version 2, colour, flag
    " c7 21 97 7b ef 16 bb 4e 8b d0 31 e2 b2 ef cf 50"     // columns tag
    " 01 00 00 00  8e 00"                                  // field 142
    " ff ff ff ff  13 00 00 00"                            // reserved -1, row height 19
    " 01 00 00 00  04 4e 61 6d 65"                         // title "Name"
    " 02 00 00 00  00"                                     // one row, no symbol
    " 02 00 00 00  00 00 00 00  20 bc be 4c"               // high limits 0, 1e8
    " 02 00 00 00  00 00 00 00  00 00 00 00"               // low limits
    " 00 00 00 00"                                         // no limit values
    " 02 00 00 00  00 00 00 00  00 00 00 00"               // reserved
    " 01 00 00 00  01 00 00 00"                            // 1 row, 1 column
    " 00 00 80 3f  00 00 80 3f"                            // scales 1.0
    " 38 00 00 00  50 00 00 00"                            // widths 56, 80
    " 17 00 00 00  13 00 00 00"                            // heights 23, 19
    " 00"                                                  // no symbol text
    " ff c1 c1 00"                                         // grid colour
    " 33 33 33 00  44 44 44 00  55 55 55 00  66 66 66 00"  // header, font, header font, update
    " 77 77 77 00  88 88 88 00  99 99 99 00"               // back update, up, down
    " 0a 00  01 00 00 00  02 00 00 00  17 00 00 00";       // font 10, grid widths, header

TEST(FuturePageFile, TheProductCodeFollowsTheRecord) {
  // The code's few bytes where an optional block's tag could start.
  CArchive ar(Hex(kBareRecord + " 03 48 53 49"));
  CMonitorPageRecord record;
  ASSERT_TRUE(ReadMonitorPageRecord(ar, record));
  EXPECT_EQ(record.rowCount, 1);
  EXPECT_FALSE(record.hasTracker);
  EXPECT_EQ(ReadFutureProductCode(ar), "HSI");
  EXPECT_TRUE(ar.AtEnd());

  // A code of sixteen bytes or more, read as a possible tag first.
  CArchive longer(Hex(kBareRecord + " 12 48 53 49 48 53 49 48 53 49 48 53 49 48 53 49 48 53 49"));
  ASSERT_TRUE(ReadMonitorPageRecord(longer, record));
  EXPECT_EQ(ReadFutureProductCode(longer), "HSIHSIHSIHSIHSIHSI");

  // Written: the record's bytes, then the code as an archive text.
  CArchive out;
  WriteMonitorPageRecord(out, record);
  WriteFutureProductCode(out, "KLI");
  EXPECT_EQ(out.GetBuffer().substr(out.GetBuffer().size() - 4), Hex("03 4b 4c 49"));
}

TEST(FuturePageFile, ATruncatedCodeIsRefused) {
  CArchive ar(Hex(kBareRecord + " 05 48 53"));
  CMonitorPageRecord record;
  ASSERT_TRUE(ReadMonitorPageRecord(ar, record));
  EXPECT_THROW(ReadFutureProductCode(ar), CArchiveException);
  CArchive none(Hex(kBareRecord));
  ASSERT_TRUE(ReadMonitorPageRecord(none, record));
  EXPECT_THROW(ReadFutureProductCode(none), CArchiveException);
}

}  // namespace CV_TEST_NS
