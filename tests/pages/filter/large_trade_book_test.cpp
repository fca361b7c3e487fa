#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/filter/large_trade_book.h"
#include "platform/archive.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// A day file of two trades, written by hand: count 2; " 5 HSBC" at 62.5,
// 20000 shares, stored turnover 1250000; " 700 TENCENT" at 380.2, 1500
// shares, stored turnover 0 (recomputed on load).
const std::string kTwoTrades =
    Hex("02000000"
        "08 2020203520485342 00007A42 204E0000 D0121300"
        "0C 2037303020 54454E43454E54 9A19BE43 DC050000 00000000");

CFilterTrade Trade(const std::string& stock, float price, uint32_t volume) {
  CFilterTrade t;
  t.stock = stock;
  t.price = price;
  t.volume = volume;
  t.turnover = TradeTurnover(price, volume);
  return t;
}

class LargeTradeFeed : public ::testing::Test {
 protected:
  void SetUp() override { CLargeTradeBook::ResetLastTag(); }
  void TearDown() override { CLargeTradeBook::ResetLastTag(); }

  // One row's five segments in tag order; the trades they complete.
  std::vector<CFilterTrade> Row(int row, const std::vector<std::string>& segments) {
    std::vector<CFilterTrade> out;
    for (int k = 0; k < 5; ++k)
      if (auto t = book.OnSegment(static_cast<uint16_t>(row + 23 * k), segments[static_cast<size_t>(k)]))
        out.push_back(*t);
    return out;
  }

  CLargeTradeBook book;
};

TEST(LargeTradeDayFile, AHandWrittenFileLoadsWithTurnoverComputedAsLive) {
  CLargeTradeBook book;
  const CDayLoadResult result = book.LoadDayBytes(kTwoTrades);
  EXPECT_FALSE(result.damaged);
  ASSERT_EQ(result.trades, 2u);
  ASSERT_EQ(book.ShownCount(), 2u);
  EXPECT_EQ(book.Shown(0).stock, " 700 TENCENT");  // newest first
  EXPECT_EQ(book.Shown(1).stock, "   5 HSB");
  EXPECT_FLOAT_EQ(book.Day(0).price, 62.5f);
  EXPECT_EQ(book.Day(0).volume, 20000u);
  EXPECT_EQ(book.Day(0).turnover, 1250000u);
  // 380.2 x 1500, not 380.2 x 1 (whole thousands) as a 32-bit reload would give.
  EXPECT_EQ(book.Day(1).turnover, 570300u);

  // Written back: the same bytes but the second stored turnover, now filled in.
  std::string expected = kTwoTrades;
  const std::string turnover = Hex("BCB30800");
  expected.replace(expected.size() - 4, 4, turnover);
  EXPECT_EQ(book.DayFileBytes(), expected);
}

TEST(LargeTradeDayFile, DamagedFilesKeepWhatWasReadAndNeverTrustTheCount) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t trades;
  };
  const std::string first = kTwoTrades.substr(4, 21);
  const Case cases[] = {
      {"truncated second trade", kTwoTrades.substr(0, kTwoTrades.size() - 3), 1},
      {"count far beyond the bytes", Hex("FFFFFF7F") + first, 1},
      {"negative count", Hex("FFFFFFFF") + first, 0},
      {"empty file", std::string(), 0},
      {"text beyond its bound", Hex("01000000 FF2C01") + std::string(300, 'A') + Hex("00007A42 204E0000 00000000"), 0},
  };
  for (const Case& c : cases) {
    CLargeTradeBook book;
    const CDayLoadResult result = book.LoadDayBytes(c.bytes);
    EXPECT_TRUE(result.damaged) << c.name;
    EXPECT_EQ(result.trades, c.trades) << c.name;
    EXPECT_EQ(book.DayCount(), c.trades) << c.name;
  }
}

TEST(LargeTradeRules, TurnoverIsPriceInThousandthsTimesVolumeInSixtyFourBits) {
  EXPECT_EQ(TradeTurnover(100.0f, 1500), 150000u);
  EXPECT_EQ(TradeTurnover(0.01f, 10), 0u);
  // 500 x 20,000,000 passes the 32-bit range.
  EXPECT_EQ(TradeTurnover(500.0f, 20000000u), 10000000000ull);
  EXPECT_EQ(TradeTurnover(-1.0f, 1000), 0u);
  EXPECT_EQ(FormatStockText("5", "HSBC"), "    5 HSBC");
  EXPECT_EQ(FormatStockText("12345", "X"), " 12345 X");
}

