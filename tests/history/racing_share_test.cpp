// The share of a combination in its pool: codes, amounts and share texts,
// pushes to later gadgets, recomputation on a new total, and release.
#include <gtest/gtest.h>

#include "history/racing/horse_share_table.h"
#include "racing_fixture.h"

namespace racingtest {
namespace CV_TEST_NS {

// Checks how a combination's share in its betting pool is worked out and delivered to gadgets. The
// first tests cover the pure helpers: pool codes to numeric keys, amount texts to numbers, and
// amount over total to a short percentage text. The fixture tests then run the whole path: a
// gadget is registered for a pool code and number, the table subscribes to the combination's
// amount field and to the pool's total record, and a change in either one pushes a new text. The
// total is shared by all combinations of a race's pool and stays subscribed after their gadgets
// are gone.
TEST(ShareCodes, ParseFormatAndCombinations) {
  // A key is the race number plus 0 for W, 100 for P, 200 for Q and 300 for QP, so R3QP gives 303.
  // A code without a race number or a known pool gives 0, which is therefore no valid key.
  const std::pair<const char*, int> parse[] = {{"R3W", 3}, {"R3P", 103}, {"R3Q", 203}, {"R3QP", 303},
                                               {"R3X", 0}, {"RW", 0},    {"R12W", 12}, {"", 0}};
  for (const auto& [code, key] : parse) EXPECT_EQ(CHorseShareTable::ParseShareCode(code), key) << code;
  for (uint16_t key : {3, 103, 203, 303, 12})
    EXPECT_EQ(CHorseShareTable::ParseShareCode(CHorseShareTable::FormatShareCode(key)), key);
  EXPECT_EQ(CHorseShareTable::CombinationCode("R3W", 5), PadSymbolCode("R3W.5"));
  // A pair is packed as first * 100 + second: 102 is 1.2 and 1314 is 13.14. Blanks after the pool
  // code must not end up inside the combination code.
  EXPECT_EQ(CHorseShareTable::CombinationCode("R3Q  ", 102), PadSymbolCode("R3Q1.2"));
  EXPECT_EQ(CHorseShareTable::CombinationCode("R3QP", 1314), PadSymbolCode("R3QP13.14"));
}

TEST(ShareCodes, AmountsAndShareTexts) {
  EXPECT_EQ(CHorseShareTable::ParseAmount("$1,234,567"), 1234567);
  EXPECT_EQ(CHorseShareTable::ParseAmount("12,345.5"), 12345.5);
  EXPECT_EQ(CHorseShareTable::ParseAmount("n/a"), 0);
  struct Case {
    double amount, total;
    const char* text;
  };
  // The percentage is written out and then cut to four characters, so a full share of 100.00 ends
  // in a bare point.
  const Case cases[] = {
      {123456, 1000000, "12.3"},  // 12.35 cut to four characters
      {55000, 1000000, "5.50"},
      {1000000, 1000000, "100."},
      {0, 1000000, ""},  // a share of 0 shows nothing
      {5, 0, ""},        // no total yet
  };
  for (const Case& c : cases) EXPECT_EQ(CHorseShareTable::ShareText(c.amount, c.total), c.text) << c.amount;
}

class ShareTableTest : public RacingFixture {
 protected:
  void SetUp() override {
    RacingFixture::SetUp();
    AddSymbol("R3A", RaceItem(3));
    AddSymbol("R3QP", QpItem(3));
    // R3W.10 and R3QP1.2 are left out on purpose: tests below need combinations that have no
    // amount item.
    AddSymbol("R3W.5", 500, "36");
    AddSymbol("R3W.6", 600, "36");
    AddSymbol("R3Q1.2", 700, "36");
  }
  // The pool's amount of a horse, as the feed sends it (character '6').
  void Amount(const std::string& code, const std::string& value) {
    table->SetFieldValue(PadSymbolCode(code), '6', value, 2);
  }
};

TEST_F(ShareTableTest, SharesFollowTheAmountAndTheTotal) {
  CHorseShareTable shares;
  auto first = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(1, first));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 559)) << "the W pool's total";
  ASSERT_TRUE(SendRecord(RaceItem(3) + 559, "$1,000,000"));
  EXPECT_EQ(shares.GetTotal(3), 1000000);
  // Drops whatever registration and the total have pushed, so that the next check sees the
  // amount's push.
  first->Clear();
  Amount("R3W.5", "123,456");
  ASSERT_FALSE(first->calls.empty());
  EXPECT_EQ(first->calls.back().text, "12.3");
  EXPECT_EQ(first->calls.back().key, PadSymbolCode("R3W.5"));

  // A second gadget gets the current share at once, with update kind 0.
  auto second = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(2, second));
  ASSERT_EQ(second->calls.size(), 1u);
  EXPECT_EQ(second->calls[0].text, "12.3");
  EXPECT_EQ(second->calls[0].kind, 0);

  // A new total recomputes; the same total again does not.
  first->Clear();
  second->Clear();
  ASSERT_TRUE(SendRecord(RaceItem(3) + 559, "$2,000,000"));
  // 123,456 of 2,000,000 is 6.1728%, cut to 6.17.
  EXPECT_EQ(first->Texts(), std::vector<std::string>{"6.17"});
  EXPECT_EQ(second->Texts(), std::vector<std::string>{"6.17"});
  first->Clear();
  // Written without the dollar sign and sent with another update kind, yet it parses to the same
  // number, so nothing is pushed.
  ASSERT_TRUE(SendRecord(RaceItem(3) + 559, "2,000,000", 1));
  EXPECT_TRUE(first->calls.empty());
  // A total of 0 or no number is ignored.
  ASSERT_TRUE(SendRecord(RaceItem(3) + 559, "0"));
  EXPECT_EQ(shares.GetTotal(3), 2000000);
}

