// The holdings table: its archive block against hand-written bytes, hostile
// blocks, and the profit, fee and exit-price arithmetic.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/archive.h"
#include "shell/holdings/holding_table.h"
#include "store/items/quote_item_table.h"
#include "store/watchers/watcher.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// One long row "0005": 1000 at 10.00, now 11.00, a stale profit of 5.0, an
// extra double 1.5, extra int 7, extra word 0xBEEF, commission mode 2 (none),
// then both note sections ("a" and "").
const std::string kRowHead =
    "01000000"           // row count
    "04 30303035"        // code "0005"
    "00000000"           // short flag
    "E8030000"           // quantity 1000
    "0000000000002440"   // entry 10.0
    "0000000000000000"   // exit for result
    "0000000000002640"   // current 11.0
    "0000000000001440";  // profit 5.0 (stale)
const std::string kRowTail =
    "0000000000000000"  // minimum commission
    "0000000000000000"  // commission rate
    "000000000000F83F"  // extra double 1.5
    "0000000000000000"  // fixed fee
    "0000000000000000"  // exit result
    "000000000000F03F"  // multiplier 1.0
    "000000000000F03F"  // price factor 1.0
    "07000000"          // extra int
    "0000000000000000"  // per-thousand fee
    "0000000000000000"  // percent fee
    "EFBE"              // extra word
    "0000000000000000"  // exit price
    "0000000000000000"  // exit amount
    "00"                // price unit ""
    "00"                // result unit ""
    "02000000";         // commission mode
const std::string kNotes =
    "1F344B0131236E44A9ECFA58B7B8D7AB 0161"  // first tag, "a"
    "265DD59E68B9CB449E73F4C99ECB63C3 00";   // second tag, ""

std::string RowBytes() { return Hex(kRowHead + kRowTail); }

void Load(CHoldingTable& table, const std::string& bytes) {
  CArchive ar(bytes);
  table.Serialize(ar);
}

std::string Store(CHoldingTable& table) {
  CArchive ar;
  table.Serialize(ar);
  return ar.TakeBuffer();
}

CHoldingRow Long(int64_t quantity, double entry, double current) {
  CHoldingRow row;
  row.code = "0005";
  row.quantity = quantity;
  row.buyPrice = entry;
  row.currentPrice = current;
  row.commissionMode = 2;
  return row;
}

TEST(HoldingArchive, ReadsHandWrittenBlockAndComputesIt) {
  CHoldingTable table;
  CArchive ar(RowBytes() + Hex(kNotes));
  table.Serialize(ar);
  EXPECT_TRUE(ar.AtEnd());
  ASSERT_EQ(table.GetRowCount(), 1);
  const CHoldingRow row = table.GetRow(0);
  EXPECT_EQ(row.code, "0005");
  EXPECT_EQ(row.quantity, 1000);
  EXPECT_EQ(row.extraDouble, 1.5);
  EXPECT_EQ(row.extraInt, 7);
  EXPECT_EQ(row.extraWord, 0xBEEF);
  EXPECT_EQ(row.commissionMode, 2);
  EXPECT_EQ(row.notes1, "a");
  EXPECT_EQ(row.notes2, "");
  // The stored profit is replaced by the one computed after reading, even
  // with no portfolio page attached.
  EXPECT_DOUBLE_EQ(table.GetProfit(0), 1000.0);
  EXPECT_DOUBLE_EQ(table.GetCostTotal(0), 10000.0);
  EXPECT_DOUBLE_EQ(table.GetProfitPercent(0), 10.0);
}

TEST(HoldingArchive, WritesTheSameLayoutBack) {
  CHoldingTable table;
  Load(table, RowBytes() + Hex(kNotes));
  // Only the profit differs from the fixture: 1000.0 computed in place of 5.0.
  std::string expected = Hex(kRowHead.substr(0, kRowHead.size() - 16) + "0000000000408F40" + kRowTail + kNotes);
  EXPECT_EQ(Store(table), expected);
}

TEST(HoldingArchive, EmptyTableIsCountAndBothTags) {
  CHoldingTable table;
  EXPECT_EQ(Store(table), Hex("00000000 1F344B0131236E44A9ECFA58B7B8D7AB 265DD59E68B9CB449E73F4C99ECB63C3"));
}