TEST(LargeTradeRules, ConditionsAsATable) {
  CLargeTradeBook book;
  book.ReadSymbolLists("[HKSE]\r\nWarrants=HKEXW.FPG\r\nMain=HKEX.FPG\r\n[OTHER]\r\nMore=HKEXW.FPG\r\n",
                       "# codes\n[Main Board]\n5=HSBC\n700=TENCENT\n[Warrants A]\n12345=CALL\nno equals\n");
  EXPECT_EQ(book.OtherCodeCount(), 2u);
  EXPECT_EQ(book.WarrantCodeCount(), 1u);
  const CFilterTrade stock = Trade(FormatStockText("5", "HSBC"), 62.5f, 20000);        // turnover 1,250,000
  const CFilterTrade warrant = Trade(FormatStockText("12345", "CALL"), 0.5f, 400000);  // 200,000
  const CFilterTrade nameless = Trade(FormatStockText("", "?"), 10.0f, 50000);         // 500,000
  struct Case {
    CLargeTradeConditions cond;
    bool stock, warrant, nameless;
  };
  const Case cases[] = {
      {{}, true, true, true},
      {{1, 0, 20000, 0, 0, 0}, true, true, true},
      {{1, 0, 20001, 0, 0, 0}, false, true, true},
      {{0, 1, 0, 500000, 0, 0}, true, false, true},
      {{0, 1, 0, 1250001, 0, 0}, false, false, false},
      {{0, 0, 0, 0, 1, 0}, false, true, false},  // "Stock" unchecked: codes outside the other lists
      {{0, 0, 0, 0, 0, 1}, true, false, true},   // "Warrant" unchecked: other codes or none
      {{0, 0, 0, 0, 1, 1}, false, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    book.Conditions() = cases[i].cond;
    EXPECT_EQ(book.PassesFilter(stock), cases[i].stock) << i;
    EXPECT_EQ(book.PassesFilter(warrant), cases[i].warrant) << i;
    EXPECT_EQ(book.PassesFilter(nameless), cases[i].nameless) << i;
  }
  // The turnover minimum is compared with the 64-bit turnover.
  book.Conditions() = {0, 1, 0, 4000000000u, 0, 0};
  EXPECT_TRUE(book.PassesFilter(Trade(FormatStockText("1", "BIG"), 500.0f, 20000000u)));
}

TEST(LargeTradeRules, WithoutWarrantNamesBothListsStayEmpty) {
  CLargeTradeBook book;
  book.ReadSymbolLists("[HKSE]\nMain=HKEX.FPG\n", "[Main]\n5=HSBC\n");
  EXPECT_EQ(book.OtherCodeCount(), 0u);
  book.Conditions().hideWarrants = 1;
  EXPECT_FALSE(book.PassesFilter(Trade(FormatStockText("5", "HSBC"), 62.5f, 20000)));
  EXPECT_TRUE(book.PassesFilter(Trade(FormatStockText("", "X"), 62.5f, 20000)));
}

TEST(LargeTradeRules, RefilterShowsDayTradesNewestFirstAndDropsSnapshots) {
  CLargeTradeBook book;
  EXPECT_TRUE(book.AddTrade(Trade(" old", 10.0f, 20000), true));
  EXPECT_TRUE(book.AddTrade(Trade(" snap", 10.0f, 20000), false));
  EXPECT_TRUE(book.AddTrade(Trade(" new", 10.0f, 90000), true));
  ASSERT_EQ(book.ShownCount(), 3u);
  EXPECT_EQ(book.Shown(0).stock, " new");
  book.Conditions() = {1, 0, 50000, 0, 0, 0};
  book.Refilter();
  ASSERT_EQ(book.ShownCount(), 1u);
  book.Conditions() = {};
  book.Refilter();
  ASSERT_EQ(book.ShownCount(), 2u);
  EXPECT_EQ(book.Shown(0).stock, " new");
  EXPECT_EQ(book.Shown(1).stock, " old");
  EXPECT_EQ(book.SnapshotCount(), 1u);
  // Type-ahead from the leading blank, wrapping once.
  EXPECT_EQ(book.FindShown(" O", 1), 1);
  EXPECT_EQ(book.FindShown(" n", 1), 0);
  EXPECT_EQ(book.FindShown("new", 0), -1);
}

TEST_F(LargeTradeFeed, ARowGivesTwoTradesSideBySide) {
  const auto trades = Row(2, {"5 HSBC HOLDINGS", "62.50", "20K 700", "TENCENT", "380.20 1.5K"});
  ASSERT_EQ(trades.size(), 2u);
  EXPECT_EQ(trades[0].stock, "    5 HSBC HOLDINGS");
  EXPECT_FLOAT_EQ(trades[0].price, 62.5f);
  EXPECT_EQ(trades[0].volume, 20000u);
  EXPECT_EQ(trades[0].turnover, 1250000u);
  EXPECT_EQ(trades[1].stock, "  700 TENCENT");
  EXPECT_EQ(trades[1].volume, 1500u);
  EXPECT_EQ(trades[1].turnover, 570300u);
}

TEST_F(LargeTradeFeed, SplitNamesAndPricesAreJoinedAsTheSegmentsCarryThem) {
  // The name runs into column 1; the price's tail into column 2; trade B's
  // code column starts with the rest of A's price.
  const auto trades = Row(3, {"939 CCB BA", "NK 5", ".12 400K 3988", "BANK OF CHINA", "3.10 200K"});
  ASSERT_EQ(trades.size(), 2u);
  EXPECT_EQ(trades[0].stock, "  939 CCB BANK");
  EXPECT_FLOAT_EQ(trades[0].price, 5.12f);
  EXPECT_EQ(trades[0].volume, 400000u);
  EXPECT_EQ(book.Segment(49), "400K 3988");
  EXPECT_EQ(trades[1].stock, " 3988 BANK OF CHINA");
  EXPECT_EQ(trades[1].volume, 200000u);
  const auto joined = Row(4, {"1 CKH", "HOLD 4", "100K 2", "X", "1 1"});
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].stock, "    1 CKHHOLD");
  EXPECT_EQ(joined[0].volume, 100000u);
}

