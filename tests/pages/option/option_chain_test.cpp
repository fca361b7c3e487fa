#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pages/option/option_chain.h"

namespace CV_TEST_NS {

// Two strikes; fields: strike, bid, bid volume, volume, high, low, open
// interest (the bid before its volume, as the feed sends it).
constexpr const char* kFieldChars = "02S00106!12618424530I36";

std::string Record(const char* strike, const char* bid, const char* bidVolume, const char* volume, const char* high,
                   const char* low, const char* interest) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%-6s%6s%6s%6s%6s%6s%8s", strike, bid, bidVolume, volume, high, low, interest);
  return buffer;
}

struct ChainFixture : IOptionStrikeSink {
  CGridCore chain;
  CGridCore table;
  COptionChain model{chain, table, this};
  std::vector<std::pair<std::string, int>> strikes;
  ChainFixture() { model.Setup(COptionChain::CTexts{}, 31); }
  void OnStrike(const std::string& strike, int row) override { strikes.emplace_back(strike, row); }
};

TEST(OptionLayoutTest, GroupsAndClosingPair) {
  const std::vector<COptionField> expected = {{'S', 0},  {'1', 6},  {'!', 12}, {'6', 18},
                                              {'4', 24}, {'5', 30}, {'I', 36}, {255, 44}};
  EXPECT_EQ(ParseOptionLayout(std::string_view(kFieldChars).substr(2)), expected);
  // An incomplete group is left out; nothing gives the closing pair alone.
  EXPECT_EQ(ParseOptionLayout("S00I1"), (std::vector<COptionField>{{'S', 0}, {255, 8}}));
  EXPECT_EQ(ParseOptionLayout(""), (std::vector<COptionField>{{255, 8}}));
  EXPECT_EQ(OptionStrikeCount("A0S00"), 100);
  EXPECT_EQ(OptionStrikeCount("?0S00"), -1);
}

TEST(OptionChainTest, LoadLayoutSetsRowsAndItems) {
  ChainFixture f;
  EXPECT_EQ(f.model.LoadLayout(kFieldChars), 4);
  EXPECT_EQ(f.chain.RowCount(), 3);  // captions and two strikes
  EXPECT_EQ(f.model.FieldCount(), 7);
  EXPECT_EQ(f.chain.Value(0, 1), "Call Option");
  EXPECT_EQ(f.chain.Value(0, 10), "Put Option");
  EXPECT_EQ(f.chain.Value(1, 9), "Strike");
  EXPECT_EQ(f.chain.Value(1, 17), "O.I");
  // A count that is not a two-character number: no strike rows, no items.
  EXPECT_EQ(f.model.LoadLayout("??S00"), 0);
  EXPECT_EQ(f.chain.RowCount(), 1);
}

TEST(OptionChainTest, SeriesRecordsFillBothSides) {
  ChainFixture f;
  f.model.LoadLayout(kFieldChars);
  f.model.ParseRowRecord(Record("22000C", "12.5", "30", "100", "15.0", "10.0", "500"), 0);
  f.model.ParseRowRecord(Record("22000P", "8.5", "7", "0", "9.0", "(8.0)", "40"), 1);
  const struct {
    int column;
    const char* text;
  } cells[] = {
      {9, "22000"},
      {6, "(30)12.5"},
      {3, "100"},
      {8, "15.0/10.0"},
      {1, "500"},
      // Put side: mirrored; a volume of 0 shows empty, brackets go.
      {11, "(7) 8.5"},
      {15, ""},
      {10, "9.0/8.0"},
      {17, "40"},
  };
  for (const auto& c : cells) EXPECT_EQ(f.chain.Value(2, c.column), c.text) << c.column;
  EXPECT_EQ(f.strikes, (std::vector<std::pair<std::string, int>>{{"22000", 2}, {"22000", 2}}));
  EXPECT_EQ(f.model.CallTotal(), 100);
  EXPECT_EQ(f.model.PutTotal(), 0);
}

