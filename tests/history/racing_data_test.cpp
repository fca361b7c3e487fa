// Race keys and the subscription protocol the racing objects share: the
// registry of gadgets, item subscriptions made once and released when the
// last gadget leaves, symbols requested when missing, and lifetime.
#include <gtest/gtest.h>

#include "history/racing/racing_data.h"
#include "racing_fixture.h"

namespace racingtest {
namespace CV_TEST_NS {

TEST(RaceKeys, ParseAndFormat) {
  struct Case {
    const char* code;
    int key;
  };
  // RA: the pool letter right after the 'R' does not count; R3QP is QP, not P.
  const Case cases[] = {{"R3A", 3}, {"R3QP", 33}, {"R3W.1", 63}, {"R3P.1", 93}, {"R12W.5", 72},
                        {"R3", 0},  {"RA", 0},    {"", 0},       {"R14A", 14},  {"R3X", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseRaceItem(c.code), c.key) << c.code;

  // Formatting cannot bring a runner back and writes .1 for W and P. The last key is 119 = 90 +
  // 29; 120 already gives an empty text.
  const std::pair<unsigned, const char*> formats[] = {{3, "R3A"},    {33, "R3QP"},    {63, "R3W.1"},
                                                      {93, "R3P.1"}, {119, "R29P.1"}, {120, ""}};
  for (const auto& [key, text] : formats) EXPECT_EQ(FormatRaceItem(key), text) << key;
  // A race number past 16 bits does not wrap round into a small race.
  EXPECT_EQ(ParseRaceItem("R65539A"), 0);
  EXPECT_EQ(ParseRaceItem("R99999999999A"), 0);
}

class RacingDataTest : public RacingFixture {};

// Cell 16 of the 14 by 14 matrix is row 2, column 2, as (16 - 1) / 14 and (16 - 1) % 14 are both
// 1. Its row value comes from race 3's A record, its column value from race 4's. The estimate is
// 2.0 × 5.0 × 0.1 = 1.0, which 1.5 exceeds by 50 %.
TEST_F(RacingDataTest, TwoGadgetsOnOneNumberBothHearAndOneLeavingKeepsTheOther) {
  AddMeeting(3, 4);
  CHorsePairData pairs;
  auto a = std::make_shared<GadgetLog>();
  auto b = std::make_shared<GadgetLog>();
  pairs.Watch("R3A", 16, MakeGadget(1, a));
  pairs.Watch("R3A", 16, MakeGadget(2, b));
  ASSERT_TRUE(SendRecord(RaceItem(3) + 568 + 2, "2.0"));
  ASSERT_TRUE(SendRecord(RaceItem(4) + 568 + 2, "5.0"));
  ASSERT_TRUE(SendRecord(MatrixItem(3) + 16, "1.5"));
  EXPECT_EQ(a->Texts(), std::vector<std::string>{"1.5|50.0"});
  EXPECT_EQ(b->Texts(), std::vector<std::string>{"1.5|50.0"});

  // The probe matches by client id and tag and has a log of its own, so its own destruction does
  // not count in a->destroyed.
  pairs.Unwatch("R3A", 16, Probe(1));
  EXPECT_EQ(a->destroyed, 1);
  EXPECT_TRUE(IsRecordWatched(MatrixItem(3) + 16));
  ASSERT_TRUE(SendRecord(MatrixItem(3) + 16, "2.0"));
  EXPECT_EQ(a->calls.size(), 1u);
  EXPECT_EQ(b->Texts(), (std::vector<std::string>{"1.5|50.0", "2.0|100.0"}));
}

TEST_F(RacingDataTest, TheLastGadgetLeavingReleasesEveryRace) {
  AddMeeting(2, 6);
  CHorsePairData pairs;
  auto log = std::make_shared<GadgetLog>();
  pairs.Watch("R3A", 1, MakeGadget(1, log));
  // The tag makes this gadget unequal to the first, which has the same client id.
  pairs.Watch("R5A", 1, MakeGadget(1, log, 1));
  // Race 3: its horses, race 4's horses, its 196 cells; the same for race 5.
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 2 * (14 + 14 + 196));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 568));
  EXPECT_TRUE(IsRecordWatched(MatrixItem(5) + 196));

  pairs.Unwatch("R3A", 1, Probe(1));
  EXPECT_TRUE(IsRecordWatched(RaceItem(3) + 568)) << "race 5's gadget still holds everything";
  pairs.Unwatch("R5A", 1, Probe(1, 1));
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 0);
  // The ids take in both ends of the ranges: 568 is horse 1, 594 = 568 + 2 × 13 is horse 14, and
  // the cells run from 1 to 196.
  for (int32_t id : {RaceItem(3) + 568, RaceItem(4) + 594, MatrixItem(3) + 1, RaceItem(5) + 568, RaceItem(6) + 568,
                     MatrixItem(5) + 196})
    EXPECT_FALSE(IsRecordWatched(id)) << id;
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
}