TEST_F(LargeTradeFeed, OrderSmallTradesAndEmptyValues) {
  // Turnover 99,999 is dropped, 100,000 kept.
  EXPECT_TRUE(Row(2, {"1 A", "99.999", "1000 2", "B", "100 1K"}).size() == 1);
  EXPECT_EQ(Row(5, {"1 A", "99.999", "1000 2", "B", "99.999 1000"}).size(), 0u);
  // A tag below the last one is stored but not parsed.
  EXPECT_FALSE(book.OnSegment(114, "1 2").has_value());
  EXPECT_FALSE(book.OnSegment(48, "20K 700").has_value());
  EXPECT_EQ(book.Segment(48), "20K 700");
  // An empty value changes nothing but the order.
  EXPECT_FALSE(book.OnSegment(49, "   ").has_value());
  EXPECT_EQ(book.Segment(49), "");
  // Texts that do not parse give volume 0 and no trade.
  EXPECT_EQ(Row(6, {"x", "y", "zz qq", "w", "v u"}).size(), 0u);
}

TEST(LargeTradePageFile, AHandWrittenPartWithAndWithoutTheTag) {
  const std::string withTag =
      Hex("0400 0000 0000 0000 0000"    // reserved words
          "01000000 00000000"           // volume on, turnover off
          "10270000 00000000 00E1F565"  // 10000, 0, the date
          "294DAFDB2AE52D4487D681D4E47873BB"
          "01000000 00000000");  // hide warrants, show stocks
  CArchive in(withTag);
  CFilterPageRecord record;
  ReadFilterPageRecord(in, record);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(record.volumeOn, 1);
  EXPECT_EQ(record.minVolume, 10000);
  EXPECT_TRUE(record.hasHideFlags);
  EXPECT_EQ(record.hideWarrants, 1);
  EXPECT_EQ(record.hideStocks, 0);
  CArchive out;
  WriteFilterPageRecord(out, record);
  EXPECT_EQ(out.GetBuffer(), withTag);

  // Without the tag the next 16 bytes are pushed back for whoever reads on.
  const std::string without = withTag.substr(0, 30) + std::string(16, 'Z');
  CArchive short_(without);
  CFilterPageRecord old;
  ReadFilterPageRecord(short_, old);
  EXPECT_FALSE(old.hasHideFlags);
  EXPECT_EQ(short_.GetRemaining(), 16u);
  EXPECT_EQ(DayFileName(2025, 3, 14), "20250314.flt");
}

}  // namespace CV_TEST_NS