TEST(OptionChainTest, TwoPartCellForms) {
  const struct {
    const char* fieldChars;
    std::string record;
    int column;
    const char* text;
  } cases[] = {
      // Bid volume before the bid: part 1 "/" part 2.
      {"01!00106", "    30  12.5  ", 6, "30/12.5"},
      // Bid and volume both 0: empty.
      {"01100!06", "     0     0  ", 6, ""},
      // Low before high still shows high "/" low.
      {"01500406", "   9.5  12.0  ", 8, "12.0/9.5"},
      // Last price then its volume: the volume in brackets, five wide.
      {"01300706", "  12.5     7  ", 5, "12.5  (7)"},
      // Ask then its volume.
      {"01200@06", "  12.5    10  ", 7, "12.5 (10)"},
      // A repeated bid volume joins the cell's other half.
      {"01100!06!12", "  12.5    30    31  ", 6, "(31)   0"},
      // A field past the record's end is skipped.
      {"01S00I06", "22000", 9, "22000"},
  };
  for (const auto& c : cases) {
    ChainFixture f;
    f.model.LoadLayout(c.fieldChars);
    f.model.ParseRowRecord(c.record, 0);
    EXPECT_EQ(f.chain.Value(2, c.column), c.text) << c.fieldChars;
  }
}

TEST(OptionChainTest, RecordBeyondTheRowsIsDropped) {
  ChainFixture f;
  f.model.LoadLayout(kFieldChars);
  f.model.ParseRowRecord(Record("23000C", "1", "1", "5", "1", "1", "1"), 4);  // row 4 of 3
  EXPECT_EQ(f.chain.RowCount(), 3);
  EXPECT_TRUE(f.strikes.empty());
}

// The largest volume's and interest's rows and the totals, kept as records
// arrive, against the numbers counted afresh: ties go to the first row, a
// largest that falls gives way, zeros mark nothing.
TEST(OptionChainTest, TotalsAndLargestRowsFollowEveryRecord) {
  ChainFixture f;
  f.model.LoadLayout("06S00106!12618424530I36");
  constexpr int kStrikes = 6;
  std::vector<int> volume(kStrikes * 2, 0), interest(kStrikes * 2, 0);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> series(0, kStrikes * 2 - 1), number(0, 12);
  for (int step = 0; step < 3000; ++step) {
    const int i = series(random);
    volume[static_cast<size_t>(i)] = number(random);
    interest[static_cast<size_t>(i)] = number(random);
    const std::string v = std::to_string(volume[static_cast<size_t>(i)]);
    const std::string oi = std::to_string(interest[static_cast<size_t>(i)]);
    f.model.ParseRowRecord(Record(i % 2 ? "22000P" : "22000C", "1", "1", v.c_str(), "1", "1", oi.c_str()), i);
    // Row of series i: strikes from row 2, calls even, puts odd.
    auto largest = [&](const std::vector<int>& numbers, int side) {
      int row = 0, best = 0;
      for (int k = side; k < kStrikes * 2; k += 2)
        if (numbers[static_cast<size_t>(k)] > best) best = numbers[static_cast<size_t>(k)], row = k / 2 + 2;
      return row;
    };
    auto total = [&](int side) {
      int sum = 0;
      for (int k = side; k < kStrikes * 2; k += 2) sum += volume[static_cast<size_t>(k)];
      return sum;
    };
    ASSERT_EQ(f.model.LargestCallVolumeRow(), largest(volume, 0)) << step;
    ASSERT_EQ(f.model.LargestPutVolumeRow(), largest(volume, 1)) << step;
    ASSERT_EQ(f.model.LargestCallInterestRow(), largest(interest, 0)) << step;
    ASSERT_EQ(f.model.LargestPutInterestRow(), largest(interest, 1)) << step;
    ASSERT_EQ(f.model.CallTotal(), total(0)) << step;
    ASSERT_EQ(f.model.PutTotal(), total(1)) << step;
  }
}