TEST_F(ShareTableTest, AnEqualGadgetStandsForTheNewOne) {
  CHorseShareTable shares;
  auto log = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(1, log));
  const size_t before = log->calls.size();
  auto again = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(1, again));
  // The table owns the gadget it is handed, so it has to destroy the one it does not keep.
  EXPECT_EQ(again->destroyed, 1);
  EXPECT_TRUE(again->calls.empty());
  EXPECT_EQ(shares.GetWatcherCount(3, 5), 1);
  EXPECT_EQ(log->calls.size(), before + 1) << "the registered one took the push";
  EXPECT_EQ(log->calls.back().kind, 0);
}

TEST_F(ShareTableTest, ARecomputeSkipsACombinationWithoutAnAmountItem) {
  CHorseShareTable shares;
  auto five = std::make_shared<GadgetLog>();
  auto six = std::make_shared<GadgetLog>();
  auto seven = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(1, five));
  // The numbers 10 and 6 keep these gadgets distinct from the first although all three share the
  // id 1.
  shares.StartWatching("R3W", 10, MakeGadget(1, seven, 10));  // no symbol yet: no amount item
  shares.StartWatching("R3W", 6, MakeGadget(1, six, 6));
  Amount("R3W.5", "100,000");
  Amount("R3W.6", "250,000");
  five->Clear();
  six->Clear();
  // R3W.10 sorts first: it must not stop the walk.
  ASSERT_TRUE(SendRecord(RaceItem(3) + 559, "1,000,000"));
  EXPECT_EQ(five->Texts(), std::vector<std::string>{"10.0"});
  EXPECT_EQ(six->Texts(), std::vector<std::string>{"25.0"});
  EXPECT_TRUE(seven->calls.empty());
}

TEST_F(ShareTableTest, PairPoolsUseTheirOwnTotals) {
  CHorseShareTable shares;
  auto q = std::make_shared<GadgetLog>();
  auto qp = std::make_shared<GadgetLog>();
  shares.StartWatching("R3Q", 102, MakeGadget(1, q));
  shares.StartWatching("R3QP", 102, MakeGadget(1, qp, 1));  // R3QP1.2 is not known: no amount ever
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 422));
  EXPECT_TRUE(IsRecordWatched(QpItem(3) + 1));
  // Each pair pool has its own total: Q's is in the race item, QP's in a separate item. For Q,
  // 50,000 of 500,000 gives 10.0.
  SendRecord(RaceItem(3) + 422, "500,000");
  SendRecord(QpItem(3) + 1, "800,000");
  EXPECT_EQ(shares.GetTotal(203), 500000);
  EXPECT_EQ(shares.GetTotal(303), 800000);
  table->SetFieldValue(PadSymbolCode("R3Q1.2"), '6', "50,000", 2);
  EXPECT_EQ(q->calls.back().text, "10.0");
  EXPECT_TRUE(qp->calls.empty());
}

TEST_F(ShareTableTest, StoppingTheLastGadgetReleasesTheItemButNotTheTotal) {
  CHorseShareTable shares;
  auto a = std::make_shared<GadgetLog>();
  auto b = std::make_shared<GadgetLog>();
  shares.StartWatching("R3W", 5, MakeGadget(1, a));
  shares.StartWatching("R3W", 5, MakeGadget(2, b));
  shares.StartWatching("R3W", 6, MakeGadget(3, b));
  // Three gadgets on two horses still need only one subscription, because the total belongs to the
  // pool.
  EXPECT_EQ(RecordWatchers(RaceItem(3) + 559), 1) << "one total subscription for the race's pool";
  const std::string item = PadSymbolCode("R3W.5");
  ASSERT_GE(table->FindField(item, CHorseShareTable::kAmountField), 0);
  shares.StopWatching("R3W", 5, Probe(1));
  EXPECT_EQ(a->destroyed, 1);
  EXPECT_EQ(shares.GetWatcherCount(3, 5), 1);
  shares.StopWatching("R3W", 5, Probe(2));
  EXPECT_EQ(shares.GetWatcherCount(3, 5), 0);
  // The field is looked up again because the release may have removed the item. Both outcomes
  // pass: no item, or an item without watchers.
  const int idx = table->FindField(item, CHorseShareTable::kAmountField);
  const CQuoteItem* amount = idx >= 0 ? table->GetItem(CQuoteItemTable::kDerivedArray, idx) : nullptr;
  EXPECT_TRUE(!amount || amount->GetWatcherCount() == 0);
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 559));
}

TEST_F(ShareTableTest, RefusedCodesAndNumbers) {
  CHorseShareTable shares;
  auto log = std::make_shared<GadgetLog>();
  EXPECT_EQ(shares.StartWatching("R3X", 5, MakeGadget(1, log)), 0);  // no pool letter
  EXPECT_EQ(shares.StartWatching("R3W", 0, MakeGadget(1, log)), 0);  // 0 is the total's key
  // Refused gadgets are destroyed too, one per call, and the two checks below show that no
  // subscription or pending symbol lookup is left behind.
  EXPECT_EQ(log->destroyed, 2);
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
  EXPECT_EQ(directory->GetPendingCount(), 0);
}

}  // namespace CV_TEST_NS
}  // namespace racingtest
