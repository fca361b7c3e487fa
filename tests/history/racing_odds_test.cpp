// Odds of a race's pools: values split into slots, the favourite, the five
// largest values of the current and earlier periods, and the pool tables.
#include <gtest/gtest.h>

#include <set>

#include "history/racing/horse_odds_data.h"
#include "racing_fixture.h"

namespace racingtest {
namespace CV_TEST_NS {

// W keys start at 60, so race 3 is 63; an A key is the bare race number.
constexpr uint16_t kRace3Win = 63;
constexpr uint16_t kRace3A = 3;

TEST(RacePoolTables, PairsAndRecords) {
  const std::vector<RacePoolEntry>* qp = GetRacePoolTable(33);
  const std::vector<RacePoolEntry>* a = GetRacePoolTable(3);
  ASSERT_TRUE(qp && a);
  EXPECT_EQ(qp->size(), 91u);
  EXPECT_EQ(a->size(), 93u);
  // Every pair of 14 horses once in QP; each record's entries run together.
  std::set<std::pair<int, int>> pairs;
  std::set<int> offsets;
  int previous = -1;
  for (const RacePoolEntry& e : *qp) {
    EXPECT_EQ(e.kind, 1);
    pairs.insert({e.firstHorse, e.secondHorse});
    // A change of record starts a new run. If its offset is already in the set, the record's
    // entries are not adjacent and the insert fails.
    if (e.word != previous) {
      EXPECT_TRUE(offsets.insert(e.word).second) << "record " << e.word << " split";
    }
    previous = e.word;
  }
  EXPECT_EQ(pairs.size(), 91u);
  EXPECT_EQ(offsets.size(), 28u);
  std::vector<std::pair<int, int>> r444;
  for (const RacePoolEntry& e : *a)
    if (e.word == 444) r444.push_back({e.firstHorse, e.secondHorse});
  // The order counts: these are the pairs of the record's four values from left to right, so the
  // first value belongs to 10-8.
  EXPECT_EQ(r444, (std::vector<std::pair<int, int>>{{10, 8}, {10, 9}, {8, 10}, {9, 10}}));
  const std::vector<RacePoolEntry>* w = GetRacePoolTable(63);
  ASSERT_TRUE(w);
  ASSERT_EQ(w->size(), 14u);
  // The W table has one entry per horse, in horse order, so index 13 is horse 14.
  EXPECT_EQ((*w)[13].firstHorse, 14);
  EXPECT_EQ((*w)[0].word, 133);
  EXPECT_EQ(GetRacePoolTable(120), nullptr);
}

class OddsTest : public RacingFixture {
 protected:
  void SetUp() override {
    RacingFixture::SetUp();
    odds = std::make_unique<CHorseOddsData>();
    // The clock reads the member at each call, so a test moves time on by changing now.
    odds->SetClock([this] { return now; });
  }
  void TearDown() override {
    // The odds object goes first, while the table and the directory that the base class deletes
    // still exist.
    odds.reset();
    RacingFixture::TearDown();
  }
  // A value of a per-horse item of race 3's W pool, as its watcher passes it on.
  void Horse(int horse, const std::string& value, int kind = 2) {
    // The second key is ten times the horse, and the slot adds one more digit for the position:
    // horse 5 gives 50 and then slot 501.
    odds->OnItemValue(kRace3Win, static_cast<uint16_t>(horse * 10), "", 133, kind, value);
  }
  // A missing list and an empty one both come back as an empty vector. Generation 0 is the current
  // period, 1 the one before.
  std::vector<double> PeriodValues(int generation, uint16_t key) const {
    std::vector<double> v;
    if (const auto* list = odds->GetPeriod(generation, key))
      for (const OddsPeriodEntry& e : *list) v.push_back(e.value);
    return v;
  }