TEST(OptionChainTest, HighlightsFollowTheLargestAndTheMode) {
  ChainFixture f;
  f.model.LoadLayout(kFieldChars);
  f.model.ParseRowRecord(Record("22000C", "1", "1", "100", "1", "1", "50"), 0);
  f.model.ParseRowRecord(Record("22200C", "1", "1", "300", "1", "1", "20"), 2);
  EXPECT_EQ(f.model.LargestCallVolumeRow(), 3);
  EXPECT_EQ(f.model.LargestCallInterestRow(), 2);
  EXPECT_EQ(f.model.CallTotal(), 400);
  EXPECT_EQ(f.chain.Look(3, 3).textColor, (CGridColor{255, 0, 0}));
  EXPECT_EQ(f.chain.Look(2, 3).textColor, (CGridColor{0, 0, 0}));

  f.model.UpdateAnalysisCell(2, 1, "0.25");
  f.model.SetMode(1);
  EXPECT_EQ(f.chain.Value(2, 1), "0.25");
  EXPECT_EQ(f.chain.Value(3, 3), "");
  EXPECT_TRUE(f.chain.IsColHidden(8));
  // In Analysis mode the next record marks nothing red.
  f.model.ParseRowRecord(Record("22200C", "1", "1", "301", "1", "1", "20"), 2);
  EXPECT_EQ(f.chain.Look(3, 3).textColor, (CGridColor{0, 0, 0}));
  EXPECT_EQ(f.chain.Value(3, 3), "");
  f.model.SetMode(0);
  EXPECT_EQ(f.chain.Value(3, 3), "301");
  EXPECT_EQ(f.chain.Value(2, 1), "50");
  EXPECT_FALSE(f.chain.IsColHidden(8));
}

TEST(OptionChainTest, UnderlyingRowsAndSpread) {
  ChainFixture f;
  f.model.UpdateUnderlyingCell("21950", 1, 6);
  EXPECT_EQ(f.table.Value(2, 10), "");
  f.model.UpdateUnderlyingCell("21980", 2, 6);
  EXPECT_EQ(f.table.Value(2, 10), "30");
  f.model.UpdateUnderlyingCell("21900", 1, 6);
  EXPECT_EQ(f.table.Value(2, 10), "80");
  EXPECT_EQ(f.table.Value(1, 6), "21900");
  EXPECT_EQ(f.table.Value(1, 0), "Cash");
}

TEST(OptionChainTest, ExportAndCopyBytes) {
  ChainFixture f;
  f.model.LoadLayout("01S00406512");
  f.model.ParseRowRecord("22000  15.0  10.0   ", 0);
  // Hand-written: the band line, captions, one strike row; "/" as "\",
  // every cell followed by a comma, LF only.
  const std::string expected =
      ",,,,Call Option,,,,,,,,Put Option\n"
      "O.I,P.Close/Open,Vol,R.Chg,L.Trade (V),(V) Bid,Ask (V),High/Low,Strike,High/Low,(V) Bid,Ask (V),"
      "L.Trade (V),R.Chg,Vol,P.Close/Open,O.I,\n"
      ",,,,,,,15.0\\10.0,22000,,,,,,,,,\n";
  std::string fixed = expected;
  // Captions carry "/" too: the export replaces them as well.
  for (size_t at = fixed.find("P.Close/Open"); at != std::string::npos; at = fixed.find("P.Close/Open", at))
    fixed.replace(at + 7, 1, "\\");
  for (size_t at = fixed.find("High/Low"); at != std::string::npos; at = fixed.find("High/Low", at))
    fixed.replace(at + 4, 1, "\\");
  EXPECT_EQ(f.model.ExportText(), fixed);
  EXPECT_EQ(f.model.CopyText({2}, {8, 9}), "15.0/10.0,22000,\n");
  EXPECT_EQ(f.model.CopyText({1, 2}, {9}), "Strike,\n22000,\n");
}