TEST_F(RacingDataTest, RefusedCodesSubscribeNothingAndFreeTheWatcher) {
  AddMeeting(1, 14);
  CHorsePairData pairs;
  CHorseRaceData race(0);
  CHorseOddsData odds;
  auto log = std::make_shared<GadgetLog>();
  EXPECT_EQ(pairs.Watch("R15A", 1, MakeGadget(1, log)), 0);
  EXPECT_EQ(pairs.Watch("RA", 1, MakeGadget(1, log)), 0);
  EXPECT_EQ(race.Watch("R3QP", 100, MakeGadget(1, log)), 0);  // key 33: no race 1-14
  EXPECT_EQ(odds.Watch("R3X", 501, MakeGadget(1, log)), 0);
  EXPECT_EQ(odds.Watch("R50P.1", 501, MakeGadget(1, log)), 0);  // key 140: no pool
  // Watch owns the gadget from the call on, so a refused one is destroyed, not handed back: five
  // refusals, five destructions.
  EXPECT_EQ(log->destroyed, 5);
  EXPECT_EQ(pairs.GetSubscriberCount() + race.GetSubscriberCount() + odds.GetSubscriberCount(), 0);
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
  EXPECT_EQ(pairs.Unwatch("R15A", 1, Probe(1)), 0);
}

TEST_F(RacingDataTest, AMissingSymbolIsRequestedAndSubscribedWhenItArrives) {
  CHorsePairData pairs;
  auto log = std::make_shared<GadgetLog>();
  pairs.Watch("R3A", 16, MakeGadget(1, log));
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 0);
  // One gadget on race 3 needs three symbols: the A records of races 3 and 4 and the matrix.
  ASSERT_TRUE(AnswerSymbol("R3A", RaceItem(3)));
  ASSERT_TRUE(AnswerSymbol("R4A", RaceItem(4)));
  ASSERT_TRUE(AnswerSymbol("JC3D1", MatrixItem(3)));
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 14 + 14 + 196);
  EXPECT_TRUE(IsRecordWatched(RaceItem(4) + 568 + 26));
  // A second gadget of the race asks for nothing more.
  const size_t asked = directory->sent.size();
  pairs.Watch("R3A", 17, MakeGadget(1, log, 1));
  EXPECT_EQ(directory->sent.size(), asked);
  // The object itself is the item's single watcher and passes values on, so a second gadget adds
  // none.
  EXPECT_EQ(RecordWatchers(RaceItem(3) + 568), 1);
}

TEST_F(RacingDataTest, ARefusedSymbolSubscribesNoItemsByItsEmptyItemId) {
  CHorsePairData pairs;
  auto log = std::make_shared<GadgetLog>();
  pairs.Watch("R3A", 16, MakeGadget(1, log));
  ASSERT_TRUE(RefuseSymbol("R3A"));
  ASSERT_TRUE(RefuseSymbol("JC3D1"));
  // R4A is left unanswered, so none of the three symbols has brought a usable item id.
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 0);
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
}

TEST_F(RacingDataTest, ASymbolArrivingAfterTheRaceWasReleasedSubscribesNothing) {
  CHorsePairData pairs;
  auto log = std::make_shared<GadgetLog>();
  pairs.Watch("R3A", 16, MakeGadget(1, log));
  pairs.Unwatch("R3A", 16, Probe(1));
  // The pending requests went with the release: a late answer finds nobody.
  AnswerSymbol("R3A", RaceItem(3));
  // The fixture still keeps the sent request, so the reply above does go in, under an id that is
  // no longer pending.
  EXPECT_EQ(pairs.GetItemSubscriptionCount(), 0);
  EXPECT_EQ(directory->GetPendingCount(), 0);
}

TEST_F(RacingDataTest, DeletingAnObjectTakesItsItemWatchersAndRequestsWithIt) {
  AddMeeting(3, 4);
  // Held by pointer so that it can die while the table and the directory still live and can be
  // inspected.
  auto pairs = std::make_unique<CHorsePairData>();
  auto log = std::make_shared<GadgetLog>();
  pairs->Watch("R3A", 16, MakeGadget(1, log));
  pairs->Watch("R9A", 16, MakeGadget(1, log, 1));  // race 9 is not known: requested
  // Without this check the zero after the deletion would prove nothing.
  ASSERT_GT(directory->GetPendingCount(), 0);
  pairs.reset();
  EXPECT_EQ(log->destroyed, 2);
  EXPECT_EQ(table->GetAttachCount(CQuoteItemTable::kRecordArray), 0);
  EXPECT_EQ(directory->GetPendingCount(), 0);
  // A value now reaches no freed object.
  EXPECT_TRUE(SendRecord(MatrixItem(3) + 16, "1.5"));
}

TEST_F(RacingDataTest, AGadgetLeavingFromInsideItsOwnNotificationIsSafe) {
  AddMeeting(3, 4);
  CHorsePairData pairs;
  auto a = std::make_shared<GadgetLog>();
  auto b = std::make_shared<GadgetLog>();
  auto first = MakeGadget(1, a);
  // The callback removes the other gadget, client 2, while the first is still being told, so the
  // notifying loop must survive a change of its list.
  first->onValue = [&] { pairs.Unwatch("R3A", 16, Probe(2)); };
  pairs.Watch("R3A", 16, std::move(first));
  pairs.Watch("R3A", 16, MakeGadget(2, b));
  SendRecord(RaceItem(3) + 570, "2.0");
  SendRecord(RaceItem(4) + 570, "5.0");
  SendRecord(MatrixItem(3) + 16, "1.5");
  // The two horse values send nothing, as the cell has no value yet; the matrix value completes
  // it.
  EXPECT_EQ(a->calls.size(), 1u);
  EXPECT_TRUE(b->calls.empty()) << "removed before its turn";
  EXPECT_EQ(b->destroyed, 1);
}

}  // namespace CV_TEST_NS
}  // namespace racingtest