TEST(HoldingArchive, MissingNoteSectionsLeaveEmptyNotesAndTheBytesUnread) {
  // What follows the rows is the next block of the workspace, not a tag.
  const std::string next = Hex("0200000041424344454647484950515253545556");
  CHoldingTable table;
  CArchive ar(RowBytes() + next);
  table.Serialize(ar);
  ASSERT_EQ(table.GetRowCount(), 1);
  EXPECT_EQ(table.GetRow(0).notes1, "");
  EXPECT_EQ(table.GetRow(0).notes2, "");
  EXPECT_EQ(ar.GetRemaining(), next.size());

  // Only the second section present.
  CHoldingTable second;
  CArchive ar2(RowBytes() + Hex("265DD59E68B9CB449E73F4C99ECB63C3 0162"));
  second.Serialize(ar2);
  EXPECT_EQ(second.GetRow(0).notes1, "");
  EXPECT_EQ(second.GetRow(0).notes2, "b");
  EXPECT_TRUE(ar2.AtEnd());
}

TEST(HoldingArchive, TruncatedBlockThrowsAndKeepsTheTable) {
  const std::string full = RowBytes() + Hex(kNotes);
  CHoldingTable table;
  ASSERT_TRUE(table.AddRow(Long(300, 2.0, 3.0)));
  // Every cut inside the rows and inside the note texts.
  const size_t rows = RowBytes().size();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    if (cut >= rows && cut < rows + 16) continue;  // a cut tag is a missing section
    if (cut == rows + 16 + 2) continue;            // the second section cut off whole
    if (cut > rows + 18 && cut < rows + 18 + 16) continue;
    SCOPED_TRACE(cut);
    CArchive ar(full.substr(0, cut));
    EXPECT_THROW(table.Serialize(ar), CArchiveException);
    ASSERT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetRow(0).quantity, 300);
  }
}

TEST(HoldingArchive, HostileCountsAndTextsAreRefused) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"negative count", Hex("FFFFFFFF")},
      {"count past the limit", Hex("11270000") + std::string(10001 * CHoldingTable::kMinRowBytes, '\0')},
      {"huge count", Hex("FFFFFF7F")},
      {"two rows, data for one", Hex("02000000") + RowBytes().substr(4) + Hex(kNotes)},
      // A code of 4097 bytes (0xFF, then the length as a word).
      {"text past the limit", Hex("01000000 FF0110") + std::string(4097, 'A') + std::string(200, '\0')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CHoldingTable table;
    CArchive ar(c.bytes);
    try {
      table.Serialize(ar);
      ADD_FAILURE() << "no exception";
    } catch (const CArchiveException& e) {
      EXPECT_TRUE(e.GetCause() == CArchiveException::kBadCount || e.GetCause() == CArchiveException::kEndOfFile);
    }
    EXPECT_EQ(table.GetRowCount(), 0);
  }
}

