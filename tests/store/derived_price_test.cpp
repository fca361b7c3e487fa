// Derived price fields computed from feed values: bid/ask, mid, last trades,
// changes, high/low and range, volumes, and what bad values do.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "derived_fixture.h"
#include "store/fields/field_ids.h"
#include "store/items/derived_common.h"

namespace CV_TEST_NS {

class DerivedPriceTest : public storetest::DerivedFixture {};

// ---------------------------------------------------------------------------
// Bid, ask and mid.

struct MidCase {
  const char* bid;
  const char* ask;  // null: no ask value ever arrives
  const char* bidAsk;
  const char* mid;
};

TEST_F(DerivedPriceTest, BidAndAskGiveBidAskTextAndMid) {
  const MidCase cases[] = {
      {"12.34", "12.36", "12.34/.36", "12.35"},
      // Prices in tenths sum to 247, odd: one more decimal.
      {"12.3", "12.4", "12.3/2.4", "12.35"},
      {"12", "13", "12/13", "12.5"},
      {"12", "14", "12/14", "13"},
      {"0.125", "0.135", "0.125/135", "0.130"},
      {"12.34", nullptr, "12.34", "12.34"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sym = "S" + std::to_string(n++);
    AddSymbol(sym, "12");
    Watch(sym, {131, 132});
    if (c.ask) Feed(sym, '2', c.ask);
    Feed(sym, '1', c.bid);
    EXPECT_EQ(Text(sym, 129), c.bid) << sym;
    EXPECT_EQ(Text(sym, 131), c.bidAsk) << sym;
    EXPECT_EQ(Text(sym, 132), c.mid) << sym;
  }
}

TEST_F(DerivedPriceTest, AskWithoutBidKeepsMid) {
  AddSymbol("0005", "12");
  Watch("0005", {131, 132});
  Feed("0005", '2', "12.36");
  EXPECT_EQ(Text("0005", 130), "12.36");
  EXPECT_EQ(Text("0005", 131), "/.36");
  EXPECT_EQ(Text("0005", 132), "");
  // The ask after a bid recomputes the mid.
  Feed("0005", '1', "12.30");
  Feed("0005", '2', "12.40");
  EXPECT_EQ(Text("0005", 131), "12.30/.40");
  EXPECT_EQ(Text("0005", 132), "12.35");
}

TEST_F(DerivedPriceTest, BidAskPairFillsBothSides) {
  AddSymbol("EURUSD", "9");
  Watch("EURUSD", {129, 130, 131, 132, 134});
  Feed("EURUSD", '9', "1.0841/1.0843");
  EXPECT_EQ(Text("EURUSD", 129), "1.0841");
  EXPECT_EQ(Text("EURUSD", 130), "1.0843");
  EXPECT_EQ(Text("EURUSD", 131), "1.0841/1.0843");
  EXPECT_EQ(Text("EURUSD", 132), "1.0842");
  // Without a last-trade item the previous bid becomes Last 1.
  Feed("EURUSD", '9', "1.0845/1.0847");
  EXPECT_EQ(Text("EURUSD", 134), "1.0841");
}

// A pair's bid/ask text is its two values joined by '/', also where the pair
// came in another form than that.
TEST_F(DerivedPriceTest, BidAskTextOfAPairInEveryForm) {
  struct Case {
    std::string pair, bid, ask, bidAsk;
  };
  const std::string longBid(150, '9');
  const Case cases[] = {
      {"1.5/1.6", "1.5", "1.6", "1.5/1.6"},
      {"  1,001.5/1,001.6", "1001.5", "1001.6", "1001.5/1001.6"},
      {"1.5 / 1.6", "1.5 ", "1.6", "1.5 /1.6"},
      {"1.5 1.6", "1.5", "1.6", "1.5/1.6"},
      {"1.5/1.6/1.7", "1.5", "1.6", "1.5/1.6"},
      {"[1.5]/1.6", "1.5", "1.6", "1.5/1.6"},
      {"1.5", "1.5", "", "1.5/"},
      {"1.5/", "1.5", "", "1.5/"},
      {"/1.6", "", "1.6", "/1.6"},
      {"1.5/inf", "1.5", "", "1.5/"},
      {"1.5/1" + std::string(400, '0'), "1.5", "", "1.5/"},
      {"nan/1.6", "", "", "/"},
      {longBid + "/1.6", longBid, "1.6", longBid + "/1.6"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sym = "P" + std::to_string(n++);
    AddSymbol(sym, "9");
    Watch(sym, {129, 130, 131});
    Feed(sym, '9', c.pair);
    EXPECT_EQ(Text(sym, 129), c.bid) << c.pair;
    EXPECT_EQ(Text(sym, 130), c.ask) << c.pair;
    EXPECT_EQ(Text(sym, 131), c.bidAsk) << c.pair;
  }
}

TEST_F(DerivedPriceTest, BidWithoutTradeFeedStandsInForLastTrade) {
  AddSymbol("IDX", "10");
  Watch("IDX", {133, 139, 140, 164});
  Feed("IDX", '0', "200");
  Feed("IDX", '1', "198");
  EXPECT_EQ(Text("IDX", 133), "198");
  EXPECT_EQ(Text("IDX", 162), "198");
  EXPECT_EQ(Text("IDX", 139), "-1.00");
  EXPECT_EQ(Text("IDX", 140), "-2.00");
  // A zero bid is not a trade.
  Feed("IDX", '1', "0");
  EXPECT_EQ(Text("IDX", 133), "198");
}

TEST_F(DerivedPriceTest, BidAndAskShowInDepthTextWithoutQueueFeed) {
  AddSymbol("0700", "12");
  Watch("0700", {129, 130, 164});
  Feed("0700", '1', "12.3");
  Feed("0700", '2', "12.45");
  EXPECT_EQ(Text("0700", 164), "    (12.3)      (12.45)  ");
}

// ---------------------------------------------------------------------------
// Last trades.

TEST_F(DerivedPriceTest, TradesShiftTheLastPrices) {
  AddSymbol("0001", "3");
  Watch("0001", {133, 134, 135, 136, 207, 208});
  Feed("0001", '3', "10.0");
  Feed("0001", '3', "10.2");
  Feed("0001", '3', "10.1");
  EXPECT_EQ(Text("0001", 133), "10.1");
  EXPECT_EQ(Text("0001", 134), "10.2");
  EXPECT_EQ(Text("0001", 135), "10.0");
  EXPECT_EQ(Text("0001", 136), "");
  EXPECT_EQ(Text("0001", 207), "10.1");
  EXPECT_EQ(Text("0001", 208), "10.2");
  // A refresh (kind 1) neither shifts nor touches the nominal prices.
  Feed("0001", '3', "10.3", 1);
  EXPECT_EQ(Text("0001", 133), "10.3");
  EXPECT_EQ(Text("0001", 134), "10.2");
  EXPECT_EQ(Text("0001", 135), "10.0");
  EXPECT_EQ(Text("0001", 207), "10.1");
  EXPECT_EQ(Text("0001", 208), "10.2");
}

// A feed item given its own stored text (the caller passes the item's value
// itself): the value stays, and as it did not change, neither do the
// nominal prices.
TEST_F(DerivedPriceTest, FeedItemGivenItsOwnTextKeepsIt) {
  AddSymbol("0003", "3");
  Watch("0003", {133, 207, 208});
  Feed("0003", '3', "10.0");
  Feed("0003", '3', "10.2");
  const int index = table->FindField("0003", '3');
  const CQuoteItem* item = table->GetItem(CQuoteItemTable::kRecordArray, index);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(table->SetItemValue(index, item->GetValue(), 2), 1);
  EXPECT_EQ(table->GetItemValue(index), "10.2");
  EXPECT_EQ(Text("0003", 133), "10.2");
  EXPECT_EQ(Text("0003", 207), "10.2");
  EXPECT_EQ(Text("0003", 208), "10.0");
}

TEST_F(DerivedPriceTest, NineTradesFillAllLastPrices) {
  AddSymbol("0002", "3");
  Watch("0002", {133, 134, 135, 136, 137, 170, 171, 172, 173, 174});
  for (int i = 1; i <= 11; ++i) Feed("0002", '3', std::to_string(i));
  const int ids[] = {133, 134, 135, 136, 137, 170, 171, 172, 173, 174};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Text("0002", ids[i]), std::to_string(11 - i)) << ids[i];
}

// The trade history after a long mixed stream of trades and bids, refreshes,
// zero, blank-led and not-a-number values, checked against a plain model of
// it, on a symbol whose history is watched in part (the others made only
// when a value moves in) and on one nobody watches. A watcher of Last 9
// makes new items of other symbols while the history moves on, so the slots
// of the history's items found before the move may no longer hold.
TEST_F(DerivedPriceTest, MixedStreamKeepsTradeHistory) {
  const int chain[] = {133, 134, 135, 136, 137, 170, 171, 172, 173, 174};  // Last, Last 1 .. Last 9
  const int watched[] = {133, 134, 136, 171, 174};
  auto isWatched = [&](int field) {
    return std::find(std::begin(watched), std::end(watched), field) != std::end(watched);
  };
  AddSymbol("W", "13");
  AddSymbol("U", "13");
  for (int i = 0; i < 40; ++i) AddSymbol("X" + std::to_string(i), "3");
  for (int field : watched) ASSERT_GE(table->WatchField("W", field, storetest::MakeWatcher(1, log)), 0);
  auto others = storetest::NewLog();
  for (const char* sym : {"W", "U"})
    for (int feed : {'1', '3'}) ASSERT_GE(table->WatchField(sym, feed, storetest::MakeWatcher(3, others)), 0);
  int made = 0;
  auto last9 = storetest::MakeWatcher(2, others);
  last9->onValue = [&](storetest::RecordingWatcher&, const std::string&, int, int, const std::string&) {
    if (made >= 40) return;
    EXPECT_GE(table->WatchField("X" + std::to_string(made++), 133, storetest::MakeWatcher(3, others)), 0);
  };
  ASSERT_GE(table->WatchField("W", 174, std::move(last9)), 0);
  log->values.clear();

  struct Model {
    std::string h[10];  // Last, Last 1 .. Last 9
    std::string bid;
  } model[2];
  auto clean = [](const std::string& v) {
    if (v == "nan") return std::string();
    return v.substr(std::min(v.find_first_not_of(' '), v.size()));
  };
  // The shift as the watchers of W see it: Last 9 first, a field without an
  // item skipped when its new value is empty.
  std::vector<std::string> expected;
  auto shift = [&](Model& m, const std::string& last1, bool isW) {
    for (int k = 9; k >= 2; --k) {
      if (isW && isWatched(chain[k])) expected.push_back(std::to_string(chain[k]) + ":2:" + m.h[k - 1]);
      m.h[k] = m.h[k - 1];
    }
    if (last1.empty()) return;
    m.h[1] = last1;
    if (isW) expected.push_back("134:2:" + last1);
  };
  const char* prices[] = {"10", "10.05", "9.95", "10.1", " 10.2", "0", "", "nan", "10.05", "11"};
  std::mt19937 random(57);
  for (int step = 0; step < 400; ++step) {
    const bool trade = random() % 3 != 0;
    const int kind = random() % 5 == 0 ? 1 : 2;
    const std::string value = prices[random() % std::size(prices)];
    for (int s = 0; s < 2; ++s) {
      Model& m = model[s];
      const bool isW = s == 0;
      const std::string v = clean(value);
      if (trade) {
        if (kind == 2 && !v.empty() && std::atof(v.c_str()) > 0) shift(m, m.h[0], isW);
        if (!v.empty() && v != "0") {
          m.h[0] = v;
          if (isW) expected.push_back("133:" + std::to_string(kind) + ":" + v);
        }
      } else {
        const std::string old = m.bid;
        if (kind == 2 && !old.empty() && std::atof(old.c_str()) > 0 && old != m.h[1]) shift(m, old, isW);
        m.bid = v;
      }
      Feed(isW ? "W" : "U", trade ? '3' : '1', value, kind);
    }
  }
  std::vector<std::string> got;
  for (const auto& v : log->values)
    got.push_back(std::to_string(v.fieldId) + ":" + std::to_string(v.kind) + ":" + v.value);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(made, 40);
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 10; ++k) EXPECT_EQ(Text(s == 0 ? "W" : "U", chain[k]), model[s].h[k]) << s << " " << chain[k];
}

// Which items a symbol has is read once per update and kept; an item that a
// watcher makes while the update runs must count for the rest of it. Here a
// watcher of the last price starts watching the feed's own change, so the
// bid that set the last price no longer computes one.
TEST_F(DerivedPriceTest, ItemMadeByAWatcherCountsForTheRestOfTheUpdate) {
  for (const char* sym : {"R", "Q"}) {
    AddSymbol(sym, "10Z");
    Watch(sym, {'1', '0'});
  }
  auto changeLog = storetest::NewLog();
  auto maker = storetest::MakeWatcher(2, changeLog);
  bool armed = false;
  bool madeChange = false;
  maker->onValue = [&](storetest::RecordingWatcher&, const std::string&, int, int, const std::string&) {
    if (!armed || madeChange) return;
    madeChange = true;
    EXPECT_GE(table->WatchField("R", 'Z', storetest::MakeWatcher(3, changeLog)), 0);
  };
  ASSERT_GE(table->WatchField("R", kFieldLast, std::move(maker)), 0);
  for (const char* sym : {"R", "Q"}) Feed(sym, '0', "200");
  armed = true;
  for (const char* sym : {"R", "Q"}) Feed(sym, '1', "198");
  ASSERT_TRUE(madeChange);
  EXPECT_EQ(Text("R", kFieldPercentChange), "-1.00");
  EXPECT_EQ(Text("R", kFieldChange), "");
  // Without the feed's change the same bid computes one.
  EXPECT_EQ(Text("Q", kFieldPercentChange), "-1.00");
  EXPECT_EQ(Text("Q", kFieldChange), "-2.00");
}

TEST_F(DerivedPriceTest, LastPairTakesSecondValue) {
  AddSymbol("HSI", "L");
  Watch("HSI", {133, 134});
  Feed("HSI", 'L', "1200/18000");
  Feed("HSI", 'L', "1300/18010");
  EXPECT_EQ(Text("HSI", 133), "18010");
  EXPECT_EQ(Text("HSI", 134), "18000");
  EXPECT_EQ(Text("HSI", 163), "18010");
}

// ---------------------------------------------------------------------------
// Change and percentage change.

struct ChangeCase {
  const char* chars;  // feed characters of the symbol
  std::vector<std::pair<char, const char*>> feeds;
  const char* percent;  // 139
  const char* change;   // 140
};

TEST_F(DerivedPriceTest, ChangeAndPercentage) {
  const ChangeCase cases[] = {
      {"03", {{'0', "10.0"}, {'3', "10.5"}}, "+5.00", "+0.5000"},
      {"03", {{'0', "200"}, {'3', "198"}}, "-1.00", "-2.00"},
      // The previous close arriving after the trade computes the same.
      {"03", {{'3', "10.5"}, {'0', "10.0"}}, "+5.00", "+0.5000"},
      // Pair of previous close and open.
      {"P3", {{'3', "10.5"}, {'P', "10.0/10.2"}}, "+5.00", "+0.5000"},
      // Blank-separated pair: the previous close is its first value.
      {"P3", {{'3', "10.5"}, {'P', "10.0 10.2"}}, "+5.00", "+0.5000"},
      // A feed that sends the change itself: the percentage follows from it.
      {"3Z", {{'Z', "5"}, {'3', "105"}}, "+5.00", "5"},
      {"3Y", {{'Y', "5"}, {'3', "105"}}, "5", "+5.00"},
      {"3Y", {{'3', "105"}, {'Y', "5"}}, "5", "+5.00"},
      {"3Z", {{'3', "105"}, {'Z', "5"}}, "+5.00", "5"},
      // Prices below 100 get four decimals.
      {"3Y", {{'3', "10.5"}, {'Y', "5"}}, "5", "+0.5000"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sym = "C" + std::to_string(n++);
    AddSymbol(sym, c.chars);
    Watch(sym, {133});
    for (char ch : std::string(c.chars)) Watch(sym, {static_cast<unsigned char>(ch)});
    for (const auto& [ch, value] : c.feeds) Feed(sym, ch, value);
    EXPECT_EQ(Text(sym, 139), c.percent) << sym << " " << c.chars;
    EXPECT_EQ(Text(sym, 140), c.change) << sym << " " << c.chars;
  }
}

TEST_F(DerivedPriceTest, ZeroPreviousCloseLeavesPercentageAlone) {
  AddSymbol("0003", "03");
  Watch("0003", {139, 140});
  Feed("0003", '0', "10.0");
  Feed("0003", '3', "10.5");
  ASSERT_EQ(Text("0003", 139), "+5.00");
  Feed("0003", '0', "0");
  EXPECT_EQ(Text("0003", 153), "0");
  EXPECT_EQ(Text("0003", 139), "+5.00");
  EXPECT_EQ(Text("0003", 140), "+0.5000");
}

TEST_F(DerivedPriceTest, SettlementMarketsCompareWithSettlement) {
  // Market 1 settles: the change is against the settlement price.
  AddSymbol("HSIZ4", "03X", 1, 'C');
  Watch("HSIZ4", {133, '0', 'X', 139, 140});
  Feed("HSIZ4", '0', "18100");
  Feed("HSIZ4", 'X', "18000/54321");
  EXPECT_EQ(Text("HSIZ4", 160), "18000");
  EXPECT_EQ(Text("HSIZ4", 155), "54321");
  Feed("HSIZ4", '3', "18180");
  EXPECT_EQ(Text("HSIZ4", 139), "+1.00");
  EXPECT_EQ(Text("HSIZ4", 140), "+180.00");
  // Market 5 does not: the previous close is the base.
  AddSymbol("ABCZ4", "03X", 5, 'C');
  Watch("ABCZ4", {133, '0', 'X', 139, 140});
  Feed("ABCZ4", '0', "18100");
  Feed("ABCZ4", 'X', "18000/54321");
  Feed("ABCZ4", '3', "18281");
  EXPECT_EQ(Text("ABCZ4", 139), "+1.00");
  EXPECT_EQ(Text("ABCZ4", 140), "+181.00");
}

// ---------------------------------------------------------------------------
// High, low and range.

TEST_F(DerivedPriceTest, HighLowRangeAndRangePercent) {
  AddSymbol("0011", "045");
  Watch("0011", {146, 298, 299});
  Feed("0011", '0', "12.00");
  Feed("0011", '4', "12.30");
  Feed("0011", '5', "11.80");
  EXPECT_EQ(Text("0011", 144), "12.30");
  EXPECT_EQ(Text("0011", 145), "11.80");
  EXPECT_EQ(Text("0011", 146), "12.30/11.80");
  EXPECT_EQ(Text("0011", 298), "0.50");
  EXPECT_EQ(Text("0011", 299), "4.17%");
  // A new high recomputes the range with the high's decimals.
  Feed("0011", '4', "12.5");
  EXPECT_EQ(Text("0011", 146), "12.5/11.80");
  EXPECT_EQ(Text("0011", 298), "0.7");
  EXPECT_EQ(Text("0011", 299), "5.83%");
}

// 146 takes the other side of a new high or low from its feed text without
// leading blanks and then without commas; the range fields read both from
// that text.
TEST_F(DerivedPriceTest, HighLowTakesTheOtherSideWithoutBlanksAndCommas) {
  struct Case {
    const char* high;
    const char* low;  // fed first
    const char* highLow;
    const char* range;
    const char* rangePercent;  // against a close of "1,000"
    const char* highBare;      // the high as 146 shows it beside a new low
  };
  const Case cases[] = {
      {"12.30", "11.80", "12.30/11.80", "0.50", "0.05%", "12.30"},
      {"1,012.30", " 1,011.80", "1012.30/1011.80", "0.50", "0.05%", "1012.30"},
      {"  12.30", "  ,11.8", "12.30/11.8", "0.50", "0.05%", "12.30"},
      // A blank after a comma is no leading blank: it stays.
      {"12.30", ", 11.8", "12.30/ 11.8", "0.50", "0.05%", "12.30"},
      // No low text: the high alone.
      {"12.30", " ", "12.30", "12.30", "1.23%", "12.30"},
      {"12.30", "1,2,3", "12.30/123", "-110.70", "-11.07%", "12.30"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sym = "H" + std::to_string(n++);
    AddSymbol(sym, "045");
    Watch(sym, {146, 298, 299});
    Feed(sym, '0', "1,000");
    Feed(sym, '5', c.low);
    Feed(sym, '4', c.high);
    EXPECT_EQ(Text(sym, 146), c.highLow) << c.high << " " << c.low;
    EXPECT_EQ(Text(sym, 298), c.range) << c.high << " " << c.low;
    EXPECT_EQ(Text(sym, 299), c.rangePercent) << c.high << " " << c.low;
    // A new low reads the high's feed text the same way.
    Feed(sym, '5', "1,011.5");
    EXPECT_EQ(Text(sym, 146), std::string(c.highBare) + "/1011.5") << c.high;
  }
}

TEST_F(DerivedPriceTest, UnwatchedRangeFieldsAreNeverMade) {
  AddSymbol("0012", "0345q");
  Watch("0012", {146, 153, 133, 176});
  for (int i = 0; i < 50; ++i) {
    Feed("0012", '0', "12.00");
    Feed("0012", '4', "12.30");
    Feed("0012", '5', "11.80");
    Feed("0012", '3', "12.10");
    Feed("0012", 'q', "1000");
  }
  EXPECT_EQ(Text("0012", 146), "12.30/11.80");
  EXPECT_FALSE(Exists("0012", 298));
  EXPECT_FALSE(Exists("0012", 299));
  EXPECT_FALSE(Exists("0012", 288));
  // Repeated updates make no further items after the first round.
  const int afterFirst = table->GetUsedCount(CQuoteItemTable::kDerivedArray);
  for (int i = 0; i < 50; ++i) Feed("0012", '3', std::to_string(12 + i));
  EXPECT_EQ(table->GetUsedCount(CQuoteItemTable::kDerivedArray), afterFirst);
}

// ---------------------------------------------------------------------------
// Volumes.

TEST_F(DerivedPriceTest, TradedVolumeFromTotals) {
  struct Case {
    const char* first;
    const char* second;
    const char* traded;  // 190
  };
  const Case cases[] = {
      {"1,200", "1,500", "300"},
      // Beyond 32 bits.
      {"3,000,000,000", "7,500,000,000", "4500000000"},
      {"0", "9,000,000,000,000,000,000", "9000000000000000000"},
      {"1,500", "1,200", "-300"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string sym = "V" + std::to_string(n++);
    AddSymbol(sym, "6");
    Watch(sym, {147, 190});
    Feed(sym, '6', c.first);
    EXPECT_EQ(Text(sym, 147), c.first);
    Feed(sym, '6', c.second);
    EXPECT_EQ(Text(sym, 147), c.second) << sym;
    EXPECT_EQ(Text(sym, 190), c.traded) << sym;
  }
}

TEST_F(DerivedPriceTest, TradedVolumeSkipsTotalsThatAreNoNumbers) {
  AddSymbol("0020", "6");
  Watch("0020", {147, 190});
  Feed("0020", '6', "1,200");
  Feed("0020", '6', "1,500");
  ASSERT_EQ(Text("0020", 190), "300");
  for (const char* bad : {"abc", "", "inf", "nan", "99999999999999999999999"}) {
    Feed("0020", '6', bad);
    EXPECT_EQ(Text("0020", 190), "300") << bad;
    Feed("0020", '6', "1,600");
    EXPECT_EQ(Text("0020", 190), "300") << bad;
    EXPECT_EQ(Text("0020", 147), "1,600");
  }
  Feed("0020", '6', "1,650");
  EXPECT_EQ(Text("0020", 190), "50");
}

TEST_F(DerivedPriceTest, TradedVolumeSources) {
  // A symbol that sends the traded volume does not derive it from totals.
  AddSymbol("0030", "67");
  Watch("0030", {147, '6', '7'});
  Feed("0030", '6', "1,000");
  Feed("0030", '7', "25");
  Feed("0030", '6', "1,500");
  EXPECT_EQ(Text("0030", 190), "25");

  AddSymbol("0031", ";");
  Watch("0031", {190});
  Feed("0031", ';', "093015000123450");
  EXPECT_EQ(Text("0031", 190), "12345");
  Feed("0031", ';', "09301500012345");  // 14 characters
  EXPECT_EQ(Text("0031", 190), "");
  Feed("0031", ';', "093015000  inf0");
  EXPECT_EQ(Text("0031", 190), "");

  AddSymbol("0032", "NV");
  Watch("0032", {147, 148, 155, 'V'});
  Feed("0032", 'N', "1000/250000");
  EXPECT_EQ(Text("0032", 147), "1000");
  EXPECT_EQ(Text("0032", 148), "250000");
  Feed("0032", 'V', "1100 300");
  EXPECT_EQ(Text("0032", 147), "1100");
  EXPECT_EQ(Text("0032", 155), "300");
}

// ---------------------------------------------------------------------------
// Values by instrument type and the locally computed amounts.

TEST_F(DerivedPriceTest, WarrantFieldsAndEffectiveGearing) {
  AddSymbol("12345", "r", 1, 'W');
  Watch("12345", {216, 217, 271, 278});
  Feed("12345", 'r', "10.5/6.2");
  EXPECT_EQ(Text("12345", 215), "10.5/6.2");
  EXPECT_EQ(Text("12345", 216), "10.5");
  EXPECT_EQ(Text("12345", 217), "6.2");
  int index271 = table->FindField("12345", 271);
  ASSERT_GE(index271, 0);
  table->SetItemValue(index271, "-45.5", 2);
  EXPECT_EQ(Text("12345", 278), "2.82");
  Feed("12345", 'r', "10.5/10");
  EXPECT_EQ(Text("12345", 278), "4.55");

  // Nobody watches 278 here: it is never made.
  AddSymbol("23456", "r", 1, 'W');
  Watch("23456", {217, 271});
  Feed("23456", 'r', "10.5/6.2");
  table->SetItemValue(table->FindField("23456", 271), "-45.5", 2);
  EXPECT_EQ(Text("23456", 217), "6.2");
  EXPECT_FALSE(Exists("23456", 278));
}

TEST_F(DerivedPriceTest, StockFieldsAndMarketValue) {
  AddSymbol("0005", "3qrs", 1, 'S');
  Watch("0005", {288, 177, 180});
  Feed("0005", 'q', "1000");
  Feed("0005", '3', "12.5");
  EXPECT_EQ(Text("0005", 176), "1000");
  EXPECT_EQ(Text("0005", 288), "12.5K");
  Feed("0005", '3', "1234.567");
  EXPECT_EQ(Text("0005", 288), "1.2M");
  Feed("0005", 'q', "0.5");
  EXPECT_EQ(Text("0005", 288), "617");
  Feed("0005", 'r', "1.25/0.8");
  EXPECT_EQ(Text("0005", 179), "1.25/0.8");
  EXPECT_EQ(Text("0005", 177), "1.25");
  EXPECT_EQ(Text("0005", 178), "0.8");
  Feed("0005", 's', "8.5 3.2");
  EXPECT_EQ(Text("0005", 180), "8.5");
  EXPECT_EQ(Text("0005", 181), "3.2");
  EXPECT_FALSE(Exists("0005", 215));

  AddSymbol("HSIF", "q", 1, 'F');
  Watch("HSIF", {218});
  Feed("HSIF", 'q', "2024-12-30");
  EXPECT_EQ(Text("HSIF", 218), "2024-12-30");
}

TEST_F(DerivedPriceTest, PlainValuesAreStoredAsTheyCome) {
  AddSymbol("0040", "$JKO^_`vwt");
  Watch("0040", {138, 187, 188, 154, 184, 185, 186, 210, 211, 183});
  const std::pair<char, int> plain[] = {{'$', 138}, {'J', 187}, {'K', 188}, {'O', 154}, {'^', 184},
                                        {'_', 185}, {'`', 186}, {'v', 210}, {'w', 211}, {'t', 183}};
  for (const auto& [ch, id] : plain) {
    Feed("0040", ch, std::string("  1,2") + ch);
    EXPECT_EQ(Text("0040", id), std::string("12") + ch) << ch;
  }
}

TEST_F(DerivedPriceTest, WatchersSeeTheUpdateKind) {
  AddSymbol("0050", "3");
  Watch("0050", {133, 134});
  log->values.clear();
  Feed("0050", '3', "10.0", 2);
  Feed("0050", '3', "10.5", 2);
  Feed("0050", '3', "10.7", 1);
  std::vector<std::string> seen;
  for (const auto& v : log->values)
    if (v.fieldId == 133 || v.fieldId == 134)
      seen.push_back(std::to_string(v.fieldId) + ":" + std::to_string(v.kind) + ":" + v.value);
  const std::vector<std::string> expected = {"133:2:10.0", "134:2:10.0", "133:2:10.5", "133:1:10.7"};
  EXPECT_EQ(seen, expected);
}

// ---------------------------------------------------------------------------
// Bad values.

TEST_F(DerivedPriceTest, BadValuesNeverSpillIntoOtherItems) {
  const std::string longText(100000, 'x');
  const std::string longDigits(5000, '9');
  const std::string longDecimals = "1." + std::string(5000, '0') + "1";
  const std::string bad[] = {"inf", "-inf",  "nan", "NaN(123)", "infinity", "1e999",    "",
                             "abc", "12..5", "+-3", "/////",    longText,   longDigits, longDecimals};
  AddSymbol("GOOD", "0123456");
  AddSymbol("BAD", "0123456");
  for (const char* sym : {"GOOD", "BAD"}) Watch(sym, {131, 132, 134, 139, 140, 146, 147, 190});
  auto feedGood = [&](const std::string& sym) {
    Feed(sym, '0', "10.0");
    Feed(sym, '2', "10.6");
    Feed(sym, '1', "10.4");
    Feed(sym, '3', "10.5");
    Feed(sym, '4', "10.8");
    Feed(sym, '5', "9.9");
    Feed(sym, '6', "1,000");
  };
  feedGood("GOOD");
  const int fields[] = {129, 130, 131, 132, 133, 134, 139, 140, 144, 145, 146, 147, 153, 190};
  std::vector<std::string> good;
  for (int f : fields) good.push_back(Text("GOOD", f));
  for (const auto& value : bad) {
    feedGood("BAD");
    for (char ch : std::string("0123456")) Feed("BAD", ch, value);
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(Text("GOOD", fields[i]), good[i]);
    // Changes are never computed from a missing number.
    const std::string percent = Text("BAD", 139);
    EXPECT_TRUE(percent.empty() || percent[0] == '+' || percent[0] == '-') << percent;
    EXPECT_EQ(percent.find("inf"), std::string::npos);
    EXPECT_EQ(percent.find("nan"), std::string::npos);
    EXPECT_EQ(Text("BAD", 132).find("nan"), std::string::npos);
    EXPECT_LE(Text("BAD", 132).size(), 400u);
  }
}

TEST_F(DerivedPriceTest, NonFiniteValuesCountAsMissing) {
  AddSymbol("NF", "0123");
  Watch("NF", {131, 132, 134, 139, 140, 164});
  Feed("NF", '0', "10.0");
  Feed("NF", '3', "10.5");
  ASSERT_EQ(Text("NF", 139), "+5.00");
  for (const char* value : {"nan", "inf", "-Infinity", "1e400"}) {
    Feed("NF", '3', value);
    EXPECT_EQ(Text("NF", 133), "10.5") << value;  // a missing trade is no last trade
    EXPECT_EQ(Text("NF", 163), "") << value;
    EXPECT_EQ(Text("NF", 139), "+5.00") << value;
    Feed("NF", '1', value);
    EXPECT_EQ(Text("NF", 129), "") << value;
    Feed("NF", '2', value);
    EXPECT_EQ(Text("NF", 130), "") << value;
  }
  // A previous value that was not finite does not enter the last prices.
  Feed("NF", '3', "10.6");
  EXPECT_EQ(Text("NF", 134), "10.5");
  Feed("NF", '1', "10.5");
  Feed("NF", '2', "10.7");
  EXPECT_EQ(Text("NF", 132), "10.6");
  EXPECT_EQ(Text("NF", 164), "    (10.5)      (10.7)   ");

  // A pair with one value that is not finite: that value is missing.
  AddSymbol("NF9", "9");
  Watch("NF9", {131});
  Feed("NF9", '9', "10.4/nan");
  EXPECT_EQ(Text("NF9", 129), "10.4");
  EXPECT_EQ(Text("NF9", 130), "");
  EXPECT_EQ(Text("NF9", 131), "10.4/");
}

TEST_F(DerivedPriceTest, HugeFiniteValuesStayBounded) {
  AddSymbol("BIG", "0123");
  Watch("BIG", {131, 132, 139, 140});
  Feed("BIG", '0', "1e-5");
  Feed("BIG", '2', "1e300");
  Feed("BIG", '1', "1." + std::string(3000, '1'));
  // The bid's decimals are capped, so the mid text is bounded.
  EXPECT_EQ(Text("BIG", 132).size(), 311u);  // 300 digits, point, 10 decimals
  Feed("BIG", '3', "1e308");
  // The percentage change overflows: it is not stored at all.
  EXPECT_EQ(Text("BIG", 139), "");
  EXPECT_EQ(Text("BIG", 140).substr(0, 4), "+100");
}

// ---------------------------------------------------------------------------
// Number helpers: no locale, bounded.

TEST(DerivedNumbers, ReadingAndFormattingIgnoreTheLocale) {
  // Another numeric locale must not change a thing.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  EXPECT_EQ(derived::Num("12.5/13.0"), 12.5);
  EXPECT_EQ(derived::Num("  -3e2x"), -300.0);
  EXPECT_EQ(derived::Num("+7"), 7.0);
  EXPECT_EQ(derived::Num("abc"), 0.0);
  EXPECT_EQ(derived::Num("inf"), 0.0);
  EXPECT_EQ(derived::Num("nan"), 0.0);
  EXPECT_EQ(derived::Num("1e999"), 0.0);
  EXPECT_EQ(derived::FormatSigned(0.5, 4), "+0.5000");
  EXPECT_EQ(derived::FormatSigned(-2, 2), "-2.00");
  EXPECT_EQ(derived::FormatSigned(0, 2), "+0.00");
  EXPECT_EQ(derived::FormatPercent(4.1666), "4.17%");
  EXPECT_EQ(derived::FormatFixed(1.0 / 0.0, 2), "");
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!switched) GTEST_LOG_(INFO) << "de_DE locale not installed; checked in the C locale only";
}

TEST(DerivedNumbers, IntegersAndAmounts) {
  EXPECT_EQ(derived::LeadingInteger("12.9"), 12);
  EXPECT_EQ(derived::LeadingInteger("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(derived::LeadingInteger("9223372036854775808"), std::nullopt);
  EXPECT_EQ(derived::LeadingInteger("x1"), std::nullopt);
  const std::pair<double, const char*> amounts[] = {{999, "999"},      {1000, "1K"},     {1500, "1.5K"},
                                                    {1234567, "1.2M"}, {-1500, "-1.5K"}, {2500000, "2.5M"},
                                                    {12500, "12.5K"},  {0, "0"}};
  for (const auto& [value, text] : amounts) EXPECT_EQ(derived::FormatAmountText(value), text) << value;
  // One more decimal when the two prices, in the bid's decimals, sum to an
  // odd number; past 2^53 every double is even.
  const std::array<std::array<const char*, 3>, 6> mids = {{{"12.3", "12.4", "12.35"},
                                                           {"12.2", "12.4", "12.3"},
                                                           {"3", "4", "3.5"},
                                                           {"0.01", "0.02", "0.015"},
                                                           {"9007199254740990", "1", "4503599627370495.5"},
                                                           {"9007199254740992", "1", "4503599627370496"}}};
  for (const auto& [bid, ask, mid] : mids) EXPECT_EQ(derived::MidText(bid, ask), mid) << bid << " " << ask;
  EXPECT_EQ(derived::MidText("1." + std::string(50, '0'), "2"), "1.5000000000");
}

// The mid from the rule in doubles: both leading numbers as the C library
// reads them (a value that is not finite counts as 0), the bid's decimals
// (after its first '.', none when it starts with one, at most 10), one more
// when the prices rounded to those decimals sum to an odd number, "%.*f".
// MidText computes plain prices in integers and must give the same bytes.
std::string MidByDoubles(const std::string& bid, const std::string& ask) {
  auto number = [](const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
  };
  const double b = number(bid);
  const double a = number(ask);
  const size_t dot = bid.find('.');
  int decimals =
      dot == std::string::npos || dot == 0 ? 0 : static_cast<int>(std::min<size_t>(bid.size() - dot - 1, 10));
  const double scale = std::pow(10.0, decimals);
  auto rounded = [&](double x) { return decimals > 0 ? std::trunc(x * scale + 0.5) : std::trunc(x); };
  const double sum = rounded(b) + rounded(a);
  if (sum > 0 && std::isfinite(sum) && std::fmod(sum, 2.0) == 1.0) ++decimals;
  const double mid = (b + a) / 2;
  if (!std::isfinite(mid)) return "";
  char text[400];  // "%.11f" of the largest double
  std::snprintf(text, sizeof text, "%.*f", decimals, mid);
  return text;
}

TEST(DerivedNumbers, MidTextOfEdgeTextsMatchesTheRuleInDoubles) {
  // Around the integer path's bounds (14 digits with the bid's decimals, at
  // most 10 decimals, the ask with no more decimals than the bid) and the
  // texts it must leave to the reader: blanks, signs, exponents, separators,
  // words, trailing characters.
  const std::vector<std::string> texts = {"",
                                          "0",
                                          "0.0",
                                          "00",
                                          ".5",
                                          "5.",
                                          "7",
                                          "8",
                                          "00012.30",
                                          "12.34",
                                          "12.35",
                                          "12.3",
                                          "0.01",
                                          "0.125",
                                          "1234",
                                          "12345",
                                          "99999999999999",
                                          "99999999999998",
                                          "100000000000001",
                                          "9999999999999999",
                                          "9007199254740993",
                                          "9999999999999.9",
                                          "99999999999999.9",
                                          "9999.9999999999",
                                          "99999.9999999999",
                                          "0.0000000001",
                                          "0.00000000015",
                                          "1.2345678901",
                                          "1.23456789012",
                                          "0.999999999999",
                                          "1e3",
                                          "1e308",
                                          " 1.5",
                                          "1.5 ",
                                          "+1.5",
                                          "-1.5",
                                          "-0.0",
                                          "1,234.5",
                                          "12..3",
                                          "1.5/1.6",
                                          "12.34x",
                                          "nan",
                                          "inf"};
  for (const std::string& bid : texts)
    for (const std::string& ask : texts)
      EXPECT_EQ(derived::MidText(bid, ask), MidByDoubles(bid, ask)) << "bid '" << bid << "' ask '" << ask << "'";
}

TEST(DerivedNumbers, MidTextOfRandomPlainPricesMatchesTheRuleInDoubles) {
  // 1 to 9 integer digits (leading zeros too) and 0 to 10 decimals: inside
  // the integer path and past its digit bound, asks with fewer and more
  // decimals than the bid, sums odd and even.
  std::mt19937_64 random(20240611);
  auto price = [&] {
    std::string text;
    const int integerDigits = 1 + static_cast<int>(random() % 9);
    const int decimals = static_cast<int>(random() % 11);
    for (int i = 0; i < integerDigits; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    if (decimals > 0 || random() % 8 == 0) text.push_back('.');
    for (int i = 0; i < decimals; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    return text;
  };
  int mismatches = 0;
  for (int n = 0; n < 300000 && mismatches < 10; ++n) {
    const std::string bid = price();
    const std::string ask = price();
    const std::string expected = MidByDoubles(bid, ask);
    const std::string mid = derived::MidText(bid, ask);
    if (mid == expected) continue;
    ++mismatches;
    ADD_FAILURE() << "bid " << bid << " ask " << ask << ": " << mid << ", expected " << expected;
  }
}

}  // namespace CV_TEST_NS