TEST(OptionChainTest, ClearChainEmptiesCellsAndTotals) {
  ChainFixture f;
  f.model.LoadLayout(kFieldChars);
  f.model.ParseRowRecord(Record("22000C", "1", "1", "100", "1", "1", "50"), 0);
  f.model.UpdateUnderlyingCell("21900", 1, 6);
  f.model.ClearChain();
  EXPECT_EQ(f.chain.Value(2, 3), "");
  EXPECT_EQ(f.table.Value(1, 6), "");
  EXPECT_EQ(f.model.CallTotal(), 0);
  EXPECT_EQ(f.chain.Value(1, 9), "Strike");
}

TEST(OptionThrottleTest, ThreeQuickUpdatesShowFirstAndLast) {
  uint32_t now = 10000;
  COptionThrottle throttle([&] { return now; });
  EXPECT_TRUE(throttle.Offer(5, "HSI22000A5", 0, 2, "first"));
  now += 100;
  EXPECT_FALSE(throttle.Offer(5, "HSI22000A5", 0, 2, "second"));
  now += 100;
  EXPECT_FALSE(throttle.Offer(5, "HSI22000A5", 0, 2, "third"));
  EXPECT_EQ(throttle.PendingCount(), 1u);
  const uint32_t third = now;
  now = third + 800;  // not more than 800 ms yet
  EXPECT_TRUE(throttle.TakeDue().empty());
  now = third + 1000;
  const auto due = throttle.TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0], (std::pair<uint32_t, std::string>{5, "third"}));
  // Applying from the timer keeps the last-applied time: 400 ms after the
  // first the next value shows at once.
  EXPECT_TRUE(throttle.Offer(5, "HSI22000A5", 0, 2, "later"));
  // Another key is throttled on its own.
  EXPECT_TRUE(throttle.Offer(6, "HSI22000M5", 0, 2, "put"));
}

// A pending value comes back whole whatever its series code's length (the
// code is cut at 20 characters in the pending text), and an empty one is
// dropped.
TEST(OptionThrottleTest, PendingValuesComeBackWholeForAnyCode) {
  uint32_t now = 0x1234abcdu;
  COptionThrottle throttle([&] { return now; });
  const std::string codes[] = {"", "A", std::string(20, 'C'), std::string(25, 'L'), "E"};
  for (uint32_t key = 1; key <= 5; ++key) EXPECT_TRUE(throttle.Offer(key, codes[key - 1], 0x1F, 2, "shown"));
  now += 10;
  for (uint32_t key = 1; key <= 4; ++key)
    EXPECT_FALSE(throttle.Offer(key, codes[key - 1], 0x1F, 2, "pending " + codes[key - 1]));
  EXPECT_FALSE(throttle.Offer(5, codes[4], 0x1F, 2, ""));
  now += 900;
  auto due = throttle.TakeDue();
  std::sort(due.begin(), due.end());
  ASSERT_EQ(due.size(), 4u);
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(due[i], (std::pair<uint32_t, std::string>{static_cast<uint32_t>(i + 1), "pending " + codes[i]}));
  EXPECT_EQ(throttle.PendingCount(), 0u);
}

TEST(OptionThrottleTest, PendingOvertakenOrWrappedTick) {
  uint32_t now = 0xFFFFFF00u;
  COptionThrottle throttle([&] { return now; });
  EXPECT_TRUE(throttle.Offer(1, "A", 0, 2, "a"));
  now += 50;
  EXPECT_FALSE(throttle.Offer(1, "A", 0, 2, "b"));
  // Overtaken: a value shown after the pending one drops it.
  now += 400;  // wraps past zero
  EXPECT_TRUE(throttle.Offer(1, "A", 0, 2, "c"));
  now += 1000;
  EXPECT_TRUE(throttle.TakeDue().empty());
  EXPECT_EQ(throttle.PendingCount(), 0u);
  // Long after the last shown: at once.
  EXPECT_TRUE(throttle.Offer(1, "A", 0, 2, "d"));
}

}  // namespace CV_TEST_NS