TEST(HoldingArchive, QuantityKeepsItsWidth) {
  CHoldingTable table;
  CHoldingRow row = Long(std::numeric_limits<int32_t>::max(), 1.0, 1.0);
  ASSERT_TRUE(table.AddRow(row));
  row.quantity = std::numeric_limits<int32_t>::min();
  ASSERT_TRUE(table.AddRow(row));
  // Past 32 bits the archive could not keep it: refused, nothing changed.
  row.quantity = int64_t{1} << 32;
  EXPECT_FALSE(table.AddRow(row));
  EXPECT_FALSE(table.SetRow(0, row));
  EXPECT_EQ(table.GetRowCount(), 2);

  CHoldingTable back;
  Load(back, Store(table));
  ASSERT_EQ(back.GetRowCount(), 2);
  EXPECT_EQ(back.GetRow(0).quantity, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(back.GetRow(1).quantity, std::numeric_limits<int32_t>::min());
}

TEST(HoldingArchive, RoundTripKeepsEveryInput) {
  CHoldingRow row;
  row.code = "HSIF";
  row.quantity = -12;
  row.shortFlag = 1;
  row.buyPrice = 101.25;
  row.currentPrice = 99.5;
  row.exitPrice = 0;
  row.exitAmount = 3;
  row.exitResult = 250;
  row.minCommission = 12.5;
  row.commissionRate = 0.001;
  row.commissionMode = 0;
  row.perThousandFee = 0.5;
  row.percentFee = 0.1;
  row.fixedFee = 7;
  row.multiplier = 50;
  row.priceFactor = 3.125;
  row.priceUnit = "1/32";
  row.resultUnit = "1/32";
  row.notes1 = "first";
  row.notes2 = "second";
  row.extraDouble = -2.5;
  row.extraInt = -9;
  row.extraWord = 0x1234;
  CHoldingTable table;
  ASSERT_TRUE(table.AddRow(row));
  table.ComputeAll();
  CHoldingTable back;
  Load(back, Store(table));
  const CHoldingRow got = back.GetRow(0);
  EXPECT_EQ(got.code, row.code);
  EXPECT_EQ(got.quantity, row.quantity);
  EXPECT_EQ(got.shortFlag, row.shortFlag);
  EXPECT_EQ(got.exitAmount, row.exitAmount);
  EXPECT_EQ(got.exitResult, row.exitResult);
  EXPECT_EQ(got.commissionRate, row.commissionRate);
  EXPECT_EQ(got.perThousandFee, row.perThousandFee);
  EXPECT_EQ(got.percentFee, row.percentFee);
  EXPECT_EQ(got.priceFactor, row.priceFactor);
  EXPECT_EQ(got.priceUnit, row.priceUnit);
  EXPECT_EQ(got.resultUnit, row.resultUnit);
  EXPECT_EQ(got.notes1, row.notes1);
  EXPECT_EQ(got.notes2, row.notes2);
  EXPECT_EQ(got.extraDouble, row.extraDouble);
  EXPECT_EQ(got.extraInt, row.extraInt);
  EXPECT_EQ(got.extraWord, row.extraWord);
  EXPECT_EQ(back.GetExitForResult(0), table.GetExitForResult(0));
  EXPECT_EQ(back.GetProfit(0), table.GetProfit(0));
}

// ---- arithmetic ----

struct ProfitCase {
  const char* name;
  CHoldingRow row;
  double profit;
  double costTotal;
  double counterValue;
  double percent;
};

TEST(HoldingProfit, RowsAtTheCurrentPrice) {
  auto with = [](CHoldingRow row, auto change) {
    change(row);
    return row;
  };
  const ProfitCase cases[] = {
      {"long, no fees", Long(1000, 10.0, 11.0), 1000, 10000, 11000, 10},
      {"short, no fees", with(Long(1000, 10.0, 9.0), [](CHoldingRow& r) { r.shortFlag = 1; }), 1000, 9000, 10000,
       1000 * 100.0 / 9000},
      // 0.0025 of 10000 is 25: the minimum of 100 is charged, opening and closing.
      {"rate below its minimum",
       with(Long(1000, 10.0, 10.0),
            [](CHoldingRow& r) {
              r.commissionMode = 0;
              r.commissionRate = 0.0025;
              r.minCommission = 100;
            }),
       -200, 10200, 10000, -200 * 100.0 / 10200},
      {"per-unit commission",
       with(Long(1000, 10.0, 11.0),
            [](CHoldingRow& r) {
              r.commissionMode = 1;
              r.minCommission = 0.01;
            }),
       980, 10020, 11000, 980 * 100.0 / 10020},
      // 12000.5 starts thirteen thousands: 13 on opening and 13 on closing.
      {"per-thousand fee", with(Long(1, 12000.5, 12000.5), [](CHoldingRow& r) { r.perThousandFee = 1; }), -26,
       12000.5 + 26, 12000.5, -26 * 100.0 / 12026.5},
      {"percent and fixed fees",
       with(Long(100, 10.0, 10.0),
            [](CHoldingRow& r) {
              r.percentFee = 1;
              r.fixedFee = 5;
            }),
       -25, 1025, 1000, -25 * 100.0 / 1025},
      {"multiplier", with(Long(2, 100.0, 101.0), [](CHoldingRow& r) { r.multiplier = 50; }), 100, 10000, 10100, 1},
      {"negative factor: quantity over price", with(Long(1000, 8.0, 10.0), [](CHoldingRow& r) { r.priceFactor = -1; }),
       -25, 125, 100, -20},
      // 101 16/32 is 101.5: a hundredth of the quantity per point.
      {"fractional price",
       with(Long(100, 101.16, 102.0),
            [](CHoldingRow& r) {
              r.priceFactor = 3.125;
              r.priceUnit = "1/32";
            }),
       0.5, 101.5, 102, 0.5 * 100 / 101.5},
      // Nothing at cost: a percentage of nothing is 0, not a division by zero.
      {"zero entry price", Long(1000, 0.0, 11.0), 11000, 0, 11000, 0},
      {"zero quantity", Long(0, 10.0, 11.0), 0, 0, 0, 0},
      {"negative factor, zero entry price", with(Long(1000, 0.0, 2.0), [](CHoldingRow& r) { r.priceFactor = -1; }), 500,
       0, 500, 0},
  };
  for (const ProfitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CHoldingTable table;
    ASSERT_TRUE(table.AddRow(c.row));
    EXPECT_NEAR(table.ComputeRow(0), c.profit, 1e-9);
    EXPECT_NEAR(table.GetProfit(0), c.profit, 1e-9);
    EXPECT_NEAR(table.GetCostTotal(0), c.costTotal, 1e-9);
    EXPECT_NEAR(table.GetCounterValue(0), c.counterValue, 1e-9);
    EXPECT_NEAR(table.GetProfitPercent(0), c.percent, 1e-9);
  }
}

TEST(HoldingProfit, UnknownCurrentPriceLeavesTheTotalsAlone) {
  CHoldingTable table;
  ASSERT_TRUE(table.AddRow(Long(1000, 10.0, 0.0)));
  EXPECT_EQ(table.ComputeRow(0), 0.0);
  EXPECT_EQ(table.GetCostTotal(0), 0.0);
  EXPECT_EQ(table.GetProfitPercent(0), 0.0);
  // Outside the rows: nothing, and no row is touched.
  EXPECT_EQ(table.ComputeRow(-1), 0.0);
  EXPECT_EQ(table.ComputeRow(1), 0.0);
}

TEST(HoldingProfit, ExitPriceAndExitForResult) {
  struct ExitCase {
    const char* name;
    CHoldingRow row;
    double exitResult;
    double exitForResult;
  };
  auto with = [](CHoldingRow row, auto change) {
    change(row);
    return row;
  };
  const ExitCase cases[] = {
      {"no exit price and no amount: both cleared",
       with(Long(1000, 10.0, 0.0), [](CHoldingRow& r) { r.exitResult = 77; }), 0, 0},
      {"long at an exit price", with(Long(1000, 10.0, 0.0), [](CHoldingRow& r) { r.exitPrice = 12; }), 2000, 0},
      {"short at an exit price",
       with(Long(1000, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.shortFlag = 1;
              r.exitPrice = 12;
            }),
       -2000, 0},
      {"long, price for a wanted result",
       with(Long(1000, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.exitAmount = 1;
              r.exitResult = 2000;
            }),
       2000, 12},
      {"short, price for a wanted result",
       with(Long(1000, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.shortFlag = 1;
              r.exitAmount = 1;
              r.exitResult = 1000;
            }),
       1000, 9},
      // (10000 + 2000 + 10 opening commission) over 1000 x (1 - 0.001).
      {"long with a commission rate",
       with(Long(1000, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.commissionMode = 0;
              r.commissionRate = 0.001;
              r.exitAmount = 1;
              r.exitResult = 2000;
            }),
       2000, 12010.0 / 999.0},
      {"negative factor",
       with(Long(1000, 8.0, 0.0),
            [](CHoldingRow& r) {
              r.priceFactor = -1;
              r.exitAmount = 1;
              r.exitResult = 25;
            }),
       25, 1000.0 / 150.0},
      // 101 1/4 with a factor 2 is worth 101.5; 0.75 more is 102.25, which is
      // written back in the price's own form: 102 and 0.25 / 2.
      {"fractional result",
       with(Long(100, 101.25, 0.0),
            [](CHoldingRow& r) {
              r.priceFactor = 2;
              r.priceUnit = "1/4";
              r.resultUnit = "1/4";
              r.exitAmount = 1;
              r.exitResult = 0.75;
            }),
       0.75, 102.125},
      // The divisions that have nothing to divide by give 0.
      {"zero quantity",
       with(Long(0, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.exitAmount = 1;
              r.exitResult = 100;
            }),
       100, 0},
      {"zero multiplier",
       with(Long(10, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.multiplier = 0;
              r.exitAmount = 1;
              r.exitResult = 100;
            }),
       100, 0},
      {"zero factor",
       with(Long(10, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.priceFactor = 0;
              r.exitAmount = 1;
              r.exitResult = 100;
            }),
       100, 0},
      {"fractional result under 100 units",
       with(Long(50, 10.0, 0.0),
            [](CHoldingRow& r) {
              r.resultUnit = "1/8";
              r.exitAmount = 1;
              r.exitResult = 10;
            }),
       10, 0},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CHoldingTable table;
    ASSERT_TRUE(table.AddRow(c.row));
    table.ComputeRow(0);
    EXPECT_NEAR(table.GetExitResult(0), c.exitResult, 1e-9);
    EXPECT_NEAR(table.GetExitForResult(0), c.exitForResult, 1e-9);
  }
}

TEST(HoldingProfit, NonFiniteInputsGiveFiniteResults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  CHoldingTable table;
  for (double bad : {nan, inf, -inf}) {
    CHoldingRow row = Long(1000, bad, 11.0);
    row.multiplier = bad;
    row.exitAmount = 1;
    row.exitResult = bad;
    ASSERT_TRUE(table.AddRow(row));
  }
  table.ComputeAll();
  for (int m = 0; m < table.GetRowCount(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_TRUE(std::isfinite(table.GetProfit(m)));
    EXPECT_TRUE(std::isfinite(table.GetCostTotal(m)));
    EXPECT_TRUE(std::isfinite(table.GetProfitPercent(m)));
    EXPECT_TRUE(std::isfinite(table.GetExitForResult(m)));
  }
}

// ---- pages and client ids ----

struct Page : CPortfolioGridView {
  CHoldingTable* table = nullptr;
  int refreshed = 0;
  bool throws = false;
  bool detachOnRefresh = false;
  double seenProfit = 0;
  void RefreshGrid() override {
    ++refreshed;
    if (table && table->GetRowCount() > 1) seenProfit = table->GetProfit(1);
    if (detachOnRefresh) table->DetachView(this);
    if (throws) throw std::runtime_error("grid failed");
  }
};

TEST(HoldingTable, ComputeAllComputesEveryRowAndRefreshesEveryPage) {
  CHoldingTable table;
  ASSERT_TRUE(table.AddRow(Long(1000, 10.0, 11.0)));
  ASSERT_TRUE(table.AddRow(Long(500, 10.0, 12.0)));
  ASSERT_TRUE(table.AddRow(Long(100, 10.0, 13.0)));
  Page failing, leaving, plain;
  failing.throws = true;
  leaving.table = &table;
  leaving.detachOnRefresh = true;
  plain.table = &table;
  table.AttachView(&failing);
  table.AttachView(&leaving);
  table.AttachView(&plain);
  table.AttachView(&plain);  // once only
  EXPECT_EQ(table.GetViewCount(), 3);

  table.ComputeAll();
  // Three rows with one page fewer: every row counts, and a page sees rows
  // already computed; a failing page does not stop the others.
  EXPECT_DOUBLE_EQ(table.GetProfit(0), 1000);
  EXPECT_DOUBLE_EQ(table.GetProfit(1), 1000);
  EXPECT_DOUBLE_EQ(table.GetProfit(2), 300);
  EXPECT_DOUBLE_EQ(plain.seenProfit, 1000);
  EXPECT_EQ(failing.refreshed, 1);
  EXPECT_EQ(leaving.refreshed, 1);
  EXPECT_EQ(plain.refreshed, 1);
  EXPECT_EQ(table.GetViewCount(), 2);

  table.Clear(false);
  EXPECT_EQ(table.GetRowCount(), 0);
  EXPECT_EQ(table.GetViewCount(), 2);
  table.Clear(true);
  EXPECT_EQ(table.GetViewCount(), 0);
}

TEST(HoldingTable, RowsAreEditedByIndex) {
  CHoldingTable table;
  ASSERT_TRUE(table.AddRow(Long(1, 1.0, 0.0)));
  ASSERT_TRUE(table.AddRow(Long(2, 1.0, 0.0)));
  ASSERT_TRUE(table.AddRow(Long(3, 1.0, 0.0)));
  EXPECT_TRUE(table.RemoveRow(1));
  EXPECT_FALSE(table.RemoveRow(2));
  EXPECT_FALSE(table.SetRow(-1, Long(9, 1.0, 0.0)));
  ASSERT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetRow(0).quantity, 1);
  EXPECT_EQ(table.GetRow(1).quantity, 3);
  CHoldingRow longText = Long(1, 1.0, 0.0);
  longText.notes1.assign(CHoldingTable::kMaxTextLength + 1, 'x');
  EXPECT_FALSE(table.AddRow(longText));
}

TEST(HoldingTable, WatchClientIdComesFromTheWatcherList) {
  {
    CHoldingTable none(true);  // no list yet
    EXPECT_FALSE(none.GetWatchClientId());
  }
  CWatcherList list;
  SetWatcherList(&list);
  {
    CHoldingTable first(true), second(true), plain;
    ASSERT_TRUE(first.GetWatchClientId());
    ASSERT_TRUE(second.GetWatchClientId());
    EXPECT_NE(*first.GetWatchClientId(), *second.GetWatchClientId());
    EXPECT_FALSE(plain.GetWatchClientId());
    // Not logged in: no item client id is taken.
    first.Subscribe();
    EXPECT_FALSE(first.GetItemClientId());
  }
  SetWatcherList(nullptr);
}

struct CountedWatcher : CNullWatcher {
  CountedWatcher(int32_t id, int* gone) : CNullWatcher(id), gone(gone) {}
  ~CountedWatcher() override { ++*gone; }
  int* gone;
};

TEST(HoldingTable, ItemClientIsTakenWhenLoggedInAndRemovedWithTheTable) {
  CWatcherList list;
  SetWatcherList(&list);
  CQuoteItemTable items(nullptr, 16, 16);
  SetQuoteItemTable(&items);
  int gone = 0;
  {
    CHoldingTable table(true);
    // Reading a block while logged in subscribes.
    Load(table, RowBytes() + Hex(kNotes));
    ASSERT_TRUE(table.GetItemClientId());
    const int32_t id = *table.GetItemClientId();
    table.Subscribe();  // the id is taken once
    EXPECT_EQ(table.GetItemClientId(), id);
    ASSERT_GE(items.WatchItem(100, std::make_unique<CountedWatcher>(id, &gone)), 0);
    ASSERT_GE(items.WatchItem(101, std::make_unique<CountedWatcher>(id + 1000, &gone)), 0);
    // Clearing unsubscribes the table's own client only.
    table.Clear(false);
    EXPECT_EQ(gone, 1);
    ASSERT_GE(items.WatchItem(102, std::make_unique<CountedWatcher>(id, &gone)), 0);
  }
  EXPECT_EQ(gone, 2);  // the table's end removed its watcher too
  {
    // A table made without a watch client id but subscribed all the same.
    CHoldingTable plain;
    plain.Subscribe();
    ASSERT_TRUE(plain.GetItemClientId());
    ASSERT_GE(items.WatchItem(103, std::make_unique<CountedWatcher>(*plain.GetItemClientId(), &gone)), 0);
  }
  EXPECT_EQ(gone, 3);
  SetQuoteItemTable(nullptr);
  SetWatcherList(nullptr);
}
// A frame's table goes before the frame's views; a view still attached is
// told, so its own end does not reach the table.
TEST(HoldingTable, TellsItsAttachedViewsWhenItGoes) {
  struct View : CPortfolioGridView {
    void RefreshGrid() override {}
    void OnHoldingTableGone() override { ++gone; }
    int gone = 0;
  } kept, detached;
  {
    CHoldingTable table;
    table.AttachView(&kept);
    table.AttachView(&detached);
    table.DetachView(&detached);
  }
  EXPECT_EQ(kept.gone, 1);
  EXPECT_EQ(detached.gone, 0);
}

}  // namespace CV_TEST_NS