  std::time_t now = 1742000000;  // a Friday morning
  std::unique_ptr<CHorseOddsData> odds;
};

TEST_F(OddsTest, ValuesSplitIntoSlots) {
  struct Case {
    uint16_t key2;
    std::string value;
    std::vector<std::pair<int, std::string>> slots;
  };
  // A long value is cut every five characters, blanks included, and its pieces get slots key2 × 10
  // + 1, + 2 and so on. A short single value is padded to five. 12,345 leaves one slot reading
  // 1234, with the comma and the 5 gone.
  const Case cases[] = {
      {50, "3.5", {{501, "3.5  "}}},
      {440, "12.0 8.50 6.00 4.25", {{4401, "12.0 "}, {4402, "8.50 "}, {4403, "6.00 "}, {4404, "4.25"}}},
      {60, "12,345", {{601, "1234"}}},
      {70, "123456789012345678901", {}},  // longer than 20: dropped
      {80, "", {}},
  };
  // A fresh object for each case keeps earlier slots out of the result. Slot 0 is skipped in the
  // comparison, which also relies on the slots coming in ascending order.
  for (const Case& c : cases) {
    CHorseOddsData fresh;
    fresh.SetClock([this] { return now; });
    fresh.OnItemValue(kRace3A, c.key2, "", 0, 2, c.value);
    std::vector<std::pair<int, std::string>> got;
    if (const auto* slots = fresh.GetSlots(kRace3A))
      for (const auto& [slot, text] : *slots)
        if (slot != 0) got.push_back({slot, text});
    EXPECT_EQ(got, c.slots) << c.value;
  }
}

TEST_F(OddsTest, SlotGadgetsHearTheirGroupAndTheFavouriteIsMarked) {
  auto five = std::make_shared<GadgetLog>();
  auto six = std::make_shared<GadgetLog>();
  odds->Watch("R3W.1", 501, MakeGadget(1, five));
  odds->Watch("R3W.1", 601, MakeGadget(1, six, 1));
  // As the only horse with a value, 5 is the favourite at once. The value goes out first, with
  // field 1, then the mark, with the full slot number as its field.
  Horse(5, "3.5");
  ASSERT_EQ(five->calls.size(), 2u);
  EXPECT_EQ(five->calls[0].key, "");
  EXPECT_EQ(five->calls[0].field, 1);
  EXPECT_EQ(five->calls[0].text, "3.5  ");
  EXPECT_EQ(five->calls[1].key, "MOSTHEAT");
  EXPECT_EQ(five->calls[1].field, 501);
  five->Clear();
  // The lowest odds make the favourite, so 2.8 takes the mark from 3.5. The gadget that loses it
  // is told nothing.
  Horse(6, "2.8");
  EXPECT_EQ(six->calls.back().key, "MOSTHEAT");
  EXPECT_TRUE(five->calls.empty());
  // Blanks or a text without a number are stored and sent, but are nobody's favourite.
  six->Clear();
  Horse(5, "  ");
  EXPECT_EQ(five->Texts(), std::vector<std::string>{"     "});
  // The mark is sent again after horse 5's value although the favourite has not changed.
  EXPECT_EQ(six->calls.back().key, "MOSTHEAT");
  EXPECT_EQ(PeriodValues(0, kRace3Win), (std::vector<double>{3.5, 2.8})) << "x = 0 enters no period";
}

TEST_F(OddsTest, TheFirstPushOfASlotGadget) {
  Horse(5, "3.5");
  Horse(6, "4.0 ");
  auto favourite = std::make_shared<GadgetLog>();
  auto other = std::make_shared<GadgetLog>();
  auto none = std::make_shared<GadgetLog>();
  odds->Watch("R3W.1", 501, MakeGadget(1, favourite));
  odds->Watch("R3W.1", 601, MakeGadget(1, other, 1));
  odds->Watch("R3W.1", 701, MakeGadget(1, none, 2));
  ASSERT_EQ(favourite->calls.size(), 1u);
  EXPECT_EQ(favourite->calls[0].key, "MOSTHEAT");
  // Kind 0 tells the first push from a live update, which carries the kind of the value, here 2.
  EXPECT_EQ(favourite->calls[0].kind, 0);
  ASSERT_EQ(other->calls.size(), 1u);
  EXPECT_EQ(other->calls[0].key, "");
  EXPECT_EQ(other->calls[0].text, "4.0") << "trailing blanks removed";
  EXPECT_TRUE(none->calls.empty());
}

TEST_F(OddsTest, FiveLargestPerPeriod) {
  const double values[] = {9, 8, 7, 6, 5};
  for (int h = 1; h <= 5; ++h) Horse(h, std::to_string(static_cast<int>(values[h - 1])));
  Horse(6, "7.5");
  EXPECT_EQ(PeriodValues(0, kRace3Win), (std::vector<double>{9, 8, 7.5, 7, 6}));
  // A horse has one entry in a period: 10 replaces its own 7.5, and the 5 pushed out earlier does
  // not return.
  Horse(6, "10");
  EXPECT_EQ(PeriodValues(0, kRace3Win), (std::vector<double>{10, 9, 8, 7, 6}));
}

TEST_F(OddsTest, PeriodsAgeAfterFortySeconds) {
  Horse(1, "5.0");
  now += 40;
  Horse(2, "6.0");
  EXPECT_EQ(PeriodValues(0, kRace3Win), (std::vector<double>{6, 5})) << "40 s: still the same period";
  now += 1;
  // The age counts from the period's first value, not its latest: this one comes 1 s after horse 2
  // but 41 s after horse 1, and opens a new period.
  Horse(3, "2.0");
  EXPECT_EQ(PeriodValues(0, kRace3Win), (std::vector<double>{2}));
  EXPECT_EQ(PeriodValues(1, kRace3Win), (std::vector<double>{6, 5}));
  // Four more periods: the oldest list falls off the end.
  for (int i = 0; i < 4; ++i) {
    now += 41;
    Horse(4, "1.0");
  }
  // Each step of 41 s moved the list {2} back by one, from generation 0 to 4.
  EXPECT_EQ(PeriodValues(4, kRace3Win), (std::vector<double>{2}));
  EXPECT_TRUE(PeriodValues(0, kRace3Win) == std::vector<double>{1});
}

TEST_F(OddsTest, PeriodLinesReachTheirDisplayNumbers) {
  auto line7 = std::make_shared<GadgetLog>();
  // Each period has five display lines, so 7 falls in the second group: (7 - 1) / 5 = 1 is the
  // previous period and (7 - 1) % 5 = 1 its second place.
  odds->Watch("R3W.1", 7, MakeGadget(1, line7));
  Horse(1, "5.0");
  Horse(2, "6.0");
  EXPECT_TRUE(line7->calls.empty()) << "no previous period yet";
  now += 41;
  Horse(3, "2.0");
  ASSERT_FALSE(line7->calls.empty());
  // Display 7: the second largest of the previous period, horse 1 at 5.0.
  const Call& c = line7->calls.back();
  EXPECT_EQ(c.field, 7);
  EXPECT_EQ(c.text.size(), 16u);
  EXPECT_EQ(c.text.substr(0, 11), "   1  5.00 ");
  struct tm local {};
  // The line ends with the local time of its own period, 41 s back, not of the update that sent
  // it.
  const std::time_t t = now - 41;
  localtime_r(&t, &local);
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", local.tm_hour, local.tm_min);
  EXPECT_EQ(c.text.substr(11), hm);
  // A new line gadget gets the lines at once, with update kind 0.
  auto line1 = std::make_shared<GadgetLog>();
  odds->Watch("R3W.1", 1, MakeGadget(2, line1));
  ASSERT_FALSE(line1->calls.empty());
  EXPECT_EQ(line1->calls.back().kind, 0);
  EXPECT_EQ(line1->calls.back().text.substr(0, 11), "   3  2.00 ");
}

TEST_F(OddsTest, PairLinesNameBothHorses) {
  auto line = std::make_shared<GadgetLog>();
  odds->Watch("R3A", 1, MakeGadget(1, line));
  odds->OnItemValue(kRace3A, 444, "", 0, 2, "55.0 12.0 13.0 14.0");
  ASSERT_FALSE(line->calls.empty());
  EXPECT_EQ(line->calls.back().text.substr(0, 11), "10- 8 55.0 ");
}

TEST_F(OddsTest, PoolsAreSubscribedOnceAndReleasedWithTheirSlots) {
  // Horse 14's record lists field 1 alone, without field 3, to force the choice of another field.
  for (int h = 1; h <= 14; ++h) AddSymbol("R3W." + std::to_string(h), 5000 + h, h == 14 ? "1" : "3");
  auto log = std::make_shared<GadgetLog>();
  odds->Watch("R3W.1", 501, MakeGadget(1, log));
  odds->Watch("R3W.2", 601, MakeGadget(1, log, 1));  // another code of the same pool
  EXPECT_EQ(odds->GetItemSubscriptionCount(), 14);
  EXPECT_GE(table->FindField(PadSymbolCode("R3W.14"), 129), 0) << "no last trade: the bid stands in";
  table->SetFieldValue(PadSymbolCode("R3W.5"), '3', "3.5", 2);
  ASSERT_FALSE(log->calls.empty());
  // The first call is checked because the favourite's mark follows the value.
  EXPECT_EQ(log->calls.front().text, "3.5  ");

  odds->Unwatch("R3W.1", 501, Probe(1));
  EXPECT_EQ(odds->GetItemSubscriptionCount(), 14);
  odds->Unwatch("R3W.2", 601, Probe(1, 1));
  EXPECT_EQ(odds->GetItemSubscriptionCount(), 0);
  EXPECT_EQ(odds->GetSlots(kRace3Win), nullptr);
  EXPECT_FALSE(PeriodValues(0, kRace3Win).empty()) << "the periods stay";
  EXPECT_TRUE(odds->GetRaceList().empty());
}

TEST_F(OddsTest, AMissingPairPoolIsRequestedOnceAndSubscribedWhole) {
  auto log = std::make_shared<GadgetLog>();
  odds->Watch("R3QP", 81, MakeGadget(1, log));
  ASSERT_EQ(directory->sent.size(), 1u);
  ASSERT_TRUE(AnswerSymbol("R3QP", QpItem(3)));
  EXPECT_EQ(odds->GetItemSubscriptionCount(), 28);
  EXPECT_TRUE(IsRecordWatched(QpItem(3) + 8));
  // The 28 records of the pool run from offset 8 to 35, both ends included.
  EXPECT_TRUE(IsRecordWatched(QpItem(3) + 35));
  // Offset 8 gives slots 81 to 84, so the gadget on 81 gets the first five characters.
  ASSERT_TRUE(SendRecord(QpItem(3) + 8, "11.0 12.0 13.0 14.0"));
  EXPECT_EQ(log->Texts().front(), "11.0 ");
}

}  // namespace CV_TEST_NS
}  // namespace racingtest
